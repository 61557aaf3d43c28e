#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(VoucherRepost, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (VoucherOld_id, required, Int, Voucher),
                         (ErrorMessage, out, QString, None))

namespace kovira {
class ProcContext;
}

namespace kovira::posting {
// VoucherRepost's body inside the caller's transaction (a refusal refuses the caller);
// `locked`: the caller holds the locks of both versions and of the slot (lockVersions).
int repostVersion(ProcContext &ctx, qint64 user, const QString &scratchKey, qint64 copyId, qint64 oldId, bool locked = false);
} // namespace kovira::posting
