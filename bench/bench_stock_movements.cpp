// The stock movements manager over 1,000,000 movements (1,000 products, two storages, three
// years): the search by product, by a month's dates and the first page with no filter, each
// as the server-mode grid runs it (the count, then the first window with its titles), beside
// the bare indexed queries that count and read the same page.
//   bench_stock_movements                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_stock_movements    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_MOVEMENTS=100000 bench_stock_movements       fewer movements
#include "bench/BenchSupport.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Schema.h"
#include "stock/model/StockMovements.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// An unset, non-numeric, zero or negative variable gives 0 or less here and falls back to
// 1,000,000. populate compares the stored row count with this number, so data filled for another
// size is not reused.
const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 1000000;
const int kProducts = 1000;
const QString kCompanyName = QStringLiteral("bench_stock_movements");
// Both ends are inclusive: searchOf hands them over as days, while bareSql turns them into a
// half-open range. The month is 31 of the 1,095 days the movements are spread over, so about
// 28,000 of 1,000,000 rows match.
const QDate kFrom(2025, 3, 1), kTo(2025, 3, 31);
// Set once in main before the cases run; connection() looks up an engine's settings here by name.
std::map<std::string, ConnectionSettings> engines;
// Counts written by layer under "case/engine" and handed to bench::runCases by address.
std::map<std::string, qint64> rowCounts;

// The rows that both sides filter by. They must come from the same populate run, or the grid and
// the bare query would ask different questions.
struct Ids {
    qint64 company = 0, user = 0, product = 0, storage1 = 0, storage2 = 0;
};
// Keyed by engine name and passed to bench::connectionOf together with populate. Call connection()
// before reading an entry: operator[] on a missing key would quietly add an Ids of zeros.
std::map<std::string, Ids> ids;

// A NULL result, such as MIN over no rows, converts to 0, so 0 means "not found" to the callers.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

// Reuses the company when it already holds exactly kMovements rows; otherwise it builds the
// company, products and movements in one write transaction.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    bench::BenchCompany bc = bench::findCompany(db, kCompanyName);
    // Captures by reference, so the second call below reads the company that createCompany has
    // just put in bc.
    auto find = [&] {
        o.company = bc.company;
        o.user = bc.user;
        o.storage1 = bc.storages.value(0);
        o.storage2 = bc.storages.value(1);
        // A product a little way into the list. The 7 is taken off again where the movements are
        // filled, to get back to the first product id, so the two places must change together.
        o.product = id(db, QStringLiteral("SELECT MIN(product_id) + 7 FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), o.company}});
    };
    if (bc.company > 0) {
        find();
        if (id(db, QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Company_id = :c"), {{QStringLiteral("c"), o.company}})
            == kMovements)
            return o;
    }
    std::fprintf(stderr, "bench_stock_movements: filling %d movements on %s\n", kMovements, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        bc = bench::createCompany(db, kCompanyName, 2);
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) SELECT :c, 'SM' || i, 'Είδος ' || i FROM (%1) AS n")
                    .arg(bench::numberSeries(db, kProducts)),
                {{QStringLiteral("c"), bc.company}});
        const bench::StockKinds kinds = bench::createStockKinds(db, bc.company);
        // Has to follow the product insert, whose lowest id it reads, and precede the fill, which
        // starts from o.product. In the fill, integer division turns a movement's number into a
        // day: with 1,000,000 movements, number 500,000 gives 547 days, which is 2025-07-01.
        find();
        // Three years of movements in date order, products and storages in turn.
        bench::fillStockMovements(db, bc, kinds, o.product - 7, kProducts, kMovements,
                                  db.engine() == Engine::SQLite
                                      ? QStringLiteral("date('2024-01-01', '+' || (i * 1095 / %1) || ' days')").arg(kMovements)
                                      : QStringLiteral("DATE '2024-01-01' + (i * 1095 / %1)").arg(kMovements));
    });
    // Gives the planner statistics that match the new rows before anything is timed. Reused data
    // returns earlier and does not come this far.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE StoragesTransactions"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// FirstPage has no branch of its own in searchOf or bareSql: it keeps just the conditions common
// to all three.
enum class Search { Product, Dates, FirstPage };

stock::MovementSearch searchOf(Search which, const Ids &o)
{
    stock::MovementSearch s;
    // Storages 3 and 4 give "3,4". bareSql has to name the same two storages in its IN list for
    // the counts to agree.
    s.storageList = QStringLiteral("%1,%2").arg(o.storage1).arg(o.storage2);
    if (which == Search::Product)
        s.values.setId(QStringLiteral("var_product_id"), o.product);
    else if (which == Search::Dates)
        s.values.setDays(QStringLiteral("TransactionDate1"), kFrom, kTo);
    return s;
}

// As the window runs it: the condition built, the count, the first window with its titles.
void layer(benchmark::State &state, const std::string &engine, Search which, const std::string &name)
{
    // Fetched ahead of the loop, so that opening and filling the database stay out of the measured
    // time.
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        // Condition and source share this map, so the values stay with the SQL that names them. A
        // new one on each pass carries nothing over from the pass before.
        QVariantMap binds;
        const QString cond = stock::movementsCondition(db.dialect(), searchOf(which, o), o.company, o.user, binds);
        ServerModeModel model(db, stock::movementsSource(db.dialect(), cond, binds));
        rows = model.rowCount();
        // Asking for the last column of row 0 makes the model deliver row data and not just the
        // count; DoNotOptimize keeps the compiler from dropping the result.
        benchmark::DoNotOptimize(model.value(0, model.columnCount() - 1));
    }
    // The data does not change between passes, so the count of the last one stands for them all.
    rowCounts[name + "/" + engine] = rows;
}

// The same question by hand: the count and the first page of the same movements (the
// storages of the list, no kind the user may not see), each page row with the same titles.
const char *kBareTitles =
    "SELECT t.*, CASE WHEN t.StorageTransaction_Voucher_ID = 0 THEN 'Εγγραφή' ELSE 'Παραστατικό' END, vc.VoucherCode_Shortcut, v.Voucher_Number,"
    " p.product_code, p.product_title, x.transaction_description, c.Customer_Lastname, c.Customer_Firstname, pc.productcategory_title,"
    " m.manufacturer_name, mt.ManufacturerType_Title, st.storage_title, sp.Customer_Lastname, lt.ProductLot_Code, lt.ProductLot_DateOfExpiry,"
    " su.Security_User_Username, p.product_priceLianikhs, p.product_priceXodrikhs, p.product_markupLianikhs, p.product_markupXodrikhs,"
    " p.product_dateLastImport, p.product_dateLastExport, p.product_priceLastBuy, p.product_priceLastSale, p.product_ProodeftikhImport,"
    " p.product_ProodeftikhExport, p.product_position, p.product_skeletoi_modello, p.product_skeletoi_color, p.product_hliou_modello,"
    " p.product_hliou_color, ts.storage_title FROM (%1) t"
    " LEFT JOIN Products p ON p.product_id = t.StorageTransaction_Product_ID"
    " LEFT JOIN Transactions x ON x.transaction_id = t.StorageTransaction_Transaction_ID"
    " LEFT JOIN Customers c ON c.Customer_id = t.StorageTransaction_Customer_ID"
    " LEFT JOIN Customers sp ON sp.Customer_id = p.product_supplier_id"
    " LEFT JOIN Vouchers v ON v.Voucher_id = t.StorageTransaction_Voucher_ID AND t.StorageTransaction_Voucher_ID <> 0"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN ShopsStorages ts ON ts.storage_ID = v.voucher_shopstorage2Transfer_id"
    " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
    " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
    " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
    " LEFT JOIN ShopsStorages st ON st.storage_ID = t.StorageTransaction_ShopStorage_ID"
    " LEFT JOIN productsLots lt ON lt.ProductLot_id = t.StorageTransaction_ProductLot_id"
    " LEFT JOIN Security_Users su ON su.Security_User_id = t.StorageTransaction_User_id"
    " ORDER BY t.StorageTransaction_id";

// One list of values serves both statements, so their placeholders must stay the same in number
// and order.
struct BareSql {
    QString count, page;
    QVariantList values;
};

// Placeholders are positional: each condition added to the text needs its values appended at the
// same step. A product search ends with company, product, storage1, storage2, user.
BareSql bareSql(Search which, const Ids &o)
{
    BareSql b;
    QString where = QStringLiteral("StorageTransaction_Company_id = ?");
    b.values = {o.company};
    if (which == Search::Product) {
        where += QStringLiteral(" AND StorageTransaction_Product_ID = ?");
        b.values << o.product;
    } else if (which == Search::Dates) {
        where += QStringLiteral(" AND StorageTransaction_Date >= ? AND StorageTransaction_Date < ?");
        // The upper bound is the day after kTo and is excluded, so a movement at any hour of 31
        // March still counts: from 2025-03-01 up to, but not including, 2025-04-01.
        b.values << kFrom << kTo.addDays(1);
    }
    where += QStringLiteral(" AND StorageTransaction_ShopStorage_ID IN (?, ?) AND NOT EXISTS (SELECT 1 FROM SecurityTransactions bt"
                            " WHERE bt.SecurityTransaction_User_id = ? AND bt.SecurityTransaction_Transaction_id = StorageTransaction_Transaction_ID)");
    b.values << o.storage1 << o.storage2 << o.user;
    b.count = QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE ") + where;
    // The limit sits in the inner query, so the titles are joined for at most 200 movements. The
    // outer ORDER BY is needed as well, because a join does not promise to keep the inner order.
    b.page = QString::fromUtf8(kBareTitles)
                 .arg(QStringLiteral("SELECT * FROM StoragesTransactions WHERE ") + where + QStringLiteral(" ORDER BY StorageTransaction_id LIMIT 200"));
    return b;
}

void bare(benchmark::State &state, const std::string &engine, Search which)
{
    Database &db = connection(engine);
    const BareSql b = bareSql(which, ids[engine]);
    for (auto _ : state) {
        // Count and page both run in each pass, as layer also does both, so the two timings cover
        // the same work.
        bench::bareQuery(state, db, b.count, b.values);
        bench::bareQuery(state, db, b.page, b.values);
    }
}

// Both sides give the same count and the same first page, or the run says where they differ.
bool sameRows(const std::string &engine, Search which, const std::string &name)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    QVariantMap binds;
    const QString cond = stock::movementsCondition(db.dialect(), searchOf(which, o), o.company, o.user, binds);
    ServerModeModel model(db, stock::movementsSource(db.dialect(), cond, binds));
    const BareSql b = bareSql(which, o);
    QSqlQuery count(db.connection()), page(db.connection());
    count.prepare(b.count);
    page.prepare(b.page);
    // Both queries take the same values at the same positions, which holds because bareSql builds
    // them on one WHERE text.
    for (int i = 0; i < b.values.size(); ++i) {
        count.bindValue(i, b.values.at(i));
        page.bindValue(i, b.values.at(i));
    }
    // The count is moved onto its only row here, while the page stays before its first row for the
    // loop below to advance.
    if (!count.exec() || !count.next() || !page.exec()) {
        std::fprintf(stderr, "%s/%s: the bare side failed\n", name.c_str(), engine.c_str());
        return false;
    }
    bool same = count.value(0).toLongLong() == model.rowCount();
    const int title = model.columnIndex(QStringLiteral("product_title"));
    int row = 0;
    // Compares the movement id, the first column of t.*, and one joined title. The loop stops at
    // the first difference, since same is tested before the next row is fetched.
    for (; same && page.next(); ++row)
        same = page.value(0).toLongLong() == model.keyAt(row).toLongLong() && page.value(QStringLiteral("product_title")) == model.value(row, title);
    // Catches a page that ended early: 28,000 matches require 200 compared rows, 120 matches
    // require 120.
    same = same && row == qMin(200, model.rowCount());
    if (!same)
        std::fprintf(stderr, "%s/%s: the grid and the bare side differ\n", name.c_str(), engine.c_str());
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The temporary folder must outlive the connections, and engines must be filled before
    // runCases, whose callbacks reach it through connection().
    engines = bench::engines(dir);
    const std::map<std::string, Search> searches{{"product", Search::Product}, {"dates", Search::Dates}, {"first_page", Search::FirstPage}};
    std::vector<bench::Case> cases;
    std::vector<bench::Ratio> ratios;
    for (const auto &[search, which] : searches) {
        // Copies that the callbacks capture by value, so nothing stored in cases refers to the
        // loop's own variables.
        const std::string name = search;
        const Search w = which;
        cases.push_back({name, [w, name](benchmark::State &st, const std::string &engine) { layer(st, engine, w, name); }});
        cases.push_back({"bare_" + name, [w](benchmark::State &st, const std::string &engine) { bare(st, engine, w); }});
        // Pairs the two cases by name; the strings must match those pushed just above.
        ratios.push_back({name, "bare_" + name});
    }
    const int rc = bench::runCases(argc, argv, engines, cases, ratios, QStringLiteral("%1 movements").arg(kMovements), &rowCounts, [&] {
        // sameRows stands to the left of &&, so every engine and search is compared and reported
        // even after one has failed.
        bool held = true;
        for (const auto &[name, settings] : engines)
            for (const auto &[s, which] : searches)
                held = sameRows(name, which, s) && held;
        return held;
    });
    // Comes before the return, where dir is destroyed and removes its folder.
    bench::closeConnections();
    return rc;
}
