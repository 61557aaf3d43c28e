#pragma once

// An SQLite file the user may not write is opened read-only: reads work, every write is
// refused with readOnlyMessage().
#include <QString>

namespace kovira {

class Database;

bool openedReadOnly(const Database &db);
QString readOnlyMessage();

} // namespace kovira
