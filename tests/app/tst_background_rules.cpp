// The rules of the background checks, without a database: due reminders, the cheque
// notice's month, the backup age, the parameter tests, lost-connection classes and the
// reachability check against servers on 127.0.0.1.
#include "app/model/background/BackgroundRules.h"
#include "app/model/background/ConnectionLoss.h"
#include "app/model/background/Reachability.h"
#include "app/model/background/TimerTable.h"
#include "core/model/session/Session.h"

#include <QTcpServer>
#include <QTest>

#include <sqlite3.h>

using namespace kovira;
using namespace kovira::background;

Q_DECLARE_METATYPE(std::optional<QDate>)

class TestBackgroundRules : public QObject {
    Q_OBJECT
private slots:
    // The rows cover two ways of becoming due: the remind date has been reached, or remind-me is
    // on and one of the repetitions at start + k × snooze, with k from 1 to times, has been
    // reached. Most rows neutralise one way so that the other decides alone.
    void reminderDue_data()
    {
        // The dates travel as QVariant because the rows pass plain dates, a date with a time,
        // stored text and null.
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("remind");
        QTest::addColumn<bool>("remindMe");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("snooze");
        QTest::addColumn<bool>("due");
        // This day is not a column: reminderDue() repeats the literal, so the two must change
        // together or the relative dates lose their meaning.
        const QDate today(2024, 5, 20);
        const QVariant none;
        // A one-time date ahead, so that only the repetitions count. A repetition (or a
        // one-time date) missed on its day stays due until acknowledged.
        const QVariant farRemind = QVariant(QDate(2024, 12, 31));
        // Start 6 May with a step of 7 gives repetitions on 13, 20 and 27 May; the second falls on
        // today.
        QTest::newRow("snooze k=2 of 3") << QVariant(today.addDays(-14)) << farRemind << true << 3 << 7 << true;
        // Start 29 April gives 6, 13 and 20 May, so the last permitted repetition still counts on
        // its own day.
        QTest::newRow("snooze k=3 of 3") << QVariant(today.addDays(-21)) << farRemind << true << 3 << 7 << true;
        // Start 22 April gives 29 April, 6 May and 13 May. All three are past, and today would be
        // a fourth, yet the row is due because a missed repetition does not expire.
        QTest::newRow("snooze repetitions missed") << QVariant(today.addDays(-28)) << farRemind << true << 3 << 7 << true;
        // Start 5 May gives 12, 19 and 26 May. Today is on no step, but the one of the 19th was
        // missed yesterday.
        QTest::newRow("snooze between steps, one missed") << QVariant(today.addDays(-15)) << farRemind << true << 3 << 7 << true;
        // Start 14 May puts the first repetition on 21 May, one day too late for today.
        QTest::newRow("snooze before the first step") << QVariant(today.addDays(-6)) << farRemind << true << 3 << 7 << false;
        // Counting starts at k=1: with start 20 May the first repetition is 27 May, not the start
        // day.
        QTest::newRow("start day itself is not a repetition") << QVariant(today) << farRemind << true << 3 << 7 << false;
        // The same dates as the first row with only the flag off, which shows that repetitions
        // depend on it.
        QTest::newRow("snooze without remind-me") << QVariant(today.addDays(-14)) << farRemind << false << 3 << 7 << false;
        // Remind-me is off and the step is 0, so the remind date alone makes the row due, without
        // help from the repetitions.
        QTest::newRow("new reminder on its date") << QVariant(today.addDays(-3)) << QVariant(today) << false << 1 << 0 << true;
        QTest::newRow("new reminder missed the day before") << QVariant(today.addDays(-3)) << QVariant(today.addDays(-1)) << false << 1 << 0
                                                           << true;
        QTest::newRow("new reminder the day before its date") << QVariant(today.addDays(-3)) << QVariant(today.addDays(1)) << false << 1
                                                             << 0 << false;
        // The rule is given a day without a time, so a reminder for 15:30 is due from the start of
        // that day.
        QTest::newRow("remind date with a time of day")
            << QVariant(today.addDays(-3)) << QVariant(QDateTime(today, QTime(15, 30))) << false << 1 << 0 << true;
        // Dates can also arrive as text with a time part; they have to be read down to the day,
        // here 20 May, to match today.
        QTest::newRow("remind date as stored text with time")
            << QVariant(QStringLiteral("2024-05-01 09:00:00.000")) << QVariant(QStringLiteral("2024-05-20 10:15:00.000")) << false
            << 1 << 0 << true;
        // Both ways would say yes here, as the remind date is today and 13 May + 7 is today too. A
        // count of 0 overrides both.
        QTest::newRow("times 0 never due") << QVariant(today.addDays(-7)) << QVariant(today) << true << 0 << 7 << false;
        QTest::newRow("remind date also a snooze date") << QVariant(today.addDays(-7)) << QVariant(today) << true << 2 << 7 << true;
        // The flag, count and step are all usable, but with null dates there is nothing to count
        // from, and the answer is a plain no.
        QTest::newRow("no dates") << none << none << true << 3 << 7 << false;
    }
    void reminderDue()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, remind);
        QFETCH(bool, remindMe);
        QFETCH(int, times);
        QFETCH(int, snooze);
        QFETCH(bool, due);
        ReminderRow r;
        r.dateStart = start;
        r.remindDate = remind;
        r.remindMe = remindMe;
        r.times = times;
        r.daysSnooze = snooze;
        QCOMPARE(isReminderDue(r, QDate(2024, 5, 20)), due);
    }

    // The window is days 2 to 7 of a month, both included, and the month to check is the one
    // before, given as its first day.
    void chequeMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("month"); // invalid: nothing happens
        QTest::newRow("day 1") << QDate(2024, 3, 1) << QDate();
        QTest::newRow("day 2") << QDate(2024, 3, 2) << QDate(2024, 2, 1);
        QTest::newRow("day 7") << QDate(2024, 3, 7) << QDate(2024, 2, 1);
        QTest::newRow("day 8") << QDate(2024, 3, 8) << QDate();
        QTest::newRow("day 31") << QDate(2024, 3, 31) << QDate();
        // Stepping back from January must also change the year: 2 January 2025 gives 1 December
        // 2024.
        QTest::newRow("2 January checks December before") << QDate(2025, 1, 2) << QDate(2024, 12, 1);
        QTest::newRow("7 January") << QDate(2025, 1, 7) << QDate(2024, 12, 1);
    }
    void chequeMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, month);
        const std::optional<QDate> got = chequeMonthToCheck(today);
        // Presence is compared first. QCOMPARE leaves the function on a mismatch, so the value is
        // compared only when one was both expected and returned.
        QCOMPARE(got.has_value(), month.isValid());
        if (got)
            QCOMPARE(*got, month);
    }

    // Both texts are built from the first day of the month, as day/month/year without leading
    // zeros.
    void chequeSearchTexts()
    {
        QCOMPARE(chequeFromText(QDate(2024, 2, 1)), QStringLiteral("1/2/2024"));
        // The end is the month's real last day: 2024 is a leap year, so February ends on the 29th.
        QCOMPARE(chequeToText(QDate(2024, 2, 1)), QStringLiteral("29/2/2024"));
        QCOMPARE(chequeToText(QDate(2024, 12, 1)), QStringLiteral("31/12/2024"));
    }

    // The first value must be "1" and the second must be the user's number, which the test fixes
    // at 5. Anything else refuses the check.
    void parameterTests_data()
    {
        QTest::addColumn<QVariant>("v1");
        QTest::addColumn<QVariant>("v2");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("on, this user") << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("5")) << true;
        QTest::newRow("Value2 empty") << QVariant(QStringLiteral("1")) << QVariant(QString()) << false;
        QTest::newRow("Value2 null") << QVariant(QStringLiteral("1")) << QVariant() << false;
        QTest::newRow("Value1 not 1") << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("5")) << false;
        QTest::newRow("another user") << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("6")) << false;
        // Text that is no number refuses quietly here, whereas pollMinutes() throws for such a
        // value.
        QTest::newRow("not a number") << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("x")) << false;
    }
    void parameterTests()
    {
        QFETCH(QVariant, v1);
        QFETCH(QVariant, v2);
        QFETCH(bool, allowed);
        QCOMPARE(chequeCheckAllowed(v1, v2, 5), allowed);
        // The last check was on the 19th and today is the 20th, so the date does not block and the
        // answer depends on the two values alone. That lets one expected column serve both
        // functions.
        QCOMPARE(birthdayCheckAllowed(v1, v2, QVariant(QStringLiteral("19/05/2024")), 5, QStringLiteral("20/05/2024")), allowed);
    }

    void birthdayCheckedTodayStops()
    {
        // The values are those of the allowed row; only the last-checked text, now equal to
        // today's, turns the answer to no.
        QVERIFY(!birthdayCheckAllowed(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("20/05/2024"), 5,
                                      QStringLiteral("20/05/2024")));
    }

    // A warning needs a limit above 0 and an age strictly greater than it: 8 against 7 warns, 7
    // against 7 does not.
    void backupAge_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("warn");
        QTest::newRow("8 days, limit 7") << 8 << 7 << true;
        QTest::newRow("7 days, limit 7") << 7 << 7 << false;
        // Without a backup history the age comes in as 0 days, which stays below the limit and
        // gives no warning.
        QTest::newRow("no history") << 0 << 7 << false;
        // A limit of 0 or less switches the warning off, even at 100 days.
        QTest::newRow("limit 0") << 100 << 0 << false;
        QTest::newRow("limit negative") << 100 << -1 << false;
    }
    void backupAge()
    {
        QFETCH(int, days);
        QFETCH(int, limit);
        QFETCH(bool, warn);
        QCOMPARE(backupWarningDue(days, limit), warn);
    }

    void pollMinutesRejectsText()
    {
        // Surrounding spaces are tolerated, and a null value in the next line means 0 minutes.
        QCOMPARE(pollMinutes(QStringLiteral("CheckMessages"), QStringLiteral(" 5 ")), 5);
        QCOMPARE(pollMinutes(QStringLiteral("CheckMessages"), QVariant()), 0);
        // The text must be a number as a whole: "5m" raises an error instead of passing as 5.
        QVERIFY_THROWS_EXCEPTION(ParameterError, pollMinutes(QStringLiteral("CheckMessages"), QStringLiteral("5m")));
    }

    void noticeTexts()
    {
        // One customer gets a singular sentence of its own without a figure; 3 gets the plural
        // with the count in front.
        QCOMPARE(birthdayNoticeText(1), QStringLiteral("Ένας Πελάτης έχει γενέθλια σήμερα! Θα θέλατε να δείτε ποιός;"));
        QCOMPARE(birthdayNoticeText(3), QStringLiteral("3 Πελάτες έχουν γενέθλια σήμερα! Θα θέλατε να δείτε ποιοί;"));
        // The milliseconds appear only in the connected text.
        QCOMPARE(internetText(true, 12), QStringLiteral("Ενεργή σύνδεση Internet [12 msecs]"));
        QCOMPARE(internetText(false, 0), QStringLiteral("Δεν υπάρχει σύνδεση Internet"));
    }

    // Enums travel as int so that the columns need no metatype of their own. The state column
    // holds an SQLSTATE for PostgreSQL and a decimal result code for SQLite.
    void lostConnection_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("lost");
        const int pg = int(Engine::PostgreSQL), lite = int(Engine::SQLite);
        const int st = int(DbError::Kind::Statement), conn = int(DbError::Kind::Connection), proc = int(DbError::Kind::Procedure);
        QTest::newRow("pg connection failure class 08006") << pg << st << QStringLiteral("08006") << true;
        QTest::newRow("pg connection does not exist 08003") << pg << st << QStringLiteral("08003") << true;
        // This state lies outside class 08, so testing the class prefix alone would miss it.
        QTest::newRow("pg terminated by administrator") << pg << st << QStringLiteral("57P01") << true;
        QTest::newRow("pg unique violation") << pg << st << QStringLiteral("23505") << false;
        QTest::newRow("pg syntax error") << pg << st << QStringLiteral("42601") << false;
        QTest::newRow("pg no state, no connection to ask") << pg << st << QString() << false;
        // The error kind is enough by itself; no state is needed.
        QTest::newRow("layer's connection kind") << pg << conn << QString() << true;
        // The state is the one from the first row, but an error of the Procedure kind is not a
        // lost connection, whatever state it carries.
        QTest::newRow("procedure refusal mentioning nothing") << pg << proc << QStringLiteral("08006") << false;
        QTest::newRow("sqlite cannot open") << lite << st << QString::number(SQLITE_CANTOPEN) << true;
        // SQLite keeps the primary code in the low byte: 266 & 255 gives 10, SQLITE_IOERR. The
        // extended code must therefore count like its primary one.
        QTest::newRow("sqlite I/O error (extended)") << lite << st << QString::number(SQLITE_IOERR_READ) << true;
        // Here the full code matters: 1032 and the plain read-only code 8 share the same low byte,
        // yet only the first means a lost file.
        QTest::newRow("sqlite file moved") << lite << st << QString::number(SQLITE_READONLY_DBMOVED) << true;
        QTest::newRow("sqlite constraint") << lite << st << QString::number(SQLITE_CONSTRAINT_UNIQUE) << false;
        QTest::newRow("sqlite busy") << lite << st << QString::number(SQLITE_BUSY) << false;
        QTest::newRow("sqlite plain read-only") << lite << st << QString::number(SQLITE_READONLY) << false;
    }
    void lostConnection()
    {
        QFETCH(int, engine);
        QFETCH(int, kind);
        QFETCH(QString, state);
        QFETCH(bool, lost);
        // The message is never read: "connection" in a text decides nothing.
        const DbError e(DbError::Kind(kind), QStringLiteral("Connection CONNECTION conn"), 0, state);
        QCOMPARE(isLostConnection(e, Engine(engine)), lost);
    }

    void oneShotTimersAreDisabledByTheirHandler()
    {
        for (const char *name : {"CheckBannersTimer", "CheckNewsTimer", "CheckExpiredBills", "CheckBirthdays", "ReconnectTimer1"}) {
            const TimerSpec *t = findTimer(QString::fromLatin1(name));
            // QVERIFY2 returns on a null pointer, so the next line can dereference it; the name as
            // message tells which timer failed.
            QVERIFY2(t, name);
            QVERIFY2(!t->repeating, name);
        }
        // 600000 ms is ten minutes.
        QCOMPARE(findTimer(QStringLiteral("PingDataBaseTimer"))->intervalMs, 600000);
        QVERIFY(findTimer(QStringLiteral("CheckRemindersTimer"))->intervalMs == 0);
    }

    void reachability_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("listen");
        QTest::addColumn<int>("outcome");
        QTest::newRow("listening server") << QStringLiteral("127.0.0.1") << true << int(PingResult::Outcome::Reply);
        // A closed port on a running host answers with a refusal, and that already proves the host
        // is reachable.
        QTest::newRow("refused counts as an answer") << QStringLiteral("127.0.0.1") << false << int(PingResult::Outcome::Reply);
        // The .invalid top-level domain is reserved and does not resolve, so this row needs no
        // outside server.
        QTest::newRow("unresolvable name") << QStringLiteral("no-such-host.invalid") << false << int(PingResult::Outcome::InvalidHost);
        QTest::newRow("empty name") << QString() << false << int(PingResult::Outcome::InvalidHost);
    }
    void reachability()
    {
        QFETCH(QString, host);
        QFETCH(bool, listen);
        QFETCH(int, outcome);
        QTcpServer server;
        // No port is given, so the system picks a free one and parallel test runs do not collide.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        PingOptions o;
        o.timeoutMs = 2000;
        o.allowIcmp = false; // the TCP path; ICMP depends on the machine's ping_group_range
        // The port must be read before close(), because a closed server reports port 0. The
        // refused row relies on this remembered number.
        o.tcpPort = server.serverPort();
        if (!listen)
            server.close();
        const PingResult r = pingHost(host, o);
        QCOMPARE(int(r.outcome), outcome);
    }

    void icmpOrFallbackAnswersForLoopback()
    {
        // Whatever the system allows, loopback answers: by ICMP echo, or by the fallback.
        QTcpServer server;
        // ICMP is left at its default here. The listener gives the TCP fallback something to reach
        // where the system does not permit echo requests.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        PingOptions o;
        o.timeoutMs = 2000;
        o.tcpPort = server.serverPort();
        QCOMPARE(int(pingHost(QStringLiteral("127.0.0.1"), o).outcome), int(PingResult::Outcome::Reply));
    }
};

// A core application without a GUI is enough, since the sockets need no window system.
QTEST_GUILESS_MAIN(TestBackgroundRules)
#include "tst_background_rules.moc"
