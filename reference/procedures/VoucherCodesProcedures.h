#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(SelectAllOnlyVoucherCodes, Company,
                         (Company_ID, required, Int, Company),
                         (User_ID, required, Int, ActingUser),
                         (VoucherCode_type, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(SelectAllVoucherCodes, Company,
                         (Company_id, required, Int, Company),
                         (User_ID, required, Int, ActingUser),
                         (VoucherCode_type, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_VoucherCode, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, required, Int, VoucherCode))
KOVIRA_DECLARE_PROCEDURE(VoucherCodesShops_Update, Company,
                         (User_ID, in, Int, ActingUser, 0))
// Offline work: the counter of the code in the user's shop moves on to `Number` (the next
// number to print), never back. 1 when it moved, 0 when it already stood there or beyond.
KOVIRA_DECLARE_PROCEDURE(VoucherCodesShops_MoveNumber, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, required, Int, VoucherCode),
                         (Number, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(VoucherCodesShops_TakeNumber, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, required, Int, VoucherCode),
                         (Shop_id, required, Int, Shop),
                         (Number, out, Int, None))
