#pragma once

#include "database/Procedure.h"

#include <QString>

namespace kovira::products {

// Mode 1 of `SelectProduct`: the company's products a typed or scanned text names.
//  - exact: the code or one of the five barcodes equals the text;
//  - prefix (when no product matches exactly): the folded code or description starts
//    with the text, "*" standing for any run of characters ("*abc" looks anywhere).
// Both are ordered inactive last, then by code and id, so pages neither overlap nor skip.
struct ProductSearchSql {
    QString sql;
    Binds binds;
};

// The rows the pick dialog's product views show: the product, the names of its
// category, manufacturer, manufacturer line and lens colours, and its free stock
// (`prodStorage_FreeQuantity`) in the storage the SQL expression `storage` names (NULL:
// none, the column stays empty).
QString productSearchSelect(const QString &storage = QStringLiteral("NULL"));

// `size` 0: the first `unpagedLimit` rows (the lookup's old answer); otherwise the
// window of `size` rows from row `offset`.
inline constexpr int UnpagedSearchLimit = 100;
// `storage`: the user's storage for the free-stock column (0 for none).
ProductSearchSql productExactSql(const Dialect &dialect, qint64 company, const QString &text, qint64 offset, qint64 size, qint64 storage = 0);
ProductSearchSql productPrefixSql(const Dialect &dialect, qint64 company, const QString &text, qint64 offset, qint64 size, qint64 storage = 0);
// The storage the user's documents take by default (ShopStorageForVouchers), when it is
// one of the company's; else 0.
qint64 userDocumentStorage(ProcContext &ctx, qint64 userId, qint64 company);
// Whether any product of the company matches the text exactly (which of the two
// searches answers, the same for every page).
bool hasExactProduct(ProcContext &ctx, qint64 company, const QString &text);

} // namespace kovira::products
