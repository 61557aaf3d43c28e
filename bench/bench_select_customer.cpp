// SelectCustomer on 200,000 customers of one company (a branch for every tenth) for each
// search shape, beside the best hand-written statement for the same rows, each side
// reading every value; "paged" shapes ask for the second window of 25 rows, as the pick
// dialog does while the user scrolls. Before timing, both sides must return the same
// customers in the same order.
//   bench_select_customer                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_select_customer   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=1000000 bench_select_customer   another number of customers
// After the ratios, each side's p50 and p95 over its timed calls.
// The database may be shared with other benchmarks: the company is found by its name and
// every id used is that company's own.
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace kovira;

namespace {

const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") : 200000;
const QString kCompanyName = QStringLiteral("bench_select_customer");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
std::map<std::string, qint64> rowCounts;

const QStringList kSurnames{QStringLiteral("Παπαδόπουλος"), QStringLiteral("Γεωργίου"), QStringLiteral("Νικολάου"),
                            QStringLiteral("Ιωάννου"),      QStringLiteral("Δημητρίου"), QStringLiteral("Κωνσταντίνου")};

// Fills the company once per database (kept between runs: a second run reuses it).
bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    const auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), o.company}})
            .toLongLong();
    };
    if (o.company > 0 && count() == kCustomers)
        return o;
    std::fprintf(stderr, "bench_select_customer: filling %d customers on %s\n", kCustomers, bench::engineName(db));
    db.transaction(Database::Mode::Write, [&] {
        if (o.company <= 0)
            o = bench::createCompany(db, kCompanyName, 1);
        const Binds c{{QStringLiteral("c"), o.company}};
        db.exec(QStringLiteral("DELETE FROM Branches WHERE Branch_Customer_id IN (SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c)"), c);
        db.exec(QStringLiteral("DELETE FROM Customers WHERE Customer_Company_ID = :c"), c);
        const bool sqlite = db.engine() == Engine::SQLite;
        const QString n = QStringLiteral("(i - 1)");
        const QString code = sqlite ? QStringLiteral("printf('%06d', i - 1)") : QStringLiteral("lpad(CAST(i - 1 AS TEXT), 6, '0')");
        const QString phone = sqlite ? QStringLiteral("printf('%07d', i - 1)") : QStringLiteral("lpad(CAST(i - 1 AS TEXT), 7, '0')");
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code,"
                               " Customer_Lastname, Customer_Firstname, Customer_AFM, Customer_phone1)"
                               " SELECT %1, %2, 1, 'K' || %3, %4 || CAST(%5 AS TEXT), 'Όνομα' || CAST(%5 % 997 AS TEXT),"
                               " CAST(100000000 + %5 AS TEXT), '210' || %6 FROM (%7) AS src")
                    .arg(o.company)
                    .arg(o.shop)
                    .arg(code, bench::arrayPick(kSurnames, n), n, phone, bench::numberSeries(db, kCustomers)));
        db.exec(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_City)"
                               " SELECT Customer_id, 'Οδός ' || CAST(CAST(substr(Customer_Code, 2) AS INTEGER) AS TEXT), 'Αθήνα'"
                               " FROM Customers WHERE Customer_Company_ID = :c AND Customer_Code LIKE '%0'"),
                c);
    });
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE Customers") : QStringLiteral("ANALYZE"));
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE Branches") : QStringLiteral("ANALYZE"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, companies, populate); }

// A search as typed, and the best statement by hand for the rows it answers on this data:
// the one indexed condition that finds them (the other columns hold no such text).
struct Shape {
    std::string name;
    QString typed;
    int pageSize = 0;      // 0: no window (the first 100)
    QString where;         // after the company, kind, shop and active conditions
    QString sqliteWhere;   // SQLite's own, where its index differs
    QStringList values;    // of the '?' in `where`, in order
    QString match;         // SQLite's trigram table text, asked first
};

const QString hi = QString::fromUcs4(U"\U0010FFFF");

// Where the text stands in `column`: at its start (an index range on the folded column) or
// anywhere in it (the trigram index: pg_trgm serves the LIKE, SQLite's table is asked first).
enum class Where { Start, Inside };

Shape shape(const std::string &name, const QString &typed, Where where, const QString &column, const QString &folded, int pageSize = 0)
{
    if (where == Where::Start)
        return Shape{name, typed, pageSize, QStringLiteral("kfold(c.%1) COLLATE \"C\" >= ? AND kfold(c.%1) COLLATE \"C\" < ?").arg(column),
                     QStringLiteral("kfold(c.%1) >= ? AND kfold(c.%1) < ?").arg(column), {folded, folded + hi}, {}};
    return Shape{name, typed, pageSize, QStringLiteral("kfold(c.%1) LIKE ?").arg(column),
                 QStringLiteral("c.Customer_id IN (SELECT rowid FROM Trigram_Customers WHERE Trigram_Customers MATCH ?) AND kfold(c.%1) LIKE ?").arg(column),
                 {u'%' + folded + u'%'}, u'"' + folded + u'"'};
}

std::vector<Shape> shapes()
{
    Shape both = shape("surname_and_first_name", QStringLiteral("Νικολάου2 Όνομα2"), Where::Start, QStringLiteral("Customer_Lastname"),
                       QStringLiteral("νικολαου2"));
    both.where += QStringLiteral(" AND kfold(c.Customer_Firstname) COLLATE \"C\" >= ? AND kfold(c.Customer_Firstname) COLLATE \"C\" < ?");
    both.sqliteWhere += QStringLiteral(" AND kfold(c.Customer_Firstname) >= ? AND kfold(c.Customer_Firstname) < ?");
    both.values << QStringLiteral("ονομα2") << QStringLiteral("ονομα2") + hi;
    const QString surname = QStringLiteral("Customer_Lastname");
    return {shape("code", QStringLiteral("K12345"), Where::Start, QStringLiteral("Customer_Code"), QStringLiteral("k12345")),
            shape("surname_prefix", QStringLiteral("Γεωργ"), Where::Start, surname, QStringLiteral("γεωργ")),
            both,
            shape("tax_number", QStringLiteral("1000123"), Where::Start, QStringLiteral("Customer_AFM"), QStringLiteral("1000123")),
            shape("leading_star", QStringLiteral("*ου1999"), Where::Inside, surname, QStringLiteral("ου1999")),
            shape("paged_surname_prefix", QStringLiteral("Γεωργ"), Where::Start, surname, QStringLiteral("γεωργ"), 25),
            shape("paged_leading_star", QStringLiteral("*ου1"), Where::Inside, surname, QStringLiteral("ου1"), 25)};
}

QString bareSql(const Shape &s, Engine engine)
{
    const QString where = engine == Engine::SQLite ? s.sqliteWhere : s.where;
    return QStringLiteral("SELECT c.*, d.* FROM Customers c LEFT JOIN Doy d ON d.doy_id = c.Customer_doy_id"
                          " WHERE c.Customer_Company_ID = ? AND c.Customer_CustomerType = 1 AND c.Customer_Shop_id = ?"
                          " AND (c.Customer_NotActive = 0 OR c.Customer_NotActive IS NULL) AND ")
        + where + QStringLiteral(" ORDER BY c.Customer_id LIMIT %1 OFFSET %2").arg(s.pageSize > 0 ? s.pageSize : 100).arg(s.pageSize);
}

QVariantList bareValues(const Shape &s, Engine engine, const bench::BenchCompany &o)
{
    QVariantList v{o.company, o.shop};
    if (engine == Engine::SQLite && !s.match.isEmpty())
        v << s.match;
    for (const QString &x : s.values)
        v << x;
    return v;
}

QList<qint64> layerIds(Database &db, const bench::BenchCompany &o, const Shape &s)
{
    Params params{{QStringLiteral("@Company_ID"), o.company},
                  {QStringLiteral("@User_ID"), o.user},
                  {QStringLiteral("@Customer_Type"), 1},
                  {QStringLiteral("@Customer_SearchString"), s.typed},
                  {QStringLiteral("@Search_Type"), 1}};
    if (s.pageSize > 0) {
        params.insert(QStringLiteral("@Page_Offset"), s.pageSize);
        params.insert(QStringLiteral("@Page_Size"), s.pageSize);
    }
    const ProcResult r = db.call(QStringLiteral("SelectCustomer"), params);
    QList<qint64> out;
    const ResultSet &rows = r.resultSet(0);
    const int id = rows.column(QStringLiteral("Customer_id"));
    for (const QVariantList &row : rows.rows)
        out << row.value(id).toLongLong();
    return out;
}

// Every value of every row read; the customer ids in order.
QList<qint64> bareIds(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        return {-1};
    QList<qint64> out;
    const int columns = q.record().count();
    const int id = q.record().indexOf(QStringLiteral("Customer_id"));
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        out << q.value(id).toLongLong();
    }
    return out;
}

std::string key(const char *side, const Shape &s) { return std::string(side) + " " + s.name; }

// Both sides answer the same customers in the same order on every engine.
bool sameRows()
{
    bool same = true;
    for (const auto &[engine, settings] : engines) {
        Database &db = connection(engine);
        const bench::BenchCompany &o = companies.at(engine);
        for (const Shape &s : shapes()) {
            QSqlQuery q(db.connection());
            q.setForwardOnly(true);
            const QList<qint64> layer = layerIds(db, o, s);
            const QList<qint64> bare = q.prepare(bareSql(s, db.engine())) ? bareIds(q, bareValues(s, db.engine(), o)) : QList<qint64>{-1};
            rowCounts[bench::key(key("procedure", s), engine)] = layer.size();
            if (layer != bare || layer.isEmpty()) {
                std::fprintf(stderr, "%s %s: the procedure answers %lld rows, the bare statement %lld (or others, or in another order)\n",
                             engine.c_str(), s.name.c_str(), qint64(layer.size()), qint64(bare.size()));
                same = false;
            }
        }
    }
    return same;
}

// Milliseconds of each timed call, by key(side, shape) and engine.
std::map<std::string, std::vector<double>> callTimes;

// Runs `call` once per benchmark iteration, keeping its time.
template <typename Call>
void timed(benchmark::State &state, const std::string &name, Call call)
{
    std::vector<double> &ms = callTimes[name];
    ms.clear();
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(call());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
}

double percentile(std::vector<double> ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    std::vector<bench::Case> cases;
    std::vector<bench::Ratio> ratios;
    for (const Shape &s : shapes()) {
        cases.push_back({key("procedure", s), [s](benchmark::State &state, const std::string &engine) {
                             Database &db = connection(engine);
                             const bench::BenchCompany o = companies.at(engine);
                             timed(state, bench::key(key("procedure", s), engine), [&] { return layerIds(db, o, s); });
                         }});
        cases.push_back({key("bare", s), [s](benchmark::State &state, const std::string &engine) {
                             Database &db = connection(engine);
                             const bench::BenchCompany o = companies.at(engine);
                             QSqlQuery q(db.connection());
                             q.setForwardOnly(true);
                             if (!q.prepare(bareSql(s, db.engine()))) {
                                 state.SkipWithError(q.lastError().text().toStdString().c_str());
                                 return;
                             }
                             const QVariantList values = bareValues(s, db.engine(), o);
                             timed(state, bench::key(key("bare", s), engine), [&] { return bareIds(q, values); });
                         }});
        ratios.push_back({key("procedure", s), key("bare", s)});
    }
    const int code = bench::runCases(argc, argv, engines, cases, ratios,
                                     QStringLiteral("SelectCustomer, %1 customers: procedure beside the best hand-written statement").arg(kCustomers),
                                     &rowCounts, sameRows);
    std::printf("\n%-9s %-42s %10s %10s %10s %10s\n", "engine", "shape", "p50 ms", "p95 ms", "bare p50", "bare p95");
    for (const auto &[engine, settings] : engines)
        for (const Shape &s : shapes()) {
            const auto &layer = callTimes[bench::key(key("procedure", s), engine)], &bare = callTimes[bench::key(key("bare", s), engine)];
            if (!layer.empty())
                std::printf("%-9s %-42s %10.2f %10.2f %10.2f %10.2f\n", engine.c_str(), s.name.c_str(), percentile(layer, 0.5),
                            percentile(layer, 0.95), percentile(bare, 0.5), percentile(bare, 0.95));
        }
    return code;
}
