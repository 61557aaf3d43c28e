// Rules attached to document codes: deleting a code link and a code-to-category VAT link,
// and the EDI export of one document laid out by the rows of its EDI type.
#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"
#include "reference/procedures/links/EdiFields.h"

#include <QSqlQuery>

using namespace kovira;

namespace {

// The literals in this file include Greek text, so the bytes are decoded as UTF-8 rather than as
// Latin-1.
QString s(const char *text) { return QString::fromUtf8(text); }

// The document code belongs to the company.
bool codeOfCompany(ProcContext &ctx, qint64 code, qint64 company)
{
    // A user without a company comes through as 0 and is turned away before the query runs, so a
    // code row stored with company 0 could not match by accident.
    return company != 0
           && ctx.scalar(s("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_id = :v AND vouchercode_company_id = :c"),
                         {{s("v"), code}, {s("c"), company}})
                      .toInt()
                  == 1;
}

} // namespace

// 1 deleted; 0 no such link, or a code outside the user's company.
KOVIRA_PROCEDURE(Delete_VoucherCodeConnection, true,
                 (QList<ParamSpec>{required(s("@User_id"), QMetaType::Int), required(s("@VoucherCode_id"), QMetaType::Int),
                                   required(s("@VoucherCode_type"), QMetaType::Int), required(s("@VoucherCode_idConnected"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
                     // This check has to come before the delete: the DELETE below filters on the
                     // code's id and not on its company, so nothing later would stop a user from
                     // removing another company's link.
                     if (!codeOfCompany(ctx, ctx.integer(s("@VoucherCode_id")), company))
                         return ctx.refuse(0);
                     // All three keys must match, so the same pair of codes linked under another
                     // type keeps that link.
                     QSqlQuery &q = ctx.exec(s("DELETE FROM VouchersCodesConnect WHERE VoucherCodeConnect_VoucherCode_id = :v"
                                               " AND VoucherCodeConnect_Type = :t AND VoucherCodeConnect_VoucherCode_idConnected = :o"),
                                             {{s("v"), ctx.integer(s("@VoucherCode_id"))},
                                              {s("t"), ctx.integer(s("@VoucherCode_type"))},
                                              {s("o"), ctx.integer(s("@VoucherCode_idConnected"))}});
                     // The affected row count is folded to 1 or 0, so a repeated call for the same
                     // link answers 0 instead of failing.
                     return q.numRowsAffected() > 0 ? 1 : 0;
                 });

// 1 deleted (every row of the code and category); 0 none, or a code outside the company.
KOVIRA_PROCEDURE(Delete_VoucherCodesConnectionProductCategories, true,
                 (QList<ParamSpec>{required(s("@User_id"), QMetaType::Int), required(s("@VoucherCode_id"), QMetaType::Int),
                                   required(s("@VoucherCode_ProductCategory_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
                     // As with the code link above, the DELETE knows only the code and the
                     // category, so the company rule rests on this test alone.
                     if (!codeOfCompany(ctx, ctx.integer(s("@VoucherCode_id")), company))
                         return ctx.refuse(0);
                     QSqlQuery &q = ctx.exec(s("DELETE FROM VouchersCodesConnectProductCategories"
                                               " WHERE VoucherCodesConnectProductCategories_VoucherCode_id = :v"
                                               " AND VoucherCodesConnectProductCategories_ProductCategory_id = :p"),
                                             {{s("v"), ctx.integer(s("@VoucherCode_id"))},
                                              {s("p"), ctx.integer(s("@VoucherCode_ProductCategory_id"))}});
                     // Several rows for the same code and category go in one statement and still
                     // answer 1, not their count.
                     return q.numRowsAffected() > 0 ? 1 : 0;
                 });

// One row per document line (one row with empty line fields for a document without lines):
// "#FILENAME#", "Secret_VoucherCode_shortcut", "Secret_Voucher_number", then the type's
// layout rows in their order, each under its EDIVoucher_SelectAs name, as text.
// Returns 1; 0 with no rows for a document outside the user's company; a layout row that
// names no known field fails (nothing is exported from a broken layout).
KOVIRA_PROCEDURE(VoucherGet4EDI, false,
                 (QList<ParamSpec>{required(s("@User_id"), QMetaType::Int), required(s("@Voucher_ID"), QMetaType::Int),
                                   required(s("@EDIVoucherType_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
                     const qint64 voucher = ctx.integer(s("@Voucher_ID"));
                     // The export query further down selects by Voucher_id alone, so this is the
                     // one place that ties the document to the user's company. It must stay ahead
                     // of any read of the document.
                     if (company == 0
                         || ctx.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                                       {{s("v"), voucher}, {s("c"), company}})
                                    .toInt()
                                != 1)
                         return ctx.refuse(0);

                     // One output column: the fixed field that supplies the value and the heading
                     // it is exported under. The field pointer is not owned here; it refers to the
                     // entry that ediField returned.
                     struct Column {
                         const edi::EdiField *field;
                         QString name;
                     };
                     QList<Column> layout;
                     // EDIVoucher_id settles ties between rows with the same EDIVoucher_Order, so
                     // the column order is the same on each export.
                     const ResultSet rows = ctx.select(s("SELECT EDIVoucher_Select, EDIVoucher_SelectAs FROM EDIVouchers"
                                                         " WHERE EDIVoucher_EDIVoucherType_id = :t ORDER BY EDIVoucher_Order, EDIVoucher_id"),
                                                       {{s("t"), ctx.integer(s("@EDIVoucherType_id"))}});
                     for (const QVariantList &r : rows.rows) {
                         const QString key = r.at(0).toString();
                         const edi::EdiField *f = edi::ediField(key);
                         // The whole layout is checked before the document is queried. The lines
                         // after this one dereference f, so they depend on ctx.fail leaving the
                         // handler and not returning here.
                         if (!f)
                             ctx.fail(s("Άγνωστο πεδίο EDI: ") + key);
                         // A layout row with a blank or all-space heading is exported under the
                         // field's own key.
                         const QString as = r.at(1).toString().trimmed();
                         layout.append({f, as.isEmpty() ? f->key : as});
                     }

                     // Each field's fixed expression is selected once, under its key.
                     QStringList select{s("vc.vouchercode_shortcut AS secret_shortcut"), s("v.voucher_number AS secret_number")};
                     // Keys already in the select list. A layout that names the same field twice,
                     // say under two headings, gets one SQL column here but still two output
                     // columns below.
                     QStringList selected;
                     // Fields with an empty sql are computed and have no column to read, so they
                     // are left out of the query and handled when the line is written.
                     for (const Column &c : std::as_const(layout))
                         if (!c.field->sql.isEmpty() && !selected.contains(c.field->key)) {
                             selected << c.field->key;
                             // The alias is the field's fixed key and not the heading from the
                             // layout row. The heading is free text and goes only into the
                             // result's column names, never into the SQL.
                             select << c.field->sql + s(" AS ") + c.field->key;
                         }
                     // The joins all start from the document and are LEFT joins, so missing lines,
                     // customer or product give nulls instead of dropping the row. Ordering by
                     // VoucherDetail_id matters beyond appearance: the row's position in this
                     // result becomes its line number.
                     const ResultSet data = ctx.select(
                         s("SELECT ") + select.join(s(", "))
                             + s(" FROM Vouchers v"
                                 " LEFT JOIN VouchersDetails d ON d.voucherdetail_voucher_id = v.Voucher_id"
                                 " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                 " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                 " LEFT JOIN Companies cm ON cm.company_id = v.Voucher_Company_ID"
                                 " LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                                 " WHERE v.Voucher_id = :v ORDER BY d.VoucherDetail_id"),
                         {{s("v"), voucher}});

                     ResultSet out;
                     out.columns = {s("#FILENAME#"), s("Secret_VoucherCode_shortcut"), s("Secret_Voucher_number")};
                     // Headings are added in the same layout order as the values below; the two
                     // loops must stay alike or values would end up under the wrong names.
                     for (const Column &c : std::as_const(layout))
                         out.columns << c.name;
                     for (int i = 0; i < data.rowCount(); ++i) {
                         // Positions 0 and 1 are the shortcut and the number, because the select
                         // list starts with those two before any layout field is added.
                         const QVariantList &r = data.rows.at(i);
                         const QString shortcut = r.at(0).toString();
                         // A document without a number gives an empty text here; converting the
                         // null straight to an integer would print 0. The file name is the same on
                         // each row, as it depends only on the document.
                         QVariantList line{edi::ediFileName(shortcut, r.at(1)), shortcut,
                                           r.at(1).isNull() ? QString() : QString::number(r.at(1).toLongLong())};
                         for (const Column &c : std::as_const(layout)) {
                             // Values are fetched by key and not by position, since repeated and
                             // computed fields make the select list differ from the layout. For
                             // layout fields A, computed, A the query has one layout column while
                             // the line gets three values. A computed field passes an empty
                             // QVariant.
                             const QVariant v = c.field->sql.isEmpty() ? QVariant() : data.value(i, c.field->key);
                             // i counts from 0 and line numbers from 1, so the first row is passed
                             // as 1.
                             line << edi::ediValue(*c.field, v, i + 1);
                         }
                         out.rows << line;
                     }
                     ctx.returnRows(out);
                     return 1;
                 });

// One EDI layout row (the layouts are shared by the companies). 1 deleted, 0 none or an
// unknown user.
KOVIRA_PROCEDURE(Delete_EDIVoucher, true,
                 (QList<ParamSpec>{required(s("@User_id"), QMetaType::Int), required(s("@EDIVoucher_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     // The layouts have no company of their own to compare with, so the only
                     // condition is that the user resolves to some company.
                     if (reference::userCompany(ctx, ctx.integer(s("@User_id"))) == 0)
                         return ctx.refuse(0);
                     QSqlQuery &q = ctx.exec(s("DELETE FROM EDIVouchers WHERE EDIVoucher_id = :id"), {{s("id"), ctx.integer(s("@EDIVoucher_id"))}});
                     // Deleting a row that is already gone affects no rows and answers 0.
                     return q.numRowsAffected() > 0 ? 1 : 0;
                 });
