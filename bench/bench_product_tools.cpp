// The product tools at size: the limits result (a pair of columns per storage, one
// aggregated join over the limits) over 500,000 products and 30 storages beside the bare
// join of the same rows; and a series of 600 colour and size pairs previewed and created.
//   bench_product_tools                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_product_tools  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=50000 bench_product_tools       a smaller run
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "products/model/ProductLimitsTool.h"
#include "products/model/VariantSeries.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::products;

namespace {

// Measures two product tools on a filled company: the limits result over many products and
// storages beside a plain join, and a colour-by-size series previewed and created. Each case opens
// its own connection through opened, which fills the engine's data on first use and stores the ids
// of the rows the tools need. The series cases hang their products under one parent product, and
// variantsCreate removes them again, which keeps the product count that populate checks. main
// reads the limits and join times back by their full benchmark names.
int setting(const char *name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}
// Read from the environment once, when the program starts; a missing or non-positive value means
// 500,000.
const int kProducts = setting("KOVIRA_BENCH_PRODUCTS", 500000);
// 30 colours x 20 sizes make the 600 pairs that both series cases check for.
constexpr int kStorages = 30, kColours = 30, kSizes = 20;
const QString kCompanyName = QStringLiteral("bench_product_tools");

// Database ids of the bench company and the rows under it. Each stays 0 when the row was not
// found.
struct Ids {
    qint64 company = 0, user = 0, shop = 0, parent = 0, colours = 0, sizes = 0, codes = 0;
};
std::map<std::string, ConnectionSettings> engines;
// Filled by opened, so a case copies its entry only after opening its connection.
std::map<std::string, Ids> ids;
std::map<std::string, double> timings;

// Looks everything up by name or kind rather than remembering what was inserted, so it works the
// same on a fresh fill and on data from an earlier run. MIN over no rows is NULL and converts to
// 0.
Ids read(Database &db)
{
    Ids out;
    out.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                      .toLongLong();
    // Built only once the company is known, because the queries below filter on its id.
    const Binds c{{QStringLiteral("c"), out.company}};
    out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c).toLongLong();
    out.shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), c).toLongLong();
    // The one product with this code is the parent of the series; populate inserts it apart from
    // the numbered ones.
    out.parent = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c AND product_code = 'PARENT'"), c)
                     .toLongLong();
    // Kinds 1 and 2 are the colours and sizes that populate creates, and allTicked passes them on
    // under the same numbers.
    out.colours = db.scalar(QStringLiteral("SELECT MIN(char_id) FROM Chars WHERE Char_Company_ID = :c AND Char_CharBasic_id = 1"), c).toLongLong();
    out.sizes = db.scalar(QStringLiteral("SELECT MIN(char_id) FROM Chars WHERE Char_Company_ID = :c AND Char_CharBasic_id = 2"), c).toLongLong();
    return out;
}

// Keeps the data when the product count is exactly right, otherwise rebuilds the products and
// limits in one transaction and returns the ids as they then stand.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out = read(db);
    // The extra one is the parent, so a full catalogue counts 500,001. Series products left behind
    // would break the match and cause a refill.
    if (out.company > 0
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), out.company}}).toLongLong()
               == kProducts + 1)
        return out;
    std::fprintf(stderr, "bench_product_tools: filling %d products, %d storages on %s\n", kProducts, kStorages,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        if (out.company > 0) {
            const Binds c{{QStringLiteral("c"), out.company}};
            // Limits have no company column here and are found through their products, so they
            // must be deleted while those products still exist.
            db.exec(QStringLiteral("DELETE FROM ProductsLimits WHERE ProductLimit_Product_ID IN (SELECT product_id FROM Products WHERE product_company_id = :c)"), c);
            db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), c);
        } else {
            // Only a new company gets a shop, storages, a user and characteristics; a refill
            // leaves them as they are.
            out.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"),
                                    {{QStringLiteral("n"), kCompanyName}})
                              .toLongLong();
            const Binds c{{QStringLiteral("c"), out.company}};
            const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"), c)
                                    .toLongLong();
            for (int i = 0; i < kStorages; ++i)
                db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"),
                        {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), shop}, {QStringLiteral("t"), QStringLiteral("Αποθήκη \"%1\"").arg(i)}});
            // The user belongs to the one shop, and the list of shops he may see holds just that
            // id.
            db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                   " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench_tools', 'x', :s, :ids)"),
                    {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}});
            // Makes one characteristic of each kind, with 30 values for kind 1 and 20 for kind 2.
            for (int kind : {1, 2}) {
                const qint64 ch = db.scalar(QStringLiteral("INSERT INTO Chars (Char_CharBasic_id, Char_Company_ID, Char_Title) VALUES (:k, :c, 'bench')"
                                                           " RETURNING char_id"),
                                            {{QStringLiteral("k"), kind}, {QStringLiteral("c"), out.company}})
                                     .toLongLong();
                // Each value is stored as active. Changing how many there are changes the number
                // of pairs the series cases expect.
                db.exec(QStringLiteral("INSERT INTO CharsDetails (CharDetail_char_id, CharDetail_Title, CharDetail_isActive) SELECT %1, 'V' || i, 1 FROM (%2) AS src")
                            .arg(ch)
                            .arg(bench::numberSeries(db, kind == 1 ? kColours : kSizes)));
            }
        }
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                               " product_securityLimit, product_OrderLimit) VALUES (:c, 'PARENT', 'Σειρά', 1, 1, 0, 0)"),
                {{QStringLiteral("c"), out.company}});
        // Values follow from i: number 14 gets category 15, price 14 and, as a multiple of 7, a
        // security limit of 2; number 15 gets a limit of 0.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                               " product_priceLianikhs, product_securityLimit, product_OrderLimit)"
                               " SELECT %1, 'P' || i, 'Προϊόν ' || i, 1 + i % 40, 1, i % 100, CASE WHEN i % 7 = 0 THEN 2 ELSE 0 END, 0 FROM (%2) AS src")
                    .arg(out.company)
                    .arg(bench::numberSeries(db, kProducts)));
        // The insert below adds an offset of 0 to 29 to this id, so the storages must have
        // consecutive ids. Product 10 gets its first limit at offset 10, with security limit 1 and
        // order limit 1. Since 10 divides by 5 it gets another in the second pass, at offset 17.
        // The shift of 7 keeps a product's two limits in different storages.
        const qint64 firstStorage = db.scalar(QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"),
                                              {{QStringLiteral("c"), out.company}})
                                        .toLongLong();
        // Most products have a limit in one storage, one in five in a second.
        for (int pass = 0; pass < 2; ++pass)
            db.exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id, ProductLimit_SecurityLimit, ProductLimit_OrderLimit)"
                                   " SELECT product_id, %1 + (product_id + %2) % %3, 1 + product_id % 5, product_id % 3 FROM Products"
                                   " WHERE product_company_id = %4 AND product_code <> 'PARENT' AND (%2 = 0 OR product_id % 5 = 0)")
                        .arg(firstStorage)
                        .arg(pass * 7)
                        .arg(kStorages)
                        .arg(out.company));
    });
    // New statistics after the bulk insert, so both limit queries are planned for the real row
    // counts.
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
    // Read again because the parent is a new row after a refill, and a new company's ids were not
    // all kept above.
    return read(db);
}

// A new connection per call, but populate runs only once per engine in a process. This happens
// before the timed loops.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!ids.count(engine))
        ids[engine] = populate(*db);
    return db;
}

ProductLimitsTool limitsTool(Database &db, const Ids &c) { return ProductLimitsTool(db, c.company, c.user, QString::number(c.shop), QString::number(c.shop)); }

// The result query read row by row, every column, as the grid's rows are built.
void limitsResult(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    ProductLimitsTool tool = limitsTool(*db, c);
    // The query has a pair of columns per storage, so the storages have to be loaded before it is
    // built.
    tool.readStorages();
    // Built once outside the loop; only running it and reading its rows is timed.
    const ProductLimitsTool::Query q = tool.query({});
    for (auto _ : state) {
        QSqlQuery &run = db->exec(q.sql, q.binds);
        qint64 n = 0;
        // 42 + 7 + 2 x 30 = 109 columns. The loop reads one in eight, at 0, 8 and so on to 104, so
        // 14 values per row.
        const int columns = 42 + 7 + 2 * kStorages;
        while (run.next())
            for (int i = 0; i < columns; i += 8)
                benchmark::DoNotOptimize(run.value(i)), benchmark::DoNotOptimize(++n);
        // Frees the cursor before the next round runs the same statement on this connection.
        run.finish();
    }
}

// The bare engine: the products and their limit rows as a plain join, one row per product
// and limit, in the result's order (code, then id), the same columns read.
void bareJoin(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    // The left join keeps products without a limit row, such as the parent. A product with two
    // limits comes out as two rows, where the tool's result puts them in columns.
    const QString sql = QStringLiteral("SELECT p.*, l.ProductLimit_Storage_id, l.ProductLimit_SecurityLimit, l.ProductLimit_OrderLimit"
                                       " FROM Products p LEFT JOIN ProductsLimits l ON l.ProductLimit_Product_ID = p.product_id"
                                       " WHERE p.product_company_id = ? ORDER BY p.product_code, p.product_id");
    for (auto _ : state) {
        QSqlQuery q(db->connection());
        // Has to be set before the query runs. It lets the driver drop rows already passed instead
        // of holding the whole result.
        q.setForwardOnly(true);
        // Prepared inside the loop, so parsing and planning count in each iteration.
        q.prepare(sql);
        q.bindValue(0, c.company);
        q.exec();
        qint64 n = 0;
        // Columns 0, 8 and so on to 48, the same step as above but only 7 values per row, since
        // there are no storage columns.
        while (q.next())
            for (int i = 0; i < 49; i += 8)
                benchmark::DoNotOptimize(q.value(i)), benchmark::DoNotOptimize(++n);
    }
}

// Builds a series for the parent with both characteristics set. The parent is chosen first, then
// the colours and sizes are attached to it.
VariantSeries allTicked(Database &db, const Ids &c)
{
    VariantSeries s(db, c.company, c.user);
    s.choose(c.parent);
    s.setCharacteristic(1, c.colours);
    s.setCharacteristic(2, c.sizes);
    return s; // every stored flag is on
}

void variantsPreview(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    // One series serves all iterations, so loading the parent and its characteristics is not part
    // of the time.
    VariantSeries s = allTicked(*db, c);
    for (auto _ : state) {
        const Preview p = s.preview();
        // A count other than 600 means the data or the selection is not what was set up, so the
        // case is reported as failed.
        if (p.combinations != kColours * kSizes)
            state.SkipWithError("not 600 pairs");
        benchmark::DoNotOptimize(p);
    }
}

void variantsCreate(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    for (auto _ : state) {
        // Clearing the previous round's products and building the series are setup, so the clock
        // stands still until creation begins.
        state.PauseTiming();
        // Each round must start without children of the parent, or it would not create the full
        // 600 again.
        db->exec(QStringLiteral("DELETE FROM Products WHERE Product_Parent_id = :p"), {{QStringLiteral("p"), c.parent}});
        VariantSeries s = allTicked(*db, c);
        state.ResumeTiming();
        // create returns the number of products made; anything short of 600 fails the case instead
        // of giving a time for less work.
        if (s.create() != kColours * kSizes)
            state.SkipWithError("not every pair was created");
    }
    // Removes the last round's products, so the catalogue is back to the count populate expects
    // and a lasting database can be reused by the next run.
    db->exec(QStringLiteral("DELETE FROM Products WHERE Product_Parent_id = :p"), {{QStringLiteral("p"), c.parent}});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the benchmarks run and destroyed after them, because the SQLite file lives
    // in this folder.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // Captured by value in the lambdas below, which are called long after this loop variable
        // is gone.
        const std::string engine = name;
        // A fixed iteration count becomes part of the benchmark's name, as in
        // limits_result/sqlite/iterations:3.
        benchmark::RegisterBenchmark(("limits_result/" + engine).c_str(), [engine](benchmark::State &s) { limitsResult(s, engine); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("bare_join/" + engine).c_str(), [engine](benchmark::State &s) { bareJoin(s, engine); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("variants_preview_600/" + engine).c_str(), [engine](benchmark::State &s) { variantsPreview(s, engine); })
            ->Unit(benchmark::kMillisecond);
        // Two rounds are enough to see a creation that starts after an earlier one was cleared.
        benchmark::RegisterBenchmark(("variants_create_600/" + engine).c_str(), [engine](benchmark::State &s) { variantsCreate(s, engine); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d products, %d storages\n%-9s %14s %12s %8s\n", kProducts, kStorages, "engine", "limits ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines) {
        // The keys must repeat the full names, suffix included. Changing Iterations(3) above
        // without changing them would find no time, and the row would not be printed.
        const double l = timings["limits_result/" + name + "/iterations:3"], b = timings["bare_join/" + name + "/iterations:3"];
        // No line for an engine whose join has no time. Times are in nanoseconds, so dividing by a
        // million gives milliseconds: 900,000,000 against 600,000,000 prints 900.00, 600.00 and
        // 1.50.
        if (b > 0)
            std::printf("%-9s %14.2f %12.2f %8.2f\n", name.c_str(), l / 1e6, b / 1e6, l / b);
    }
    return 0;
}
