/*
 * Declares the typed calls of the totals and VAT analysis procedures, with the parameters their
 * definitions read by name. The two scratch procedures share their first three parameters, so
 * those should change together. Voucher_ComputeVats works on a stored document instead and needs
 * its id, where the scratch procedures accept none.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Voucher_SumDetailsTemp, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, in, Int, Voucher, QVariant()),
                         (VoucherCode_OnValidateVatCalculate, in, Bool, None, false))
KOVIRA_DECLARE_PROCEDURE(Voucher_RecalcDetailsTemp, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, in, Int, Voucher, QVariant()),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (VoucherCustomer_Type, in, Int, None, 1),
                         (Voucher_discount, in, QString, None, QVariant::fromValue(Money())),
                         (LinesWritten, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_ComputeVats, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
