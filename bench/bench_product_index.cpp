// The product index on 500,000 products of one company with stock in 30 storages each:
//  - server-mode grid: the first page (count and 200 rows) and a re-sort by title, beside the
//    bare statements with the same LIMIT (target: within 1.5 times);
//  - data-set grid: a filtered search read whole, beside the bare statement (within 2 times);
//  - the stock of the 30 storages as one conditional-aggregation join beside four correlated
//    sub-selects per storage, on the same filtered products;
//  - a search inside the title with and without the trigram index.
//   bench_product_index                                      SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_product_index     also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=50000 bench_product_index          fewer products
//   KOVIRA_BENCH_STORAGES=10 bench_product_index             fewer storages
#include "bench/BenchSupport.h"
#include "database/GreekFold.h"
#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Schema.h"
#include "products/model/ProductIndex.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::products;

namespace {

// Fills one company with a large catalogue and its stock, then times the grid's queries and title
// searches beside plainer statements over the same rows. main hands a table of cases, and the
// pairs to compare, to bench::runCases. Each case first calls opened, which fills the data on an
// engine's first use and leaves the company id and the storages in shared maps. Those maps hold
// nothing useful before that call, so opened has to come first in each case. Building the SQL
// stays outside the timed loops.
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS")
                                                                                  : 500000;
// An unset, non-numeric, zero or negative setting falls back to 30.
const int kStorages = qEnvironmentVariableIntValue("KOVIRA_BENCH_STORAGES") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_STORAGES") : 30;
// Serves both as the grid's window size and as the bare statement's LIMIT, so the two sides read
// the same number of rows.
constexpr int kPage = 200;
// Finds the data again on a database that outlives the run, so a later run can reuse it instead of
// filling it anew.
const QString kCompanyName = QStringLiteral("bench_product_index");
// Keyed by engine name. The condition helper below looks companies up as "sqlite" and "postgres",
// so the keys have to be those two words.
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, qint64> company;
std::map<std::string, QList<IndexStorage>> storagesOf;

const QStringList kKinds{QStringLiteral("Καρέκλα"), QStringLiteral("Τραπέζι"), QStringLiteral("Ντουλάπα"), QStringLiteral("Πολυθρόνα"),
                         QStringLiteral("Κρεβάτι")};
// Twenty entries, chosen by i / 5, so neighbouring products share a material while their kind
// changes. Only one entry contains the text the contains case looks for, which gives its one in
// twenty.
const QStringList kMaterials{QStringLiteral("ξύλινη"),     QStringLiteral("μεταλλική"), QStringLiteral("δερμάτινη"), QStringLiteral("πλαστική"),
                             QStringLiteral("υφασμάτινη"), QStringLiteral("γυάλινη"),   QStringLiteral("ψάθινη"),    QStringLiteral("μαρμάρινη"),
                             QStringLiteral("δρύινη"),     QStringLiteral("καρυδένια"), QStringLiteral("λευκή"),     QStringLiteral("μαύρη"),
                             QStringLiteral("γκρι"),       QStringLiteral("μπεζ"),      QStringLiteral("πράσινη"),   QStringLiteral("κόκκινη"),
                             QStringLiteral("μπλε"),       QStringLiteral("πτυσσόμενη"), QStringLiteral("επεκτεινόμενη"), QStringLiteral("αναδιπλούμενη")};

using bench::arrayPick;

// Returns the company id and fills the storage list. Existing data is kept when the product count
// matches; otherwise the stock and products are deleted and written again.
qint64 populate(Database &db, QList<IndexStorage> &storages)
{
    Schema::upgrade(db);
    // MIN over no rows is NULL, which converts to 0, so c <= 0 below means the company does not
    // exist yet.
    qint64 c = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                   .toLongLong();
    // Captures c by reference, so it counts for whatever company id c holds at the time of the
    // call.
    auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), c}}).toLongLong();
    };
    // Clears the list first, so a second call replaces the entries instead of doubling them.
    auto readStorages = [&] {
        storages.clear();
        QSqlQuery &q = db.exec(QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c ORDER BY storage_ID"),
                               {{QStringLiteral("c"), c}});
        while (q.next())
            storages.push_back({q.value(0).toLongLong(), q.value(1).toString()});
        // The query is held by reference and not destroyed here, so its cursor has to be released
        // explicitly.
        q.finish();
    };
    if (c > 0 && count() == kProducts) {
        readStorages();
        return c;
    }
    std::fprintf(stderr, "bench_product_index: filling %d products x %d storages on %s\n", kProducts, kStorages,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // One transaction around the whole fill: an interrupted run rolls back instead of leaving half
    // a catalogue, and the rows do not each pay for a commit.
    db.transaction(Database::Mode::Write, [&] {
        // The company, its shop and its storages are created once and survive a refill; only
        // products and stock are replaced.
        if (c <= 0) {
            c = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}})
                    .toLongLong();
            const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                          {{QStringLiteral("c"), c}})
                                    .toLongLong();
            for (int s = 1; s <= kStorages; ++s)
                db.exec(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"),
                        {{QStringLiteral("c"), c}, {QStringLiteral("s"), shop}, {QStringLiteral("t"), QStringLiteral("Αποθήκη %1").arg(s)}});
        }
        // Stock rows go before the products they refer to.
        db.exec(QStringLiteral("DELETE FROM ProductsStorages WHERE prodStorage_Company_id = :c"), {{QStringLiteral("c"), c}});
        db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), c}});
        // Pads the number to six digits in each engine's own SQL: 42 gives 000042 and the code
        // K000042.
        const QString six = db.engine() == Engine::SQLite ? QStringLiteral("printf('%06d', i)") : QStringLiteral("lpad(i::text, 6, '0')");
        // Values follow from i: number 102 gets category 10 + 2 = 12, price 102 and free quantity
        // 0. The company id is filled in first and the four texts go into a single arg call, which
        // replaces them together; in chained calls the %06d inside the padding expression could be
        // taken for a place marker. The modulo signs are followed by a space, so arg leaves them
        // alone.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                               " product_priceLianikhs, product_freeQuantity)"
                               " SELECT %1, 'K' || %2, %3 || ' ' || %4 || ' ' || i, 10 + i % 50, 1, i % 1000, i % 17 FROM (%5) AS src")
                    .arg(c)
                    .arg(six, arrayPick(kKinds, QStringLiteral("i")), arrayPick(kMaterials, QStringLiteral("i / %1").arg(kKinds.size())),
                         bench::numberSeries(db, kProducts)));
        // Needed before the stock insert, which loops over this list; on a new company it is still
        // empty until now.
        readStorages();
        // One INSERT ... SELECT per storage gives each product a row there: 500,000 products x 30
        // storages make 15,000,000 rows. The company id is bound under two names, once for the
        // column and once for the filter.
        for (const IndexStorage &s : storages)
            db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                   " prodStorage_totalquantity, prodStorage_FreeQuantity) SELECT :c, product_id, :s, product_id % 7, product_id % 5"
                                   " FROM Products WHERE product_company_id = :c2"),
                    {{QStringLiteral("c"), c}, {QStringLiteral("s"), s.id}, {QStringLiteral("c2"), c}});
    });
    // Refreshes the planner's statistics after the bulk load, so that plans are chosen for the new
    // row counts.
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
    return c;
}

// Each call returns a new connection owned by the caller, but the data is checked or filled only
// the first time an engine is seen in this process.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    // Tested with count because operator[] would insert a zero entry and make the engine look
    // filled. The storage list is passed by reference and filled by populate.
    if (!company.count(engine))
        company[engine] = populate(*db, storagesOf[engine]);
    return db;
}

// Writes the placeholders' values into binds while building the text, so the two belong together
// and must be handed on as a pair.
QString condition(Database &db, const IndexCriteria &c, IndexGridMode mode, QVariantMap &binds)
{
    return c.condition(db.dialect(), company[db.engine() == Engine::SQLite ? "sqlite" : "postgres"], mode, binds);
}

using bench::readAll;

using bench::key;

// The server-mode grid over the whole catalogue: count, then the first window (sorted by
// title when asked).
void serverPage(benchmark::State &state, const std::string &engine, bool byTitle)
{
    auto db = opened(engine);
    IndexCriteria none;
    QVariantMap binds;
    const QString cond = condition(*db, none, IndexGridMode::Server, binds);
    for (auto _ : state) {
        // A new model in each iteration, so no count or rows loaded by the previous one are
        // reused.
        ServerModeModel m(*db, serverSource(db->dialect(), company[engine], cond, binds, {}));
        // Set, like the sort below, before the first count or value is asked for, so nothing is
        // read with other settings.
        m.setWindowSize(kPage);
        if (byTitle)
            m.sort(m.columnIndex(QStringLiteral("product_title")));
        benchmark::DoNotOptimize(m.rowCount());
        // Row indexes start at 0, so this asks for row 199, the last of the first page.
        benchmark::DoNotOptimize(m.value(kPage - 1, 0));
    }
}

// The hand-written counterpart of serverPage: one count and one SELECT with LIMIT 200, over the
// grid's own column list.
void barePage(benchmark::State &state, const std::string &engine, bool byTitle)
{
    auto db = opened(engine);
    const QVariantMap binds{{QStringLiteral("c"), company[engine]}};
    QStringList cols;
    for (const GridColumn &c : indexColumns())
        cols << c.field;
    // Only the FROM text of the source is used, hence the zero company and the empty condition;
    // the WHERE clause is written out below.
    const QString from = serverSource(db->dialect(), 0, QString(), {}, {}).fromSql;
    // The title is folded and compared by code point. Adding product_id settles the order of equal
    // titles, so LIMIT cuts at a definite row.
    const QString order = byTitle ? QStringLiteral(" ORDER BY ") + codepointOrder(db->dialect(), QStringLiteral("kfold(product_title)")) + QStringLiteral(", product_id")
                                  : QStringLiteral(" ORDER BY product_id");
    for (auto _ : state) {
        benchmark::DoNotOptimize(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), Binds(binds)));
        readAll(*db, QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from
                         + QStringLiteral(" WHERE product_company_id = :c") + order + QStringLiteral(" LIMIT %1").arg(kPage),
                binds);
    }
}

// Products of two categories in fifty, priced 100 to 499: 0.8% of the catalogue.
IndexCriteria filtered()
{
    IndexCriteria c;
    // Category 12 holds the products with i % 50 = 2, which is 2% of the catalogue.
    c.setLookup(QStringLiteral("Category"), 12);
    // Of each 1000 numbers, eight have that category and a price in range: 102, 152, 202 and so on
    // up to 452. That makes 0.8%, or 4000 of 500,000.
    c.setRange(QStringLiteral("Lianikh1"), QStringLiteral("100"), QStringLiteral("499"));
    return c;
}

// The stock argument chooses the query: 0 leaves the storages out, 1 reads them through the
// aggregated join, 2 through correlated sub-selects.
void dataSet(benchmark::State &state, const std::string &engine, int stock)
{
    auto db = opened(engine);
    QVariantMap binds;
    const QString cond = condition(*db, filtered(), IndexGridMode::DataSet, binds);
    const QList<IndexStorage> storages = stock ? storagesOf[engine] : QList<IndexStorage>();
    // Both builders receive the same condition, storages and binds, so cases 1 and 2 differ only
    // in how the stock is fetched.
    const QString sql = stock == 2 ? dataSetSqlCorrelated(db->dialect(), cond, storages, binds) : dataSetSql(db->dialect(), cond, storages, binds);
    for (auto _ : state) {
        // The model's columns must follow the query's: the index columns first, then those of the
        // storages, which are none when stock is 0.
        GridTableModel model(indexColumns() + storageColumns(storages));
        QSqlQuery &q = db->exec(sql, Binds(binds));
        // Loading the rows into the model is part of the timed work, and the count it returns is
        // reported so paired cases can be checked for equal results.
        state.counters["rows"] = model.load(q);
        q.finish();
    }
}

void bareDataSet(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    QStringList cols;
    for (const GridColumn &c : indexColumns())
        cols << c.field;
    // The same limits as filtered() written as plain values; a change there has to be repeated
    // here, or the pair stops reading the same rows.
    const QVariantMap binds{{QStringLiteral("c"), company[engine]}, {QStringLiteral("k"), 12}, {QStringLiteral("lo"), 100}, {QStringLiteral("hi"), 499}};
    const QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + serverSource(db->dialect(), 0, QString(), {}, {}).fromSql
        + QStringLiteral(" WHERE product_company_id = :c AND product_productcategory_id = :k AND product_priceLianikhs BETWEEN :lo AND :hi");
    for (auto _ : state)
        state.counters["rows"] = double(readAll(*db, sql, binds));
}

// "*δερματ": one product in twenty.
void contains(benchmark::State &state, const std::string &engine, bool trigram)
{
    auto db = opened(engine);
    IndexCriteria c;
    // The leading asterisk asks for a match anywhere in the title. The text has no accent while
    // the stored word has one, so the match relies on folding.
    c.setText(QStringLiteral("description"), QStringLiteral("*δερματ"));
    QVariantMap binds;
    QString cond = condition(*db, c, IndexGridMode::DataSet, binds);
    if (!trigram) {
        // The same condition with nothing an index can serve: the candidate list dropped on
        // SQLite, the folded title made an expression no index holds on PostgreSQL.
        cond.replace(QRegularExpression(QStringLiteral("product_id IN \\(SELECT rowid FROM Trigram_Products WHERE Trigram_Products MATCH :\\w+\\) AND ")),
                     QString());
        cond.replace(QStringLiteral("kfold(product_title) LIKE"), QStringLiteral("(kfold(product_title) || '') LIKE"));
        // Its placeholder went away with the MATCH clause, and a leftover value would have nothing
        // to bind to. Removing a name that is not in the map does nothing.
        binds.remove(QStringLiteral("ix0_tm"));
    }
    QStringList cols;
    for (const GridColumn &col : indexColumns())
        cols << col.field;
    // Only the id is read, so the time goes into finding the rows and not into fetching wide ones.
    const QString sql = QStringLiteral("SELECT product_id FROM Products WHERE ") + cond;
    for (auto _ : state)
        state.counters["rows"] = double(readAll(*db, sql, binds));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // The flags in the lambdas select the variant: sorted by title or not, the kind of stock
    // query, with or without the trigram index.
    const std::vector<bench::Case> cases{
        {"server_first_page", [](benchmark::State &s, const std::string &e) { serverPage(s, e, false); }},
        {"bare_first_page", [](benchmark::State &s, const std::string &e) { barePage(s, e, false); }},
        {"server_resort_title", [](benchmark::State &s, const std::string &e) { serverPage(s, e, true); }},
        {"bare_resort_title", [](benchmark::State &s, const std::string &e) { barePage(s, e, true); }},
        {"dataset_filtered", [](benchmark::State &s, const std::string &e) { dataSet(s, e, 0); }},
        {"bare_filtered", [](benchmark::State &s, const std::string &e) { bareDataSet(s, e); }},
        {"stock_join_30", [](benchmark::State &s, const std::string &e) { dataSet(s, e, 1); }},
        {"stock_correlated_30", [](benchmark::State &s, const std::string &e) { dataSet(s, e, 2); }},
        {"contains_trigram", [](benchmark::State &s, const std::string &e) { contains(s, e, true); }},
        {"contains_no_index", [](benchmark::State &s, const std::string &e) { contains(s, e, false); }},
    };
    // Each pair names the measured case first and the one it is held against second. The names
    // must be spelled as in the table above.
    return bench::runCases(argc, argv, engines, cases, {{"server_first_page", "bare_first_page"}, {"server_resort_title", "bare_resort_title"}, {"dataset_filtered", "bare_filtered"}, {"stock_join_30", "stock_correlated_30"}, {"contains_trigram", "contains_no_index"}}, QStringLiteral("%1 products x %2 storages (targets: pages 1.5, filtered 2.0)").arg(kProducts).arg(kStorages));
}
