#pragma once

#include "database/ProcedureDecl.h"

// A new product copied from the stored row of @CopyFrom_Product_id: the next code of the
// user's product numbering (CodeForNewProduct, else the source code's prefix), no barcode,
// none of the source's stock figures. Returns the number of products made (0: no free
// code could be formed); @NewProduct_id is the new product.
KOVIRA_DECLARE_PROCEDURE(Products2Copy, Company,
                         (User_id, required, Int, ActingUser),
                         (CopyFrom_Product_id, required, Int, Product),
                         (NewProduct_id, inOut, Int, None, 0))
// The product's stock rows, quantities, sums, values, last dates and prices and average
// prices computed again from its stock movements. 1 done.
KOVIRA_DECLARE_PROCEDURE(Recalc_Products, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product))

namespace kovira {
class ProcContext;
class Binds;
namespace products {
enum class StockRows { StoragesAndRecord, RecordOnly };
// The stock figures of the products `productWhere` names (over Products aliased `p`), from
// their stock movements, in one pass for all of them: their rows per storage (unless
// RecordOnly) and the sums, values, averages and last dates and prices on their records.
// StoragesAndRecord clears their "to recalculate" flags.
void rebuildStockRows(ProcContext &ctx, const QString &productWhere, const Binds &binds, StockRows rows);
} // namespace products
} // namespace kovira
