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
