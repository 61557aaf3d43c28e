// The product index's mass actions and label print dataset on 10,000 selected products of
// one company (25,000 in the catalogue):
//   flag        SetProductNotActive on the 10,000 ids, beside one bare UPDATE of the same
//               ids with the same stamps (target: within 2 times);
//   print job   the print dataset of a search matching all 25,000 (10,000 read) on its
//               worker's own connection, with the main thread's longest stall while it
//               fills (the main thread polls as the window's event loop would).
//   bench_product_index_actions                                  SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_product_index_actions also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "core/model/grid/BackgroundDataset.h"
#include "database/Schema.h"
#include "products/model/ProductIndex.h"
#include "products/model/ProductIndexPrints.h"
#include "products/procedures/ProductIndexActions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::products;

namespace {

// Times two jobs on a catalogue of 25,000 products: switching a flag on 10,000 of them, and
// reading a print dataset on a background connection while the main thread polls. Each has a bare
// counterpart working on the same ids or the same statement. The cases on an engine share one
// connection, which fills the catalogue when needed and records the company. After the run main
// prints the ratios and the longest stall that printJob stored, then closes the shared
// connections.
const int kProducts = 25000;
// Has to stay at or below the catalogue size, or the id list comes out shorter than the figure.
const int kSelected = 10000;
const QString kCompanyName = QStringLiteral("bench_product_index_actions");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
std::map<std::string, bench::BenchCompany> companies;
// Longest gap in milliseconds per engine, kept outside the benchmark so that main can print it at
// the end.
std::map<std::string, qint64> stalls;

// Handed to bench::connectionOf as the function that supplies an engine's data. It returns at once
// when the company already has exactly 25,000 products.
bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany c = bench::findCompany(db, kCompanyName);
    // Reads c by reference, so it follows the company id found above.
    const auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), c.company}}).toInt();
    };
    if (c.company > 0 && count() == kProducts)
        return c;
    std::fprintf(stderr, "bench_product_index_actions: filling %d products on %s\n", kProducts, bench::engineName(db));
    // Deleting and refilling happen in one transaction, so a failure part way leaves the earlier
    // rows in place.
    db.transaction(Database::Mode::Write, [&] {
        // An existing company is kept with its user; only its products are replaced.
        if (c.company <= 0)
            c = bench::createCompany(db, kCompanyName, 1);
        db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), c.company}});
        // Each code starts with BX, which is why the search in printJob and bareRead matches the
        // whole catalogue. QString::arg has no escape for a percent sign, so the doubled one is
        // turned into a single one at the end, giving i % 100 and prices from 0 to 99.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                               " product_priceLianikhs, Product_BarCode) SELECT %1, 'BX' || i, 'Είδος ' || i, 10, 1, i %% 100, '200' || i FROM (%2) AS src")
                    .arg(c.company)
                    .arg(bench::numberSeries(db, kProducts))
                    .replace(QStringLiteral("%%"), QStringLiteral("%")));
    });
    // Brings the planner's statistics up to date with the rows just loaded.
    db.exec(QStringLiteral("ANALYZE"));
    return c;
}

// Returns a reference to the engine's shared connection. Call it before reading companies, whose
// entry is supplied along the way.
Database &connection(const std::string &engine)
{
    return bench::connectionOf(engine, engines, companies, populate);
}

// The 10,000 lowest product ids as text. The fixed order gives flagAction and bareUpdate the same
// selection.
QStringList selectedIds(Database &db, qint64 company)
{
    QStringList ids;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c ORDER BY product_id LIMIT %1").arg(kSelected),
                           {{QStringLiteral("c"), company}});
    while (q.next())
        ids << q.value(0).toString();
    // Releases the cursor, since the query belongs to the shared connection and lives on after
    // this function.
    q.finish();
    return ids;
}

// Each round switches every selected product, so every round writes 10,000 rows.
void flagAction(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &c = companies[engine];
    // The procedure gets its ids as one text with parentheses, as in (1,2,3). bareUpdate joins
    // them without, because its statement has its own.
    const QString list = u'(' + selectedIds(db, c.company).join(u',') + u')';
    // Alternates 1, 0, 1 from round to round; asking for the same state twice would leave the
    // second round little to change.
    int todo = 1;
    for (auto _ : state) {
        const int changed = proc::SetProductNotActive(db, {.User_id = c.user, .Product_id = list, .ToDo = todo}).returnValue;
        // Reported so that the row counts of this case and the bare update can be compared.
        state.counters["changed"] = changed;
        todo = 1 - todo;
    }
}

// One plain UPDATE in a write transaction, with the stamps written by hand: date of change, sync
// flag and row version.
void bareUpdate(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &c = companies[engine];
    const QString list = selectedIds(db, c.company).join(u',');
    int value = 1;
    for (auto _ : state) {
        int changed = 0;
        db.transaction(Database::Mode::Write, [&] {
            // The last condition skips rows that already hold the value, so the row version rises
            // only on a real change and the affected count is the number of products switched.
            changed = db.exec(QStringLiteral("UPDATE Products SET Product_notActive = :v, product_dateofchange = ") + db.dialect().now()
                               + QStringLiteral(", product_LinkSync = 1, product_RowVersion = product_RowVersion + 1 WHERE product_company_id = :c"
                                                " AND product_id IN (")
                               + list + QStringLiteral(") AND Product_notActive <> :v"),
                           {{QStringLiteral("v"), value}, {QStringLiteral("c"), c.company}})
                .numRowsAffected();
        });
        state.counters["changed"] = changed;
        // Flipped after the transaction, so the next round finds the rows in the opposite state.
        value = 1 - value;
    }
}

// The print dataset of a search matching the whole catalogue, read on its own connection,
// while the main thread keeps polling; the longest gap between two polls is its stall.
void printJob(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &c = companies[engine];
    IndexCriteria criteria;
    criteria.setText(QStringLiteral("code"), QStringLiteral("BX"));
    QVariantMap binds;
    const QString cond = criteria.condition(db.dialect(), c.company, IndexGridMode::Server, binds);
    // Declared outside the loop, so it keeps the worst gap over the iterations and not just the
    // last one.
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer gap;
        gap.start();
        auto set = BackgroundDataset::start(engines.at(engine), printDatasetSql(cond), binds, printDatasetColumns(), QStringLiteral("product_id"), kPrintBatch);
        // Starting the job runs on the main thread, so the time it takes counts as a stall too.
        longest = std::max(longest, gap.restart());
        while (!set->wait(0)) {
            benchmark::DoNotOptimize(set->rowsRead());
            // restart returns the milliseconds since the previous start and begins again, so one
            // call both measures and resets.
            longest = std::max(longest, gap.restart());
            QThread::usleep(500);
            // The half-millisecond sleep is the poller's own pause, so this restart throws it
            // away. What remains in the gap is the time spent asking the dataset for its state and
            // row count.
            gap.restart();
        }
        // The job has ended but not necessarily well; a failed one reports its own error and its
        // time is not used.
        if (set->state() != BackgroundDataset::State::Ready) {
            state.SkipWithError(set->error().toStdString().c_str());
            return;
        }
        state.counters["rows"] = double(set->rows().size());
    }
    // The library may call this function more than once per engine, so the larger value is kept. A
    // missing entry starts at 0.
    stalls[engine] = std::max(stalls[engine], longest);
}

// The same statement read at once on the main connection: what the worker's own
// connection and its batches cost.
void bareRead(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &c = companies[engine];
    // Same search and same statement as printJob, so the difference is the background job itself.
    IndexCriteria criteria;
    criteria.setText(QStringLiteral("code"), QStringLiteral("BX"));
    QVariantMap binds;
    const QString cond = criteria.condition(db.dialect(), c.company, IndexGridMode::Server, binds);
    for (auto _ : state)
        state.counters["rows"] = double(bench::readAll(db, printDatasetSql(cond), binds));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The SQLite database is placed in this temporary folder, which must therefore exist as long
    // as the connections do.
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // A plain copy that the lambdas capture by value, since they run after this loop has
        // ended.
        const std::string engine = name;
        benchmark::RegisterBenchmark(bench::key("flag_action", engine).c_str(), [engine](benchmark::State &st) { flagAction(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::key("bare_update", engine).c_str(), [engine](benchmark::State &st) { bareUpdate(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::key("print_job", engine).c_str(), [engine](benchmark::State &st) { printJob(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::key("bare_read", engine).c_str(), [engine](benchmark::State &st) { bareRead(st, engine); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Gives 0 when the second case has no time, for example when it was filtered out, instead of
    // dividing by zero. 30 ms against 20 ms gives 1.50.
    auto ratio = [](const std::string &a, const std::string &b) { return timings[b] > 0 ? timings[a] / timings[b] : 0.0; };
    for (const auto &[name, settings] : engines)
        std::printf("%-8s flag action %.2fx bare update (goal < 2), print job %.2fx bare read, longest main-thread stall %lld ms\n", name.c_str(),
                    ratio(bench::key("flag_action", name), bench::key("bare_update", name)),
                    ratio(bench::key("print_job", name), bench::key("bare_read", name)), static_cast<long long>(stalls[name]));
    // The shared connections are not owned by main, so they are closed here, before the temporary
    // folder is removed and the application object goes away.
    bench::closeConnections();
    return 0;
}
