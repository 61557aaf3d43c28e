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
    if (m) {
        binds.insert(key + QStringLiteral("_lo"), month * 100 + 1);
        binds.insert(key + QStringLiteral("_hi"), month * 100 + 31);
        return QStringLiteral("%1 BETWEEN :%2_lo AND :%2_hi").arg(column, key);
    }
    if (d) {
        // Twelve values: each one an entry of the (company, month-day) index.
        QStringList marks;
        for (int i = 1; i <= 12; ++i) {
            const QString k = QStringLiteral("%1_%2").arg(key).arg(i);
            binds.insert(k, i * 100 + day);
            marks << u':' + k;
        }
        return column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    }
    return QString();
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
