// The card's copy and recalculation of a product.
#include "products/procedures/ProductCopyRecalc.h"
#include "core/procedures/SessionProcedures.h"

#include "products/procedures/ProductColumns.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

using namespace products;

// Copies one row of `Products` inside the acting user's company under a new code. It checks the
// source, finds a free code, then lets the database copy the row in a single INSERT ... SELECT.
// The result is 1 with the new key in @NewProduct_id, or 0 when the source or a code is not to be
// had.
KOVIRA_DEFINE_PROCEDURE(Products2Copy, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 source = ctx.integer(QStringLiteral("@CopyFrom_Product_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     // The company is part of the search, so a product of another company counts
                     // as not found. The code read here also serves below to form the prefix.
                     const QVariant sourceCode = ctx.scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :id AND product_company_id = :c"),
                                                            {{QStringLiteral("id"), source}, {QStringLiteral("c"), company}});
                     if (!sourceCode.isValid())
                         return ctx.refuse(0);
                     // No ok flag is asked of toLongLong(), so a blank or non-numeric parameter
                     // gives 0. That means no numbering is set, and the prefix is then taken from
                     // the source's code; with a numbering above 0 the prefix stays empty.
                     const qint64 numbering = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QStringLiteral("CodeForNewProduct")})
                                                  .output(QStringLiteral("@Value1"))
                                                  .toString()
                                                  .trimmed()
                                                  .toLongLong();
                     const QString prefix = numbering > 0 ? QString() : reference::codePrefix(sourceCode.toString(), true);
                     // A counter behind codes typed by hand gives used codes: the next ones are taken.
                     QString code;
                     // If the codes taken are 101 and 102, both in use, and then 103, which is
                     // free, the third pass sets code and the loop ends. The limit of 50 keeps a
                     // long run of used codes from holding the call; code is then still empty and
                     // the copy is refused below.
                     for (int tries = 0; tries < 50 && code.isEmpty(); ++tries) {
                         const std::optional<QString> taken = reference::takeCode(ctx, company, user, numbering, prefix);
                         if (!taken)
                             return ctx.refuse(0);
                         if (!ctx.scalar(QStringLiteral("SELECT 1 FROM Products WHERE product_company_id = :c AND product_code = :code"),
                                         {{QStringLiteral("c"), company}, {QStringLiteral("code"), *taken}})
                                  .isValid())
                             code = *taken;
                     }
                     if (code.isEmpty())
                         return ctx.refuse(0);
                     // The card's own columns; code, barcode, user and dates are the copy's.
                     QStringList columns;
                     // ByDatabase columns are left out, so the copy does not take over the
                     // source's stock, averages or last prices. ByStore columns are left out
                     // because the INSERT sets them itself.
                     for (const ProductColumn &c : productColumns()) {
                         if (c.access != ColumnAccess::Card && c.access != ColumnAccess::OnInsert)
                             continue;
                         const QString n = c.name.toLower();
                         // These four are set in the INSERT as well; without this test they would
                         // be named twice there and the statement would fail. The names are
                         // compared in lower case because the table spells one of them
                         // "Product_BarCode". The supplier barcodes are not in this test and are
                         // copied.
                         if (n == QLatin1String("product_code") || n == QLatin1String("product_barcode") || n == QLatin1String("product_user_id")
                             || n == QLatin1String("product_dateofentry"))
                             continue;
                         columns << c.name;
                     }
                     const QString list = columns.join(QStringLiteral(", "));
                     const QString now = ctx.dialect().now();
                     // The same list fills both the column list and the SELECT, so the two sides
                     // match by position; the eight columns after it must keep the order of the
                     // eight expressions. Source id and company are tested again in the WHERE, and
                     // RETURNING gives the new key.
                     const QVariant made = ctx.scalar(QStringLiteral("INSERT INTO Products (%1, product_code, Product_BarCode, product_user_id,"
                                                                     " product_dateofentry, product_company_id, product_dateofchange, product_LinkSync,"
                                                                     " product_RowVersion) SELECT %1, :code, NULL, :u, :today, product_company_id, %2, 1, 1"
                                                                     " FROM Products WHERE product_id = :id AND product_company_id = :c RETURNING product_id")
                                                          .arg(list, now),
                                                      {{QStringLiteral("code"), code},
                                                       {QStringLiteral("u"), user},
                                                       {QStringLiteral("today"), QDate::currentDate()},
                                                       {QStringLiteral("id"), source},
                                                       {QStringLiteral("c"), company}});
                     ctx.setOutput(QStringLiteral("@NewProduct_id"), made.toLongLong());
                     return 1;
                 });

namespace products {

// Rebuilds stock figures from StoragesTransactions for the products that productWhere picks. The
// condition is pasted into each statement and must name the product table by the alias p; the same
// binds go with every statement.
void rebuildStockRows(ProcContext &ctx, const QString &productWhere, const Binds &binds, StockRows rows)
{
    const QString inScope = QStringLiteral(" IN (SELECT p.product_id FROM Products p WHERE ") + productWhere + u')';
    // The product rows first, as the postings take them, then their stock rows.
    ctx.exec(QStringLiteral("UPDATE Products SET product_Recalc = product_Recalc WHERE product_id") + inScope, binds);
    // Zeroing comes first because the upsert below only meets storages that have movements. A
    // storage row without any would otherwise keep its old figures. With a total of 0, the free
    // quantity is minus the blocked one.
    if (rows == StockRows::StoragesAndRecord) {
        // Stock per storage: the sides from the movements; the blocked quantity is kept.
        ctx.exec(QStringLiteral("UPDATE ProductsStorages SET prodStorage_ImportQuantity = 0, prodStorage_ExportQuantity = 0,"
                                " prodStorage_ImportValue = 0, prodStorage_ExportValue = 0, prodStorage_totalquantity = 0,"
                                " prodStorage_FreeQuantity = -prodstorage_blockedquantity WHERE prodStorage_product_id")
                     + inScope,
                 binds);
        // One row per product and storage, inserted or overwritten. With 30 in, 12 out and 5
        // blocked, the total is 18 and excluded carries 18 as free quantity, so an existing row
        // gets 18 - 5 = 13. ON CONFLICT needs a unique index on product and storage.
        ctx.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                " prodStorage_totalquantity, prodStorage_FreeQuantity, prodStorage_ImportQuantity, prodStorage_ExportQuantity,"
                                " prodStorage_ImportValue, prodStorage_ExportValue)"
                                " SELECT MIN(t.StorageTransaction_Company_id), t.StorageTransaction_Product_ID, t.StorageTransaction_ShopStorage_ID,"
                                " SUM(t.StorageTransaction_ProductImportQuantity) - SUM(t.StorageTransaction_ProductExportQuantity),"
                                " SUM(t.StorageTransaction_ProductImportQuantity) - SUM(t.StorageTransaction_ProductExportQuantity),"
                                " SUM(t.StorageTransaction_ProductImportQuantity), SUM(t.StorageTransaction_ProductExportQuantity),"
                                " SUM(t.StorageTransaction_ProductImportValue), SUM(t.StorageTransaction_ProductExportValue)"
                                " FROM StoragesTransactions t WHERE t.StorageTransaction_Product_ID")
                     + inScope
                     + QStringLiteral(" GROUP BY t.StorageTransaction_Product_ID, t.StorageTransaction_ShopStorage_ID"
                                      " ORDER BY t.StorageTransaction_Product_ID, t.StorageTransaction_ShopStorage_ID"
                                      " ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET"
                                      " prodStorage_totalquantity = excluded.prodStorage_totalquantity,"
                                      " prodStorage_FreeQuantity = excluded.prodStorage_FreeQuantity - ProductsStorages.prodstorage_blockedquantity,"
                                      " prodStorage_ImportQuantity = excluded.prodStorage_ImportQuantity,"
                                      " prodStorage_ExportQuantity = excluded.prodStorage_ExportQuantity,"
                                      " prodStorage_ImportValue = excluded.prodStorage_ImportValue,"
                                      " prodStorage_ExportValue = excluded.prodStorage_ExportValue"),
                 binds);
    }
    // The record: the sums, the average prices, and the date and price of the last movement
    // of each side (kept as they were when a side has none).
    const QString last = QStringLiteral("(SELECT l.%1 FROM StoragesTransactions l WHERE l.StorageTransaction_Product_ID = Products.product_id"
                                        " AND l.%2 > 0 ORDER BY l.StorageTransaction_Date DESC, l.StorageTransaction_id DESC")
                         + ctx.dialect().limit(1) + u')';
    // The side's quantity column goes into the "> 0" test, so a movement with a zero or negative
    // quantity is not taken as the last one. Date and price use the same order, with the higher id
    // winning on equal dates, and so come from the same movement.
    const QString inQ = QStringLiteral("StorageTransaction_ProductImportQuantity"), outQ = QStringLiteral("StorageTransaction_ProductExportQuantity");
    const QString date = QStringLiteral("StorageTransaction_Date"), price = QStringLiteral("StorageTransaction_ProductPrice");
    // The LEFT JOIN keeps products without movements, whose sums become 0. Blocked stock is summed
    // in its own subquery, because joining the storage rows would count each movement once per
    // storage. The factor 1.0 avoids whole-number division: a value of 250 for 30 pieces gives
    // 8.3333. Product_Recalc is cleared only when the storages were rebuilt too.
    ctx.exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = a.iq - a.oq, product_freeQuantity = a.iq - a.oq - a.bl,"
                            " product_SumImport = a.iq, product_SumExport = a.oq, product_ValueImport = a.iv, product_ValueExport = a.ov,"
                            " product_ProodeftikhImport = CASE WHEN a.iq = 0 THEN 0 ELSE ROUND(a.iv * 1.0 / a.iq, 4) END,"
                            " product_ProodeftikhExport = CASE WHEN a.oq = 0 THEN 0 ELSE ROUND(a.ov * 1.0 / a.oq, 4) END,"
                            " product_dateLastImport = COALESCE(%1, product_dateLastImport),"
                            " product_priceLastBuy = COALESCE(%2, product_priceLastBuy),"
                            " product_dateLastExport = COALESCE(%3, product_dateLastExport),"
                            " product_priceLastSale = COALESCE(%4, product_priceLastSale)%5"
                            " FROM (SELECT p.product_id AS pid, COALESCE(SUM(t.StorageTransaction_ProductImportQuantity), 0) AS iq,"
                            " COALESCE(SUM(t.StorageTransaction_ProductExportQuantity), 0) AS oq,"
                            " COALESCE(SUM(t.StorageTransaction_ProductImportValue), 0) AS iv,"
                            " COALESCE(SUM(t.StorageTransaction_ProductExportValue), 0) AS ov,"
                            " COALESCE((SELECT SUM(b.prodstorage_blockedquantity) FROM ProductsStorages b WHERE b.prodStorage_product_id = p.product_id), 0) AS bl"
                            " FROM Products p LEFT JOIN StoragesTransactions t ON t.StorageTransaction_Product_ID = p.product_id"
                            " WHERE %6 GROUP BY p.product_id) a WHERE Products.product_id = a.pid")
                 .arg(last.arg(date, inQ), last.arg(price, inQ), last.arg(date, outQ), last.arg(price, outQ),
                      rows == StockRows::StoragesAndRecord ? QStringLiteral(", Product_Recalc = 0") : QString(), productWhere),
             binds);
}

} // namespace products

// Rebuilds a single product, storages included. An id that matches no product changes nothing and
// still gives 1.
KOVIRA_DEFINE_PROCEDURE(Recalc_Products, true,
                 [](ProcContext &ctx) {
                     products::rebuildStockRows(ctx, QStringLiteral("p.product_id = :p"),
                                                {{QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))}},
                                                products::StockRows::StoragesAndRecord);
                     return 1;
                 });

} // namespace kovira
