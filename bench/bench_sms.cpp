// SMS sending and the central record's index.
//  - the send walk of 1,000 queued rows through the shared gateway (a loopback HTTPS gateway
//    on Debian's python3, tests/fixtures/crm/sms_gateway.py) beside 1,000 bare
//    HttpClient::post calls to the same gateway (target: within 1.3×);
//  - the 7-day index over 2,000,000 central rows beside the bare indexed query
//    (target: within 1.5×).
//   bench_sms                                    SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_sms   also PostgreSQL (databases kovira_bench, kovira_bench_sms)
//   KOVIRA_BENCH_SMS_ROWS=n                      another central row count
#include "bench/BenchSupport.h"
#include "core/model/grid/IdLists.h"
#include "core/model/session/Workstation.h"
#include "crm/model/SmsHistory.h"
#include "crm/model/SmsQueue.h"
#include "crm/procedures/SmsQueueProcedures.h"
#include "database/Schema.h"
#include "parties/procedures/PartyMessages.h"
#include "tests/crm/SmsGatewayServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace kovira;

namespace {

// Runs two comparisons: sending a queue of messages through the shared gateway against plain HTTPS
// posts, and reading one account's week from the central table against the same query by hand.
// main starts a local gateway first, since the send walk and the posts both need it, then
// registers the benchmarks. queueOf and centralOf prepare an engine's data on first use and keep
// it in global maps. The send walk must run before the index benchmarks on PostgreSQL, where both
// use one central database and the walk empties its SMS table.
constexpr int QueueRows = 1000;
const QString Path = QStringLiteral("/sms/api/smsc.asp");

std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
test::SmsGatewayServer *gateway = nullptr;
QTemporaryDir *folder = nullptr;

// Falls back to 2,000,000 when the variable is unset, is not a whole number or is not positive.
qint64 centralRows()
{
    bool ok = false;
    const qint64 n = qEnvironmentVariable("KOVIRA_BENCH_SMS_ROWS").toLongLong(&ok);
    return ok && n > 0 ? n : 2000000;
}

// The central database of an engine: a file beside the bench's on SQLite, a database of
// its own on PostgreSQL (its Customers table is not the program's).
ConnectionSettings centralSettings(const std::string &engine)
{
    const ConnectionSettings &own = engines.at(engine);
    if (own.engine == Engine::SQLite)
        return ConnectionSettings::sqlite(folder->filePath(QStringLiteral("central.db")));
    ConnectionSettings c = own;
    c.database = QStringLiteral("kovira_bench_sms");
    // The flag lasts for the whole process, so the CREATE DATABASE is tried once, however often
    // the settings are asked for. It runs over the bench's own database, because a connection to
    // the new one is not possible until it exists.
    static bool made = false;
    if (!made) {
        made = true;
        auto server = Database::open(own);
        try {
            server->execScript(QStringLiteral("CREATE DATABASE kovira_bench_sms;\n"));
        } catch (const DbError &) {
            // kept from an earlier run
        }
    }
    return c;
}

// The state behind one engine's send walk. It owns the central connection, and a set central
// pointer tells queueOf that the entry is ready.
struct Queue {
    bench::BenchCompany co;
    std::unique_ptr<Database> central;
    qint64 account = 0;
};
std::map<std::string, Queue> queues;

Queue &queueOf(const std::string &engine)
{
    Queue &q = queues[engine];
    if (q.central)
        return q;
    // The fill runs on the engine's shared connection and returns a Queue with the company only;
    // the central connection and the account are set after it.
    Database &db = bench::connectionOf(engine, engines, queues, [](Database &d) {
        Schema::upgrade(d);
        Queue made;
        made.co = bench::findCompany(d, QStringLiteral("Bench SMS"));
        if (made.co.company <= 0) {
            d.transaction(Database::Mode::Write, [&] { made.co = bench::createCompany(d, QStringLiteral("Bench SMS"), 1); });
            // Makes QueueRows customers with different ten-digit mobile numbers, such as
            // 6910000001 for i = 1.
            d.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_code, Customer_Lastname,"
                                  " Customer_Firstname, Customer_CellPhone) SELECT :c, :s, 1, 'S' || i, 'Πελάτης ' || i, 'Νίκος',"
                                  " '69' || (10000000 + i) FROM (%1) n")
                       .arg(bench::numberSeries(d, QueueRows)),
                   {{QStringLiteral("c"), made.co.company}, {QStringLiteral("s"), made.co.shop}});
        }
        QStringList ids;
        QSqlQuery &c = d.exec(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c ORDER BY Customer_id"),
                              {{QStringLiteral("c"), made.co.company}});
        while (c.next())
            ids << c.value(0).toString();
        // All ids are in the list by now, so the cursor is released before the statements that
        // write to the queue.
        c.finish();
        // Clears what an earlier run left for this user. Without it the queue could hold more than
        // the QueueRows messages that sendWalk expects to be accepted. The 1,000 ids are then
        // queued in four calls of 250.
        d.exec(QStringLiteral("DELETE FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{QStringLiteral("u"), made.co.user}});
        // In lists of a few hundred, as a window queues a chosen page.
        for (qsizetype i = 0; i < ids.size(); i += 250)
            proc::Sms2SendInsert(d, {.User_id = made.co.user, .Company_id = made.co.company, .Customer_id = idListXml(ids.mid(i, 250)), .Skipped = {}});
        proc::Sms2SendSetText(d, {.User_id = made.co.user, .Text = QStringLiteral("Καλές γιορτές από το κατάστημα!")});
        return made;
    });
    Q_UNUSED(db);
    q.central = Database::open(centralSettings(engine));
    crm::createSmsCentralSchema(*q.central);
    // An account kept from an earlier run is used again. No account reads as 0 and is then
    // created, with its new id taken from RETURNING.
    q.account = crm::smsCentralAccount(*q.central, QStringLiteral("BENCH")).value_or(0);
    if (q.account <= 0)
        q.account = q.central->scalar(QStringLiteral("INSERT INTO Customers (Customer_Code, Customer_Name) VALUES ('BENCH', 'Bench') RETURNING Customer_id"))
                        .toLongLong();
    return q;
}

// Uses the same path, account and CA file as barePosts, so that the two sides differ in the work
// around the posts and not in the connection settings.
crm::SharedSmsGateway sharedGateway()
{
    return crm::SharedSmsGateway(gateway->url(Path), {QStringLiteral("acc"), QStringLiteral("pass")}, crm::smsHttpOptions(gateway->caFile()));
}

void sendWalk(benchmark::State &state, const std::string &engine)
{
    Queue &q = queueOf(engine);
    // The pointer is valid only because queueOf has already had the connection opened; taking it
    // earlier would dereference an empty entry.
    Database &db = *bench::openConnections()[engine];
    const crm::SharedSmsGateway g = sharedGateway();
    crm::SmsRunSettings st;
    st.userId = q.co.user;
    st.username = QStringLiteral("bench");
    st.sender = QStringLiteral("Shop");
    st.defaultPrefix = QStringLiteral("30");
    st.central = q.central.get();
    st.centralAccount = q.account;
    for (auto _ : state) {
        // A finished walk leaves its rows marked as sent and its records in the central table.
        // Each iteration therefore puts the queue back to Pending with no message id and empties
        // the central SMS table, with the clock stopped so that only the walk is measured.
        state.PauseTiming();
        db.exec(QStringLiteral("UPDATE Sms2Send SET Sms2Send_SMSID = NULL, Sms2Send_status = 'Pending' WHERE Sms2Send_user_id = :u"),
                {{QStringLiteral("u"), q.co.user}});
        q.central->exec(QStringLiteral("DELETE FROM SMS"));
        state.ResumeTiming();
        const crm::SmsRunResult r = crm::sendSmsQueue(db, g, st);
        // A walk that sent fewer messages would look faster than it is, so anything but all 1,000
        // accepted fails the benchmark and shows the error the run returned.
        if (r.accepted != QueueRows) {
            state.SkipWithError(qPrintable(QStringLiteral("accepted %1 of %2: %3").arg(r.accepted).arg(QueueRows).arg(r.error)));
            return;
        }
    }
}

// One iteration is a full set of QueueRows posts through one client, so its time compares directly
// with one send walk. No database takes part, which is why it is registered once and not for each
// engine.
void barePosts(benchmark::State &state)
{
    const net::HttpClient http(crm::smsHttpOptions(gateway->caFile()));
    const QString url = gateway->url(Path) + QStringLiteral("?username=acc&password=pass&option1=%1&text=x");
    for (auto _ : state)
        for (int i = 1; i <= QueueRows; ++i) {
            const net::HttpResult r = http.post(url.arg(i), QByteArray(), {{"Accept", "*/*"}});
            if (!r.ok()) {
                state.SkipWithError("the gateway did not answer");
                return;
            }
        }
}

// The state behind one engine's week queries: the connection, the account asked for and the first
// day of the range.
struct Central {
    std::unique_ptr<Database> db;
    qint64 account = 0;
    QDate from;
};
std::map<std::string, Central> centrals;

// 2,000,000 rows over 20 accounts and two years: about a thousand a week for each account.
Central &centralOf(const std::string &engine)
{
    Central &c = centrals[engine];
    if (c.db)
        return c;
    ConnectionSettings s = centralSettings(engine);
    // On SQLite the history has a file of its own, so the DELETE FROM SMS in sendWalk does not
    // reach it.
    if (s.engine == Engine::SQLite)
        s = ConnectionSettings::sqlite(folder->filePath(QStringLiteral("history.db")));
    c.db = Database::open(s);
    Database &d = *c.db;
    crm::createSmsCentralSchema(d);
    const qint64 want = centralRows();
    // The long fill is skipped when the table already holds the wanted number of rows. Otherwise
    // messages and accounts are both replaced, so the 20 new accounts get the lowest ids.
    if (!bench::holdsRows(d, QStringLiteral("SMS"), int(want))) {
        QElapsedTimer t;
        t.start();
        d.exec(QStringLiteral("DELETE FROM SMS"));
        d.exec(QStringLiteral("DELETE FROM Customers"));
        d.exec(QStringLiteral("INSERT INTO Customers (Customer_Code, Customer_Name) SELECT 'A' || i, 'Λογαριασμός ' || i FROM (%1) n")
                   .arg(bench::numberSeries(d, 20)));
        // The day as an SQL expression over i, going round the 730 days from 2025-01-01 to
        // 2026-12-31.
        const QString day = d.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 730) || ' days')")
                                                         : QStringLiteral("DATE '2025-01-01' + (i % 730)");
        // The account is the lowest id plus i % 20, which relies on the 20 accounts having
        // consecutive ids. A single transaction spares a commit for each statement and leaves no
        // half-filled table if the insert fails.
        d.transaction(Database::Mode::Write, [&] {
            d.exec(QStringLiteral("INSERT INTO SMS (SMS_smsid, SMS_Customer_id, SMS_KoviraCustomer_id, SMS_KoviraCustomer_Name, SMS_phone, SMS_text,"
                                  " SMS_status, SMS_Date, SMS_Type, SMS_HttpResponse, SMS_payed)"
                                  " SELECT 'id' || i, (SELECT MIN(Customer_id) FROM Customers) + (i % 20), i % 5000, 'Πελάτης ' || (i % 5000),"
                                  " '30690000' || (i % 10000), 'Καλές γιορτές!', 'Delivered', %1, 'sms', 'ID: ' || i, 0 FROM (%2) n")
                       .arg(day, bench::numberSeries(d, int(want))));
        });
        if (d.engine() == Engine::PostgreSQL)
            d.exec(QStringLiteral("ANALYZE SMS"));
        std::fprintf(stderr, "filled %lld central SMS rows in %.1f s\n", static_cast<long long>(want), double(t.elapsed()) / 1000);
    }
    // 20 and 730 share the factor 10, so one account has rows on every tenth day only. Account 7
    // has them on day offsets 7, 17, 27 and so on. The range from 2025-06-02 covers offsets 152 to
    // 159 and so meets offset 157, 2025-06-07, with about 1,370 rows by default. Another account
    // or start date can miss such a day and time an empty result: accounts 0 and 1 have no rows in
    // this range.
    c.account = d.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers")).toLongLong() + 7;
    c.from = QDate(2025, 6, 2);
    return c;
}

void indexWeek(benchmark::State &state, const std::string &engine)
{
    Central &c = centralOf(engine);
    for (auto _ : state) {
        const ResultSet rows = crm::smsIndexRows(*c.db, c.account, c.from, c.from.addDays(7));
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

// The upper bound is the start of the eighth day after from and is not included, so the whole of
// from + 7, the last day given to smsIndexRows, is read. The binds follow the order of the three
// question marks.
void bareWeek(benchmark::State &state, const std::string &engine)
{
    Central &c = centralOf(engine);
    for (auto _ : state)
        bench::bareRead(state, *c.db,
                        QStringLiteral("SELECT SMS_smsid, SMS_KoviraCustomer_Name, SMS_phone, SMS_text, SMS_status, SMS_Date, SMS_payed, SMS_HttpResponse,"
                                       " SMS_KoviraCustomer_id FROM SMS WHERE SMS_Customer_id = ? AND SMS_Date >= ? AND SMS_Date < ?"
                                       " ORDER BY SMS_Date DESC, SMS_id DESC"),
                        {c.account, c.from, c.from.addDays(8)});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before any benchmark runs, because centralSettings and centralOf place their SQLite
    // files in this folder.
    folder = &dir;
    Workstation::setFolder(dir.path());
    engines = bench::engines(dir);
    test::SmsGatewayServer server;
    gateway = &server;
    // Without the gateway neither the send walk nor the posts can run, so the program ends here
    // before anything is registered.
    if (!server.error().isEmpty() || !server.start({test::SmsReply{200, QStringLiteral("ID: m{option1}\r\noption1: {option1}"), 0, false, QString()}})) {
        std::fprintf(stderr, "the test gateway did not start (python3 and its ssl module are needed): %s\n", qPrintable(server.error()));
        return 1;
    }
    // The client mostly waits for a gateway in another process, and CPU time would leave that
    // waiting out; hence the wall clock.
    benchmark::RegisterBenchmark("bare_posts", [](benchmark::State &st) { barePosts(st); })->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const auto &[name, settings] : engines) {
        const std::string engine = name;
        benchmark::RegisterBenchmark(bench::key("send_walk", engine).c_str(), [engine](benchmark::State &st) { sendWalk(st, engine); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(bench::key("index_week", engine).c_str(), [engine](benchmark::State &st) { indexWeek(st, engine); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(bench::key("bare_week", engine).c_str(), [engine](benchmark::State &st) { bareWeek(st, engine); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Timed in real time: the runs are reported under "<name>/real_time".
    const auto timed = [](const std::string &name) { return timings[name + "/real_time"]; };
    const double posts = timed("bare_posts");
    for (const auto &[name, settings] : engines) {
        // Entries missing after a filtered run read as 0, and the tests below then leave out the
        // line instead of dividing by zero.
        const double walk = timed(bench::key("send_walk", name)), index = timed(bench::key("index_week", name)),
                     bare = timed(bench::key("bare_week", name));
        if (posts > 0 && walk > 0)
            std::printf("%s: send walk of %d rows %.1f ms; %d bare posts %.1f ms (%.2f×, target 1.3×)\n", name.c_str(), QueueRows, walk / 1e6, QueueRows,
                        posts / 1e6, walk / posts);
        if (bare > 0 && index > 0)
            std::printf("%s: 7-day index %.2f ms; bare indexed query %.2f ms (%.2f×, target 1.5×)\n", name.c_str(), index / 1e6, bare / 1e6, index / bare);
    }
    // These maps and the shared connections are global. They are closed here, while the
    // application object and the temporary folder with the SQLite files still exist.
    centrals.clear();
    queues.clear();
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
