#pragma once

#include <QString>

namespace kovira {

// How a writing procedure's transaction sees others on PostgreSQL when it is the
// outermost call (SQLite serialises writers). Serializable unless declared; ReadCommitted
// suits a writer that locks every row it reads before reading it (docs/TRANSACTIONS.md).
enum class Isolation { Serializable, ReadCommitted };

void declareIsolation(const QString &procedure, Isolation isolation);
Isolation isolationOf(const QString &procedure);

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
