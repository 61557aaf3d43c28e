// The action log viewer opening over 5,000,000 rows of Logs: the server-mode model's first
// page (count, first window of 200, the user lookup) beside the bare query of the same page.
//   bench_logs                                  SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_logs also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_LOG_ROWS=n                     another row count
#include "admin/model/LogsModel.h"
#include "bench/BenchSupport.h"
#include "database/Database.h"
#include "database/Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Compares the first page of the log list as the model delivers it with the same page read by
// plain statements, once without and once with a row count. Each case function opens its own
// connection through prepared, which also refills the table when its size is off, all before the
// timed loop. main fills engines before registering the cases and reads timings after they have
// run, for the closing summary.
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings; // name -> ns per iteration

qint64 targetRows()
{
    bool ok = false;
    // An unset or non-numeric variable sets ok to false; that, zero or a negative number gives
    // 5,000,000.
    const qint64 n = qEnvironmentVariable("KOVIRA_BENCH_LOG_ROWS").toLongLong(&ok);
    return ok && n > 0 ? n : 5000000;
}

// Runs each time the library calls a case function, which it may do several times while settling
// the number of iterations; the count test then lets later calls find the table already filled.
std::unique_ptr<Database> prepared(const ConnectionSettings &s)
{
    auto db = Database::open(s);
    Schema::upgrade(*db);
    const qint64 want = targetRows();
    const qint64 have = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Logs")).toLongLong();
    // A count that is too high or too low empties the whole table, which is then filled afresh.
    if (have != want) {
        QElapsedTimer t;
        t.start();
        db->exec(QStringLiteral("DELETE FROM Logs"));
        if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Users")).toInt() == 0) {
            db->exec(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench')"));
            for (int u = 1; u <= 20; ++u)
                db->exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                        " Security_User_lastname, Security_User_firstname) SELECT MIN(company_id), :n, 'x', 'Επώνυμο', :f FROM Companies"),
                         {{QStringLiteral("n"), QStringLiteral("user%1").arg(u)}, {QStringLiteral("f"), QStringLiteral("Όνομα%1").arg(u)}});
        }
        db->transaction(Database::Mode::Write, [&] {
            // Both branches write the same rows: second 1600000000 of the Unix epoch is the moment
            // the PostgreSQL branch starts from, and each i adds five seconds, so row 12 lies one
            // minute after it. The user is 1 + i % 20: row 19 gets 20 and row 20 gets 1. The
            // SQLite recursion ends once i reaches the row count.
            if (db->engine() == Engine::SQLite)
                db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows)"
                                        " INSERT INTO Logs (Log_User_id, Log_RealDate, Log_Description)"
                                        " SELECT 1 + i % 20, strftime('%Y-%m-%d %H:%M:%S', 1600000000 + i * 5, 'unixepoch'),"
                                        " 'Άνοιγμα φόρμας ' || i FROM n"),
                         {{QStringLiteral("rows"), want}});
            else
                db->exec(QStringLiteral("INSERT INTO Logs (Log_User_id, Log_RealDate, Log_Description)"
                                        " SELECT 1 + i % 20, TIMESTAMP '2020-09-13 12:26:40' + i * INTERVAL '5 seconds',"
                                        " 'Άνοιγμα φόρμας ' || i FROM generate_series(1, CAST(:rows AS BIGINT)) AS i"),
                         {{QStringLiteral("rows"), want}});
        });
        if (db->engine() == Engine::PostgreSQL)
            db->exec(QStringLiteral("ANALYZE Logs"));
        std::fprintf(stderr, "filled %lld log rows in %.1f s\n", static_cast<long long>(want), double(t.elapsed()) / 1000);
    }
    return db;
}

void model(benchmark::State &state, const ConnectionSettings &s)
{
    auto db = prepared(s);
    const qint64 company = db->scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies")).toLongLong();
    for (auto _ : state) {
        // A new model in each iteration, so that building it, counting and loading the first rows
        // are timed afresh rather than read from a model already loaded.
        LogsModel m(*db, company);
        benchmark::DoNotOptimize(m.rowCount());
        for (int r = 0; r < 200; ++r)
            benchmark::DoNotOptimize(m.data(m.index(r, 1)));
    }
}

void bareFirstPage(benchmark::State &state, const ConnectionSettings &s)
{
    auto db = prepared(s);
    // Declared after db, so the query is destroyed before the connection it uses.
    QSqlQuery q(db->connection());
    q.prepare(QStringLiteral("SELECT Log_id, Log_User_id, Log_RealDate, Log_Description FROM Logs ORDER BY Log_id DESC LIMIT 200"));
    for (auto _ : state) {
        q.exec();
        while (q.next())
            benchmark::DoNotOptimize(q.value(3));
    }
}

void bareCountAndPage(benchmark::State &state, const ConnectionSettings &s)
{
    auto db = prepared(s);
    QSqlQuery count(db->connection()), page(db->connection());
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM Logs"));
    page.prepare(QStringLiteral("SELECT Log_id, Log_User_id, Log_RealDate, Log_Description FROM Logs ORDER BY Log_id DESC LIMIT 200"));
    for (auto _ : state) {
        count.exec();
        count.next();
        benchmark::DoNotOptimize(count.value(0));
        page.exec();
        while (page.next())
            benchmark::DoNotOptimize(page.value(3));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The cases run after this loop, so each lambda keeps its own copy of the settings. Wall
        // time is used because a PostgreSQL server works in another process, whose effort does not
        // show in this one's CPU time.
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("model/" + name).c_str(), [s](benchmark::State &st) { model(st, s); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("bare_page/" + name).c_str(), [s](benchmark::State &st) { bareFirstPage(st, s); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("bare_count_page/" + name).c_str(), [s](benchmark::State &st) { bareCountAndPage(st, s); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        const double m = timings["model/" + name], p = timings["bare_page/" + name], c = timings["bare_count_page/" + name];
        // A case that did not run reads as 0, and the test keeps c from being a zero divisor.
        // Times are nanoseconds, hence 1e6 for milliseconds: a model time of 30,000,000 against
        // 20,000,000 prints 30.00, 20.00 and ratio 1.50.
        if (p > 0 && c > 0)
            std::printf("%s: first page through the model %.2f ms; bare page %.2f ms; bare count + page %.2f ms (model / bare count + page %.2f)\n",
                        name.c_str(), m / 1e6, p / 1e6, c / 1e6, m / c);
    }
    benchmark::Shutdown();
    return 0;
}
