// The server-mode grid model over 1 000 000 rows, beside the bare engine running the same
// statements: counting, a window at a random place (by offset), scrolling on (by key),
// a sorted window deep in the table, the quick filter, and reading every row for export.
// Both sides read every value they fetch; before timing, they must answer the same rows.
//   bench_grid_model                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_grid_model  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_ROWS=n                                another table size
#include "core/model/grid/ServerModeModel.h"
#include "database/GreekFold.h"
#include "bench/BenchSupport.h"
#include "database/Database.h"
#include "database/Schema.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// main() may replace this from the environment, and must do so before prepared() first runs,
// because the table is built to this size.
int g_rows = 1000000;
std::map<std::string, ConnectionSettings> engines;
// Owns the open databases. main() empties it itself, since a global would be destroyed only after
// the application object and the temporary folder.
std::map<std::string, std::unique_ptr<Database>> dbs;

// Describes the bench table to the model. The order of the columns matters: the cases address them
// by position, 0 for the id, 1 for the name, 2 for the quantity and 3 for the price.
ServerModeSource source()
{
    GridColumn id(QStringLiteral("Item_id"), QString(), ColumnType::Integer);
    id.nullable = false;
    GridColumn name(QStringLiteral("Item_name"), QString());
    name.nullable = false;
    GridColumn qty(QStringLiteral("Item_qty"), QString(), ColumnType::Integer);
    qty.nullable = false;
    qty.summary = SummaryKind::Sum;
    GridColumn price(QStringLiteral("Item_price"), QString(), ColumnType::Money);
    ServerModeSource s;
    s.table = QStringLiteral("BenchGridItems");
    s.keyField = QStringLiteral("Item_id");
    s.columns = {id, name, qty, price};
    // The same restriction to company 1 that the bare statements carry, so both sides work on the
    // same set of rows.
    s.condition = QStringLiteral("Item_company = :company");
    s.binds = {{QStringLiteral("company"), 1}};
    return s;
}

Database &prepared(const std::string &engine)
{
    // A reference to the map's slot: the first call for an engine fills it, and later calls return
    // the same open database.
    auto &db = dbs[engine];
    if (db)
        return *db;
    db = Database::open(engines[engine]);
    Schema::upgrade(*db);
    // A table that already has the wanted size is used again, which saves the long fill on a
    // database kept between runs. Otherwise it is dropped and built anew.
    if (bench::holdsRows(*db, QStringLiteral("BenchGridItems"), g_rows))
        return *db;
    db->execScript(QStringLiteral("DROP TABLE IF EXISTS BenchGridItems;\n"
                                  "CREATE TABLE BenchGridItems (Item_id INTEGER PRIMARY KEY, Item_company INTEGER NOT NULL,\n"
                                  "  Item_name VARCHAR(100) NOT NULL, Item_qty INTEGER NOT NULL, Item_price NUMERIC(19,4));"));
    const QString series = bench::numberSeries(*db, g_rows);
    // Row 1 gets the name number 7919, quantity 31 and price 1047.29. The casts to BIGINT are
    // needed because 1,000,000 * 104729 does not fit in 32 bits. A million rows share 100,000
    // names and 1,000 quantities, so sorting by either has many ties. The doubled percent signs
    // keep the modulo apart from the %1 placeholder and are made single at the end.
    db->execScript(QStringLiteral("INSERT INTO BenchGridItems SELECT i, 1, 'Προϊόν ' || ((CAST(i AS BIGINT) * 7919) %% 100000) || ' Ελαιόλαδο', "
                                  "(i * 31) %% 1000, ((CAST(i AS BIGINT) * 104729) %% 1000000) / 100.0 FROM (%1) AS src;")
                       .arg(series)
                       .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Each index starts with the company, which is compared for equality, then the sort value,
    // then the id that settles ties, so a sorted window can be read in index order. On PostgreSQL
    // the collation is part of the index: it can serve an ORDER BY only when the two collations
    // agree. The indexes come after the fill, which is cheaper than updating them row by row.
    db->execScript(QStringLiteral("CREATE INDEX IX_BenchGrid_Name ON BenchGridItems (Item_company, %1, Item_id);\n")
                       .arg(db->engine() == Engine::SQLite ? QStringLiteral("kfold(Item_name)") : QStringLiteral("(kfold(Item_name)) COLLATE \"C\""))
                   + QStringLiteral("CREATE INDEX IX_BenchGrid_Qty ON BenchGridItems (Item_company, Item_qty, Item_id);\n"
                                  "CREATE INDEX IX_BenchGrid_Key ON BenchGridItems (Item_company, Item_id);"));
    db->execScript(db->engine() == Engine::SQLite ? QStringLiteral("ANALYZE;") : QStringLiteral("ANALYZE BenchGridItems;"));
    return *db;
}

void registerFor(const std::string &engine)
{
    // Registers a case as name/engine, the form main() looks up later. The engine name and the
    // function are captured by value because the case runs after registerFor() has returned.
    auto reg = [&](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark((name + "/" + engine).c_str(), [engine, fn](benchmark::State &st) { fn(st, prepared(engine)); })
            ->Unit(benchmark::kMillisecond);
    };
    reg("count/model", [](benchmark::State &st, Database &db) {
        ServerModeModel m(db, source());
        for (auto _ : st) {
            // Refreshing inside the loop makes each round ask for the count again.
            m.refresh();
            benchmark::DoNotOptimize(m.rowCount());
        }
    });
    reg("count/bare", [](benchmark::State &st, Database &db) {
        for (auto _ : st)
            bench::bareQuery(st, db, QStringLiteral("SELECT COUNT(*) FROM BenchGridItems WHERE Item_company = ?"), {1});
    });
    reg("randomWindow/model", [](benchmark::State &st, Database &db) {
        ServerModeModel m(db, source());
        // With only two windows kept, a random row among a million is almost never in memory, so
        // nearly every round has to fetch.
        m.setMaxCachedWindows(2);
        // Read before the loop, so counting is not part of the time for a window.
        const int n = m.rowCount();
        for (auto _ : st)
            benchmark::DoNotOptimize(m.value(int(QRandomGenerator::global()->bounded(n)), 1));
    });
    // The random offset stays below g_rows - 200, so a full window of 200 rows always follows it:
    // with a million rows the last possible one is 999,799 to 999,998. The table must therefore
    // have more than 200 rows.
    reg("randomWindow/bare", [](benchmark::State &st, Database &db) {
        for (auto _ : st)
            bench::bareRead(st, db, QStringLiteral("SELECT Item_id, Item_name, Item_qty, Item_price FROM BenchGridItems WHERE Item_company = ? "
                                             "ORDER BY Item_id LIMIT 200 OFFSET ?"),
                      {1, int(QRandomGenerator::global()->bounded(g_rows - 200))});
    });
    reg("scrollByName/model", [](benchmark::State &st, Database &db) {
        // 50 windows in a row, sorted by the folded name, from the middle on.
        for (auto _ : st) {
            // A new model for each round, so no window is left over from the round before.
            ServerModeModel m(db, source());
            m.sort(1);
            const int start = m.rowCount() / 2;
            // One cell per window is enough to make the model fetch it; the step is the model's
            // own window size.
            for (int r = start; r < start + 50 * m.windowSize(); r += m.windowSize())
                benchmark::DoNotOptimize(m.value(r, 1));
        }
    });
    // The same stretch read by offset: 50 statements starting at rows 500,000, 500,200 and so on
    // up to 509,800. Each one makes the engine pass over all rows before its offset, which
    // continuing from a key avoids.
    reg("scrollByName/bareOffset", [](benchmark::State &st, Database &db) {
        for (auto _ : st)
            for (int w = 0; w < 50; ++w)
                bench::bareRead(st, db, QStringLiteral("SELECT Item_id, Item_name, Item_qty, Item_price, kfold(Item_name) FROM BenchGridItems "
                                                 "WHERE Item_company = ? ORDER BY ")
                                      + codepointOrder(db.dialect(), QStringLiteral("kfold(Item_name)")) + QStringLiteral(", Item_id LIMIT 200 OFFSET ?"),
                          {1, g_rows / 2 + w * 200});
    });
    reg("quickFilter/model", [](benchmark::State &st, Database &db) {
        ServerModeModel m(db, source());
        for (auto _ : st) {
            // The filter is emptied first so that setting it again is a real change in each round.
            m.setQuickFilter(QString());
            m.setQuickFilter(QStringLiteral("ελαιολ 4711"));
            benchmark::DoNotOptimize(m.rowCount());
            benchmark::DoNotOptimize(m.value(0, 1));
        }
    });
    reg("quickFilter/bare", [](benchmark::State &st, Database &db) {
        for (auto _ : st) {
            // The count, and after it the first 200 rows, stand for the rowCount() and value()
            // calls on the model's side.
            bench::bareQuery(st, db, QStringLiteral("SELECT COUNT(*) FROM BenchGridItems WHERE Item_company = ? AND kfold(Item_name) LIKE kfold(?) ESCAPE '\\'"),
                      {1, QStringLiteral("%ελαιολ 4711%")});
            bench::bareRead(st, db, QStringLiteral("SELECT Item_id, Item_name, Item_qty, Item_price FROM BenchGridItems WHERE Item_company = ? AND kfold(Item_name) LIKE kfold(?) ESCAPE '\\' "
                                             "ORDER BY Item_id LIMIT 200"),
                      {1, QStringLiteral("%ελαιολ 4711%")});
        }
    });
    reg("readAll/model", [](benchmark::State &st, Database &db) {
        ServerModeModel m(db, source());
        // Sorted by quantity, set once before the loop. The bare statement orders by quantity and
        // then id, because about a thousand rows share each quantity and their order would
        // otherwise be undefined.
        m.sort(2);
        for (auto _ : st)
            benchmark::DoNotOptimize(m.forEachRow([](int, const QVariantList &) { return true; }));
    });
    reg("readAll/bare", [](benchmark::State &st, Database &db) {
        for (auto _ : st)
            bench::bareRead(st, db, QStringLiteral("SELECT Item_id, Item_name, Item_qty, Item_price FROM BenchGridItems WHERE Item_company = ? "
                                             "ORDER BY Item_qty, Item_id"),
                      {1});
    });
}

// The ids a statement answers, in order.
QList<qint64> bareIds(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.connection());
    // Keeps the driver from holding rows already read for going back, which matters for a million
    // ids. It has to be set before the statement runs.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    QList<qint64> out;
    // A failed statement answers a single -1 and not an empty list, so it cannot pass as equal to
    // a model that found nothing.
    if (!q.exec())
        return {-1};
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// The model and the bare statements answer the same rows: the sorted export, the filtered
// count and the filter's first window.
bool sameRows()
{
    bool same = true;
    for (const auto &[engine, settings] : engines) {
        // Preparing the engine here also means the table is filled before any benchmark starts its
        // clock.
        Database &db = prepared(engine);
        ServerModeModel m(db, source());
        m.sort(2);
        QList<qint64> model;
        m.forEachRow([&](int, const QVariantList &values) {
            model << values.value(0).toLongLong();
            return true;
        });
        const QList<qint64> bare = bareIds(db, QStringLiteral("SELECT Item_id FROM BenchGridItems WHERE Item_company = ? ORDER BY Item_qty, Item_id"), {1});
        m.setQuickFilter(QStringLiteral("ελαιολ 4711"));
        QList<qint64> window;
        for (int r = 0; r < qMin(200, m.rowCount()); ++r)
            window << m.value(r, 0).toLongLong();
        const QList<qint64> bareWindow =
            bareIds(db, QStringLiteral("SELECT Item_id FROM BenchGridItems WHERE Item_company = ? AND kfold(Item_name) LIKE kfold(?) ESCAPE '\\' ORDER BY Item_id LIMIT 200"),
                    {1, QStringLiteral("%ελαιολ 4711%")});
        const qint64 count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM BenchGridItems WHERE Item_company = 1 AND kfold(Item_name) LIKE kfold(:p) ESCAPE '\\'"),
                                       {{QStringLiteral("p"), QStringLiteral("%ελαιολ 4711%")}})
                                 .toLongLong();
        // Two empty windows would be equal and prove nothing, so an empty filter result counts as
        // a failure too.
        if (model != bare || window != bareWindow || m.rowCount() != count || window.isEmpty()) {
            std::fprintf(stderr, "%s: the model answers other rows than the bare statements (export %lld / %lld, filter %d / %lld)\n",
                         engine.c_str(), qint64(model.size()), qint64(bare.size()), m.rowCount(), count);
            // The loop goes on after a mismatch, so each engine gets its own message in one run.
            same = false;
        }
    }
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A variable that is missing or not a number reads as 0, which keeps the default of a million
    // rows.
    if (const int n = qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS"); n > 0)
        g_rows = n;
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &e : engines)
        registerFor(e.first);
    benchmark::Initialize(&argc, argv);
    // The check runs before the timing but does not stop it: the table of times is printed either
    // way, and a mismatch shows only in the message and in the exit code.
    const bool same = sameRows();
    std::map<std::string, double> timings;
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match those given to reg(); a misspelt one would find no time, and its line
    // would be left out of the table.
    const std::pair<const char *, const char *> pairs[] = {{"count/model", "count/bare"},
                                                           {"randomWindow/model", "randomWindow/bare"},
                                                           {"scrollByName/model", "scrollByName/bareOffset"},
                                                           {"quickFilter/model", "quickFilter/bare"},
                                                           {"readAll/model", "readAll/bare"}};
    std::printf("\n%d rows\n%-9s %-44s %10s %10s %6s\n", g_rows, "engine", "comparison", "ms", "bare ms", "ratio");
    for (const auto &e : engines)
        for (const auto &[model, bare] : pairs) {
            // The key is the case name and the engine, as in count/model/<engine>. No iteration
            // count is fixed here, so the name has no further ending.
            const double a = timings[std::string(model) + "/" + e.first], b = timings[std::string(bare) + "/" + e.first];
            // The stored times are divided by 1e6 to give milliseconds, so 2,500,000 prints as
            // 2.50; the ratio needs no conversion.
            if (b > 0)
                std::printf("%-9s %-44s %10.2f %10.2f %6.2f\n", e.first.c_str(), (std::string(model) + " / " + bare).c_str(), a / 1e6, b / 1e6, a / b);
        }
    benchmark::Shutdown();
    // Closes the databases before the temporary folder and the application object are destroyed at
    // the end of main().
    dbs.clear();
    return same ? 0 : 1;
}
