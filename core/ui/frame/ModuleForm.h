#pragma once

#include "core/ui/frame/FormFrame.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace kovira {

// A module form: the common form frame comes with the base (rights and size on show,
// size memory and free on close, Esc clicks "close_btn").
class ModuleForm : public QWidget {
    Q_OBJECT
public:
    explicit ModuleForm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window) : QWidget(parent, flags)
    {
        FormFrame::attach(this);
    }

protected:
    // The card forms' keys, for their event filters: Up/Down move between the fields (not in
    // a list box), Enter moves on (not in the search box, where it searches), Esc closes.
    // True when the key was taken.
    bool cardKey(QObject *watched, QEvent *event, const QObject *search)
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && !qobject_cast<QComboBox *>(watched)) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != search) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        return false;
    }
};

} // namespace kovira
