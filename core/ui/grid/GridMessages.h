#pragma once

// The grid's plain messages go through the system's standard message dialog.

#include "core/ui/dialogs/MessageBox.h"

namespace kovira::gridmsg {

inline void plain(const QString &text) { MessageDlgCaptions(text, QMessageBox::Information, QMessageBox::Ok, {}); }
inline void error(const QString &text) { ShowMessageBox(QStringLiteral("Σφάλμα"), text, QString(), false, false, true, QStringLiteral("Error")); }

} // namespace kovira::gridmsg
