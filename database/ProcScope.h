#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace kovira {

// Where a procedure's rows live: in the acting user's company, in a table the companies
// of the database share, or in the administration of users, rights and companies.
enum class ProcScope { Undeclared, Company, Shared, Administration };

// A declaration's scope as written: each id parameter (lower-cased "@name") with the name
// of its id kind, resolved when the procedure is registered.
struct DeclaredScope {
    ProcScope scope = ProcScope::Undeclared;
    QList<std::pair<QString, const char *>> kinds;
};

// The code of the DbError (Kind::Procedure) that refuses another company's id.
constexpr int ForeignIdRefused = -900;
// The code of the DbError that refuses an id whose owner cannot be found: an acting user
// that does not exist, a row whose parent (the document of a payment line …) is missing.
constexpr int OwnerNotFoundRefused = -902;

} // namespace kovira
