/*
 * Builds the SQL fragments that read a product's stock and levels, either from the product row or
 * from the rows of one storage, and the shortage condition put together from them.
 */
#include "stock/procedures/StockLevels.h"

namespace kovira::stock {

Levels levels(bool perStorage)
{
    if (!perStorage)
        return {QString(),
                QStringLiteral("COALESCE(p.product_freeQuantity, 0)"),
                QStringLiteral("COALESCE(p.product_TotalQuantity, 0)"),
                QStringLiteral("COALESCE(p.product_Waiting, 0)"),
                QStringLiteral("COALESCE(p.product_blockedquantity, 0)"),
                QStringLiteral("COALESCE(p.product_OrderLimit, 0)"),
                QStringLiteral("COALESCE(p.product_securityLimit, 0)"),
                QStringLiteral("1")};
    // The inner join on ShopsStorages drops products of another company, while the two left joins
    // keep a product without a stock or limit row: its missing figures read as 0, and inForce is 0
    // when the limit row is missing.
    return {QStringLiteral(" JOIN ShopsStorages lvs ON lvs.storage_ID = :lv_storage AND lvs.storage_Company_ID = p.product_company_id"
                           " LEFT JOIN ProductsLimits lvl ON lvl.ProductLimit_Product_ID = p.product_id AND lvl.ProductLimit_Storage_id = lvs.storage_ID"
                           " LEFT JOIN ProductsStorages lvp ON lvp.prodStorage_product_id = p.product_id AND lvp.prodStorage_storage_id = lvs.storage_ID"),
            QStringLiteral("COALESCE(lvp.prodStorage_FreeQuantity, 0)"),
            QStringLiteral("COALESCE(lvp.prodStorage_totalquantity, 0)"),
            QStringLiteral("COALESCE(lvp.prodstorage_waiting, 0)"),
            QStringLiteral("COALESCE(lvp.prodstorage_blockedquantity, 0)"),
            QStringLiteral("COALESCE(lvl.ProductLimit_OrderLimit, 0)"),
            QStringLiteral("COALESCE(lvl.ProductLimit_SecurityLimit, 0)"),
            QStringLiteral("CASE WHEN lvl.ProductLimit_id IS NULL THEN 0 ELSE 1 END")};
}

QString shortSql(const Levels &l)
{
    // With order 10, safety 4 and free 7 the test holds through 10 > 7; with free 10 neither level
    // is above it.
    return QStringLiteral("(%1 = 1 AND (%2 > %4 OR %3 > %4))").arg(l.inForce, l.order, l.safety, l.free);
}

} // namespace kovira::stock
