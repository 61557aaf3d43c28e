/*
 * Posts one document, or one stand-alone ledger movement, that was stored offline, at most once
 * per key in OfflineUploads. Both procedures insert the key row first with online id 0, turn the
 * local static ids of related documents into online ones, hand the posting to the document insert
 * or to the ledger, and write the resulting id into the key row last. Later uploads read that id,
 * for a repeat of the same key and for a document that names this one as related. A document made
 * offline must therefore be uploaded before those that refer to it.
 */
#include "exchange/procedures/OfflineUploadProcedures.h"

#include "database/Procedure.h"
#include "documents/procedures/posting/VoucherInsert.h"
#include "parties/procedures/ledger/LedgerProcedures.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

#include <cstdlib>

namespace kovira {

namespace {

// Reads Latin-1 only, which is enough for the ASCII column names, SQL and messages here; a Greek
// literal passed through it would come out garbled.
QString s(const char *text) { return QString::fromLatin1(text); }

// Stored in OfflineUpload_Kind, so the numbers must not change. The kind keeps two number series
// apart: documents are keyed by local static id and movements by local id, so 57 can occur once in
// each.
enum Kind { DocumentKind = 1, MovementKind = 2 };

// The header columns an upload copies from the local document; any other field of @Header
// is ignored, so the record never names a column of its own.
const QStringList &headerColumns()
{
    // These names go into the INSERT text as they stand, so only literals belong here. The ten
    // columns OfflineUploadVoucher fills itself, such as voucher_customer_id and voucher_offline,
    // are left out; adding one would name it twice in the statement.
    static const QStringList columns{
        s("voucher_CreatedFromPrescription_id"), s("voucher_user_id"), s("voucher_voucherstate_id"), s("voucher_shopstorage2Transfer_id"),
        s("voucher_customer_branch_id"), s("voucher_number"), s("voucher_date"), s("voucher_time"), s("voucher_dateofdelivery"),
        s("voucher_salesman_id"), s("voucher_shipmentway_id"), s("voucher_paymentway_id"), s("voucher_vatstate_id"), s("voucher_info"),
        s("voucher_netvalue"), s("voucher_discount"), s("voucher_netdiscountvalue"), s("voucher_expenses"), s("voucher_vatvalue"),
        s("voucher_totalvalue"), s("voucher_customer_code"), s("voucher_customer_name"), s("voucher_customer_address"),
        s("voucher_customer_district"), s("voucher_customer_city"), s("voucher_customer_zipcode"), s("voucher_FHM_Code"),
        s("voucher_syndeomeno"), s("voucher_whymove_id"), s("voucher_ExportedToFile"), s("voucher_EnvelopeNumber"),
        s("voucher_old_Customer_Balance"), s("voucher_new_Customer_Balance"), s("Voucher_loadingPlace"), s("Voucher_DestinationPlace"),
        s("Voucher_SumDetails"), s("voucher_payman_id"), s("Voucher_TotalInWordsGR"), s("Voucher_TotalInWordsEN"),
        s("voucher_VoucherStatus_id"), s("Voucher_isPrinted"), s("Voucher_ExpensesVatValue"), s("Voucher_ProductsNetValue"),
        s("Voucher_ProductsVatValue"), s("Voucher_Currency_id"), s("Voucher_Isotimia"), s("voucher_CurrencyNetvalue"),
        s("voucher_CurrencyVatvalue"), s("voucher_CurrencyTotalvalue"), s("voucher_Canceled"), s("voucher_manualNetValue"),
        s("voucher_manualVatValue"), s("voucher_manualTotalValue"), s("voucher_manualUse")};
    return columns;
}

// The VouchersMores columns an upload may fill. VoucherMore_Voucher_StaticID is absent because the
// procedure sets it to the online static id, not to a value from the record.
const QStringList &moreColumns()
{
    static const QStringList columns{s("VoucherMore_Memo"), s("VoucherMore_ShipmentNumber"), s("VoucherMore_ShipmentCheck"),
                                     s("VoucherMore_SMSCheck")};
    return columns;
}

// A record's value of a column, whatever the case of its field name.
std::optional<QVariant> field(const QVariantMap &record, const QString &column)
{
    // QVariantMap looks keys up by exact case, hence the scan. If two keys differ only in case,
    // the first in key order wins.
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    // Means the field is absent; a field that is present but null comes back as a null value, and
    // the callers treat the two differently.
    return std::nullopt;
}

// The online static id an earlier upload of this key gave, 0 when none.
qint64 uploaded(ProcContext &ctx, qint64 company, const QString &workstation, int kind, qint64 localStatic)
{
    // A key row that still holds 0, taken but not yet given its id, reads the same as no row.
    return ctx.scalar(s("SELECT OfflineUpload_OnlineStaticID FROM OfflineUploads WHERE OfflineUpload_Workstation = :w AND OfflineUpload_Kind = :k"
                        " AND OfflineUpload_LocalStaticID = :l AND OfflineUpload_Company_ID = :c"),
                      {{s("w"), workstation}, {s("k"), kind}, {s("l"), localStatic}, {s("c"), company}})
        .toLongLong();
}

// The key row, taken before anything is posted: a second upload of the key waits for the
// first one's commit (on PostgreSQL the serialisable retry then finds it). False when the
// key is already there.
bool takeKey(ProcContext &ctx, qint64 company, qint64 user, const QString &workstation, int kind, qint64 localStatic)
{
    // A duplicate key inserts nothing instead of raising an error, so the affected-row count tells
    // a new key (1) from a known one (0). This rests on a unique constraint over the key columns.
    return ctx.exec(s("INSERT INTO OfflineUploads (OfflineUpload_Workstation, OfflineUpload_Kind, OfflineUpload_LocalStaticID, OfflineUpload_Company_ID,"
                      " OfflineUpload_OnlineStaticID, OfflineUpload_User_ID, OfflineUpload_Date) VALUES (:w, :k, :l, :c, 0, :u, :t) ON CONFLICT DO NOTHING"),
                    {{s("w"), workstation}, {s("k"), kind}, {s("l"), localStatic}, {s("c"), company}, {s("u"), user},
                     {s("t"), QDateTime::currentDateTime()}})
               .numRowsAffected()
           == 1;
}

// Replaces the 0 written by takeKey. For a document the id is its online static id, not its
// Voucher_id, because onlineDocument compares it with Voucher_StaticID; for a movement it is the
// id the ledger returned.
void keepKey(ProcContext &ctx, const QString &workstation, int kind, qint64 localStatic, qint64 onlineStatic)
{
    ctx.exec(s("UPDATE OfflineUploads SET OfflineUpload_OnlineStaticID = :o WHERE OfflineUpload_Workstation = :w AND OfflineUpload_Kind = :k"
               " AND OfflineUpload_LocalStaticID = :l"),
             {{s("o"), onlineStatic}, {s("w"), workstation}, {s("k"), kind}, {s("l"), localStatic}});
}

// The online document a local document stands for: the one this copy uploaded, else (a
// document the refresh brought, whose ids are the online ones) the document of that static
// id. A negative static id is of a document made offline: found by its key only, since its
// local id may be another document's online. `storage` > 0 keeps the search to one
// storage. 0 when it is not online.
qint64 onlineDocument(ProcContext &ctx, qint64 company, const QString &workstation, qint64 localStatic, qint64 storage)
{
    // The sign has to be read before abs drops it. Example: -57 searches key 57; if that row holds
    // 9001, the document of static id 9001 is meant, and without a row the result is 0. Plain 57
    // without a row means online static id 57 itself. Keys are searched by absolute value, so
    // @LocalStaticID must be stored positive to be found.
    const bool madeOffline = localStatic < 0;
    localStatic = std::abs(localStatic);
    const qint64 up = uploaded(ctx, company, workstation, DocumentKind, localStatic);
    if (localStatic == 0 || (madeOffline && up == 0))
        return 0;
    // MAX takes the highest Voucher_id when several rows share the static id, and gives NULL, read
    // as 0, when none match. A null Voucher_myMode counts as 0. With storage 0 the first half of
    // the OR is true and the storage is not compared.
    return ctx.scalar(s("SELECT MAX(Voucher_id) FROM Vouchers WHERE Voucher_Company_ID = :c AND Voucher_StaticID = :s"
                        " AND COALESCE(Voucher_myMode, 0) = 0 AND (:st1 = 0 OR voucher_shopstorage_id = :st2)"),
                      {{s("c"), company}, {s("s"), up > 0 ? up : localStatic}, {s("st1"), storage}, {s("st2"), storage}})
        .toLongLong();
}

// Sets the text before refusing and passes on what ctx.refuse returns, so a procedure can end with
// a single return. A key that is already uploaded does not come here: that is a success.
int refuseWith(ProcContext &ctx, int code, const QString &text)
{
    ctx.setOutput(s("@ErrorMessage"), text);
    return ctx.refuse(code);
}

} // namespace

// Returns 1 both for a new document and for a key already there; the caller tells them apart by
// @Existing. The number check comes after the insert because the number is known only then.
KOVIRA_DEFINE_PROCEDURE(OfflineUploadVoucher, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    // The company follows from the acting user, not from a parameter the caller could choose.
    const qint64 company = reference::userCompany(ctx, user);
    const QString workstation = ctx.text(s("@Workstation"));
    const qint64 localStatic = ctx.integer(s("@LocalStaticID"));
    const qint64 storage = ctx.integer(s("@Storage_id"));
    const QString slot = ctx.text(s("@Scratch_Key"));
    // Set before the first possible exit, so the output has a value on refusals too.
    ctx.setOutput(s("@Existing"), false);
    if (!takeKey(ctx, company, user, workstation, DocumentKind, localStatic)) {
        ctx.setOutput(s("@Existing"), true);
        // Storage 0 turns the storage filter off, so the document is found even if the repeated
        // call names another storage.
        ctx.setOutput(s("@New_Voucher_id"), onlineDocument(ctx, company, workstation, localStatic, 0));
        return 1;
    }

    // Related documents, in the same storage.
    QVariant sxetiko, sxetika;
    // Three cases: 0 means no related document and leaves both variants unset, -999 means the list
    // in @Sxetika_StaticIDs, and any other value is one local static id. The -999 itself is also
    // stored in voucher_sxetiko_id.
    const qint64 related = ctx.integer(s("@Sxetiko_StaticID"));
    if (related == -999) {
        sxetiko = -999;
        // Empty parts are dropped, so "-57,,60" gives two ids. With an empty list sxetika stays
        // unset while sxetiko remains -999.
        const QStringList listed = ctx.text(s("@Sxetika_StaticIDs")).split(u',', Qt::SkipEmptyParts);
        if (!listed.isEmpty()) {
            QStringList found;
            for (const QString &l : listed) {
                // Text that is not a number converts to 0, which onlineDocument answers with 0, so
                // one bad or missing entry refuses the whole upload.
                const qint64 id = onlineDocument(ctx, company, workstation, l.trimmed().toLongLong(), storage);
                if (id <= 0)
                    return refuseWith(ctx, exchange::UploadRelatedListMissing, s("voucher_sxetika_id not all exist in online database."));
                found << QString::number(id);
            }
            // Holds online Voucher_ids, not static ids: documents 812 and 815 are stored as
            // "(812,815)".
            sxetika = u'(' + found.join(u',') + u')';
        }
    } else if (related != 0) {
        const qint64 id = onlineDocument(ctx, company, workstation, related, storage);
        if (id <= 0)
            return refuseWith(ctx, exchange::UploadRelatedMissing, s("voucher_sxetiko_id doesnot exist in online database."));
        sxetiko = id;
    }

    const QVariantMap header = ctx.param(s("@Header")).toMap();
    // The columns and the values below are matched by position, so both lists must grow together.
    // The local ids are kept with the online document, in voucher_offLineID and
    // voucher_offlineStaticID.
    QStringList columns{s("Voucher_Company_ID"), s("voucher_shopstorage_id"), s("voucher_customer_id"), s("voucher_vouchercode_id"),
                        s("voucher_sxetiko_id"), s("voucher_sxetika_id"), s("voucher_totalvaluePaid"), s("voucher_offline"),
                        s("voucher_offLineID"), s("voucher_offlineStaticID")};
    QStringList values{s(":c"), s(":st"), s(":cu"), s(":code"), s(":sx"), s(":sxa"), s("0"), s("0"), s(":oid"), s(":osid")};
    Binds binds{{s("c"), company},
                {s("st"), storage},
                {s("cu"), ctx.integer(s("@Customer_id"))},
                {s("code"), ctx.integer(s("@VoucherCode_id"))},
                {s("sx"), sxetiko},
                {s("sxa"), sxetika},
                {s("oid"), ctx.integer(s("@LocalID"))},
                {s("osid"), localStatic}};
    int n = 0;
    // Only fields present in the record get a column, and a null is passed on as null. With
    // voucher_number and voucher_date as the first two found, the binds are f0 and f1; generated
    // names cannot collide with c, st or the other fixed ones.
    for (const QString &column : headerColumns()) {
        const std::optional<QVariant> v = field(header, column);
        if (!v)
            continue;
        const QString name = s("f%1").arg(n++);
        columns << column;
        values << u':' + name;
        binds.add(name, *v);
    }
    qint64 voucher = 0;
    QVariant number;
    const int r = docs::insertNewVoucher(ctx, user, slot, columns, values, binds, &voucher, &number);
    // A refusal already raised inside the insert keeps its own code; only a failure without one
    // becomes UploadInsertRefused.
    if (r != 1)
        return ctx.refused() ? r : refuseWith(ctx, exchange::UploadInsertRefused, s("VoucherInsert failed"));
    // The insert hands back the Voucher_id and the number, but the VouchersMores row and the key
    // row need the static id.
    const qint64 onlineStatic = ctx.scalar(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}).toLongLong();

    const QVariantMap more = ctx.param(s("@More")).toMap();
    // An empty record writes no row. Unlike the header, null fields are skipped here; a record
    // with nothing usable still gives a row with the static id alone.
    if (!more.isEmpty()) {
        QStringList mc{s("VoucherMore_Voucher_StaticID")}, mv{s(":s")};
        Binds mb{{s("s"), onlineStatic}};
        for (const QString &column : moreColumns()) {
            if (const std::optional<QVariant> v = field(more, column); v && !v->isNull()) {
                mc << column;
                mv << u':' + column;
                mb.add(column, *v);
            }
        }
        ctx.exec(s("INSERT INTO VouchersMores (%1) VALUES (%2)").arg(mc.join(u','), mv.join(u',')), mb);
    }

    // A sales number once per shop: the document just posted is the only one allowed.
    const int same = ctx.scalar(s("SELECT COUNT(*) FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                  " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
                                  " WHERE v.Voucher_Company_ID = :c AND vc.vouchercode_Type = 1 AND v.voucher_vouchercode_id = :code"
                                  " AND v.voucher_number = :n AND COALESCE(v.Voucher_myMode, 0) = 0 AND st.storage_shop_id ="
                                  " (SELECT storage_shop_id FROM ShopsStorages WHERE storage_ID = :st)"),
                                {{s("c"), company}, {s("code"), ctx.integer(s("@VoucherCode_id"))}, {s("n"), number}, {s("st"), storage}})
                         .toInt();
    // The count includes the document just inserted, so a sales code normally gives 1 and a code
    // of another type gives 0. A result of 2 means another document in one of the shop's storages
    // has the same code and number.
    if (same > 1)
        return refuseWith(ctx, exchange::UploadSameNumber, s("Same Voucher number will be created!"));

    keepKey(ctx, workstation, DocumentKind, localStatic, onlineStatic);
    ctx.setOutput(s("@New_Voucher_id"), voucher);
    return 1;
});

// Follows the same key steps as the document upload, but the key is @LocalID and the key row holds
// the movement's own id, so a repeat is answered from that row without a search in Vouchers.
KOVIRA_DEFINE_PROCEDURE(OfflineUploadTransaction, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString workstation = ctx.text(s("@Workstation"));
    const qint64 local = ctx.integer(s("@LocalID"));
    ctx.setOutput(s("@Existing"), false);
    if (!takeKey(ctx, company, user, workstation, MovementKind, local)) {
        ctx.setOutput(s("@Existing"), true);
        ctx.setOutput(s("@New_id"), uploaded(ctx, company, workstation, MovementKind, local));
        return 1;
    }
    // The document it refers to, in any storage.
    qint64 sxetiko = 0;
    if (const qint64 related = ctx.integer(s("@Sxetiko_StaticID")); related != 0) {
        sxetiko = onlineDocument(ctx, company, workstation, related, 0);
        if (sxetiko <= 0)
            return refuseWith(ctx, exchange::UploadRelatedMissing, s("CustomerTransaction_sxetikoVoucher_id doesnot exist in online database."));
    }
    // A positive @Movement_User_id becomes the user of the ledger call; the key row and the
    // company stay with @User_id.
    const qint64 mover = ctx.integer(s("@Movement_User_id"));
    // Voucher_ID 0 because the movement has no document of its own; the one it refers to goes in
    // SxetikoVoucher_ID, 0 when there is none.
    const ProcResult r = proc::VoucherCustomerUpdate(
        ctx, {.ReturnValue = 0, .User_id = mover > 0 ? mover : user, .Cancel = false, .Voucher_ID = 0,
              .Voucher_Number = ctx.text(s("@Voucher_Number")), .SxetikoVoucher_ID = sxetiko,
              .CustomerTransaction_ID = ctx.integer(s("@CustomerTransaction_ID")),
              .CustomerTransaction_ShopStorage_id = ctx.integer(s("@CustomerTransaction_ShopStorage_id")),
              .Customer_ID = ctx.integer(s("@Customer_ID")), .Voucher_TotalValue = ctx.param(s("@Voucher_TotalValue")).toDouble(),
              .Voucher_Date = ctx.param(s("@Voucher_Date")), .Voucher_NetValue = ctx.param(s("@Voucher_NetValue")).toDouble(),
              .Voucher_VatValue = ctx.param(s("@Voucher_VatValue")).toDouble(), .Voucher_Info = ctx.text(s("@Voucher_Info")),
              .Bank_id = ctx.integer(s("@Bank_id")), .BankCreditCard_id = ctx.integer(s("@BankCreditCard_id")),
              .BankCreditCardNumber = ctx.text(s("@BankCreditCardNumber")), .Salesman_id = ctx.integer(s("@Salesman_id")),
              .DoNotWriteTransaction = false, .GiftCert_id = 0, .LogariasmosBank_id = ctx.integer(s("@LogariasmosBank_id")),
              .LogariasmosBankTransaction_id = ctx.integer(s("@LogariasmosBankTransaction_id")), .Offline = false, .ErrorMessage = {}});
    const qint64 id = r.output(s("@ReturnValue")).toLongLong();
    // Both are required: a positive result without an id would leave nothing to record in the key
    // row. The ledger's own message is preferred over the general one.
    if (r.returnValue <= 0 || id <= 0) {
        const QString text = r.output(s("@ErrorMessage")).toString();
        return refuseWith(ctx, exchange::UploadMovementRefused, text.isEmpty() ? s("VoucherCustomerUpdate failed") : text);
    }
    keepKey(ctx, workstation, MovementKind, local, id);
    ctx.setOutput(s("@New_id"), id);
    return 1;
});

} // namespace kovira
