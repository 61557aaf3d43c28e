// The salesmen prescriptions report on both engines: prescriptions counted by their salesman
// among the company's customers of the visible shops, the breakdown by section beside each
// master row and agreeing with it, NULL dates open-ended, the "to" days whole (a prescription
// at 18:00 on the last day counted), the customers' entry dates, and company B's salesmen and
// prescriptions never counted for company A.
#include "core/model/session/Session.h"
#include "optics/procedures/SalesmenPrescriptions.h"
#include "optics/ui/TReport_SalesmenPrescriptions_form.h"
#include "core/ui/widgets/DateBox.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDateEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// The names, codes and messages here are Greek, so literals go through UTF-8 explicitly.
// QLatin1String is kept for plain ASCII column names.
QString s(const char *text) { return QString::fromUtf8(text); }
using Counts = QMap<QString, QList<qint64>>; // salesman name → total, makran, mesaia, plhsion, polyestiaka, fakoi, sun
} // namespace

// The slots share one database: initTestCase fills it once and the tests after it only run the
// report, so their expected counts all rest on the same seven prescriptions. Adding a prescription
// there changes the numbers in counts_data, otherCompany and window together.
class TestSalesmenPrescriptions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Filled by initTestCase. Both companies live in the same database, so a missing company
    // filter in the report shows up as extra rows or higher counts.
    CompanyFixture m_a, m_b;

    // Dereferences m_tdb, so it may be used from the moment initTestCase has created the database
    // until cleanupTestCase drops it.
    Database &db() { return m_tdb->db(); }
    // Returns the new id from the INSERT itself through RETURNING. The code is the first two
    // letters of the name, so "Άννα" is stored with code "Άν".
    qint64 salesman(qint64 company, qint64 shop, const char *name)
    {
        return db().scalar(QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name, salesman_code, salesman_shop_id) VALUES (:c, :n, :k, :s)"
                                          " RETURNING salesman_id"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("n"), s(name)}, {QStringLiteral("k"), s(name).left(2)}, {QStringLiteral("s"), shop}})
            .toLongLong();
    }
    // Each section name becomes a column name set to 1, and sections not named are left out of the
    // INSERT. For {"makran", "plhsion"} the columns end in customerprescription_makran_active and
    // customerprescription_plhsion_active, and the values are :c,:s,:d,1,1.
    void prescription(qint64 customer, qint64 salesman, const QDateTime &when, const QStringList &sections)
    {
        QStringList cols{QStringLiteral("CustomerPrescription_customer_id"), QStringLiteral("customerprescription_Salesman_id"),
                         QStringLiteral("customerprescription_date")};
        QStringList marks{QStringLiteral(":c"), QStringLiteral(":s"), QStringLiteral(":d")};
        // Columns and marks must grow in step, since the two lists are joined separately and
        // matched by position in the statement.
        for (const QString &section : sections) {
            cols << QStringLiteral("customerprescription_%1_active").arg(section);
            marks << QStringLiteral("1");
        }
        db().exec(QStringLiteral("INSERT INTO CustomersPrescriptions (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')),
                  {{QStringLiteral("c"), customer}, {QStringLiteral("s"), salesman}, {QStringLiteral("d"), when}});
    }
    // Runs the procedure as the company's user and folds its two result sets into one map. Set 0
    // gives the name and the total, set 1 the breakdown, and they are paired by row index. Dates
    // left out are passed as invalid QVariants, the open-ended case.
    Counts run(const CompanyFixture &co, const QVariant &from, const QVariant &to, const QVariant &entryFrom = {}, const QVariant &entryTo = {})
    {
        const ProcResult r = proc::Report_SalesmenPrescriptions(db(), {.User_id = co.user, .Start_Date = from, .End_Date = to,
                                                                        .Start_DateOfEntry = entryFrom, .End_DateOfEntry = entryTo});
        const ResultSet &master = r.resultSet(0), &detail = r.resultSet(1);
        Counts out;
        // QCOMPARE leaves its function with a bare return, which does not compile in one that
        // returns Counts, hence the lambda. A failure is recorded but leaves just the lambda, so
        // run() carries on.
        [&] { QCOMPARE(master.rowCount(), detail.rowCount()); }();
        for (int i = 0; i < master.rowCount(); ++i) {
            // The breakdown row of the same salesman, with the same total.
            [&] {
                // Pairing by index holds only if both sets list the salesmen in the same order, so
                // the id is compared before the counts are relied on.
                QCOMPARE(detail.value(i, QStringLiteral("Salesman_id")), master.value(i, QStringLiteral("Salesman_id")));
                QCOMPARE(detail.value(i, QStringLiteral("Count_SalesmanPrescriptions")).toLongLong(),
                         master.value(i, QStringLiteral("Count_SalesmanPrescriptions")).toLongLong());
            }();
            QList<qint64> row{master.value(i, QStringLiteral("Count_SalesmanPrescriptions")).toLongLong()};
            // This order fixes the meaning of positions 1 to 6 in every expected list; position 0
            // is the total. Reordering the names means reordering the lists in counts_data and
            // otherCompany.
            for (const char *c : {"Count_makran", "Count_mesaia", "Count_plhsion", "Count_polyestiaka", "Count_fakoi", "Count_Sun"})
                row << detail.value(i, QLatin1String(c)).toLongLong();
            // The map is keyed by name, so a second salesman of the same name would replace the
            // first. The names made in initTestCase are all different.
            out.insert(master.value(i, QStringLiteral("Salesman_name")).toString(), row);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // Has to come first, because the fixtures and inserts below go through db().
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        const qint64 anna = salesman(m_a.company, m_a.shop1, "Άννα"), babis = salesman(m_a.company, m_a.shop2, "Μπάμπης");
        const qint64 other = salesman(m_b.company, m_b.shop1, "Ξένος");
        // The entry time is 9:00 and not midnight, so a filter ending on the entry day finds the
        // customer only if that whole day is included.
        auto customer = [&](const CompanyFixture &co, qint64 shop, const QDate &entry) {
            return addParty(db(), co.company, shop, 1, {{QStringLiteral("Customer_Lastname"), s("Πελάτης")},
                                                        {QStringLiteral("Customer_dateofEntry"), QDateTime(entry, QTime(9, 0))}});
        };
        // The two customers differ in shop and in entry date; the June row of counts_data
        // separates them by the entry date.
        const qint64 c1 = customer(m_a, m_a.shop1, QDate(2024, 1, 10)), c2 = customer(m_a, m_a.shop2, QDate(2024, 6, 1));
        // A customer of a shop user A does not see.
        const qint64 hiddenShop = db().scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'H', 'Κρυφό')"
                                                             " RETURNING shop_id"),
                                              {{QStringLiteral("c"), m_a.company}})
                                      .toLongLong();
        // Belongs to company A, but to a shop its user does not see. The prescription Μπάμπης
        // writes for this customer on 5 March must leave his total at 1.
        const qint64 hidden = customer(m_a, hiddenShop, QDate(2024, 1, 10));
        const qint64 cb = customer(m_b, m_b.shop1, QDate(2024, 1, 10));
        // One prescription with two sections adds 1 to the total and 1 to each section, so the
        // section counts of a row may add up to more than its total.
        prescription(c1, anna, QDateTime(QDate(2025, 3, 1), QTime(10, 0)), {QStringLiteral("makran"), QStringLiteral("plhsion")});
        // Lies 18 hours after the midnight that the March row passes as its end date.
        prescription(c1, anna, QDateTime(QDate(2025, 3, 31), QTime(18, 0)), {QStringLiteral("fakoi")});
        // The customer is of shop 2 and the salesman of shop 1: the count goes to the salesman who
        // wrote the prescription, whatever the customer's shop.
        prescription(c2, anna, QDateTime(QDate(2025, 4, 2), QTime(10, 0)), {QStringLiteral("sun"), QStringLiteral("makran")});
        prescription(c2, babis, QDateTime(QDate(2025, 2, 1), QTime(10, 0)), {QStringLiteral("polyestiaka"), QStringLiteral("mesaia")});
        prescription(hidden, babis, QDateTime(QDate(2025, 3, 5), QTime(10, 0)), {QStringLiteral("makran")});
        prescription(cb, other, QDateTime(QDate(2025, 3, 5), QTime(10, 0)), {QStringLiteral("makran")});
        // Company A's customer written up by company B's salesman: no salesman of A's, not counted.
        prescription(c1, other, QDateTime(QDate(2025, 3, 5), QTime(10, 0)), {QStringLiteral("makran")});
    }

    void counts_data()
    {
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QVariant>("entryFrom");
        QTest::addColumn<QVariant>("entryTo");
        QTest::addColumn<Counts>("expected");
        const QVariant none;
        // Midnight at the start of the day. An end date given this way covers its day only if the
        // procedure extends it.
        auto day = [](int y, int m, int d) { return QVariant(QDateTime(QDate(y, m, d), QTime(0, 0))); };
        // Άννα has three prescriptions: makran and plhsion, fakoi, then sun and makran. That gives
        // total 3, makran 2, and 1 each for plhsion, fakoi and sun.
        QTest::newRow("all dates NULL") << none << none << none << none
                                        << Counts{{s("Άννα"), {3, 2, 0, 1, 0, 1, 1}}, {s("Μπάμπης"), {1, 0, 1, 0, 1, 0, 0}}};
        // Μπάμπης is missing, not listed with zeros: his sole March prescription is for the
        // customer of the hidden shop.
        QTest::newRow("March, 18:00 on the last day counted") << day(2025, 3, 1) << day(2025, 3, 31) << none << none
                                                              << Counts{{s("Άννα"), {2, 1, 0, 1, 0, 1, 0}}};
        QTest::newRow("open start") << none << day(2025, 2, 28) << none << none << Counts{{s("Μπάμπης"), {1, 0, 1, 0, 1, 0, 0}}};
        QTest::newRow("open end") << day(2025, 4, 1) << none << none << none << Counts{{s("Άννα"), {1, 1, 0, 0, 0, 0, 1}}};
        // Only the customer entered on 1 June 2024 at 9:00 qualifies, which leaves the
        // prescription of 2 April for Άννα and that of 1 February for Μπάμπης.
        QTest::newRow("customers entered in June") << none << none << day(2024, 6, 1) << day(2024, 6, 1)
                                                   << Counts{{s("Άννα"), {1, 1, 0, 0, 0, 0, 1}}, {s("Μπάμπης"), {1, 0, 1, 0, 1, 0, 0}}};
        QTest::newRow("nothing") << day(2030, 1, 1) << none << none << none << Counts{};
    }
    void counts()
    {
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QVariant, entryFrom);
        QFETCH(QVariant, entryTo);
        QFETCH(Counts, expected);
        // Whole maps are compared, so a salesman who should not appear fails the row just as a
        // wrong count does.
        QCOMPARE(run(m_a, from, to, entryFrom, entryTo), expected);
    }

    // Company B sees its own salesman's one prescription, none of company A's.
    void otherCompany() { QCOMPARE(run(m_b, {}, {}), (Counts{{s("Ξένος"), {1, 1, 0, 0, 0, 0, 0}}})); }

    // The window: every date empty gives both salesmen with their breakdown and the total;
    // a user who cannot change dates keeps today's window, which the reset leaves; a run
    // with no rows says so.
    void window()
    {
        Session session;
        session.Company_ID = int(m_a.company);
        session.User_ID = int(m_a.user);
        Session::setCurrent(&session);
        {
            TReport_SalesmenPrescriptions_form form(db(), session);
            // The form is a local variable, so Qt must not delete it when it closes.
            form.setAttribute(Qt::WA_DeleteOnClose, false);
            QStringList told;
            // Collects the form's messages in a list, so the test can check both that none came
            // and which one came.
            form.tell = [&](const QString &t) { told << t; };
            // Connected before the click so that the end of the run cannot be missed. The wait
            // below needs the signal to arrive from the event loop, after click() has returned.
            QSignalSpy done(&form, &ReportForm::runFinished);
            form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
            QVERIFY(done.wait(30000));
            QCOMPARE(form.results().rowCount(), 2);
            qint64 total = 0;
            for (int r = 0; r < 2; ++r)
                total += form.results().value(r, form.results().columnIndex(QStringLiteral("Count_SalesmanPrescriptions"))).toLongLong();
            // 3 prescriptions of Άννα and 1 of Μπάμπης. The hidden shop's and the one written by
            // company B's salesman would each raise it.
            QCOMPARE(total, 4);
            QVERIFY(form.results().columnIndex(QStringLiteral("Count_Sun")) >= 0);
            QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));

            // Later than the last prescription, 2 April 2025, so the second run finds no rows. The
            // test then polls for the message instead of waiting on the spy.
            form.setStartDate(QDate(2030, 1, 1));
            form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
            QTRY_VERIFY(!told.isEmpty());
            QCOMPARE(told.first(), s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        }
        // Set between the two blocks, so the second form is constructed with the restriction
        // already in the session.
        session.CannotChangeDate = true;
        {
            TReport_SalesmenPrescriptions_form form(db(), session);
            form.setAttribute(Qt::WA_DeleteOnClose, false);
            QCOMPARE(form.startDate(), QDate::currentDate());
            QCOMPARE(form.endDate(), QDate::currentDate());
            // Gives the reset something to clear: the entry date must go while the prescription
            // dates stay at today.
            form.entryFrom()->setDate(QDate(2024, 1, 1));
            form.findChild<QPushButton *>(QStringLiteral("new"))->click();
            QCOMPARE(form.startDate(), QDate::currentDate());
            QVERIFY(!boxDate(form.entryFrom()).isValid());
        }
        // The session is a local variable, so the global pointer to it is cleared before it goes
        // out of scope.
        Session::setCurrent(nullptr);
    }

    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestSalesmenPrescriptions)
#include "tdb_salesmen_prescriptions.moc"
