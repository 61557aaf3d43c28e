#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(VoucherRepost, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (VoucherOld_id, required, Int, Voucher),
                         (ErrorMessage, out, QString, None))
