#pragma once

// The import screens' sheet: texts in a GridTableModel whose cells carry a background and a
// pattern (foreground) colour of their own. Colour values are the screens' own: 0x00BBGGRR,
// with SheetNoColor (0x1FFFFFFF) for none; 255 is red. Headless, so the imports run on it
// without a window; core/ui/sheet/SheetHelpers colours it through its grid.

#include "core/model/grid/GridModel.h"

#include <QColor>
#include <QHash>
#include <QPoint>

namespace kovira {

constexpr quint32 SheetNoColor = 0x1FFFFFFF;
// The colour of a value (invalid for SheetNoColor), and back.
QColor sheetColor(quint32 value);
quint32 sheetColorValue(const QColor &color);

class SheetModel : public GridTableModel {
    Q_OBJECT
public:
    using GridTableModel::GridTableModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The colours of one cell (SheetNoColor when none is set). Cells beyond the rows are
    // kept too, so a colour given before the rows arrive shows when they do.
    quint32 backColor(int row, int column) const;
    quint32 patternColor(int row, int column) const;
    void setCellColors(int row, int column, quint32 back, quint32 pattern);
    void setBackColor(int row, int column, quint32 back);
    int coloredCellCount() const { return int(m_colors.size()); }
    // No background for every cell (pattern colours stay).
    void clearBackColors();

    // Between beginUpdate and endUpdate the views are told nothing; endUpdate reports the
    // changed block once.
    void beginUpdate();
    void endUpdate();

Q_SIGNALS:
    // The locked-state text shown (true) and hidden (false) around a long colouring.
    void lockedStateChanged(bool shown);

private:
    struct Colors {
        quint32 back = SheetNoColor;
        quint32 pattern = SheetNoColor;
    };
    void touched(int row, int column);
    QHash<QPoint, Colors> m_colors; // (column, row)
    int m_updates = 0;
    int m_top = -1, m_left = -1, m_bottom = -1, m_right = -1;
};

} // namespace kovira
