#include "optics/procedures/PrescriptionSearchProcedures.h"

#include "optics/model/PrescriptionSearch.h"
#include "parties/procedures/CustomerSearch.h"

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(PrescriptionSearch, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // The company and the visible shops are the user's record's, never the caller's.
    const ResultSet who = ctx.select(QStringLiteral("SELECT Security_User_Company_ID, Security_User_Shops2See_Ids FROM Security_Users"
                                                    " WHERE Security_User_id = :u"),
                                     {{QStringLiteral("u"), user}});
    if (who.rowCount() == 0)
        return 0;
    QVariantMap binds;
    const QString condition = optics::prescriptionCondition(ctx.dialect(), optics::valuesFromMap(ctx.param(QStringLiteral("@Criteria")).toMap()),
                                                            who.rows.at(0).at(0).toLongLong(), parties::cleanIdList(who.rows.at(0).at(1).toString()), binds);
    ResultSet rows = ctx.select(optics::prescriptionSearchSql(condition, int(ctx.integer(QStringLiteral("@Todo")))), binds);
    const int n = rows.rowCount();
    ctx.returnRows(std::move(rows));
    return n;
});
