/*
 * Declares Voucher_Edit, whose user and two document ids are required; a call that gives no type
 * loads for edit or view.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Voucher_Edit, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (New_Voucher_ID, required, Int, Voucher),
                         (Type, in, Int, None, 1),
                         (RowNumber, inOut, Int, None, 0))
