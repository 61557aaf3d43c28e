// The documents that cloud-drive uploads are filed against, always inside the acting
// user's company.
#include "services/procedures/CloudProcedures.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"

using namespace kovira;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The current version of each document (working copies are left out), sales and purchases only.
const char *kDocumentSource = " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                              " WHERE v.Voucher_Company_ID = :c AND vc.vouchercode_company_id = :c"
                              " AND COALESCE(v.Voucher_myMode, 0) = 0 AND v.Voucher_StaticID IS NOT NULL";

} // namespace

// The documents of a code (its short code, any case) and number: one row each, with what
// filing them needs. Several rows: the caller chooses; none: nothing matches.
KOVIRA_DEFINE_PROCEDURE(Vouchers4GDrive, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
                     // A company named by the caller must be the user's own.
                     const qint64 asked = ctx.integer(s("@Company_ID"));
                     if (company == 0 || (asked != 0 && asked != company)) {
                         ctx.returnRows(ResultSet{});
                         return 0;
                     }
                     ctx.returnRows(s("SELECT v.Voucher_StaticID AS voucher_StaticID, v.Voucher_id AS voucher_id,"
                                      " vc.vouchercode_shortcut AS vouchercode_shortcut, vc.vouchercode_description AS vouchercode_description,"
                                      " vc.vouchercode_Type AS VoucherCode_Type, v.voucher_number AS voucher_number,"
                                      " v.voucher_date AS voucher_date, v.voucher_shopstorage_id AS voucher_shopstorage_id,"
                                      " v.voucher_customer_name AS voucher_customer_name")
                                        + QString::fromLatin1(kDocumentSource)
                                        + s(" AND kfold(vc.vouchercode_shortcut) = kfold(:code) AND v.voucher_number = :n"
                                            " AND vc.vouchercode_Type IN (1, 2) ORDER BY v.voucher_date, v.Voucher_StaticID"),
                                    {{s("c"), company},
                                     {s("code"), ctx.text(s("@Vouchercode_Shortcut")).trimmed()},
                                     {s("n"), ctx.integer(s("@Voucher_Number"))}});
                     return 1;
                 });

// The document of a static id with its code, when it is of the user's company.
KOVIRA_DEFINE_PROCEDURE(GetVoucherByStaticID, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
                     ctx.returnRows(s("SELECT v.*, vc.*") + QString::fromLatin1(kDocumentSource) + s(" AND v.Voucher_StaticID = :id"),
                                    {{s("c"), company}, {s("id"), ctx.integer(s("@StaticID"))}});
                     return 1;
                 });

// Records an uploaded file against its document; 0 (nothing written) when the document
// is not of the user's company or the name or link is empty or too long.
KOVIRA_DEFINE_PROCEDURE(InsertVouchersUploads, true,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
                     const qint64 id = ctx.integer(s("@StaticID"));
                     const QString name = ctx.text(s("@Filename"));
                     const QString url = ctx.text(s("@URL"));
                     if (name.trimmed().isEmpty() || name.size() > 300 || url.size() > 2000)
                         return ctx.refuse(0);
                     const qint64 found = ctx.scalar(s("SELECT COUNT(*)") + QString::fromLatin1(kDocumentSource) + s(" AND v.Voucher_StaticID = :id"),
                                                     {{s("c"), company}, {s("id"), id}})
                                              .toLongLong();
                     if (found == 0)
                         return ctx.refuse(0);
                     ctx.exec(s("INSERT INTO VouchersUploads (VoucherUpload_StaticID, VoucherUpload_Filename, VoucherUpload_SharedURL)"
                                " VALUES (:id, :f, :u)"),
                              {{s("id"), id}, {s("f"), name}, {s("u"), url.isEmpty() ? QVariant() : QVariant(url)}});
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(VouchersUploads_Select, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
                     ctx.returnRows(s("SELECT u.VoucherUpload_id, u.VoucherUpload_StaticID, u.VoucherUpload_Filename, u.VoucherUpload_SharedURL"
                                      " FROM VouchersUploads u WHERE u.VoucherUpload_StaticID = :id AND EXISTS (SELECT 1")
                                        + QString::fromLatin1(kDocumentSource) + s(" AND v.Voucher_StaticID = u.VoucherUpload_StaticID)"
                                                                                   " ORDER BY u.VoucherUpload_id"),
                                    {{s("c"), company}, {s("id"), ctx.integer(s("@StaticID"))}});
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(VouchersUploads_Delete, true,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
                     const Binds b{{s("c"), company}, {s("id"), ctx.integer(s("@VoucherUpload_id"))}};
                     const QString own = s(" WHERE u.VoucherUpload_id = :id AND EXISTS (SELECT 1") + QString::fromLatin1(kDocumentSource)
                         + s(" AND v.Voucher_StaticID = u.VoucherUpload_StaticID)");
                     if (ctx.scalar(s("SELECT COUNT(*) FROM VouchersUploads u") + own, b).toLongLong() == 0)
                         return ctx.refuse(0);
                     ctx.exec(s("DELETE FROM VouchersUploads WHERE VoucherUpload_id = :id"), {{s("id"), ctx.integer(s("@VoucherUpload_id"))}});
                     return 1;
                 });
