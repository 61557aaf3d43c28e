#pragma once

// The grid styles of the data module and its default edit style: the colours each kind of
// list shows (document lines, transactions, the cards' help tables, reports, searches, pick
// dialogs) and the colour of the editor that has the focus. The form frame applies them
// when a form is shown; a grid given a sheet of its own keeps it.

#include <QColor>
#include <QString>

class QWidget;

namespace kovira {

class DataGrid;

struct GridStyleSheet {
    QString name;
    QColor even;          // rows 1, 3 … (the view's base); invalid: the platform's
    QColor odd;           // rows 2, 4 …
    QColor footer;        // summary row
    QColor groupBox;      // group-by panel
    QColor selection;     // selected rows
    QColor selectionText; // invalid: the platform's
};

namespace styles {

// The sheets of `Styles_Grid` by name; null for a name it does not hold.
const GridStyleSheet *gridSheet(const QString &name);
// The sheet a form's grids take: reports, searches, pick dialogs, the document lines, the
// document-to-transaction grids and transaction lists by the form's kind; the cards'
// help-table sheet otherwise.
QString sheetFor(const QWidget *form);
// Gives the grid the sheet's colours and remembers the sheet on it (`gridStyleSheet`).
void applyGridSheet(DataGrid *grid, const QString &name);
// The sheet a grid was given; empty when none.
QString gridSheetOf(const DataGrid *grid);

// `DefaultEditStyle`: the focused editor's background.
inline QColor focusedEditColor() { return QColor(0xFC, 0xFB, 0xD6); }
// The form's editors (line, spin, date, combo and text editors) take the focused colour
// while they have the focus; once per editor.
void applyEditStyle(QWidget *form);
// Both, for every grid of the form without a sheet of its own.
void applyFormStyles(QWidget *form);

} // namespace styles
} // namespace kovira
