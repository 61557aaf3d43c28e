// Backup and restore of a 1 GB database through the program, beside the bare tools doing the
// same: `sqlite3 .backup` / `.restore` on SQLite, `pg_dump -Fc` / `pg_restore` on PostgreSQL.
// Goal: the program within 1.2× of the bare tools.
//   bench_backup                                  SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_backup also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_BACKUP_MB=n                      another size (default 1024)
#include "admin/model/DatabaseBackup.h"
#include "admin/model/ScriptRunner.h"
#include "app/model/background/ConnectionLoss.h"
#include "bench/BenchSupport.h"
#include "database/Database.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
namespace bk = kovira::admin::backup;

namespace {

std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings; // name -> ns per iteration
// Points at the temporary folder owned by main() and is null until main() sets it, so dumpFile()
// and sourceDump() may only run after that.
QTemporaryDir *files = nullptr;

// An unset, non-numeric, zero or negative value falls back to 1024.
qint64 targetMegabytes()
{
    bool ok = false;
    const qint64 n = qEnvironmentVariable("KOVIRA_BENCH_BACKUP_MB").toLongLong(&ok);
    return ok && n > 0 ? n : 1024;
}

// Rows of about 1 KB each, filled once (a PostgreSQL database kept from an earlier run of
// the same size is used as it is).
void fill(Database &db)
{
    Schema::upgrade(db);
    // At about 1 KB a row, megabytes times 1024 gives the row count: the default 1024 MB becomes
    // 1,048,576 rows.
    const qint64 rows = targetMegabytes() * 1024;
    if (bench::holdsRows(db, QStringLiteral("BenchBackupRows"), int(rows)))
        return;
    QElapsedTimer t;
    t.start();
    // Dropping the table first clears one left over with another number of rows, whose ids would
    // collide with the new ones.
    db.execScript(QStringLiteral("DROP TABLE IF EXISTS BenchBackupRows;\nCREATE TABLE BenchBackupRows (id INTEGER PRIMARY KEY, body TEXT);\n"));
    db.transaction(Database::Mode::Write, [&] {
        // Each engine generates ids 1 to :rows itself, so no row passes through the program. The
        // text is 1000 characters on SQLite (500 random bytes in hex) and 992 on PostgreSQL (31
        // copies of a 32-character md5).
        if (db.engine() == Engine::SQLite)
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows)"
                                   " INSERT INTO BenchBackupRows (id, body) SELECT i, hex(randomblob(500)) FROM n"),
                    {{QStringLiteral("rows"), rows}});
        else
            db.exec(QStringLiteral("INSERT INTO BenchBackupRows (id, body) SELECT i, repeat(md5(i::text), 31)"
                                   " FROM generate_series(1, CAST(:rows AS BIGINT)) AS i"),
                    {{QStringLiteral("rows"), rows}});
    });
    // PostgreSQL refuses VACUUM inside a transaction block, so this has to follow the transaction
    // that fills the table.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("VACUUM ANALYZE BenchBackupRows"));
    std::fprintf(stderr, "filled %lld rows (~%lld MB) in %.1f s\n", static_cast<long long>(rows), static_cast<long long>(targetMegabytes()),
                 double(t.elapsed()) / 1000);
}

// The administrator who restores: every right of the catalogue.
qint64 administrator(Database &db)
{
    // Remembered per connection object, so the user and its rights are set up once although the
    // benchmark function may be called repeatedly.
    static std::map<const Database *, qint64> known;
    if (known.count(&db))
        return known[&db];
    DemoCompany::ensureRightsCatalogue(db);
    // MIN returns one row holding NULL when the user doesn't exist, which is what isNull() tests.
    QVariant user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_username = 'bench_restore'"));
    if (user.isNull()) {
        // The insert below takes its company from MIN(company_id), which would be NULL with no
        // company in the table, so one is created first.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench')"));
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                               " SELECT MIN(company_id), 'bench_restore', 'x' FROM Companies"));
        user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_username = 'bench_restore'"));
    }
    // Rights are deleted and granted afresh, so a kept database gets no duplicates and also picks
    // up rights added to the catalogue since the user was made.
    db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), user}});
    db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                           " SELECT :u, Security_Right_id, 1 FROM Security_Rights"),
            {{QStringLiteral("u"), user}});
    rightsChanged();
    return known[&db] = user.toLongLong();
}

// Opens and fills the engine's database on first use and returns the same connection afterwards.
// The map in bench::openConnections() owns it, so the reference holds until main() closes the
// connections.
Database &connection(const std::string &engine)
{
    auto &db = bench::openConnections()[engine];
    if (!db) {
        db = Database::open(engines.at(engine));
        fill(*db);
    }
    return *db;
}

// Job used as it is for the backups; programRestore() switches asOwner off and names a user
// instead.
bk::Job ownerJob()
{
    bk::Job job;
    job.asOwner = true;
    job.online = QStringLiteral("0");
    return job;
}

// Starts the program directly, without a shell, so each argument arrives as given. It allows ten
// seconds for the start but sets no limit on the run, since a large dump may take minutes. A
// missing program, a crash and a non-zero exit code all give false.
bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForStarted(10000) && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Removes a leftover of the same name, so each backup writes a new file. The callers add
// "-program" or "-bare" to keep their files apart.
QString dumpFile(const std::string &name)
{
    const QString f = files->filePath(QString::fromStdString(name) + QStringLiteral(".bak"));
    QFile::remove(f);
    return f;
}

// The dump the restores read, made once per engine.
QString sourceDump(const std::string &engine)
{
    // Only a successful dump is remembered. A failure returns an empty path, and the next call
    // tries again.
    static std::map<std::string, QString> made;
    if (!made.count(engine)) {
        const QString f = files->filePath(QString::fromStdString(engine) + QStringLiteral("-source.bak"));
        QFile::remove(f);
        if (!bk::backupTo(connection(engine), f, ownerJob()).ok)
            return {};
        made[engine] = f;
    }
    return made[engine];
}

void programBackup(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    for (auto _ : state) {
        const QString f = dumpFile(engine + "-program");
        const bk::Outcome out = bk::backupTo(db, f, ownerJob());
        if (!out.ok)
            state.SkipWithError(qPrintable(out.message + out.detail));
        // Deleting the dump isn't part of a backup, so the clock stops for it.
        state.PauseTiming();
        QFile::remove(f);
        state.ResumeTiming();
    }
}

void bareBackup(benchmark::State &state, const std::string &engine)
{
    // Going through connection() makes sure the database is filled before the outside tool reads
    // it.
    const ConnectionSettings s = connection(engine).settings();
    for (auto _ : state) {
        const QString f = dumpFile(engine + "-bare");
        const bool ok = s.engine == Engine::SQLite
                            ? runTool(QStringLiteral("sqlite3"), {s.database, QStringLiteral(".backup '%1'").arg(f)})
                            : runTool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), f, QStringLiteral("-d"),
                                                                  QString::fromUtf8(admin::ScriptRunner::conninfo(s))});
        if (!ok)
            state.SkipWithError("the bare tool failed");
        state.PauseTiming();
        QFile::remove(f);
        state.ResumeTiming();
    }
}

void programRestore(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    bk::Job job = ownerJob();
    job.asOwner = false;
    // Must come before sourceDump(): a dump made earlier would lack this user and its rights, and
    // after the first restore job.userId would refer to a user who is gone.
    job.userId = administrator(db); // in the dump too
    const QString f = sourceDump(engine);
    for (auto _ : state) {
        // The callback reconnects the same Database object, so the reference db stays valid for
        // the next iteration.
        const bk::Outcome out = bk::restoreFrom(db, f, job, [&db](QString *error) { return background::reconnectInPlace(db, 5, error); });
        if (!out.ok)
            state.SkipWithError(qPrintable(out.message + out.detail));
    }
}

void bareRestore(benchmark::State &state, const std::string &engine)
{
    const ConnectionSettings s = connection(engine).settings();
    const QString f = sourceDump(engine);
    for (auto _ : state) {
        // Each iteration restores over a filled database. On PostgreSQL that needs --clean to drop
        // the existing objects first, --if-exists to tolerate those that are absent, and
        // --single-transaction to apply everything or nothing.
        const bool ok = s.engine == Engine::SQLite
                            ? runTool(QStringLiteral("sqlite3"), {s.database, QStringLiteral(".restore '%1'").arg(f)})
                            : runTool(QStringLiteral("pg_restore"), {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                                                     QStringLiteral("--single-transaction"), QStringLiteral("-d"),
                                                                     QString::fromUtf8(admin::ScriptRunner::conninfo(s)), f});
        if (!ok)
            state.SkipWithError("the bare tool failed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    files = &dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // A plain copy that the lambda below can capture by value; the registered benchmark runs
        // after this loop has ended.
        const std::string e = name;
        // All four are timed by the wall clock, because the bare tools work in child processes
        // whose effort the CPU time of this thread would not show.
        for (const auto &[label, fn] : std::initializer_list<std::pair<const char *, void (*)(benchmark::State &, const std::string &)>>{
                 {"backup_program/", programBackup},
                 {"backup_bare/", bareBackup},
                 {"restore_program/", programRestore},
                 {"restore_bare/", bareRestore}})
            benchmark::RegisterBenchmark((std::string(label) + e).c_str(), [fn, e](benchmark::State &st) { fn(st, e); })
                ->Unit(benchmark::kSecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        // UseRealTime() makes the library append "/real_time" to the benchmark's name, so the key
        // needs it too. A name that didn't run yields 0.
        const auto time = [&](const char *what) { return timings[std::string(what) + name + "/real_time"]; };
        const double bp = time("backup_program/"), bb = time("backup_bare/");
        const double rp = time("restore_program/"), rb = time("restore_bare/");
        // Both bare times are divisors, so the line is left out if a filter skipped either. Times
        // are nanoseconds, hence the 1e9: 12 s against 10 s prints as 1.20.
        if (bb > 0 && rb > 0)
            std::printf("%s (%lld MB): backup %.1f s, bare %.1f s (%.2f×); restore %.1f s, bare %.1f s (%.2f×); goal 1.2×\n", name.c_str(),
                        static_cast<long long>(targetMegabytes()), bp / 1e9, bb / 1e9, bp / bb, rp / 1e9, rb / 1e9, rp / rb);
    }
    // Closed while the application object and the temporary folder still exist; leaving it to
    // static destruction would come after both are gone.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
