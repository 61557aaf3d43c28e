#pragma once

// The state of the database's file as the user is told it. An SQLite file the user may
// not write is opened read-only: reads work, every write is refused with readOnlyMessage().
#include <QString>

namespace kovira {

class Database;

bool openedReadOnly(const Database &db);
QString readOnlyMessage();
// What a write that found the database's disk full is told (nothing of it was kept).
QString diskFullMessage();

} // namespace kovira
