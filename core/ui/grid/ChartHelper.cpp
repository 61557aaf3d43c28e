/*
 * Turns a pivot or a grid column into plain ChartData, then draws that data as a bar chart on a
 * widget, an image or a caller's painter. The two chartFrom functions build categories and series;
 * fill is the one place that turns them into chart objects, so the widget and the painted picture
 * look alike. renderChart goes through paintChart, which lays the chart out in a temporary view.
 * The pivot export functions check the format name first and then pass the grid to the spreadsheet
 * writers.
 */
#include "core/ui/grid/ChartHelper.h"

#include "core/model/grid/GridModel.h"
#include "core/types/Money.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHash>
#include <QPainter>
#include <QValueAxis>

namespace kovira {

namespace {

double toDouble(const QVariant &v)
{
    // Null or unreadable values become 0 instead of being skipped, so a series keeps one value per
    // category.
    if (v.isNull())
        return 0;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// A fixed palette, so a picture is the same on every run and machine.
QColor paletteColor(int i)
{
    static const QColor colors[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                    QColor(0xbf, 0x59, 0x3e), QColor(0x2b, 0x8a, 0x6e), QColor(0xd6, 0x3c, 0x7c), QColor(0x7f, 0x7f, 0x7f)};
    // The colours repeat after the eighth: index 8 takes the same one as index 0.
    return colors[i % int(std::size(colors))];
}

// "##,#0.00" and the like: the decimals after the point.
int decimalsOf(const QString &format)
{
    // For "##,#0.00" the point is at 5 of 8 characters, which gives 8 - 5 - 1 = 2 decimals; no
    // point gives 0.
    const int dot = format.lastIndexOf(u'.');
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

void fill(QChart *chart, const ChartData &data)
{
    // The old series and axes go first, because setChartData fills a chart that already shows
    // something.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(data.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *bars = new QBarSeries;
    const int decimals = decimalsOf(data.valueFormat);
    // Both ends start at 0, so the zero line stays in the range even when the values are all
    // positive or all negative.
    double lo = 0, hi = 0;
    if (data.series.size() == 1 && data.colorsByCategory) {
        // One set per category, each with a value in its own slot only, so each column
        // takes its own colour and stays over its category.
        const ChartSeries &s = data.series.constFirst();
        for (int c = 0; c < data.categories.size(); ++c) {
            auto *set = new QBarSet(data.categories.at(c));
            // With three categories the second set holds 0, v, 0; value(k) also gives 0 where the
            // series is shorter than the categories.
            for (int k = 0; k < data.categories.size(); ++k)
                *set << (k == c ? s.values.value(k) : 0.0);
            set->setColor(paletteColor(c));
            bars->append(set);
            lo = std::min(lo, s.values.value(c));
            hi = std::max(hi, s.values.value(c));
        }
        bars->setBarWidth(0.9);
        bars->setName(s.caption);
    } else {
        for (int i = 0; i < data.series.size(); ++i) {
            auto *set = new QBarSet(data.series.at(i).caption);
            for (int c = 0; c < data.categories.size(); ++c) {
                const double v = data.series.at(i).values.value(c);
                *set << v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            set->setColor(paletteColor(i));
            bars->append(set);
        }
    }
    if (data.valueLabels) {
        bars->setLabelsVisible(true);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsCenter);
        bars->setLabelsFormat(QStringLiteral("@value"));
        // This precision counts significant digits, not decimals: with 2 decimals it is 8, enough
        // for 123456.78 in full.
        bars->setLabelsPrecision(decimals + 6);
    }
    chart->addSeries(bars);
    auto *x = new QBarCategoryAxis;
    x->append(data.categories);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis;
    // A top of 200 becomes 210 to leave room above the bar; all zeros give 0 to 1, so the range is
    // never empty.
    y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    y->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    chart->legend()->setVisible(!(data.series.size() == 1 && data.colorsByCategory) || data.categories.size() <= 12);
}

} // namespace

ChartData chartFromPivot(const PivotModel &pivot)
{
    ChartData d;
    const int labels = pivot.rowFieldCount();
    const int dataColumns = int(pivot.areaFields(PivotArea::Data).size());
    // Without column fields the only sums are the totals per data field; with them the
    // last data-field-many columns are the row totals.
    const bool hasColumnFields = !pivot.areaFields(PivotArea::Column).isEmpty();
    // With 1 label column, 2 data fields and 3 column values there are 1 + 6 + 2 = 9 columns; end
    // is 7, so columns 1 to 6 are charted.
    const int end = pivot.columnCount() - (hasColumnFields ? dataColumns : 0);
    for (int c = labels; c < end; ++c)
        d.series.append(ChartSeries{pivot.headerData(c, Qt::Horizontal).toString(), {}});
    for (int r = 0; r < pivot.rowCount(); ++r) {
        if (pivot.isGrandTotalRow(r))
            continue;
        QStringList label;
        for (int c = 0; c < labels; ++c)
            label << pivot.data(pivot.index(r, c)).toString();
        d.categories << label.join(QStringLiteral(" - "));
        for (int c = labels; c < end; ++c)
            d.series[c - labels].values << toDouble(pivot.cellValue(r, c));
    }
    return d;
}

ChartData chartFromColumn(const GridDataModel &rows, const QString &categoryField, const QString &valueField, const QString &seriesCaption)
{
    ChartData d;
    d.colorsByCategory = true;
    ChartSeries s{seriesCaption, {}};
    const int cat = rows.columnIndex(categoryField), val = rows.columnIndex(valueField);
    // An unknown field still yields one series, without values, under the caption asked for.
    if (cat < 0 || val < 0) {
        d.series << s;
        return d;
    }
    // Maps a category's text to its position in both categories and values. Rows A 10, B 5, A 3
    // give A 13 and B 5.
    QHash<QString, int> seen;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString key = rows.value(r, cat).toString();
        auto it = seen.find(key);
        if (it == seen.end()) {
            it = seen.insert(key, int(d.categories.size()));
            d.categories << key;
            s.values << 0.0;
        }
        s.values[*it] += toDouble(rows.value(r, val));
    }
    d.series << s;
    return d;
}

QWidget *createChartView(const ChartData &data, QWidget *parent)
{
    auto *chart = new QChart;
    fill(chart, data);
    // The view takes ownership of the chart, so deleting the widget frees both.
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void setChartData(QWidget *chartView, const ChartData &data)
{
    if (auto *view = qobject_cast<QChartView *>(chartView))
        fill(view->chart(), data);
}

void paintChart(const ChartData &data, const QSize &size, QPainter &painter, const QRectF &target)
{
    // The view is never shown; it lends the chart a scene and owns it until the function returns.
    // Without a shown window to lay it out, the chart is given its size explicitly.
    QChartView view;
    auto *chart = new QChart;
    fill(chart, data);
    view.setChart(chart);
    view.resize(size);
    chart->resize(size);
    view.scene()->render(&painter, target, QRectF(QPointF(0, 0), size));
}

QImage renderChart(const ChartData &data, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintChart(data, size, painter, QRectF(QPointF(0, 0), size));
    // Painting must be finished before the image is handed to the caller.
    painter.end();
    return image;
}

std::optional<SpreadsheetFormat> pivotExportFormat(const QString &xlsOrXlsx)
{
    const QString f = xlsOrXlsx.trimmed().toLower();
    if (f == QLatin1String("xls"))
        return SpreadsheetFormat::Xls;
    if (f == QLatin1String("xlsx"))
        return SpreadsheetFormat::Xlsx;
    return std::nullopt;
}

ExportResult exportPivot(const PivotGrid &grid, const QString &fileName, const QString &xlsOrXlsx)
{
    const auto format = pivotExportFormat(xlsOrXlsx);
    if (!format) {
        ExportResult r;
        r.error = QStringLiteral("Η μορφή «%1» δεν είναι xls ή xlsx: δεν γράφτηκε αρχείο.").arg(xlsOrXlsx);
        return r;
    }
    return writeSpreadsheet(grid, fileName, *format);
}

bool ExportPivotToExcel(PivotGrid *grid, const QString &xlsOrXlsx)
{
    // Checked here so that an unsupported format returns false before ExportGridToExcel is
    // reached.
    if (!grid || !pivotExportFormat(xlsOrXlsx))
        return false;
    return ExportGridToExcel(grid, xlsOrXlsx);
}

} // namespace kovira
