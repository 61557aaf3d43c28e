/*
 * Declares the procedures that delete code links and EDI layout rows and that export a document
 * for EDI. Each parameter is listed with its name, that it is required, its type and a kind tag.
 * The names, order and types repeat the ParamSpec lists in LinkProcedures.cpp, so change both
 * together.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Delete_VoucherCodeConnection, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, required, Int, VoucherCode),
                         (VoucherCode_type, required, Int, None),
                         (VoucherCode_idConnected, required, Int, VoucherCode))
KOVIRA_DECLARE_PROCEDURE(Delete_VoucherCodesConnectionProductCategories, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, required, Int, VoucherCode),
                         (VoucherCode_ProductCategory_id, required, Int, Category))
KOVIRA_DECLARE_PROCEDURE(VoucherGet4EDI, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ID, required, Int, Voucher),
                         (EDIVoucherType_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_EDIVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (EDIVoucher_id, required, Int, None))
