// Grouping a server-mode grid over 1 000 000 rows, beside the bare engine running the same
// statements: the groups with their counts and sums (one GROUP BY), and expanding one
// group (its first window of rows).
//   bench_server_grouping                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_server_grouping  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_ROWS=n                                     another table size
#include "core/model/grid/ServerGroupingModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "bench/BenchSupport.h"
#include "database/Database.h"
#include "database/Schema.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Measures grouping and group expansion through ServerGroupingModel, laid over a ServerModeModel,
// against hand-written SQL on the same table. main sets the row count first, then registerFor adds
// four benchmarks per engine. Each gets its database from prepared, which opens and fills it on
// first use and keeps the connection in dbs for the later ones. After the run main divides each
// model time by its bare time, and clears dbs before the temporary folder goes.
int g_rows = 1000000;
constexpr int Cities = 50;
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, std::unique_ptr<Database>> dbs;

// The order of the columns matters to the benchmarks, which address them by index: 1 is the city
// they group by and 2 the name they read. The sum on the quantity matches SUM(Item_qty) in the
// bare statement, and company 1 is the value the fill writes to every row.
ServerModeSource source()
{
    GridColumn id(QStringLiteral("Item_id"), QString(), ColumnType::Integer);
    id.nullable = false;
    GridColumn city(QStringLiteral("Item_city"), QString());
    GridColumn name(QStringLiteral("Item_name"), QString());
    name.nullable = false;
    GridColumn qty(QStringLiteral("Item_qty"), QString(), ColumnType::Integer);
    qty.nullable = false;
    qty.summary = SummaryKind::Sum;
    ServerModeSource s;
    s.table = QStringLiteral("BenchGroupItems");
    s.keyField = QStringLiteral("Item_id");
    s.columns = {id, city, name, qty};
    s.condition = QStringLiteral("Item_company = :company");
    s.binds = {{QStringLiteral("company"), 1}};
    return s;
}

// Called before a benchmark's loop starts, so opening and filling stay out of the measured time.
// The reference points into a std::map, whose elements do not move when other engines are added.
Database &prepared(const std::string &engine)
{
    auto &db = dbs[engine];
    if (db)
        return *db;
    db = Database::open(engines[engine]);
    Schema::upgrade(*db);
    if (bench::holdsRows(*db, QStringLiteral("BenchGroupItems"), g_rows))
        return *db;
    db->execScript(QStringLiteral("DROP TABLE IF EXISTS BenchGroupItems;\n"
                                  "CREATE TABLE BenchGroupItems (Item_id INTEGER PRIMARY KEY, Item_company INTEGER NOT NULL,\n"
                                  "  Item_city VARCHAR(100), Item_name VARCHAR(100) NOT NULL, Item_qty INTEGER NOT NULL);"));
    // City is i * 7919 % 50 and 7919 shares no factor with 50, so all 50 cities occur: i = 3 gives
    // 23757 % 50 = 7 and quantity 93. The casts to BIGINT are needed because 1,000,000 * 7919
    // passes the 32-bit range. QString::arg leaves a doubled percent sign as it is, so the final
    // replace makes it the single modulo sign SQL expects.
    const QString series = bench::numberSeries(*db, g_rows);
    // Every 1000th row has no city: the null group comes first.
    db->execScript(QStringLiteral("INSERT INTO BenchGroupItems SELECT i, 1,"
                                  " CASE WHEN i %% 1000 = 0 THEN NULL ELSE 'Πόλη ' || ((CAST(i AS BIGINT) * 7919) %% %2) END,"
                                  " 'Προϊόν ' || ((CAST(i AS BIGINT) * 104729) %% 100000), (i * 31) %% 1000 FROM (%1) AS src;")
                       .arg(series)
                       .arg(Cities)
                       .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Company and city are matched by equality and Item_id comes last, so one group's rows can be
    // read from the index already in key order, without a sort.
    db->execScript(QStringLiteral("CREATE INDEX IX_BenchGroup_City ON BenchGroupItems (Item_company, Item_city, Item_id);"));
    db->execScript(db->engine() == Engine::SQLite ? QStringLiteral("ANALYZE;") : QStringLiteral("ANALYZE BenchGroupItems;"));
    return *db;
}

void registerFor(const std::string &engine)
{
    // The inner lambda copies the engine name and the function, as it runs long after registerFor
    // has returned. The registered name ends in the engine, which is the key main looks up.
    auto reg = [&](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark((name + "/" + engine).c_str(), [engine, fn](benchmark::State &st) { fn(st, prepared(engine)); })
            ->Unit(benchmark::kMillisecond);
    };
    reg("groupBy/model", [](benchmark::State &st, Database &db) {
        ServerModeModel flat(db, source());
        ServerGroupingModel groups(&flat);
        groups.setGroupColumn(1);
        for (auto _ : st) {
            groups.reload();
            benchmark::DoNotOptimize(groups.groupCount());
        }
        // 50 cities and the null group make 51. Any other count marks the run as failed, so a
        // wrong grouping gives no timing.
        if (groups.groupCount() != Cities + 1)
            st.SkipWithError(("groups: " + std::to_string(groups.groupCount())).c_str());
    });
    reg("groupBy/bare", [](benchmark::State &st, Database &db) {
        for (auto _ : st)
            bench::bareQuery(st, db,
                      QStringLiteral("SELECT Item_city, COUNT(*), SUM(Item_qty) FROM BenchGroupItems WHERE Item_company = ? GROUP BY Item_city"
                                     " ORDER BY CASE WHEN Item_city IS NULL THEN 0 ELSE 1 END, Item_city"),
                      {1});
    });
    reg("expandGroup/model", [](benchmark::State &st, Database &db) {
        // One group model kept: opening the other group each time reads its first window anew.
        ServerModeModel flat(db, source());
        ServerGroupingModel groups(&flat);
        // With one group allowed open, going back and forth between two groups cannot be served
        // from rows kept from the previous turn.
        groups.setMaxOpenGroups(1);
        groups.setGroupColumn(1);
        // Two neighbours in the middle of the list, groups 25 and 26 of 51, away from the null
        // group at the start.
        const int a = groups.groupCount() / 2, b = a + 1;
        bool other = false;
        for (auto _ : st) {
            ServerModeModel *rows = groups.groupRows(other ? b : a);
            // Reading the first and the last row of the window makes the model fetch its rows, as
            // groupRows alone need not have done so.
            benchmark::DoNotOptimize(rows->value(0, 2));
            benchmark::DoNotOptimize(rows->value(rows->windowSize() - 1, 2));
            other = !other;
        }
    });
    reg("expandGroup/bare", [](benchmark::State &st, Database &db) {
        bool other = false;
        // The limit is taken from a model over the same source, so both sides read the same number
        // of rows.
        const int size = ServerModeModel(db, source()).windowSize();
        for (auto _ : st) {
            bench::bareQuery(st, db,
                      QStringLiteral("SELECT Item_id, Item_city, Item_name, Item_qty FROM BenchGroupItems WHERE Item_company = ? AND Item_city = ?"
                                     " ORDER BY Item_id LIMIT %1")
                          .arg(size),
                      {1, QStringLiteral("Πόλη %1").arg(other ? Cities / 2 : Cities / 2 - 1)});
            other = !other;
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Must come before the first call of prepared, which compares the table with g_rows.
    if (const int n = qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS"); n > 0)
        g_rows = n;
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &e : engines)
        registerFor(e.first);
    std::map<std::string, double> timings;
    bench::TimingReporter reporter(timings);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto &e : engines)
        for (const char *what : {"groupBy", "expandGroup"}) {
            const double model = timings[std::string(what) + "/model/" + e.first];
            const double bare = timings[std::string(what) + "/bare/" + e.first];
            if (bare > 0)
                std::printf("%s/%s: model %.2fx bare\n", what, e.first.c_str(), model / bare);
        }
    // dbs is global and would otherwise outlive both the application object and the temporary
    // folder that holds the SQLite file.
    dbs.clear();
    return 0;
}
