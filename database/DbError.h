#pragma once

#include <QString>

#include <stdexcept>

namespace kovira {

enum class Engine { SQLite, PostgreSQL };

// A failure of the database or of a procedure. `code` is the procedure's status code
// when a procedure refused (negative), 0 for engine errors; `sqlState` is the engine's
// code (SQLSTATE on PostgreSQL, the extended result code on SQLite).
class DbError : public std::runtime_error {
public:
    enum class Kind { Connection, Statement, UnknownProcedure, UnknownParameter, MissingParameter, Procedure, Retry };

    DbError(Kind kind, const QString &message, int code = 0, const QString &sqlState = {})
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_code(code), m_sqlState(sqlState)
    {
    }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    int code() const { return m_code; }
    QString sqlState() const { return m_sqlState; }
    // The engine reported a conflict that a retry can resolve (serialisation, deadlock, busy).
    bool isRetryable() const;
    // The connection itself went away (the recovery path of the main window).
    bool isConnectionLost() const;

private:
    Kind m_kind;
    QString m_message;
    int m_code;
    QString m_sqlState;
};

} // namespace kovira
