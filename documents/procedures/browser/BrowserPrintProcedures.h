#pragma once

// What the document browser's prints read and the one change they make: removing a
// fiscal signature so the document can be signed again.
#include "database/ProcedureDecl.h"

// Clears the document's fiscal signature. Needs the user's right "Delete_VoucherFHM" in the
// browser of the document's side and the company's administrator code; the removed
// signature goes to the action log. 1 when removed, else one of FhmRefusal.
KOVIRA_DECLARE_PROCEDURE(Delete_VoucherFHM, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (AdminPass, in, QString, None, QString()))
// The payment transactions of the company linked to the document (its static id), in
// the order they were stored: one column CustomerTransaction_id.
KOVIRA_DECLARE_PROCEDURE(Voucher_PaymentTransactions, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, Voucher))

namespace kovira::docs::browser {

enum FhmRefusal {
    FhmNoRight = -30,      // the user lacks the right
    FhmNoAdminCode = -31,  // the company has no administrator code
    FhmWrongCode = -32,    // the code given is not the company's
    FhmNoSignature = -33,  // no such document, or it has no signature
};

// The right's component, under Sales_Vouchers_View_btn and Buys_Vouchers_View_btn.
inline constexpr const char *DeleteFhmRight = "Delete_VoucherFHM";

} // namespace kovira::docs::browser
