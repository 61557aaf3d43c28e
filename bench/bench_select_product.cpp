// SelectProduct's text search on 1,000,000 products of one company: exact code and
// barcode, code and title prefixes, and words inside a title or a code, one pick-dialog
// page (200 rows), beside the best hand-written statement for the same rows, each side
// reading every value. Before timing, both sides must return the same products in the
// same order.
//   bench_select_product                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_select_product   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=100000 bench_select_product    fewer products
//   KOVIRA_BENCH_ROLES=1                       PostgreSQL: the procedure's side logs in as its user's own role
// The database may be shared with other benchmarks: the company is found by its name and
// every id used is that company's own.
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "database/ServerRoles.h"
#include "core/pick/procedures/PickPaging.h"
#include "products/procedures/ProductSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// An unset, non-numeric, zero or negative value falls back to 1,000,000. The number is the
// company's whole stock: populate generates kProducts - 1 rows and adds one by hand.
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS")
                                                                                  : 1000000;
// Goes both to the procedure as its page size and into the bare statement's LIMIT. The two must
// agree, or the row lists differ and the bare benchmark is skipped.
constexpr int kPage = 200;
const QString kCompanyName = QStringLiteral("bench_select_product");
// Filled once by main before any benchmark runs; the benchmarks look their connection settings up
// here by engine name.
std::map<std::string, ConnectionSettings> engines;
// Both are indexed by key(), but in different units: main divides timings by 1e6 to print
// milliseconds, while p95s already holds milliseconds.
std::map<std::string, double> timings, p95s;
// rowCounts is written by bare() once both sides agree, statements by layer(). An entry that was
// not written prints as 0.
std::map<std::string, qint64> rowCounts, statements;
struct Ids {
    qint64 company = 0, user = 0;
};
// Doubles as the mark that an engine's data is ready: opened() calls populate only while the
// engine has no entry here.
std::map<std::string, Ids> ids;

// Titles "<kind> <material> <n>": one product in twenty is leather ("δερμάτινη").
const QStringList kKinds{QStringLiteral("Καρέκλα"), QStringLiteral("Τραπέζι"), QStringLiteral("Ντουλάπα"),
                         QStringLiteral("Πολυθρόνα"), QStringLiteral("Κρεβάτι"), QStringLiteral("Βιβλιοθήκη")};
// Twenty materials picked by i / 6, so the material changes after six products and the pair of
// kind and material repeats after 120. Product 12 takes kind 12 mod 6 = 0 and material 12 / 6 = 2,
// giving "Καρέκλα δερμάτινη 12"; product 132 gets the same two words.
const QStringList kMaterials{
    QStringLiteral("ξύλινη"),     QStringLiteral("μεταλλική"),  QStringLiteral("δερμάτινη"), QStringLiteral("πλαστική"),
    QStringLiteral("υφασμάτινη"), QStringLiteral("γυάλινη"),    QStringLiteral("ψάθινη"),    QStringLiteral("μαρμάρινη"),
    QStringLiteral("δρύινη"),     QStringLiteral("καρυδένια"),  QStringLiteral("λευκή"),     QStringLiteral("μαύρη"),
    QStringLiteral("γκρι"),       QStringLiteral("μπεζ"),       QStringLiteral("πράσινη"),   QStringLiteral("κόκκινη"),
    QStringLiteral("μπλε"),       QStringLiteral("πτυσσόμενη"), QStringLiteral("επεκτεινόμενη"), QStringLiteral("αναδιπλούμενη")};

// The item at (index mod count), as an expression of either engine.
using bench::arrayPick;

// Finds the bench company, or creates it, and makes sure it owns exactly kProducts products.
// Returns the company and user ids that the searches are run with.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out;
    // MIN over no rows is NULL, which toLongLong turns into 0; hence the tests against 0 below for
    // a company that does not exist yet.
    out.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                      .toLongLong();
    const auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), out.company}})
            .toLongLong();
    };
    // A stock of the right size is reused as it is. Any other count, for instance after a run with
    // another KOVIRA_BENCH_PRODUCTS, goes on to the delete and refill below. Only the count is
    // compared, so a change to how titles or codes are built does not by itself cause a refill.
    if (out.company > 0 && count() == kProducts) {
        out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                             {{QStringLiteral("c"), out.company}})
                       .toLongLong();
        return out;
    }
    std::fprintf(stderr, "bench_select_product: filling %d products on %s\n", kProducts,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // Company, shop, user, delete and refill share one write transaction, so they belong together
    // as a single change.
    db.transaction(Database::Mode::Write, [&] {
        // A company found with the wrong number of products keeps its id, shop and user; just its
        // products are replaced.
        if (out.company <= 0) {
            out.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"),
                                    {{QStringLiteral("n"), kCompanyName}})
                              .toLongLong();
            // The shop comes before the user, whose row needs the shop's id twice: as its own shop
            // and, as text, in the list of shops it may see.
            const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                          {{QStringLiteral("c"), out.company}})
                                    .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                   " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :ids)"),
                    {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}});
        }
        db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), out.company}});
        // Zero-padded so that text order is number order. The two engines give equal codes while i
        // fits in six digits: beyond that lpad cuts the text to six characters, while printf lets
        // it grow.
        const QString six = db.engine() == Engine::SQLite ? QStringLiteral("printf('%06d', i)") : QStringLiteral("lpad(i::text, 6, '0')");
        // With its leading '2' this makes a 13-character barcode: i = 123456 gives 2000000123456,
        // beside the code K123456 and the supplier barcode S000123456 that the exact shapes look
        // for.
        const QString twelve = db.engine() == Engine::SQLite ? QStringLiteral("printf('%012d', i)") : QStringLiteral("lpad(i::text, 12, '0')");
        const QString nine = db.engine() == Engine::SQLite ? QStringLiteral("printf('%09d', i)") : QStringLiteral("lpad(i::text, 9, '0')");
        // The six texts go in through one arg() call, which does not look for place markers in
        // what it has just inserted. Chained calls could take the %06 of printf('%06d', i) for a
        // marker and spoil the statement.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode, Product_SupplierBarCode4,"
                               " product_title, product_productcategory_id, product_measures_id)"
                               " SELECT %1, 'K' || %2, '2' || %3, 'S' || %4, %5 || ' ' || %6 || ' ' || i, 10, 1 FROM (%7) AS src")
                    .arg(out.company)
                    .arg(six, twelve, nine, arrayPick(kKinds, QStringLiteral("i")),
                         arrayPick(kMaterials, QStringLiteral("i / %1").arg(kKinds.size())), bench::numberSeries(db, kProducts - 1)));
        // One more, the only one whose code holds "ΧΡ-77": a rare word inside a code.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                               " product_measures_id) VALUES (:c, 'ΞΧΡ-7731', 'Σκαμπό μπαρ', 10, 1)"),
                {{QStringLiteral("c"), out.company}});
        // Read back for a new and an existing company alike; MIN picks the same user again on a
        // later run.
        out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                             {{QStringLiteral("c"), out.company}})
                       .toLongLong();
    });
    // Refreshes the planner's statistics after the bulk load, so that neither side is planned from
    // figures taken before the rows existed.
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE Products") : QStringLiteral("ANALYZE"));
    return out;
}

// Each shape: the typed text, and the best statement by hand for the same page, with the
// values in order (":c" is the company). Both engines read the same text except where the
// trigram index is asked.
struct Shape {
    std::string name;
    // Passed to the procedure unchanged, a leading '*' included; sqliteMatch drops that first
    // character.
    QString typed;
    QString where;         // after "WHERE", PostgreSQL and SQLite alike unless sqliteWhere is set
    QString sqliteWhere;   // SQLite's own, when the index it has differs
    QStringList values;    // the values of the '?' in order, "c" standing for the company
    // Tells valuesOf to skip the lone "c" and bind the company ahead of each search value instead.
    bool sqlitePairs = false; // SQLite's text names the company before each value
};

// product_id comes last to break ties between equal codes, so the order is fully determined and
// the two id lists can be compared position by position.
const QString kOrder = QStringLiteral(" ORDER BY p.Product_notActive, p.product_code, p.product_id");

// Equal to the code or one of the six barcodes. SQLite reads an OR of columns as a whole
// table; its best is one indexed lookup per column, joined.
Shape exact(const std::string &name, const QString &typed)
{
    const QStringList columns{QStringLiteral("product_code"),          QStringLiteral("Product_BarCode"),
                              QStringLiteral("Product_SupplierBarCode"), QStringLiteral("Product_SupplierBarCode1"),
                              QStringLiteral("Product_SupplierBarCode2"), QStringLiteral("Product_SupplierBarCode3"),
                              QStringLiteral("Product_SupplierBarCode4")};
    // Two forms of one condition: `any` becomes the OR used on PostgreSQL, perTerm the UNION of
    // single-column lookups used on SQLite.
    QStringList any, perTerm;
    // One "c" and seven copies of the typed text. PostgreSQL binds these as 8 values; SQLite, with
    // the company before each text, as 14.
    QStringList values{QStringLiteral("c")};
    for (const QString &c : columns) {
        any << QStringLiteral("p.%1 = ?").arg(c);
        perTerm << QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = ? AND %1 = ?").arg(c);
        values << typed;
    }
    // The SQLite text needs no company condition of its own outside the UNION, because each branch
    // already has one.
    return Shape{name, typed, QStringLiteral("p.product_company_id = ? AND (") + any.join(QStringLiteral(" OR ")) + u')',
                 QStringLiteral("p.product_id IN (") + perTerm.join(QStringLiteral(" UNION ")) + u')', values, true};
}

// The values hold the folded form of the typed text, lower case and without accents, since they
// are compared with kfold(column). A new shape needs its '?' marks, values and typed text kept in
// step, or bare() skips it with an error.
std::vector<Shape> shapes()
{
    // The highest code point, appended to close a prefix range: from "k12" up to but not including
    // "k12" + hi lies what starts with k12, such as k120000. On PostgreSQL the range needs COLLATE
    // "C", where text compares by its bytes and not by a language's rules.
    const QString hi = QString::fromUcs4(U"\U0010FFFF");
    // In the SQLite texts that use MATCH, the unary + before product_company_id keeps that term
    // from being used with an index, which leaves the lookup to the trigram table's rowids. The
    // LIKE conditions then check the candidates against the code and the title.
    return {
        exact("code", QStringLiteral("K123456")),
        exact("supplier_barcode", QStringLiteral("S000123456")),
        {"code_prefix", QStringLiteral("K12"),
         QStringLiteral("p.product_company_id = ? AND ((kfold(p.product_code) COLLATE \"C\" >= ? AND kfold(p.product_code) COLLATE \"C\" < ?)"
                        " OR (kfold(p.product_title) COLLATE \"C\" >= ? AND kfold(p.product_title) COLLATE \"C\" < ?))"),
         QStringLiteral("p.product_company_id = ? AND ((kfold(p.product_code) >= ? AND kfold(p.product_code) < ?)"
                        " OR (kfold(p.product_title) >= ? AND kfold(p.product_title) < ?))"),
         {"c", "k12", "k12" + hi, "k12", "k12" + hi}},
        {"title_prefix", QStringLiteral("καρεκλα δερματινη 12"),
         QStringLiteral("p.product_company_id = ? AND kfold(p.product_title) COLLATE \"C\" >= ? AND kfold(p.product_title) COLLATE \"C\" < ?"),
         QStringLiteral("p.product_company_id = ? AND kfold(p.product_title) >= ? AND kfold(p.product_title) < ?"),
         {"c", QStringLiteral("καρεκλα δερματινη 12"), QStringLiteral("καρεκλα δερματινη 12") + hi}},
        {"inside_title", QStringLiteral("*δερματιν"),
         QStringLiteral("p.product_company_id = ? AND (kfold(p.product_code) LIKE ? OR kfold(p.product_title) LIKE ?)"),
         QStringLiteral("p.product_id IN (SELECT rowid FROM Trigram_Products WHERE Trigram_Products MATCH ?) AND +p.product_company_id = ?"
                        " AND (kfold(p.product_code) LIKE ? OR kfold(p.product_title) LIKE ?)"),
         {"c", "%δερματιν%", "%δερματιν%"}},
        {"inside_code_rare", QStringLiteral("*χρ-77"),
         QStringLiteral("p.product_company_id = ? AND (kfold(p.product_code) LIKE ? OR kfold(p.product_title) LIKE ?)"),
         QStringLiteral("p.product_id IN (SELECT rowid FROM Trigram_Products WHERE Trigram_Products MATCH ?) AND +p.product_company_id = ?"
                        " AND (kfold(p.product_code) LIKE ? OR kfold(p.product_title) LIKE ?)"),
         {"c", "%χρ-77%", "%χρ-77%"}},
    };
}

// SQLite's candidate text for the shapes that ask its trigram table first.
QString sqliteMatch(const Shape &s) { return u'"' + s.typed.mid(1) + u'"'; }

// Lists the values in the order of the '?' marks in bareSql's text for the same shape and engine.
// For inside_title, SQLite gets the quoted match text, the company and two LIKE patterns;
// PostgreSQL gets the last three.
QVariantList valuesOf(const Shape &s, Engine engine, qint64 company)
{
    QVariantList out;
    const bool trigram = engine == Engine::SQLite && s.sqliteWhere.contains(QLatin1String("MATCH"));
    // The MATCH mark stands first in those statements, ahead of the company, so its value must be
    // first too.
    if (trigram)
        out << sqliteMatch(s);
    const bool perTerm = engine == Engine::SQLite && s.sqlitePairs;
    for (const QString &v : s.values) {
        // A search value that is exactly "c" would be taken for the company here, so no shape may
        // use one.
        if (v == QLatin1String("c")) {
            if (!perTerm)
                out << company;
            continue;
        }
        if (perTerm)
            out << company;
        out << v;
    }
    return out;
}

QString bareSql(const Shape &s, Engine engine)
{
    // The ordering is applied twice: inside, it decides which rows fall within the LIMIT; outside,
    // it sorts the page again, because IN passes on no order.
    const QString where = engine == Engine::SQLite && !s.sqliteWhere.isEmpty() ? s.sqliteWhere : s.where;
    // The page's keys by the order's columns alone, then the page's rows.
    return products::productSearchSelect() + QStringLiteral(" WHERE p.product_id IN (SELECT p.product_id FROM Products p WHERE ") + where + kOrder
        + QStringLiteral(" LIMIT %1)").arg(kPage) + kOrder;
}

// Gives the caller a connection of its own, and fills the engine's data on first use. Call it
// before reading ids[engine], which is set here.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!ids.count(engine))
        ids[engine] = populate(*db);
    return db;
}

// The procedure's connection: on PostgreSQL with KOVIRA_BENCH_ROLES=1 the bench user's own
// role, under the company policy, as a workstation after its login.
std::unique_ptr<Database> openedAsUser(const std::string &engine)
{
    // Goes through opened() first even when another login follows, since the user's id and the
    // right to set up the role come from that connection.
    auto db = opened(engine);
    if (db->engine() != Engine::PostgreSQL || qEnvironmentVariable("KOVIRA_BENCH_ROLES") != QLatin1String("1"))
        return db;
    const qint64 user = ids[engine].user;
    const QString password = QStringLiteral("bench-%1").arg(user);
    // The role must exist with this password before the second connection below can log in with
    // it, so this is a transaction of its own that ends first.
    db->transaction(Database::Mode::Write, [&] { ServerRoles::syncUserRole(*db, user, password); });
    // A copy, so that the shared entry keeps its own login for the bare side and for later calls.
    ConnectionSettings own = engines.at(engine);
    own.user = ServerRoles::roleOf(*db, user);
    own.password = password;
    return Database::open(own);
}

// The procedure's side: runs SelectProduct for the first page and returns its product ids in the
// order received. No result set at all gives an empty list.
QList<qint64> layerIds(Database &db, const Ids &c, const QString &typed)
{
    const ProcResult r = db.call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), c.company},
                                                                    {QStringLiteral("@User_ID"), c.user},
                                                                    {QStringLiteral("@Product_ID"), 0},
                                                                    {QStringLiteral("@Product_SearchString"), typed},
                                                                    {QStringLiteral("@Search_Type"), 1},
                                                                    {PickPaging::OffsetParam, 0},
                                                                    {PickPaging::SizeParam, kPage}});
    QList<qint64> out;
    if (!r.resultSets.isEmpty())
        for (int i = 0; i < r.resultSet(0).rowCount(); ++i)
            out << r.resultSet(0).value(i, QStringLiteral("product_id")).toLongLong();
    return out;
}

// Every value of every row read, as the procedure reads them for the pick dialog.
QList<qint64> bareIds(QSqlQuery &q, const QVariantList &values)
{
    // Binds by position, so the values must be in the order valuesOf gives them. The query is
    // already prepared and is executed again with each call.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    QList<qint64> out;
    // A failed statement answers the single id -1, which keeps it apart from a search that finds
    // nothing and makes the comparison in bare() fail.
    if (!q.exec())
        return {-1};
    const int columns = q.record().count();
    while (q.next()) {
        // Column 0 of the select list is taken as the product id; the loop below starts at 1
        // because this line has already read it.
        out << q.value(0).toLongLong();
        for (int c = 1; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
    }
    return out;
}

// Sorts the caller's vector in place and takes the element at 95% of its length, rounded down: of
// 10 calls index 9, the slowest; of a single call, that call.
double p95(std::vector<double> &ms)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
}

// Serves both as the benchmark's registered name and as the key of the result maps, so main finds
// a figure only if it builds the same text.
std::string key(const char *kind, const std::string &engine, const Shape &shape) { return std::string(kind) + "/" + engine + "/" + shape.name; }

// Times whole procedure calls, from db.call to the list of ids. The library may run this function
// several times with growing iteration counts; the vector of times is local, so p95s keeps the
// figure of the last run.
void layer(benchmark::State &state, const std::string &engine, const Shape &shape)
{
    auto db = openedAsUser(engine);
    const Ids c = ids[engine];
    std::vector<double> ms;
    QList<qint64> rows;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = layerIds(*db, c, shape.typed);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = double(rows.size());
    p95s[key("layer", engine, shape)] = p95(ms);
    // Round trips of one call, transaction control included.
    db->countStatements = true;
    // Counting is switched on after the timed loop and for one extra call, so it adds nothing to
    // the measured times. The difference is taken because the counter is a running total.
    const qint64 before = db->statementCount();
    layerIds(*db, c, shape.typed);
    statements[key("layer", engine, shape)] = db->statementCount() - before;
    db->countStatements = false;
    state.counters["statements"] = double(statements[key("layer", engine, shape)]);
}

// Times the hand-written statement, after checking that it answers what the procedure does. It
// uses opened() and not openedAsUser(), so the bench user's role affects just the procedure's
// side.
void bare(benchmark::State &state, const std::string &engine, const Shape &shape)
{
    auto db = opened(engine);
    const Ids c = ids[engine];
    QSqlQuery q(db->connection());
    // Set before the statement runs, so the driver need not keep rows already passed; bareIds only
    // moves forward.
    q.setForwardOnly(true);
    // Prepared once, outside the loop: the timed part is binding, executing and reading, without
    // the cost of preparing.
    if (!q.prepare(bareSql(shape, db->engine()))) {
        state.SkipWithError(q.lastError().text().toStdString().c_str());
        return;
    }
    const QVariantList values = valuesOf(shape, db->engine(), c.company);
    // The same products in the same order, or the comparison means nothing.
    const QList<qint64> expected = layerIds(*db, c, shape.typed), got = bareIds(q, values);
    if (got != expected) {
        state.SkipWithError(QStringLiteral("bare statement answers %1 rows, the procedure %2 (or in another order)")
                                .arg(got.size())
                                .arg(expected.size())
                                .toStdString()
                                .c_str());
        return;
    }
    // Reached only when both lists matched, so the printed row count holds for both sides.
    rowCounts[key("bare", engine, shape)] = expected.size();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(bareIds(q, values));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = double(expected.size());
    p95s[key("bare", engine, shape)] = p95(ms);
}

} // namespace

// Registers a layer and a bare benchmark for each pair of engine and shape, runs them, then prints
// one table from the maps they filled. Connections are opened inside the benchmarks, so an engine
// is filled when its first selected benchmark starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must outlive the benchmarks, as the folder is removed when this object is destroyed at the
    // end of main.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    const std::vector<Shape> all = shapes();
    for (const auto &[name, settings] : engines) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        // The lambdas below capture by value, since they run after these loops have ended.
        const std::string engine = name;
        for (const Shape &shape : all) {
            benchmark::RegisterBenchmark(key("layer", engine, shape).c_str(),
                                         [engine, shape](benchmark::State &st) { layer(st, engine, shape); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(key("bare", engine, shape).c_str(),
                                         [engine, shape](benchmark::State &st) { bare(st, engine, shape); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Takes the library's own --benchmark_ options out of argv; --benchmark_filter can leave some
    // of the registered benchmarks out of the run.
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d products, page of %d\n%-9s %-17s %6s %12s %10s %11s %12s %10s %6s\n", kProducts, kPage, "engine", "search", "rows",
                "procedure ms", "p95 ms", "statements", "bare ms", "p95 ms", "ratio");
    for (const auto &[name, settings] : engines)
        for (const Shape &shape : all) {
            // A name without a time reads as 0 here. The ratio l / b is the procedure's time over
            // the bare statement's: 3 ms beside 2 ms prints 1.50.
            const double l = timings[key("layer", name, shape)], b = timings[key("bare", name, shape)];
            // Leaves out shapes with no bare time, for instance those filtered out, and keeps the
            // ratio from dividing by zero.
            if (b > 0)
                std::printf("%-9s %-17s %6lld %12.2f %10.2f %11lld %12.2f %10.2f %6.2f\n", name.c_str(), shape.name.c_str(),
                            rowCounts[key("bare", name, shape)], l / 1e6, p95s[key("layer", name, shape)],
                            statements[key("layer", name, shape)], b / 1e6, p95s[key("bare", name, shape)], l / b);
        }
    benchmark::Shutdown();
    return 0;
}
