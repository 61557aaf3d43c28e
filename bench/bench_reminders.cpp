// The reminders poll of one user over 10,000 reminders and their assignees: the due rule in
// SQL (crm::dueReminders, what every tick runs) beside the bare query that reads the same
// candidates (the user's unacknowledged reminders of the visible shops) without the rule.
// Goal: within 1.5x.
//   bench_reminders                  10,000 reminders, two assignees each
//   KOVIRA_BENCH_PG=host:port[/user] also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "crm/model/ReminderBook.h"
#include "database/IdListMatch.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::bench;

namespace {

// The number of rows numberSeries feeds to the reminder insert. Both users are assigned to all of
// them, so 10,000 reminders give 20,000 assignee rows. A database that already holds the company
// keeps its rows, so a new count here takes effect on a fresh database.
constexpr int Reminders = 10000;
// Fixed, not the current date, so the same reminders are due on whatever day the bench runs. The
// start dates run from 2025-01-01 to 2025-03-21 and the remind dates from 2025-03-01 to
// 2025-04-29, so this day falls inside both ranges.
const QDate Today(2025, 3, 20);

// The keys of the filled data on one engine. A company of 0 means not filled yet and is what
// populate tests.
struct Ids {
    qint64 company = 0, user = 0, other = 0, shop1 = 0, shop2 = 0;
    // Both shop ids as one comma-separated text, e.g. "3,4" for shops 3 and 4. The two cases hand
    // the whole text over as a single value.
    QString shops() const { return QStringLiteral("%1,%2").arg(shop1).arg(shop2); }
};
// Keyed by engine name, like g_engines. The cases call dbOf before they index it, because
// operator[] on a missing name would insert an Ids full of zeros.
std::map<std::string, Ids> ids;
std::map<std::string, ConnectionSettings> g_engines;

// Fills the database once and on later calls reads the keys back. On the read path other stays 0,
// since it is needed just while the assignees are inserted.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // MIN over no rows yields one NULL row, which toLongLong turns into 0, so a missing company
    // and a fresh database take the same branch.
    o.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = 'Reminders'")).toLongLong();
    if (o.company == 0) {
        // Company, shops, users, reminders and assignees are written in one transaction, so
        // finding the company on a later run means the rest was stored with it.
        db.transaction(Database::Mode::Write, [&] {
            o.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Reminders') RETURNING company_id")).toLongLong();
            for (qint64 *shop : {&o.shop1, &o.shop2})
                *shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, :k, 'Κατάστημα') RETURNING shop_id"),
                                  {{QStringLiteral("c"), o.company}, {QStringLiteral("k"), shop == &o.shop1 ? QStringLiteral("R1") : QStringLiteral("R2")}})
                            .toLongLong();
            // The address of the member being filled picks the name: user becomes rem1, other
            // becomes rem2. The read path below looks up rem1 by that name.
            for (qint64 *user : {&o.user, &o.other})
                *user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                                 " VALUES (:c, :u, 'x') RETURNING Security_User_id"),
                                  {{QStringLiteral("c"), o.company}, {QStringLiteral("u"), user == &o.user ? QStringLiteral("rem1") : QStringLiteral("rem2")}})
                            .toLongLong();
            // A third repeating, a third one-time, a third far ahead; a few acknowledged.
            const QString start = db.dialect().addDays(QStringLiteral("'2025-01-01'"), QStringLiteral("i % 80"));
            // Used for rows with i % 3 = 1; the CASE below has no ELSE, so the other rows keep a
            // NULL remind date.
            const QString remind = db.dialect().addDays(QStringLiteral("'2025-03-01'"), QStringLiteral("i % 60"));
            // For i = 4: first shop, start 2025-01-05, remind date 2025-03-05, 1 time, no snooze.
            // For i = 6: first shop, start 2025-01-07, no remind date, 3 times, snooze 7. The
            // CASTs give the two shop parameters an explicit integer type inside the CASE.
            db.exec(QStringLiteral("INSERT INTO RemindersAppointments (ReminderAppointment_Company_ID, ReminderAppointment_Shop_id,"
                                   " ReminderAppointment_DateStart, ReminderAppointment_RemindDate, ReminderAppointment_remindme,"
                                   " ReminderAppointment_times, ReminderAppointment_DaysSnooze, ReminderAppointment_info)"
                                   " SELECT :c, CASE WHEN i % 2 = 0 THEN CAST(:s1 AS INTEGER) ELSE CAST(:s2 AS INTEGER) END, %1,"
                                   " CASE WHEN i % 3 = 1 THEN %2 END, 1, 1 + i % 4, CASE WHEN i % 3 = 0 THEN 7 ELSE 0 END, 'σημείωση' FROM (%3) AS n")
                        .arg(start, remind, numberSeries(db, Reminders)),
                    {{QStringLiteral("c"), o.company}, {QStringLiteral("s1"), o.shop1}, {QStringLiteral("s2"), o.shop2}});
            // The second user doubles the assignee table, so the filter on the user has rows to
            // reject. Ids divisible by 10 are stored as notified for both users, which leaves
            // about 9,000 candidates each.
            for (qint64 user : {o.user, o.other})
                db.exec(QStringLiteral("INSERT INTO RemindersAppointmentsUsers (ReminderAppointmentUser_ReminderAppointment_id, ReminderAppointmentUser_User_id,"
                                       " ReminderAppointmentUser_notified) SELECT ReminderAppointment_id, :u,"
                                       " CASE WHEN ReminderAppointment_id % 10 = 0 THEN 1 ELSE 0 END FROM RemindersAppointments"
                                       " WHERE ReminderAppointment_Company_ID = :c"),
                        {{QStringLiteral("u"), user}, {QStringLiteral("c"), o.company}});
        });
        // Refreshes the planner's statistics after the bulk insert, once the transaction has
        // ended, so both cases are planned with the real table sizes.
        db.exec(QStringLiteral("ANALYZE"));
    } else {
        // The codes R1 and R2 must stay the same as in the insert above, or these lookups return 0
        // and both cases poll shops that do not exist.
        o.shop1 = db.scalar(QStringLiteral("SELECT shop_id FROM Shops WHERE shop_company_id = :c AND shop_code = 'R1'"), {{QStringLiteral("c"), o.company}}).toLongLong();
        o.shop2 = db.scalar(QStringLiteral("SELECT shop_id FROM Shops WHERE shop_company_id = :c AND shop_code = 'R2'"), {{QStringLiteral("c"), o.company}}).toLongLong();
        o.user = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users WHERE Security_User_username = 'rem1'")).toLongLong();
    }
    return o;
}

Database &dbOf(const std::string &engine) { return connectionOf(engine, g_engines, ids, populate); }

void dueRule(benchmark::State &state, const std::string &engine)
{
    Database &db = dbOf(engine);
    const Ids &o = ids[engine];
    qint64 n = 0;
    // The size is taken inside the timed loop, so each pass runs the whole poll and builds its
    // result; n keeps the count of the last pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(n = crm::dueReminders(db, o.company, o.shops(), o.user, Today).size());
    state.counters["due"] = double(n);
}

// Applies the user, acknowledged, company and shop filters but no date condition, so the time it
// takes is that of reading the candidates.
void bareCandidates(benchmark::State &state, const std::string &engine)
{
    Database &db = dbOf(engine);
    const Ids &o = ids[engine];
    // The placeholders are positional: user, company, shop list. The condition from inIdList
    // stands third and is given one "?", so the order here and in the value list below must change
    // together.
    const QString sql = QStringLiteral("SELECT r.ReminderAppointment_id FROM RemindersAppointmentsUsers ru"
                                       " JOIN RemindersAppointments r ON r.ReminderAppointment_id = ru.ReminderAppointmentUser_ReminderAppointment_id"
                                       " WHERE ru.ReminderAppointmentUser_User_id = ? AND ru.ReminderAppointmentUser_notified = 0"
                                       " AND r.ReminderAppointment_Company_ID = ? AND %1 ORDER BY r.ReminderAppointment_id")
                            .arg(inIdList(db.dialect(), QStringLiteral("r.ReminderAppointment_Shop_id"), QStringLiteral("?")));
    for (auto _ : state)
        bareQuery(state, db, sql, {o.user, o.company, o.shops()});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the engines are set up and alive until runCases has returned, because the
    // folder is deleted with this object.
    QTemporaryDir dir;
    // Must be set before runCases, since dbOf opens its connections from this map.
    g_engines = engines(dir);
    return runCases(argc, argv, g_engines, {{"DueReminders", dueRule}, {"BareCandidates", bareCandidates}},
                    {{"DueReminders", "BareCandidates"}}, QStringLiteral("Reminders poll: the due rule in SQL beside the bare read of the candidates (goal 1.5x)"));
}
