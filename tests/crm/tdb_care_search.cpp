// The customer searches by measurements and by tests on both engines: any of the three
// measurement dates by day, a test late on the last day, names as prefixes ignoring accents
// and case, the doctor, only the company's customers of the visible shops; in the window the
// doctor cleared, the SMS queue of two rows of one customer, the labels and the card opened
// on the searched record.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/CareSearch.h"
#include "crm/model/CrmSearch.h"
#include "crm/ui/CareSearchForms.h"
#include "parties/model/PartyLists.h"
#include "parties/ui/CustomerCareTabs.h"
#include "parties/ui/PartyListGrid.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
// Decodes the literal as UTF-8, so the Greek names and messages do not depend on the platform's
// local encoding.
QString s(const char *t) { return QString::fromUtf8(t); }
// A global, because the message box handler is a plain function and cannot capture the test
// object. Checks compare the whole list, so it must be emptied between steps that show boxes.
QStringList g_boxes;
// Records only the second string and answers Yes at once, so no modal box blocks the run and a
// confirmation counts as accepted.
int captureBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
// A moment in March 2026. With the hour left out it is 09:00, well inside the day, so only the
// rows given an explicit time probe the edges of a day.
QDateTime at(int day, int h = 9, int m = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m)); }
} // namespace

// Lets the filter travel in a QVariant, which addColumn and QFETCH need. It stands at global scope
// because the macro specialises a Qt template.
Q_DECLARE_METATYPE(kovira::crm::CareSearchFilter)

class CareSearchTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // One database serves all the tests of this class. The SMS and label rows that
    // measurementsWindow writes therefore stay for whatever runs later.
    std::unique_ptr<TestDatabase> m_tdb;
    // The session belongs to a; b exists to supply rows that must stay hidden.
    CompanyFixture a, b;
    qint64 papa = 0, kapa = 0, other = 0, elsewhere = 0, doctor = 0;
    // The names tell why a row is in or out of a search. Ids of rows that no test refers to are
    // not kept, such as those of the customer in the second shop.
    qint64 slitOnly = 0, lateLast = 0, outside = 0, otherCompany = 0, testLate = 0, testOutside = 0, testOther = 0;
    Session m_session;

    Database &db() { return m_tdb->db(); }
    // An empty QVariant stores NULL for that date or doctor, which is how a row with a single date
    // is made. The RETURNING clause hands back the new id.
    qint64 measurement(qint64 customer, const QVariant &acuity, const QVariant &slit, const QVariant &rc, const QVariant &doc = {})
    {
        return insertId(db(),
                        s("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date, lyxnia_date, customerrc_date,"
                          " CustomerMeasurement_Doctor_ID) VALUES (:c, :a, :l, :r, :d) RETURNING CustomerMeasurement_ID"),
                        {{s("c"), customer}, {s("a"), acuity}, {s("l"), slit}, {s("r"), rc}, {s("d"), doc}});
    }
    qint64 trial(qint64 customer, const QDateTime &when)
    {
        return insertId(db(), s("INSERT INTO customersTests (Customertest_Customer_ID, customertest_date) VALUES (:c, :d) RETURNING customertest_id"),
                        {{s("c"), customer}, {s("d"), when}});
    }
    // Runs the search without a window and keeps just the row ids, read from the id column that
    // belongs to the kind. Sorting makes the comparison independent of the search's own order, so
    // expected lists must be written in ascending id, which is the order of insertion.
    QList<qint64> ids(CareSearchKind kind, const CareSearchFilter &f)
    {
        const ResultSet rs = CareSearch::run(db(), m_session, kind, f);
        QList<qint64> out;
        for (int i = 0; i < rs.rowCount(); ++i)
            out << rs.value(i, QString::fromLatin1(careSearchSide(kind).idColumn)).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sets both ends and leaves the other criteria empty. march(12, 12) is a range of one whole
    // day.
    static CareSearchFilter march(int from, int to)
    {
        CareSearchFilter f;
        f.from = QDate(2026, 3, from);
        f.to = QDate(2026, 3, to);
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Comes before the first window is built, so workstation files go to the temporary folder
        // and not to the folder of whoever runs the tests.
        Workstation::setFolder(m_home.path());
        setMessageBoxHandler(captureBox);
        m_tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), s("Α"), s("A"));
        b = makeCompany(db(), s("Β"), s("B"));
        // The main customer: in the visible shop, with two measurements, one test and the only
        // mobile number among the four.
        papa = addParty(db(), a.company, a.shop1, 1, {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Code"), s("Π-1")},
                                                      {s("Customer_CellPhone"), s("6971234567")}});
        // Καπαπέλου holds both "παπ" and "απέλ" inside the name but starts with neither, so a
        // search that matched in the middle would wrongly return this customer.
        kapa = addParty(db(), a.company, a.shop1, 1, {{s("Customer_Lastname"), s("Καπαπέλου")}, {s("Customer_Code"), s("Κ-1")}});
        // Same company and a name that also begins with "παπ"; only the shop keeps this customer
        // out of the results.
        elsewhere = addParty(db(), a.company, a.shop2, 1, {{s("Customer_Lastname"), s("Παπάς")}, {s("Customer_Code"), s("Π-2")}});
        // Also begins with "παπ", but belongs to the second company.
        other = addParty(db(), b.company, b.shop1, 1, {{s("Customer_Lastname"), s("Παπαγιάννης")}, {s("Customer_Code"), s("Π-3")}});
        doctor = insertId(db(), s("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, 'Οφθαλμίατρος') RETURNING doctor_id"),
                          {{s("c"), a.company}});
        // Dates 1, 10 and 20 March: for the range 9 to 11 only the middle one, the slit-lamp date,
        // falls inside. It is also the only measurement with a doctor.
        slitOnly = measurement(papa, at(1), at(10), at(20), doctor);
        // 23:50 on 12 March with the other two dates NULL. Comparing with midnight at the start of
        // the last day would lose it.
        lateLast = measurement(papa, at(12, 23, 50), QVariant(), QVariant());
        // Dates 1, 2 and 20 March surround the range 9 to 11 without touching it, so a search from
        // the earliest to the latest date would wrongly return this row.
        outside = measurement(kapa, at(1), at(2), at(20));
        measurement(elsewhere, at(10), at(10), at(10));
        otherCompany = measurement(other, at(10), at(10), at(10));
        testLate = trial(papa, at(12, 18));
        // One minute past midnight on the 13th: outside a search that ends on the 12th, inside one
        // that starts on the 13th.
        testOutside = trial(kapa, at(13, 0, 1));
        trial(elsewhere, at(11));
        testOther = trial(other, at(11));
        grantAllRights(db(), a.user);
        m_session.Company_ID = int(a.company);
        m_session.User_ID = int(a.user);
        m_session.Username = s("χρήστης");
        m_session.User_Shop_Id = QString::number(a.shop1);
        // Only the first shop is listed as visible, which is what hides the customer of shop2 in
        // the searches below.
        m_session.User_Shops2See_Ids = QString::number(a.shop1);
        m_session.Program_ID = 2;
        m_session.online = s("0");
    }
    void init() { g_boxes.clear(); }

    // Qt Test calls this after initTestCase, so the ids used in the expected lists are already
    // set. The kind travels as an int and is cast back in searches().
    void searches_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<CareSearchFilter>("filter");
        QTest::addColumn<QList<qint64>>("found");
        CareSearchFilter papas;
        papas.lastName = s("παπ");
        CareSearchFilter upper;
        upper.lastName = s("ΠΑΠΑΔ");
        CareSearchFilter middle;
        // Typed with its accent exactly as in Καπαπέλου, so the empty result can only come from
        // the match being on the beginning of the name.
        middle.lastName = s("απέλ");
        CareSearchFilter mobile;
        mobile.cellPhone = s("6971");
        CareSearchFilter byDoctor;
        byDoctor.doctor = doctor;
        CareSearchFilter literal;
        // Taken as a wildcard, the % would match Παπαδόπουλος, whose second to third letters are
        // "απ". Taken as a letter it matches nobody.
        literal.lastName = s("%απ");
        const int m = int(CareSearchKind::Measurements), t = int(CareSearchKind::Tests);
        // The slit-lamp date alone in the range; late on the last day by the day.
        QTest::newRow("slit-lamp date in range") << m << march(9, 11) << QList<qint64>{slitOnly};
        QTest::newRow("late on the last day") << m << march(12, 12) << QList<qint64>{lateLast};
        // The first day is set and the second is null, so the range is ignored: even the row dated
        // 1, 2 and 20 March comes back. The shop and company limits still apply.
        QTest::newRow("one end only: no date condition") << m << CareSearchFilter{QDate(2026, 3, 9), QDate(), {}, {}, {}, {}}
                                                         << QList<qint64>{slitOnly, lateLast, outside};
        // Two ids for one customer: the search returns a row per measurement, not per customer.
        QTest::newRow("prefix without accents, not inside") << m << papas << QList<qint64>{slitOnly, lateLast};
        QTest::newRow("capitals") << m << upper << QList<qint64>{slitOnly, lateLast};
        QTest::newRow("letters inside a name") << m << middle << QList<qint64>{};
        QTest::newRow("a typed % is a letter") << m << literal << QList<qint64>{};
        QTest::newRow("mobile") << m << mobile << QList<qint64>{slitOnly, lateLast};
        QTest::newRow("doctor") << m << byDoctor << QList<qint64>{slitOnly};
        // The test search compares days too: a test at 18:00 of the last day is found.
        QTest::newRow("test at 18:00 on the last day") << t << march(12, 12) << QList<qint64>{testLate};
        QTest::newRow("test just after midnight") << t << march(13, 13) << QList<qint64>{testOutside};
        // With an empty filter, what remains is the limit by company and shop: the tests of papa
        // and kapa are found.
        QTest::newRow("tests of the visible shops") << t << CareSearchFilter{} << QList<qint64>{testLate, testOutside};
    }
    void searches()
    {
        QFETCH(int, kind);
        QFETCH(CareSearchFilter, filter);
        QFETCH(QList<qint64>, found);
        QCOMPARE(ids(CareSearchKind(kind), filter), found);
    }

    // Company 2's rows and doctors never show; neither do another shop's customers.
    void otherCompanyHidden()
    {
        for (CareSearchKind kind : {CareSearchKind::Measurements, CareSearchKind::Tests}) {
            // The whole month covers the dates of both hidden rows, so their absence cannot be due
            // to the range.
            const QList<qint64> all = ids(kind, march(1, 31));
            QVERIFY(!all.contains(otherCompany));
            QVERIFY(!all.contains(testOther));
        }
        const auto docs = CareSearch::doctors(db(), a.company);
        QCOMPARE(docs.size(), 1);
        // The only doctor was inserted for the first company, so the second one's list must be
        // empty.
        QVERIFY(CareSearch::doctors(db(), b.company).isEmpty());
    }

    // "Καθαρισμός Κριτηρίων" clears the doctor; two rows of one customer are queued once;
    // labels without a row are refused; the result's record opens in the card.
    void measurementsWindow()
    {
        CustomerCareSearch form(db(), m_session, CareSearchKind::Measurements);
        QStringList opened;
        // Owns the card that the callback creates; the window receives a plain pointer. Declared
        // after the form, it is destroyed before it.
        std::unique_ptr<Tcustomers_edit_form> card;
        // Stands in for the application's window opening. It notes the requested class and returns
        // null for the SMS and label windows, so these are asked for but never built.
        form.openWindow = [&](const QString &formClass) -> QWidget * {
            opened << formClass;
            if (formClass != QLatin1String("Tcustomers_edit_form"))
                return nullptr;
            card = std::make_unique<Tcustomers_edit_form>(db(), m_session, 1);
            card->show();
            return card.get();
        };
        form.show();
        QCOMPARE(form.windowTitle(), texts::measurementsSearchCaption());
        QVERIFY(!form.Pages->isTabEnabled(1));
        // The company's one doctor plus one further entry, so index 1 is the doctor and the search
        // then finds the single measurement that names him.
        QCOMPARE(form.doc_lkp->count(), 2);
        form.doc_lkp->setCurrentIndex(1);
        QVERIFY(form.search());
        QCOMPARE(form.results()->model()->rowCount(), 1);
        form.clearFilters();
        QCOMPARE(form.Pages->currentIndex(), 0);
        QVERIFY(!form.Pages->isTabEnabled(1));
        QVERIFY(!form.filter().doctor.isValid());
        form.last_name->setText(s("ΚΑΝΕΝΑΣ"));
        QVERIFY(!form.search());
        QCOMPARE(g_boxes, QStringList{texts::crmNothingFound()});
        // Emptied by hand here, because init() runs only between tests and the next check expects
        // exactly one text.
        g_boxes.clear();
        QCOMPARE(form.addToLabels(), -1);
        QCOMPARE(g_boxes, QStringList{texts::noCustomersForLabels()});
        g_boxes.clear();

        form.last_name->setText(s("παπ"));
        QVERIFY(form.search());
        QCOMPARE(form.Pages->currentIndex(), 1);
        QVERIFY(form.Excel_btn->isEnabled());
        QCOMPARE(form.results()->model()->rowCount(), 2); // two measurements of one customer
        form.results()->setFocusedRow(0);
        form.results()->view()->selectAll();
        // The captured Yes confirms the question. Both selected rows carry papa's id, and one SMS
        // row is expected.
        form.queueSms();
        QCOMPARE(g_boxes, QStringList{texts::smsQueueQuestion()});
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM Sms2Send")).toLongLong(), 1);
        QCOMPARE(db().scalar(s("SELECT Sms2Send_Customer_id FROM Sms2Send")).toLongLong(), papa);
        form.results()->view()->selectAll();
        // Returns the number of customers added, 1 for the two rows, as against -1 for the refusal
        // above.
        QCOMPARE(form.addToLabels(), 1);
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM CustomersLabels WHERE CustomerLabel_Customer_ID = :c"), {{s("c"), papa}}).toLongLong(), 1);
        // The order shows that queueing and labelling each asked for their window once. The outer
        // parentheses are needed: the preprocessor would otherwise split the macro's arguments at
        // the comma inside the braces.
        QCOMPARE(opened, (QStringList{s("TSms2Customers_form"), s("TCustomersLabels_Form")}));

        // The card on the measurement of the focused row, in its editor on "Οπτική Οξύτητα".
        const int row = form.results()->model()->rowCount() > 1
                                && form.results()->displayText(1, s("CustomerMeasurement_id")).toLongLong() == lateLast
                            ? 1
                            : 0;
        // The row was found by its id, since nothing here fixes the order of the two results.
        form.results()->setFocusedRow(row);
        QVERIFY(form.openRecord());
        QVERIFY(card && card->care());
        QCOMPARE(card->card().customerId(), papa);
        QCOMPARE(card->pages()->currentIndex(), int(Tcustomers_edit_form::PageMeasurements));
        CustomerCareTabs *care = card->care();
        QCOMPARE(care->measurements().rowId(care->measurementsGrid()->focusedRow()), lateLast);
        QCOMPARE(care->measurementPages()->tabText(care->measurementPages()->currentIndex()), s("Οπτική Οξύτητα"));
        QVERIFY(care->measurementPages()->isTabEnabled(1));
        // Another company's measurement is not one of this customer's: refused, nothing shown.
        QVERIFY(!care->showRecord(true, otherCompany));
        QVERIFY(!care->showRecord(false, testOther));
    }

    void testsWindowOpensTheTrial()
    {
        CustomerCareSearch form(db(), m_session, CareSearchKind::Tests);
        std::unique_ptr<Tcustomers_edit_form> card;
        form.openWindow = [&](const QString &) -> QWidget * {
            card = std::make_unique<Tcustomers_edit_form>(db(), m_session, 1);
            card->show();
            return card.get();
        };
        form.show();
        QCOMPARE(form.windowTitle(), texts::testsSearchCaption());
        QVERIFY(!form.doc_lkp);
        // A range of a single day set through the boxes: it takes the test at 18:00 on the 12th
        // and leaves the one at 00:01 on the 13th.
        setBoxDate(form.Date1, QDate(2026, 3, 12));
        setBoxDate(form.Date2, QDate(2026, 3, 12));
        QVERIFY(form.search());
        QCOMPARE(form.results()->model()->rowCount(), 1);
        form.results()->setFocusedRow(0);
        QVERIFY(form.openRecord());
        QCOMPARE(card->pages()->currentIndex(), int(Tcustomers_edit_form::PageTests));
        CustomerCareTabs *care = card->care();
        QCOMPARE(care->trialsGrid()->list().rowId(care->trialsGrid()->focusedRow()), testLate);
    }

    // A first day past the second moves the second to it, and the other way round.
    void datesKeepTheirOrder()
    {
        CustomerCareSearch form(db(), m_session, CareSearchKind::Tests);
        // Traced: 5 to empty or later, then the second day becomes 1 and pulls the first back to
        // 1; then the first becomes 9 and pushes the second on to 9. The box changed last wins.
        setBoxDate(form.Date1, QDate(2026, 3, 5));
        setBoxDate(form.Date2, QDate(2026, 3, 1));
        QCOMPARE(boxDate(form.Date1), QDate(2026, 3, 1));
        setBoxDate(form.Date1, QDate(2026, 3, 9));
        QCOMPARE(boxDate(form.Date2), QDate(2026, 3, 9));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included after
// it, as the next line does.
KOVIRA_DB_TEST_MAIN(CareSearchTest)
#include "tdb_care_search.moc"
