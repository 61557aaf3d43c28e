// The own web shop's category tree under load, each beside the bare engine:
//   move      UpdateProductsSetProduct_ctID moving 100,000 products of one company (an XML id
//             list, sent in the parts the picker sends, in one transaction) between two
//             last-level categories, beside one bare UPDATE of the same
//             ids with the same stamps (goal: within 1.5×);
//   fix tree  ProductsCategories_Ecom_FixTree over 5,000 categories whose derived columns
//             were all cleared, beside the bare UPDATEs writing the same values (goal:
//             within 1.5×).
//   bench_eshop_categories                                  SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_eshop_categories also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "core/model/grid/IdLists.h"
#include "database/Schema.h"
#include "eshop/model/CategoryTreeEditor.h"
#include "eshop/procedures/CategoryTree.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// populate() compares the stored row count with this number, so a changed value refills the
// company's products on the next run instead of timing a table of the old size.
const int kProducts = 100000;
// The number is also the highest category id, which the moves use: they go between categories 5000
// and 4999. Both are last-level, since the highest parent id is (5000 + 8) / 10 = 500.
const int kCategories = 5000;
const QString kCompanyName = QStringLiteral("bench_eshop_categories");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
// populate() writes this under bench::engineName(db) and the cases read it by their engine key, so
// the two names must agree; a key that is not there would give an empty list.
std::map<std::string, QString> idLists; // the products as an XML list, per engine

// A tree of ten children per category: 1 at the top, the categories above 500 last-level.
bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany c = bench::findCompany(db, kCompanyName);
    const auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), c.company}}).toInt();
    };
    // A company with the right number of products is kept as it is, whatever category earlier
    // moves left them in. The count is not asked when the company was not found.
    if (c.company <= 0 || count() != kProducts) {
        std::fprintf(stderr, "bench_eshop_categories: filling %d products on %s\n", kProducts, bench::engineName(db));
        db.transaction(Database::Mode::Write, [&] {
            // A company that exists with the wrong count keeps its id; only its products are
            // deleted and filled again.
            if (c.company <= 0)
                c = bench::createCompany(db, kCompanyName, 1);
            db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), c.company}});
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id)"
                                   " SELECT %1, 'CT' || i, 'Είδος ' || i, 10, 1 FROM (%2) AS src")
                        .arg(c.company)
                        .arg(bench::numberSeries(db, kProducts)));
        });
    }
    // The count and the DELETE cover the whole table, not one company, so a tree of any other size
    // in this database is replaced.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCategories_ECOM")).toInt() != kCategories) {
        db.exec(QStringLiteral("DELETE FROM ProductsCategories_ECOM"));
        // The division is between integers: categories 2 to 11 get parent 1 (10 / 10 and 19 / 10),
        // 12 to 21 get parent 2. A parent's id is lower than its children's, so the tree has no
        // cycles.
        db.exec(QStringLiteral("INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctSort, ctB2E, ctB2B)"
                               " SELECT i, 'Κατηγορία ' || i, CASE WHEN i = 1 THEN NULL ELSE (i + 8) / 10 END, i, 1, 0 FROM (%1) AS src")
                    .arg(bench::numberSeries(db, kCategories)));
        proc::ProductsCategories_Ecom_FixTree(db, {.ctParentID = 0});
    }
    // The planner gets fresh statistics here; after a bulk insert it could otherwise choose its
    // plans from outdated row counts.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
    QStringList ids;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c ORDER BY product_id"), {{QStringLiteral("c"), c.company}});
    while (q.next())
        ids << q.value(0).toString();
    q.finish();
    idLists[bench::engineName(db)] = idListXml(ids);
    return c;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, companies, populate); }

// Each round moves every product to the other of two last-level categories.
void moveProducts(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    // This and the list are read after connection(), because opening the engine is what runs
    // populate().
    const bench::BenchCompany &c = companies[engine];
    const QString &list = idLists[engine];
    qint64 target = kCategories;
    for (auto _ : state) {
        // Rounds go 4999, 5000, 4999 and so on. With one fixed target the second round would find
        // its products already there and have nothing to change.
        target = target == kCategories ? kCategories - 1 : kCategories;
        state.counters["changed"] = eshop::assignCategory(db, c.user, list, target);
    }
}

void bareMove(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &c = companies[engine];
    bool ok = false;
    // The XML is turned into a comma list before the loop, so the bare time holds no parsing,
    // while assignCategory() is handed the XML in each round.
    const QString list = commaListFromIdXml(idLists[engine], &ok);
    qint64 target = kCategories;
    for (auto _ : state) {
        target = target == kCategories ? kCategories - 1 : kCategories;
        int changed = 0;
        db.transaction(Database::Mode::Write, [&] {
            // The ids are part of the SQL text; only the category and the company are bound. The
            // IS NULL test is needed because NULL <> :ct is not true in SQL, so products without a
            // category would be left out.
            changed = db.exec(QStringLiteral("UPDATE Products SET product_ctID = :ct, product_dateofchange = ") + db.dialect().now()
                                  + QStringLiteral(", product_LinkSync = 1, product_RowVersion = product_RowVersion + 1 WHERE product_company_id = :c"
                                                   " AND product_id IN (")
                                  + list + QStringLiteral(") AND (product_ctID IS NULL OR product_ctID <> :ct)"),
                              {{QStringLiteral("ct"), target}, {QStringLiteral("c"), c.company}})
                          .numRowsAffected();
        });
        state.counters["changed"] = changed;
    }
}

void clearDerived(Database &db)
{
    // Only these four columns are emptied. Parent and sort order stay, so the tree can be worked
    // out again from them.
    db.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctLevel = NULL, ctTreeIDs = NULL, ctTreePath = NULL, ctLastOption = NULL"));
}

void fixTree(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    for (auto _ : state) {
        // Clearing is needed before each round but is not part of the fix, so the clock stops for
        // it.
        state.PauseTiming();
        clearDerived(db);
        state.ResumeTiming();
        state.counters["written"] = proc::ProductsCategories_Ecom_FixTree(db, {.ctParentID = 0}).returnValue;
    }
}

// The values the fix writes, read once, written back row by row in one transaction.
void bareFix(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    // The derived columns must be filled before they are read below, or the loop would write back
    // NULLs.
    proc::ProductsCategories_Ecom_FixTree(db, {.ctParentID = 0});
    struct Row {
        QVariant id, level, ids, path, last;
    };
    QList<Row> rows;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT \"ctID\", ctLevel, ctTreeIDs, ctTreePath, ctLastOption FROM ProductsCategories_ECOM"));
    while (q.next())
        rows << Row{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    // The result is released before the loop sends other statements through the same database.
    q.finish();
    for (auto _ : state) {
        state.PauseTiming();
        clearDerived(db);
        state.ResumeTiming();
        db.transaction(Database::Mode::Write, [&] {
            // One transaction around all 5,000 updates means a single commit; as_const keeps the
            // loop from detaching the shared list.
            for (const Row &r : std::as_const(rows))
                db.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctLevel = :l, ctTreeIDs = :ids, ctTreePath = :path, ctLastOption = :last"
                                       " WHERE \"ctID\" = :ct"),
                        {{QStringLiteral("l"), r.level},
                         {QStringLiteral("ids"), r.ids},
                         {QStringLiteral("path"), r.path},
                         {QStringLiteral("last"), r.last},
                         {QStringLiteral("ct"), r.id}});
        });
        state.counters["written"] = double(rows.size());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder is deleted when main() ends, so it has to outlive runCases(), which works on the
    // SQLite file in it.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    return bench::runCases(argc, argv, engines,
                           {{"move", moveProducts}, {"bare_move", bareMove}, {"fix_tree", fixTree}, {"bare_fix", bareFix}},
                           {{"move", "bare_move"}, {"fix_tree", "bare_fix"}},
                           QStringLiteral("The category tree (goal: each within 1.5× of the bare engine)"));
}
