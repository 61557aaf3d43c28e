// The CRM windows in use: the log's new activity, its messages without a customer, the mail
// icon, the locked salesman box and the history's layout across reopening; the search's
// results, its empty answer and the SMS queue of the chosen rows; the remarks manager's
// open list, "Εμφάνιση Όλων" and a new comment; the CRM tables' refusal of a used way.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/CrmSearch.h"
#include "crm/ui/TCrmAdvSearch_form.h"
#include "crm/ui/TCustomerComments_Form.h"
#include "crm/ui/Tcrm_form.h"
#include "reference/ui/tables/CodeTableForm.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Filled by captureBox, which as a plain function has no access to the test object. init() empties
// it, and tests empty it again before an exact comparison.
QStringList g_boxes;
// Keeps the second string and answers Yes without showing anything, so questions such as the one
// before queueing an SMS go ahead unattended.
int captureBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
} // namespace

// Tests of the CRM windows driven through their own widgets, with results checked both on screen
// and by SQL. Each test starts from a new database holding one company, two customers and a single
// activity, so exact row counts can be expected. Calls that would leave the window, such as the
// mail program, are replaced by lambdas set before the click that needs them.
class CrmFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture co;
    qint64 papa = 0, nomail = 0, cat1 = 0, cat3 = 0, salesman = 0;
    Session m_session;

    Database &db() { return m_tdb->db(); }
    // For statements that yield one number; the checks use it to prove that a refused action wrote
    // nothing.
    qint64 count(const char *sql) { return db().scalar(s(sql)).toLongLong(); }
    // Runs an INSERT with a RETURNING clause as a scalar query, so the row is written and its new
    // id read in one step.
    qint64 id(const char *sql, const Binds &b = {}) { return db().scalar(s(sql), b).toLongLong(); }
    // Writes two rows: the parameter's definition for the company, of type 'user', and then the
    // value for the session's user. Call it before building the window that is to obey it.
    void parameter(const char *code, const QString &value)
    {
        db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user', :p)"),
                  {{s("c"), co.company}, {s("p"), s(code)}});
        db().exec(s("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code, Security_UserParameter_Value1)"
                    " VALUES (:u, :c, :v)"),
                  {{s("u"), co.user}, {s("c"), s(code)}, {s("v"), value}});
    }

private Q_SLOTS:
    // The handler is installed once and stays for the whole run, while the data is rebuilt in
    // init().
    void initTestCase() { setMessageBoxHandler(captureBox); }

    void init()
    {
        // Replaces the previous test's database. The windows are locals of their tests, so none of
        // them still holds the old one at this point.
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), s("Α"), s("A"));
        // The customer with a mail address, a mobile number and the one stored activity.
        papa = addParty(db(), co.company, co.shop1, 1,
                        {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Code"), s("Π-1")}, {s("Customer_email"), s("papa@example.gr")},
                         {s("Customer_CellPhone"), s("6971234567")}});
        // Has neither address nor activity: mailIcon relies on the first, the empty search in
        // searchAndQueueSms on the second.
        nomail = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Νίκας")}, {s("Customer_Code"), s("Ν-1")}});
        cat1 = id("INSERT INTO CustomersCrmCat1 (CustomerCrmCat1_Title, CustomerCrmCat1_Color) VALUES ('Ένα', 255) RETURNING CustomerCrmCat1_id");
        cat3 = id("INSERT INTO CustomersCrmCat3 (CustomerCrmCat3_Title) VALUES ('Τρία') RETURNING CustomerCrmCat3_id");
        salesman = id("INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:c, 'Σταύρου') RETURNING salesman_id", {{s("c"), co.company}});
        // Sets the first and third categories and leaves the second NULL, so a new activity that
        // takes them over can be checked for a gap in the middle as well.
        db().exec(s("INSERT INTO CustomersCrmApps (CustomerCrmApp_Customer_id, CustomerCrmApp_Date, CustomerCrmApp_CustomerCrmCat1_id,"
                    " CustomerCrmApp_CustomerCrmCat3_id, CustomerCrmApp_Info) VALUES (:c, :d, :k1, :k3, 'Πρώτη επαφή')"),
                  {{s("c"), papa}, {s("d"), QDate(2025, 2, 5)}, {s("k1"), cat1}, {s("k3"), cat3}});
        grantAllRights(db(), co.user);
        m_session.Company_ID = int(co.company);
        m_session.User_ID = int(co.user);
        m_session.Username = s("χρήστης");
        m_session.User_Shop_Id = QString::number(co.shop1);
        m_session.User_Shops2See_Ids = QString::number(co.shop1);
        m_session.online = s("0");
        g_boxes.clear();
    }

    void logNewActivityAndMessages()
    {
        Tcrm_form form(db(), m_session);
        // Fixes the current day, so the date proposed for a new activity can be compared with a
        // constant. It must be set before New is clicked.
        form.today = [] { return QDate(2026, 4, 1); };
        form.show();
        // No customer is chosen yet, so New and then Reload each answer with a message of their
        // own.
        form.New_btn->click();
        QCOMPARE(g_boxes, QStringList{texts::chooseCustomerForNew()});
        form.Reload_btn->click();
        QCOMPARE(g_boxes.last(), texts::chooseCustomerForReload());
        g_boxes.clear();
        // Replaces the customer picker: the exact text "Παπ" gives papa and anything else gives 0,
        // so the check also proves that the typed text reaches it.
        form.pickCustomer = [this](const QString &typed) { return typed == s("Παπ") ? papa : 0; };
        form.Search_txt->setText(s("Παπ"));
        // Return in the search box starts the pick; the name and the history are then filled
        // without a further click.
        QTest::keyClick(form.Search_txt, Qt::Key_Return);
        QCOMPARE(form.customerId(), papa);
        QCOMPARE(form.LastName_txt->text(), s("Παπαδόπουλος"));
        QCOMPARE(form.history()->model()->rowCount(), 1);
        form.New_btn->click();
        QCOMPARE(boxDate(form.AppDate_date), QDate(2026, 4, 1));
        // Expected to match the stored activity: cat1, then 0 for the category it leaves NULL,
        // then cat3.
        QCOMPARE(form.Cat_cmb[0]->currentData().toLongLong(), cat1);
        QCOMPARE(form.Cat_cmb[1]->currentData().toLongLong(), 0);
        QCOMPARE(form.Cat_cmb[2]->currentData().toLongLong(), cat3);
        QVERIFY(!form.CatColour_lbl[0]->styleSheet().isEmpty()); // the category's colour shown
        form.Info_txt->setPlainText(s("Δεύτερη επαφή"));
        // Returns true when the activity was written. The history must show the second row by
        // itself, without Reload being clicked.
        QVERIFY(form.storeActivity());
        QVERIFY(g_boxes.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM CustomersCrmApps"), 2);
        QCOMPARE(form.history()->model()->rowCount(), 2);
        // A next contact before the contact is refused in Greek, nothing written.
        form.New_btn->click();
        // New proposes 1 April 2026 as the contact date, so 1 March lies before it.
        setBoxDate(form.NextDate_date, QDate(2026, 3, 1));
        QVERIFY(!form.storeActivity());
        QCOMPARE(g_boxes, QStringList{texts::nextBeforeDate()});
        QCOMPARE(count("SELECT COUNT(*) FROM CustomersCrmApps"), 2);
    }

    void mailIcon()
    {
        Tcrm_form form(db(), m_session);
        QStringList opened;
        // Catches the address instead of starting a mail program, and returns true to report that
        // it was opened.
        form.openMail = [&](const QString &url) {
            opened << url;
            return true;
        };
        // The customer without an address comes first, while the list is still empty, so a wrong
        // call would show up.
        form.openCustomer(nomail);
        form.Mail_btn->click();
        QVERIFY(opened.isEmpty());
        form.openCustomer(papa);
        form.Mail_btn->click();
        QCOMPARE(opened, QStringList{s("mailto:papa@example.gr")});
    }

    void lockedSalesmanBox_data()
    {
        QTest::addColumn<QString>("unlock");
        QTest::addColumn<bool>("enabled");
        // The values are strings because the parameter is stored as text; "1" opens the box and
        // "0" keeps it locked.
        QTest::newRow("locked") << s("0") << false;
        QTest::newRow("unlocked") << s("1") << true;
    }
    void lockedSalesmanBox()
    {
        QFETCH(QString, unlock);
        QFETCH(bool, enabled);
        // Both parameters are written before either window is built, since the box is checked as
        // soon as the window is shown.
        parameter("DefaultSalesman_id", QString::number(salesman));
        parameter("UnlockCRMSalesman", unlock);
        Tcrm_form form(db(), m_session);
        form.show();
        QCOMPARE(form.Salesman_cmb->isEnabled(), enabled);
        form.openCustomer(papa);
        form.New_btn->click();
        // The default salesman is filled in whether or not the box is locked; the lock only stops
        // the user from changing it.
        QCOMPARE(form.Salesman_cmb->currentData().toLongLong(), salesman);
        TCrmAdvSearch_form search(db(), m_session);
        search.show();
        // The search hands out its filter fields as general widgets by key, so the cast recovers
        // the combo box.
        auto *box = qobject_cast<QComboBox *>(search.filter(filter::salesman));
        QCOMPARE(box->isEnabled(), enabled);
        QCOMPARE(box->currentData().toLongLong(), salesman);
        search.clearFilters();
        // Clearing the criteria must leave the default salesman in place, in the locked and in the
        // unlocked case alike.
        QCOMPARE(box->currentData().toLongLong(), salesman);
    }

    void historyLayoutKept()
    {
        // Declared first, so the folder outlives both windows that use it.
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        {
            // The inner block closes and destroys the first window, so the second can take the
            // layout only from what was saved.
            Tcrm_form form(db(), m_session);
            form.show();
            form.history()->setColumnWidth(s("CustomerCrmApp_Info"), 333);
            form.history()->setColumnVisible(s("salesman_name"), false);
            form.close();
        }
        // The file's path is derived from the user's name, so the second window must run with the
        // same session to find it.
        QVERIFY(QFileInfo::exists(tableLayoutFile(m_session.Username)));
        Tcrm_form again(db(), m_session);
        again.show();
        QCOMPARE(again.history()->columnWidth(s("CustomerCrmApp_Info")), 333);
        QVERIFY(!again.history()->isColumnVisible(s("salesman_name")));
    }

    void searchAndQueueSms()
    {
        TCrmAdvSearch_form form(db(), m_session);
        form.show();
        QVERIFY(!form.Pages->isTabEnabled(1));
        // Capitals without an accent do match Νίκας, so the empty answer comes from the missing
        // activity and not from the spelling.
        qobject_cast<QLineEdit *>(form.filter(filter::lastname))->setText(s("ΝΙΚ"));
        QVERIFY(!form.search()); // Νίκας has no activity
        QCOMPARE(g_boxes, QStringList{texts::crmNothingFound()});
        // A search that finds nothing must leave the results tab closed.
        QVERIFY(!form.Pages->isTabEnabled(1));
        g_boxes.clear();
        // Finds papa's one activity, which is why the status text is compared with a count of 1.
        qobject_cast<QLineEdit *>(form.filter(filter::lastname))->setText(s("παπα"));
        QVERIFY(form.search());
        QCOMPARE(form.Pages->currentIndex(), 1);
        QVERIFY(form.Excel_btn->isEnabled());
        QCOMPARE(form.Status_lbl->text(), texts::crmResults(1));
        form.results()->setFocusedRow(0);
        form.results()->view()->selectAll();
        int smsForms = 0;
        // Replaces the opening of the SMS window with a counter. The count of 1 shows that
        // queueing leads to the window once.
        form.openSmsForm = [&] { ++smsForms; };
        form.queueSms();
        QCOMPARE(smsForms, 1);
        QCOMPARE(g_boxes, QStringList{texts::smsQueueQuestion()});
        QCOMPARE(db().scalar(s("SELECT Sms2Send_Customer_id FROM Sms2Send")).toLongLong(), papa);
        // Going back to the criteria page must disable Excel, although the results are still
        // there.
        form.Pages->setCurrentIndex(0);
        QVERIFY(!form.Excel_btn->isEnabled());
    }

    void remarksManager()
    {
        // No progress is given, so this remark counts as open. The one inserted next has progress
        // 100 and appears only after ShowAll.
        const qint64 open = id("INSERT INTO CustomersComments (CustomerComment_Customer_id, CustomerComment_Menu, CustomerComment_Text)"
                               " VALUES (:c, 'Αποθήκη', '<b>Να φύγει</b>') RETURNING CustomerComment_id", {{s("c"), papa}});
        id("INSERT INTO CustomersComments (CustomerComment_Customer_id, CustomerComment_Menu, CustomerComment_Progress)"
           " VALUES (:c, 'Αγορές', 100) RETURNING CustomerComment_id", {{s("c"), papa}});
        TCustomerComments_Form form(db(), m_session);
        form.show();
        QCOMPARE(form.remarks()->model()->rowCount(), 1);
        // The open remark is current as soon as the window is shown, without a click, so the new
        // comment has a remark to belong to.
        QCOMPARE(form.commentId(), open);
        form.NewComment_btn->click();
        QCOMPARE(form.thread()->rowCount(), 1);
        // Column 3 of the thread holds the comment's text. The row added by the button reaches the
        // table only with save().
        form.thread()->item(0, 3)->setText(s("Το κοιτάμε"));
        QVERIFY(form.save());
        QCOMPARE(db().scalar(s("SELECT CustomerCommentDetail_User_id FROM CustomersCommentsDetails")).toLongLong(), co.user);
        QCOMPARE(db().scalar(s("SELECT CustomerCommentDetail_CustomerComment_id FROM CustomersCommentsDetails")).toLongLong(), open);
        // The list's latest text must follow the save at once, without the window being reopened.
        QCOMPARE(form.remarks()->value(0, s("CustomerComment_LatestText")).toString(), s("Το κοιτάμε"));
        form.ShowAll_btn->click();
        QCOMPARE(form.remarks()->model()->rowCount(), 2);
        // Marks the comment to delete. The count of 0 afterwards, with no call to save(), shows
        // that deletion takes effect immediately.
        form.thread()->setCurrentCell(0, 3);
        form.DeleteComment_btn->click();
        QCOMPARE(count("SELECT COUNT(*) FROM CustomersCommentsDetails"), 0);
    }

    void usedWayRefused()
    {
        const qint64 way = id("INSERT INTO CustomersCrmAppsTypes (CustomerCrmAppType_Title) VALUES ('Τηλέφωνο') RETURNING CustomerCrmAppType_id");
        // There is no WHERE because init() left exactly one activity; it now refers to the way as
        // its next contact, which makes the way used.
        db().exec(s("UPDATE CustomersCrmApps SET CustomerCrmApp_NextAppType_id = :w"), {{s("w"), way}});
        // One generic window serves several code tables and is told by the form name which one to
        // edit.
        CodeTableForm ways(s("TCrmAppsTypes_form"), db(), m_session);
        ways.show();
        ways.grid()->setFocusedRow(0);
        ways.delete_btnClick();
        // Only the last box is compared, so a question shown before the refusal would not disturb
        // the check.
        QCOMPARE(g_boxes.last(), reference::tables::rowInUseText());
        QCOMPARE(count("SELECT COUNT(*) FROM CustomersCrmAppsTypes"), 1);
        // A title longer than its column is refused by name, nothing written.
        const int row = ways.table().insertRow();
        ways.table().setValue(row, s("CustomerCrmAppType_Title"), QString(101, u'Α'));
        // store() returns the message of the refusal, and an empty string would mean success.
        QVERIFY(!ways.table().store().isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM CustomersCrmAppsTypes"), 1);
        // A used state of the remarks likewise.
        const qint64 state = id("INSERT INTO CustomersCommentsTypes (CustomerCommentType_Title) VALUES ('Νέο') RETURNING CustomerCommentType_id");
        const qint64 r = id("INSERT INTO CustomersComments (CustomerComment_Customer_id) VALUES (:c) RETURNING CustomerComment_id", {{s("c"), papa}});
        // A comment that carries the state is what makes the state used; the remark it hangs on
        // exists just for this row.
        db().exec(s("INSERT INTO CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_User_id,"
                    " CustomerCommentDetail_CustomersTypes_id, CustomerCommentDetail_DateTime) VALUES (:r, :u, :s, :at)"),
                  {{s("r"), r}, {s("u"), co.user}, {s("s"), state}, {s("at"), QDateTime(QDate(2025, 1, 1), QTime(9, 0))}});
        CodeTableForm states(s("TCustomerCommentsTypes_form"), db(), m_session);
        states.show();
        states.grid()->setFocusedRow(0);
        states.delete_btnClick();
        QCOMPARE(g_boxes.last(), reference::tables::rowInUseText());
        // With the reference gone, the same window and the same row must now allow the deletion,
        // so the use has to be looked up at each attempt and not remembered from the first.
        db().exec(s("DELETE FROM CustomersCommentsDetails"));
        states.delete_btnClick();
        QCOMPARE(g_boxes.last(), s("Η Κατάσταση διαγράφηκε με επιτυχία."));
        QCOMPARE(count("SELECT COUNT(*) FROM CustomersCommentsTypes"), 0);
    }
};

// The generated moc code is included after the class because a class with Q_OBJECT is defined in
// this .cpp file and not in a header.
KOVIRA_DB_TEST_MAIN(CrmFormsTest)
#include "tdb_crm_forms.moc"
