#pragma once

// Small pieces the product tools' windows share.
#include "core/model/grid/GridColumn.h"

#include <QString>

class QLabel;

namespace kovira {

// The bold heading at the top of a tool's window.
QLabel *toolHeading(const QString &text);
// A result column that is never typed into.
GridColumn shownColumn(const QString &field, const QString &caption, ColumnType type, int width, bool visible = true);

} // namespace kovira
