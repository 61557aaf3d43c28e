/*
 * Builds the text lines that hand party movements and party cards over to general-ledger software.
 * Each of the three procedures reads its layout from GLExportLayouts, then gathers its rows as
 * maps from field name to value, and layoutLine joins the fields of a row into one line. The names
 * tie these steps together: the keys put into a row, the list in layoutFieldNames and the names
 * stored in the layout table have to agree exactly, case included. The two movement exports share
 * one query and differ in the source of GLCode and in the columns they return.
 */
#include "finance/procedures/LedgerLink.h"

#include "core/types/Money.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"

#include <QSqlQuery>

using namespace kovira;

namespace kovira::finance {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

QString fullName(const QVariant &last, const QVariant &first)
{
    return (last.toString().trimmed() + u' ' + first.toString().trimmed()).trimmed();
}

// The movements of one party side in the company's period and storage, oldest first.
QList<QVariantMap> movements(ProcContext &ctx, bool booksOfRevenue)
{
    // A missing or invalid date opens that end of the period, to 1900-01-01 here and to 2222-01-01
    // below, so the query can compare with two dates in every case.
    const QDate d1 = ctx.isNull(s("@StartDate")) || !ctx.date(s("@StartDate")).isValid() ? QDate(1900, 1, 1) : ctx.date(s("@StartDate"));
    const QDate d2 = ctx.isNull(s("@EndDate")) || !ctx.date(s("@EndDate")).isValid() ? QDate(2222, 1, 1) : ctx.date(s("@EndDate"));
    const qint64 storage = ctx.isNull(s("@Storage_id")) ? 0 : ctx.integer(s("@Storage_id"));
    // Transactions, Vouchers and VouchersCodes are left joins, so a movement without one of them
    // still appears, with empty code fields. Storage 0 turns the storage test off, and a @Type
    // other than 2 is read as 1. The id breaks ties within a date, which keeps the row numbering
    // repeatable.
    QSqlQuery &q = ctx.exec(
        s("SELECT ct.CustomerTransaction_id, ct.CustomerTransaction_Date, ct.CustomerTransaction_VoucherNumber, c.Customer_GLcode,"
          " t.transaction_accCode, c.Customer_Lastname, c.Customer_Firstname, ct.CustomerTransaction_XrewshValue,"
          " ct.CustomerTransaction_PistwshValue, ct.CustomerTransaction_NetValue, vc.vouchercode_accCode, c.Customer_AFM"
          " FROM CustomersTransactions ct JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
          " LEFT JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
          " LEFT JOIN Vouchers v ON v.Voucher_id = ct.CustomerTransaction_Voucher_ID"
          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
          " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_CustomerType = :pt"
          " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date <= :d2"
          " AND (:st = 0 OR ct.CustomerTransaction_ShopStorage_id = :st2)"
          " ORDER BY ct.CustomerTransaction_Date, ct.CustomerTransaction_id"),
        {{s("co"), ctx.integer(s("@Company_ID"))},
         {s("pt"), ctx.integer(s("@Type")) == 2 ? 2 : 1},
         {s("d1"), d1},
         {s("d2"), d2},
         {s("st"), storage},
         {s("st2"), storage}});
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap r;
        r[s("CustomerTransaction_id")] = q.value(0);
        r[s("date")] = q.value(1).toDate();
        r[s("VoucherNumber")] = q.value(2).toString();
        r[s("Customer_GLCode")] = q.value(3).toString();
        // The revenue-and-expense export takes the account from the voucher code; the other one
        // takes the party's own ledger code, so there GLCode equals Customer_GLCode.
        r[s("GLCode")] = booksOfRevenue ? q.value(10).toString() : q.value(3).toString();
        r[s("Transaction_accCode")] = q.value(4).toString();
        r[s("Name")] = fullName(q.value(5), q.value(6));
        // Amounts stay Money and dates stay QDate inside the variant, because layoutLine chooses
        // the formatting by the stored type.
        r[s("Xrewsh")] = QVariant::fromValue(Money::fromVariant(q.value(7)));
        r[s("Pistwsh")] = QVariant::fromValue(Money::fromVariant(q.value(8)));
        r[s("CustomerTransaction_NetValue")] = QVariant::fromValue(Money::fromVariant(q.value(9)));
        r[s("AFM")] = q.value(11).toString();
        rows.append(r);
    }
    return rows;
}

// Numbers the rows from 1 under the key given in counter and adds the finished line as the last
// value, in step with the Line heading appended to the columns.
ResultSet withLines(const QStringList &columns, QList<QVariantMap> rows, const QList<LayoutField> &layout, const QString &counter)
{
    ResultSet out;
    out.columns = columns;
    out.columns << s("Line");
    int n = 0;
    for (QVariantMap &r : rows) {
        // The number goes in before layoutLine runs, since a layout may name the counter as a
        // field.
        r[counter] = ++n;
        QVariantList values;
        for (const QString &c : columns)
            values << r.value(c);
        // The layout sees the whole row and not just the returned columns: GLExport can print AFM
        // without returning it.
        values << layoutLine(layout, r);
        out.rows.append(values);
    }
    return out;
}

} // namespace

QStringList layoutFieldNames(const QString &file)
{
    if (file == s("GLExportCustomers"))
        return {s("Customer_GLCode"), s("Customer_Code"), s("Name"), s("AFM"), s("City")};
    if (file == s("GLExportEsodaEksoda"))
        return {s("Row_Counter"), s("date"), s("VoucherNumber"), s("GLCode"), s("Customer_GLCode"), s("Transaction_accCode"),
                s("Name"), s("AFM"), s("CustomerTransaction_NetValue")};
    // A file name that matches neither test gets the field list of GLExport.
    return {s("counter"), s("date"), s("VoucherNumber"), s("GLCode"), s("Transaction_accCode"), s("Name"), s("AFM"), s("Xrewsh"), s("Pistwsh")};
}

QList<LayoutField> readLayout(Database &db, const QString &file, int software)
{
    const QStringList known = layoutFieldNames(file);
    auto read = [&](int sw) {
        QList<LayoutField> fields;
        QSqlQuery &q = db.exec(s("SELECT GLExportLayout_Field, GLExportLayout_Width, GLExportLayout_Align, GLExportLayout_Pad,"
                                 " GLExportLayout_Format, GLExportLayout_Separator FROM GLExportLayouts"
                                 " WHERE GLExportLayout_File = :f AND GLExportLayout_Software = :sw ORDER BY GLExportLayout_Position"),
                               {{s("f"), file}, {s("sw"), sw}});
        while (q.next()) {
            LayoutField f;
            f.field = q.value(0).toString().trimmed();
            // A negative width becomes 0, which layoutLine takes as no fixed width. Below, an
            // alignment other than R counts as L, and only the first character of the pad is used.
            f.width = qMax(0, q.value(1).toInt());
            f.align = q.value(2).toString().trimmed().toUpper() == s("R") ? u'R' : u'L';
            const QString pad = q.value(3).toString();
            f.pad = pad.isEmpty() ? u' ' : pad.at(0);
            f.format = q.value(4).toString();
            f.separator = q.value(5).toString();
            fields.append(f);
        }
        return fields;
    };
    QList<LayoutField> layout = read(software);
    // The fallback replaces the layout as a whole and does not fill in single fields. With no rows
    // under 0 either, the layout stays empty and each line comes out as empty text.
    if (layout.isEmpty() && software != 0)
        layout = read(0);
    // Checked once on reading, because layoutLine would silently turn an unknown name into a blank
    // field.
    for (const LayoutField &f : std::as_const(layout))
        if (!known.contains(f.field))
            throw DbError(DbError::Kind::Procedure, s("Η διάταξη του αρχείου %1 ζητά το άγνωστο πεδίο «%2».").arg(file, f.field));
    return layout;
}

QString layoutLine(const QList<LayoutField> &layout, const QVariantMap &row)
{
    QString line;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const LayoutField &f = layout.at(i);
        const QVariant v = row.value(f.field);
        QString text;
        // An invalid date gives empty text, which is still padded to the field's width so that the
        // fields after it keep their place.
        if (v.metaType() == QMetaType::fromType<QDate>())
            text = v.toDate().isValid() ? v.toDate().toString(f.format.isEmpty() ? s("dd/MM/yyyy") : f.format) : QString();
        else if (v.metaType() == QMetaType::fromType<Money>()) {
            // With a comma as the format, an amount of 12.5 becomes 12,50; with another format it
            // keeps the point.
            text = v.value<Money>().toString(2);
            if (f.format == s(","))
                text.replace(u'.', u',');
        } else
            text = v.toString();
        // Line ends inside a value would split the line.
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        // With width 8, alignment R and pad 0, the text 12.50 becomes 00012.50; with width 4, the
        // text Athens is cut to Athe. Width 0 leaves the length free, so only the separator marks
        // the end of the field.
        if (f.width > 0) {
            if (text.size() > f.width)
                text.truncate(f.width);
            else if (f.align == u'R')
                text = text.rightJustified(f.width, f.pad);
            else
                text = text.leftJustified(f.width, f.pad);
        }
        line += text;
        // The separator stands between fields, so the one stored with the last field is not
        // written.
        if (i + 1 < layout.size())
            line += f.separator;
    }
    return line;
}

} // namespace kovira::finance

using namespace kovira::finance;

KOVIRA_DEFINE_PROCEDURE(GLExport, false, [](ProcContext &ctx) {
    const QList<LayoutField> layout = readLayout(ctx.db(), s("GLExport"), int(ctx.integer(s("@GLSoftware"))));
    ctx.returnRows(withLines({s("counter"), s("date"), s("VoucherNumber"), s("GLCode"), s("Transaction_accCode"), s("Name"), s("Xrewsh"), s("Pistwsh")},
                             movements(ctx, false), layout, s("counter")));
    return 1;
});

// Reads the layout of software 0, as this procedure has no software parameter.
// CustomerTransaction_id is returned to the caller but is not a name the layout may use.
KOVIRA_DEFINE_PROCEDURE(GLExportEsodaEksoda, false, [](ProcContext &ctx) {
    const QList<LayoutField> layout = readLayout(ctx.db(), s("GLExportEsodaEksoda"), 0);
    ctx.returnRows(withLines({s("Row_Counter"), s("CustomerTransaction_id"), s("GLCode"), s("Customer_GLCode"), s("Transaction_accCode"), s("Name"),
                              s("VoucherNumber"), s("date"), s("CustomerTransaction_NetValue")},
                             movements(ctx, true), layout, s("Row_Counter")));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(GLExportCustomers, false, [](ProcContext &ctx) {
    const QList<LayoutField> layout = readLayout(ctx.db(), s("GLExportCustomers"), 0);
    QSqlQuery &q = ctx.exec(s("SELECT Customer_GLcode, Customer_Code, Customer_Lastname, Customer_Firstname, Customer_AFM, Customer_City"
                              " FROM Customers WHERE Customer_Company_ID = :co AND Customer_CustomerType = :t ORDER BY Customer_Code, Customer_id"),
                            {{s("co"), ctx.integer(s("@Company_ID"))}, {s("t"), ctx.integer(s("@CustomerType")) == 2 ? 2 : 1}});
    ResultSet out;
    // The single column LINE is returned; the other fields are just input for the layout.
    out.columns = {s("LINE")};
    while (q.next()) {
        const QVariantMap r{{s("Customer_GLCode"), q.value(0).toString()},
                            {s("Customer_Code"), q.value(1).toString()},
                            {s("Name"), fullName(q.value(2), q.value(3))},
                            {s("AFM"), q.value(4).toString()},
                            {s("City"), q.value(5).toString()}};
        out.rows.append({layoutLine(layout, r)});
    }
    ctx.returnRows(out);
    return 1;
});
