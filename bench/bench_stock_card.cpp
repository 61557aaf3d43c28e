// The stock card (Report_AnalytikoStorage) of one product with 50,000 movements in two
// storages under the kinds of a stock journal, over a whole year with a carried-forward
// part, beside the bare statement that reads the same movements with the same columns in
// the same order.
//   bench_stock_card                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_stock_card    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_MOVEMENTS=10000 bench_stock_card        fewer movements
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "stock/procedures/StockReports.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// All of these belong to a single product, so the number sets the length of its history and not
// the size of a catalogue. Anything but a positive number in the variable gives 50,000.
const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 50000;
const QString kCompanyName = QStringLiteral("bench_stock_card");
// Both days belong to the period. The fill dates movements 1 to 730 days after 2024-12-31; days
// 182 to 365 fall in the period, about a quarter of the movements, and days 1 to 181 make up the
// carried-forward part.
const QDate kFrom(2025, 7, 1), kTo(2025, 12, 31);
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, qint64> rowCounts;

// A zero stands for something not found, which is what id() and QList::value() return when there
// is no row or no such storage.
struct Ids {
    qint64 company = 0, user = 0, product = 0, journal = 0, storage1 = 0, storage2 = 0;
};
std::map<std::string, Ids> ids;

// An aggregate such as MIN over no rows yields NULL, which toLongLong turns into 0, so callers get
// 0 and not an error.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    bench::BenchCompany bc = bench::findCompany(db, kCompanyName);
    // Captures by reference and reads bc at the time of the call, so it serves both paths: after a
    // successful lookup, and inside the fill once the company, product and journal exist. Called
    // any earlier in the fill, it would leave product and journal at 0.
    auto find = [&] {
        o.company = bc.company;
        o.user = bc.user;
        o.storage1 = bc.storages.value(0);
        o.storage2 = bc.storages.value(1);
        o.product = id(db, QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), o.company}});
        o.journal = id(db, QStringLiteral("SELECT MIN(CalendarStorage_id) FROM CalendarsStorages WHERE CalendarStorage_company_id = :c"), {{QStringLiteral("c"), o.company}});
    };
    // The existing data is reused only when the product has exactly kMovements movements. A run
    // with another KOVIRA_BENCH_MOVEMENTS therefore goes on to a fill instead of timing a card of
    // the wrong length.
    if (bc.company > 0) {
        find();
        if (id(db, QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"), {{QStringLiteral("p"), o.product}}) == kMovements)
            return o;
    }
    std::fprintf(stderr, "bench_stock_card: filling %d movements on %s\n", kMovements, bench::engineName(db));
    // Company, product, kinds, journal and movements are committed together, so a fill that fails
    // halfway leaves nothing for the next run to pick up.
    db.transaction(Database::Mode::Write, [&] {
        bc = bench::createCompany(db, kCompanyName, 2);
        const Binds c{{QStringLiteral("c"), bc.company}};
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'SC1', 'Είδος καρτέλας')"), c);
        const bench::StockKinds kinds = bench::createStockKinds(db, bc.company);
        // RETURNING hands back the new journal's id in the same statement, ready for the detail
        // rows below.
        const qint64 j = id(db, QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Όλες', :c)"
                                               " RETURNING CalendarStorage_id"), c);
        // The journal lists both kinds, so incoming and outgoing movements alike reach the card. A
        // kind left out here would vanish from both the procedure's result and the bare query's.
        for (qint64 k : {kinds.in, kinds.out})
            db.exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                   " VALUES (:j, :k)"), {{QStringLiteral("j"), j}, {QStringLiteral("k"), k}});
        // Has to run before the movements are written, because they need o.product. It sees the
        // rows inserted above, uncommitted as they are, since it reads within the same
        // transaction.
        find();
        // Two years of movements, every third one outgoing, alternating storages.
        bench::fillStockMovements(db, bc, kinds, o.product, 1, kMovements,
                                  db.engine() == Engine::SQLite ? QStringLiteral("date('2024-12-31', '+' || (i % 730 + 1) || ' days')")
                                                                : QStringLiteral("DATE '2024-12-31' + (i % 730 + 1)"));
    });
    // As the server's own statistics would be by the time a card is asked for.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE StoragesTransactions"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void layer(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        // Both storages go in as one comma-separated text, where the bare statement binds two
        // separate ids. The dates are the starts of the first and the last day of the period.
        const ProcResult r = proc::Report_AnalytikoStorage(db, {.User_id = o.user, .CalendarStorage_id = o.journal, .Product_id = o.product,
                                                                .ShopStorage_id = QStringLiteral("%1,%2 ").arg(o.storage1).arg(o.storage2),
                                                                .Start_Date = kFrom.startOfDay(), .End_Date = kTo.startOfDay()});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // The key is written out by hand as case name, slash and engine, so it must follow the case
    // name "card" given to runCases in main.
    rowCounts["card/" + engine] = rows;
}

// The card's question by hand: the period's movements of the product in the two storages
// under the journal's kinds, with their storage, product, kind and document columns, in the
// same order, every value read; and the earlier movements summed per kind for the
// carried-forward row.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // COALESCE keeps a missing first or last name from turning the whole concatenation into NULL.
    // The TRIM around it in the query then removes the blank left over when one of the names is
    // empty.
    const QString party = db.dialect().concat({QStringLiteral("COALESCE(c.Customer_Lastname, '')"), QStringLiteral("' '"),
                                               QStringLiteral("COALESCE(c.Customer_Firstname, '')")});
    // Kind, storage and product are inner joins because a card line needs them, while the
    // descriptive tables and the document are optional. A movement with voucher id 0 or NULL joins
    // no document and shows an empty party. Sorting by date and then id fixes the order of
    // movements on the same day.
    const QString sql = QStringLiteral(
        "SELECT ss.storage_title, m.manufacturer_name, mt.ManufacturerType_Title, pc.productcategory_title, p.product_code, p.product_title,"
        " st.StorageTransaction_Date, st.StorageTransaction_id, t.transaction_code, st.StorageTransaction_ProductPrice, st.StorageTransaction_ProductDiscount,"
        " st.StorageTransaction_Transaction_ID, t.transaction_flag2, t.transaction_flag3, st.StorageTransaction_ProductQuantity,"
        " st.StorageTransaction_NetValue, st.StorageTransaction_Product_ID, st.StorageTransaction_ProductImportQuantity,"
        " st.StorageTransaction_ProductExportQuantity, st.StorageTransaction_ProductImportValue, st.StorageTransaction_ProductExportValue,"
        " CASE WHEN v.Voucher_id IS NULL THEN '' ELSE TRIM(%1) END, vc.vouchercode_shortcut, v.voucher_number, t.transaction_description,"
        " st.StorageTransaction_info"
        " FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " JOIN ShopsStorages ss ON ss.storage_ID = st.StorageTransaction_ShopStorage_ID"
        " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
        " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
        " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
        " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
        " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
        " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
        " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
        " WHERE st.StorageTransaction_Product_ID = ? AND st.StorageTransaction_ShopStorage_ID IN (?, ?)"
        " AND st.StorageTransaction_Transaction_ID IN (SELECT CalendarStorageDetail_transaction_id FROM CalendarsStoragesDetails"
        " WHERE CalendarStorageDetail_CalendarStorage_id = ?)"
        " AND st.StorageTransaction_Date >= ? AND st.StorageTransaction_Date < ?"
        " ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id").arg(party);
    // Takes the dates strictly before kFrom, where the main statement starts at kFrom itself, so
    // no movement is counted in both or missed between them. The result has at most two rows, as
    // the journal holds two kinds.
    const QString earlier = QStringLiteral(
        "SELECT st.StorageTransaction_Transaction_ID, SUM(st.StorageTransaction_ProductQuantity), SUM(st.StorageTransaction_NetValue)"
        " FROM StoragesTransactions st WHERE st.StorageTransaction_Product_ID = ? AND st.StorageTransaction_ShopStorage_ID IN (?, ?)"
        " AND st.StorageTransaction_Transaction_ID IN (SELECT CalendarStorageDetail_transaction_id FROM CalendarsStoragesDetails"
        " WHERE CalendarStorageDetail_CalendarStorage_id = ?)"
        " AND st.StorageTransaction_Date < ? GROUP BY st.StorageTransaction_Transaction_ID");
    // The end is bound as 2026-01-01 and compared with "less than", which includes all of 31
    // December even if a stored date carries a time.
    const QVariantList values{o.product, o.storage1, o.storage2, o.journal, kFrom, kTo.addDays(1)};
    const QVariantList before{o.product, o.storage1, o.storage2, o.journal, kFrom};
    for (auto _ : state) {
        // Both statements belong to one iteration, because the card delivers the carried-forward
        // sums and the period's lines in one call.
        bench::bareRead(state, db, earlier, before);
        bench::bareRead(state, db, sql, values);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // The result is kept in a variable so that the connections can be closed before main returns.
    const int rc = bench::runCases(argc, argv, engines, {{"card", layer}, {"bare", bare}}, {{"card", "bare"}},
                                   QStringLiteral("%1 movements of one product").arg(kMovements), &rowCounts);
    // Closed here while dir and app still exist. dir is destroyed on return and deletes the SQLite
    // file, which some platforms refuse while a connection holds it open.
    bench::closeConnections();
    return rc;
}
