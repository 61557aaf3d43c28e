#pragma once

// Reading document lines into VoucherDetailLine and writing the computed values back:
// the user's scratch lines of one program window (`VouchersDetailsTemp`) or the lines of a
// stored document (`VouchersDetails`).

#include "database/Database.h"
#include "documents/procedures/calc/DocumentRecalc.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovira::docs {

// Whose scratch lines: the user, the program window's slot (`voucherdetail_session`) and,
// when given, the document they belong to (`voucherdetail_voucher_id`).
struct ScratchKey {
    qint64 User_id = 0;
    QString Session;
    std::optional<qint64> Voucher_id;
};

// The key's lines in order of `VoucherDetail_id`, blank lines included. withLevy: also the
// product's levy per unit (`Products.product_Eisfora`).
std::vector<VoucherDetailLine> loadDetailsTemp(Database &db, const ScratchKey &key, bool withLevy);
// The product lines of a stored document.
std::vector<VoucherDetailLine> loadDetails(Database &db, qint64 voucherId);

// Writes the computed columns of the lines that differ from `before` (same order and
// size; empty: every product line) into the key's scratch lines. Returns the rows written.
int storeCalculatedValues(Database &db, const ScratchKey &key, const std::vector<VoucherDetailLine> &lines,
                          const std::vector<VoucherDetailLine> &before = {});

// The flags of a document code (VouchersCodes); both false for code 0 or an unknown code.
struct VoucherCodeFlags {
    bool VoucherCode_OnValidateVatCalculate = false;
    bool VoucherCode_Eisfora = false;
};
VoucherCodeFlags loadVoucherCodeFlags(Database &db, qint64 voucherCodeId);

} // namespace kovira::docs
