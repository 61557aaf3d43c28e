#pragma once

#include "database/Procedure.h"

#include <optional>

namespace kovira::reference {

// Document-code families (`VoucherCode_type`).
enum VoucherFamily { Sales = 1, Purchases = 2, GeneralLedger = 1089, CostFolders = 1282 };

// The number a new document of `voucherCodeId` in `shopId` receives, taken inside the
// caller's (posting) transaction; the counters hold the next number. Sales: the shop row's
// counter, shared by every code of the same numbering group in that shop. Purchases: only
// supplier-order codes (parameter DefaultBuysOrderVoucherCode_code), signed codes and
// auto-numbered codes take a number; nullopt means the document keeps its typed number.
// General-ledger and cost-folder codes number at code level. Throws DbError (through
// ctx.fail) when the code is not the company's or the shop has no counter row.
std::optional<qint64> takeVoucherNumber(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 voucherCodeId, qint64 shopId);

// The code's row as numbering reads it, for a caller that has read it with its own row.
struct VoucherCodeRow {
    qint64 id = 0;
    int family = 0;        // vouchercode_Type
    QString code;          // vouchercode_code
    bool signedCode = false;  // vouchercode_usesFHMsignature
    bool alwaysAuto = false;  // VoucherCode_AlwaysUseAutoNumbering
};
// The same, with the code (of companyId) already read.
std::optional<qint64> takeVoucherNumber(ProcContext &ctx, qint64 companyId, qint64 userId, const VoucherCodeRow &code, qint64 shopId);
// A sales code's shop counter moved on by one, for a caller that folds it into a statement of
// its own (as a data-modifying WITH): binds :id (code), :s (shop), :c (company); returns the
// number taken and the numbering group.
QString takeShopNumberSql();
// The number the shop counter gave this transaction (its row is held by it), when the
// caller could not read what takeShopNumberSql returned. Fails as takeVoucherNumber does
// when the shop has no counter row.
qint64 shopNumberTaken(ProcContext &ctx, qint64 companyId, qint64 voucherCodeId, qint64 shopId, qint64 *group);
// The refusal when the shop has no counter row for the code.
[[noreturn]] void failNoShopCounter(ProcContext &ctx, qint64 voucherCodeId, qint64 shopId);
// After a sales code's shop counter gave `number`: the other codes of its numbering
// `group` in the shop continue after it (group 0: none).
void alignNumberingGroup(ProcContext &ctx, qint64 companyId, const VoucherCodeRow &code, qint64 shopId, qint64 number, qint64 group);

// The number of a new customer or supplier movement of a kind (the counters hold the last
// number): the kind's own counter when `oneNumbering` (parameter
// OneNumberingForCustomersTransactions = "1"), else the shop's; both counters advance.
qint64 takeTransactionNumber(ProcContext &ctx, qint64 companyId, qint64 transactionId, qint64 shopId, bool oneNumbering);

// Creates the missing per-shop rows of the company's document codes (companyId 0: of every
// company, each code with its own company's shops). Returns the rows created.
qint64 completeVoucherCodesShops(ProcContext &ctx, qint64 companyId);
qint64 completeTransactionsShops(ProcContext &ctx, qint64 companyId);

} // namespace kovira::reference
