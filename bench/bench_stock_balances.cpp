// The stock balances of one storage among 20 (Report_ProductsYpolipa_UseBalances over the
// monthly balance table, Report_ProductsYpolipa over the movements) on 500,000 products and
// 1,000,000 movements, each beside the bare grouped query that returns the same rows and
// quantities (without the descriptive columns). Target: within 1.5× of bare.
//   bench_stock_balances                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_stock_balances    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=50000 bench_stock_balances         fewer products (movements twice as many)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "stock/procedures/StockBalances.h"

#include <QCoreApplication>

using namespace kovira;

namespace {

const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 500000;
const int kMovements = 2 * kProducts;
const int kStorages = 20;
const QString kCompanyName = QStringLiteral("bench_stock_balances");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> ids;
std::map<std::string, qint64> rowCounts;

bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    if (o.company > 0 && bench::holdsRows(db, QStringLiteral("StoragesTransactions"), kMovements))
        return o;
    std::fprintf(stderr, "bench_stock_balances: filling %d products, %d storages and %d movements on %s\n", kProducts, kStorages, kMovements,
                 bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        o = bench::createCompany(db, kCompanyName, kStorages);
        const bench::StockKinds kinds = bench::createStockKinds(db, o.company);
        const Binds c{{QStringLiteral("c"), o.company}};
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLastBuy, product_ProodeftikhImport,"
                               " product_manufacturer_id, product_productcategory_id) SELECT :c, 'B' || %1, 'Είδος ' || %1, 1 + i % 9, 2 + i % 7, i % 13,"
                               " i % 11 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kProducts)),
                c);
        const qint64 first = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c).toLongLong();
        QStringList storages;
        for (qint64 s : o.storages)
            storages << QString::number(s);
        // Two movements per product over two years, every third one outgoing, spread over
        // the storages.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2024-12-31', '+' || ((i * 7919) % 730 + 1) || ' days')")
                                                           : QStringLiteral("DATE '2024-12-31' + CAST((CAST(i AS BIGINT) * 7919) % 730 + 1 AS INTEGER)");
        QStringList whens;
        for (int k = 0; k < storages.size(); ++k)
            whens << QStringLiteral("WHEN %1 THEN %2").arg(k).arg(storages.at(k));
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_ShopStorage_ID)"
                               " SELECT :c, %1, CASE WHEN i % 3 = 0 THEN CAST(:out AS INTEGER) ELSE CAST(:in AS INTEGER) END, :first + (i - 1) % :products,"
                               " 1 + i % 5, CASE ((i * 31) % %3) %4 END FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements))
                    .arg(kStorages)
                    .arg(whens.join(u' ')),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("out"), kinds.out}, {QStringLiteral("in"), kinds.in}, {QStringLiteral("first"), first},
                 {QStringLiteral("products"), kProducts}});
        // The stock rows and monthly balances the posting would have kept.
        const QString signedQ = QStringLiteral("SUM(CASE WHEN StorageTransaction_Transaction_ID = :in THEN StorageTransaction_ProductQuantity"
                                               " ELSE -StorageTransaction_ProductQuantity END)");
        db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                               " prodStorage_FreeQuantity) SELECT :c, StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, %1, %1"
                               " FROM StoragesTransactions WHERE StorageTransaction_Company_id = :c2"
                               " GROUP BY StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID")
                    .arg(signedQ),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("c2"), o.company}, {QStringLiteral("in"), kinds.in}});
        const QString ym = db.engine() == Engine::SQLite
            ? QStringLiteral("CAST(strftime('%Y', StorageTransaction_Date) AS INTEGER) * 100 + CAST(strftime('%m', StorageTransaction_Date) AS INTEGER)")
            : QStringLiteral("CAST(EXTRACT(YEAR FROM StorageTransaction_Date) * 100 + EXTRACT(MONTH FROM StorageTransaction_Date) AS INTEGER)");
        db.exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                               " ProductBalance_YearMonth, ProductBalance_Quantity) SELECT :c, StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID,"
                               " %1, %2 FROM StoragesTransactions WHERE StorageTransaction_Company_id = :c2"
                               " GROUP BY StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, %1")
                    .arg(ym, signedQ),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("c2"), o.company}, {QStringLiteral("in"), kinds.in}});
    });
    db.exec(QStringLiteral("ANALYZE"));
    return bench::findCompany(db, kCompanyName);
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void balances(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::Report_ProductsYpolipa_UseBalances(
            db, {.User_id = o.user, .Storage_ID = QString::number(o.storages.value(0)), .SortString = stock::defaultBalanceSort(), .StartYear = 2000,
                 .EndYear = 2030, .EndMonth = 12, .Type = 3});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("balances", engine)] = rows;
}

void movements(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::Report_ProductsYpolipa(
            db, {.User_id = o.user, .Storage_ID = QString::number(o.storages.value(0)), .SortString = stock::defaultBalanceSort(), .Type = 3});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("movements", engine)] = rows;
}

// The same rows: the month rows of the storage summed per product, in the same order.
void bareBalances(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    const QString sql = QStringLiteral(
        "SELECT p.product_id, p.product_code, p.product_title, b.tq FROM (SELECT ProductBalance_Product_id AS pid, ProductBalance_Storage_id AS sid,"
        " SUM(ProductBalance_Quantity) AS tq FROM ProductsBalances WHERE ProductBalance_Company_id = ? AND ProductBalance_Storage_id = ?"
        " AND ProductBalance_YearMonth >= 200001 AND ProductBalance_YearMonth <= 203012 GROUP BY ProductBalance_Product_id, ProductBalance_Storage_id) b"
        " JOIN Products p ON p.product_id = b.pid WHERE p.product_company_id = ?"
        " ORDER BY p.product_manufacturer_id, p.product_manufacturerType_id, p.product_productcategory_id, p.product_id");
    for (auto _ : state)
        bench::bareQuery(state, db, sql, {o.company, o.storages.value(0), o.company});
}

// The same rows: the storage's stock rows with their movements summed by the kinds' flags.
void bareMovements(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    const QString sql = QStringLiteral(
        "SELECT p.product_id, p.product_code, p.product_title, COALESCE(m.tq, 0) FROM ProductsStorages ps JOIN Products p ON p.product_id = ps.prodStorage_product_id"
        " LEFT JOIN (SELECT st.StorageTransaction_Product_ID AS pid, SUM(st.StorageTransaction_ProductQuantity * ((CASE WHEN t.transaction_flag2 = '+' THEN 1"
        " WHEN t.transaction_flag2 = '-' THEN -1 ELSE 0 END) - (CASE WHEN t.transaction_flag3 = '+' THEN 1 WHEN t.transaction_flag3 = '-' THEN -1 ELSE 0 END)))"
        " AS tq FROM StoragesTransactions st LEFT JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " WHERE st.StorageTransaction_Company_id = ? AND st.StorageTransaction_ShopStorage_ID = ? GROUP BY st.StorageTransaction_Product_ID) m"
        " ON m.pid = ps.prodStorage_product_id WHERE ps.prodStorage_storage_id = ? AND p.product_company_id = ?"
        " ORDER BY p.product_manufacturer_id, p.product_manufacturerType_id, p.product_productcategory_id, p.product_id");
    for (auto _ : state)
        bench::bareQuery(state, db, sql, {o.company, o.storages.value(0), o.storages.value(0), o.company});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    return bench::runCases(argc, argv, engines,
                           {{"balances", balances}, {"bare_balances", bareBalances}, {"movements", movements}, {"bare_movements", bareMovements}},
                           {{"balances", "bare_balances"}, {"movements", "bare_movements"}},
                           QStringLiteral("%1 products, %2 storages, %3 movements; one storage read").arg(kProducts).arg(kStorages).arg(kMovements),
                           &rowCounts);
}
