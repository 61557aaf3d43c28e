// Undoing and removing document versions, and re-posting an edited document.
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
//   VoucherRepost(@User_ID, @Scratch_Key, @Voucher_id = the edit copy, @VoucherOld_id =
//       the stored version, out @ErrorMessage): cancel, delete and VoucherInsert @Type 2 in
//       one transaction; any result but 1 undoes all of it, so the stored version stays.
#include "documents/procedures/posting/VoucherCancel.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "stock/procedures/StockPosting.h"
//       -5 when the stored version is cancelled (the copy was made of a cancelled one, or
//       another window cancelled it since).
#include "documents/procedures/posting/DocumentIntegrity.h"

namespace kovira {
namespace {

struct Version {
    bool found = false;
    qint64 company = 0, staticId = 0, codeId = 0, storageId = 0, customerId = 0, salesmanId = 0, sxetiko = 0;
    QDate date;
    Money net, vat, total;
    QString info;
    bool offline = false, canceled = false, posted = false;
};

Version readVersion(ProcContext &ctx, qint64 user, qint64 voucherId)
{
    Version v;
    const ResultSet r = ctx.select(
        QStringLiteral("SELECT v.Voucher_Company_ID, v.Voucher_StaticID, v.voucher_vouchercode_id, v.voucher_shopstorage_id, v.voucher_Customer_ID,"
                       " v.voucher_salesman_id, v.Voucher_sxetiko_id, v.voucher_date, v.voucher_netvalue, v.voucher_vatvalue, v.voucher_totalvalue,"
                       " v.voucher_info, v.voucher_offline, v.Voucher_Canceled, u.Security_User_Company_ID,"
                       " (SELECT COUNT(*) FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id)"
                       " FROM Vouchers v LEFT JOIN Security_Users u ON u.Security_User_id = :u WHERE v.Voucher_id = :v"),
        {{QStringLiteral("u"), user}, {QStringLiteral("v"), voucherId}});
    if (r.rowCount() != 1)
        return v;
    const QVariantList &x = r.rows.at(0);
    if (x.at(14).toLongLong() != x.at(0).toLongLong())
        ctx.fail(QStringLiteral("Το παραστατικό %1 δεν ανήκει στην εταιρία του χρήστη.").arg(voucherId));
    v.found = true;
    v.company = x.at(0).toLongLong();
    v.staticId = x.at(1).toLongLong() != 0 ? x.at(1).toLongLong() : voucherId;
    v.codeId = x.at(2).toLongLong();
    v.storageId = x.at(3).toLongLong();
    v.customerId = x.at(4).toLongLong();
    v.salesmanId = x.at(5).toLongLong();
    v.sxetiko = x.at(6).toLongLong() == -999 ? v.staticId : x.at(6).toLongLong();
    v.date = ledger::toDate(x.at(7));
    v.net = Money::fromVariant(x.at(8));
    v.vat = Money::fromVariant(x.at(9));
    v.total = Money::fromVariant(x.at(10));
    v.info = x.at(11).toString();
    v.offline = x.at(12).toInt() != 0;
    v.canceled = x.at(13).toInt() == 1;
    v.posted = x.at(15).toLongLong() > 0;
    return v;
}

bool hasPostings(ProcContext &ctx, qint64 voucherId)
{
    const Binds b{{QStringLiteral("v"), voucherId}};
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), b).toLongLong() > 0
        || ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), b).toLongLong() > 0;
}

// Deletes one version and its lines; `withStatic` also what its static id holds.
int deleteVersion(ProcContext &ctx, qint64 user, qint64 voucherId, bool withStatic)
{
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

} // namespace

KOVIRA_DEFINE_PROCEDURE(Voucher_Cancel, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 voucherId = ctx.integer(QStringLiteral("@Voucher_id"));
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
});

KOVIRA_DEFINE_PROCEDURE(Voucher_Delete, true, [](ProcContext &ctx) {
    return deleteVersion(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Voucher_id")), true);
});

KOVIRA_DEFINE_PROCEDURE(Voucher_DeleteForEditVoucher, true, [](ProcContext &ctx) {
    return deleteVersion(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Voucher_id")), false);
});

KOVIRA_DEFINE_PROCEDURE(VoucherRepost, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 copyId = ctx.integer(QStringLiteral("@Voucher_id"));
                     const qint64 oldId = ctx.integer(QStringLiteral("@VoucherOld_id"));
                     const Version old = readVersion(ctx, user, oldId);
                     const Version copy = readVersion(ctx, user, copyId);
                     if (!old.found || !copy.found)
                         ctx.fail(QStringLiteral("Το παραστατικό %1 δεν βρέθηκε.").arg(old.found ? copyId : oldId));
                     if (copyId == oldId || copy.staticId != old.staticId)
                         ctx.fail(QStringLiteral("Το αντίγραφο %1 δεν είναι αντίγραφο του παραστατικού %2.").arg(copyId).arg(oldId));
                     // A cancelled document stays cancelled: an edit of it, or one stored after
                     // another window cancelled it, writes nothing.
                     if (old.canceled || copy.canceled) {
                         ctx.setOutput(QStringLiteral("@ErrorMessage"),
                                       copy.canceled ? posting::alreadyCancelledText() : posting::cancelledMeanwhileText());
                         return ctx.refuse(-5);
                     }
                     const bool numbered = ctx.scalar(QStringLiteral("SELECT voucher_autoNumbered FROM Vouchers WHERE Voucher_id = :v"),
                                                      {{QStringLiteral("v"), oldId}})
                                               .toInt()
                         == 1;
                     const Params version{{QStringLiteral("@User_id"), user}, {QStringLiteral("@Voucher_id"), oldId}};
                     if (ctx.call(QStringLiteral("Voucher_Cancel"), version).returnValue != 1) {
                         ctx.setOutput(QStringLiteral("@ErrorMessage"), QStringLiteral("VoucherCancel Failed."));
                         return ctx.refuse(-1);
                     }
                     if (ctx.call(QStringLiteral("Voucher_DeleteForEditVoucher"), version).returnValue != 1) {
                         ctx.setOutput(QStringLiteral("@ErrorMessage"), QStringLiteral("Voucher_DeleteForEditVoucher Failed."));
                         return ctx.refuse(-1);
                     }
                     const ProcResult r = ctx.call(QStringLiteral("VoucherInsert"), {{QStringLiteral("@User_ID"), user},
                                                                                     {QStringLiteral("@Scratch_Key"), ctx.text(QStringLiteral("@Scratch_Key"))},
                                                                                     {QStringLiteral("@Voucher_id"), copyId},
                                                                                     {QStringLiteral("@Type"), 2}});
                     if (r.returnValue != 1) {
                         ctx.setOutput(QStringLiteral("@ErrorMessage"), r.output(QStringLiteral("@ErrorMessage")));
                         return ctx.refuse(r.returnValue);
                     }
                     if (numbered)
                         ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_autoNumbered = 1 WHERE Voucher_id = :v"), {{QStringLiteral("v"), copyId}});
                     return 1;
                 });

} // namespace kovira
