// The background checks against a real database: due reminders and unread messages of
// the session's company and visible shops, the backup age, the monthly cheque notice and
// the birthday count on a worker thread with a connection of its own.
#include "app/model/background/BackgroundPolls.h"
#include "app/model/background/ChequeNotice.h"
#include "app/model/background/Workers.h"
#include "crm/ui/PopupForms.h"
#include "core/model/session/Session.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace kovira;
using namespace kovira::background;
using kovira::crm::TMessageShow_form;
using kovira::crm::TReminderShow_form;
using namespace kovira::test;

namespace {

// Deletes the company's row for this code first, so a second call replaces the value instead of
// leaving two rows. Values 2 and 3 that aren't given are stored as NULL, not as empty text.
void setParameter(Database &db, qint64 company, const QString &code, const QVariant &v1, const QVariant &v2 = {},
                  const QVariant &v3 = {})
{
    db.exec(QStringLiteral("DELETE FROM Parameters WHERE parameter_company_id = :c AND parameter_code = :code"),
            {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}});
    db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1,"
                           " parameter_Value2, parameter_Value3) VALUES (:c, 'system', :code, :v1, :v2, :v3)"),
            {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}, {QStringLiteral("v1"), v1.toString()},
             {QStringLiteral("v2"), v2.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v2.toString())},
             {QStringLiteral("v3"), v3.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v3.toString())}});
}

// Returns the new reminder's id. The start is always at 09:00, while remind is the separate
// one-time date. The reminder belongs to the users in the list, one row each; with an empty list
// it's nobody's.
qint64 addReminder(Database &db, qint64 company, qint64 shop, const QDate &start, const QDateTime &remind, bool remindMe, int times,
                   int snooze, QList<qint64> users)
{
    const qint64 id = db.scalar(QStringLiteral("INSERT INTO RemindersAppointments (ReminderAppointment_Company_ID, ReminderAppointment_Shop_id,"
                                               " ReminderAppointment_DateStart, ReminderAppointment_RemindDate, ReminderAppointment_remindme,"
                                               " ReminderAppointment_times, ReminderAppointment_DaysSnooze, ReminderAppointment_info)"
                                               " VALUES (:c, :s, :d, :r, :m, :t, :z, 'info') RETURNING ReminderAppointment_id"),
                                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("d"), QDateTime(start, QTime(9, 0))},
                                 {QStringLiteral("r"), remind}, {QStringLiteral("m"), remindMe ? 1 : 0}, {QStringLiteral("t"), times},
                                 {QStringLiteral("z"), snooze}})
                            .toLongLong();
    for (qint64 u : users)
        db.exec(QStringLiteral("INSERT INTO RemindersAppointmentsUsers (ReminderAppointmentUser_ReminderAppointment_id,"
                               " ReminderAppointmentUser_User_id) VALUES (:r, :u)"),
                {{QStringLiteral("r"), id}, {QStringLiteral("u"), u}});
    return id;
}

// The sender is stored with the message itself and the recipients in MessagesUsers, so a sender
// gets the message only when listed in users as well. The notified mark is left to the table's
// default, which messageEscapeDoesNotMark expects to read as 0.
qint64 addMessage(Database &db, qint64 company, qint64 shop, qint64 sender, const QString &title, QList<qint64> users)
{
    const qint64 id = db.scalar(QStringLiteral("INSERT INTO Messages (Message_Company_ID, Message_Shop_id, Message_User_id, Message_Title,"
                                               " Message_info) VALUES (:c, :s, :u, :t, 'κείμενο') RETURNING Message_id"),
                                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("u"), sender},
                                 {QStringLiteral("t"), title}})
                            .toLongLong();
    for (qint64 u : users)
        db.exec(QStringLiteral("INSERT INTO MessagesUsers (MessageUser_Message_id, MessageUser_User_id) VALUES (:m, :u)"),
                {{QStringLiteral("m"), id}, {QStringLiteral("u"), u}});
    return id;
}

// A further user of the same company, for rows that must stay separate by user and not merely by
// company.
qint64 secondUser(Database &db, qint64 company)
{
    return db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                    " VALUES (:c, 'second', 'x') RETURNING Security_User_id"),
                     {{QStringLiteral("c"), company}})
        .toLongLong();
}

// shops is a list of shop ids separated by commas. online is 0 here because an online workstation
// skips the backup check, as backupAge shows.
Session sessionOf(const CompanyFixture &f, const QString &shops)
{
    Session s;
    s.Company_ID = int(f.company);
    s.User_ID = int(f.user);
    s.User_Shops2See_Ids = shops;
    s.online = QStringLiteral("0");
    return s;
}

} // namespace

// Each test makes a database of its own and replaces the windows, the questions and, where needed,
// the date by hooks, so that the outcome depends on neither the clock nor a user.
class TestBackground : public QObject {
    Q_OBJECT
private slots:
    void remindersDueInVisibleShopsOnly()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        // CheckTodo switches the reminders on, and CheckReminders is the interval in minutes.
        setParameter(db, a.company, QStringLiteral("CheckTodo"), 1);
        setParameter(db, a.company, QStringLiteral("CheckReminders"), 5);
        const QDate today(2024, 5, 20);
        const QList<qint64> me{a.user};
        // Repeating reminders (starting at 09:00) whose one-time date lies ahead, so only the
        // repetitions count; a repetition missed on its day is still due.
        const QDateTime ahead(today.addDays(30), QTime());
        // Repetitions fall 7, 14 and 21 days after the start. For today, 20 May, k2 starts on 6
        // May and is due on 13, 20 and 27 May. k3 starts on 29 April and has its last one today;
        // for k4 the last was on 13 May.
        const qint64 k2 = addReminder(db, a.company, a.shop1, today.addDays(-14), ahead, true, 3, 7, me);
        const qint64 k3 = addReminder(db, a.company, a.shop1, today.addDays(-21), ahead, true, 3, 7, me);
        const qint64 k4 = addReminder(db, a.company, a.shop1, today.addDays(-28), ahead, true, 3, 7, me); // all three missed
        addReminder(db, a.company, a.shop1, today.addDays(-6), ahead, true, 3, 7, me);                     // first one tomorrow
        // Doesn't repeat and has its one-time date today at 16:45. The hook gives a date without a
        // time, so it's due for the whole day.
        const qint64 timed = addReminder(db, a.company, a.shop1, today.addDays(-2), QDateTime(today, QTime(16, 45)), false, 1, 0, me);
        // Due twice over: its first repetition and its one-time date both fall on today. It must
        // still open a single window.
        const qint64 both = addReminder(db, a.company, a.shop1, today.addDays(-7), QDateTime(today, QTime()), true, 2, 7, me);
        addReminder(db, a.company, a.shop2, today, QDateTime(today, QTime()), false, 1, 0, me);        // shop not visible
        addReminder(db, b.company, b.shop1, today, QDateTime(today, QTime()), false, 1, 0, {b.user});  // other company
        addReminder(db, a.company, a.shop1, today, QDateTime(today, QTime()), false, 1, 0, {secondUser(db, a.company)}); // not for me
        // Would be due like the others, but this user has already been notified of it.
        const qint64 acknowledged = addReminder(db, a.company, a.shop1, today, QDateTime(today, QTime()), false, 1, 0, me);
        markReminderNotified(db, acknowledged, int(a.user));

        // shop2 is left out of the visible shops, which is what hides the reminder added there.
        const Session s = sessionOf(a, QString::number(a.shop1));
        QList<qint64> opened;
        QList<QPoint> at;
        BackgroundPolls::Hooks h;
        h.today = [today] { return today; };
        h.openReminder = [&](qint64 id, const QPoint &p) {
            opened << id;
            at << p;
        };
        QTimer timer;
        BackgroundPolls polls(db, s, h, &timer);
        QCOMPARE(polls.PollReminders(), 5);
        // The windows open in the order in which the reminders were added, and the rows left out
        // above must not appear.
        QCOMPARE(opened, (QList<qint64>{k2, k3, k4, timed, both}));
        QCOMPARE(at.first(), QPoint(10, 10));
        // Each window is placed 20 points further right and down than the one before, so that none
        // covers another: the fifth is at 10 + 4 * 20 = 90.
        QCOMPARE(at.last(), QPoint(90, 90));
        // The parameter is in minutes and the timer in milliseconds: 5 gives 300,000.
        QCOMPARE(timer.interval(), 5 * 60000);
        QVERIFY(timer.isActive());

        // Acknowledged in the window: k2's missed first repetition is done, its second (today)
        // comes next; after that one it waits for its third.
        Session acting = s;
        // The first round acknowledges 13 May, and the poll brings k2 back for 20 May, which the
        // check at the top of the second round needs. The second round acknowledges 20 May, and
        // the next date, 27 May, is still ahead.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(opened.contains(k2));
            TReminderShow_form form(db, acting, k2);
            form.close_btn->click();
            // Emptied before each poll, so the list holds the windows of the latest poll alone.
            opened.clear();
            polls.PollReminders();
        }
        QCOMPARE(opened, (QList<qint64>{k3, k4, timed, both}));
    }

    // An empty value counts as off, just like 0.
    void remindersOffLeavesTimerOff_data()
    {
        QTest::addColumn<QString>("todo");
        QTest::newRow("CheckTodo 0") << QStringLiteral("0");
        QTest::newRow("CheckTodo empty") << QString();
    }
    void remindersOffLeavesTimerOff()
    {
        QFETCH(QString, todo);
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        setParameter(db, a.company, QStringLiteral("CheckTodo"), todo);
        setParameter(db, a.company, QStringLiteral("CheckReminders"), 5);
        const QDate today(2024, 5, 20);
        // A reminder that is due today, so finding none can come only from the CheckTodo switch.
        // The interval is set to a valid 5 for the same reason.
        addReminder(db, a.company, a.shop1, today, QDateTime(today, QTime()), false, 1, 0, {a.user});
        const Session s = sessionOf(a, QString::number(a.shop1));
        int opened = 0;
        BackgroundPolls::Hooks h;
        h.today = [today] { return today; };
        h.openReminder = [&](qint64, const QPoint &) { ++opened; };
        QTimer timer;
        BackgroundPolls polls(db, s, h, &timer);
        QCOMPARE(polls.PollReminders(), 0);
        QCOMPARE(opened, 0);
        QVERIFY(!timer.isActive());
    }

    // CheckMessages is both the switch and the interval: a positive number is the minutes between
    // polls, and zero or less means no poll and no timer.
    void messagePolling_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("timerOn");
        QTest::newRow("every 3 minutes") << QStringLiteral("3") << 2 << true;
        QTest::newRow("0: no check") << QStringLiteral("0") << 0 << false;
        QTest::newRow("negative: no check") << QStringLiteral("-2") << 0 << false;
    }
    void messagePolling()
    {
        QFETCH(QString, minutes);
        QFETCH(int, windows);
        QFETCH(bool, timerOn);
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const qint64 other = secondUser(db, a.company);
        setParameter(db, a.company, QStringLiteral("CheckMessages"), minutes);
        // m1 goes to both users, m2 to the session's user alone and the third to the other user
        // alone. Two windows are therefore expected for this session.
        const qint64 m1 = addMessage(db, a.company, a.shop1, other, QStringLiteral("Πρώτο"), {a.user, other});
        const qint64 m2 = addMessage(db, a.company, a.shop2, other, QStringLiteral("Δεύτερο"), {a.user});
        addMessage(db, a.company, a.shop1, other, QStringLiteral("Άλλου"), {other});
        // Both shops are visible here, since m2 belongs to the second one.
        const Session s = sessionOf(a, QStringLiteral("%1,%2").arg(a.shop1).arg(a.shop2));
        QList<qint64> opened;
        QList<QPoint> at;
        int beeps = 0;
        BackgroundPolls::Hooks h;
        h.openMessage = [&](qint64 id, const QPoint &p) {
            opened << id;
            at << p;
        };
        h.beep = [&] { ++beeps; };
        QTimer timer;
        // The fourth argument is the reminders' timer, which this test doesn't use; the messages'
        // timer comes after it.
        BackgroundPolls polls(db, s, h, nullptr, &timer);
        QCOMPARE(polls.PollMessages(), windows);
        // One beep for each window, not one for each poll.
        QCOMPARE(beeps, windows);
        QCOMPARE(timer.isActive(), timerOn);
        // With polling off no window was opened, and the rest of the test needs both of them.
        if (windows == 0)
            return;
        // 3 minutes give 180,000 milliseconds.
        QCOMPARE(timer.interval(), minutes.toInt() * 60000);
        QCOMPARE(opened, (QList<qint64>{m1, m2}));
        QCOMPARE(at, (QList<QPoint>{QPoint(10, 10), QPoint(30, 30)}));

        // "Θύμισε μου αργότερα" keeps it; "Ειδοποιήθηκα" marks it for this user only.
        {
            // store is the button for later and leaves the message unread; close_btn is the one
            // that marks it.
            auto *later = new TMessageShow_form(db, int(a.user), m2);
            QCOMPARE(later->Title->text(), QStringLiteral("Δεύτερο"));
            QCOMPARE(later->user_lastname->text(), QString()); // the sender has no last name here
            later->store->click();
            auto *read = new TMessageShow_form(db, int(a.user), m1);
            read->close_btn->click();
        }
        opened.clear();
        // m1 was marked as read and is gone, while m2 was put off and comes back at the next poll.
        QCOMPARE(polls.PollMessages(), 1);
        QCOMPARE(opened, (QList<qint64>{m2}));
        Session theOther = s;
        // Same company and shops, another user: the mark sits on the recipient's row, so m1 must
        // still be unread here.
        theOther.User_ID = int(other);
        BackgroundPolls otherPolls(db, theOther, h);
        opened.clear();
        otherPolls.PollMessages();
        // contains is used because the third message is addressed to this user as well.
        QVERIFY(opened.contains(m1));
    }

    // Closing the window with Escape isn't an acknowledgement: the message has to come back at the
    // next poll.
    void messageEscapeDoesNotMark()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const qint64 m = addMessage(db, a.company, a.shop1, a.user, QStringLiteral("Τίτλος"), {a.user});
        auto *form = new TMessageShow_form(db, int(a.user), m);
        form->show();
        // The form is shown first, so that the key press reaches a visible window.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(db.scalar(QStringLiteral("SELECT MessageUser_notified FROM MessagesUsers WHERE MessageUser_Message_id = :m"),
                           {{QStringLiteral("m"), m}})
                     .toInt(),
                 0);
    }

    // The limit itself is still allowed: 7 days don't ask, 8 do. An age of -1 inserts no backup
    // rows, and then nothing is asked; the online row is far too old, yet skips the check.
    void backupAge_data()
    {
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<QString>("online");
        QTest::addColumn<bool>("asked");
        QTest::newRow("8 days old, limit 7") << 8 << QStringLiteral("0") << true;
        QTest::newRow("7 days old, limit 7") << 7 << QStringLiteral("0") << false;
        QTest::newRow("no backup history") << -1 << QStringLiteral("0") << false;
        QTest::newRow("online workstation") << 30 << QStringLiteral("1") << false;
    }
    void backupAge()
    {
        QFETCH(int, ageDays);
        QFETCH(QString, online);
        QFETCH(bool, asked);
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        setParameter(db, a.company, QStringLiteral("DaysFromLastBackup"), 7);
        const QDate today(2024, 5, 20);
        if (ageDays >= 0) {
            // An older backup, 3 days before the newest. In the 7 day row it's 10 days old, so a
            // check that took the wrong row would ask.
            db.exec(QStringLiteral("INSERT INTO BackupHistory (BackupHistory_FinishDate) VALUES (:d)"),
                    {{QStringLiteral("d"), QDateTime(today.addDays(-ageDays - 3), QTime(1, 0))}});
            // Finished at 23:50, which tests that calendar days are counted. From 12 May 23:50 to
            // the start of 20 May there are just 7 full days, but the expected age is 8.
            db.exec(QStringLiteral("INSERT INTO BackupHistory (BackupHistory_FinishDate) VALUES (:d)"),
                    {{QStringLiteral("d"), QDateTime(today.addDays(-ageDays), QTime(23, 50))}});
        }
        Session s = sessionOf(a, QString::number(a.shop1));
        s.online = online;
        // Stays -1 as long as nobody is asked.
        int askedDays = -1, opened = 0;
        BackgroundPolls::Hooks h;
        h.today = [today] { return today; };
        // Answers yes, after which the backup window has to open exactly once.
        h.askBackup = [&](int days) {
            askedDays = days;
            return true;
        };
        h.openBackup = [&] { ++opened; };
        BackgroundPolls polls(db, s, h);
        QCOMPARE(polls.CheckLastBackup(), asked);
        QCOMPARE(opened, asked ? 1 : 0);
        if (asked)
            QCOMPARE(askedDays, ageDays);
    }

    // The notice runs from day 2 to day 7 and is about the month before, so in January it has to
    // go back to December of the previous year. stored tells whether that month counts as checked
    // afterwards: a No leaves it open, so the question can come again.
    void chequeNotice_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("stored");
        using O = ChequeNotice::Outcome;
        QTest::newRow("day 1 does nothing") << QDate(2025, 1, 1) << false << true << int(O::OutsideDays) << false;
        QTest::newRow("day 8 does nothing") << QDate(2025, 1, 8) << false << true << int(O::OutsideDays) << false;
        QTest::newRow("2 January asks for December") << QDate(2025, 1, 2) << false << true << int(O::Opened) << true;
        QTest::newRow("No stores nothing") << QDate(2025, 1, 7) << false << false << int(O::Declined) << false;
        QTest::newRow("month already checked") << QDate(2025, 1, 3) << true << true << int(O::AlreadyChecked) << true;
    }
    void chequeNotice()
    {
        QFETCH(QDate, today);
        QFETCH(bool, checkedBefore);
        QFETCH(bool, answer);
        QFETCH(int, outcome);
        QFETCH(bool, stored);
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        auto bill = [&](qint64 company, const QDateTime &due, const QString &issuer, int state) {
            db.exec(QStringLiteral("INSERT INTO Bills (bill_Company_ID, bill_dateOfExpiry, bill_issuedByCustomer_Lastname, bill_billstate_id)"
                                   " VALUES (:c, :d, :i, :s)"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("d"), due}, {QStringLiteral("i"), issuer}, {QStringLiteral("s"), state}});
        };
        // Expires at 18:00 on the last day of the month. A range ending at midnight at the start
        // of 31 December would miss it and find nothing to ask about.
        bill(a.company, QDateTime(QDate(2024, 12, 31), QTime(18, 0)), QStringLiteral("Εμάς"), 1);
        // Belongs to the other company.
        bill(b.company, QDateTime(QDate(2024, 12, 10), QTime()), QStringLiteral("Εμάς"), 1);
        const Session s = sessionOf(a, QString::number(a.shop1));
        QString asked;
        QDate from, to;
        ChequeNotice::Hooks h;
        h.ask = [&](const QString &text) {
            asked = text;
            return answer;
        };
        h.openSearch = [&](const QDate &f, const QDate &l) {
            from = f;
            to = l;
        };
        ChequeNotice notice(db, s, h);
        // A month is marked and looked up by its first day.
        if (checkedBefore)
            notice.markChecked(QDate(2024, 12, 1));
        QCOMPARE(int(notice.CheckUnpaidChecks(today)), outcome);
        QCOMPARE(notice.alreadyChecked(QDate(2024, 12, 1)), stored);
        if (outcome == int(ChequeNotice::Outcome::Opened)) {
            // The search gets the whole month, both ends included.
            QCOMPARE(from, QDate(2024, 12, 1));
            QCOMPARE(to, QDate(2024, 12, 31));
        }
        // The other company's month stays unchecked.
        Session other = sessionOf(b, QString::number(b.shop1));
        // Marks are kept by company, so checking one company's December must not silence the
        // notice of the other.
        QVERIFY(!ChequeNotice(db, other, {}).alreadyChecked(QDate(2024, 12, 1)));
    }

    void chequeCountIsOneCompanysOwnUnpaid()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        auto bill = [&](qint64 company, const QDate &due, const QString &issuer, int state) {
            db.exec(QStringLiteral("INSERT INTO Bills (bill_Company_ID, bill_dateOfExpiry, bill_issuedByCustomer_Lastname, bill_billstate_id)"
                                   " VALUES (:c, :d, :i, :s)"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("d"), QDateTime(due, QTime(12, 0))}, {QStringLiteral("i"), issuer},
                     {QStringLiteral("s"), state}});
        };
        // The first and the last day of February, the 29th in the leap year 2024, both count,
        // which makes the 2 expected below. Each of the four bills after them fails one condition:
        // month, issuer, state or company.
        bill(a.company, QDate(2024, 2, 1), QStringLiteral("Εμάς"), 1);
        bill(a.company, QDate(2024, 2, 29), QStringLiteral("Εμάς"), 1);
        bill(a.company, QDate(2024, 3, 1), QStringLiteral("Εμάς"), 1);       // next month
        bill(a.company, QDate(2024, 2, 10), QStringLiteral("Παπαδόπουλος"), 1); // a customer's cheque
        bill(a.company, QDate(2024, 2, 10), QStringLiteral("Εμάς"), 2);       // paid
        bill(b.company, QDate(2024, 2, 10), QStringLiteral("Εμάς"), 1);       // other company
        const Session s = sessionOf(a, QString::number(a.shop1));
        QString informed;
        ChequeNotice::Hooks h;
        h.inform = [&](const QString &text) { informed = text; };
        ChequeNotice notice(db, s, h);
        QCOMPARE(notice.countUnpaid(QDate(2024, 2, 1)), 2);
        // 4 May checks April, in which no bill expires. Finding none is a finished check: the user
        // is told and the month is marked, so it isn't searched again.
        QCOMPARE(notice.CheckUnpaidChecks(QDate(2024, 5, 4)), ChequeNotice::Outcome::NoneFound);
        QCOMPARE(informed, QStringLiteral("Έγινε έλεγχος για ανεξόφλητα αξιόγραφα από έμάς αυτό τον μήνα και δεν βρέθηκε να εκκρεμεί κανένα."));
        QVERIFY(notice.alreadyChecked(QDate(2024, 4, 1)));
    }

    // Value1 switches the notice on and Value2 names the user it's for. SELF stands for the
    // fixture's user, whose id isn't known until the company has been made.
    void chequeParameterGate_data()
    {
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("v2");
        QTest::addColumn<bool>("runs");
        QTest::newRow("on for this user") << QStringLiteral("1") << QStringLiteral("SELF") << true;
        QTest::newRow("Value2 empty") << QStringLiteral("1") << QString() << false;
        QTest::newRow("Value1 off") << QStringLiteral("0") << QStringLiteral("SELF") << false;
        QTest::newRow("another user") << QStringLiteral("1") << QStringLiteral("999") << false;
    }
    void chequeParameterGate()
    {
        QFETCH(QString, v1);
        QFETCH(QString, v2);
        QFETCH(bool, runs);
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        // An empty Value2 lets nobody through; it doesn't mean all users.
        setParameter(db, a.company, QStringLiteral("CheckExpiredBills"), v1, v2 == QLatin1String("SELF") ? QString::number(a.user) : v2);
        const Session s = sessionOf(a, QString::number(a.shop1));
        ChequeNotice::Hooks h;
        // 3 May lies within the days of the notice, so the date can't be the reason for a refusal.
        h.today = [] { return QDate(2024, 5, 3); };
        ChequeNotice notice(db, s, h);
        // There are no bills here, so just the gate is tested: any outcome other than NotAllowed
        // means that the check ran.
        QCOMPARE(notice.CheckExpiredBills() != ChequeNotice::Outcome::NotAllowed, runs);
    }

    void birthdaysOnWorkerForTheCompanyOnly()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        // The date is taken from the database and not from the program's clock, because the worker
        // is given no date. A driver may return it as a date or as ISO text, so both forms are
        // read.
        const QDate today = db.scalar(QStringLiteral("SELECT ") + db.dialect().today()).toDate().isValid()
                                ? db.scalar(QStringLiteral("SELECT ") + db.dialect().today()).toDate()
                                : QDate::fromString(db.scalar(QStringLiteral("SELECT ") + db.dialect().today()).toString(), Qt::ISODate);
        auto customer = [&](qint64 company, const QDate &birth) {
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_dateofBirth)"
                                   " VALUES (:c, 1, :d)"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("d"), QDateTime(birth, QTime(0, 0))}});
        };
        // The year of birth plays no part: 1980 and 1999 both count. The customer whose birthday
        // is tomorrow and the one of the other company don't, which leaves 2.
        customer(a.company, QDate(1980, today.month(), today.day()));
        customer(a.company, QDate(1999, today.month(), today.day()));
        customer(a.company, today.addDays(1).addYears(-30));
        customer(b.company, QDate(1970, today.month(), today.day()));
        QCOMPARE(TBirthdayCheckThread::countBirthdays(db, int(a.company), today), 2);
        // Value2 names the user for whom the check is on. Value3, the day of the last run, stays
        // NULL, so the first worker has to count.
        setParameter(db, a.company, QStringLiteral("CheckCustomerBirthdays"), 1, a.user);

        const QString format = QStringLiteral("dd/MM/yyyy");
        // The worker gets the connection settings and not db, because a Qt SQL connection may be
        // used only in the thread that created it.
        auto *worker = new TBirthdayCheckThread(t.settings(), int(a.company), int(a.user), format);
        // Both spies are set up before the start; a quick worker could otherwise finish before
        // anyone listens.
        QSignalSpy counted(worker, &TBirthdayCheckThread::birthdayCount);
        QSignalSpy finished(worker, &QThread::finished);
        startWorker(worker);
        // wait() sees only a signal that arrives while it waits, so the count covers a worker that
        // had already finished.
        QVERIFY(finished.wait(20000) || finished.count() == 1);
        QTRY_COMPARE(counted.count(), 1);
        QCOMPARE(counted.at(0).at(0).toLongLong(), 2);
        // The worker leaves the day of its run in Value3, in the format it was given. This is what
        // makes the second worker skip.
        QCOMPARE(db.scalar(QStringLiteral("SELECT parameter_Value3 FROM Parameters WHERE parameter_code = 'CheckCustomerBirthdays'"
                                          " AND parameter_company_id = :c"),
                           {{QStringLiteral("c"), a.company}})
                     .toString(),
                 today.toString(format));

        // Once a day: a second run the same day reports nothing.
        auto *again = new TBirthdayCheckThread(t.settings(), int(a.company), int(a.user), format);
        QSignalSpy skipped(again, &TBirthdayCheckThread::skipped);
        QSignalSpy counted2(again, &TBirthdayCheckThread::birthdayCount);
        startWorker(again);
        // Waits for skipped first. Checking at once that counted2 is empty would prove nothing
        // while the worker might still be running.
        QTRY_COMPARE(skipped.count(), 1);
        QCOMPARE(counted2.count(), 0);
    }

    // Asks the engine for its query plan and looks for the index name in it, so the test needs no
    // customers and measures no time.
    void birthdayCountUsesTheIndex()
    {
        TestDatabase t;
        Database &db = t.db();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = 1 AND Customer_BirthMonthDay = 520");
        QString plan;
        if (db.engine() == Engine::SQLite) {
            QSqlQuery &q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + count);
            // In SQLite's query plan the fourth column holds the readable description.
            while (q.next())
                plan += q.value(3).toString();
        } else {
            // An empty table is read whole whatever its indexes: ask whether the index can serve.
            db.exec(QStringLiteral("SET enable_seqscan = off"));
            QSqlQuery &q = db.exec(QStringLiteral("EXPLAIN ") + count);
            // PostgreSQL returns the plan as text, one line to a row.
            while (q.next())
                plan += q.value(0).toString() + QLatin1Char('\n');
            // The plan is read to its end and released before the setting is put back, as SET
            // lasts for the whole session of this connection.
            q.finish();
            db.exec(QStringLiteral("RESET enable_seqscan"));
        }
        // Case is ignored because PostgreSQL turns unquoted names into lower case. On failure the
        // whole plan is printed.
        QVERIFY2(plan.contains(QLatin1String("IX_Customers_BirthMonthDay"), Qt::CaseInsensitive), qPrintable(plan));
    }
};

KOVIRA_DB_TEST_MAIN(TestBackground)
#include "tdb_background.moc"
