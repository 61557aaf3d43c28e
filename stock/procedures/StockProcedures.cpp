// One stock movement of a document line or a direct movement, and the stock it moves.
#include "stock/procedures/StockProcedures.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockPosting.h"

namespace kovira {

// @ReturnValue 1 on success; -1 (unknown stock kind, storage of another company, no
// product) undoes the call and sets @ErrorMessage.
KOVIRA_DEFINE_PROCEDURE(VoucherStorageUpdate, true,
                 [](ProcContext &ctx) {
                     stock::StockMovement m = stock::movementFromCall(ctx);
                     m.cancel = ctx.flag(QStringLiteral("@Cancel"));
                     m.voucherId = ctx.integer(QStringLiteral("@Voucher_ID"));
                     m.voucherDetailId = ctx.integer(QStringLiteral("@VoucherDetail_ID"));
                     m.vatPercentage = ctx.money(QStringLiteral("@Voucherdetail_vatstate_percentage"));
                     m.doNotWriteTransaction = ctx.flag(QStringLiteral("@DoNotWriteTransaction"));
                     m.convertedQ = ctx.money(QStringLiteral("@voucherdetail_ConvertedQ"));
                     m.lotId = ctx.integer(QStringLiteral("@VoucherDetail_ProductLot_id"));
                     const int rv = stock::postCalledMovement(ctx, m);
                     return rv > 0 ? 1 : rv;
                 });

} // namespace kovira

namespace kovira {

// The stock warning of a quantity put on a line: the product's free stock in the storage
// (0 without a stock row) and the product's reorder and safety levels. @free -1 when the
// quantity takes the free stock below zero, @Order -2 / @Security -3 when below a level
// that is set (a level of 0 or none never warns); 0 otherwise. A product or storage of
// another company than the user's answers 0 everywhere and no row.
KOVIRA_DEFINE_PROCEDURE(Vouchers_FreeQuantityCheck, false,
                 [](ProcContext &ctx) {
                     ctx.setOutput(QStringLiteral("@free"), 0);
                     ctx.setOutput(QStringLiteral("@Order"), 0);
                     ctx.setOutput(QStringLiteral("@Security"), 0);
                     const ResultSet rs = ctx.select(
                         QStringLiteral("SELECT COALESCE((SELECT ps.prodStorage_FreeQuantity FROM ProductsStorages ps"
                                        "   WHERE ps.prodStorage_product_id = p.product_id AND ps.prodStorage_storage_id = s.storage_ID), 0)"
                                        "   AS \"prodStorage_freeQuantity\","
                                        " COALESCE(p.product_OrderLimit, 0) AS \"Final_OrderLimit\","
                                        " COALESCE(p.product_securityLimit, 0) AS \"Final_SecurityLimit\""
                                        " FROM Products p JOIN ShopsStorages s ON s.storage_ID = :s AND s.storage_Company_ID = p.product_company_id"
                                        " JOIN Security_Users u ON u.Security_User_id = :u AND u.Security_User_Company_ID = p.product_company_id"
                                        " WHERE p.product_id = :p"),
                         {{QStringLiteral("s"), ctx.integer(QStringLiteral("@ShopStorage_id"))},
                          {QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))},
                          {QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))}});
                     if (rs.rowCount() == 0)
                         return 0;
                     const Money rest = Money::fromVariant(rs.rows.at(0).at(0)) - Money(ctx.integer(QStringLiteral("@VoucherDetail_Quantity")));
                     const Money order = Money::fromVariant(rs.rows.at(0).at(1));
                     const Money safety = Money::fromVariant(rs.rows.at(0).at(2));
                     if (rest.isNegative())
                         ctx.setOutput(QStringLiteral("@free"), -1);
                     if (order.isPositive() && rest < order)
                         ctx.setOutput(QStringLiteral("@Order"), -2);
                     if (safety.isPositive() && rest < safety)
                         ctx.setOutput(QStringLiteral("@Security"), -3);
                     ctx.returnRows(rs);
                     return 1;
                 });

} // namespace kovira
