// The party statement (Report_CustomerVouchers) and the movements browser's search for one
// party with 20,000 of 1,000,000 ledger movements, beside the bare engine: the window
// function over the party's movements with the statement's columns and joins plus the
// earlier totals, and the browser's statement with its columns and joins, each prepared and
// read row by row without the layer. The statement starts after its first year,
// so the carried-forward row is computed too.
//   bench_statement                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_statement    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_MOVEMENTS=100000 bench_statement       fewer movements (50 parties alike)
//   KOVIRA_BENCH_SQLITE=/tmp/st.db bench_statement      SQLite in that file, kept for the next run
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "parties/model/LedgerBrowsers.h"
#include "parties/procedures/ledger/Statement.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>

using namespace kovira;

namespace {

// The environment value is 0 when unset or not a number, so anything that is not a positive
// integer falls back to 1,000,000. Read once during static initialisation, before main.
const int kMovements =
    qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 1000000;
// Movements are dealt out to the parties in turn, so each gets kMovements / kParties of them:
// 1,000,000 / 50 = 20,000.
constexpr int kParties = 50;
// 1,460 days, used as a modulus: movement dates run from offset 0 to 1,459 after the first day and
// then start over.
constexpr int kDays = 4 * 365; // 2021 to 2024
// Offset 365 from the first seeded day. Offsets 0 to 364 fall before the period and feed the
// carried-forward totals.
const QDate kStart(2022, 1, 1);
const QString kCompanyName = QStringLiteral("bench_statement");
// Connection settings by engine name, filled by main before any benchmark runs and read by opened.
std::map<std::string, ConnectionSettings> engines;
// Times in nanoseconds under the names built by key; main divides by 1e6 to print milliseconds.
std::map<std::string, double> timings;
// Rows returned by the last iteration, under the same names as the timings, so the printed table
// shows whether both sides read equally many.
std::map<std::string, qint64> rowCounts;

// The generated ids that the queries need. They differ between databases, so they are looked up
// once per engine and then shared by the layer's benchmarks and the bare ones.
struct Ids {
    qint64 company = 0, user = 0, shop = 0, storage = 0, party = 0;
};
std::map<std::string, Ids> ids;

// Finds the ids from the company alone, so it works for a database just filled and for one kept
// from an earlier run. The smallest id is taken each time, which picks the same party on every
// run; MIN over no rows is NULL and ends up as 0.
Ids read(Database &db, qint64 company)
{
    Ids out;
    out.company = company;
    const Binds c{{QStringLiteral("c"), company}};
    out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c).toLongLong();
    out.shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), c).toLongLong();
    out.storage = db.scalar(QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), c).toLongLong();
    out.party = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
    return out;
}

// Brings the schema up to date first, since the lookups below need the tables even in a new file.
// Returns early if the bench company already holds its movements; otherwise fills it with
// set-based inserts and then reads the ids back.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    // MIN gives NULL when the company does not exist, which becomes 0 and leads to the insert
    // further down.
    qint64 company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                         .toLongLong();
    // A kept database is reused only if its movement count equals kMovements exactly, so a run
    // with another KOVIRA_BENCH_MOVEMENTS value does not pass for the requested size.
    if (company > 0
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Company_id = :c"), {{QStringLiteral("c"), company}})
                   .toLongLong()
               == kMovements)
        return read(db, company);
    std::fprintf(stderr, "bench_statement: filling %d movements on %s\n", kMovements, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // The lambda captures by reference, so the company id assigned inside it is the one passed to
    // read at the end.
    db.transaction(Database::Mode::Write, [&] {
        if (company <= 0)
            company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}})
                          .toLongLong();
        const Binds c{{QStringLiteral("c"), company}};
        const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'bench') RETURNING shop_id"), c)
                                .toLongLong();
        const qint64 storage = db.scalar(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Κεντρική')"
                                                        " RETURNING storage_ID"),
                                         {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}})
                                   .toLongLong();
        // The user's list of visible shops holds just the new shop, the same one the customers are
        // given below, so the shops filter lets them through.
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                               " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench_st', 'x', :s, :ids)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}});
        const qint64 kind = db.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                     " transaction_description) VALUES (:c, 1, 'ΧΡΕ', 'Χρέωση') RETURNING transaction_id"),
                                      c)
                                .toLongLong();
        // One statement creates all the parties from a number series; the number goes into both
        // code and name, as in Π7 and Πελάτης 7.
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, :s, 1, 'Π' || i, 'Πελάτης ' || i FROM (%1) AS src")
                    .arg(bench::numberSeries(db, kParties)),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}});
        // The movements address their party as this id plus 0 to 49, so the customers' ids have to
        // be consecutive from here.
        const qint64 first = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
        // Both forms compute day offset (i / 50) % 1460 with integer division, each in its
        // engine's date syntax. Dividing by the number of parties first moves on one day per round
        // of parties. SQLite's date() gives ISO text, which is why the bare side binds text there.
        const QString day = db.engine() == Engine::SQLite ? QStringLiteral("date('2021-01-01', '+' || ((i / %2) % %1) || ' days')").arg(kDays).arg(kParties)
                                                          : QStringLiteral("DATE '2021-01-01' + ((i / %2) % %1)").arg(kDays).arg(kParties);
        // Every other movement of a party a charge, the others a receipt.
        db.exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                               " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                               " CustomerTransaction_VoucherNumber, CustomerTransaction_NetValue, CustomerTransaction_TotalValue,"
                               " CustomerTransaction_XrewshValue, CustomerTransaction_PistwshValue, CustomerTransaction_time)"
                               " SELECT :c, %1, :first + (i % %2), 1, :k, :s, 'Α' || i, 10, 12.4,"
                               " CASE WHEN (i / %2) % 2 = 0 THEN 12.4 ELSE 0 END, CASE WHEN (i / %2) % 2 = 1 THEN 10 ELSE 0 END, '10:00:00'"
                               " FROM (%3) AS src")
                    .arg(day)
                    .arg(kParties)
                    .arg(bench::numberSeries(db, kMovements)),
                {{QStringLiteral("c"), company}, {QStringLiteral("first"), first}, {QStringLiteral("k"), kind}, {QStringLiteral("s"), storage}});
    });
    // Refreshes the planner's statistics after the bulk insert, so that both engines choose plans
    // from the real table sizes.
    db.exec(QStringLiteral("ANALYZE"));
    return read(db, company);
}

// Gives the caller its own connection. The first call for an engine also fills the database and
// remembers the ids; later calls skip that, which matters because the library may enter a
// benchmark function several times while it settles the iteration count. All callers do this
// before their timing loop.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!ids.count(engine))
        ids[engine] = populate(*db);
    return db;
}

// Stands in for a login by setting just the company, the user and the visible shops. The ids are
// narrowed to int. The bare queries bind the same company, user and shop by hand.
Session sessionOf(const Ids &c)
{
    Session s;
    s.Company_ID = int(c.company);
    s.User_ID = int(c.user);
    s.User_Shops2See_Ids = QString::number(c.shop);
    return s;
}

// Gives names such as statement/sqlite. The registered benchmark name, the row counts and the
// lookups in main all go through here, so a change of format stays consistent.
std::string key(const char *kind, const std::string &engine) { return std::string(kind) + "/" + engine; }

// Times the layer's whole call, from building the query to the finished result. The period opens
// at kStart, so a year of earlier movements has to be summed for the carried-forward row.
void statement(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    const Session s = sessionOf(c);
    qint64 rows = 0;
    for (auto _ : state)
        rows = parties::statement(*db, s, c.party, kStart, {}, {}, {}, false).rowCount();
    rowCounts[key("statement", engine)] = rows;
    state.counters["rows"] = double(rows);
}

// The query text is built inside the loop, so the layer's cost includes composing the filters as
// well as running the statement and collecting the rows.
void search(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    const Session s = sessionOf(c);
    parties::MovementFilters f;
    // Code and name are given on top of the party id, so the layer handles three filters where the
    // bare statement compares only the id.
    f.code = QStringLiteral("Π1");
    f.name = QStringLiteral("Πελάτης 1");
    f.partyId = c.party;
    qint64 rows = 0;
    for (auto _ : state) {
        const parties::BoundQuery q = parties::movementsQuery(db->dialect(), f, 1, s);
        const ResultSet r = ResultSet::fromQuery(db->exec(q.sql, q.binds));
        rows = r.rowCount();
    }
    rowCounts[key("search", engine)] = rows;
    state.counters["rows"] = double(rows);
}

// The bare side of the statement answers the same question by hand: the period's rows with
// the same columns, joins and filters (the user's barred codes and kinds, movements with an
// amount) and their running sums, and the earlier movements' totals for the carried-forward
// row.
const char *kBareWindow =
    "SELECT t.CustomerTransaction_id, t.CustomerTransaction_Voucher_ID, t.CustomerTransaction_Date, t.CustomerTransaction_VoucherNumber,"
    " vc.vouchercode_shortcut, v.voucher_number, x.transaction_description, vc.vouchercode_description, vc.vouchercode_code,"
    " t.CustomerTransaction_NetValue, t.CustomerTransaction_VatValue, t.CustomerTransaction_TotalValue, t.CustomerTransaction_XrewshValue,"
    " t.CustomerTransaction_PistwshValue, c.Customer_balance, v.voucher_netdiscountvalue, t.CustomerTransaction_Info, v.voucher_info,"
    " st.storage_title, dy.doy_title, v.voucher_offline, t.CustomerTransaction_Offline, v.voucher_customer_address,"
    " t.CustomerTransaction_CustomerType, ROW_NUMBER() OVER w, SUM(t.CustomerTransaction_XrewshValue) OVER w,"
    " SUM(t.CustomerTransaction_PistwshValue) OVER w"
    " FROM CustomersTransactions t JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
    " LEFT JOIN Vouchers v ON v.Voucher_id = t.CustomerTransaction_Voucher_ID"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN Transactions x ON x.transaction_id = t.CustomerTransaction_Transaction_ID"
    " LEFT JOIN ShopsStorages st ON st.storage_ID = t.CustomerTransaction_ShopStorage_id"
    " LEFT JOIN Doy dy ON dy.doy_id = c.Customer_doy_id"
    " WHERE t.CustomerTransaction_Customer_ID = ? AND t.CustomerTransaction_Company_id = ? AND t.CustomerTransaction_Date >= ?"
    " AND (t.CustomerTransaction_XrewshValue <> 0 OR t.CustomerTransaction_PistwshValue <> 0)"
    " AND (v.voucher_vouchercode_id IS NULL OR v.voucher_vouchercode_id NOT IN (SELECT b.Security_VoucherCode_VoucherCode_id"
    " FROM Security_VouchersCodes b WHERE b.Security_VoucherCode_User_id = ?))"
    " AND t.CustomerTransaction_Transaction_ID NOT IN (SELECT bt.SecurityTransaction_Transaction_id"
    " FROM SecurityTransactions bt WHERE bt.SecurityTransaction_User_id = ?)"
    " WINDOW w AS (ORDER BY t.CustomerTransaction_Date, t.CustomerTransaction_time, t.CustomerTransaction_id"
    " ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)";
// An aggregate without GROUP BY returns exactly one row, even for a party with no earlier
// movements, when its values are NULL. That row takes the place of the carried-forward row in the
// count.
const char *kBareEarlier = "SELECT SUM(CustomerTransaction_XrewshValue), SUM(CustomerTransaction_PistwshValue), MAX(CustomerTransaction_Date)"
                           " FROM CustomersTransactions WHERE CustomerTransaction_Customer_ID = ? AND CustomerTransaction_Date < ?";
// The browser's question by hand: the party's movements with the browser's columns and
// joins (document, related document, kind, bank, card, storage, salesman, gift
// certificate, user, bank account), the rights and shops filters, in date order.
const char *kBareIndexed =
    "SELECT t.CustomerTransaction_ID, t.CustomerTransaction_VoucherNumber, t.CustomerTransaction_Date,"
    " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN COALESCE(t.CustomerTransaction_VoucherNumber, '0')"
    " ELSE COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(CAST(v.voucher_number AS TEXT), '') END,"
    " CASE WHEN rv.Voucher_id IS NULL THEN NULL ELSE COALESCE(rc.vouchercode_shortcut, '') || '-' || COALESCE(CAST(rv.voucher_number AS TEXT), '') END,"
    " c.Customer_Lastname, x.transaction_description, t.CustomerTransaction_Voucher_ID, t.CustomerTransaction_SxetikoVoucher_id,"
    " t.CustomerTransaction_NetValue, t.CustomerTransaction_VatValue, t.CustomerTransaction_TotalValue,"
    " t.CustomerTransaction_XrewshValue, t.CustomerTransaction_PistwshValue, bk.bank_title, cc.BankCreditCard_Title,"
    " t.CustomerTransaction_BankCreditCardNumber, t.CustomerTransaction_Info, st.storage_title, SUBSTR(t.CustomerTransaction_time, 1, 5),"
    " c.Customer_Firstname, sm.salesman_name, t.CustomerTransaction_BonusValue, t.CustomerTransaction_BonusPaid, g.GiftCert_Code,"
    " t.CustomerTransaction_RealDate, su.Security_User_Username, lb.LogariasmosBank_Description,"
    " CASE WHEN COALESCE(v.voucher_offline, 0) = 1 OR t.CustomerTransaction_Offline = 1 THEN 1 ELSE 0 END,"
    " c.Customer_Code, t.CustomerTransaction_Customer_ID, t.CustomerTransaction_ShopStorage_id, rv.voucher_VoucherStatus_id,"
    " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN 'Εγγραφή' ELSE 'Παραστατικό' END"
    " FROM CustomersTransactions t JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
    " LEFT JOIN Transactions x ON x.transaction_id = t.CustomerTransaction_Transaction_ID"
    " LEFT JOIN Vouchers v ON v.Voucher_id = t.CustomerTransaction_Voucher_ID"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN Vouchers rv ON rv.Voucher_id = (SELECT MAX(r.Voucher_id) FROM Vouchers r"
    "  WHERE r.Voucher_StaticID = t.CustomerTransaction_SxetikoVoucher_id AND r.Voucher_Company_ID = t.CustomerTransaction_Company_id)"
    " LEFT JOIN VouchersCodes rc ON rc.vouchercode_id = rv.voucher_vouchercode_id"
    " LEFT JOIN Banks bk ON bk.bank_id = t.CustomerTransaction_Bank_id"
    " LEFT JOIN BanksCreditCards cc ON cc.BankCreditCard_id = t.CustomerTransaction_BankCreditCard_id"
    " LEFT JOIN ShopsStorages st ON st.storage_ID = t.CustomerTransaction_ShopStorage_id"
    " LEFT JOIN Salesmen sm ON sm.salesman_id = t.CustomerTransaction_Salesman_id"
    " LEFT JOIN GiftsCerts g ON g.GiftCert_id = t.CustomerTransaction_GiftCert_id"
    " LEFT JOIN Security_Users su ON su.Security_User_id = t.CustomerTransaction_User_id"
    " LEFT JOIN LogariasmoiBanks lb ON lb.LogariasmosBank_id = t.CustomerTransaction_LogariasmosBank_id"
    " WHERE c.Customer_Company_ID = ? AND t.CustomerTransaction_Company_id = ? AND t.CustomerTransaction_CustomerType = 1"
    " AND t.CustomerTransaction_Transaction_ID NOT IN (SELECT bt.SecurityTransaction_Transaction_id"
    " FROM SecurityTransactions bt WHERE bt.SecurityTransaction_User_id = ?)"
    " AND c.Customer_Shop_id = ? AND t.CustomerTransaction_Customer_ID = ?"
    " ORDER BY t.CustomerTransaction_Date, t.CustomerTransaction_id";

// Runs one prepared statement and reads every value; returns the rows read.
qint64 readAll(QSqlQuery &q, const QVariantList &values)
{
    // Values go in by position, so the list must follow the order of the question marks in the
    // statement.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    // The exception ends the timing loop in bare, which turns it into a skipped benchmark carrying
    // the driver's message.
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    qint64 rows = 0;
    // The record is known once the statement has run; taking the count here keeps that lookup out
    // of the row loop.
    const int columns = q.record().count();
    while (q.next()) {
        // Fetching every column makes the driver convert each value, as a real reader would, and
        // DoNotOptimize stops the compiler from dropping the unused results.
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

// Serves as the counterpart of statement when window is true and of search when it is false. In
// the windowed statement the movement id closes the sort order: seeded movements share one time
// and, at full size, 13 or 14 of a party's fall on the same day, so date and time alone would
// leave the running sums ambiguous.
void bare(benchmark::State &state, const std::string &engine, bool window)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    const bool lite = db->engine() == Engine::SQLite;
    // Seeded SQLite dates are ISO text and compare correctly only with text of the same form;
    // PostgreSQL has a date column and takes the QDate itself.
    auto day = [lite](const QDate &d) { return lite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d); };
    // Order of the markers: the customer's company, the movement's company, the user whose barred
    // kinds are excluded, the shop, the party.
    const QVariantList browser{c.company, c.company, c.user, c.shop, c.party};
    // The user appears twice, once for the barred document codes and once for the barred kinds.
    // The seeded movements have no document, and the IS NULL test in the statement keeps such rows
    // even when the list of barred codes is not empty.
    const QVariantList period{c.party, c.company, day(kStart), c.user, c.user};
    const QVariantList before{c.party, day(kStart)};
    qint64 rows = 0;
    try {
        for (auto _ : state) {
            // Query and prepare sit inside the loop, so every iteration pays for preparing the
            // statement and not just for running it.
            QSqlQuery q(db->connection());
            q.setForwardOnly(true);
            if (!q.prepare(QLatin1String(window ? kBareWindow : kBareIndexed)))
                throw std::runtime_error(q.lastError().text().toStdString());
            rows = readAll(q, window ? period : browser);
            // The windowed statement covers only the period, so the earlier totals need a second
            // query, timed in the same iteration.
            if (window) {
                QSqlQuery e(db->connection());
                e.setForwardOnly(true);
                if (!e.prepare(QLatin1String(kBareEarlier)))
                    throw std::runtime_error(e.lastError().text().toStdString());
                rows += readAll(e, before); // the carried-forward row
            }
        }
    } catch (const std::exception &e) {
        // Returning at once leaves no row count for this name, so a failed run does not record a
        // partial one.
        state.SkipWithError(e.what());
        return;
    }
    rowCounts[key(window ? "window" : "indexed", engine)] = rows;
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs an application object to load its SQL driver plugins.
    QCoreApplication app(argc, argv);
    // Must outlive the benchmark runs, since the default SQLite file lies in it and the folder is
    // deleted at the end of main.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // Replaces the temporary SQLite entry, so the filled file survives the run and populate can
    // return early next time.
    if (const QString kept = qEnvironmentVariable("KOVIRA_BENCH_SQLITE"); !kept.isEmpty())
        engines["sqlite"] = ConnectionSettings::sqlite(kept);
    for (const auto &[name, settings] : engines) {
        // A copy the lambdas can capture by value: they run long after this loop, and C++17 does
        // not allow capturing a structured binding.
        const std::string engine = name;
        benchmark::RegisterBenchmark(key("statement", engine).c_str(), [engine](benchmark::State &st) { statement(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("window", engine).c_str(), [engine](benchmark::State &st) { bare(st, engine, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("search", engine).c_str(), [engine](benchmark::State &st) { search(st, engine); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("indexed", engine).c_str(), [engine](benchmark::State &st) { bare(st, engine, false); })
            ->Unit(benchmark::kMillisecond);
    }
    // Takes the library's own options, such as a name filter, out of the arguments; this has to
    // happen before the run for them to count.
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d movements, %d parties\n%-9s %-10s %8s %8s %10s %10s %6s\n", kMovements, kParties, "engine", "what", "rows", "bare", "layer ms",
                "bare ms", "ratio");
    for (const auto &[name, settings] : engines)
        for (const auto &[what, base] : {std::pair{"statement", "window"}, std::pair{"search", "indexed"}}) {
            // A benchmark that was filtered out reads as 0 here, and the check on b then drops the
            // line instead of dividing by zero. With l = 30,000,000 and b = 20,000,000 the line
            // shows 30.0 ms, 20.0 ms and a ratio of 1.50.
            const double l = timings[key(what, name)], b = timings[key(base, name)];
            if (b > 0)
                std::printf("%-9s %-10s %8lld %8lld %10.1f %10.1f %6.2f\n", name.c_str(), what, rowCounts[key(what, name)], rowCounts[key(base, name)],
                            l / 1e6, b / 1e6, l / b);
        }
    benchmark::Shutdown();
    return 0;
}
