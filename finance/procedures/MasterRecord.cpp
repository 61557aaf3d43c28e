/*
 * Writes one card row into whichever table a MasterTable describes, as an insert or an update.
 * storeMasterRecord checks the rights and the row's company, maps the given columns to their
 * listed names, settles the code, tests it for duplicates and then builds the statement. Refusals
 * come back as an outcome, which masterOutcomeText puts into words. A refusal can follow after a
 * number was taken from a counter, so the caller has to undo its transaction on an outcome other
 * than MasterStored.
 */
#include "finance/procedures/MasterRecord.h"

#include "database/DbError.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::finance {

namespace {

// Finds the table's own spelling of a column whatever the case, or gives empty text when it is not
// listed. The names become part of the SQL text itself, so only the listed spellings may get
// through.
QString canonical(const MasterTable &t, const QString &name)
{
    for (const QString &c : t.columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

} // namespace

QString masterOutcomeText(const MasterTable &t, int outcome)
{
    switch (outcome) {
    case MasterStored:
        return {};
    case MasterNoRight:
        return QStringLiteral("Δεν έχετε δικαίωμα αποθήκευσης.");
    case MasterNotFound:
        return t.notFoundText;
    case MasterCodeEmpty:
        return QStringLiteral("Δεν έχετε συμπληρώσει κωδικό.");
    case MasterCodeTaken:
        return t.codeTakenText;
    }
    return QStringLiteral("Η αποθήκευση δεν ολοκληρώθηκε.");
}

bool isUniqueViolation(const DbError &e)
{
    // 23505 is PostgreSQL's state for a unique violation; SQLite is recognised by its message
    // text.
    return e.sqlState() == QLatin1String("23505") || e.message().contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive);
}

MasterStoreResult storeMasterRecord(ProcContext &ctx, const MasterTable &t, const MasterStoreRequest &r)
{
    MasterStoreResult out;
    const qint64 company = reference::userCompany(ctx, r.userId);
    const bool inserting = r.id <= 0;
    if (company == 0 || !parties::holdsFormRight(ctx, r.userId, t.rightsForm, QStringLiteral("Store"))
        || (inserting && !parties::holdsFormRight(ctx, r.userId, t.rightsForm, QStringLiteral("New")))) {
        out.outcome = MasterNoRight;
        return out;
    }
    // The UPDATE below filters by key alone, so this test is what keeps a user from changing
    // another company's row.
    if (!inserting
        && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id AND %3 = :c").arg(t.table, t.key, t.companyColumn),
                      {{QStringLiteral("id"), r.id}, {QStringLiteral("c"), company}})
                   .toLongLong()
               == 0) {
        out.outcome = MasterNotFound;
        return out;
    }
    QVariantMap values;
    for (auto it = r.values.constBegin(); it != r.values.constEnd(); ++it) {
        const QString c = canonical(t, it.key());
        if (c.isEmpty())
            ctx.fail(QStringLiteral("Το πεδίο %1 δεν βρέθηκε.").arg(it.key()));
        values.insert(c, it.value());
    }
    // The code is read from the values on an update too, so a request that leaves the code column
    // out ends as MasterCodeEmpty.
    QString code = values.value(t.codeColumn).toString().trimmed();
    // The proposal is only shown; the number is taken now, in this transaction, so two
    // cards storing at once never keep the same code. A stored row takes a proposal of
    // the code button the same way.
    if (!r.proposedCode.isEmpty() && code == r.proposedCode) {
        // A prefix proposal is "<prefix>-<number>": the prefix may hold a "-" itself.
        const int dash = code.lastIndexOf(u'-');
        // AB-C-12 gives the prefix AB-C; 12 or -12 gives none, and without a codeId such a
        // proposal is then stored as it stands.
        const QString prefix = dash > 0 ? code.left(dash) : QString();
        std::optional<QString> taken;
        if (r.codeId > 0)
            taken = reference::takeCode(ctx, company, r.userId, r.codeId, QString());
        else if (!prefix.isEmpty())
            taken = reference::takeCode(ctx, company, r.userId, 0, prefix);
        if (taken)
            code = *taken;
    } else if (inserting) {
        // A code typed by hand also advances the counter of its prefix, for new rows only.
        if (const QString prefix = reference::codePrefix(code); !prefix.isEmpty())
            reference::advanceCode(ctx, company, 0, prefix);
    }
    if (code.isEmpty()) {
        out.outcome = MasterCodeEmpty;
        return out;
    }
    values.insert(t.codeColumn, code);
    Binds same{{QStringLiteral("code"), code}, {QStringLiteral("id"), r.id}};
    // The row's own id is left out, so storing a card with its code unchanged is no duplicate.
    QString sameCode = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :code AND %3 <> :id").arg(t.table, t.codeColumn, t.key);
    if (!t.codeAcrossCompanies) {
        sameCode += QStringLiteral(" AND %1 = :c").arg(t.companyColumn);
        same.add(QStringLiteral("c"), company);
    }
    if (ctx.scalar(sameCode, same).toLongLong() > 0) {
        out.outcome = MasterCodeTaken;
        return out;
    }
    // Set after the card's values, so the user's own company wins over them.
    values.insert(t.companyColumn, company);
    if (!t.userColumn.isEmpty())
        values.insert(t.userColumn, r.userId);
    if (inserting && !t.shopColumn.isEmpty() && !values.contains(t.shopColumn))
        values.insert(t.shopColumn, reference::userShop(ctx, r.userId));
    Binds b;
    QStringList cols, marks, sets;
    int i = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
        // For columns A and B the insert gets the marks :v0, :v1 and the update gets A = :v0, B =
        // :v1, both fed by the same binds.
        const QString mark = QStringLiteral("v%1").arg(i);
        cols << it.key();
        marks << u':' + mark;
        sets << it.key() + QStringLiteral(" = :") + mark;
        b.add(mark, it.value());
    }
    if (inserting) {
        out.id = ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                .arg(t.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), t.key),
                            b)
                     .toLongLong();
    } else {
        b.add(QStringLiteral("key"), r.id);
        ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key").arg(t.table, sets.join(QStringLiteral(", ")), t.key), b);
        out.id = r.id;
    }
    out.code = code;
    return out;
}

} // namespace kovira::finance
