// A customer's optical care records through their procedures: the prescription made from
// a measurement for every kind, all or nothing; the copies into new records; the lists of
// the card; every delete refused for another company's customer; and the tables the schema
// script creates, column for column as their description says.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "parties/model/PartyLists.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {
// Decodes a literal as UTF-8, so the Greek text sent to the database and the text compared with it
// go through the same conversion.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// One database, two companies and one customer of each serve the whole class. Qt Test runs the
// slots in the order they are declared, and many rows a slot inserts stay for the later ones. A
// check on a shared table therefore compares with a count taken beforehand, asks for at least so
// many rows, or looks up one key. Keep to that when adding a slot, since an absolute count on
// m_party would depend on what ran earlier.
class TestCareRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // The user who calls the procedures belongs to m_a. m_b is there to own a customer that this
    // user must not touch.
    CompanyFixture m_a, m_b;
    // Needed by the list store, which works from a session. The procedures take the user's id as a
    // parameter instead.
    Session m_sa;
    qint64 m_party = 0, m_partyB = 0, m_doctor = 0, m_salesman = 0;

    Database &db() { return m_tdb->db(); }
    // Reads the first value of the result. A null or invalid value turns into 0, so a zero count
    // and no value at all look alike here.
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    // The statement has to end in RETURNING with the key column, because the number handed back is
    // simply the first value the statement yields.
    qint64 insert(const QString &sql, const Binds &b) { return db().scalar(sql, b).toLongLong(); }
    QVariant cell(const QString &table, const QString &key, qint64 id, const QString &column)
    {
        // Column, table and key are names, which SQL cannot take as bound values, so they are put
        // into the text. Only the id is bound.
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(column, table, key), {{QStringLiteral("id"), id}});
    }
    // A measurement whose new lenses are +1.00/+2.00 on the right eye and -0.50/+1.75 on the left.
    qint64 measurement(qint64 party)
    {
        // In each pair the right and left values differ: cylinder -0.75 and -1.25, axis 90 and
        // 180, far distance 32 and 31.5, near distance 30 and 29.5. A procedure that swapped the
        // eyes, or took near for far, would give a number the tests reject. The contact lens
        // fields get values of their own, -2.25 and 8.6, which cannot be confused with the
        // spectacle ones.
        return insert(QStringLiteral("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, CustomerMeasurement_Doctor_ID,"
                                     " customeroptici_salesman_id, customeroptici_newSPH, customeroptici_newSPH_l, customeroptici_newADD,"
                                     " customeroptici_newADD_l, customeroptici_newCYL, customeroptici_newCYL_l, customeroptici_newAXIS,"
                                     " customeroptici_newAXIS_l, customeroptici_newPDFar_r, customeroptici_newPDFar_l, customeroptici_newPDNear_r,"
                                     " customeroptici_newPDNear_l, customeroptici_newFakoiSPH, customeroptici_newFakoiKamp_l, customerrc_date)"
                                     " VALUES (:p, :d, :s, 1.00, -0.50, 2.00, 1.75, -0.75, -1.25, 90, 180, 32, 31.5, 30, 29.5, -2.25, 8.6, :rc)"
                                     " RETURNING CustomerMeasurement_ID"),
                      {{QStringLiteral("p"), party}, {QStringLiteral("d"), m_doctor}, {QStringLiteral("s"), m_salesman},
                       {QStringLiteral("rc"), QDateTime(QDate(2024, 2, 1), QTime(12, 0))}});
    }
    // Reads one column of a prescription by its key. The value stays a QVariant so that callers
    // can tell NULL from 0.
    QVariant rx(qint64 id, const QString &column) { return cell(QStringLiteral("CustomersPrescriptions"), QStringLiteral("CustomerPrescription_id"), id, column); }

private slots:
    // The order matters: the companies come first because the session, the customers, the doctor
    // and the salesman all take their ids from them.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // The session holds ids as int and the shop as text, while the fixture gives qint64 keys,
        // hence the conversions.
        m_sa.Company_ID = int(m_a.company);
        m_sa.User_ID = int(m_a.user);
        m_sa.User_Shop_Id = QString::number(m_a.shop1);
        // Selects the optical edition. The card's tests use 1 for the general one.
        m_sa.Program_ID = 2;
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}, {QStringLiteral("Customer_Sex"), s("ΓΥΝΑΙΚΑ")}});
        // The only customer of company B, used as the owner of the rows whose delete has to be
        // refused.
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλη")}});
        // Copies and deletes of prescriptions need the prescription form's rights.
        grantFormRights(db(), m_a.user, QStringLiteral("Tprescription_edit_form"), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        // The name matters as well as the key: the prescription list must return it as
        // doctor_name.
        m_doctor = insert(QStringLiteral("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, :n) RETURNING doctor_id"),
                          {{QStringLiteral("c"), m_a.company}, {QStringLiteral("n"), s("Ιατρίδης")}});
        m_salesman = insert(QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, :n) RETURNING salesman_id"),
                            {{QStringLiteral("c"), m_a.company}, {QStringLiteral("n"), s("Πωλητής")}});
    }

    // The tables hold exactly the described columns, in order, with the described types.
    void schemaFollowsTheDescription_data()
    {
        // The number is an index into the array of tables in the test itself, so rows and array
        // must keep the same order. The sun and money rows must also stay last, because the test
        // treats every index from 5 up as hanging on a prescription.
        QTest::addColumn<int>("which");
        QTest::newRow("trials") << 0;
        QTest::newRow("21 points") << 1;
        QTest::newRow("measurements") << 2;
        QTest::newRow("pressures") << 3;
        QTest::newRow("prescriptions") << 4;
        QTest::newRow("prescription sun rows") << 5;
        QTest::newRow("prescription money rows") << 6;
    }

    void schemaFollowsTheDescription()
    {
        QFETCH(int, which);
        const care::CareTable *tables[] = {&care::trials(),   &care::pointTests(),       &care::measurements(),     &care::pressures(),
                                           &care::prescriptions(), &care::prescriptionsSun(), &care::prescriptionMoney()};
        const care::CareTable &t = *tables[which];
        // The condition 1 = 0 lets no row through, yet the result still describes its columns.
        // That gives the names in table order whether or not the table holds data. The record is
        // copied before the query is finished, so it stays usable while the following statements
        // run.
        QSqlQuery &q = db().exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(t.table));
        const QSqlRecord rec = q.record();
        q.finish();
        const QStringList described = t.columnNames();
        // Comparing the counts first also protects the loop: QCOMPARE leaves the function on a
        // mismatch, so described.at(i) is never asked for an index past its end.
        QCOMPARE(rec.count(), described.size());
        for (int i = 0; i < rec.count(); ++i)
            QCOMPARE(rec.fieldName(i).toLower(), described.at(i).toLower());
        // A typed value of each kind goes in and comes back.
        // The sun and money rows hang on a prescription, the others on the customer.
        qint64 owner = m_party;
        if (which >= 5)
            owner = insert(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date) VALUES (:p, :d)"
                                          " RETURNING CustomerPrescription_id"),
                           {{QStringLiteral("p"), m_party}, {QStringLiteral("d"), QDateTime(QDate(2001, 1, 1), QTime())}});
        // Only the column pointing to the owner is given. The insert succeeds only if each other
        // column of the table may be left out, which is also how the card's records can be filled
        // in piece by piece.
        const qint64 id = insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (:p) RETURNING %3").arg(t.table, t.pointer, t.key), {{QStringLiteral("p"), owner}});
        // Each column is written in a statement of its own, so a type that does not suit its kind
        // shows up at that one column.
        for (const care::CareColumn &c : t.columns) {
            QVariant v;
            switch (c.kind) {
            case care::Kind::Text:
            case care::Kind::Memo:
                v = s("κείμενο");
                break;
            case care::Kind::Date:
            case care::Kind::DateTime:
                v = QDateTime(QDate(2024, 1, 2), QTime(3, 4));
                break;
            case care::Kind::Decimal:
            case care::Kind::Signed:
            case care::Kind::Percent:
            case care::Kind::Axis:
            case care::Kind::Money:
            case care::Kind::Ratio:
                // Negative and with a fraction on purpose. A column of whole numbers would give
                // back -1 or -2, and one without a sign could not hold it. The value is also exact
                // in binary, so no rounding blurs the comparison.
                v = -1.25;
                break;
            default:
                // Kinds not named above take a plain whole number.
                v = 1;
            }
            db().exec(QStringLiteral("UPDATE %1 SET %2 = :v WHERE %3 = :id").arg(t.table, c.name, t.key), {{QStringLiteral("v"), v}, {QStringLiteral("id"), id}});
            const QVariant back = cell(t.table, t.key, id, c.name);
            // Fractions and text are compared after the round trip. Dates and the remaining kinds
            // are written and read without comparing the value.
            if (c.kind == care::Kind::Decimal || c.kind == care::Kind::Signed || c.kind == care::Kind::Percent || c.kind == care::Kind::Axis
                || c.kind == care::Kind::Money || c.kind == care::Kind::Ratio)
                QCOMPARE(back.toDouble(), -1.25);
            else if (c.kind == care::Kind::Text || c.kind == care::Kind::Memo)
                QCOMPARE(back.toString(), s("κείμενο"));
        }
        // Takes the test row away again, so that it does not appear in the customer's lists used
        // further down.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(t.table, t.key), {{QStringLiteral("id"), id}});
    }

    void measurementToPrescription_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("flags");
        // The strings are the middle part of the CustomerPrescription_..._active column names, not
        // display text. Kind 0 is the one that switches on two sections; each of the others
        // switches on exactly one.
        QTest::newRow("0 far and near") << 0 << QStringList{QStringLiteral("makran"), QStringLiteral("plhsion")};
        QTest::newRow("1 multifocal") << 1 << QStringList{QStringLiteral("polyestiaka")};
        QTest::newRow("2 far") << 2 << QStringList{QStringLiteral("makran")};
        QTest::newRow("3 near") << 3 << QStringList{QStringLiteral("plhsion")};
        QTest::newRow("4 intermediate") << 4 << QStringList{QStringLiteral("mesaia")};
        QTest::newRow("5 contact lenses") << 5 << QStringList{QStringLiteral("fakoi")};
        QTest::newRow("6 sun") << 6 << QStringList{QStringLiteral("sun")};
    }

    void measurementToPrescription()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, flags);
        const qint64 m = measurement(m_party);
        // The procedure reports success by returning 1 and hands the key of the new prescription
        // back through an output parameter, from which all the later checks read.
        const ProcResult r = proc::MeasurementToPrescription(db(), {.User_ID = m_a.user, .CustomerMeasurement_ID = m, .Type = kind});
        QCOMPARE(r.returnValue, 1);
        const qint64 id = r.output(QStringLiteral("@NewCustomerPrescription_id")).toLongLong();
        QVERIFY(id > 0);
        // All six flags are checked, not just the expected ones. For kind 1, polyestiaka must be 1
        // and the other five 0, so a section switched on by mistake fails too.
        for (const char *section : {"makran", "plhsion", "polyestiaka", "mesaia", "fakoi", "sun"})
            QCOMPARE(rx(id, QStringLiteral("CustomerPrescription_%1_active").arg(QLatin1String(section))).toInt(), flags.contains(QLatin1String(section)) ? 1 : 0);
        QCOMPARE(rx(id, QStringLiteral("CustomerPrescription_customer_id")).toLongLong(), m_party);
        QCOMPARE(rx(id, QStringLiteral("customerprescription_doctor_id")).toLongLong(), m_doctor);
        QCOMPARE(rx(id, QStringLiteral("customerprescription_Salesman_ID")).toLongLong(), m_salesman);
        QCOMPARE(rx(id, QStringLiteral("customerprescription_user_id")).toLongLong(), m_a.user);
        const QVariant date = rx(id, QStringLiteral("CustomerPrescription_date"));
        // The date may arrive as text or as a date value. The first 19 characters hold the date
        // and time without fractions or zone, as in 2024-02-01T12:00:00. If they do not parse as
        // ISO, the variant's own conversion is used. The expected day is today, which proves that
        // the measurement's 1 February 2024 was not carried over.
        QCOMPARE(QDateTime::fromString(date.toString().left(19), Qt::ISODate).isValid() ? QDateTime::fromString(date.toString().left(19), Qt::ISODate).date()
                                                                                         : date.toDateTime().date(),
                 QDate::currentDate());
        auto num = [&](const char *column) { return rx(id, QLatin1String(column)); };
        // Kind 0 sets both, kind 2 only far and kind 3 only near. The other kinds set neither, so
        // the checks below then require both spheres to be empty.
        const bool far = flags.contains(QLatin1String("makran")), near = flags.contains(QLatin1String("plhsion"));
        // Tested in both directions: the sphere must be filled when the section belongs to the
        // kind and NULL when it does not. Converting to a number first would hide the difference
        // between NULL and 0.
        QCOMPARE(num("customerperscription_sphere_makran_r").isNull(), !far);
        QCOMPARE(num("customerperscription_sphere_plhsion_r").isNull(), !near);
        if (far) {
            // The far values are taken over unchanged: right sphere 1.00 and left far distance
            // 31.5.
            QCOMPARE(num("customerperscription_sphere_makran_r").toDouble(), 1.0);
            QCOMPARE(num("customerperscription_pd_makran_l").toDouble(), 31.5);
        }
        if (near) {
            // Each eye's sphere plus that eye's addition.
            QCOMPARE(num("customerperscription_sphere_plhsion_r").toDouble(), 3.0);
            QCOMPARE(num("customerperscription_sphere_plhsion_l").toDouble(), 1.25);
            QCOMPARE(num("customerperscription_pd_plhsion_r").toDouble(), 30.0);
            QCOMPARE(num("customerperscription_axis_plhsion_l").toDouble(), 180.0);
        }
        // A multifocal lens keeps the addition in a column of its own instead of adding it to the
        // sphere. It needs both distances: the r1 column takes the near one, 30, while the l
        // column takes the far one, 31.5.
        if (kind == 1) {
            QCOMPARE(num("customerprescription_polyestiaka_AD_l").toDouble(), 1.75);
            QCOMPARE(num("customerprescription_Pd_polyestiaka_r1").toDouble(), 30.0);
            QCOMPARE(num("customerprescription_Pd_polyestiaka_l").toDouble(), 31.5);
        }
        // The intermediate section is filled for kind 4 alone, so its cylinder doubles as a check
        // that the other kinds leave it empty.
        if (kind == 4)
            QCOMPARE(num("customerperscription_cylinder_mesaia_l").toDouble(), -1.25);
        else
            QVERIFY(num("customerperscription_cylinder_mesaia_l").isNull());
        // Contact lenses use the measurement's own contact lens fields: -2.25, not the spectacle
        // sphere of 1.00. The right addition stays empty although the measurement has 2.00 there.
        if (kind == 5) {
            QCOMPARE(num("customerperscription_sphere_fakoi_r").toDouble(), -2.25);
            QCOMPARE(num("customerperscription_fakoi_kabylothta_l").toDouble(), 8.6);
            QVERIFY(num("customerprescription_Add_fakoi_r").isNull());
        }
        // The sun values live in a table of their own. A row there must exist for kind 6, and for
        // no other kind, or a plain prescription would look as if it had sun lenses.
        const qint64 sunRows = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id"),
                                     {{QStringLiteral("id"), id}});
        QCOMPARE(sunRows, kind == 6 ? 1 : 0);
        if (kind == 6) {
            auto sun = [&](const char *column) {
                return db().scalar(QStringLiteral("SELECT %1 FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id")
                                       .arg(QLatin1String(column)),
                                   {{QStringLiteral("id"), id}})
                    .toDouble();
            };
            // Sun lenses take the far sphere and the far distance, 1.00 and 32, and carry the
            // addition separately as 1.75 without summing it. The far columns of the prescription
            // itself must stay empty.
            QCOMPARE(sun("CustomerPrescriptionSun_sphere_sun_r"), 1.0);
            QCOMPARE(sun("CustomerPrescriptionSun_cylinder_sun_l"), -1.25);
            QCOMPARE(sun("CustomerPrescriptionSun_pd_sun_r"), 32.0);
            QCOMPARE(sun("CustomerPrescriptionSun_Add_l"), 1.75);
            QVERIFY(num("customerperscription_sphere_makran_r").isNull());
        }
    }

    // An empty new ADD leaves that eye's near sphere empty (a sum with nothing is nothing),
    // for the far-and-near and the near kinds.
    void emptyAddGivesNoNearSphere_data()
    {
        // Only these two kinds fill the near section, so only they depend on the addition.
        QTest::addColumn<int>("kind");
        QTest::newRow("0 far and near") << 0;
        QTest::newRow("3 near") << 3;
    }

    void emptyAddGivesNoNearSphere()
    {
        QFETCH(int, kind);
        const qint64 m = measurement(m_party);
        // Clears the right eye's addition alone. The left eye keeps 1.75 and serves as the
        // control.
        db().exec(QStringLiteral("UPDATE CustomersMeasurements SET customeroptici_newADD = NULL WHERE CustomerMeasurement_ID = :id"), {{QStringLiteral("id"), m}});
        const ProcResult r = proc::MeasurementToPrescription(db(), {.User_ID = m_a.user, .CustomerMeasurement_ID = m, .Type = kind});
        const qint64 id = r.output(QStringLiteral("@NewCustomerPrescription_id")).toLongLong();
        // In SQL 1.00 + NULL is NULL, and that must not be turned into 1.00, which would read as a
        // real near sphere. The left eye still gives -0.50 + 1.75 = 1.25, and the right cylinder,
        // which no addition touches, stays -0.75.
        QVERIFY(rx(id, QStringLiteral("customerperscription_sphere_plhsion_r")).isNull());
        QCOMPARE(rx(id, QStringLiteral("customerperscription_sphere_plhsion_l")).toDouble(), 1.25);
        QCOMPARE(rx(id, QStringLiteral("customerperscription_cylinder_plhsion_r")).toDouble(), -0.75);
    }

    // The sun row cannot be written: the prescription is not written either.
    void sunPrescriptionIsAllOrNothing()
    {
        const qint64 m = measurement(m_party);
        // Earlier slots have left prescriptions behind, so the check is that this number does not
        // change, not that it is zero.
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
        // With the table under another name, the procedure's write of the sun row has to fail,
        // while the prescriptions table itself can still be written.
        db().exec(QStringLiteral("ALTER TABLE CustomersPrescriptionsSun RENAME TO CustomersPrescriptionsSunAway"));
        bool threw = false;
        // The outcome is only noted here and checked after the table has its name back. A QVERIFY
        // placed before the second rename would leave the function on failure and take the sun
        // table away from all later slots.
        try {
            proc::MeasurementToPrescription(db(), {.User_ID = m_a.user, .CustomerMeasurement_ID = m, .Type = 6});
        } catch (const DbError &) {
            threw = true;
        }
        db().exec(QStringLiteral("ALTER TABLE CustomersPrescriptionsSunAway RENAME TO CustomersPrescriptionsSun"));
        QVERIFY(threw);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
    }

    // The copies are new records of the same customer, filled from the selected one.
    void copiesFromOld()
    {
        const qint64 m = measurement(m_party);
        // Kind 6 is chosen because its values are spread over two tables. A copy that took only
        // the main row would pass with any other kind.
        const ProcResult r = proc::MeasurementToPrescription(db(), {.User_ID = m_a.user, .CustomerMeasurement_ID = m, .Type = 6});
        const qint64 old = r.output(QStringLiteral("@NewCustomerPrescription_id")).toLongLong();
        // Gives the source a diagnosis that no conversion from a measurement sets, so finding it
        // in the copy shows that the copy was made from this very prescription.
        db().exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_Diagnwsh = :d, customerprescription_date = :t WHERE CustomerPrescription_id = :id"),
                  {{QStringLiteral("d"), s("Μυωπία")}, {QStringLiteral("t"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}, {QStringLiteral("id"), old}});
        const ProcResult c = proc::CustomerPrescriptionFromOld(db(), {.User_id = m_a.user, .Prescription_id = old});
        QCOMPARE(c.returnValue, 1);
        const qint64 copy = c.output(QStringLiteral("@NewPrescription_id")).toLongLong();
        // Keys grow, so a larger one means a new record and not the selected one handed back.
        QVERIFY(copy > old);
        QCOMPARE(rx(copy, QStringLiteral("customerprescription_Diagnwsh")).toString(), s("Μυωπία"));
        QCOMPARE(rx(copy, QStringLiteral("CustomerPrescription_customer_id")).toLongLong(), m_party);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id"),
                       {{QStringLiteral("id"), copy}}),
                 1);
        // The list returns the copy first; the one prescription by its id.
        const ProcResult list = proc::SelectPrescription(db(), {.User_ID = m_a.user, .Customer_ID = m_party, .Prescription_ID = 0, .Type = 1});
        // The source and its copy make at least two. Slots that ran before may have added more.
        QVERIFY(list.resultSet(0).rowCount() >= 2);
        QCOMPARE(list.resultSet(0).value(0, QStringLiteral("doctor_name")).toString(), s("Ιατρίδης"));
        const ProcResult one = proc::SelectPrescription(db(), {.User_ID = m_a.user, .Customer_ID = 0, .Prescription_ID = copy, .Type = 2});
        QCOMPARE(one.resultSet(0).rowCount(), 1);
        QCOMPARE(one.resultSet(0).value(0, QStringLiteral("CustomerPrescription_id")).toLongLong(), copy);

        // The same contract for measurements: a new key, the same customer and the same values,
        // here the left addition of 1.75.
        const ProcResult mc = proc::CustomerMeasurementFromOld(db(), {.User_id = m_a.user, .Measurement_id = m});
        const qint64 mcopy = mc.output(QStringLiteral("@NewMeasurement_id")).toLongLong();
        QVERIFY(mcopy > m);
        QCOMPARE(cell(QStringLiteral("CustomersMeasurements"), QStringLiteral("CustomerMeasurement_ID"), mcopy, QStringLiteral("customeroptici_newADD_l")).toDouble(), 1.75);
        QCOMPARE(cell(QStringLiteral("CustomersMeasurements"), QStringLiteral("CustomerMeasurement_ID"), mcopy, QStringLiteral("CustomerMeasurement_Customer_ID")).toLongLong(),
                 m_party);
        const ProcResult ml = proc::SelectMeasurement(db(), {.User_ID = m_a.user, .Customer_ID = m_party, .Measurement_ID = 0, .Type = 1});
        // The copy has to stand first in the list, ahead of the measurement it came from.
        QCOMPARE(ml.resultSet(0).value(0, QStringLiteral("CustomerMeasurement_ID")).toLongLong(), mcopy);
        const ProcResult m1 = proc::SelectMeasurement(db(), {.User_ID = m_a.user, .Customer_ID = 0, .Measurement_ID = m, .Type = 2});
        QCOMPARE(m1.resultSet(0).rowCount(), 1);
    }

    // The audiogram of one test in one read, both ears; the hearing aid's title in the list.
    void hearingPoints()
    {
        const qint64 product = insert(QStringLiteral("INSERT INTO Products (product_company_id, product_title) VALUES (:c, :t) RETURNING product_id"),
                                      {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), s("Ακουστικό Χ")}});
        const qint64 h = insert(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id, CustomerHearing_Product_id, CustomerHearing_date)"
                                               " VALUES (:p, :pr, :d) RETURNING CustomerHearing_ID"),
                                {{QStringLiteral("p"), m_party}, {QStringLiteral("pr"), product}, {QStringLiteral("d"), QDateTime::currentDateTime()}});
        // The points go in out of order, with ear 2 first. The first row read back must
        // nevertheless be the one with X = 1, so the order comes from the procedure and not from
        // the inserts.
        for (auto [ear, x, y] : {std::tuple{2, 3, 45}, std::tuple{1, 1, 20}, std::tuple{1, 10, 50}})
            db().exec(QStringLiteral("INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL, CustomerHearingGrid_X,"
                                     " CustomerHearingGrid_Y) VALUES (:h, :e, :x, :y)"),
                      {{QStringLiteral("h"), h}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
        const ProcResult pts = proc::SelectHearingPoints(db(), {.User_ID = m_a.user, .Hearing_ID = h});
        QCOMPARE(pts.resultSet(0).rowCount(), 3);
        QCOMPARE(pts.resultSet(0).value(0, QStringLiteral("CustomerHearingGrid_X")).toInt(), 1);
        const ProcResult list = proc::SelectHearing(db(), {.User_ID = m_a.user, .Customer_ID = m_party, .Hearing_ID = 0, .Type = 1});
        QCOMPARE(list.resultSet(0).value(0, QStringLiteral("product_title")).toString(), s("Ακουστικό Χ"));
        // Runs last because it removes what the checks above read. The points hang on the test by
        // its key and must disappear with it, otherwise they would stay with no test to belong to.
        QCOMPARE(proc::DeleteHearing(db(), {.User_ID = m_a.user, .Hearing_ID = h}).returnValue, 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"), {{QStringLiteral("h"), h}}), 0);
    }

    // The trials, 21-point and pressure lists write through the card's list store.
    void careListsStore_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // The list travels by its name, and the test looks the description up again from it. Each
        // row picks a different sort of value: a decimal, a choice stored as a number, and text.
        QTest::newRow("trials") << care::trialsList().name << QStringLiteral("customertest_cylinder_fist_r") << QVariant(-0.75);
        QTest::newRow("21 points") << care::pointTestsList().name << QStringLiteral("CustomerPointTest_13B_Lkp") << QVariant(2);
        QTest::newRow("pressures") << care::pressuresList().name << QStringLiteral("CustomerPressure_Treatment") << QVariant(s("σταγόνες"));
        QTest::newRow("measurements") << care::measurementsList().name << QStringLiteral("lyxnia_tonos_left") << QVariant(s("14"));
    }

    void careListsStore()
    {
        QFETCH(QString, list);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const PartyListDesc &d = *partyLists::named(list);
        PartyChildList l(db(), m_sa, d);
        // Loading ties the list to the customer, so it comes before the row is added. The count
        // taken next includes measurements left by earlier slots.
        l.load(m_party);
        const int before = l.rowCount();
        const int row = l.addRow();
        // The date lies after the fixed dates used in this class, so that the new row is expected
        // at the top once the list is sorted again.
        l.setValue(row, d.dateField, QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        l.setValue(row, field, value);
        // Nothing counts as stored until post accepts it. On refusal the reason the list gives is
        // printed with the failure.
        QVERIFY2(l.post(), qPrintable(l.lastRefusal()));
        QCOMPARE(l.rowCount(), before + 1);
        // Newest first.
        QCOMPARE(l.value(0, field).toString(), value.toString());
        // The key is taken while the row is still there; after the removal, index 0 stands for
        // another row or none. The database is asked straight afterwards without another post, so
        // remove must delete at once.
        const qint64 id = l.rowId(0);
        QVERIFY(l.remove(0));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(d.table, d.key), {{QStringLiteral("id"), id}}), 0);
    }

    // Every delete of a care record is refused for a row of another company's customer,
    // and nothing is deleted.
    void deletesRefusedForAnotherCompany_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pointer");
        // The procedures are called by name, which makes the exact parameter names part of the
        // test. They are not uniform: some end in ID and others in id.
        QTest::newRow("prescription") << "DeletePrescription" << "@Prescription_ID" << "CustomersPrescriptions" << "CustomerPrescription_id" << "CustomerPrescription_customer_id";
        QTest::newRow("hearing") << "DeleteHearing" << "@Hearing_ID" << "CustomersHearings" << "CustomerHearing_ID" << "CustomerHearing_Customer_id";
        QTest::newRow("history") << "DeleteHistory" << "@History_id" << "customershistory" << "history_id" << "history_customer_id";
        QTest::newRow("trial") << "DeleteCustomerTest" << "@Test_id" << "customersTests" << "customertest_id" << "Customertest_Customer_ID";
        QTest::newRow("21 points") << "DeletePointTest" << "@PointTest_id" << "CustomersPointsTests" << "CustomerPointTest_id" << "CustomerPointTest_customer_id";
        QTest::newRow("measurement") << "DeleteMeasurement" << "@Measurement_id" << "CustomersMeasurements" << "CustomerMeasurement_ID" << "CustomerMeasurement_Customer_ID";
        QTest::newRow("pressure") << "DeletePressure" << "@Pressure_id" << "CustomersPressures" << "CustomerPressure_ID" << "CustomerPressure_Customer_ID";
    }

    void deletesRefusedForAnotherCompany()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, param);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, pointer);
        // The two rows differ only in their owner, so ownership alone can explain a different
        // answer from the same procedure.
        const QString ins = QStringLiteral("INSERT INTO %1 (%2) VALUES (:p) RETURNING %3").arg(table, pointer, key);
        const qint64 foreign = insert(ins, {{QStringLiteral("p"), m_partyB}});
        const qint64 own = insert(ins, {{QStringLiteral("p"), m_party}});
        bool refused = false;
        try {
            // A refusal may come as a return value other than 1 or as a DbError. Both are
            // accepted, because what counts is that the row survives, which is checked next.
            refused = db().call(procedure, {{QStringLiteral("@User_id"), m_a.user}, {param, foreign}}).returnValue != 1;
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        const QString exists = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(table, key);
        QCOMPARE(count(exists, {{QStringLiteral("id"), foreign}}), 1);
        // The same call on the user's own customer must work. Without this half, a misspelt
        // parameter or a lacking right would also look like a correct refusal.
        QCOMPARE(db().call(procedure, {{QStringLiteral("@User_id"), m_a.user}, {param, own}}).returnValue, 1);
        QCOMPARE(count(exists, {{QStringLiteral("id"), own}}), 0);
    }

    // Qt Test calls this once after the last slot, even when some of them failed, so the database
    // is let go in either case.
    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestCareRecords)
#include "tdb_care_records.moc"
