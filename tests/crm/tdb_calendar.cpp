// The appointment calendar against a real database: the loaded range, the filters and their
// combinations, the labels from the parameters, the recurrence expansion, the subject's
// salesman prefix, the editor's saves (nothing written without a change, a save over a newer
// row refused), the texts file, two companies and bad input.
#include "core/model/session/Session.h"
#include "crm/model/Calendar.h"
#include "database/DbError.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// The "today" handed to load() in place of the clock. The default range is then 1 November to 31
// December 2025, whenever the test runs.
const QDate Nov15(2025, 11, 15);
} // namespace

// init() runs before every test function and every data row and builds a new database with two
// companies, so row counts start from zero and no test depends on another. Most tests store
// appointments with add() and read them back through CalendarBook under some Session; the session
// decides whose rows are seen and whose name a saved row carries.
class CalendarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture co, other;
    qint64 second = 0, salesA = 0, salesB = 0, foreignSalesman = 0, party = 0, party2 = 0, foreignParty = 0;
    Session m_session;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    qint64 salesman(const CompanyFixture &f, const char *code, const char *name)
    {
        return db().scalar(s("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name) VALUES (:c, :k, :n) RETURNING salesman_id"),
                           {{s("c"), f.company}, {s("k"), s(code)}, {s("n"), s(name)}})
            .toLongLong();
    }
    // `shop` is the shop that the user's saved appointments are given, while `shops` is the
    // comma-separated list of shops whose appointments the user may see. The tests vary the two
    // separately.
    Session sessionOf(const CompanyFixture &f, qint64 user, qint64 shop, const QString &shops)
    {
        Session ss;
        ss.Company_ID = int(f.company);
        ss.User_ID = int(user);
        ss.User_Shop_Id = QString::number(shop);
        ss.User_Shops2See_Ids = shops;
        ss.online = s("0");
        return ss;
    }
    // A stored appointment, as a saver of a shop stores it.
    qint64 add(const QDateTime &start, int minutes, const Session &as, qint64 salesmanId = 0, qint64 customerId = 0,
               const QString &rule = QString(), const QString &caption = s("Συνάντηση"))
    {
        // The row is stored through CalendarBook::save with an empty original, which makes it a
        // new one, and takes its user and shop from `as`. A rule turns it into a series pattern. A
        // refusal only logs the reason and returns the id as it came, so callers that depend on
        // the row check for an id above 0; a DbError passes through to the caller.
        Appointment a;
        a.start = start;
        a.finish = start.addSecs(minutes * 60);
        a.caption = caption;
        a.salesmanId = salesmanId;
        a.customerId = customerId;
        a.recurrenceInfo = rule;
        a.type = rule.isEmpty() ? EventType::Single : EventType::Pattern;
        QString why;
        const qint64 id = CalendarBook(db(), as).save({}, a, &why);
        if (id <= 0)
            qWarning("%s", qPrintable(why));
        return id;
    }
    // The ids stay in the order load() gives them. Callers compare whole lists, so that order is
    // checked too.
    QList<qint64> ids(const CalendarFilter &f, const Session &as, const QDate &today = Nov15)
    {
        QList<qint64> out;
        for (const Appointment &a : CalendarBook(db(), as).load(f, today))
            out << a.id;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), s("Α"), s("A"));
        other = makeCompany(db(), s("Β"), s("B"));
        // A second user in the first company lets the tests tell "another user's" apart from
        // "another company's".
        second = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                               " VALUES (:c, 'second', 'x') RETURNING Security_User_id"),
                             {{s("c"), co.company}})
                     .toLongLong();
        // With all rights granted to all three users, a refusal in these tests cannot be put down
        // to a missing right.
        for (qint64 u : {co.user, second, other.user})
            grantAllRights(db(), u);
        salesA = salesman(co, "S1", "Άννα");
        salesB = salesman(co, "S2", "Βασίλης");
        foreignSalesman = salesman(other, "S9", "Ξένος");
        party = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Code"), s("Π-1")}});
        party2 = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Γεωργίου")}, {s("Customer_Code"), s("Γ-1")}});
        foreignParty = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}});
        // The usual session saves in shop 1 but sees both shops of its company.
        m_session = sessionOf(co, co.user, co.shop1, s("%1,%2").arg(co.shop1).arg(co.shop2));
    }

    void range_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        // The range runs from the first day of today's month to the last second of the following
        // month. The other two rows cover the change of year and a day the next month lacks: from
        // 31 January 2025 the end is 28 February.
        QTest::newRow("15 November") << Nov15 << QDateTime(QDate(2025, 11, 1), QTime(0, 0)) << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
        QTest::newRow("20 December") << QDate(2025, 12, 20) << QDateTime(QDate(2025, 12, 1), QTime(0, 0))
                                     << QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59));
        QTest::newRow("31 January") << QDate(2025, 1, 31) << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59));
    }
    void range()
    {
        QFETCH(QDate, today);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        const CalendarRange r = currentRange(today);
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);
        // The edges load, the seconds beyond them do not.
        const qint64 first = add(from, 30, m_session);
        // Zero length keeps this appointment wholly on the last second of the range.
        const qint64 last = add(to, 0, m_session);
        // Zero length matters here: with a duration, an appointment starting one second early
        // would reach into the range and could rightly be loaded.
        add(from.addSecs(-1), 0, m_session);
        add(to.addSecs(1), 30, m_session);
        QCOMPARE(ids({}, m_session, today), (QList<qint64>{first, last}));
        CalendarFilter all;
        all.allDates = true;
        // Without the date limit the two appointments outside the range come back as well, which
        // shows that they were stored and that only the range had kept them out.
        QCOMPARE(ids(all, m_session, today).size(), 4);
    }

    // Each filter is an "and" condition; the shop list of the user bounds all of them.
    void filters_data()
    {
        // The rows name salesmen, customers and shops by 1 and 2 because this function runs before
        // init() has created the records for the row; filters() turns the numbers into ids, and 0
        // into no condition.
        QTest::addColumn<qint64>("salesman"); // 1 A, 2 B
        QTest::addColumn<qint64>("customer"); // 1 party, 2 party2
        QTest::addColumn<int>("shop");        // 0 none, 1, 2
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("personal only") << qint64(0) << qint64(0) << 0 << true << QStringList{s("mine-A-p"), s("mine-B-p2"), s("mine-none")};
        QTest::newRow("salesman only, personal off, no shop")
            << qint64(1) << qint64(0) << 0 << false << QStringList{s("mine-A-p"), s("other-user-A"), s("shop2-A")};
        QTest::newRow("customer only") << qint64(0) << qint64(2) << 0 << false << QStringList{s("mine-B-p2"), s("shop2-B-p2")};
        QTest::newRow("salesman and customer") << qint64(2) << qint64(2) << 0 << false << QStringList{s("mine-B-p2"), s("shop2-B-p2")};
        QTest::newRow("shop 2") << qint64(0) << qint64(0) << 2 << false << QStringList{s("shop2-A"), s("shop2-B-p2")};
        // Empty because both appointments of shop 2 are saved by the second user: each condition
        // alone finds rows, both together find none.
        QTest::newRow("shop 2 and personal") << qint64(0) << qint64(0) << 2 << true << QStringList{};
        QTest::newRow("nothing") << qint64(0) << qint64(0) << 0 << false
                                 << QStringList{s("mine-A-p"), s("mine-B-p2"), s("mine-none"), s("other-user-A"), s("shop2-A"), s("shop2-B-p2")};
    }
    void filters()
    {
        QFETCH(qint64, salesman);
        QFETCH(qint64, customer);
        QFETCH(int, shop);
        QFETCH(bool, personal);
        QFETCH(QStringList, expected);
        // Three more savers: the second user in shop 1, the same user in shop 2, and the other
        // company's user. The captions below name who saved the row or where, then the salesman
        // and the customer.
        const Session theOther = sessionOf(co, second, co.shop1, m_session.User_Shops2See_Ids);
        const Session inShop2 = sessionOf(co, second, co.shop2, m_session.User_Shops2See_Ids);
        const Session foreign = sessionOf(other, other.user, other.shop1, QString::number(other.shop1));
        const QDateTime t(QDate(2025, 11, 20), QTime(10, 0));
        int minute = 0;
        // Each call gives a start one minute later, 10:00, 10:01 and so on, so the order of the
        // expected captions is definite. The appointments overlap, and all of them are still
        // stored.
        auto at = [&] { return t.addSecs(60 * minute++); };
        add(at(), 30, m_session, salesA, party, {}, s("mine-A-p"));
        add(at(), 30, m_session, salesB, party2, {}, s("mine-B-p2"));
        add(at(), 30, m_session, 0, 0, {}, s("mine-none"));
        add(at(), 30, theOther, salesA, 0, {}, s("other-user-A"));
        add(at(), 30, inShop2, salesA, 0, {}, s("shop2-A"));
        add(at(), 30, inShop2, salesB, party2, {}, s("shop2-B-p2"));
        add(at(), 30, foreign, foreignSalesman, foreignParty, {}, s("foreign"));
        CalendarFilter f;
        f.salesmanId = salesman == 1 ? salesA : salesman == 2 ? salesB : 0;
        f.customerId = customer == 1 ? party : customer == 2 ? party2 : 0;
        f.shopId = shop == 1 ? co.shop1 : shop == 2 ? co.shop2 : 0;
        f.personal = personal;
        QStringList captions;
        for (const Appointment &a : CalendarBook(db(), m_session).load(f, Nov15))
            captions << a.caption;
        QCOMPARE(captions, expected);
        // A user who sees only shop 1 never gets shop 2's, whatever the filter.
        const Session narrow = sessionOf(co, co.user, co.shop1, QString::number(co.shop1));
        // Conditions are joined by "and", so for the rows that ask for shop 2 this session has
        // nothing left to receive.
        for (const Appointment &a : CalendarBook(db(), narrow).load(f, Nov15))
            QCOMPARE(a.shopId, co.shop1);
    }

    void labels()
    {
        // The "-" in third place is a caption that must produce no label at all.
        const char *captions[] = {"Καμία", "Σημαντικό", "-", "Κλήση", "Ε", "ΣΤ", "Ζ", "Η", "Θ", "Ι", "ΙΑ"};
        // The position is padded to two digits: i = 0 gives SchedulerState01 and i = 10 gives
        // SchedulerState11.
        for (int i = 0; i < 11; ++i)
            db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1) VALUES (:c, 'system', :k, :v)"),
                      {{s("c"), co.company}, {s("k"), s("SchedulerState%1").arg(i + 1, 2, 10, QChar(u'0'))}, {s("v"), s(captions[i])}});
        // The code without the leading zero is a different key. It must neither add a label nor
        // replace the one at position 1, so the count below stays at nine.
        db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1) VALUES (:c, 'system', 'SchedulerState1', 'κοντό')"),
                  {{s("c"), co.company}});
        const QList<CalendarLabel> labels = calendarLabels(db(), co.company);
        QCOMPARE(labels.size(), 9); // ten positions, the third left empty, the eleventh row not read
        QCOMPARE(labels.at(0).position, 1);
        QVERIFY(!labels.at(0).color().isValid());
        // The number holds blue in the high byte and red in the low one: 8689404 is 0x8496FC,
        // which reads as red FC, green 96, blue 84.
        QCOMPARE(labels.at(1).colorValue, 8689404);
        QCOMPARE(labels.at(1).color(), QColor(0xFC, 0x96, 0x84));
        // Dropped positions leave a gap, so the index in the list is not the position: index 2
        // holds position 4, with the caption and colour of position 4.
        QCOMPARE(labels.at(2).position, 4);
        QCOMPARE(labels.at(2).caption, s("Κλήση"));
        QCOMPARE(labels.at(2).colorValue, 6610596);
        for (const CalendarLabel &l : labels)
            QVERIFY(l.colorValue != 14982788);
        QCOMPARE(labels.last().position, 10);
        QCOMPARE(labels.last().colorValue, 12897956);
    }

    // Weekly x4 with one occurrence moved and one deleted; the series' end date; monthly on
    // the 31st.
    void recurrence()
    {
        const QDateTime start(QDate(2025, 11, 3), QTime(9, 0)); // a Monday
        // Occurrences are numbered from 0: 3, 10, 17 and 24 November are 0, 1, 2 and 3.
        const qint64 series = add(start, 60, m_session, 0, 0, s("FREQ=WEEKLY;INTERVAL=1;COUNT=4"), s("Εβδομαδιαία"));
        QVERIFY(series > 0);
        // Occurrence 1 moved to the Tuesday, occurrence 2 deleted.
        Appointment moved;
        // A changed occurrence is a row of its own, tied to the series by parentId and to the
        // occurrence it replaces by recurrenceIndex. Index 1 takes the place of 10 November.
        moved.type = EventType::Changed;
        moved.parentId = series;
        moved.recurrenceIndex = 1;
        moved.start = QDateTime(QDate(2025, 11, 11), QTime(11, 0));
        moved.finish = moved.start.addSecs(3600);
        moved.caption = s("Μετακινημένη");
        QVERIFY(CalendarBook(db(), m_session).save({}, moved, nullptr) > 0);
        // With an index, remove() takes out that single occurrence and leaves the series standing.
        QVERIFY(CalendarBook(db(), m_session).remove(series, 2));
        QList<QDateTime> starts;
        QStringList captions;
        for (const Appointment &a : CalendarBook(db(), m_session).load({}, Nov15)) {
            starts << a.start;
            captions << a.caption;
        }
        // The moved and the deleted occurrence still use up the COUNT of 4. The series ends on 24
        // November, and 1 December, although inside the range, does not appear. The moved one is
        // sorted by its new start.
        QCOMPARE(starts, (QList<QDateTime>{start, moved.start, QDateTime(QDate(2025, 11, 24), QTime(9, 0))}));
        QCOMPARE(captions, (QStringList{s("Εβδομαδιαία"), s("Μετακινημένη"), s("Εβδομαδιαία")}));

        const auto until = Recurrence::parse(s("FREQ=DAILY;INTERVAL=2;UNTIL=2025-11-10"));
        QVERIFY(until);
        // The step after the 9th would be 11 November, past UNTIL. A valid date with an empty
        // QTime means midnight, so the second argument is the start of 2026.
        QCOMPARE(until->starts(QDateTime(QDate(2025, 11, 1), QTime(8, 0)), QDateTime(QDate(2026, 1, 1), QTime())).size(), 5); // 1,3,5,7,9
        // Each month is reckoned from the original day 31, not from the occurrence before it.
        // February is cut to the 28th, yet March returns to the 31st; stepping from the previous
        // date would stay on the 28th.
        const auto monthly = Recurrence::parse(s("FREQ=MONTHLY;COUNT=4"));
        QList<QDate> days;
        for (const auto &[k, at] : monthly->starts(QDateTime(QDate(2025, 1, 31), QTime(9, 0)), QDateTime(QDate(2026, 1, 1), QTime())))
            days << at.date();
        QCOMPARE(days, (QList<QDate>{QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)}));
        const auto days2 = Recurrence::parse(s("FREQ=WEEKLY;DAYS=2,4;COUNT=3"));
        // text() writes the rule in full, adding the interval of 1 that the input left out.
        QCOMPARE(days2->text(), s("FREQ=WEEKLY;INTERVAL=1;DAYS=2,4;COUNT=3"));
        // A frequency that is not supported and a weekday number out of range both make parse()
        // return nothing, rather than a rule with the bad part ignored.
        QVERIFY(!Recurrence::parse(s("FREQ=HOURLY")));
        QVERIFY(!Recurrence::parse(s("FREQ=WEEKLY;DAYS=8")));
        // A series begun before the range reaches into it.
        const qint64 old = add(QDateTime(QDate(2025, 9, 1), QTime(8, 0)), 30, m_session, 0, 0, s("FREQ=MONTHLY"), s("Μηνιαία"));
        int seen = 0;
        // Loaded occurrences carry the id of their series in parentId, which is how they are told
        // from the weekly ones still in the range.
        for (const Appointment &a : CalendarBook(db(), m_session).load({}, Nov15))
            if (a.parentId == old)
                ++seen;
        QCOMPARE(seen, 2); // 1 November and 1 December
    }

    void subjectPrefix_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("salesman");
        QTest::addColumn<QString>("result");
        // Only a bracket at the very start counts as the salesman's prefix. It is replaced or
        // removed, never stacked, so saving twice gives the same text; brackets further in belong
        // to the subject.
        QTest::newRow("set") << s("Μέτρηση") << s("Άννα") << s("[Άννα] Μέτρηση");
        QTest::newRow("A to B") << s("[Άννα] Μέτρηση") << s("Βασίλης") << s("[Βασίλης] Μέτρηση");
        QTest::newRow("cleared") << s("[Άννα] Μέτρηση") << QString() << s("Μέτρηση");
        QTest::newRow("saved twice") << s("[Άννα] Μέτρηση") << s("Άννα") << s("[Άννα] Μέτρηση");
        QTest::newRow("a bracket inside stays") << s("Κλήση [επείγον]") << s("Άννα") << s("[Άννα] Κλήση [επείγον]");
        QTest::newRow("a bracket inside, no salesman") << s("Κλήση [επείγον]") << QString() << s("Κλήση [επείγον]");
    }
    void subjectPrefix()
    {
        QFETCH(QString, subject);
        QFETCH(QString, salesman);
        QFETCH(QString, result);
        QCOMPARE(prefixedSubject(subject, salesman), result);
    }

    // OK without a change writes nothing (the appointment stays its owner's); two editors on
    // one appointment: the second is refused and the row is the first's.
    void saves()
    {
        const Session owner = sessionOf(co, second, co.shop2, m_session.User_Shops2See_Ids);
        const qint64 id = add(QDateTime(QDate(2025, 11, 20), QTime(10, 0)), 30, owner, salesA, party);
        CalendarBook mine(db(), m_session);
        const Appointment opened = mine.read(id);
        QCOMPARE(opened.userId, second);
        // Original and edited copy are the same, so save() returns the id as a success without
        // touching the row. Had it written, the appointment would have passed to this session's
        // user and shop, as the real change further down shows.
        QCOMPARE(mine.save(opened, opened, nullptr), id);
        const Appointment again = mine.read(id);
        QCOMPARE(again.userId, second);
        QCOMPARE(again.shopId, co.shop2);
        QCOMPARE(again.version, 1);

        // Both editors start from the same copy at version 1.
        Appointment first = opened, late = opened;
        first.caption = s("Πρώτος");
        late.caption = s("Δεύτερος");
        QVERIFY(mine.save(opened, first, nullptr) == id);
        QString why;
        // The first save has raised the row to version 2, so an original at version 1 is out of
        // date. The answer is 0 with a reason, even though this session belongs to the user who
        // created the appointment.
        QCOMPARE(CalendarBook(db(), owner).save(opened, late, &why), 0);
        QCOMPARE(why, texts::appointmentChanged());
        const Appointment now = mine.read(id);
        QCOMPARE(now.caption, s("Πρώτος"));
        QCOMPARE(now.userId, co.user); // the saver's
        QCOMPARE(now.shopId, co.shop1);
        QCOMPARE(now.version, 2);
    }

    // Another company's salesman or customer is refused with nothing written; another
    // company's appointments never load.
    void twoCompanies()
    {
        // Each pair carries one foreign id and a 0 for none, so each of the two checks has to
        // refuse by itself.
        for (const auto &[salesmanId, customerId] : {std::pair<qint64, qint64>{foreignSalesman, 0}, {0, foreignParty}}) {
            bool refused = false;
            try {
                add(QDateTime(QDate(2025, 11, 20), QTime(10, 0)), 30, m_session, salesmanId, customerId);
            } catch (const DbError &) {
                // This refusal arrives as a thrown DbError, not as a 0 with a text as in
                // badInput(), so the flag records that it came.
                refused = true;
            }
            QVERIFY(refused);
        }
        // Counted before the other company stores its own appointment below; from then on the
        // table is no longer empty.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Scheduler")), 0);
        const Session foreign = sessionOf(other, other.user, other.shop1, QString::number(other.shop1));
        const qint64 theirs = add(QDateTime(QDate(2025, 11, 20), QTime(10, 0)), 30, foreign);
        QVERIFY(theirs > 0);
        // Even a session that lists the other company's shop loads nothing of it.
        Session sneaky = m_session;
        // The shop list alone must not open the door: the company has to match as well.
        sneaky.User_Shops2See_Ids = s("%1,%2").arg(co.shop1).arg(other.shop1);
        CalendarFilter f;
        f.personal = false;
        QVERIFY(ids(f, sneaky).isEmpty());
        // read() answers with an appointment whose id is 0 when there is nothing this session may
        // see.
        QCOMPARE(CalendarBook(db(), m_session).read(theirs).id, 0);
        QVERIFY(!CalendarBook(db(), m_session).remove(theirs));
        Appointment a = CalendarBook(db(), foreign).read(theirs);
        a.caption = s("αλλαγή");
        QString why;
        // The original is current and the change valid, so the company is the only ground for
        // refusal. The reason given is that the appointment is gone, the same as if it did not
        // exist.
        QCOMPARE(CalendarBook(db(), m_session).save(CalendarBook(db(), foreign).read(theirs), a, &why), 0);
        QCOMPARE(why, texts::appointmentGone());
    }

    // A daily series without an end is stored, and every date shows it up to two years ahead.
    void endlessSeries()
    {
        const QDateTime start(QDate(2025, 11, 1), QTime(9, 0));
        QVERIFY(add(start, 30, m_session, 0, 0, s("FREQ=DAILY")) > 0);
        CalendarFilter f;
        f.allDates = true;
        // Both end days count: 1 November 2025 to 15 November 2027 is 744 days apart, so 745
        // occurrences.
        QCOMPARE(ids(f, m_session).size(), int(QDate(2025, 11, 1).daysTo(Nov15.addYears(2))) + 1);
        f.allDates = false;
        QCOMPARE(ids(f, m_session).size(), 61); // November and December
    }

    void badInput()
    {
        Appointment a;
        a.start = QDateTime(QDate(2025, 11, 20), QTime(10, 0));
        // The end lies a minute before the start. An end equal to the start is allowed, as range()
        // stores such appointments.
        a.finish = a.start.addSecs(-60);
        QString why;
        QCOMPARE(CalendarBook(db(), m_session).save({}, a, &why), 0);
        QCOMPARE(why, texts::endBeforeStart());
        // With a valid end, the refusals that follow can only come from the recurrence rule.
        a.finish = a.start.addSecs(600);
        a.type = EventType::Pattern;
        // UNTIL lies before the start on 20 November, so the series would not have a single
        // occurrence.
        a.recurrenceInfo = s("FREQ=WEEKLY;UNTIL=2025-11-01");
        QCOMPARE(CalendarBook(db(), m_session).save({}, a, &why), 0);
        QCOMPARE(why, texts::noOccurrences());
        a.recurrenceInfo = s("FREQ=WEEKLY;COUNT=0;UNTIL=2025-11-19");
        QCOMPARE(CalendarBook(db(), m_session).save({}, a, &why), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Scheduler")), 0);
    }

    // Region 1: the file is written when missing, then read; one present is used as it is,
    // byte for byte; another region neither writes nor reads it.
    void textsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(s("Scheduler.ini"));
        const QStringList builtIn = builtInCalendarLines();
        QHash<QString, QString> t = calendarTexts(path, 1, builtIn);
        QVERIFY(QFile::exists(path));
        QCOMPARE(t.value(s("scxpmNewEvent")), s("&Νέα Συνάντηση"));
        QCOMPARE(t.value(s("scxEventsConflict")), s("Συγκρούεται με κάποια άλλη συνάντηση στο πρόγραμμά σας."));
        const QByteArray own = QStringLiteral("[1032]\r\nscxpmNewEvent=\"Καινούργια\"\r\n").toUtf8();
        {
            // The inner scope closes the file, so that its content is on disk before
            // calendarTexts() reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(own);
        }
        t = calendarTexts(path, 1, builtIn);
        QCOMPARE(t.value(s("scxpmNewEvent")), s("Καινούργια"));
        // A file that is present replaces the built-in texts as a whole: a key it lacks is not
        // filled in from them.
        QVERIFY(!t.contains(s("scxBusy")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), own);
        f.close();
        const QString other = dir.filePath(s("other/Scheduler.ini"));
        // The folder is made beforehand, so a file missing afterwards is due to the region and not
        // to a path that could not be written.
        QDir().mkpath(dir.filePath(s("other")));
        t = calendarTexts(other, 2, builtIn);
        QVERIFY(!QFile::exists(other));
        QCOMPARE(t.value(s("scxpmNewEvent")), s("&Νέα Συνάντηση"));
        QFile::remove(path);
        QFile::copy(QString(), path);
        t = calendarTexts(path, 2, builtIn);
        QVERIFY(!QFile::exists(path));
    }
};

KOVIRA_DB_TEST_MAIN(CalendarTest)
#include "tdb_calendar.moc"
