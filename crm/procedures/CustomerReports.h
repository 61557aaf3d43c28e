#pragma once

// The phone-call log and the customer works report: their procedures and the one rule of
// their durations. Only the acting company's customers and employees are listed.
#include "database/ProcedureDecl.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kovira::crm {

// A call's duration in whole seconds (halves to even): only with an end time that lies
// after 00:00 of its own day; none otherwise.
std::optional<qint64> callSeconds(const QDateTime &start, const QDateTime &end);
// A work's duration from its "HH:MM" start and end (an end before the start is the next
// day); none when either is not a time of day.
std::optional<qint64> workSeconds(const QString &start, const QString &end);
// "H:MM:SS", every part of one digit padded to two ("01:02:03", "125:03:09"); 64-bit.
QString durationText(qint64 seconds);

} // namespace kovira::crm

// The calls of the company's customers with the company's employees. A null employee or
// customer (or 0) is any; the days of @TimeStart and @TimeEnd are both included.
KOVIRA_DECLARE_PROCEDURE(Report_CustomerCalls, Company,
                         (User_id, required, Int, ActingUser),
                         (Employee_id, in, Int, Employee),
                         (Customer_id, in, Int, Customer),
                         (TimeStart, in, QDateTime, None),
                         (TimeEnd, in, QDateTime, None))
// The works of the company's customers; @ToBePaid 1 only those not yet paid.
KOVIRA_DECLARE_PROCEDURE(Report_CustomerWorks, Company,
                         (User_id, required, Int, ActingUser),
                         (Employee_id, in, Int, Employee),
                         (Customer_id, in, Int, Customer),
                         (CustomersWorksType_id, in, Int, None),
                         (TimeStart, in, QDateTime, None),
                         (TimeEnd, in, QDateTime, None),
                         (ToBePaid, in, Int, None, 0))
