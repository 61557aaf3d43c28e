#pragma once

#include <QModelIndex>
#include <Qt>

namespace kovira {

class GridView;

// headerData(section, Horizontal, GridTypeRole) of a grid model: the column's ColumnType,
// as an int (the cell editors choose by it).
inline constexpr int GridTypeRole = Qt::UserRole + 2;

// The cell before current in visual order (the row above's last visible cell at the start
// of a row when the view wraps); invalid at the start.
QModelIndex previousGridCell(const GridView *view, const QModelIndex &current);

} // namespace kovira
