// The due rule of the contact reminders, each case judged twice: by the C++ rule the form's
// "check" uses and by the SQL condition the poll runs, on a real row of the engine.
#include "crm/model/ReminderRules.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
const QDate March1(2025, 3, 1);
} // namespace

// The rule exists twice, in C++ and in SQL, and the two must agree. Each row of `due_data` is put
// to both with the same expected answer, so a change in one of them alone shows up here.
class ReminderRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    // One database serves all the cases. This works because `dueInSql` empties the reminders table
    // before it writes its row.
    CompanyFixture co;

    bool dueInSql(const ReminderRow &r, const QDate &today)
    {
        Database &db = m_tdb->db();
        db.exec(s("DELETE FROM RemindersAppointments"));
        // Brings the three kinds of input to one type for the date columns: a plain date becomes
        // midnight of that day, a missing one becomes a null typed as date and time, and a value
        // with a time of day passes unchanged.
        auto date = [](const QVariant &v) {
            if (v.metaType().id() == QMetaType::QDate)
                return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
            return v.isNull() ? QVariant(QMetaType(QMetaType::QDateTime)) : v;
        };
        const qint64 id = db.scalar(s("INSERT INTO RemindersAppointments (ReminderAppointment_Company_ID, ReminderAppointment_Shop_id,"
                                      " ReminderAppointment_DateStart, ReminderAppointment_RemindDate, ReminderAppointment_remindme,"
                                      " ReminderAppointment_times, ReminderAppointment_DaysSnooze, ReminderAppointment_done)"
                                      " VALUES (:c, :sh, :d, :r, :m, :t, :z, :n) RETURNING ReminderAppointment_id"),
                                    {{s("c"), co.company}, {s("sh"), co.shop1}, {s("d"), date(r.dateStart)}, {s("r"), date(r.remindDate)},
                                     {s("m"), r.remindMe ? 1 : 0}, {s("t"), r.times}, {s("z"), r.daysSnooze}, {s("n"), r.done}})
                              .toLongLong();
        // The condition is appended as text, with the table alias and the name of the bound day
        // handed in. Restricting the query to the new row's id makes the count 1 when the reminder
        // is due and 0 when it is not.
        return db.scalar(s("SELECT COUNT(*) FROM RemindersAppointments r WHERE r.ReminderAppointment_id = :id AND ")
                             + reminderDueSql(db.dialect(), s("r"), s(":today")),
                         {{s("id"), id}, {s("today"), today}})
                   .toLongLong()
               == 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(m_tdb->db(), s("Α"), s("A"));
    }

    void due_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("remind");
        QTest::addColumn<bool>("remindMe");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("snooze");
        QTest::addColumn<int>("done");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("due");
        const QVariant none;
        const QVariant start(March1);
        // The defaults of a new reminder: never due.
        QTest::newRow("defaults, that day") << start << none << true << 1 << 0 << 0 << March1 << false;
        QTest::newRow("defaults, a month on") << start << none << true << 1 << 0 << 0 << March1.addMonths(1) << false;
        // 1 March, every 7 days, 3 times: 8, 15 and 22 March, one after the other.
        QTest::newRow("7 March, first not yet") << start << none << true << 3 << 7 << 0 << QDate(2025, 3, 7) << false;
        // With nothing acknowledged, the first repetition falls one interval after the start: 1
        // March plus 7 days is 8 March. The start day itself is not a due day.
        QTest::newRow("8 March, first") << start << none << true << 3 << 7 << 0 << QDate(2025, 3, 8) << true;
        // Acknowledging lowers the times left from 3 to 2 and raises done from 0 to 1. The next
        // day is then 1 March plus 2 × 7, the 15th, so the 9th is too early.
        QTest::newRow("9 March, first acknowledged") << start << none << true << 2 << 7 << 1 << QDate(2025, 3, 9) << false;
        QTest::newRow("15 March, second") << start << none << true << 2 << 7 << 1 << QDate(2025, 3, 15) << true;
        QTest::newRow("21 March, second acknowledged") << start << none << true << 1 << 7 << 2 << QDate(2025, 3, 21) << false;
        // With two acknowledged, 1 March plus 3 × 7 gives 22 March, and one time is still left.
        QTest::newRow("22 March, third") << start << none << true << 1 << 7 << 2 << QDate(2025, 3, 22) << true;
        // 29 March would be the next day by the same count, but no times are left.
        QTest::newRow("spent") << start << none << true << 0 << 7 << 3 << QDate(2025, 3, 29) << false;
        // The same values as on 8 March above, where the reminder is due, except for the switch.
        QTest::newRow("repetition switch off") << start << none << false << 3 << 7 << 0 << QDate(2025, 3, 8) << false;
        // A day missed while nobody checked stays due until acknowledged.
        QTest::newRow("missed first, seen on 10 March") << start << none << true << 3 << 7 << 0 << QDate(2025, 3, 10) << true;
        QTest::newRow("missed one-time date") << start << QVariant(QDate(2025, 3, 5)) << true << 1 << 0 << 0 << QDate(2025, 3, 6) << true;
        // A start with a time of day falls due on its day, like a start at midnight.
        QTest::newRow("start 10:30, day 8") << QVariant(QDateTime(March1, QTime(10, 30))) << none << true << 3 << 7 << 0 << QDate(2025, 3, 8)
                                            << true;
        QTest::newRow("start 10:30, day 7") << QVariant(QDateTime(March1, QTime(10, 30))) << none << true << 3 << 7 << 0 << QDate(2025, 3, 7)
                                            << false;
        // One-time reminders.
        QTest::newRow("one-time today, 2 left") << start << QVariant(QDate(2025, 3, 20)) << true << 2 << 0 << 0 << QDate(2025, 3, 20) << true;
        // The switch is off and the reminder is still due, so it governs repetitions and not the
        // one-time date. The hour is ignored too: 16:45 counts from the start of its day.
        QTest::newRow("one-time with a time of day") << start << QVariant(QDateTime(QDate(2025, 3, 20), QTime(16, 45))) << false << 1 << 0 << 0
                                                     << QDate(2025, 3, 20) << true;
        QTest::newRow("one-time ahead") << start << QVariant(QDate(2025, 3, 20)) << true << 1 << 0 << 0 << QDate(2025, 3, 19) << false;
        // The times left also limit a one-time date: with 0 the reminder stays silent on the very
        // day.
        QTest::newRow("one-time, none left") << start << QVariant(QDate(2025, 3, 20)) << true << 0 << 0 << 0 << QDate(2025, 3, 20) << false;
        // An interval and times are set, but there is no date to count from.
        QTest::newRow("no dates at all") << none << none << true << 3 << 7 << 0 << QDate(2025, 3, 20) << false;
    }
    void due()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, remind);
        QFETCH(bool, remindMe);
        QFETCH(int, times);
        QFETCH(int, snooze);
        QFETCH(int, done);
        QFETCH(QDate, today);
        QFETCH(bool, due);
        ReminderRow r;
        r.dateStart = start;
        r.remindDate = remind;
        r.remindMe = remindMe;
        r.times = times;
        r.daysSnooze = snooze;
        r.done = done;
        QCOMPARE(isReminderDue(r, today), due);
        // Runs after the C++ check has passed, so a failure here means that the SQL condition
        // alone departs from the expected answer.
        QCOMPARE(dueInSql(r, today), due);
    }

    // Dates can also arrive as text. The ISO order is read with a space or a T before the time,
    // and the time is dropped. Any other order, such as 1/3/25, gives an invalid date instead of a
    // guess between day and month.
    void storedTextDates()
    {
        QCOMPARE(storedDate(QVariant(s("2025-03-01 10:30:00.000"))), March1);
        QCOMPARE(storedDate(QVariant(s("2025-03-01T10:30:00"))), March1);
        QVERIFY(!storedDate(QVariant(s("1/3/25"))).isValid());
        QVERIFY(!storedDate(QVariant()).isValid());
    }
};

KOVIRA_DB_TEST_MAIN(ReminderRulesTest)
#include "tdb_reminder_rules.moc"
