// The trial balance by periods (Report_IsozygioPeriodsAccount) at grade 2 over a year of
// 1,000,000 ledger lines on 500 accounts, beside the bare grouped query that sums the same
// lines per account for the same months. Goal: within 1.5 times the bare query.
//   bench_trial_balance                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_trial_balance    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_LINES=100000 bench_trial_balance           fewer lines
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "finance/procedures/TrialBalance.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Zero, negative, missing or non-numeric settings fall back to 1,000,000. populate also uses the
// number to decide whether the stored data can be reused.
const int kLines = qEnvironmentVariableIntValue("KOVIRA_BENCH_LINES") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_LINES") : 1000000;
// With 1,000,000 lines these give 100,000 entries of 10 lines, and 2,000 lines on each account.
const int kAccounts = 500, kLinesPerEntry = 10;
const QString kCompanyName = QStringLiteral("bench_trial_balance");
std::map<std::string, ConnectionSettings> engines;
// Filled through TimingReporter under the registered benchmark names and read back in main by the
// same names, in nanoseconds.
std::map<std::string, double> timings;
std::map<std::string, qint64> rowCounts;

// Found or created by populate: the first two go to the report as parameters, the other two are
// stamped on the entries.
struct Ids {
    qint64 company = 0, user = 0, code = 0, storage = 0;
};
// Handed to bench::connectionOf with populate, so connection() has to run before an entry is read.
std::map<std::string, Ids> ids;

// NULL becomes 0, which is how populate recognises that the company does not exist yet.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
    // Reads o.company at the time of the call, so the same lambda serves both a company found and
    // one just created.
    auto find = [&] {
        const Binds c{{QStringLiteral("c"), o.company}};
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c);
        o.code = id(db, QStringLiteral("SELECT MIN(vouchercode_id) FROM VouchersCodes WHERE vouchercode_company_id = :c"), c);
        o.storage = id(db, QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), c);
    };
    if (o.company > 0) {
        find();
        // The lines are compared with kLines, so a changed size leads to a new fill.
        if (bench::holdsRows(db, QStringLiteral("AccountsTransactions"), kLines))
            return o;
    }
    std::fprintf(stderr, "bench_trial_balance: filling %d lines on %s\n", kLines, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    const bool sqlite = db.engine() == Engine::SQLite;
    db.transaction(Database::Mode::Write, [&] {
        o.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), o.company}};
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Κατάστημα') RETURNING shop_id"), c);
        db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Αποθήκη')"),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop}});
        // The user is given the new shop both as its own and, as text, in the list of shops it may
        // see.
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench_tb', 'x', :s, :see)"),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop}, {QStringLiteral("see"), QString::number(shop)}});
        db.exec(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code) VALUES (:c, 1089, 'ΑΡΘ')"), c);
        // Needs the user, voucher code and storage inserted above; the entries below take
        // o.storage and o.code from it.
        find();
        // Accounts are inserted without a company, so the tables are emptied whole. Totals and
        // lines go first because they refer to the entries and accounts deleted after them.
        db.exec(QStringLiteral("DELETE FROM AccountsMonthTotals"));
        db.exec(QStringLiteral("DELETE FROM AccountsTransactions"));
        db.exec(QStringLiteral("DELETE FROM AccountsHeaders"));
        db.exec(QStringLiteral("DELETE FROM Accounts"));
        // Codes "GG.SS.NNN": 10 first-grade groups of 5 sub-groups of 10 accounts.
        const QString code = sqlite ? QStringLiteral("printf('%02d.%02d.%03d', i % 10, (i / 10) % 5, i)")
                                    : QStringLiteral("to_char(i % 10, 'FM00') || '.' || to_char((i / 10) % 5, 'FM00') || '.' || to_char(i, 'FM000')");
        // Account 123 gets the code 03.02.123. Both texts go in through a single arg call on
        // purpose: with chained calls, the second would take the %02 inside the printf format for
        // a place marker and overwrite it.
        db.exec(QStringLiteral("INSERT INTO Accounts (Account_code, Account_Description) SELECT %1, 'Λογαριασμός ' || i FROM (%2) AS n")
                    .arg(code, bench::numberSeries(db, kAccounts)));
        // Offsets run from 0 to 364, and 2025 has 365 days, so no entry falls outside the year the
        // report asks for.
        const QString date = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')") : QStringLiteral("DATE '2025-01-01' + (i % 365)");
        db.exec(QStringLiteral("INSERT INTO AccountsHeaders (AccountHeader_ShopStorage_id, AccountHeader_VoucherCode_id, AccountHeader_Number, AccountHeader_Date)"
                               " SELECT :s, :v, i, %1 FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kLines / kLinesPerEntry)),
                {{QStringLiteral("s"), o.storage}, {QStringLiteral("v"), o.code}});
        // The lines work out their entry and account by adding to these first ids, which relies on
        // the inserts above having numbered their rows without gaps.
        const qint64 firstHeader = id(db, QStringLiteral("SELECT MIN(AccountHeader_id) FROM AccountsHeaders"));
        const qint64 firstAccount = id(db, QStringLiteral("SELECT MIN(Account_id) FROM Accounts"));
        // Every line debits or credits 1.25 to 10.00; each entry balances over its pairs.
        db.exec(QStringLiteral("INSERT INTO AccountsTransactions (AccountTransaction_AccountHeader_id, AccountTransaction_Account_id, AccountTransaction_Xrewsh,"
                               " AccountTransaction_Pistwsh) SELECT :h + (i - 1) / %1, :a + (i * 7) % %2,"
                               " CASE WHEN i % 2 = 0 THEN 1.25 * (1 + (i / 2) % 8) ELSE 0 END, CASE WHEN i % 2 = 1 THEN 1.25 * (1 + ((i + 1) / 2) % 8) ELSE 0 END"
                               " FROM (%3) AS n")
                    .arg(kLinesPerEntry)
                    .arg(kAccounts)
                    .arg(bench::numberSeries(db, kLines)),
                {{QStringLiteral("h"), firstHeader}, {QStringLiteral("a"), firstAccount}});
        // The totals as AccountHeaderInsert keeps them, filled for all entries at once.
        const QString year = sqlite ? QStringLiteral("CAST(strftime('%Y', h.AccountHeader_Date) AS INTEGER)") : QStringLiteral("CAST(EXTRACT(YEAR FROM h.AccountHeader_Date) AS INTEGER)");
        // strftime returns text such as '03'; the cast stores it as the number 3, as EXTRACT with
        // its cast does on PostgreSQL.
        const QString month = sqlite ? QStringLiteral("CAST(strftime('%m', h.AccountHeader_Date) AS INTEGER)") : QStringLiteral("CAST(EXTRACT(MONTH FROM h.AccountHeader_Date) AS INTEGER)");
        // Must follow the line insert, as it sums those rows into one total per account, voucher
        // code, storage and month. %1 and %2 each appear twice, and arg replaces both places, so
        // the selected and grouped expressions stay identical.
        db.exec(QStringLiteral("INSERT INTO AccountsMonthTotals (AccountMonth_Account_id, AccountMonth_VoucherCode_id, AccountMonth_ShopStorage_id, AccountMonth_Year,"
                               " AccountMonth_Month, AccountMonth_Final, AccountMonth_Xrewsh, AccountMonth_Pistwsh)"
                               " SELECT t.AccountTransaction_Account_id, h.AccountHeader_VoucherCode_id, h.AccountHeader_ShopStorage_id, %1, %2, 0,"
                               " SUM(t.AccountTransaction_Xrewsh), SUM(t.AccountTransaction_Pistwsh)"
                               " FROM AccountsTransactions t JOIN AccountsHeaders h ON h.AccountHeader_id = t.AccountTransaction_AccountHeader_id"
                               " GROUP BY t.AccountTransaction_Account_id, h.AccountHeader_VoucherCode_id, h.AccountHeader_ShopStorage_id, %1, %2")
                    .arg(year, month));
    });
    // After a bulk load PostgreSQL would otherwise plan with statistics from before the fill.
    if (!sqlite)
        db.exec(QStringLiteral("ANALYZE"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void layer(benchmark::State &state, const std::string &engine)
{
    // Taken before the loop, so a first-time fill is not measured.
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        // The whole year is asked for, so the report covers the same dates as the bare query.
        const ProcResult r = proc::Report_IsozygioPeriodsAccount(db, {.User_id = o.user, .Company_id = o.company, .Account_Grade = 2, .StartMonth = 1,
                                                                      .EndMonth = 12, .Year = 2025});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts["layer/" + engine] = rows;
}

// The same sums per account straight from the lines of the company's entries of the year.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // The company is reached through the voucher code of each entry. The end date is excluded, so
    // 2026-01-01 as the bound takes in all of 31 December 2025.
    const QString sql = QStringLiteral(
        "SELECT t.AccountTransaction_Account_id, SUM(t.AccountTransaction_Xrewsh), SUM(t.AccountTransaction_Pistwsh)"
        " FROM AccountsTransactions t JOIN AccountsHeaders h ON h.AccountHeader_id = t.AccountTransaction_AccountHeader_id"
        " JOIN VouchersCodes c ON c.vouchercode_id = h.AccountHeader_VoucherCode_id"
        " WHERE c.vouchercode_company_id = ? AND h.AccountHeader_Date >= ? AND h.AccountHeader_Date < ? GROUP BY t.AccountTransaction_Account_id");
    const QVariantList values{o.company, QDate(2025, 1, 1), QDate(2026, 1, 1)};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must be set before the benchmarks run, because connection() reads it.
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        const std::string engine = name;
        // These names are also the keys under which the table below looks up the timings; a change
        // here has to be made there too.
        benchmark::RegisterBenchmark(("balance/" + engine).c_str(), [engine](benchmark::State &st) { layer(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare/" + engine).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMillisecond);
    }
    // Takes Google Benchmark's own options, such as a filter, from the command line before the
    // run.
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d ledger lines on %d accounts\n%-9s %6s %12s %10s %6s\n", kLines, kAccounts, "engine", "rows", "balance ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines) {
        const double l = timings["balance/" + name], b = timings["bare/" + name];
        // An engine whose bare case did not run, for example because of a filter, reads as 0 here;
        // it is left out instead of being divided by. Dividing by 1e6 turns nanoseconds into
        // milliseconds: 2,500,000 prints as 2.50.
        if (b > 0)
            std::printf("%-9s %6lld %12.2f %10.2f %6.2f\n", name.c_str(), rowCounts["layer/" + name], l / 1e6, b / 1e6, l / b);
    }
    std::fflush(stdout);
    // Closes the databases while the temporary folder still exists; dir removes it when main
    // returns.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
