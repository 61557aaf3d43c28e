#include "crm/ui/CrmForms.h"

#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"

#include <QKeyEvent>
#include <QWidget>

namespace kovira::crm {

QWidget *openForm(const QString &formClass, QWidget *opener)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form)
        return nullptr;
    form->setAttribute(Qt::WA_DeleteOnClose);
    FormWindows::showInArea(form, opener);
    return form;
}

bool popupKey(QWidget *form, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        form->close();
        return true;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && watched != form) {
        QWidget *w = qobject_cast<QWidget *>(watched);
        if (!w || (w->focusPolicy() & Qt::TabFocus) == 0)
            return false;
        for (QWidget *n = key == Qt::Key_Down ? w->nextInFocusChain() : w->previousInFocusChain(); n && n != w;
             n = key == Qt::Key_Down ? n->nextInFocusChain() : n->previousInFocusChain()) {
            if (form->isAncestorOf(n) && n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus)) {
                n->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return false;
}

void tell(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention")); }

bool askYesNo(const QString &caption, const QString &text)
{
    return ShowMessageBox(caption, text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
}

} // namespace kovira::crm
