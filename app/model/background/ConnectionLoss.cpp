/*
 * Decides whether a database error means that the connection is gone, and brings the same Database
 * object back to life. ConnectionRecovery feeds errors through isLostConnection; a loss hides the
 * menu and starts a single-shot timer, whose handler asks the user and calls reconnectInPlace. A
 * failed attempt starts the timer again, while a successful one reloads rights and lists and shows
 * the menu. The flags m_disconnected and m_asking keep repeated errors from announcing the loss
 * twice or stacking questions.
 */
#include "app/model/background/ConnectionLoss.h"
#include "core/model/session/Login.h"

#include "app/model/background/BackgroundRules.h"
#include "database/EmbeddedConnection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>
#include <QUrl>

#include <dlfcn.h>
#include <sqlite3.h>

namespace kovira::background {

namespace {

// Expects SQLite's result code as decimal text; any other text is not taken as a loss.
bool sqliteLost(const QString &state)
{
    bool ok = false;
    const int code = state.toInt(&ok);
    if (!ok)
        return false;
    // Extended codes carry the primary code in their low byte: 266 (SQLITE_IOERR_READ) & 0xff
    // gives 10, SQLITE_IOERR. SQLITE_READONLY_DBMOVED is compared whole, because its primary code
    // also covers files that are merely write-protected.
    const int primary = code & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || code == SQLITE_READONLY_DBMOVED;
}

bool postgresLost(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
           || state == QLatin1String("57P03");
}

// PQstatus from the libpq the PostgreSQL driver has loaded; the program itself does not
// link libpq.
using PQstatusFn = int (*)(const void *);
PQstatusFn pqStatus()
{
    // Looked up once and kept, a null result included. RTLD_NOLOAD only finds a library that is
    // already in the process, so this must run after the driver has loaded libpq, as it does
    // behind the open-connection test in connectionStatusBad.
    static const PQstatusFn fn = [] {
        void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        return lib ? reinterpret_cast<PQstatusFn>(dlsym(lib, "PQstatus")) : nullptr;
    }();
    return fn;
}
constexpr int ConnectionBad = 1; // CONNECTION_BAD of libpq's ConnStatusType

} // namespace

bool connectionStatusBad(const Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return false;
    const QSqlDatabase c = db.connection();
    if (!c.isOpen() || !c.driver())
        return true;
    const QVariant handle = c.driver()->handle();
    // The type name is tested before the cast below, which reads the variant's storage as a PGconn
    // pointer; with another handle type that read would be invalid.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    const void *conn = *static_cast<void *const *>(handle.constData());
    const PQstatusFn status = pqStatus();
    return !conn || (status && status(conn) == ConnectionBad);
}

bool isLostConnection(const DbError &error, Engine engine, const Database *db)
{
    if (error.kind() == DbError::Kind::Connection)
        return true;
    // Only statement and retry errors can still hide a loss; other kinds end here as ordinary
    // errors.
    if (error.kind() != DbError::Kind::Statement && error.kind() != DbError::Kind::Retry)
        return false;
    const QString state = error.sqlState().trimmed();
    if (engine == Engine::SQLite)
        return sqliteLost(state);
    if (postgresLost(state))
        return true;
    // libpq's own failures ("server closed the connection unexpectedly", "no connection
    // to the server") come without a SQLSTATE; the connection status tells.
    return state.isEmpty() && db && connectionStatusBad(*db);
}

bool reconnectInPlace(Database &db, int connectTimeoutSeconds, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Cached statements belong to the session about to be closed, so they are dropped first.
    db.clearStatementCache();
    QSqlDatabase c = db.connection();
    if (c.isOpen())
        c.close();
    const ConnectionSettings &s = db.settings();
    if (db.engine() == Engine::SQLite) {
        // mode=rw: a file that was taken away stays missing instead of coming back empty.
        QUrl url = QUrl::fromLocalFile(QFileInfo(s.database).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        c.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // Without QSQLITE_OPEN_URI the name would be taken as a plain file name and mode=rw would
        // have no effect.
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(s.busyTimeoutMs));
    } else {
        QString options = s.options;
        // Replaces an existing time-out instead of adding a second one:
        // "connect_timeout=10;sslmode=require" becomes ";sslmode=require", loses the leading
        // semicolon and ends as "sslmode=require;connect_timeout=3".
        options.remove(QRegularExpression(QStringLiteral("(^|;)\\s*connect_timeout=[^;]*")));
        if (options.startsWith(u';'))
            options.remove(0, 1);
        // At least 1, because libpq reads zero or a negative value as waiting without limit.
        options += (options.isEmpty() ? QString() : QStringLiteral(";"))
                   + QStringLiteral("connect_timeout=%1").arg(qMax(1, connectTimeoutSeconds));
        c.setConnectOptions(options);
    }
    if (!c.open())
        return fail(c.lastError().text());
    try {
        if (db.engine() == Engine::SQLite) {
            setUpEmbeddedConnection(db, false); // opened read-write above
        } else {
            db.exec(QStringLiteral("SET client_min_messages = WARNING"));
        }
        // A database without the program's schema is not the one that went away.
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM SchemaVersion"));
        kovira::applySessionSettings(db);
    } catch (const DbError &e) {
        // A half-prepared session is not kept: the connection is closed again, so a later attempt
        // starts from the beginning.
        db.clearStatementCache();
        c.close();
        return fail(e.message());
    }
    db.clearStatementCache();
    return true;
}

// Single shot, so the next question comes only after the handler has finished and started the
// timer anew.
ConnectionRecovery::ConnectionRecovery(Database &db, Hooks hooks, QObject *parent)
    : QObject(parent), m_db(db), m_hooks(std::move(hooks))
{
    ReconnectTimer1 = new QTimer(this);
    ReconnectTimer1->setObjectName(QStringLiteral("ReconnectTimer1"));
    ReconnectTimer1->setInterval(10000);
    ReconnectTimer1->setSingleShot(true);
    connect(ReconnectTimer1, &QTimer::timeout, this, &ConnectionRecovery::ReconnectTimer1Timer);
}

// Can be called many times during one outage: connectionLost is emitted only for the first error,
// and a running timer is not restarted, so a stream of errors cannot keep pushing the question
// back.
bool ConnectionRecovery::handleError(const DbError &error)
{
    if (!isLostConnection(error, m_db.engine(), &m_db)) {
        if (m_hooks.showError)
            m_hooks.showError(error.message());
        return false;
    }
    const bool first = !m_disconnected;
    m_disconnected = true;
    if (m_hooks.setMenuVisible)
        m_hooks.setMenuVisible(false);
    // Further errors before the question came change nothing; the question, once
    // showing, re-arms the timer itself.
    if (!ReconnectTimer1->isActive() && !m_asking)
        ReconnectTimer1->start();
    if (first)
        emit connectionLost();
    return true;
}

// Only a DbError can lead to recovery; other exceptions are just shown.
void ConnectionRecovery::handleException(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error)) {
        handleError(*db);
        return;
    }
    if (m_hooks.showError)
        m_hooks.showError(QString::fromUtf8(error.what()));
}

void ConnectionRecovery::ReconnectTimer1Timer()
{
    ReconnectTimer1->stop();
    // The question may run its own event loop, in which more errors can arrive; the flag stops
    // handleError from starting the timer meanwhile.
    m_asking = true;
    // Without an askReconnect hook the reconnection is tried without asking.
    const bool ok = m_hooks.askReconnect ? m_hooks.askReconnect() : true;
    m_asking = false;
    if (!ok) {
        if (m_hooks.showMessage)
            m_hooks.showMessage(texts::reconnectDeclined());
        if (m_hooks.endProgram)
            m_hooks.endProgram();
        return;
    }
    if (!reconnectInPlace(m_db, connectTimeoutSeconds)) {
        ReconnectTimer1->start();
        return;
    }
    m_disconnected = false;
    if (m_hooks.closeChildWindows)
        m_hooks.closeChildWindows();
    ReconnectBasicDatasets();
    if (m_hooks.setMenuVisible)
        m_hooks.setMenuVisible(true);
    emit reconnected();
}

// Rights are loaded before the lists, and an exception from the first skips the second. Exceptions
// and the text returned by reopenSharedLists end in one message; an empty text means success.
bool ConnectionRecovery::ReconnectBasicDatasets()
{
    if (!m_db.isOpen())
        return false;
    QString problem;
    try {
        if (m_hooks.reloadRights)
            m_hooks.reloadRights();
        if (m_hooks.reopenSharedLists)
            problem = m_hooks.reopenSharedLists();
    } catch (const DbError &e) {
        problem = QStringLiteral("DbError ") + e.message();
    } catch (const std::exception &e) {
        problem = QStringLiteral("Exception ") + QString::fromUtf8(e.what());
    }
    if (problem.isEmpty())
        return true;
    if (m_hooks.showError)
        m_hooks.showError(texts::reconnectListsFailed() + problem);
    return false;
}

} // namespace kovira::background
