/*
 * Fits column widths and sets cell colours on a sheet grid. The colour routines do nothing for a
 * null grid or for one whose model is not a SheetModel, while the fitting takes whatever model the
 * grid has.
 */
#include "core/ui/sheet/SheetHelpers.h"

#include "core/ui/grid/DataGrid.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>

namespace kovira {

namespace {

SheetModel *sheetModel(DataGrid *sheet) { return sheet ? qobject_cast<SheetModel *>(sheet->model()) : nullptr; }

// The grid's locked-state text, shown over it while it is being coloured.
QLabel *lockedStateLabel(DataGrid *sheet)
{
    // Looked up by name among the direct children, so each grid gets one label, made on first use
    // and then reused.
    auto *label = sheet->findChild<QLabel *>(QStringLiteral("LockedStateImage"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(QStringLiteral("Calculation in progress. Please wait..."), sheet);
        label->setObjectName(QStringLiteral("LockedStateImage"));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 160); color: white; font-weight: bold;"));
        label->hide();
    }
    return label;
}

} // namespace

void BestFitSpreadSheetColumns(DataGrid *sheet)
{
    if (!sheet || !sheet->model())
        return;
    for (int c = 0; c < sheet->model()->columnCount(); ++c)
        sheet->view()->resizeColumnToContents(c);
}

void ClearSpreadSheetColors(DataGrid *sheet)
{
    if (SheetModel *model = sheetModel(sheet))
        model->clearBackColors();
}

void ColorSpreadSheetRange(DataGrid *sheet, int fromCol, int fromRow, int toCol, int toRow, quint32 backColor, quint32 patternColor)
{
    SheetModel *model = sheetModel(sheet);
    if (!model)
        return;
    QLabel *label = lockedStateLabel(sheet);
    label->setGeometry(sheet->rect());
    label->raise();
    label->show();
    Q_EMIT model->lockedStateChanged(true);
    // The colouring below holds up the event loop, so the label has to be painted at once to be
    // seen.
    if (sheet->isVisible())
        label->repaint();
    model->beginUpdate();
    // Negative starts are raised to 0, so columns -2 to 1 colour 0 and 1; the upper bounds reach
    // the model as given.
    for (int c = qMax(0, fromCol); c <= toCol; ++c)
        for (int r = qMax(0, fromRow); r <= toRow; ++r)
            model->setCellColors(r, c, backColor, patternColor);
    model->endUpdate();
    label->hide();
    Q_EMIT model->lockedStateChanged(false);
}

} // namespace kovira
