// The two exchanges with fiscal hardware that the database serves: the signature a
// signing device returned, and the command text of a cash register with tax memory.
#include "documents/procedures/print/FiscalProcedures.h"

#include "core/procedures/SessionProcedures.h"
#include "core/types/Money.h"
#include "core/types/TextCodec.h"

namespace kovira::print {

// Rounds to two decimals and prints them even when they are zero, so 2.5 becomes "2.50". The
// register formats below print their amounts and quantities through it, except for the rows of
// superCash.
QString registerNumber(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("0.00") : Money::fromVariant(value).round(2).toString(2);
}

// Windows-1253 uses one byte per character, so a cut at a byte count never splits a letter, and
// after decoding, the padding, which counts characters, also comes out right in bytes. With width
// 7 and left false, "12.00" gets two leading spaces.
QString registerField(const QString &text, int width, bool left)
{
    // The register counts bytes: the text as the file will carry it.
    QByteArray bytes = TextCodec::encode(text, Codepage::Windows1253);
    if (bytes.size() > width)
        bytes.truncate(width);
    const QString cut = TextCodec::decode(bytes, Codepage::Windows1253);
    return left ? cut.leftJustified(width, u' ') : cut.rightJustified(width, u' ');
}

namespace {

QString t(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
// Formats 1 and 2 separate their fields with commas.
QString noCommas(const QVariant &v) { return t(v).replace(u',', u'.'); }

const QString CRLF = QStringLiteral("\r\n");

// Fields stay variants so that a null from the outer joins survives to the formatter, which
// decides what it prints as. Their order must match the SELECT in voucherLines, because rows are
// filled by position.
struct Line {
    QVariant code, description, quantity, price, finalPrice, vat, discount, adhmeId, categoryId, categoryTitle;
};

QList<Line> voucherLines(ProcContext &ctx, qint64 voucherId)
{
    // The left joins keep a line whose product, category or VAT state is absent; an inner join
    // would drop it from the receipt. Ordering by the detail id makes the output repeatable.
    QSqlQuery &q = ctx.exec(QStringLiteral("SELECT d.voucherdetail_productcode, d.voucherdetail_productdescription, d.voucherdetail_quantity,"
                                           " d.voucherdetail_productprice, d.voucherdetail_finalPrice, d.voucherdetail_vatstate_percentage,"
                                           " d.voucherdetail_discountvalue, vs.vatstate_ADHMEid, p.product_productcategory_id, pc.productcategory_title"
                                           " FROM VouchersDetails d LEFT JOIN Vatstates vs ON vs.vatstate_id = d.voucherdetail_vatstate_id"
                                           " LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                                           " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                           " WHERE d.voucherdetail_voucher_id = :v ORDER BY d.VoucherDetail_id"),
                            {{QStringLiteral("v"), voucherId}});
    QList<Line> lines;
    while (q.next())
        lines.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), q.value(8), q.value(9)});
    q.finish();
    return lines;
}

// Builds the receipt as tagged commands between an opening and a closing tag. A line for "Milk",
// code 101, quantity 2, price 1.5, final price 3 and VAT 24 becomes "<%SALE ITEM,
// Milk,101,2.00,1.50,3.00,24.00,>".
QString casio(const QList<Line> &lines, int type, const QVariant &total, const QString &payment)
{
    QString out = QStringLiteral("<%OPEN RECEIPT>") + CRLF;
    // Other types leave the items out but still get the payment and closing commands.
    if (type == 1)
        for (const Line &l : lines)
            out += CRLF + QStringLiteral("<%SALE ITEM, ") + noCommas(l.description) + u',' + noCommas(l.code) + u',' + registerNumber(l.quantity)
                + u',' + registerNumber(l.price) + u',' + registerNumber(l.finalPrice) + u',' + registerNumber(l.vat) + QStringLiteral(",>");
    // The payment text comes from the document's code record; when it is empty no payment command
    // is written, and the total does not appear.
    if (!payment.isEmpty())
        out += CRLF + QStringLiteral("<%PAYMENT,") + registerNumber(total) + u',' + payment + u'>';
    return out + CRLF + QStringLiteral("<%CLOSE RECEIPT>");
}

// Lays the items out in fixed columns: fields of 12, 25, 7, 9 and 8 with the prefix and separators
// make a 73-character line. Changing one width shifts the columns after it.
QString ics(const QList<Line> &lines, const QVariant &paymentWay)
{
    QString out;
    for (const Line &l : lines)
        out += CRLF + QStringLiteral("\"plu\" ") + registerField(noCommas(l.code), 12, true) + u' ' + registerField(noCommas(l.description), 25, true)
            + QStringLiteral("   ") + registerField(registerNumber(l.quantity), 7, false) + u' ' + registerField(registerNumber(l.price), 9, false) + u' '
            + registerField(registerNumber(l.vat), 8, false);
    // A missing payment way is treated like way 1.
    const bool cash = paymentWay.isNull() || paymentWay.toLongLong() == 1;
    return out + CRLF + (cash ? QStringLiteral("\"to1\" 1") : QStringLiteral("\"to2\" 2"));
}

// Sums the final prices per category id, title and VAT state's register id instead of listing
// items, so ten lines that share all three become one row.
QString superCash(const QList<Line> &lines, const QVariant &codeId)
{
    struct Group {
        QString categoryId, title, adhmeId;
        Money sum;
    };
    QList<Group> groups;
    for (const Line &l : lines) {
        // A null register id is written as 0, so such a line joins the group of its category whose
        // stored id is 0.
        const QString id = t(l.categoryId), title = t(l.categoryTitle), adhme = l.adhmeId.isNull() ? QStringLiteral("0") : t(l.adhmeId);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.categoryId == id && g.title == title && g.adhmeId == adhme; });
        if (it == groups.end())
            groups.append({id, title, adhme, Money::fromVariant(l.finalPrice)});
        else
            it->sum += Money::fromVariant(l.finalPrice);
    }
    // Groups without a category sort first, as -1, then by category id as a number, so 9 precedes
    // 10. The last key is compared as text, where "10" precedes "2".
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        const qint64 x = a.categoryId.isEmpty() ? -1 : a.categoryId.toLongLong(), y = b.categoryId.isEmpty() ? -1 : b.categoryId.toLongLong();
        if (x != y)
            return x < y;
        if (a.title != b.title)
            return a.title < b.title;
        return a.adhmeId < b.adhmeId;
    });
    QString out;
    // Rounding waits until the sum is complete: 1.004 + 1.004 gives 2.008 and prints 2.01, where
    // rounding each line first would print 2.00. The quantity is a constant 1.00, since a row
    // stands for a whole group and item quantities are not added up.
    for (const Group &g : groups)
        out += g.categoryId + u';' + g.title + u';' + g.adhmeId + u';' + g.sum.round(2).toString(2) + u';' + QStringLiteral("1.00") + CRLF;
    // The closing mark depends on the document's code id: 17 gives one, 7 or a null id the other,
    // and a different id adds nothing.
    if (!codeId.isNull() && codeId.toLongLong() == 17)
        out += CRLF + CRLF + QStringLiteral("Ka;");
    else if (codeId.isNull() || codeId.toLongLong() == 7)
        out += CRLF + CRLF + QStringLiteral("Ga;");
    return out;
}

// Writes two lines per item: the sale line carries the category title, cut to 30 characters, and
// the CMT line carries the item's own description. The sale line has an empty field between VAT
// and discount, as in "S|Drinks|2.00|1.50|24.00||0.00".
QString fText(const QList<Line> &lines)
{
    QString out;
    for (const Line &l : lines)
        out += QStringLiteral("S|") + t(l.categoryTitle).left(30) + u'|' + registerNumber(l.quantity) + u'|' + registerNumber(l.price) + u'|'
            + registerNumber(l.vat) + QStringLiteral("||") + registerNumber(l.discount) + CRLF + QStringLiteral("CMT|") + t(l.description) + CRLF;
    return out + QStringLiteral("PAY");
}

} // namespace
} // namespace kovira::print

namespace kovira {
using namespace print;

// Stored in the user's company only (the layer refuses another company's document).
KOVIRA_DEFINE_PROCEDURE(VoucherUpdate_FHM_Code, true,
                 [](ProcContext &ctx) {
                     // Overwrites a code already stored for the document.
                     ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_FHM_Code = :c WHERE Voucher_id = :v"),
                              {{QStringLiteral("c"), ctx.text(QStringLiteral("@FHM_Code"))}, {QStringLiteral("v"), ctx.integer(QStringLiteral("@Voucher_ID"))}});
                     return 1;
                 });

// No length limit: a receipt cut short would be a wrong receipt.
KOVIRA_DEFINE_PROCEDURE(VoucherGet4ADHMEPrint, false,
                 [](ProcContext &ctx) {
                     const qint64 voucherId = ctx.integer(QStringLiteral("@Voucher_ID"));
                     // The register format is looked up with the acting user's id, not taken from
                     // the document, so one document may come out differently for two users.
                     const ProcResult p = ctx.call(QStringLiteral("SelectParameter"),
                                                   {{QStringLiteral("@User_id"), ctx.integer(QStringLiteral("@User_id"))},
                                                    {QStringLiteral("@Parameter_Code"), QStringLiteral("ADHME_Type")}});
                     const QString format = t(p.output(QStringLiteral("@Value1"))).trimmed();
                     QSqlQuery &h = ctx.exec(QStringLiteral("SELECT v.voucher_totalvalue, v.voucher_vouchercode_id, v.voucher_paymentway_id, vc.VoucherCode_AdhmePayment"
                                                            " FROM Vouchers v LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                                            " WHERE v.Voucher_id = :v"),
                                             {{QStringLiteral("v"), voucherId}});
                     // If no header row is found these stay null and the formatters take their
                     // null paths: casio writes no payment, ics counts it as cash, and superCash
                     // ends with "Ga;".
                     QVariant total, codeId, paymentWay, payment;
                     if (h.next()) {
                         total = h.value(0);
                         codeId = h.value(1);
                         paymentWay = h.value(2);
                         payment = h.value(3);
                     }
                     // The header values are copied out before the query is closed and the next
                     // one, for the lines, runs.
                     h.finish();
                     const QList<Line> lines = voucherLines(ctx, voucherId);
                     // A format other than the four leaves this empty, and the caller still gets
                     // its one row, with no text in it.
                     QString text;
                     if (format == QLatin1String("1"))
                         text = casio(lines, int(ctx.integer(QStringLiteral("@Type"))), total, t(payment));
                     else if (format == QLatin1String("2"))
                         text = ics(lines, paymentWay);
                     else if (format == QLatin1String("3"))
                         text = superCash(lines, codeId);
                     else if (format == QLatin1String("4"))
                         text = fText(lines);
                     ResultSet out;
                     out.columns = {QStringLiteral("TxtOutput")};
                     out.rows = {{text}};
                     ctx.returnRows(std::move(out));
                     return 1;
                 });

} // namespace kovira
