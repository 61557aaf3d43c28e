// The maturity register over 500,000 cheques: its first page with no filter as the
// server-mode grid reads it (the count, then the first window by number), and marking
// 10,000 of them paid in one procedure, each beside the bare statements that do the same
// (goal: within 1.5×).
//   bench_cheques                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_cheques    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CHEQUES=100000 bench_cheques         fewer cheques
#include "bench/BenchSupport.h"
#include "database/ProcedureRight.h"
#include "database/GreekFold.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Dialect.h"
#include "database/Schema.h"
#include "finance/model/BillsRegister.h"
#include "finance/procedures/Cheques.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times the register's first page and the marking of cheques as paid on each configured engine,
// beside raw SQL for the same work, and prints the ratio. The four cases per engine get their
// database from connection, which is handed populate and the shared ids map, and then read the
// company, user, shop and cheque list from ids. The reporter gathers the times in timings, which
// main reads once the run is over. An environment value that is unset, not a number, zero or
// negative falls back to 500,000 cheques.
const int kCheques = qEnvironmentVariableIntValue("KOVIRA_BENCH_CHEQUES") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CHEQUES") : 500000;
// An upper limit on the list. With one cheque in 50 taken, 500,000 cheques give exactly 10,000
// ids, while 100,000 cheques give 2,000.
const int kMarked = 10000;
const QString kCompanyName = QStringLiteral("bench_cheques");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;

struct Ids {
    qint64 company = 0, user = 0, shop = 0;
    QString marked; // every 50th cheque of the company
};
std::map<std::string, Ids> ids;

// An aggregate such as MIN over no rows yields NULL, which toLongLong turns into 0, so 0 stands
// for "not found" in populate.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

// Reuses the company of an earlier run when it holds exactly kCheques cheques, otherwise fills a
// new one. Both paths end in find, which completes the ids from what is stored.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Reads o.company through the reference capture, so the company must be set before the call.
    auto find = [&] {
        const Binds c{{QStringLiteral("c"), o.company}};
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c);
        o.shop = id(db, QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), c);
        const ResultSet r = ResultSet::fromQuery(db.exec(QStringLiteral("SELECT bill_id FROM Bills WHERE bill_Company_ID = :c ORDER BY bill_id"), c));
        QList<qint64> list;
        // Takes rows 0, 50, 100 and so on in bill_id order, so the same stored cheques give the
        // same list in a later run.
        for (int i = 0; i < r.rowCount() && list.size() < kMarked; i += 50)
            list << r.rows.at(i).at(0).toLongLong();
        o.marked = IdList::join(list);
    };
    o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
    // The company test comes first, so nothing is counted when the name was not found.
    if (o.company > 0
        && id(db, QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_Company_ID = :c"), {{QStringLiteral("c"), o.company}}) == kCheques) {
        find();
        return o;
    }
    std::fprintf(stderr, "bench_cheques: filling %d cheques on %s\n", kCheques, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // One transaction for the whole fill, so an interrupted run leaves no company with part of its
    // cheques for the count above to find.
    db.transaction(Database::Mode::Write, [&] {
        o.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), o.company}};
        o.shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'BC', 'Κατάστημα') RETURNING shop_id"), c);
        o.user = id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                       " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench_cheques', 'x', :s, :see)"
                                       " RETURNING Security_User_id"),
                  {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}, {QStringLiteral("see"), QString::number(o.shop)}});
        // The right is built as two rows: this one for the cheque form and a 'Store' child that
        // points to it by parent id. The child is the one granted to the user under whom markPaid
        // runs.
        const qint64 parent = id(db, QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Type)"
                                                    " VALUES ('bench', :f, 2) RETURNING Security_Right_id"),
                                 {{QStringLiteral("f"), finance::chequeRightsForm()}});
        const qint64 right = id(db, QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                                                   " Security_Right_Type) VALUES (:p, 'Store', 'Store', 2) RETURNING Security_Right_id"),
                                {{QStringLiteral("p"), parent}});
        db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                               " VALUES (:u, :r, 1)"),
                {{QStringLiteral("u"), o.user}, {QStringLiteral("r"), right}});
        kovira::rightsChanged();
        // SQLite adds days through a text modifier, PostgreSQL by adding an integer to a DATE. The
        // due dates repeat every 2,000 cheques: i = 1999 falls on 2025-06-22 and i = 2000 is back
        // on 2020-01-01.
        const QString due = db.engine() == Engine::SQLite ? QStringLiteral("date('2020-01-01', '+' || (i % 2000) || ' days')")
                                                          : QStringLiteral("DATE '2020-01-01' + (i % 2000)");
        // Adding 1,000,000 keeps the numbers at seven digits for the usual sizes, so their text
        // order is also their numeric order: i = 7 gives N1000007. Interest is 0, so value and sum
        // agree; i = 120 gives 120 for both.
        db.exec(QStringLiteral("INSERT INTO Bills (bill_Company_ID, Bill_Shop_id, bill_code, bill_number, bill_billstate_id, bill_dateOfExpiry,"
                               " bill_issuedByCustomer_Code, bill_issuedByCustomer_Lastname, bill_value, bill_interest, bill_sum)"
                               " SELECT :c, :s, 'BC-' || i, 'N' || (1000000 + i), 1, %1, 'Εμάς', 'Εμάς', 100 + i % 50, 0, 100 + i % 50 FROM (%2) AS n")
                    .arg(due, bench::numberSeries(db, kCheques)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}});
    });
    // Refreshes the planner's statistics after the bulk insert, so that the timed statements are
    // planned for the filled table and not for its earlier size.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE Bills"));
    find();
    return o;
}

// Has to run before a case reads ids[engine]: operator[] on an absent entry would quietly create
// one with company 0 and an empty cheque list.
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// The query and the model are built anew in each iteration, so their construction is part of the
// time and no rows are carried over from the previous round.
void firstPage(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    for (auto _ : state) {
        const finance::RegisterQuery q = finance::registerQuery(db.dialect(), {}, o.company, QString::number(o.shop));
        ServerModeModel model(db, finance::registerSource(db.dialect(), q.condition, q.binds));
        // Sorting comes before the first read, so that the window is fetched in number order. The
        // column is looked up by name and follows changes in the order of the shown columns.
        model.sort(finance::registerShownColumns().indexOf(QStringLiteral("bill_number")), Qt::AscendingOrder);
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(model.value(0, 0));
    }
}

// Both statements share v, whose order must match the question marks: company, then shop. The
// bill_id at the end of the ORDER BY settles equal numbers, so the 200 rows are the same every
// time.
void bareFirstPage(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    const QVariantList v{o.company, o.shop};
    for (auto _ : state) {
        bench::bareQuery(state, db, QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_Company_ID = ? AND Bill_Shop_id = ?"), v);
        bench::bareQuery(state, db,
                         QStringLiteral("SELECT b.*, bs.billstate_title FROM Bills b LEFT JOIN BillsStates bs ON bs.billstate_id = b.bill_billstate_id"
                                        " WHERE b.bill_Company_ID = ? AND b.Bill_Shop_id = ? ORDER BY ")
                             + codepointOrder(db.dialect(), QStringLiteral("kfold(b.bill_number)")) + QStringLiteral(", b.bill_id LIMIT 200"),
                         v);
    }
}

void markPaid(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    for (auto _ : state) {
        const ProcResult r = proc::BillsMarkPaid(db, {.User_id = int(o.user), .Bill_ids = o.marked, .Offline = false, .Marked = 0});
        // Anything but 1 turns the case into an error, so a refused call is not taken for a fast
        // one.
        if (r.returnValue != 1)
            state.SkipWithError("refused");
    }
}

void bareMarkPaid(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // Built once outside the loop, so that only its execution is timed. The id list goes in as a
    // single bind, however many cheques it holds, and the state is set without looking at the
    // present one.
    const QString sql = QStringLiteral("UPDATE Bills SET bill_billstate_id = 2 WHERE bill_Company_ID = :c AND bill_id IN (SELECT id FROM %1)")
                            .arg(db.dialect().idListSource(QStringLiteral(":ids")));
    // Each iteration has its own write transaction, so the commit is part of the time.
    for (auto _ : state)
        db.transaction(Database::Mode::Write, [&] { db.exec(sql, {{QStringLiteral("c"), o.company}, {QStringLiteral("ids"), o.marked}}); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the connections are opened and removed with its contents when main returns,
    // which is why closeConnections comes before that.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run later, inside RunSpecifiedBenchmarks, when the loop variable is gone, so
        // each keeps its own copy of the name.
        const std::string e = name;
        benchmark::RegisterBenchmark(("first_page/" + e).c_str(), [e](benchmark::State &st) { firstPage(st, e); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare_first_page/" + e).c_str(), [e](benchmark::State &st) { bareFirstPage(st, e); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("mark_paid/" + e).c_str(), [e](benchmark::State &st) { markPaid(st, e); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare_mark_paid/" + e).c_str(), [e](benchmark::State &st) { bareMarkPaid(st, e); })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d cheques, %d marked\n%-9s %-11s %10s %10s %6s\n", kCheques, kMarked, "engine", "work", "ours ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines)
        for (const char *w : {"first_page", "mark_paid"}) {
            // The keys are the registered names, such as mark_paid/ and bare_mark_paid/ followed
            // by the engine. Times are divided by 1e6 for milliseconds: 12,000,000 beside
            // 8,000,000 prints 12.00, 8.00 and a ratio of 1.50.
            const double l = timings[std::string(w) + "/" + name], b = timings["bare_" + std::string(w) + "/" + name];
            // A bare case left out by a filter on the command line has no entry and reads as 0;
            // its line is skipped, which also avoids a division by zero.
            if (b > 0)
                std::printf("%-9s %-11s %10.2f %10.2f %6.2f\n", name.c_str(), w, l / 1e6, b / 1e6, l / b);
        }
    std::fflush(stdout);
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
