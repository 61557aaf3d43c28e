#pragma once

#include "core/types/Money.h"
#include "database/ProcedureDecl.h"
#include "finance/procedures/MasterRecord.h"

// The cheque card's store: @Values by column (the card's columns of Bills); a new cheque
// (@Bill_id 0) showing @Proposed_Code takes its code from template @CodeForNewBill here.
// 1 stored; below 0 a MasterOutcome, nothing written.
KOVIRA_DECLARE_PROCEDURE(StoreBill, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Bill_id, in, Int, Bill, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (Proposed_Code, in, QString, None, QString()),
                         (CodeForNewBill, in, Int, Code, 0),
                         (New_Bill_id, out, Int, None),
                         (Bill_Code, out, QString, None))
// 1 deleted; 0 no "Delete" right; -1 not a cheque of the user's company.
KOVIRA_DECLARE_PROCEDURE(Delete_Bill, Company,
                         (User_id, required, Int, ActingUser),
                         (Bill_id, required, Int, Bill))
// The cheques of @Bill_ids (a comma list) that belong to the user's company marked paid
// (state 2), nothing else of them changed, one log row. @Marked: how many changed.
// 1 done; 0 no right; -1 offline; -2 not a list of ids.
KOVIRA_DECLARE_PROCEDURE(BillsMarkPaid, Company,
                         (User_id, required, Int, ActingUser),
                         (Bill_ids, required, QString, None),
                         (Offline, in, Bool, None, false),
                         (Marked, out, Int, None))

// Creates one cheque per row of the user's BillsCopy as a copy of @CopyFrom_Bill_id (a
// cheque of the user's company), all in one transaction: a copy takes the row's number,
// state, location, dates, value and remarks and every other column of the source; its code
// is the source's code and a running suffix not taken in the company. The copy rows stay.
// Returns how many it created; -1 without the cheque card's "New" right.
KOVIRA_DECLARE_PROCEDURE(Bills2Copy, Company,
                         (User_id, required, Int, ActingUser),
                         (CopyFrom_Bill_id, required, Int, Bill))

namespace kovira::finance {

// The rights key of the cheque card (and of marking cheques paid in the register).
QString chequeRightsForm();
const MasterTable &chequeTable();

// A cheque's total: value + value × interest / 100 (the interest is a percentage); 0 interest
// leaves the value. The card and the copies both take it from here.
Money chequeSum(const Money &value, const Money &interestPercent);

inline constexpr int BillUnpaid = 1;
inline constexpr int BillPaid = 2;

} // namespace kovira::finance
