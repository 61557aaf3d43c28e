#pragma once

// The import screens' spreadsheet: a DataGrid over a SheetModel, whose cells carry a
// background and a pattern (foreground) colour of their own, and the routines that fit
// its columns and colour its cells. Colour values are the screens' own: 0x00BBGGRR, with
// SheetNoColor (0x1FFFFFFF) for none; 255 is red.

#include "core/model/sheet/SheetModel.h"

namespace kovira {

class DataGrid;

// Best-fit width for every column of the grid.
void BestFitSpreadSheetColumns(DataGrid *sheet);
// No background colour for every cell.
void ClearSpreadSheetColors(DataGrid *sheet);
// Colours the block of cells from (fromCol, fromRow) to (toCol, toRow), bounds included;
// nothing when a bound is below its start. The grid shows "Calculation in progress.
// Please wait..." meanwhile and repaints once.
void ColorSpreadSheetRange(DataGrid *sheet, int fromCol, int fromRow, int toCol, int toRow, quint32 backColor, quint32 patternColor);

} // namespace kovira
