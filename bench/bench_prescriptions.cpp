// SelectPrescription among 500,000 prescriptions of 100,000 customers: a customer's list
// (@Type 1, the card's) and one prescription by its key (@Type 2, the form's), each beside
// the bare indexed SELECT of the same rows. Goal: within 2× of the bare statement.
//   bench_prescriptions                         SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_prescriptions   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=10000 bench_prescriptions      a smaller run (five per customer)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "parties/procedures/CareProcedures.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Qt's reader gives 0 for an unset or non-numeric variable, so those, zero and negative values all
// end in the fallback.
int envOr(const char *name, int fallback) { return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback; }

// Set during static initialisation, before main runs, so the size stays fixed for the whole
// process.
const int kCustomers = envOr("KOVIRA_BENCH_CUSTOMERS", 100000);
const int kPerCustomer = 5;
std::map<std::string, ConnectionSettings> engines;
// Keyed by benchmark name, such as "list/" plus the engine; handed to the reporter in main and
// read back after the run. The values are treated as nanoseconds there, hence the division by 1000
// for printing.
std::map<std::string, double> timings;
struct World {
    qint64 user = 0, customer = 0, prescription = 0;
};
// One entry per engine. The benchmarks read it with at(), which throws on a missing key, so
// opened() has to come first in each of them.
std::map<std::string, World> worlds;

// Fills the database once and picks the rows to measure. A company found under the marker name
// counts as already filled, so a later run against a lasting database goes straight to the choice
// of ids.
World populate(Database &db)
{
    Schema::upgrade(db);
    const QString marker = QStringLiteral("bench_prescriptions");
    bench::BenchCompany co = bench::findCompany(db, marker);
    if (co.company == 0) {
        db.transaction(Database::Mode::Write, [&] {
            co = bench::createCompany(db, marker, 1);
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                   " SELECT :c, :s, 1, 'R' || CAST(i AS VARCHAR(12)), 'Πελάτης ' || CAST(i AS VARCHAR(12)) FROM (%1) n")
                        .arg(bench::numberSeries(db, kCustomers)),
                    {{QStringLiteral("c"), co.company}, {QStringLiteral("s"), co.shop}});
            // The next insert computes customer ids from this one, so it relies on the ids being
            // consecutive. Integer division gives each customer five neighbouring numbers: i = 1
            // to 5 go to first, i = 6 to first + 1. The dates repeat after 1500 days, so i = 1
            // falls on 2 January 2020 and i = 1500 on 1 January again.
            const qint64 first = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"),
                                           {{QStringLiteral("c"), co.company}})
                                     .toLongLong();
            // Five prescriptions per customer, a day apart, with the distance values filled.
            db.exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date, customerPrescription_shop_id,"
                                   " customerprescription_user_id, customerprescription_makran_active, customerperscription_sphere_makran_r,"
                                   " customerperscription_cylinder_makran_r, customerperscription_axis_makran_r, customerprescription_makran_skeletos_code)"
                                   " SELECT :first + (i - 1) / %2, %3, :s, :u, 1, -1.25, -0.5, 90, 'Σκελετός' FROM (%1) n")
                        .arg(bench::numberSeries(db, kCustomers * kPerCustomer))
                        .arg(kPerCustomer)
                        .arg(db.engine() == Engine::SQLite ? QStringLiteral("date('2020-01-01', '+' || (i % 1500) || ' days')")
                                                           : QStringLiteral("DATE '2020-01-01' + (i % 1500)")),
                    {{QStringLiteral("first"), first}, {QStringLiteral("s"), co.shop}, {QStringLiteral("u"), co.user}});
        });
        // Gives the planner statistics on the new rows, so that both sides are planned for the
        // full tables. Needed only after a fill.
        db.exec(QStringLiteral("ANALYZE"));
    }
    World w;
    w.user = co.user;
    // A customer from the middle of the range: with 100,000 customers the offset is 50,007. It
    // must stay below the customer count, which holds from 15 customers up.
    w.customer = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), co.company}})
                     .toLongLong()
                 + kCustomers / 2 + 7;
    // The highest id among the customer's prescriptions. With no rows MAX is NULL and the id
    // becomes 0.
    w.prescription = db.scalar(QStringLiteral("SELECT MAX(CustomerPrescription_id) FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id = :p"),
                               {{QStringLiteral("p"), w.customer}})
                         .toLongLong();
    return w;
}

Database &opened(const std::string &engine) { return bench::connectionOf(engine, engines, worlds, populate); }

// Opening and filling happen before the timed loop, so their cost stays out of the figure. The row
// count of the last pass is reported, to show that the full list was read.
void list(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::SelectPrescription(db, {.User_ID = w.user, .Customer_ID = w.customer, .Prescription_ID = 0, .Type = 1});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The statement counter runs on across calls, and the library may call this function several times
// with growing iteration counts, so the difference from the starting value is divided by this
// call's own iterations.
void one(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    // Statements per call: the company check rides in the select, so one.
    const qint64 sentBefore = db.statementCount();
    db.countStatements = true;
    qint64 calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proc::SelectPrescription(db, {.User_ID = w.user, .Customer_ID = 0, .Prescription_ID = w.prescription, .Type = 2}).resultSets);
        ++calls;
    }
    // Switched off again so that the benchmarks that follow run without counting.
    db.countStatements = false;
    state.counters["statements"] = calls > 0 ? double(db.statementCount() - sentBefore) / double(calls) : 0;
}

// Newest first, with the id settling equal dates, so the bare side pays for ordering the rows too.
void bareList(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    for (auto _ : state)
        bench::bareRead(state, db,
                        QStringLiteral("SELECT * FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id = ?"
                                       " ORDER BY customerprescription_date DESC, CustomerPrescription_id DESC"),
                        {w.customer});
}

void bareOne(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    for (auto _ : state)
        bench::bareRead(state, db, QStringLiteral("SELECT * FROM CustomersPrescriptions WHERE CustomerPrescription_id = ?"), {w.prescription});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run long after this loop has ended, so each keeps its own copy of the name.
        const std::string engine = name;
        benchmark::RegisterBenchmark(("list/" + name).c_str(), [engine](benchmark::State &st) { list(st, engine); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare_list/" + name).c_str(), [engine](benchmark::State &st) { bareList(st, engine); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("one/" + name).c_str(), [engine](benchmark::State &st) { one(st, engine); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare_one/" + name).c_str(), [engine](benchmark::State &st) { bareOne(st, engine); })->Unit(benchmark::kMicrosecond);
    }
    // Takes the library's own flags, such as --benchmark_filter, out of argv.
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        // These keys must match the names registered above. A benchmark that was filtered out
        // reads as 0 here, and the check below then skips the line if a bare time is missing,
        // which avoids dividing by zero. For example, 120,000 against 80,000 prints 120.0 us, bare
        // 80.0, ratio 1.50.
        const double l = timings["list/" + name], bl = timings["bare_list/" + name], o = timings["one/" + name], bo = timings["bare_one/" + name];
        if (bl > 0 && bo > 0)
            std::printf("%s: %d prescriptions of %d customers: list %.1f us (bare %.1f, ratio %.2f), one %.1f us (bare %.1f, ratio %.2f); goal 2.00\n",
                        name.c_str(), kCustomers * kPerCustomer, kCustomers, l / 1000, bl / 1000, l / bl, o / 1000, bo / 1000, o / bo);
    }
    // Done while the application object and the temporary folder still exist; both are destroyed
    // when main returns, and the folder is deleted with its contents.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
