// VoucherRepost — stores an edit of a stored document in place of it.
//
//   VoucherRepost(@User_ID, @Scratch_Key, @Voucher_id = the edit copy, @VoucherOld_id =
//       the stored version, out @ErrorMessage): cancel, delete and VoucherInsert @Type 2 in
//       one transaction; any result but 1 undoes all of it, so the stored version stays.
//       -5 when the stored version is cancelled (the copy was made of a cancelled one, or
//       another window cancelled it since).
//   It takes the locks of both versions and of the copy's slot first (posting::lockVersions),
//   so the cancel, the delete and the insert inside it lock nothing out of turn.
#include "database/Isolation.h"
#include "documents/procedures/posting/VoucherRepost.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "documents/procedures/posting/VoucherInsert.h"
#include "documents/procedures/posting/DocumentIntegrity.h"
#include "documents/procedures/posting/DocumentVersion.h"
#include "documents/procedures/posting/PostingColumns.h"
#include "documents/procedures/posting/PostingLocks.h"

namespace kovira {

using posting::Version;
using posting::readVersion;

int posting::repostVersion(ProcContext &ctx, qint64 user, const QString &scratchKey, qint64 copyId, qint64 oldId, bool locked)
{
    const QString key = posting::slotKey(scratchKey);
    if (!locked)
        posting::lockVersions(ctx, {oldId, copyId}, {}, user, key);
    const Version old = readVersion(ctx, user, oldId);
    const Version copy = readVersion(ctx, user, copyId);
    if (!old.found || !copy.found)
        ctx.fail(QStringLiteral("Το παραστατικό %1 δεν βρέθηκε.").arg(old.found ? copyId : oldId));
    if (copyId == oldId || copy.staticId != old.staticId)
        ctx.fail(QStringLiteral("Το αντίγραφο %1 δεν είναι αντίγραφο του παραστατικού %2.").arg(copyId).arg(oldId));
    // A cancelled document stays cancelled: an edit of it, or one stored after
    // another window cancelled it, writes nothing.
    if (old.canceled || copy.canceled) {
        ctx.setOutput(QStringLiteral("@ErrorMessage"), copy.canceled ? posting::alreadyCancelledText() : posting::cancelledMeanwhileText());
        return ctx.refuse(-5);
    }
    const bool numbered = ctx.scalar(QStringLiteral("SELECT voucher_autoNumbered FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), oldId}}).toInt() == 1;
    // The locks are held: the cancel and the delete take none again.
    if (posting::cancelVersion(ctx, user, oldId, true) != 1) {
        ctx.setOutput(QStringLiteral("@ErrorMessage"), QStringLiteral("VoucherCancel Failed."));
        return ctx.refuse(-1);
    }
    if (posting::deleteVersion(ctx, user, oldId, false, true) != 1) {
        ctx.setOutput(QStringLiteral("@ErrorMessage"), QStringLiteral("Voucher_DeleteForEditVoucher Failed."));
        return ctx.refuse(-1);
    }
    QVariant number;
    const int r = docs::insertVoucher(ctx, user, key, copyId, 2, false, &number);
    if (r != 1)
        return ctx.refuse(r); // the insert's text is in @ErrorMessage already
    if (numbered)
        ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_autoNumbered = 1 WHERE Voucher_id = :v"), {{QStringLiteral("v"), copyId}});
    return 1;
}

KOVIRA_PROCEDURE_ISOLATION(VoucherRepost, ReadCommitted);

KOVIRA_DEFINE_PROCEDURE(VoucherRepost, true,
                 [](ProcContext &ctx) {
                     return posting::repostVersion(ctx, ctx.integer(QStringLiteral("@User_ID")), ctx.text(QStringLiteral("@Scratch_Key")),
                                                   ctx.integer(QStringLiteral("@Voucher_id")), ctx.integer(QStringLiteral("@VoucherOld_id")));
                 });

} // namespace kovira
