/*
 * Prepares the printout of an eye-history entry as two halves that meet by column name.
 * historyLayout() stacks bands whose fields refer to columns, and historyPrintRows() supplies the
 * single row with those values. Tick boxes are printed as text: both halves use mark() to name the
 * extra column that holds the symbol. The layout also needs the entry, because the height of the
 * remarks depends on its text.
 */
#include "optics/model/HistoryPrint.h"

#include "optics/procedures/HistoryColumns.h"
#include "parties/model/CareRecords.h"
#include "parties/model/MeasurementPrints.h"

namespace kovira::optics {

namespace care = parties::care;
using report::ReportBand;
using report::ReportObject;
using report::ReportTemplate;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

const qreal kWidth = 197.3; // A4 less the margins

ReportObject label(const QString &t, const QRectF &r, bool bold = false, qreal size = 0) { return care::layoutLabel(t, r, bold, size); }
ReportObject field(const QString &f, const QRectF &r, const QString &format = {}) { return care::layoutField(f, r, format); }

// Layout and row must both get the name from here, or a tick's field would find no value.
QString mark(const QString &column) { return column + QStringLiteral("_mark"); }

// A band of its own: heading, then lines laid out by `fill`.
struct Section {
    // y is the top of the line being filled. It starts at 7, just below the heading, which is 6
    // high.
    ReportBand band;
    qreal y = 0;
    explicit Section(const QString &title)
    {
        band.kind = ReportBand::Kind::Detail;
        band.objects << label(title, QRectF(0, 0, kWidth, 6), true, 10);
        y = 7;
    }
    // A tick's mark and its caption, in one of two columns.
    void tick(const QString &column, const QString &caption, int col = 0)
    {
        // Column 0 starts at 0 and column 1 at 98.65, half the width. y is left alone, so two
        // ticks can share a line until next() is called.
        const qreal x = col * kWidth / 2;
        band.objects << field(mark(column), QRectF(x, y, 5, 4.5)) << label(caption, QRectF(x + 6, y, kWidth / 2 - 7, 4.5));
    }
    void next(qreal by = 4.6) { y += by; }
    ReportBand done()
    {
        // The height comes from y, so call this after the last line is placed. The general section
        // with its four lines reaches 7 + 4 * 4.6 = 25.4 and gets a height of 28.4.
        band.height = y + 3;
        return band;
    }
};

} // namespace

QString historyPrintName() { return s("Εκτύπωση Πελάτη"); }
QString checkedMark() { return QStringLiteral("☑"); }
QString uncheckedMark() { return QStringLiteral("☐"); }

ReportTemplate historyLayout(const QVariantMap &entry)
{
    const care::CareTable &t = historyTable();
    ReportTemplate r;
    r.name = QStringLiteral("Customers_HistoryReport");
    r.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.fontSize = 8;

    ReportBand header;
    header.kind = ReportBand::Kind::PageHeader;
    header.height = 16;
    header.objects << label(s("Ιστορικό: "), QRectF(0, 0, 28, 7), true, 12) << field(QStringLiteral("history_date"), QRectF(28, 0, 40, 7), QStringLiteral("date"));
    // last() is the date field at this moment, so this has to run before the names are appended.
    header.objects.last().font = {QString(), 12, true, false};
    header.objects << field(QStringLiteral("customer_lastname"), QRectF(110, 0, 87, 6)) << field(QStringLiteral("customer_firstname"), QRectF(110, 6, 87, 6));
    // Index 2 is the last name, after the heading and the date; inserting an object before it
    // would shift the bold type to another one.
    header.objects[2].font.bold = true;
    r.bands << header;

    Section general(s("Γενικά"));
    const std::pair<const char *, const char *> facts[] = {{"history_fysicalcondition", "Φυσική Κατάσταση"},
                                                           {"history_aitiaEpiskepshs", "Αιτία Επίσκεψης"},
                                                           {"history_xrhshfarmakwn", "Χρήση Φαρμάκων"},
                                                           {"history_WearingLast", "Τί φόραγε τελευταία"}};
    for (const auto &[column, caption] : facts) {
        general.band.objects << label(s(caption), QRectF(0, general.y, 45, 4.5)) << field(QLatin1String(column), QRectF(46, general.y, kWidth - 46, 4.5));
        general.next();
    }
    r.bands << general.done();

    Section symptoms(s("Συμπτώματα"));
    const QStringList questions = historyQuestions();
    for (int i = 0; i < questions.size(); ++i) {
        // The caption is read straight through the returned pointer, so every question has to be a
        // column of historyTable().
        symptoms.tick(questions.at(i), t.column(questions.at(i))->caption);
        // The operation question also prints its year and kind in the right half of the same line,
        // which is why they are added before next().
        if (questions.at(i) == historyOperation()) {
            symptoms.band.objects << label(s("Έτος:"), QRectF(kWidth / 2, symptoms.y, 10, 4.5))
                                  << field(QStringLiteral("history_statistics22"), QRectF(kWidth / 2 + 10, symptoms.y, 16, 4.5))
                                  << label(s("Τί είδους εγχείρηση;"), QRectF(kWidth / 2 + 27, symptoms.y, 35, 4.5))
                                  << field(QStringLiteral("history_statistics23"), QRectF(kWidth / 2 + 62, symptoms.y, kWidth / 2 - 62, 4.5));
        }
        symptoms.next();
    }
    symptoms.tick(QStringLiteral("history_epipefykitides_r"), s("Επιπεφυκίτιδα δεξιός Οφθαλμός"));
    symptoms.next();
    symptoms.tick(QStringLiteral("history_epipefykitides_l"), s("Επιπεφυκίτιδα αριστερός Οφθαλμός"));
    symptoms.next();
    for (const char *c : {"history_pregnancy", "history_insomnia", "history_Drives"}) {
        symptoms.tick(QLatin1String(c), t.column(QLatin1String(c))->caption);
        symptoms.next();
    }
    // A measure pairs a tick column with a column for its details, which prints in the right half
    // of the tick's line.
    for (const HistoryPair &m : historyMeasures()) {
        symptoms.tick(m.first, m.caption);
        symptoms.band.objects << field(m.second, QRectF(kWidth / 2, symptoms.y, kWidth / 2, 4.5));
        symptoms.next();
    }
    r.bands << symptoms.done();

    Section low(s("Χαμηλή Όραση"));
    for (const HistoryPair &p : historyLowVision()) {
        // The trailing " :" is removed so that the caption reads well beside a tick and can take
        // the eye's suffix.
        const QString caption = p.caption.endsWith(QLatin1String(" :")) ? p.caption.chopped(2) : p.caption;
        // An entry without a second column is a single tick; otherwise the two columns print side
        // by side as right eye (Δ.Ο.) and left eye (Α.Ο.).
        if (p.second.isEmpty()) {
            low.tick(p.first, caption);
        } else {
            low.tick(p.first, caption + s(" Δ.Ο."), 0);
            low.tick(p.second, caption + s(" Α.Ο."), 1);
        }
        low.next();
    }
    r.bands << low.done();

    // The remarks in full: the band grows with the lines of the text.
    Section remarks(s("Παρατηρήσεις"));
    const QString info = care::valueOf(entry, QStringLiteral("history_info")).toString();
    qreal lines = 0;
    // Estimates the wrapped lines at 110 characters each with integer division: 250 characters
    // give 1 + 2 = 3 lines, so 12.6 of height. An empty line counts as one, and the height never
    // falls below 5.
    for (const QString &line : info.split(u'\n'))
        lines += 1 + line.size() / 110;
    ReportObject memo = field(QStringLiteral("history_info"), QRectF(0, remarks.y, kWidth, qMax<qreal>(5, lines * 4.2)));
    memo.wrap = true;
    memo.align = Qt::AlignLeft | Qt::AlignTop;
    remarks.band.objects << memo;
    // Moves y past the whole text, since done() derives the band's height from it.
    remarks.y += memo.rect.height();
    // One row prints: each section is a detail band of its own, in order.
    r.bands << remarks.done();

    ReportBand footer;
    footer.kind = ReportBand::Kind::PageFooter;
    footer.height = 6;
    ReportObject page = label(QStringLiteral("{page} / {pages}"), QRectF(0, 0, kWidth, 5));
    page.align = Qt::AlignRight | Qt::AlignVCenter;
    footer.objects << page;
    r.bands << footer;
    return r;
}

report::ReportTable historyPrintRows(const QVariantMap &entry, const QString &lastName, const QString &firstName)
{
    QVariantMap row;
    for (const care::CareColumn &c : historyTable().columns) {
        // Columns on the not-printed list are left out of the row, their marks included.
        if (historyNotPrinted().contains(c.name))
            continue;
        const QVariant v = care::valueOf(entry, c.name);
        row.insert(c.name, v);
        // Only the value 1 is ticked; a missing value or another number prints the empty box.
        if (c.kind == care::Kind::Flag)
            row.insert(mark(c.name), v.toInt() == 1 ? checkedMark() : uncheckedMark());
    }
    // The names come from the caller and use the same keys as the fields in the page header.
    row.insert(QStringLiteral("customer_lastname"), lastName);
    row.insert(QStringLiteral("customer_firstname"), firstName);
    return report::ReportTable::fromMaps({row});
}

} // namespace kovira::optics
