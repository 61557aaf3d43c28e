// The bank and customer-group editors on a two-company database: each lists only the
// logged-in company's rows, a bank named by an account is kept when deleted, branches take
// the current bank, accounts go to the customer of the form and a group's supervisor code
// is written only as a hash.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/procedures/tables/TableRules.h"
#include "reference/ui/tables/BankForms.h"
#include "reference/model/tables/GroupTables.h"
#include "reference/ui/tables/GroupForms.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/EventQueue.h"
#include "tests/support/TestMain.h"
#include "core/pick/model/PickKinds.h"
#include "core/pick/ui/TSelect_Form.h"
#include "database/Procedure.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSqlQuery>
#include <QStyleOptionViewItem>
#include <QPushButton>

using namespace kovira;

namespace {

// Every message box shown: its big text; questions answered `answer`, notices "ok_btn".
using Boxes = test::forms::BigTextBoxes;
using test::forms::button;
using test::forms::openForm;
using test::forms::typeCell;

// Linear search that returns the first row whose field equals the id, or -1 when no row matches.
// Some tests use -1 as the proof that a row isn't listed. A null cell converts to 0, so looking
// for id 0 would match an empty cell. Where several rows share the value, as with a customer id,
// only the topmost is found.
int rowOf(DataGrid *grid, const QString &field, qint64 id)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->value(r, field).toLongLong() == id)
            return r;
    return -1;
}

// Notice expected after a bank or account has really been deleted. Its absence from the recorded
// boxes is how the tests tell a refused or cancelled delete from a completed one. Group and
// restriction deletes expect the question alone.
const QString Done = QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.");
const QString BankQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της Τράπεζας ;");

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share the one database
// made in initTestCase, so rows left by one test are the starting state of the next. Adding,
// moving or removing a test can change the row counts that later ones expect. The class sits in a
// .cpp file with Q_OBJECT, which is why its .moc is included at the end.
class TestTablesBanks : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // The used bank has two accounts and one branch, the free bank has neither at the start, and
    // the other bank belongs to the second company. The free bank's row is gone after
    // unusedBankGoesWithItsBranchesAndCards, so later tests can't build on it.
    qint64 m_bankUsed = 0, m_bankFree = 0, m_bankOther = 0;
    // Plain numbers rather than generated ids: this class inserts no customer rows and uses the
    // values only as keys in BanksAccounts and as the argument of openFor.
    qint64 m_customer1 = 1001, m_customer2 = 1002;
    // Filled by initTestCase: two products of the logged-in company, one of the other company,
    // then a manufacturer and one of its types.
    qint64 m_lens1 = 0, m_lens2 = 0, m_foreign = 0, m_maker = 0, m_makerType = 0;

    // Inserts a product for the given company and returns the id the database generated, read
    // through RETURNING. It goes through m_tdb, so newDatabase must have run first.
    qint64 product(const test::CompanyFixture &f, const QString &code, const QString &title, const QString &barcode)
    {
        return test::insertId(m_tdb->db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, Product_BarCode)"
                                                          " VALUES (:c, :k, :t, :b) RETURNING product_id"),
                              {{QStringLiteral("c"), f.company}, {QStringLiteral("k"), code}, {QStringLiteral("t"), title}, {QStringLiteral("b"), barcode}});
    }


    // Inserts a bank with just its company and title and returns the generated id. Like product,
    // it needs the database to exist already.
    qint64 bank(const test::CompanyFixture &f, const QString &title)
    {
        return test::insertId(m_tdb->db(), QStringLiteral("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id"),
                              {{QStringLiteral("c"), f.company}, {QStringLiteral("t"), title}});
    }

private Q_SLOTS:
    // Runs once before the tests. Parents go in before their children because each child needs a
    // generated id: companies before banks and groups, banks before accounts and branches, the
    // manufacturer before its type. The login comes last, for the first company, and that decides
    // which rows the forms are expected to list.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Rights go only to the first company's user, the one who logs in. The names here are the
        // form names without the leading T that the openForm calls use, so a form added to these
        // tests needs its entry in both spellings.
        for (const char *form : {"banks_form", "BanksAccounts_form", "customersGroups_form", "customersGroupsAgreements_form",
                                 "customersGroupsRestrictions_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_bankUsed = bank(m_a, QStringLiteral("Εθνική"));
        m_bankFree = bank(m_a, QStringLiteral("Πειραιώς"));
        m_bankOther = bank(m_b, QStringLiteral("Άλλη"));
        const QString account = QStringLiteral("INSERT INTO BanksAccounts (BankAccount_Customer_id, BankAccount_Bank_id, BankAccount_Number,"
                                               " bankaccount_Title) VALUES (:cu, :b, :n, 'Κάτοχος')");
        // Three accounts separate the two filters of the accounts form. GR-1 has the right
        // customer and company, GR-2 has another customer at the same bank, and GR-B has the right
        // customer at the other company's bank. One customer's view must therefore show 1 row and
        // the view of all customers 2.
        d.exec(account, {{QStringLiteral("cu"), m_customer1}, {QStringLiteral("b"), m_bankUsed}, {QStringLiteral("n"), QStringLiteral("GR-1")}});
        d.exec(account, {{QStringLiteral("cu"), m_customer2}, {QStringLiteral("b"), m_bankUsed}, {QStringLiteral("n"), QStringLiteral("GR-2")}});
        d.exec(account, {{QStringLiteral("cu"), m_customer1}, {QStringLiteral("b"), m_bankOther}, {QStringLiteral("n"), QStringLiteral("GR-B")}});
        d.exec(QStringLiteral("INSERT INTO BanksBranches (BankBranch_bank_id, BankBranch_Title) VALUES (:b, 'Κέντρο')"),
               {{QStringLiteral("b"), m_bankUsed}});
        // Both companies get a group with the same title, so a list that ignored the company would
        // show 2 rows where the groups form is expected to show 1.
        for (const auto *f : {&m_a, &m_b})
            d.exec(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Χονδρική')"),
                   {{QStringLiteral("c"), f->company}});

        // The two codes share the start ΦΑΚ, so typing just that matches both and must open the
        // pick dialog, while a full code or a barcode matches one product.
        m_lens1 = product(m_a, QStringLiteral("ΦΑΚ-1"), QStringLiteral("Φακός μυωπίας"), QStringLiteral("5200000000011"));
        m_lens2 = product(m_a, QStringLiteral("ΦΑΚ-2"), QStringLiteral("Φακός πρεσβυωπίας"), QStringLiteral("5200000000028"));
        // Belongs to the second company, so typing its exact code must find nothing for the
        // logged-in user.
        m_foreign = product(m_b, QStringLiteral("ΞΕΝΟ-1"), QStringLiteral("Άλλης εταιρίας"), QStringLiteral("5200000000035"));
        m_maker = test::insertId(d, QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Hoya')"
                                                   " RETURNING manufacturer_id"),
                                 {{QStringLiteral("c"), m_a.company}});
        m_makerType = test::insertId(d, QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                                       " VALUES (:m, 'Nulux') RETURNING ManufacturerType_id"),
                                     {{QStringLiteral("m"), m_maker}});
        // A manufacturer of the second company whose id isn't kept: it exists so that the
        // manufacturer list would show one name too many if the company filter were lost.
        test::insertId(d, QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Zeiss')"
                                         " RETURNING manufacturer_id"),
                       {{QStringLiteral("c"), m_b.company}});
        m_session.Company_Name = QStringLiteral("Άλφα");
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    // Moving the focused row is what drives the rest of the form: currentBank, the title label and
    // the branch grid all follow it. The used bank shows its 1 branch and the free bank 0. The
    // second count holds only while no earlier test has given the free bank a branch, which the
    // next one does.
    void banksFormListsTheCompanysBanksAndTheCurrentBanksBranches()
    {
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        QVERIFY(form);
        QCOMPARE(form->pos(), QPoint(0, 0));
        QCOMPARE(form->grid()->model()->rowCount(), 2);
        // The count of 2 alone could hide a wrong pair, so the other company's bank is also looked
        // for by id.
        QCOMPARE(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankOther), -1);
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankUsed));
        QCOMPARE(form->currentBank(), m_bankUsed);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("bankline_lbl"))->text(), QStringLiteral("[ Εθνική ]"));
        QCOMPARE(form->branchGrid()->model()->rowCount(), 1);
        QStringList menu;
        for (QAction *a : form->bankMenu()->actions())
            menu << a->text();
        QCOMPARE(menu, (QStringList{QStringLiteral("Νέα Τράπεζα"), QStringLiteral("Διαγραφή Τράπεζας"), QStringLiteral("Ακύρωση Αλλαγών")}));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankFree));
        QCOMPARE(form->branchGrid()->model()->rowCount(), 0);
    }

    // The bank id is never typed in the branch or card row; the test finds it in the stored rows,
    // so it must come from the bank focused in the main grid. The branch and card stay in the
    // database, and the delete test further down relies on the branch being there.
    void newBranchAndCardTakeTheCurrentBank()
    {
        Boxes boxes;
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankFree));
        form->newBranch();
        // A new row is taken to be the last one, hence rowCount() - 1. The same holds after each
        // add_new in the tests below.
        typeCell(form->branchGrid(), form->branchGrid()->model()->rowCount() - 1, QStringLiteral("BankBranch_Title"), QStringLiteral("Πάτρα"));
        form->newCard();
        typeCell(form->cardGrid(), form->cardGrid()->model()->rowCount() - 1, QStringLiteral("BankCreditCard_Title"), QStringLiteral("Visa"));
        // One press of the store button has to write both the branch and the card grid. The empty
        // list of boxes afterwards shows that it raised no message.
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksBranches WHERE BankBranch_bank_id = :b AND BankBranch_Title = 'Πάτρα'"),
                       {{QStringLiteral("b"), m_bankFree}}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksCreditCards WHERE BankCreditCard_bank_id = :b AND BankCreditCard_Title = 'Visa'"),
                       {{QStringLiteral("b"), m_bankFree}}),
                 1);
        // A new bank typed and stored belongs to the company.
        button(form.get(), "add_new")->click();
        typeCell(form->grid(), form->grid()->model()->rowCount() - 1, QStringLiteral("bank_title"), QStringLiteral("Νέα"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Banks WHERE bank_company_id = :c AND bank_title = 'Νέα'"), {{QStringLiteral("c"), m_a.company}}), 1);
        // Removes the extra bank directly in the database, because answeringNoKeepsTheBank counts
        // exactly 2 banks.
        db().exec(QStringLiteral("DELETE FROM Banks WHERE bank_title = 'Νέα'"));
    }

    // The question is asked before the refusal, so the box list holds the question but not the
    // success notice. The bank must survive both in the table and in the grid, which shows that
    // the row isn't taken off the screen when the delete didn't happen.
    void bankInUseByAnAccountIsKept()
    {
        Boxes boxes;
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankUsed));
        button(form.get(), "delete_btn")->click();
        QCOMPARE(boxes.texts, QStringList{BankQuestion});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Banks WHERE bank_id = :b"), {{QStringLiteral("b"), m_bankUsed}}), 1);
        QVERIFY(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankUsed) >= 0);
    }

    void answeringNoKeepsTheBank()
    {
        // Names the button that answers the question. The other tests leave the argument out, and
        // there the deletion goes ahead after the question.
        Boxes boxes("No_btn");
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankFree));
        form->deleteBank();
        QCOMPARE(boxes.texts, QStringList{BankQuestion});
        QCOMPARE(form->grid()->model()->rowCount(), 2);
    }

    // Deletes the bank that got a branch and a card in newBranchAndCardTakeTheCurrentBank. The
    // order of the boxes matters: question first, notice after. The grid goes from 2 rows to 1,
    // leaving the used bank.
    void unusedBankGoesWithItsBranchesAndCards()
    {
        Boxes boxes;
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankFree));
        form->deleteBank();
        QCOMPARE(boxes.texts, (QStringList{BankQuestion, Done}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Banks WHERE bank_id = :b"), {{QStringLiteral("b"), m_bankFree}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksBranches WHERE BankBranch_bank_id = :b"), {{QStringLiteral("b"), m_bankFree}}), 0);
        QCOMPARE(form->grid()->model()->rowCount(), 1);
    }

    // Goes from one customer's accounts to all of the company's accounts on the same open form.
    // The customer given to openFor must still be remembered after showAll, since the new account
    // typed in the full list is stored under that customer.
    void accountsFormShowsTheCustomersAccountsAtTheCompanysBanks()
    {
        Boxes boxes;
        auto form = openForm<TBanksAccounts_form>(QStringLiteral("TBanksAccounts_form"));
        QVERIFY(form);
        form->openFor(m_customer1, QStringLiteral("Π001"), QStringLiteral("Παπάς"), QStringLiteral("Γιώργος"));
        QCOMPARE(form->headerLine(), QStringLiteral("[Π001] - Παπάς Γιώργος"));
        QCOMPARE(form->grid()->model()->rowCount(), 1); // not the account at the other company's bank
        QCOMPARE(form->grid()->value(0, QStringLiteral("BankAccount_Number")).toString(), QStringLiteral("GR-1"));

        form->showAll();
        QCOMPARE(form->headerLine(), QStringLiteral("[Όλες οι εγγραφές]"));
        // GR-1 and GR-2. Showing all lifts the customer filter but not the company one, so GR-B
        // stays out.
        QCOMPARE(form->grid()->model()->rowCount(), 2);
        // Another customer's account keeps its customer; a new one goes to the form's.
        const int other = rowOf(form->grid(), QStringLiteral("BankAccount_Customer_id"), m_customer2);
        QVERIFY(other >= 0);
        // Edits a row of the second customer while the form was opened for the first. If storing
        // stamped the form's customer on each changed row, this account would move to the wrong
        // person, and the count by customer below would give 0 instead of 1.
        typeCell(form->grid(), other, QStringLiteral("bankaccount_Title"), QStringLiteral("Άλλος"));
        button(form.get(), "add_new")->click();
        const int added = form->grid()->model()->rowCount() - 1;
        typeCell(form->grid(), added, QStringLiteral("BankAccount_Bank_id"), m_bankUsed);
        typeCell(form->grid(), added, QStringLiteral("BankAccount_Number"), QStringLiteral("GR-NEW"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksAccounts WHERE BankAccount_Customer_id = :c AND bankaccount_Title = 'Άλλος'"),
                       {{QStringLiteral("c"), m_customer2}}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksAccounts WHERE BankAccount_Customer_id = :c AND BankAccount_Number = 'GR-NEW'"),
                       {{QStringLiteral("c"), m_customer1}}),
                 1);

        // The second customer has a single account, so the first match is the renamed one and the
        // count after the delete must be 0.
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("BankAccount_Customer_id"), m_customer2));
        button(form.get(), "delete_btn")->click();
        QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή του τραπεζικού λογαρισμού ;"), Done}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksAccounts WHERE BankAccount_Customer_id = :c"), {{QStringLiteral("c"), m_customer2}}), 0);
    }

    // Returns the lowest group id of the company, or 0 if it has none, as MIN over no rows is
    // null. Once groupDeleteAsksAndTouchesOnlyTheCompany has removed a group, the result is the
    // lowest id still left, so call it when the id is needed rather than keeping it across tests.
    // Qt Test doesn't run it as a test, though it stands among the slots, because it takes a
    // parameter and returns a value.
    qint64 groupOf(const test::CompanyFixture &f)
    {
        return db().scalar(QStringLiteral("SELECT MIN(CustomerGroup_id) FROM CustomersGroups WHERE CustomerGroup_company_id = :c"),
                           {{QStringLiteral("c"), f.company}})
            .toLongLong();
    }

    // Walks one row through the dependency between its keys: a manufacturer typed without a
    // category is refused and emptied, with a category it stays, and emptying the category empties
    // the manufacturer too. The numbers 7 and 3 aren't ids of rows inserted by this class; the
    // test is about which cells are filled.
    void agreementKeysBuildOnEachOtherAndRowsStartActive()
    {
        Boxes boxes;
        const qint64 other = groupOf(m_b);
        db().exec(QStringLiteral("INSERT INTO CustomersGroupsAgreements (CustomerGroupAgreement_CustomerGroup_id) VALUES (:g)"),
                  {{QStringLiteral("g"), other}});
        auto form = openForm<TcustomersGroupsAgreements_form>(QStringLiteral("TcustomersGroupsAgreements_form"));
        QVERIFY(form);
        QCOMPARE(form->grid()->model()->rowCount(), 0); // the other company's group keeps its rules
        button(form.get(), "add_new")->click();
        const int row = form->grid()->model()->rowCount() - 1;
        QCOMPARE(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_isActive")).toBool(), true);
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_CustomerGroup_id"), groupOf(m_a));
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id"), 7);
        // The check runs from the event queue after the cell is typed, so the message is waited
        // for. A plain compare here could look before the check had run.
        QTRY_COMPARE(boxes.texts, QStringList(kovira::reference::tables::manufacturerNeedsCategory()));
        QVERIFY(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id")).isNull());
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_ProductCategory_id"), 3);
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id"), 7);
        // This time the value is expected to stay, and a compare made too early would pass even if
        // the check were about to empty the cell. Running the queue first gives the compare its
        // meaning.
        QVERIFY(test::runQueued()); // the check of the typed cell has run
        QCOMPARE(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id")).toLongLong(), 7);
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_ProductCategory_id"), QVariant());
        QTRY_VERIFY(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id")).isNull());
        button(form.get(), "store_btn")->click();
        // Still only the message from the first attempt: emptying the category took the
        // manufacturer away without another box, and storing raised none.
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsAgreements WHERE CustomerGroupAgreement_CustomerGroup_id = :g"
                                      " AND CustomerGroupAgreement_isActive = :t"),
                       {{QStringLiteral("g"), groupOf(m_a)}, {QStringLiteral("t"), true}}),
                 1);
    }

    // A new restriction starts with type -1, the value the grid shows as "Deny". The counts cover
    // the whole table, not one company, so they need it to be empty when the test starts.
    void restrictionsStartDenyingAndDeleteThroughTheProcedure()
    {
        Boxes boxes;
        auto form = openForm<TcustomersGroupsRestrictions_form>(QStringLiteral("TcustomersGroupsRestrictions_form"));
        QVERIFY(form);
        button(form.get(), "add_new")->click();
        const int row = form->grid()->model()->rowCount() - 1;
        QCOMPARE(form->grid()->value(row, QStringLiteral("CustomerGroupRestriction_Type")).toLongLong(), -1);
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupRestriction_CustomerGroup_id"), groupOf(m_a));
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsRestrictions WHERE CustomerGroupRestriction_Type = -1")), 1);
        QCOMPARE(form->grid()->model()->rowCount(), 1);
        form->grid()->setFocusedRow(0);
        button(form.get(), "delete_btn")->click();
        // Only the question is expected here, without the success notice that the bank forms show.
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsRestrictions")), 0);
        QCOMPARE(form->grid()->model()->rowCount(), 0);
    }

    // Checks the code by behaviour instead of by format: the stored text isn't empty, doesn't
    // contain the digits typed, accepts 4321 and rejects 1234. The group it stores stays behind,
    // so the first company has 2 groups when the next tests start.
    void groupsFormStoresTheSupervisorCodeAsAHashOnly()
    {
        Boxes boxes;
        auto form = openForm<TcustomersGroups_form>(QStringLiteral("TcustomersGroups_form"));
        QVERIFY(form);
        QCOMPARE(form->grid()->model()->rowCount(), 1);
        button(form.get(), "add_new")->click();
        const int row = form->grid()->model()->rowCount() - 1;
        typeCell(form->grid(), row, QStringLiteral("CustomerGroup_title"), QStringLiteral("Λιανική"));
        form->supervisorEdit()->setText(QStringLiteral("4321"));
        // setText clears the modified flag and doesn't emit editingFinished, as real typing would,
        // so both are done by hand. Without them the form could take the field as untouched.
        form->supervisorEdit()->setModified(true);
        Q_EMIT form->supervisorEdit()->editingFinished();
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        const QString stored = db().scalar(QStringLiteral("SELECT CustomerGroup_SupervisorCode FROM CustomersGroups WHERE CustomerGroup_company_id = :c"
                                                          " AND CustomerGroup_title = 'Λιανική'"),
                                           {{QStringLiteral("c"), m_a.company}})
                                   .toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(QStringLiteral("4321")));
        QVERIFY(kovira::tables::supervisorAccepts(stored, QStringLiteral("4321")));
        QVERIFY(!kovira::tables::supervisorAccepts(stored, QStringLiteral("1234")));
        // Nothing of the hash is shown.
        QVERIFY(form->supervisorEdit()->text().isEmpty());
    }

    // The text typed as the field isn't a field name, so storing must stop with one message and
    // write nothing. The count covers both companies: 3 groups before, two of the first and one of
    // the second, and 3 after.
    void groupConditionOutsideTheFixedFieldsIsRefused()
    {
        Boxes boxes;
        auto form = openForm<TcustomersGroups_form>(QStringLiteral("TcustomersGroups_form"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroups"));
        button(form.get(), "add_new")->click();
        const int row = form->grid()->model()->rowCount() - 1;
        typeCell(form->grid(), row, QStringLiteral("CustomerGroup_SQL_Field"), QStringLiteral("1=1; DROP TABLE Customers"));
        typeCell(form->grid(), row, QStringLiteral("CustomerGroup_SQL_Condition"), QStringLiteral("="));
        typeCell(form->grid(), row, QStringLiteral("CustomerGroup_SQL_Value"), QStringLiteral("x"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroups")), before);
    }

    // Which of the first company's groups stands in row 0 doesn't matter; the grid must go from 2
    // rows to 1 and the second company must keep its single group. At least one group has to
    // remain, because later tests call groupOf for the logged-in company.
    void groupDeleteAsksAndTouchesOnlyTheCompany()
    {
        Boxes boxes;
        auto form = openForm<TcustomersGroups_form>(QStringLiteral("TcustomersGroups_form"));
        const int rows = form->grid()->model()->rowCount();
        form->grid()->setFocusedRow(0);
        button(form.get(), "delete_btn")->click();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")});
        QCOMPARE(form->grid()->model()->rowCount(), rows - 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroups WHERE CustomerGroup_company_id = :c"), {{QStringLiteral("c"), m_b.company}}), 1);
    }

    // Qt Test calls this after initTestCase, so the product ids are already filled in. The column
    // names must match the QFETCH names in the test below.
    void typedCodePicksTheCompanysProduct_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("choose"); // in the pick dialog: the row chosen, -1 cancel
        QTest::addColumn<qint64>("product"); // 0: none, -1: the row chosen in the dialog
        QTest::addColumn<QStringList>("messages");
        const QString a = QStringLiteral("TcustomersGroupsAgreements_form"), r = QStringLiteral("TcustomersGroupsRestrictions_form");
        QTest::newRow("exact code") << a << "ΦΑΚ-1" << 0 << m_lens1 << QStringList();
        QTest::newRow("barcode") << a << "5200000000028" << 0 << m_lens2 << QStringList();
        QTest::newRow("restriction, exact code") << r << "ΦΑΚ-2" << 0 << m_lens2 << QStringList();
        // An exact code, but of the other company: the answer is the no-records message without a
        // dialog, and the product 0 means the row keeps what it had.
        QTest::newRow("other company's code") << a << "ΞΕΝΟ-1" << 0 << qint64(0) << QStringList{PickText::NoRecords};
        // The order of the dialog's rows isn't assumed, so the expected product is given as -1 and
        // replaced by the id the dialog reports for row 1.
        QTest::newRow("several, second chosen") << a << "ΦΑΚ" << 1 << qint64(-1) << QStringList();
        QTest::newRow("several, cancelled") << r << "ΦΑΚ" << -1 << qint64(0) << QStringList();
        QTest::newRow("emptied") << a << "" << 0 << qint64(0) << QStringList();
    }
    // Gives a row a category and a product, runs pickProduct on it and compares the result with
    // one of three outcomes: a product was found, the code was emptied, or nothing was chosen. The
    // starting values matter, since only a filled row can show whether a pick replaces, clears or
    // keeps them.
    void typedCodePicksTheCompanysProduct()
    {
        QFETCH(QString, className);
        QFETCH(QString, typed);
        QFETCH(int, choose);
        QFETCH(qint64, product);
        QFETCH(QStringList, messages);
        QStringList seen;
        int dialogs = 0;
        qint64 chosen = 0;
        // Handles the modal windows that would otherwise hold up pickProduct. It captures the
        // local variables by reference, so it is declared after them and destroyed before them.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen << box->text();
                box->accept();
            } else if (auto *pick = qobject_cast<TSelect_Form *>(w)) {
                ++dialogs;
                if (choose >= 0) {
                    // The chosen id is read before the button is pressed, while the dialog is
                    // still open with that row focused.
                    pick->grid()->setFocusedRow(choose);
                    chosen = pick->Get_ReturnValue();
                }
                test::ModalDriver::click(pick, choose >= 0 ? QStringLiteral("btn_select") : QStringLiteral("cxButton1"));
            } else {
                w->close();
            }
        });
        // Both rule forms are opened through their common base and the class name, so the same
        // steps serve agreements and restrictions; only the column prefix below differs.
        auto form = openForm<GroupRulesForm>(className);
        QVERIFY(form);
        const QString p = className.contains(QLatin1String("Agreements")) ? QStringLiteral("CustomerGroupAgreement_") : QStringLiteral("CustomerGroupRestriction_");
        button(form.get(), "add_new")->click();
        const int row = form->grid()->model()->rowCount() - 1;
        // A row that held keys and another product before the pick.
        typeCell(form->grid(), row, p + QStringLiteral("ProductCategory_id"), 3);
        // These two are set in the table rather than typed, because a typed code cell starts the
        // pick itself, as typedCodeCellRunsThePick shows.
        form->table()->setValue(row, p + QStringLiteral("Product_id"), m_lens1);
        form->table()->setValue(row, p + QStringLiteral("Product_Code"), QStringLiteral("ΦΑΚ-1"));
        QVERIFY(test::runQueued()); // the check of the typed category has run
        form->pickProduct(row, typed);
        // For the row with the second product chosen, -1 becomes the id read in the dialog and the
        // test goes on into the branch for a found product.
        if (product == -1)
            product = chosen;
        QCOMPARE(seen, messages);
        // Only the shared start ΦΑΚ may open the dialog, and once. A full code, a barcode, an
        // unknown code and an empty text must be settled without it.
        QCOMPARE(dialogs, typed == QStringLiteral("ΦΑΚ") ? 1 : 0);
        const QVariant id = form->table()->value(row, p + QStringLiteral("Product_id"));
        if (product > 0) {
            QCOMPARE(id.toLongLong(), product);
            // The expected code and title are read from the product row, so this also works where
            // the product was only known after the dialog.
            const ResultSet row0 = ResultSet::fromQuery(db().exec(QStringLiteral("SELECT product_code, product_title FROM Products WHERE product_id = :p"),
                                                                 {{QStringLiteral("p"), product}}));
            QCOMPARE(form->table()->value(row, p + QStringLiteral("Product_Code")).toString(), row0.rows.at(0).at(0).toString());
            QCOMPARE(form->table()->value(row, p + QStringLiteral("Product_Description")).toString(), row0.rows.at(0).at(1).toString());
            // Choosing a product drops the category keys.
            QVERIFY(form->table()->value(row, p + QStringLiteral("ProductCategory_id")).isNull());
        } else if (typed.isEmpty()) {
            // An emptied code is a choice too: it takes the product off the row, unlike a
            // cancelled dialog or an unknown code, which leave it in place.
            QVERIFY(id.isNull());
            QVERIFY(form->table()->value(row, p + QStringLiteral("Product_Code")).isNull());
        } else {
            // No choice: the row keeps the product it had, its code as stored.
            QCOMPARE(id.toLongLong(), m_lens1);
            QCOMPARE(form->table()->value(row, p + QStringLiteral("Product_Code")).toString(), QStringLiteral("ΦΑΚ-1"));
        }
    }

    // Types in the grid instead of calling pickProduct, to show that the cell is wired to the
    // pick. The barcode typed is replaced by the product's own code ΦΑΚ-1. The id is waited for,
    // as the pick needn't have run when typeCell returns. Any window that opened would leave its
    // class name in the list, which must stay empty.
    void typedCodeCellRunsThePick()
    {
        QStringList seen;
        test::ModalDriver driver([&](QWidget *w) {
            seen << w->metaObject()->className();
            w->close();
        });
        auto form = openForm<TcustomersGroupsAgreements_form>(QStringLiteral("TcustomersGroupsAgreements_form"));
        button(form.get(), "add_new")->click();
        const int row = form->grid()->model()->rowCount() - 1;
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_Product_Code"), QStringLiteral("5200000000011"));
        QTRY_COMPARE(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Product_id")).toLongLong(), m_lens1);
        QCOMPARE(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Product_Code")).toString(), QStringLiteral("ΦΑΚ-1"));
        QCOMPARE(seen, QStringList());
    }

    void inactiveRestrictionsAreStruckOutUnlessSelected_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("struckOut");
        QTest::newRow("inactive") << false << false << true;
        QTest::newRow("inactive, selected") << false << true << false;
        QTest::newRow("active") << true << false << false;
    }
    // Tests the same rule twice, by asking isStruckOut directly and through the style option a
    // view would paint with, where the selection comes from the state flag. The table is emptied
    // first so that row 0 is the inserted one, and again at the end so no restriction is left for
    // later tests.
    void inactiveRestrictionsAreStruckOutUnlessSelected()
    {
        QFETCH(bool, active);
        QFETCH(bool, selected);
        QFETCH(bool, struckOut);
        db().exec(QStringLiteral("DELETE FROM CustomersGroupsRestrictions"));
        db().exec(QStringLiteral("INSERT INTO CustomersGroupsRestrictions (CustomerGroupRestriction_CustomerGroup_id, CustomerGroupRestriction_isActive,"
                                 " CustomerGroupRestriction_Type) VALUES (:g, :a, -1)"),
                  {{QStringLiteral("g"), groupOf(m_a)}, {QStringLiteral("a"), active}});
        auto form = openForm<TcustomersGroupsRestrictions_form>(QStringLiteral("TcustomersGroupsRestrictions_form"));
        QCOMPARE(form->grid()->model()->rowCount(), 1);
        // The index comes from the view's model, which is the one the delegate is asked about, and
        // the column is looked up by field name instead of a fixed position.
        const QModelIndex cell = form->grid()->view()->model()->index(0, form->grid()->columnOf(QStringLiteral("CustomerGroupRestriction_Product_Code")));
        QCOMPARE(form->lookups()->isStruckOut(cell, selected), struckOut);
        QStyleOptionViewItem option;
        if (selected)
            option.state |= QStyle::State_Selected;
        form->lookups()->initStyleOption(&option, cell);
        QCOMPARE(option.font.strikeOut(), struckOut);
        QCOMPARE(form->lookups()->textOf(form->grid()->view()->model()->index(0, form->grid()->columnOf(QStringLiteral("CustomerGroupRestriction_Type")))),
                 QStringLiteral("Deny"));
        db().exec(QStringLiteral("DELETE FROM CustomersGroupsRestrictions"));
    }

    void ruleListsOfferOnlyTheCompanysGroupsAndMakers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("texts");
        // An empty list means the expected titles are read from the database during the test,
        // because earlier tests have added and deleted groups.
        QTest::newRow("groups, read from the company") << "CustomerGroupAgreement_CustomerGroup_id" << QStringList();
        QTest::newRow("manufacturers") << "CustomerGroupAgreement_Manufacturer_id" << QStringList{QStringLiteral("Hoya")};
        QTest::newRow("manufacturer types, with their maker") << "CustomerGroupAgreement_ManufacturerType_id" << QStringList{QStringLiteral("Hoya - Nulux")};
        QTest::newRow("price source") << "CustomerGroupAgreement_PriceType"
                                      << QStringList{QStringLiteral("Χρήση μόνο Έκπτωσης"), QStringLiteral("Προεπιλ. Τιμή"), QStringLiteral("Νέα Τιμή")};
    }
    // Compares the texts offered for one column with the expected ones, order included. A row is
    // added first so that row 0 exists to ask about, even when the company has no agreements.
    void ruleListsOfferOnlyTheCompanysGroupsAndMakers()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, texts);
        auto form = openForm<TcustomersGroupsAgreements_form>(QStringLiteral("TcustomersGroupsAgreements_form"));
        button(form.get(), "add_new")->click();
        const reference::LookupItems *items = form->lookups()->itemsOf(form->grid()->view()->model()->index(0, form->grid()->columnOf(field)));
        QVERIFY(items);
        if (texts.isEmpty()) {
            QSqlQuery &q = db().exec(QStringLiteral("SELECT CustomerGroup_title FROM CustomersGroups WHERE CustomerGroup_company_id = :c ORDER BY CustomerGroup_title"),
                                     {{QStringLiteral("c"), m_a.company}});
            while (q.next())
                texts << q.value(0).toString();
            // exec returns a reference to a query, not one owned here, so it is finished as soon
            // as the titles are copied.
            q.finish();
            // Without this, an empty result would match an empty list on the form and the test
            // would prove nothing.
            QVERIFY(!texts.isEmpty());
        }
        QStringList shown;
        for (const auto &item : *items)
            shown << item.second;
        QCOMPARE(shown, texts);
    }
};

KOVIRA_DB_TEST_MAIN(TestTablesBanks)
#include "tdb_tables_banks.moc"
