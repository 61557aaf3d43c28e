// Bank movements over 1,000,000 rows (two bank accounts, two storages of two shops, three
// years): the card's balance with its last ten movements, and the bank movements manager's
// search of one account for a month (the count, then the first window), each beside the bare
// indexed queries that read the same rows.
//   bench_money_movements                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_money_movements    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_MOVEMENTS=100000 bench_money_movements       fewer movements
#include "bench/BenchSupport.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/session/Session.h"
#include "database/Schema.h"
#include "finance/model/MoneyMovements.h"
#include "finance/procedures/MoneyAccounts.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// The number of rows to seed. qEnvironmentVariableIntValue gives 0 for an unset or unreadable
// variable, so that case and a negative number both fall back to 1,000,000. populate() spreads the
// same three years over whatever count is set, so a smaller count thins out the days and does not
// shorten the period.
const int kMovements = qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_MOVEMENTS") : 1000000;
const QString kCompanyName = QStringLiteral("bench_money_movements");
// Both days belong to the month searched. The seeded dates start on 2024-01-01 and span 1,095
// days, so the month lies inside them. With 1,000,000 rows a day holds about 913 movements and the
// 31 days about 28,300, over both accounts and both shops.
const QDate kFrom(2025, 3, 1), kTo(2025, 3, 31);
std::map<std::string, ConnectionSettings> engines;
// Nanoseconds under the name each benchmark is registered with, "card/" or "bare_card/" plus the
// engine's name. main() looks the pairs up by these names.
std::map<std::string, double> timings;

// The rows the benchmarks ask for. An id of 0 means that no row was found.
struct Ids {
    qint64 company = 0, user = 0, shop = 0, account = 0;
};
// Read an entry only after connection() has been called for that engine: operator[] on a missing
// name would quietly yield ids of 0 and the queries would match nothing.
std::map<std::string, Ids> ids;

// A null result becomes 0. MIN over no rows is null, so a lookup that finds nothing gives 0, which
// populate() tests for.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Looks the ids up by the company's name. The company has to come first, because the three
    // other lookups bind its id. MIN makes the choice repeatable where there are two shops and two
    // accounts.
    auto find = [&] {
        o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), o.company}};
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), c);
        o.shop = id(db, QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), c);
        o.account = id(db, QStringLiteral("SELECT MIN(LogariasmosBank_id) FROM LogariasmoiBanks WHERE LogariasmosBank_Company_id = :c"), c);
    };
    find();
    // Seeding is skipped only when the company already holds exactly kMovements rows, which saves
    // the long filling on a database that outlives the run.
    if (o.company > 0
        && id(db, QStringLiteral("SELECT COUNT(*) FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_company_id = :c"),
              {{QStringLiteral("c"), o.company}})
               == kMovements)
        return o;
    std::fprintf(stderr, "bench_money_movements: filling %d movements on %s\n", kMovements, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // One transaction for the whole filling: if it fails midway, no company with only part of its
    // movements stays behind, and the rows are not committed one by one.
    db.transaction(Database::Mode::Write, [&] {
        const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), company}};
        QList<qint64> shops, storages, accounts;
        // Each pass adds a shop, a storage in that shop and a bank account. The account belongs to
        // the company, not to the shop, so movements of one account can fall in the storages of
        // both shops.
        for (const char *code : {"M1", "M2"}) {
            shops << id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, :code, :code2) RETURNING shop_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("code2"), QString::fromLatin1(code)}});
            storages << id(db, QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t) RETURNING storage_ID"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("s"), shops.last()}, {QStringLiteral("t"), QString::fromLatin1(code)}});
            accounts << id(db, QStringLiteral("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Description)"
                                              " VALUES (:c, :code, :d) RETURNING LogariasmosBank_id"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("code"), QStringLiteral("BENCH-") + QString::fromLatin1(code)},
                            {QStringLiteral("d"), QString::fromLatin1(code)}});
        }
        // The user may see the first shop only. This gives the shop filter something to exclude:
        // movements in the second storage must stay out of the last ten and out of the manager's
        // rows.
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :see)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shops.first()}, {QStringLiteral("see"), QString::number(shops.first())}});
        // Integer division turns the row number into a day offset, so dates rise with i and each
        // day gets a nearly equal share. With 1,000,000 rows, i = 500000 gives 500000 * 1095 /
        // 1000000 = 547 days, which is 2025-07-01.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2024-01-01', '+' || (i * 1095 / %1) || ' days')").arg(kMovements)
                                                           : QStringLiteral("DATE '2024-01-01' + (i * 1095 / %1)").arg(kMovements);
        // The same day with a time added. i % 80000 is at most 79999 seconds, or 22:13:19, so the
        // time never pushes a movement into the next day and both date columns agree. For i =
        // 500000 the remainder is 20000 seconds, 05:33:20.
        const QString real = db.engine() == Engine::SQLite ? QStringLiteral("datetime('2024-01-01', '+' || (i * 1095 / %1) || ' days', '+' || (i % 80000) || ' seconds')").arg(kMovements)
                                                           : QStringLiteral("TIMESTAMP '2024-01-01' + (i * 1095 / %1) * INTERVAL '1 day' + (i % 80000) * INTERVAL '1 second'").arg(kMovements);
        // Remainders by 3 and by 2 are independent, so each account has movements in both
        // storages: i = 2 goes to the first account and first storage, i = 6 to the first account
        // and second storage. A third of the rows land in the second storage. Values run from -90
        // to 109. The space after % in "i % 2" is needed, since "%2" would be taken as a place
        // marker by arg().
        db.exec(QStringLiteral("INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_user_id,"
                               " LogariasmosBankTransaction_Storage_id, LogariasmosBankTransaction_LogariasmosBank_id, LogariasmosBankTransaction_value,"
                               " LogariasmosBankTransaction_Date, LogariasmosBankTransaction_Time, LogariasmosBankTransaction_RealDate,"
                               " LogariasmosBankTransaction_Comment) SELECT :c, 1, CASE WHEN i % 3 = 0 THEN CAST(:s2 AS INTEGER) ELSE CAST(:s1 AS INTEGER) END,"
                               " CASE WHEN i % 2 = 0 THEN CAST(:a1 AS INTEGER) ELSE CAST(:a2 AS INTEGER) END, (i % 200) - 90, %1, '10:00:00', %2, 'κίνηση'"
                               " FROM (%3) AS n")
                    .arg(date, real, bench::numberSeries(db, kMovements)),
                {{QStringLiteral("c"), company}, {QStringLiteral("s1"), storages.first()}, {QStringLiteral("s2"), storages.last()},
                 {QStringLiteral("a1"), accounts.first()}, {QStringLiteral("a2"), accounts.last()}});
    });
    // Refreshes the planner's statistics after the bulk insert. Without it the engine could plan
    // the queries from estimates that predate the rows, and the timings would measure a poor plan.
    db.exec(db.engine() == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE LogariasmoiBanksTransactions"));
    find();
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// Carries the same single shop that populate() wrote into the user's row, so the manager, which
// takes its limits from the session, and the card, which gets only the user's id, work for the
// same user.
Session sessionOf(const Ids &o)
{
    Session s;
    s.Company_ID = int(o.company);
    s.User_ID = int(o.user);
    s.User_Shops2See_Ids = QString::number(o.shop);
    return s;
}

// The card: the balance of every shop and the ten newest of the user's shops.
void card(benchmark::State &state, const std::string &engine)
{
    // Must come before ids is read, as the ids are filled along with the connection.
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    for (auto _ : state) {
        const ProcResult r = proc::SelectLogariasmoBankLast(db, {.User_ID = o.user, .LogariasmosBank_ID = o.account});
        benchmark::DoNotOptimize(r.output(QStringLiteral("@Balance")));
    }
}

// The sum has no shop condition while the list of ten has one, matching what the card shows. The
// sum therefore reads half of all movements, about 500,000 at the default size, and the list stops
// at ten.
void bareCard(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    for (auto _ : state) {
        bench::bareQuery(state, db, QStringLiteral("SELECT SUM(LogariasmosBankTransaction_value) FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_LogariasmosBank_id = ?"),
                         {o.account});
        bench::bareQuery(state, db,
                         QStringLiteral("SELECT t.*, st.storage_title FROM LogariasmoiBanksTransactions t JOIN ShopsStorages st ON st.storage_ID = t.LogariasmosBankTransaction_Storage_id"
                                        " WHERE t.LogariasmosBankTransaction_LogariasmosBank_id = ? AND st.storage_shop_id IN (?)"
                                        " ORDER BY t.LogariasmosBankTransaction_RealDate DESC, t.LogariasmosBankTransaction_id DESC LIMIT 10"),
                         {o.account, o.shop});
    }
}

// The manager: one account, one month, as the window runs it.
void manager(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    const Session s = sessionOf(o);
    for (auto _ : state) {
        // The condition, its binds and the model are built anew in each pass, so their cost is
        // part of the time and no rows held by an earlier model can answer the next pass.
        criteria::Values v;
        v.setId(QStringLiteral("var_logariasmos_id"), o.account);
        v.setDays(QStringLiteral("TransactionDate1"), kFrom, kTo);
        QVariantMap binds;
        const QString cond = finance::bankMovementsCondition(db.dialect(), v, s, binds);
        ServerModeModel model(db, finance::bankMovementsSource(cond, binds));
        // Asking for the row count and then for one cell of row 0 drives the model through the
        // count and the first window. DoNotOptimize keeps the compiler from dropping results
        // nobody uses.
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(model.value(0, 1));
    }
}

void bareManager(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // The same question the window asks, bare: the movements of the account and month in the
    // user's shop with the columns the grid shows (account, bank, storage and the document a
    // payment came from), the count and the first window of 200.
    const QString from = QStringLiteral(
        " FROM LogariasmoiBanksTransactions t"
        " LEFT JOIN LogariasmoiBanks a ON a.LogariasmosBank_id = t.LogariasmosBankTransaction_LogariasmosBank_id"
        " LEFT JOIN Banks k ON k.bank_id = a.LogariasmosBank_Bank_id"
        " LEFT JOIN ShopsStorages st ON st.storage_ID = t.LogariasmosBankTransaction_Storage_id"
        " LEFT JOIN CustomersTransactions ct ON ct.CustomerTransaction_id = t.LogariasmosBankTransaction_CreatedFromCustomerTransaction_id"
        " LEFT JOIN Transactions x ON x.transaction_id = ct.CustomerTransaction_Transaction_ID"
        " WHERE t.LogariasmosBankTransaction_company_id = ? AND t.LogariasmosBankTransaction_LogariasmosBank_id = ?"
        " AND t.LogariasmosBankTransaction_Date >= ? AND t.LogariasmosBankTransaction_Date < ? AND st.storage_shop_id IN (?)");
    const QString columns = QStringLiteral(
        "SELECT t.LogariasmosBankTransaction_id, a.LogariasmosBank_Code, k.bank_title, t.LogariasmosBankTransaction_RealDate,"
        " t.LogariasmosBankTransaction_Date, t.LogariasmosBankTransaction_Time, st.storage_title, t.LogariasmosBankTransaction_value,"
        " a.LogariasmosBank_IBAN, a.LogariasmosBank_Dikaiouxos, a.LogariasmosBank_Number, a.LogariasmosBank_Description,"
        " t.LogariasmosBankTransaction_Comment, CASE WHEN ct.CustomerTransaction_id IS NULL THEN '' ELSE COALESCE(x.transaction_description, '')"
        " || ' - ' || COALESCE(ct.CustomerTransaction_VoucherNumber, '') END AS CreatedFrom, t.LogariasmosBankTransaction_LogariasmosBank_id,"
        " t.LogariasmosBankTransaction_Storage_id, t.LogariasmosBankTransaction_Logariasmo2Transfer");
    // The order follows the question marks in the FROM text. The upper bound is the day after kTo,
    // 2025-04-01, compared with <, so the whole of 31 March counts even if the column carries a
    // time.
    const QVariantList values{o.company, o.account, kFrom, kTo.addDays(1), o.shop};
    for (auto _ : state) {
        // Both queries share one FROM text and one list of values, so the count and the window
        // always describe the same set of rows.
        bench::bareQuery(state, db, QStringLiteral("SELECT COUNT(*)") + from, values);
        bench::bareRead(state, db, columns + from + QStringLiteral(" ORDER BY t.LogariasmosBankTransaction_id LIMIT 200"), values);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers are loaded as plugins, which needs an application object. It is declared
    // before the folder and so outlives it.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run later, inside RunSpecifiedBenchmarks, so each keeps its own copy of the
        // name.
        const std::string engine = name;
        benchmark::RegisterBenchmark(("card/" + engine).c_str(), [engine](benchmark::State &st) { card(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare_card/" + engine).c_str(), [engine](benchmark::State &st) { bareCard(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("manager/" + engine).c_str(), [engine](benchmark::State &st) { manager(st, engine); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare_manager/" + engine).c_str(), [engine](benchmark::State &st) { bareManager(st, engine); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d bank movements\n%-9s %-9s %10s %10s %6s\n", kMovements, "engine", "what", "ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines)
        for (const char *w : {"card", "manager"}) {
            // Indexing the map gives 0 for a benchmark that did not run, for instance one left out
            // by a filter on the command line. The test on b then skips the line and avoids
            // dividing by zero.
            const double l = timings[std::string(w) + "/" + name], b = timings["bare_" + std::string(w) + "/" + name];
            if (b > 0)
                std::printf("%-9s %-9s %10.2f %10.2f %6.2f\n", name.c_str(), w, l / 1e6, b / 1e6, l / b);
        }
    std::fflush(stdout);
    // Close the connections while the temporary folder and the application still exist: both are
    // destroyed when main() returns, and SQLite's files should not be open by then.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
