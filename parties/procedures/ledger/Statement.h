#pragma once

// The analytic statement of one customer or supplier: the period's ledger movements with
// running debit, credit and balance, the balance carried forward from the earlier ones,
// and, on request, each document's lines.
#include "database/ProcedureDecl.h"

// Read-only; one result set, built in one statement per part and kept in no table, so two
// runs never share rows. Empty dates mean the whole history; an empty storage any storage;
// an empty type list every type (movements without a document always pass the list).
KOVIRA_DECLARE_PROCEDURE(Report_CustomerVouchers, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (Start_date, in, QDateTime, None),
                         (End_date, in, QDateTime, None),
                         (VoucherCodes_String, in, QString, VoucherCodeList, QString()),
                         (ShopStorage_id, in, QString, Storage, QString()),
                         (VouchersDetailsAnalysis, in, Int, None, 0))

class QString;
namespace kovira {
class Dialect;
}

namespace kovira::ledger {
// The text of the carried-forward row.
QString carriedForwardText();
} // namespace kovira::ledger
