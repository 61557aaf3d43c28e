// The sales statistics for a year over 1,000,000 stock movements (Report_Statistika_Storage,
// every line signed) and layout 0 of the statements with the per-storage columns of 20
// storages, each beside the bare query that reads the same rows (the statistics) or groups
// them the same way (the statements). Target: within 1.5× of bare.
//   bench_sales_statistics                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_sales_statistics    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_MOVEMENTS=100000 bench_sales_statistics       fewer movements
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "stock/model/StorageColumns.h"
#include "stock/procedures/SalesStatistics.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <map>

using namespace kovira;

namespace {

const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 1000000;
const int kProducts = 5000;
const QString kCompanyName = QStringLiteral("bench_sales_statistics");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, qint64> rowCounts;

struct Ids {
    bench::BenchCompany co;
    qint64 journal = 0, kind = 0;
};
std::map<std::string, Ids> ids;
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    o.co = bench::findCompany(db, kCompanyName);
    const auto journalOf = [&] {
        o.journal = id(db, QStringLiteral("SELECT MIN(CalendarStorage_id) FROM CalendarsStorages WHERE CalendarStorage_company_id = :c"),
                       {{QStringLiteral("c"), o.co.company}});
    };
    if (o.co.company > 0 && bench::holdsRows(db, QStringLiteral("StoragesTransactions"), kMovements)) {
        journalOf();
        return o;
    }
    std::fprintf(stderr, "bench_sales_statistics: filling %d movements on %s\n", kMovements, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        o.co = bench::createCompany(db, kCompanyName, 20);
        const Binds c{{QStringLiteral("c"), o.co.company}};
        o.kind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                       " transaction_flag3, transaction_flag5) VALUES (:c, 3, 'ΤΙΜ', 'Τιμολόγιο', '+', '+') RETURNING transaction_id"),
                    c);
        o.journal = id(db, QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Πωλήσεις', :c)"
                                          " RETURNING CalendarStorage_id"),
                       c);
        db.exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                               " VALUES (:j, :k)"),
                {{QStringLiteral("j"), o.journal}, {QStringLiteral("k"), o.kind}});
        const qint64 customer = id(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                      " VALUES (:c, 1, 'Λ1', 'Πελάτης') RETURNING Customer_id"),
                                   c);
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLianikhs, product_priceLastBuy,"
                               " product_ProodeftikhImport) SELECT :c, 'S' || %1, 'Είδος ' || %1, 10, 4, 5 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kProducts)),
                c);
        const qint64 first = id(db, QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c);
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                                                           : QStringLiteral("DATE '2025-01-01' + (i % 365)");
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_NetValue, StorageTransaction_FinalPrice,"
                               " StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID)"
                               " SELECT :c, %1, :k, :p0 + i % %3, 1 + i % 5, 10 * (1 + i % 5), 12.4 * (1 + i % 5), :s0 + i % 20, :cu FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements))
                    .arg(kProducts),
                {{QStringLiteral("c"), o.co.company}, {QStringLiteral("k"), o.kind}, {QStringLiteral("p0"), first},
                 {QStringLiteral("s0"), o.co.storages.value(0)}, {QStringLiteral("cu"), customer}});
        db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                               " prodStorage_FreeQuantity) SELECT :c, p.product_id, s.storage_ID, 3, 3 FROM Products p, ShopsStorages s"
                               " WHERE p.product_company_id = :c2 AND s.storage_Company_ID = :c3"),
                {{QStringLiteral("c"), o.co.company}, {QStringLiteral("c2"), o.co.company}, {QStringLiteral("c3"), o.co.company}});
    });
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void statistics(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        rows = proc::Report_Statistika_Storage(db, {.User_id = o.co.user, .CalendarStorage_id = o.journal, .Start_Date = QDate(2025, 1, 1).startOfDay(),
                                                    .End_Date = QDate(2025, 12, 31).startOfDay()})
                   .resultSet(0)
                   .rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("statistics", engine)] = rows;
}

// The same lines with their kind and product, every value read.
void statisticsBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    const QString sql = QStringLiteral(
        "SELECT st.StorageTransaction_id, st.StorageTransaction_Date, st.StorageTransaction_ProductQuantity, st.StorageTransaction_NetValue,"
        " st.StorageTransaction_FinalPrice, t.transaction_flag2, t.transaction_flag3, t.transaction_flag5, p.product_code, p.product_title,"
        " p.product_priceLastBuy, c.Customer_Code FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID LEFT JOIN Customers c ON c.Customer_id = st.StorageTransaction_Customer_ID"
        " WHERE st.StorageTransaction_Company_id = ? AND st.StorageTransaction_Date >= ? AND st.StorageTransaction_Date < ? ORDER BY p.product_id");
    for (auto _ : state)
        bench::bareQuery(state, db, sql, {o.co.company, QDate(2025, 1, 1), QDate(2026, 1, 1)});
}

void statement(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    QList<stock::StorageColumn> storages;
    for (qint64 s : o.co.storages)
        storages << stock::StorageColumn{s, QStringLiteral("Αποθήκη")};
    qint64 rows = 0;
    for (auto _ : state) {
        ResultSet rs = proc::Report_Statistics_StorageFinancial(db, {.User_id = o.co.user, .CalendarStorage_id = o.journal, .Type = 0}).resultSet(0);
        stock::addStorageColumns(db, o.co.company, storages, rs);
        rows = rs.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("statement0", engine)] = rows;
}

// The bare grouping: per product, storage and salesman, the four sums.
void statementBare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    const QString sql = QStringLiteral(
        "SELECT st.StorageTransaction_Product_ID, st.StorageTransaction_ShopStorage_ID, COALESCE(v.voucher_salesman_id, 0),"
        " SUM(st.StorageTransaction_ProductQuantity * p.product_priceLianikhs), SUM(st.StorageTransaction_NetValue), SUM(st.StorageTransaction_FinalPrice),"
        " SUM(st.StorageTransaction_ProductQuantity), SUM(st.StorageTransaction_ProductQuantity * p.product_ProodeftikhImport)"
        " FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID JOIN Customers c ON c.Customer_id = st.StorageTransaction_Customer_ID"
        " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
        " WHERE st.StorageTransaction_Company_id = ? AND c.Customer_CustomerType = 1"
        " GROUP BY st.StorageTransaction_Product_ID, st.StorageTransaction_ShopStorage_ID, COALESCE(v.voucher_salesman_id, 0)");
    for (auto _ : state)
        bench::bareQuery(state, db, sql, {o.co.company});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    return bench::runCases(argc, argv, engines,
                           {{"statistics", statistics}, {"statistics_bare", statisticsBare}, {"statement0", statement}, {"statement0_bare", statementBare}},
                           {{"statistics", "statistics_bare"}, {"statement0", "statement0_bare"}},
                           QStringLiteral("Sales statistics beside the bare queries (target: within 1.5×)"), &rowCounts);
}
