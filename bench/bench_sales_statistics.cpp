// The sales statistics for a year over 1,000,000 stock movements (Report_Statistika_Storage,
// every line signed) and layout 0 of the statements with the per-storage columns of 20
// storages, each beside the bare query that reads the same rows (the statistics; also kept
// as a result set, as any report keeps them) or groups them the same way and reads the same
// stock (the statements). Target: within 1.5× of bare.
//   bench_sales_statistics                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_sales_statistics    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_KEEP=1 bench_sales_statistics                 keeps the SQLite file
//   KOVIRA_BENCH_MOVEMENTS=100000 bench_sales_statistics       fewer movements
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "stock/model/StorageColumns.h"
#include "stock/procedures/SalesStatistics.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Read once at start-up; an unset, non-numeric, zero or negative value gives 1,000,000. It is also
// the row count that populate requires before it reuses a filled database.
const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 1000000;
// With 1,000,000 movements each product gets 200. The movement insert uses this number as its
// modulus, so it must equal the number of products inserted.
const int kProducts = 5000;
// The name under which a later run finds the data again; changing it causes a new fill.
const QString kCompanyName = QStringLiteral("bench_sales_statistics");
// Set by main before the cases run. It hides the function of the same name, which is why main
// calls that one as bench::engines.
std::map<std::string, ConnectionSettings> engines;
// Rows of the last pass per case and engine, under the key built by bench::key. main passes its
// address to runCases, so what the cases store here is visible there after they have run.
std::map<std::string, qint64> rowCounts;

// The keys of one engine's data. kind is set by the fill alone and stays 0 when the data is
// reused, since the cases select their movements through the journal.
struct Ids {
    bench::BenchCompany co;
    qint64 journal = 0, kind = 0;
};
std::map<std::string, Ids> ids;
// First value of the first row as a number, with NULL read as 0; the default for binds serves
// statements without parameters.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

// Returns the keys of data that is already there, or fills a company with its journal, products,
// movements and stock. The cases are comparable because they all read this one set of rows.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    o.co = bench::findCompany(db, kCompanyName);
    // Looks the journal up again on the reuse path. The fill makes one journal for the company, so
    // MIN returns that one.
    const auto journalOf = [&] {
        o.journal = id(db, QStringLiteral("SELECT MIN(CalendarStorage_id) FROM CalendarsStorages WHERE CalendarStorage_company_id = :c"),
                       {{QStringLiteral("c"), o.co.company}});
    };
    // Both tests are needed: the company alone does not show that enough movements are stored, for
    // instance after a run with a smaller KOVIRA_BENCH_MOVEMENTS.
    if (o.co.company > 0 && bench::holdsRows(db, QStringLiteral("StoragesTransactions"), kMovements)) {
        journalOf();
        return o;
    }
    // The fill can take long, so it is announced, on stderr to keep it apart from what goes to
    // stdout.
    std::fprintf(stderr, "bench_sales_statistics: filling %d movements on %s\n", kMovements, bench::engineName(db));
    // One transaction for the whole fill: an interrupted run leaves no half-filled company behind,
    // and the inserts share a single commit.
    db.transaction(Database::Mode::Write, [&] {
        // The 20 storages must match the i % 20 of the movement insert, which spreads the rows
        // over storage ids counted from the first one.
        o.co = bench::createCompany(db, kCompanyName, 20);
        const Binds c{{QStringLiteral("c"), o.co.company}};
        // Flags 3 and 5 are both '+', and all movements are given this kind.
        o.kind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                       " transaction_flag3, transaction_flag5) VALUES (:c, 3, 'ΤΙΜ', 'Τιμολόγιο', '+', '+') RETURNING transaction_id"),
                    c);
        o.journal = id(db, QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Πωλήσεις', :c)"
                                          " RETURNING CalendarStorage_id"),
                       c);
        // Links the kind to the journal. The bare queries select movements through this table, so
        // without the row they would return nothing.
        db.exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                               " VALUES (:j, :k)"),
                {{QStringLiteral("j"), o.journal}, {QStringLiteral("k"), o.kind}});
        // A single customer for all movements. Type 1 matters: statementBare joins the customers
        // with an inner join and keeps that type alone.
        const qint64 customer = id(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                      " VALUES (:c, 1, 'Λ1', 'Πελάτης') RETURNING Customer_id"),
                                   c);
        // The same three prices on all products: 10 retail, 4 last purchase, 5 in
        // product_ProodeftikhImport. statementBare multiplies quantities by the first and the last
        // of them.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLianikhs, product_priceLastBuy,"
                               " product_ProodeftikhImport) SELECT :c, 'S' || %1, 'Είδος ' || %1, 10, 4, 5 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kProducts)),
                c);
        // The movements compute their product as this id plus i % 5000, so the ids of the products
        // just inserted have to follow one another without gaps.
        const qint64 first = id(db, QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c);
        // i % 365 covers 2025-01-01 to 2025-12-31, the whole of a year with 365 days, so all
        // movements fall inside the period that the statistics ask for. The two engines need
        // different date arithmetic.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                                                           : QStringLiteral("DATE '2025-01-01' + (i % 365)");
        // For i = 7: date 2025-01-08, eighth product, quantity 3, net 30, final 37.2, eighth
        // storage. As 5,000 is a multiple of both 20 and 5, a product keeps the same storage and
        // quantity in all its movements. The second arg() scans the text again with the date
        // already in it; the space in "% 365" keeps that from being taken as a place marker.
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_NetValue, StorageTransaction_FinalPrice,"
                               " StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID)"
                               " SELECT :c, %1, :k, :p0 + i % %3, 1 + i % 5, 10 * (1 + i % 5), 12.4 * (1 + i % 5), :s0 + i % 20, :cu FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements))
                    .arg(kProducts),
                {{QStringLiteral("c"), o.co.company}, {QStringLiteral("k"), o.kind}, {QStringLiteral("p0"), first},
                 {QStringLiteral("s0"), o.co.storages.value(0)}, {QStringLiteral("cu"), customer}});
        // Pairs all products with all storages: 5,000 × 20 = 100,000 stock rows of quantity 3.
        // This is the table the stock query in statementBare reads. The company is bound under
        // three names, one for each place it is used.
        db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                               " prodStorage_FreeQuantity) SELECT :c, p.product_id, s.storage_ID, 3, 3 FROM Products p, ShopsStorages s"
                               " WHERE p.product_company_id = :c2 AND s.storage_Company_ID = :c3"),
                {{QStringLiteral("c"), o.co.company}, {QStringLiteral("c2"), o.co.company}, {QStringLiteral("c3"), o.co.company}});
    });
    // Refreshes the planner's statistics after the fill; without them the many joins below could
    // be planned for empty tables, and the ratio would say little.
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

// The cases call this before they read ids[engine]; indexing first would insert an entry full of
// zeros.
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void statistics(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        // The report runs in full on each pass, and the row count is read from its first result
        // set. Type and filters not named here keep their defaults.
        rows = proc::Report_Statistika_Storage(db, {.User_id = o.co.user, .CalendarStorage_id = o.journal, .Start_Date = QDate(2025, 1, 1).startOfDay(),
                                                    .End_Date = QDate(2025, 12, 31).startOfDay()})
                   .resultSet(0)
                   .rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // Stored after the loop, so the map access is not timed; the value is that of the last pass.
    rowCounts[bench::key("statistics", engine)] = rows;
}

// The statistics' question by hand: the year's movements of the journal's kinds in the
// company's storages with the same columns and joins (document, related document, line,
// party, salesman, storage, lot, category, manufacturer, type) in the same order.
QString statisticsSql()
{
    // Builds the 20 price columns with two-digit numbers, p.product_price01 to p.product_price20,
    // so the list is not written out by hand.
    QStringList prices;
    for (int i = 1; i <= 20; ++i)
        prices << QStringLiteral("p.product_price%1").arg(i, 2, 10, QLatin1Char('0'));
    // The seven placeholders are, in order: the customer's company, the movement's company, the
    // product's company, the journal, the storages' company, and the first and last limit of the
    // date. The optional tables are LEFT JOINs, so movements without a document, as all those of
    // the fill are, stay in the result. Their VAT then comes from the COALESCE as final minus net,
    // e.g. 37.2 - 30 = 7.2. The quoted names keep their upper and lower case on PostgreSQL.
    return QStringLiteral(
        "SELECT st.StorageTransaction_id AS \"StorageTransaction_id\", st.StorageTransaction_Date AS \"StorageTransaction_Date\","
        " st.StorageTransaction_WeekDay AS \"StorageTransaction_WeekDay\", v.voucher_time AS \"voucher_time\","
        " st.StorageTransaction_Product_ID AS \"StorageTransaction_Product_ID\", p.product_id AS \"Product_ID\","
        " p.product_code AS \"product_code\", p.product_title AS \"product_title\","
        " st.StorageTransaction_ProductDescription AS \"StorageTransaction_ProductDescription\","
        " pc.productcategory_title AS \"ProductCategory_Title\", m.manufacturer_name AS \"Manufacturer_name\","
        " mt.ManufacturerType_Title AS \"ManufacturerType_Title\", p.product_position AS \"product_position\","
        " p.Product_SupplierBarCode AS \"Product_SupplierBarCode\", p.Product_SupplierBarCode1 AS \"Product_SupplierBarCode1\","
        " p.Product_SupplierBarCode2 AS \"Product_SupplierBarCode2\", p.Product_SupplierBarCode3 AS \"Product_SupplierBarCode3\","
        " p.Product_SupplierBarCode4 AS \"Product_SupplierBarCode4\","
        " st.StorageTransaction_Voucher_ID AS voucher, vc.vouchercode_shortcut AS shortcut, v.voucher_number AS number,"
        " v.Voucher_sxetiko_id AS related, vcs.vouchercode_shortcut AS related_shortcut, vs.voucher_number AS related_number,"
        " st.StorageTransaction_info AS info, t.transaction_description AS kind_text, t.transaction_code AS \"transaction_code\","
        " st.StorageTransaction_ProductPrice AS \"StorageTransaction_ProductPrice\","
        " st.StorageTransaction_ProductDiscount AS \"StorageTransaction_ProductDiscount\","
        " st.StorageTransaction_ProductQuantity AS qty, st.StorageTransaction_NetValue AS net, st.StorageTransaction_FinalPrice AS fin,"
        " COALESCE(vd.voucherdetail_VatValue, st.StorageTransaction_FinalPrice - st.StorageTransaction_NetValue) AS vat,"
        " t.transaction_flag2 AS f2, t.transaction_flag3 AS f3, t.transaction_flag4 AS f4, t.transaction_flag5 AS f5,"
        " t.transaction_flag13 AS f13, p.product_priceLastBuy AS last_buy, p.product_ProodeftikhImport AS avg_buy,"
        " p.product_TotalQuantity AS \"Remaining\", p.product_Bonus4Salesman AS bonus,"
        " c.Customer_id AS \"customer_id\", c.Customer_Code AS \"customer_code\", v.voucher_customer_name AS \"Voucher_Customer_name\","
        " c.Customer_Lastname AS \"Customer_LastName\", c.Customer_Firstname AS \"Customer_FirstName\","
        " TRIM(COALESCE(c.Customer_Address, '') || ' ' || COALESCE(c.Customer_AddressNumber, '')) AS \"customer_address\","
        " c.Customer_Phone1 AS \"customer_phone1\", c.Customer_CellPhone AS \"customer_cellphone\", c.Customer_City AS \"customer_city\","
        " c.Customer_District AS \"customer_district\", c.Customer_Sex AS \"Customer_Sex\", c.Customer_DateOFEntry AS \"Customer_DateOFEntry\","
        " c.Customer_email AS \"customer_email\", c.Customer_smsDisable AS \"customer_smsDisable\","
        " c.Customer_EmailDisable AS \"Customer_EmailDisable\", c.Customer_ExistsInArchive AS \"Customer_ExistsInArchive\","
        " c.Customer_balance AS \"customer_Balance\", c.Customer_sumTziros AS \"customer_sumTziros\","
        " c.Customer_xrewsh_dateoflast AS \"customer_xrewsh_dateoflast\","
        " c.Customer_VoucherDefaultPrices AS \"customer_VoucherDefaultPrices\", sm.salesman_name AS \"salesman_name\","
        " v.voucher_vatstate_id AS \"voucher_vatstate_id\", v.voucher_info AS \"Voucher_info\","
        " vd.voucherdetail_comments AS \"VoucherDetail_comments\", ss.storage_title AS \"Storage_Title\","
        " pl.ProductLot_Code AS \"ProductLot_Code\", %1, p.product_priceXodrikhs AS \"product_priceXodrikhs\","
        " p.product_priceLianikhs AS \"product_priceLianikhs\", p.product_priceLastBuy AS \"Product_PriceLastBuy\","
        " p.product_ProodeftikhImport AS \"product_ProodeftikhImport\""
        " FROM StoragesTransactions st"
        " JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
        " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
        " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
        " LEFT JOIN Vouchers vs ON vs.Voucher_id = v.Voucher_sxetiko_id AND v.Voucher_sxetiko_id > 0"
        " LEFT JOIN VouchersCodes vcs ON vcs.vouchercode_id = vs.voucher_vouchercode_id"
        " LEFT JOIN VouchersDetails vd ON vd.VoucherDetail_id = st.StorageTransaction_VoucherDetail_ID"
        " LEFT JOIN Customers c ON c.Customer_id = st.StorageTransaction_Customer_ID AND c.Customer_Company_ID = ?"
        " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
        " LEFT JOIN ShopsStorages ss ON ss.storage_id = st.StorageTransaction_ShopStorage_ID"
        " LEFT JOIN productsLots pl ON pl.ProductLot_id = st.StorageTransaction_ProductLot_id"
        " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
        " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
        " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
        " WHERE st.StorageTransaction_Company_id = ? AND p.product_company_id = ?"
        " AND st.StorageTransaction_Transaction_ID IN (SELECT CalendarStorageDetail_transaction_id FROM CalendarsStoragesDetails"
        " WHERE CalendarStorageDetail_CalendarStorage_id = ?)"
        " AND st.StorageTransaction_ShopStorage_ID IN (SELECT storage_ID FROM ShopsStorages WHERE storage_Company_ID = ?)"
        " AND st.StorageTransaction_Date >= ? AND st.StorageTransaction_Date < ?"
        " ORDER BY p.product_id, st.StorageTransaction_Date, st.StorageTransaction_id").arg(prices.join(QStringLiteral(", ")));
}

// Bound by position, so the order must follow the placeholders of statisticsSql. The date range is
// half-open: from 2025-01-01 up to but not including 2026-01-01, which covers the last day of the
// year whatever its time of day.
QVariantList statisticsValues(const Ids &o) { return {o.co.company, o.co.company, o.co.company, o.journal, o.co.company, QDate(2025, 1, 1), QDate(2026, 1, 1)}; }

// Every value read once and dropped.
void statisticsBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    // The text is put together once before the loop, so building it is not timed.
    const QString sql = statisticsSql();
    for (auto _ : state)
        bench::bareRead(state, db, sql, statisticsValues(ids[engine]));
}

// Every row kept as the layer hands any result to its caller (a ResultSet), as the report
// must keep its rows for the grid: the engine's cost of the same answer, held.
void statisticsBareKept(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const QString sql = statisticsSql();
    const QVariantList values = statisticsValues(ids[engine]);
    for (auto _ : state) {
        // A new query on each pass, so no pass starts with the rows or the state of the one
        // before.
        QSqlQuery q(db.connection());
        // Forward-only tells the driver that rows are read once in order, so it need not cache
        // them for moving back. It has to be set before the query is executed.
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble); // as the layer reads NUMERIC
        // When execution fails the case ends here, before anything is read from q.
        if (!bench::bareExec(state, q, sql, values))
            return;
        // The copy into the ResultSet is inside the timed loop; this is what the case adds to
        // statisticsBare, where the values are dropped.
        const ResultSet rs = ResultSet::fromQuery(q);
        benchmark::DoNotOptimize(rs.rowCount());
    }
}

// Times the report and the storage columns added to it as one piece of work, which statementBare
// matches with its two queries.
void statement(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // Prepared before the loop, because choosing the storages is not part of the measured work.
    // All 20 carry the same title and differ by their id.
    QList<stock::StorageColumn> storages;
    for (qint64 s : o.co.storages)
        storages << stock::StorageColumn{s, QStringLiteral("Αποθήκη")};
    qint64 rows = 0;
    for (auto _ : state) {
        // rs is a copy of its own and not const, because the next call changes it in place.
        ResultSet rs = proc::Report_Statistics_StorageFinancial(db, {.User_id = o.co.user, .CalendarStorage_id = o.journal, .Type = 0}).resultSet(0);
        // Given the report's rows and the list of storages, it extends rs itself; the row count is
        // therefore taken after it.
        stock::addStorageColumns(db, o.co.company, storages, rs);
        rows = rs.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // Stored under "statement0", the name main registers the case with; the two have to stay the
    // same.
    rowCounts[bench::key("statement0", engine)] = rows;
}

// The bare grouping with the statement's filters (company, journal, the company's storages,
// customers of the company): per product, storage, salesman, document name and price list,
// the five sums; then the question of the per-storage columns, the stock of the company's
// storages for those products. Every value read.
void statementBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // There is no date condition, so the grouping reads the journal's movements of all dates. Five
    // placeholders: movement's company, product's company, journal, storages' company, customer's
    // company. With 1,000,000 movements there are 5,000 groups of 200, as a product has one
    // storage and there are no documents or salesmen. For the eighth product the sums are 200 × 3
    // = 600 pieces, 6,000 at retail price, 6,000 net, 7,440 final and 3,000 at the price of 5.
    const QString sql = QStringLiteral(
        "SELECT st.StorageTransaction_Product_ID, st.StorageTransaction_ShopStorage_ID, COALESCE(v.voucher_salesman_id, 0),"
        " v.voucher_customer_name, c.Customer_VoucherDefaultPrices,"
        " SUM(st.StorageTransaction_ProductQuantity * p.product_priceLianikhs), SUM(st.StorageTransaction_NetValue), SUM(st.StorageTransaction_FinalPrice),"
        " SUM(st.StorageTransaction_ProductQuantity), SUM(st.StorageTransaction_ProductQuantity * p.product_ProodeftikhImport)"
        " FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID JOIN Customers c ON c.Customer_id = st.StorageTransaction_Customer_ID"
        " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
        " WHERE st.StorageTransaction_Company_id = ? AND p.product_company_id = ?"
        " AND st.StorageTransaction_Transaction_ID IN (SELECT CalendarStorageDetail_transaction_id FROM CalendarsStoragesDetails"
        " WHERE CalendarStorageDetail_CalendarStorage_id = ?)"
        " AND st.StorageTransaction_ShopStorage_ID IN (SELECT storage_ID FROM ShopsStorages WHERE storage_Company_ID = ?)"
        " AND c.Customer_CustomerType = 1 AND c.Customer_Company_ID = ?"
        " GROUP BY st.StorageTransaction_Product_ID, st.StorageTransaction_ShopStorage_ID, COALESCE(v.voucher_salesman_id, 0),"
        " v.voucher_customer_name, c.Customer_VoucherDefaultPrices");
    // Reads one row per product and storage, 100,000 on the filled data. The subquery with
    // DISTINCT limits it to products that have movements in the company, the ones that can appear
    // in the statement. Both placeholders take the company.
    const QString stock = QStringLiteral(
        "SELECT ps.prodStorage_product_id, ps.prodStorage_storage_id, ps.prodStorage_FreeQuantity, ps.prodStorage_totalquantity,"
        " ps.prodstorage_blockedquantity, ps.prodstorage_waiting FROM ProductsStorages ps"
        " WHERE ps.prodStorage_storage_id IN (SELECT storage_ID FROM ShopsStorages WHERE storage_Company_ID = ?)"
        " AND ps.prodStorage_product_id IN (SELECT DISTINCT StorageTransaction_Product_ID FROM StoragesTransactions"
        " WHERE StorageTransaction_Company_id = ?)");
    // Both queries run in the same pass, so the time of a pass is their sum and can be set against
    // the statement with its storage columns.
    for (auto _ : state) {
        bench::bareRead(state, db, sql, {o.co.company, o.co.company, o.journal, o.co.company, o.co.company});
        bench::bareRead(state, db, stock, {o.co.company, o.co.company});
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Holds the SQLite file and has to live until runCases has returned, since the folder is
    // removed with this object unless it is kept below.
    QTemporaryDir dir;
    // Kept, the SQLite file can be asked for its query plans afterwards.
    if (qEnvironmentVariableIsSet("KOVIRA_BENCH_KEEP")) {
        // Turns off the removal of the folder when dir goes out of scope. Its name is generated,
        // so the next line prints where it is.
        dir.setAutoRemove(false);
        std::fprintf(stderr, "bench_sales_statistics: the SQLite file stays in %s\n", qPrintable(dir.path()));
    }
    // Filled before runCases, since connection() takes the settings from this map when a case
    // first asks for its engine.
    engines = bench::engines(dir);
    // The second list names the pairs to compare. The statistics are set against both bare forms:
    // rows read and dropped, and rows kept. The names must be those registered in the first list.
    // The result of runCases becomes the exit code.
    return bench::runCases(argc, argv, engines,
                           {{"statistics", statistics},
                            {"statistics_bare", statisticsBare},
                            {"statistics_bare_kept", statisticsBareKept},
                            {"statement0", statement},
                            {"statement0_bare", statementBare}},
                           {{"statistics", "statistics_bare"}, {"statistics", "statistics_bare_kept"}, {"statement0", "statement0_bare"}},
                           QStringLiteral("Sales statistics beside the bare queries (target: within 1.5×)"), &rowCounts);
}
