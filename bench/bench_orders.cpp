// The orders manager's query (Orders) over 100,000 open order lines of 500,000 products,
// beside the same rows and columns asked by one statement written by hand (the running sum
// per product over a window function, the kept lines widened with their display columns
// and stock) and read without the layer, every value. "orders_problems" returns only the
// lines that cannot be served; "orders_all" every open line.
//   bench_orders                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_orders  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_ORDER_LINES=20000 bench_orders    fewer lines
//   KOVIRA_BENCH_TRACE=1 bench_orders              also print the statements both sides send, with
//                                                  their values (to run EXPLAIN on them)
#include "bench/BenchSupport.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/procedures/orders/OrdersProcedures.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Runs one question through the layer and by hand: orders() calls proc::Orders and counts its
// first result set, bare() sends the statement of bareOrdersSql through bareRead. Both go through
// opened(), which connects to an engine main has listed and finds or fills the company once per
// process. productsThat and problemsOnly choose the same subset on either side, so main can pair
// the cases. Only orders() records a row count. An unset, zero, negative or unreadable
// KOVIRA_BENCH_ORDER_LINES leaves kLines at 100,000, since the conversion then yields nothing
// above 0.
const int kLines = qEnvironmentVariableIntValue("KOVIRA_BENCH_ORDER_LINES") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_ORDER_LINES") : 100000;
constexpr int kProducts = 500000;
constexpr int kPerOrder = 5;
const QString kCompanyName = QStringLiteral("bench_orders");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
std::map<std::string, qint64> rowCounts;

bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    // Finding the company is not enough here, because kLines can change between runs on a lasting
    // database; the fill is reused only if the line table passes holdsRows as well.
    if (o.company > 0 && bench::holdsRows(db, QStringLiteral("VouchersDetails"), kLines))
        return o;
    std::fprintf(stderr, "bench_orders: filling %d products and %d order lines on %s\n", kProducts, kLines, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        o = bench::createCompany(db, kCompanyName, 2);
        const Binds c{{QStringLiteral("c"), o.company}};
        // bare() hands the company's storages to its statement as the central ones; this flag
        // marks the shop as central in the data.
        db.exec(QStringLiteral("UPDATE Shops SET shop_isCentral = 1 WHERE shop_id = :s"), {{QStringLiteral("s"), o.shop}});
        const qint64 code = db.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                                     " vouchercode_code) VALUES (:c, 1, 'ΠΑΡ', '40') RETURNING vouchercode_id"),
                                      c)
                                .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user',"
                               " 'DefaultSalesOrderVoucherCode_code')"),
                c);
        db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                               " Security_UserParameter_Value1) VALUES (:u, 'DefaultSalesOrderVoucherCode_code', '40')"),
                {{QStringLiteral("u"), o.user}});
        // Stock runs from 0 to 6 and waiting from 0 to 2: product 7 gets 0 and 1, product 13 gets
        // 6 and 1. The mix of empty and stocked products gives the problem filter both lines to
        // keep and lines to drop.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_TotalQuantity, product_Waiting)"
                               " SELECT :c, 'P' || i, 'Είδος ' || i, i % 7, i % 3 FROM (%1) AS n")
                    .arg(bench::numberSeries(db, kProducts)),
                c);
        const qint64 firstProduct = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c).toLongLong();
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, 1, 'Π' || i, 'Πελάτης ' || i FROM (%1) AS n")
                    .arg(bench::numberSeries(db, 1000)),
                c);
        const qint64 firstCustomer = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
        const QString day = db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                                                          : QStringLiteral("DATE '2025-01-01' + (i % 365)");
        // kLines / kPerOrder orders are made, 20,000 at the default size. The customer offset i %
        // 1000 wraps, so order 1000 goes to the first customer and order 1001 to the second.
        db.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                               " voucher_Customer_ID) SELECT :c, :code, i, %1, :s, :first + i % 1000 FROM (%2) AS n")
                    .arg(day, bench::numberSeries(db, kLines / kPerOrder)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("code"), code}, {QStringLiteral("s"), o.storages.value(0)},
                 {QStringLiteral("first"), firstCustomer}});
        db.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_Company_ID = :c"), c);
        // Lines spread over a fifth of the products, so several lines share a product.
        db.exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                               " voucherdetail_quantity, voucherdetail_convertedQ) SELECT v.Voucher_id, :p0 + (v.voucher_number * 7 + l.i * 13) % 100000,"
                               " 'P', 1 + l.i % 3, CASE WHEN l.i = 5 THEN 1 ELSE 0 END FROM Vouchers v CROSS JOIN (%1) AS l WHERE v.Voucher_Company_ID = :c")
                    .arg(bench::numberSeries(db, kPerOrder)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("p0"), firstProduct}});
        db.exec(QStringLiteral("UPDATE VouchersDetails SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_StaticID IS NULL"));
        // Stock rows cover the first 100,000 products, the same bound as the modulo in the lines
        // above; change both together, or lines will name products without a stock row. The first
        // storage holds the whole quantity, all of it free.
        db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                               " prodStorage_totalquantity, prodStorage_FreeQuantity) SELECT :c, product_id, :s, product_TotalQuantity, product_TotalQuantity"
                               " FROM Products WHERE product_company_id = :c2 AND product_id < :p0 + 100000"),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.storages.value(0)}, {QStringLiteral("c2"), o.company},
                 {QStringLiteral("p0"), firstProduct}});
    });
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    // Repeated calls for an engine get a new connection each time but share one fill, whose keys
    // stay in the map.
    if (!companies.count(engine))
        companies[engine] = populate(*db);
    return db;
}

void orders(benchmark::State &state, const std::string &engine, int productsThat, const char *name)
{
    auto db = opened(engine);
    const bench::BenchCompany &o = companies[engine];
    qint64 rows = 0;
    // Hooked up after opened(), so the statements of the fill are not printed. The hook passes
    // over procedure calls and prints the plain statements with their binds. It fires inside the
    // timed loop, so a traced run is for reading the statements, not for its times.
    if (qEnvironmentVariableIntValue("KOVIRA_BENCH_TRACE") > 0)
        db->onCommand = [](const QString &text, const Binds &values, bool procedure) {
            if (procedure)
                return;
            QStringList shown;
            for (const Bind &b : values)
                shown << b.name + u'=' + b.value.toString();
            std::fprintf(stderr, "%s\n  -- %s\n", qPrintable(text), qPrintable(shown.join(QStringLiteral(", "))));
        };
    for (auto _ : state) {
        // CustomerType 1 is the type populate() gives its customers.
        const ProcResult r = proc::Orders(*db, {.User_id = o.user, .CustomerType = 1, .Products_That = productsThat});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key(name, engine)] = rows;
}

// The same rows and columns by hand, every value read.
void bare(benchmark::State &state, const std::string &engine, bool problemsOnly)
{
    auto db = opened(engine);
    const bench::BenchCompany &o = companies[engine];
    // Looked up before the loop so that its cost stays out of the timing.
    const qint64 code = db->scalar(QStringLiteral("SELECT MIN(vouchercode_id) FROM VouchersCodes WHERE vouchercode_company_id = :c"),
                                   {{QStringLiteral("c"), o.company}})
                            .toLongLong();
    QStringList central;
    for (qint64 s : o.storages)
        central << QString::number(s);
    const QString sql = docs::orders::bareOrdersSql(db->dialect(), problemsOnly);
    if (qEnvironmentVariableIntValue("KOVIRA_BENCH_TRACE") > 0)
        std::fprintf(stderr, "%s\n  -- %lld, %lld, %s\n", qPrintable(sql), o.company, code, qPrintable(central.join(u',')));
    // Values go in by position: company, voucher code, then the storages as one comma-separated
    // text such as 3,4.
    for (auto _ : state)
        bench::bareRead(state, *db, sql, {o.company, code, central.join(u',')});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Filled before any case runs, since opened() uses at(), which throws for an engine not in the
    // map.
    engines = bench::engines(dir);
    // orders() receives its case name a second time because it stores the row count under it; the
    // two spellings have to agree.
    const std::vector<bench::Case> cases{
        {"orders_all", [](benchmark::State &s, const std::string &e) { orders(s, e, 0, "orders_all"); }},
        {"orders_problems", [](benchmark::State &s, const std::string &e) { orders(s, e, 1, "orders_problems"); }},
        {"bare_problems", [](benchmark::State &s, const std::string &e) { bare(s, e, true); }},
        {"bare_all", [](benchmark::State &s, const std::string &e) { bare(s, e, false); }},
    };
    return bench::runCases(argc, argv, engines, cases, {{"orders_problems", "bare_problems"}, {"orders_all", "bare_all"}},
                           QStringLiteral("Orders beside the same question written by hand (target: within 1.5x)"), &rowCounts);
}
