/*
 * Clears left-over documents, scratch lines and movements of the acting user's company, and
 * recomputes the net cost of a year's sales documents. Each procedure finds the company from the
 * user before it touches a row and refuses with -1 when there is none. The work is then done by
 * SQL bound to that company, and the affected rows are counted for the return value. Documents
 * being edited and scratch lines are judged by an age limit, the other left-overs by what their
 * rows lack.
 */
#include "finance/procedures/RecalcTools.h"
#include "reference/procedures/ReferenceScope.h"
#include "stock/procedures/StockRecalc.h"

#include <QDateTime>

namespace kovira {
namespace {

// The company comes from the acting user and not from a parameter, so a caller cannot name another
// one. The procedures take zero or less as no company.
qint64 actingCompany(ProcContext &ctx) { return reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))); }

// The moment before which a working copy or a slot's scratch lines count as left behind.
QDateTime staleBefore(ProcContext &ctx)
{
    // An age of zero or below is raised to one minute, so the cut-off lies in the past and a copy
    // locked this very moment is not caught. The default of 1440 puts it 24 hours back.
    const qint64 minutes = qMax<qint64>(1, ctx.integer(QStringLiteral("@MaxAgeMinutes")));
    return QDateTime::currentDateTime().addSecs(-minutes * 60);
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(ClearFalseVouchers, true, [](ProcContext &ctx) {
    const qint64 company = actingCompany(ctx);
    if (company <= 0)
        return ctx.refuse(-1);
    const Binds c{{QStringLiteral("c"), company}};
    // A stored document without lines may still carry the ledger or stock rows of a
    // payment: only one with neither is a left-over header.
    const int headers = ctx.exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_Company_ID = :c AND Voucher_myMode = 0"
                                                " AND NOT EXISTS (SELECT 1 FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = Vouchers.Voucher_id)"
                                                " AND NOT EXISTS (SELECT 1 FROM CustomersTransactions t WHERE t.CustomerTransaction_Voucher_ID = Vouchers.Voucher_id)"
                                                " AND NOT EXISTS (SELECT 1 FROM StoragesTransactions s WHERE s.StorageTransaction_Voucher_ID = Vouchers.Voucher_id)"),
                                 c)
                            .numRowsAffected();
    // One condition serves both the lines and their headers, with one cut-off computed once, so
    // the two deletes agree on which copies are stale. A copy without a lock time does not match
    // and stays.
    const QString copies = QStringLiteral(" FROM Vouchers WHERE Voucher_Company_ID = :c AND Voucher_myMode = 1 AND Voucher_LockTime < :before");
    const Binds stale{{QStringLiteral("c"), company}, {QStringLiteral("before"), staleBefore(ctx)}};
    // The lines go before their headers, because the subquery finds them through the headers. In
    // the reverse order they would be left to the last delete, which takes just those whose
    // product belongs to the company.
    int lines = ctx.exec(QStringLiteral("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id IN (SELECT Voucher_id") + copies + u')', stale)
                    .numRowsAffected();
    const int copied = ctx.exec(QStringLiteral("DELETE") + copies, stale).numRowsAffected();
    // Lines without their header, known to the company by their product.
    lines += ctx.exec(QStringLiteral("DELETE FROM VouchersDetails WHERE NOT EXISTS (SELECT 1 FROM Vouchers v WHERE v.Voucher_id ="
                                     " VouchersDetails.voucherdetail_voucher_id) AND voucherdetail_product_id IN"
                                     " (SELECT product_id FROM Products WHERE product_company_id = :c)"),
                      c)
                 .numRowsAffected();
    // The lines of stale copies and the lines without a header are reported as one number. With 3
    // headers, 2 copies and 9 lines the procedure returns 14.
    ctx.setOutput(QStringLiteral("@Headers"), headers);
    ctx.setOutput(QStringLiteral("@Copies"), copied);
    ctx.setOutput(QStringLiteral("@Lines"), lines);
    return headers + copied + lines;
});

// Not a truncate in spite of the name: whole slots are deleted, a slot being one user and session.
// With the default age, a slot with lines written three days and one hour ago keeps both. The join
// to the users confines this to the company, as it is the users that are tested for it.
KOVIRA_DEFINE_PROCEDURE(TruncateDetailsTemp, true, [](ProcContext &ctx) {
    const qint64 company = actingCompany(ctx);
    if (company <= 0)
        return ctx.refuse(-1);
    // A slot is judged by its newest line: one line typed a minute ago keeps the whole slot.
    return ctx
        .exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE EXISTS (SELECT 1 FROM ("
                             "SELECT t.voucherdetail_user_id AS u, t.voucherdetail_session AS s FROM VouchersDetailsTemp t"
                             " JOIN Security_Users su ON su.Security_User_id = t.voucherdetail_user_id WHERE su.Security_User_Company_ID = :c"
                             " GROUP BY t.voucherdetail_user_id, t.voucherdetail_session HAVING MAX(t.voucherdetail_WrittenAt) < :before) old"
                             " WHERE old.u = VouchersDetailsTemp.voucherdetail_user_id AND old.s = VouchersDetailsTemp.voucherdetail_session)"),
              {{QStringLiteral("c"), company}, {QStringLiteral("before"), staleBefore(ctx)}})
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(ClearFalseCustomersTransactions, true, [](ProcContext &ctx) {
    const qint64 company = actingCompany(ctx);
    if (company <= 0)
        return ctx.refuse(-1);
    const Binds c{{QStringLiteral("c"), company}};
    // The document is looked up just for a voucher id above zero, so a movement entered without a
    // document is not mistaken for one whose document is gone.
    const QString customers = QStringLiteral("CustomerTransaction_Company_id = :c AND (COALESCE(CustomerTransaction_Transaction_ID, 0) = 0"
                                             " OR CustomerTransaction_Date IS NULL OR (CustomerTransaction_Voucher_ID > 0 AND NOT EXISTS"
                                             " (SELECT 1 FROM Vouchers v WHERE v.Voucher_id = CustomerTransaction_Voucher_ID)))");
    // Null and zero both count as no kind or no storage here.
    const QString stock = QStringLiteral("StorageTransaction_Company_id = :c AND (COALESCE(StorageTransaction_Transaction_ID, 0) = 0"
                                         " OR StorageTransaction_Date IS NULL OR COALESCE(StorageTransaction_ShopStorage_ID, 0) = 0"
                                         " OR (StorageTransaction_Voucher_ID > 0 AND NOT EXISTS"
                                         " (SELECT 1 FROM Vouchers v WHERE v.Voucher_id = StorageTransaction_Voucher_ID)))");
    // Both conditions use the same :c, which is why one set of binds is passed along with them.
    const stock::RemovedMovements r = stock::removeMovements(ctx, customers, stock, c);
    ctx.setOutput(QStringLiteral("@Customers"), r.customers);
    ctx.setOutput(QStringLiteral("@Stock"), r.stock);
    return r.customers + r.stock;
});

KOVIRA_DEFINE_PROCEDURE(Recalc_AllVouchersNetCosts, true, [](ProcContext &ctx) {
    // The year is tested before the user is looked up, and a missing one returns a plain -1
    // without going through ctx.refuse.
    const int year = int(ctx.integer(QStringLiteral("@Year")));
    if (year <= 0)
        return -1;
    const qint64 company = actingCompany(ctx);
    if (company <= 0)
        return ctx.refuse(-1);
    // Lines of 3 pieces at 2.50 and 1 piece at 10.00 give 17.50; a product without a price counts
    // as zero, and a document without lines gets 0 and not null. The price is the product's
    // present one, so a rerun after a new purchase can change stored costs. The upper date is
    // exclusive, which keeps any time on 31 December inside the year.
    return ctx
        .exec(QStringLiteral("UPDATE Vouchers SET Voucher_NetCost = COALESCE((SELECT SUM(COALESCE(p.product_priceLastBuy, 0) * d.voucherdetail_quantity)"
                             " FROM VouchersDetails d JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                             " WHERE d.voucherdetail_voucher_id = Vouchers.Voucher_id), 0)"
                             " WHERE Voucher_Company_ID = :c AND voucher_date >= :from AND voucher_date < :to"
                             " AND voucher_vouchercode_id IN (SELECT vouchercode_id FROM VouchersCodes WHERE vouchercode_Type = 1)"),
              {{QStringLiteral("c"), company}, {QStringLiteral("from"), QDate(year, 1, 1)}, {QStringLiteral("to"), QDate(year + 1, 1, 1)}})
        .numRowsAffected();
});

} // namespace kovira
