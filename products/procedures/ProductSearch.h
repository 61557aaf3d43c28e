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

// The rows the pick dialog's product views show: the product and the names of its
// category, manufacturer, manufacturer line and lens colours.
QString productSearchSelect();

// `size` 0: the first `unpagedLimit` rows (the lookup's old answer); otherwise the
// window of `size` rows from row `offset`.
inline constexpr int UnpagedSearchLimit = 100;
ProductSearchSql productExactSql(const Dialect &dialect, qint64 company, const QString &text, qint64 offset, qint64 size);
ProductSearchSql productPrefixSql(const Dialect &dialect, qint64 company, const QString &text, qint64 offset, qint64 size);
// Whether any product of the company matches the text exactly (which of the two
// searches answers, the same for every page).
bool hasExactProduct(ProcContext &ctx, qint64 company, const QString &text);

} // namespace kovira::products
