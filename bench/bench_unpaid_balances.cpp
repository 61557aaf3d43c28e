// The unpaid balances report (Report_Vouchers_NotPaid) over 1,000,000 documents of 1,000
// customers, three in ten of them open: one customer over all dates (the cards' opener)
// and every customer over one month, each beside the bare statement that returns the
// same columns (goal: within 1.5×).
//   bench_unpaid_balances                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_unpaid_balances    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_DOCUMENTS=100000 bench_unpaid_balances       fewer documents
#include "bench/BenchSupport.h"
#include "core/pick/procedures/PickLookups.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// A variable that is unset, not a whole number, zero or negative gives the fallback, since
// qEnvironmentVariableIntValue returns 0 for what it cannot read and the test asks for more than
// 0.
int envOr(const char *name, int fallback) { return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback; }
// Read once at start-up, before main. populate uses it both as the number of documents to generate
// and as the exact count that lets an existing filling be reused.
const int kDocuments = envOr("KOVIRA_BENCH_DOCUMENTS", 1000000);
// Documents go round the customers by i % kParties, so 1,000,000 documents give each customer
// 1,000. The one-party runs look for code U11, so this must stay at 11 or more.
const int kParties = 1000;
const QString kCompanyName = QStringLiteral("bench_unpaid_balances");
const QDate kMonthStart(2023, 3, 1), kMonthEnd(2023, 3, 31);
std::map<std::string, ConnectionSettings> engines;
// Nanoseconds per benchmark, filled while the benchmarks run and keyed by the registered name,
// such as "one_party/" plus the engine. main looks the figures up by rebuilding the same text.
std::map<std::string, double> timings;
// Rows returned by the procedure, under the same key as its timing. The bare runs do not write
// here.
std::map<std::string, qint64> rowCounts;

// The ids a run needs to call the report and to bind the bare statement. Zero means not found,
// because generated ids are tested with > 0.
struct Ids {
    qint64 company = 0, user = 0, shop = 0;
};
std::map<std::string, Ids> ids;

// A null result becomes 0, so MIN over no rows reads as "no such company" in populate.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

// Returns the ids of the benchmark company, filling the database first unless a company of that
// name already holds exactly kDocuments vouchers. A PostgreSQL database that outlives the run
// therefore pays for the filling once.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Captures o by reference and reads o.company when called, so the company id has to be set
    // before either call.
    auto find = [&] {
        const Binds c{{QStringLiteral("c"), o.company}};
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c);
        o.shop = id(db, QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), c);
    };
    o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
    // The count runs only when the company exists. The comparison is for equality, so another
    // KOVIRA_BENCH_DOCUMENTS value leads to a new filling rather than to a run over the wrong
    // number of documents.
    if (o.company > 0
        && id(db, QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_Company_ID = :c"), {{QStringLiteral("c"), o.company}}) == kDocuments) {
        find();
        return o;
    }
    std::fprintf(stderr, "bench_unpaid_balances: filling %d documents on %s\n", kDocuments, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // The inserts follow their references: company, shop, storage, user, voucher code, payment
    // way, salesman, customers and last the vouchers, which need the ids of nearly all the others.
    db.transaction(Database::Mode::Write, [&] {
        o.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), o.company}};
        o.shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'U1', 'Κατάστημα') RETURNING shop_id"), c);
        const qint64 storage = id(db, QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title)"
                                                     " VALUES (:c, :s, 'Αποθήκη') RETURNING storage_ID"),
                                  {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}});
        // Both shop lists are text columns, so the single shop's id is written as a string.
        o.user = id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                       " Security_User_shop_id, Security_User_Shops2See_Ids, Security_User_Shops2SeeReports_Ids)"
                                       " VALUES (:c, 'bench_unpaid', 'x', :s, :see, :rep) RETURNING Security_User_id"),
                    {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}, {QStringLiteral("see"), QString::number(o.shop)},
                     {QStringLiteral("rep"), QString::number(o.shop)}});
        // Type 1 is what both sides select: the report is called with .type = 1 and the bare
        // statement filters on vouchercode_Type = 1.
        const qint64 code = id(db, QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_shortcut,"
                                                  " vouchercode_description, VoucherCode_VoucherCreateTransactions)"
                                                  " VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ', 'Τιμολόγιο', 1) RETURNING vouchercode_id"),
                               c);
        // The 30 days feed the due date: a document of 2022-01-11 with this payment way falls due
        // on 2022-02-10.
        const qint64 way = id(db, QStringLiteral("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title, paymentway_days)"
                                                 " VALUES (:c, 'Πίστωση', 30) RETURNING paymentway_id"),
                              c);
        const qint64 salesman = id(db, QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name)"
                                                      " VALUES (:c, 'S1', 'Πωλητής') RETURNING salesman_id"),
                                   c);
        // The vouchers address customers as first + (i % kParties), so the insert below has to
        // hand out consecutive ids starting here. Nothing else may add customers between this
        // query and that insert.
        const qint64 first = id(db, QStringLiteral("SELECT COALESCE(MAX(Customer_id), 0) FROM Customers")) + 1;
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, 1, 'U' || CAST(i AS VARCHAR(20)), 'Πελάτης ' || CAST(i AS VARCHAR(20)) FROM (%1) AS n")
                    .arg(bench::numberSeries(db, kParties)),
                c);
        // Three years, about 900 documents a day; three in ten open, one in five on credit.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2022-01-01', '+' || (i % 1095) || ' days')")
                                                           : QStringLiteral("DATE '2022-01-01' + (i % 1095)");
        // For i = 1010 the row goes to customer first + 10 with code U11, has total 134 and paid
        // 10, so 124 stays open, and it is on credit as 1010 % 5 = 0. Since 1000 is a multiple of
        // 10, a customer's documents are all open or all paid, and U11's are all open. Dates run
        // from 2022-01-01 to 2024-12-30. Keep the space in "i % 50": without it QString::arg would
        // take %50 for a place marker.
        db.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                               " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_code, voucher_customer_name, voucher_customer_address,"
                               " voucher_salesman_id, voucher_paymentway_id, voucher_netvalue, voucher_vatvalue, voucher_totalvalue, Voucher_TotalValuePaid)"
                               " SELECT i, :c, :code, i, %1, :st, :first + (i % %3), 'U' || CAST(i % %3 + 1 AS VARCHAR(20)),"
                               " 'Πελάτης ' || CAST(i % %3 + 1 AS VARCHAR(20)), 'Οδός 1', :sm,"
                               " CASE WHEN i % 5 = 0 THEN CAST(:w AS INTEGER) ELSE NULL END, 100 + i % 50, 24, 124 + i % 50,"
                               " CASE WHEN i % 10 < 3 THEN i % 40 ELSE 124 + i % 50 END FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kDocuments))
                    .arg(kParties),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("code"), code}, {QStringLiteral("st"), storage},
                 {QStringLiteral("first"), first}, {QStringLiteral("sm"), salesman}, {QStringLiteral("w"), way}});
    });
    // Gathers planner statistics after the bulk insert, so that neither side is planned from
    // figures for empty tables. SQLite analyses the whole database, PostgreSQL just Vouchers.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE Vouchers"));
    // Reads user and shop by the same queries as the reuse path, so both paths return ids chosen
    // alike.
    find();
    return o;
}

// Hands populate over as the filling step, together with the map that receives its ids. Callers go
// through here before they read ids[engine].
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// The report's statement as written by hand: the same joins, columns, filters and order.
QString bareSql(const Dialect &d, bool onePartyAllDates)
{
    // The payment way comes from a LEFT JOIN and is null for four documents in five. COALESCE
    // turns that into 0 days, so the due date is then the document's own date instead of null.
    const QString dayOfPay = d.addDays(QStringLiteral("v.voucher_date"), QStringLiteral("COALESCE(pw.paymentway_days, 0)"));
    // The placeholders are positional, and bare binds them in this order: today twice, the company
    // twice, the shop, then either the two date bounds or the company and customer code. A change
    // here needs the same change there. The CASE avoids dividing by a zero total; a total of 134
    // with 10 paid gives about 7.46 percent. The 0.005 limit keeps rounding remainders from
    // counting as open.
    return QStringLiteral("SELECT v.Voucher_id AS Voucher_ID, v.Voucher_StaticID, v.voucher_date, ")
           + d.daysBetween(QStringLiteral("v.voucher_date"), QStringLiteral("?")) + QStringLiteral(" AS DaysOldFromDate, ") + dayOfPay
           + QStringLiteral(" AS dayofpay, ") + d.daysBetween(dayOfPay, QStringLiteral("?")) + QStringLiteral(" AS DaysOldFromPayment, ")
           + d.concat({QStringLiteral("vc.vouchercode_shortcut"), QStringLiteral("'-'"), d.castText(QStringLiteral("v.voucher_number"))})
           + QStringLiteral(" AS Parastatiko, v.voucher_customer_name, v.voucher_customer_code, v.voucher_customer_address,"
                            " v.voucher_totalvalue, v.Voucher_TotalValuePaid, v.voucher_totalvalue - v.Voucher_TotalValuePaid AS Ypolipo,"
                            " CASE WHEN v.voucher_totalvalue <> 0 THEN v.Voucher_TotalValuePaid * 100.0 / v.voucher_totalvalue ELSE 0 END AS PaidPercentage,"
                            " v.voucher_netvalue, v.voucher_discount, v.voucher_vatvalue, v.voucher_expenses, v.voucher_info,"
                            " vc.vouchercode_description, vc.VoucherCode_VoucherCreateTransactions, st.storage_title, sm.salesman_name, co.company_name"
                            " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                            " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
                            " JOIN Companies co ON co.company_id = v.Voucher_Company_ID"
                            " LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
                            " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
                            " WHERE v.Voucher_Company_ID = ? AND vc.vouchercode_company_id = ? AND v.Voucher_myMode = 0"
                            " AND vc.vouchercode_Type = 1 AND COALESCE(v.Voucher_Canceled, 0) = 0"
                            " AND v.voucher_totalvalue - v.Voucher_TotalValuePaid > 0.005 AND st.storage_shop_id = ?")
           + (onePartyAllDates ? QString() : QStringLiteral(" AND v.voucher_date >= ? AND v.voucher_date < ?"))
           + (onePartyAllDates ? QStringLiteral(" AND v.voucher_Customer_ID IN (SELECT p.Customer_id FROM Customers p"
                                                " WHERE p.Customer_Company_ID = ? AND p.Customer_Code = ?)")
                               : QString())
           + QStringLiteral(" ORDER BY v.voucher_date, v.Voucher_id");
}

// SQLite gets the day as yyyy-MM-dd text, the form its date() function wrote into voucher_date;
// PostgreSQL gets a typed date.
QVariant sqlDay(const Database &db, const QDate &d)
{
    return db.engine() == Engine::SQLite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
}
// Takes the start of the day, as text with milliseconds for SQLite and as a QDateTime for
// PostgreSQL.
QVariant sqlTime(const Database &db, const QDate &d)
{
    return db.engine() == Engine::SQLite ? QVariant(d.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) : QVariant(d.startOfDay());
}

// Times the procedure alone: opening and filling happen in connection, before the loop starts.
// Parameters not named in the braces keep their defaults, which is how the one-party call leaves
// the dates open.
void report(benchmark::State &state, const std::string &engine, bool oneParty)
{
    // Has to come before ids[engine]. On a map, reading a missing key would insert an Ids of
    // zeros, and the report would run for user 0.
    Database &db = connection(engine);
    const Ids o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = oneParty ? proc::Report_Vouchers_NotPaid(db, {.User_id = o.user, .CustomerType = 1, .Customer_code = QStringLiteral("U11"), .type = 1})
                                      : proc::Report_Vouchers_NotPaid(db, {.User_id = o.user,
                                                                           .CustomerType = 1,
                                                                           .Start_Date = kMonthStart.startOfDay(),
                                                                           .End_Date = kMonthEnd.startOfDay(),
                                                                           .type = 1});
        // Reading the count and passing it to DoNotOptimize keeps the result in use, so the call
        // cannot be dropped as dead code.
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // Holds the count of the last iteration; the data does not change between iterations. The key
    // must match the name registered in main.
    rowCounts[(oneParty ? "one_party/" : "one_month/") + engine] = rows;
}

// The counterpart of report: text and values are built once, and the loop holds only the read
// itself.
void bare(benchmark::State &state, const std::string &engine, bool oneParty)
{
    Database &db = connection(engine);
    const Ids o = ids[engine];
    const QDate today = QDate::currentDate();
    // These five values fill the placeholders common to both variants; the branch below adds the
    // last two, making seven.
    QVariantList values{sqlDay(db, today), sqlDay(db, today), o.company, o.company, o.shop};
    if (oneParty)
        values << o.company << QStringLiteral("U11");
    else
        values << sqlTime(db, kMonthStart) << sqlTime(db, kMonthEnd.addDays(1));
    // Takes the same flag as the branch above, because the flag decides what the last two
    // placeholders mean.
    const QString sql = bareSql(db.dialect(), oneParty);
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins and needs an application object for that, so this comes
    // before any connection.
    QCoreApplication app(argc, argv);
    // The folder is deleted when main returns, which is why the connections are closed explicitly
    // before then.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // A copy for the lambdas to capture by value: they run inside RunSpecifiedBenchmarks, when
        // this loop and its variables are gone.
        const std::string e = name;
        for (const bool oneParty : {true, false}) {
            const std::string what = oneParty ? "one_party" : "one_month";
            benchmark::RegisterBenchmark((what + "/" + e).c_str(), [e, oneParty](benchmark::State &st) { report(st, e, oneParty); })
                ->Unit(benchmark::kMillisecond);
            // The "-bare" part goes before the slash, and the table below relies on that to find
            // each pair.
            benchmark::RegisterBenchmark((what + "-bare/" + e).c_str(), [e, oneParty](benchmark::State &st) { bare(st, e, oneParty); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    // Keeps a reference to timings, so the map is filled by the time the table is printed.
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d documents\n%-20s %8s %10s %10s %6s\n", kDocuments, "work", "rows", "ours ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines)
        for (const char *w : {"one_party", "one_month"}) {
            const std::string key = std::string(w) + "/" + name;
            // A benchmark left out by a command line filter has no entry and reads as 0. The test
            // on b then skips the row and avoids a division by zero. With 3,000,000 ns against
            // 2,000,000 ns the row shows 3.00, 2.00 and a ratio of 1.50.
            const double l = timings[key], b = timings[std::string(w) + "-bare/" + name];
            if (b > 0)
                std::printf("%-20s %8lld %10.2f %10.2f %6.2f\n", key.c_str(), rowCounts[key], l / 1e6, b / 1e6, l / b);
        }
    std::fflush(stdout);
    // Has to run before dir goes out of scope, as the SQLite file lives in that folder and an open
    // file can keep it from being removed.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
