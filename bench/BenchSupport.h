#pragma once

#include "database/Database.h"
#include "database/DbError.h"
#include "database/ProcedureRight.h"
#include "core/model/startup/StartupDemo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kovira::bench {

// The engines a benchmark runs on: SQLite in `dir`, and PostgreSQL (database kovira_bench)
// when KOVIRA_BENCH_PG=host:port[/user] names a server.
inline std::map<std::string, ConnectionSettings> engines(const QTemporaryDir &dir)
{
    std::map<std::string, ConnectionSettings> out;
    out["sqlite"] = ConnectionSettings::sqlite(dir.filePath(QStringLiteral("bench.db")));
    const QString pg = qEnvironmentVariable("KOVIRA_BENCH_PG");
    if (!pg.isEmpty()) {
        const QStringList parts = pg.split(u'/');
        out["postgres"] = ConnectionSettings::postgres(parts.value(0), QStringLiteral("kovira_bench"), parts.value(1));
    }
    return out;
}

// The open connection of each engine. main calls closeConnections() before it returns: a
// connection destroyed after Qt's SQL registry is gone crashes the exit.
inline std::map<std::string, std::unique_ptr<Database>> &openConnections()
{
    static std::map<std::string, std::unique_ptr<Database>> open;
    return open;
}
inline void closeConnections() { openConnections().clear(); }

// The engine's connection, opened and filled by `populate` (whose answer is kept in `ids`)
// on first use.
template <class Ids, class Populate>
Database &connectionOf(const std::string &engine, const std::map<std::string, ConnectionSettings> &engines, std::map<std::string, Ids> &ids,
                       Populate populate)
{
    auto &db = openConnections()[engine];
    if (!db) {
        db = Database::open(engines.at(engine));
        ids[engine] = populate(*db);
    }
    return *db;
}

// The numbers 1..rows as a query of one column `i`, on either engine.
inline QString numberSeries(const Database &db, int rows)
{
    return db.engine() == Engine::SQLite
        ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s").arg(rows)
        : QStringLiteral("SELECT i FROM generate_series(1, %1) AS g(i)").arg(rows);
}

// Whether `table` already holds `rows` rows: a PostgreSQL database kept from an earlier run.
inline bool holdsRows(Database &db, const QString &table, int rows)
{
    try {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() == rows;
    } catch (const DbError &) {
        return false; // no such table yet
    }
}

// The bare engine: one prepared statement with positional values, every row stepped over
// and, with `readValues`, every value of it read once, as a caller of the report does (on
// PostgreSQL a row stepped over without its values costs next to nothing).
// `q` prepared with `sql` and run with positional `values`; false, and the case skipped,
// when the engine refuses it.
inline bool bareExec(benchmark::State &state, QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql)) {
        state.SkipWithError(q.lastError().text().toStdString().c_str());
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        state.SkipWithError(q.lastError().text().toStdString().c_str());
        return false;
    }
    return true;
}

inline void bareStatement(benchmark::State &state, Database &db, const QString &sql, const QVariantList &values, bool readValues)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!bareExec(state, q, sql, values))
        return;
    const int columns = readValues ? q.record().count() : 0;
    qint64 n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(++n);
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
    }
}

inline void bareQuery(benchmark::State &state, Database &db, const QString &sql, const QVariantList &values)
{
    bareStatement(state, db, sql, values, false);
}
inline void bareRead(benchmark::State &state, Database &db, const QString &sql, const QVariantList &values)
{
    bareStatement(state, db, sql, values, true);
}

// The console report, keeping each run's real time in nanoseconds per iteration by name,
// for the ratios a benchmark prints at the end.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    explicit TimingReporter(std::map<std::string, double> &timings) : m_timings(timings) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // With repetitions the mean stands for the case, also when only aggregates are reported.
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "mean")
                    m_timings[r.run_name.str()] = ns;
            } else {
                m_timings[r.benchmark_name()] = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, double> &m_timings;
};

// "what/engine", the name a benchmark is registered and reported under.
inline std::string key(const std::string &what, const std::string &engine) { return what + "/" + engine; }

inline const char *engineName(const Database &db) { return db.engine() == Engine::SQLite ? "sqlite" : "postgres"; }

// Every value of every row of a statement read, as the grids read them; returns the rows.
inline qint64 readAll(Database &db, const QString &sql, const QVariantMap &binds)
{
    QSqlQuery &q = db.exec(sql, Binds(binds));
    qint64 n = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    q.finish();
    return n;
}

// `(CASE (index) % n WHEN 0 THEN 'first' …)`: one of `items` per row of a filling statement.
inline QString arrayPick(const QStringList &items, const QString &index)
{
    QStringList whens;
    for (int k = 0; k < items.size(); ++k)
        whens << QStringLiteral("WHEN %1 THEN '%2'").arg(k).arg(items.at(k));
    return QStringLiteral("(CASE (%1) % %2 %3 END)").arg(index).arg(items.size()).arg(whens.join(u' '));
}

// The company a benchmark keeps between runs, by its name: a shop, its storages and a user
// who sees the shop. Ids are 0 when there is no such company yet.
struct BenchCompany {
    qint64 company = 0, shop = 0, user = 0;
    QList<qint64> storages;
};

inline BenchCompany findCompany(Database &db, const QString &name)
{
    BenchCompany o;
    o.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), name}}).toLongLong();
    if (o.company <= 0)
        return o;
    const Binds c{{QStringLiteral("c"), o.company}};
    o.shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), c).toLongLong();
    o.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c).toLongLong();
    QSqlQuery &q = db.exec(QStringLiteral("SELECT storage_ID FROM ShopsStorages WHERE storage_Company_ID = :c ORDER BY storage_ID"), c);
    while (q.next())
        o.storages << q.value(0).toLongLong();
    q.finish();
    return o;
}

// Every item of the program's rights catalogue granted to `user`, as to a new database's
// first administrator (the layer checks each writer's right).
inline void grantAllRights(Database &db, qint64 user)
{
    DemoCompany::ensureRightsCatalogue(db);
    db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                           " Security_UserRight_value) SELECT :u, r.Security_Right_id, 1 FROM Security_Rights r"
                           " WHERE NOT EXISTS (SELECT 1 FROM Security_usersRights x WHERE x.Security_UserRight_User_id = :u2"
                           " AND x.Security_UserRight_Right_id = r.Security_Right_id)"),
            {{QStringLiteral("u"), user}, {QStringLiteral("u2"), user}});
    rightsChanged();
}

// A new company named `name` with one shop, `storages` storages ("Αποθήκη 1" …) and the user
// "bench" who sees the shop; inside the caller's transaction.
inline BenchCompany createCompany(Database &db, const QString &name, int storages)
{
    BenchCompany o;
    o.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), name}}).toLongLong();
    const Binds c{{QStringLiteral("c"), o.company}};
    o.shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Κατάστημα') RETURNING shop_id"), c)
                 .toLongLong();
    for (int i = 1; i <= storages; ++i)
        o.storages << db.scalar(QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"
                                               " RETURNING storage_ID"),
                                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}, {QStringLiteral("t"), QStringLiteral("Αποθήκη %1").arg(i)}})
                          .toLongLong();
    o.user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                                      " Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :see) RETURNING Security_User_id"),
                       {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}, {QStringLiteral("see"), QString::number(o.shop)}})
                 .toLongLong();
    grantAllRights(db, o.user);
    return o;
}

// The two stock kinds of the movement fillers: an incoming purchase and an outgoing sale.
struct StockKinds {
    qint64 in = 0, out = 0;
};

inline StockKinds createStockKinds(Database &db, qint64 company)
{
    const Binds c{{QStringLiteral("c"), company}};
    return {db.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                     " transaction_flag2) VALUES (:c, 3, 'ΑΓΟ', 'Αγορά', '+') RETURNING transaction_id"), c)
                .toLongLong(),
            db.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                     " transaction_flag3) VALUES (:c, 3, 'ΠΩΛ', 'Πώληση', '+') RETURNING transaction_id"), c)
                .toLongLong()};
}

// `count` stock movements of the products firstProduct .. firstProduct + products - 1 in turn,
// every third one outgoing, alternating between the first two storages; `date` is the
// movement's date as an expression of the row number i (1..count).
inline void fillStockMovements(Database &db, const BenchCompany &o, const StockKinds &kinds, qint64 firstProduct, int products, int count,
                               const QString &date)
{
    db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                           " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_ProductPrice, StorageTransaction_NetValue,"
                           " StorageTransaction_ShopStorage_ID, StorageTransaction_info) SELECT :c, %1,"
                           " CASE WHEN i % 3 = 0 THEN CAST(:out AS INTEGER) ELSE CAST(:in AS INTEGER) END, CAST(:p0 AS INTEGER) + i % %3, 1 + i % 5, 2,"
                           " 2 * (1 + i % 5), CASE WHEN i % 2 = 0 THEN CAST(:s1 AS INTEGER) ELSE CAST(:s2 AS INTEGER) END, 'κίνηση' FROM (%2) AS n")
                .arg(date, numberSeries(db, count))
                .arg(products),
            {{QStringLiteral("c"), o.company}, {QStringLiteral("out"), kinds.out}, {QStringLiteral("in"), kinds.in}, {QStringLiteral("p0"), firstProduct},
             {QStringLiteral("s1"), o.storages.value(0)}, {QStringLiteral("s2"), o.storages.value(1)}});
}

// One benchmark of the program, registered per engine as "name/engine".
struct Case {
    std::string name;
    std::function<void(benchmark::State &, const std::string &engine)> run;
};
// A row of the closing table: `what` beside `base`, on each engine.
struct Ratio {
    std::string what, base;
};

// The benchmarking part of a bench's main: each case registered per engine (milliseconds),
// the library's own options read, `check` (when given, false failing the program) run
// before the timings, the runs the command line picks, then `heading` and one ratio row per
// engine and pair, with its rows from `rows` (by key(what, engine)) where given.
// Returns the program's exit code.
inline int runCases(int &argc, char **argv, const std::map<std::string, ConnectionSettings> &engines, const std::vector<Case> &cases,
                    const std::vector<Ratio> &ratios, const QString &heading, const std::map<std::string, qint64> *rows = nullptr,
                    const std::function<bool()> &check = {})
{
    for (const auto &[engine, settings] : engines)
        for (const Case &c : cases) {
            const std::string e = engine;
            const auto run = c.run;
            benchmark::RegisterBenchmark(key(c.name, e).c_str(), [e, run](benchmark::State &st) { run(st, e); })->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    const bool held = !check || check();
    std::map<std::string, double> timings;
    TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%s\n%-9s %-42s %8s %10s %10s %6s\n", qPrintable(heading), "engine", "comparison", "rows", "ms", "base ms", "ratio");
    for (const auto &[engine, settings] : engines)
        for (const Ratio &r : ratios) {
            const double a = timings[key(r.what, engine)], b = timings[key(r.base, engine)];
            if (b <= 0)
                continue;
            const auto n = rows ? rows->find(key(r.what, engine)) : std::map<std::string, qint64>::const_iterator();
            std::printf("%-9s %-42s %8s %10.2f %10.2f %6.2f\n", engine.c_str(), (r.what + " / " + r.base).c_str(),
                        rows && n != rows->end() ? std::to_string(n->second).c_str() : "", a / 1e6, b / 1e6, a / b);
        }
    std::fflush(stdout);
    closeConnections();
    benchmark::Shutdown();
    return held ? 0 : 1;
}

} // namespace kovira::bench
