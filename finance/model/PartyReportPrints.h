#pragma once

// The prints of the party reports over the rows a window's grid holds: the analytic
// ledger (one group per party, running number within it, debit and credit summed) and the
// balances in their three orders.
#include "core/model/grid/GridModel.h"
#include "core/types/Money.h"
#include "reports/model/ListPrint.h"
#include "reports/model/ReportDocument.h"

#include <QDate>
#include <memory>

namespace kovira::finance {

// The shared list print (reports/model/ListPrint) under the names the party reports use.
using PrintTexts = report::PrintTexts;
using ListPrint = report::ListPrint;
using report::listDocument;

// The analytic ledger: one group per party, the running number within it.
ListPrint ledgerPrint();

// order 0 by balance, 1 by salesman (a group per salesman), 2 by name; side 1 or 2.
std::unique_ptr<report::ReportDocument> balancesDocument(const GridDataModel &rows, int order, int side, const PrintTexts &texts,
                                                         QString *error);

// The expected payments ("PaymentDay_Report"): one line per document, the name column headed
// "Επωνυμία" and the customers' title on both sides.
std::unique_ptr<report::ReportDocument> paymentDayDocument(const GridDataModel &rows, const PrintTexts &texts, QString *error);
// The payment orders ("DiatacticsCustomer_Result"): grouped by fund, a running number over
// the whole print, the credit summed per fund and in all.
std::unique_ptr<report::ReportDocument> diatacticsDocument(const GridDataModel &rows, const PrintTexts &texts, QString *error);

// The sum of the parties' overall balances ("customer_balance") over rows that hold a party
// once per storage: each party counted once.
kovira::Money balanceOncePerParty(const GridDataModel &rows);

} // namespace kovira::finance
