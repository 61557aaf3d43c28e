/*
 * Recomputes the kept totals from the single movements at three levels: product and storage,
 * product and storage by month, and product alone. The comparisons start from the rows that hold
 * totals and join the movements to them, so they find a wrong total but not a total row that is
 * absent. Two counts go the other way, from the movements, and find those with no balance or stock
 * row. It only reads, so a test may run it after any step that should leave the figures whole.
 */
#pragma once

// Every (product, storage) stock row and every monthly balance equals the sums of the
// movements left, and no movement lacks its rows.
#include "tests/stock/PostingFixture.h"

#include <QTest>

namespace kovira::test {

// The QtTest macros return from this function only, not from the test that called it. A caller
// that goes on to further steps has to look at QTest::currentTestFailed() first.
inline void verifyStockEqualsMovements(PostingFixture &f)
{
    // The left join keeps a stock row that has no movements, and COALESCE turns its sums into 0. A
    // stock of 5 left behind after its movement was deleted is thus compared with 0 and fails.
    const ResultSet sums = ResultSet::fromQuery(f.db().exec(QStringLiteral(
        "SELECT ps.prodStorage_product_id, ps.prodStorage_storage_id, ps.prodStorage_totalquantity, ps.prodStorage_ImportQuantity,"
        " ps.prodStorage_ExportQuantity, ps.prodStorage_ImportValue, ps.prodStorage_ExportValue,"
        " COALESCE(SUM(t.StorageTransaction_ProductImportQuantity), 0), COALESCE(SUM(t.StorageTransaction_ProductExportQuantity), 0),"
        " COALESCE(SUM(t.StorageTransaction_ProductImportValue), 0), COALESCE(SUM(t.StorageTransaction_ProductExportValue), 0)"
        " FROM ProductsStorages ps LEFT JOIN StoragesTransactions t ON t.StorageTransaction_Product_ID = ps.prodStorage_product_id"
        " AND t.StorageTransaction_ShopStorage_ID = ps.prodStorage_storage_id"
        " GROUP BY ps.prodStorage_product_id, ps.prodStorage_storage_id, ps.prodStorage_totalquantity, ps.prodStorage_ImportQuantity,"
        " ps.prodStorage_ExportQuantity, ps.prodStorage_ImportValue, ps.prodStorage_ExportValue")));
    // With no stock rows the loop would check nothing and pass, so the fixture must have moved
    // some stock before this is called.
    QVERIFY(sums.rowCount() > 0);
    for (const QVariantList &r : sums.rows) {
        const QString where = QStringLiteral("product %1, storage %2").arg(r.at(0).toLongLong()).arg(r.at(1).toLongLong());
        // Reads a column by its place in the SELECT: 2 to 6 are the kept figures, 7 to 10 the
        // sums. A column added to the query shifts these numbers.
        auto m = [&r](int i) { return Money::fromVariant(r.at(i)); };
        QVERIFY2(m(3) == m(7) && m(4) == m(8), qPrintable(where + QStringLiteral(": quantities")));
        QVERIFY2(m(5) == m(9) && m(6) == m(10), qPrintable(where + QStringLiteral(": values")));
        // With 10 in and 2 out the kept stock must be 8. The two sides are also compared one by
        // one above, because 11 in and 3 out would give the same 8.
        QVERIFY2(m(2) == m(7) - m(8), qPrintable(where + QStringLiteral(": stock")));
    }
    // Every monthly balance equals its month's movements.
    const ResultSet months = ResultSet::fromQuery(f.db().exec(QStringLiteral(
        "SELECT b.ProductBalance_Product_id, b.ProductBalance_Storage_id, b.ProductBalance_YearMonth, b.ProductBalance_Quantity,"
        " b.ProductBalance_ImportQuantity, b.ProductBalance_ExportQuantity, b.ProductBalance_ImportValue, b.ProductBalance_ExportValue,"
        " COALESCE(SUM(t.StorageTransaction_ProductImportQuantity), 0), COALESCE(SUM(t.StorageTransaction_ProductExportQuantity), 0),"
        " COALESCE(SUM(t.StorageTransaction_ProductImportValue), 0), COALESCE(SUM(t.StorageTransaction_ProductExportValue), 0)"
        " FROM ProductsBalances b LEFT JOIN StoragesTransactions t ON t.StorageTransaction_Product_ID = b.ProductBalance_Product_id"
        " AND t.StorageTransaction_ShopStorage_ID = b.ProductBalance_Storage_id"
        " AND t.StorageTransaction_Year * 100 + t.StorageTransaction_Month = b.ProductBalance_YearMonth"
        " GROUP BY b.ProductBalance_Product_id, b.ProductBalance_Storage_id, b.ProductBalance_YearMonth, b.ProductBalance_Quantity,"
        " b.ProductBalance_ImportQuantity, b.ProductBalance_ExportQuantity, b.ProductBalance_ImportValue, b.ProductBalance_ExportValue")));
    QVERIFY(months.rowCount() > 0);
    for (const QVariantList &r : months.rows) {
        const QString where = QStringLiteral("balance of product %1, storage %2, month %3").arg(r.at(0).toLongLong()).arg(r.at(1).toLongLong()).arg(r.at(2).toInt());
        auto m = [&r](int i) { return Money::fromVariant(r.at(i)); };
        // The balance is that month's net movement and carries nothing over. With 10 in during
        // February and 2 out in March, the rows hold 10 and -2, not 10 and 8.
        QVERIFY2(m(4) == m(8) && m(5) == m(9) && m(3) == m(8) - m(9), qPrintable(where + QStringLiteral(": quantities")));
        QVERIFY2(m(6) == m(10) && m(7) == m(11), qPrintable(where + QStringLiteral(": values")));
    }
    // Looks for movements whose month has no balance row, which the join above cannot show. Year
    // and month are combined into one number, so March 2026 is 2026 * 100 + 3 = 202603.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions t WHERE NOT EXISTS (SELECT 1 FROM ProductsBalances b"
                                    " WHERE b.ProductBalance_Product_id = t.StorageTransaction_Product_ID"
                                    " AND b.ProductBalance_Storage_id = t.StorageTransaction_ShopStorage_ID"
                                    " AND b.ProductBalance_YearMonth = t.StorageTransaction_Year * 100 + t.StorageTransaction_Month)")),
             0);
    // The product's own figures are the sums over all its storages.
    const ResultSet products = ResultSet::fromQuery(f.db().exec(QStringLiteral(
        "SELECT p.product_id, p.product_TotalQuantity, p.product_freeQuantity, COALESCE(p.product_SumImport, 0), COALESCE(p.product_SumExport, 0),"
        " COALESCE(p.product_ValueImport, 0), COALESCE(p.product_ValueExport, 0),"
        " COALESCE(SUM(t.StorageTransaction_ProductImportQuantity), 0), COALESCE(SUM(t.StorageTransaction_ProductExportQuantity), 0),"
        " COALESCE(SUM(t.StorageTransaction_ProductImportValue), 0), COALESCE(SUM(t.StorageTransaction_ProductExportValue), 0)"
        " FROM Products p LEFT JOIN StoragesTransactions t ON t.StorageTransaction_Product_ID = p.product_id"
        " GROUP BY p.product_id, p.product_TotalQuantity, p.product_freeQuantity, p.product_SumImport, p.product_SumExport,"
        " p.product_ValueImport, p.product_ValueExport")));
    // Products that never moved are included and must show 0. Their in and out figures may be
    // NULL, which the query reads as 0.
    for (const QVariantList &r : products.rows) {
        const QString where = QStringLiteral("product %1").arg(r.at(0).toLongLong());
        auto m = [&r](int i) { return Money::fromVariant(r.at(i)); };
        // The free quantity is held to the same figure as the total, so this check suits only data
        // in which the two do not differ.
        QVERIFY2(m(1) == m(7) - m(8) && m(2) == m(7) - m(8), qPrintable(where + QStringLiteral(": balance and free quantity")));
        QVERIFY2(m(3) == m(7) && m(4) == m(8), qPrintable(where + QStringLiteral(": quantities in and out")));
        QVERIFY2(m(5) == m(9) && m(6) == m(10), qPrintable(where + QStringLiteral(": values in and out")));
    }
    // A movement without a stock row would have been lost from the stock.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions t WHERE NOT EXISTS (SELECT 1 FROM ProductsStorages ps"
                                    " WHERE ps.prodStorage_product_id = t.StorageTransaction_Product_ID"
                                    " AND ps.prodStorage_storage_id = t.StorageTransaction_ShopStorage_ID)")),
             0);
}

} // namespace kovira::test
