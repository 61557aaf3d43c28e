// One stock movement of a document line or a direct movement, and the stock it moves.
#include "stock/procedures/StockProcedures.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockLevels.h"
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

// The stock warning of a quantity put on a line, by the shortage rule of the shortages
// report (stock::levels, docs/stock.md): the product's free stock in the storage (0 without
// a stock row) less the quantity, against the product's levels for that storage. @free -1
// when the rest is below zero, @Order -2 / @Security -3 when the level is short against the
// rest (no levels without a limit row for the storage); 0 otherwise. A product and storage
// of different companies answer 0 everywhere and no row.
KOVIRA_DEFINE_PROCEDURE(Vouchers_FreeQuantityCheck, false,
                 [](ProcContext &ctx) {
                     ctx.setOutput(QStringLiteral("@free"), 0);
                     ctx.setOutput(QStringLiteral("@Order"), 0);
                     ctx.setOutput(QStringLiteral("@Security"), 0);
                     const stock::Levels lv = stock::levels(true);
                     const ResultSet rs = ctx.select(
                         QStringLiteral("SELECT %1 AS \"prodStorage_freeQuantity\", %2 AS \"Final_OrderLimit\", %3 AS \"Final_SecurityLimit\","
                                        " %4 AS levels_in_force FROM Products p%5"
                                        " JOIN Security_Users u ON u.Security_User_id = :u AND u.Security_User_Company_ID = p.product_company_id"
                                        " WHERE p.product_id = :p")
                             .arg(lv.free, lv.order, lv.safety, lv.inForce, lv.joins),
                         {{QStringLiteral("lv_storage"), ctx.integer(QStringLiteral("@ShopStorage_id"))},
                          {QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))},
                          {QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))}});
                     if (rs.rowCount() == 0)
                         return 0;
                     const QVariantList &row = rs.rows.at(0);
                     const Money rest = Money::fromVariant(row.at(0)) - Money(ctx.integer(QStringLiteral("@VoucherDetail_Quantity")));
                     const bool inForce = row.at(3).toInt() == 1;
                     if (rest.isNegative())
                         ctx.setOutput(QStringLiteral("@free"), -1);
                     if (stock::isShort(inForce, Money::fromVariant(row.at(1)), rest))
                         ctx.setOutput(QStringLiteral("@Order"), -2);
                     if (stock::isShort(inForce, Money::fromVariant(row.at(2)), rest))
                         ctx.setOutput(QStringLiteral("@Security"), -3);
                     ResultSet shown = rs;
                     shown.columns.removeLast();
                     shown.rows[0].removeLast();
                     ctx.returnRows(std::move(shown));
                     return 1;
                 });

} // namespace kovira
