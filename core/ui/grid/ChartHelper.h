#pragma once

// Column charts of the report windows, fed from a pivot grid or from a grid column, and the
// pivot's result written to a spreadsheet by the user's XLSorXLSX. The chart library stays
// behind this header: callers get a widget and images.

#include "core/ui/grid/GridExport.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace kovira {

class GridDataModel;
class PivotModel;
class PivotGrid;

struct ChartSeries {
    QString caption;
    QList<double> values; // one per category
};

struct ChartData {
    QString title;
    QStringList categories;
    QList<ChartSeries> series;
    bool colorsByCategory = false; // one series: each column its own colour
    bool valueLabels = true;       // the value captioned in the middle of each column
    QString valueFormat = QStringLiteral("##,#0.00");
};

// The pivot's cells: a category per row (its row labels joined by " - "), a series per
// column of sums; the grand total row and columns are left out (they would dwarf the rest).
ChartData chartFromPivot(const PivotModel &pivot);
// One column per row of the grid model: its `categoryField` as the category and
// `valueField` as the value (rows with the same category add up, in order of first sight).
ChartData chartFromColumn(const GridDataModel &rows, const QString &categoryField, const QString &valueField,
                          const QString &seriesCaption);

// A chart view showing data; setChartData replaces what it shows.
QWidget *createChartView(const ChartData &data, QWidget *parent = nullptr);
void setChartData(QWidget *chartView, const ChartData &data);
// The chart drawn at that size (animations off, the same picture every time).
QImage renderChart(const ChartData &data, const QSize &size);
// The chart laid out at `size` and drawn by painter into target, as shapes and text (a
// printer's page keeps its text).
void paintChart(const ChartData &data, const QSize &size, QPainter &painter, const QRectF &target);

// The pivot export's format: "xls" or "xlsx" in any case; anything else: none, and nothing
// is written.
std::optional<SpreadsheetFormat> pivotExportFormat(const QString &xlsOrXlsx);
// Writes the pivot's result (row labels, the sums, the grand totals) to fileName.
ExportResult exportPivot(const PivotGrid &grid, const QString &fileName, const QString &xlsOrXlsx);
// Asks for the file ("Εξαγωγή αρχείου σε MS Excel") and writes it; false when nothing was written.
bool ExportPivotToExcel(PivotGrid *grid, const QString &xlsOrXlsx);

} // namespace kovira
