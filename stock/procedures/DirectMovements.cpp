/*
 * Takes back a direct movement, either alone or as the first half of an edit. Both procedures pass
 * the acting user's company to the same removal, whose negative result becomes a refusal.
 */
#include "stock/procedures/DirectMovements.h"

#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockPosting.h"

namespace kovira {

namespace {
// The company is looked up from `@User_id`, not taken from the call. A user without a row gives 0.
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
                     // For a removal answering -2, `@DeleteResult` is -2 and `@ReturnValue` 0, and
                     // the return comes before the new movement is posted.
                     if (removed < 0) {
                         ctx.setOutput(QStringLiteral("@ReturnValue"), 0);
                         return ctx.refuse(removed);
                     }
                     return stock::postCalledMovement(ctx, stock::movementFromCall(ctx));
                 });

} // namespace kovira
