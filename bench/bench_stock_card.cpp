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
    bench::BenchCompany bc = bench::findCompany(db, kCompanyName);
    auto find = [&] {
        o.company = bc.company;
        o.user = bc.user;
        o.storage1 = bc.storages.value(0);
        o.storage2 = bc.storages.value(1);
        o.product = id(db, QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), o.company}});
        o.journal = id(db, QStringLiteral("SELECT MIN(CalendarStorage_id) FROM CalendarsStorages WHERE CalendarStorage_company_id = :c"), {{QStringLiteral("c"), o.company}});
    };
    if (bc.company > 0) {
        find();
        if (id(db, QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"), {{QStringLiteral("p"), o.product}}) == kMovements)
            return o;
    }
    std::fprintf(stderr, "bench_stock_card: filling %d movements on %s\n", kMovements, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        bc = bench::createCompany(db, kCompanyName, 2);
        const Binds c{{QStringLiteral("c"), bc.company}};
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'SC1', 'Είδος καρτέλας')"), c);
        const bench::StockKinds kinds = bench::createStockKinds(db, bc.company);
        const qint64 j = id(db, QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Όλες', :c)"
                                               " RETURNING CalendarStorage_id"), c);
        for (qint64 k : {kinds.in, kinds.out})
            db.exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                   " VALUES (:j, :k)"), {{QStringLiteral("j"), j}, {QStringLiteral("k"), k}});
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
        const ProcResult r = proc::Report_AnalytikoStorage(db, {.User_id = o.user, .CalendarStorage_id = o.journal, .Product_id = o.product,
                                                                .ShopStorage_id = QStringLiteral("%1,%2 ").arg(o.storage1).arg(o.storage2),
                                                                .Start_Date = kFrom.startOfDay(), .End_Date = kTo.startOfDay()});
        rows = r.resultSet(0).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts["card/" + engine] = rows;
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
    const int rc = bench::runCases(argc, argv, engines, {{"card", layer}, {"bare", bare}}, {{"card", "bare"}},
                                   QStringLiteral("%1 movements of one product").arg(kMovements), &rowCounts);
    bench::closeConnections();
    return rc;
}
