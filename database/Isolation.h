#pragma once

#include <QString>

namespace kovira {

// How a writing procedure's transaction sees others on PostgreSQL when it is the
// outermost call (SQLite serialises writers). Serializable unless declared; ReadCommitted
// suits a writer that locks every row it reads before reading it (docs/TRANSACTIONS.md).
enum class Isolation { Serializable, ReadCommitted };

void declareIsolation(const QString &procedure, Isolation isolation);
Isolation isolationOf(const QString &procedure);

// A writer whose one write is its last statement, and which neither refuses nor fails after
// it, joins a caller's transaction without a savepoint: before that write there is nothing
// of it to undo, and a failed write undoes itself on SQLite; on PostgreSQL a failed
// statement ends the caller's transaction, whose COMMIT is then refused, nothing kept
// (docs/TRANSACTIONS.md). Declared at start-up.
void joinWithoutSavepoint(const QString &procedure);
bool joinsWithoutSavepoint(const QString &procedure);

struct IsolationRegistrar {
    IsolationRegistrar(const QString &procedure, Isolation isolation) { declareIsolation(procedure, isolation); }
};

} // namespace kovira

// Beside the procedure's KOVIRA_PROCEDURE: KOVIRA_PROCEDURE_ISOLATION(VoucherInsert, ReadCommitted);
#define KOVIRA_ISOLATION_CONCAT_(a, b) a##b
#define KOVIRA_ISOLATION_CONCAT(a, b) KOVIRA_ISOLATION_CONCAT_(a, b)
#define KOVIRA_PROCEDURE_ISOLATION(NAME, ISOLATION)                                                                      \
    static const ::kovira::IsolationRegistrar KOVIRA_ISOLATION_CONCAT(kovira_isolation_, NAME){QStringLiteral(#NAME),  \
                                                                                             ::kovira::Isolation::ISOLATION}
