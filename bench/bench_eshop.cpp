// The web shop's three loads, each beside the bare engine:
//   archive   the connector's archive of 1,000,000 rows: 50,000 rows scrolled through in windows
//             of 200 by the server-mode model (keyset after the first window), beside bare
//             keyset and OFFSET windows and the bare query of the same rows (goal: the model
//             within 1.5× of the bare query);
//   orders    the order list over 100,000 orders, each with 2 kB of XML, through its
//             procedure (no XML read) beside the bare select of the same columns;
//   products  the product synchronisation of 100,000 products (one shop transaction,
//             upserts by link) beside a bare batch insert of the same rows (goal: within 2×).
//   bench_eshop                                  SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_eshop also PostgreSQL (kovira_bench_eshop and its _shop)
#include "bench/BenchSupport.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Schema.h"
#include "eshop/model/EshopSync.h"
#include "eshop/procedures/ShopTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Changing a row count makes the holdsRows() checks in fill() decide afresh. kWindow sets the size
// of the bare windows and, with kWindows, the rows scrolled; archiveModel() does not pass it to
// the model.
constexpr qint64 kArchiveRows = 1000000;
constexpr qint64 kOrders = 100000;
constexpr qint64 kProducts = 100000;
constexpr int kWindow = 200;

// Filled by the reporter during the run and read by main() afterwards, under the keys that
// bench::key() builds from case and engine.
std::map<std::string, double> timings;

// Owns the two connections of one engine, the main database and the shop's, with the company that
// the fill made. Benchmarks borrow them by reference.
struct Engine2 {
    std::unique_ptr<Database> main, shop;
    bench::BenchCompany company;
};
// Kept across benchmarks so that each engine is opened and filled once. References into a std::map
// stay valid when other entries are added, which engine() relies on.
std::map<std::string, Engine2> open;

// The count is narrowed to int, so the row constants must stay within its range.
QString series(const Database &db, qint64 rows) { return bench::numberSeries(db, int(rows)); }

// Brings both databases to the expected contents and sets `co`. Each large table is written only
// when holdsRows() does not find its rows, so a kept PostgreSQL database skips the slow part.
void fill(Database &main, Database &shop, bench::BenchCompany &co)
{
    QElapsedTimer t;
    t.start();
    co = bench::findCompany(main, QStringLiteral("Eshop bench"));
    if (co.company <= 0) {
        main.transaction(Database::Mode::Write, [&] { co = bench::createCompany(main, QStringLiteral("Eshop bench"), 1); });
    }
    // Emptied first, so that what remains of an earlier fill does not add to the new rows.
    if (!bench::holdsRows(main, QStringLiteral("Quillmart_Import_Actions_Archives"), int(kArchiveRows))) {
        main.exec(QStringLiteral("DELETE FROM Quillmart_Import_Actions_Archives"));
        // ID is left for the database to number. The ERP id is i % 5000, so each of the 5,000
        // values occurs in 200 of the million rows.
        main.exec(QStringLiteral("INSERT INTO Quillmart_Import_Actions_Archives (actionID, actionType, action_erpID, action_erpCode, action_eshopID,"
                                 " actionData, actionResult, actionHasErrors) SELECT i, 'product', i % 5000, 'P' || i, i, 'price', 'OK', 0 FROM (")
                  + series(main, kArchiveRows) + QStringLiteral(") n"));
    }
    if (!bench::holdsRows(main, QStringLiteral("Products"), int(kProducts))) {
        main.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLianikhs, product_eshopisActive)"
                                 " SELECT :c, 'E' || i, 'Είδος e-shop ' || i, 10 + i % 90, 1 FROM (")
                      + series(main, kProducts) + QStringLiteral(") n"),
                  {{QStringLiteral("c"), co.company}});
    }
    // Written anew on each opening, because this row links the shop to the company by an id that
    // may differ from the one stored before.
    shop.exec(QStringLiteral("DELETE FROM ECOM_Settings"));
    shop.exec(QStringLiteral("INSERT INTO ECOM_Settings (setID, set_Company_linkID) VALUES (1, :c)"), {{QStringLiteral("c"), co.company}});
    if (!bench::holdsRows(shop, QStringLiteral("ECOM_Orders"), int(kOrders))) {
        shop.exec(QStringLiteral("DELETE FROM ECOM_Orders"));
        // 36 lines of 52 characters are 1,872; with the 35 characters around them an order carries
        // 1,907, the roughly 2 kB that the order list should not have to read.
        const QString xml = QStringLiteral("<Order><Customer code=\"C\"/>") + QStringLiteral("<Line code=\"E1\" quantity=\"1\" price=\"9.99\" vat=\"24\"/>").repeated(36)
                            + QStringLiteral("</Order>");
        // The XML is bound once and repeated by the SELECT, so it is not sent per row. Amounts are
        // i * 7, which the bare order query multiplies by 0.01: order 3 holds 21 and shows 0.21.
        shop.exec(QStringLiteral("INSERT INTO ECOM_Orders (orderID, order_custID, orderRef, orderAmount, orderXMLData) SELECT i, i % 1000, 'WEB-' || i, i * 7, :x FROM (")
                      + series(shop, kOrders) + QStringLiteral(") n"),
                  {{QStringLiteral("x"), xml}});
    }
    // Runs on each first opening, even if the tables already had their rows, so that PostgreSQL
    // plans with current statistics.
    if (main.engine() == kovira::Engine::PostgreSQL) {
        main.exec(QStringLiteral("ANALYZE"));
        shop.exec(QStringLiteral("ANALYZE"));
    }
    std::fprintf(stderr, "filled in %.1f s\n", double(t.elapsed()) / 1000);
}

// Returns the engine's databases, opening and filling them at the first call. The registered
// lambdas call it before the benchmark function starts, so this work stays outside the timed
// loops.
Engine2 &engine(const std::string &name, const std::map<std::string, ConnectionSettings> &all)
{
    // operator[] adds an empty entry for a new name; a null `main` then tells that it has not been
    // opened yet.
    Engine2 &e = open[name];
    if (!e.main) {
        ConnectionSettings mainSettings = all.at(name), shopSettings = mainSettings;
        if (shopSettings.engine == kovira::Engine::SQLite) {
            // The shop becomes a second SQLite file next to the main one, under the same path with
            // ".shop" added.
            shopSettings.database += QStringLiteral(".shop");
        } else {
            // Databases of this bench's own: the shared kovira_bench holds other benches' products.
            auto server = Database::open(ConnectionSettings::postgres(QStringLiteral("%1:%2").arg(shopSettings.host).arg(shopSettings.port),
                                                                      QStringLiteral("postgres"), shopSettings.user));
            // PostgreSQL has no "create if missing" for databases, so pg_database is asked first.
            // The names are put into the text because CREATE DATABASE takes no bound values, and
            // the connection goes to "postgres" because these two may not exist yet.
            for (const char *name : {"kovira_bench_eshop", "kovira_bench_eshop_shop"})
                if (!server->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(QLatin1String(name))).isValid())
                    server->exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(name)));
            mainSettings.database = QStringLiteral("kovira_bench_eshop");
            shopSettings.database = QStringLiteral("kovira_bench_eshop_shop");
        }
        e.main = Database::open(mainSettings);
        e.shop = Database::open(shopSettings);
        // Both schemas must be in place before fill(), which writes to tables in each database.
        Schema::upgrade(*e.main);
        Schema::upgrade(*e.shop);
        DemoCompany::ensureRightsCatalogue(*e.main);
        fill(*e.main, *e.shop, e.company);
    }
    return e;
}

// Shared by all four archive cases, and its order matters: ID must stay first, since
// archiveSource() marks column 0 as not nullable and archiveKeyset() reads it as the key.
// actionData is column 6, read by archiveModel(). The reading loops count on 11 columns, and the
// split on a comma and a space.
const QString kArchiveColumns = QStringLiteral("ID, actionID, actionType, action_erpID, action_erpCode, action_eshopID, actionData, actionExecutionDate,"
                                               " actionResult, actionHasErrors, actionXML");

// Describes the archive table to the model, with ID as the key. ID is the only column typed as an
// integer; the others are declared as text whatever they hold.
ServerModeSource archiveSource()
{
    ServerModeSource s;
    s.table = QStringLiteral("Quillmart_Import_Actions_Archives");
    s.keyField = QStringLiteral("ID");
    for (const QString &c : kArchiveColumns.split(QStringLiteral(", ")))
        s.columns << GridColumn(c.trimmed(), c.trimmed(), c.trimmed() == QLatin1String("ID") ? ColumnType::Integer : ColumnType::Text);
    s.columns[0].nullable = false;
    return s;
}

constexpr int kWindows = 250; // 50,000 rows scrolled through from the top

// Each iteration starts with a new model, so rows kept by the last one do not help. Rows are asked
// for one by one from the top, which makes the model move through its windows in order.
void archiveModel(benchmark::State &state, Engine2 &e)
{
    for (auto _ : state) {
        ServerModeModel m(*e.main, archiveSource());
        benchmark::DoNotOptimize(m.rowCount());
        for (int r = 0; r < kWindows * kWindow; ++r)
            benchmark::DoNotOptimize(m.value(r, 6));
    }
}

// Part of each of the four archive cases, because the grid needs the total as well; leaving it out
// of one would skew the comparison.
qint64 countArchive(Database &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Quillmart_Import_Actions_Archives")).toLongLong(); }

// Window after window by the last key read, every value read.
void archiveKeyset(benchmark::State &state, Engine2 &e)
{
    // Prepared once outside the loop, so the iterations measure running the statement and not
    // parsing it. Forward-only spares the driver from keeping rows for moving back.
    QSqlQuery q(e.main->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kArchiveColumns + QStringLiteral(" FROM Quillmart_Import_Actions_Archives WHERE ID > ? ORDER BY ID LIMIT ") + QString::number(kWindow));
    for (auto _ : state) {
        benchmark::DoNotOptimize(countArchive(*e.main));
        // Each pass starts again at the top; this needs the ids to be above 0.
        qint64 last = 0;
        for (int w = 0; w < kWindows; ++w) {
            q.bindValue(0, last);
            q.exec();
            while (q.next()) {
                for (int c = 0; c < 11; ++c)
                    benchmark::DoNotOptimize(q.value(c));
                // The rows come in ID order, so the last one read has the highest key and the next
                // window begins right after it. If ids run from 1, the first window ends at 200
                // and the second asks for ID > 200.
                last = q.value(0).toLongLong();
            }
        }
    }
}

// The same windows by their position.
void archiveOffset(benchmark::State &state, Engine2 &e)
{
    QSqlQuery q(e.main->connection());
    q.setForwardOnly(true);
    // Only the position changes between windows. The last one, w = 249, asks for OFFSET 49,800,
    // and the engine has to step over all those rows to reach it, which the keyset form avoids.
    q.prepare(QStringLiteral("SELECT ") + kArchiveColumns + QStringLiteral(" FROM Quillmart_Import_Actions_Archives ORDER BY ID LIMIT %1 OFFSET ?").arg(kWindow));
    for (auto _ : state) {
        benchmark::DoNotOptimize(countArchive(*e.main));
        for (int w = 0; w < kWindows; ++w) {
            q.bindValue(0, qint64(w) * kWindow);
            q.exec();
            while (q.next())
                for (int c = 0; c < 11; ++c)
                    benchmark::DoNotOptimize(q.value(c));
        }
    }
}

// The bare query: the count and the same rows in one statement.
void archiveBare(benchmark::State &state, Engine2 &e)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(countArchive(*e.main));
        bench::bareRead(state, *e.main,
                        QStringLiteral("SELECT ") + kArchiveColumns + QStringLiteral(" FROM Quillmart_Import_Actions_Archives ORDER BY ID LIMIT %1").arg(kWindows * kWindow), {});
    }
}

void ordersList(benchmark::State &state, Engine2 &e)
{
    for (auto _ : state) {
        const ProcResult r = proc::Ecom_OrdersList(*e.shop, {.Top = 0});
        benchmark::DoNotOptimize(r.resultSet().rowCount());
    }
}

// The XML column is left out here too. The fill adds nothing to Ecom_Customers, so the left join
// is what keeps the orders in the result, with empty customer names.
void ordersBare(benchmark::State &state, Engine2 &e)
{
    for (auto _ : state)
        bench::bareRead(state, *e.shop,
                    QStringLiteral("SELECT o.orderID, o.order_custID, o.orderRef, o.order_voucherID, o.orderAmount, o.orderRunning, o.orderValid, o.orderResults,"
                                   " o.orderCreatedDate, o.orderModifiedDate, o.orderShop, o.orderCurrency, c.cust_linkCode, c.custFirstName, c.custLastName,"
                                   " COALESCE(o.order_voucherID, 0), o.orderAmount * 0.01 FROM ECOM_Orders o LEFT JOIN Ecom_Customers c ON c.custID = o.order_custID"
                                   " ORDER BY o.orderID DESC"),
                    {});
}

void productsSync(benchmark::State &state, Engine2 &e)
{
    // The lambda lends the shop connection as a raw pointer; the Engine2 entry remains its owner
    // and outlives the synchronisation object.
    eshop::EshopSync sync(eshop::ShopAccess(*e.main, {e.company.user, e.company.company}, [&e] { return e.shop.get(); }, {}));
    for (auto _ : state) {
        // The shop's table is emptied with the clock stopped, so each run writes all products into
        // an empty table, the same work as in productsBare().
        state.PauseTiming();
        e.shop->exec(QStringLiteral("DELETE FROM ECOM_Products"));
        state.ResumeTiming();
        const eshop::EshopSync::Run r = sync.run(QStringLiteral("Kovira_Ecom_Products"));
        // A run that failed or moved fewer rows would look fast, so it is reported as an error and
        // its time is not used. After SkipWithError() the loop must be left.
        if (r.outcome != eshop::EshopSync::Outcome::Done || r.rows != kProducts) {
            state.SkipWithError(qPrintable(QStringLiteral("run: %1 rows %2").arg(r.error).arg(r.rows)));
            return;
        }
    }
}

void productsBare(benchmark::State &state, Engine2 &e)
{
    // The same rows read here, then one transaction of prepared inserts into the shop.
    QSqlQuery read(e.main->connection());
    // The eleven columns stand in the order of the insert's placeholders below: product_id goes to
    // pr_linkID, and the constant 1 at the end to prActive.
    read.prepare(QStringLiteral("SELECT product_id, product_code, product_title, product_ctID, product_measures_id, product_mnfID, product_avID, product_priceLianikhs,"
                                " product_eshopisActive, product_b2bisActive, 1 FROM Products WHERE product_company_id = ? ORDER BY product_id"));
    QSqlQuery insert(e.shop->connection());
    insert.prepare(QStringLiteral("INSERT INTO ECOM_Products (pr_linkID, prCode, prTitle, pr_ctID, pr_msID, pr_mnfID, pr_avID, prPrice, prB2E, prB2B, prActive)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (auto _ : state) {
        state.PauseTiming();
        e.shop->exec(QStringLiteral("DELETE FROM ECOM_Products"));
        state.ResumeTiming();
        // After exec() the next addBindValue() starts at the first placeholder again, so both
        // prepared queries can be reused across iterations and rows.
        read.addBindValue(e.company.company);
        read.exec();
        QList<QVariantList> rows;
        while (read.next()) {
            QVariantList row;
            for (int c = 0; c < 11; ++c)
                row << read.value(c);
            rows << row;
        }
        // One transaction for the whole batch; without it each of the 100,000 inserts would commit
        // by itself, and the commits would dominate the time.
        e.shop->connection().transaction();
        for (const QVariantList &row : rows) {
            for (const QVariant &v : row)
                insert.addBindValue(v);
            insert.exec();
        }
        e.shop->connection().commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins, which needs an application object before the first
    // connection.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The registered lambdas hold this map by reference, so it has to live until the benchmarks
    // have run.
    const auto all = bench::engines(dir);
    using Case = void (*)(benchmark::State &, Engine2 &);
    // The names also serve as keys into `timings`; the report below must use the same spelling or
    // it finds nothing.
    const std::pair<const char *, Case> cases[] = {{"archive_model", archiveModel}, {"archive_keyset", archiveKeyset}, {"archive_offset", archiveOffset},
                                                   {"archive_bare", archiveBare}, {"orders_list", ordersList},     {"orders_bare", ordersBare},
                                                   {"products_sync", productsSync}, {"products_bare_insert", productsBare}};
    for (const auto &[name, settings] : all) {
        // The engine name and the function are copied because the lambda runs long after this loop
        // has ended. Real time is used since PostgreSQL works in another process, whose time does
        // not count as CPU time here.
        const std::string engineName = name;
        for (const auto &[what, run] : cases) {
            Case f = run;
            benchmark::RegisterBenchmark(bench::key(what, engineName).c_str(), [f, engineName, &all](benchmark::State &st) { f(st, engine(engineName, all)); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : all) {
        // A case that did not run, for instance because of a filter on the command line, yields 0.
        // The tests on the bare timings then skip the line and avoid dividing by zero. Dividing by
        // 1e6 turns nanoseconds into milliseconds.
        auto t = [&](const char *what) { return timings[bench::key(what, name)]; };
        if (t("archive_bare") > 0)
            std::printf("%s: archive scrolled by the model %.2f ms, keyset %.2f ms, OFFSET %.2f ms, bare query %.2f ms (model / bare %.2f, goal 1.5)\n",
                        name.c_str(), t("archive_model") / 1e6, t("archive_keyset") / 1e6, t("archive_offset") / 1e6, t("archive_bare") / 1e6,
                        t("archive_model") / t("archive_bare"));
        if (t("orders_bare") > 0)
            std::printf("%s: order list %.2f ms, bare %.2f ms (%.2f)\n", name.c_str(), t("orders_list") / 1e6, t("orders_bare") / 1e6, t("orders_list") / t("orders_bare"));
        if (t("products_bare_insert") > 0)
            std::printf("%s: product synchronisation %.0f ms, bare batch insert %.0f ms (%.2f, goal 2)\n", name.c_str(), t("products_sync") / 1e6,
                        t("products_bare_insert") / 1e6, t("products_sync") / t("products_bare_insert"));
    }
    // Closes the databases while the application object and the temporary folder still exist; as a
    // global, the map would otherwise be destroyed only after main() had returned.
    open.clear();
    benchmark::Shutdown();
    return 0;
}
