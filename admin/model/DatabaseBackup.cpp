/*
 * Backs up and restores the database, copying SQLite files page by page and running pg_dump and
 * pg_restore for PostgreSQL. backupTo, backupMany and restoreFrom run their inner functions inside
 * unlessServerDown, which turns a lost connection into a refusal. A backup passes its checks, is
 * written to a .part file, renamed and, for the session's own database, recorded in BackupHistory.
 * A restore checks the dump first; for PostgreSQL that leaves its SQL in a temporary file, which
 * is applied while other connections are shut out. The session is reconnected last.
 */
#include "admin/model/DatabaseBackup.h"

#include "admin/model/ScriptRunner.h"
#include "admin/procedures/AdminChecks.h"
#include "database/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace kovira::admin::backup {

namespace {

Outcome refused(const QString &message, const QString &detail = {})
{
    return {false, message, detail};
}

bool blank(const QString &name)
{
    return name.trimmed().isEmpty();
}

void pumpOnce(const Job &job)
{
    if (job.pump)
        job.pump();
}

// A refusal shared by both directions: the right, the hosted database.
std::optional<Outcome> commonRefusal(Database &db, const Job &job, const char *right)
{
    // Needs no query, so it comes before the grant is looked up in the database.
    if (job.online.trimmed() == QLatin1String("1"))
        return refused(text::online());
    if (!job.asOwner && !hasMenuRight(db, job.userId, QString::fromLatin1(right)))
        return refused(text::noRight());
    return std::nullopt;
}

// The tools report a failed connection only as text on stderr, so it is recognised by pieces of
// libpq's English wording.
bool connectionFailure(const QString &toolError)
{
    return toolError.contains(QLatin1String("connection to server")) || toolError.contains(QLatin1String("could not connect"))
           || toolError.contains(QLatin1String("Connection refused")) || toolError.contains(QLatin1String("could not translate host"));
}

// Whether the server of s answers at all (libpq's ping: no login, no database needed).
bool serverAnswers(const ConnectionSettings &s)
{
    const QByteArray info = ScriptRunner::conninfo(s);
    const char *keys[] = {"dbname", "connect_timeout", nullptr};
    const char *values[] = {info.constData(), "5", nullptr};
    // The last argument makes libpq expand the connection string passed as dbname. A server that
    // rejects connections, for instance while it starts up, still counts as answering.
    return PQpingParams(keys, values, 1) != PQPING_NO_RESPONSE;
}

// What a failed tool or connection of the tools says: the server gone, the tools' login
// refused by a server that answers, or the step's own failure.
QString failureText(const ConnectionSettings &s, const QString &error, const QString &failed)
{
    if (!connectionFailure(error))
        return failed;
    return s.engine == Engine::PostgreSQL && serverAnswers(s) ? text::toolLoginRefused(s.user) : text::serverDown();
}

// The connection the tools use. A program user's own role is held to its company's rows by
// the server (pg_dump refuses to copy such tables) and may not replace the database: the
// tools log in as the owner's login instead.
ConnectionSettings toolSettings(Database &db, const Job &job)
{
    ConnectionSettings s = db.settings();
    // The program user's password is cleared along with the login, because it does not belong to
    // the owner; runTool and pgConnect take job.password instead.
    if (db.engine() == Engine::PostgreSQL && db.identity().user) {
        s.user = job.ownerLogin;
        s.password.clear();
    }
    return s;
}

// Runs a PostgreSQL client tool to its end; the password, when there is one, in its
// environment only. False (and *error: its own words) when it failed.
bool runTool(const QString &program, const QStringList &args, const Job &job, QString *error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With an empty password PGPASSWORD is left as inherited, so libpq can still use the
    // environment or its pass file.
    if (!job.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), job.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    p.setProcessEnvironment(env);
    // A tool that tries to read standard input meets end of file at once instead of waiting for
    // someone to type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("%1: %2").arg(program, p.errorString());
        return false;
    }
    while (!p.waitForFinished(100))
        pumpOnce(job);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A crashed tool fails whatever its exit code reads. One that wrote nothing to stderr is
    // reported by name and code, such as "pg_dump: exit 1".
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = err.isEmpty() ? QStringLiteral("%1: exit %2").arg(program).arg(p.exitCode()) : err;
        return false;
    }
    return true;
}

// SQLite can leave the handle null when it has no memory for one; the message then comes from the
// result code alone.
QString sqliteError(sqlite3 *db, int rc)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Copies every page of `from` into `to` with the engine's backup API (one transaction on
// `to`); waits for other connections' locks.
bool sqliteCopy(const QString &from, int fromFlags, const QString &to, int toFlags, int busyMs, const Job &job, QString *error)
{
    sqlite3 *src = nullptr, *dst = nullptr;
    bool ok = false;
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &src, fromFlags, nullptr);
    if (rc != SQLITE_OK) {
        *error = sqliteError(src, rc);
    } else if ((rc = sqlite3_open_v2(to.toUtf8().constData(), &dst, toFlags, nullptr)) != SQLITE_OK) {
        *error = sqliteError(dst, rc);
    } else {
        sqlite3_busy_timeout(src, busyMs);
        sqlite3_busy_timeout(dst, busyMs);
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b) {
            *error = sqliteError(dst, SQLITE_ERROR);
        } else {
            int waited = 0;
            do {
                // Each step copies at most 4096 pages, 16 MiB at a page size of 4 KiB, so the pump
                // gets its turn during a long copy.
                rc = sqlite3_backup_step(b, 4096);
                pumpOnce(job);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    // The count runs over the whole copy and progress does not reset it: with
                    // busyMs at 5000 the 101st busy step gives up. The busy timeout set above may
                    // add its own wait inside a step.
                    if ((waited += 50) > busyMs)
                        break;
                    QThread::msleep(50);
                }
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            // Finishing an incomplete copy rolls back what was written to the destination. Only
            // SQLITE_DONE means the last page arrived, so leaving the loop on a lock or an error
            // counts as failure.
            sqlite3_backup_finish(b);
            ok = rc == SQLITE_DONE;
            if (!ok)
                *error = sqliteError(dst, rc);
        }
    }
    // Both handles are closed on every path, since a failed open can still hand back a handle that
    // needs closing; closing a null one does nothing.
    sqlite3_close(src);
    sqlite3_close(dst);
    return ok;
}

QByteArray quotedIdentifier(PGconn *conn, const QString &name)
{
    const QByteArray n = name.toUtf8();
    // libpq adds the double quotes and doubles those inside the name, following the connection's
    // encoding. The buffer is libpq's own, so it is copied and released with PQfreemem.
    char *q = PQescapeIdentifier(conn, n.constData(), size_t(n.size()));
    const QByteArray out = q ? QByteArray(q) : QByteArray();
    PQfreemem(q);
    return out;
}

PGconn *pgConnect(const ConnectionSettings &s, const Job &job, const QString &database = {})
{
    const QByteArray info = ScriptRunner::conninfo(s, database);
    const QByteArray password = job.password.toUtf8();
    const char *keys[] = {"dbname", "password", "connect_timeout", "application_name", nullptr};
    // A null value counts as not given, which leaves libpq free to look in its environment or pass
    // file. Keywords after dbname override the same ones inside the expanded connection string.
    const char *values[] = {info.constData(), password.isEmpty() ? nullptr : password.constData(), "5", "kovira-restore", nullptr};
    return PQconnectdbParams(keys, values, 1);
}

bool pgCommand(PGconn *conn, const QByteArray &sql, QString *error)
{
    PGresult *r = PQexec(conn, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    // A chunk with nothing but SQL comments comes back as PGRES_EMPTY_QUERY and must not stop a
    // restore. A null result, as PQexec gives for a null connection, reads as a fatal error and so
    // fails.
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The plain SQL of a custom-format dump, written by pg_restore (which reads the whole dump,
// so a truncated or foreign file fails here, before anything is touched).
bool dumpToSql(const QString &dump, const QString &sqlFile, const Job &job, QString *error)
{
    // No database is named, so pg_restore only writes a script. --if-exists keeps the drops of
    // --clean from failing on absent objects, and --single-transaction puts BEGIN and COMMIT into
    // the script; the ROLLBACK in restoreOne relies on that BEGIN.
    return runTool(QStringLiteral("pg_restore"),
                   {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                    QStringLiteral("-f"), sqlFile, dump},
                   job, error);
}

// The highest schema version in a dump's SQL (its SchemaVersion rows); -1 when it has none.
int dumpSchemaVersion(const QString &sqlFile)
{
    QFile f(sqlFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // After "COPY public.schemaversion (version, applied) FROM stdin;" column becomes 0, and rows
    // starting with 6 and 7 give 7. The column is looked up by name, so its position in the table
    // does not matter. A table without rows leaves best at -1.
    int column = -1, best = -1;
    bool inCopy = false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (!inCopy) {
            if (line.startsWith("COPY public.schemaversion (")) {
                const int open = line.indexOf('('), close = line.indexOf(')');
                const QList<QByteArray> cols = line.mid(open + 1, close - open - 1).split(',');
                for (int i = 0; i < cols.size(); ++i)
                    if (cols[i].trimmed() == "version")
                        column = i;
                inCopy = true;
            }
            continue;
        }
        // This marker ends the rows of the COPY block, so the rest of a possibly large script is
        // not read.
        if (line.startsWith("\\."))
            break;
        const QList<QByteArray> cells = line.trimmed().split('\t');
        if (column >= 0 && column < cells.size())
            best = qMax(best, cells[column].toInt());
    }
    return best;
}

// Applies pg_restore's SQL over conn: the statements in chunks between its entry headers,
// each COPY's rows through the copy protocol. Stops at the first error.
bool applySql(PGconn *conn, const QString &sqlFile, const Job &job, QString *error)
{
    QFile f(sqlFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    QByteArray chunk;
    // Sends the statements gathered so far and empties the chunk, also after a failure. Blank text
    // is not sent and counts as success.
    const auto flush = [&] {
        if (chunk.trimmed().isEmpty()) {
            chunk.clear();
            return true;
        }
        const bool ok = pgCommand(conn, chunk, error);
        chunk.clear();
        pumpOnce(job);
        return ok;
    };
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        // Cutting at the entry headers rather than at semicolons keeps a function body with
        // semicolons of its own in one piece.
        if (line.startsWith("-- Name: ") || line.startsWith("-- Data for Name: ")) {
            if (!flush())
                return false;
            continue;
        }
        // psql's own commands (\restrict, \unrestrict) are for psql, not the server.
        if (line.startsWith('\\'))
            continue;
        if (line.startsWith("COPY ") && line.trimmed().endsWith("FROM stdin;")) {
            // Statements gathered before the COPY have to run first, because they may create the
            // table it fills.
            if (!flush())
                return false;
            // The server answers with PGRES_COPY_IN and then expects rows, not SQL, on this
            // connection until the copy is ended.
            PGresult *r = PQexec(conn, line.constData());
            const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
            if (!copying)
                *error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            if (!copying)
                return false;
            while (!f.atEnd()) {
                const QByteArray row = f.readLine();
                // The end marker belongs to the script and is not sent; the second form covers a
                // last line without a newline.
                if (row == "\\.\n" || row == "\\.")
                    break;
                if (PQputCopyData(conn, row.constData(), int(row.size())) != 1) {
                    *error = QString::fromUtf8(PQerrorMessage(conn));
                    return false;
                }
            }
            // The null message ends the copy normally. Whether the server accepted the rows shows
            // only in the results that follow, and they must be read until null before the
            // connection takes another command.
            PQputCopyEnd(conn, nullptr);
            bool ok = true;
            while (PGresult *e = PQgetResult(conn)) {
                if (PQresultStatus(e) != PGRES_COMMAND_OK) {
                    ok = false;
                    *error = QString::fromUtf8(PQresultErrorMessage(e));
                }
                PQclear(e);
            }
            if (!ok)
                return false;
            continue;
        }
        chunk += line;
    }
    // The text after the last header includes the closing COMMIT, so the result of this flush
    // decides whether the restore took effect.
    return flush();
}

void writeHistory(Database &db, const QString &file, qint64 userId)
{
    db.transaction(Database::Mode::Write, [&] {
        db.exec(QStringLiteral("INSERT INTO BackupHistory (BackupHistory_FinishDate, BackupHistory_File, BackupHistory_User_id)"
                               " VALUES (:d, :f, :u)"),
                {{QStringLiteral("d"), QDateTime::currentDateTime()},
                 {QStringLiteral("f"), QFileInfo(file).absoluteFilePath()},
                 {QStringLiteral("u"), userId}});
    });
}

Outcome dumpDatabase(const ConnectionSettings &s, const QString &file, const Job &job)
{
    const QString part = file + QStringLiteral(".part");
    // A .part file left by an interrupted run would otherwise be opened by SQLite as an existing
    // destination.
    QFile::remove(part);
    QString error;
    bool ok = false;
    if (s.engine == Engine::SQLite) {
        ok = sqliteCopy(s.database, SQLITE_OPEN_READONLY, part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, s.busyTimeoutMs, job,
                        &error);
        if (ok) {
            // The copy stands alone: no write-ahead log beside it.
            sqlite3 *c = nullptr;
            if (sqlite3_open_v2(part.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                sqlite3_exec(c, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
            sqlite3_close(c);
        }
    } else {
        // Never a password prompt: a login the server asks one of fails at once instead of
        // waiting on the terminal for ever.
        ok = runTool(QStringLiteral("pg_dump"),
                     {QStringLiteral("--no-password"), QStringLiteral("-Fc"), QStringLiteral("-f"), part, QStringLiteral("-d"),
                      QString::fromUtf8(ScriptRunner::conninfo(s))},
                     job, &error);
    }
    // QFile::rename does not overwrite, so a file that took the name while the dump ran is kept
    // and the backup fails instead.
    if (ok && !QFile::rename(part, file)) {
        ok = false;
        error = QStringLiteral("rename %1").arg(file);
    }
    if (!ok) {
        QFile::remove(part);
        return refused(failureText(s, error, QStringLiteral("Η Διαδικασία Back Up απέτυχε.")), error);
    }
    return {true, text::done(), {}};
}

} // namespace

bool hasMenuRight(Database &db, qint64 userId, const QString &component)
{
    return db.scalar(menuRightCountSql(), {{QStringLiteral("u"), userId}, {QStringLiteral("c"), component}}).toInt() > 0;
}

bool sessionUserExists(Database &db, qint64 userId, qint64 companyId)
{
    // The join also requires the company's row to exist, and a user whose active flag is NULL
    // counts as active.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Users u JOIN Companies c ON c.company_id = u.Security_User_Company_ID"
                                    " WHERE u.Security_User_id = :u AND c.company_id = :c AND COALESCE(u.Security_User_active, 1) <> 0"),
                     {{QStringLiteral("u"), userId}, {QStringLiteral("c"), companyId}})
               .toInt()
        > 0;
}

QString backupFileName(const QString &stem, const QDate &day)
{
    return stem + day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".bak");
}

bool isServerDatabase(const QString &name)
{
    static const QStringList names = {QStringLiteral("postgres"), QStringLiteral("template0"), QStringLiteral("template1"),
                                      QStringLiteral("tempdb"), QStringLiteral("master"), QStringLiteral("model"),
                                      QStringLiteral("msdb")};
    // Surrounding blanks and letter case are ignored, so " Master " is recognised too.
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

namespace {

// The session's own connection lost (the server went down under it): said so in Greek,
// never thrown at the form. Any other engine error stays an error of the caller.
template <typename F>
Outcome unlessServerDown(Database &db, F &&work)
{
    // Refusals come back as an ordinary Outcome and pass through untouched; only a thrown DbError
    // is examined here.
    try {
        return work();
    } catch (const DbError &e) {
        // libpq's own failures ("server closed the connection unexpectedly") come without a
        // SQLSTATE: the server is asked whether it is there at all.
        const bool down = e.isConnectionLost() || e.sqlState().startsWith(QLatin1String("08"))
                          || (db.engine() == Engine::PostgreSQL && !serverAnswers(db.settings()));
        if (!down)
            throw;
        return refused(text::serverDown(), QString::fromUtf8(e.what()));
    }
}

Outcome backupOne(Database &db, const QString &file, const Job &job)
{
    if (auto r = commonRefusal(db, job, BackupRight))
        return *r;
    if (blank(file))
        return refused(text::badBackupData());
    if (QFileInfo::exists(file))
        return refused(text::fileExists());
    Outcome out = dumpDatabase(toolSettings(db, job), file, job);
    // The row is written through the session's own connection, not the tools' login, and only once
    // the file has its final name.
    if (out.ok)
        writeHistory(db, file, job.userId);
    return out;
}

Outcome backupSeveral(Database &db, const QStringList &databases, const QString &folder, const Job &job, const QDate &day)
{
    if (auto r = commonRefusal(db, job, BackupRight))
        return *r;
    if (blank(folder))
        return refused(text::badBackupData());
    // SQLite has no server with further databases, so the list must hold exactly the file that is
    // open.
    if (db.engine() == Engine::SQLite && databases != QStringList{db.settings().database})
        return refused(text::badBackupData());
    // Every target is checked before the first one is written.
    for (const QString &name : databases) {
        // The writing loop stops at this name as well, so targets after it are not going to be
        // written and need not be free.
        if (isServerDatabase(name))
            break;
        // For SQLite the name is a path: "/data/kovira.db" on 5 March 2024 gives
        // kovira05032024.bak in the folder. The writing loop must build the name the same way for
        // this check to hold.
        if (QFileInfo::exists(backupFileName(QDir(folder).filePath(QFileInfo(name).completeBaseName()), day)))
            return refused(text::fileExists());
    }
    QStringList done;
    for (const QString &name : databases) {
        // The databases finished before this one are listed in the detail, since their files stay
        // in place.
        if (isServerDatabase(name))
            return refused(text::serverDatabase(name), done.join(u'\n'));
        ConnectionSettings s = toolSettings(db, job);
        s.database = name;
        const QString file = backupFileName(QDir(folder).filePath(QFileInfo(name).completeBaseName()), day);
        Outcome out = dumpDatabase(s, file, job);
        if (!out.ok)
            return out;
        // writeHistory reaches only the database of this session, so backups of the others get no
        // row.
        if (name == db.settings().database)
            writeHistory(db, file, job.userId);
        done << QStringLiteral("Διαδικασία backup - Ολοκληρώθηκε  ") + name;
    }
    return {true, done.join(u'\n'), {}};
}

// Checks the dump; for PostgreSQL leaves its SQL in sqlFile.
QString checkDumpInto(Database &db, const QString &file, const QString &sqlFile, const Job &job, QString *detail)
{
    // A folder is turned down here as well, not only a missing path.
    if (!QFileInfo(file).isFile())
        return text::missingFile();
    int version = -1;
    if (db.engine() == Engine::SQLite) {
        sqlite3 *c = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            bool intact = false;
            // quick_check returns a single row "ok" for a sound file; a file that is no database
            // fails to prepare or to step, and intact stays false.
            if (sqlite3_prepare_v2(c, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                intact = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
            sqlite3_finalize(st);
            st = nullptr;
            // MAX over an empty table still returns one row, holding NULL, which would read as
            // version 0 without the type test.
            if (intact && sqlite3_prepare_v2(c, "SELECT MAX(Version) FROM SchemaVersion", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
                version = sqlite3_column_int(st, 0);
            if (!intact)
                *detail = QString::fromUtf8(sqlite3_errmsg(c));
            sqlite3_finalize(st);
        }
        sqlite3_close(c);
    } else {
        if (!dumpToSql(file, sqlFile, job, detail))
            return text::notADump();
        version = dumpSchemaVersion(sqlFile);
    }
    // A sound file without schema version rows belongs to some other database and is turned down
    // like a damaged one.
    if (version < 0)
        return text::notADump();
    // An equal or older schema is accepted; with a latest version of 12, a dump of 12 passes and
    // one of 13 does not.
    if (version > Schema::latestVersion())
        return text::newerDump();
    return {};
}

} // namespace

QString checkDump(Database &db, const QString &file, const Job &job)
{
    // The folder and the SQL written into it are deleted on return, so a check leaves nothing
    // behind.
    QTemporaryDir dir;
    QString detail;
    return checkDumpInto(db, file, dir.filePath(QStringLiteral("restore.sql")), job, &detail);
}

namespace {

Outcome restoreOne(Database &db, const QString &file, const Job &job, const std::function<bool(QString *)> &reconnect)
{
    // job.asOwner is not consulted here, unlike in commonRefusal: a restore needs the user's grant
    // in every case.
    if (job.online.trimmed() == QLatin1String("1"))
        return refused(text::online());
    if (!hasMenuRight(db, job.userId, QString::fromLatin1(RestoreRight)))
        return refused(text::noRight());
    if (blank(file))
        return refused(text::badRestoreData());
    // Declared at this level because the folder is deleted with its object, and applySql reads the
    // script much later.
    QTemporaryDir dir;
    const QString sqlFile = dir.filePath(QStringLiteral("restore.sql"));
    QString detail;
    // Everything that can be learned from the file is settled here, while the database and the
    // session's connection are still untouched.
    if (const QString problem = checkDumpInto(db, file, sqlFile, job, &detail); !problem.isEmpty())
        return refused(connectionFailure(detail) ? text::serverDown() : problem, detail);

    const ConnectionSettings s = toolSettings(db, job);
    QString error;
    bool ok = false;
    if (s.engine == Engine::SQLite) {
        // Into the live file in one transaction: every other connection stays valid and sees
        // the restored content at its next statement.
        ok = sqliteCopy(file, SQLITE_OPEN_READONLY, s.database, SQLITE_OPEN_READWRITE, s.busyTimeoutMs, job, &error);
        // Statements prepared against the old content are dropped, whether the copy succeeded or
        // not.
        db.clearStatementCache();
    } else {
        // Opened before the database refuses connections, which would turn this one away too. If
        // it fails, the session's own connection is still open and no reconnect is needed.
        PGconn *conn = pgConnect(s, job);
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory");
            PQfinish(conn);
            return refused(serverAnswers(s) ? text::toolLoginRefused(s.user) : text::serverDown(), why);
        }
        // The session's connection is closed here rather than ended by the server; the
        // reconnect below opens it again.
        db.clearStatementCache();
        // Copies of a QSqlDatabase share one connection, so closing c closes the session's own.
        if (QSqlDatabase c = db.connection(); c.isOpen())
            c.close();
        // The database's own connections cannot refuse new ones: that is done from the
        // server's maintenance database, which also ends the others.
        PGconn *admin = pgConnect(s, job, QStringLiteral("postgres"));
        // The name is needed in two forms: as an identifier for ALTER DATABASE and as a string
        // literal to compare with datname.
        const QByteArray name = quotedIdentifier(conn, s.database);
        const QByteArray literal = [&] {
            const QByteArray n = s.database.toUtf8();
            char *q = PQescapeLiteral(conn, n.constData(), size_t(n.size()));
            const QByteArray out(q ? q : "''");
            PQfreemem(q);
            return out;
        }();
        // One query serves twice: %1 becomes the call that ends the sessions, then the count of
        // those left. The pid test spares the connection that applies the dump.
        const QByteArray others = "SELECT %1 FROM pg_stat_activity WHERE datname = " + literal
                                  + " AND pid <> " + QByteArray::number(PQbackendPID(conn));
        bool blocked = false;
        if (PQstatus(admin) != CONNECTION_OK) {
            error = QString::fromUtf8(PQerrorMessage(admin));
        } else if (pgCommand(admin, "ALTER DATABASE " + name + " ALLOW_CONNECTIONS false", &error)) {
            blocked = true;
            pgCommand(admin, QByteArray(others).replace("%1", "pg_terminate_backend(pid)"), &error);
            // Ending a session only sends it a signal, so the loop looks up to 100 times, 50 ms
            // apart, about five seconds in all. After that the restore goes ahead in any case.
            for (int i = 0; i < 100; ++i) {
                PGresult *r = PQexec(admin, QByteArray(others).replace("%1", "COUNT(*)").constData());
                const bool alone = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) == "0";
                PQclear(r);
                if (alone)
                    break;
                QThread::msleep(50);
            }
            ok = applySql(conn, sqlFile, job, &error);
            // Closes the transaction the script opened, which brings back the objects it had
            // already dropped. It has to happen before conn is used or closed as if nothing were
            // pending.
            if (!ok)
                pgCommand(conn, "ROLLBACK", nullptr);
        }
        // Connections are allowed again on every path (a new maintenance connection when
        // that one was lost).
        if (blocked && !pgCommand(admin, "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true", nullptr)) {
            PQfinish(admin);
            admin = pgConnect(s, job, QStringLiteral("postgres"));
            pgCommand(admin, "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true", nullptr);
        }
        PQfinish(admin);
        PQfinish(conn);
    }
    QString reconnectError;
    // Runs after a failed restore too, because the session's connection was closed above, and only
    // once connections are allowed again. Without a callback the session counts as back.
    const bool back = !reconnect || reconnect(&reconnectError);
    // A failed restore is reported ahead of a failed reconnect, so the user learns first what
    // became of the data.
    if (!ok)
        return refused(QStringLiteral("Η Διαδικασία Επαναφοράς απέτυχε. Η βάση δεδομένων έμεινε όπως ήταν."), error);
    if (!back)
        return refused(text::serverDown(), reconnectError);
    return {true, text::done(), {}};
}

} // namespace

Outcome backupTo(Database &db, const QString &file, const Job &job)
{
    return unlessServerDown(db, [&] { return backupOne(db, file, job); });
}

Outcome backupMany(Database &db, const QStringList &databases, const QString &folder, const Job &job, const QDate &day)
{
    return unlessServerDown(db, [&] { return backupSeveral(db, databases, folder, job, day); });
}

Outcome restoreFrom(Database &db, const QString &file, const Job &job, const std::function<bool(QString *)> &reconnect)
{
    // The reconnect callback runs inside the wrapper as well, so a DbError it throws for a lost
    // server also ends as a refusal.
    return unlessServerDown(db, [&] { return restoreOne(db, file, job, reconnect); });
}

} // namespace kovira::admin::backup
