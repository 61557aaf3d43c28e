#pragma once

#include <QString>

struct sqlite3;

namespace kovira {

class Dialect;

// The one folding of text for searches: Greek and Latin letters to lower case without
// accents or diaeresis, final sigma to sigma; everything else unchanged. SQLite gets it
// as the deterministic function kfold(), PostgreSQL as an IMMUTABLE SQL function built
// from the same table, so both engines fold alike and can index kfold(column).
QString greekFold(const QString &text);

// The two equally long strings that PostgreSQL's translate() needs.
QString greekFoldFrom();
QString greekFoldTo();

// A folded text expression compared and ordered by code point on both engines, as SQLite
// does and as the folded indexes of PostgreSQL are built (COLLATE "C"): the server's own
// locale then neither reorders the rows nor keeps those indexes from serving the order.
QString codepointOrder(const Dialect &dialect, const QString &expr);

// Registers kfold() on an open SQLite handle.
bool registerSqliteFold(sqlite3 *db);

} // namespace kovira
