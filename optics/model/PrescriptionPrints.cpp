/*
 * Builds the printouts of a prescription from two halves that meet only by name: templates of
 * placed objects, and the data tables that fill them. The table in allPrints says which subject,
 * family and template file belong to a layout; layoutFor then takes the file if it exists and
 * otherwise draws the layout in code. For the data, snapshot copies the values out of the record
 * and printData turns that copy into a main row and one table of extras per section and frame. The
 * "_Mark" columns, the "Print_" columns and the "Adds_" pipelines must be spelled the same in both
 * halves, or the print stays blank there.
 */
#include "optics/model/PrescriptionPrints.h"

#include "parties/model/MeasurementPrints.h"
#include "parties/procedures/CareColumns.h"

#include <QDateTime>
#include <QFileInfo>

namespace kovira::optics::prints {

using report::ReportBand;
using report::ReportObject;
using report::ReportTemplate;

namespace care = parties::care;

namespace {

// The number formats of the printouts.
const QString kSigned = QStringLiteral("+#,0.00;-#,0.00");  // spheres and cylinders: always signed
const QString kDecimal = QStringLiteral("#,0.00;-#,0.00");  // heights, diameters, prisms, curvatures, multifocal ADD
const QString kUnsigned = QStringLiteral("#,0.00;#,0.00");  // PD and the contact-lens ADD: never signed
const QString kWhole = QStringLiteral(",0;-,0");            // pantoscopic and wrap angles
const QString kVertex = QStringLiteral(",0.00;-,0.00");     // vertex, IPSEO
const QString kPercent = QStringLiteral(",0.00 %;-,0.00 %"); // extras' percentages

// Columns, lines and right-aligned texts are placed against this width, so it has to change
// together with the margins and orientation set in page().
constexpr qreal kWidth = 277; // A4 landscape inside 10 mm margins

// Gives a path under the prescription template folder. It is kept in PrintInfo::templateFile and
// turned into a real file path only when the layout is loaded or written.
QString rtm(const char *file) { return report::ReportTemplates::prescriptionFolder() + u'/' + QLatin1String(file); }

QString sectionTitle(const QString &s)
{
    static const QHash<QString, QString> t{{QStringLiteral("makran"), QStringLiteral("Μακράν")},       {QStringLiteral("sun"), QStringLiteral("Ηλίου")},
                                           {QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής")},   {QStringLiteral("plhsion"), QStringLiteral("Πλησίον")},
                                           {QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά")}, {QStringLiteral("mesaia"), QStringLiteral("Μεσαία")},
                                           {QStringLiteral("opsys"), QStringLiteral("Opsys")},         {QStringLiteral("whole"), QStringLiteral("Συνολική Εκτύπωση")}};
    // An unknown section gives an empty title rather than an error.
    return t.value(s);
}

// Only the section and Opsys prints come here; cards and the whole prescription have their own
// layouts. The multifocal heading is the one that differs between the built-in and the custom
// family.
QString heading(const QString &subject, Family family)
{
    if (subject == QLatin1String("polyestiaka"))
        return family == Family::Custom ? QStringLiteral("Συνταγή - Πολυεστιακά") : QStringLiteral("Συνταγή - Διπλεστιακά/Πολυεστιακά");
    if (subject == QLatin1String("opsys"))
        return QStringLiteral("Συνταγή - OPSYS");
    return QStringLiteral("Συνταγή - ") + sectionTitle(subject);
}

ReportObject label(const QString &text, const QRectF &r, bool bold = false, qreal size = 0) { return care::layoutLabel(text, r, bold, size); }

// Takes a horizontal alignment and adds vertical centring itself. A text that should start at the
// top, like the remarks, must set align again afterwards.
ReportObject field(const QString &column, const QRectF &r, const QString &format = QString(), Qt::Alignment align = Qt::AlignLeft)
{
    ReportObject o = care::layoutField(column, r, format);
    o.align = align | Qt::AlignVCenter;
    return o;
}

// A picture or barcode of a column.
ReportObject drawn(ReportObject::Kind kind, const QString &column, const QRectF &r)
{
    // Starts as an ordinary field so that the column is bound the same way, then only the kind is
    // changed.
    ReportObject o = care::layoutField(column, r);
    o.kind = kind;
    return o;
}

ReportObject line(qreal y, qreal width = kWidth)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Line;
    // A rule is a rectangle of height 0, starting at the left margin.
    o.rect = QRectF(0, y, width, 0);
    return o;
}

// The column of one eye: a kind of the grid, or a pattern: %3 the eye ("r", "l"), %31 the
// eye's second value ("r1", "l1"), %1 the multifocal ADD's "" / "_l".
struct EyeColumn {
    // Left empty for a column that continues the one on its left, such as a text beside its
    // number; eyeRows then draws no heading.
    QString head;
    // When set, it wins over the pattern, and care::eyeColumn supplies the column name.
    QString kind;
    // Used for columns whose names do not follow the grid; read only when the kind is empty.
    QString pattern;
    QString format;
    bool mark = false; // a check box (the dominant eye): an "X" in a frame
};

// Names the extra column that carries the printed "X". The layouts bind to it and printData fills
// it, so both must go through this function.
QString markColumn(const QString &column) { return column + QStringLiteral("_Mark"); }

// The value columns of a section's block, left to right.
QList<EyeColumn> blockColumns(const QString &section, bool whole, bool opsys)
{
    // The headings hold Greek text and need fromUtf8; the kinds are plain ASCII, for which Latin-1
    // is enough.
    auto k = [](const char *head, const char *kind, const QString &format) { return EyeColumn{QString::fromUtf8(head), QLatin1String(kind), QString(), format}; };
    // The three columns every section begins with. A sun block ends up with 9 columns, a distance
    // block with 10 and the contact lenses with 15, and eyeRows derives the column width from that
    // count.
    QList<EyeColumn> c{k("SPH", "sphere", kSigned), k("CYL", "cylinder", kSigned), k("AXIS", "axis", QString())};
    auto p = [](const char *head, const char *pattern, const QString &format) { return EyeColumn{QString::fromUtf8(head), QString(), QLatin1String(pattern), format}; };
    // The contact lenses share some kinds with the other sections but not their meaning: "sh" is
    // headed as water content here and printed without a format, while below it is the height with
    // two decimals.
    if (section == QLatin1String("fakoi")) {
        c << p("ΚΑΜΠΥΛ", "customerperscription_fakoi_kabylothta_%3", kDecimal) << p("", "customerprescription_fakoi_KabylothtaText_%3", QString())
          << k("Νερό %", "sh", QString()) << k("Διάμ.", "dec", kDecimal) << k("PRISM", "prism", kDecimal) << k("BASE", "base", QString())
          << k("Κ.Κ", "pd", kUnsigned) << p("", "customerperscription_pd_fakoi_%31", kUnsigned)
          << p(whole ? "M.O. Κ.Κ" : "M.O Κ.Κ", "customerperscription_pdMO_fakoi_%3", kUnsigned) << k("Οξυτ.", "Oksythta", QString())
          << p("ADD", "customerprescription_Add_fakoi_%3", kUnsigned) << p("", "customerprescription_Add_fakoiText_%3", QString());
        // Leaves before the common columns are added, so the contact lenses get neither the height
        // nor the dominant eye box.
        return c;
    }
    // On the Opsys print the "prism" column appears under the heading ADD; the column that is read
    // stays the same.
    c << k("ΥΨΟΣ", "sh", kDecimal) << k("Διάμ.", "dec", kDecimal) << k(opsys ? "ADD" : "PRISM", "prism", kDecimal) << k("BASE", "base", QString())
      << k("PD", "pd", kUnsigned) << k("Οξύτητα", "Oksythta", QString());
    // The sun section has no dominant eye column, and printData leaves it out of its flags for the
    // same reason.
    if (section != QLatin1String("sun")) {
        EyeColumn ep = k(whole || opsys ? "Ε.Π" : section == QLatin1String("polyestiaka") ? "Κυριάρχο" : "Κυρίαρχο", "ep", QString());
        // The mark makes eyeRows draw a small framed box bound to the "_Mark" column instead of
        // the raw value.
        ep.mark = true;
        c << ep;
    }
    if (section == QLatin1String("polyestiaka")) {
        c << p(whole ? "AD" : "ADD", "customerprescription_polyestiaka_AD%1", kDecimal);
        // The whole prescription leaves out the second PD and IPSEO, which brings the multifocal
        // block from 13 columns down to 11 and keeps the cells wide enough to read.
        if (!whole)
            c << p("PD 2", "customerprescription_Pd_polyestiaka_%31", kUnsigned) << p("IPSEO", "customerprescription_ipseo_polyestiaka_%3", kVertex);
    }
    return c;
}

QString eyeColumnOf(const EyeColumn &c, const QString &section, QChar eye)
{
    if (!c.kind.isEmpty())
        return care::eyeColumn(section, c.kind, eye);
    // For the right eye "customerprescription_Pd_polyestiaka_%31" becomes "..._r1", and for the
    // left "..._l1". The ADD column is uneven: "AD" for the right eye and "AD_l" for the left.
    QString p = c.pattern;
    p.replace(QStringLiteral("%31"), QString(eye) + u'1');
    p.replace(QStringLiteral("%3"), QString(eye));
    p.replace(QStringLiteral("%1"), eye == u'r' ? QString() : QStringLiteral("_l"));
    return p;
}

// The sun section's remarks follow a naming of their own; for the others "makran" gives
// "customerprescription_makran_memo".
QString memoColumn(const QString &section)
{
    if (section == QLatin1String("sun"))
        return QStringLiteral("CustomerPrescriptionSun_memo_Sun");
    return QStringLiteral("customerprescription_%1_memo").arg(section);
}

// The link between remarks(), which gives the object this name, and builtInLayout, which looks it
// up to show or hide it.
QString remarksName(const QString &section) { return QStringLiteral("Remarks_") + section; }

// The eye rows of a section from `y`; returns the height used.
qreal eyeRows(ReportBand &band, const QString &section, qreal y, bool whole, bool opsys)
{
    const QList<EyeColumn> cols = blockColumns(section, whole, opsys);
    // The first 18 mm hold the eye's label and the rest is shared out, at most 20 mm each: 15
    // columns get 259 / 15, about 17.3 mm, while 10 columns would get 25.9 and are held at 20.
    const qreal first = 18, w = std::min<qreal>(20, (kWidth - first) / cols.size());
    for (int i = 0; i < cols.size(); ++i)
        if (!cols.at(i).head.isEmpty())
            band.objects << label(cols.at(i).head, QRectF(first + i * w, y, w, 5), true);
    int r = 0;
    for (QChar eye : {u'r', u'l'}) {
        // The headings take the first 5 mm, so the right eye sits at y + 5 and the left at y + 10.
        const qreal ry = y + 5 + r * 5;
        band.objects << label(eye == u'r' ? QStringLiteral("Δ.Ο.") : QStringLiteral("Α.Ο."), QRectF(0, ry, first, 5), true);
        for (int i = 0; i < cols.size(); ++i) {
            const QString column = eyeColumnOf(cols.at(i), section, eye);
            // The cell is 1 mm narrower than its column so that neighbouring values do not touch.
            ReportObject f = field(cols.at(i).mark ? markColumn(column) : column, QRectF(first + i * w, ry, w - 1, 5), cols.at(i).format);
            if (cols.at(i).mark) {
                // The check box replaces the full cell with a 4 mm square, moved in by 1 mm and
                // centred in the 5 mm row.
                f.rect = QRectF(first + i * w + 1, ry + 0.5, 4, 4);
                f.frame = true;
                f.align = Qt::AlignCenter;
            }
            band.objects << f;
        }
        ++r;
    }
    // Three lines of 5 mm and 1 mm of space; callers add this to their own y, so it has to grow
    // with the rows.
    return 16;
}

// "Παρατηρήσεις:" and the section's remarks; the remarks object is named so the switch finds it.
qreal remarks(ReportBand &band, const QString &section, qreal y, qreal width = kWidth)
{
    band.objects << label(QStringLiteral("Παρατηρήσεις:"), QRectF(0, y, 30, 5), true);
    // The label takes 30 mm and the text the rest of the given width, which the whole prescription
    // limits to leave room for the products beside it.
    ReportObject memo = field(memoColumn(section), QRectF(30, y, width - 30, 10));
    memo.name = remarksName(section);
    // Long remarks wrap inside the 10 mm box, and top alignment below keeps the first line level
    // with the label.
    memo.wrap = true;
    memo.align = Qt::AlignLeft | Qt::AlignTop;
    band.objects << memo;
    // The 10 mm box and 1 mm of space.
    return 11;
}

// The sun section's product columns have another prefix, as with its remarks:
// "CustomerPrescriptionSun_" against "customerprescription_makran_".
QString productPrefix(const QString &section)
{
    return section == QLatin1String("sun") ? QStringLiteral("CustomerPrescriptionSun_") : QStringLiteral("customerprescription_") + section + u'_';
}

// The lens and frame texts of a frame ("" first, "1" second).
qreal products(ReportBand &band, const QString &section, const QString &frame, qreal x, qreal y, qreal width)
{
    // The frame is a plain suffix, so the second frame's right lens of the distance section is
    // "customerprescription_makran_productRight_Typos1".
    const QString p = productPrefix(section);
    const QList<std::pair<QString, QString>> rows{{QStringLiteral("Φακός Δ.Ο."), p + QStringLiteral("productRight_Typos") + frame},
                                                  {QStringLiteral("Φακός Α.Ο."), p + QStringLiteral("productLeft_Typos") + frame},
                                                  {QStringLiteral("Σκελετός"), p + QStringLiteral("skeletos_code") + frame}};
    for (int i = 0; i < rows.size(); ++i) {
        band.objects << label(rows.at(i).first, QRectF(x, y + i * 5, 22, 5), true);
        band.objects << field(rows.at(i).second, QRectF(x + 22, y + i * 5, width - 22, 5));
    }
    // Three rows of 5 mm. sectionBody does not use the result but counts on these 15 mm in its
    // fixed offsets, so a further row means changing those as well.
    return 15;
}

// The extras of a frame as a subreport over Adds_<section><frame>.
ReportObject extrasList(const QString &section, const QString &frame, qreal x, qreal y, qreal width)
{
    ReportObject sub;
    sub.kind = ReportObject::Kind::SubReport;
    sub.name = QStringLiteral("Adds_") + section + frame;
    // This name picks the table out of the report data; printData inserts it under the same
    // "Adds_<section><frame>" key, for example "Adds_makran1".
    sub.pipeline = sub.name;
    sub.rect = QRectF(x, y, width, 5);
    // The list has to exist before the bands are added through the pointer at the end.
    sub.bands = std::make_shared<QList<ReportBand>>();
    ReportBand head;
    // The headings form a band of their own, so they are not repeated with each extra.
    head.kind = ReportBand::Kind::PageHeader;
    head.height = 5;
    head.objects << label(QStringLiteral("Περιγραφή"), QRectF(0, 0, width * 0.6, 5), true)
                 << label(QStringLiteral("Αξία"), QRectF(width * 0.6, 0, width * 0.2, 5), true)
                 << label(QStringLiteral("Ποσοστό"), QRectF(width * 0.8, 0, width * 0.2, 5), true);
    ReportBand rows;
    rows.kind = ReportBand::Kind::Detail;
    rows.height = 5;
    // Gives names such as "CustomerPrescriptionAdd_makran_GlAdd_title1". printData builds its row
    // keys from the same pattern, and a change in one place needs the same change in the other.
    const QString c = QStringLiteral("CustomerPrescriptionAdd_%1_GlAdd_").arg(section);
    rows.objects << field(c + QStringLiteral("title") + frame, QRectF(0, 0, width * 0.6, 5))
                 << field(c + QStringLiteral("price") + frame, QRectF(width * 0.6, 0, width * 0.2, 5), QStringLiteral("#,0.00"))
                 << field(c + QStringLiteral("percentage") + frame, QRectF(width * 0.8, 0, width * 0.2, 5), kPercent);
    *sub.bands << head << rows;
    return sub;
}

// Callers that do not know the final height pass a first value and set the real one after placing
// their objects.
ReportBand band(ReportBand::Kind kind, qreal height)
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    return b;
}

ReportBand footer()
{
    ReportBand f = band(ReportBand::Kind::PageFooter, 6);
    // The words in braces are placeholders and must stay as they are in the text; they are not
    // columns of the data.
    f.objects << line(0) << label(QStringLiteral("{printed}"), QRectF(0, 1, 60, 5))
              << label(QStringLiteral("Σελίδα {page} από {pages}"), QRectF(kWidth - 50, 1, 50, 5));
    // Applies to the page number label just added, so that label must stay the last object up to
    // here.
    f.objects.last().align = Qt::AlignRight | Qt::AlignVCenter;
    return f;
}

// The customer's lines of a header from `y`: code, address and number, phones, mobile.
void customerLines(ReportBand &h, qreal x, qreal y, bool code)
{
    // Without the code, as on the Opsys print, the address number is dropped too. The lines take
    // 10 mm from y in both cases, since the other fields keep their places.
    if (code)
        h.objects << label(QStringLiteral("Κωδικός:"), QRectF(x, y, 20, 5)) << field(QStringLiteral("customer_code"), QRectF(x + 20, y, 40, 5));
    h.objects << label(QStringLiteral("Διεύθυνση:"), QRectF(x + 62, y, 20, 5)) << field(QStringLiteral("customer_address"), QRectF(x + 82, y, 60, 5));
    if (code)
        h.objects << field(QStringLiteral("customer_addressNumber"), QRectF(x + 142, y, 15, 5));
    h.objects << label(QStringLiteral("Τηλέφωνα:"), QRectF(x, y + 5, 20, 5)) << field(QStringLiteral("customer_phone1"), QRectF(x + 20, y + 5, 35, 5))
              << field(QStringLiteral("customer_phone2"), QRectF(x + 57, y + 5, 35, 5)) << label(QStringLiteral("Κινητό:"), QRectF(x + 94, y + 5, 15, 5))
              << field(QStringLiteral("customer_cellphone"), QRectF(x + 109, y + 5, 35, 5));
}

ReportTemplate page(const PrintInfo &print)
{
    ReportTemplate t;
    t.name = print.layout;
    // The size is given upright and turned by the orientation below, which makes the page 297 mm
    // wide; less 10 mm on either side, that is the 277 mm of kWidth.
    t.pageSize = QPageSize(QPageSize::A4);
    t.orientation = QPageLayout::Landscape;
    t.margins = QMarginsF(10, 10, 10, 10);
    t.fontSize = 8;
    return t;
}

// The header of the section and Opsys prints: the company with its small logo, the heading,
// the title line, the customer and the doctor (or the Opsys code).
ReportBand companyHeader(const PrintInfo &print)
{
    const bool opsys = print.subject == QLatin1String("opsys");
    // Everything below is placed by hand within these 50 mm: the company down to 18, the heading
    // at 20, the title at 28, the customer from 35 to 45 and the closing line at 47.
    ReportBand h = band(ReportBand::Kind::PageHeader, 50);
    h.objects << drawn(ReportObject::Kind::Picture, QStringLiteral("company_LogoSmall"), QRectF(0, 0, 36, 18));
    h.objects << field(QStringLiteral("company_title"), QRectF(40, 0, 120, 5)) << field(QStringLiteral("company_address"), QRectF(40, 5, 120, 4))
              << field(QStringLiteral("company_phone1"), QRectF(40, 9, 40, 4)) << field(QStringLiteral("company_fax"), QRectF(82, 9, 40, 4))
              << field(QStringLiteral("company_email"), QRectF(40, 13, 60, 4)) << field(QStringLiteral("company_website"), QRectF(102, 13, 60, 4))
              << field(QStringLiteral("shop_name"), QRectF(170, 0, 107, 5), QString(), Qt::AlignRight);
    // Index 1 is the company title, because the logo was added first; an object put in before it
    // would move the bold type to another field.
    h.objects[1].font.bold = true;
    h.objects << label(heading(print.subject, print.family), QRectF(0, 20, kWidth, 7), true, 12);
    h.objects.last().align = Qt::AlignHCenter | Qt::AlignVCenter;
    ReportObject title = field(QStringLiteral("Print_Title"), QRectF(0, 28, kWidth, 6));
    // The object's name in the template, which is separate from the column "Print_Title" that it
    // shows.
    title.name = QStringLiteral("Title");
    title.font.bold = true;
    title.font.size = 10;
    h.objects << title;
    customerLines(h, 0, 35, !opsys);
    // The Opsys code and the doctor share the same spot to the right of the customer's lines, so
    // only one of them can be shown.
    if (opsys)
        h.objects << label(QStringLiteral("Κωδικός Opsys:"), QRectF(160, 40, 28, 5), true)
                  << field(QStringLiteral("customerprescription_opsysCode"), QRectF(188, 40, 60, 5));
    else if (print.doctor) {
        ReportObject doctor = field(QStringLiteral("Print_Doctor"), QRectF(160, 40, 117, 5), QString());
        doctor.name = QStringLiteral("Doctor");
        // The caption belongs to the field itself and not to a separate label, so the two stay
        // together as one object.
        doctor.prefix = QStringLiteral("Οπτομέτρης : ");
        h.objects << doctor;
    }
    h.objects << line(47);
    return h;
}

// The body of a section print: the values, remarks, then both frames with their extras (the
// contact lenses: their products and the cleaning solution).
ReportBand sectionBody(const QString &section, bool opsys)
{
    // The 40 is only a start value; each way out of this function sets the height from what was
    // really placed.
    ReportBand b = band(ReportBand::Kind::Detail, 40);
    b.objects << label(opsys ? QStringLiteral("Opsys") : sectionTitle(section), QRectF(0, 0, 60, 6), true, 10);
    // Opsys has no value columns of its own here: it prints those of the distance section,
    // including its remarks and products.
    const QString values = opsys ? QStringLiteral("makran") : section;
    // The title takes 7 mm and the eye rows 16, so the next part begins at 23.
    qreal y = 7 + eyeRows(b, values, 7, false, opsys);
    if (section == QLatin1String("polyestiaka")) {
        const QString p = QStringLiteral("customerprescription_") + values + u'_';
        b.objects << label(QStringLiteral("Παντοσκοπική"), QRectF(0, y, 25, 5), true) << field(p + QStringLiteral("pantoscopic"), QRectF(25, y, 15, 5), kWhole)
                      << label(QStringLiteral("Κλίση μετώπης"), QRectF(45, y, 25, 5), true) << field(p + QStringLiteral("metopi"), QRectF(70, y, 15, 5), kWhole)
                  << label(QStringLiteral("VERTEX"), QRectF(90, y, 15, 5), true) << field(p + QStringLiteral("vertex"), QRectF(105, y, 15, 5), kVertex);
        // One row of 5 mm and 1 mm of space; the sections without this row move up by that much.
        y += 6;
    }
    if (section == QLatin1String("fakoi")) {
        b.objects << label(QStringLiteral("Νέος χρήστης"), QRectF(0, y, 25, 5), true);
        // Bound to the mark column, which printData fills with "X" or an empty text, so the frame
        // is drawn in either case.
        ReportObject nu = field(markColumn(QStringLiteral("customerPrescription_fakoi_newUser")), QRectF(26, y + 0.5, 4, 4));
        nu.frame = true;
        nu.align = Qt::AlignCenter;
        b.objects << nu;
        y += 6;
    }
    y += remarks(b, values, y);
    // The contact lenses have a solution in place of a frame and neither a second choice nor
    // extras, so they finish here. With y at 40 the band becomes 61 mm high.
    if (section == QLatin1String("fakoi")) {
        b.objects << label(QStringLiteral("ΠΡΟΙΟΝΤΑ"), QRectF(0, y, 40, 5), true);
        const QString p = productPrefix(section);
        b.objects << label(QStringLiteral("Φακός Δ.Ο."), QRectF(0, y + 5, 22, 5), true) << field(p + QStringLiteral("productRight_Typos"), QRectF(22, y + 5, 120, 5))
                  << label(QStringLiteral("Φακός Α.Ο."), QRectF(0, y + 10, 22, 5), true) << field(p + QStringLiteral("productLeft_Typos"), QRectF(22, y + 10, 120, 5))
                  << label(QStringLiteral("Υγρό"), QRectF(0, y + 15, 22, 5), true) << field(p + QStringLiteral("Solution_Typos"), QRectF(22, y + 15, 120, 5));
        b.height = y + 21;
        return b;
    }
    // Opsys shows a single set of products and no extras, and is done at this point.
    if (opsys) {
        b.objects << label(QStringLiteral("ΠΡΟΙΟΝΤΑ"), QRectF(0, y, 40, 5), true);
        products(b, values, QString(), 0, y + 5, 180);
        b.height = y + 21;
        return b;
    }
    // Two columns with 4 mm between them: 277 / 2 - 2 gives 136.5, the second starts at 140.5 and
    // ends exactly at 277.
    const qreal half = kWidth / 2 - 2;
    b.objects << label(QStringLiteral("1 η   ε π ι λ ο γ ή   π ρ ο ϊ ό ν τ ω ν"), QRectF(0, y, half, 5), true)
              << label(QStringLiteral("2 η   ε π ι λ ο γ ή   π ρ ο ϊ ό ν τ ω ν"), QRectF(half + 4, y, half, 5), true);
    products(b, section, QString(), 0, y + 5, half);
    // The suffix "1" selects the second frame's columns; the layout is otherwise the same as on
    // the left.
    products(b, section, QStringLiteral("1"), half + 4, y + 5, half);
    // The offset of 21 is the title's 5 mm, three product rows of 5 and 1 mm of space.
    b.objects << extrasList(section, QString(), 0, y + 21, half) << extrasList(section, QStringLiteral("1"), half + 4, y + 21, half);
    // The extras start at y + 21 with a height of 5, plus 1 mm of space.
    b.height = y + 27;
    return b;
}

// One block of the whole prescription.
ReportBand wholeBlock(const QString &section)
{
    ReportBand b = band(ReportBand::Kind::Detail, 30);
    b.objects << label(sectionTitle(section), QRectF(0, 0, 60, 5), true, 9);
    qreal y = 5 + eyeRows(b, section, 5, true, false);
    // Limited to 180 mm because the products stand to the right, from 185 to 277.
    y += remarks(b, section, y, 180);
    if (section == QLatin1String("fakoi")) {
        const QString p = productPrefix(section);
        b.objects << label(QStringLiteral("ΠΡΟΙΟΝΤΑ"), QRectF(185, 5, 40, 5), true)
                  << field(p + QStringLiteral("productRight_Typos"), QRectF(185, 10, 92, 5)) << field(p + QStringLiteral("productLeft_Typos"), QRectF(185, 15, 92, 5))
                  << field(p + QStringLiteral("Solution_Typos"), QRectF(185, 20, 92, 5));
    } else {
        b.objects << label(QStringLiteral("ΠΡΟΙΟΝΤΑ"), QRectF(185, 5, 40, 5), true);
        const QString p = productPrefix(section);
        b.objects << field(p + QStringLiteral("productRight_Typos"), QRectF(185, 10, 92, 5)) << field(p + QStringLiteral("productLeft_Typos"), QRectF(185, 15, 92, 5))
                  << field(p + QStringLiteral("skeletos_code"), QRectF(185, 20, 92, 5));
    }
    // The block ends below whichever side is taller. The products reach down to 25, and the left
    // side comes to 5 + 16 + 11 = 32, which puts the line at 33 and the height at 34.
    b.objects << line(std::max<qreal>(y, 26) + 1);
    b.height = std::max<qreal>(y, 26) + 2;
    return b;
}

ReportTemplate wholeLayout(const PrintInfo &print)
{
    ReportTemplate t = page(print);
    // A lower header than on the section prints, without the company's details, to leave the page
    // to the six blocks.
    ReportBand h = band(ReportBand::Kind::PageHeader, 24);
    h.objects << label(QStringLiteral("Συνταγή"), QRectF(0, 0, 60, 7), true, 12);
    ReportObject title = field(QStringLiteral("Print_Title"), QRectF(0, 7, kWidth, 6));
    title.name = QStringLiteral("Title");
    title.font.bold = true;
    title.font.size = 10;
    h.objects << title;
    customerLines(h, 0, 13, true);
    // Added without looking at print.doctor, unlike in companyHeader; with no doctor given the
    // field shows "-".
    ReportObject doctor = field(QStringLiteral("Print_Doctor"), QRectF(160, 18, 117, 5));
    doctor.name = QStringLiteral("Doctor");
    doctor.prefix = QStringLiteral("Οπτομέτρης : ");
    h.objects << doctor << line(23.5);
    t.bands << h;
    // The order of this list is the order of the blocks on paper. Every section gets its block,
    // whether or not it holds values.
    for (const char *s : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun"})
        t.bands << wholeBlock(QLatin1String(s));
    t.bands << footer();
    return t;
}

ReportTemplate cardLayout(const PrintInfo &print)
{
    ReportTemplate t;
    t.name = print.layout;
    // ExactMatch keeps Qt from replacing the 86 x 55 mm with a similar standard page size.
    t.pageSize = QPageSize(QSizeF(86, 55), QPageSize::Millimeter, QStringLiteral("Card"), QPageSize::ExactMatch);
    t.orientation = QPageLayout::Portrait;
    t.margins = QMarginsF(3, 3, 3, 3);
    t.fontSize = 7;
    // The card less its 3 mm margins leaves 80 x 49 mm, and the band fills that height exactly.
    ReportBand b = band(ReportBand::Kind::Detail, 49);
    b.objects << field(QStringLiteral("Customer_Firstname"), QRectF(0, 0, 38, 4)) << field(QStringLiteral("Customer_Lastname"), QRectF(38, 0, 42, 4));
    // Relies on the two names being the first objects in the band.
    b.objects[0].font.bold = b.objects[1].font.bold = true;
    b.objects << drawn(ReportObject::Kind::Barcode, QStringLiteral("customer_barcode"), QRectF(0, 4.5, 80, 14));
    b.objects << label(QStringLiteral("Ημερομηνία"), QRectF(0, 19.5, 18, 4)) << field(QStringLiteral("Print_CardDate"), QRectF(18, 19.5, 25, 4));
    const QString section = print.subject;
    // The contact lens card shows no PD and no frame type; snapshot collects no frame type column
    // for that section either.
    const bool pd = section != QLatin1String("fakoi");
    const QStringList heads = pd ? QStringList{QStringLiteral("SPH"), QStringLiteral("CYL"), QStringLiteral("AXIS"), QStringLiteral("PD")}
                                 : QStringList{QStringLiteral("SPH"), QStringLiteral("CYL"), QStringLiteral("AXIS")};
    // The loops run over the headings, so the fourth kind and format are simply not reached when
    // there is no PD.
    const QStringList kinds{QStringLiteral("sphere"), QStringLiteral("cylinder"), QStringLiteral("axis"), QStringLiteral("pd")};
    const QStringList formats{kSigned, kSigned, QString(), kUnsigned};
    for (int i = 0; i < heads.size(); ++i)
        b.objects << label(heads.at(i), QRectF(12 + i * 16, 24, 16, 4), true);
    int r = 0;
    for (QChar eye : {u'r', u'l'}) {
        // The rows lie at 28 and 32, directly under the headings at 24.
        const qreal y = 28 + r++ * 4;
        b.objects << label(eye == u'r' ? QStringLiteral("Δ.Ο.") : QStringLiteral("Α.Ο."), QRectF(0, y, 12, 4), true);
        for (int i = 0; i < heads.size(); ++i)
            b.objects << field(care::eyeColumn(section, kinds.at(i), eye), QRectF(12 + i * 16, y, 16, 4), formats.at(i));
    }
    // The type columns begin with a capital, so "makran" gives "Makran_FakoiType". The section
    // must not be empty, as its first letter is read directly.
    const QString title = section == QLatin1String("fakoi") ? QStringLiteral("Fakoi") : QString(section.at(0).toUpper()) + section.mid(1);
    b.objects << field(title + QStringLiteral("_FakoiType"), QRectF(0, 37, 80, 4));
    if (pd)
        b.objects << field(title + QStringLiteral("_SkeletosType"), QRectF(0, 41, 80, 4));
    t.bands << b;
    return t;
}

// Accepts a date, a date with time or ISO text, and falls back step by step; a text that is none
// of these is printed unchanged, and a null value gives an empty text.
QString dateText(const QVariant &v, const QString &format)
{
    QDateTime dt = v.toDateTime();
    // The first 19 characters are the date and time down to the seconds, so fractions or a zone
    // after them do not matter.
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().left(19), Qt::ISODate);
    if (!dt.isValid()) {
        // Ten characters are the bare date, for a text whose time part cannot be read.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(format) : v.toString();
    }
    return dt.date().toString(format);
}

} // namespace

const QList<PrintInfo> &allPrints()
{
    using F = Family;
    // Built once, on the first call, and not changed afterwards, which is what makes the pointers
    // from findPrint last. The template folder is also read at that moment, so a later change of
    // it does not reach these entries.
    static const QList<PrintInfo> all{
        {QStringLiteral("Prescription"), F::BuiltIn, QStringLiteral("whole"), QStringLiteral("Συνολική Εκτύπωση"), NoStep, true, {}},
        {QStringLiteral("makran"), F::BuiltIn, QStringLiteral("makran"), QStringLiteral("Μακράν"), StoreStep, true, {}},
        {QStringLiteral("sun"), F::BuiltIn, QStringLiteral("sun"), QStringLiteral("Ηλίου"), StoreStep | SunTabStep, true, {}},
        {QStringLiteral("fakoiEpafhs"), F::BuiltIn, QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής"), StoreStep | RefreshStep, true, {}},
        {QStringLiteral("plhsion"), F::BuiltIn, QStringLiteral("plhsion"), QStringLiteral("Πλησίον"), StoreStep | RefreshStep, true, {}},
        {QStringLiteral("Polyestiaka"), F::BuiltIn, QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά"), StoreStep | RefreshStep, true, {}},
        {QStringLiteral("Mesaia"), F::BuiltIn, QStringLiteral("mesaia"), QStringLiteral("Μεσαία"), StoreStep | RefreshStep, true, {}},
        {QStringLiteral("Opsys"), F::BuiltIn, QStringLiteral("opsys"), QStringLiteral("Opsys"), StoreStep | RefreshStep, false, {}},
        {QStringLiteral("Custom_Prescription"), F::Custom, QStringLiteral("whole"), QStringLiteral("Συνολική Εκτύπωση"), NoStep, true, rtm("Synoliki.rtm")},
        {QStringLiteral("Custom_Makran"), F::Custom, QStringLiteral("makran"), QStringLiteral("Μακράν"), StoreStep, true, rtm("makran.rtm")},
        {QStringLiteral("Custom_Sun"), F::Custom, QStringLiteral("sun"), QStringLiteral("Ηλίου"), StoreStep | SunTabStep, true, rtm("sun.rtm")},
        {QStringLiteral("Custom_fakoiEpafhs"), F::Custom, QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής"), StoreStep | RefreshStep, true, rtm("fakoi.rtm")},
        {QStringLiteral("Custom_Plhsion"), F::Custom, QStringLiteral("plhsion"), QStringLiteral("Πλησίον"), StoreStep | RefreshStep, true, rtm("plhsion.rtm")},
        {QStringLiteral("Custom_Polyestiaka"), F::Custom, QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά"), StoreStep | RefreshStep, true, rtm("polyestiaka.rtm")},
        {QStringLiteral("Custom_Mesaia"), F::Custom, QStringLiteral("mesaia"), QStringLiteral("Μεσαία"), StoreStep | RefreshStep, true, rtm("mesaia.rtm")},
        {QStringLiteral("Custom_Opsys"), F::Custom, QStringLiteral("opsys"), QStringLiteral("Opsys"), StoreStep | RefreshStep, false, rtm("opsys.rtm")},
        {QStringLiteral("MakranCardPrint_report"), F::Card, QStringLiteral("makran"), QStringLiteral("Μακράν"), StoreStep | RefreshStep, false, rtm("Makran.rtm")},
        {QStringLiteral("SunCardPrint_report"), F::Card, QStringLiteral("sun"), QStringLiteral("Ηλίου"), StoreStep | RefreshStep | SunTabStep, false, rtm("Sun.rtm")},
        {QStringLiteral("FakoiCardPrint_report"), F::Card, QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής"), StoreStep | RefreshStep, false, rtm("Fakoi.rtm")},
        {QStringLiteral("PlhsionCardPrint_report"), F::Card, QStringLiteral("plhsion"), QStringLiteral("Πλησίον"), StoreStep | RefreshStep, false, rtm("Plhsion.rtm")},
        {QStringLiteral("PolyestiakaCardPrint_report"), F::Card, QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά"), StoreStep | RefreshStep, false,
         rtm("Polyestiaka.rtm")},
        {QStringLiteral("MesaiaCardPrint_report"), F::Card, QStringLiteral("mesaia"), QStringLiteral("Μεσαία"), StoreStep | RefreshStep, false, rtm("Mesaia.rtm")},
    };
    return all;
}

// The name must match exactly, including case: "makran" is found and "Makran" is not. The pointer
// belongs to the static list and must not be deleted; null means there is no such print.
const PrintInfo *findPrint(const QString &layout)
{
    for (const PrintInfo &p : allPrints())
        if (p.layout == layout)
            return &p;
    return nullptr;
}

// The same sections, in the same order, as the Card entries of allPrints; a new card has to be
// added in both places.
QStringList cardSections()
{
    return {QStringLiteral("makran"), QStringLiteral("sun"), QStringLiteral("fakoi"), QStringLiteral("plhsion"), QStringLiteral("polyestiaka"), QStringLiteral("mesaia")};
}

ReportTemplate builtInLayout(const PrintInfo &print, bool remarksShown)
{
    ReportTemplate t;
    // Cards come first because they share their subjects with the section prints and would
    // otherwise get the A4 page.
    if (print.family == Family::Card)
        return cardLayout(print);
    if (print.subject == QLatin1String("whole")) {
        t = wholeLayout(print);
    } else {
        t = page(print);
        // Header, body and footer make up the page. Opsys travels as a subject of its own, and the
        // flag tells sectionBody to read the distance values for it.
        t.bands << companyHeader(print) << sectionBody(print.subject, print.subject == QLatin1String("opsys")) << footer();
    }
    // The switch governs the built-in prints' remarks only, never Opsys's.
    if (print.family == Family::BuiltIn && print.subject != QLatin1String("opsys"))
        for (const QString &s : care::prescriptionSections())
            if (ReportObject *memo = t.object(remarksName(s)))
                memo->visible = remarksShown;
    // For custom prints the template leaves here with its remarks visible, whatever the switch
    // says. Looking up a section that is not in the template gives null and is skipped, so the
    // loop serves both a single section and the whole prescription.
    return t;
}

bool layoutFor(const PrintInfo &print, bool remarksShown, ReportTemplate *out, QString *error)
{
    if (!print.templateFile.isEmpty()) {
        // Built-in prints have no template file and do not get this far.
        const QString path = report::ReportTemplates::filePath(print.templateFile);
        // Once the file exists its result is final: a file that cannot be read is reported as a
        // failure and not quietly replaced by the built-in layout. The remarks switch is not
        // applied to such a file.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return ReportTemplate::fromFile(path, out, error);
    }
    *out = builtInLayout(print, remarksShown);
    return true;
}

bool ensureTemplateFile(const PrintInfo &print, QString *error)
{
    const QString path = report::ReportTemplates::filePath(print.templateFile);
    // A print without a usable template path cannot be edited as a file, and the message names its
    // command.
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Η εκτύπωση «%1» δεν έχει αρχείο σχεδίασης.").arg(print.command);
        return false;
    }
    // The file starts out as the layout drawn in code. The remarks setting can be left out, since
    // it does not affect custom prints or cards.
    return report::ReportTemplates::writeMissing(print.templateFile, builtInLayout(print), error);
}

report::ReportOptions printOptions(const PrintInfo &print)
{
    report::ReportOptions o;
    // Sets the name of the print job: cards are labels, everything else is a prescription.
    o.documentName = print.family == Family::Card ? QStringLiteral("Εκτύπωση Ετικέτας") : QStringLiteral("Εκτύπωση Συνταγής");
    return o;
}

// Copies out of the record everything the print needs, so printData works from the returned values
// alone and does not go back to the record. A column that a layout newly uses must be among those
// gathered here, or it has no value to print.
PrintInput snapshot(const PrescriptionRecord &record, const QString &doctor)
{
    PrintInput in;
    // Every column the prescription's row holds: its own and the ones SelectPrescription joins.
    QStringList columns = care::prescriptions().columnNames();
    for (const char *c : {"Customer_Lastname", "Customer_Firstname", "customer_code", "customer_barcode", "customer_address", "customer_addressNumber",
                          "customer_phone1", "customer_phone2", "customer_cellphone", "company_title", "company_address", "company_phone1", "company_fax",
                          "company_email", "company_website", "company_LogoSmall", "shop_name", "Makran_FakoiType", "Makran_SkeletosType",
                          "Mesaia_FakoiType", "Mesaia_SkeletosType", "Plhsion_FakoiType", "Plhsion_SkeletosType", "Polyestiaka_FakoiType",
                          "Polyestiaka_SkeletosType", "Fakoi_FakoiType", "Sun_FakoiType", "Sun_SkeletosType", "customerperscription_pdMO_fakoi_r",
                          "customerperscription_pdMO_fakoi_l", "doctor_name"})
        columns << QLatin1String(c);
    for (const QString &c : std::as_const(columns))
        in.row.insert(c, record.value(c));
    // The sun section has its own set of columns, taken only when the record has loaded them;
    // otherwise the sun map stays empty and its fields have no data.
    if (record.sunLoaded())
        for (const QString &c : care::prescriptionsSun().columnNames())
            in.sun.insert(c, record.sunValue(c));
    for (const QString &s : care::prescriptionSections())
        for (const QString &frame : {QString(), QStringLiteral("1")}) {
            // Gives "makran_active" for the first frame and "makran_active1" for the second;
            // printData looks the extras up under the same keys.
            const QString code = s + QStringLiteral("_active") + frame;
            in.extras.insert(code, record.extras(code));
        }
    in.doctor = doctor;
    return in;
}

QString titleLine(const QVariantMap &row)
{
    // Yields "Lastname  Firstname  -  [05/03/2024]", with the day first, unlike the date on the
    // card.
    return row.value(QStringLiteral("Customer_Lastname")).toString() + QStringLiteral("  ") + row.value(QStringLiteral("Customer_Firstname")).toString()
           + QStringLiteral("  -  [") + dateText(row.value(QStringLiteral("customerprescription_date")), QStringLiteral("dd/MM/yyyy")) + u']';
}

report::ReportData printData(const PrintInput &input)
{
    QVariantMap row = input.row;
    // The sun values are merged into the one main row so that the sun fields find them there; a
    // column of the same name is replaced by the sun value.
    for (auto it = input.sun.constBegin(); it != input.sun.constEnd(); ++it)
        row.insert(it.key(), it.value());
    row.insert(QStringLiteral("Print_Title"), titleLine(input.row));
    // A blank name, or one of spaces only, prints as "-", so the caption in front of it does not
    // stand alone.
    row.insert(QStringLiteral("Print_Doctor"), input.doctor.trimmed().isEmpty() ? QStringLiteral("-") : input.doctor.trimmed());
    // The card prints the date month first, as it always has.
    row.insert(QStringLiteral("Print_CardDate"), dateText(input.row.value(QStringLiteral("customerprescription_date")), QStringLiteral("MM/dd/yyyy")));
    // Check boxes print as an "X" in a frame.
    QStringList flags{QStringLiteral("customerPrescription_fakoi_newUser")};
    // These names come from care::eyeColumn just as in eyeRows, so the mark columns made here are
    // the ones the boxes are bound to.
    for (const QString &s : care::prescriptionSections())
        if (s != QLatin1String("sun"))
            flags << care::eyeColumn(s, QStringLiteral("ep"), u'r') << care::eyeColumn(s, QStringLiteral("ep"), u'l');
    for (const QString &f : std::as_const(flags)) {
        QVariant v;
        // QVariantMap keys are case-sensitive while the spelling of these columns varies, so the
        // row is searched without regard to case.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            if (it.key().compare(f, Qt::CaseInsensitive) == 0)
                v = it.value();
        // Only the value 1 gives an "X". A missing column leaves v invalid, which counts as 0 and
        // prints an empty box.
        row.insert(markColumn(f), v.toInt() == 1 ? QStringLiteral("X") : QString());
    }
    report::ReportData data;
    // The main table has exactly one row, so each Detail band of the template is filled from the
    // same prescription.
    data.main = report::ReportTable::fromMaps({row});
    for (const QString &s : care::prescriptionSections())
        for (const QString &frame : {QString(), QStringLiteral("1")}) {
            QList<QVariantMap> rows;
            const QString c = QStringLiteral("CustomerPrescriptionAdd_%1_GlAdd_").arg(s);
            for (const PrescriptionExtra &e : input.extras.value(s + QStringLiteral("_active") + frame))
                rows << QVariantMap{{c + QStringLiteral("title") + frame, e.title}, {c + QStringLiteral("price") + frame, e.price},
                                    {c + QStringLiteral("percentage") + frame, e.percentage}};
            // Without extras the table still gets one column and no rows, so the subreport finds
            // its pipeline and simply has nothing to list.
            report::ReportTable t = rows.isEmpty() ? report::ReportTable({c + QStringLiteral("title") + frame}, {}) : report::ReportTable::fromMaps(rows);
            // Inserted for every section and frame, also those the chosen layout does not show, so
            // the data does not depend on the print.
            data.pipelines.insert(QStringLiteral("Adds_") + s + frame, t);
        }
    return data;
}

} // namespace kovira::optics::prints
