// The prescription's one store on both engines: every column typed, stored and read back;
// a failure at the money row leaves nothing of that store and the edits in the record; a
// store without a date is refused and keeps them; a second connection storing over a newer
// change gets the message and writes nothing; another company's user can neither read,
// copy, store nor delete a prescription by its id; the schema refuses a prescription with
// no customer; and an upgrade from the first prescription tables keeps every value and
// sets aside a row without a customer.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "optics/model/PrescriptionRecord.h"
#include "optics/procedures/PrescriptionStore.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
namespace care = kovira::parties::care;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// Gives the day of a date column whichever way the engine hands it over. A text value is cut to
// its first 19 characters, so "2024-05-06T00:00:00.000" is parsed as "2024-05-06T00:00:00"; other
// types go through QVariant's own conversion. The time of day is dropped, so callers compare days.
QDate dateOf(const QVariant &v)
{
    const QDateTime dt = v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString().left(19), Qt::ISODate) : v.toDateTime();
    return dt.date();
}
} // namespace

// Runs every test but the upgrade against one database, made in initTestCase and kept until
// cleanupTestCase. Rows stored by one test are still there for the next, so tests compare counts
// with a number taken at their start, or look rows up by id. Some tests go through
// PrescriptionRecord, as the form does, and others call the procedures directly, to show that a
// rule holds without the record's own checks.
class TestPrescriptionStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A owns the prescriptions under test; company B supplies the user who must not reach
    // them.
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;
    // m_party and m_salesman belong to company A and m_partyB to company B. All three are set in
    // initTestCase, and the tests leave them as they are.
    qint64 m_party = 0, m_partyB = 0, m_salesman = 0;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 prescriptions() { return count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")); }
    qint64 moneyRows() { return count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsEconomics")); }

    // A value of the column's kind; the ids the company check reads are the company's own.
    QVariant typed(const care::CareColumn &c, int i)
    {
        // Lower-cased because the column names come in mixed case and endsWith is case-sensitive
        // by default.
        const QString n = c.name.toLower();
        // The names are tested before the kind: an id column would otherwise fall to the default
        // branch and get i + 1, which need not be the id of an existing row.
        if (n.endsWith(QLatin1String("salesman_id")))
            return m_salesman;
        if (n.endsWith(QLatin1String("shop_id")))
            return m_a.shop1;
        // Product ids stay null, since this test adds no product to point at. The comparison on
        // reading back takes null or empty text for them.
        if (n.endsWith(QLatin1String("product_id")))
            return QVariant();
        // The value depends on the column and i alone. The round trip relies on this: it does not
        // keep what it typed but calls typed() again with the same numbering to get the expected
        // value.
        switch (c.kind) {
        case care::Kind::Text:
            return s("κείμενο %1").arg(i);
        case care::Kind::Memo:
            return s("σημείωση\nγραμμή %1").arg(i);
        case care::Kind::Date:
        case care::Kind::DateTime:
            // Midnight of a fixed day. This also fills the prescription's own date, which is where
            // the 06/05/2024 of the expected header comes from.
            return QDateTime(QDate(2024, 5, 6), QTime(0, 0));
        case care::Kind::Decimal:
        case care::Kind::Signed:
            // Runs from -10.00 to 9.75 in quarter steps and repeats every 80 columns: i = 1 gives
            // -9.75, i = 50 gives 2.5, i = 79 gives 9.75. Quarters are exact in binary, so storing
            // them adds no rounding of its own.
            return (i % 80 - 40) * 0.25;
        case care::Kind::Axis:
            // Stays within 0 to 180 degrees: i = 180 gives 180, i = 181 starts again at 0.
            return double(i % 181);
        case care::Kind::Flag:
            return 1;
        default:
            // The remaining kinds get a whole number that differs from column to column. As i
            // starts at 1 the smallest is 2, so it cannot be mistaken for a zero or a flag.
            return i + 1;
        }
    }
    // Gives the user the three rights of the prescription form. Both companies' users get them, so
    // a refusal of company B's user cannot be put down to a missing right.
    void grant(qint64 user) { grantFormRights(db(), user, parties::prescriptionFormName(), {s("New"), s("Store"), s("Delete")}); }

    // Stores a small prescription for company A's customer and returns its id. The tests lean on
    // its contents: the diagnosis text shows later whether the row was overwritten, the sphere of
    // -1.25 must survive a copy, and the amount of 100 makes sure a money row exists. No date is
    // set here, yet the store succeeds, because startNew has already supplied one.
    qint64 stored(const QString &diagnosis)
    {
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(m_party);
        r.setValue(QStringLiteral("customerperscription_info"), diagnosis);
        r.setValue(QStringLiteral("customerperscription_sphere_makran_r"), -1.25);
        r.typeMoney(QStringLiteral("makran"), QStringLiteral("makran_fakoi_r"), Money(100));
        // A failed store is logged with its message and does not stop the test here; the caller's
        // own checks on the id or the row have to catch it.
        if (!r.store())
            qWarning() << r.message();
        return r.id();
    }

private slots:
    // Qt Test runs this once before the tests. The order matters: the sessions and customers need
    // the companies' ids, and the salesman needs company A's.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // The pairs hold pointers, so the assignments below reach the members themselves and not
        // copies of them.
        for (auto [session, co] : {std::pair{&m_sa, &m_a}, std::pair{&m_sb, &m_b}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
        }
        // The header test expects these two names, last name first, after the date.
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}, {QStringLiteral("Customer_Firstname"), s("Ελένη")}});
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλη")}});
        // RETURNING hands back the new key from the insert itself, so the same statement serves
        // both engines.
        m_salesman = db().scalar(QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, :n) RETURNING salesman_id"),
                                 {{QStringLiteral("c"), m_a.company}, {QStringLiteral("n"), s("Πωλητής")}})
                         .toLongLong();
        grant(m_a.user);
        grant(m_b.user);
    }

    // Every column of the three rows typed, stored, reopened and compared.
    void everyColumnRoundTrips()
    {
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(m_party);
        // Numbers the typed values across both tables. The reading half starts again from 0 and
        // must skip and count in exactly the same places, or every later expected value shifts.
        int i = 0;
        // Values first, then the products a retyped sphere would clear.
        for (int pass = 0; pass < 2; ++pass)
            for (const care::CareColumn &c : care::prescriptions().columns) {
                // Products are told apart by name. The same test is repeated in the reading loop;
                // a change made in one place alone puts the two numberings out of step.
                const bool product = c.name.contains(QLatin1String("product"), Qt::CaseInsensitive) || c.name.contains(QLatin1String("skeletos"), Qt::CaseInsensitive)
                                     || c.name.contains(QLatin1String("solution"), Qt::CaseInsensitive);
                // Pass 0 skips the products and pass 1 everything else: for a product in pass 0
                // both sides are true, so it is passed over. The "_active" columns are not typed
                // at all and use up no number, since the store is expected to set them from the
                // sections.
                if ((pass == 0) == product || c.name.endsWith(QLatin1String("_active")))
                    continue;
                r.setValue(c.name, typed(c, ++i));
            }
        // The sunglasses row is loaded before its values are set. Numbering goes on from the
        // prescription's last number, so reading back has to take the two tables in the same
        // order.
        r.loadSun();
        for (int pass = 0; pass < 2; ++pass)
            for (const care::CareColumn &c : care::prescriptionsSun().columns) {
                const bool product = c.name.contains(QLatin1String("product"), Qt::CaseInsensitive) || c.name.contains(QLatin1String("skeletos"), Qt::CaseInsensitive);
                if ((pass == 0) == product)
                    continue;
                r.setSunValue(c.name, typed(c, ++i));
            }
        // Each section gets three amounts that add up to 120.50 + 110 + 79.99 = 310.49, a separate
        // amount of 50 that does not enter that sum, and a discount of 15 percent. The totals are
        // left for the record to work out.
        for (const QString &section : care::moneySections()) {
            const QStringList a = care::moneyAmounts(section);
            r.typeMoney(section, a[0], Money::fromString(QStringLiteral("120.50")));
            r.typeMoney(section, a[1], Money(110));
            r.typeMoney(section, a[2], Money::fromString(QStringLiteral("79.99")));
            r.typeMoney(section, a[6], Money(50));
            r.typePercentage(section, Money(15));
            r.setMoneyText(section + QStringLiteral("_info"), s("προκαταβολή %1").arg(section));
        }
        // Checked on both sides of the store, so that the flag is shown to be set by typing and
        // cleared by a successful store.
        QVERIFY(r.isDirty());
        QVERIFY2(r.store(), qPrintable(r.message()));
        QVERIFY(!r.isDirty());

        // A second record on the same prescription, so that the values compared come from the
        // database and not from what r still holds in memory.
        optics::PrescriptionRecord back(db(), m_sa);
        QVERIFY(back.open(r.id()));
        back.loadSun();
        // Restarts the numbering so that typed() yields the same values as in the first half.
        i = 0;
        // Compares by kind, because the engines may return a column in another type than the one
        // typed: a date as text, for instance.
        auto same = [](const care::CareColumn &c, const QVariant &got, const QVariant &want) {
            // A value typed as null may come back as null or as empty text; both count as nothing
            // stored.
            if (!want.isValid() || want.isNull())
                return got.isNull() || got.toString().isEmpty();
            switch (c.kind) {
            case care::Kind::Text:
            case care::Kind::Memo:
                return got.toString() == want.toString();
            case care::Kind::Date:
            case care::Kind::DateTime:
                // Days are compared, not moments, so the text forms of the two engines do not
                // matter.
                return dateOf(got) == dateOf(want);
            case care::Kind::Money:
            case care::Kind::Ratio:
                // Compared as Money, so that 5 and 5.00 are the same amount.
                return Money::fromVariant(got) == Money::fromVariant(want);
            default:
                // Numbers and flags are compared as doubles, with a tolerance far below the
                // quarter steps used for the values.
                return qAbs(got.toDouble() - want.toDouble()) < 1e-9;
            }
        };
        for (int pass = 0; pass < 2; ++pass)
            for (const care::CareColumn &c : care::prescriptions().columns) {
                const bool product = c.name.contains(QLatin1String("product"), Qt::CaseInsensitive) || c.name.contains(QLatin1String("skeletos"), Qt::CaseInsensitive)
                                     || c.name.contains(QLatin1String("solution"), Qt::CaseInsensitive);
                if ((pass == 0) == product)
                    continue;
                // Taken out before the counter moves, just as the typing loop left these columns
                // out before counting.
                if (c.name.endsWith(QLatin1String("_active"))) {
                    QCOMPARE(back.value(c.name).toInt(), 1); // every section holds values
                    continue;
                }
                // The number is taken before the diagnosis columns are passed over. They were
                // typed and counted in the first half, so leaving them out earlier would shift
                // every value after them.
                const QVariant want = typed(c, ++i);
                // The diagnosis texts are the store's own, composed from the sections.
                if (c.name.startsWith(QLatin1String("customerprescription_Diagnwsh"), Qt::CaseInsensitive))
                    continue;
                QVERIFY2(same(c, back.value(c.name), want), qPrintable(c.name + u' ' + back.value(c.name).toString() + QStringLiteral(" ≠ ") + want.toString()));
            }
        for (int pass = 0; pass < 2; ++pass)
            for (const care::CareColumn &c : care::prescriptionsSun().columns) {
                const bool product = c.name.contains(QLatin1String("product"), Qt::CaseInsensitive) || c.name.contains(QLatin1String("skeletos"), Qt::CaseInsensitive);
                if ((pass == 0) == product)
                    continue;
                const QVariant want = typed(c, ++i);
                QVERIFY2(same(c, back.sunValue(c.name), want), qPrintable(c.name));
            }
        for (const QString &section : care::moneySections()) {
            // Compared with what r holds after its store and not with typed constants, so the
            // amounts of the list that were not typed are covered as well.
            for (const QString &c : care::moneyAmounts(section))
                QVERIFY2(Money::fromVariant(back.moneyValue(c)) == Money::fromVariant(r.moneyValue(c)), qPrintable(c));
            QCOMPARE(back.moneyValue(section + QStringLiteral("_info")).toString(), s("προκαταβολή %1").arg(section));
        }
        // 120.50 + 110 + 79.99 = 310.49; the 50 is not part of it.
        QCOMPARE(Money::fromVariant(back.moneyValue(QStringLiteral("makran_value"))).toString(2), QStringLiteral("310.49"));
        // 15 percent of 310.49 is 46.5735. Four decimals are read, which shows that the discount
        // is kept unrounded; two would give 46.57.
        QCOMPARE(Money::fromVariant(back.moneyValue(QStringLiteral("makran_discount_value"))).toString(4), QStringLiteral("46.5735"));
        // Built from the stored date, day first, and the customer's last and first name.
        QCOMPARE(back.header(), s("[06/05/2024] - Οφθαλμού Ελένη"));
    }

    // A failure at the money row: nothing of the store is kept, the record keeps its edits
    // and stores once the fault is gone.
    void failureAtTheMoneyRowWritesNothing()
    {
        // Counted first because earlier tests leave their rows in the shared database.
        const qint64 before = prescriptions(), money = moneyRows();
        const bool lite = db().engine() == Engine::SQLite;
        // ABORT in SQLite undoes the failing statement and leaves the transaction open. Rows
        // written earlier in the same store therefore disappear only if the store itself rolls
        // back, which is what the counts below check. PostgreSQL needs a trigger function to raise
        // the same fault.
        if (lite)
            db().execScript(QStringLiteral("CREATE TRIGGER Fault_Money BEFORE INSERT ON CustomersPrescriptionsEconomics BEGIN SELECT RAISE(ABORT, 'injected'); END;"));
        else
            db().execScript(QStringLiteral("CREATE FUNCTION fault_money() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$;\n"
                                           "CREATE TRIGGER Fault_Money BEFORE INSERT ON CustomersPrescriptionsEconomics FOR EACH ROW EXECUTE FUNCTION fault_money();"));
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(m_party);
        r.setValue(QStringLiteral("customerperscription_sphere_makran_r"), 2.5);
        r.loadSun();
        r.setSunValue(QStringLiteral("CustomerPrescriptionSun_sphere_sun_r"), -0.5);
        // Typing an amount makes the store write a money row, without which the trigger would not
        // fire. It is the only amount of its section, so the section's value must come to 90 as
        // well.
        r.typeMoney(QStringLiteral("sun"), QStringLiteral("sun_skeletos"), Money(90));
        QVERIFY(!r.store());
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(prescriptions(), before);
        QCOMPARE(moneyRows(), money);
        // Looks for sunglasses rows whose prescription does not exist. Such a leftover would not
        // show in the two counts above.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsSun s WHERE NOT EXISTS (SELECT 1 FROM CustomersPrescriptions p"
                                      " WHERE p.CustomerPrescription_id = s.CustomerPrescriptionSun_CustomerPrescription_id)")),
                 0);
        // The record must still count as new after the failure, so that the next store adds a
        // prescription; the count of before + 1 below depends on it.
        QVERIFY(r.isNew());
        QVERIFY(r.isDirty());
        QCOMPARE(r.value(QStringLiteral("customerperscription_sphere_makran_r")).toDouble(), 2.5);
        QCOMPARE(Money::fromVariant(r.moneyValue(QStringLiteral("sun_value"))), Money(90));
        // Removed before the retry, and because later tests store money rows in the same database.
        // PostgreSQL wants the table named when a trigger is dropped, and the trigger has to go
        // before the function it uses.
        db().execScript(lite ? QStringLiteral("DROP TRIGGER Fault_Money;")
                             : QStringLiteral("DROP TRIGGER Fault_Money ON CustomersPrescriptionsEconomics; DROP FUNCTION fault_money();"));
        // The same record is stored again with nothing retyped, so whatever reaches the tables now
        // are the edits kept through the failure.
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(prescriptions(), before + 1);
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT sun_value FROM CustomersPrescriptionsEconomics WHERE CustomerPrescription_id = :id"),
                                                {{QStringLiteral("id"), r.id()}})),
                 Money(90));
        // Nobody set this flag in the test: the store derived it from the section holding values,
        // and the record shows it without being reopened.
        QCOMPARE(r.value(QStringLiteral("customerprescription_sun_active")).toInt(), 1);
    }

    void noDateIsRefusedAndKept()
    {
        const qint64 before = prescriptions();
        optics::PrescriptionRecord r(db(), m_sa);
        r.startNew(m_party);
        // Cleared on purpose, because startNew fills in a date; leaving it alone would let the
        // store succeed.
        r.setValue(QStringLiteral("customerprescription_date"), QVariant());
        r.setValue(QStringLiteral("customerperscription_info"), s("χωρίς ημερομηνία"));
        QVERIFY(!r.store());
        QCOMPARE(r.message(), s("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής"));
        QVERIFY(r.isDirty());
        QCOMPARE(r.value(QStringLiteral("customerperscription_info")).toString(), s("χωρίς ημερομηνία"));
        // The procedure refuses it too, whoever calls it.
        const ProcResult p = proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = m_party, .Prescription_ID = 0, .RowVersion = 0,
                                                              .Prescription = QVariantMap{{QStringLiteral("customerperscription_info"), s("x")}}, .Sun = {}, .Money = {}});
        // Here the date is missing from the map altogether, where the record had it as null. The
        // procedure answers with a code and does not throw.
        QCOMPARE(p.returnValue, int(parties::PrescriptionNoDate));
        QCOMPARE(prescriptions(), before);
    }

    // Two workstations open the same prescription; the second store finds the first one's
    // change and writes nothing.
    void secondStoreOverANewerChangeIsRefused()
    {
        const qint64 id = stored(s("αρχική"));
        QVERIFY(id > 0);
        // A connection of its own stands for the second workstation. It is declared before the
        // records, so it outlives the one that refers to it.
        std::unique_ptr<Database> other = m_tdb->connect();
        optics::PrescriptionRecord first(db(), m_sa), second(*other, m_sa);
        // Both records are opened before either one stores, so both hold the same state of the
        // row. Were the second opened after the first store, it would read the new state and its
        // store would rightly succeed.
        QVERIFY(first.open(id));
        QVERIFY(second.open(id));
        first.setValue(QStringLiteral("customerperscription_info"), s("πρώτη"));
        QVERIFY(first.store());
        second.setValue(QStringLiteral("customerperscription_info"), s("δεύτερη"));
        // An edit in the money row too, to show that the refusal covers the whole store and not
        // the prescription row alone.
        second.typeMoney(QStringLiteral("makran"), QStringLiteral("makran_skeletos"), Money(70));
        QVERIFY(!second.store());
        QCOMPARE(second.message(), parties::prescriptionMessage(parties::PrescriptionChanged));
        // The refused record keeps its edits.
        QVERIFY(second.isDirty());
        QCOMPARE(db().scalar(QStringLiteral("SELECT customerperscription_info FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                             {{QStringLiteral("id"), id}})
                     .toString(),
                 s("πρώτη"));
        // stored() filled another amount of this section, so this column was empty before and a
        // zero here means that the 70 was not written.
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT makran_skeletos FROM CustomersPrescriptionsEconomics WHERE CustomerPrescription_id = :id"),
                                                {{QStringLiteral("id"), id}})),
                 Money());
        // Reopened, it stores.
        QVERIFY(second.open(id));
        second.setValue(QStringLiteral("customerperscription_info"), s("δεύτερη"));
        QVERIFY(second.store());
    }

    // Company B's user, with every right of the form, reaches none of company A's
    // prescriptions by their id.
    void anotherCompanyReachesNothing_data()
    {
        // One data row per way in, so a hole in one action is reported under its own name.
        QTest::addColumn<QString>("action");
        for (const char *a : {"read", "rows", "copy", "store", "store as own customer", "delete"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }

    void anotherCompanyReachesNothing()
    {
        QFETCH(QString, action);
        // A new prescription for each action, so no action depends on what an earlier one did.
        const qint64 id = stored(s("της Α"));
        const qint64 before = prescriptions();
        // Carries a date, so a store cannot be turned down for the missing date in place of the
        // company.
        const QVariantMap row{{QStringLiteral("customerprescription_date"), QDateTime(QDate(2024, 1, 1), QTime())},
                              {QStringLiteral("customerperscription_info"), s("της Β")}};
        // A refusal may show as an error, as a code other than 1 or as an empty result, depending
        // on the procedure. Each of them counts, and the checks after the block then prove that
        // nothing was changed.
        bool refused = false;
        try {
            ProcResult r;
            if (action == QLatin1String("read")) {
                r = proc::SelectPrescription(db(), {.User_ID = m_b.user, .Customer_ID = 0, .Prescription_ID = id, .Type = 2});
                // The list of result sets is checked first, since there may be no set 0 to ask for
                // its rows.
                refused = r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0;
            } else if (action == QLatin1String("rows")) {
                r = proc::SelectPrescriptionRows(db(), {.User_ID = m_b.user, .Prescription_ID = id});
                // This procedure returns several result sets, and the one looked at here is number
                // 1, not 0.
                refused = r.resultSet(1).rowCount() == 0;
            } else if (action == QLatin1String("copy")) {
                // Returns 1 on success. A copy that got through would also raise the prescription
                // count checked below.
                refused = proc::CustomerPrescriptionFromOld(db(), {.User_id = m_b.user, .Prescription_id = id, .NewPrescription_id = -1}).returnValue != 1;
            } else if (action == QLatin1String("store")) {
                // Company B's own customer with company A's prescription: if it passed, the
                // prescription would end up under a customer of B.
                refused = proc::StorePrescription(db(), {.User_ID = m_b.user, .Customer_ID = m_partyB, .Prescription_ID = id, .RowVersion = 1,
                                                          .Prescription = row, .Sun = {}, .Money = {}})
                              .returnValue
                          != 1;
            } else if (action == QLatin1String("store as own customer")) {
                // The customer and the prescription belong together here, so comparing them with
                // each other finds nothing wrong; the user's company has to be what stops it.
                refused = proc::StorePrescription(db(), {.User_ID = m_b.user, .Customer_ID = m_party, .Prescription_ID = id, .RowVersion = 1,
                                                          .Prescription = row, .Sun = {}, .Money = {}})
                              .returnValue
                          != 1;
            } else {
                refused = proc::DeletePrescription(db(), {.User_ID = m_b.user, .Prescription_ID = id}).returnValue != 1;
            }
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(prescriptions(), before);
        // The text is read straight from the table, so an overwritten row is noticed even when the
        // call reported a refusal.
        QCOMPARE(db().scalar(QStringLiteral("SELECT customerperscription_info FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                             {{QStringLiteral("id"), id}})
                     .toString(),
                 s("της Α"));
        // The money row must survive too, as an empty Money map was passed with the two stores.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsEconomics WHERE CustomerPrescription_id = :id"), {{QStringLiteral("id"), id}}), 1);
    }

    // The card's list and the form's read by key are one statement each: the company check
    // rides in the select. The row still reaches its own company only.
    void readIsOneStatement_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("otherCompany");
        // Type 2 reads one prescription by its id and type 1 lists a customer's prescriptions.
        QTest::newRow("by key") << 2 << false;
        QTest::newRow("list") << 1 << false;
        QTest::newRow("by key, other company") << 2 << true;
        QTest::newRow("list, other company") << 1 << true;
    }

    void readIsOneStatement()
    {
        QFETCH(int, type);
        QFETCH(bool, otherCompany);
        const qint64 id = stored(s("ένας γύρος"));
        QStringList statements;
        // Set after stored(), so that its statements are not counted. Calls reported as procedures
        // are left out; what remains is the SQL sent to the tables.
        db().onCommand = [&](const QString &sql, const Binds &, bool procedure) {
            if (!procedure)
                statements << sql;
        };
        const qint64 user = otherCompany ? m_b.user : m_a.user;
        bool refused = false;
        ProcResult r;
        try {
            // Each type gets just the id it works by, and the other one is 0.
            r = proc::SelectPrescription(db(), {.User_ID = user, .Customer_ID = type == 1 ? m_party : 0, .Prescription_ID = type == 2 ? id : 0, .Type = type});
        } catch (const DbError &) {
            refused = true;
        }
        // Cleared on both paths, after the catch and before any check can leave the function,
        // because the hook refers to the local list and would outlive it.
        db().onCommand = nullptr;
        if (otherCompany) {
            QVERIFY(refused || r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0);
            return;
        }
        QVERIFY(!refused);
        QCOMPARE(statements.size(), 1);
        // At least one and not exactly one: the customer has prescriptions from earlier tests, so
        // the list may be longer. The loop below looks for the one just stored.
        QVERIFY(r.resultSet(0).rowCount() >= 1);
        const ResultSet &rows = r.resultSet(0);
        bool found = false;
        for (const QVariantList &row : rows.rows)
            found = found || row.at(rows.column(QStringLiteral("CustomerPrescription_id"))).toLongLong() == id;
        QVERIFY(found);
        // Columns whose names start with "kv", in either case, must not reach the caller.
        for (const QString &c : rows.columns)
            QVERIFY2(!c.startsWith(QLatin1String("kv"), Qt::CaseInsensitive), qPrintable(c));
    }

    // Rights are checked on the server: without "Delete" the prescription stays, without
    // "Store" nothing is written, a user denied the form reads nothing.
    void rightsOnTheServer()
    {
        const qint64 id = stored(s("δικαιώματα"));
        // A user of company A with no rights granted. The company matches, so the refusals below
        // can only come from the missing rights.
        const qint64 plain = db().scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                        " Security_User_shop_id) VALUES (:c, 'plain', 'x', :s) RETURNING Security_User_id"),
                                         {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}})
                                 .toLongLong();
        QCOMPARE(proc::DeletePrescription(db(), {.User_ID = plain, .Prescription_ID = id}).returnValue, int(parties::PrescriptionNoRight));
        QCOMPARE(proc::CustomerPrescriptionFromOld(db(), {.User_id = plain, .Prescription_id = id, .NewPrescription_id = -1}).returnValue,
                 int(parties::PrescriptionNoRight));
        // The map has no date, yet the expected answer is the missing right: the right is checked
        // before the contents.
        QCOMPARE(proc::StorePrescription(db(), {.User_ID = plain, .Customer_ID = m_party, .Prescription_ID = id, .RowVersion = 1,
                                                 .Prescription = QVariantMap{{QStringLiteral("customerperscription_info"), s("ξένη")}}, .Sun = {}, .Money = {}})
                     .returnValue,
                 int(parties::PrescriptionNoRight));
        // With no entry for the form, reading is allowed; it takes an explicit denial, added
        // below, to stop it.
        QCOMPARE(proc::SelectPrescription(db(), {.User_ID = plain, .Customer_ID = 0, .Prescription_ID = id, .Type = 2}).resultSet(0).rowCount(), 1);
        const qint64 form = db().scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Type)"
                                                       " VALUES ('Συνταγή', :f, 1) RETURNING Security_Right_id"),
                                        {{QStringLiteral("f"), parties::prescriptionFormName()}})
                                .toLongLong();
        // A value of 0 denies the form to this user.
        db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                 " VALUES (:u, :r, 0)"),
                  {{QStringLiteral("u"), plain}, {QStringLiteral("r"), form}});
        // A denied read gives an empty result set and not an error, so the caller has to look at
        // the row count.
        QCOMPARE(proc::SelectPrescription(db(), {.User_ID = plain, .Customer_ID = 0, .Prescription_ID = id, .Type = 2}).resultSet(0).rowCount(), 0);
        QCOMPARE(proc::SelectPrescription(db(), {.User_ID = plain, .Customer_ID = m_party, .Prescription_ID = 0, .Type = 1}).resultSet(0).rowCount(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"), {{QStringLiteral("id"), id}}), 1);
    }

    void deleteTakesTheHangingRows()
    {
        const qint64 id = stored(s("προς διαγραφή"));
        // stored() writes no sunglasses values, so some are added first. Otherwise that table
        // would have nothing to delete and its check would prove nothing.
        optics::PrescriptionRecord r(db(), m_sa);
        QVERIFY(r.open(id));
        r.loadSun();
        r.setSunValue(QStringLiteral("CustomerPrescriptionSun_sphere_sun_l"), 1.0);
        QVERIFY(r.store());
        QCOMPARE(proc::DeletePrescription(db(), {.User_ID = m_a.user, .Prescription_ID = id}).returnValue, 1);
        // The prescriptions table is searched by its own key and the two others by the column that
        // points to the prescription.
        for (const care::CareTable *t : {&care::prescriptions(), &care::prescriptionsSun(), &care::prescriptionMoney()})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(t->table, t == &care::prescriptions() ? t->key : t->pointer),
                           {{QStringLiteral("id"), id}}),
                     0);
    }

    // The copy is dated today, not converted, without Opsys code or money row.
    void copyClearsWhatBelongsToTheOld()
    {
        const qint64 id = stored(s("παλιά"));
        // Written directly to the table so that the old row holds values the copy must not have:
        // converted, a code, and a date well in the past.
        db().exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_IsTransformed = 1, customerprescription_opsysCode = 'OP-7',"
                                 " customerprescription_date = :d WHERE CustomerPrescription_id = :id"),
                  {{QStringLiteral("d"), QDateTime(QDate(2020, 2, 2), QTime())}, {QStringLiteral("id"), id}});
        const ProcResult c = proc::CustomerPrescriptionFromOld(db(), {.User_id = m_a.user, .Prescription_id = id, .NewPrescription_id = -1});
        QCOMPARE(c.returnValue, 1);
        optics::PrescriptionRecord copy(db(), m_sa);
        // The procedure hands the new id back as an output parameter; the -1 passed in is replaced
        // by it.
        QVERIFY(copy.open(c.output(QStringLiteral("@NewPrescription_id")).toLongLong()));
        QCOMPARE(dateOf(copy.value(QStringLiteral("customerprescription_date"))), QDate::currentDate());
        QCOMPARE(copy.value(QStringLiteral("customerprescription_IsTransformed")).toInt(), 0);
        QVERIFY(copy.value(QStringLiteral("customerprescription_opsysCode")).toString().isEmpty());
        // The measurements do come along: this is the sphere stored() typed.
        QCOMPARE(copy.value(QStringLiteral("customerperscription_sphere_makran_r")).toDouble(), -1.25);
        // The old prescription has 100 here, so a null means that no money was copied.
        QVERIFY(copy.moneyValue(QStringLiteral("makran_fakoi_r")).isNull());
    }

    void schemaRefusesAPrescriptionWithoutCustomer()
    {
        bool refused = false;
        try {
            // The date is given, so the customer is what is missing.
            db().exec(QStringLiteral("INSERT INTO CustomersPrescriptions (customerprescription_date) VALUES (:d)"), {{QStringLiteral("d"), QDateTime::currentDateTime()}});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // A database at the first prescription tables: every prescription with a customer and
    // its values kept, a row without one set aside with its sunglasses row and counted.
    void upgradeKeepsEveryPrescription()
    {
        // A database of its own, as the upgrade starts from an older schema and must not touch the
        // one the other tests share.
        TestDatabase old(false);
        QList<Schema::Script> before;
        // Takes the scripts up to and including version 720, so that the tables look as they did
        // before the later scripts.
        for (const Schema::Script &sc : Schema::scripts())
            if (sc.version <= 720)
                before << sc;
        Schema::apply(old.db(), before);
        Database &o = old.db();
        const qint64 company = o.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Π') RETURNING company_id")).toLongLong();
        const qint64 customer = o.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1) RETURNING Customer_id"),
                                         {{QStringLiteral("c"), company}})
                                    .toLongLong();
        // Inserts a prescription at the old schema and returns its key. The customer comes as a
        // QVariant so that it can be null; 31.5 and the flag are the same in each row.
        auto rx = [&](const QVariant &cust, double sphere) {
            return o.scalar(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date,"
                                           " customerperscription_sphere_makran_r, customerprescription_Pd_polyestiaka_l1, CustomerPrescription_makran_active)"
                                           " VALUES (:c, :d, :s, 31.5, 1) RETURNING CustomerPrescription_id"),
                            {{QStringLiteral("c"), cust}, {QStringLiteral("d"), QDateTime(QDate(2023, 3, 4), QTime())}, {QStringLiteral("s"), sphere}})
                .toLongLong();
        };
        const qint64 kept = rx(customer, -2.75);
        const qint64 kept2 = rx(customer, 1.5);
        // A null that still carries its integer type for the binding. This row is inserted last
        // and so has the highest key, which the final check relies on.
        const qint64 orphan = rx(QVariant(QMetaType(QMetaType::LongLong)), 3.0);
        // One kept prescription and the orphan get a sunglasses row. Exactly one such row must
        // stay in place and one must be set aside.
        for (qint64 p : {kept, orphan})
            o.exec(QStringLiteral("INSERT INTO CustomersPrescriptionsSun (CustomerPrescriptionSun_CustomerPrescription_id, CustomerPrescriptionSun_Add_l)"
                                  " VALUES (:p, 2.25)"),
                   {{QStringLiteral("p"), p}});
        Schema::upgrade(o);
        // Three were inserted; the one without a customer has left the table.
        QCOMPARE(o.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")).toLongLong(), 2);
        QCOMPARE(o.scalar(QStringLiteral("SELECT customerperscription_sphere_makran_r FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                          {{QStringLiteral("id"), kept}})
                     .toDouble(),
                 -2.75);
        QCOMPARE(o.scalar(QStringLiteral("SELECT customerprescription_Pd_polyestiaka_l1 FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                          {{QStringLiteral("id"), kept2}})
                     .toDouble(),
                 31.5);
        QCOMPARE(o.scalar(QStringLiteral("SELECT customerprescription_makran_active FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                          {{QStringLiteral("id"), kept}})
                     .toInt(),
                 1);
        // Rows from before the upgrade get version 1, so that the check for a newer change has a
        // number to compare with.
        QCOMPARE(o.scalar(QStringLiteral("SELECT customerprescription_RowVersion FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                          {{QStringLiteral("id"), kept}})
                     .toInt(),
                 1);
        QCOMPARE(o.scalar(QStringLiteral("SELECT CustomerPrescriptionSun_Add_l FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id"),
                          {{QStringLiteral("id"), kept}})
                     .toDouble(),
                 2.25);
        QCOMPARE(o.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsSetAside WHERE CustomerPrescription_id = :id"), {{QStringLiteral("id"), orphan}})
                     .toLongLong(),
                 1);
        QCOMPARE(o.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsSunSetAside")).toLongLong(), 1);
        // The message begins with the number of rows set aside, 1 here; the wildcard leaves the
        // rest of the text free.
        QCOMPARE(o.scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_Description LIKE :t"), {{QStringLiteral("t"), s("Αναβάθμιση: 1 συνταγές χωρίς πελάτη%")}})
                     .toLongLong(),
                 1);
        // New keys go on after the kept ones.
        const qint64 next = o.scalar(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id) VALUES (:c) RETURNING CustomerPrescription_id"),
                                     {{QStringLiteral("c"), customer}})
                                .toLongLong();
        // With keys 1, 2 and 3 inserted and 3 set aside, the next one must be 4 or more. Giving
        // out 3 again would make a new prescription share its id with the row set aside.
        QVERIFY(next > orphan);
    }

    void cleanupTestCase() { m_tdb.reset(); }
};

// The generated moc source is included below the class because Q_OBJECT is used in a .cpp file and
// that code needs the full class definition.
KOVIRA_DB_TEST_MAIN(TestPrescriptionStore)
#include "tdb_prescription_store.moc"
