#pragma once

// The document browser's actions on stored documents.
#include "database/ProcedureDecl.h"
#include "documents/procedures/browser/BrowserRules.h"

// 1 when another stored document was converted from the document (its static id or id).
KOVIRA_DECLARE_PROCEDURE(Voucher_isTransformed, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
// 50 different types, 51 parties, 52 storages, 53 VAT states; 0 when they go together.
KOVIRA_DECLARE_PROCEDURE(Vouchers_ConvertMultipleCheck, Company,
                         (User_id, required, Int, ActingUser),
                         (id, required, QString, VoucherList))
// 51, 52, 53 as above; 0 when allowed.
KOVIRA_DECLARE_PROCEDURE(Vouchers_NewFromOldMultipleCheck, Company,
                         (User_id, required, Int, ActingUser),
                         (id, required, QString, VoucherList))
// @Type 0 counts the payments linked to the document; 1 deletes them, reversing each in
// the party's ledger.
KOVIRA_DECLARE_PROCEDURE(Voucher_DeleteSxetikaCustomersTransactions, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, Voucher),
                         (Type, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_RecalcTotalValuePaid, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
// Closed (status 3) when every product line is fully converted, else open (1).
KOVIRA_DECLARE_PROCEDURE(Voucher_SetSxetikoUsed, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ID, required, Int, Voucher))
KOVIRA_DECLARE_PROCEDURE(Voucher_RecalcConvertedQuantity, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
// The browser's delete in one transaction: the rules, the locked period, the company's
// change-lock date with its administrator code, the log row, cancel and delete.
KOVIRA_DECLARE_PROCEDURE(Voucher_DeleteFromBrowser, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (AdminPass, in, QString, None, QString()),
                         (Offline, in, Int, None, 0))
namespace kovira::docs::browser {

// What the edit and delete procedures know of a document and its user: the facts of its
// row (its side is its party's) and the user's parameters. `offline` is the session's mode.
DocumentFacts documentFacts(ProcContext &ctx, qint64 voucherId);
UserRules userRules(ProcContext &ctx, qint64 userId);
bool mayEdit(ProcContext &ctx, qint64 userId, qint64 voucherId, bool offline);
bool mayDelete(ProcContext &ctx, qint64 userId, qint64 voucherId, bool offline);

// Refusals of the edit and delete procedures.
enum BrowserCode {
    NotAllowed = -20,     // the menu's rules forbid it for this user and document
    LockedPeriod = -21,   // the year is locked for party or product movements
    DateLocked = -22,     // on or before the change-lock date, and the company has no administrator code
    WrongAdminCode = -23, // on or before the change-lock date, and the code given is not the company's
    CancelFailed = -24,
    DeleteFailed = -25,
};

} // namespace kovira::docs::browser

// Removes the edit copies left behind for the document (its static id), lines included;
// the document itself stays. Returns how many were removed.
KOVIRA_DECLARE_PROCEDURE(Voucher_Unlock, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
