#pragma once

#include <QString>
#include <QStringList>

namespace kovira {

// A search inside a word ("*δερμ", "*γνατ*10") finds its candidates through the trigram
// index over the folded text and then re-checks its exact folded condition; this is the
// candidate part for SQLite's FTS5 trigram tables.
//
// The MATCH expression that every row matching one of the typed texts satisfies: each run
// of three or more characters of the folded texts (split at "*") a quoted phrase, all of
// them required. Empty when no run is long enough for a trigram to find it, and the search
// must read the rows instead.
QString trigramMatch(const QStringList &typedTexts);

// Whether a typed text has such a run at all.
bool hasTrigramRun(const QString &typed);

} // namespace kovira
