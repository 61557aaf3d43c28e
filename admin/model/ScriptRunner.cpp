/*
 * Runs SQL script text on a connection of its own, to SQLite or PostgreSQL, and gathers rows,
 * server notices and errors into one output text. run() and runFile() can also write that text to
 * a file. runClaimed() puts a claim statement and the script into one transaction, which is
 * committed only if the script succeeds and the keep callback accepts the output. The flags in
 * ScriptRun tell how far a run got. runSqlQuery() at the end checks the user's menu right before
 * it creates a runner.
 */
#include "admin/model/ScriptRunner.h"

#include "core/types/TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace kovira::admin {

// Only a byte order mark is recognised here; text without one is read as Windows-1253, so a UTF-8
// script with Greek text must carry the mark.
QString decodeScript(const QByteArray &bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        QString text = decoder(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return TextCodec::decode(bytes, Codepage::Windows1253);
}

// The phrase must fill a whole line, apart from surrounding blanks or a carriage return: "Done"
// matches " Done" but not "Done 3". Case counts.
bool outputHasPhrase(const QString &output, const QString &phrase)
{
    const QStringList lines = output.split(u'\n');
    for (const QString &line : lines)
        if (line.trimmed() == phrase)
            return true;
    return false;
}

ScriptRunner::ScriptRunner(ConnectionSettings settings, QString password)
    : m_settings(std::move(settings)), m_password(std::move(password))
{
}

// Builds a libpq connection string without the password, which runPostgres() passes separately. An
// empty database argument falls back to the one in the settings.
QByteArray ScriptRunner::conninfo(const ConnectionSettings &s, const QString &database)
{
    const auto quoted = [](const QString &v) {
        QString e = v;
        // Backslashes go first, otherwise those added for the quotes would be doubled. The name
        // my'db becomes 'my\'db'.
        e.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        return QStringLiteral("'%1'").arg(e);
    };
    QStringList parts;
    if (!s.host.isEmpty())
        parts << QStringLiteral("host=") + quoted(s.host);
    parts << QStringLiteral("port=%1").arg(s.port);
    parts << QStringLiteral("dbname=") + quoted(database.isEmpty() ? s.database : database);
    if (!s.user.isEmpty())
        parts << QStringLiteral("user=") + quoted(s.user);
    // The driver's options are "key=value;key=value".
    for (const QString &option : s.options.split(u';', Qt::SkipEmptyParts))
        parts << option.trimmed();
    return parts.join(u' ').toUtf8();
}

namespace {

// The server's message as one "ERROR: …" line: libpq's own already names its severity.
QString errorLine(const char *message)
{
    const QString text = QString::fromUtf8(message);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):"));
    return severity.match(text).hasMatch() ? text : QStringLiteral("ERROR: ") + text;
}

// An earlier output file is replaced only at commit. The result is handed back unchanged whatever
// happens to the file.
ScriptRun written(ScriptRun result, const QString &outputPath)
{
    if (!outputPath.isEmpty()) {
        QSaveFile out(outputPath);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(result.output.toUtf8());
            out.commit();
        }
    }
    return result;
}

} // namespace

ScriptRun ScriptRunner::run(const QString &script, const QString &outputPath) const
{
    return written(m_settings.engine == Engine::SQLite ? runSqlite(script) : runPostgres(script), outputPath);
}

// Passing the addresses switches the engine methods to claim mode; run() leaves them null, so no
// transaction is opened around its script.
ScriptRun ScriptRunner::runClaimed(const QString &script, const ScriptClaim &claim,
                                   const std::function<bool(const QString &)> &keep) const
{
    return m_settings.engine == Engine::SQLite ? runSqlite(script, &claim, &keep) : runPostgres(script, &claim, &keep);
}

ScriptRun ScriptRunner::runFile(const QString &scriptPath, const QString &outputPath) const
{
    QFile f(scriptPath);
    // An unreadable script is reported through the output text, and no connection is opened.
    if (!f.open(QIODevice::ReadOnly)) {
        ScriptRun result;
        result.output = QStringLiteral("Δεν είναι δυνατή η ανάγνωση του αρχείου %1: %2\n").arg(scriptPath, f.errorString());
        return written(result, outputPath);
    }
    return run(decodeScript(f.readAll()), outputPath);
}

namespace {

// Cells are joined by tabs, so 1, NULL and x give "1", "NULL" and "x" on one line. The text does
// not tell an SQL null from the string NULL.
QString rowLine(int n, const std::function<QString(int)> &cell)
{
    QStringList cells;
    for (int i = 0; i < n; ++i)
        cells << cell(i);
    return cells.join(u'\t') + u'\n';
}

// Called by sqlite3_exec for each row; a return value other than 0 would abort the script.
int sqliteRow(void *out, int n, char **values, char **)
{
    *static_cast<QString *>(out) += rowLine(n, [&](int i) { return values[i] ? QString::fromUtf8(values[i]) : QStringLiteral("NULL"); });
    return 0;
}

// Notices land between the rows in order of arrival, and libpq ends them with a newline itself.
void pgNotice(void *out, const char *message)
{
    *static_cast<QString *>(out) += QString::fromUtf8(message);
}

} // namespace

ScriptRun ScriptRunner::runSqlite(const QString &script, const ScriptClaim *claim,
                                  const std::function<bool(const QString &)> *keep) const
{
    ScriptRun result;
    sqlite3 *db = nullptr;
    const QByteArray file = m_settings.database.toUtf8();
    // Without the create flag a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result.output = QStringLiteral("Δεν είναι δυνατή η σύνδεση με τη βάση δεδομένων: %1\n")
                            .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        // A failed open usually still yields a handle, which supplies the message above and must
        // be closed; closing null does nothing.
        sqlite3_close(db);
        return result;
    }
    sqlite3_busy_timeout(db, m_settings.busyTimeoutMs);
    // This setting belongs to the connection and has no effect inside a transaction, so it must
    // precede BEGIN.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    result.ran = true;
    if (claim) {
        // The write lock first: a second run waits here, then finds the first one's row.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, claim->sql.toUtf8().constData(), -1, &st, nullptr);
        // SQLITE_STATIC makes SQLite use these bytes without copying, so the list must outlive the
        // statement. Parameters are numbered from 1, hence i + 1 below.
        QList<QByteArray> values;
        for (const QString &v : claim->values)
            values << v.toUtf8();
        for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
            rc = sqlite3_bind_text(st, i + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) {
            // A constraint violation is taken as the claim being held already. The low byte of an
            // extended code is the basic one: 1555, a primary key violation, gives 19,
            // SQLITE_CONSTRAINT. Other errors leave claimed true.
            result.claimed = (rc & 0xff) != SQLITE_CONSTRAINT;
            result.output += QStringLiteral("ERROR: %1\n").arg(QString::fromUtf8(sqlite3_errmsg(db)));
            // Autocommit is off only while a transaction is open; if BEGIN itself failed there is
            // nothing to roll back.
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return result;
        }
    }
    char *error = nullptr;
    const QByteArray text = script.toUtf8();
    // Statements run in turn up to the first error, and the rows printed before it stay in the
    // output.
    const int rc = sqlite3_exec(db, text.constData(), sqliteRow, &result.output, &error);
    if (rc != SQLITE_OK) {
        result.output += QStringLiteral("ERROR: %1\n").arg(QString::fromUtf8(error ? error : sqlite3_errstr(rc)));
        // A script that opened a transaction of its own leaves nothing half-done.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        result.ok = true;
    }
    sqlite3_free(error);
    // A script that ended the transaction itself has autocommit back on, so nothing is left to
    // decide here and keep is not asked.
    if (claim && !sqlite3_get_autocommit(db)) {
        // keep is consulted only after a successful script; a missing or empty callback counts as
        // consent.
        const bool commit = result.ok && (!keep || !*keep || (*keep)(result.output));
        result.committed = commit && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        // A COMMIT can fail and leave the transaction open, for example when the database is busy.
        if (!result.committed && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return result;
}

ScriptRun ScriptRunner::runPostgres(const QString &script, const ScriptClaim *claim,
                                    const std::function<bool(const QString &)> *keep) const
{
    ScriptRun result;
    const QByteArray info = conninfo(m_settings);
    const QByteArray password = m_password.toUtf8();
    // With the last argument of the connect call at 1, dbname is expanded as a whole connection
    // string. The entries after it override the same keys inside it, and the password needs no
    // quoting here. A null password is skipped.
    const char *keys[] = {"dbname", "password", "connect_timeout", "application_name", nullptr};
    const char *values[] = {info.constData(), password.isEmpty() ? nullptr : password.constData(), "5", "kovira-script",
                            nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        result.output = QStringLiteral("Δεν είναι δυνατή η σύνδεση με τον Server της βάσης δεδομένων: %1")
                            .arg(QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory"));
        PQfinish(conn);
        return result;
    }
    // The connection keeps a pointer to result.output, so it must be finished before result is
    // returned.
    PQsetNoticeProcessor(conn, pgNotice, &result.output);
    PQsetClientEncoding(conn, "UTF8");
    result.ran = true;
    if (claim) {
        QString sql = claim->sql;
        // PostgreSQL numbers its placeholders: "VALUES (?, ?)" becomes "VALUES ($1, $2)". Every
        // question mark is replaced, so the claim may use them only as placeholders.
        for (int i = 1; sql.contains(u'?'); ++i)
            sql.replace(sql.indexOf(u'?'), 1, QStringLiteral("$%1").arg(i));
        // The pointers refer to the bytes in claimValues, so that list is completed first and both
        // live until the claim has been executed.
        QList<QByteArray> claimValues;
        QList<const char *> pointers;
        for (const QString &v : claim->values)
            claimValues << v.toUtf8();
        for (const QByteArray &v : claimValues)
            pointers << v.constData();
        PQclear(PQexec(conn, "BEGIN"));
        PGresult *r = PQexecParams(conn, sql.toUtf8().constData(), int(pointers.size()), nullptr, pointers.constData(), nullptr,
                                   nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            // Only 23505, a unique violation, means the claim is taken. A failure without a state,
            // such as a lost connection, leaves claimed true.
            result.claimed = !(state && qstrcmp(state, "23505") == 0);
            result.output += errorLine(PQresultErrorMessage(r));
            PQclear(r);
            PQclear(PQexec(conn, "ROLLBACK"));
            PQfinish(conn);
            return result;
        }
        PQclear(r);
    }
    bool failed = false;
    // The whole text goes out at once and may hold several statements. Without a claim, PostgreSQL
    // runs them as one implicit transaction unless the script controls transactions itself.
    if (!PQsendQuery(conn, script.toUtf8().constData())) {
        result.output += errorLine(PQerrorMessage(conn));
        failed = true;
    }
    // Results must be fetched until null before the connection takes another command, so an error
    // does not leave the loop; the COMMIT or ROLLBACK below depends on this.
    while (PGresult *r = PQgetResult(conn)) {
        switch (PQresultStatus(r)) {
        case PGRES_TUPLES_OK: {
            const int rows = PQntuples(r), cols = PQnfields(r);
            for (int row = 0; row < rows; ++row)
                result.output += rowLine(cols, [&](int c) {
                    return PQgetisnull(r, row, c) ? QStringLiteral("NULL") : QString::fromUtf8(PQgetvalue(r, row, c));
                });
            break;
        }
        case PGRES_COMMAND_OK:
        case PGRES_EMPTY_QUERY:
            break;
        // No client data exists to send. Ending the copy with an error makes the server fail the
        // statement, so the loop can go on.
        case PGRES_COPY_IN:
            PQputCopyEnd(conn, "COPY FROM STDIN is not supported in a script");
            failed = true;
            break;
        // The copied rows must be drained before the next result; each buffer holds one row and is
        // freed here.
        case PGRES_COPY_OUT: {
            char *buffer = nullptr;
            while (PQgetCopyData(conn, &buffer, 0) > 0) {
                result.output += QString::fromUtf8(buffer);
                PQfreemem(buffer);
            }
            break;
        }
        default:
            result.output += errorLine(PQresultErrorMessage(r));
            failed = true;
            break;
        }
        PQclear(r);
    }
    result.ok = !failed;
    if (claim) {
        const bool commit = result.ok && (!keep || !*keep || (*keep)(result.output));
        PGresult *r = PQexec(conn, commit ? "COMMIT" : "ROLLBACK");
        // Counts as committed only when the command succeeded and the connection is back outside
        // any transaction.
        result.committed = commit && PQresultStatus(r) == PGRES_COMMAND_OK
                           && PQtransactionStatus(conn) == PQTRANS_IDLE;
        PQclear(r);
    }
    PQfinish(conn);
    return result;
}

} // namespace kovira::admin

#include "admin/model/DatabaseBackup.h"

namespace kovira::admin {

// A user without the right gets the refusal text and no connection is opened. When both are given,
// scriptPath takes precedence over script.
ScriptRun runSqlQuery(Database &db, qint64 userId, const QString &script, const QString &scriptPath,
                      const QString &outputPath, const QString &password)
{
    if (!backup::hasMenuRight(db, userId, QString::fromLatin1(backup::SqlQueryRight))) {
        ScriptRun refused;
        refused.output = backup::text::noRight();
        return refused;
    }
    ScriptRunner runner(db.settings(), password);
    return scriptPath.isEmpty() ? runner.run(script, outputPath) : runner.runFile(scriptPath, outputPath);
}

} // namespace kovira::admin
