/*
 * Applies already loaded rights to live widgets. Page rights set tabs visible or hidden, while
 * menu rights only ever hide, so calling again with wider rights brings no menu item back.
 */
#include "core/ui/frame/RightsWidgets.h"

#include <QAction>
#include <QHash>
#include <QTabWidget>
#include <QWidget>

namespace kovira {

void applyPageRights(const FormRights &rights, QTabWidget *pages)
{
    if (!pages)
        return;
    for (const auto &[index, visible] : rights.pageVisibility)
        if (index < pages->count())
            pages->setTabVisible(index, visible);
}

QString HideDeniedMenuItems(const QList<RightRow> &rows, const QList<QObject *> &menuItems)
{
    QHash<QString, QObject *> byName;
    // The first object with a given name wins; a later duplicate is never hidden.
    for (QObject *o : menuItems)
        if (o && !o->objectName().isEmpty() && !byName.contains(o->objectName()))
            byName.insert(o->objectName(), o);
    for (const RightRow &row : rows) {
        if (row.Security_Right_Type != 1 || row.Security_UserRight_value || row.Security_Right_component.isEmpty())
            continue;
        QObject *item = byName.value(row.Security_Right_component);
        // An unknown name yields null, which fails both casts and ends in the message branch.
        if (auto *action = qobject_cast<QAction *>(item)) {
            if (action->isVisible())
                action->setVisible(false);
        } else if (auto *widget = qobject_cast<QWidget *>(item)) {
            // isHidden() rather than isVisible(): a widget under a parent not yet shown is not
            // visible, yet would appear with it.
            if (!widget->isHidden())
                widget->hide();
        } else {
            return rightsLoadingMessage(row.Security_Right_component);
        }
    }
    return {};
}

} // namespace kovira
