#pragma once

#include "database/Procedure.h"

namespace kovira::print {

// The stored VAT analysis of a document (rebuilt by `Voucher_ComputeVats`, which
// VoucherGet4Print runs), one row per VAT category:
// VoucherVat_VatState_id, VoucherVat_VatState_BasicType, VoucherVat_VatState_Title,
// VoucherVat_VatPercentage, VoucherVat_NetValue, VoucherVat_VatValue (the columns the
// templates' VouchersVats_pipe reads).
ResultSet voucherVats(Database &db, qint64 voucherId);
// The document's charges: Charge_Title, vouchercharge_netvalue, vouchercharge_vatvalue,
// vouchercharge_finalprice.
ResultSet voucherCharges(Database &db, qint64 voucherId);

// An amount as the fiscal device reads it: a point, two decimals, no grouping.
QString fiscalAmount(const Money &value);

} // namespace kovira::print
