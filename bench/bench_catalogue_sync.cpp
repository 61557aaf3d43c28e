// The lens catalogue's price step over 200,000 central price rows (an SQLite catalogue file,
// 1,000 linked types): a first run into empty local tables and a run with nothing changed,
// beside a bare copy that reads the same rows and writes them with one prepared statement
// in one transaction on the same engine. Goal: the first run within 3x of the bare copy.
// Also the main thread's longest stall while a run works in its thread with queued
// progress. Goal: under 50 ms.
//   bench_catalogue_sync                          SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_catalogue_sync   also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "optics/procedures/CatalogueSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::optics;

namespace {

const int kTypes = 1000;
const int kRows = 200000;

std::map<std::string, ConnectionSettings> engines;
// Filled by the TimingReporter in main() under each benchmark's full reported name, and read there
// once all of them have run.
std::map<std::string, double> timings;
std::map<std::string, qint64> companies;
// Only the settings are shared. Each bench, and the worker thread, opens its own connection to the
// central file from them.
ConnectionSettings central;
// The worst gap over all engines, since main() prints a single figure.
double stallMs = 0;

// The one column order for the whole program: key, owner, the price columns, stamp. The central
// table, its positional INSERT and the bare copy all depend on it.
QStringList priceColumns()
{
    const GlsTableSpec &t = glsTable(GlsTable::Prices);
    QStringList c{t.key, t.owner};
    c << t.columns << t.stamp;
    return c;
}

void makeCentral(const QString &file)
{
    auto c = Database::open(ConnectionSettings::sqlite(file));
    QStringList defs;
    // The type is chosen by the end of the name: the stamp is text, the price id is the primary
    // key, and the rest are numeric.
    for (const QString &col : priceColumns())
        defs << col + (col.endsWith(QLatin1String("_SRV_Date")) ? QStringLiteral(" TEXT") : col.endsWith(QLatin1String("Price_id")) ? QStringLiteral(" INTEGER PRIMARY KEY") : QStringLiteral(" NUMERIC"));
    c->exec(QStringLiteral("CREATE TABLE GlsPrices (%1)").arg(defs.join(QStringLiteral(", "))));
    c->transaction(Database::Mode::Write, [&] {
        // The values are matched to the columns by position, so their number and order must follow
        // priceColumns(). The third value runs from 1 to 1,000, the same range as the type numbers
        // populate() links. The stamp's milliseconds are padded to three digits: i = 7 gives
        // ".007" and i = 1234 gives ".234".
        c->exec(QStringLiteral("INSERT INTO GlsPrices SELECT i, 1 + i % 4, 1 + i % %2, 50, 80, (i % 50) * 0.25, 80 + i % 40, 90, 100, 110, 120, 40, 45, 50, 55, 60,"
                               " '2026-01-01 10:00:00.' || substr('000' || (i % 1000), -3) FROM (%1) n")
                    .arg(bench::numberSeries(*c, kRows))
                    .arg(kTypes));
    });
}

qint64 populate(Database &db)
{
    Schema::upgrade(db);
    const QString marker = QStringLiteral("bench_catalogue_sync");
    bench::BenchCompany co = bench::findCompany(db, marker);
    // The company, manufacturer and types are made in one transaction, so finding the company is
    // enough to skip them all.
    if (co.company == 0) {
        db.transaction(Database::Mode::Write, [&] {
            co = bench::createCompany(db, marker, 1);
            const qint64 m = db.scalar(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_SRV_id)"
                                                      " VALUES (:c, 'Κατασκευαστής', 1) RETURNING manufacturer_id"),
                                       {{QStringLiteral("c"), co.company}})
                                 .toLongLong();
            // Gives each local type a central number from the series, to which the central rows
            // can be linked.
            db.exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title, ManufacturerType_SRV_id)"
                                   " SELECT :m, 'Τύπος', i FROM (%1) n")
                        .arg(bench::numberSeries(db, kTypes)),
                    {{QStringLiteral("m"), m}});
        });
    }
    return co.company;
}

Database &opened(const std::string &engine) { return bench::connectionOf(engine, engines, companies, populate); }

// Returns the engine to the state before a first run. Only prices with keys below LocalKeyBase are
// removed, and the sync state must go with them, or the next run could take the missing rows as
// already copied.
void emptyLocal(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM GlsPrices WHERE GlPrice_id < :b"), {{QStringLiteral("b"), LocalKeyBase}});
    db.exec(QStringLiteral("DELETE FROM GlsSyncState"));
}

void firstRun(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    auto c = Database::open(central);
    qint64 copied = 0;
    for (auto _ : state) {
        // Emptying the tables is preparation and is kept out of the measured time.
        state.PauseTiming();
        emptyLocal(db);
        state.ResumeTiming();
        // opened() has to come first, because at() throws when the engine has no company yet.
        copied = CatalogueSync(db, *c, companies.at(engine)).priceList(GlsTable::Prices).inserted;
    }
    state.counters["rows"] = double(copied);
}

void noChange(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    auto c = Database::open(central);
    CatalogueSync sync(db, *c, companies.at(engine));
    // An untimed run brings the local table up to date, so that the timed ones find nothing
    // changed, whatever the benchmarks before left behind.
    sync.priceList(GlsTable::Prices);
    for (auto _ : state)
        benchmark::DoNotOptimize(sync.priceList(GlsTable::Prices).processed);
}

void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    auto c = Database::open(central);
    const QStringList cols = priceColumns();
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the second iteration would insert primary keys that already exist.
        emptyLocal(db);
        state.ResumeTiming();
        QSqlQuery read(c->connection());
        // Lets the driver drop rows already passed, as the loop copies them into its own list
        // anyway.
        read.setForwardOnly(true);
        read.exec(QStringLiteral("SELECT %1 FROM GlsPrices ORDER BY GlPrice_id").arg(cols.join(QStringLiteral(", "))));
        QList<QVariantList> rows;
        while (read.next()) {
            QVariantList r;
            for (int i = 0; i < cols.size(); ++i)
                r << read.value(i);
            rows << r;
        }
        // One transaction around all rows: a commit for each of the 200,000 would measure the
        // commits rather than the copy.
        db.connection().transaction();
        QSqlQuery write(db.connection());
        write.prepare(QStringLiteral("INSERT INTO GlsPrices (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QVariantList &r : rows) {
            for (int i = 0; i < r.size(); ++i)
                write.bindValue(i, r.at(i));
            write.exec();
        }
        db.connection().commit();
    }
}

// The run in its own thread, with queued progress, while the main thread's timer measures
// the longest gap between its ticks.
class RunThread : public QThread {
public:
    // The fields must be set before start(). The receiver belongs to the main thread and has to
    // outlive the run, because queued calls are posted to it.
    ConnectionSettings local;
    qint64 company = 0;
    QObject *receiver = nullptr;
    void run() override
    {
        // Both connections are opened here and not in the constructor, since a Qt SQL connection
        // may be used only in the thread that created it.
        auto db = Database::open(local);
        auto c = Database::open(central);
        emptyLocal(*db);
        CatalogueSync sync(*db, *c, company);
        // Posts an empty call to the main thread whenever the count is a multiple of 1,000, so the
        // cost seen there is that of delivering events. Posting for every row would flood its
        // queue.
        sync.onProgress = [this](qint64 n) {
            if (n % 1000 == 0)
                QMetaObject::invokeMethod(receiver, [] {}, Qt::QueuedConnection);
        };
        sync.priceList(GlsTable::Prices);
    }
};

void stall(benchmark::State &state, const std::string &engine)
{
    // Called for its effect: it has the database filled and the company id stored before the
    // thread opens a connection of its own.
    opened(engine);
    for (auto _ : state) {
        QObject receiver;
        RunThread t;
        t.local = engines.at(engine);
        t.company = companies.at(engine);
        t.receiver = &receiver;
        QElapsedTimer clock;
        qint64 last = 0, worst = 0;
        QTimer tick;
        // Keeps the longest gap between two ticks. Ticks at 1, 2 and 40 ms leave a worst gap of
        // 38. The timer fires only when the main thread is back in its event loop, so a long gap
        // shows that thread being held up.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        QEventLoop loop;
        // Connected before the thread starts, so its end cannot be missed. The signal comes from
        // the worker and is queued to the loop, which lives in the main thread.
        QObject::connect(&t, &QThread::finished, &loop, &QEventLoop::quit);
        clock.start();
        tick.start(1);
        t.start();
        loop.exec();
        // The thread object must not be destroyed while its thread still runs, and finished() is
        // emitted shortly before the thread has really ended.
        t.wait();
        stallMs = std::max(stallMs, double(worst));
        state.counters["stall_ms"] = double(worst);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    const QString file = dir.filePath(QStringLiteral("catalogue.db"));
    // The central file is built once and shared by the benches of all engines, which only read it.
    makeCentral(file);
    central = ConnectionSettings::sqlite(file);
    for (const auto &[name, settings] : engines) {
        // The lambdas run after this loop, so each captures its own copy of the name.
        const std::string engine = name;
        // A fixed iteration count adds "/iterations:2" to the reported name, and the lookups below
        // spell that out. Changing the count here means changing it there as well.
        benchmark::RegisterBenchmark(("first_run/" + name).c_str(), [engine](benchmark::State &st) { firstRun(st, engine); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMillisecond)->Iterations(2);
        benchmark::RegisterBenchmark(("no_change/" + name).c_str(), [engine](benchmark::State &st) { noChange(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stall/" + name).c_str(), [engine](benchmark::State &st) { stall(st, engine); })->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        // A benchmark left out by a command-line filter has no entry, so the lookup gives 0. The
        // check on b then skips the line and avoids dividing by zero.
        const double f = timings["first_run/" + name + "/iterations:2"], b = timings["bare/" + name + "/iterations:2"];
        if (b > 0)
            std::printf("%s: %d central price rows: first run %.0f ms (bare %.0f, ratio %.2f; goal 3.00); no-change run %.1f ms\n", name.c_str(), kRows, f / 1e6,
                        b / 1e6, f / b, timings["no_change/" + name] / 1e6);
    }
    std::printf("main thread's longest stall during a run: %.0f ms; goal 50\n", stallMs);
    // The connections are closed while the temporary folder that holds the SQLite files still
    // exists.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
