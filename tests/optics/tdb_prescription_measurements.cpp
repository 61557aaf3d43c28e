// The examination of a prescription's day on both engines: none, one or several rows found
// by any of their three dates on the prescription's calendar day (a late hour counts, the
// next midnight does not); a begun examination stored with the prescription, dated by it
// where its values are filled (a pressure alone takes the acuity date); the one row edited
// in place; several left alone; a failure at the examination leaves nothing of the store
// and the edits in the record; an examination of another customer or company is refused.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "optics/model/PrescriptionRecord.h"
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
using Measurements = kovira::optics::PrescriptionRecord::Measurements;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

QDateTime dateTimeOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString().left(19), Qt::ISODate) : v.toDateTime();
}

const QString kAcuity = QStringLiteral("customeroptici_glasses_r");
const QString kPressure = QStringLiteral("customeroptici_IOP_r");
} // namespace

class TestPrescriptionMeasurements : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 measurementsOf(qint64 customer)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"), {{QStringLiteral("c"), customer}});
    }
    // The first row of a query, its values in order.
    QVariantList firstRow(const QString &sql, const Binds &b)
    {
        QSqlQuery &q = db().exec(sql, b);
        QVariantList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        q.finish();
        return out;
    }
    qint64 party(const char *name) { return addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s(name)}}); }

    // A stored examination of the customer with its three dates (invalid: empty).
    qint64 measurement(qint64 customer, const QDateTime &acuity, const QDateTime &rc = {}, const QDateTime &lamp = {}, double value = 0.8)
    {
        auto date = [](const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(); };
        return db().scalar(QStringLiteral("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date, customerrc_date, lyxnia_date, %1)"
                                          " VALUES (:c, :a, :r, :l, :v) RETURNING CustomerMeasurement_ID")
                               .arg(kAcuity),
                           {{QStringLiteral("c"), customer}, {QStringLiteral("a"), date(acuity)}, {QStringLiteral("r"), date(rc)}, {QStringLiteral("l"), date(lamp)}, {QStringLiteral("v"), value}})
            .toLongLong();
    }

    // A stored prescription of the customer dated `day`.
    qint64 prescription(qint64 customer, QDate day)
    {
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerprescription_date"), day.startOfDay());
        r.setValue(QStringLiteral("customerperscription_sphere_makran_r"), -0.75);
        if (!r.store())
            qWarning() << r.message();
        return r.id();
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        for (auto [session, co] : {std::pair{&m_sa, &m_a}, std::pair{&m_sb, &m_b}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
        }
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
        QTest::newRow("acuity at midnight") << day.startOfDay() << QDateTime() << QDateTime() << true;
        QTest::newRow("acuity late") << QDateTime(day, QTime(23, 59, 30)) << QDateTime() << QDateTime() << true;
        QTest::newRow("keratometry only") << QDateTime() << QDateTime(day, QTime(10, 15)) << QDateTime() << true;
        QTest::newRow("slit lamp only, another acuity day") << day.addDays(-3).startOfDay() << QDateTime() << QDateTime(day, QTime(9, 0)) << true;
        QTest::newRow("next midnight") << day.addDays(1).startOfDay() << QDateTime() << QDateTime() << false;
        QTest::newRow("day before, late") << QDateTime(day.addDays(-1), QTime(23, 59, 59)) << QDateTime() << QDateTime() << false;
        QTest::newRow("no dates") << QDateTime() << QDateTime() << QDateTime() << false;
    }

    void theDayFindsByAnyDate()
    {
        QFETCH(QDateTime, acuity);
        QFETCH(QDateTime, rc);
        QFETCH(QDateTime, lamp);
        QFETCH(bool, found);
        const qint64 customer = party("Ημέρας");
        const qint64 id = prescription(customer, QDate(2025, 3, 14));
        QVERIFY(id > 0);
        const qint64 exam = measurement(customer, acuity, rc, lamp);
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        QCOMPARE(r.loadMeasurements(), found ? Measurements::One : Measurements::None);
        if (found) {
            QCOMPARE(r.measurementValue(care::measurements().key).toLongLong(), exam);
            QCOMPARE(r.measurementValue(kAcuity).toDouble(), 0.8);
        }
        QVERIFY(!r.isDirty()); // loading alone changes nothing
    }

    // None: a begun examination is stored with the prescription, dated by it.
    void aBegunExaminationIsStoredWithThePrescription()
    {
        const qint64 customer = party("Νέας");
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 4, 2).startOfDay());
        QCOMPARE(r.loadMeasurements(), Measurements::None);
        r.setMeasurementValue(kAcuity, 0.9); // nothing begun: ignored
        QCOMPARE(r.measurementValue(kAcuity), QVariant());
        r.startMeasurement();
        QCOMPARE(r.measurements(), Measurements::One);
        r.setMeasurementValue(kAcuity, 0.9);
        r.setMeasurementValue(care::keratometryValues().first(), 7.75);
        QVERIFY(r.isDirty());
        QVERIFY2(r.store(), qPrintable(r.message()));
        QVERIFY(!r.isDirty());
        QCOMPARE(measurementsOf(customer), 1);
        const QVariantList row = firstRow(QStringLiteral("SELECT customeroptici_date, customerrc_date, lyxnia_date, %1 FROM CustomersMeasurements"
                                                         " WHERE CustomerMeasurement_Customer_ID = :c")
                                              .arg(kAcuity),
                                          {{QStringLiteral("c"), customer}});
        QCOMPARE(dateTimeOf(row.at(0)).date(), QDate(2025, 4, 2));
        QCOMPARE(dateTimeOf(row.at(1)).date(), QDate(2025, 4, 2));
        QVERIFY(row.at(2).isNull()); // no finding typed: no slit-lamp date
        QCOMPARE(row.at(3).toDouble(), 0.9);
        // The record reloads it as the day's one examination.
        QVERIFY(r.measurementsLoaded());
        QCOMPARE(r.measurements(), Measurements::One);
        QVERIFY(r.measurementValue(care::measurements().key).toLongLong() > 0);
        QCOMPARE(r.measurementValue(care::keratometryValues().first()).toDouble(), 7.75);
    }

    // A pressure alone dates no examination: the new row takes the acuity date.
    void aPressureAloneTakesTheAcuityDate()
    {
        const qint64 customer = party("Πίεσης");
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(customer);
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 5, 5).startOfDay());
        r.startMeasurement();
        r.setMeasurementValue(kPressure, 16);
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(dateTimeOf(db().scalar(QStringLiteral("SELECT customeroptici_date FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"),
                                        {{QStringLiteral("c"), customer}}))
                     .date(),
                 QDate(2025, 5, 5));
        optics::PrescriptionRecord back(db(), m_sa);
        QVERIFY(back.open(r.id()));
        QCOMPARE(back.loadMeasurements(), Measurements::One);
        QCOMPARE(back.measurementValue(kPressure).toDouble(), 16.0);
    }

    // One: edited in place; its dates stay when the prescription's date moves.
    void theOneExaminationIsEditedInPlace()
    {
        const qint64 customer = party("Μίας");
        const qint64 id = prescription(customer, QDate(2025, 6, 1));
        const qint64 exam = measurement(customer, QDateTime(QDate(2025, 6, 1), QTime(11, 0)));
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        QCOMPARE(r.loadMeasurements(), Measurements::One);
        r.setMeasurementValue(kAcuity, 1.0);
        r.setMeasurementValue(QStringLiteral("lyxnia_date"), QVariant()); // still empty
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2025, 6, 3).startOfDay());
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(measurementsOf(customer), 1);
        const QVariantList row = firstRow(QStringLiteral("SELECT customeroptici_date, %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity),
                                          {{QStringLiteral("m"), exam}});
        QCOMPARE(dateTimeOf(row.at(0)), QDateTime(QDate(2025, 6, 1), QTime(11, 0)));
        QCOMPARE(row.at(1).toDouble(), 1.0);
        // On the prescription's new day the examination is no longer its day's.
        QCOMPARE(r.measurements(), Measurements::None);
    }

    // Several: listed only; a typed value is ignored and the store leaves them.
    void severalAreLeftAlone()
    {
        const qint64 customer = party("Πολλών");
        const qint64 id = prescription(customer, QDate(2025, 7, 7));
        const qint64 first = measurement(customer, QDate(2025, 7, 7).startOfDay(), {}, {}, 0.5);
        measurement(customer, {}, QDateTime(QDate(2025, 7, 7), QTime(18, 0)), {}, 0.6);
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        QCOMPARE(r.loadMeasurements(), Measurements::Several);
        r.startMeasurement(); // there are some already
        QCOMPARE(r.measurements(), Measurements::Several);
        r.setMeasurementValue(kAcuity, 1.2);
        QVERIFY(!r.isDirty());
        r.setValue(QStringLiteral("customerperscription_info"), s("σημείωση"));
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(measurementsOf(customer), 2);
        QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity), {{QStringLiteral("m"), first}}).toDouble(),
                 0.5);
    }

    // A failure at the examination: neither the prescription nor the examination is kept,
    // the record keeps its edits and stores once the fault is gone.
    void failureAtTheExaminationWritesNothing()
    {
        const qint64 customer = party("Βλάβης");
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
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
        r.startMeasurement();
        r.setMeasurementValue(kAcuity, 0.7);
        QVERIFY(!r.store());
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
        QCOMPARE(measurementsOf(customer), 0);
        QVERIFY(r.isNew());
        QVERIFY(r.isDirty());
        QCOMPARE(r.measurementValue(kAcuity).toDouble(), 0.7);
        db().execScript(lite ? QStringLiteral("DROP TRIGGER Fault_Exam;") : QStringLiteral("DROP TRIGGER Fault_Exam ON CustomersMeasurements; DROP FUNCTION fault_exam();"));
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
        for (const qint64 exam : {examOther, examB}) {
            const ProcResult p = proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = mine, .Prescription_ID = 0, .RowVersion = 0, .Prescription = row,
                                                                  .Measurement = QVariantMap{{care::measurements().key, exam}, {kAcuity, 1.5}}});
            QCOMPARE(p.returnValue, int(parties::PrescriptionNotFound));
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id = :c"), {{QStringLiteral("c"), mine}}), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity), {{QStringLiteral("m"), examOther}}).toDouble(), 0.4);
        QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :m").arg(kAcuity), {{QStringLiteral("m"), examB}}).toDouble(), 0.3);
        // Company B's user reads none of company A's examinations by the customer.
        bool refused = false;
        try {
            const ProcResult r = proc::SelectPrescriptionMeasurements(db(), {.User_ID = m_b.user, .Customer_ID = other, .Day = day});
            refused = r.returnValue != 1 && r.resultSet(0).rowCount() == 0;
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        // Company A's user reads its own customer's day.
        const ProcResult own = proc::SelectPrescriptionMeasurements(db(), {.User_ID = m_a.user, .Customer_ID = other, .Day = day});
        QCOMPARE(own.returnValue, 1);
        QCOMPARE(own.resultSet(0).rowCount(), 1);
    }

    // The day's dates are read as ranges on indexes of (customer, date).
    void theDatesHaveTheirIndexes()
    {
        const bool lite = db().engine() == Engine::SQLite;
        for (const char *index : {"IX_CustomersMeasurements_CustomerOpticiDate", "IX_CustomersMeasurements_CustomerRcDate", "IX_CustomersMeasurements_CustomerLyxniaDate",
                                  "IX_customersTests_CustomerDate"})
            QVERIFY2(count(lite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(:n)")
                                : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) = lower(:n)"),
                           {{QStringLiteral("n"), QString::fromLatin1(index)}})
                         == 1,
                     index);
    }

    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestPrescriptionMeasurements)
#include "tdb_prescription_measurements.moc"
