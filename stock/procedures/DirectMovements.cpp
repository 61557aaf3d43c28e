#include "stock/procedures/DirectMovements.h"

#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockPosting.h"

namespace kovira {

namespace {
qint64 userCompany(ProcContext &ctx)
{
    return ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"),
                      {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))}})
        .toLongLong();
}
} // namespace

KOVIRA_DEFINE_PROCEDURE(DeleteStorageTransaction, true,
                 [](ProcContext &ctx) {
                     const int rv = stock::removeDirectMovement(ctx, userCompany(ctx), ctx.integer(QStringLiteral("@StorageTransactions_identity")));
                     return rv < 0 ? ctx.refuse(rv) : rv;
                 });

KOVIRA_DEFINE_PROCEDURE(StorageTransactionReplace, true,
                 [](ProcContext &ctx) {
                     const int removed = stock::removeDirectMovement(ctx, userCompany(ctx), ctx.integer(QStringLiteral("@Tran2Delete_ID")));
                     ctx.setOutput(QStringLiteral("@DeleteResult"), removed);
                     if (removed < 0) {
                         ctx.setOutput(QStringLiteral("@ReturnValue"), 0);
                         return ctx.refuse(removed);
                     }
                     stock::StockMovement m;
                     m.userId = ctx.integer(QStringLiteral("@User_id"));
                     m.customerId = ctx.integer(QStringLiteral("@Customer_id"));
                     m.kindId = ctx.integer(QStringLiteral("@StorageTransaction_ID"));
                     m.voucherNumber = ctx.text(QStringLiteral("@Voucher_Number"));
                     m.date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
                     m.info = ctx.text(QStringLiteral("@Voucher_info"));
                     m.storageId = ctx.integer(QStringLiteral("@VoucherDetail_Storage_ID"));
                     m.productId = ctx.integer(QStringLiteral("@VoucherDetail_Product_ID"));
                     m.productDescription = ctx.text(QStringLiteral("@VoucherDetail_ProductDescription"));
                     m.quantity = ctx.money(QStringLiteral("@VoucherDetail_Quantity"));
                     m.discount = ctx.money(QStringLiteral("@VoucherDetail_Discount"));
                     m.netValue = ctx.money(QStringLiteral("@VoucherDetail_NetValue"));
                     m.price = ctx.money(QStringLiteral("@VoucherDetail_ProductPrice"));
                     m.finalPrice = ctx.money(QStringLiteral("@Voucherdetail_finalPrice"));
                     QString message;
                     const int rv = stock::postMovement(ctx, m, &message);
                     ctx.setOutput(QStringLiteral("@ReturnValue"), rv);
                     if (rv <= 0) {
                         ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
                         return ctx.refuse(rv);
                     }
                     return rv;
                 });

} // namespace kovira
