#pragma once

#include <QtGlobal>

namespace kovira {
class Database;
} // namespace kovira

namespace kovira::criteria {

// The grid a search window opens with, from the user's UseServerModeGridInSearches: 1 the
// server-mode grid (pages read from the server), 0 the whole result at once (also when the
// parameter cannot be read).
int searchGridMode(Database &db, qint64 userId, qint64 companyId);

} // namespace kovira::criteria
