// The recalculation window's own procedures: the monthly balances of one product and the
// clean-up of movements left without their document.
#include "stock/procedures/StockRecalc.h"
#include "products/procedures/ProductCopyRecalc.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

// The monthly balances of the open years rebuilt from the movements, for one product or for
// every product of a company; a year locked for stock keeps its rows. The blocked and
// announced quantities follow the kinds' flags 7 and 6, as the posting keeps them.
void rebuildMonthlyBalances(ProcContext &ctx, qint64 product, qint64 company)
{
    // A product above 0 selects the single-product form; otherwise the company id takes its place.
    // Callers pass 0 for the one they do not use.
    const bool one = product > 0;
    // Both forms bind their id under the same name, so the three statements below share one set of
    // binds and differ only in their condition text.
    const Binds p{{QStringLiteral("p"), one ? product : company}};
    const QString products = one ? QStringLiteral("product_id = :p") : QStringLiteral("product_company_id = :p");
    // The product rows first, as the postings take them.
    ctx.exec(QStringLiteral("UPDATE Products SET product_Recalc = product_Recalc WHERE ") + products, p);
    // True for a row that no year locked for stock covers; %1 is how the statement at hand matches
    // its row to a year. A year without a FiscalPeriods row counts as open.
    const QString open = QStringLiteral(" NOT EXISTS (SELECT 1 FROM FiscalPeriods f WHERE f.FiscalPeriod_ProductsLocked = 1 AND %1)");
    // The month key is year * 100 + month, so a locked 2024 protects the keys 202401 to 202412.
    // This delete and the insert below must leave out the same years: otherwise a locked year
    // would lose its rows or get a second set beside those it kept.
    ctx.exec(QStringLiteral("DELETE FROM ProductsBalances WHERE ProductBalance_Product_id ")
                 + (one ? QStringLiteral("= :p") : QStringLiteral("IN (SELECT product_id FROM Products WHERE product_company_id = :p)"))
                 + QStringLiteral(" AND")
                 + open.arg(QStringLiteral("f.FiscalPeriod_Year * 100 + 1 <= ProductBalance_YearMonth"
                                           " AND ProductBalance_YearMonth <= f.FiscalPeriod_Year * 100 + 12")),
             p);
    // Each row holds its own month's movement, with no balance carried from earlier months: 10 in
    // and 4 out give a quantity of 6. The left join keeps movements whose kind row is missing, so
    // their import and export figures still count, and COALESCE writes 0 where no blocked or
    // announced quantity can be summed. A month without movements gets no row.
    ctx.exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                            " ProductBalance_YearMonth, ProductBalance_Quantity, ProductBalance_ImportQuantity, ProductBalance_ExportQuantity,"
                            " ProductBalance_ImportValue, ProductBalance_ExportValue, ProductBalance_BlockedQuantity, ProductBalance_Waiting)"
                            " SELECT MIN(s.StorageTransaction_Company_id), s.StorageTransaction_Product_ID, s.StorageTransaction_ShopStorage_ID,"
                            " s.StorageTransaction_Year * 100 + s.StorageTransaction_Month,"
                            " SUM(s.StorageTransaction_ProductImportQuantity) - SUM(s.StorageTransaction_ProductExportQuantity),"
                            " SUM(s.StorageTransaction_ProductImportQuantity), SUM(s.StorageTransaction_ProductExportQuantity),"
                            " SUM(s.StorageTransaction_ProductImportValue), SUM(s.StorageTransaction_ProductExportValue),"
                            " COALESCE(SUM(s.StorageTransaction_ProductQuantity * %1), 0), COALESCE(SUM(s.StorageTransaction_ProductQuantity * %2), 0)"
                            " FROM StoragesTransactions s LEFT JOIN Transactions t ON t.transaction_id = s.StorageTransaction_Transaction_ID"
                            " WHERE %3 AND")
                     .arg(kinds::flagSignSql(7, QStringLiteral("t")), kinds::flagSignSql(6, QStringLiteral("t")),
                          one ? QStringLiteral("s.StorageTransaction_Product_ID = :p") : QStringLiteral("s.StorageTransaction_Company_id = :p"))
                 + open.arg(QStringLiteral("f.FiscalPeriod_Year = s.StorageTransaction_Year"))
                 + QStringLiteral(" GROUP BY s.StorageTransaction_Product_ID, s.StorageTransaction_ShopStorage_ID,"
                                  " s.StorageTransaction_Year * 100 + s.StorageTransaction_Month"),
             p);
}

// The company comes from the acting user and not from a parameter; the company-wide rebuilds below
// take 0 or less as no company and refuse the call.
qint64 actingCompany(ProcContext &ctx) { return reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))); }

} // namespace

// The company is passed as 0 because the single-product form does not read it.
KOVIRA_DEFINE_PROCEDURE(Recalc_ProductsBalances, true, [](ProcContext &ctx) {
    rebuildMonthlyBalances(ctx, ctx.integer(QStringLiteral("@Product_id")), 0);
    return 1;
});

// Runs the same rebuild with product 0, which switches its statements from one product to all
// products of the company.
KOVIRA_DEFINE_PROCEDURE(Recalc_AllProductsBalances, true, [](ProcContext &ctx) {
    const qint64 company = actingCompany(ctx);
    // Without a company the call ends here, before a balance row is deleted.
    if (company <= 0)
        return ctx.refuse(-1);
    rebuildMonthlyBalances(ctx, 0, company);
    return 1;
});

// Hands the work to products::rebuildStockRows, limited to the company by a condition on the alias
// p; the condition text depends on that alias being the Products row in the query it joins.
KOVIRA_DEFINE_PROCEDURE(Recalc_AllStoragesTransactions, true, [](ProcContext &ctx) {
    const qint64 company = actingCompany(ctx);
    if (company <= 0)
        return ctx.refuse(-1);
    products::rebuildStockRows(ctx, QStringLiteral("p.product_company_id = :c"), {{QStringLiteral("c"), company}},
                               products::StockRows::StoragesAndRecord);
    return 1;
});

// Differs from the full rebuild above only in the RecordOnly choice, which leaves the rows per
// storage as they are.
KOVIRA_DEFINE_PROCEDURE(Recalc_AllProductsOnlyRatios, true, [](ProcContext &ctx) {
    const qint64 company = actingCompany(ctx);
    if (company <= 0)
        return ctx.refuse(-1);
    products::rebuildStockRows(ctx, QStringLiteral("p.product_company_id = :c"), {{QStringLiteral("c"), company}},
                               products::StockRows::RecordOnly);
    return 1;
});

// "Αρχικοποίηση Χρήσεων": an unlocked year for every year of the acting company's stock
// movements that has none (the years are the companies' common calendar). Returns the number of years added.
KOVIRA_DEFINE_PROCEDURE(CreateFiscalPeriods, true, [](ProcContext &ctx) {
    // DISTINCT and NOT EXISTS make a repeated call harmless: with movements in 2022 and 2023 and a
    // row for 2022, the first call adds 2023 and returns 1, the next returns 0. Movements without
    // a year are skipped, since they name no period to create.
    return ctx
        .exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked, FiscalPeriod_CustomersLocked)"
                             " SELECT y, 0, 0 FROM (SELECT DISTINCT StorageTransaction_Year AS y FROM StoragesTransactions"
                             " WHERE StorageTransaction_Company_id = :c AND StorageTransaction_Year IS NOT NULL) m"
                             " WHERE NOT EXISTS (SELECT 1 FROM FiscalPeriods f WHERE f.FiscalPeriod_Year = m.y) ORDER BY y"),
              {{QStringLiteral("c"), actingCompany(ctx)}})
        .numRowsAffected();
});

// One year's two locks, as the years' grid edits them. 1 done, -1 no such year.
KOVIRA_DEFINE_PROCEDURE(StoreFiscalPeriodLocks, true, [](ProcContext &ctx) {
    // Both locks are written together, so a caller changing one must send the other's present
    // value as well. The row has no company condition: a stock lock set here holds back the
    // monthly rebuild of that year for every company.
    const int n = ctx.exec(QStringLiteral("UPDATE FiscalPeriods SET FiscalPeriod_ProductsLocked = :pl, FiscalPeriod_CustomersLocked = :cl"
                                          " WHERE FiscalPeriod_Year = :y"),
                           {{QStringLiteral("pl"), ctx.flag(QStringLiteral("@ProductsLocked")) ? 1 : 0},
                            {QStringLiteral("cl"), ctx.flag(QStringLiteral("@CustomersLocked")) ? 1 : 0},
                            {QStringLiteral("y"), ctx.integer(QStringLiteral("@Year"))}})
                      .numRowsAffected();
    // Anything but exactly one affected row is refused with -1.
    return n == 1 ? 1 : ctx.refuse(-1);
});

namespace stock {

// The two conditions are pasted into the SQL as they come, so they must be SQL text built by the
// caller, with the values in binds. The same binds go to all four statements, so both conditions
// have to work with the same names.
RemovedMovements removeMovements(ProcContext &ctx, const QString &customerWhere, const QString &stockWhere, const Binds &binds)
{
    // Their parties and products flagged first, so the figures they built are computed again.
    ctx.exec(QStringLiteral("UPDATE Customers SET Customer_Recalc = 1 WHERE customer_id IN"
                            " (SELECT CustomerTransaction_Customer_ID FROM CustomersTransactions WHERE ")
                 + customerWhere + u')',
             binds);
    // Both updates find their rows through the movements, so they must run before the deletes;
    // afterwards the subqueries would match nothing and no customer or product would be flagged.
    ctx.exec(QStringLiteral("UPDATE Products SET Product_Recalc = 1 WHERE product_id IN"
                            " (SELECT StorageTransaction_Product_ID FROM StoragesTransactions WHERE ")
                 + stockWhere + u')',
             binds);
    // The counts are of deleted movements, not of the customers and products flagged, which can be
    // fewer when several movements share one.
    RemovedMovements r;
    r.customers = ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE ") + customerWhere, binds).numRowsAffected();
    r.stock = ctx.exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE ") + stockWhere, binds).numRowsAffected();
    return r;
}

} // namespace stock

// The template serves both tables, as they name their columns alike: with StorageTransaction,
// %1_Voucher_ID becomes StorageTransaction_Voucher_ID. The test for an id above 0 spares direct
// movements, which have no document to miss. The call only flags and deletes; the monthly balances
// are not rebuilt here.
KOVIRA_DEFINE_PROCEDURE(ClearOrphanMovements, true, [](ProcContext &ctx) {
    const QString gone = QStringLiteral("%1_Company_id = :c AND %1_Voucher_ID > 0"
                                        " AND NOT EXISTS (SELECT 1 FROM Vouchers v WHERE v.Voucher_id = %1_Voucher_ID)");
    const stock::RemovedMovements r = stock::removeMovements(ctx, gone.arg(QStringLiteral("CustomerTransaction")),
                                                             gone.arg(QStringLiteral("StorageTransaction")),
                                                             {{QStringLiteral("c"), ctx.integer(QStringLiteral("@Company_id"))}});
    // Customer and stock movements are counted together: 3 of the first and 5 of the second return
    // 8.
    return r.customers + r.stock;
});

} // namespace kovira
