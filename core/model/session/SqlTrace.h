#pragma once

// The SQL trace: while the session's SQL_Profiler is 1, every statement and procedure call
// of the main connection goes to the user's trace file (WriteSqlProfiler) with the values it
// gets. Passwords, approval codes and the values of secret parameters are written masked.

#include "database/Binds.h"

#include <QSet>
#include <QString>

namespace kovira {

class Database;
class Session;

// The names (without ':' or '@') of the values of one command that the trace masks.
QSet<QString> sqlTraceSecretNames(const QString &text, const Binds &values, bool procedure);

// What the trace writes for one command: the statement (or "EXEC name"), then one line per
// value ("  :name = value"), secrets masked.
QString sqlTraceText(const QString &text, const Binds &values, bool procedure);

// Feeds db's commands to the session's trace file while session.SQL_Profiler is 1. A trace
// file that cannot be written switches the trace off and tells the user once; the command
// itself runs on.
void installSqlTrace(Database &db, Session &session);

} // namespace kovira
