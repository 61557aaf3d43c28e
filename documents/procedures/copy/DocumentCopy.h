#pragma once

// Copies of stored documents into a new header row and the user's scratch lines: the
// header copies, the line copy of several documents, the bare header made for a party,
// and the launch chains that run a header copy and a line copy as one call.
#include "database/Procedure.h"

#include <QList>
#include <QString>

#include <optional>

namespace kovira::docs::copy {

// Copy kinds of Voucher_Duplicate.
enum DuplicateType { NewFromCurrent = 0, WorkingCopy = 1, Conversion = 2 };

// "(12,15, 31)" or "12,15,31": the ids in order, empty items dropped; nullopt when an item
// is not a key.
std::optional<QList<qint64>> parseIdList(const QString &text);
// "(12,15,31)".
QString bracketedIdList(const QList<qint64> &ids);

// Working copies (Voucher_myMode 1) of the documents sharing a static id with any source.
qint64 workingCopies(Database &db, const QList<qint64> &sources);

} // namespace kovira::docs::copy
