/*
 * Declares the two calls that store a voucher, one as new and one over an existing voucher; both
 * take the acting user and a map of values.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* The new voucher's id and number are outputs here, while the edit call requires both Voucher_id
   and VoucherOldID from its caller. */
KOVIRA_DECLARE_PROCEDURE(VoucherStoreNew, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Values, required, QVariantMap, Record),
                         (Offline, in, Int, None, 0),
                         (WorkingCopy_id, in, LongLong, Voucher, 0),
                         (Voucher_id, out, LongLong, None),
                         (Voucher_number, out, LongLong, None),
                         (ErrorMessage, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(VoucherStoreEdit, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, LongLong, Voucher),
                         (VoucherOldID, required, LongLong, Voucher),
                         (Values, required, QVariantMap, Record),
                         (ErrorMessage, out, QString, None))
