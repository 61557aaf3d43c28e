// The bank and customer-group editors on a two-company database: each lists only the
// logged-in company's rows, a bank named by an account is kept when deleted, branches take
// the current bank, accounts go to the customer of the form and a group's supervisor code
// is written only as a hash.
#include "core/DataModule.h"
#include "core/FormRegistry.h"
#include "core/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/procedures/tables/TableRules.h"
#include "reference/ui/tables/BankForms.h"
#include "reference/model/tables/GroupTables.h"
#include "reference/ui/tables/GroupForms.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace kovira;

namespace {

// Every message box shown: its big text; questions answered `answer`, notices "ok_btn".
using Boxes = test::forms::BigTextBoxes;
using test::forms::button;
using test::forms::openForm;
using test::forms::typeCell;

int rowOf(DataGrid *grid, const QString &field, qint64 id)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->value(r, field).toLongLong() == id)
            return r;
    return -1;
}

const QString Done = QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.");
const QString BankQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της Τράπεζας ;");

} // namespace

class TestTablesBanks : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    qint64 m_bankUsed = 0, m_bankFree = 0, m_bankOther = 0;
    qint64 m_customer1 = 1001, m_customer2 = 1002;


    qint64 bank(const test::CompanyFixture &f, const QString &title)
    {
        return test::insertId(m_tdb->db(), QStringLiteral("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id"),
                              {{QStringLiteral("c"), f.company}, {QStringLiteral("t"), title}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        for (const char *form : {"banks_form", "BanksAccounts_form", "customersGroups_form", "customersGroupsAgreements_form",
                                 "customersGroupsRestrictions_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_bankUsed = bank(m_a, QStringLiteral("Εθνική"));
        m_bankFree = bank(m_a, QStringLiteral("Πειραιώς"));
        m_bankOther = bank(m_b, QStringLiteral("Άλλη"));
        const QString account = QStringLiteral("INSERT INTO BanksAccounts (BankAccount_Customer_id, BankAccount_Bank_id, BankAccount_Number,"
                                               " bankaccount_Title) VALUES (:cu, :b, :n, 'Κάτοχος')");
        d.exec(account, {{QStringLiteral("cu"), m_customer1}, {QStringLiteral("b"), m_bankUsed}, {QStringLiteral("n"), QStringLiteral("GR-1")}});
        d.exec(account, {{QStringLiteral("cu"), m_customer2}, {QStringLiteral("b"), m_bankUsed}, {QStringLiteral("n"), QStringLiteral("GR-2")}});
        d.exec(account, {{QStringLiteral("cu"), m_customer1}, {QStringLiteral("b"), m_bankOther}, {QStringLiteral("n"), QStringLiteral("GR-B")}});
        d.exec(QStringLiteral("INSERT INTO BanksBranches (BankBranch_bank_id, BankBranch_Title) VALUES (:b, 'Κέντρο')"),
               {{QStringLiteral("b"), m_bankUsed}});
        for (const auto *f : {&m_a, &m_b})
            d.exec(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Χονδρική')"),
                   {{QStringLiteral("c"), f->company}});

        m_session.Company_Name = QStringLiteral("Άλφα");
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    void banksFormListsTheCompanysBanksAndTheCurrentBanksBranches()
    {
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        QVERIFY(form);
        QCOMPARE(form->pos(), QPoint(0, 0));
        QCOMPARE(form->grid()->model()->rowCount(), 2);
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

    void newBranchAndCardTakeTheCurrentBank()
    {
        Boxes boxes;
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankFree));
        form->newBranch();
        typeCell(form->branchGrid(), form->branchGrid()->model()->rowCount() - 1, QStringLiteral("BankBranch_Title"), QStringLiteral("Πάτρα"));
        form->newCard();
        typeCell(form->cardGrid(), form->cardGrid()->model()->rowCount() - 1, QStringLiteral("BankCreditCard_Title"), QStringLiteral("Visa"));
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
        db().exec(QStringLiteral("DELETE FROM Banks WHERE bank_title = 'Νέα'"));
    }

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
        Boxes boxes("No_btn");
        auto form = openForm<Tbanks_form>(QStringLiteral("Tbanks_form"));
        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("bank_id"), m_bankFree));
        form->deleteBank();
        QCOMPARE(boxes.texts, QStringList{BankQuestion});
        QCOMPARE(form->grid()->model()->rowCount(), 2);
    }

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
        QCOMPARE(form->grid()->model()->rowCount(), 2);
        // Another customer's account keeps its customer; a new one goes to the form's.
        const int other = rowOf(form->grid(), QStringLiteral("BankAccount_Customer_id"), m_customer2);
        QVERIFY(other >= 0);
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

        form->grid()->setFocusedRow(rowOf(form->grid(), QStringLiteral("BankAccount_Customer_id"), m_customer2));
        button(form.get(), "delete_btn")->click();
        QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή του τραπεζικού λογαρισμού ;"), Done}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BanksAccounts WHERE BankAccount_Customer_id = :c"), {{QStringLiteral("c"), m_customer2}}), 0);
    }

    qint64 groupOf(const test::CompanyFixture &f)
    {
        return db().scalar(QStringLiteral("SELECT MIN(CustomerGroup_id) FROM CustomersGroups WHERE CustomerGroup_company_id = :c"),
                           {{QStringLiteral("c"), f.company}})
            .toLongLong();
    }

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
        QTRY_COMPARE(boxes.texts, QStringList(kovira::reference::tables::manufacturerNeedsCategory()));
        QVERIFY(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id")).isNull());
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_ProductCategory_id"), 3);
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id"), 7);
        QTest::qWait(20);
        QCOMPARE(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id")).toLongLong(), 7);
        typeCell(form->grid(), row, QStringLiteral("CustomerGroupAgreement_ProductCategory_id"), QVariant());
        QTRY_VERIFY(form->grid()->value(row, QStringLiteral("CustomerGroupAgreement_Manufacturer_id")).isNull());
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsAgreements WHERE CustomerGroupAgreement_CustomerGroup_id = :g"
                                      " AND CustomerGroupAgreement_isActive = :t"),
                       {{QStringLiteral("g"), groupOf(m_a)}, {QStringLiteral("t"), true}}),
                 1);
    }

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
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsRestrictions")), 0);
        QCOMPARE(form->grid()->model()->rowCount(), 0);
    }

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
};

KOVIRA_DB_TEST_MAIN(TestTablesBanks)
#include "tdb_tables_banks.moc"
