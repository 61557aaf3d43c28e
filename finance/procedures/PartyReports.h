#pragma once

// The reports of the customer and supplier ledgers. Each reads the ledger the posting keeps
// (CustomersTransactions, CustomersStorages, CustomersBalances), for the acting user's
// company and one side (@CustomerType 1 customers, 2 suppliers), over the company's
// storages in the user's report shops. The rules and a worked example of each are in
// docs/finance.md ("Party ledgers and reports").
#include "database/ProcedureDecl.h"

#include <QString>

namespace kovira::finance {

// The three parts of a balance at the end of month `month` of year `year`, one rule for
// every report that splits a balance so: "Απογραφή" is every year before the year,
// "Προηγούμενη" the year's months before the month, and the month itself; later months
// count in none. Each is an SQL sum of `value` over rows whose year and month are the
// given expressions, the year and month bound as :end_year and :end_month.
struct BalanceParts {
    QString opening, earlier, month;
};
BalanceParts balanceParts(const QString &yearExpr, const QString &monthExpr, const QString &value);

// The party's columns every report row carries, over the party aliased `c`.
QString partyColumnsSql();

} // namespace kovira::finance

// The movements of the side's parties (one party when a code is given: the range from
// @Start_Customer_Code to @End_Customer_Code, an empty end reading as the start) in the
// period and the journal (NULL: every movement of the side), party by party in date then
// id order, with the running debit and credit of the party and its remaining balance on
// the debit or the credit side.
KOVIRA_DECLARE_PROCEDURE(Report_AnalytikoCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarCustomer_id, in, Int, None, QVariant()),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (End_Customer_Code, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (CustomerType, in, Int, None, 1))

// One row per party with movements of the journal: the debits, credits and balance of
// everything before the month of @Start_Date, and of the month itself.
KOVIRA_DECLARE_PROCEDURE(Report_GenikoCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarCustomer_id, in, Int, None, QVariant()),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (Start_Date, required, QDateTime, None),
                         (CustomerType, in, Int, None, 1))

// One row per party with movements up to the month of @Start_Date: "Απογραφή",
// "Προηγούμενη", the month and the running totals, over every movement (balanceParts).
KOVIRA_DECLARE_PROCEDURE(Report_IsozygioCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (Start_Date, required, QDateTime, None),
                         (CustomerType, in, Int, None, 1))

// The analytic ledger's rows narrowed by code prefix, name prefixes, insurance fund,
// doctor, one storage and the journal, with every joined column of the party.
KOVIRA_DECLARE_PROCEDURE(Report_Statistika_Customer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarCustomer_id, in, Int, None, QVariant()),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (End_Customer_Code, in, QString, None, QString()),
                         (Customer_FirstName, in, QString, None, QString()),
                         (Customer_LastName, in, QString, None, QString()),
                         (Customer_Tameio_id, in, QString, None, QVariant()),
                         (Customer_doctor_id, in, QString, None, QVariant()),
                         (ShopStorage_ID, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (CustomerType, in, Int, None, 1))

// Balance ageing from the monthly balances: per party and storage (or per party with
// @Grouped 1) the parts of balanceParts at the end of @End_Month/@End_Year (empty: 12 and
// 2222), kept by @BalanceType on the cumulative balance (0 non-zero, 1 all, 2 positive,
// 3 negative), ordered by last name.
KOVIRA_DECLARE_PROCEDURE(Report_BalanceToDate, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (End_Month, in, Int, None, QVariant()),
                         (End_Year, in, Int, None, QVariant()),
                         (Storage_id, in, QString, None, QString()),
                         (CustomerType, in, Int, None, 1),
                         (BalanceType, in, Int, None, 0),
                         (Grouped, in, Int, None, 0))

// Turnover of the side's parties: @Type 0 per party and storage in the period, 1 per
// party and calendar month of the period's years, 2 per party over the eleven years
// ending with the start's year. An empty storage list gives no rows.
KOVIRA_DECLARE_PROCEDURE(Report_TopTzirosCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_Type, in, Int, None, 1),
                         (Customer_Code, in, QString, None, QString()),
                         (ShopStorage_ID, in, QString, None, QString()),
                         (Salesman_ID, in, QString, Salesman, QVariant()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Type, in, Int, None, 0))

// Balances per party and storage (CustomersStorages) with the overall balance between the
// bounds and of @BalanceType, the party's salesman, the months since the last debit and
// credit and the latest CRM contact; @OrderField is one of "Customer_Balance DESC",
// "Customer_salesman_id,Customer_LastName ASC", "Customer_LastName ASC" (anything else is
// refused); @MaxRecords above 0 keeps that many rows.
KOVIRA_DECLARE_PROCEDURE(Report_BalanceCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_Type, in, Int, None, 1),
                         (Customer_Code, in, QString, None, QString()),
                         (Start_Balance, in, QString, None, QString()),
                         (End_Balance, in, QString, None, QString()),
                         (OrderField, in, QString, None, QString()),
                         (ShopStorage_ID, in, QString, None, QString()),
                         (Salesman_ID, in, QString, Salesman, QVariant()),
                         (BalanceType, in, Int, None, 0),
                         (MaxRecords, in, Int, None, 0))

// The side's parties without a movement from @Start_Date to @End_Date (both days in;
// empty: 1/1/1900 and 1/1/2222) and, when a moved period is given, with one in it.
KOVIRA_DECLARE_PROCEDURE(Report_NotMovedCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_Type, in, Int, None, 1),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (End_Customer_Code, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Moved_Date1, in, QDateTime, None, QVariant()),
                         (Moved_Date2, in, QDateTime, None, QVariant()),
                         (Salesman_id, in, QString, Salesman, QVariant()),
                         (CustomerGroup_id, in, QString, CustomerGroup, QVariant()))
