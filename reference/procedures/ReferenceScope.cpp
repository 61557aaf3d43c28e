/*
 * Answers two questions the reference procedures ask before they act: which company, shops and
 * storages a user may work with, and which rows elsewhere name a given id. The user lookups give 0
 * or an empty list when they find no row, and callers have to test for that. reportStorages builds
 * on userReportShops and ends early when that list is empty. referencesTo finds matching columns
 * in the engine's catalogue and counts the rows of each, and countReferences adds those counts up.
 */
#include "reference/procedures/ReferenceScope.h"

#include <QRegularExpression>

namespace kovira::reference {

qint64 userCompany(ProcContext &ctx, qint64 userId)
{
    // The call's company check has usually read it already, in this transaction.
    if (const std::optional<qint64> known = ctx.db().actingCompany(userId))
        return *known;
    const QVariant c = ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"),
                                  {{QStringLiteral("u"), userId}});
    // A missing row gives an invalid value and an empty column a null one; both become 0, which
    // the procedures refuse.
    return c.isValid() && !c.isNull() ? c.toLongLong() : 0;
}

qint64 userShop(ProcContext &ctx, qint64 userId)
{
    const QVariant s = ctx.scalar(QStringLiteral("SELECT Security_User_shop_id FROM Security_Users WHERE Security_User_id = :u"),
                                  {{QStringLiteral("u"), userId}});
    return s.isValid() && !s.isNull() ? s.toLongLong() : 0;
}

QString userVisibleShops(ProcContext &ctx, qint64 userId)
{
    const QString ids = ctx.scalar(QStringLiteral("SELECT Security_User_Shops2See_Ids FROM Security_Users WHERE Security_User_id = :u"),
                                   {{QStringLiteral("u"), userId}})
                            .toString()
                            .trimmed();
    // A list that fails the check becomes empty, so a damaged value shows no shops rather than
    // some of them.
    return IdList::isValid(ids) ? ids : QString();
}

QString userReportShops(ProcContext &ctx, qint64 userId)
{
    const ResultSet r = ctx.select(QStringLiteral("SELECT Security_User_Shops2See_Ids, Security_User_Shops2SeeReports_Ids FROM Security_Users"
                                                  " WHERE Security_User_id = :u"),
                                   {{QStringLiteral("u"), userId}});
    if (r.rowCount() != 1)
        return QString();
    const QVariant see = r.rows.at(0).at(0), reports = r.rows.at(0).at(1);
    // A null report list falls back to the visible shops, and to "1" when that is null too. With
    // reports null and "2,5" visible the result is "2,5"; a report list that is not null is used
    // as it stands.
    const QString ids = (reports.isNull() ? (see.isNull() ? QStringLiteral("1") : see.toString()) : reports.toString()).trimmed();
    return IdList::isValid(ids) ? ids : QString();
}

QString reportStorages(ProcContext &ctx, qint64 userId, qint64 companyId, const QString &requested)
{
    QString wanted = requested.trimmed();
    // The wildcard has to be cleared first, because the check below accepts only digits and
    // commas.
    if (wanted == QLatin1String("%"))
        wanted.clear();
    if (!IdList::isValid(wanted))
        ctx.fail(QStringLiteral("Ο κατάλογος αποθηκευτικών χώρων «%1» δεν είναι έγκυρος.").arg(requested));
    const QString shops = userReportShops(ctx, userId);
    if (shops.isEmpty())
        return QString();
    Binds binds{{QStringLiteral("c"), companyId}, {QStringLiteral("shops"), shops}};
    // The company is filtered as well as the shop, so another company's storage stays out even if
    // its shop is in the user's list.
    QString sql = QStringLiteral("SELECT s.Storage_id FROM ShopsStorages s WHERE s.Storage_Company_ID = :c AND s.Storage_Shop_id IN (SELECT id FROM %1)")
                      .arg(ctx.dialect().idListSource(QStringLiteral(":shops"), QStringLiteral("shoplist")));
    if (!wanted.isEmpty()) {
        // The request can only narrow the set, and ids out of reach are dropped silently: with
        // storages 4, 7 and 9 in reach, "7,12" returns "7".
        sql += QStringLiteral(" AND s.Storage_id IN (SELECT id FROM %1)").arg(ctx.dialect().idListSource(QStringLiteral(":wanted"), QStringLiteral("wanted")));
        binds.add(QStringLiteral("wanted"), wanted);
    }
    QList<qint64> ids;
    for (const QVariantList &row : ctx.select(sql + QStringLiteral(" ORDER BY s.Storage_id"), binds).rows)
        ids << row.at(0).toLongLong();
    return IdList::join(ids);
}

namespace {

// Names cannot be bound like values and are pasted into the COUNT statement below, so only
// letters, digits and underscores pass.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

QList<Reference> referencesTo(ProcContext &ctx, qint64 id, const QStringList &patterns, const QStringList &skipTables)
{
    QList<Reference> found;
    for (const QString &pattern : patterns) {
        // Column names are lower-cased before matching, so patterns must be in lower case. An
        // escaped underscore is literal: '%\_shop\_id' matches security_user_shop_id but not plain
        // shop_id, which lacks the leading underscore.
        const QString sql = ctx.engine() == Engine::SQLite
                                ? QStringLiteral("SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p"
                                                 " WHERE m.type = 'table' AND LOWER(p.name) LIKE :p ESCAPE '\\' ORDER BY 1, 2")
                                : QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                                                 " WHERE table_schema = current_schema() AND LOWER(column_name) LIKE :p ESCAPE '\\'"
                                                 " ORDER BY 1, 2");
        const ResultSet cols = ctx.select(sql, {{QStringLiteral("p"), pattern}});
        for (const QVariantList &row : cols.rows) {
            const QString table = row.at(0).toString();
            const QString column = row.at(1).toString();
            // Names come from the catalogue, never from outside; checked all the same.
            if (!isIdentifier(table) || !isIdentifier(column) || skipTables.contains(table.toLower()))
                continue;
            bool seen = false;
            // One column can match several patterns; without this test it would be listed and
            // counted twice.
            for (const Reference &r : found)
                seen = seen || (r.table == table && r.column == column);
            if (seen)
                continue;
            // The quotes keep the catalogue's exact spelling, which matters on engines that fold
            // unquoted names to one case.
            const qint64 n = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = :id").arg(table, column),
                                        {{QStringLiteral("id"), id}})
                                 .toLongLong();
            if (n > 0)
                found << Reference{table, column, n};
        }
    }
    return found;
}

qint64 countReferences(const QList<Reference> &refs)
{
    qint64 n = 0;
    for (const Reference &r : refs)
        n += r.rows;
    return n;
}

} // namespace kovira::reference
