#pragma once

#include "core/types/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kovira {

// The rows of one SELECT a procedure returns.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows;

    int rowCount() const { return int(rows.size()); }
    int column(const QString &name) const; // -1 when missing (case-insensitive)
    QVariant value(int row, const QString &name) const;
    static ResultSet fromQuery(QSqlQuery &query);
};

class ProcResult {
public:
    int returnValue = 0;
    QVariantMap outputs; // keyed by the declared name ("@Voucher_id")
    QList<ResultSet> resultSets;
    bool rolledBack = false; // the procedure refused and nothing it wrote was kept
    bool refusedForRight = false; // refused by the call layer: the acting user lacks the declared right

    QVariant output(const QString &name) const;
    const ResultSet &resultSet(int i = 0) const;
};

struct ParamSpec {
    enum Direction { In, Out, InOut };
    QString name;            // "@User_id"
    QMetaType::Type type = QMetaType::UnknownType;
    Direction direction = In;
    QVariant defaultValue;   // used when the caller leaves the parameter out
    bool required = false;   // no default: the caller must pass it
};

class ProcContext;

struct Procedure {
    QString name;
    bool writes = true;
    QList<ParamSpec> params;
    std::function<int(ProcContext &)> body;
};

// Helpers to declare parameters briefly.
ParamSpec in(const QString &name, QMetaType::Type type, const QVariant &defaultValue = {});
ParamSpec required(const QString &name, QMetaType::Type type);
ParamSpec out(const QString &name, QMetaType::Type type, const QVariant &initial = {});
ParamSpec inOut(const QString &name, QMetaType::Type type, const QVariant &defaultValue = {});

// Every procedure of the system, registered by name at start-up.
class ProcedureRegistry {
public:
    static ProcedureRegistry &global();
    void add(Procedure procedure);
    const Procedure *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, Procedure> m_procedures; // keyed by the lower-cased name
};

struct ProcedureRegistrar {
    explicit ProcedureRegistrar(Procedure procedure) { ProcedureRegistry::global().add(std::move(procedure)); }
};

// What a procedure body sees: its parameters, the connection inside its transaction,
// its outputs and the result sets it returns.
class ProcContext {
public:
    ProcContext(Database &db, const Procedure &procedure, QVariantMap values, ProcResult &result);

    Database &db() { return m_db; }
    const Dialect &dialect() const { return m_db.dialect(); }
    Engine engine() const { return m_db.engine(); }

    // A declared parameter's value (the caller's, or its default). Unknown names throw.
    QVariant param(const QString &name) const;
    qint64 integer(const QString &name) const;
    QString text(const QString &name) const;
    Money money(const QString &name) const;
    double real(const QString &name) const;
    bool flag(const QString &name) const;
    QDate date(const QString &name) const;
    bool isNull(const QString &name) const;
    void setOutput(const QString &name, const QVariant &value);

    // Statements inside the procedure's transaction.
    QSqlQuery &exec(const QString &sql, const Binds &binds = {}) { return m_db.exec(sql, binds); }
    QVariant scalar(const QString &sql, const Binds &binds = {}) { return m_db.scalar(sql, binds); }
    ResultSet select(const QString &sql, const Binds &binds = {});
    // A write (UPDATE … RETURNING) that carries the call's owed company check at the end of
    // its RETURNING list (owedCheckColumns) instead of settling it by a statement first. Only
    // for a write whose own WHERE keeps it to the acting user's company: another company's id
    // then matches no row, nothing is written, and the check, run when no row came back,
    // refuses it.
    ResultSet writeCarryingCheck(const QString &sql, const Binds &binds = {});
    // Returns the rows of the statement to the caller as the next result set.
    void returnRows(const QString &sql, const Binds &binds = {});
    void returnRows(ResultSet rows);

    // Another procedure, inside this one's transaction.
    ProcResult call(const QString &name, const Params &params = {});

    // Ends the procedure with a refusal: nothing it wrote is kept, the caller gets `code`.
    int refuse(int code);
    // Ends the procedure with an error the caller sees as DbError (nothing kept).
    [[noreturn]] void fail(const QString &message, int code = -1);

    bool refused() const { return m_refused; }

private:
    Database &m_db;
    const Procedure &m_procedure;
    QVariantMap m_values; // keyed by the declared names ("@User_id")
    ProcResult &m_result;
    bool m_refused = false;
};

} // namespace kovira

// Registers a procedure at start-up: KOVIRA_PROCEDURE(VoucherInsert, true, {params…}, body)
#define KOVIRA_CONCAT_(a, b) a##b
#define KOVIRA_CONCAT(a, b) KOVIRA_CONCAT_(a, b)
#define KOVIRA_PROCEDURE(NAME, WRITES, PARAMS, ...)                                                                     \
    static const ::kovira::ProcedureRegistrar KOVIRA_CONCAT(kovira_proc_, NAME){                                      \
        ::kovira::Procedure{QStringLiteral(#NAME), WRITES, PARAMS, __VA_ARGS__}}
