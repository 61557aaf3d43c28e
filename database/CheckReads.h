#pragma once

#include "database/Binds.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace kovira {

class Database;

// A one-value read of a procedure's body that depends only on the acting user (bound :u):
// the call's company check reads it in its own statement, and the body's `scalar` with the
// same text and user gets that value without another round trip. Only for rows the body
// does not write before it reads them.
void readWithCompanyCheck(const QString &procedure, const QString &sql);

// The reads declared for `procedure` (lower-cased name), for the company check.
const QStringList &companyCheckReads(const QString &procedure);
// Keeps what the company check read for user `user` on `db` until the outer call ends.
void keepCheckRead(const Database &db, const QString &sql, qint64 user, const QVariant &value);
void dropCheckReads(const Database &db);
// The kept value of `sql` bound with exactly :u = that user, taken once.
std::optional<QVariant> takeCheckRead(const Database &db, const QString &sql, const Binds &binds);

} // namespace kovira
