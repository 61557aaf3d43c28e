// The document browser's search (Vouchers_View) for one month and for one year over a
// company with 1,000,000 documents of 5 lines each, beside the bare statement: the same
// SELECT the procedure builds, prepared once and read row by row without the layer. The
// client's memory for the year's rows is reported (resident set before and after).
//   bench_vouchers_view                        SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_vouchers_view   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_VOUCHERS=100000 bench_vouchers_view       fewer documents (5 lines each)
#include "bench/BenchSupport.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/procedures/browser/VouchersView.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// An unset or non-numeric variable reads as 0, so those cases, like zero and negative values, fall
// back to 1000000. populate() compares this number with a kept database's count to decide whether
// to fill.
const int kVouchers = qEnvironmentVariableIntValue("KOVIRA_BENCH_VOUCHERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_VOUCHERS") : 1000000;
constexpr int kLines = 5;
// Day offsets run from 0 to 1459, so the last date is 2024-12-30, 2024 being a leap year. A
// million documents give 684 or 685 a day: about 21,000 rows for the month and 250,000 for the
// year.
constexpr int kDays = 4 * 365; // 2021 to 2024
const QString kCompanyName = QStringLiteral("bench_vouchers_view");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
std::map<std::string, qint64> rowCounts, memory;

// storage and code are set only while filling; for a kept database they stay 0, so the
// measurements use just company, user and shop.
struct Ids {
    qint64 company = 0, user = 0, shop = 0, storage = 0, code = 0;
};
std::map<std::string, Ids> ids;

struct Shape {
    std::string name;
    QDate from, to;
};
// Both dates are inclusive; bare() turns the second into an exclusive bound by adding a day.
const std::vector<Shape> kShapes{{"month", QDate(2024, 3, 1), QDate(2024, 3, 31)}, {"year", QDate(2023, 1, 1), QDate(2023, 12, 31)}};

// Returns 0 where /proc/self/status can't be opened, so the growth reported there is 0 rather than
// an error.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   51200 kB" loses its six-character label, is trimmed and split at
    // the blank, which leaves 51200.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out;
    // MIN yields a row even when no company matches; its NULL becomes 0, which the tests below
    // take as not found.
    out.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                      .toLongLong();
    // The user comes first because the shop is looked up through it.
    auto read = [&] {
        out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                             {{QStringLiteral("c"), out.company}})
                       .toLongLong();
        // The bare side filters by the user's shop: a kept database must give it too.
        out.shop = db.scalar(QStringLiteral("SELECT Security_User_shop_id FROM Security_Users WHERE Security_User_id = :u"),
                             {{QStringLiteral("u"), out.user}})
                       .toLongLong();
    };
    // The count must match exactly: a run with another KOVIRA_BENCH_VOUCHERS goes on to the fill.
    if (out.company > 0
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_Company_ID = :c"), {{QStringLiteral("c"), out.company}}).toLongLong()
               == kVouchers) {
        read();
        return out;
    }
    std::fprintf(stderr, "bench_vouchers_view: filling %d documents and %d lines on %s\n", kVouchers, kVouchers * kLines,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        if (out.company <= 0) {
            out.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"),
                                    {{QStringLiteral("n"), kCompanyName}})
                              .toLongLong();
        }
        const Binds c{{QStringLiteral("c"), out.company}};
        out.shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'bench') RETURNING shop_id"), c)
                       .toLongLong();
        out.storage = db.scalar(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Κεντρική')"
                                               " RETURNING storage_ID"),
                                {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), out.shop}})
                          .toLongLong();
        // The id list holds the one shop as text, the same list bare() binds for its shop filter.
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                               " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench_vv', 'x', :s, :ids)"),
                {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), out.shop}, {QStringLiteral("ids"), QString::number(out.shop)}});
        out.code = db.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                                            " vouchercode_description) VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ', 'Τιμολόγιο') RETURNING vouchercode_id"),
                             c)
                       .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, 1, 'Π' || i, 'Πελάτης ' || i FROM (%1) AS src")
                    .arg(bench::numberSeries(db, 1000)),
                c);
        // Documents point to customers by arithmetic, which relies on the 1000 ids being
        // consecutive. With a first id of 1, document 2500 goes to customer 1 + 500 = 501.
        const qint64 firstCustomer = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
        // The engines add days differently but reach the same date: i = 1500 gives 1500 % 1460 =
        // 40, which is 2021-02-10.
        const QString day = db.engine() == Engine::SQLite ? QStringLiteral("date('2021-01-01', '+' || (i % %1) || ' days')").arg(kDays)
                                                          : QStringLiteral("DATE '2021-01-01' + (i % %1)").arg(kDays);
        // Voucher_StaticID repeats the row's own id, unknown until the row exists, so it stays
        // NULL until the UPDATE below. The user is bound as 0 because read() has not run yet.
        db.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, Voucher_StaticID, voucher_vouchercode_id, voucher_number, voucher_date,"
                               " voucher_time, voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_code, voucher_customer_name,"
                               " voucher_netvalue, voucher_vatvalue, voucher_totalvalue, voucher_User_ID, voucher_VoucherStatus_id)"
                               " SELECT :c, NULL, :code, i, %1, NULL, :s, :first + (i % 1000), 'Π' || (i % 1000), 'Πελάτης', 100, 24, 124, :u, 1"
                               " FROM (%2) AS src")
                    .arg(day, bench::numberSeries(db, kVouchers)),
                {{QStringLiteral("c"), out.company}, {QStringLiteral("code"), out.code}, {QStringLiteral("s"), out.storage},
                 {QStringLiteral("first"), firstCustomer}, {QStringLiteral("u"), 0}});
        // bare() drops documents with a NULL Voucher_StaticID, so without this step it would find
        // none. With the time equal to the date, Voucher_id settles the order within a day.
        db.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, voucher_time = voucher_date WHERE Voucher_Company_ID = :c"), c);
        // The cross join pairs each document with kLines numbers. Five lines of 20 net and 24.8
        // final add up to the document's 100 and 124.
        db.exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity,"
                               " voucherdetail_netvalue, voucherdetail_finalPrice)"
                               " SELECT v.Voucher_id, 1 + l.i, 1, 20, 24.8 FROM Vouchers v CROSS JOIN (%1) AS l WHERE v.Voucher_Company_ID = :c")
                    .arg(bench::numberSeries(db, kLines)),
                c);
        // The user was inserted without RETURNING, so its id is read back here.
        read();
    });
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
    return out;
}

// Opens a new connection per call and fills the engine's database on the first one. Callers run
// this before their timed loop, so the fill isn't measured.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!ids.count(engine))
        ids[engine] = populate(*db);
    return db;
}

// Names the benchmark and indexes the result maps, so main finds a timing under the text it
// registered, such as layer/E/month for an engine called E.
std::string key(const char *kind, const std::string &engine, const Shape &s) { return std::string(kind) + "/" + engine + "/" + s.name; }

ProcResult search(Database &db, const Ids &c, const Shape &s)
{
    return proc::Vouchers_View(db, {.User_id = c.user, .CustomerType = 1, .Date1 = QDateTime(s.from, QTime(0, 0)), .Date2 = QDateTime(s.to, QTime(0, 0))});
}

void layer(benchmark::State &state, const std::string &engine, const Shape &s)
{
    auto db = opened(engine);
    // Must follow opened(): operator[] on a missing engine would insert zero ids, and opened()
    // would then take that engine as filled.
    const Ids c = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const qint64 before = residentKb();
        const ProcResult r = search(*db, c, s);
        rows = r.resultSet(0).rowCount();
        // r is still alive here, so the growth includes the rows it holds. The maximum is kept
        // because memory freed by one iteration can be reused by the next, which then shows little
        // growth.
        memory[key("layer", engine, s)] = std::max(memory[key("layer", engine, s)], residentKb() - before);
    }
    state.counters["rows"] = double(rows);
    rowCounts[key("layer", engine, s)] = rows;
}

// The procedure's own statement, bound by position, every row and column read.
void bare(benchmark::State &state, const std::string &engine, const Shape &s)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    const Dialect &d = db->dialect();
    // The arg call applies to the literal alone, so percent signs in the shared select are left
    // untouched.
    const QString sql = docs::browser::viewSelect(d)
                        + QStringLiteral(" WHERE v.Voucher_Company_ID = ? AND v.voucher_date >= ? AND v.voucher_date < ? AND v.Voucher_myMode <> 1"
                                         " AND v.Voucher_StaticID IS NOT NULL AND v.Voucher_id <> -1 AND c.Customer_CustomerType = 1"
                                         " AND st.storage_shop_id IN (SELECT id FROM %1) AND NOT EXISTS (SELECT 1 FROM Security_VouchersCodes b"
                                         " WHERE b.Security_VoucherCode_User_id = ? AND b.Security_VoucherCode_VoucherCode_id = v.voucher_vouchercode_id)"
                                         " ORDER BY v.voucher_date, v.voucher_time, v.Voucher_id")
                              .arg(d.idListSource(QStringLiteral("?")));
    const bool lite = db->engine() == Engine::SQLite;
    // The order must follow the question marks: company, first day, day after the last, shop list,
    // user. The month becomes 2024-03-01 up to but excluding 2024-04-01. SQLite gets ISO text,
    // whose text order is date order; PostgreSQL gets dates.
    const QVariantList values{c.company, lite ? QVariant(s.from.toString(Qt::ISODate)) : QVariant(s.from),
                              lite ? QVariant(s.to.addDays(1).toString(Qt::ISODate)) : QVariant(s.to.addDays(1)), QString::number(c.shop),
                              c.user};
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db->connection());
        // Must be set before the statement runs; it lets the driver drop rows already passed
        // instead of caching them.
        q.setForwardOnly(true);
        // Prepare, bind, execute and read all fall inside the timed iteration.
        if (!q.prepare(sql)) {
            state.SkipWithError(q.lastError().text().toStdString().c_str());
            return;
        }
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            state.SkipWithError(q.lastError().text().toStdString().c_str());
            return;
        }
        // Reset so that the count is that of one iteration, not the sum over the run.
        rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
    rowCounts[key("bare", engine, s)] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // opened() looks its settings up here, so this must be filled before the benchmarks run. dir
    // is declared in main and outlives them.
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run after this loop has ended, so they capture their own copies of the
        // engine name and the shape.
        const std::string engine = name;
        for (const Shape &s : kShapes) {
            benchmark::RegisterBenchmark(key("layer", engine, s).c_str(), [engine, s](benchmark::State &st) { layer(st, engine, s); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(key("bare", engine, s).c_str(), [engine, s](benchmark::State &st) { bare(st, engine, s); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d documents, %d lines\n%-9s %-6s %8s %8s %12s %10s %6s %14s\n", kVouchers, kVouchers * kLines, "engine", "span", "rows",
                "bare", "procedure ms", "bare ms", "ratio", "client KB");
    for (const auto &[name, settings] : engines)
        for (const Shape &s : kShapes) {
            // A benchmark that was filtered out has no entry and reads as 0; the test on b then
            // skips the row and avoids dividing by zero. Timings are divided by 1e6 for the ms
            // columns: 250,000,000 prints as 250.0.
            const double l = timings[key("layer", name, s)], b = timings[key("bare", name, s)];
            if (b > 0)
                std::printf("%-9s %-6s %8lld %8lld %12.1f %10.1f %6.2f %14lld\n", name.c_str(), s.name.c_str(), rowCounts[key("layer", name, s)],
                            rowCounts[key("bare", name, s)], l / 1e6, b / 1e6, l / b, memory[key("layer", name, s)]);
        }
    benchmark::Shutdown();
    return 0;
}
