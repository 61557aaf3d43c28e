// The examination and trial of a prescription's day on both engines: none, one or several
// rows found by any of their dates on the prescription's calendar day (a late hour counts,
// the next midnight does not); a begun examination carries the prescription's date in its
// three dates and is stored with the prescription; values date their groups, a pressure
// alone none; a trial always takes the prescription's date; the first of several is edited;
// a stored prescription's new date is told to detach its day; a failure at the examination
// leaves nothing of the store and the edits in the record; another customer's or company's
// rows are refused.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "optics/model/PrescriptionRecord.h"
#include "optics/procedures/PrescriptionClHistory.h"
#include "optics/procedures/PrescriptionStore.h"
#include "parties/model/CareRecords.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
namespace care = kovira::parties::care;
using Rows = kovira::optics::PrescriptionRecord::DayRows;
// Names which of the record's two day tables a call is about. The examination and the trial share
// the same calls (dayRows, dayValue, startDayRow, setDayValue), so this argument alone tells them
// apart.
constexpr auto kExam = kovira::optics::PrescriptionRecord::DayTable::Measurement;
constexpr auto kTrial = kovira::optics::PrescriptionRecord::DayTable::Trial;

namespace {
// Literals with Greek text must go through here, since reading the bytes as Latin-1 would garble
// the names and the message fragment compared further down.
QString s(const char *text) { return QString::fromUtf8(text); }

// Reads a date column the same way whether the driver returns text or a real date-time. Null or
// unreadable text gives an invalid QDateTime, which never equals an expected day, so a missing
// date fails the comparison instead of passing by chance.
QDateTime dateTimeOf(const QVariant &v)
{
    // Nineteen characters are exactly yyyy-MM-ddTHH:mm:ss, so a fraction or zone after the seconds
    // is cut off: "2025-06-01T11:00:00.000" is parsed as 11:00:00.
    return v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString().left(19), Qt::ISODate) : v.toDateTime();
}

// Column names are spliced into the SQL with arg(), because a bind parameter can stand for a value
// but not for a column. The values themselves are bound.
const QString kAcuity = QStringLiteral("customeroptici_glasses_r");
const QString kPressure = QStringLiteral("customeroptici_IOP_r");
} // namespace

// The tests share one database and run in the order they are declared. A test that writes rows
// makes its own customer first and then counts by that customer, or compares with a count taken
// beforehand, so rows left by earlier tests do not disturb it. Most work goes through a
// PrescriptionRecord, with plain SQL used to check what reached the tables; the refusal tests call
// the stored procedures directly, because there the ids passed are the point.
class TestPrescriptionMeasurements : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A owns the customers and prescriptions under test. Company B supplies the outsider:
    // a user who must be refused, and one customer whose row must stay out of reach.
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;

    // Dereferences m_tdb, so it may be called only after initTestCase has created the database and
    // before cleanupTestCase drops it.
    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 measurementsOf(qint64 customer)
    {
        // Counts by customer whatever the dates, so a row stored with a wrong or empty date is
        // still noticed.
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"), {{QStringLiteral("c"), customer}});
    }
    // The first row of a query, its values in order.
    QVariantList firstRow(const QString &sql, const Binds &b)
    {
        // The query is held by reference, so its values are copied into the list before finish()
        // ends the statement. With no row the list comes back empty, and callers that index it
        // rely on the row being there.
        QSqlQuery &q = db().exec(sql, b);
        QVariantList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        q.finish();
        return out;
    }
    // The customer always belongs to company A, which is what makes company B's user a stranger to
    // it in the refusal tests.
    qint64 party(const char *name) { return addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s(name)}}); }

    // A stored examination of the customer with its three dates (invalid: empty).
    qint64 measurement(qint64 customer, const QDateTime &acuity, const QDateTime &rc = {}, const QDateTime &lamp = {}, double value = 0.8)
    {
        // An invalid date becomes a null variant so that the column is stored as NULL, the state
        // of a group that was never dated.
        auto date = [](const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(); };
        // Written straight to the table, past the store procedure, so that a test can set up date
        // combinations freely. The acuity value is filled in even when the acuity date is empty;
        // that is why a row found by its keratometry date alone can still be checked for 0.8.
        return db().scalar(QStringLiteral("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date, customerrc_date, lyxnia_date, %1)"
                                          " VALUES (:c, :a, :r, :l, :v) RETURNING CustomerMeasurement_ID")
                               .arg(kAcuity),
                           {{QStringLiteral("c"), customer}, {QStringLiteral("a"), date(acuity)}, {QStringLiteral("r"), date(rc)}, {QStringLiteral("l"), date(lamp)}, {QStringLiteral("v"), value}})
            .toLongLong();
    }

    // A stored prescription of the customer dated `day`.
    qint64 prescription(qint64 customer, QDate day)
    {
        // Goes through the record itself, so what the tests open later has been stored by the same
        // path the program uses. It is written under company A's session.
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerprescription_date"), day.startOfDay());
        r.setValue(QStringLiteral("customerperscription_sphere_makran_r"), -0.75);
        // A plain warning is used because the QVERIFY macros leave the function with a bare
        // return, which does not fit one that returns an id.
        if (!r.store())
            qWarning() << r.message();
        return r.id();
    }

private slots:
    void initTestCase()
    {
        // The database has to exist before anything else here: makeCompany writes to it, and the
        // sessions then take their ids from the companies.
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // The pairs hold pointers, so the loop fills the member sessions and not copies of them.
        for (auto [session, co] : {std::pair{&m_sa, &m_a}, std::pair{&m_sb, &m_b}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
        }
        // Both users get the same rights on the prescription form, so a refusal of company B's
        // user cannot be explained by a right missing on that form.
        for (qint64 user : {m_a.user, m_b.user})
            grantFormRights(db(), user, parties::prescriptionFormName(), {s("New"), s("Store"), s("Delete")});
    }

    // Which rows the prescription's day finds: by any of the three dates, the whole day.
    void theDayFindsByAnyDate_data()
    {
        QTest::addColumn<QDateTime>("acuity");
        QTest::addColumn<QDateTime>("rc");
        QTest::addColumn<QDateTime>("lamp");
        QTest::addColumn<bool>("found");
        const QDate day(2025, 3, 14);
        // The lower bound belongs to the day: a row dated 14 March at 00:00 exactly is found.
        QTest::newRow("acuity at midnight") << day.startOfDay() << QDateTime() << QDateTime() << true;
        // Fails if dates are compared for equality with midnight, or if the range stops before the
        // last minute of the day.
        QTest::newRow("acuity late") << QDateTime(day, QTime(23, 59, 30)) << QDateTime() << QDateTime() << true;
        QTest::newRow("keratometry only") << QDateTime() << QDateTime(day, QTime(10, 15)) << QDateTime() << true;
        // The acuity date is 11 March and the slit lamp date is 14 March. One date on the day is
        // enough, and a date on another day does not cancel it.
        QTest::newRow("slit lamp only, another acuity day") << day.addDays(-3).startOfDay() << QDateTime() << QDateTime(day, QTime(9, 0)) << true;
        // The upper bound is open: 15 March at 00:00 is already the next day. A range closed at
        // both ends would wrongly take it in.
        QTest::newRow("next midnight") << day.addDays(1).startOfDay() << QDateTime() << QDateTime() << false;
        // One second before the day starts, 13 March at 23:59:59, to catch a lower bound that is
        // rounded down too far.
        QTest::newRow("day before, late") << QDateTime(day.addDays(-1), QTime(23, 59, 59)) << QDateTime() << QDateTime() << false;
        // Empty dates match no range, so an examination without dates belongs to no day even
        // though its customer is the right one.
        QTest::newRow("no dates") << QDateTime() << QDateTime() << QDateTime() << false;
    }

    void theDayFindsByAnyDate()
    {
        QFETCH(QDateTime, acuity);
        QFETCH(QDateTime, rc);
        QFETCH(QDateTime, lamp);
        QFETCH(bool, found);
        // A new customer for each data row. With a shared one, examinations from earlier rows
        // would fall on the same 14 March and turn One into Several, or None into One.
        const qint64 customer = party("Ημέρας");
        const qint64 id = prescription(customer, QDate(2025, 3, 14));
        QVERIFY(id > 0);
        // Nothing but the customer and the calendar day ties this row to the prescription; no id
        // of one is stored in the other here.
        const qint64 exam = measurement(customer, acuity, rc, lamp);
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        // Opening the record is followed by a separate loadDay() before the day's rows are asked
        // for.
        r.loadDay();
        QCOMPARE(r.dayRows(kExam), found ? Rows::One : Rows::None);
        if (found) {
            // Comparing the key proves that the very row inserted above was found, not merely that
            // some row was.
            QCOMPARE(r.dayValue(kExam, care::measurements().key).toLongLong(), exam);
            QCOMPARE(r.dayValue(kExam, kAcuity).toDouble(), 0.8);
        }
        QVERIFY(!r.isDirty()); // loading alone changes nothing
    }

    // None: a begun examination, its three dates the prescription's, stored with it.
    void aBegunExaminationIsStoredWithThePrescription()
    {
        const qint64 customer = party("Νέας");
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 4, 2).startOfDay());
        r.loadDay();
        QCOMPARE(r.dayRows(kExam), Rows::None);
        r.setDayValue(kExam, kAcuity, 0.9); // nothing begun: ignored
        QCOMPARE(r.dayValue(kExam, kAcuity), QVariant());
        // From here the record holds a row in memory, so dayRows says One although the table has
        // none yet. The row is written by store().
        r.startDayRow(kExam);
        QCOMPARE(r.dayRows(kExam), Rows::One);
        r.setDayValue(kExam, kAcuity, 0.9);
        // A value from a second group, so that the store is seen to carry more than the acuity
        // column.
        r.setDayValue(kExam, care::keratometryValues().first(), 7.75);
        QVERIFY(r.isDirty());
        QVERIFY2(r.store(), qPrintable(r.message()));
        QVERIFY(!r.isDirty());
        QCOMPARE(measurementsOf(customer), 1);
        const QVariantList row = firstRow(QStringLiteral("SELECT customeroptici_date, customerrc_date, lyxnia_date, %1 FROM CustomersMeasurements"
                                                         " WHERE CustomerMeasurement_Customer_ID = :c")
                                              .arg(kAcuity),
                                          {{QStringLiteral("c"), customer}});
        for (int i = 0; i < 3; ++i) // begun with the three dates of the prescription
            QCOMPARE(dateTimeOf(row.at(i)).date(), QDate(2025, 4, 2));
        // Columns 0 to 2 are the three dates and column 3 is the acuity value, following the order
        // of the SELECT.
        QCOMPARE(row.at(3).toDouble(), 0.9);
        // The record reloads it as the day's one examination.
        QVERIFY(r.dayLoaded());
        QCOMPARE(r.dayRows(kExam), Rows::One);
        // A key above zero shows that the record now holds the stored row with its database id,
        // not the one begun in memory. Without it a second store could insert the examination
        // again.
        QVERIFY(r.dayValue(kExam, care::measurements().key).toLongLong() > 0);
        QCOMPARE(r.dayValue(kExam, care::keratometryValues().first()).toDouble(), 7.75);
    }

    // Dated by its values: a keratometry value dates its group; a pressure alone dates none.
    void valuesDateTheirGroups()
    {
        const qint64 customer = party("Πίεσης");
        const QVariantMap row{{QStringLiteral("customerprescription_date"), QDate(2025, 5, 5).startOfDay()}};
        // Two separate stores for the same customer and day, one with a pressure and one with a
        // keratometry value. Neither map carries a key, so each makes its own examination row.
        for (const QString &value : {kPressure, care::keratometryValues().first()}) {
            // Id 0 and version 0 mean a new prescription. The examination map holds no dates, so
            // any date found afterwards was put there by the store.
            const ProcResult p = proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = customer, .Prescription_ID = 0, .RowVersion = 0, .Prescription = row,
                                                                  .Measurement = QVariantMap{{value, 16}}});
            QCOMPARE(p.returnValue, int(parties::PrescriptionDone));
        }
        // The customer has two examinations by now, so the row is picked by the column that
        // received the 16.
        const QVariantList pressure = firstRow(QStringLiteral("SELECT customeroptici_date, customerrc_date FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"
                                                              " AND %1 = 16").arg(kPressure),
                                               {{QStringLiteral("c"), customer}});
        // With all its dates empty this row will not be found by any day, which is the accepted
        // outcome for a pressure entered alone.
        QVERIFY(pressure.at(0).isNull());
        QVERIFY(pressure.at(1).isNull());
        const QVariantList rc = firstRow(QStringLiteral("SELECT customeroptici_date, customerrc_date FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"
                                                        " AND %1 = 16").arg(care::keratometryValues().first()),
                                         {{QStringLiteral("c"), customer}});
        // Dating is by group: the keratometry value fills the keratometry date with 5 May and
        // leaves the acuity date untouched.
        QVERIFY(rc.at(0).isNull());
        QCOMPARE(dateTimeOf(rc.at(1)).date(), QDate(2025, 5, 5));
    }

    // A trial typed with another date is stored with the prescription's, in its store.
    void aTrialTakesThePrescriptionsDate()
    {
        const qint64 customer = party("Δοκιμής");
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 9, 9).startOfDay());
        r.loadDay();
        QCOMPARE(r.dayRows(kTrial), Rows::None);
        r.startDayRow(kTrial);
        // The begun trial shows the prescription's date at once, before any store.
        QCOMPARE(dateTimeOf(r.dayValue(kTrial, care::trials().dateField)).date(), QDate(2025, 9, 9));
        // Types 1 January 2024 over the date. The store must replace it with 9 September 2025,
        // otherwise the trial would land on a day where this prescription does not look for it.
        r.setDayValue(kTrial, care::trials().dateField, QDate(2024, 1, 1));
        r.setDayValue(kTrial, QStringLiteral("customertest_sphere_first_r"), -2.25);
        QVERIFY2(r.store(), qPrintable(r.message()));
        const QVariantList row = firstRow(QStringLiteral("SELECT customertest_date, customertest_sphere_first_r FROM customersTests WHERE Customertest_Customer_ID = :c"),
                                          {{QStringLiteral("c"), customer}});
        QCOMPARE(dateTimeOf(row.at(0)).date(), QDate(2025, 9, 9));
        QCOMPARE(row.at(1).toDouble(), -2.25);
        QCOMPARE(r.dayRows(kTrial), Rows::One);
        // The two tables are independent: a stored trial does not bring an examination with it.
        QCOMPARE(r.dayRows(kExam), Rows::None);
        // Deleted: the day has none again.
        QVERIFY(r.deleteDayRow(kTrial));
        // There is no store() between the deletion and these checks, so deleteDayRow acts on the
        // table immediately and not as a pending edit.
        QCOMPARE(r.dayRows(kTrial), Rows::None);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE Customertest_Customer_ID = :c"), {{QStringLiteral("c"), customer}}), 0);
    }

    // The stored prescription's date moved off a day with rows: the record says so first.
    void anotherDateDetachesTheDay()
    {
        const qint64 customer = party("Αλλαγής");
        const qint64 id = prescription(customer, QDate(2025, 10, 1));
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        // The date is changed in the record only; 1 October is still what the table holds, and
        // that stored day is the one detachesDay asks about.
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 10, 2).startOfDay());
        QVERIFY(!r.detachesDay()); // nothing on the stored day
        measurement(customer, QDate(2025, 10, 1).startOfDay());
        // The row was inserted behind the record's back and loadDay was never called, yet the
        // answer changes. It is therefore looked up when asked, not taken from rows loaded
        // earlier.
        QVERIFY(r.detachesDay());
        // The same midnight built in another way. Returning to the stored day detaches nothing,
        // even though the date has been edited twice.
        r.setValue(QStringLiteral("customerprescription_date"), QDateTime(QDate(2025, 10, 1), QTime(0, 0)));
        QVERIFY(!r.detachesDay()); // back on its day
    }

    // One: edited in place; its dates stay when the prescription's date moves.
    void theOneExaminationIsEditedInPlace()
    {
        const qint64 customer = party("Μίας");
        const qint64 id = prescription(customer, QDate(2025, 6, 1));
        // An hour other than midnight, so that a store which rewrote the date from the
        // prescription's, or cut off its time, would show.
        const qint64 exam = measurement(customer, QDateTime(QDate(2025, 6, 1), QTime(11, 0)));
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        r.loadDay();
        QCOMPARE(r.dayRows(kExam), Rows::One);
        r.setDayValue(kExam, kAcuity, 1.0);
        r.setDayValue(kExam, QStringLiteral("lyxnia_date"), QVariant()); // still empty
        // The examination is already loaded from 1 June when the date moves to 3 June. The store
        // must still write the edit to that row, by its key, and not look for or begin one on the
        // new day.
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 6, 3).startOfDay());
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(measurementsOf(customer), 1);
        const QVariantList row = firstRow(QStringLiteral("SELECT customeroptici_date, %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity),
                                          {{QStringLiteral("m"), exam}});
        // Compares the whole date-time, 1 June at 11:00, not just the day.
        QCOMPARE(dateTimeOf(row.at(0)), QDateTime(QDate(2025, 6, 1), QTime(11, 0)));
        QCOMPARE(row.at(1).toDouble(), 1.0);
        // On the prescription's new day the examination is no longer its day's.
        QCOMPARE(r.dayRows(kExam), Rows::None);
    }

    // Several: the first is shown and edited; the others are left as they are.
    void severalShowTheFirst()
    {
        const qint64 customer = party("Πολλών");
        const qint64 id = prescription(customer, QDate(2025, 7, 7));
        const qint64 first = measurement(customer, QDate(2025, 7, 7).startOfDay(), {}, {}, 0.5);
        // Found through its keratometry date at 18:00 while its acuity date is empty. It comes
        // second both by insertion and by hour.
        const qint64 second = measurement(customer, {}, QDateTime(QDate(2025, 7, 7), QTime(18, 0)), {}, 0.6);
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        r.loadDay();
        QCOMPARE(r.dayRows(kExam), Rows::Several);
        QCOMPARE(r.dayValue(kExam, care::measurements().key).toLongLong(), first);
        // Beginning a row must do nothing when the day has rows; otherwise the edit below would go
        // to a new, third examination and the count of 2 would fail.
        r.startDayRow(kExam); // there are some already
        QCOMPARE(r.dayRows(kExam), Rows::Several);
        r.setDayValue(kExam, kAcuity, 1.2);
        QVERIFY(r.isDirty());
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(measurementsOf(customer), 2);
        // Reads one row by its id, so the edited examination and its neighbour can be checked
        // apart.
        auto acuity = [&](qint64 m) {
            return db().scalar(QStringLiteral("SELECT %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity), {{QStringLiteral("m"), m}}).toDouble();
        };
        QCOMPARE(acuity(first), 1.2);
        QCOMPARE(acuity(second), 0.6);
    }

    // A failure at the examination: neither the prescription nor the examination is kept,
    // the record keeps its edits and stores once the fault is gone.
    void failureAtTheExaminationWritesNothing()
    {
        const qint64 customer = party("Βλάβης");
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
        // The fault is a trigger that raises on insert. SQLite takes the RAISE inside the trigger
        // body, whereas PostgreSQL needs a trigger function, hence two scripts.
        const bool lite = db().engine() == Engine::SQLite;
        if (lite)
            db().execScript(QStringLiteral("CREATE TRIGGER Fault_Exam BEFORE INSERT ON CustomersMeasurements BEGIN SELECT RAISE(ABORT, 'injected'); END;"));
        else
            db().execScript(QStringLiteral("CREATE FUNCTION fault_exam() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$;\n"
                                           "CREATE TRIGGER Fault_Exam BEFORE INSERT ON CustomersMeasurements FOR EACH ROW EXECUTE FUNCTION fault_exam();"));
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerperscription_sphere_makran_r"), 1.5);
        r.typeMoney(QStringLiteral("makran"), QStringLiteral("makran_fakoi_r"), Money(60));
        // Begun without a loadDay() before it, which a new record allows.
        r.startDayRow(kExam);
        r.setDayValue(kExam, kAcuity, 0.7);
        QVERIFY(!r.store());
        QVERIFY(!r.message().isEmpty());
        // The table's total is compared with the count taken before, so a prescription left behind
        // under any customer would be seen.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
        QCOMPARE(measurementsOf(customer), 0);
        // The record must still count as new. If it kept an id from the failed store, the next one
        // would try to update a prescription that does not exist.
        QVERIFY(r.isNew());
        QVERIFY(r.isDirty());
        QCOMPARE(r.dayValue(kExam, kAcuity).toDouble(), 0.7);
        // In PostgreSQL the trigger goes first, since a function cannot be dropped while a trigger
        // depends on it. The fault must be gone before the retry, and later tests insert
        // examinations into the same table.
        db().execScript(lite ? QStringLiteral("DROP TRIGGER Fault_Exam;") : QStringLiteral("DROP TRIGGER Fault_Exam ON CustomersMeasurements; DROP FUNCTION fault_exam();"));
        // The same record is stored again with nothing retyped, which shows that the edits it kept
        // are complete.
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before + 1);
        QCOMPARE(measurementsOf(customer), 1);
    }

    // Another customer's examination, of the company or another one, is neither read nor
    // written through a prescription.
    void anotherCustomersExaminationIsRefused()
    {
        const qint64 mine = party("Δική");
        const qint64 other = party("Ξένη");
        const qint64 partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Β")}});
        const QDate day(2025, 8, 8);
        const qint64 examOther = measurement(other, day.startOfDay(), {}, {}, 0.4);
        const qint64 examB = measurement(partyB, day.startOfDay(), {}, {}, 0.3);
        const QVariantMap row{{QStringLiteral("customerprescription_date"), day.startOfDay()}};
        // Two strangers to the prescription's customer: an examination of another customer in the
        // same company, and one of a customer in company B. Checking the company alone would let
        // the first through.
        for (const qint64 exam : {examOther, examB}) {
            // The key in the map makes this an edit of an existing row, with 1.5 as the value that
            // must never arrive.
            const ProcResult p = proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = mine, .Prescription_ID = 0, .RowVersion = 0, .Prescription = row,
                                                                  .Measurement = QVariantMap{{care::measurements().key, exam}, {kAcuity, 1.5}}});
            QCOMPARE(p.returnValue, int(parties::PrescriptionNotFound));
        }
        const qint64 trialOther = db().scalar(QStringLiteral("INSERT INTO customersTests (Customertest_Customer_ID, customertest_date) VALUES (:c, :d) RETURNING customertest_id"),
                                              {{QStringLiteral("c"), other}, {QStringLiteral("d"), day}})
                                      .toLongLong();
        // The same rule for the trial table: a trial's key is accepted only together with its own
        // customer.
        QCOMPARE(proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = mine, .Prescription_ID = 0, .RowVersion = 0, .Prescription = row,
                                                .Trial = QVariantMap{{care::trials().key, trialOther}, {QStringLiteral("customertest_memo_first"), s("ξένη")}}})
                     .returnValue,
                 int(parties::PrescriptionNotFound));
        // The three refused calls each asked for a new prescription too. None may remain, so the
        // refusal has to undo or precede that insert.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id = :c"), {{QStringLiteral("c"), mine}}), 0);
        // Company B's user deletes neither of company A's rows by its id.
        for (const bool trial : {false, true}) {
            // A refusal may come back as a return value other than 1 or as a DbError; both count
            // as kept. The tables are checked afterwards, so the answer alone is not relied on.
            bool kept = false;
            try {
                kept = (trial ? proc::DeleteCustomerTest(db(), {.User_id = m_b.user, .Test_id = trialOther})
                              : proc::DeleteMeasurement(db(), {.User_id = m_b.user, .Measurement_id = examOther}))
                           .returnValue
                       != 1;
            } catch (const DbError &) {
                kept = true;
            }
            QVERIFY(kept);
        }
        QCOMPARE(measurementsOf(other), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE customertest_id = :t"), {{QStringLiteral("t"), trialOther}}), 1);
        // Still the 0.4 and 0.3 they were inserted with, so neither the refused edits nor the
        // deletions touched them.
        QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity), {{QStringLiteral("m"), examOther}}).toDouble(), 0.4);
        QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity), {{QStringLiteral("m"), examB}}).toDouble(), 0.3);
        // Company B's user reads none of company A's examinations by the customer.
        bool refused = false;
        try {
            const ProcResult r = proc::SelectPrescriptionDay(db(), {.User_ID = m_b.user, .Customer_ID = other, .Day = day});
            // A refusal without an exception needs both signs: a return value other than 1 and no
            // examination among the rows.
            refused = r.returnValue != 1 && r.resultSet(0).rowCount() == 0;
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        // Company A's user reads its own customer's day.
        const ProcResult own = proc::SelectPrescriptionDay(db(), {.User_ID = m_a.user, .Customer_ID = other, .Day = day});
        QCOMPARE(own.returnValue, 1);
        QCOMPARE(own.resultSet(0).rowCount(), 1);
        QCOMPARE(own.resultSet(1).rowCount(), 1);
    }

    // The contact-lens history: begun empty and stored, typed, one per prescription, read
    // with the prescription's rows, deleted with it.
    void theClHistoryIsThePrescriptions()
    {
        const qint64 customer = party("Ιστορικού");
        const qint64 id = prescription(customer, QDate(2025, 11, 1));
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        r.loadClHistory();
        QVERIFY(!r.hasClHistory());
        // As with the day's rows, a value set before the history is begun is dropped and leaves
        // the record unchanged.
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Job"), s("οδηγός")); // none: ignored
        QVERIFY(!r.isDirty());
        r.startClHistory();
        // Beginning the history is an edit in itself, so a history with no values still makes the
        // record store.
        QVERIFY(r.isDirty());
        QVERIFY2(r.store(), qPrintable(r.message())); // empty, still written
        auto histories = [&] {
            return count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories WHERE CustomerPrescriptionCLHistory_CustomerPrescription_id = :p"),
                         {{QStringLiteral("p"), id}});
        };
        QCOMPARE(histories(), 1);
        QVERIFY(r.hasClHistory());
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Job"), s("οδηγός"));
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Vision"), 5);
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_hoursDailyUse"), 4);
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_StickyLenses"), 1);
        QVERIFY2(r.store(), qPrintable(r.message()));
        // Still one row after the second store: the history begun earlier was updated, not
        // inserted again.
        QCOMPARE(histories(), 1);
        // A second record reads from the database, so the values checked are the stored ones and
        // not those still held by the first.
        optics::PrescriptionRecord back(db(), m_sa);
        QVERIFY(back.open(id));
        back.loadClHistory();
        QCOMPARE(back.clHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Job")).toString(), s("οδηγός"));
        QCOMPARE(back.clHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Vision")).toInt(), 5);
        // One per prescription, whoever writes.
        bool second = true;
        // Inserted with plain SQL, past the procedures, so it is the database itself that must
        // refuse a second history for the prescription.
        try {
            db().exec(QStringLiteral("INSERT INTO CustomersPrescriptionsCLHistories (CustomerPrescriptionCLHistory_CustomerPrescription_id) VALUES (:p)"), {{QStringLiteral("p"), id}});
        } catch (const DbError &) {
            second = false;
        }
        QVERIFY(!second);
        // Deleted after the question on the form; with the prescription.
        QVERIFY(back.deleteClHistory());
        // The history is gone from the record and from the table without a store() in between.
        QVERIFY(!back.hasClHistory());
        QCOMPARE(histories(), 0);
        // Begun and stored once more so that deleting the prescription has a history to take
        // along; the count goes from 1 to 0.
        back.startClHistory();
        QVERIFY(back.store());
        QCOMPARE(histories(), 1);
        QCOMPARE(proc::DeletePrescription(db(), {.User_ID = m_a.user, .Prescription_ID = id}).returnValue, int(parties::PrescriptionDone));
        QCOMPARE(histories(), 0);
    }

    // A track-bar position out of its range: the Greek message, nothing written.
    void anOutOfRangeTrackBarWritesNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // One above the highest position for the hours, which is 4. The other columns tested here
        // go up to 5, so the same number is valid for them and 6 is the first one too high.
        QTest::newRow("hours 5") << QStringLiteral("CustomerPrescriptionCLHistory_hoursDailyUse") << QVariant(5);
        QTest::newRow("hours -1") << QStringLiteral("CustomerPrescriptionCLHistory_hoursDailyUse") << QVariant(-1);
        QTest::newRow("vision 6") << QStringLiteral("CustomerPrescriptionCLHistory_Vision") << QVariant(6);
        // Lies between the limits but is not a whole position. A check of the limits alone, or one
        // that rounds first, would let it pass.
        QTest::newRow("comfort 2.5") << QStringLiteral("CustomerPrescriptionCLHistory_Comfort") << QVariant(2.5);
    }

    void anOutOfRangeTrackBarWritesNothing()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        const qint64 customer = party("Ορίων");
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
        const qint64 histories = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories"));
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        // An examination and a history text are added beside the bad value, to show that the
        // refusal holds back the whole store and not just the one column.
        r.startDayRow(kExam);
        r.setDayValue(kExam, kAcuity, 0.8);
        r.startClHistory();
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Job"), s("ράφτης"));
        r.setClHistoryValue(column, value);
        QVERIFY(!r.store());
        QVERIFY2(r.message().contains(s("εκτός ορίων")), qPrintable(r.message()));
        // The user sees exactly the text made by clTrackBarError for this column and value, so the
        // wording is kept in one place.
        QCOMPARE(r.message(), optics::clTrackBarError(column, value));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories")), histories);
        QCOMPARE(measurementsOf(customer), 0);
        QVERIFY(r.isDirty());
        // The highest position is in range.
        const int highest = column.endsWith(QLatin1String("hoursDailyUse")) ? 4 : 5;
        // Only the bad value is corrected. The same record then stores, which shows that the
        // refusal lost none of the other edits.
        r.setClHistoryValue(column, highest);
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories")), histories + 1);
    }

    // A failure after the day's rows and the history: none of them is kept.
    void aFailureAfterThemKeepsNone()
    {
        const qint64 customer = party("Ύστερης βλάβης");
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
        const qint64 histories = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories"));
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.startDayRow(kExam);
        r.setDayValue(kExam, kAcuity, 0.8);
        // A trial with nothing typed is enough here, as it would be written with the
        // prescription's date.
        r.startDayRow(kTrial);
        r.startClHistory();
        r.setClHistoryValue(QStringLiteral("CustomerPrescriptionCLHistory_Job"), s("ράφτης"));
        // The lens extras are written after every other row: a type of another company fails there.
        optics::PrescriptionExtra foreign;
        foreign.addId = 1;
        r.chooseExtras(QStringLiteral("makran_active"), 999999, {foreign});
        QVERIFY(!r.store());
        // By the time of the failure the prescription, examination, trial and history have been
        // written within this store. The unchanged counts show that they are undone together.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories")), histories);
        QCOMPARE(measurementsOf(customer), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE Customertest_Customer_ID = :c"), {{QStringLiteral("c"), customer}}), 0);
    }

    // Company B's user neither reads nor deletes company A's history by the prescription's id.
    void anotherCompanyReachesNoHistory()
    {
        const qint64 customer = party("Ιστορικό Α");
        const qint64 id = prescription(customer, QDate(2025, 12, 1));
        // Adds a history to a prescription stored once, which is at version 1. Only the history is
        // passed, without prescription values.
        QVERIFY(proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = customer, .Prescription_ID = id, .RowVersion = 1,
                                              .ClHistory = QVariantMap{{QStringLiteral("CustomerPrescriptionCLHistory_Job"), s("της Α")}}})
                    .returnValue
                == int(parties::PrescriptionDone));
        bool refused = false;
        try {
            // Result set 2 of the prescription's rows is the history. Either no row there or a
            // DbError counts as a refusal.
            refused = proc::SelectPrescriptionRows(db(), {.User_ID = m_b.user, .Prescription_ID = id}).resultSet(2).rowCount() == 0;
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        refused = false;
        try {
            refused = proc::DeletePrescriptionClHistory(db(), {.User_ID = m_b.user, .Prescription_ID = id}).returnValue != 1;
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        // Company A's history is still there after both attempts, which also proves that there was
        // something to read and delete.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsCLHistories WHERE CustomerPrescriptionCLHistory_CustomerPrescription_id = :p"),
                       {{QStringLiteral("p"), id}}),
                 1);
    }

    // The day's dates are read as ranges on indexes of (customer, date).
    void theDatesHaveTheirIndexes()
    {
        const bool lite = db().engine() == Engine::SQLite;
        // One index for each of the examination's three dates and one for the trial's date, since
        // a day is looked up by any of them.
        for (const char *index : {"IX_CustomersMeasurements_CustomerOpticiDate", "IX_CustomersMeasurements_CustomerRcDate", "IX_CustomersMeasurements_CustomerLyxniaDate",
                                  "IX_customersTests_CustomerDate"})
            QVERIFY2(count(lite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(:n)")
                                : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) = lower(:n)"),
                           {{QStringLiteral("n"), QString::fromLatin1(index)}})
                         == 1,
                     index);
    }

    // Releases the database after the last test; db() must not be called from here on.
    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestPrescriptionMeasurements)
#include "tdb_prescription_measurements.moc"
