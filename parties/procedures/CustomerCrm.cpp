/*
 * Builds SQL fragments for a larger statement and runs nothing itself. Both joins start from the
 * same grouped table of latest dates. Only the bind's name enters the text, so the caller must
 * bind the company's value.
 */
#include "parties/procedures/CustomerCrm.h"

namespace kovira::parties {

QString crmLatestDates(const QString &companyBind)
{
    return QStringLiteral("(SELECT la.CustomerCrmApp_Customer_id AS lc_customer, MAX(la.CustomerCrmApp_Date) AS lc_date"
                          " FROM CustomersCrmApps la JOIN Customers lcu ON lcu.Customer_id = la.CustomerCrmApp_Customer_id"
                          " WHERE lcu.Customer_Company_ID = %1 GROUP BY la.CustomerCrmApp_Customer_id)")
        .arg(companyBind);
}

QString crmLatestJoin(const QString &customer, const QString &companyBind, const QString &alias)
{
    // A customer with two activities on his latest date gives two rows here.
    return QStringLiteral(" JOIN %1 lc ON lc.lc_customer = %2.Customer_id"
                          " JOIN CustomersCrmApps %3 ON %3.CustomerCrmApp_Customer_id = lc.lc_customer AND %3.CustomerCrmApp_Date = lc.lc_date")
        .arg(crmLatestDates(companyBind), customer, alias);
}

QString crmLatestOneJoin(const QString &customer, const QString &companyBind, const QString &alias)
{
    // The inner MAX picks among the activities of the latest date only: ids 7 and 9 on that date
    // give 9, even when id 11 has an earlier date.
    return QStringLiteral(" LEFT JOIN (SELECT lc.lc_customer AS lo_customer, MAX(lo.CustomerCrmApp_id) AS lo_id FROM %1 lc"
                          " JOIN CustomersCrmApps lo ON lo.CustomerCrmApp_Customer_id = lc.lc_customer AND lo.CustomerCrmApp_Date = lc.lc_date"
                          " GROUP BY lc.lc_customer) lo1 ON lo1.lo_customer = %2.Customer_id"
                          " LEFT JOIN CustomersCrmApps %3 ON %3.CustomerCrmApp_id = lo1.lo_id"
                          " LEFT JOIN CustomersCrmAppsTypes %3_ty ON %3_ty.CustomerCrmAppType_id = %3.CustomerCrmApp_CustomerCrmAppType_id")
        .arg(crmLatestDates(companyBind), customer, alias);
}

} // namespace kovira::parties
