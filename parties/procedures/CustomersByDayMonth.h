#pragma once

// The customers born on a day and month, on the indexed `Customer_BirthMonthDay`
// (month * 100 + day) that the birthday count reads as well.

#include <QString>
#include <QVariantMap>

namespace kovira::parties {

// The condition on Customers.Customer_BirthMonthDay: both given, that date; the month
// only, any day of it; the day only, that day of any of the twelve months. Empty when
// both are 0 (or out of range). Values bound in binds under key…
QString birthDayMonthCondition(int day, int month, const QString &key, QVariantMap &binds);

} // namespace kovira::parties
