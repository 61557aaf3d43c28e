#pragma once

#include "database/Procedure.h"

#include <QString>

namespace kovira::products {

// Mode 1 of `SelectProduct`: the company's products a typed or scanned text names.
//  - exact: the code or one of the five barcodes equals the text;
//  - prefix (when no product matches exactly): the folded code or description starts
//    with the text, "*" standing for any run of characters ("*abc" looks anywhere).
// Both are ordered inactive last, then by code and id, so pages neither overlap nor skip.
// A search's statement, or a part of one, with the values of its placeholders.
struct ProductSearchSql {
    QString sql;
    Binds binds;
};

// The rows the pick dialog's product views show: the product, the names of its
// category, manufacturer, manufacturer line and lens colours, and its free stock
// (`prodStorage_FreeQuantity`) in the storage the SQL expression `storage` names (NULL:
// none, the column stays empty). `extraColumns` (", …") close the select list.
QString productSearchSelect(const QString &storage = QStringLiteral("NULL"), const QString &extraColumns = {});

// `size` 0: the first `unpagedLimit` rows (the lookup's old answer); otherwise the
// window of `size` rows from row `offset`.
inline constexpr int UnpagedSearchLimit = 100;

// The storage the user's documents take by default (ShopStorageForVouchers), when the
// setting is a number that names one of the company's storages, as an expression with its
// values for the free-stock column (NULL when it names none). Read inside the search's own
// statement.
ProductSearchSql userDocumentStorage(const Dialect &dialect, qint64 userId, qint64 company);

// `storage`: the expression of the free-stock column's storage (empty: none); `columns`
// (", …"): more columns at the end of the select list.
ProductSearchSql productExactSql(const Dialect &dialect, qint64 company, const QString &text, qint64 offset, qint64 size,
                                 const ProductSearchSql &storage = {}, const ProductSearchSql &columns = {});
ProductSearchSql productPrefixSql(const Dialect &dialect, qint64 company, const QString &text, qint64 offset, qint64 size,
                                  const ProductSearchSql &storage = {}, const ProductSearchSql &columns = {});
// Whether any product of the company matches the text exactly (which of the two
// searches answers, the same for every page).
bool hasExactProduct(ProcContext &ctx, qint64 company, const QString &text);

} // namespace kovira::products
