// The customer and supplier card as the user drives it: empty card, a new customer typed
// and stored, refusals answered in the message box, an existing party reopened.
#include "core/model/session/Session.h"
#include "database/ProcedureRight.h"
#include "core/ui/grid/DataGrid.h"
#include "parties/model/TaxRegistry.h"
#include "parties/ui/PartyListGrid.h"
#include "parties/ui/TCustomersPhones_form.h"
#include "parties/ui/TcustomerAFMGSIS_form.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace kovira;

namespace {

// Every message box shown: its texts, answered with the button captioned `answer`.
using Boxes = test::forms::LabelBoxes;

} // namespace

// Operates the customer card through its widgets, with key events, clicks and list picks, and
// checks both the screen and the rows in the database. initTestCase builds the database, company,
// session, customer and supplier that the tests share, so a test that would disturb them adds a
// party of its own or restores what others read. A modal box would hold a test in its event loop,
// so where one may open, a Boxes or ModalDriver object is created before the action; it answers
// the box and keeps its text for the checks. Most tests build a fresh form, which takes its data
// from the database again.
class TestCustomerForm : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    Session m_session;
    // Ids of the customer Π-7, type 1, and the supplier S-1, type 2, that initTestCase adds. They
    // are 0 until then.
    qint64 m_existing = 0, m_supplier = 0;
    // Stays 0 until the first row of editorsStoreWhatTheyShow inserts the payment way; the later
    // rows reuse the id.
    qint64 m_paymentWay = 0;
    // Goes into the customer codes of the data-driven tests that add a party per row. It keeps
    // rising across them, so that rows in the shared database do not repeat a code.
    int m_rows = 0;
    Database &db() { return m_tdb->db(); }

    // Matches object name and type together: the name of a combo box gives null here, just as an
    // unknown name does.
    static QLineEdit *edit(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static QPushButton *button(QWidget *form, const char *name) { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }
    // Replaces the editor's text, since the first key overwrites the selection. An empty text
    // sends no key and leaves the old content standing, which is why tests that need an empty
    // field also call clear(). A failed QVERIFY returns from this helper alone; the calling test
    // goes on.
    static void type(QWidget *form, const char *name, const QString &text)
    {
        QLineEdit *e = edit(form, name);
        QVERIFY(e);
        e->selectAll();
        // Greek letters have no key code of their own: each goes as the text of a key event.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        for (const QString &form : {QStringLiteral("Customers_Edit_Form"), QStringLiteral("Suppliers_Edit_Form")})
            test::grantFormRights(db(), m_a.user, form, {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        m_session.Region = QStringLiteral("1");
        // Other tests depend on these values: Π-7 is the code a duplicate is refused against, and
        // the search for Παπαδόπ has to find this customer and no other.
        m_existing = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                    {{QStringLiteral("Customer_Code"), QStringLiteral("Π-7")},
                                     {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")},
                                     {QStringLiteral("Customer_Firstname"), QStringLiteral("Νίκος")},
                                     {QStringLiteral("Customer_AFM"), QStringLiteral("094014201")},
                                     {QStringLiteral("Customer_City"), QStringLiteral("Πάτρα")}});
        m_supplier = test::addParty(db(), m_a.company, m_a.shop1, 2,
                                    {{QStringLiteral("Customer_Code"), QStringLiteral("S-1")},
                                     {QStringLiteral("Customer_Lastname"), QStringLiteral("Χονδρέμπορος")}});
    }

    void emptyCardOffersOnlyNew()
    {
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral(" Διαχείριση Πελατών"));
        QVERIFY(button(&form, "add_new")->isEnabled());
        QVERIFY(button(&form, "add_new_bar")->isEnabled());
        QVERIFY(!button(&form, "store_btn")->isEnabled());
        QVERIFY(!button(&form, "delete_btn")->isEnabled());
        // Without a record the code label is empty altogether, not a pair of empty brackets; a
        // stored customer shows as [Ν-100].
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("code_lbl"))->text(), QString());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("title_lbl"))->text(), QStringLiteral("Δεν έχει επιλεγεί πελάτης"));
    }

    void newCustomerTypedIsStored()
    {
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        button(&form, "add_new")->click();
        QVERIFY(button(&form, "store_btn")->isEnabled());
        // One button cancels during entry and deletes while browsing, and its caption tells which.
        // Later tests read the caption as the sign that an edit has begun.
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Ακύρωση"));
        // Finds the label that the form layout pairs with an editor. The cast to QFormLayout is
        // static and unchecked, so the editor's direct parent must be laid out by a QFormLayout;
        // putting the editor into another container would break this.
        auto caption = [&](const char *editor) {
            QWidget *e = edit(&form, editor);
            return qobject_cast<QLabel *>(static_cast<QFormLayout *>(e->parentWidget()->layout())->labelForField(e));
        };
        QCOMPARE(caption("code")->text(), QStringLiteral("Κωδικός :"));
        QVERIFY(caption("code")->font().bold());
        // While it is typed, only its store is offered.
        QVERIFY(!button(&form, "add_new")->isEnabled());
        QVERIFY(!button(&form, "refresh_btn")->isEnabled());
        // Bold marks what the store insists on: it refuses a missing code or surname, as the next
        // test shows, but not a missing first name. After the store the captions go back to normal
        // weight.
        QVERIFY(caption("lastname")->font().bold());
        QVERIFY(!caption("firstname")->font().bold());
        type(&form, "code", QStringLiteral("Ν-100"));
        type(&form, "lastname", QStringLiteral("Γεωργίου"));
        type(&form, "firstname", QStringLiteral("Ελένη"));
        type(&form, "cellphone", QStringLiteral("6900000001"));
        button(&form, "store_btn")->click();
        // An empty list means that no box was shown at all, neither a refusal nor a question.
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Browsing);
        // The id exists once the store has run, so it is taken from the card. The row is then read
        // with SQL, to check the table and not the card's own copy.
        const qint64 id = form.card().customerId();
        QVERIFY(id > 0);
        QSqlQuery &q = db().exec(QStringLiteral("SELECT Customer_Code, Customer_Lastname, Customer_cellphone, Customer_CustomerType,"
                                                " Customer_Company_ID FROM Customers WHERE Customer_id = :id"),
                                 {{QStringLiteral("id"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Ν-100"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Γεωργίου"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("6900000001"));
        // Neither the type nor the company was typed: 1 is the type passed to the form's
        // constructor, and the company is the session's.
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toLongLong(), m_a.company);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("code_lbl"))->text(), QStringLiteral("[Ν-100]"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("title_lbl"))->text(), QStringLiteral("Γεωργίου Ελένη"));
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Διαγραφή"));
        QVERIFY(!caption("code")->font().bold());
        QVERIFY(!caption("lastname")->font().bold());
        for (const char *name : {"add_new", "delete_btn", "refresh_btn", "store_btn"})
            QVERIFY2(button(&form, name)->isEnabled(), name);
    }

    void refusedStoreShowsItsMessageAndKeepsTheRecord_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lastname");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule and keeps the rest valid, so the message has a single cause.
        // The last row fills in both fields but uses a code that initTestCase already gave away.
        QTest::newRow("no code") << "" << "Κάποιος" << "Δεν έχει συμπληρωθεί ο κωδικός.";
        QTest::newRow("no surname") << "Ν-200" << "" << "Δεν έχει συμπληρωθεί η επώνυμια.";
        QTest::newRow("code of another customer") << "Π-7" << "Κάποιος" << "Υπάρχει πελάτης με ίδιο κωδικό.";
    }
    void refusedStoreShowsItsMessageAndKeepsTheRecord()
    {
        QFETCH(QString, code);
        QFETCH(QString, lastname);
        QFETCH(QString, message);
        // Earlier tests and rows add customers, so the check compares the count with this one and
        // not with a fixed number.
        const qint64 before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong();
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        button(&form, "add_new")->click();
        // Both the editor and the model's field are emptied, in case a new record comes with a
        // code. clear() is a change made by the program, for which QLineEdit does not emit
        // textEdited, so the editor alone would not do.
        edit(&form, "code")->clear();
        form.card().setValue(QStringLiteral("Customer_Code"), QString());
        if (!code.isEmpty())
            type(&form, "code", code);
        if (!lastname.isEmpty())
            type(&form, "lastname", lastname);
        button(&form, "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(message), qPrintable(boxes.texts.first()));
        // The refused record stays open with what was typed, so the user can correct the one field
        // and store again.
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Inserting);
        QCOMPARE(edit(&form, "lastname")->text(), lastname);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong(), before);
    }

    void existingCustomerReopensWithItsValues_data()
    {
        QTest::addColumn<bool>("byProperty");
        QTest::newRow("through openCustomer") << false;
        QTest::newRow("through the launcher's dynamic property") << true;
    }
    void existingCustomerReopensWithItsValues()
    {
        QFETCH(bool, byProperty);
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        // setProperty returns false for a property that the class does not declare, so its result
        // would say nothing about the opening. The editors are compared instead, and must be alike
        // either way.
        if (byProperty)
            form.setProperty("Customer_id", m_existing);
        else
            QVERIFY(form.openCustomer(m_existing));
        QCOMPARE(edit(&form, "code")->text(), QStringLiteral("Π-7"));
        QCOMPARE(edit(&form, "lastname")->text(), QStringLiteral("Παπαδόπουλος"));
        QCOMPARE(edit(&form, "afm")->text(), QStringLiteral("094014201"));
        QCOMPARE(edit(&form, "city")->text(), QStringLiteral("Πάτρα"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("title_lbl"))->text(), QStringLiteral("Παπαδόπουλος Νίκος"));
        QVERIFY(button(&form, "delete_btn")->isEnabled());
        QVERIFY(button(&form, "refresh_btn")->isEnabled());
        // A typed change starts an edit, which the delete button now cancels.
        type(&form, "city", QStringLiteral("Λάρισα"));
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Ακύρωση"));
        button(&form, "delete_btn")->click();
        // Cancelling puts the stored city back into the editor and asks for no confirmation, as
        // the empty list of texts shows.
        QCOMPARE(edit(&form, "city")->text(), QStringLiteral("Πάτρα"));
        QCOMPARE(boxes.texts, QStringList());
    }

    void supplierCardOpensSuppliersOnly()
    {
        Tcustomers_edit_form form(db(), m_session, 1);
        // The form is built for type 1 and switched to type 2 by the property. This comes before
        // openCustomer, which is then asked for a supplier, and it changes the title with no
        // record open.
        form.setProperty("CustomerType", 2);
        QCOMPARE(form.windowTitle(), QStringLiteral(" Διαχείριση Προμηθευτών"));
        QVERIFY(form.openCustomer(m_supplier));
        QCOMPARE(edit(&form, "lastname")->text(), QStringLiteral("Χονδρέμπορος"));
    }

    void pagesFollowEditionAndTabRights_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("rightPage"); // a tab right of this page (-1: none)
        QTest::addColumn<bool>("rightValue");
        // The character at position i stands for page i, so 111111000000 shows pages 0 to 5 and
        // hides 6 to 11.
        QTest::addColumn<QString>("visible"); // pages 0..11, 1 shown
        QTest::newRow("general edition: services, no care tabs") << 1 << -1 << false << "111111000000";
        // Pages 5 and 6 are hidden and 7 to 11 shown. Page 6, the prescriptions, appears in the
        // next row, where the user holds a right of value 1 for it.
        QTest::newRow("optical edition: care tabs, prescriptions only by right") << 2 << -1 << false << "111110011111";
        QTest::newRow("optical edition with the prescriptions right") << 2 << 6 << true << "111110111111";
        QTest::newRow("optical resales edition: neither") << 3 << -1 << false << "111110000000";
        QTest::newRow("a tab right hides the economics page") << 1 << 1 << false << "101111000000";
        // The right for page 7 has the value 1, yet the page stays hidden: a right cannot bring in
        // a care tab that the edition leaves out.
        QTest::newRow("a care-tab right has no effect outside the optical edition") << 1 << 7 << true << "111111000000";
    }
    void pagesFollowEditionAndTabRights()
    {
        QFETCH(int, edition);
        QFETCH(int, rightPage);
        QFETCH(bool, rightValue);
        QFETCH(QString, visible);
        qint64 right = 0;
        if (rightPage >= 0) {
            // A tab right hangs under the right of the form itself, so the form's row is looked up
            // first to serve as parent.
            const qint64 parent = db().scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_component = :f"),
                                              {{QStringLiteral("f"), QStringLiteral("Customers_Edit_Form")}})
                                      .toLongLong();
            // The page index, written as text, serves as title and component alike: for the
            // economics page both are "1". The new id is kept for the user's value row and for the
            // cleanup.
            right = db().scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title,"
                                               " Security_Right_component, Security_Right_Type) VALUES (:p, :c, :c, 3) RETURNING Security_Right_id"),
                                {{QStringLiteral("p"), parent}, {QStringLiteral("c"), QString::number(rightPage)}})
                        .toLongLong();
            db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                                     " Security_UserRight_value) VALUES (:u, :r, :v)"),
                      {{QStringLiteral("u"), m_a.user}, {QStringLiteral("r"), right}, {QStringLiteral("v"), rightValue ? 1 : 0}});
            // The rows were written with plain SQL, past the rights code, so the change is
            // announced before the form below is built and reads the rights.
            kovira::rightsChanged();
        }
        // Runs on any return from the test, including the early return of a failed check. Without
        // it the edition and the right would carry over into the next rows. The user's value goes
        // before the right it refers to.
        auto cleanup = qScopeGuard([&] {
            m_session.Program_ID = 1;
            if (right) {
                db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_Right_id = :r"), {{QStringLiteral("r"), right}});
                kovira::rightsChanged();
                db().exec(QStringLiteral("DELETE FROM Security_Rights WHERE Security_Right_id = :r"), {{QStringLiteral("r"), right}});
            }
        });
        m_session.Program_ID = edition;
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QTabWidget *pages = form.pages();
        QCOMPARE(pages->count(), 12);
        // Gathering the tabs into one string lets a single comparison cover all twelve pages, and
        // a failure prints both patterns.
        QString shown;
        for (int i = 0; i < pages->count(); ++i)
            shown += pages->isTabVisible(i) ? u'1' : u'0';
        QCOMPARE(shown, visible);
        QCOMPARE(pages->tabText(Tcustomers_edit_form::PageServices), QStringLiteral("Παροχή"));
        QCOMPARE(pages->tabText(Tcustomers_edit_form::PageOpthalm21), QStringLiteral("21 Σημεία"));
        QCOMPARE(form.ShowPrescription_Tab(), visible.at(Tcustomers_edit_form::PagePrescriptions) == u'1');
        // The care tabs wait for a stored customer; a new one does not open them either.
        QVERIFY(!pages->isTabEnabled(Tcustomers_edit_form::PageHearing));
        button(&form, "add_new")->click();
        QVERIFY(!pages->isTabEnabled(Tcustomers_edit_form::PageTests));
        // Enabled and visible are separate states. These checks run in every row, so a care tab
        // that the edition hides must still change from disabled to enabled when a stored customer
        // opens.
        QVERIFY(form.openCustomer(m_existing));
        QVERIFY(pages->isTabEnabled(Tcustomers_edit_form::PageTests));
        // The prescriptions page needs more than a stored customer: it is enabled just where
        // ShowPrescription_Tab() also shows it.
        QCOMPARE(pages->isTabEnabled(Tcustomers_edit_form::PagePrescriptions), form.ShowPrescription_Tab());
        QCOMPARE(pages->currentIndex(), int(Tcustomers_edit_form::PagePersonal));
    }

    void gridsShowNamesInsteadOfIds()
    {
        // This party has one branch and one contact, so row 0 of either grid is the one inserted
        // here, and the list of branches has two entries after the second is posted.
        const qint64 party = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                            {{QStringLiteral("Customer_Code"), QStringLiteral("Υ-1")},
                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Υποκαταστηματικός")}});
        const qint64 doy = db().scalar(QStringLiteral("INSERT INTO Doy (doy_title) VALUES ('Δ ΠΑΤΡΩΝ (4312)') RETURNING doy_id")).toLongLong();
        const qint64 branch = db().scalar(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_vatstate_id, Branch_doy_id)"
                                                         " VALUES (:c, 'Εγνατίας 10', 8, :d) RETURNING Branch_id"),
                                          {{QStringLiteral("c"), party}, {QStringLiteral("d"), doy}})
                                  .toLongLong();
        db().exec(QStringLiteral("INSERT INTO BranchesContacts (BranchContact_Customer_id, BranchContact_Brach_id, BranchContact_name)"
                                 " VALUES (:c, :b, 'Άννα')"),
                  {{QStringLiteral("c"), party}, {QStringLiteral("b"), branch}});
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(party));
        // The cells hold ids and show text: tax state 8 appears as ΜΕΙΩΜΕΝΟΣ, the office id as the
        // title in Doy, and the contact's branch id as that branch's address. A plain address
        // shows as it is.
        QCOMPARE(form.branchGrid()->cellText(0, QStringLiteral("Branch_vatstate_id")), QStringLiteral("ΜΕΙΩΜΕΝΟΣ"));
        QCOMPARE(form.branchGrid()->cellText(0, QStringLiteral("Branch_doy_id")), QStringLiteral("Δ ΠΑΤΡΩΝ (4312)"));
        QCOMPARE(form.branchGrid()->cellText(0, QStringLiteral("Branch_Address")), QStringLiteral("Εγνατίας 10"));
        QCOMPARE(form.contactGrid()->cellText(0, QStringLiteral("BranchContact_Brach_id")), QStringLiteral("Εγνατίας 10"));
        // A new branch, once posted, is offered to the contacts by its address.
        const int row = form.branches().addRow(8);
        form.branches().setValue(row, QStringLiteral("Branch_Address"), QStringLiteral("Μαιζώνος 5"));
        form.findChild<QPushButton *>(QStringLiteral("Branches_post"))->click();
        // The pointer leads to the contacts' own list, so it is fetched after the post. The new
        // branch follows the existing one, at index 1.
        const auto *items = form.contacts().lookup(QStringLiteral("BranchContact_Brach_id"));
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(1).second, QStringLiteral("Μαιζώνος 5"));
        // An id the list does not hold still shows, as the id.
        QCOMPARE(parties::PartyChildList::lookupText(*items, 999999), QStringLiteral("999999"));
        // A null id gives an empty text, unlike an unknown id, so a cell without a value stays
        // blank.
        QCOMPARE(parties::PartyChildList::lookupText(*items, QVariant()), QString());
    }

    void storedPasswordIsKeptButNotShown()
    {
        db().exec(QStringLiteral("UPDATE Customers SET Customer_eshopPassword = 'μυστικό' WHERE Customer_id = :c"), {{QStringLiteral("c"), m_existing}});
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(m_existing));
        QLineEdit *password = edit(&form, "eshopPassword");
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The editor is empty although a password is stored, so the store must not take an
        // untouched editor for an empty password. Otherwise changing the city would wipe it.
        QCOMPARE(password->text(), QString());
        type(&form, "city", QStringLiteral("Πάτρα2"));
        button(&form, "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_eshopPassword FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), m_existing}})
                     .toString(),
                 QStringLiteral("μυστικό"));
        // The city is put back because existingCustomerReopensWithItsValues compares it on the
        // same shared customer.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_City = 'Πάτρα' WHERE Customer_id = :c"), {{QStringLiteral("c"), m_existing}});
    }

    // Each kind of editor of the card, driven as the user does, stores what it shows.
    void editorsStoreWhatTheyShow_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("input"); // a line or memo: typed; a list: the entry picked
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("obligation coded 1 for liable") << "kepyo" << "Υπόχρεος" << "Customer_kepyo" << "1";
        // The same entry, Υπόχρεος, is stored as 1 by kepyo and as 0 by MHF, so the two lists
        // cannot share one mapping from entry to value.
        QTest::newRow("the other obligation coded 0 for liable") << "MHF" << "Υπόχρεος" << "Customer_MHF" << "0";
        QTest::newRow("price level stored as its text") << "VoucherDefaultPrices" << "Τιμή05" << "Customer_VoucherDefaultPrices" << "Τιμή05";
        // The id is not known when the rows are built. The word paymentway marks this row, and the
        // test replaces it with the id of the payment way it inserts.
        QTest::newRow("payment way of the company by id") << "paymentway" << "Μετρητοίς" << "Customer_paymentway_id" << "paymentway";
        // 05/03/1980 means 5 March and is stored as 1980-03-05; read month first it would become 3
        // May.
        QTest::newRow("date of birth typed day first") << "dateofbirth" << "05/03/1980" << "Customer_dateofBirth" << "1980-03-05";
        QTest::newRow("GDPR date typed with single digits") << "GDPRdate" << "7/1/2024" << "Customer_GDPRdate" << "2024-01-07";
        QTest::newRow("remarks over two lines") << "info" << "γραμμή ένα\nγραμμή δύο" << "Customer_info" << "γραμμή ένα\nγραμμή δύο";
        QTest::newRow("facebook page") << "facebook" << "fb.com/papadop" << "Customer_facebook" << "fb.com/papadop";
    }
    void editorsStoreWhatTheyShow()
    {
        QFETCH(QString, editor);
        QFETCH(QString, input);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        // Inserted once for all rows. A second Μετρητοίς in the list would make findText
        // ambiguous, and it might pick an id other than the expected one.
        if (!m_paymentWay) {
            m_paymentWay = db().scalar(QStringLiteral("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title) VALUES (:c, 'Μετρητοίς')"
                                                      " RETURNING paymentway_id"),
                                       {{QStringLiteral("c"), m_a.company}})
                               .toLongLong();
            // A second company's payment way gives the list something to leave out, which the
            // combo box branch below checks.
            const test::CompanyFixture other = test::makeCompany(db(), QStringLiteral("Ξένη"), QStringLiteral("X"));
            db().exec(QStringLiteral("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title) VALUES (:c, 'Ξένος τρόπος')"),
                      {{QStringLiteral("c"), other.company}});
        }
        const qint64 way = m_paymentWay;
        const int row = ++m_rows;
        if (stored == QLatin1String("paymentway"))
            stored = QString::number(way);
        const qint64 party = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                            {{QStringLiteral("Customer_Code"), QStringLiteral("Ε-%1").arg(row)},
                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Επεξεργάσιμος")}});
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(party));
        // Searched as a plain QWidget because a row may name a combo box, a memo or a line edit;
        // the casts below decide how it is driven.
        QWidget *w = form.findChild<QWidget *>(editor);
        QVERIFY2(w, qPrintable(editor));
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            QCOMPARE(box->findText(QStringLiteral("Ξένος τρόπος")), -1); // another company's list stays out
            const int index = box->findText(input);
            // findText gives -1 for a missing entry. Index 0 is refused too, so the pick has to
            // lie below the top entry of the list.
            QVERIFY2(index > 0, qPrintable(input));
            box->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which a user's pick does, so the signal is
            // sent by hand after it.
            emit box->activated(index);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            memo->setPlainText(input);
        } else {
            type(&form, qPrintable(editor), input);
        }
        // The caption confirms that the change reached the card and began an edit. Without this
        // check, a store that had nothing to write would fail further down with a less telling
        // message.
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Ακύρωση"));
        button(&form, "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        // A column name cannot be bound as an SQL parameter, so it is put into the text; it comes
        // from the data rows above. The party's id is bound as usual.
        const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM Customers WHERE Customer_id = :c").arg(column), {{QStringLiteral("c"), party}});
        QString text = v.toString();
        // A date column may arrive as a date, a date with time or text. A date with time is cut to
        // its date; for the others the first ten characters are kept, so 1980-03-05 00:00:00
        // becomes 1980-03-05.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || column.contains(QLatin1String("date"), Qt::CaseInsensitive))
            text = (v.typeId() == QMetaType::QDateTime ? v.toDateTime().date().toString(Qt::ISODate) : text.left(10));
        QCOMPARE(text, stored);
        // Read back, the card shows the same.
        QVERIFY(form.openCustomer(party));
        // The form is the same one, so w is still the editor, now filled again from the database.
        // Dates are compared as dates, since 7/1/2024 comes back in the dd/MM/yyyy form as
        // 07/01/2024.
        if (auto *box = qobject_cast<QComboBox *>(w))
            QCOMPARE(box->currentText(), input);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            QCOMPARE(memo->toPlainText(), input);
        else if (column.contains(QLatin1String("date"), Qt::CaseInsensitive))
            QCOMPARE(QDate::fromString(edit(&form, qPrintable(editor))->text(), QStringLiteral("dd/MM/yyyy")),
                     QDate::fromString(stored, Qt::ISODate));
        else
            QCOMPARE(edit(&form, qPrintable(editor))->text(), input);
    }

    void dateThatIsNoDateIsRefusedAndTheStoredOneKept()
    {
        // The date is written straight to the table, so the editor's first text, 01/06/1975, can
        // only come from loading it.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_dateofBirth = :d WHERE Customer_id = :c"),
                  {{QStringLiteral("d"), QDate(1975, 6, 1)}, {QStringLiteral("c"), m_existing}});
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(m_existing));
        QCOMPARE(edit(&form, "dateofbirth")->text(), QStringLiteral("01/06/1975"));
        // 31/02/1975 has the right shape but names no day, so a check of the format alone would
        // let it through.
        type(&form, "dateofbirth", QStringLiteral("31/02/1975"));
        // Key events do not take the focus away from the editor, so the signal that leaving it
        // would send is emitted by hand.
        emit edit(&form, "dateofbirth")->editingFinished();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.saw(QStringLiteral("Η ημερομηνία δεν είναι έγκυρη.")));
        QCOMPARE(edit(&form, "dateofbirth")->text(), QStringLiteral("01/06/1975"));
        // The refused text does not count as an edit: the card is still browsing, and there is
        // nothing to cancel or store.
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Browsing);
        // Emptied, the date is cleared.
        type(&form, "dateofbirth", QString());
        // type() with an empty text sends no key, and clear() emits no textEdited. The signal sent
        // on the next line is what tells the card that the date is now empty.
        edit(&form, "dateofbirth")->clear();
        emit edit(&form, "dateofbirth")->textEdited(QString());
        button(&form, "store_btn")->click();
        // A cleared date reaches the table as NULL, not as some default day.
        QVERIFY(db().scalar(QStringLiteral("SELECT Customer_dateofBirth FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), m_existing}})
                    .isNull());
    }

    // On a 1366×768 screen the card is at most the work area (1216×698 less the frames):
    // every field of a page is still reachable, the page scrolling to it, none squeezed.
    void everyFieldReachableAt1366x768()
    {
        Tcustomers_edit_form form(db(), m_session, 1);
        // 560 is lower than the 698 of the work area, so the pages get less height here than that
        // screen would give them.
        form.resize(1216, 560);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        for (const char *name : {"personal_tab", "Economics_tab", "other_tab"}) {
            QWidget *page = form.findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(page);
            // The tab holds the scroll area and not the page inside it, so setCurrentWidget has to
            // be given the scroll area, which is named after the page with _scroll added.
            auto *scroll = form.findChild<QScrollArea *>(QString::fromLatin1(name) + QStringLiteral("_scroll"));
            QVERIFY2(scroll, name);
            pages->setCurrentWidget(scroll);
            QCoreApplication::processEvents();
            for (QWidget *field : page->findChildren<QWidget *>()) {
                // isVisibleTo(page) asks whether the field would show if the page did. Fields
                // hidden on purpose are passed over, and so are widgets that are no editors.
                if (!field->isVisibleTo(page) || !(qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field)
                                                   || qobject_cast<QPlainTextEdit *>(field)))
                    continue;
                if (qobject_cast<QLineEdit *>(field) && qobject_cast<QComboBox *>(field->parentWidget()))
                    continue; // a combo box's own line edit
                scroll->ensureWidgetVisible(field);
                QCoreApplication::processEvents();
                // A visible region that is not empty proves that some part of the field can be
                // scrolled into view. The height check beside it catches a layout that makes room
                // by pressing fields below their minimum.
                QVERIFY2(!field->visibleRegion().isEmpty(), qPrintable(field->objectName()));
                QVERIFY2(field->height() >= field->minimumSizeHint().height(), qPrintable(field->objectName()));
            }
        }
        QLineEdit *email = edit(&form, "email");
        QVERIFY(email);
        auto *personal = form.findChild<QScrollArea *>(QStringLiteral("personal_tab_scroll"));
        pages->setCurrentWidget(personal);
        personal->ensureWidgetVisible(email);
        QCoreApplication::processEvents();
        QVERIFY(!email->visibleRegion().isEmpty());
    }

    void headerShowsTheGroupAndItsColour()
    {
        // The colour number keeps red in its lowest byte: 255 is 0x0000FF and must become #ff0000.
        // Read with red in the highest byte, it would come out blue.
        const qint64 group = db().scalar(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title, CustomerGroup_color)"
                                                        " VALUES (:c, 'Χονδρική', 255) RETURNING CustomerGroup_id"),
                                         {{QStringLiteral("c"), m_a.company}})
                                 .toLongLong();
        const qint64 party = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                            {{QStringLiteral("Customer_Code"), QStringLiteral("Ο-1")},
                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Ομαδικός")},
                                             {QStringLiteral("Customer_CustomerGroup_id"), group}});
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(party));
        auto *colour = form.findChild<QLabel *>(QStringLiteral("customergroup_color"));
        QVERIFY(colour);
        QCOMPARE(colour->text(), QStringLiteral("Χονδρική"));
        QVERIFY2(colour->styleSheet().contains(QStringLiteral("#ff0000")), qPrintable(colour->styleSheet()));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("customergroup"))->currentText(), QStringLiteral("Χονδρική"));
        // This customer was added without a group. The label is reused between customers, so both
        // its text and its style have to be reset, or the last group's colour would stay on
        // screen.
        QVERIFY(form.openCustomer(m_existing));
        QCOMPARE(colour->text(), QString());
        QCOMPARE(colour->styleSheet(), QString());
    }

    void keysMoveBetweenEditorsAndTheSearchBoxRemembers()
    {
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        // Keyboard focus belongs to the active window, so the form is activated and waited for
        // before any check of hasFocus().
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.openCustomer(m_existing));
        QLineEdit *last = edit(&form, "lastname"), *first = edit(&form, "firstname");
        last->setFocus();
        // The focus may take a turn of the event loop to arrive, hence the check that retries.
        // After a key press the move is expected at once.
        QTRY_VERIFY(last->hasFocus());
        // Return and Down go on to the next editor and Up goes back to the one before.
        QTest::keyClick(last, Qt::Key_Return);
        QVERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Up);
        QVERIFY(last->hasFocus());
        QTest::keyClick(last, Qt::Key_Down);
        QVERIFY(first->hasFocus());
        QCOMPARE(first->text(), QStringLiteral("Νίκος")); // the keys typed nothing
        // Entering the economics tab puts the focus on the payment way.
        form.pages()->setCurrentIndex(Tcustomers_edit_form::PageEconomics);
        QVERIFY(form.findChild<QComboBox *>(QStringLiteral("paymentway"))->hasFocus());
        // A click on the search box brings back the last text searched, caret at the end.
        form.card().GLOBAL_Search_txt = QStringLiteral("Παπ");
        QLineEdit *search = edit(&form, "Search_txt1");
        // Another text is put in first, so that finding Παπ after the click shows it was brought
        // back and not merely left there.
        search->setText(QStringLiteral("άλλο"));
        QTest::mouseClick(search, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(search->text(), QStringLiteral("Παπ"));
        QCOMPARE(search->cursorPosition(), 3);
        QVERIFY(search->hasFocus());
    }

    void reminderIsShownWhenTheCustomerOpens_data()
    {
        QTest::addColumn<QString>("reminder");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no reminder, no message") << "" << QStringList();
        QTest::newRow("a reminder is shown") << "Πληρώνει με επιταγή"
                                             << QStringList{QStringLiteral("Υπενθύμιση για Παραστατικά : Πληρώνει με επιταγή")};
    }
    void reminderIsShownWhenTheCustomerOpens()
    {
        QFETCH(QString, reminder);
        QFETCH(QStringList, shown);
        const qint64 party = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                            {{QStringLiteral("Customer_Code"), QStringLiteral("Υ-%1").arg(++m_rows)},
                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Υπενθυμισμένος")},
                                             {QStringLiteral("Customer_reminder"), reminder}});
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(party));
        // Comparing the whole list checks the number of boxes as well as the text: none for an
        // empty reminder, exactly one for the other.
        QCOMPARE(boxes.texts, shown);
    }

    void offlineDisablesNewDeleteAndStore()
    {
        // The session is shared by the whole class, so it goes back online however this test
        // returns; otherwise the later forms would open with these buttons disabled.
        auto restore = qScopeGuard([&] { m_session.Offline = false; });
        m_session.Offline = true;
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(m_existing));
        // A stored customer is open, a state in which these actions are available online, as
        // newCustomerTypedIsStored shows. Their being disabled is therefore due to the session and
        // not to an empty card.
        for (const char *name : {"add_new", "add_new_bar", "delete_btn", "delete_bar", "store_btn", "store_bar"})
            QVERIFY2(!button(&form, name)->isEnabled(), name);
        QVERIFY(button(&form, "refresh_btn")->isEnabled());
    }

    void searchBoxOpensTheOneCustomerFoundOrLeavesTheCard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opensExisting");
        QTest::newRow("one match opens it") << "Παπαδόπ" << true;
        QTest::newRow("no match leaves the card as it was") << "Κανέναςτέτοιος" << false;
    }
    void searchBoxOpensTheOneCustomerFoundOrLeavesTheCard()
    {
        QFETCH(QString, text);
        QFETCH(bool, opensExisting);
        // The card starts on a customer other than the one searched for, so that opening a match
        // and staying put give different ids.
        const qint64 start = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                            {{QStringLiteral("Customer_Code"), QStringLiteral("Α-%1").arg(++m_rows)},
                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Αρχικός")}});
        QStringList said;
        // Message boxes are noted and accepted, and any other modal window is closed. Without this
        // the search would wait for a user whenever it opens a window.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                said << box->text();
                box->accept();
            } else {
                w->close();
            }
        });
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(start));
        QLineEdit *search = edit(&form, "Search_txt1");
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(form.card().customerId(), opensExisting ? m_existing : start);
        // The text is remembered whether or not the search found anyone.
        QCOMPARE(form.card().GLOBAL_Search_txt, text);
        QCOMPARE(said.size(), opensExisting ? 0 : 1); // the pick's "no records"
    }

    void deleteOfACustomerStillNamedDeactivatesAndReloads()
    {
        const qint64 used = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                           {{QStringLiteral("Customer_Code"), QStringLiteral("Δ-1")},
                                            {QStringLiteral("Customer_Lastname"), QStringLiteral("Δεσμευμένος")}});
        // This row refers to the customer, which is enough to turn the delete into a deactivation.
        // The customer Δ-2 further down has no such row and is removed.
        db().exec(QStringLiteral("INSERT INTO CompaniesUnlockDiscounts (CompanyUnlockDiscount_Company_id, CompanyUnlockDiscount_Pass,"
                                 " CompanyUnlockDiscount_Customer_id) VALUES (:co, 'p1', :c)"),
                  {{QStringLiteral("c"), used}, {QStringLiteral("co"), m_a.company}});
        Boxes boxes;
        // Consents to the question in the first box; the second box reports the outcome.
        boxes.answer = QStringLiteral("ΝΑΙ");
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(used));
        button(&form, "delete_btn")->click();
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts.at(0).contains(QStringLiteral("Είστε σίγουρος για τη διαγραφή του πελάτη ;")));
        QVERIFY(boxes.texts.at(1).contains(QStringLiteral("Ο πελάτης απενεργοποιήθηκε με επιτυχία λόγω ύπαρξης παραστατικών.")));
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Browsing);
        // The deactivated customer stays on the card with the same id, and the ticked box shows
        // that the change was read back.
        QCOMPARE(form.card().customerId(), used);
        QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("NotActive"))->isChecked());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("code_lbl"))->text(), QStringLiteral("[Δ-1]"));
        // A customer nothing names is deleted: the card empties.
        const qint64 plain = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                            {{QStringLiteral("Customer_Code"), QStringLiteral("Δ-2")},
                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Ελεύθερος")}});
        QVERIFY(form.openCustomer(plain));
        // The texts pile up over both deletes. Emptying the list makes index 1 mean the report of
        // the second one.
        boxes.texts.clear();
        button(&form, "delete_btn")->click();
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts.at(1).contains(QStringLiteral("Η διαγραφή του πελάτη ολοκληρώθηκε με επιτυχία.")));
        // After a real delete no record is open, and the header reads as on a card that has just
        // been built.
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Closed);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("code_lbl"))->text(), QString());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("title_lbl"))->text(), QStringLiteral("Δεν έχει επιλεγεί πελάτης"));
    }

    void registryDialogShowsTheReplyAndAsksBeforeAccepting_data()
    {
        QTest::addColumn<QString>("confirm"); // answer to "replace the customer's data?"; empty: the dialog is closed
        // What ShowMyModal returns: 1 when the replacement is confirmed, 2 when the dialog is
        // closed without it.
        QTest::addColumn<int>("result");
        QTest::newRow("accepted and confirmed") << "OK" << 1;
        // Declining the question does not end the dialog. It has to be closed afterwards, so the
        // result is 2 although one question was asked.
        QTest::newRow("accepted, then not confirmed, then closed") << "Cancel" << 2;
        QTest::newRow("closed") << "" << 2;
    }
    void registryDialogShowsTheReplyAndAsksBeforeAccepting()
    {
        QFETCH(QString, confirm);
        QFETCH(int, result);
        // The fixed fields are reserved as empty strings, so the two entries appended below form
        // the first activity. Fields not set here stay empty.
        QStringList reply(parties::AfmReply::FirstActivity);
        reply[parties::AfmReply::Afm] = QStringLiteral("094014201");
        reply[parties::AfmReply::Onomasia] = QStringLiteral("ΕΜΠΟΡΙΚΗ ΑΕ");
        reply[parties::AfmReply::DoyDescr] = QStringLiteral("ΠΑΤΡΩΝ");
        reply[parties::AfmReply::PostalZipCode] = QStringLiteral("26221");
        reply << QStringLiteral("ΧΟΝΔΡΙΚΟ ΕΜΠΟΡΙΟ") << QStringLiteral("46.90");
        auto *dialog = new TcustomerAFMGSIS_form;
        dialog->Set_AFM(reply);
        QCOMPARE(dialog->windowTitle(), QStringLiteral(" ΓΓΠΣ - Εύρεση Βασικών Στοιχείων μέσω ΑΦΜ"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("afm_lbl"))->text(), QStringLiteral("094014201"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("gsisname"))->text(), QStringLiteral("ΕΜΠΟΡΙΚΗ ΑΕ"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("gsistk"))->text(), QStringLiteral("26221"));
        // The memo has a heading, then the activity's description and its code on separate lines.
        QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText(),
                 QStringLiteral("Περιγραφή Εταιρείας\nΧΟΝΔΡΙΚΟ ΕΜΠΟΡΙΟ\n46.90"));
        QCOMPARE(dialog->Get_AFM(), reply);
        QStringList asked;
        // Becomes null when the dialog is destroyed, so the delayed close below can test for that
        // and does not call into an object that is gone.
        QPointer<TcustomerAFMGSIS_form> shown(dialog);
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                asked << box->text();
                const bool ok = confirm == QLatin1String("OK");
                // The click is queued for the event loop and not made inside the handler. The
                // close below waits 10 ms, so it comes after the box has been answered and the
                // dialog can be reached again.
                QTimer::singleShot(0, box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel), &QAbstractButton::click);
                if (!ok) // still open: the user closes it
                    QTimer::singleShot(10, [shown] {
                        if (shown)
                            test::ModalDriver::click(shown, QStringLiteral("close_btn"));
                    });
            } else if (confirm.isEmpty()) {
                test::ModalDriver::click(w, QStringLiteral("close_btn"));
            } else {
                test::ModalDriver::click(w, QStringLiteral("store"));
            }
        });
        // Blocks until the dialog ends, so the driver and the list of questions have to be in
        // place before this call.
        QCOMPARE(dialog->ShowMyModal(), result);
        QCOMPARE(asked.size(), confirm.isEmpty() ? 0 : 1);
        if (!asked.isEmpty())
            QCOMPARE(asked.first(), QStringLiteral("Η επιλογή αυτή θα αντικαταστήσει τα υπάρχον δεδομένα του πελάτη με τα παραπάνω. Είστε σίγουροι;"));
    }

    void registryButtonWithoutCredentialsSaysSoAndChangesNothing()
    {
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QVERIFY(form.openCustomer(m_existing));
        // With this user name the button must end in the message about the missing settings and
        // leave the card browsing. The guard on the next line empties the name again, as the
        // session is shared.
        m_session.GSISUsername = QStringLiteral("xxxxxxx");
        auto restore = qScopeGuard([&] { m_session.GSISUsername.clear(); });
        form.findChild<QToolButton *>(QStringLiteral("afm_btn"))->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.saw(QStringLiteral("Θα πρέπει πρώτα να ρυθμίσετε τις παραμέτρους για την Γενική Γραμματεία Πληροφοριακών Συστημάτων.")));
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Browsing);
        // Without a tax number nothing is asked at all.
        type(&form, "afm", QString());
        // As with the date, the editor is emptied by the program and the signal then sent by hand,
        // so that the card learns of the empty number.
        edit(&form, "afm")->clear();
        emit edit(&form, "afm")->textEdited(QString());
        // Drops the first click's message, so that an empty list at the end proves the second
        // click opened no box.
        boxes.texts.clear();
        form.findChild<QToolButton *>(QStringLiteral("afm_btn"))->click();
        QCOMPARE(boxes.texts, QStringList());
    }

    void phonesOfAStoredCustomerAreKept()
    {
        Boxes boxes;
        TCustomersPhones_form phones(db(), m_session);
        // The form receives the customer's id and the heading as two separate arguments, and the
        // label shows the heading exactly as it was passed.
        phones.openFor(m_existing, QStringLiteral("[Π-7] - Παπαδόπουλος Νίκος"));
        phones.show();
        QCOMPARE(phones.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("[Π-7] - Παπαδόπουλος Νίκος"));
        button(&phones, "new_btn")->click();
        // The new row exists in the form's list first. Its values are set there and are looked for
        // in the table after the store button.
        QCOMPARE(phones.list().rowCount(), 1);
        phones.list().setValue(0, QStringLiteral("CustomerPhone_Title"), QStringLiteral("Γραφείο"));
        phones.list().setValue(0, QStringLiteral("CustomerPhone_Phone"), QStringLiteral("2610000000"));
        button(&phones, "store_btn")->click();
        QCOMPARE(db().scalar(QStringLiteral("SELECT CustomerPhone_Phone FROM CustomersPhones WHERE CustomerPhone_Customer_id = :c"),
                             {{QStringLiteral("c"), m_existing}})
                     .toString(),
                 QStringLiteral("2610000000"));
        // Deleting asks first; "ΟΧΙ" keeps the row.
        phones.findChild<DataGrid *>()->setFocusedRow(0);
        // The delete concerns the grid row focused just above. Changing the answer between the
        // clicks takes the same button through both outcomes.
        boxes.answer = QStringLiteral("ΟΧΙ");
        button(&phones, "delete_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        // The count covers the whole table, so it holds as long as no other test leaves phones
        // behind.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPhones")).toLongLong(), 1);
        boxes.answer = QStringLiteral("ΝΑΙ");
        button(&phones, "delete_btn")->click();
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPhones")).toLongLong(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerForm)
#include "tdb_customer_form.moc"
