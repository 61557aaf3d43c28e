#pragma once

#include "database/Binds.h"
#include "database/DbError.h"
#include "database/Dialect.h"
#include "database/SessionUser.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovira {

class ProcResult;
using Params = QVariantMap;

// Where a workstation's database lives. sql.dat keeps two lines: line 1 the server,
// line 2 the database. The server `(embedded)` selects SQLite with line 2 as the file;
// anything else is a PostgreSQL host[:port].
struct ConnectionSettings {
    static constexpr const char *EmbeddedMarker = "(embedded)";

    Engine engine = Engine::SQLite;
    QString host;     // PostgreSQL only
    int port = 5432;  // PostgreSQL only
    QString database; // SQLite file path, or the PostgreSQL database name
    // Installation settings, never constants. The password is not kept here: libpq
    // finds it in the user's pass file (PGPASSFILE / ~/.pgpass) or the environment.
    QString user;
    // A program user's password, typed at the login: kept in memory for the connections
    // of the session (reconnections, worker threads), never written or shown.
    QString password;
    QString options; // driver options, e.g. "sslmode=verify-full"
    int busyTimeoutMs = 10000;

    static ConnectionSettings sqlite(const QString &file);
    static ConnectionSettings postgres(const QString &hostPort, const QString &database, const QString &user = {});
    // The two lines of sql.dat; a relative SQLite path is taken against baseDir.
    static ConnectionSettings fromLines(const QString &server, const QString &database, const QString &baseDir);
    // Reads sql.dat; nullopt (and *error) when it is missing or has fewer than two lines.
    static std::optional<ConnectionSettings> fromSqlDat(const QString &path, QString *error = nullptr);
    QString describe() const;
};

// One connection to the database, owned by one thread. Every procedure call runs in its
// own transaction; outside a call the layer opens none.
class Database {
public:
    enum class Mode { Read, Write };

    // Opens a new connection; throws DbError when it cannot.
    static std::unique_ptr<Database> open(const ConnectionSettings &settings);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Engine engine() const { return m_settings.engine; }
    const Dialect &dialect() const { return m_dialect; }
    const ConnectionSettings &settings() const { return m_settings; }
    QSqlDatabase connection() const;
    bool isOpen() const;

    // One statement with named bindings (":name"); the statement is prepared once per
    // connection and reused. Throws DbError on failure. The returned query stays valid
    // until the same text is run again.
    QSqlQuery &exec(const QString &sql, const Binds &binds = {});
    // The same for a large result read once, first row to last, by a reader that keeps its
    // own copy: on PostgreSQL the rows arrive one at a time instead of all held at once
    // beside that copy. Nothing else may run on the connection until the last row is read.
    QSqlQuery &execStreamed(const QString &sql, const Binds &binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const Binds &binds = {});
    // Runs a script of statements separated by ';' at line ends (schema scripts).
    void execScript(const QString &script);

    // Runs body in one transaction: Write is serialisable (SQLite BEGIN IMMEDIATE,
    // PostgreSQL SERIALIZABLE) and is retried with a short random back-off when the
    // server reports a serialisation failure; Read is a read-only transaction. A nested
    // call joins the transaction already open.
    void transaction(Mode mode, const std::function<void()> &body);
    bool inTransaction() const { return m_depth > 0; }

    // Calls a registered procedure by name with named parameters ("@User_id" …).
    ProcResult call(const QString &name, const Params &params = {});
    // The company the company check found for acting user `user` in the call now running
    // (kept until the outermost call ends); nullopt when it has not looked that user up.
    std::optional<qint64> actingCompany(qint64 user) const;
    // Who the connection logged in as (PostgreSQL roles, database/ServerRoles.h). On a
    // user's role every call acts for that user only.
    const SessionIdentity &identity() const { return m_identity; }

    // Around every call: the status bar's busy and done messages.
    std::function<void()> onBusy;
    std::function<void()> onDone;
    // Before each statement and each procedure call (the SQL trace): its text or the
    // procedure's name, and the values it gets.
    std::function<void(const QString &text, const Binds &values, bool procedure)> onCommand;

    // Retries needed by write transactions since the connection opened (benchmarks).
    qint64 retryCount() const { return m_retries; }
    int maxRetries = 60;
    // Statements sent to the engine while counting is on, transaction control and
    // savepoints included (benchmarks).
    bool countStatements = false;
    qint64 statementCount() const { return m_sent; }

    void clearStatementCache();
    // Moves this connection to another database (the server switch), so every holder of
    // it follows. The new one is tried first: when it cannot be opened this throws DbError
    // and the connection stays where it was.
    void moveTo(const ConnectionSettings &settings);

private:
    explicit Database(const ConnectionSettings &settings);
    void connect();
    void begin(Mode mode);
    void commit();
    void rollback();
    void finishOpenStatements();
    QSqlQuery &control(const QString &sql);

    ConnectionSettings m_settings;
    Dialect m_dialect;
    QString m_name;
    struct Statement {
        QSqlQuery query;
        QStringList names; // its placeholders, in order of first appearance (":name")
        QStringList bare;  // the same without the colon
    };
    // Held by pointer: a caller may still read one statement while running others.
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    std::vector<std::shared_ptr<Statement>> m_retired;
    std::shared_ptr<Statement> m_direct; // the last statement run unprepared
    QHash<QString, std::shared_ptr<Statement>> m_control;
    bool m_streamed = false; // the statement exec runs is read by execStreamed
    int m_depth = 0;
    SessionIdentity m_identity;
    qint64 m_retries = 0;
    qint64 m_sent = 0;
    void sent() { m_sent += countStatements ? 1 : 0; }
};

// Binds a value the way the engine stores it (Money as exact text on PostgreSQL).
QVariant toSqlValue(const QVariant &value, Engine engine);

} // namespace kovira
