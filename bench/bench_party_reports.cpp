// The ledger reports over 200,000 customers with 1,000,000 movements in two storages:
// the balance ageing (Report_BalanceToDate), the balances (Report_BalanceCustomer) and the
// month view of the turnover (Report_TopTzirosCustomer, @Type 1), each beside the bare
// grouped query that reads the same rows.
//   bench_party_reports                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_party_reports    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_KEEP=1 bench_party_reports                 keeps the SQLite file
//   KOVIRA_BENCH_PARTIES=20000 KOVIRA_BENCH_MOVEMENTS=100000 bench_party_reports   smaller
#include "bench/BenchSupport.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "finance/procedures/PartyReports.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Compares three ledger reports with hand-written queries over one generated company. Each
// benchmark takes its connection from connection(), which fills the company on first use and
// stores its keys in ids; the report side then goes through run(), the other through bareRead.
// populate() writes the movements first and derives the monthly, per-storage and overall balances
// from them, so the reports read figures that agree. main registers the pairs from one table,
// collects times in timings and rows in rowCounts, and joins them by report and engine name. envOr
// takes a size from the environment if it is above 0, otherwise the fallback.
int envOr(const char *name, int fallback) { return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback; }
// The defaults give each party five movements: party offset 3 gets i = 3, 200,003, 400,003,
// 600,003 and 800,003. As 200,000 is divisible by 4, these share i % 2 and i % 4, so a party stays
// in one storage and has only debits or only credits.
const int kParties = envOr("KOVIRA_BENCH_PARTIES", 200000);
const int kMovements = envOr("KOVIRA_BENCH_MOVEMENTS", 1000000);
const QString kCompanyName = QStringLiteral("bench_party_reports");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
std::map<std::string, qint64> rowCounts;

// Keys of the filled company, copied out of ids by each benchmark. storages() joins both storage
// ids for the reports' text parameter, so 3 and 4 become "3,4 " with a closing blank; the bare
// queries bind the two ids as separate values.
struct Ids {
    qint64 company = 0, user = 0, storage1 = 0, storage2 = 0;
    QString storages() const { return QStringLiteral("%1,%2 ").arg(storage1).arg(storage2); }
};
std::map<std::string, Ids> ids;

// NULL converts to 0, so a MIN over no rows comes back as 0. The lookup of the company relies on
// this: 0 means not there yet.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Reads o.company at the time of the call, so that has to be set first. It serves both paths:
    // a company already there, and the fill once its user and two storages exist. With two
    // storages, MIN and MAX give one each.
    auto find = [&] {
        const Binds c{{QStringLiteral("c"), o.company}};
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c);
        o.storage1 = id(db, QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), c);
        o.storage2 = id(db, QStringLiteral("SELECT MAX(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), c);
    };
    o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
    if (o.company > 0) {
        find();
        if (id(db, QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Company_id = :c"), {{QStringLiteral("c"), o.company}})
            == kMovements)
            return o;
    }
    std::fprintf(stderr, "bench_party_reports: filling %d parties, %d movements on %s\n", kParties, kMovements,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // One transaction holds the whole fill, so one that fails halfway leaves no company to be
    // found by name next time.
    db.transaction(Database::Mode::Write, [&] {
        o.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), o.company}};
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Κατάστημα') RETURNING shop_id"), c);
        for (const char *t : {"Αποθήκη 1", "Αποθήκη 2"})
            db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"),
                    {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop}, {QStringLiteral("t"), QString::fromUtf8(t)}});
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :see)"),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop}, {QStringLiteral("see"), QString::number(shop)}});
        const qint64 kind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code) VALUES (:c, 1, 'ΤΔΑ')"
                                                  " RETURNING transaction_id"), c);
        find();
        // Taken before the INSERT as the id its first customer will get. The movements address
        // party first + i % parties, which holds only if the new ids follow the highest one
        // without gaps.
        const qint64 first = id(db, QStringLiteral("SELECT COALESCE(MAX(Customer_id), 0) FROM Customers")) + 1;
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, 1, 'B' || CAST(i AS VARCHAR(20)), 'Πελάτης ' || CAST(i AS VARCHAR(20)) FROM (%1) AS n")
                    .arg(bench::numberSeries(db, kParties)),
                c);
        // Three years of movements; every fourth one a credit; turnover on the debits.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2023-12-31', '+' || (i % 1095 + 1) || ' days')")
                                                           : QStringLiteral("DATE '2023-12-31' + (i % 1095 + 1)");
        // Dates run from 2024-01-01, where i % 1095 is 0, to 2026-12-30, where it is 1094.
        // Movement 3 is a debit and turnover of 4 on 2024-01-04 in the second storage; movement 8
        // is a credit of 9 without turnover in the first. The casts give the two storage branches
        // an integer type, which PostgreSQL may not infer from bare parameters inside a CASE.
        db.exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                               " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_XrewshValue,"
                               " CustomerTransaction_PistwshValue, CustomerTransaction_TzirosValue)"
                               " SELECT :c, %1, :first + i % :parties, :k, CASE WHEN i % 2 = 0 THEN CAST(:s1 AS INTEGER) ELSE CAST(:s2 AS INTEGER) END,"
                               " CASE WHEN i % 4 = 0 THEN 0 ELSE 1 + i % 50 END, CASE WHEN i % 4 = 0 THEN 1 + i % 70 ELSE 0 END,"
                               " CASE WHEN i % 4 = 0 THEN 0 ELSE 1 + i % 50 END FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("first"), first}, {QStringLiteral("parties"), kParties},
                 {QStringLiteral("k"), kind}, {QStringLiteral("s1"), o.storage1}, {QStringLiteral("s2"), o.storage2}});
        const QString year = db.engine() == Engine::SQLite ? QStringLiteral("CAST(strftime('%Y', CustomerTransaction_Date) AS INTEGER)")
                                                           : QStringLiteral("CAST(EXTRACT(YEAR FROM CustomerTransaction_Date) AS INTEGER)");
        const QString month = db.engine() == Engine::SQLite ? QStringLiteral("CAST(strftime('%m', CustomerTransaction_Date) AS INTEGER)")
                                                            : QStringLiteral("CAST(EXTRACT(MONTH FROM CustomerTransaction_Date) AS INTEGER)");
        // Must run before the balances below, which are grouped by these two columns.
        db.exec(QStringLiteral("UPDATE CustomersTransactions SET CustomerTransaction_Year = %1, CustomerTransaction_Month = %2"
                               " WHERE CustomerTransaction_Company_id = :c").arg(year, month), c);
        // The ledger's monthly, per-storage and overall figures, as the posting keeps them.
        db.exec(QStringLiteral("INSERT INTO CustomersBalances (CustomerBalance_company_id, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id,"
                               " CustomerBalance_Year, CustomerBalance_Month, CustomerBalance_Xrewsh, CustomerBalance_Pistwsh, CustomerBalance_Tziros)"
                               " SELECT :c, CustomerTransaction_Customer_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_Year, CustomerTransaction_Month,"
                               " SUM(CustomerTransaction_XrewshValue), SUM(CustomerTransaction_PistwshValue), SUM(CustomerTransaction_TzirosValue)"
                               " FROM CustomersTransactions WHERE CustomerTransaction_Company_id = :c"
                               " GROUP BY CustomerTransaction_Customer_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_Year, CustomerTransaction_Month"),
                c);
        // Sums the monthly rows just written, not the movements: debits of 4 and 54 without
        // credits give a storage balance of 58.
        db.exec(QStringLiteral("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id,"
                               " CustomerStorage_Customer_Balance) SELECT :c, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id,"
                               " SUM(CustomerBalance_Xrewsh - CustomerBalance_Pistwsh) FROM CustomersBalances WHERE CustomerBalance_company_id = :c"
                               " GROUP BY CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id"),
                c);
        // The last step, as it adds up the storage rows. A party without movements has none, and
        // SUM over nothing is NULL, so its balance ends up NULL and not 0; balancesBare covers
        // that with COALESCE.
        db.exec(QStringLiteral("UPDATE Customers SET Customer_balance = (SELECT SUM(CustomerStorage_Customer_Balance) FROM CustomersStorages"
                               " WHERE CustomerStorage_customer_id = Customers.Customer_id) WHERE Customer_Company_ID = :c"),
                c);
    });
    return o;
}

// The connection is shared between benchmarks and stays open until closeConnections() in main.
// Call this before reading ids[engine], which would otherwise still be an empty entry with zero
// ids.
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// Times a report call as a whole and counts the rows of its first result set. The key has to be
// the name main registers the benchmark under, because main looks the count up by it.
void run(benchmark::State &state, const std::string &key, const std::function<ProcResult()> &call)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = call().resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[key] = rows;
}

void ageing(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    run(state, "ageing/" + engine, [&] {
        return proc::Report_BalanceToDate(db, {.User_id = o.user, .End_Month = 6, .End_Year = 2025, .Storage_id = o.storages(), .CustomerType = 1,
                                               .BalanceType = 1, .Grouped = 0});
    });
}
// Splits each party and storage into three debit and credit pairs by conditional sums: years
// before 2025, January to May 2025, and June 2025. A movement of March 2025 counts in the second
// pair; one of July 2025 or later adds nothing, but its group still appears. The subselect with
// MIN picks one bank account per party, so the join to accounts cannot multiply the rows.
void ageingBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    // The same grouped pass and the same party, storage and bank columns the report returns.
    const QString sql = QStringLiteral(
        "SELECT %1, ss.storage_title, bk.bank_title, ba.BankAccount_Number, g.* FROM (SELECT b.CustomerBalance_Customer_id AS pid,"
        " b.CustomerBalance_ShopStorage_id AS sid,"
        " SUM(CASE WHEN b.CustomerBalance_Year < ? THEN b.CustomerBalance_Xrewsh ELSE 0 END),"
        " SUM(CASE WHEN b.CustomerBalance_Year < ? THEN b.CustomerBalance_Pistwsh ELSE 0 END),"
        " SUM(CASE WHEN b.CustomerBalance_Year = ? AND b.CustomerBalance_Month < ? THEN b.CustomerBalance_Xrewsh ELSE 0 END),"
        " SUM(CASE WHEN b.CustomerBalance_Year = ? AND b.CustomerBalance_Month < ? THEN b.CustomerBalance_Pistwsh ELSE 0 END),"
        " SUM(CASE WHEN b.CustomerBalance_Year = ? AND b.CustomerBalance_Month = ? THEN b.CustomerBalance_Xrewsh ELSE 0 END),"
        " SUM(CASE WHEN b.CustomerBalance_Year = ? AND b.CustomerBalance_Month = ? THEN b.CustomerBalance_Pistwsh ELSE 0 END)"
        " FROM CustomersBalances b JOIN Customers c ON c.Customer_id = b.CustomerBalance_Customer_id"
        " WHERE b.CustomerBalance_company_id = ? AND c.Customer_CustomerType = 1 AND b.CustomerBalance_ShopStorage_id IN (?, ?)"
        " GROUP BY b.CustomerBalance_Customer_id, b.CustomerBalance_ShopStorage_id) g JOIN Customers c ON c.Customer_id = g.pid"
        " LEFT JOIN ShopsStorages ss ON ss.storage_id = g.sid"
        " LEFT JOIN BanksAccounts ba ON ba.bankaccount_id = (SELECT MIN(x.bankaccount_id) FROM BanksAccounts x WHERE x.BankAccount_Customer_id = c.Customer_id)"
        " LEFT JOIN Banks bk ON bk.bank_id = ba.BankAccount_Bank_id"
        " ORDER BY c.Customer_Lastname, c.Customer_id, ss.storage_title").arg(finance::partyColumnsSql());
    // The numbers follow the question marks in reading order: two years alone, then year and month
    // for four sums. They have to match the end month and year that ageing() passes, or the two
    // sides would answer different questions.
    const QVariantList values{2025, 2025, 2025, 6, 2025, 6, 2025, 6, 2025, 6, o.company, o.storage1, o.storage2};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

void balances(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    run(state, "balances/" + engine, [&] {
        return proc::Report_BalanceCustomer(db, {.User_id = o.user, .Customer_Type = 1, .OrderField = QStringLiteral("Customer_Balance DESC"),
                                                 .ShopStorage_ID = o.storages(), .BalanceType = 0});
    });
}
// The filter looks at the party's overall balance, not the storage's: 10 in one storage and -10 in
// the other make 0, and both rows drop out. Sorting by the same overall balance, then name and id,
// keeps a party's storage rows next to each other.
void balancesBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    // The same rows with the report's columns: the party's, its salesman, the storage's
    // balance, title, shop group, and the months since the last debit and credit.
    const QString sql = QStringLiteral(
        "SELECT %1, sm.salesman_name, cs.CustomerStorage_Customer_Balance, cs.CustomerStorage_ShopStorage_id, ss.storage_title,"
        " sh.shop_ShopGroup_id, sg.ShopGroup_Title, %2 / 30, %3 / 30"
        " FROM CustomersStorages cs JOIN Customers c ON c.Customer_id = cs.CustomerStorage_customer_id"
        " JOIN ShopsStorages ss ON ss.storage_id = cs.CustomerStorage_ShopStorage_id"
        " LEFT JOIN Shops sh ON sh.shop_id = ss.storage_shop_id LEFT JOIN ShopsGroups sg ON sg.ShopGroup_id = sh.shop_ShopGroup_id"
        " LEFT JOIN Salesmen sm ON sm.salesman_id = c.Customer_salesman_id"
        " WHERE cs.CustomerStorage_company_id = ? AND c.Customer_CustomerType = 1 AND cs.CustomerStorage_ShopStorage_id IN (?, ?)"
        " AND COALESCE(c.Customer_balance, 0) <> 0 ORDER BY COALESCE(c.Customer_balance, 0) DESC, c.Customer_Lastname, c.Customer_id, ss.storage_title")
                            .arg(finance::partyColumnsSql(), db.dialect().daysBetween(QStringLiteral("c.Customer_xrewsh_dateoflast"), QStringLiteral("?")),
                                 db.dialect().daysBetween(QStringLiteral("c.Customer_pistwsh_dateoflast"), QStringLiteral("?")));
    // SQLite has no date type of its own and works on ISO text, so the day is bound as text there,
    // while PostgreSQL gets a real date. It comes twice and first in the list because both day
    // counts stand in the SELECT list, ahead of the WHERE clause.
    const QVariant today = db.engine() == Engine::SQLite ? QVariant(QDate::currentDate().toString(Qt::ISODate)) : QVariant(QDate::currentDate());
    const QVariantList values{today, today, o.company, o.storage1, o.storage2};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

// The end date names the last day itself, while monthsBare uses 2026-01-01 as an upper bound that
// is left out; both cover the calendar year 2025.
void months(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    run(state, "months/" + engine, [&] {
        return proc::Report_TopTzirosCustomer(db, {.User_id = o.user, .Customer_Type = 1, .ShopStorage_ID = o.storages(),
                                                   .Start_Date = QDate(2025, 1, 1).startOfDay(), .End_Date = QDate(2025, 12, 31).startOfDay(), .Type = 1});
    });
}
// The IN subquery picks parties of type 1 that moved in the date range, and the query around it
// sums their turnover by the stored month. A turnover of 4 in March 2025 adds 4 to the third month
// column and to the total. The choice does not look at turnover, so a party with only credits
// still gets a row, filled with zeros.
void monthsBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    QString sums;
    // Each column ends in a comma, so the total can follow directly. The text becomes %1 of the
    // statement below; arg() goes by marker number, so it lands there although %2 stands first.
    for (int m = 1; m <= 12; ++m)
        sums += QStringLiteral(" SUM(CASE WHEN CustomerTransaction_Month = %1 THEN CustomerTransaction_TzirosValue ELSE 0 END),").arg(m);
    const QString sql = QStringLiteral("SELECT %2, sm.salesman_name, cg.CustomerGroup_title, g.* FROM (SELECT CustomerTransaction_Customer_ID AS pid,%1"
                                       " SUM(CustomerTransaction_TzirosValue) AS total"
                                       " FROM CustomersTransactions"
                                       " WHERE CustomerTransaction_Company_id = ? AND CustomerTransaction_Year >= 2025 AND CustomerTransaction_Year <= 2025"
                                       " AND CustomerTransaction_ShopStorage_id IN (?, ?)"
                                       " AND CustomerTransaction_Customer_ID IN (SELECT ct.CustomerTransaction_Customer_ID FROM CustomersTransactions ct"
                                       " JOIN Customers p ON p.Customer_id = ct.CustomerTransaction_Customer_ID"
                                       " WHERE ct.CustomerTransaction_Company_id = ? AND p.Customer_Company_ID = ? AND p.Customer_CustomerType = 1"
                                       " AND ct.CustomerTransaction_Date >= ? AND ct.CustomerTransaction_Date < ?)"
                                       " GROUP BY CustomerTransaction_Customer_ID) g JOIN Customers c ON c.Customer_id = g.pid"
                                       " LEFT JOIN Salesmen sm ON sm.salesman_id = c.Customer_salesman_id"
                                       " LEFT JOIN CustomersGroups cg ON cg.CustomerGroup_id = c.Customer_CustomerGroup_id"
                                       " ORDER BY g.total DESC, c.Customer_Lastname, c.Customer_id")
                            .arg(sums, finance::partyColumnsSql());
    const QVariant d1 = db.engine() == Engine::SQLite ? QVariant(QStringLiteral("2025-01-01")) : QVariant(QDate(2025, 1, 1));
    const QVariant d2 = db.engine() == Engine::SQLite ? QVariant(QStringLiteral("2026-01-01")) : QVariant(QDate(2026, 1, 1));
    const QVariantList values{o.company, o.storage1, o.storage2, o.company, o.company, d1, d2};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Kept, the SQLite file can be asked for its query plans afterwards.
    if (qEnvironmentVariableIsSet("KOVIRA_BENCH_KEEP")) {
        // Setting the variable is enough, whatever its value. Without it, dir deletes the SQLite
        // file when main returns.
        dir.setAutoRemove(false);
        std::fprintf(stderr, "bench_party_reports: the SQLite file stays in %s\n", qPrintable(dir.path()));
    }
    engines = bench::engines(dir);
    const std::pair<const char *, std::pair<void (*)(benchmark::State &, const std::string &), void (*)(benchmark::State &, const std::string &)>> all[] = {
        {"ageing", {ageing, ageingBare}}, {"balances", {balances, balancesBare}}, {"months", {months, monthsBare}}};
    for (const auto &[name, settings] : engines) {
        // Copied because the registered lambdas run later, in RunSpecifiedBenchmarks, when the
        // loop's variables are gone.
        const std::string engine = name;
        for (const auto &[report, fns] : all) {
            const auto layerFn = fns.first, bareFn = fns.second;
            benchmark::RegisterBenchmark((std::string(report) + "/" + engine).c_str(), [engine, layerFn](benchmark::State &st) { layerFn(st, engine); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string(report) + "-bare/" + engine).c_str(), [engine, bareFn](benchmark::State &st) { bareFn(st, engine); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d parties, %d movements\n%-18s %8s %10s %10s %6s\n", kParties, kMovements, "report", "rows", "report ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines)
        for (const auto &[report, fns] : all) {
            const std::string key = std::string(report) + "/" + name;
            // A name that did not run, for instance because a filter left it out, is missing from
            // the map and reads as 0. The check on b skips such a row and avoids dividing by zero.
            // Times are in nanoseconds: 300,000,000 beside 200,000,000 prints 300.00, 200.00 and
            // 1.50.
            const double l = timings[key], b = timings[std::string(report) + "-bare/" + name];
            if (b > 0)
                std::printf("%-18s %8lld %10.2f %10.2f %6.2f\n", key.c_str(), rowCounts[key], l / 1e6, b / 1e6, l / b);
        }
    std::fflush(stdout);
    // Done while app and dir still exist: both go when main returns, and the SQLite file should
    // not be open when its folder is removed.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
