// The batch picker's list: a product's batches, each with its remaining quantity in the
// document's storage (SelectProductLots), for a product with 5,000 batches among
// 1,000,000 movements in two storages, beside the bare grouped query over the same
// movements. Before timing, both must give the same totals.
//   bench_lot_picker                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_lot_picker  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_LOTS=500 KOVIRA_BENCH_MOVEMENTS=100000 bench_lot_picker   a smaller run
#include "bench/BenchSupport.h"
#include "core/types/Money.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "products/procedures/ProductLots.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times the batch list procedure against a grouped query, after checking that the two agree.
// opened makes a new connection for each call and, the first time an engine is used, runs populate
// and keeps the resulting ids, so the cases read ids after calling opened. The layer case compares
// layerTotals with bareTotals before its loop; the other two go straight to timing. Sizes come
// from environment variables, where an unset, non-numeric, zero or negative value gives the
// fallback.
int setting(const char *name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}
const int kLots = setting("KOVIRA_BENCH_LOTS", 5000);
const int kMovements = setting("KOVIRA_BENCH_MOVEMENTS", 1000000);
const QString kCompanyName = QStringLiteral("bench_lot_picker");

struct Ids {
    qint64 company = 0, user = 0, product = 0, storage = 0;
};
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, Ids> ids;

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out;
    out.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                      .toLongLong();
    // Reads the ids belonging to out.company, which must be set first; it serves a company found
    // as well as one just created. MIN picks the first of the two storages, from which the fill
    // reaches the second as storage + 1.
    auto read = [&] {
        out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                             {{QStringLiteral("c"), out.company}})
                       .toLongLong();
        out.product = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), out.company}})
                          .toLongLong();
        out.storage = db.scalar(QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"),
                                {{QStringLiteral("c"), out.company}})
                          .toLongLong();
    };
    if (out.company > 0) {
        read();
        // The fill is reused only when both counts match exactly. After a change of size,
        // movements and batches are deleted and written again, while company, user and product are
        // kept.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"),
                      {{QStringLiteral("p"), out.product}})
                    .toLongLong()
                == kMovements
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM productsLots WHERE ProductLot_Product_id = :p"), {{QStringLiteral("p"), out.product}})
                       .toLongLong()
                == kLots)
            return out;
    }
    std::fprintf(stderr, "bench_lot_picker: filling %d batches, %d movements on %s\n", kLots, kMovements,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        if (out.company <= 0) {
            out.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"),
                                    {{QStringLiteral("n"), kCompanyName}})
                              .toLongLong();
            const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                          {{QStringLiteral("c"), out.company}})
                                    .toLongLong();
            // Inserted one right after the other, so that the two storage ids are consecutive as
            // the movement fill expects.
            for (int i = 0; i < 2; ++i)
                db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'bench')"),
                        {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), shop}});
            db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                   " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench_lots', 'x', :s, :ids)"),
                    {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}});
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'LOT', 'bench')"),
                    {{QStringLiteral("c"), out.company}});
        }
        read();
        // Movements are deleted before the batches whose ids they hold.
        db.exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"), {{QStringLiteral("p"), out.product}});
        db.exec(QStringLiteral("DELETE FROM productsLots WHERE ProductLot_Product_id = :p"), {{QStringLiteral("p"), out.product}});
        db.exec(QStringLiteral("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code) SELECT %1, 'L' || i FROM (%2) AS src")
                    .arg(out.product)
                    .arg(bench::numberSeries(db, kLots)));
        // Start of the new batches' id range. The movements compute a batch id as this plus i %
        // kLots, which needs the one INSERT to have numbered the batches without gaps. With the
        // default sizes movement 7,502 goes to batch firstLot + 2,502, in the first storage
        // because 7,502 / 5,000 is 1 and 7,502 is even, and imports 2 because 3 does not divide
        // it.
        const qint64 firstLot = db.scalar(QStringLiteral("SELECT MIN(ProductLot_id) FROM productsLots WHERE ProductLot_Product_id = :p"),
                                          {{QStringLiteral("p"), out.product}})
                                    .toLongLong();
        // Every batch moves in both storages; one batch in ten of the first storage only
        // in the second, so its total there is null.
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id,"
                               " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity)"
                               " SELECT %1, 1, %2, %3 + (CASE WHEN (i / %5) % 10 = 0 THEN 1 ELSE i % 2 END), %4 + i % %5,"
                               " CASE WHEN i % 3 = 0 THEN 0 ELSE 2 END, CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END FROM (%6) AS src")
                    .arg(out.company)
                    .arg(out.product)
                    .arg(out.storage)
                    .arg(firstLot)
                    .arg(kLots)
                    .arg(bench::numberSeries(db, kMovements)));
    });
    // Statistics are refreshed after the fill, so the planner knows the new row counts: for the
    // movements table on PostgreSQL, for the whole database on SQLite.
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE StoragesTransactions") : QStringLiteral("ANALYZE"));
    return out;
}

std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    // Fills once per engine and process; later calls open a connection and leave the data alone.
    if (!ids.count(engine))
        ids[engine] = populate(*db);
    return db;
}

QString bareSql()
{
    // Imports less exports per batch, for one product in one storage. A batch without movements
    // there forms no group and so gives no row at all. The placeholders stand for the product,
    // then the storage.
    return QStringLiteral("SELECT StorageTransaction_ProductLot_id, SUM(StorageTransaction_ProductImportQuantity) - SUM(StorageTransaction_ProductExportQuantity)"
                          " FROM StoragesTransactions WHERE StorageTransaction_Product_ID = ? AND StorageTransaction_ShopStorage_ID = ?"
                          " GROUP BY StorageTransaction_ProductLot_id");
}

// Totals by batch id from the procedure's first result set. Rows with a null Total are left out
// because the grouped query has no row for a batch without movements in the storage; kept, they
// would make the comparison fail. Going through Money with four decimals gives both sides the same
// text form, whatever number type the driver returns.
QHash<qint64, QString> layerTotals(Database &db, const Ids &c)
{
    const ResultSet rows = proc::SelectProductLots(db, {.User_ID = c.user, .Product_ID = c.product, .ShopStorage_id = c.storage}).resultSet(0);
    QHash<qint64, QString> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!rows.value(r, QStringLiteral("Total")).isNull())
            out.insert(rows.value(r, QStringLiteral("ProductLot_id")).toLongLong(), Money::fromVariant(rows.value(r, QStringLiteral("Total"))).toString(4));
    return out;
}

// Builds the same kind of map as layerTotals from the grouped query, so that one comparison
// settles it regardless of row order.
QHash<qint64, QString> bareTotals(Database &db, const Ids &c)
{
    QSqlQuery q(db.connection());
    q.prepare(bareSql());
    q.bindValue(0, c.product);
    q.bindValue(1, c.storage);
    q.exec();
    QHash<qint64, QString> out;
    while (q.next())
        out.insert(q.value(0).toLongLong(), Money::fromVariant(q.value(1)).toString(4));
    return out;
}

void layer(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    // Compared before the loop, so the check is not timed. On a difference the case returns
    // without entering the loop, and no time is given for a list with other sums.
    if (layerTotals(*db, c) != bareTotals(*db, c)) {
        state.SkipWithError("the picker's totals differ from the grouped query's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(proc::SelectProductLots(*db, {.User_ID = c.user, .Product_ID = c.product, .ShopStorage_id = c.storage}));
}

// Times the list and the quantities call together as one figure, without comparing totals first.
void pickerOpen(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    for (auto _ : state) {
        benchmark::DoNotOptimize(proc::SelectProductLots(*db, {.User_ID = c.user, .Product_ID = c.product, .ShopStorage_id = c.storage}));
        benchmark::DoNotOptimize(proc::SelectProductLotsQuantities(*db, {.User_ID = c.user, .Product_ID = c.product, .ProductLot_ID = 0}));
    }
}

void bare(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    for (auto _ : state)
        bench::bareQuery(state, *db, bareSql(), {c.product, c.storage});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must be filled before runCases, as opened looks the engine up with at(), which throws on an
    // unknown name. dir lives until main returns, and its folder with it.
    engines = bench::engines(dir);
    return bench::runCases(argc, argv, engines, {{"picker_list", layer}, {"bare_grouped", bare}, {"picker_open_with_details", pickerOpen}},
                           {{"picker_list", "bare_grouped"}}, QStringLiteral("%1 batches, %2 movements").arg(kLots).arg(kMovements));
}
