// The insurer master's window as the menu opens it: the enabling from the user's rights,
// the tab "Συμβόλαια" hidden by default, a new insurer stored through the card, a refused
// child cell told and kept out, and a contact deleted only through the list's routine.
#include "core/ui/frame/FormRegistry.h"
#include "optics/ui/InsurersForm.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::optics;

namespace {
// The literals hold Greek text as UTF-8 bytes, so they are decoded as such; a Latin-1 conversion
// would break each comparison with a caption or message.
QString s(const char *t) { return QString::fromUtf8(t); }
}

// Both cases run on the one database and login that initTestCase makes, in the order they are
// declared. The first needs the user still without rights on this window; the second grants them
// and they stay granted, so swapping the two would break the first.
class TestInsurersForm : public QObject, public test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture a;
    qint64 group = 0;
    // Filled by the hooks of the forms that open() returns and kept between the cases, so the
    // checks read the last entry. On an empty list value(-1) gives an empty string, and the
    // comparison fails instead of the program stopping.
    QStringList told;

    std::unique_ptr<Tinsurances_edit_form> open()
    {
        // The hooks collect the form's messages and answer its questions with yes, so a case runs
        // without a user. Two of them capture this and write to told, so the form must not outlive
        // the test object. A form that could not be opened comes back null.
        auto form = test::forms::openForm<Tinsurances_edit_form>(s("Tinsurances_edit_form"));
        if (form) {
            form->services.tell = [this](const QString &t) { told << t; };
            form->services.ask = [](const QString &) { return true; };
            form->services.checkFailed = [this](const QString &big, const QString &) { told << big; };
        }
        return form;
    }
    QWidget *tab(QTabWidget *pages, const QString &caption)
    {
        // Found by caption, so the cases don't depend on the order of the tabs.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                return pages->widget(i);
        return nullptr;
    }
    bool tabVisible(QTabWidget *pages, const QString &caption)
    {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                return pages->isTabVisible(i);
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Database &d = newDatabase();
        a = test::makeCompany(d, s("Εταιρεία Α"), s("A"));
        // The group belongs to the fixture's company; the second case picks it in the combo by
        // this id.
        group = test::insertId(d, s("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Ασφαλισμένοι') RETURNING CustomerGroup_id"),
                               {{s("c"), a.company}});
        // The company's user starts with every right; this window's are handed out by the cases.
        test::grantFormRights(d, a.user, s("Insurances_edit_form"), {});
        logIn(a);
    }
    void cleanupTestCase() { logOut(); }

    void withoutRightsNothingWrites()
    {
        auto form = open();
        QVERIFY(form);
        QVERIFY(!test::forms::button(form.get(), "add_new")->isEnabled());
        QVERIFY(!test::forms::button(form.get(), "store_btn")->isEnabled());
        QVERIFY(!tabVisible(form->findChild<QTabWidget *>(s("cxPageControl1")), s("Συμβόλαια")));
    }

    void newInsurerStoredFromTheWindow()
    {
        test::grantFormRights(db(), a.user, insurersFormName(), {s("New"), s("Delete"), s("Store")});
        auto form = open();
        QVERIFY(test::forms::button(form.get(), "add_new")->isEnabled());
        // The Store right alone does not enable the button: it is off while the card is browsing
        // and comes on with the New state below.
        QVERIFY(!test::forms::button(form.get(), "store_btn")->isEnabled());
        test::forms::button(form.get(), "add_new")->click();
        QCOMPARE(form->card().state(), InsurersCard::State::New);
        QVERIFY(test::forms::button(form.get(), "store_btn")->isEnabled());
        QVERIFY(!test::forms::button(form.get(), "refresh_btn")->isEnabled());
        QCOMPARE(test::forms::button(form.get(), "delete_btn")->text(), s("Ακύρωση"));
        // Tried first with the title empty: the refusal is told, and the same new record is then
        // completed and stored.
        test::forms::button(form.get(), "store_btn")->click();
        QCOMPARE(told.value(told.size() - 1), s("Δεν έχει συμπληρωθεί ο τίτλος."));
        auto *title = form->findChild<QLineEdit *>(s("Insurance_Title"));
        title->setText(s("Από το παράθυρο"));
        // setText() does not emit textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand to make the title count as typed.
        Q_EMIT title->textEdited(title->text());
        auto *groups = form->findChild<QComboBox *>(s("Insurance_CustomerGroup_id"));
        groups->setCurrentIndex(groups->findData(group));
        test::forms::button(form.get(), "store_btn")->click();
        QCOMPARE(form->card().state(), InsurersCard::State::Browsing);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances WHERE Insurance_Title = 'Από το παράθυρο'")), 1);
        QVERIFY(form->findChild<QLineEdit *>(s("Insurance_password"))->text().isEmpty());

        // A contact, posted, then the grid's own delete key leaves it; the routine removes it.
        auto *pages = form->findChild<QTabWidget *>(s("cxPageControl1"));
        QWidget *contacts = tab(pages, s("Επαφές"));
        QVERIFY(contacts && contacts->isEnabled());
        auto *grid = contacts->findChild<DataGrid *>();
        QVERIFY(grid);
        contacts->findChild<QPushButton *>(s("list1_Insert_btn"))->click();
        test::forms::typeCell(grid, 0, s("InsuranceContact_Name"), s("Μαρία"));
        contacts->findChild<QPushButton *>(s("list1_Post_btn"))->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesContacts")), 1);
        grid->setFocusedRow(0);
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesContacts")), 1);
        contacts->findChild<QPushButton *>(s("list1_Delete_btn"))->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesContacts")), 0);
        QCOMPARE(told.value(told.size() - 1), InsurerText::RowDeleted);

        // A policy number the insurer has is told and kept out of the cell.
        auto *policies = form->findChild<DataGrid *>(s("Policies_grid"));
        form->findChild<QPushButton *>(s("PoliciesInsert_btn"))->click();
        test::forms::typeCell(policies, 0, s("InsurancePolicy_Number"), s("77"));
        form->findChild<QPushButton *>(s("PoliciesInsert_btn"))->click();
        // Row 0 already holds 77, so the same number in row 1 must be refused. The model is
        // written directly because setData() returns whether it took the value; afterwards the
        // cell must be empty, not hold the rejected text.
        QVERIFY(!policies->model()->setData(policies->model()->index(1, policies->columnOf(s("InsurancePolicy_Number"))), s("77"), Qt::EditRole));
        QCOMPARE(told.value(told.size() - 1), InsurerText::PolicyUnique);
        QVERIFY(policies->value(1, s("InsurancePolicy_Number")).toString().isEmpty());
    }
};

KOVIRA_DB_TEST_MAIN(TestInsurersForm)
#include "tdb_insurers_form.moc"
