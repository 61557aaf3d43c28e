// The serial dialog's checked list: the serials in stock of one product (SelectSerialsInStock,
// the latest row of each serial by date), for a product with 100,000 serials among
// 1,000,000 VouchersSNs rows, beside the bare window query over the same rows (goal: within
// 1.5 times the bare query). Before timing, both must list the same serials.
//   bench_serials_in_stock                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_serials_in_stock  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_SERIALS=10000 KOVIRA_BENCH_SN_ROWS=100000 bench_serials_in_stock   a smaller run
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/procedures/save/TrackingProcedures.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times proc::SelectSerialsInStock against the bare window query on each engine that
// bench::engines returns. main registers two benchmarks per engine, and each opens its own
// connection through opened, which fills the tables on the engine's first use and keeps the
// company, user and product ids in a shared map. The procedure side compares both lists before its
// timed loop, and main works out the ratios from the shared timings map after the run. The sizes
// come from setting, which returns its fallback when the variable is unset, not a number, zero or
// negative.
int setting(const char *name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}
const int kSerials = setting("KOVIRA_BENCH_SERIALS", 100000);
const int kRows = setting("KOVIRA_BENCH_SN_ROWS", 1000000);
const QString kCompanyName = QStringLiteral("bench_serials_in_stock");

struct Ids {
    qint64 company = 0, user = 0, product = 0;
};
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, Ids> ids;
std::map<std::string, double> timings;

// Returns the ids the benchmarks query with, filling the tables only when needed. MIN over no
// company gives NULL, read as 0, so 0 means the company must be created. When the company exists
// but the row count differs from kRows, its products are kept and only the serial rows are written
// again.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out;
    out.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                      .toLongLong();
    // Runs either for a company found at the start or after the inserts below, since both ids
    // depend on out.company.
    auto read = [&] {
        out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                             {{QStringLiteral("c"), out.company}})
                       .toLongLong();
        out.product = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), out.company}})
                          .toLongLong();
    };
    if (out.company > 0) {
        read();
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersSNs")).toLongLong() == kRows)
            return out;
    }
    std::fprintf(stderr, "bench_serials_in_stock: filling %d serials, %d rows on %s\n", kSerials, kRows,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        if (out.company <= 0) {
            out.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"),
                                    {{QStringLiteral("n"), kCompanyName}})
                              .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                   " VALUES (:c, 'bench_sn', 'x')"),
                    {{QStringLiteral("c"), out.company}});
            // The fill adds 0 to 9 to the lowest product id, so these ten products need
            // consecutive ids.
            for (int i = 0; i < 10; ++i)
                db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, :code, 'bench')"),
                        {{QStringLiteral("c"), out.company}, {QStringLiteral("code"), QStringLiteral("SN%1").arg(i)}});
        }
        read();
        db.exec(QStringLiteral("DELETE FROM VouchersSNs"));
        // The measured product holds half of the rows: its kSerials serials, each moved a few
        // times with statuses in and out of stock; the other nine products the rest.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("datetime('2020-01-01', '+' || i || ' seconds')")
                                                           : QStringLiteral("TIMESTAMP '2020-01-01' + i * INTERVAL '1 second'");
        // Even i goes to the measured product, odd i to one of the nine after it. For i = 20 that
        // is the measured product, serial S10, status 1 + 140 % 12 = 9; for i = 7 it is product +
        // 8, serial S3, status 2. With the default sizes 500,000 even rows over 100,000 serials
        // give five rows for each. Each row's date is i seconds after the start, so a serial never
        // has two latest rows. The space after a modulo sign keeps QString::arg from taking it for
        // a place marker.
        db.exec(QStringLiteral("INSERT INTO VouchersSNs (VoucherSN_Voucher_StaticID, VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id,"
                               " VoucherSN_Date) SELECT i, %1 + CASE WHEN i % 2 = 0 THEN 0 ELSE 1 + i % 9 END, 'S' || ((i / 2) % %2),"
                               " 1 + (i * 7) % 12, %3 FROM (%4) AS src")
                    .arg(out.product)
                    .arg(kSerials)
                    .arg(date)
                    .arg(bench::numberSeries(db, kRows)));
    });
    // Run after the bulk fill has committed, so that the planner's statistics describe the new
    // rows.
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE VouchersSNs") : QStringLiteral("ANALYZE"));
    return out;
}

// Google Benchmark may call a benchmark function several times while it looks for an iteration
// count, so the fill is guarded by the ids map, while the connection is new on each call. Callers
// read ids[engine] only after this returns.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!ids.count(engine))
        ids[engine] = populate(*db);
    return db;
}

// The same SQL text with a positional parameter, so that callers can bind the product by position.
QString bareSql() { return docs::serialsInStockSql().replace(QStringLiteral(":product"), QStringLiteral("?")); }

QStringList layerList(Database &db, const Ids &c)
{
    const ResultSet rows = proc::SelectSerialsInStock(db, {.User_id = int(c.user), .Product_id = int(c.product)}).resultSet(0);
    QStringList out;
    for (const QVariantList &r : rows.rows)
        out << r.at(0).toString();
    return out;
}

// Runs on the connection the procedure uses. A failed statement yields an empty list, which layer
// turns down.
QStringList bareList(Database &db, const Ids &c)
{
    QSqlQuery q(db.connection());
    q.prepare(bareSql());
    q.bindValue(0, c.product);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void layer(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    const QStringList listed = layerList(*db, c);
    // QStringList compares element by element, so the order must match as well as the serials. An
    // empty list is refused too, because two empty lists would be equal and the timing would mean
    // nothing.
    if (listed != bareList(*db, c) || listed.isEmpty()) {
        state.SkipWithError("the procedure's serials differ from the window query's");
        return;
    }
    state.counters["serials"] = double(listed.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(proc::SelectSerialsInStock(*db, {.User_id = int(c.user), .Product_id = int(c.product)}));
}

void bare(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    for (auto _ : state)
        bench::bareQuery(state, *db, bareSql(), {c.product});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run after this loop has ended, so they capture their own copy of the name.
        const std::string engine = name;
        benchmark::RegisterBenchmark(("serials_in_stock/" + engine).c_str(), [engine](benchmark::State &s) { layer(s, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare_window/" + engine).c_str(), [engine](benchmark::State &s) { bare(s, engine); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d serials of one product, %d rows\n%-9s %14s %12s %8s\n", kSerials, kRows, "engine", "procedure ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines) {
        // The keys must equal the registered names. A benchmark left out by a filter reads as 0
        // here, and the test on b then avoids a division by zero. Times are in nanoseconds, hence
        // the 1e6 for milliseconds.
        const double l = timings["serials_in_stock/" + name], b = timings["bare_window/" + name];
        if (b > 0)
            std::printf("%-9s %14.2f %12.2f %8.2f\n", name.c_str(), l / 1e6, b / 1e6, l / b);
    }
    return 0;
}
