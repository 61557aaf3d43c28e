// One refresh of the in-store order board (its two reads of the three stages) over 2,000
// open orders with 10,000 lines, among as many closed orders and orders of another shop,
// beside the two bare statements that answer the same question, prepared once and read
// without the layer.
//   bench_order_board                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_order_board  also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/model/orders/OrderBoard.h"
#include "documents/procedures/orders/BoardProcedures.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times one board refresh in two ways on the same data: through readBoard, and by running its two
// statements with plain QSqlQuery objects. main fills engines before any case runs; each case
// calls opened(), which connects and, the first time an engine is used in the process, lets
// populate() find or create the company. What populate() learns stays in companies and codes for
// later calls. Both cases leave the row count of their last pass in rowCounts, which main hands to
// runCases with the pair to compare.
constexpr int kOrders = 2000;
constexpr int kPerOrder = 5;
const QString kCompanyName = QStringLiteral("bench_order_board");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
std::map<std::string, qint64> codes;
std::map<std::string, qint64> rowCounts;

// Company and rows are written in one transaction, so a company found by name stands for a
// finished fill and is reused as it is; no counts are checked. The voucher code id goes out
// through code on both paths, because bare() binds it, while readBoard gets only the user, company
// and shop.
bench::BenchCompany populate(Database &db, qint64 &code)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    if (o.company > 0) {
        code = db.scalar(QStringLiteral("SELECT vouchercode_id FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_code = '40'"),
                         {{QStringLiteral("c"), o.company}})
                   .toLongLong();
        return o;
    }
    std::fprintf(stderr, "bench_order_board: filling %d open orders on %s\n", kOrders, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        o = bench::createCompany(db, kCompanyName, 1);
        const Binds c{{QStringLiteral("c"), o.company}};
        // A second shop, whose orders the board of the first never lists.
        const qint64 shop2 = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B2', 'Άλλο') RETURNING shop_id"), c)
                                 .toLongLong();
        // Appended after the storage of the first shop, so storages.value(0) belongs to that shop
        // and value(1) to the second. The voucher INSERT below depends on this order.
        o.storages << db.scalar(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Άλλη')"
                                               " RETURNING storage_ID"),
                                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop2}})
                          .toLongLong();
        code = db.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                        " vouchercode_code) VALUES (:c, 1, 'ΠΑΡ', '40') RETURNING vouchercode_id"),
                         c)
                   .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user',"
                               " 'DefaultSalesOrderVoucherCode_code')"),
                c);
        // The value '40' has to equal the vouchercode_code inserted above: the user's parameter
        // names the order code by its text, not by its id.
        db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                               " Security_UserParameter_Value1) VALUES (:u, 'DefaultSalesOrderVoucherCode_code', '40')"),
                {{QStringLiteral("u"), o.user}});
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) SELECT :c, 'P' || i, 'Είδος ' || i FROM (%1) AS n")
                    .arg(bench::numberSeries(db, 5000)),
                c);
        // Lines pick products as this id plus an offset from 0 to 4999, which relies on the 5,000
        // ids of the INSERT above being consecutive. Customers are picked the same way with i %
        // 1000.
        const qint64 firstProduct = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c).toLongLong();
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, 1, 'Π' || i, 'Πελάτης ' || i FROM (%1) AS n")
                    .arg(bench::numberSeries(db, 1000)),
                c);
        const qint64 firstCustomer = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
        // The date runs through 365 days: i = 364 gives 2025-12-31 and i = 365 starts again at
        // 2025-01-01. In the INSERT that follows, i counts from 1 to 6,000: up to 2,000 is open,
        // 2,001 to 4,000 gets status 3, and above 4,000 goes to the second shop's storage. The
        // blank after each modulo sign matters there, since QString::arg would take "i %3" for the
        // marker %3.
        const QString day = db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                                                          : QStringLiteral("DATE '2025-01-01' + (i % 365)");
        // Open orders in the first storage, then closed ones, then orders of the other shop.
        db.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                               " voucher_Customer_ID, voucher_totalvalue, Voucher_TotalValuePaid, voucher_order4main, voucher_VoucherStatus_id)"
                               " SELECT :c, :code, i, %1, CAST(CASE WHEN i > %3 THEN :s2 ELSE :s END AS INTEGER), :first + i % 1000, 100, 10, i % 3,"
                               " CASE WHEN i > %4 AND i <= %3 THEN 3 ELSE 0 END FROM (%2) AS n")
                    .arg(day, bench::numberSeries(db, kOrders * 3))
                    .arg(kOrders * 2)
                    .arg(kOrders),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("code"), code}, {QStringLiteral("s"), o.storages.value(0)},
                 {QStringLiteral("s2"), o.storages.value(1)}, {QStringLiteral("first"), firstCustomer}});
        db.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_Company_ID = :c"), c);
        // The cross join gives every order five lines. Order 1 gets product offsets 20, 33, 46, 59
        // and 72 with quantities 2, 3, 1, 2 and 3; the step of 13 between lines keeps an order
        // from naming a product twice.
        db.exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                               " voucherdetail_productdescription, voucherdetail_quantity) SELECT v.Voucher_id, :p0 + (v.voucher_number * 7 + l.i * 13) % 5000,"
                               " 'P', 'Είδος', 1 + l.i % 3 FROM Vouchers v CROSS JOIN (%1) AS l WHERE v.Voucher_Company_ID = :c")
                    .arg(bench::numberSeries(db, kPerOrder)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("p0"), firstProduct}});
    });
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so the fill is guarded per engine. The right side of the assignment runs first, so a
    // populate() that throws leaves no entry in companies and the next call tries again.
    if (!companies.count(engine))
        companies[engine] = populate(*db, codes[engine]);
    return db;
}

void refresh(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const bench::BenchCompany &o = companies[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const docs::board::BoardRows r = docs::board::readBoard(*db, {.user = o.user, .company = o.company, .shop = o.shop});
        rows = 0;
        for (int i = 0; i < docs::board::Stages; ++i)
            rows += r.orders[i].rowCount() + r.lines[i].rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("board_refresh", engine)] = rows;
}

// The two statements with the same binds, every value read.
void bare(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const bench::BenchCompany &o = companies[engine];
    // Declared after db, so both queries are destroyed before the connection they use.
    QSqlQuery orders(db->connection()), lines(db->connection());
    for (QSqlQuery *q : {&orders, &lines}) {
        q->setForwardOnly(true);
        const QString sql = q == &orders ? docs::board::bareOrdersSql(db->dialect()) : docs::board::bareLinesSql(db->dialect());
        if (!q->prepare(sql)) {
            state.SkipWithError(q->lastError().text().toStdString().c_str());
            return;
        }
    }
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (QSqlQuery *q : {&orders, &lines}) {
            q->bindValue(QStringLiteral(":c"), o.company);
            q->bindValue(QStringLiteral(":codes"), QString::number(codes[engine]));
            q->bindValue(QStringLiteral(":shops"), QString::number(o.shop));
            q->bindValue(QStringLiteral(":d1"), QDate(2010, 1, 1));
            q->bindValue(QStringLiteral(":d2"), QDate(2222, 1, 2));
            if (!q->exec()) {
                state.SkipWithError(q->lastError().text().toStdString().c_str());
                return;
            }
            const int columns = q->record().count();
            while (q->next()) {
                // Fetching each column makes the driver convert it; only stepping through the rows
                // would leave that cost out of the comparison.
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(q->value(c));
                ++rows;
            }
        }
    }
    rowCounts[bench::key("bare_two_reads", engine)] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL driver plugins through the application object, so it comes before the
    // engines are set up. dir has to outlive runCases because the SQLite file lies in it.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    const std::vector<bench::Case> cases{
        {"board_refresh", [](benchmark::State &s, const std::string &e) { refresh(s, e); }},
        {"bare_two_reads", [](benchmark::State &s, const std::string &e) { bare(s, e); }},
    };
    return bench::runCases(argc, argv, engines, cases, {{"board_refresh", "bare_two_reads"}},
                           QStringLiteral("Order board refresh beside its two bare reads (target: within 1.5x)"), &rowCounts);
}
