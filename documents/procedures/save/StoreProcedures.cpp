// Storing a document from the entry form: the header written and the document insert
// run in one transaction, so a refusal leaves neither the header nor half the lines.
#include "database/Isolation.h"
#include "documents/procedures/save/StoreProcedures.h"
#include "database/Procedure.h"
#include "documents/procedures/posting/PostingColumns.h"
#include "documents/procedures/posting/PostingLocks.h"
#include "documents/procedures/posting/VoucherRepost.h"
#include "documents/procedures/posting/VoucherInsert.h"
#include "documents/procedures/save/VoucherColumns.h"

#include <QDateTime>

using namespace kovira;
using namespace kovira::docs;

namespace {

const QString kUser = QStringLiteral("@User_ID");
const QString kKey = QStringLiteral("@Scratch_Key");

// The header values the form may set; identity, owner and outcome columns are the server's.
QVariantMap headerValues(ProcContext &ctx)
{
    static const QStringList serverOwned{QStringLiteral("Voucher_StaticID"), QStringLiteral("Voucher_Company_ID"), QStringLiteral("voucher_number"),
                                         QStringLiteral("voucher_User_ID"), QStringLiteral("voucher_VoucherStatus_id"), QStringLiteral("voucher_time"),
                                         QStringLiteral("Voucher_myMode"), QStringLiteral("Voucher_old_Customer_Balance"),
                                         QStringLiteral("Voucher_new_Customer_Balance"), QStringLiteral("Voucher_NetCost"), QStringLiteral("Voucher_Canceled")};
    const QVariantMap given = ctx.param(QStringLiteral("@Values")).toMap();
    QVariantMap out;
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        const QString column = VoucherColumns::canonical(it.key());
        if (column.isEmpty() || column == QLatin1String("Voucher_id") || serverOwned.contains(column))
            continue;
        out.insert(column, it.value());
    }
    return out;
}

qint64 companyOf(ProcContext &ctx)
{
    return ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"), {{QStringLiteral("u"), ctx.integer(kUser)}})
        .toLongLong();
}

void writeHeader(ProcContext &ctx, qint64 voucherId, const QVariantMap &values)
{
    QStringList sets;
    Binds b;
    int i = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
        sets << it.key() + QStringLiteral(" = :c") + QString::number(i); // names come from VoucherColumns only
        b.add(QStringLiteral("c") + QString::number(i), it.value());
    }
    if (sets.isEmpty())
        return;
    b.add(QStringLiteral("vid"), voucherId);
    ctx.exec(QStringLiteral("UPDATE Vouchers SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Voucher_id = :vid"), b);
}

// The working header a launch made for a new document (a conversion, a document made from
// another, a prepared one: Voucher_myMode 1, never posted) once the document is stored under
// a header of its own: removed with the store, so no working copy is left that no unlock
// finds. The extra data a conversion copied under it goes to the stored document. An edit
// copy of a stored document (its static id is that document's) is never touched.
void dropWorkingHeader(ProcContext &ctx, qint64 working, qint64 stored)
{
    const QVariant staticId = ctx.scalar(QStringLiteral("SELECT COALESCE(Voucher_StaticID, 0) FROM Vouchers WHERE Voucher_id = :w AND Voucher_myMode = 1"
                                                        " AND NOT EXISTS (SELECT 1 FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = :w2)"),
                                         {{QStringLiteral("w"), working}, {QStringLiteral("w2"), working}});
    if (!staticId.isValid() || (staticId.toLongLong() != 0 && staticId.toLongLong() != working))
        return;
    if (staticId.toLongLong() == working)
        ctx.exec(QStringLiteral("UPDATE VouchersMores SET VoucherMore_Voucher_StaticID = :s WHERE VoucherMore_Voucher_StaticID = :w"),
                 {{QStringLiteral("s"), stored}, {QStringLiteral("w"), working}});
    ctx.exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :w"), {{QStringLiteral("w"), working}});
}

// A document saved from a prescription's draft keeps the draft's link and marks the
// prescription converted, in the store's transaction: an abandoned draft marks nothing.
void carryPrescription(ProcContext &ctx, qint64 company, qint64 working, qint64 stored)
{
    const qint64 prescription = ctx.scalar(QStringLiteral("SELECT COALESCE(voucher_CreatedFromPrescription_id, 0) FROM Vouchers WHERE Voucher_id = :w"
                                                          " AND Voucher_Company_ID = :c"),
                                           {{QStringLiteral("w"), working}, {QStringLiteral("c"), company}})
                                    .toLongLong();
    if (prescription <= 0)
        return;
    ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_CreatedFromPrescription_id = :p WHERE Voucher_id = :v"),
             {{QStringLiteral("p"), prescription}, {QStringLiteral("v"), stored}});
    ctx.exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_IsTransformed = 1 WHERE CustomerPrescription_id = :p"
                            " AND CustomerPrescription_customer_id IN (SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c)"),
             {{QStringLiteral("p"), prescription}, {QStringLiteral("c"), company}});
}

} // namespace

// Reads only its own header and the user's row; the insert locks what it reads.
KOVIRA_PROCEDURE_ISOLATION(VoucherStoreNew, ReadCommitted);

// A new document: the header row, then the document insert (@Type 1), and the launch's
// working header (@WorkingCopy_id) removed. Outputs the new header's id and number; the
// insert's refusal code is returned as it is, and the working header stays.
KOVIRA_DEFINE_PROCEDURE(VoucherStoreNew, true,
                 [](ProcContext &ctx) {
                     // The company check of this call has read the user's company already.
                     const std::optional<qint64> known = ctx.db().actingCompany(ctx.integer(kUser));
                     const qint64 company = known ? *known : companyOf(ctx);
                     if (company <= 0)
                         return ctx.refuse(-1);
                     // The header row with the form's values, in one statement.
                     QStringList columns{QStringLiteral("Voucher_Company_ID"), QStringLiteral("voucher_User_ID"), QStringLiteral("voucher_VoucherStatus_id"),
                                         QStringLiteral("voucher_time"), QStringLiteral("voucher_offline")};
                     QStringList placeholders{QStringLiteral(":c"), QStringLiteral(":u"), QStringLiteral("1"), QStringLiteral(":t"), QStringLiteral(":off")};
                     Binds b{{QStringLiteral("c"), company},
                             {QStringLiteral("u"), ctx.integer(kUser)},
                             {QStringLiteral("t"), QDateTime::currentDateTime()},
                             {QStringLiteral("off"), ctx.integer(QStringLiteral("@Offline")) ? 1 : 0}};
                     const QVariantMap values = headerValues(ctx);
                     int i = 0;
                     for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
                         const QString name = QStringLiteral("c") + QString::number(i);
                         // names come from VoucherColumns only; a given offline flag replaces the parameter's
                         qsizetype at = -1;
                         for (qsizetype j = 0; j < columns.size() && at < 0; ++j)
                             if (columns.at(j).compare(it.key(), Qt::CaseInsensitive) == 0)
                                 at = j;
                         if (at >= 0) {
                             placeholders[at] = u':' + name;
                         } else {
                             columns << it.key();
                             placeholders << u':' + name;
                         }
                         b.add(name, it.value());
                     }
                     qint64 id = 0;
                     QVariant number;
                     const int rc = docs::insertNewVoucher(ctx, ctx.integer(kUser), ctx.text(kKey), columns, placeholders, b, &id, &number);
                     if (rc != 1)
                         return ctx.refuse(rc);
                     if (const qint64 working = ctx.integer(QStringLiteral("@WorkingCopy_id")); working > 0 && working != id) {
                         carryPrescription(ctx, company, working, id);
                         dropWorkingHeader(ctx, working, id);
                     }
                     ctx.setOutput(QStringLiteral("@Voucher_id"), id);
                     ctx.setOutput(QStringLiteral("@Voucher_number"), number);
                     return 1;
                 });

// Locks what the re-post takes back and posts before it writes (posting::lockVersions).
KOVIRA_PROCEDURE_ISOLATION(VoucherStoreEdit, ReadCommitted);

// An edited document: the edit copy's header written, then the one re-post of the edit
// copy (VoucherRepost: the stored version cancelled and deleted, the copy inserted in its
// place, its number and number protection kept) — all or nothing, so a refusal leaves
// the stored version in force and the header untouched.
KOVIRA_DEFINE_PROCEDURE(VoucherStoreEdit, true,
                 [](ProcContext &ctx) {
                     const qint64 copy = ctx.integer(QStringLiteral("@Voucher_id"));
                     const qint64 old = ctx.integer(QStringLiteral("@VoucherOldID"));
                     const qint64 company = companyOf(ctx);
                     if (copy == old)
                         return ctx.refuse(-1); // an edit is stored through its working copy only
                     const QVariant owned = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id IN (:a, :b) AND Voucher_Company_ID = :c"),
                                                       {{QStringLiteral("a"), copy}, {QStringLiteral("b"), old}, {QStringLiteral("c"), company}});
                     if (owned.toInt() != 2)
                         return ctx.refuse(-1);
                     // The re-post's locks before the copy's header is written: the party it may
                     // be given too.
                     QVariantMap values = headerValues(ctx);
                     posting::lockVersions(ctx, {old, copy}, {values.value(QStringLiteral("voucher_Customer_ID")).toLongLong()}, ctx.integer(kUser),
                                           posting::slotKey(ctx.text(kKey)));
                     // The server's own columns with the form's, in one write.
                     values.insert(QStringLiteral("voucher_User_ID"), ctx.integer(kUser));
                     values.insert(QStringLiteral("voucher_VoucherStatus_id"), 1);
                     values.insert(QStringLiteral("voucher_time"), QDateTime::currentDateTime());
                     writeHeader(ctx, copy, values);
                     // The re-post's text is in @ErrorMessage when it refuses.
                     const int r = posting::repostVersion(ctx, ctx.integer(kUser), ctx.text(kKey), copy, old, true);
                     if (r != 1)
                         return ctx.refuse(r);
                     return 1;
                 });
