/*
 * Reads from Foreigns which table and columns hold the values of a sheet's lookup columns, and
 * builds the condition that limits such a list to a company or a parent. Both readLookups run the
 * same query and meet in fromRows, where lookupProblem sorts the rows into usable and refused
 * ones.
 */
#include "exchange/procedures/Lookups.h"

#include "database/ColumnLimits.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QSqlQuery>

namespace kovira::exchange {

namespace {

QString selectSql()
{
    // The order of the columns is the order in which fromRows fills Lookup; change both together,
    // and the count of 7 in the Database reader.
    return QStringLiteral("SELECT Foreign_Field, Foreign_Table, Foreign_Match, Foreign_Identity, Foreign_Company, Foreign_Parent,"
                          " Foreign_ParentField FROM Foreigns WHERE LOWER(Foreign_MasterTable) = LOWER(:m) ORDER BY Foreign_id");
}

LookupRows fromRows(const QList<QVariantList> &rows)
{
    LookupRows out;
    for (const QVariantList &r : rows) {
        Lookup l{r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                 r.value(3).toString().trimmed(), r.value(4).toString().trimmed(), r.value(5).toString().trimmed(),
                 r.value(6).toString().trimmed()};
        // A refused row is kept with its reason, so one bad setting does not stop the other
        // columns.
        if (const QString why = lookupProblem(l); !why.isEmpty())
            out.refused.append({l.field, why});
        else
            out.rows << l;
    }
    return out;
}

} // namespace

QString lookupProblem(const Lookup &l)
{
    const ColumnLimits &schema = ColumnLimits::schema();
    if (l.field.isEmpty() || l.table.isEmpty() || l.match.isEmpty() || l.identity.isEmpty())
        return QStringLiteral("Η ρύθμιση του βοηθητικού πίνακα της στήλης «%1» είναι ελλιπής.").arg(l.field);
    // Company and parent may be empty and are then passed over; a name that is given must exist in
    // the schema, because it later goes into SQL as text.
    for (const QString &column : {l.identity, l.match, l.company, l.parent}) {
        if (column.isEmpty())
            continue;
        if (!schema.find(l.table, column))
            return QStringLiteral("Ο βοηθητικός πίνακας της στήλης «%1» ονομάζει πίνακα ή πεδίο που δεν υπάρχει (%2.%3).")
                .arg(l.field, l.table, column);
    }
    if (!l.parent.isEmpty() && l.parentField.isEmpty())
        return QStringLiteral("Η ρύθμιση του βοηθητικού πίνακα της στήλης «%1» είναι ελλιπής.").arg(l.field);
    return {};
}

LookupRows readLookups(Database &db, const QString &masterTable)
{
    QSqlQuery &q = db.exec(selectSql(), {{QStringLiteral("m"), masterTable}});
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < 7; ++i)
            r << q.value(i);
        rows << r;
    }
    return fromRows(rows);
}

LookupRows readLookups(ProcContext &ctx, const QString &masterTable)
{
    return fromRows(ctx.select(selectSql(), {{QStringLiteral("m"), masterTable}}).rows);
}

// Returns a condition for a WHERE and adds just the binds it uses. With a company and a given
// parent it reads "company = :company AND parent = :parent", with the real column names.
QString lookupScope(const Lookup &l, const Lookup *parentLookup, bool withParent, Binds &binds, qint64 company, qint64 parentId)
{
    QStringList conditions;
    if (!l.company.isEmpty()) {
        conditions << l.company + QStringLiteral(" = :company");
        binds.add(QStringLiteral("company"), company);
    }
    if (!l.parent.isEmpty()) {
        if (withParent) {
            conditions << l.parent + QStringLiteral(" = :parent");
            binds.add(QStringLiteral("parent"), parentId);
        } else if (parentLookup && !parentLookup->company.isEmpty()) {
            // Without a chosen parent the list is still held to parents of the company, through
            // the parent's own table.
            conditions << QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4 = :pcompany)")
                              .arg(l.parent, parentLookup->identity, parentLookup->table, parentLookup->company);
            binds.add(QStringLiteral("pcompany"), company);
        }
    }
    // "1 = 1" lets the caller put the result after WHERE even when nothing limits the list.
    return conditions.isEmpty() ? QStringLiteral("1 = 1") : conditions.join(QStringLiteral(" AND "));
}

} // namespace kovira::exchange
