#pragma once

// The journal reports: the stock movement lines of a stock journal, the party movements of
// a customer or supplier journal with their document types and the Z figures, and the
// shop's Z counter. The rules are in docs/finance.md ("Journal reports and the Z report").
#include "database/ProcedureDecl.h"

#include <QString>

namespace kovira::finance {

// The VAT category letter (A to E) of a VAT class: its attribute 1 to 5; without one, E
// for a rate of 0 and D for any other.
QChar vatCategory(const QVariant &attribute, double rate);

} // namespace kovira::finance

// The stock lines of the company from @Date1 to @Date2 (both days in) whose kind is a
// line of the stock journal, in date then line order.
KOVIRA_DECLARE_PROCEDURE(Report_CalendarStorage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarStorage_id, in, Int, StorageCalendar, QVariant()),
                         (Date1, in, QDateTime, None, QVariant()),
                         (Date2, in, QDateTime, None, QVariant()))

// The movements of the side's journal in the storage and period: @Type 1 the movements
// (with their VAT analysis), 2 the totals per document type, 3 the one row of Z figures.
// @sortString is one of the two orders the window sends; anything else is date order.
KOVIRA_DECLARE_PROCEDURE(Report_CalendarCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarCustomer_id, in, Int, None, 1),
                         (Date1, in, QDateTime, None, QVariant()),
                         (Date2, in, QDateTime, None, QVariant()),
                         (CustomerType, in, Int, None, 1),
                         (ShopStorage_id, in, QString, None, QString()),
                         (sortString, in, QString, None, QString()),
                         (Type, in, Int, None, 1),
                         (TotalNet, inOut, QString, None, QVariant()),
                         (TotalVat, inOut, QString, None, QVariant()),
                         (TotalValue, inOut, QString, None, QVariant()))

// Advances the shop's Z counter by one (empty counts as 0) in one statement and returns
// the new number.
KOVIRA_DECLARE_PROCEDURE(Shop_ZReportCounterAdvance, Company,
                         (User_id, required, Int, ActingUser),
                         (Shop_id, required, Int, Shop),
                         (Counter, out, Int, None))
