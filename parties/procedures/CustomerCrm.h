#pragma once

// The latest CRM activity of a customer, one rule for the CRM search and the balances
// report: each customer with activities is taken through his activities of his latest
// date, the dates grouped once per statement (never a lookup per customer).
#include <QString>

namespace kovira::parties {

// A derived table of (lc_customer, lc_date): every customer with activities and his latest
// activity date, for customers of the bound company `companyBind` (":co").
QString crmLatestDates(const QString &companyBind);
// The join of the customer alias `customer` to his activities of that date as `alias`
// (inner: customers without activities drop out).
QString crmLatestJoin(const QString &customer, const QString &companyBind, const QString &alias);

// Left joins that give each customer row `customer` one latest activity as `alias` (of two
// on the latest date the later entered) and its way as `alias`_ty.
QString crmLatestOneJoin(const QString &customer, const QString &companyBind, const QString &alias);

} // namespace kovira::parties
