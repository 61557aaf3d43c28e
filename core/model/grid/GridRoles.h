#pragma once

#include <Qt>

namespace kovira {

// headerData(section, Horizontal, GridTypeRole) of a grid model: the column's ColumnType,
// as an int (the cell editors choose by it).
inline constexpr int GridTypeRole = Qt::UserRole + 2;

} // namespace kovira
