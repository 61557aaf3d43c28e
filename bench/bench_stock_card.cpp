// The stock card (Report_AnalytikoStorage) of one product with 50,000 movements in two
// storages under the kinds of a stock journal, over a whole year with a carried-forward
// part, beside the bare indexed query that reads the same movements in the same order.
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

const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 50000;
const QString kCompanyName = QStringLiteral("bench_stock_card");
const QDate kFrom(2025, 7, 1), kTo(2025, 12, 31);
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
std::map<std::string, qint64> rowCounts;

struct Ids {
    qint64 company = 0, user = 0, product = 0, journal = 0, storage1 = 0, storage2 = 0;
};
std::map<std::string, Ids> ids;

qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
    auto find = [&] {
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        o.product = id(db, QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), o.company}});
        o.journal = id(db, QStringLiteral("SELECT MIN(CalendarStorage_id) FROM CalendarsStorages WHERE CalendarStorage_company_id = :c"), {{QStringLiteral("c"), o.company}});
        o.storage1 = id(db, QStringLiteral("SELECT MIN(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        o.storage2 = id(db, QStringLiteral("SELECT MAX(storage_ID) FROM ShopsStorages WHERE storage_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
    };
    if (o.company > 0) {
        find();
        if (id(db, QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"), {{QStringLiteral("p"), o.product}}) == kMovements)
            return o;
    }
    std::fprintf(stderr, "bench_stock_card: filling %d movements on %s\n", kMovements, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        o.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), o.company}};
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Κατάστημα') RETURNING shop_id"), c);
        for (const char *t : {"Αποθήκη 1", "Αποθήκη 2"})
            db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"),
                    {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop}, {QStringLiteral("t"), QString::fromUtf8(t)}});
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :see)"),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), shop}, {QStringLiteral("see"), QString::number(shop)}});
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'SC1', 'Είδος καρτέλας')"), c);
        const qint64 in = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag2)"
                                                " VALUES (:c, 3, 'ΑΓΟ', '+') RETURNING transaction_id"), c);
        const qint64 out = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag3)"
                                                 " VALUES (:c, 3, 'ΠΩΛ', '+') RETURNING transaction_id"), c);
        const qint64 j = id(db, QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Όλες', :c)"
                                               " RETURNING CalendarStorage_id"), c);
        for (qint64 k : {in, out})
            db.exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                   " VALUES (:j, :k)"), {{QStringLiteral("j"), j}, {QStringLiteral("k"), k}});
        find();
        // Two years of movements, every third one outgoing, alternating storages.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2024-12-31', '+' || (i % 730 + 1) || ' days')")
                                                           : QStringLiteral("DATE '2024-12-31' + (i % 730 + 1)");
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_ProductPrice, StorageTransaction_NetValue,"
                               " StorageTransaction_ShopStorage_ID) SELECT :c, %1, CASE WHEN i % 3 = 0 THEN CAST(:out AS INTEGER) ELSE CAST(:in AS INTEGER) END, :p,"
                               " 1 + i % 5, 2, 2 * (1 + i % 5), CASE WHEN i % 2 = 0 THEN CAST(:s1 AS INTEGER) ELSE CAST(:s2 AS INTEGER) END FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kMovements)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("out"), out}, {QStringLiteral("in"), in}, {QStringLiteral("p"), o.product},
                 {QStringLiteral("s1"), o.storage1}, {QStringLiteral("s2"), o.storage2}});
    });
    // As the server's own statistics would be by the time a card is asked for.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE StoragesTransactions"));
    return o;
}

// Closed at the end of main, while the application and its SQL drivers still exist.
std::map<std::string, std::unique_ptr<Database>> connections;

Database &connection(const std::string &engine)
{
    auto &db = connections[engine];
    if (!db) {
        db = Database::open(engines.at(engine));
        ids[engine] = populate(*db);
    }
    return *db;
}

void layer(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::Report_AnalytikoStorage(db, {.User_id = o.user, .CalendarStorage_id = o.journal, .Product_id = o.product,
                                                                .ShopStorage_id = QStringLiteral("%1,%2 ").arg(o.storage1).arg(o.storage2),
                                                                .Start_Date = kFrom.startOfDay(), .End_Date = kTo.startOfDay()});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts["layer/" + engine] = rows;
}

// The same movements, with their kind's flags, in the same order, through the same index.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    const QString sql = QStringLiteral(
        "SELECT st.StorageTransaction_id, st.StorageTransaction_Date, st.StorageTransaction_ProductQuantity, st.StorageTransaction_NetValue,"
        " t.transaction_flag2, t.transaction_flag3 FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        " WHERE st.StorageTransaction_Product_ID = ? AND st.StorageTransaction_ShopStorage_ID IN (?, ?) AND st.StorageTransaction_Date < ?"
        " ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id");
    const QVariantList values{o.product, o.storage1, o.storage2, kTo.addDays(1)};
    for (auto _ : state)
        bench::bareQuery(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        const std::string engine = name;
        benchmark::RegisterBenchmark(("card/" + engine).c_str(), [engine](benchmark::State &st) { layer(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare/" + engine).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d movements of one product\n%-9s %6s %10s %10s %6s\n", kMovements, "engine", "rows", "card ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines) {
        const double l = timings["card/" + name], b = timings["bare/" + name];
        if (b > 0)
            std::printf("%-9s %6lld %10.2f %10.2f %6.2f\n", name.c_str(), rowCounts["layer/" + name], l / 1e6, b / 1e6, l / b);
    }
    std::fflush(stdout);
    connections.clear();
    benchmark::Shutdown();
    return 0;
}
