// The cheque windows driven as a user drives them: the card's total and store, the
// register opened by the monthly notice with its presets and marking paid, and the party
// cheques printed to PDF.
#include "core/model/grid/ServerModeModel.h"
#include "core/ui/grid/DataGrid.h"
#include "finance/procedures/Cheques.h"
#include "finance/ui/ChequeReportForms.h"
#include "finance/ui/TBillsAdvSearch_form.h"
#include "finance/ui/Tbills_edit_form.h"
#include "tests/finance/ChequeFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::test::forms;

namespace {
// Decodes as UTF-8, so Greek literals keep their letters; s() below decodes Latin-1 and suits
// plain ASCII names and codes.
QString u8(const char *t) { return QString::fromUtf8(t); }
QString s(const char *t) { return QString::fromLatin1(t); }

// Finds the field by its object name and fills it as a user leaving it would. A missing field
// fails the test, but QVERIFY returns from this helper alone, so the caller runs on.
void typeInto(QWidget *form, const char *name, const QString &text)
{
    auto *e = form->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY(e);
    e->setText(text);
    // setText() does not emit editingFinished, so it is raised by hand; otherwise handlers tied to
    // leaving the field would not run.
    Q_EMIT e->editingFinished();
}
} // namespace

// Runs the cheque windows against one database, logged in as the user of company A for the whole
// class. Company B supplies cheques that must stay out of sight. Rows stay in the table from test
// to test, so the tests keep apart by their own codes and due dates.
class TestChequeForms : public QObject, public LoggedIn {
    Q_OBJECT
    CompanyFixture m_a, m_b;
    // Id of party C1 in company A; the print test's party picker returns it.
    qint64 m_customer = 0;
    // Collects what the forms tell the user. An empty list is how most tests recognise success.
    QStringList m_told;

    // Builds a card whose messages land in m_told and whose questions are answered yes, so no
    // dialog waits for a user.
    std::unique_ptr<Tbills_edit_form> card()
    {
        auto form = createForm<Tbills_edit_form>(s("Tbills_edit_form"));
        form->services.tell = [this](const QString &t) { m_told << t; };
        form->services.ask = [](const QString &) { return true; };
        return form;
    }

private Q_SLOTS:
    // The companies must exist before the rights and the party that refer to them, and the login
    // comes last, once all three are in place.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = makeCompany(d, s("Alpha"), s("A"));
        m_b = makeCompany(d, s("Beta"), s("B"));
        grantChequeRights(d, m_a.user);
        m_customer = addParty(d, m_a.company, m_a.shop1, 1, {{s("Customer_code"), s("C1")}, {s("Customer_lastname"), u8("Πελάτης")}});
        logIn(m_a);
    }
    void cleanupTestCase() { logOut(); }
    // Qt Test calls this before every test function and every data row, so messages do not leak
    // from one to the next.
    void init() { m_told.clear(); }

    void totalInEitherOrder_data()
    {
        QTest::addColumn<bool>("valueFirst");
        QTest::newRow("value, then interest") << true;
        QTest::newRow("interest, then value") << false;
    }
    // Interest is a percentage of the value: 200 with 5 gives 200 + 10 = 210, where adding it as
    // an amount would give 205. Both typing orders must end at the same total.
    void totalInEitherOrder()
    {
        QFETCH(bool, valueFirst);
        auto form = card();
        form->add_newClick();
        QCOMPARE(form->state(), finance::CardState::New);
        // A new card can be stored but cannot start another new one.
        QVERIFY(form->commands().store);
        QVERIFY(!form->commands().addNew);
        if (valueFirst) {
            typeInto(form.get(), "Value", s("200"));
            typeInto(form.get(), "Interest", s("5"));
        } else {
            typeInto(form.get(), "Interest", s("5"));
            typeInto(form.get(), "Value", s("200"));
        }
        QCOMPARE(form->findChild<QLineEdit *>(s("Sum"))->text(), s("210,00"));
    }

    // Takes one cheque through new, store and delete, checking the card's state and the table
    // after each change.
    void storeUsAsIssuer()
    {
        auto form = card();
        form->add_newClick();
        typeInto(form.get(), "code", s("CARD-1"));
        typeInto(form.get(), "number", s("778899"));
        // Choosing the first kind fills the issuer's code by itself and locks the name field, so
        // neither is typed here.
        form->findChild<QComboBox *>(s("issuedby"))->setCurrentIndex(0); // "Εμάς"
        QCOMPARE(form->findChild<QLineEdit *>(s("code_issuedBy"))->text(), u8("Εμάς"));
        QVERIFY(!form->findChild<QLineEdit *>(s("name_issuedBy"))->isEnabled());
        // Typed with a decimal comma; the saved sum is read back below as 150.50. No interest is
        // typed, so the sum equals the value.
        typeInto(form.get(), "Value", s("150,50"));
        form->store_btnClick();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(u'|')));
        QCOMPARE(form->state(), finance::CardState::Browsing);
        QVERIFY(form->commands().remove);
        // Reads the saved row rather than the card, so the checks show what reached the table. The
        // company was never typed, yet the row must carry A's id.
        const ResultSet r = ResultSet::fromQuery(db().exec(s("SELECT bill_issuedByCustomer_Code, bill_issuedByCustomer_Lastname, bill_value, bill_sum,"
                                                             " bill_Company_ID FROM Bills WHERE bill_id = :id"),
                                                           {{s("id"), form->billId()}}));
        QCOMPARE(r.value(0, s("bill_issuedByCustomer_Code")).toString(), u8("Εμάς"));
        QCOMPARE(r.value(0, s("bill_issuedByCustomer_Lastname")).toString(), u8("Εμάς"));
        QCOMPARE(Money::fromVariant(r.value(0, s("bill_sum"))).toString(2), s("150.50"));
        QCOMPARE(r.value(0, s("bill_Company_ID")).toLongLong(), m_a.company);
        // Deleting leaves the card empty and the kinds cleared.
        form->delete_btnClick();
        // value(0) gives an empty string when nothing was told, so a missing message fails the
        // comparison instead of reading past the list.
        QCOMPARE(m_told.value(0), finance::cheque::deletedText());
        QCOMPARE(form->state(), finance::CardState::Empty);
        // An index of -1 is a combo box with nothing chosen.
        QCOMPARE(form->findChild<QComboBox *>(s("issuedby"))->currentIndex(), -1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Bills WHERE bill_code = 'CARD-1'")), 0);
    }

    void cardRefusesAnotherCompanysCheque()
    {
        // Belongs to B while A's user is logged in, so openBill() must return false and leave the
        // card empty.
        const qint64 theirs = addBill(db(), m_b, m_b.shop1, {{s("bill_code"), s("THEIRS")}});
        auto form = card();
        QVERIFY(!form->openBill(int(theirs)));
        QCOMPARE(form->state(), finance::CardState::Empty);
        QVERIFY(!m_told.isEmpty()); // the layer's refusal is shown
    }

    // The monthly notice presets the register as BackgroundServices does.
    void noticeOpensTheRegister()
    {
        // Three cheques, of which one fits the notice: N-US is ours and due on 15 November.
        // N-THIRD is due in the period but has another issuer, and N-LATER is ours but due on 1
        // December, one day past the end.
        addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("N-US")}, {s("bill_number"), s("1")}, {s("bill_issuedByCustomer_Code"), u8("Εμάς")},
                                       {s("bill_issuedByCustomer_Lastname"), u8("Εμάς")}, {s("bill_issuedByCustomer_id"), 0},
                                       {s("bill_billstate_id"), 1}, {s("bill_dateOfExpiry"), QDate(2026, 11, 15)}});
        addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("N-THIRD")}, {s("bill_number"), s("2")}, {s("bill_issuedByCustomer_Code"), u8("Τρίτο")},
                                       {s("bill_issuedByCustomer_id"), 0}, {s("bill_billstate_id"), 1}, {s("bill_dateOfExpiry"), QDate(2026, 11, 16)}});
        addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("N-LATER")}, {s("bill_number"), s("3")}, {s("bill_issuedByCustomer_Code"), u8("Εμάς")},
                                       {s("bill_billstate_id"), 1}, {s("bill_dateOfExpiry"), QDate(2026, 12, 1)}});
        auto form = createForm<TBillsAdvSearch_form>(s("TBillsAdvSearch_form"));
        QVERIFY(form);
        form->services.tell = [this](const QString &t) { m_told << t; };
        // setProperty() with an unknown name merely adds a dynamic property, so the checks on
        // filters() are what prove that the presets arrived.
        form->setProperty("start_dateOfExpiry", QDate(2026, 11, 1));
        form->setProperty("end_dateOfExpiry", QDate(2026, 11, 30));
        form->setProperty("issuedBy", 0);
        form->setProperty("billstate_id", 0);
        // The issuer preset 0 must come out as Us with its stored code, and the state preset 0 as
        // state 1, the state the three cheques carry.
        const finance::RegisterFilters f = form->filters();
        QCOMPARE(int(f.issuerItem), int(finance::PartyItem::Us));
        QCOMPARE(f.issuerCode, u8("Εμάς"));
        QCOMPARE(f.billstate.toLongLong(), 1);
        QCOMPARE(f.expiry1, QDate(2026, 11, 1));
        QCOMPARE(f.expiry2, QDate(2026, 11, 30));
        form->refresh_btnClick();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(u'|')));
        QVERIFY(form->results());
        QCOMPARE(form->results()->rowCount(), 1);
        QCOMPARE(form->grid()->value(0, s("bill_code")).toString(), s("N-US"));

        // Marking it paid changes the row, not the grid until the next run.
        form->services.askMarkPaid = [] { return true; };
        // Row 0 is N-US, the single result.
        form->grid()->selectRows({0});
        form->markPaid();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(u'|')));
        // Paid is state 2. N-THIRD was not in the grid and must still be in state 1.
        QCOMPARE(count(s("SELECT bill_billstate_id FROM Bills WHERE bill_code = 'N-US'")), 2);
        QCOMPARE(count(s("SELECT bill_billstate_id FROM Bills WHERE bill_code = 'N-THIRD'")), 1);
    }

    // "Αναλυτική Εκτύπωση" prints every row of the search, the note under its cheque, and the sum.
    void registerPrintsEveryRowOfItsSearch()
    {
        // Makes R-771 to R-773 with sums 100, 200 and 300, so the printed total must be 600,00.
        for (int i = 1; i <= 3; ++i)
            addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("PR-%1").arg(i)}, {s("bill_number"), s("R-77%1").arg(i)},
                                           {s("bill_billstate_id"), 1}, {s("bill_sum"), 100 * i}, {s("bill_info"), s("note %1").arg(i)},
                                           {s("bill_dateOfExpiry"), QDate(2027, 3, i)}});
        // Falls in the same period but belongs to B, so the company alone keeps it off the print.
        addBill(db(), m_b, m_b.shop1, {{s("bill_code"), s("PR-B")}, {s("bill_number"), s("R-OTHER")}, {s("bill_billstate_id"), 1},
                                       {s("bill_sum"), 5}, {s("bill_dateOfExpiry"), QDate(2027, 3, 2)}});
        auto form = createForm<TBillsAdvSearch_form>(s("TBillsAdvSearch_form"));
        form->services.tell = [this](const QString &t) { m_told << t; };
        // March 2027 lies outside the dates used by the other tests, so exactly the three cheques
        // above are found.
        form->setProperty("start_dateOfExpiry", QDate(2027, 3, 1));
        form->setProperty("end_dateOfExpiry", QDate(2027, 3, 31));
        form->refresh_btnClick();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(u'|')));
        QCOMPARE(form->results()->rowCount(), 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("register.pdf"));
        QString error;
        QVERIFY2(form->printToPdf(pdf, &error), qPrintable(error));
        QProcess p;
        // The final "-" sends the text to standard output, and -layout keeps the printed columns
        // in place. The pdftotext program must be installed, or waitForFinished() returns false.
        p.start(s("pdftotext"), {s("-layout"), pdf, s("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(u8("Αποτελέσματα Αναζήτησης Αξιογράφων")), qPrintable(text));
        for (const char *t : {"R-771", "R-772", "R-773", "note 2", "600,00"})
            QVERIFY2(text.contains(QLatin1String(t)), qPrintable(QLatin1String(t) + s(" not in:\n") + text));
        QVERIFY(!text.contains(s("R-OTHER")));
        QVERIFY(text.contains(u8("Σύνολο :")));
    }

    void registerWithoutFiltersAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("rows");
        QTest::newRow("no: nothing shown") << false << false;
        QTest::newRow("yes: every cheque") << true << true;
    }
    // Running the register without filters must ask once. This test adds no cheques of its own;
    // the "yes" row shows those left in A by the tests before it.
    void registerWithoutFiltersAsks()
    {
        QFETCH(bool, answer);
        QFETCH(bool, rows);
        auto form = createForm<TBillsAdvSearch_form>(s("TBillsAdvSearch_form"));
        QStringList asked;
        form->services.ask = [&](const QString &q) {
            asked << q;
            return answer;
        };
        form->services.tell = [this](const QString &t) { m_told << t; };
        form->refresh_btnClick();
        QCOMPARE(asked, QStringList{finance::registerTexts::noFilters()});
        // After a "no" there may be no result model at all, so the null test has to come before
        // rowCount().
        QCOMPARE(form->results() != nullptr && form->results()->rowCount() > 0, rows);
    }

    // Goes through a run refused for want of a party, a pick, a finished run and the printed PDF.
    void chequesPrintToPdf()
    {
        addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("PDF-1")}, {s("bill_number"), s("NUM-4455")}, {s("bill_issuedByCustomer_id"), m_customer},
                                       {s("bill_issuedByCustomer_Code"), s("C1")}, {s("bill_value"), 321.5}, {s("bill_dateOfExpiry"), QDate(2026, 6, 1)}});
        auto form = createForm<TReport_Customers_Bills_form>(s("TReport_Customers_Bills_form"));
        QVERIFY(form);
        // This form has its own tell handler rather than the services of the other two, so its
        // messages go to a local list.
        QStringList told;
        form->tell = [&](const QString &t) { told << t; };
        form->refresh_btnClick();
        QCOMPARE(told, QStringList{u8("Δεν έχετε επιλέξει πελάτη.")});
        told.clear();
        // The cheques report's "…" picks with the code typed, and the pick fills the party.
        QString asked;
        // Stands in for the pick window: it notes the text it was opened with and returns C1's id.
        form->pickParty = [&](int, const QString &text) {
            asked = text;
            return int(m_customer);
        };
        form->findChild<QLineEdit *>(s("code1"))->setText(s("C"));
        form->findChild<QPushButton *>(s("code1_btn"))->click();
        QCOMPARE(asked, s("C"));
        // The field held "C" and now holds "C1", so the form looked the party up from the returned
        // id.
        QCOMPARE(form->findChild<QLineEdit *>(s("code1"))->text(), s("C1"));
        // The run finishes after refresh_btnClick() has returned. The spy is connected first so
        // that the signal cannot be missed, and wait() turns the event loop for up to 30 seconds.
        QSignalSpy done(form.get(), &ReportForm::runFinished);
        form->refresh_btnClick();
        QVERIFY(done.wait(30000));
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("cheques.pdf"));
        QString error;
        QVERIFY2(form->printToPdf(pdf, &error), qPrintable(error));
        QProcess p;
        p.start(s("pdftotext"), {s("-layout"), pdf, s("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(s("NUM-4455")), qPrintable(text));
        QVERIFY(text.contains(u8("Αριθμός")));
        // Either decimal separator is accepted for the value 321.5.
        QVERIFY(text.contains(s("321,50")) || text.contains(s("321.50")));
    }
};

KOVIRA_DB_TEST_MAIN(TestChequeForms)
#include "tdb_cheque_forms.moc"
