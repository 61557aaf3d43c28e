#include "optics/procedures/PrescriptionSearchProcedures.h"

#include "optics/model/HistorySearch.h"
#include "optics/model/PrescriptionSearch.h"
#include "parties/procedures/CustomerSearch.h"

using namespace kovira;

namespace {

// The company and visible shops of the acting user's record; false for no such user.
bool scopeOf(ProcContext &ctx, qint64 user, qint64 &company, QString &shops)
{
    const ResultSet who = ctx.select(QStringLiteral("SELECT Security_User_Company_ID, Security_User_Shops2See_Ids FROM Security_Users"
                                                    " WHERE Security_User_id = :u"),
                                     {{QStringLiteral("u"), user}});
    if (who.rowCount() == 0)
        return false;
    company = who.rows.at(0).at(0).toLongLong();
    shops = parties::cleanIdList(who.rows.at(0).at(1).toString());
    return true;
}

// Runs a search over the acting user's company and visible shops: `build` makes the query from
// them (its values into `binds`) and every row it finds is returned.
template <typename Build> int searchInScope(ProcContext &ctx, Build build)
{
    qint64 company = 0;
    QString shops;
    if (!scopeOf(ctx, ctx.integer(QStringLiteral("@User_id")), company, shops))
        return 0;
    QVariantMap binds;
    const QString sql = build(company, shops, binds);
    ResultSet rows = ctx.select(sql, binds);
    const int n = rows.rowCount();
    ctx.returnRows(std::move(rows));
    return n;
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(PrescriptionSearch, false, [](ProcContext &ctx) {
    return searchInScope(ctx, [&ctx](qint64 company, const QString &shops, QVariantMap &binds) {
        const QString condition =
            optics::prescriptionCondition(ctx.dialect(), optics::valuesFromMap(ctx.param(QStringLiteral("@Criteria")).toMap()), company, shops, binds);
        return optics::prescriptionSearchSql(condition, int(ctx.integer(QStringLiteral("@Todo"))));
    });
});

KOVIRA_DEFINE_PROCEDURE(HistorySearch, false, [](ProcContext &ctx) {
    return searchInScope(ctx, [&ctx](qint64 company, const QString &shops, QVariantMap &binds) {
        return optics::historySearchSql(
            optics::historyCondition(ctx.dialect(), optics::historyValuesFromMap(ctx.param(QStringLiteral("@Criteria")).toMap()), company, shops, binds));
    });
});
