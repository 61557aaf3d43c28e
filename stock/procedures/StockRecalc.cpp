// The recalculation window's own procedures: the monthly balances of one product and the
// clean-up of movements left without their document.
#include "stock/procedures/StockRecalc.h"
#include "reference/procedures/KindFlags.h"

namespace kovira {

KOVIRA_DEFINE_PROCEDURE(Recalc_ProductsBalances, true, [](ProcContext &ctx) {
    const Binds p{{QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))}};
    // The product row first, as the postings take it.
    ctx.exec(QStringLiteral("UPDATE Products SET product_Recalc = product_Recalc WHERE product_id = :p"), p);
    const QString open = QStringLiteral(" NOT EXISTS (SELECT 1 FROM FiscalPeriods f WHERE f.FiscalPeriod_ProductsLocked = 1 AND %1)");
    ctx.exec(QStringLiteral("DELETE FROM ProductsBalances WHERE ProductBalance_Product_id = :p AND")
                 + open.arg(QStringLiteral("f.FiscalPeriod_Year * 100 + 1 <= ProductBalance_YearMonth"
                                           " AND ProductBalance_YearMonth <= f.FiscalPeriod_Year * 100 + 12")),
             p);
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
                            " WHERE s.StorageTransaction_Product_ID = :p AND")
                     .arg(kinds::flagSignSql(7, QStringLiteral("t")), kinds::flagSignSql(6, QStringLiteral("t")))
                 + open.arg(QStringLiteral("f.FiscalPeriod_Year = s.StorageTransaction_Year"))
                 + QStringLiteral(" GROUP BY s.StorageTransaction_Product_ID, s.StorageTransaction_ShopStorage_ID,"
                                  " s.StorageTransaction_Year * 100 + s.StorageTransaction_Month"),
             p);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(ClearOrphanMovements, true, [](ProcContext &ctx) {
    const Binds c{{QStringLiteral("c"), ctx.integer(QStringLiteral("@Company_id"))}};
    const QString gone = QStringLiteral(" %1_Company_id = :c AND %1_Voucher_ID > 0"
                                        " AND NOT EXISTS (SELECT 1 FROM Vouchers v WHERE v.Voucher_id = %1_Voucher_ID)");
    const QString customers = gone.arg(QStringLiteral("CustomerTransaction"));
    const QString stock = gone.arg(QStringLiteral("StorageTransaction"));
    ctx.exec(QStringLiteral("UPDATE Customers SET Customer_Recalc = 1 WHERE customer_id IN"
                            " (SELECT CustomerTransaction_Customer_ID FROM CustomersTransactions WHERE")
                 + customers + u')',
             c);
    ctx.exec(QStringLiteral("UPDATE Products SET Product_Recalc = 1 WHERE product_id IN"
                            " (SELECT StorageTransaction_Product_ID FROM StoragesTransactions WHERE")
                 + stock + u')',
             c);
    const int deleted = ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE") + customers, c).numRowsAffected()
                        + ctx.exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE") + stock, c).numRowsAffected();
    return deleted;
});

} // namespace kovira
