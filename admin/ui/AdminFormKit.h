#pragma once

// Small helpers the administration forms share: the running program's database and
// session, the button bar and the message box.

#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/ModuleForm.h"

#include <QPushButton>
#include <QString>

namespace kovira {

class Database;
class Session;

namespace adminkit {
// The main connection, or nullptr before it exists.
Database *db();
// The session of the running program (a default one before login).
Session &session();
void tell(const QString &text, const QString &icon = QStringLiteral("Done"));
bool ask(const QString &text);
} // namespace adminkit

} // namespace kovira
