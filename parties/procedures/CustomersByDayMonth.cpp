// `CustomersByDayMonth`: the ids of the session company's customers (type 1) born on a
// day and month; either may be 0 for any, both 0 lists nobody.
#include "parties/procedures/CustomersByDayMonth.h"
#include "parties/procedures/CustomersByDayMonthDecl.h"

namespace kovira::parties {

QString birthDayMonthCondition(int day, int month, const QString &key, QVariantMap &binds)
{
    const bool d = day >= 1 && day <= 31;
    const bool m = month >= 1 && month <= 12;
    const QString column = QStringLiteral("Customers.Customer_BirthMonthDay");
    if (d && m) {
        binds.insert(key, month * 100 + day);
        return column + QStringLiteral(" = :") + key;
    }
    // A list of month-days, each an entry of the (company, month-day) index. A month is its
    // 31 days rather than a range: PostgreSQL estimates a range of two bound values at a
    // fixed 0.5 %, and once the statement is prepared that guess picks a row-by-row index
    // scan over the month's twelfth of the customers; a list is estimated value by value.
    QList<int> days;
    if (m)
        for (int i = 1; i <= 31; ++i)
            days << month * 100 + i;
    else if (d)
        for (int i = 1; i <= 12; ++i)
            days << i * 100 + day;
    if (days.isEmpty())
        return QString();
    QStringList marks;
    for (int i = 0; i < days.size(); ++i) {
        const QString k = QStringLiteral("%1_%2").arg(key).arg(i + 1);
        binds.insert(k, days.at(i));
        marks << u':' + k;
    }
    return column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
}

} // namespace kovira::parties

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(CustomersByDayMonth, false, [](ProcContext &ctx) {
    QVariantMap binds;
    const QString cond = parties::birthDayMonthCondition(int(ctx.integer(QStringLiteral("@Day"))), int(ctx.integer(QStringLiteral("@Month"))),
                                                         QStringLiteral("md"), binds);
    if (cond.isEmpty()) {
        ctx.returnRows(ResultSet{{QStringLiteral("Customer_id")}, {}});
        return 0;
    }
    binds.insert(QStringLiteral("company"), ctx.integer(QStringLiteral("@Company_id")));
    ctx.returnRows(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customers.Customer_Company_ID = :company"
                                  " AND Customers.Customer_CustomerType = 1 AND ")
                       + cond + QStringLiteral(" ORDER BY Customer_id"),
                   Binds(binds));
    return 0;
});
