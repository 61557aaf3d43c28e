// Products not moved (Report_NotMovedStorage) over 500,000 products and 1,000,000 stock
// movements in two storages, beside the bare anti-join that returns the same products and
// columns through the same index on product, storage and date, every value read. Target: within 1.5× of bare.
//   bench_not_moved                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_not_moved    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=50000 bench_not_moved         fewer products (movements twice as many)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "stock/procedures/StockAnalysis.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Zero, a negative value or text that is not a number falls back to 500,000, because
// qEnvironmentVariableIntValue returns 0 for what it cannot read. It is read before main starts,
// so the variable must be set in the environment beforehand.
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 500000;
// Also the mark of finished data: populate reuses stored rows only when their count equals this
// number exactly.
const int kMovements = 2 * kProducts;
const QString kCompanyName = QStringLiteral("bench_not_moved");
// Both days belong to the period. The bare query turns the last one into an exclusive bound by
// adding a day.
const QDate kFrom(2025, 7, 1), kTo(2025, 12, 31);
// Filled in main before a case runs, since connection() hands this map on to open an engine.
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
// Keyed "layer/<engine>", while timings uses the registered names "report/<engine>" and
// "bare/<engine>". The table in main has to use the matching prefix for each map.
std::map<std::string, qint64> rowCounts;

struct Ids {
    qint64 company = 0, user = 0, storage1 = 0, storage2 = 0;
};
std::map<std::string, Ids> ids;

// A NULL result, such as MIN over no rows, becomes 0, so 0 means "not found" wherever these ids
// are tested.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Runs once before the fill, to see what is stored, and once inside it, after the company,
    // storages and user have been inserted. It captures o by reference and overwrites all four ids
    // each time.
    auto find = [&] {
        o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        o.storage1 = id(db, QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        o.storage2 = id(db, QStringLiteral("SELECT MAX(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
    };
    find();
    // The count has to match exactly. With KOVIRA_BENCH_PRODUCTS=50000 it must be 100,000, so data
    // stored for another size is not reused.
    if (o.company > 0
        && id(db, QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Company_id = :c"), {{QStringLiteral("c"), o.company}}) == kMovements)
        return o;
    std::fprintf(stderr, "bench_not_moved: filling %d products and %d movements on %s\n", kProducts, kMovements,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), company}};
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'N1', 'Κατάστημα') RETURNING shop_id"), c);
        for (const char *t : {"Αποθήκη 1", "Αποθήκη 2"})
            db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("t"), QString::fromUtf8(t)}});
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench_nm', 'x', :s, :see)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("see"), QString::number(shop)}});
        const qint64 kind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag3)"
                                                  " VALUES (:c, 3, 'ΠΩΛ', '+') RETURNING transaction_id"), c);
        // The modulo is written with a space, "% 7", because QString::arg would take "%7" for a
        // place marker. The free quantity runs from 0 to 6 over the products.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLianikhs, product_freeQuantity)"
                               " SELECT :c, 'N' || %1, 'Είδος ' || %1, 1, i % 7 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kProducts)),
                c);
        find();
        // The movements compute their product ids as an offset from this one instead of looking
        // them up, so they rely on the ids of the single INSERT above being consecutive.
        const qint64 first = id(db, QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c);
        // Two movements per product over two years, alternating storages: about a quarter of
        // the products has none in the half year in storage 1. (The product of i and 7919
        // passes the 32-bit range.)
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2024-12-31', '+' || ((i * 7919) % 730 + 1) || ' days')")
                                                           : QStringLiteral("DATE '2024-12-31' + CAST((CAST(i AS BIGINT) * 7919) % 730 + 1 AS INTEGER)");
        // Row i goes to product first + (i - 1) % products, so with 500,000 products rows 1 and
        // 500,001 both hit the first one. Both are odd and therefore land in storage 2. For i = 1
        // the day offset is 7919 % 730 + 1 = 620, which is 12 September 2026; offsets run from 1
        // to 730, that is 1 January 2025 to 31 December 2026. The casts give the CASE an integer
        // type where PostgreSQL would otherwise have to infer one from untyped parameters.
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_ShopStorage_ID)"
                               " SELECT :c, %1, :k, :first + (i - 1) % :products, 1, CASE WHEN i % 2 = 0 THEN CAST(:s1 AS INTEGER) ELSE CAST(:s2 AS INTEGER) END"
                               " FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements)),
                {{QStringLiteral("c"), company}, {QStringLiteral("k"), kind}, {QStringLiteral("first"), first}, {QStringLiteral("products"), kProducts},
                 {QStringLiteral("s1"), o.storage1}, {QStringLiteral("s2"), o.storage2}});
    });
    // Gives the planner statistics on the rows just loaded. Without them either query could get a
    // plan chosen for nearly empty tables, and the ratio would say little.
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void layer(benchmark::State &state, const std::string &engine)
{
    // The connection must come before ids[engine] is read: operator[] would silently add an entry
    // of zeros for an engine that has not been populated.
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::Report_NotMovedStorage(db, {.User_id = o.user, .Start_Date = kFrom.startOfDay(), .End_Date = kTo.startOfDay(),
                                                               .Storage_id = QString::number(o.storage1)});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // The benchmark library may call this function several times while it settles the iteration
    // count; the last call's value stays.
    rowCounts["layer/" + engine] = rows;
}

// The same products through the same anti-join, with the same columns (the category,
// manufacturer and type titles joined), every value read.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // The LEFT JOINs keep products without a category, manufacturer or type, so only the NOT
    // EXISTS and the company decide which rows come back. The product id breaks ties between equal
    // codes, which fixes the order.
    const QString sql = QStringLiteral(
        "SELECT p.product_id, p.product_code, p.product_title, pc.productcategory_title, mt.ManufacturerType_Title, m.manufacturer_name,"
        " p.product_priceLianikhs, p.product_priceXodrikhs, p.product_dateLastImport, p.product_dateLastExport, p.product_TotalQuantity,"
        " p.product_freeQuantity, p.Product_BarCode FROM Products p"
        " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
        " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
        " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
        " WHERE p.product_company_id = ? AND NOT EXISTS (SELECT 1 FROM StoragesTransactions st WHERE st.StorageTransaction_Product_ID = p.product_id"
        " AND st.StorageTransaction_ShopStorage_ID = ? AND st.StorageTransaction_Date >= ? AND st.StorageTransaction_Date < ?)"
        " ORDER BY p.product_code, p.product_id");
    // The order follows the question marks: company, storage, first day, day after the last. The
    // upper bound becomes 1 January 2026 with "<", so a movement at any hour of 31 December still
    // counts.
    const QVariantList values{o.company, o.storage1, kFrom, kTo.addDays(1)};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before anything is opened, because its destructor deletes the folder at the end of
    // main.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run later, from RunSpecifiedBenchmarks, so each keeps its own copy of the
        // engine name.
        const std::string engine = name;
        // The text before the slash is also the key the closing table looks up in timings, so
        // renaming a case means changing both places.
        benchmark::RegisterBenchmark(("report/" + engine).c_str(), [engine](benchmark::State &st) { layer(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare/" + engine).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d products, %d movements\n%-9s %8s %10s %10s %6s\n", kProducts, kMovements, "engine", "rows", "report ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines) {
        const double l = timings["report/" + name], b = timings["bare/" + name];
        // A case left out, for instance by a benchmark filter, reads as 0 from the map. Its engine
        // then gets no line, which also avoids dividing by zero. Timings are in nanoseconds, so
        // 250,000,000 prints as 250.00 ms.
        if (b > 0)
            std::printf("%-9s %8lld %10.2f %10.2f %6.2f\n", name.c_str(), rowCounts["layer/" + name], l / 1e6, b / 1e6, l / b);
    }
    std::fflush(stdout);
    // Has to happen before main returns, while the temporary folder still exists.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
