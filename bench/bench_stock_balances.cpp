// The stock balances of one storage among 20 (Report_ProductsYpolipa_UseBalances over the
// monthly balance table, Report_ProductsYpolipa over the movements) on 500,000 products and
// 1,000,000 movements, each beside the bare grouped query that returns the same rows,
// columns and values through the engine directly. Target: within 1.5× of bare.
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

// Read once at start-up. An unset, non-numeric, zero or negative variable gives 500,000, because
// qEnvironmentVariableIntValue returns 0 for what it cannot parse. A value of 50000 gives 50,000
// products and 100,000 movements.
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 500000;
// populate() wraps the movement number over the products, so the factor 2 gives each product
// exactly two movements.
const int kMovements = 2 * kProducts;
const int kStorages = 20;
const QString kCompanyName = QStringLiteral("bench_stock_balances");
std::map<std::string, ConnectionSettings> engines;
// The cases read ids[engine] only after connection(engine) has returned. Asked earlier, operator[]
// would quietly insert a default company under that name.
std::map<std::string, bench::BenchCompany> ids;
// Written by the two procedure cases after their loops and handed to runCases by address, so the
// counts set while the cases run are there to read afterwards.
std::map<std::string, qint64> rowCounts;

bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    // A database that already holds the company and its movements is used as it is, so a second
    // run against the same PostgreSQL server goes straight to the measurements.
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    if (o.company > 0 && bench::holdsRows(db, QStringLiteral("StoragesTransactions"), kMovements))
        return o;
    std::fprintf(stderr, "bench_stock_balances: filling %d products, %d storages and %d movements on %s\n", kProducts, kStorages, kMovements,
                 bench::engineName(db));
    // One write transaction holds the whole fill. If a statement in it fails, the company, its
    // products and its movements go together, and no half-filled company is left for the lookup
    // above to find.
    db.transaction(Database::Mode::Write, [&] {
        o = bench::createCompany(db, kCompanyName, kStorages);
        const bench::StockKinds kinds = bench::createStockKinds(db, o.company);
        const Binds c{{QStringLiteral("c"), o.company}};
        // Prices and groups repeat in short cycles of the row number: i = 20 gives a last buying
        // price of 1 + 20 % 9 = 3, a product_ProodeftikhImport of 2 + 20 % 7 = 8, manufacturer 7
        // and category 9. Keep the space after each modulo sign, since QString::arg reads a
        // percent sign followed by a digit as a place marker.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLastBuy, product_ProodeftikhImport,"
                               " product_manufacturer_id, product_productcategory_id) SELECT :c, 'B' || %1, 'Είδος ' || %1, 1 + i % 9, 2 + i % 7, i % 13,"
                               " i % 11 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kProducts)),
                c);
        // The movements address a product as this id plus an offset from 0 to kProducts - 1, so
        // the fill relies on the insert above having given consecutive ids.
        const qint64 first = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c).toLongLong();
        QStringList storages;
        for (qint64 s : o.storages)
            storages << QString::number(s);
        // Two movements per product over two years, every third one outgoing, spread over
        // the storages.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2024-12-31', '+' || ((i * 7919) % 730 + 1) || ' days')")
                                                           : QStringLiteral("DATE '2024-12-31' + CAST((CAST(i AS BIGINT) * 7919) % 730 + 1 AS INTEGER)");
        // Storage ids need not be consecutive, so a CASE maps the remainders 0 to 19 to the actual
        // ids instead of adding to the first one.
        QStringList whens;
        for (int k = 0; k < storages.size(); ++k)
            whens << QStringLiteral("WHEN %1 THEN %2").arg(k).arg(storages.at(k));
        // For i = 1 this gives day 7919 % 730 + 1 = 620, which is 2026-09-12, an incoming movement
        // of 2 pieces of the first product in the storage at index 31 % 20 = 11. PostgreSQL needs
        // the BIGINT cast because i * 7919 leaves the 32-bit range above i = 271,181, and the cast
        // back because it adds only an integer to a date. With 500,000 products both movements of
        // a product meet in one storage, so each storage holds 25,000 products.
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
        // Each product and storage pair with movements gets one row, even when they cancel out:
        // with 500,000 products, the first one receives 2 pieces at i = 1 and gives 2 away at i =
        // 500,001, which leaves a row of 0. Free and total quantity are the same sum, as the fill
        // blocks nothing.
        db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                               " prodStorage_FreeQuantity) SELECT :c, StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, %1, %1"
                               " FROM StoragesTransactions WHERE StorageTransaction_Company_id = :c2"
                               " GROUP BY StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID")
                    .arg(signedQ),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("c2"), o.company}, {QStringLiteral("in"), kinds.in}});
        // Year and month become one sortable integer, 2026-09-12 turning into 202609. bareBalances
        // compares against the same form, so both must change together.
        const QString ym = db.engine() == Engine::SQLite
            ? QStringLiteral("CAST(strftime('%Y', StorageTransaction_Date) AS INTEGER) * 100 + CAST(strftime('%m', StorageTransaction_Date) AS INTEGER)")
            : QStringLiteral("CAST(EXTRACT(YEAR FROM StorageTransaction_Date) * 100 + EXTRACT(MONTH FROM StorageTransaction_Date) AS INTEGER)");
        // The month joins the grouping, so a product can have several rows in a storage. The first
        // of 500,000 products gets -2 in 202511 and +2 in 202609, and summing its months gives the
        // 0 of its stock row.
        db.exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                               " ProductBalance_YearMonth, ProductBalance_Quantity) SELECT :c, StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID,"
                               " %1, %2 FROM StoragesTransactions WHERE StorageTransaction_Company_id = :c2"
                               " GROUP BY StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, %1")
                    .arg(ym, signedQ),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("c2"), o.company}, {QStringLiteral("in"), kinds.in}});
    });
    // Refreshes the planner's statistics once the rows are committed. Without it the procedures
    // and the bare queries could be planned as if the tables were still as small as before the
    // fill.
    db.exec(QStringLiteral("ANALYZE"));
    // The company is looked up again, so a fresh fill returns what a later run would find by name.
    return bench::findCompany(db, kCompanyName);
}

// Each case calls this before its loop, which keeps opening and filling out of the measured time.
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void balances(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        // The years 2000 to 2030 enclose the generated dates of 2025 and 2026 and match the
        // literal bounds 200001 and 203012 in bareBalances. The storage is the first of the
        // company and travels as text. Changing the period, storage or sort on one side only would
        // make the two cases answer different questions.
        const ProcResult r = proc::Report_ProductsYpolipa_UseBalances(
            db, {.User_id = o.user, .Storage_ID = QString::number(o.storages.value(0)), .SortString = stock::defaultBalanceSort(), .StartYear = 2000,
                 .EndYear = 2030, .EndMonth = 12, .Type = 3});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // Stored after the loop, so the map access is not timed and the count is that of the last
    // iteration.
    rowCounts[bench::key("balances", engine)] = rows;
}

void movements(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        // No period is passed here, and bareMovements accordingly has no date condition.
        const ProcResult r = proc::Report_ProductsYpolipa(
            db, {.User_id = o.user, .Storage_ID = QString::number(o.storages.value(0)), .SortString = stock::defaultBalanceSort(), .Type = 3});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("movements", engine)] = rows;
}

// The columns and joins both procedures return beside their quantities.
QString described()
{
    // The column order is part of the comparison: both bare queries put this list first and append
    // six quantity and value columns. The prefixes st, p, sup, pc, m, mt, me and vs are aliases
    // that kJoins and the callers' FROM must supply.
    QStringList c{QStringLiteral("st.storage_title"), QStringLiteral("p.product_priceLastSale"), QStringLiteral("p.product_securityLimit"),
                  QStringLiteral("p.product_dateLastExport"), QStringLiteral("p.product_markupLianikhs"), QStringLiteral("p.product_markupXodrikhs"),
                  QStringLiteral("p.product_id"), QStringLiteral("p.product_code"), QStringLiteral("p.product_title"), QStringLiteral("sup.customer_lastname"),
                  QStringLiteral("pc.productcategory_title"), QStringLiteral("m.manufacturer_name"), QStringLiteral("mt.ManufacturerType_Title"),
                  QStringLiteral("me.measure_title"), QStringLiteral("p.product_priceLianikhs"), QStringLiteral("p.product_priceXodrikhs")};
    for (const char *f : {"product_skeletoi_eidos_id", "product_skeletoi_aylh_id", "product_skeletoi_category_id", "product_hliou_eidos_id",
                          "product_hliou_aYlh_id", "product_hliou_category_id", "product_dateLastImport", "product_discount", "product_discount_buys",
                          "product_manufacturer_id", "product_manufacturerType_id", "product_productcategory_id", "product_position",
                          "Product_SupplierBarCode", "Product_BarCode", "product_ProodeftikhImport", "product_priceLastBuy"})
        c << QStringLiteral("p.") + QString::fromLatin1(f);
    c << QStringLiteral("vs.vatstate_percentage");
    // Padding to two digits yields product_price01 up to product_price20.
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("p.product_price%1").arg(i, 2, 10, QLatin1Char('0'));
    // The free fields share one numbering under two names: 2 to 4 are product_freefield, and 5 to
    // 11 in the next loop are product_freeTextfield.
    for (int i = 2; i <= 4; ++i)
        c << QStringLiteral("p.product_freefield%1").arg(i);
    for (int i = 5; i <= 11; ++i)
        c << QStringLiteral("p.product_freeTextfield%1").arg(i);
    return c.join(QStringLiteral(", "));
}
// Outer joins keep a product whose manufacturer, category, supplier, measure or VAT row does not
// exist; inner joins would drop it and change the row count. The text holds one placeholder, the
// storage id, which has to be bound after those of the FROM part before it and ahead of those of a
// WHERE after it.
const QString kJoins = QStringLiteral(" LEFT JOIN ShopsStorages st ON st.storage_id = ? LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                      " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                      " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                                      " LEFT JOIN Customers sup ON sup.Customer_id = p.product_supplier_id LEFT JOIN Measures me ON me.measure_id = p.product_measures_id"
                                      " LEFT JOIN Vatstates vs ON vs.vatstate_id = p.product_vatstate_id");
// A missing manufacturer, type or category sorts as 0, so NULL placement, which differs between
// the engines, has no effect. The product id at the end makes the order unambiguous.
const QString kOrder = QStringLiteral(" ORDER BY COALESCE(p.product_manufacturer_id, 0), COALESCE(p.product_manufacturerType_id, 0),"
                                      " COALESCE(p.product_productcategory_id, 0), p.product_id");

// The same question by hand: the month rows of the storage summed per product, with the
// same columns, joins and values, in the same order.
void bareBalances(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    // Months are summed per product before Products is joined, so the wide columns are fetched
    // once for each product. Product i = 20 has two incoming pieces in the storage being read at
    // the default size, so its two values are 8 * 2 = 16 and 3 * 2 = 6.
    const QString sql = QStringLiteral(
        "SELECT %1, b.tq, b.bq, b.wq, b.tq - b.bq, COALESCE(ROUND(p.product_ProodeftikhImport, 2), 0) * b.tq, COALESCE(ROUND(p.product_priceLastBuy, 2), 0) * b.tq"
        " FROM (SELECT ProductBalance_Product_id AS pid, SUM(ProductBalance_Quantity) AS tq, SUM(ProductBalance_BlockedQuantity) AS bq,"
        " SUM(ProductBalance_Waiting) AS wq FROM ProductsBalances WHERE ProductBalance_Company_id = ? AND ProductBalance_Storage_id = ?"
        " AND ProductBalance_YearMonth >= 200001 AND ProductBalance_YearMonth <= 203012 GROUP BY ProductBalance_Product_id) b"
        " JOIN Products p ON p.product_id = b.pid AND p.product_company_id = ?%2%3").arg(described(), kJoins, kOrder);
    // The binds follow the placeholders through the text: company and storage of the month rows,
    // company of the product join, then the storage inside kJoins.
    for (auto _ : state)
        bench::bareRead(state, db, sql, {o.company, o.storages.value(0), o.company, o.storages.value(0)});
}

// The same question by hand: the storage's stock rows with their movements summed by the
// kinds' flags (imports, exports, blocked, expected), the same columns, joins and order.
void bareMovements(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = ids[engine];
    // Turns a flag column into a factor: '+' counts 1, '-' counts -1, and anything else, including
    // the NULL of a movement without a kind, counts 0. sign(2) reads t.transaction_flag2.
    auto sign = [](int flag) {
        return QStringLiteral("(CASE WHEN t.transaction_flag%1 = '+' THEN 1 WHEN t.transaction_flag%1 = '-' THEN -1 ELSE 0 END)").arg(flag);
    };
    const QString q = QStringLiteral("st2.StorageTransaction_ProductQuantity");
    // The arguments fill the markers by number in a single pass, so %7 takes flag 7 for the
    // blocked quantity and %8 takes flag 6 for the expected one. The total multiplies by flag 2
    // minus flag 3: 2 pieces count +2 with a '+' in flag 2 alone and -2 with a '+' in flag 3
    // alone. A stock row without movements stays in the result through the outer join, with
    // COALESCE making its quantities 0.
    const QString sql = QStringLiteral(
        "SELECT %1, COALESCE(mv.tq, 0), COALESCE(mv.bq, 0), COALESCE(mv.wq, 0), COALESCE(mv.tq, 0) - COALESCE(mv.bq, 0),"
        " COALESCE(ROUND(p.product_ProodeftikhImport, 2), 0) * COALESCE(mv.tq, 0), COALESCE(ROUND(p.product_priceLastBuy, 2), 0) * COALESCE(mv.tq, 0)"
        " FROM ProductsStorages ps JOIN Products p ON p.product_id = ps.prodStorage_product_id AND p.product_company_id = ?"
        " LEFT JOIN (SELECT st2.StorageTransaction_Product_ID AS pid, SUM(%4 * (%5 - %6)) AS tq, SUM(%4 * %7) AS bq, SUM(%4 * %8) AS wq"
        " FROM StoragesTransactions st2 LEFT JOIN Transactions t ON t.transaction_id = st2.StorageTransaction_Transaction_ID"
        " WHERE st2.StorageTransaction_Company_id = ? AND st2.StorageTransaction_ShopStorage_ID = ? GROUP BY st2.StorageTransaction_Product_ID) mv"
        " ON mv.pid = ps.prodStorage_product_id%2 WHERE ps.prodStorage_storage_id = ?%3")
                            .arg(described(), kJoins, kOrder, q, sign(2), sign(3), sign(7), sign(6));
    // In text order: company of the products, company and storage of the summed movements, storage
    // of kJoins, and last the storage of the WHERE clause.
    for (auto _ : state)
        bench::bareRead(state, db, sql, {o.company, o.company, o.storages.value(0), o.storages.value(0), o.storages.value(0)});
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers are plugins and need the application object, so it comes before any
    // connection.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The folder is deleted at the end unless KOVIRA_BENCH_KEEP has a non-empty value, in which
    // case its path is printed below.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KOVIRA_BENCH_KEEP"));
    if (!dir.autoRemove())
        std::fprintf(stderr, "bench_stock_balances: the SQLite database stays in %s\n", qPrintable(dir.path()));
    // The cases look their connection settings up in this global, so it has to be filled before
    // runCases starts them.
    engines = bench::engines(dir);
    // The second list pairs each procedure with its bare counterpart by case name, so a case
    // renamed in the first list must be renamed there too.
    return bench::runCases(argc, argv, engines,
                           {{"balances", balances}, {"bare_balances", bareBalances}, {"movements", movements}, {"bare_movements", bareMovements}},
                           {{"balances", "bare_balances"}, {"movements", "bare_movements"}},
                           QStringLiteral("%1 products, %2 storages, %3 movements; one storage read").arg(kProducts).arg(kStorages).arg(kMovements),
                           &rowCounts);
}
