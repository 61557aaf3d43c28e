#pragma once

// The user's rights applied to widgets: the pages of a form and the items of the menu.

#include "core/model/rights/Rights.h"

class QTabWidget;

namespace kovira {

// Shows or hides the pages of `pages` as the form's type-3 rights say; an index the widget
// does not have is ignored.
void applyPageRights(const FormRights &rights, QTabWidget *pages);

// Hides the main-menu items the user may not use: for each type-1 row that is not true and
// names a component, the item of that objectName (QAction or QWidget) is hidden when it is
// shown; items already hidden stay as they are. A component that names no item stops the
// walk (items hidden before it stay hidden) and the rights message is returned; an empty
// result means every row was applied.
QString HideDeniedMenuItems(const QList<RightRow> &rows, const QList<QObject *> &menuItems);

} // namespace kovira
