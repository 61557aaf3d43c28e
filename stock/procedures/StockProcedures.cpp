// One stock movement of a document line or a direct movement, and the stock it moves.
#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockPosting.h"

namespace kovira {

// @ReturnValue 1 on success; -1 (unknown stock kind, storage of another company, no
// product) undoes the call and sets @ErrorMessage.
KOVIRA_PROCEDURE(VoucherStorageUpdate, true,
                 (QList<ParamSpec>{inOut(QStringLiteral("@ReturnValue"), QMetaType::Int, 0),
                                   required(QStringLiteral("@User_id"), QMetaType::Int),
                                   in(QStringLiteral("@Cancel"), QMetaType::Bool, false),
                                   in(QStringLiteral("@Customer_id"), QMetaType::Int, 0),
                                   required(QStringLiteral("@StorageTransaction_ID"), QMetaType::Int),
                                   in(QStringLiteral("@Voucher_ID"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Voucher_Number"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@Voucher_Date"), QMetaType::QDateTime, QVariant()),
                                   in(QStringLiteral("@Voucher_info"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@VoucherDetail_ID"), QMetaType::Int, 0),
                                   required(QStringLiteral("@VoucherDetail_Storage_ID"), QMetaType::Int),
                                   required(QStringLiteral("@VoucherDetail_Product_ID"), QMetaType::Int),
                                   in(QStringLiteral("@VoucherDetail_ProductDescription"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@VoucherDetail_Quantity"), QMetaType::Double, 0),
                                   in(QStringLiteral("@VoucherDetail_Discount"), QMetaType::Double, 0),
                                   in(QStringLiteral("@VoucherDetail_NetValue"), QMetaType::Double, 0),
                                   in(QStringLiteral("@VoucherDetail_ProductPrice"), QMetaType::Double, 0),
                                   in(QStringLiteral("@Voucherdetail_vatstate_percentage"), QMetaType::Double, 0),
                                   in(QStringLiteral("@Voucherdetail_finalPrice"), QMetaType::Double, 0),
                                   in(QStringLiteral("@DoNotWriteTransaction"), QMetaType::Bool, false),
                                   in(QStringLiteral("@voucherdetail_ConvertedQ"), QMetaType::Double, 0),
                                   in(QStringLiteral("@VoucherDetail_ProductLot_id"), QMetaType::Int, 0),
                                   out(QStringLiteral("@ErrorMessage"), QMetaType::QString)}),
                 [](ProcContext &ctx) {
                     stock::StockMovement m;
                     m.userId = ctx.integer(QStringLiteral("@User_id"));
                     m.cancel = ctx.flag(QStringLiteral("@Cancel"));
                     m.customerId = ctx.integer(QStringLiteral("@Customer_id"));
                     m.kindId = ctx.integer(QStringLiteral("@StorageTransaction_ID"));
                     m.voucherId = ctx.integer(QStringLiteral("@Voucher_ID"));
                     m.voucherNumber = ctx.text(QStringLiteral("@Voucher_Number"));
                     m.date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
                     m.info = ctx.text(QStringLiteral("@Voucher_info"));
                     m.voucherDetailId = ctx.integer(QStringLiteral("@VoucherDetail_ID"));
                     m.storageId = ctx.integer(QStringLiteral("@VoucherDetail_Storage_ID"));
                     m.productId = ctx.integer(QStringLiteral("@VoucherDetail_Product_ID"));
                     m.productDescription = ctx.text(QStringLiteral("@VoucherDetail_ProductDescription"));
                     m.quantity = ctx.money(QStringLiteral("@VoucherDetail_Quantity"));
                     m.discount = ctx.money(QStringLiteral("@VoucherDetail_Discount"));
                     m.netValue = ctx.money(QStringLiteral("@VoucherDetail_NetValue"));
                     m.price = ctx.money(QStringLiteral("@VoucherDetail_ProductPrice"));
                     m.vatPercentage = ctx.money(QStringLiteral("@Voucherdetail_vatstate_percentage"));
                     m.finalPrice = ctx.money(QStringLiteral("@Voucherdetail_finalPrice"));
                     m.doNotWriteTransaction = ctx.flag(QStringLiteral("@DoNotWriteTransaction"));
                     m.convertedQ = ctx.money(QStringLiteral("@voucherdetail_ConvertedQ"));
                     m.lotId = ctx.integer(QStringLiteral("@VoucherDetail_ProductLot_id"));
                     QString message;
                     const int rv = stock::postMovement(ctx, m, &message);
                     ctx.setOutput(QStringLiteral("@ReturnValue"), rv);
                     if (rv <= 0) {
                         ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
                         return ctx.refuse(rv);
                     }
                     return 1;
                 });

} // namespace kovira
