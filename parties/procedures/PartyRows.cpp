/*
 * Offers the row access that party procedures share: whether a party belongs to the user's
 * company, whose row a given id is, and one insert or update for differing tables. Table and
 * column names are placed straight into the SQL while values are bound, so names must come from
 * fixed descriptions, never from input.
 */
#include "parties/procedures/PartyRows.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::parties::rows {

// A user without a company is turned down before the query runs.
bool partyOfUser(ProcContext &ctx, qint64 user, qint64 customer)
{
    const qint64 company = reference::userCompany(ctx, user);
    return company > 0
           && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :c"),
                         {{QStringLiteral("id"), customer}, {QStringLiteral("c"), company}})
                      .toLongLong()
                  > 0;
}

// A null result converts to 0, which callers can read as no owner.
qint64 ownerOf(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, qint64 id)
{
    return ctx.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(pointer, table, key), {{QStringLiteral("id"), id}})
        .toLongLong();
}

qint64 storeRow(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, qint64 owner, qint64 id,
                const QStringList &columns, const QVariantMap &values)
{
    Binds b;
    QStringList cols, marks, sets;
    int i = 0;
    for (const QString &c : columns) {
        // The SQL uses the name from columns, never the map's key, so values outside that list are
        // ignored and listed columns without a value stay untouched.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key().compare(c, Qt::CaseInsensitive) != 0)
                continue;
            const QString mark = QStringLiteral("v%1").arg(i++);
            cols << c;
            marks << u':' + mark;
            sets << c + QStringLiteral(" = :") + mark;
            b.add(mark, it.value());
        }
    }
    b.add(QStringLiteral("owner"), owner);
    if (id > 0) {
        b.add(QStringLiteral("id"), id);
        // The update matches on the key alone and also sets the owner, so whose row it is must be
        // settled beforehand.
        sets << pointer + QStringLiteral(" = :owner");
        ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(table, sets.join(QStringLiteral(", ")), key), b);
        return id;
    }
    cols << pointer;
    marks << QStringLiteral(":owner");
    return ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                          .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key),
                      b)
        .toLongLong();
}

} // namespace kovira::parties::rows
