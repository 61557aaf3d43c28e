// The customer index's zip-code labels on 200,000 customers of one company (one in ten
// without an address): the label statement of a search without criteria read to the end,
// beside the bare statement that reads the same customers' columns in zip-code order
// (target: within 1.5 times); and the whole path that keeps the rows for the grid and the
// print, for reference.
//   bench_zip_labels                                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_zip_labels      also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=50000 bench_zip_labels          fewer customers
#include "bench/BenchSupport.h"
#include "core/model/grid/GridModel.h"
#include "database/Schema.h"
#include "parties/model/CustomerIndex.h"
#include "parties/model/CustomerIndexPrints.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::parties;

namespace {

// Zero, negative, unset and non-numeric values give 200000. A kept database is reused only when it
// holds exactly this many customers.
const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS")
                                                                                    : 200000;
const QString kCompanyName = QStringLiteral("bench_zip_labels");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
// An entry here marks the engine as filled; shopOf is set by the same populate() call.
std::map<std::string, qint64> company;
std::map<std::string, qint64> shopOf;

// Returns the company's id and hands its shop back through the reference, on both the reuse and
// the fill path.
qint64 populate(Database &db, qint64 &shop)
{
    Schema::upgrade(db);
    qint64 c = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                   .toLongLong();
    auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), c}}).toLongLong();
    };
    // The test on c comes first, so customers are counted only for a company that was found.
    if (c > 0 && count() == kCustomers) {
        shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), c}}).toLongLong();
        return c;
    }
    std::fprintf(stderr, "bench_zip_labels: filling %d customers on %s\n", kCustomers, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        // The shop is inserted only along with a new company, so a refill keeps the existing one
        // and the lookup below serves both cases.
        if (c <= 0) {
            c = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}})
                    .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench')"), {{QStringLiteral("c"), c}});
        }
        shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), c}}).toLongLong();
        // Clears the customers of an earlier size. Without it, a run with 50000 after one with
        // 200000 would hold 250000 and fail the count test on the next run too.
        db.exec(QStringLiteral("DELETE FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), c}});
        const bool sqlite = db.engine() == Engine::SQLite;
        // Codes fall between 10000 and 89999. i = 1 gives 17919, i = 2 gives 25838 and i = 11
        // wraps round to 17109, so insertion order is not zip order and the sort has real work. At
        // i = 200000 the product is 1,583,800,000, which still fits a signed 32-bit integer.
        const QString zip = sqlite ? QStringLiteral("printf('%05d', 10000 + (i * 7919) % 80000)") : QStringLiteral("lpad((10000 + (i * 7919) % 80000)::text, 5, '0')");
        // Multiples of 10 get a NULL address, which leaves 180,000 of 200,000 customers for the
        // labels. The zip expression and the series go in through one arg call, so text inserted
        // for one, such as the %05d, is not scanned for place markers.
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                               " Customer_Firstname, Customer_Address, Customer_AddressNumber, Customer_District, Customer_Zipcode, Customer_City)"
                               " SELECT %1, %2, 1, 'Z' || i, 'Επώνυμο ' || i, 'Όνομα ' || (i % 97),"
                               " CASE WHEN i % 10 = 0 THEN NULL ELSE 'Οδός ' || (i % 500) END, '' || (i % 200), 'Περιοχή ' || (i % 50), %3,"
                               " 'Πόλη ' || (i % 40) FROM (%4) AS src")
                    .arg(c)
                    .arg(shop)
                    .arg(zip, bench::numberSeries(db, kCustomers)));
    });
    // Gathered after the load, so the planner works from the filled table's statistics.
    db.exec(QStringLiteral("ANALYZE"));
    return c;
}

// Must run before company and shopOf are read, since the first call per engine fills them. The
// benchmarks call it ahead of their timed loops.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!company.count(engine))
        company[engine] = populate(*db, shopOf[engine]);
    return db;
}

using bench::key;

// Fetches each column of the remaining rows, with DoNotOptimize keeping the values in use, so the
// two statements are measured by the same kind of read. Expects a query that has already been
// executed.
qint64 readAll(QSqlQuery &q)
{
    const int columns = q.record().count();
    qint64 n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    // Releases the result set before the next iteration runs the statement again.
    q.finish();
    return n;
}

// What "Ετικέτες ανά Τ.Κ" reads: the search's condition, the address, the zip order, into rows.
void labelRows(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    QVariantMap binds;
    // Criteria left at their defaults stand for a search without criteria. condition() returns the
    // SQL text and fills binds, so the two must be passed on together; building them here keeps
    // that work out of the timing.
    const QString cond = CustomerCriteria().condition(db->dialect(), company[engine], QString::number(shopOf[engine]), CustomerGridMode::Ordinary, binds);
    for (auto _ : state) {
        auto rows = readZipLabelRows(*db, cond, binds);
        // The conversion to report rows is timed as well, so this figure covers more than reading
        // the database.
        benchmark::DoNotOptimize(reportRows(*rows).rowCount());
        state.counters["rows"] = double(rows->rowCount());
    }
}

// The label statement alone, read to the end (where the time of labelRows goes).
void labelSql(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    QVariantMap binds;
    const QString cond = CustomerCriteria().condition(db->dialect(), company[engine], QString::number(shopOf[engine]), CustomerGridMode::Ordinary, binds);
    for (auto _ : state) {
        state.counters["rows"] = double(readAll(db->exec(zipLabelsSql(cond), Binds(binds))));
    }
}

// The same customers by hand: the columns of the index, no lookup titles, ordered by zip code.
void bareRows(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    QStringList cols;
    // The statement reads from Customers alone, so fields without that table's prefix are left
    // out, and two prefixed names are excluded by hand.
    for (const GridColumn &c : customerIndexColumns())
        if (c.field.startsWith(QLatin1String("Customer_")) && c.field != u"Customer_FullAddress" && c.field != u"Customer_FullName")
            cols << c.field;
    // The address test drops NULL and blank addresses, and Customer_id gives customers with the
    // same zip code a fixed order.
    const QString sql = QStringLiteral("SELECT %1 FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1 AND Customer_Shop_id = :s"
                                       " AND Customer_Address IS NOT NULL AND TRIM(Customer_Address) <> '' ORDER BY Customer_Zipcode, Customer_id")
                            .arg(cols.join(u','));
    for (auto _ : state) {
        state.counters["rows"] = double(readAll(db->exec(sql, {{QStringLiteral("c"), company[engine]}, {QStringLiteral("s"), shopOf[engine]}})));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // Copied because the lambdas run after the loop has ended.
        const std::string engine = name;
        // The three kinds given to key() here must match those used for the table at the end, or
        // the timings would be read as 0.
        benchmark::RegisterBenchmark(key("zip_labels", engine).c_str(), [engine](benchmark::State &st) { labelRows(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("zip_labels_sql", engine).c_str(), [engine](benchmark::State &st) { labelSql(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("bare_zip_ordered", engine).c_str(), [engine](benchmark::State &st) { bareRows(st, engine); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d customers\n%-9s %-40s %10s %10s %7s %7s\n", kCustomers, "engine", "comparison", "ms", "base ms", "ratio", "target");
    for (const auto &[name, settings] : engines) {
        // operator[] gives 0 for a benchmark that was filtered out; without a bare timing there is
        // nothing to divide by, and the engine's two lines are skipped.
        const double sql = timings[key("zip_labels_sql", name)], all = timings[key("zip_labels", name)],
                     b = timings[key("bare_zip_ordered", name)];
        if (b > 0) {
            // The target is printed beside the ratio for the reader to compare. 300 ms against 200
            // ms gives 1.50, right at the target; a higher ratio doesn't change the exit code.
            std::printf("%-9s %-40s %10.2f %10.2f %7.2f %7s\n", name.c_str(), "zip_labels_sql / bare_zip_ordered", sql / 1e6, b / 1e6, sql / b, "1.5");
            std::printf("%-9s %-40s %10.2f %10.2f %7.2f %7s\n", name.c_str(), "zip_labels (rows kept) / bare", all / 1e6, b / 1e6, all / b, "-");
        }
    }
    benchmark::Shutdown();
    return 0;
}
