#pragma once

#include "database/ProcedureDecl.h"

// VAT, the customer and supplier listing, and the card commissions (rules and worked
// examples in docs/finance.md). Storages are those of the company in the user's report shops,
// limited to the one asked for (0: all of them).

// The party movements of the period that carry VAT: customers' kinds of the customer journal
// and suppliers' kinds of the supplier journal, signed by the journal line ("-" subtracts);
// a side without a journal gives every movement of that side with VAT, as stored.
KOVIRA_DECLARE_PROCEDURE(Report_FPA, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerCalendar_id, in, Int, None, QVariant()),
                         (SupplierCalendar_id, in, Int, None, QVariant()),
                         (Date1, in, QDate, None, QVariant()),
                         (Date2, in, QDate, None, QVariant()),
                         (Storage_ID, in, Int, Storage, 0))

// One row per tax number of the side (@CustomerType 1 customers, 2 suppliers) whose value in
// the period is over @OverNetValue: @Type 0 counts documents by their code's listing count and
// sign, 1 party movements by their kind's. Parties without a tax number are not listed.
KOVIRA_DECLARE_PROCEDURE(Report_Kepyo, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerType, in, Int, None, 1),
                         (Date1, in, QDate, None, QVariant()),
                         (Date2, in, QDate, None, QVariant()),
                         (Storage_ID, in, Int, Storage, 0),
                         (OverNetValue, in, QString, None, QStringLiteral("300")),
                         (Type, in, Int, None, 0))

// Per bank card of the company: the customers' movements paid by the card in the period, the
// card's rate (a percentage), the commission (rate × total / 100, two decimals) and what is
// left after it.
KOVIRA_DECLARE_PROCEDURE(Report_CreditCardCommisions, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_date, in, QDate, None, QVariant()),
                         (End_date, in, QDate, None, QVariant()))
