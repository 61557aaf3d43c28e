#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(VoucherInsert, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (Type, in, Int, None, 1),
                         (ErrorMessage, out, QString, None))
