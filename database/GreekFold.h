#pragma once

#include <QString>

struct sqlite3;

namespace kovira {

// The one folding of text for searches: Greek and Latin letters to lower case without
// accents or diaeresis, final sigma to sigma; everything else unchanged. SQLite gets it
// as the deterministic function kfold(), PostgreSQL as an IMMUTABLE SQL function built
// from the same table, so both engines fold alike and can index kfold(column).
QString greekFold(const QString &text);

// The two equally long strings that PostgreSQL's translate() needs.
QString greekFoldFrom();
QString greekFoldTo();

// Registers kfold() on an open SQLite handle.
bool registerSqliteFold(sqlite3 *db);

} // namespace kovira
