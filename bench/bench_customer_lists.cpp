// Opening one customer's lists on the card (the eight lists of the services and "Λοιπά"
// pages, each a few hundred rows) among 200,000 customers, through the lists' model: all in
// one call as the card reads them, and one call per list; beside the bare indexed queries
// that read the same rows. The statements each way sends are printed with the ratios.
//   bench_customer_lists                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_customer_lists   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=20000 KOVIRA_BENCH_LIST_ROWS=100 bench_customer_lists   a smaller run
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "parties/model/PartyLists.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::parties;

namespace {

int envOr(const char *name, int fallback) { return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback; }

const int kCustomers = envOr("KOVIRA_BENCH_CUSTOMERS", 200000);
const int kRows = envOr("KOVIRA_BENCH_LIST_ROWS", 300);
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
struct World {
    qint64 company = 0, user = 0, customer = 0;
};
std::map<std::string, World> worlds;

QList<const PartyListDesc *> cardLists()
{
    QList<const PartyListDesc *> out;
    for (const PartyListDesc *d : partyLists::all())
        if (d->generic())
            out << d;
    return out;
}

// One free-text column of the list to fill: not a generated number, and not the works'
// times, which hold "hh:mm" in five characters.
QString textColumn(const PartyListDesc &d)
{
    static const QStringList skipped{QStringLiteral("CustomerContract_Number"), QStringLiteral("CustomerProduct_serialNo"),
                                     QStringLiteral("CustomerWork_TimeStart"), QStringLiteral("CustomerWork_TimeEnd"),
                                     QStringLiteral("CustomerWork_hours")};
    for (const PartyListColumn &c : d.columns)
        if (c.stored && c.grid.type == ColumnType::Text && d.stampNow.indexOf(c.grid.field) < 0 && !skipped.contains(c.grid.field))
            return c.grid.field;
    return {};
}

// Rows of a list from a number series: the customer and the text column from expressions
// of `i`; a call names an employee.
QString fillSql(const PartyListDesc &d, const QString &customer, const QString &text, const QString &series)
{
    const bool call = &d == &partyLists::calls();
    return QStringLiteral("INSERT INTO %1 (%2, %3%4) SELECT %5, %6%7 FROM (%8) n")
        .arg(d.table, d.pointer, textColumn(d), call ? QStringLiteral(", CustomerCall_Employee_id") : QString(), customer, text,
             call ? QStringLiteral(", 1") : QString(), series);
}

World populate(Database &db)
{
    Schema::upgrade(db);
    World w;
    const QString marker = QStringLiteral("bench_customer_lists");
    w.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), marker}}).toLongLong();
    if (w.company == 0) {
        db.transaction(Database::Mode::Write, [&] {
            w.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), marker}})
                            .toLongLong();
            const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                          {{QStringLiteral("c"), w.company}})
                                    .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                   " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, :n, 'x', :s, :ids)"),
                    {{QStringLiteral("c"), w.company}, {QStringLiteral("n"), marker}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}});
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                   " SELECT :c, :s, 1, 'L' || CAST(i AS VARCHAR(12)), 'Πελάτης ' || CAST(i AS VARCHAR(12)) FROM (%1) n")
                        .arg(bench::numberSeries(db, kCustomers)),
                    {{QStringLiteral("c"), w.company}, {QStringLiteral("s"), shop}});
            const qint64 first = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"),
                                           {{QStringLiteral("c"), w.company}})
                                     .toLongLong();
            // Every list: a row for one customer in a hundred.
            for (const PartyListDesc *d : cardLists())
                db.exec(fillSql(*d, QStringLiteral(":first + i * 100"), QStringLiteral("'γραμμή'"), bench::numberSeries(db, kCustomers / 100 - 1)),
                        {{QStringLiteral("first"), first}});
        });
    }
    w.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), w.company}})
                 .toLongLong();
    w.customer = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), w.company}})
                     .toLongLong()
                 + kCustomers / 2 + 7;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersWorks WHERE CustomerWork_Customer_id = :p"), {{QStringLiteral("p"), w.customer}}).toInt() == 0) {
        db.transaction(Database::Mode::Write, [&] {
            for (const PartyListDesc *d : cardLists())
                db.exec(fillSql(*d, QStringLiteral(":p"), QStringLiteral("'Γραμμή ' || CAST(i AS VARCHAR(12))"), bench::numberSeries(db, kRows)),
                        {{QStringLiteral("p"), w.customer}});
        });
        // Measured as a database in use, with its statistics, not as one just filled.
        db.exec(QStringLiteral("ANALYZE"));
    }
    return w;
}

std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    if (!worlds.count(engine))
        worlds[engine] = populate(*db);
    return db;
}

// Statements sent per open, transaction control included, by name.
std::map<std::string, double> statements;

// The card's lists read through their model: all in one call, as the card opens a
// customer (`together`), or each by its own call.
void layer(benchmark::State &state, const std::string &engine, bool together)
{
    auto db = opened(engine);
    const World w = worlds.at(engine);
    Session session;
    session.Company_ID = int(w.company);
    session.User_ID = int(w.user);
    std::vector<std::unique_ptr<PartyChildList>> lists;
    QList<PartyChildList *> all;
    for (const PartyListDesc *d : cardLists()) {
        lists.push_back(std::make_unique<PartyChildList>(*db, session, *d));
        all << lists.back().get();
    }
    auto open = [&] {
        qint64 rows = 0;
        if (together)
            PartyChildList::loadAll(all, w.customer);
        else
            for (PartyChildList *l : all)
                l->load(w.customer);
        for (PartyChildList *l : all)
            rows += l->rowCount();
        return rows;
    };
    db->countStatements = true;
    const qint64 before = db->statementCount();
    const qint64 rows = open();
    statements[(together ? "card/" : "each/") + engine] = double(db->statementCount() - before);
    db->countStatements = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(open());
    state.counters["rows"] = double(rows);
}

// The same rows by the bare engine: one indexed query per list, every row read.
void bare(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    const World w = worlds.at(engine);
    QStringList sqls;
    for (const PartyListDesc *d : cardLists())
        sqls << QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(d->table, d->pointer, d->order);
    for (auto _ : state)
        for (const QString &sql : sqls)
            bench::bareRead(state, *db, sql, {w.customer});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        const std::string engine = name;
        benchmark::RegisterBenchmark(("card/" + name).c_str(), [engine](benchmark::State &st) { layer(st, engine, true); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("each/" + name).c_str(), [engine](benchmark::State &st) { layer(st, engine, false); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        const double card = timings["card/" + name], each = timings["each/" + name], b = timings["bare/" + name];
        if (b > 0)
            std::printf("%s: %d customers, %d rows in each of %d lists: card %.1f us (%.0f statements), one call per list %.1f us (%.0f),"
                        " bare %.1f us (%d); ratio %.2f, per list %.2f\n",
                        name.c_str(), kCustomers, kRows, int(cardLists().size()), card / 1000, statements["card/" + name], each / 1000,
                        statements["each/" + name], b / 1000, int(cardLists().size()), card / b, each / b);
    }
    benchmark::Shutdown();
    return 0;
}
