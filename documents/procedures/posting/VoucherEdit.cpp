// Voucher_Edit — brings a stored document back into a user's scratch slot.
//
//   Voucher_Edit(@User_id int, @Scratch_Key text = '', @Voucher_id int (the stored version),
//                @New_Voucher_ID int (the header the scratch rows belong to), @Type int,
//                in/out @RowNumber int)
//   @Type 1 edit or view, 2 conversion (the quantities not yet converted), 3 lines already
//   prepared for @Voucher_id (only pads), 4 new document from a current one.
//   @RowNumber: the number of product lines loaded. The slot is padded with blank lines to
//   the user's parameter InsertToDetailsTemp.
#include "documents/procedures/posting/VoucherEdit.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Procedure.h"

#include <algorithm>
#include "documents/procedures/posting/PostingColumns.h"

namespace kovira {
namespace {

// The :u and :k binds that name one scratch slot, a user plus a session key. The statements that
// clear the slot's tables and the one that fills in static ids share them, so they must keep
// exactly these two placeholder names.
Binds slotBinds(qint64 user, const QString &key) { return {{QStringLiteral("u"), user}, {QStringLiteral("k"), key}}; }

} // namespace

// The order of the steps matters: the checks come before the first write, the product lines are
// copied before the blank ones are added, static ids are filled in once both exist, and serial
// numbers come last because a copied one is attached through its new line's static id.
KOVIRA_DEFINE_PROCEDURE(Voucher_Edit, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     // VoucherInsert passes its key through the same slotKey, so both procedures
                     // address the same scratch rows. Using the raw text here could load lines
                     // that the later insert does not find.
                     const QString key = posting::slotKey(ctx.text(QStringLiteral("@Scratch_Key")));
                     const qint64 voucherId = ctx.integer(QStringLiteral("@Voucher_id"));
                     // The header must exist already: it is read and its company checked below,
                     // and nothing here creates it.
                     const qint64 newId = ctx.integer(QStringLiteral("@New_Voucher_ID"));
                     const int type = int(ctx.integer(QStringLiteral("@Type")));
                     // Checked before anything is deleted, so an unknown type leaves the slot as
                     // it was. The later branches rely on the range too, since 4 has no test of
                     // its own and is simply what remains after 1, 2 and 3.
                     if (type < 1 || type > 4)
                         ctx.fail(QStringLiteral("Άγνωστος τρόπος φόρτωσης παραστατικού %1.").arg(type));

                     // The user may load only documents of the own company.
                     const ResultSet owner = ctx.select(QStringLiteral("SELECT u.Security_User_Company_ID, v.Voucher_Company_ID, v.Voucher_StaticID,"
                                                                       " n.Voucher_Company_ID, n.Voucher_StaticID FROM Security_Users u"
                                                                       " LEFT JOIN Vouchers v ON v.Voucher_id = :v"
                                                                       " LEFT JOIN Vouchers n ON n.Voucher_id = :n WHERE u.Security_User_id = :u"),
                                                        {{QStringLiteral("v"), voucherId}, {QStringLiteral("n"), newId}, {QStringLiteral("u"), user}});
                     // Both documents are LEFT JOINed, so a missing one still leaves the user's
                     // row with NULLs. No row therefore means that the user does not exist, and
                     // the reads of row 0 below depend on stopping here.
                     if (owner.rowCount() != 1)
                         ctx.fail(QStringLiteral("Ο χρήστης %1 δεν βρέθηκε.").arg(user));
                     const qint64 company = owner.rows.at(0).at(0).toLongLong();
                     // Both headers are checked, the stored version and the one that receives the
                     // lines. A document that does not exist reads as company 0 and so is refused
                     // with the same message, which names the stored version even when the other
                     // header is the cause.
                     if (owner.rows.at(0).at(1).toLongLong() != company || owner.rows.at(0).at(3).toLongLong() != company)
                         ctx.fail(QStringLiteral("Το παραστατικό %1 δεν ανήκει στην εταιρία του χρήστη.").arg(voucherId));
                     // Charges, additional data and serial numbers are stored under the static id
                     // and not under the version's own id, so this value is what finds them below.
                     const qint64 storedStatic = owner.rows.at(0).at(2).toLongLong();
                     // A header without a static id falls back to its own id, the same choice
                     // VoucherInsert makes when it stores such a header. With id 812 and static id
                     // 0 or NULL, the charges of a copy go under 812.
                     const qint64 newStatic = owner.rows.at(0).at(4).toLongLong() != 0 ? owner.rows.at(0).at(4).toLongLong() : newId;
                     const Binds slot = slotBinds(user, key);

                     qint64 rows = 0;
                     if (type != 3) {
                         // Emptying the slot first means that loading twice does not double the
                         // lines, but it also discards whatever the user had left under this key.
                         // Type 3 must skip it, or its prepared lines would be lost.
                         ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), slot);
                         // These three columns are left out of the common list because the INSERT
                         // names them separately, with expressions that depend on the type.
                         // Leaving them in would name each of them twice.
                         const QStringList plain =
                             posting::lineColumnsWithout({"voucherdetail_quantity", "voucherdetail_finalPrice", "voucherdetail_convertedQ"});
                         // Conversion carries what is not converted yet, the line value in proportion.
                         const QString remaining = QStringLiteral("(d.voucherdetail_quantity - COALESCE(d.voucherdetail_convertedQ, 0))");
                         // For a conversion, a line of 10 with 4 already converted is loaded with
                         // quantity 6. A NULL converted quantity counts as 0, so an untouched line
                         // carries over whole.
                         const QString quantity = type == 2 ? remaining : QStringLiteral("d.voucherdetail_quantity");
                         // Continuing that line, a final price of 50 becomes 50 * 6 / 10 = 30. The
                         // CASE gives 0 for a line with quantity 0, where the division would
                         // otherwise be by zero.
                         const QString value = type == 2 ? QStringLiteral("CASE WHEN d.voucherdetail_quantity = 0 THEN 0 ELSE"
                                                                          " d.voucherdetail_finalPrice * %1 / d.voucherdetail_quantity END")
                                                               .arg(remaining)
                                                         : QStringLiteral("d.voucherdetail_finalPrice");
                         // Only an edit keeps the converted quantity, since it is still the same
                         // line. The lines of types 2 and 4 belong to another document, of which
                         // nothing has been converted.
                         const QString converted = type == 1 ? QStringLiteral("d.voucherdetail_convertedQ") : QStringLiteral("0");
                         // The four values follow the order of the last four columns of the
                         // INSERT. An edited line keeps its identity; a copied one starts without
                         // a static id and records the source line's static id as its old one,
                         // which is the link the serial number join uses further down.
                         const QString kept = type == 1 ? QStringLiteral("d.VoucherDetail_StaticID, d.voucherdetail_offlineID, d.voucherdetail_offlineStaticID, d.voucherdetail_oldStaticID")
                                                        : QStringLiteral("NULL, NULL, NULL, d.VoucherDetail_StaticID");
                         // Fully converted lines are left out: with quantity 10 and converted 10
                         // the remainder is 0 and the line is not loaded.
                         const QString where = type == 2 ? QStringLiteral(" AND %1 > 0").arg(remaining) : QString();
                         // The lines go under the new header but keep their own storage. Blank
                         // lines of the stored document are dropped here and padded afresh below.
                         // The ORDER BY matters because VoucherInsert later moves the scratch
                         // lines in the order of their ids.
                         ctx.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session,"
                                                 " voucherdetail_storage_id, %1, voucherdetail_quantity, voucherdetail_finalPrice, voucherdetail_convertedQ,"
                                                 " VoucherDetail_StaticID, voucherdetail_offlineID, voucherdetail_offlineStaticID, voucherdetail_oldStaticID)"
                                                 " SELECT :n, :u, :k, d.voucherdetail_storage_id, %2, %3, %4, %5, %6 FROM VouchersDetails d"
                                                 " WHERE d.voucherdetail_voucher_id = :v AND COALESCE(d.voucherdetail_product_id, 0) <> 0%7"
                                                 " ORDER BY d.VoucherDetail_id")
                                      .arg(posting::joined(plain), posting::joined(plain, QStringLiteral("d")), quantity, value, converted, kept, where),
                                  {{QStringLiteral("n"), newId}, {QStringLiteral("u"), user}, {QStringLiteral("k"), key}, {QStringLiteral("v"), voucherId}});
                         rows = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"
                                                          " AND COALESCE(voucherdetail_product_id, 0) <> 0"),
                                           {{QStringLiteral("v"), voucherId}})
                                    .toLongLong();

                         // Charges: under the stored document's static id for an edit, else the new header's.
                         ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), slot);
                         // One list serves both the INSERT columns and the SELECT, as %1 is
                         // replaced in both places, so the two sides cannot fall out of step.
                         const QString cc = posting::joined(posting::chargeColumns());
                         ctx.exec(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session, vouchercharge_voucherstatic_id, %1)"
                                                 " SELECT :u, :k, :s, %1 FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :from ORDER BY vouchercharge_id")
                                      .arg(cc),
                                  {{QStringLiteral("u"), user},
                                   {QStringLiteral("k"), key},
                                   {QStringLiteral("s"), type == 1 ? storedStatic : newStatic},
                                   {QStringLiteral("from"), storedStatic}});

                         ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), slot);
                         const QString ac = posting::joined(posting::addColumns());
                         // A copy gets a NULL static id, bound with an integer type. VoucherInsert
                         // picks these rows by user and session and writes the header's static id
                         // itself, so the link is not needed in the meantime.
                         ctx.exec(QStringLiteral("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session, VoucherAdd_VoucherStatic_id, %1)"
                                                 " SELECT :u, :k, :s, %1 FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :from")
                                      .arg(ac),
                                  {{QStringLiteral("u"), user},
                                   {QStringLiteral("k"), key},
                                   {QStringLiteral("s"), type == 1 ? QVariant(storedStatic) : QVariant(QMetaType::fromType<qlonglong>())},
                                   {QStringLiteral("from"), storedStatic}});
                     } else {
                         // Type 3 clears and copies nothing; it counts the prepared lines that
                         // have a product, and that count decides how many blank lines follow.
                         rows = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_voucher_id = :v"
                                                          " AND COALESCE(voucherdetail_product_id, 0) <> 0"),
                                           {{QStringLiteral("v"), voucherId}})
                                    .toLongLong();
                     }

                     // Blank lines up to the user's number of lines.
                     const ProcResult p = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QStringLiteral("InsertToDetailsTemp"), .Company_id = company});
                     // Text that is not a number converts to 0 and so adds no blank lines. The cap
                     // of 1000 bounds the number of single-row INSERTs that a large parameter
                     // value could cause.
                     const qint64 wanted = std::min<qint64>(p.output(QStringLiteral("@Value1")).toString().trimmed().toLongLong(), 1000);
                     // With 3 product lines and a parameter of 10, seven blank lines are added;
                     // with 12 product lines, none. The variable rows stays unchanged, so
                     // @RowNumber does not include the padding. Blank lines have no product, and
                     // VoucherInsert does not store them.
                     for (qint64 i = rows; i < wanted; ++i)
                         ctx.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session)"
                                                 " VALUES (:n, :u, :k)"),
                                  {{QStringLiteral("n"), newId}, {QStringLiteral("u"), user}, {QStringLiteral("k"), key}});

                     // Every line has its own static id.
                     ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id"
                                             " WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k AND COALESCE(VoucherDetail_StaticID, 0) = 0"),
                              slot);

                     // Serial numbers: an edit keeps their lines; a copy points them at the copied lines.
                     if (type != 3) {
                         // This has to follow the static id update above: the copy branch reads
                         // the new lines' static ids, which are still NULL until then.
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), slot);
                         const QString sc = posting::joined(posting::snColumns());
                         const QString sns = posting::joined(posting::snColumns(), QStringLiteral("s"));
                         // Edited lines kept their static ids, so their serial numbers are copied
                         // as they are. Otherwise the inner join finds the new line through its
                         // old static id, and serial numbers of lines that were not loaded drop
                         // out. Both branches write 0 as the document's static id, because
                         // VoucherInsert sets the real one when it stores them.
                         if (type == 1)
                             ctx.exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID,"
                                                     " VoucherSN_Voucher_StaticID, VoucherSN_Date, %1)"
                                                     " SELECT :u, :k, s.VoucherSN_VoucherDetail_StaticID, 0, s.VoucherSN_Date, %2 FROM VouchersSNs s"
                                                     " WHERE s.VoucherSN_Voucher_StaticID = :from ORDER BY s.VoucherSN_id")
                                          .arg(sc, sns),
                                      {{QStringLiteral("u"), user}, {QStringLiteral("k"), key}, {QStringLiteral("from"), storedStatic}});
                         else
                             ctx.exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID,"
                                                     " VoucherSN_Voucher_StaticID, VoucherSN_Date, %1)"
                                                     " SELECT :u, :k, t.VoucherDetail_StaticID, 0, s.VoucherSN_Date, %2 FROM VouchersSNs s"
                                                     " JOIN VouchersDetailsTemp t ON t.voucherdetail_oldStaticID = s.VoucherSN_VoucherDetail_StaticID"
                                                     "  AND t.voucherdetail_user_id = :u2 AND t.voucherdetail_session = :k2"
                                                     " WHERE s.VoucherSN_Voucher_StaticID = :from ORDER BY s.VoucherSN_id")
                                          .arg(sc, sns),
                                      {{QStringLiteral("u"), user},
                                       {QStringLiteral("k"), key},
                                       {QStringLiteral("u2"), user},
                                       {QStringLiteral("k2"), key},
                                       {QStringLiteral("from"), storedStatic}});
                     }
                     ctx.setOutput(QStringLiteral("@RowNumber"), rows);
                     return 1;
                 });

} // namespace kovira
