/*
 * Declares the procedures behind a document's printout, each called with the acting user and a
 * voucher id: one returns the print rows and takes its QR text from the hook, the others return
 * envelope rows or set the printed flag.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Custom_VoucherQR, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (QR, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(VoucherGet4Print, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ID, required, Int, Voucher))
KOVIRA_DECLARE_PROCEDURE(Voucher_SetIsPrinted, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
KOVIRA_DECLARE_PROCEDURE(VoucherGet4EnvelopePrint, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ID, required, Int, Voucher))
