#pragma once

// The grid commands every form shares: spreadsheet export, print, the column and field
// choosers, quick edit with its locked computed columns, and the per-user layout files.
// The "ServerMode" twins take a grid showing a server-mode model; they behave alike.

#include <QString>
#include <QStringList>

#include <functional>

class QTableView;

namespace kovira {

class DataGrid;
class PivotGrid;

// ---- export ----------------------------------------------------------------------
// Asks for a file ("Εξαγωγή αρχείου σε MS Excel") and writes every row of the grid, all
// groups expanded, the columns as shown, values in their native types: xls when the
// grid's spreadsheet format (the user's XLSorXLSX) is "xls" in any case, else xlsx.
// Cancel writes nothing. False when nothing was written.
bool ExportGridToExcel(DataGrid *grid);
bool ExportGridToExcel(PivotGrid *grid, const QString &xlsOrXlsx);

// ---- print -----------------------------------------------------------------------
// Prints the grid with Title through the print dialog (shown first); a print to a PDF
// file carries Title as its title and file name and "Kovira Report" as its subject.
bool PrintGrid(DataGrid *grid, const QString &title);
bool PrintPivotGrid(PivotGrid *grid, const QString &title);

// ---- choosers --------------------------------------------------------------------
void ShowColumnCustomization(DataGrid *view);
void ShowColumnCustomizationServerMode(DataGrid *view);
void ShowPivotCustomization(PivotGrid *grid);
// Where the choosers' balloon hints go: the tray icon named "Reminder" of a top-level
// window by default. Tests and hosts without a tray may set their own.
using GridHintSink = std::function<void(const QString &title, const QString &text, int milliseconds)>;
void setGridHintSink(GridHintSink sink);

// ---- quick edit ------------------------------------------------------------------
void SetGridQuickEdit(DataGrid *view, bool editing, const QString &tableName);
void SetGridQuickEditServerMode(DataGrid *view, bool editing, const QString &tableName);
void LockComputedColumns(DataGrid *view, const QString &tableName);
void LockComputedColumnsServerMode(DataGrid *view, const QString &tableName);
// The columns quick edit never opens for typing, for "Products" and "Customers" (exact
// case); empty for any other table.
QStringList computedColumns(const QString &tableName);

// ---- layouts ---------------------------------------------------------------------
// Mode 1 stores the view's layout in section viewName of fileName (other sections kept),
// mode 2 restores it (nothing when the file is missing); any other mode does nothing.
// Storing needs the file's folder (Uses) to exist, else it says so and writes nothing.
void StoreRestoreGridLayout(int mode, const QString &fileName, DataGrid *view, const QString &viewName);
void StoreRestoreServerModeGridLayout(int mode, const QString &fileName, DataGrid *view, const QString &viewName);
// A plain table view's columns (order, visibility, width) under the same keys; `fields`
// names its logical columns in order.
void StoreRestoreGridLayout(int mode, const QString &fileName, QTableView *view, const QStringList &fields, const QString &viewName);
// The pivot grid's section is its own objectName; viewName has no effect.
void StoreRestorePivotLayout(int mode, const QString &fileName, PivotGrid *grid, const QString &viewName);

// Uses/TableData_<user>.grd and Uses/PivotData_<user>.grd of the workstation folder.
// Characters that cannot stand in a file name are written as %XX, so no user name
// leaves the Uses folder.
QString tableLayoutFile(const QString &userName);
QString pivotLayoutFile(const QString &userName);

} // namespace kovira
