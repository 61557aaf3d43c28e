#pragma once

// The additional data of a document (insurer, policy, doctor, references, the insured
// share) and the insurer's payment line made from it.
#include "database/ProcedureDecl.h"

// Writes the dialog's row: @Stored 1 the stored row of @Voucher_StaticID (VouchersAdds,
// its insurer kept once set), otherwise the user's scratch row. A chosen policy must be in
// force, else -1 and nothing is written. When @VoucherState_id differs from @OpeningState_id
// and @Voucher_id is above 0, the document's state changes in the same transaction.
KOVIRA_DECLARE_PROCEDURE(VoucherAddsStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Stored, in, Int, None, 0),
                         (Voucher_StaticID, in, Int, VoucherStatic, 0),
                         (Voucher_id, in, Int, Voucher, 0),
                         (OpeningState_id, in, Int, None, 0),
                         (VoucherState_id, in, Int, None, 0),
                         (Values, required, QVariantMap, Record))

// The insurer's payment line of A − D for a stored document and its movement, at most once
// per document and insurance payment way. Returns 1 created, -1 the movement failed (nothing
// kept), -2 not stored, -3 already created, -4 no approval amount, -5 no deductible amount,
// -6 no insurance payment way set.
KOVIRA_DECLARE_PROCEDURE(VoucherCreateInsuranceTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, in, Int, Voucher, 0),
                         (ApprovalAmount, in, QString, None, QString()),
                         (DeductableAmount, in, QString, None, QString()))

// The workflow state of the session company's documents in @Vouchers_Ids (the XML id
// list), one VouchersStatesChanges row per document changed. Returns how many changed.
KOVIRA_DECLARE_PROCEDURE(UpdateVouchers_VouchersStates, Company,
                         (User_ID, required, Int, ActingUser),
                         (Vouchers_Ids, required, QString, None),
                         (VoucherState_ID, required, Int, None))

namespace kovira::docs {

// The columns of an additional-data row the dialog may write.
const QStringList &voucherAddsColumns();

} // namespace kovira::docs
