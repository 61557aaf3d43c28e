/*
 * Fills a banded report template with table rows, cuts the result into pages and paints those
 * pages to images, printers or PDF. Data arrives as a main table plus named side tables for
 * subreports; layout walks the main rows once and records placed bands in millimetres, and
 * painting later reads that record and resolves texts, totals and pictures for the page and copy
 * at hand. Page counts, painting and printing trigger the layout themselves and reuse it until
 * layout() is called. Placed bands point into the template's band list, so that list must stay
 * unchanged between layout and painting. Page headers and footers are not in the record: layout
 * reserves their room and painting adds them to the page.
 */
#include "reports/model/ReportDocument.h"

#include "reports/model/ReportGraphics.h"

#include "core/types/Money.h"
#include "database/Procedure.h"

#include <QDate>
#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace kovira::report {

namespace {

// Name of the label that takes the copy's title in objectText; it is matched without regard to
// case.
const QString kPaperTitle = QStringLiteral("PaperTitle");
// Name of the object that marks a page as continued. paintBand picks it out by this name and shows
// it on pages other than a copy's last.
const QString kFooterOnlyLastPage = QStringLiteral("VoucherFooterOnlyLastPage");

// Puts a dot before a digit when the count of digits still to come is a multiple of three:
// "1234567" has 7 digits, so dots go in at i = 1 and i = 4, giving "1.234.567". The input must be
// bare digits, since a minus sign would be counted as one; formatValue strips it first.
QString groupDigits(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits.at(i);
    }
    return out;
}

// Reads a date from a real date type or from text, trying the stricter forms first. The result is
// invalid when no form fits, so callers must test isValid().
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    // Cutting to 19 characters drops whatever follows the seconds: "2024-03-05 14:30:00.1234567"
    // is read as 14:30:00.
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        // Last resort: the first ten characters as a plain date, at midnight.
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Rich text is laid out at a fixed 96 dots an inch, whatever the screen, so the preview, the
// printer and the PDF break its lines alike; painting scales it to the device.
constexpr qreal kTextDpi = 96.0;

// Prepares a document for measuring, breaking or painting. The three uses must share this set-up,
// or the lines painted would not be the lines that were measured.
void setUpText(QTextDocument &doc, const QString &text, const QFont &font, qreal widthMm)
{
    // The document layout keeps the pointer to this image, so it has to outlive the documents;
    // being static, it does. A metre holds 1 / 0.0254 inches, hence the division.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(kTextDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kTextDpi / 0.0254));
        return img;
    }();
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDefaultFont(font);
    // Qt's default margin would push the text down and narrow its lines; at zero the first line
    // starts at the object's own top left.
    doc.setDocumentMargin(0);
    if (Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    // Millimetres to layout dots: a 100 mm wide object wraps at 100 / 25.4 * 96, about 378 dots.
    doc.setTextWidth(widthMm / 25.4 * kTextDpi);
}

} // namespace

// Replaces «column» marks in a text with the row's values, copying the stretches between matches
// unchanged. A null value leaves nothing in the mark's place.
QString mergeFields(const QString &text, const ReportTable &table, int row)
{
    // The name excludes < and >, so in HTML a match cannot run across a tag.
    static const QRegularExpression field(QStringLiteral("«([^«»<>]{1,128})»"));
    const bool rich = Qt::mightBeRichText(text);
    QString out;
    qsizetype at = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QVariant v = table.value(row, m.captured(1).trimmed());
        const QString shown = formatValue(v, QString());
        // In rich text a value such as "A < B" must be escaped, or setHtml would read it as
        // markup; in plain text escaping would print the entities.
        out += rich ? shown.toHtmlEscaped() : shown;
        at = m.capturedEnd();
    }
    out += text.mid(at);
    return out;
}

// Turns a value into printed text. The format picks one of four paths: date, time, number (it
// holds a 0 or #), or plain text for the rest. For "#,0.00" and -1234.5 the number path takes
// "-1234.50", sets the sign aside, groups "1234" to "1.234" and joins the decimals with a comma:
// "-1.234,50". A value that does not convert is shown as its own text instead of being dropped.
QString formatValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    // A number format may give a second section for negatives ("#,0.00;-#,0.00"): the first
    // one sets the digits, the minus sign is the engine's own.
    const QString f = format.trimmed().toLower().section(u';', 0, 0);
    if (f == QLatin1String("date") || f == QLatin1String("datetime")) {
        const QDateTime dt = dateTimeOf(value);
        if (!dt.isValid())
            return value.toString();
        return dt.toString(f == QLatin1String("date") ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    // Text already in HH:mm:ss passes unchanged; otherwise the time part of a readable date is
    // used, and failing that the text as it is.
    if (f == QLatin1String("time")) {
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        const QString s = value.toString();
        if (QTime::fromString(s, QStringLiteral("HH:mm:ss")).isValid())
            return s;
        const QDateTime dt = dateTimeOf(value);
        return dt.isValid() ? dt.time().toString(QStringLiteral("HH:mm:ss")) : s;
    }
    const bool numeric = !f.isEmpty() && f != QLatin1String("text") && (f.contains(u'0') || f.contains(u'#'));
    if (!numeric) {
        // Without a number format a date still prints as dd/MM/yyyy, by way of the "date" path
        // above, which cannot come back here.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return formatValue(value, QStringLiteral("date"));
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return value.toString();
    }
    bool ok = false;
    const Money m = Money::fromVariant(value, &ok);
    if (!ok)
        return value.toString();
    // Signs and a percent around the digits stay as written: "+#,0.00" always shows the plus,
    // "#,0.00 %" the percent, and a negative section without a minus ("#,0.00;#,0.00") drops
    // the sign. Other text (a currency sign) is left out, as the printed amounts always were.
    struct Section {
        QString prefix, body, suffix;
    };
    // Splits one section into signs, digit pattern and percent. "+#,0.00 %" gives prefix "+", body
    // "#,0.00" and suffix " %". The percent is text alone: the value is not multiplied by 100.
    auto sectionOf = [](const QString &text) {
        static const QRegularExpression digits(QStringLiteral("[#0,.]+"));
        static const QRegularExpression percent(QStringLiteral("^\\s*%$"));
        const QRegularExpressionMatch mt = digits.match(text);
        if (!mt.hasMatch())
            return Section{};
        QString prefix;
        for (QChar c : text.left(mt.capturedStart()))
            if (c == u'+' || c == u'-')
                prefix += c;
        const QString suffix = text.mid(mt.capturedEnd());
        return Section{prefix, mt.captured(), percent.match(suffix).hasMatch() ? suffix : QString()};
    };
    const QStringList sections = format.trimmed().toLower().split(u';');
    const Section pos = sectionOf(sections.at(0));
    // With a single section, negatives borrow the positive one and get a minus of their own:
    // "+#,0.00" turns its plus into a minus, and "#,0.00" gains one.
    Section neg = sections.size() > 1 ? sectionOf(sections.at(1)) : pos;
    if (sections.size() < 2)
        neg.prefix = pos.prefix.contains(u'+') ? QString(pos.prefix).replace(u'+', u'-') : u'-' + pos.prefix;
    const int point = int(pos.body.indexOf(u'.'));
    // Decimals are the characters after the point, at most four: "#,0.00" has length 6 and its
    // point at 3, so 6 - 3 - 1 = 2.
    const int decimals = point < 0 ? 0 : std::min(4, int(pos.body.size()) - point - 1);
    const QString plain = m.toString(decimals); // "-1234.50"
    // The test is on the rounded amount, so -0.001 at two decimals prints as "0,00" without a
    // minus.
    const bool zero = m.round(decimals).isZero();
    const bool negative = plain.startsWith(u'-') && !zero;
    const QString body = plain.startsWith(u'-') ? plain.mid(1) : plain;
    const int dot = int(body.indexOf(u'.'));
    QString whole = dot < 0 ? body : body.left(dot);
    const QString frac = dot < 0 ? QString() : body.mid(dot + 1);
    // A comma in the first section asks for thousands grouping, whichever section supplies the
    // sign. In the output the roles swap: dots group and a comma marks the decimals.
    if (pos.body.contains(u','))
        whole = groupDigits(whole);
    QString out = whole;
    if (!frac.isEmpty())
        out += u',' + frac;
    const Section &used = negative ? neg : pos;
    return used.prefix + out + used.suffix;
}

// ---- ReportTable ----

ReportTable::ReportTable(QStringList columns, QList<QVariantList> rows) : m_columns(std::move(columns)), m_rows(std::move(rows))
{
    // Names are indexed in lower case for lookup without regard to case. When two columns share a
    // name, the first keeps it and the later one can be reached by number alone.
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString key = m_columns.at(i).toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

ReportTable ReportTable::fromResultSet(const ResultSet &rows) { return ReportTable(rows.columns, rows.rows); }

// Builds a table from rows that may hold different keys. The first pass collects the union of the
// keys, in order of first appearance and ignoring case; the second places the values, so a key
// that a row lacks stays a null cell.
ReportTable ReportTable::fromMaps(const QList<QVariantMap> &rows)
{
    QStringList columns;
    QHash<QString, int> seen;
    for (const QVariantMap &r : rows)
        for (auto it = r.constBegin(); it != r.constEnd(); ++it)
            if (!seen.contains(it.key().toLower())) {
                seen.insert(it.key().toLower(), int(columns.size()));
                columns.append(it.key());
            }
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const QVariantMap &r : rows) {
        QVariantList line(columns.size());
        for (auto it = r.constBegin(); it != r.constEnd(); ++it)
            line[seen.value(it.key().toLower())] = it.value();
        out.append(std::move(line));
    }
    return ReportTable(columns, out);
}

// Gives -1 for an unknown name, which value() answers with a null variant.
int ReportTable::column(const QString &name) const { return m_index.value(name.toLower(), -1); }

// Out-of-range rows and columns give a null variant, as does a row with fewer cells than there are
// columns. Painting relies on this when the table is empty and the row is -1.
QVariant ReportTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QVariantList &r = m_rows.at(row);
    return column < r.size() ? r.at(column) : QVariant();
}

// The predicate gets this table and a row number in it. Kept rows are copied to a new table and
// numbered again from 0, so old row numbers do not carry over.
ReportTable ReportTable::filtered(const std::function<bool(const ReportTable &, int)> &keep) const
{
    QList<QVariantList> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (keep(*this, i))
            rows.append(m_rows.at(i));
    return ReportTable(m_columns, rows);
}

// The pointer leads into the pipelines container, so it holds only while that container is
// unchanged. Null means there is no such table, which layout treats as having no rows.
const ReportTable *ReportData::pipeline(const QString &name) const
{
    for (auto it = pipelines.constBegin(); it != pipelines.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// ---- ReportDocument ----

ReportDocument::ReportDocument(ReportTemplate tpl, ReportData data, ReportOptions options)
    : m_tpl(std::move(tpl)), m_data(std::move(data)), m_options(std::move(options))
{
}

// Drops the cached pages and lays out again, for use after something that affects the layout has
// changed.
void ReportDocument::layout()
{
    m_laidOut = false;
    ensureLayout();
}

// The height the band needs for this row: its template height, or more where a stretched text or a
// subreport reaches lower. A subreport at y = 10 with a 5 mm header band, 6 mm detail bands and 20
// rows needs 10 + 5 + 120 = 135 mm. A negative row leaves rich text unmeasured. Bands inside a
// subreport count at their template height.
qreal ReportDocument::bandHeight(const ReportBand &band, int row)
{
    qreal h = band.height;
    for (const ReportObject &obj : band.objects) {
        if (obj.kind == ReportObject::Kind::RichText && obj.stretch && obj.visible && row >= 0)
            h = std::max(h, obj.rect.y() + std::max(obj.rect.height(), richTextHeight(obj, m_data.main, row)));
        if (obj.kind != ReportObject::Kind::SubReport || !obj.bands || !obj.visible)
            continue;
        const ReportTable *table = m_data.pipeline(obj.pipeline);
        const int rows = table ? table->rowCount() : 0;
        qreal sub = 0;
        for (const ReportBand &b : *obj.bands)
            sub += b.kind == ReportBand::Kind::Detail ? b.height * rows : b.height;
        h = std::max(h, obj.rect.y() + sub);
    }
    return h;
}

// Says how many millimetres of the band, counted from `from`, go on the current page when `room`
// is left there. With subreport rows of 6 mm starting at y = 10 and 50 mm of room, rows end at 16,
// 22 ... 46, 52, so the answer is 46.
qreal ReportDocument::textBreak(const ReportBand &band, int row, qreal from, qreal room)
{
    // Every object still running past the room has its own last clean break; the band breaks
    // at the lowest of them. A subreport breaks between its rows; 0 when not even one fits.
    qreal breakAt = room;
    for (const ReportObject &obj : band.objects) {
        if (!obj.visible)
            continue;
        if (obj.kind == ReportObject::Kind::SubReport && obj.bands) {
            const ReportTable *table = m_data.pipeline(obj.pipeline);
            const int rows = table ? table->rowCount() : 0;
            qreal end = obj.rect.y();
            // The subreport's top edge is itself a place to break, which lets the objects above it
            // stay on this page when no row fits.
            qreal best = end > from && end - from <= room ? end - from : 0;
            for (const ReportBand &b : *obj.bands) {
                const int count = b.kind == ReportBand::Kind::Detail ? rows : 1;
                for (int r = 0; r < count; ++r) {
                    end += b.height;
                    if (end > from && end - from <= room + 0.001)
                        best = std::max(best, end - from);
                }
            }
            // A subreport that ends within the room puts no limit on the break. The 0.001 absorbs
            // rounding from adding up row heights.
            if (end - from > room + 0.001)
                breakAt = std::min(breakAt, best);
            continue;
        }
        if (obj.kind != ReportObject::Kind::RichText || !obj.stretch)
            continue;
        QTextDocument doc;
        setUpText(doc, mergeFields(obj.text, m_data.main, row), fontFor(obj.font), obj.rect.width());
        // The lowest line end that fits, measured from the band's top.
        qreal best = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QTextLayout *tl = b.layout();
            const qreal top = doc.documentLayout()->blockBoundingRect(b).top();
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                // A line's position is relative to its block and in layout dots, so the block's
                // top is added and the sum turned to millimetres before the object's offset in the
                // band.
                const qreal end = obj.rect.y() + (top + line.y() + line.height()) / kTextDpi * 25.4;
                if (end > from && end - from <= room)
                    best = std::max(best, end - from);
            }
        }
        // If not even one line ends in the room, the text sets no break; otherwise a zero would
        // stop the band from advancing.
        if (best > 1)
            breakAt = std::min(breakAt, best);
    }
    return breakAt;
}

qreal ReportDocument::richTextHeight(const ReportObject &obj, const ReportTable &table, int row)
{
    QTextDocument doc;
    setUpText(doc, mergeFields(obj.text, table, row), fontFor(obj.font), obj.rect.width());
    return doc.size().height() / kTextDpi * 25.4;
}

// Lays out one copy; further copies repeat the same pages. It walks the rows in order, closing and
// opening groups where their values change, and hands the bands to `place`, which decides on the
// page and position.
void ReportDocument::ensureLayout()
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    m_pages.clear();
    m_options.copies = std::max(1, m_options.copies);
    // Records that some copy would print without its title, either because the template has no
    // object to show it or because there are more copies than titles.
    m_copyTitleMissing = !m_options.copyTitles.isEmpty()
        && (!m_tpl.object(kPaperTitle) || m_options.copies > m_options.copyTitles.size());

    const ReportTable &table = m_data.main;
    const int rows = table.rowCount();
    const ReportBand *header = m_tpl.band(ReportBand::Kind::PageHeader);
    const ReportBand *footer = m_tpl.band(ReportBand::Kind::PageFooter);
    const qreal pageH = m_tpl.pageSizeMm().height();
    // Bands may use the space between `top` and `bottom`. On a 297 mm page with 10 mm margins, a
    // 30 mm header and a 20 mm footer, that is 40 to 267, or 227 mm.
    const qreal top = m_tpl.margins.top() + (header ? bandHeight(*header) : 0);
    const qreal bottom = pageH - m_tpl.margins.bottom() - (footer ? footer->height : 0);

    // Groups take their nesting from the order in which their bands first appear in the template:
    // the first is the outermost.
    QList<const ReportBand *> details, summaries, groupHeaders;
    QStringList groups;
    QHash<QString, QList<const ReportBand *>> groupFooters;
    for (const ReportBand &b : m_tpl.bands) {
        switch (b.kind) {
        case ReportBand::Kind::Detail: details.append(&b); break;
        case ReportBand::Kind::Summary: summaries.append(&b); break;
        case ReportBand::Kind::GroupHeader:
            groupHeaders.append(&b);
            if (!groups.contains(b.group, Qt::CaseInsensitive))
                groups.append(b.group);
            break;
        case ReportBand::Kind::GroupFooter:
            groupFooters[b.group.toLower()].append(&b);
            if (!groups.contains(b.group, Qt::CaseInsensitive))
                groups.append(b.group);
            break;
        default: break;
        }
    }

    qreal y = top;
    m_pages.append(LaidOutPage{});
    // A label sheet's detail band fills its columns left to right before it moves down.
    int column = 0;
    qreal lineY = y;
    auto newPage = [&] {
        m_pages.append(LaidOutPage{});
        y = top;
    };
    // Puts one band on the current page, or over several. `row` supplies its fields, and `first`
    // to `last` are the rows its totals cover.
    auto place = [&](const ReportBand *band, int row, int first, int last) {
        const qreal h = bandHeight(*band, row);
        // Continues a line of labels: same band, same page, and a column still free. It reuses the
        // line's y and leaves `y` alone, since the first label already moved it. With 60 mm
        // columns and a 5 mm gap the labels sit at 0, 65 and 130. A different band in between
        // starts a new line at the left.
        if (band->columns > 1 && column > 0 && !m_pages.last().bands.isEmpty() && m_pages.last().bands.last().band == band) {
            m_pages.last().bands.append(PlacedBand{band, lineY, h, row, first, last, column * (band->columnWidth + band->columnGap)});
            column = (column + 1) % band->columns;
            return;
        }
        column = 0;
        // A band with subreports starts where it is and goes on over the next pages between
        // the subreport's rows; any other band that would cross the footer starts a new page.
        const bool flows = hasSubReport(*band);
        // The page must already hold a band before it is left; otherwise a band taller than a page
        // would leave blank pages behind it.
        if (y + h > bottom + 0.001 && !m_pages.last().bands.isEmpty() && (!flows || textBreak(*band, row, 0, bottom - y) < 1))
            newPage();
        // The first row placed on the page is the one its header and footer fields show.
        if (m_pages.last().row < 0)
            m_pages.last().row = row;
        // A stretched text taller than the room left goes on over as many pages as it needs.
        qreal done = 0;
        // With 227 mm of room, a 300 mm band and a clean break at 225, the first slice is 225 mm
        // and the remaining 75 mm leave the loop for the next page. Requiring more than 1 mm of
        // room, together with the cut on an empty page, makes sure the loop moves on and ends.
        while (h - done > bottom - y + 0.001 && bottom - y > 1) {
            qreal slice = textBreak(*band, row, done, bottom - y);
            if (slice < 0.001) {
                // Not one subreport row fits what is left of this page: on to the next; on an
                // empty page the row is cut rather than never placed.
                if (!m_pages.last().bands.isEmpty()) {
                    newPage();
                    m_pages.last().row = row;
                    continue;
                }
                slice = bottom - y;
            }
            m_pages.last().bands.append(PlacedBand{band, y, slice, row, first, last, 0, done, true});
            // `done` becomes the next slice's offset into the band, by which painting shifts the
            // objects up.
            done += slice;
            newPage();
            m_pages.last().row = row;
        }
        lineY = y;
        // The whole band, or what is left of it after slicing; only the latter is marked as a
        // slice and clipped.
        m_pages.last().bands.append(PlacedBand{band, y, h - done, row, first, last, 0, done, done > 0});
        y += h - done;
        if (band->columns > 1)
            column = 1 % band->columns;
    };
    auto headersOf = [&](const QString &group, int row) {
        for (const ReportBand *b : groupHeaders)
            if (b->group.compare(group, Qt::CaseInsensitive) == 0)
                place(b, row, row, row);
    };
    // A footer shows the fields of the group's last row, while its totals run over the whole
    // group.
    auto footersOf = [&](const QString &group, int first, int last) {
        for (const ReportBand *b : groupFooters.value(group.toLower()))
            place(b, last, first, last);
    };

    QList<int> groupStart(groups.size(), 0);
    // Rows are compared with the one before them and not sorted here, so they must arrive ordered
    // by the group columns; a value that returns later opens a second group.
    for (int r = 0; r < rows; ++r) {
        int breakAt = -1;
        for (int g = 0; g < groups.size(); ++g) {
            // The outermost changed group decides, and the groups inside it restart too: when the
            // region changes, the city group closes even if the city has the same name.
            if (r == 0 || table.value(r, groups.at(g)) != table.value(r - 1, groups.at(g))) {
                breakAt = g;
                break;
            }
        }
        if (breakAt >= 0) {
            // Footers close from the inside out, up to the group that changed, before headers open
            // from the outside in. groupStart must still hold the old start here, as it bounds the
            // footers' totals.
            if (r > 0)
                for (int g = int(groups.size()) - 1; g >= breakAt; --g)
                    footersOf(groups.at(g), groupStart.at(g), r - 1);
            for (int g = breakAt; g < groups.size(); ++g) {
                groupStart[g] = r;
                headersOf(groups.at(g), r);
            }
        }
        for (const ReportBand *b : details)
            place(b, r, r, r);
    }
    if (rows > 0)
        for (int g = int(groups.size()) - 1; g >= 0; --g)
            footersOf(groups.at(g), groupStart.at(g), rows - 1);
    // With no rows this passes row -1 and the range 0 to -1, so the summary is still printed, with
    // empty fields and a count of 0.
    for (const ReportBand *b : summaries)
        place(b, rows - 1, 0, rows - 1);
    // A page can end up without a row, for instance when the template has only a header and
    // footer. It then takes the last row, so their fields still have a source.
    for (LaidOutPage &p : m_pages)
        if (p.row < 0)
            p.row = rows > 0 ? rows - 1 : -1;
}

int ReportDocument::pagesPerCopy()
{
    ensureLayout();
    return int(m_pages.size());
}

int ReportDocument::pageCount() { return pagesPerCopy() * m_options.copies; }

// Matches on either of the object's column names. It is asked while painting and not in layout, so
// a hidden object leaves its space empty and nothing moves up.
bool ReportDocument::isHidden(const ReportObject &obj) const
{
    for (const QString &h : m_options.hiddenFields) {
        if (!obj.field.isEmpty() && obj.field.compare(h, Qt::CaseInsensitive) == 0)
            return true;
        if (!obj.dataField.isEmpty() && obj.dataField.compare(h, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Totals over the placed band's rows, both ends included; page headers, page footers and summaries
// take the whole table instead. Anything other than "count" is summed, as Money and not as
// floating point variants.
QVariant ReportDocument::aggregate(const ReportObject &obj, const PlacedBand &placed, const ReportTable &table) const
{
    int first = placed.first, last = placed.last;
    if (placed.band->kind == ReportBand::Kind::PageHeader || placed.band->kind == ReportBand::Kind::PageFooter
        || placed.band->kind == ReportBand::Kind::Summary) {
        first = 0;
        last = table.rowCount() - 1;
    }
    if (obj.aggregate == QLatin1String("count"))
        return std::max(0, last - first + 1);
    const int column = table.column(obj.field);
    Money sum;
    for (int r = first; r <= last; ++r)
        sum += Money::fromVariant(table.value(r, column));
    return sum.toVariant();
}

// Resolves what an object shows for this copy and page. `table` is the main table or the
// subreport's own, depending on which band is being painted, so fields read the right rows.
QString ReportDocument::objectText(const ReportObject &obj, const PlacedBand &placed, const ReportTable &table, int copy, int page)
{
    const QString copyTitle = m_options.copyTitles.value(copy);
    if (obj.kind == ReportObject::Kind::Label) {
        // A copy beyond the list of titles falls through and keeps the label's template text.
        if (!m_options.copyTitles.isEmpty() && obj.name.compare(kPaperTitle, Qt::CaseInsensitive) == 0
            && copy < m_options.copyTitles.size())
            return copyTitle;
        QString t = obj.text;
        if (t.contains(u'{')) {
            // `page` and `copy` count from 0 within the job, and page numbers restart with each
            // copy: on the second copy of a 3-page report, "{page}/{pages}" begins again at 1/3.
            t.replace(QLatin1String("{page}"), QString::number(page + 1));
            t.replace(QLatin1String("{pages}"), QString::number(pagesPerCopy()));
            t.replace(QLatin1String("{copy}"), QString::number(copy + 1));
            t.replace(QLatin1String("{copyTitle}"), copyTitle);
            t.replace(QLatin1String("{printed}"), m_printed.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        }
        return t;
    }
    if (obj.kind == ReportObject::Kind::RichText)
        return mergeFields(obj.text, table, placed.row);
    if (obj.kind == ReportObject::Kind::Barcode)
        return obj.field.isEmpty() ? obj.text : table.value(placed.row, obj.field).toString();
    if (obj.kind == ReportObject::Kind::Picture)
        return obj.field;
    if (obj.kind != ReportObject::Kind::Field)
        return {};
    const QVariant v = obj.aggregate.isEmpty() ? table.value(placed.row, obj.field) : aggregate(obj, placed, table);
    const QString text = formatValue(v, obj.format);
    // An empty value drops the prefix and suffix too, so no unit or caption is left standing
    // alone.
    if (text.isEmpty())
        return {};
    return obj.prefix + text + obj.suffix;
}

// The same object is painted again for other pages, copies and previews, so a line already noted
// is not repeated or logged twice.
void ReportDocument::problem(const ReportObject &obj, const QString &text)
{
    const QString line = (obj.name.isEmpty() ? obj.field : obj.name) + QStringLiteral(": ") + text;
    if (m_problems.contains(line))
        return;
    m_problems << line;
    qWarning().noquote() << "report" << m_tpl.name << line;
}

QFont ReportDocument::fontFor(const ReportFont &f) const
{
    QFont font(f.family.isEmpty() ? m_tpl.fontFamily : f.family);
    font.setPointSizeF(f.size > 0 ? f.size : m_tpl.fontSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Paints one object. `mm` is its place on the page, and sx and sy are device dots per millimetre;
// `text` comes already resolved from objectText.
void ReportDocument::paintObject(QPainter &painter, const ReportObject &obj, const QRectF &mm, const QString &text, qreal sx,
                                 qreal sy)
{
    const QRectF px(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    switch (obj.kind) {
    case ReportObject::Kind::Line:
        painter.drawLine(px.topLeft(), px.bottomRight());
        return;
    case ReportObject::Kind::Rect:
        painter.drawRect(px);
        return;
    case ReportObject::Kind::SubReport:
        return;
    case ReportObject::Kind::Barcode: {
        if (obj.frame)
            painter.drawRect(px);
        QString error;
        if (!text.trimmed().isEmpty() && !drawBarcode(painter, px, obj.symbology, text, fontFor(obj.font), obj.showText, &error))
            problem(obj, error);
        return;
    }
    case ReportObject::Kind::Picture: {
        // `text` is the column; the bytes are the row's, set by paintBand.
        QString error;
        // Empty bytes are not an error and just leave an outlined box; bytes that fail to decode
        // give the same box and a noted problem.
        const QImage image = m_pictureBytes.isEmpty() ? QImage() : decodePicture(m_pictureBytes, &error);
        if (image.isNull()) {
            if (!error.isEmpty())
                problem(obj, error);
            painter.drawRect(px);
            return;
        }
        // Fits the picture whole and centred: 400 x 200 pixels in a 100 x 100 box become 100 x 50,
        // placed 25 down.
        const QSizeF fit = QSizeF(image.size()).scaled(px.size(), Qt::KeepAspectRatio);
        const QRectF target(px.x() + (px.width() - fit.width()) / 2, px.y() + (px.height() - fit.height()) / 2, fit.width(), fit.height());
        painter.drawImage(target, image);
        if (obj.frame)
            painter.drawRect(px);
        return;
    }
    case ReportObject::Kind::RichText: {
        if (obj.frame)
            painter.drawRect(px);
        QTextDocument doc;
        setUpText(doc, text, fontFor(obj.font), mm.width());
        painter.save();
        painter.translate(px.topLeft());
        // Goes from layout dots to device dots: at 300 dpi, sx is 300 / 25.4, so the factor is 300
        // / 96 = 3.125. The line breaks stay as laid out because only the painter is scaled.
        painter.scale(sx * 25.4 / kTextDpi, sy * 25.4 / kTextDpi);
        doc.drawContents(&painter);
        painter.restore();
        return;
    }
    default: break;
    }
    if (obj.frame)
        painter.drawRect(px);
    if (text.isEmpty())
        return;
    painter.setFont(fontFor(obj.font));
    const qreal pad = 0.5 * sx;
    const QRectF inner = px.adjusted(pad, 0, -pad, 0);
    // A text with line breaks gets word wrap even when the object does not ask for it, because
    // TextSingleLine would print the breaks as spaces.
    const int flags = int(obj.align) | (obj.wrap || text.contains(u'\n') ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(inner, flags, text);
}

// Paints a placed band's objects, for the main report and, through paintSubReport, for inner
// bands. `x0` is the left edge the objects are measured from: the page margin, or the subreport's
// own left side.
void ReportDocument::paintBand(QPainter &painter, const PlacedBand &placed, const ReportTable &table, qreal x0, qreal sx,
                               qreal sy, int copy, int page, bool lastPage)
{
    const bool footer = placed.band->kind == ReportBand::Kind::PageFooter && m_options.footerOnlyLastPage;
    for (const ReportObject &obj : placed.band->objects) {
        // The carry-over text says a page follows: never on the last page of a copy.
        const bool carry = obj.name.compare(kFooterOnlyLastPage, Qt::CaseInsensitive) == 0;
        bool visible = obj.visible;
        // In this mode the object's own visible flag is not consulted: the last page shows the
        // footer without the carry-over text, and earlier pages show that text alone.
        if (footer)
            visible = carry != lastPage;
        else if (carry)
            visible = visible && !lastPage;
        if (!visible || isHidden(obj))
            continue;
        // Subtracting the offset lifts the parts already printed above the slice: with y = 40 and
        // offset 225, an object 230 mm down the band lands at 45.
        const QRectF mm = obj.rect.translated(x0 + placed.x, placed.y - placed.offset);
        // objectText returns just the column name for a picture, so the bytes are handed to
        // paintObject through this member and must be set before that call.
        if (obj.kind == ReportObject::Kind::Picture)
            m_pictureBytes = table.value(placed.row, obj.field).toByteArray();
        if (placed.slice) {
            // A slice of a stretched band: only its part of the page is painted. Objects wholly
            // on another slice are left out, so none is printed twice under the clip.
            const bool stretched = obj.kind == ReportObject::Kind::RichText && obj.stretch;
            if (!stretched && obj.kind != ReportObject::Kind::SubReport
                && (mm.bottom() <= placed.y + 0.001 || mm.top() >= placed.y + placed.height - 0.001))
                continue;
            painter.save();
            // The clip is meant to limit the height only; the huge width leaves the sides open.
            painter.setClipRect(QRectF(0, placed.y * sy, 1e6, placed.height * sy));
            if (obj.kind == ReportObject::Kind::SubReport)
                paintSubReport(painter, obj, mm, placed.y, placed.y + placed.height, sx, sy, copy, page, lastPage);
            else
                paintObject(painter, obj, stretched ? QRectF(mm.topLeft(), QSizeF(mm.width(), placed.offset + placed.height)) : mm,
                            objectText(obj, placed, table, copy, page), sx, sy);
            painter.restore();
            continue;
        }
        if (obj.kind == ReportObject::Kind::SubReport) {
            // A band that was not cut has no slice limits, so the range is wide enough to take in
            // all rows.
            paintSubReport(painter, obj, mm, -1e9, 1e9, sx, sy, copy, page, lastPage);
            continue;
        }
        paintObject(painter, obj, mm, objectText(obj, placed, table, copy, page), sx, sy);
    }
}

bool ReportDocument::hasSubReport(const ReportBand &band)
{
    for (const ReportObject &obj : band.objects)
        if (obj.kind == ReportObject::Kind::SubReport && obj.bands && obj.visible)
            return true;
    return false;
}

// Stacks the subreport's bands from mm.y() down, a detail band once per row and others once. On a
// later slice mm.y() lies above the page area, and the walk still starts from the first row so
// that positions match the layout.
void ReportDocument::paintSubReport(QPainter &painter, const ReportObject &obj, const QRectF &mm, qreal from, qreal to, qreal sx,
                                    qreal sy, int copy, int page, bool lastPage)
{
    const ReportTable *sub = m_data.pipeline(obj.pipeline);
    if (!sub || !obj.bands)
        return;
    qreal y = mm.y();
    const int rows = sub->rowCount();
    for (const ReportBand &b : *obj.bands) {
        const int count = b.kind == ReportBand::Kind::Detail ? rows : 1;
        for (int r = 0; r < count; ++r) {
            // Bands other than detail read their fields from the subreport's first row, or from
            // none when it is empty.
            const int row = b.kind == ReportBand::Kind::Detail ? r : (rows > 0 ? 0 : -1);
            // Subreport totals cover all its rows: give the band a summary's scope.
            const PlacedBand inner{&b, y, b.height, row, b.kind == ReportBand::Kind::Detail ? r : 0,
                                   b.kind == ReportBand::Kind::Detail ? r : rows - 1};
            // A row goes on the page slice [from, to) where it starts, so it prints once.
            if (y >= from - 0.001 && y < to - 0.001)
                paintBand(painter, inner, *sub, mm.x(), sx, sy, copy, page, lastPage);
            // Skipped rows advance y as well; without that, the rows after them would be drawn too
            // high.
            y += b.height;
        }
    }
}

// `index` runs over the whole job, copy after copy: with 3 pages and 2 copies, index 4 is copy 1,
// page 1, both counted from 0. An index outside the job paints nothing.
void ReportDocument::paintPage(QPainter &painter, int index, qreal dpiX, qreal dpiY)
{
    ensureLayout();
    const int perCopy = int(m_pages.size());
    if (index < 0 || index >= perCopy * m_options.copies)
        return;
    const int copy = index / perCopy;
    const int page = index % perCopy;
    const bool last = page == perCopy - 1;
    const LaidOutPage &lp = m_pages.at(page);
    const qreal sx = dpiX / 25.4, sy = dpiY / 25.4;
    const qreal x0 = m_tpl.margins.left();
    const ReportTable &table = m_data.main;
    const int lastRow = table.rowCount() - 1;
    painter.save();
    // Lines are 0.2 mm thick but at least one device dot, so they do not fade at screen
    // resolution.
    painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * sx)));
    painter.setBrush(Qt::NoBrush);
    if (const ReportBand *header = m_tpl.band(ReportBand::Kind::PageHeader))
        paintBand(painter, PlacedBand{header, m_tpl.margins.top(), header->height, lp.row, 0, lastRow}, table, x0, sx, sy,
                  copy, page, last);
    for (const PlacedBand &pb : lp.bands)
        paintBand(painter, pb, table, x0, sx, sy, copy, page, last);
    if (const ReportBand *footer = m_tpl.band(ReportBand::Kind::PageFooter)) {
        const qreal y = m_tpl.pageSizeMm().height() - m_tpl.margins.bottom() - footer->height;
        paintBand(painter, PlacedBand{footer, y, footer->height, lp.row, 0, lastRow}, table, x0, sx, sy, copy, page, last);
    }
    painter.restore();
}

// Size follows from the resolution: 210 mm at 96 dpi gives 794 pixels. An index outside the job
// returns a blank white page.
QImage ReportDocument::pageImage(int index, qreal dpi)
{
    const QSizeF mm = m_tpl.pageSizeMm();
    QImage image(QSize(qRound(mm.width() * dpi / 25.4), qRound(mm.height() * dpi / 25.4)), QImage::Format_RGB32);
    // Fonts are set in points, so the image must carry the same resolution as the millimetre
    // scale, or texts would not match their boxes.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage has undefined contents, so it is filled before anything is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, index, dpi, dpi);
    return image;
}

// Sends all copies to the device as one job. On failure it returns false and fills `error` when
// given; pages already sent are not taken back.
bool ReportDocument::print(QPagedPaintDevice *device, QString *error)
{
    ensureLayout();
    // Margins are zero because paintPage adds the template's own; page margins here would shift
    // everything a second time. The layout is set before painting begins, so that it holds for the
    // first page.
    const QPageLayout layout(m_tpl.pageSize, m_tpl.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    device->setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral("Δεν ήταν δυνατή η έναρξη της εκτύπωσης.");
        return false;
    }
    const int pages = pageCount();
    for (int i = 0; i < pages; ++i) {
        // begin() already opens the first page, so a new one is asked for only from the second on.
        if (i > 0 && !device->newPage()) {
            if (error)
                *error = QStringLiteral("Η εκτύπωση διακόπηκε στη σελίδα %1.").arg(i + 1);
            painter.end();
            return false;
        }
        paintPage(painter, i, device->logicalDpiX(), device->logicalDpiY());
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Η εκτύπωση δεν ολοκληρώθηκε.");
        return false;
    }
    return true;
}

// Writes the same job as print() to a PDF at 300 dpi. A missing folder is reported up front, with
// its path, and is not created.
bool ReportDocument::exportPdf(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("Δεν υπάρχει ο φάκελος %1.").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    bool ok = false;
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setTitle(m_options.documentName);
        writer.setCreator(m_options.author);
        ok = print(&writer, error);
    }
    // The inner block has destroyed the writer by now, so the file is looked for after writing has
    // ended.
    if (ok && !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου %1.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return ok;
}

} // namespace kovira::report
