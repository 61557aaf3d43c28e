// The cash-desk reports over 1,000,000 party movements (a year, 20 storages of one shop,
// cash and credit kinds of customers and suppliers): the mass day analysis of the year over
// the 20 storages, and the day analysis' cash summary of one day, each beside the bare grouped
// query that reads the same rows.
//   bench_cash_reports                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_cash_reports    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_MOVEMENTS=100000 bench_cash_reports       fewer movements
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "finance/procedures/CashReports.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <map>

using namespace kovira;

namespace {

// An unset, non-numeric, zero or negative variable falls back to 1,000,000 movements.
const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 1000000;
const QString kCompanyName = QStringLiteral("bench_cash_reports");
// kYear is the first day of the reported year. It has to agree with the 2025-01-01 written into
// the date expression of populate(), and kDay must lie within that year for the day cases to find
// rows.
const QDate kYear(2025, 1, 1), kDay(2025, 6, 15);
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    // Reuse needs both the company and the expected number of movements. Otherwise everything is
    // filled anew in the transaction below.
    if (o.company > 0 && bench::holdsRows(db, QStringLiteral("CustomersTransactions"), kMovements))
        return o;
    std::fprintf(stderr, "bench_cash_reports: filling %d movements on %s\n", kMovements, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        // The 20 storages match the "i % 20" in the movements' INSERT, so the two numbers have to
        // change together.
        o = bench::createCompany(db, kCompanyName, 20);
        // The day report's call names a user and no shop, so the user's list of shops for reports
        // is set to the bench shop here.
        db.exec(QStringLiteral("UPDATE Security_Users SET Security_User_Shops2SeeReports_Ids = :s WHERE Security_User_id = :u"),
                {{QStringLiteral("s"), QString::number(o.shop)}, {QStringLiteral("u"), o.user}});
        const Binds c{{QStringLiteral("c"), o.company}};
        QList<qint64> kinds;
        // Each entry is party type (1 customer, 2 supplier), flag column and sign. The order
        // carries meaning: the movements pick a kind by i % 5, so the three customer kinds must
        // come first and the two supplier kinds last. The flag number goes in through arg()
        // because a column name cannot be bound. The codes run from K0 to K4, since the list's
        // size is read before the new id is appended.
        for (const auto &[type, flag, sign] : QList<std::tuple<int, int, const char *>>{{1, 10, "+"}, {1, 10, "-"}, {1, 11, "+"}, {2, 10, "-"}, {2, 11, "-"}})
            kinds << db.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag%1)"
                                              " VALUES (:c, :t, :code, :s) RETURNING transaction_id")
                                   .arg(flag),
                               {{QStringLiteral("c"), o.company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), QStringLiteral("K%1").arg(kinds.size())},
                                {QStringLiteral("s"), QString::fromLatin1(sign)}})
                         .toLongLong();
        // Customers and suppliers share one table and differ by Customer_CustomerType. One party
        // of each type is enough, because the reports and the bare query are compared on sums by
        // day and storage.
        const qint64 customer = db.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                         " VALUES (:c, 1, 'Λ1', 'Πελάτης') RETURNING Customer_id"), c)
                                    .toLongLong();
        const qint64 supplier = db.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                         " VALUES (:c, 2, 'Π1', 'Προμηθευτής') RETURNING Customer_id"), c)
                                    .toLongLong();
        // Spreads the movements evenly over the year by integer division. With 1,000,000
        // movements, i = 500,000 gives day 182 (2025-07-02) and i = 1,000,000 gives day 364
        // (2025-12-31). Dividing by one more than the count is what keeps the last movement from
        // landing on day 365, in the next year.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i * 365 / %1) || ' days')").arg(kMovements + 1)
                                                           : QStringLiteral("DATE '2025-01-01' + (i * 365 / %1)").arg(kMovements + 1);
        // Kind and storage are computed as the first id plus a remainder, so both sets of ids must
        // be consecutive. For i = 7 the remainder by 5 is 2: the customer, the third kind, storage
        // s0 + 7 and value 8. As 5 divides 20, a storage receives only one kind of movement. The
        // casts tell PostgreSQL the type of parameters that stand in expressions.
        db.exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                               " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_TotalValue,"
                               " CustomerTransaction_PistwshValue)"
                               " SELECT :c, %1, CASE WHEN i % 5 >= 3 THEN CAST(:sup AS INTEGER) ELSE CAST(:cus AS INTEGER) END,"
                               " CAST(:k0 AS INTEGER) + i % 5, CAST(:s0 AS INTEGER) + i % 20, 1 + i % 100, 0 FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("sup"), supplier}, {QStringLiteral("cus"), customer}, {QStringLiteral("k0"), kinds.first()},
                 {QStringLiteral("s0"), o.storages.first()}});
    });
    // On PostgreSQL only the large table is analysed, while SQLite's plain ANALYZE covers the
    // whole database.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE CustomersTransactions"));
    // Read back after the commit, so a fresh fill and a reused one return ids found in the same
    // way.
    return bench::findCompany(db, kCompanyName);
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, companies, populate); }

// Joins the storage ids with commas and no spaces, for instance "4,5,6", which is how the mass
// report is given its storages.
QString storageList(const bench::BenchCompany &o)
{
    QStringList s;
    for (qint64 id : o.storages)
        s << QString::number(id);
    return s.join(u',');
}

void mass(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    for (auto _ : state) {
        // The end date is the start of the last day, 2025-12-31: a year is added and one day taken
        // back. The storage list is rebuilt in each iteration, a cost that is tiny beside the
        // report.
        const ProcResult r = proc::Report_AllTameioAnalysis(db, {.User_ID = o.user,
                                                                 .StartDate = kYear.startOfDay(),
                                                                 .EndDate = kYear.addYears(1).addDays(-1).startOfDay(),
                                                                 .ShopStorage_ID = storageList(o)});
        // Using the row count of the first result set keeps the compiler from dropping the
        // report's result as unused.
        benchmark::DoNotOptimize(r.resultSet(0).rowCount());
    }
}

void day(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    for (auto _ : state) {
        // Start and end are the same midnight, which stands for the one whole day. bare_day covers
        // the same day by passing kDay for both of its bounds.
        const ProcResult r = proc::Report_AnalysisDay(db, {.User_ID = o.user, .StartDate = kDay.startOfDay(), .EndDate = kDay.startOfDay(), .Type = 0});
        benchmark::DoNotOptimize(r.resultSet(0).rowCount());
    }
}

// The bare engine: the party movements' sums grouped by day and storage.
void bare(benchmark::State &state, const std::string &engine, const QDate &from, const QDate &to)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    // SQLite keeps the date as text, so its first ten characters are the day. PostgreSQL casts to
    // DATE instead.
    const QString dayOf = db.engine() == Engine::SQLite ? QStringLiteral("substr(ct.CustomerTransaction_Date, 1, 10)")
                                                        : QStringLiteral("CAST(ct.CustomerTransaction_Date AS DATE)");
    // The four sums follow the five kinds: customers' flag 10 nets plus against minus, while the
    // other three add up one sign each. The day expression stands in both SELECT and GROUP BY, and
    // a single arg() call fills both places. The party type is tested as well as the flag, since
    // both types use the same flag columns.
    const QString sql = QStringLiteral("SELECT %1, ct.CustomerTransaction_ShopStorage_id,"
                                       " SUM(CASE WHEN c.Customer_CustomerType = 1 AND t.transaction_flag10 = '+' THEN ct.CustomerTransaction_TotalValue"
                                       " WHEN c.Customer_CustomerType = 1 AND t.transaction_flag10 = '-' THEN -ct.CustomerTransaction_TotalValue ELSE 0 END),"
                                       " SUM(CASE WHEN c.Customer_CustomerType = 2 AND t.transaction_flag10 = '-' THEN ct.CustomerTransaction_TotalValue ELSE 0 END),"
                                       " SUM(CASE WHEN c.Customer_CustomerType = 1 AND t.transaction_flag11 = '+' THEN ct.CustomerTransaction_TotalValue ELSE 0 END),"
                                       " SUM(CASE WHEN c.Customer_CustomerType = 2 AND t.transaction_flag11 = '-' THEN ct.CustomerTransaction_TotalValue ELSE 0 END)"
                                       " FROM CustomersTransactions ct"
                                       " JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                                       " JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                                       " WHERE ct.CustomerTransaction_Company_id = ? AND ct.CustomerTransaction_Date >= ? AND ct.CustomerTransaction_Date < ?"
                                       " GROUP BY %1, ct.CustomerTransaction_ShopStorage_id")
                            .arg(dayOf);
    // Callers pass an inclusive last day. The added day makes it the exclusive upper bound of the
    // statement, so bare_year binds 2025-01-01 and 2026-01-01.
    for (auto _ : state)
        bench::bareQuery(state, db, sql, {o.company, from, to.addDays(1)});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // A case takes only the state and the engine, so bare() is wrapped in lambdas that fix its
    // dates. The names must be repeated exactly in the pairs below, which set each report beside
    // its bare query.
    const std::vector<bench::Case> cases{
        {"mass_year_20_storages", mass},
        {"bare_year", [](benchmark::State &st, const std::string &e) { bare(st, e, kYear, kYear.addYears(1).addDays(-1)); }},
        {"day_summary", day},
        {"bare_day", [](benchmark::State &st, const std::string &e) { bare(st, e, kDay, kDay); }}};
    const int rc = bench::runCases(argc, argv, engines, cases, {{"mass_year_20_storages", "bare_year"}, {"day_summary", "bare_day"}},
                                   QStringLiteral("%1 party movements").arg(kMovements));
    // Closed explicitly while the application object and the temporary folder still exist, as the
    // SQLite database lies in that folder.
    bench::closeConnections();
    return rc;
}
