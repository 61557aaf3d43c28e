#pragma once

#include "core/model/util/Messages.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace kovira {

// The standard message dialog with the caller's button captions, in the order of the
// standard button kinds (yes, no, OK, cancel, abort, retry, ignore, no to all, yes to all,
// help, close, then Qt's other kinds); missing captions keep the standard text, extra ones
// are ignored. Returns the standard modal result of the button pressed (mrCancel when the
// dialog is closed without one).
int MessageDlgCaptions(const QString &msg, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                       const QStringList &captions);

} // namespace kovira
