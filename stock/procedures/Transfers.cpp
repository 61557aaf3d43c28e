/*
 * Creates, lists and confirms the receptions of documents that move stock to a storage. Each
 * procedure takes the company from the acting user and limits its statement to it. Preparing and
 * listing share one FROM and WHERE fragment and its binds, so both see the same documents of a
 * year. Storing only updates, so a document must have been prepared before its reception can be
 * written.
 */
#include "stock/procedures/Transfers.h"

#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"

#include <QSqlQuery>

namespace kovira {

namespace {

// The company's transfer documents to :storage dated in the year [:from_day, :to_day).
const QString &transferDocuments()
{
    // Callers append further AND conditions, so the text must end inside its WHERE clause. It must
    // also contain WHERE just once, because the listing splices its joins in at that word. A null
    // or 0 transfer movement on the code leaves the document out, and so does a null
    // Voucher_myMode.
    static const QString s = QStringLiteral(
        " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
        " WHERE v.Voucher_Company_ID = :c AND v.voucher_shopstorage2Transfer_id = :storage AND v.Voucher_myMode <> 1"
        " AND COALESCE(vc.vouchercode_storageTransaction2transfer_id, 0) <> 0"
        " AND v.voucher_date >= :from_day AND v.voucher_date < :to_day");
    return s;
}

// Fills the fragment's four placeholders. The end is the first day of the next year and is
// excluded: 2024 gives 2024-01-01 up to 2025-01-01, so a document at 18:30 on 31 December still
// counts.
Binds yearBinds(ProcContext &ctx, qint64 company)
{
    const int year = int(ctx.integer(QStringLiteral("@Year")));
    if (year < 1900 || year > 9999)
        ctx.fail(QStringLiteral("Το έτος %1 δεν είναι έγκυρο.").arg(year));
    return {{QStringLiteral("c"), company},
            {QStringLiteral("storage"), ctx.integer(QStringLiteral("@ShopStorage2Transfer_id"))},
            {QStringLiteral("from_day"), QDate(year, 1, 1)},
            {QStringLiteral("to_day"), QDate(year + 1, 1, 1)}};
}

} // namespace

// The fragment replaces %1 and the conditions after it extend its WHERE. DISTINCT is needed
// because NOT EXISTS sees only rows present before the statement, so it cannot catch one static id
// selected twice.
KOVIRA_DEFINE_PROCEDURE(VouchersTransfers_Prepare, true, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // The unique key on the document lets a concurrent preparation's rows stand.
    QSqlQuery &q = ctx.exec(QStringLiteral("INSERT INTO VouchersTransfers (VoucherTransfer_Company_ID, VoucherTransfer_Voucher_StaticID,"
                                           " VoucherTransfer_Confirmed)"
                                           " SELECT DISTINCT CAST(:c2 AS INTEGER), v.Voucher_StaticID, 0%1"
                                           " AND v.Voucher_StaticID IS NOT NULL"
                                           " AND NOT EXISTS (SELECT 1 FROM VouchersTransfers t WHERE t.VoucherTransfer_Voucher_StaticID = v.Voucher_StaticID)"
                                           " ON CONFLICT (VoucherTransfer_Voucher_StaticID) DO NOTHING")
                                .arg(transferDocuments()),
                            [&] {
                                Binds b = yearBinds(ctx, company);
                                b.add(QStringLiteral("c2"), company);
                                return b;
                            }());
    // Qt reports -1 when the count is unknown, which becomes 0 here; otherwise this is the number
    // of rows added.
    return q.numRowsAffected() < 0 ? 0 : q.numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(VouchersTransfers_List, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    Binds b = yearBinds(ctx, company);
    const qint64 type = ctx.integer(QStringLiteral("@Type"));
    // Types 1 and 2 add a condition, while 3 or another value adds none. COALESCE lets a document
    // without a reception row pass as open; a plain comparison with 0 would drop its null.
    QString state;
    if (type == 1)
        state = QStringLiteral(" AND COALESCE(t.VoucherTransfer_Confirmed, 0) = 0");
    else if (type == 2)
        state = QStringLiteral(" AND COALESCE(t.VoucherTransfer_Confirmed, 0) = 1");
    // The document caption joins shortcut and number: TR and 15 give TR-15, a null shortcut gives
    // -15. The LEFT JOINs go in before WHERE on a copy of the shared text, and keep documents that
    // have no reception row.
    const Dialect &d = ctx.dialect();
    ctx.returnRows(
        QStringLiteral("SELECT v.Voucher_id AS \"Voucher_id\", v.Voucher_StaticID AS \"Voucher_StaticID\", %1 AS \"Parastatiko\","
                       " fs.storage_title AS \"FromStorage\", ts.storage_title AS \"ToStorage\", v.voucher_date AS \"Voucher_Date\","
                       " v.voucher_time AS \"Voucher_time\", t.VoucherTransfer_Voucher_StaticID AS \"VoucherTransfer_Voucher_StaticID\","
                       " t.VoucherTransfer_User_ID AS \"VoucherTransfer_user_id\", u.Security_User_lastname AS \"Receiver_Name\","
                       " t.VoucherTransfer_Date AS \"VoucherTransfer_Date\", t.VoucherTransfer_Comments AS \"VoucherTransfer_Comments\","
                       " t.VoucherTransfer_UserCheckedSignature AS \"VoucherTransfer_UserCheckedSignature\","
                       " COALESCE(t.VoucherTransfer_Confirmed, 0) AS \"VoucherTransfer_Confirmed\""
                       "%2")
            .arg(d.concat({QStringLiteral("COALESCE(vc.vouchercode_shortcut, '')"), QStringLiteral("'-'"), d.castText(QStringLiteral("v.voucher_number"))}),
                 QString(transferDocuments())
                     .replace(QStringLiteral(" WHERE "),
                              QStringLiteral(" LEFT JOIN VouchersTransfers t ON t.VoucherTransfer_Voucher_StaticID = v.Voucher_StaticID"
                                             " LEFT JOIN ShopsStorages fs ON fs.storage_ID = v.voucher_shopstorage_id"
                                             " LEFT JOIN ShopsStorages ts ON ts.storage_ID = v.voucher_shopstorage2Transfer_id"
                                             " LEFT JOIN Security_Users u ON u.Security_User_id = t.VoucherTransfer_User_ID WHERE "))
                     + state + QStringLiteral(" ORDER BY v.voucher_date, v.voucher_time, v.Voucher_id")),
        b);
    return 0;
});

// All five fields are overwritten, so an omitted date clears the one stored before, and a false
// confirmation opens the reception again. The company in the WHERE leaves another company's
// reception untouched even when its static id is passed.
KOVIRA_DEFINE_PROCEDURE(VouchersTransfers_Store, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE VouchersTransfers SET VoucherTransfer_User_ID = :u, VoucherTransfer_Date = :d,"
                                           " VoucherTransfer_Comments = :comments, VoucherTransfer_UserCheckedSignature = :signature,"
                                           " VoucherTransfer_Confirmed = :confirmed"
                                           " WHERE VoucherTransfer_Voucher_StaticID = :s AND VoucherTransfer_Company_ID = :c"),
                            {{QStringLiteral("u"), user},
                             {QStringLiteral("d"), ctx.param(QStringLiteral("@VoucherTransfer_Date"))},
                             {QStringLiteral("comments"), ctx.text(QStringLiteral("@VoucherTransfer_Comments"))},
                             {QStringLiteral("signature"), ctx.text(QStringLiteral("@VoucherTransfer_UserCheckedSignature"))},
                             {QStringLiteral("confirmed"), ctx.flag(QStringLiteral("@VoucherTransfer_Confirmed")) ? 1 : 0},
                             {QStringLiteral("s"), ctx.integer(QStringLiteral("@Voucher_StaticID"))},
                             {QStringLiteral("c"), company}});
    return q.numRowsAffected() > 0 ? 1 : 0;
});

} // namespace kovira
