/*
 * Turns the column descriptions of pressures and measurements into printable layouts, and the rows
 * read into the table those layouts print. A fixed table ties each report to its button, texts and
 * template path; the other functions look their report up there. A layout comes from the template
 * file when one exists, otherwise it is generated from the columns, and the same generated layout
 * can be written out as the starting template. Field objects find their values by column name, so
 * the names in the layout and the keys of the rows must agree.
 */
#include "parties/model/MeasurementPrints.h"

#include "parties/procedures/CareColumns.h"

#include <QFileInfo>

namespace kovira::parties::care {

using report::ReportBand;
using report::ReportObject;
using report::ReportTemplate;

namespace {

QString folderFile(const char *file) { return report::ReportTemplates::prescriptionFolder() + u'/' + QLatin1String(file); }

// Kinds without a case get an empty format, the same as layoutField's default.
QString formatOf(Kind kind)
{
    switch (kind) {
    case Kind::Decimal:
    case Kind::Signed:
    case Kind::Percent:
        return QStringLiteral("0.00");
    case Kind::Date:
        return QStringLiteral("date");
    case Kind::DateTime:
        return QStringLiteral("datetime");
    default:
        return QString();
    }
}

// The columns of a report, in the description's order.
QList<CareColumn> columnsOf(MeasurementReport report)
{
    // Pressures have a description of their own and take all of its columns, so neither the group
    // choice nor the id filter below applies to them.
    if (report == MeasurementReport::Pressures)
        return pressures().columns;
    QList<CareColumn> cols;
    for (const CareColumn &c : measurements().columns) {
        // Groups are matched by their exact text, leading blank included. A group renamed in the
        // description without the same change here silently drops its columns from the partial
        // prints, while Whole still shows them.
        const bool acuity = c.group == QStringLiteral(" Οπτική Οξύτητα") || c.group == QStringLiteral(" Παρατηρήσεις");
        const bool rc = c.group == QStringLiteral(" Μέτρηση Κερατοειδούς (RC)");
        const bool lamp = c.group == QStringLiteral(" Αποτελέσματα");
        // Ids of doctors and salesmen print as their names elsewhere; not here.
        if (c.name.endsWith(QLatin1String("_ID"), Qt::CaseInsensitive) || c.name.endsWith(QLatin1String("_id")))
            continue;
        if ((report == MeasurementReport::Acuity && acuity) || (report == MeasurementReport::Keratometry && rc)
            || (report == MeasurementReport::SlitLamp && lamp) || report == MeasurementReport::Whole)
            cols << c;
    }
    return cols;
}

} // namespace

ReportObject layoutLabel(const QString &t, const QRectF &r, bool bold, qreal size)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Label;
    o.text = t;
    o.rect = r;
    o.font.bold = bold;
    o.font.size = size;
    return o;
}

ReportObject layoutField(const QString &f, const QRectF &r, const QString &format)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Field;
    o.field = f;
    o.name = f;
    o.rect = r;
    o.format = format;
    return o;
}

const QList<MeasurementReportInfo> &measurementReports()
{
    // Built once, on the first call, so the folder is read only then; the references handed out
    // stay valid until the program ends.
    static const QList<MeasurementReportInfo> all{
        {MeasurementReport::Pressures, QStringLiteral("PrintPressures_btn"), QStringLiteral("Εκτύπωση Πιέσεων"), QStringLiteral("Μετρήσεις Πιέσεων"),
         folderFile("Customers_MeasurementPressureReport.rtm")},
        {MeasurementReport::SlitLamp, QStringLiteral("PrintLyxnia_btn"), QStringLiteral("Εκτύπωση Λυχνίας"), QStringLiteral("Εξέταση Λυχνίας"),
         folderFile("Customers_MeasurementLyxniaReport.rtm")},
        {MeasurementReport::Keratometry, QStringLiteral("PrintKeratoeidi_btn"), QStringLiteral("Εκτύπωση Κερατοειδή"),
         QStringLiteral("Μέτρηση Κερατοειδούς (RC)"), folderFile("Customers_MeasurementKeratoeidiReport.rtm")},
        {MeasurementReport::Acuity, QStringLiteral("PrintOksitita_btn"), QStringLiteral("Εκτύπωση Οπτ. Οξυτ."), QStringLiteral("Οπτική Οξύτητα"),
         folderFile("Customers_MeasurementOksititaReport.rtm")},
        {MeasurementReport::Whole, QStringLiteral("PrintMeasurement_btn"), QStringLiteral("Εκτύπωση Μέτρησης"), QStringLiteral("Μέτρηση"),
         folderFile("Customers_MeasurementReport.rtm")},
    };
    return all;
}

const MeasurementReportInfo &info(MeasurementReport report)
{
    for (const MeasurementReportInfo &i : measurementReports())
        if (i.report == report)
            return i;
    // A value without an entry falls back to the first one, Pressures, so the reference is always
    // bound.
    return measurementReports().first();
}

ReportTemplate builtInLayout(MeasurementReport report)
{
    const MeasurementReportInfo &i = info(report);
    ReportTemplate t;
    t.name = QFileInfo(i.template_).completeBaseName();
    t.fontSize = 8;
    ReportBand header;
    header.kind = ReportBand::Kind::PageHeader;
    header.height = 16;
    header.objects << layoutLabel(i.title, QRectF(0, 0, 190, 7), true, 12);
    ReportObject name = layoutField(QStringLiteral("Customer_Name"), QRectF(0, 8, 190, 6));
    name.font.bold = true;
    header.objects << name;
    t.bands << header;

    // Three caption-value pairs a line.
    ReportBand detail;
    detail.kind = ReportBand::Kind::Detail;
    const QList<CareColumn> cols = columnsOf(report);
    // Each pair is about 63.3 wide: 62% caption, 36% value, and the remaining 2% keeps the value
    // off the next caption.
    const qreal pairWidth = 190.0 / 3, line = 5;
    for (int k = 0; k < cols.size(); ++k) {
        // Fills left to right, then down: k = 4 lands in the second pair of the second line, x
        // about 63.3 and y = 5.
        const qreal x = (k % 3) * pairWidth, y = (k / 3) * line;
        detail.objects << layoutLabel(cols.at(k).caption.trimmed(), QRectF(x, y, pairWidth * 0.62, line));
        detail.objects << layoutField(cols.at(k).name, QRectF(x + pairWidth * 0.62, y, pairWidth * 0.36, line), formatOf(cols.at(k).kind));
    }
    // The division rounds up, so a part-filled last line counts whole: 7 columns give 3 lines and
    // a height of 19, with the rule at 17. The extra 4 leaves room for the rule below the last
    // line.
    detail.height = ((cols.size() + 2) / 3) * line + 4;
    ReportObject rule;
    rule.kind = ReportObject::Kind::Line;
    rule.rect = QRectF(0, detail.height - 2, 190, 0);
    detail.objects << rule;
    t.bands << detail;
    return t;
}

bool layout(MeasurementReport report, ReportTemplate *out, QString *error)
{
    const QString path = report::ReportTemplates::filePath(info(report).template_);
    // Only an absent file leads to the built-in layout; one that exists but does not parse returns
    // false with its error.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return ReportTemplate::fromFile(path, out, error);
    *out = builtInLayout(report);
    return true;
}

bool ensureTemplateFile(MeasurementReport report, QString *error)
{
    return report::ReportTemplates::writeMissing(info(report).template_, builtInLayout(report), error);
}

report::ReportTable reportRows(const QList<QVariantMap> &rows, const QString &customerName)
{
    QList<QVariantMap> withName = rows;
    // The name goes into every row under the key the page header's field reads. It replaces a
    // value already under that key, and the caller's rows stay unchanged because this is a copy.
    for (QVariantMap &r : withName)
        r.insert(QStringLiteral("Customer_Name"), customerName);
    return report::ReportTable::fromMaps(withName);
}

} // namespace kovira::parties::care
