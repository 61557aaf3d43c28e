/*
 * Keeps cell colours beside the grid's texts and hands them to the views through data(). The
 * colours sit in a hash of their own, so a cell can have one before its row exists. Setters report
 * through touched(), which either signals at once or, inside an update, widens a block that the
 * outermost endUpdate signals.
 */
#include "core/model/sheet/SheetModel.h"

#include <QBrush>

namespace kovira {

QColor sheetColor(quint32 value)
{
    // This test has to come first: taken apart as bytes, 0x1FFFFFFF would come out as white.
    if (value == SheetNoColor)
        return {};
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 sheetColorValue(const QColor &color)
{
    if (!color.isValid())
        return SheetNoColor;
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        const auto it = m_colors.constFind(QPoint(index.column(), index.row()));
        if (it != m_colors.cend()) {
            const QColor c = sheetColor(role == Qt::BackgroundRole ? it->back : it->pattern);
            if (c.isValid())
                return QBrush(c);
        }
    }
    return GridTableModel::data(index, role);
}

quint32 SheetModel::backColor(int row, int column) const
{
    // A cell without an entry yields a default Colors, whose two values are SheetNoColor.
    return m_colors.value(QPoint(column, row)).back;
}

quint32 SheetModel::patternColor(int row, int column) const
{
    return m_colors.value(QPoint(column, row)).pattern;
}

void SheetModel::setCellColors(int row, int column, quint32 back, quint32 pattern)
{
    if (row < 0 || column < 0)
        return;
    const QPoint key(column, row);
    // A cell with neither colour has no entry, so coloredCellCount() counts just the coloured
    // ones.
    if (back == SheetNoColor && pattern == SheetNoColor)
        m_colors.remove(key);
    else
        m_colors.insert(key, Colors{back, pattern});
    touched(row, column);
}

void SheetModel::setBackColor(int row, int column, quint32 back)
{
    setCellColors(row, column, back, patternColor(row, column));
}

void SheetModel::clearBackColors()
{
    if (m_colors.isEmpty())
        return;
    // Only the background goes; a pattern colour of its own stays with the cell.
    for (auto it = m_colors.begin(); it != m_colors.end();) {
        it->back = SheetNoColor;
        // erase already returns the next entry, so ++it belongs to the other branch alone.
        if (it->pattern == SheetNoColor)
            it = m_colors.erase(it);
        else
            ++it;
    }
    if (m_updates == 0 && rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void SheetModel::touched(int row, int column)
{
    if (m_updates > 0) {
        // -1 means nothing touched yet. Cells (2,5) and (7,1), as row and column, give the block
        // of rows 2 to 7 and columns 1 to 5.
        m_top = m_top < 0 ? row : qMin(m_top, row);
        m_left = m_left < 0 ? column : qMin(m_left, column);
        m_bottom = qMax(m_bottom, row);
        m_right = qMax(m_right, column);
        return;
    }
    // A cell outside the present grid has no valid index to report; its colour is stored all the
    // same.
    if (row < rowCount() && column < columnCount())
        Q_EMIT dataChanged(index(row, column), index(row, column), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void SheetModel::beginUpdate()
{
    // Updates nest: an inner beginUpdate must not reset the block that the outer one is gathering.
    if (m_updates++ == 0)
        m_top = m_left = m_bottom = m_right = -1;
}

void SheetModel::endUpdate()
{
    // A call without a matching beginUpdate is ignored, so the counter cannot go below zero.
    if (m_updates == 0 || --m_updates > 0)
        return;
    if (m_top < 0 || rowCount() == 0 || columnCount() == 0 || m_top >= rowCount() || m_left >= columnCount())
        return;
    // The block may reach past the grid, as colours are accepted there, and index() would be
    // invalid for such a corner.
    const int bottom = qMin(m_bottom, rowCount() - 1);
    const int right = qMin(m_right, columnCount() - 1);
    Q_EMIT dataChanged(index(m_top, m_left), index(bottom, right), {Qt::BackgroundRole, Qt::ForegroundRole});
}

} // namespace kovira
