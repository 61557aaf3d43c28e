#pragma once

#include "core/model/grid/GridRoles.h"

#include <QModelIndex>

namespace kovira {

class GridView;

// The cell before current in visual order (the row above's last visible cell at the start
// of a row when the view wraps); invalid at the start.
QModelIndex previousGridCell(const GridView *view, const QModelIndex &current);

} // namespace kovira
