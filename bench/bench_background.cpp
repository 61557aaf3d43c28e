// The birthday and own-cheque counts of the background checks, beside the bare indexed
// query that answers the same question, and the main thread's longest stall while a
// birthday worker runs on its own connection (goal: under 50 ms).
//   bench_background                 200,000 customers and 100,000 bills (a few minutes)
//   bench_background --full          1,000,000 customers and 500,000 bills
//   KOVIRA_BENCH_PG=host:port[/user] also PostgreSQL (database kovira_bench)
#include "app/model/background/ChequeNotice.h"
#include "app/model/background/Workers.h"
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "database/Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

using namespace kovira;

namespace {

// Both sizes are lower bounds that populate() checks against the tables. main() raises them for
// --full before the first connection is opened, and they must stay fixed after that because the
// printed summary reports them.
int g_customers = 200000;
int g_bills = 100000;
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
std::map<std::string, qint64> stalls;
qint64 g_company = 0;
const QDate kDay(2024, 5, 20);

// Leaves a database that already holds enough rows of both tables untouched, so the repeated calls
// through openBench() cost little more than three look-ups. It also sets g_company, which the
// benchmarks read, so they must open their connection before using it.
void populate(Database &db)
{
    Schema::upgrade(db);
    const qint64 have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong();
    // MIN over an empty table gives NULL, which converts to 0. That 0 tells the transaction below
    // to create the first company.
    g_company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies")).toLongLong();
    if (have >= g_customers && db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills")).toLongLong() >= g_bills)
        return;
    // One transaction around all the inserts spares the engine a commit for each of the several
    // hundred thousand rows.
    db.transaction(Database::Mode::Write, [&] {
        if (g_company == 0)
            g_company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id")).toLongLong();
        const qint64 other = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Other') RETURNING company_id")).toLongLong();
        // Counting on from the rows already there continues the same pattern of dates and
        // companies. Every tenth customer goes to the other company, so the company filter has
        // something to reject.
        for (qint64 i = have; i < g_customers; ++i) {
            // 20000 days from 1 January 1950 reach into October 2004, so 20 May, the day in kDay,
            // occurs in 55 different birth years.
            const QDate birth = QDate(1950, 1, 1).addDays(i % 20000);
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_dateofBirth) VALUES (:c, 1, :d)"),
                    {{QStringLiteral("c"), i % 10 == 0 ? other : g_company}, {QStringLiteral("d"), QDateTime(birth, QTime(0, 0))}});
        }
        for (int i = 0; i < g_bills; ++i) {
            // The due dates cover 3650 days from 1 January 2015, so February 2020 lies inside
            // them. Company, issuer and state follow from the remainders of i by 10, 3 and 2: of
            // every 30 bills in a row, those with remainder 6, 12, 18 or 24 have the bench
            // company, the issuer 'Εμάς' and state 1 together.
            const QDate due = QDate(2015, 1, 1).addDays(i % 3650);
            db.exec(QStringLiteral("INSERT INTO Bills (bill_Company_ID, bill_dateOfExpiry, bill_issuedByCustomer_Lastname, bill_billstate_id)"
                                   " VALUES (:c, :d, :i, :s)"),
                    {{QStringLiteral("c"), i % 10 == 0 ? other : g_company},
                     {QStringLiteral("d"), QDateTime(due, QTime(12, 0))},
                     {QStringLiteral("i"), i % 3 == 0 ? QStringLiteral("Εμάς") : QStringLiteral("Πελάτης")},
                     {QStringLiteral("s"), 1 + i % 2}});
        }
    });
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

// The caller owns the connection. The library may call a benchmark function several times while it
// settles on an iteration count, so this can run more than once per benchmark, but it stays
// outside the timed loop.
std::unique_ptr<Database> openBench(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    populate(*db);
    return db;
}

void BM_BirthdayCount(benchmark::State &state, std::string engine)
{
    auto db = openBench(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(background::TBirthdayCheckThread::countBirthdays(*db, int(g_company), kDay));
}

void BM_BirthdayBare(benchmark::State &state, std::string engine)
{
    auto db = openBench(engine);
    // Declared after db, so the query is destroyed before the connection it uses.
    QSqlQuery q(db->connection());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = ? AND Customer_BirthMonthDay = ?"));
    for (auto _ : state) {
        q.bindValue(0, g_company);
        // Month and day are packed into one number: 20 May gives 5 * 100 + 20 = 520.
        q.bindValue(1, kDay.month() * 100 + kDay.day());
        q.exec();
        q.next();
        benchmark::DoNotOptimize(q.value(0).toLongLong());
    }
}

void BM_ChequeCount(benchmark::State &state, std::string engine)
{
    auto db = openBench(engine);
    Session s;
    s.Company_ID = int(g_company);
    // Built once before the loop, so only the count itself is timed.
    background::ChequeNotice notice(*db, s, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(notice.countUnpaid(QDate(2020, 2, 1)));
}

void BM_ChequeBare(benchmark::State &state, std::string engine)
{
    auto db = openBench(engine);
    QSqlQuery q(db->connection());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_Company_ID = ? AND bill_billstate_id = 1 AND bill_dateOfExpiry >= ?"
                             " AND bill_dateOfExpiry < ? AND bill_id <> -1 AND bill_issuedByCustomer_Lastname = ?"));
    // SQLite gets the bounds as ISO text and PostgreSQL as real dates. The upper bound is
    // exclusive because the bills fall due at noon: one due on 29 February at 12:00 is still below
    // 1 March, while "up to 29 February" would miss it.
    const bool lite = db->engine() == Engine::SQLite;
    for (auto _ : state) {
        q.bindValue(0, g_company);
        q.bindValue(1, lite ? QVariant(QStringLiteral("2020-02-01")) : QVariant(QDate(2020, 2, 1)));
        q.bindValue(2, lite ? QVariant(QStringLiteral("2020-03-01")) : QVariant(QDate(2020, 3, 1)));
        q.bindValue(3, QStringLiteral("Εμάς"));
        q.exec();
        q.next();
        benchmark::DoNotOptimize(q.value(0).toLongLong());
    }
}

// Birthday counts on a worker's own connection while a 5 ms timer on the main thread notes the
// longest gap between its ticks.
void measureStall(const std::string &engine)
{
    // The returned connection is closed at once. The call is there to fill the database and set
    // g_company, even when a filter left out every benchmark.
    openBench(engine);
    qint64 longest = 0;
    for (int run = 0; run < 5; ++run) {
        // Settings and company are copied into the worker's lambda, so the thread reads neither
        // the global map nor g_company.
        const ConnectionSettings settings = engines.at(engine);
        const int company = int(g_company);
        // The birthday worker's work: its own connection and the count.
        QThread *worker = QThread::create([settings, company] {
            // Opened inside the thread function because a Qt SQL connection may only be used from
            // the thread that created it. It is also closed there when the function ends.
            auto own = background::openWorkerConnection(settings);
            for (int i = 0; i < 50; ++i)
                benchmark::DoNotOptimize(background::TBirthdayCheckThread::countBirthdays(*own, company, kDay));
        });
        QEventLoop loop;
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        tick.setInterval(5);
        // restart() returns the milliseconds since the previous tick, and taking off the 5 ms
        // interval leaves the delay: ticks 12 ms apart count as a stall of 7 ms.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.restart() - 5);
        });
        // Connected before the worker starts, so its end can't be missed. The signal comes from
        // another thread and is queued to the main one, so a worker that finishes before exec()
        // still ends the loop.
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        tick.start();
        background::startWorker(worker);
        loop.exec();
    }
    stalls[engine] = longest;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--full") == 0) {
            // --full belongs to this program, so it is cut out before the library parses the
            // arguments. The later ones move down one place: {bench, --full, --benchmark_filter=x}
            // becomes {bench, --benchmark_filter=x} and argc drops from 3 to 2.
            g_customers = 1000000;
            g_bills = 500000;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // These names, such as "BirthdayCount/" plus the engine, are the keys that ratio() looks
        // up in timings after the run. Change them in both places.
        benchmark::RegisterBenchmark(("BirthdayCount/" + name).c_str(), BM_BirthdayCount, name);
        benchmark::RegisterBenchmark(("BirthdayBare/" + name).c_str(), BM_BirthdayBare, name);
        benchmark::RegisterBenchmark(("ChequeCount/" + name).c_str(), BM_ChequeCount, name);
        benchmark::RegisterBenchmark(("ChequeBare/" + name).c_str(), BM_ChequeBare, name);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d customers, %d bills\n", g_customers, g_bills);
    for (const auto &[name, settings] : engines) {
        // A benchmark that a filter left out has no entry, and operator[] then yields 0. The ratio
        // is reported as 0.00 in that case instead of dividing by zero.
        auto ratio = [&](const char *a, const char *b) {
            const double bare = timings[std::string(b) + "/" + name];
            return bare > 0 ? timings[std::string(a) + "/" + name] / bare : 0.0;
        };
        measureStall(name);
        std::printf("%-8s birthday %.2fx bare, cheques %.2fx bare, longest main-thread stall %lld ms (goal < 50)\n", name.c_str(),
                    ratio("BirthdayCount", "BirthdayBare"), ratio("ChequeCount", "ChequeBare"), static_cast<long long>(stalls[name]));
    }
    benchmark::Shutdown();
    return 0;
}
