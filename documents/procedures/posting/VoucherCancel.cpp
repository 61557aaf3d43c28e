// Undoing and removing document versions.
//
//   Voucher_Cancel(@User_id, @Voucher_id)               takes back the version's ledger and
//       stock postings and marks it cancelled (Voucher_Canceled 1); 1, also when it was
//       never posted or is cancelled already.
//   Voucher_Delete(@User_id, @Voucher_id)               deletes the version with its lines,
//       and the charges, additional data and serial numbers of the document when no other
//       version keeps them; 1, also when the row is gone. A posted version that is not
//       cancelled is refused (-1): its postings would be left without a document.
//   Voucher_DeleteForEditVoucher(@User_id, @Voucher_id) deletes the version and its lines
//       but keeps what the document's static id holds (the edit copy takes it over); the
//       same refusal.
//
// Each takes the locks of posting::lockVersions before it reads the version, so it runs at
// READ COMMITTED and queues behind the postings of the same party and products.
#include "database/Isolation.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "documents/procedures/posting/DocumentVersion.h"
#include "documents/procedures/posting/PostingLocks.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockPosting.h"
#include "documents/procedures/posting/DocumentIntegrity.h"

namespace kovira {
namespace {

using posting::Version;
using posting::readVersion;

bool hasPostings(ProcContext &ctx, qint64 voucherId)
{
    const Binds b{{QStringLiteral("v"), voucherId}};
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), b).toLongLong() > 0
        || ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), b).toLongLong() > 0;
}

} // namespace

namespace posting {

// Deletes one version and its lines; `withStatic` also what its static id holds.
int deleteVersion(ProcContext &ctx, qint64 user, qint64 voucherId, bool withStatic, bool locked)
{
    if (!locked)
        lockVersions(ctx, {voucherId});
    const Version v = readVersion(ctx, user, voucherId);
    if (!v.found)
        return 1;
    if (!v.canceled && (v.posted || hasPostings(ctx, voucherId)))
        return ctx.refuse(-1);
    const Binds b{{QStringLiteral("v"), voucherId}};
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), b);
    ctx.exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), b);
    ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), b);
    ctx.exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), b);
    const Binds sb{{QStringLiteral("s"), v.staticId}};
    if (withStatic && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s"), sb).toLongLong() == 0) {
        ctx.exec(QStringLiteral("DELETE FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :s"), sb);
        ctx.exec(QStringLiteral("DELETE FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s"), sb);
        ctx.exec(QStringLiteral("DELETE FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :s"), sb);
    }
    return 1;
}

int cancelVersion(ProcContext &ctx, qint64 user, qint64 voucherId, bool locked)
{
    if (!locked)
        lockVersions(ctx, {voucherId});
    const Version v = readVersion(ctx, user, voucherId);
    if (!v.found)
        return ctx.refuse(-1);
    if (v.canceled)
        return 1;
    if (v.posted || hasPostings(ctx, voucherId)) {
        const qint64 kind = ctx.scalar(QStringLiteral("SELECT vouchercode_customerTransaction_id FROM VouchersCodes WHERE vouchercode_id = :c"),
                                       {{QStringLiteral("c"), v.codeId}})
                                .toLongLong();
        if (kind > 0) {
            ledger::LedgerMovement m;
            m.userId = user;
            m.cancel = true;
            m.voucherId = voucherId;
            m.sxetikoVoucherId = v.sxetiko;
            m.kindId = kind;
            m.storageId = v.storageId;
            m.customerId = v.customerId;
            m.total = v.total;
            m.date = v.date;
            m.net = v.net;
            m.vat = v.vat;
            m.info = v.info;
            m.salesmanId = v.salesmanId;
            m.offline = v.offline;
            if (ledger::postMovement(ctx, m, nullptr) <= 0)
                return ctx.refuse(-1);
        }
        ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), {{QStringLiteral("v"), voucherId}});
        stock::reverseVoucher(ctx, voucherId);
    }
    ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_Canceled = 1 WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucherId}});
    return 1;
}

} // namespace posting

KOVIRA_PROCEDURE_ISOLATION(Voucher_Cancel, ReadCommitted);
KOVIRA_PROCEDURE_ISOLATION(Voucher_Delete, ReadCommitted);
KOVIRA_PROCEDURE_ISOLATION(Voucher_DeleteForEditVoucher, ReadCommitted);

KOVIRA_DEFINE_PROCEDURE(Voucher_Cancel, true, [](ProcContext &ctx) {
    return posting::cancelVersion(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Voucher_id")));
});

KOVIRA_DEFINE_PROCEDURE(Voucher_Delete, true, [](ProcContext &ctx) {
    return posting::deleteVersion(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Voucher_id")), true);
});

KOVIRA_DEFINE_PROCEDURE(Voucher_DeleteForEditVoucher, true, [](ProcContext &ctx) {
    return posting::deleteVersion(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Voucher_id")), false);
});

} // namespace kovira
