#pragma once

// The pick protocol: runs one kind's lookup procedure with the caller's parameter lists,
// returns at once when exactly one row matches, says so when none does, and otherwise
// lets the user choose in the pick dialog. The result is the chosen row's key, or 0 for
// no choice (nothing found, cancelled, or an error already shown).

#include <QString>

namespace kovira {

class Database;
class Session;

// What the protocol tells the user: plain information boxes with an OK button.
void ShowPickMessage(const QString &text);

// paramNames and paramValues are lists separated by carriage returns (character 13),
// matched by position. @Company_ID and @User_ID come from the session.
int ShowSelectDialog(Database &db, const Session &session, int kind, const QString &fieldName, const QString &title, int width,
                     int height, const QString &paramNames, const QString &paramValues);

// The lists of a call, built from pairs: joinPickList({"@A", "@B"}) == "@A\r@B".
QString joinPickList(const QStringList &items);

} // namespace kovira
