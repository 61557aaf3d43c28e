#pragma once

// The company's administrator code, kept only as a salted slow hash. On PostgreSQL no
// user's role reads the hash (database/ServerRoles.h): the server hands the salt, the
// typed code's hash is derived here and the server compares and stores. On SQLite the
// file is the workstation's own and the column is read as it is.
#include "database/Procedure.h"

namespace kovira::adminCode {

// An SQL expression, for a select, that is 1 when the company `companyId` (an expression;
// a column qualified by its table's name) has a code, else 0.
QString storedSql(ProcContext &ctx, const QString &companyId);

bool has(ProcContext &ctx, qint64 company);

enum class Check { None, Right, Wrong };
Check check(ProcContext &ctx, qint64 company, const QString &typed);

// Stores `code` (empty: no code) for the company. The caller has decided that the acting
// user may; `inForce` is the code he gave, which the server checks again for a user who is
// not the company's administrator.
void store(ProcContext &ctx, qint64 company, const QString &code, const QString &inForce);

} // namespace kovira::adminCode
