#pragma once

// Spreadsheet files of a grid: every row of a GridRowSource, values in their native types
// (numbers as numbers, dates as dates), the column captions in bold on the first row,
// group rows as their caption and the footer summaries in bold at the end. A grid that
// does not fit the format's sheet is refused, never cut.

#include "core/model/grid/GridRows.h"

#include <QString>

#include <functional>

class QWidget;

namespace kovira {

enum class SpreadsheetFormat { Xls, Xlsx };

// The user's XLSorXLSX: "xls" in any case chooses xls, anything else xlsx.
SpreadsheetFormat spreadsheetFormatFor(const QString &xlsOrXlsx);
QString spreadsheetSuffix(SpreadsheetFormat format);
// Rows and columns one sheet of the format holds (the caption row included).
qint64 spreadsheetMaxRows(SpreadsheetFormat format);
int spreadsheetMaxColumns(SpreadsheetFormat format);

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // Greek, for the user
    qint64 rows = 0; // data, group and summary rows written
};

// What a sheet holds besides the data rows: the caption row and the footer summaries. A
// sheet another program reads as a plain list leaves both out.
struct SheetParts {
    bool captions = true;
    bool summaries = true;
};

// Writes the rows to fileName (through a temporary file beside it, so a failed or
// cancelled export leaves an existing file as it was). progress(done, total) is called
// now and then; returning false cancels.
ExportResult writeSpreadsheet(const GridRowSource &source, const QString &fileName, SpreadsheetFormat format,
                              const std::function<bool(qint64 done, qint64 total)> &progress = {});
ExportResult writeSpreadsheet(const GridRowSource &source, const QString &fileName, SpreadsheetFormat format, SheetParts parts,
                              const std::function<bool(qint64 done, qint64 total)> &progress = {});

class DataGrid;
// ExportGridToExcel (GridServices.h) with only the parts asked for.
bool ExportGridToExcel(DataGrid *grid, SheetParts parts);
// The same for a grid of another kind that hands over its rows (parent: the dialogs' window).
bool ExportGridToExcel(QWidget *parent, const GridRowSource &rows, const QString &xlsOrXlsx);

} // namespace kovira
