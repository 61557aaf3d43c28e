/*
 * Declares the calls that prepare, extend, merge, blank and remove the scratch rows of a document
 * being entered, plus the list of document codes to choose from. Apart from SelectVoucherCodes,
 * each takes a user and a Scratch_Key, and that pair picks the rows it may touch. Blanking keeps a
 * row as a free line, while deleting removes it. IncreaseProductQuantity,
 * Voucher_NoDupsDetailsTemp and VoucherDeleteOneDetailsTemp return a number of lines, so 0 there
 * means nothing matched and is not an error.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* Without BlankLines the slot ends up with 30 lines; 0 is accepted and leaves it empty. The new
   lines carry voucher id -1, the same value VoucherAddDetailsTemp uses by default, so lines
   appended later to a new document match these. Charges, additional data and serial numbers are
   separate tables with their own clearing calls. */
KOVIRA_DECLARE_PROCEDURE(VoucherClearDetailsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (BlankLines, in, Int, None, 30))
KOVIRA_DECLARE_PROCEDURE(VoucherClearDetailsTempByUser, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(VoucherClearChargesTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(VoucherClearAddsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(VoucherClearSNsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_StaticID, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(VoucherAddDetailsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (HowManyToAdd, in, Int, None, 10),
                         (Voucher_id, in, Int, Voucher, -1))
KOVIRA_DECLARE_PROCEDURE(SelectVoucherCodes, Company,
                         (Company_id, required, Int, Company),
                         (User_ID, required, Int, ActingUser),
                         (VoucherCode_type, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(IncreaseProductQuantity, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Product_id, required, Int, Product))
KOVIRA_DECLARE_PROCEDURE(Voucher_NoDupsDetailsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(VoucherClearToZeroDetailsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(VoucherClearToZeroOneDetailsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (VoucherDetail_id, required, Int, ScratchLine))
KOVIRA_DECLARE_PROCEDURE(VoucherDeleteOneDetailsTemp, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (VoucherDetail_id, required, Int, ScratchLine))
