#pragma once

#include "core/ui/frame/FormFrame.h"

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
};

} // namespace kovira
