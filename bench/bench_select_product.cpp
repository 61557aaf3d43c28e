// SelectProduct's text search on 500,000 products, one pick-dialog page (200 rows) and
// the old unpaged answer, beside the bare indexed statement of the same shape.
//   bench_select_product                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_select_product   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=50000 bench_select_product     fewer products
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "core/pick/procedures/PickPaging.h"
#include "products/procedures/ProductSearch.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// KOVIRA_BENCH_PRODUCTS overrides the count (a quick run on fewer rows).
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 500000;
constexpr int kPage = 200;
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
qint64 g_company = 0, g_user = 0;

const QStringList kTitles{QStringLiteral("Καρέκλα"), QStringLiteral("Τραπέζι"), QStringLiteral("Ντουλάπα"),
                          QStringLiteral("Πολυθρόνα"), QStringLiteral("Κρεβάτι"), QStringLiteral("Βιβλιοθήκη")};

void populate(Database &db)
{
    Schema::upgrade(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong() >= kProducts) {
        g_company = db.scalar(QStringLiteral("SELECT MIN(product_company_id) FROM Products")).toLongLong();
        g_user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                           {{QStringLiteral("c"), g_company}})
                     .toLongLong();
        return;
    }
    db.transaction(Database::Mode::Write, [&] {
        g_company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id")).toLongLong();
        const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                      {{QStringLiteral("c"), g_company}})
                                .toLongLong();
        g_user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                          " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :ids)"
                                          " RETURNING Security_User_id"),
                           {{QStringLiteral("c"), g_company}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}})
                     .toLongLong();
        for (int i = 0; i < kProducts; ++i)
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode, Product_SupplierBarCode4,"
                                   " product_title, product_productcategory_id, product_measures_id) VALUES (:c, :code, :bar, :sup, :t, 10, 1)"),
                    {{QStringLiteral("c"), g_company},
                     {QStringLiteral("code"), QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'))},
                     {QStringLiteral("bar"), QStringLiteral("2%1").arg(i, 12, 10, QLatin1Char('0'))},
                     {QStringLiteral("sup"), QStringLiteral("S%1").arg(i, 9, 10, QLatin1Char('0'))},
                     {QStringLiteral("t"), kTitles.at(i % kTitles.size()) + QStringLiteral(" %1").arg(i)}});
    });
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE Products"));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

struct Shape {
    std::string name;
    QString typed;
    bool exact;
};
const std::vector<Shape> kShapes{{"code", QStringLiteral("K123456"), true},
                                 {"supplier_barcode", QStringLiteral("S000123456"), true},
                                 {"code_prefix", QStringLiteral("K12"), false},
                                 {"title_prefix", QStringLiteral("καρεκλα 12"), false},
                                 {"title_word", QStringLiteral("πολυθρ"), false}};

std::unique_ptr<Database> opened(const ConnectionSettings &s)
{
    auto db = Database::open(s);
    populate(*db);
    return db;
}

// The procedure as the pick dialog calls it (size kPage), or as the old callers do (0).
void layer(benchmark::State &state, const ConnectionSettings &s, const QString &typed, int size)
{
    auto db = opened(s);
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = db->call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), g_company},
                                                                         {QStringLiteral("@User_ID"), g_user},
                                                                         {QStringLiteral("@Product_ID"), 0},
                                                                         {QStringLiteral("@Product_SearchString"), typed},
                                                                         {QStringLiteral("@Search_Type"), 1},
                                                                         {PickPaging::OffsetParam, 0},
                                                                         {PickPaging::SizeParam, size}});
        rows = r.resultSets.isEmpty() ? 0 : r.resultSet(0).rowCount();
    }
    state.counters["rows"] = double(rows);
}

// The statement the procedure ends with, run outside any procedure or transaction.
void bare(benchmark::State &state, const ConnectionSettings &s, const Shape &shape, int size)
{
    auto db = opened(s);
    const products::ProductSearchSql q = shape.exact ? products::productExactSql(db->dialect(), g_company, shape.typed, 0, size)
                                                     : products::productPrefixSql(db->dialect(), g_company, shape.typed, 0, size);
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery &query = db->exec(q.sql, q.binds);
        rows = 0;
        while (query.next())
            ++rows;
    }
    state.counters["rows"] = double(rows);
}

std::string key(const char *kind, const std::string &engine, const Shape &shape, int size)
{
    return std::string(kind) + "/" + engine + "/" + shape.name + (size > 0 ? "/page" : "/unpaged");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        const ConnectionSettings s = settings;
        for (const Shape &shape : kShapes)
            for (int size : {kPage, 0}) {
                benchmark::RegisterBenchmark(key("layer", name, shape, size).c_str(),
                                             [s, shape, size](benchmark::State &st) { layer(st, s, shape.typed, size); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(key("bare", name, shape, size).c_str(),
                                             [s, shape, size](benchmark::State &st) { bare(st, s, shape, size); })
                    ->Unit(benchmark::kMicrosecond);
            }
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines)
        for (const Shape &shape : kShapes)
            for (int size : {kPage, 0}) {
                const double l = timings[key("layer", name, shape, size)], b = timings[key("bare", name, shape, size)];
                if (b > 0)
                    std::printf("%s %s %s: procedure %.1f us, bare %.1f us, ratio %.2f\n", name.c_str(), shape.name.c_str(),
                                size > 0 ? "page" : "unpaged", l / 1000, b / 1000, l / b);
            }
    benchmark::Shutdown();
    return 0;
}
