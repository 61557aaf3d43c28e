/*
 * Turns a stored print template and the rows of a document into plain fixed-width lines for a
 * character printer. renderVoucher finds the document's template, loadTemplate reads its text
 * blocks and fields, and render lays out the pages, using fillLine for a template line and
 * fieldText for a field code inside it. One line counter, restarted at the top of a page, decides
 * where blocks begin and end, while the running total goes on from page to page. raw is a separate
 * last step that the caller takes to get bytes for the printer.
 */
#include "reference/model/printing/PrintTemplate.h"

#include "database/Database.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kovira::printing {

// A function-local static is built on the first call and lives to the end of the program, so the
// returned reference stays valid. alignsLeft compares a field's stored alignment with this text
// exactly, so changing a letter here would turn left-aligned fields to the right.
const QString &alignLeftText()
{
    static const QString s = QStringLiteral("Αριστερή");
    return s;
}
const QString &alignRightText()
{
    static const QString s = QStringLiteral("Δεξιά");
    return s;
}
// The leading blanks belong to the label: they indent it and count towards CarriedLineWidth in
// carriedLine, which shortens the gap before the amount.
const QString &carriedFromText()
{
    static const QString s = QStringLiteral("          ΑΠΟ ΜΕΤΑΦΟΡΑ");
    return s;
}
const QString &carriedToText()
{
    static const QString s = QStringLiteral("          ΠΡΟΣ ΜΕΤΑΦΟΡΑ");
    return s;
}

// Scans in list order and compares case-sensitively, so with a duplicate code the first field
// wins. The pointer goes into fields and is valid only until that list changes.
const TemplateField *PrintTemplate::field(QStringView code) const
{
    for (const TemplateField &f : fields)
        if (f.code == code)
            return &f;
    return nullptr;
}

QStringList blockLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    // The pair is replaced before the lone carriage return; the other way round, "\r\n" would
    // become two breaks and add a blank print line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    // split gives an empty last piece after a final break, so "a\r\nb\r" becomes "a", "b", "" and
    // loses the last one. A text of one break alone still yields one blank line.
    if (t.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

QString formatNumber(const QVariant &value, bool decimals)
{
    bool ok = false;
    Money m = value.isNull() ? Money() : Money::fromVariant(value, &ok);
    // A null value skips fromVariant and leaves ok false, so null and unreadable values both end
    // here as zero.
    if (!ok)
        m = Money();
    const int places = decimals ? 2 : 0;
    QString plain = m.round(places).toString(places); // "-1234.50"
    const bool negative = plain.startsWith(u'-');
    // The sign comes off before grouping, or it would be counted as a digit and "-123" would get a
    // point right after the minus.
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    // Works from the right so that earlier insertions do not shift the later positions: "1234567"
    // gets a point at 4, then at 1, and becomes "1.234.567". The loop stops at 0, so "123" gets no
    // leading point.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    QString out = whole;
    if (decimals)
        out += u',' + fraction.leftJustified(2, u'0');
    // A negative amount that rounds to zero prints as zero.
    if (negative && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(u'-');
    return out;
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    auto dateTimeText = [](const QDateTime &dt) {
        // Midnight stands for a date without a time, so a real time of 00:00:00 is also printed as
        // a date alone.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    };
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QString: {
        // Engines that keep dates as text (ISO) print them as the typed ones.
        static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?)?$"));
        const QString s = value.toString();
        const QRegularExpressionMatch m = iso.match(s);
        if (m.hasMatch()) {
            // The pattern checks only the digits' layout. A text such as "2024-13-40" matches but
            // gives an invalid date, and then falls through to be printed unchanged.
            const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
            const QTime t = m.captured(2).isEmpty() ? QTime(0, 0) : QTime::fromString(m.captured(2), Qt::ISODate);
            if (d.isValid() && t.isValid())
                return dateTimeText(QDateTime(d, t));
        }
        return s;
    }
    default:
        // Money is a type registered at run time, so its id cannot be a case label and is compared
        // here instead.
        if (value.userType() == qMetaTypeId<Money>())
            return value.value<Money>().toString(2);
        return value.toString();
    }
}

// Number formatting applies in the detail and footer blocks; in the header a number field goes
// through valueText and is cut to its length like a text. A negative length counts as zero.
QString fieldText(const TemplateField &field, const QVariant &value, Block block)
{
    const int width = qMax(0, field.length);
    QString text;
    if (field.isNumber && block != Block::Header) {
        text = formatNumber(value, field.decimals);
        if (text.size() > width)
            return QString(width, OverflowMarker);
    } else {
        text = valueText(value).left(width);
    }
    return field.alignsLeft() ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
}

QString fillLine(const PrintTemplate &tpl, QStringView line, const ResultSet &data, int row, Block block)
{
    QString out;
    // A template character is copied only when its column (from 1) is not less than the
    // output built so far: a field's value takes the place of the characters under it.
    auto copy = [&out](qsizetype index, QChar c) {
        // With a five-character value from "@A" at column 1, the template characters in columns 2
        // to 4 are dropped and the one in column 5 is copied again. Nothing is padded here, so a
        // value shorter than its code lets the text after it move left.
        if (index + 1 >= out.size())
            out += c;
    };
    qsizetype i = 0;
    while (i < line.size()) {
        if (line.at(i) != u'@') {
            copy(i, line.at(i));
            ++i;
            continue;
        }
        // The code runs up to the next blank or the end of the line, so punctuation directly after
        // a code is taken as part of it. end is at least i + 1, which keeps the outer loop moving
        // even for a lone '@'.
        qsizetype end = i + 1;
        while (end < line.size() && line.at(end) != u' ')
            ++end;
        const QStringView code = line.mid(i + 1, end - i - 1);
        if (const TemplateField *f = tpl.field(code)) {
            // A row outside the data gives a null value: texts print as blanks, while numbers in
            // details and footer print as zero.
            const QVariant v = row >= 0 && row < data.rowCount() ? data.value(row, f->fieldName) : QVariant();
            out += fieldText(*f, v, block);
        } else {
            // An unknown code is printed without its '@', as ordinary template text.
            for (qsizetype k = i + 1; k < end; ++k)
                copy(k, line.at(k));
        }
        i = end;
    }
    return out;
}

QString carriedLine(const QString &label, const Money &total)
{
    const QString amount = formatNumber(total.toVariant(), true);
    // With a label of 20 characters and the amount "1.234,50" the gap is 61 - 20 - 8 = 33 blanks.
    // A negative gap becomes zero, and the line then runs past the width.
    const qsizetype gap = CarriedLineWidth - label.size() - amount.size();
    return label + QString(qMax<qsizetype>(0, gap), u' ') + amount;
}

QStringList render(const PrintTemplate &tpl, const ResultSet &data)
{
    const QStringList header = blockLines(tpl.header);
    const QStringList details = blockLines(tpl.details);
    const QStringList footer = blockLines(tpl.footer);
    // Only the first line of the details block is used; it is filled once for a document row.
    const QString detailLine = details.isEmpty() ? QString() : details.first();
    const int finalPrice = data.column(QStringLiteral("VoucherDetail_FinalPrice"));
    const int rows = data.rowCount();

    QStringList out;
    int lineNo = 1; // the number of the next line on the page
    auto write = [&](const QString &s) {
        out << s;
        ++lineNo;
    };
    auto padTo = [&](int limit) {
        while (lineNo < limit)
            write(QString());
    };
    auto writeFooter = [&] {
        for (const QString &l : footer)
            write(fillLine(tpl, l, data, rows - 1, Block::Footer));
        padTo(tpl.headerRows + tpl.detailsRows + tpl.footerRows);
    };

    Money total;
    int next = 0;
    for (;;) {
        lineNo = 1;
        // The header shows the first row of its own page. Without rows this is -1, which fillLine
        // treats as null values.
        const int headerRow = next < rows ? next : rows - 1;
        for (const QString &l : header)
            write(fillLine(tpl, l, data, headerRow, Block::Header));
        padTo(tpl.headerRows);
        // The total is still zero on the first page, so the line appears from the second page on,
        // and only for a positive total.
        if (total.isPositive())
            write(carriedLine(carriedFromText(), total));
        // At least one document line per page, so a header taller than its page still ends.
        bool full = false;
        while (next < rows) {
            if (finalPrice >= 0)
                total += Money::fromVariant(data.rows.at(next).at(finalPrice));
            write(fillLine(tpl, detailLine, data, next, Block::Details));
            ++next;
            if (lineNo >= tpl.headerRows + tpl.detailsRows - 4) {
                full = true;
                break;
            }
        }
        if (!full) {
            padTo(tpl.headerRows + tpl.detailsRows);
            writeFooter();
            break;
        }
        // When the last row also fills the page, the document ends with the footer instead of
        // opening another page that has no rows.
        if (next >= rows) {
            writeFooter();
            break;
        }
        write(carriedLine(carriedToText(), total));
        padTo(tpl.headerRows + tpl.detailsRows);
        // Blank lines take the footer's place on a page that continues, so the next header starts
        // at the same height as on a page padded to its full length.
        for (int k = 0; k < tpl.footerRows; ++k)
            write(QString());
    }
    return out;
}

QByteArray raw(const QStringList &lines, Codepage codepage)
{
    QByteArray bytes;
    for (const QString &l : lines) {
        bytes += TextCodec::encode(l, codepage);
        bytes += "\r\n";
    }
    return bytes;
}

PrintTemplate loadTemplate(Database &db, qint64 templateId)
{
    PrintTemplate t;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Template_ID, Template_Title, Template_Description, Template_Header, Template_Details,"
                                          " Template_Footer, Template_HeaderRows, Template_DetailsRows, Template_FooterRows"
                                          " FROM Print_Templates WHERE Template_ID = :id"),
                           {{QStringLiteral("id"), templateId}});
    if (!q.next())
        return t;
    // The columns are read by position, so their order must follow the SELECT. They are copied out
    // before db.exec is called again for the fields.
    t.id = q.value(0).toLongLong();
    t.title = q.value(1).toString();
    t.description = q.value(2).toString();
    t.header = q.value(3).toString();
    t.details = q.value(4).toString();
    t.footer = q.value(5).toString();
    t.headerRows = q.value(6).toInt();
    t.detailsRows = q.value(7).toInt();
    t.footerRows = q.value(8).toInt();
    q.finish();
    QSqlQuery &f = db.exec(QStringLiteral("SELECT TemplateDetail_FieldCode, TemplateDetail_FieldName, TemplateDetail_Description,"
                                          " TemplateDetail_Alignment, TemplateDetail_Length, TemplateDetail_isNumber, TemplateDetail_Decimals"
                                          " FROM Print_Templates_Details WHERE TemplateDetail_Template_ID = :id ORDER BY TemplateDetail_ID"),
                           {{QStringLiteral("id"), templateId}});
    // The values follow the member order of TemplateField, because the braces fill it by position.
    // Rows come by TemplateDetail_ID, so field() finds the oldest id first when a code is
    // repeated.
    while (f.next())
        t.fields.append({f.value(0).toString(), f.value(1).toString(), f.value(2).toString(), f.value(3).toString(), f.value(4).toInt(),
                         f.value(5).toInt() != 0, f.value(6).toInt() != 0});
    f.finish();
    return t;
}

QStringList renderVoucher(Database &db, qint64 userId, qint64 voucherId)
{
    // The join on the user's company makes another company's document give no row, which is an
    // invalid value; a code without a template gives a null one.
    const QVariant templateId = db.scalar(QStringLiteral("SELECT vc.vouchercode_Template_id FROM Vouchers v"
                                                         " JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                                         " JOIN Security_Users u ON u.Security_User_Company_ID = v.Voucher_Company_ID"
                                                         " WHERE v.Voucher_id = :v AND u.Security_User_id = :u"),
                                          {{QStringLiteral("v"), voucherId}, {QStringLiteral("u"), userId}});
    if (!templateId.isValid() || templateId.isNull())
        return {};
    const PrintTemplate tpl = loadTemplate(db, templateId.toLongLong());
    // The code may name a template that no longer has a row; loadTemplate then leaves the id at 0.
    if (tpl.id == 0)
        return {};
    const ProcResult r = db.call(QStringLiteral("VoucherGet4Print"), {{QStringLiteral("@User_id"), userId}, {QStringLiteral("@Voucher_ID"), voucherId}});
    return render(tpl, r.resultSets.value(0));
}

} // namespace kovira::printing
