#pragma once

// The stock levels in force and the shortage rule, one place for the shortages report and
// the free-quantity check of a document line (docs/stock.md, "Shortages"):
// - company-wide, a product's own totals (product_freeQuantity …) against its own levels
//   (product_OrderLimit, product_securityLimit);
// - in a storage, the product's stock there (ProductsStorages; 0 without a row) against its
//   levels for that storage (ProductsLimits); without a limit row the product has no levels
//   there and is never short;
// - a level is short when it is greater than the free quantity (missing values count as 0).
#include "core/types/Money.h"

#include <QString>

namespace kovira::stock {

// The expressions over a product aliased `p`: `joins` goes right after "FROM Products p"
// (per storage it binds :lv_storage and joins the storage only when it is the product's
// company's), the others are the values, missing ones read as 0; `inForce` is 1 when the
// product has levels there.
struct Levels {
    QString joins;
    QString free, total, waiting, blocked, order, safety, inForce;
};
Levels levels(bool perStorage);
// The shortage test of those expressions in SQL: a level in force above the free quantity.
QString shortSql(const Levels &l);

// The same rule on values: `level` is short against `freeAfter`.
inline bool isShort(bool levelsInForce, Money level, Money freeAfter) { return levelsInForce && level > freeAfter; }
// The distance to a level, as the report shows it: |free − level|.
inline Money lackOf(Money free, Money level) { return (free - level).abs(); }

} // namespace kovira::stock
