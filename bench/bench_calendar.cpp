// The appointment calendar's load of its range over 100,000 appointments in 20 shops, 5 %
// of them weekly series: CalendarBook::load (the filtered read and the series' expansion into
// the range, what "Προβολή" runs) beside the bare range query reading the same rows' values
// without the expansion. Goal: within 1.5x.
//   bench_calendar                   100,000 appointments over two years
//   KOVIRA_BENCH_PG=host:port[/user] also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "crm/model/Calendar.h"
#include "database/IdListMatch.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::bench;

namespace {

// 20 shops with 5000 appointments each make the 100,000 rows.
constexpr int Shops = 20;
constexpr int PerShop = 5000;
const QDate Today(2025, 6, 15); // the range: 1 June 00:00 to 31 July 23:59:59

struct Ids {
    Session session;
};
// Session per engine, in which the benchmarks find the company and its shops.
std::map<std::string, Ids> ids;
std::map<std::string, ConnectionSettings> g_engines;

// The company named 'Calendar' marks a filled database: if it exists, nothing is inserted and only
// the session is read back.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    qint64 company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = 'Calendar'")).toLongLong();
    if (company == 0) {
        // The company and its appointments go in together, since a company row without them would
        // make the next run skip the filling.
        db.transaction(Database::Mode::Write, [&] {
            company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Calendar') RETURNING company_id")).toLongLong();
            const qint64 user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                                         " VALUES (:c, 'cal1', 'x') RETURNING Security_User_id"),
                                          {{QStringLiteral("c"), company}})
                                    .toLongLong();
            // Two years of appointments, one a day per 7 rows; every 20th a weekly series of 20.
            const QString day = db.dialect().addDays(QStringLiteral("'2024-09-01'"), QStringLiteral("(i * 7) % 730"));
            for (int k = 0; k < Shops; ++k) {
                const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, :k, 'Κατάστημα') RETURNING shop_id"),
                                              {{QStringLiteral("c"), company}, {QStringLiteral("k"), QStringLiteral("C%1").arg(k)}})
                                        .toLongLong();
                // 7 and 730 share no factor, so (i * 7) % 730 visits all 730 days before
                // repeating: i = 104 gives day 728 and i = 105 gives day 5. Every twentieth row is
                // a series, 250 per shop and 5000 in all. The two-argument arg() fills %1 in both
                // places, while "% 20" with its space is no place marker.
                db.exec(QStringLiteral("INSERT INTO Scheduler (EventType, Start, Finish, Caption, LabelColor, State, Options, RecurrenceInfo,"
                                       " Scheduler_Shop_id, Scheduler_User_id)"
                                       " SELECT CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, %1, %1, 'Συνάντηση', 0, 2, 0,"
                                       " CASE WHEN i % 20 = 0 THEN 'FREQ=WEEKLY;INTERVAL=1;COUNT=20' END, :s, :u FROM (%2) AS n")
                            .arg(day, numberSeries(db, PerShop)),
                        {{QStringLiteral("s"), shop}, {QStringLiteral("u"), user}});
            }
        });
        // Refreshes the planner's statistics after the bulk insert, so the timings don't depend on
        // estimates made for empty tables.
        db.exec(QStringLiteral("ANALYZE"));
    }
    Session &s = o.session;
    s.Company_ID = int(company);
    s.User_ID = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users WHERE Security_User_username = 'cal1' AND Security_User_Company_ID = :c"),
                          {{QStringLiteral("c"), company}})
                    .toInt();
    // The shop ids are joined with commas into the session, and bareRange() binds that same text,
    // so both sides cover the same shops. The lowest id becomes the user's own shop.
    QStringList shops;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT shop_id FROM Shops WHERE shop_company_id = :c ORDER BY shop_id"), {{QStringLiteral("c"), company}});
    while (q.next())
        shops << q.value(0).toString();
    q.finish();
    s.User_Shops2See_Ids = shops.join(u',');
    s.User_Shop_Id = shops.value(0);
    return o;
}

// Call this before reading ids[engine]: on a missing key operator[] would quietly create an empty
// session with no company or shops.
Database &dbOf(const std::string &engine) { return connectionOf(engine, g_engines, ids, populate); }

void loadAndExpand(benchmark::State &state, const std::string &engine)
{
    Database &db = dbOf(engine);
    crm::CalendarBook book(db, ids[engine].session);
    crm::CalendarFilter f;
    f.personal = false;
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = book.load(f, Today).size());
    // Reports the size of the last load beside the time, which shows how many entries the measured
    // work produced.
    state.counters["shown"] = double(n);
}

// Same book, filter and day as loadAndExpand(), but calling rows() instead of load(), so the gap
// between the two timings is the cost of what load() adds.
void storedRows(benchmark::State &state, const std::string &engine)
{
    Database &db = dbOf(engine);
    crm::CalendarBook book(db, ids[engine].session);
    crm::CalendarFilter f;
    f.personal = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(book.rows(f, Today).size());
}

// A series is taken whenever it starts before the end of the range, however early, because its
// later occurrences may fall inside: one starting on 5 May 2025 with 20 weekly dates runs to 15
// September. Series that ended before June are read as well.
void bareRange(benchmark::State &state, const std::string &engine)
{
    Database &db = dbOf(engine);
    const Session &s = ids[engine].session;
    const QString sql = QStringLiteral("SELECT s.ID, s.ParentID, s.EventType, s.Start, s.Finish, s.Caption, s.Location, s.Message, s.LabelColor,"
                                       " s.State, s.Options, s.RecurrenceIndex, s.RecurrenceInfo, s.ReminderDate, s.ReminderMinutesBeforeStart,"
                                       " s.Scheduler_Customer_id, s.Scheduler_Salesman_id, s.Scheduler_Shop_id, s.Scheduler_User_id, s.Scheduler_Version"
                                       " FROM Scheduler s WHERE %1 AND ((s.Start >= ? AND s.Start < ?) OR (s.EventType = 1 AND s.Start < ?))"
                                       " ORDER BY s.Start, s.ID")
                            .arg(inIdList(db.dialect(), QStringLiteral("s.Scheduler_Shop_id"), QStringLiteral("?")));
    // The end is exclusive, so midnight on 1 August takes in all of 31 July.
    const QDateTime from(QDate(2025, 6, 1), QTime(0, 0)), end(QDate(2025, 8, 1), QTime(0, 0));
    // The values follow the order of the question marks: the id list, the two bounds for single
    // appointments, then the end again for the series.
    for (auto _ : state)
        bareRead(state, db, sql, {s.User_Shops2See_Ids, from, end, end});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_engines = engines(dir);
    // Each pair in the second list names the measured case first and its bare counterpart second,
    // and both names must match entries of the first list.
    return runCases(argc, argv, g_engines, {{"LoadAndExpand", loadAndExpand}, {"StoredRows", storedRows}, {"BareRange", bareRange}},
                    {{"LoadAndExpand", "BareRange"}, {"StoredRows", "BareRange"}},
                    QStringLiteral("Calendar range: the filtered load with the series expanded beside the bare range read (goal 1.5x)"));
}
