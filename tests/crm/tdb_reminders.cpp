// Contact reminders against a real database: the store and its refusals, two companies,
// the year list, the acknowledgement (also by two assignees at once from two connections),
// the poll that opens one pop-up per reminder, the pop-up's buttons, the openers of other
// windows and the form itself.
#include "app/model/background/BackgroundPolls.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/model/ReminderBook.h"
#include "crm/procedures/ReminderProcedures.h"
#include "crm/ui/CrmForms.h"
#include "crm/ui/PopupForms.h"
#include "crm/ui/TRemindersAppointments_form.h"
#include "database/DbError.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include "core/ui/widgets/DateBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <thread>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
// The literals hold Greek text, so they are decoded explicitly as UTF-8. SQL text and bind names
// pass through here too, which keeps every string in the tests a QString.
QString s(const char *t) { return QString::fromUtf8(t); }

// Large texts of the message boxes raised since init() emptied the list, in the order they came.
// Tests read it to learn what the user would have been told.
QStringList g_boxes;
// The button captureBox() reports as pressed. init() sets it back to mrYes, so a test that answers
// mrNo does not change the next one.
int g_answer = mrYes;
// Takes the place of the real message box: it notes the second text and returns at once, so a
// question asked by a form cannot stop the run waiting for a click.
int captureBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return g_answer;
}
} // namespace

// Each test runs on a database of its own with two companies, `co` and `other`. Most work goes
// through ReminderBook under m_session, while ack() calls the procedure directly so that it can
// act as either assignee. Results are read back with plain SQL, not through the code under test.
// Forms and openers are driven by their widgets and hooks, with message boxes and the current date
// replaced.
class RemindersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    // `co` is the company the tests act in; `other` exists to prove that its users, parties and
    // reminders stay out of reach.
    CompanyFixture co, other;
    qint64 second = 0;   // another user of the company
    qint64 foreignUser = 0;
    qint64 party = 0, supplier = 0, foreignParty = 0;
    // The session of co.user with both shops of the company visible, built anew by init(). Tests
    // that need another user or fewer shops make their own with sessionOf().
    Session m_session;

    Database &db() { return m_tdb->db(); }
    // Returns the first value of the result as an integer, so it serves for single number columns
    // such as a shop id as well as for COUNT(*).
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    // Adds a user to the fixture's company in its first shop and returns the new id through
    // RETURNING, so no second query is needed to find it.
    qint64 userOf(const CompanyFixture &f, const char *name, const char *last)
    {
        return db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                             " Security_User_lastname, Security_User_shop_id) VALUES (:c, :u, 'x', :l, :s) RETURNING Security_User_id"),
                           {{s("c"), f.company}, {s("u"), s(name)}, {s("l"), s(last)}, {s("s"), f.shop1}})
            .toLongLong();
    }

    // `shops` is the comma-separated list of shop ids the user may see, separate from the home
    // shop, which is the company's first. Narrowing that list is how twoCompanies() hides a
    // reminder.
    Session sessionOf(const CompanyFixture &f, qint64 user, const QString &shops)
    {
        Session ss;
        ss.Company_ID = int(f.company);
        ss.User_ID = int(user);
        ss.User_Shop_Id = QString::number(f.shop1);
        ss.User_Shops2See_Ids = shops;
        ss.online = s("0");
        return ss;
    }

    // Starts from ReminderBook::fresh() and sets only what the tests vary. The default is one
    // repetition, no snooze and no one-time date. It links `party`, so it needs init() to have
    // run; tests without a party set customerId to 0 afterwards.
    ReminderEntry entry(const QDate &start, int times = 1, int snooze = 0, const QVariant &remind = {})
    {
        ReminderEntry e = ReminderBook::fresh(start);
        e.rule.times = times;
        e.rule.daysSnooze = snooze;
        e.rule.remindDate = remind;
        e.customerId = party;
        e.info = s("Κλήση για τα γυαλιά");
        return e;
    }

    // Stores with every assignee unmarked. A broken rule gives 0 with the reason in `why`, whereas
    // a party or user of another company raises DbError, so callers must expect both kinds of
    // refusal.
    qint64 store(const ReminderEntry &e, const QList<qint64> &users, QString *why = nullptr)
    {
        QList<Assignee> list;
        for (qint64 u : users)
            list.append({u, false});
        return ReminderBook(db(), m_session).store(e, list, why);
    }

    int times(qint64 id) { return int(count(s("SELECT ReminderAppointment_times FROM RemindersAppointments WHERE ReminderAppointment_id = :i"), {{s("i"), id}})); }
    bool exists(qint64 id) { return count(s("SELECT COUNT(*) FROM RemindersAppointments WHERE ReminderAppointment_id = :i"), {{s("i"), id}}) == 1; }
    // One digit per assignee, 1 for notified, in order of user id: "10" means the lower id has
    // acknowledged and the higher has not. A reminder with no assignee rows gives an empty string.
    QString marks(qint64 id)
    {
        QSqlQuery &q = db().exec(s("SELECT ReminderAppointmentUser_notified FROM RemindersAppointmentsUsers"
                                   " WHERE ReminderAppointmentUser_ReminderAppointment_id = :i ORDER BY ReminderAppointmentUser_User_id"),
                                 {{s("i"), id}});
        QString out;
        while (q.next())
            out += q.value(0).toInt() ? u'1' : u'0';
        // The query is held by reference and outlives this function, so its statement is ended
        // here instead of staying active after the rows are read.
        q.finish();
        return out;
    }
    // Names the user itself, where ReminderBook::acknowledge() is given just the reminder. The
    // company is fixed to `co`, so passing a reminder of `other` tests the refusal across
    // companies.
    int ack(qint64 id, qint64 user)
    {
        return proc::ReminderAcknowledge(db(), {.User_id = int(user), .Company_id = int(co.company), .ReminderAppointment_id = int(id)})
            .returnValue;
    }
    // Saves a picture of the widget in the temporary folder and logs its path. `name` must contain
    // %1, which takes the engine's name so that runs on different engines do not overwrite each
    // other. A failed QVERIFY leaves this helper, not the calling test, though the failure is
    // still recorded.
    void shot(QWidget &w, const QString &name)
    {
        const QString path = QDir::temp().filePath(name.arg(engineName()));
        QVERIFY(w.grab().save(path));
        qInfo("%s", qPrintable(path));
    }

private Q_SLOTS:
    void initTestCase() { setMessageBoxHandler(captureBox); }

    // Runs before each test. Because the database is new, tests can count whole tables without
    // filtering out rows of earlier ones. The companies come first, since users, parties and the
    // session all take their ids from them.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), s("Α"), s("A"));
        other = makeCompany(db(), s("Β"), s("B"));
        db().exec(s("UPDATE Security_Users SET Security_User_lastname = 'Αλεξίου' WHERE Security_User_id = :u"), {{s("u"), co.user}});
        second = userOf(co, "second", "Βασιλείου");
        foreignUser = other.user;
        party = addParty(db(), co.company, co.shop1, 1,
                         {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Firstname"), s("Νίκος")}, {s("Customer_phone1"), s("2101234567")},
                          {s("Customer_CellPhone"), s("6971234567")}, {s("Customer_Code"), s("Π-1")}});
        // Added with type 2 where `party` has 1. The type is what makes the opener tick
        // searchSuppliers in openersFollowTheMenuRight().
        supplier = addParty(db(), co.company, co.shop1, 2, {{s("Customer_Lastname"), s("Οπτικά ΑΕ")}, {s("Customer_Code"), s("Σ-1")}});
        foreignParty = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}});
        grantAllRights(db(), co.user);
        grantAllRights(db(), second);
        grantAllRights(db(), other.user);
        m_session = sessionOf(co, co.user, s("%1,%2").arg(co.shop1).arg(co.shop2));
        g_boxes.clear();
        g_answer = mrYes;
    }

    // Runs after a failed test as well. The openers are locals of their tests and today() may hold
    // a fixed date, so both globals are reset before another test can meet them.
    void cleanup()
    {
        docs::SharedOpeners::setInstance(nullptr);
        TRemindersAppointments_form::today() = [] { return QDate::currentDate(); };
    }

    // A reminder is stored with its assignees in one go; the refusals write nothing.
    void storeRefusals_data()
    {
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("snooze");
        QTest::addColumn<bool>("remindDate");
        QTest::addColumn<bool>("withUsers");
        QTest::addColumn<QString>("message");
        // The expected texts come from the same functions the program uses, so rewording a message
        // does not break the rows.
        const QString none = texts::reminderNoAssignees();
        const QString one = texts::oneWayOnly().trimmed();
        // The rule itself is valid here, one repetition and no date, so the missing assignee is
        // the sole ground for refusal. The other three rows do have an assignee, so only their
        // rule can be refused.
        QTest::newRow("no assignee") << 1 << 0 << false << false << none;
        QTest::newRow("0 repetitions and a snooze") << 0 << 7 << false << true << one;
        // Zero repetitions are refused even when a one-time date is given, so the date does not
        // make up for them.
        QTest::newRow("0 repetitions") << 0 << 0 << true << true << one;
        QTest::newRow("a date and repetitions") << 3 << 7 << true << true << one;
    }
    void storeRefusals()
    {
        QFETCH(int, times);
        QFETCH(int, snooze);
        QFETCH(bool, remindDate);
        QFETCH(bool, withUsers);
        QFETCH(QString, message);
        QString why;
        const QVariant remind = remindDate ? QVariant(QDateTime(QDate(2025, 4, 1), QTime())) : QVariant();
        // The stored id must be 0. The two counts below then check both tables, because a refusal
        // that left either the reminder or its assignees behind would be half a write.
        QCOMPARE(store(entry(QDate(2025, 3, 1), times, snooze, remind), withUsers ? QList<qint64>{co.user} : QList<qint64>{}, &why), 0);
        QCOMPARE(why, message);
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments")), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointmentsUsers")), 0);
    }

    void storeWritesBothAndKeepsMarks()
    {
        ReminderEntry e = entry(QDate(2025, 3, 1), 3, 7);
        e.customerId = 0; // no party linked
        const qint64 id = store(e, {co.user, second});
        QVERIFY(id > 0);
        // The entry names no shop, so the stored one must come from the session's home shop.
        QCOMPARE(count(s("SELECT ReminderAppointment_Shop_id FROM RemindersAppointments WHERE ReminderAppointment_id = :i"), {{s("i"), id}}),
                 co.shop1);
        QCOMPARE(marks(id), s("00"));
        // With two assignees the first acknowledgement just sets a mark; the repetition is not
        // finished until the second one follows.
        QCOMPARE(ack(id, co.user), int(AckMarked));
        // Edited: the kept assignee keeps his mark, the dropped one goes.
        e.rule.id = id;
        e.info = s("άλλο");
        // Having an id in the rule makes this a change of the same reminder, so the same id comes
        // back. The list holds co.user alone with his mark set, so the marks go from "10" to "1"
        // and the second user's row is gone.
        QCOMPARE(ReminderBook(db(), m_session).store(e, {{co.user, true}}, nullptr), id);
        QCOMPARE(marks(id), s("1"));
    }

    // Another company's party or assignee refuses the whole store; its reminders never show.
    void twoCompanies()
    {
        bool refused = false;
        try {
            ReminderEntry e = entry(QDate(2025, 3, 1));
            e.customerId = foreignParty;
            // The return value is ignored on purpose: the refusal must arrive as DbError, and a
            // normal return leaves `refused` false.
            store(e, {co.user});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        refused = false;
        try {
            store(entry(QDate(2025, 3, 1)), {co.user, foreignUser});
        } catch (const DbError &e) {
            // The message has to contain the id of the foreign user, so that an error with some
            // other cause does not pass for the expected refusal.
            refused = e.message().contains(QString::number(foreignUser));
        }
        QVERIFY(refused);
        // Neither attempt may leave a row. In the second one the reminder itself was acceptable,
        // so this also shows that a bad assignee undoes the whole store.
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments")), 0);

        const qint64 mine = store(entry(QDate(2025, 1, 1)), {co.user});
        const qint64 late = store(entry(QDate(2025, 12, 31)), {co.user});
        Session theirs = sessionOf(other, other.user, QString::number(other.shop1));
        ReminderEntry e = ReminderBook::fresh(QDate(2025, 6, 1));
        e.customerId = foreignParty;
        const qint64 foreign = ReminderBook(db(), theirs).store(e, {{other.user, false}}, nullptr);
        QVERIFY(foreign > 0);
        // A reminder of a shop the user may not see.
        db().exec(s("UPDATE RemindersAppointments SET ReminderAppointment_Shop_id = :s WHERE ReminderAppointment_id = :i"),
                  {{s("s"), co.shop2}, {s("i"), late}});
        // The same user, but seeing shop1 alone. `late` has just been moved to shop2, so his year
        // list must shrink to `mine`.
        Session narrow = sessionOf(co, co.user, QString::number(co.shop1));
        QList<qint64> ids;
        for (const ReminderEntry &r : ReminderBook(db(), narrow).yearList(2025))
            ids << r.rule.id;
        QCOMPARE(ids, QList<qint64>{mine});
        ids.clear();
        for (const ReminderEntry &r : ReminderBook(db(), m_session).yearList(2025))
            ids << r.rule.id;
        QCOMPARE(ids, (QList<qint64>{mine, late})); // 1 January and 31 December are of the year
        QVERIFY(ReminderBook(db(), m_session).yearList(2024).isEmpty());
        // Loading a reminder of another company does not fail; it gives an entry whose id is 0,
        // which is how a caller recognises that nothing was found.
        QCOMPARE(ReminderBook(db(), m_session).load(foreign).rule.id, 0);
        // Another company's reminder is neither acknowledged nor deleted from here.
        QCOMPARE(ack(foreign, co.user), int(AckNothing));
        QVERIFY(!ReminderBook(db(), m_session).remove(foreign));
        QVERIFY(exists(foreign));
    }

    void acknowledge_data()
    {
        QTest::addColumn<int>("assignees");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<int>>("who"); // 0 the user, 1 the second
        QTest::addColumn<int>("timesAfter"); // 0: deleted
        QTest::addColumn<QString>("marksAfter");
        // A single assignee finishes the repetition by himself: 3 - 1 leaves 2, and his mark is
        // cleared again for the next one, hence "0" and not "1".
        QTest::newRow("one, 3 -> 2") << 1 << 3 << QList<int>{0} << 2 << s("0");
        QTest::newRow("one, 1 -> deleted") << 1 << 1 << QList<int>{0} << 0 << QString();
        QTest::newRow("A of A and B") << 2 << 2 << QList<int>{0} << 2 << s("10");
        // A's acknowledgement gives "10" with the count still 2. B's completes the round, so the
        // count drops to 1 and both marks return to "00".
        QTest::newRow("A then B") << 2 << 2 << QList<int>{0, 1} << 1 << s("00");
        // The same user acknowledging twice must not stand in for the other assignee, so the
        // result equals that of a single acknowledgement.
        QTest::newRow("A twice") << 2 << 2 << QList<int>{0, 0} << 2 << s("10");
        // The order is reversed here, B before A. The last repetition ends, 1 - 1 = 0, and the
        // reminder is deleted instead of being kept with a zero count.
        QTest::newRow("A and B of 1") << 2 << 1 << QList<int>{1, 0} << 0 << QString();
    }
    void acknowledge()
    {
        QFETCH(int, assignees);
        QFETCH(int, times);
        QFETCH(QList<int>, who);
        QFETCH(int, timesAfter);
        QFETCH(QString, marksAfter);
        const qint64 users[] = {co.user, second};
        const qint64 id = store(entry(QDate(2025, 3, 1), times, 7), assignees == 2 ? QList<qint64>{co.user, second} : QList<qint64>{co.user});
        for (int w : who)
            ack(id, users[w]);
        QCOMPARE(exists(id), timesAfter > 0);
        if (timesAfter > 0) {
            // `this->` is required: QFETCH has declared a local `times` that hides the helper of
            // the same name.
            QCOMPARE(this->times(id), timesAfter);
            QCOMPARE(marks(id), marksAfter);
        } else {
            // The assignee rows must go together with the reminder, or they would remain pointing
            // at nothing.
            QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointmentsUsers")), 0);
        }
    }

    // A and B at the same moment from their own connections: the count goes down once and
    // both marks are cleared for the next repetition.
    void acknowledgeAtOnce()
    {
        // A clash of two threads depends on timing and may not show in one try, so the race is run
        // four times, each on a reminder of its own.
        for (int round = 0; round < 4; ++round) {
            const qint64 id = store(entry(QDate(2025, 3, 1), 2, 7), {co.user, second});
            std::atomic<int> ready{0};
            std::atomic<bool> go{false};
            QString errors;
            std::mutex lock;
            // Exceptions are caught inside the thread, because one that escaped would end the
            // whole program. Their texts are gathered under the lock and checked after the joins.
            auto run = [&](qint64 user) {
                try {
                    // The connection is opened in the thread that uses it, as Qt requires of
                    // database connections. Separate connections also make the two calls truly
                    // separate transactions on the server.
                    auto conn = m_tdb->connect();
                    ++ready;
                    // Connecting can take longer in one thread than in the other. Both therefore
                    // wait here, already connected, until `go` lets them call the procedure as
                    // close together as possible.
                    while (!go)
                        std::this_thread::yield();
                    proc::ReminderAcknowledge(*conn, {.User_id = int(user), .Company_id = int(co.company), .ReminderAppointment_id = int(id)});
                } catch (const std::exception &e) {
                    std::lock_guard g(lock);
                    errors += QString::fromUtf8(e.what());
                }
            };
            std::thread a(run, co.user), b(run, second);
            while (ready < 2)
                std::this_thread::yield();
            go = true;
            a.join();
            b.join();
            // Checked after both joins, since a failing QVERIFY returns at once and destroying a
            // thread that is still joinable ends the program. No lock is needed by then.
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            // 2 - 1 = 1. Had each call missed the other's mark, the count would still be 2; had
            // both finished the round, it would have gone down twice.
            QCOMPARE(times(id), 1);
            QCOMPARE(marks(id), s("00"));
            QCOMPARE(count(s("SELECT ReminderAppointment_done FROM RemindersAppointments WHERE ReminderAppointment_id = :i"), {{s("i"), id}}), 1);
        }
    }

    // 1 March, every 7 days, 3 times, walked day by day with a fake clock: the poll finds it
    // on 8, 15 and 22 March, one pop-up however many ticks, and after the third it is gone.
    void threeRepetitionsAcrossTheMonth()
    {
        db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1) VALUES (:c, 'system', 'CheckTodo', '1')"),
                  {{s("c"), co.company}});
        const qint64 id = store(entry(QDate(2025, 3, 1), 3, 7), {co.user});
        QDate today;
        QSet<qint64> open;
        QList<QDate> shown;
        background::BackgroundPolls::Hooks h;
        // The hook reads `today` by reference, so the loop below moves the poll's clock simply by
        // advancing its own variable.
        h.today = [&today] { return today; };
        // `open` plays the part of the pop-ups on the screen: openReminder adds to it and the loop
        // removes the reminder after acknowledging. This is how the second and third tick of a day
        // learn that the pop-up is already there.
        h.reminderShown = [&open](qint64 r) { return open.contains(r); };
        h.openReminder = [&](qint64 r, const QPoint &) {
            open.insert(r);
            shown << today;
        };
        background::BackgroundPolls polls(db(), m_session, h);
        for (today = QDate(2025, 3, 1); today <= QDate(2025, 3, 31); today = today.addDays(1)) {
            for (int tick = 0; tick < 3; ++tick)
                polls.PollReminders();
            if (open.contains(id)) {
                // The count goes 3 to 2 on the 8th, 2 to 1 on the 15th and reaches 0 on the 22nd,
                // where the result is AckSpent. The first pop-up comes one snooze after the start,
                // 1 + 7 = 8, not on the start date.
                QCOMPARE(ReminderBook(db(), m_session).acknowledge(id), today.day() == 22 ? int(AckSpent) : int(AckRepetitionDone));
                open.remove(id);
            }
        }
        QCOMPARE(shown, (QList<QDate>{QDate(2025, 3, 8), QDate(2025, 3, 15), QDate(2025, 3, 22)}));
        QVERIFY(!exists(id));
    }

    // "Θύμισε μου αργότερα" and Esc write nothing; "Ειδοποιήθηκα" acknowledges; without a
    // party the party's buttons do nothing.
    void popupButtons()
    {
        const qint64 id = store(entry(QDate(2025, 3, 1), 2, 7), {co.user});
        {
            TReminderShow_form later(db(), m_session, id);
            QCOMPARE(later.customer_lastname->text(), s("Παπαδόπουλος"));
            QCOMPARE(later.customer_cellphone->text(), s("6971234567"));
            QCOMPARE(later.info->toPlainText(), s("Κλήση για τα γυαλιά"));
            later.resize(520, 320);
            shot(later, s("reminder_popup_%1.png"));
            later.show();
            // Despite its name, store_btn is the button that postpones: it closes the pop-up and
            // writes nothing. close_btn, clicked further down, is the one that acknowledges.
            later.store_btn->click();
            QVERIFY(!later.isVisible());
            TReminderShow_form esc(db(), m_session, id);
            esc.show();
            QTest::keyClick(&esc, Qt::Key_Escape);
            QVERIFY(!esc.isVisible());
        }
        // Two repetitions and an unset mark, as stored, so neither way of closing counted as an
        // acknowledgement.
        QCOMPARE(times(id), 2);
        QCOMPARE(marks(id), s("0"));
        TReminderShow_form ok(db(), m_session, id);
        ok.show();
        ok.close_btn->click();
        QCOMPARE(times(id), 1);

        ReminderEntry bare = entry(QDate(2025, 3, 1));
        bare.customerId = 0;
        const qint64 lone = store(bare, {co.user});
        TReminderShow_form nobody(db(), m_session, lone);
        QCOMPARE(nobody.customer_lastname->text(), QString());
        QVERIFY(!nobody.opencustomer->isEnabled());
        QVERIFY(!nobody.SendSMS->isEnabled());
        // A click on the disabled button would never reach the handler, so it is called directly
        // to check that it guards against a missing party by itself.
        nobody.SendSMSClick(); // nothing queued
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send")), 0);
        // A reminder deleted meanwhile: empty fields, acknowledging writes nothing.
        ReminderBook(db(), m_session).remove(lone);
        TReminderShow_form gone(db(), m_session, lone);
        QCOMPARE(gone.info->toPlainText(), QString());
        // Acknowledging a reminder that no longer exists has to pass quietly: the user may press
        // the button after someone else has deleted it.
        gone.close_btn->click();
    }

    // The pop-up's SMS queues the party and opens the mass-SMS window.
    void popupQueuesTheSms()
    {
        const qint64 id = store(entry(QDate(2025, 3, 1)), {co.user});
        int opened = 0;
        // The registry is global, so this replaces what opens under that name for the whole
        // program. The counter shows that the window was asked for exactly once.
        FormRegistry::global().replace(s("TSms2Customers_form"), [&opened](QWidget *p) {
            ++opened;
            return new QWidget(p); // KOVIRA_TEST_STAND_IN: the SMS window is tested with its own area
        });
        TReminderShow_form form(db(), m_session, id);
        form.SendSMS->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c AND Sms2Send_user_id = :u"),
                       {{s("c"), party}, {s("u"), co.user}}),
                 1);
        QCOMPARE(opened, 1);
        QCOMPARE(times(id), 1); // nothing acknowledged
    }

    // NewCustomerReminderInMonths: the one-time date moves a calendar month at a time.
    void openersMoveTheDate_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("remind");
        // The steps are taken one month at a time: 31 January to 28 February, then to 28 March.
        // Adding both months in one go would give 31 March.
        QTest::newRow("31 Jan + 2") << QDate(2025, 1, 31) << 2 << QDate(2025, 3, 28);
        // February has 29 days in 2024, so the same two steps end on 29 March.
        QTest::newRow("31 Jan + 2, leap year") << QDate(2024, 1, 31) << 2 << QDate(2024, 3, 29);
        QTest::newRow("+ 0") << QDate(2025, 1, 31) << 0 << QDate(2025, 1, 31);
        // Once February has cut the day to 28, the remaining eleven steps keep it, which gives 28
        // January 2026 and not the 31st.
        QTest::newRow("+ 12, the day lost in February stays lost") << QDate(2025, 1, 31) << 12 << QDate(2026, 1, 28);
        QTest::newRow("15 Jan + 12") << QDate(2025, 1, 15) << 12 << QDate(2026, 1, 15);
    }
    void openersMoveTheDate()
    {
        QFETCH(QDate, start);
        QFETCH(int, months);
        QFETCH(QDate, remind);
        // Fixed before the opener runs, because the form's start date and the moved date are both
        // reckoned from it.
        TRemindersAppointments_form::today() = [start] { return start; };
        // A QPointer becomes null if the form is destroyed, so the checks and the delete at the
        // end cannot touch a dead window.
        QPointer<TRemindersAppointments_form> made;
        FormRegistry::global().replace(s("TRemindersAppointments_form"), [this, &made](QWidget *p) {
            made = new TRemindersAppointments_form(db(), m_session, p); // the real form on the test's database
            // Returns 0, meaning no choice, so that no search window can open. The party's name
            // and phone must therefore come from the id given to the opener.
            made->pickParty = [](int, const QString &) { return 0; };
            return made.data();
        });
        launch::OpenContext ctx;
        docs::SharedOpeners openers(db(), m_session, ctx);
        openers.NewCustomerReminderInMonths(int(party), int(co.user), months);
        QVERIFY(made);
        QCOMPARE(made->PageControl->currentIndex(), 1);
        QCOMPARE(made->startDate(), start);
        QCOMPARE(boxDate(made->cxDBDateEdit1), remind);
        QCOMPARE(made->name_edit->text(), s("Παπαδόπουλος"));
        QCOMPARE(made->phone1->text(), s("2101234567"));
        QCOMPARE(made->assignees().size(), 1);
        QCOMPARE(made->assignees().first().userId, co.user);
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments")), 0); // left for the user to store
        QVERIFY(made->store_btnClick());
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments WHERE ReminderAppointment_Customer_id = :c"), {{s("c"), party}}), 1);
        // The opener left the form open, so the test destroys it while the session and database it
        // refers to still exist.
        delete made.data();
    }

    // Without the reminders menu item nothing opens and nothing is said; a supplier goes
    // through the supplier search.
    void openersFollowTheMenuRight()
    {
        int made = 0;
        QPointer<TRemindersAppointments_form> form;
        FormRegistry::global().replace(s("TRemindersAppointments_form"), [this, &made, &form](QWidget *p) {
            ++made;
            form = new TRemindersAppointments_form(db(), m_session, p);
            return form.data();
        });
        launch::OpenContext ctx;
        docs::SharedOpeners openers(db(), m_session, ctx);
        // Hides the one menu item that governs reminders and leaves the others shown, so the
        // refusal can be due to nothing else.
        openers.menuItemShown = [](const QString &item) { return item != s("RemindersAppointments_btn"); };
        openers.NewCustomerReminder(int(party), int(co.user));
        QCOMPARE(made, 0);
        QVERIFY(g_boxes.isEmpty());
        openers.menuItemShown = [](const QString &) { return true; };
        // A user id of 0 means no assignee, so the list of assignees must come up empty instead of
        // holding a user 0.
        openers.NewCustomerReminder(int(supplier), 0);
        QCOMPARE(made, 1);
        QVERIFY(form->searchSuppliers->isChecked());
        QCOMPARE(form->name_edit->text(), s("Οπτικά ΑΕ"));
        QVERIFY(form->assignees().isEmpty());
        delete form.data();
    }

    // The form: defaults, refusal without assignees, the party through the lookup, store,
    // the list and "check".
    void theForm()
    {
        TRemindersAppointments_form::today() = [] { return QDate::currentDate(); };
        // It began seven days ago with a snooze of seven, so its first repetition falls exactly
        // today. The "check" further down relies on that.
        const qint64 old = store(entry(QDate::currentDate().addDays(-7), 2, 7), {co.user});
        TRemindersAppointments_form form(db(), m_session);
        // The form lives on the stack, so it must not delete itself when closed.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        int asked = 0;
        // Stands in for the search window. It finds the party for type 1 and the text "Παπ" alone,
        // and gives 0, nothing chosen, for the rest; `asked` counts both calls.
        form.pickParty = [&](int type, const QString &typed) {
            ++asked;
            return type == 1 && typed == s("Παπ") ? int(party) : 0;
        };
        form.show();
        QCOMPARE(form.year(), QDate::currentDate().year());
        QCOMPARE(form.rows().size(), 1);
        form.add_new->click();
        QCOMPARE(form.PageControl->currentIndex(), 1);
        QCOMPARE(form.times->value(), 1);
        QCOMPARE(form.snooze->value(), 0);
        QVERIFY(form.remindme->isChecked());
        QVERIFY(!boxDate(form.cxDBDateEdit1).isValid());
        QCOMPARE(form.date_edit->time(), QTime(0, 0));
        // Enter with nothing found links nothing.
        form.name_edit->setText(s("Κανείς"));
        form.nameEnter(form.name_edit);
        QCOMPARE(form.current().customerId, 0);
        form.name_edit->setText(s("Παπ"));
        form.nameEnter(form.name_edit);
        QCOMPARE(asked, 2);
        QCOMPARE(form.cellphone->text(), s("6971234567"));
        // Today's date makes the new reminder due at once, so the later "check" has two to report.
        setBoxDate(form.cxDBDateEdit1, QDate::currentDate());
        // Everything but the assignees is filled in. The refusal shows its message and stores
        // nothing, leaving just `old`, and the same entry is accepted once an assignee is added.
        QVERIFY(!form.store_btnClick());
        QCOMPARE(g_boxes.last(), texts::reminderNoAssignees());
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments")), 1);
        form.addAssignee(int(second));
        QVERIFY(form.store_btnClick());
        QCOMPARE(form.rows().size(), 2);
        QVERIFY(form.current().rule.id > old);
        form.PageControl->setCurrentIndex(0);
        shot(form, s("reminders_form_%1.png"));
        // "check": both are due today (the old one's first repetition, the new one's date).
        g_boxes.clear();
        form.check->click();
        // One box for each reminder that is due. The list was cleared just before, so the earlier
        // refusal is not counted.
        QCOMPARE(g_boxes.size(), 2);
        QVERIFY(g_boxes.first().startsWith(s("-- ΥΠΑΡΧΕΙ ΕΝΕΡΓΗ ΥΠΕΝΘΥΜΙΣΗ --")));
        QVERIFY(g_boxes.last().contains(s("Πελάτης-Προμηθευτής : Παπαδόπουλος Νίκος")));
        // Delete asks; No keeps it.
        g_answer = mrNo;
        // With g_answer at mrNo the question is answered No and both reminders stay. The second
        // click, answered Yes, removes one.
        form.delete_btn->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments")), 2);
        g_answer = mrYes;
        form.delete_btn->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM RemindersAppointments")), 1);
    }
};

KOVIRA_DB_TEST_MAIN(RemindersTest)
#include "tdb_reminders.moc"
