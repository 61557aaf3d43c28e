#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Voucher_Cancel, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
KOVIRA_DECLARE_PROCEDURE(Voucher_Delete, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
KOVIRA_DECLARE_PROCEDURE(Voucher_DeleteForEditVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))

namespace kovira {
class ProcContext;
}

namespace kovira::posting {
// The bodies of Voucher_Cancel and of Voucher_Delete (`withStatic`) and
// Voucher_DeleteForEditVoucher, for a caller inside whose transaction they run; a refusal
// refuses the caller. `locked`: the caller holds the version's locks (lockVersions) already.
int cancelVersion(ProcContext &ctx, qint64 user, qint64 voucherId, bool locked = false);
int deleteVersion(ProcContext &ctx, qint64 user, qint64 voucherId, bool withStatic, bool locked = false);
} // namespace kovira::posting
