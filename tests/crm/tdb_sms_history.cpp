// The SMS tables' editors and the two windows over the central SMS record: a field that
// names no column of the sending list is never stored, the memo edits the stored text, the
// index keeps to seven days and to the company's account, the search queues each chosen
// party once, and both windows close when the central database cannot be reached.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/SmsHistory.h"
#include "crm/ui/SmsHistoryForms.h"
#include "reference/model/ReferenceScope.h"
#include "reference/model/tables/CodeTables.h"
#include "reference/ui/tables/CodeTableForm.h"
#include "tests/crm/SmsCentral.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::reference::tables;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The windows the test opened besides its own, closed.
int closeOthers(const QString &objectName)
{
    // Only visible windows are counted, since topLevelWidgets() also returns hidden ones. It
    // returns a list of its own, so closing a window inside the loop does not disturb the
    // iteration. The count lets a test assert that a window was really opened.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible()) {
            ++n;
            w->close();
        }
    return n;
}
} // namespace

// Works over two databases: the company's own, which holds the parties, the queue and the code
// tables, and the central one, which holds the sent messages by account. Messages are seeded
// straight into the central, and the windows must find only those of the logged-in company's
// account.
class SmsHistoryTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    std::unique_ptr<SmsCentral> m_central;
    // The test logs in as co. The other company exists to supply a party that the user must not be
    // able to choose.
    CompanyFixture co, other;
    qint64 m_account = 0, m_otherAccount = 0;
    qint64 alpha = 0, beta = 0;

    void param(const QString &code, const QString &value) { setUserParameter(db(), co.company, co.user, code, value); }

    // Puts one delivered message in the central record. SMS_Customer_id is the central account and
    // SMS_KoviraCustomer_id the party in the company's own database; mixing them up would break
    // the account filter under test. The message id is made of party and day only, so the two
    // messages to beta on 3 March 2026 in the search test share one id under different accounts.
    void sms(qint64 account, qint64 party, const QString &name, const QDate &day, const QString &text = s("Καλημέρα"))
    {
        m_central->db().exec(s("INSERT INTO SMS (SMS_smsid, SMS_Customer_id, SMS_KoviraCustomer_id, SMS_KoviraCustomer_Name, SMS_phone, SMS_text,"
                               " SMS_status, SMS_Date, SMS_Type) VALUES (:i, :a, :k, :n, '306900000000', :t, 'Delivered', :d, 'sms')"),
                             {{s("i"), s("id-%1-%2").arg(party).arg(day.toString(Qt::ISODate))},
                              {s("a"), account},
                              {s("k"), party},
                              {s("n"), name},
                              {s("t"), text},
                              {s("d"), day}});
    }

    // Builds the same table object an editor works on, found by the editor's form class. Its scope
    // comes from the session, so this can only be called after logIn(). Each call gives a separate
    // object, which is how a test reads back what another one stored.
    CodeTable table(const char *formClass)
    {
        const CodeTableMember *m = codeTableMember(s(formClass));
        Q_ASSERT(m);
        return CodeTable(db(), reference::Scope::fromSession(m_session), *m);
    }

private Q_SLOTS:
    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        other = makeCompany(d, s("Β"), s("B"));
        d.exec(s("UPDATE Companies SET Company_SMS_Code = 'K-1' WHERE company_id = :c"), {{s("c"), co.company}});
        logIn(co);
        m_session.Username = s("admin_A");
        param(s("SMStype"), s("0"));
        m_central = std::make_unique<SmsCentral>(s("K-1"), s("Α"));
        // A second account, 'K-2', stands beside the company's 'K-1', so that a query without the
        // account filter would bring in foreign rows and fail the counts.
        m_central->db().exec(s("INSERT INTO Customers (Customer_Code, Customer_Name) VALUES ('K-2', 'Β')"));
        m_account = m_central->account(s("K-1"));
        m_otherAccount = m_central->account(s("K-2"));
        // Alpha has a customer code and beta has none; the search test reads alpha's code back
        // after choosing it.
        alpha = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Άλφα")}, {s("Customer_code"), s("Π-1")}, {s("Customer_CellPhone"), s("6971111111")}});
        beta = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Βήτα")}, {s("Customer_CellPhone"), s("6972222222")}});
    }

    void cleanup()
    {
        // A failed check leaves its test at once, perhaps with the mass-SMS window still open. It
        // is closed here before the session and the central database go away.
        closeOthers(s("Sms2Customers_form"));
        if (m_module)
            m_module->DisconnectSmsServer();
        logOut();
        m_central.reset();
    }

    // ---- the editors -----------------------------------------------------------------

    void aFieldNamingNoListColumnIsNotStored_data()
    {
        // Each row below runs with its own init() and so with an empty field table, which is why
        // the test can expect exactly 1 or 0 stored rows.
        QTest::addColumn<QString>("dataField");
        QTest::addColumn<bool>("stored");
        QTest::newRow("first name") << "Customer_Firstname" << true;
        // Column names are matched without regard to case.
        QTest::newRow("another case") << "customer_firstname" << true;
        QTest::newRow("country") << "country_title" << true;
        QTest::newRow("a column outside the list") << "Customer_Password" << false;
        QTest::newRow("SQL in the name") << "Customer_Firstname FROM Users --" << false;
        QTest::newRow("empty") << "" << false;
    }

    void aFieldNamingNoListColumnIsNotStored()
    {
        QFETCH(QString, dataField);
        QFETCH(bool, stored);
        CodeTable fields = table("TSmsTextFields_form");
        fields.load();
        const int row = fields.insertRow();
        // The title is valid in each case, so a refusal can only come from the data field.
        fields.setValue(row, s("SmsTextField_Title"), s("#όνομα#"));
        fields.setValue(row, s("SmsTextField_DataField"), dataField);
        // store() returns the problem as text, and an empty string means the row was stored.
        const QString problem = fields.store();
        QCOMPARE(problem.isEmpty(), stored);
        // A refusal quotes the offending name, so the user can see which entry is wrong. An empty
        // name has nothing to quote and gets the prompt to choose a field.
        if (!stored)
            QVERIFY2(problem.contains(dataField.isEmpty() ? s("Επιλέξτε το πεδίο της βάσης δεδομένων") : dataField), qPrintable(problem));
        QCOMPARE(count(s("SELECT COUNT(*) FROM SmsTextFields")), stored ? 1 : 0);
        // Nothing stored reaches the sending: the fields read back are the list's own.
        for (const crm::SmsField &f : crm::smsFields(db()))
            QVERIFY(crm::smsFieldProblem(f.dataField).isEmpty());
    }

    void endingRulesNeedTheirFieldAndKeepTheFieldsOrder()
    {
        db().exec(s("INSERT INTO SmsTextFields (SmsTextField_Title, SmsTextField_DataField) VALUES ('#όνομα#', 'Customer_Firstname')"));
        db().exec(s("INSERT INTO SmsTextFields (SmsTextField_Title, SmsTextField_DataField) VALUES ('#επώνυμο#', 'Customer_Lastname')"));
        // The ids are given out in insertion order, so the smallest belongs to #όνομα# and the
        // largest to #επώνυμο#.
        const qint64 first = db().scalar(s("SELECT MIN(SmsTextField_id) FROM SmsTextFields")).toLongLong();
        const qint64 second = db().scalar(s("SELECT MAX(SmsTextField_id) FROM SmsTextFields")).toLongLong();
        CodeTable rules = table("TSmsTextFieldsReplace_form");
        rules.load();
        // The field list offers the titles.
        const CodeColumn &field = rules.member().columns.first();
        QCOMPARE(rules.choices(field), (QList<QPair<QVariant, QString>>{{first, s("#όνομα#")}, {second, s("#επώνυμο#")}}));
        // This rule has no field yet, so the store must refuse it and write nothing. The row stays
        // in the table object, and the lines below complete it and do not insert it again.
        int row = rules.insertRow();
        rules.setValue(row, s("SmsTextFieldReplace_Find"), s("ος"));
        QCOMPARE(rules.store(), s("Επιλέξτε το πεδίο SMS του κανόνα."));
        QCOMPARE(count(s("SELECT COUNT(*) FROM SmsTextFieldsReplace")), 0);
        rules.setValue(row, s("SmsTextFieldReplace_SmsTextField_id"), second);
        rules.setValue(row, s("SmsTextFieldReplace_Replace"), s("ε"));
        // The rule for the first field is added after the one for the second. Insertion order is
        // thus the reverse of field order, and the reload can show which of the two is kept.
        row = rules.insertRow();
        rules.setValue(row, s("SmsTextFieldReplace_SmsTextField_id"), first);
        rules.setValue(row, s("SmsTextFieldReplace_Find"), s("ης"));
        rules.setValue(row, s("SmsTextFieldReplace_Replace"), s("η"));
        QCOMPARE(rules.store(), QString());
        // A fresh object reads from the database, so the order checked is that of the load and not
        // of the rows still held by the first object.
        CodeTable again = table("TSmsTextFieldsReplace_form");
        QCOMPARE(again.load(), 2);
        QCOMPARE(again.value(0, s("SmsTextFieldReplace_SmsTextField_id")).toLongLong(), first);
        QCOMPARE(again.value(1, s("SmsTextFieldReplace_SmsTextField_id")).toLongLong(), second);
        // The rules reach the sending under their fields.
        const QList<crm::SmsField> fields = crm::smsFields(db());
        QCOMPARE(fields.size(), 2);
        // Each pair is the ending to find and its replacement. The rule entered last appears under
        // the first field, which shows that rules are attached by field id and not by position.
        QCOMPARE(fields.at(0).endings, (QList<QPair<QString, QString>>{{s("ης"), s("η")}}));
        QCOMPARE(fields.at(1).endings, (QList<QPair<QString, QString>>{{s("ος"), s("ε")}}));
    }

    void theMemoEditsTheFocusedText()
    {
        db().exec(s("INSERT INTO SmsStored (SmsStored_text) VALUES ('Πρώτο')"));
        db().exec(s("INSERT INTO SmsStored (SmsStored_text) VALUES ('Δεύτερο')"));
        std::unique_ptr<CodeTableForm> form = forms::createForm<CodeTableForm>(s("TSmsStored_form"));
        QVERIFY(form);
        form->show();
        QCOMPARE(form->windowTitle(), s(" Αποθηκευμένα SMS"));
        auto *memo = form->findChild<QPlainTextEdit *>(s("SmsStored_text_memo"));
        QVERIFY(memo);
        // Moving the focus is what loads the memo: row 1 is the second text stored.
        form->grid()->setFocusedRow(1);
        QCOMPARE(memo->toPlainText(), s("Δεύτερο"));
        // The new text has a line break, because a memo, unlike a one-line cell, must bring both
        // lines through to the database unchanged.
        memo->setPlainText(s("Δεύτερο\nμε δύο γραμμές"));
        form->store_btnClick();
        QCOMPARE(db().scalar(s("SELECT SmsStored_text FROM SmsStored WHERE SmsStored_text LIKE 'Δεύτερο%'")).toString(), s("Δεύτερο\nμε δύο γραμμές"));
        // Going back to the first row must show its own text; an edit written to the wrong row
        // would show up here or in the count below.
        form->grid()->setFocusedRow(0);
        QCOMPARE(memo->toPlainText(), s("Πρώτο"));
        QCOMPARE(count(s("SELECT COUNT(*) FROM SmsStored WHERE SmsStored_text = 'Πρώτο'")), 1);
        form->close();
    }

    // ---- the index ---------------------------------------------------------------------

    void theIndexKeepsToSevenDaysAndTheAccount_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("rows"); // -1: refused
        // The limit is on the difference between the dates: 8 - 1 = 7 is still allowed, although
        // that covers eight calendar days. The three rows are the messages of 1, 4 and 8 March;
        // the other account's message of 4 March is left out.
        QTest::newRow("1st to 8th") << QDate(2026, 3, 1) << QDate(2026, 3, 8) << 3;
        // One day more, 9 - 1 = 8, is refused.
        QTest::newRow("1st to 9th") << QDate(2026, 3, 1) << QDate(2026, 3, 9) << -1;
        QTest::newRow("one day, its last message included") << QDate(2026, 3, 8) << QDate(2026, 3, 8) << 1;
        // Five days apart although the year changes, so the difference must be taken on whole
        // dates. It finds the message of 31 December.
        QTest::newRow("across the year") << QDate(2025, 12, 28) << QDate(2026, 1, 2) << 1;
        QTest::newRow("no start") << QDate() << QDate(2026, 3, 8) << -1;
    }

    void theIndexKeepsToSevenDaysAndTheAccount()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, rows);
        m_central->pointAt(db(), co.company, co.user);
        sms(m_account, alpha, s("Άλφα"), QDate(2026, 3, 1));
        sms(m_account, beta, s("Βήτα"), QDate(2026, 3, 4));
        sms(m_account, alpha, s("Άλφα"), QDate(2026, 3, 8));
        sms(m_account, alpha, s("Άλφα"), QDate(2026, 3, 9));
        sms(m_account, alpha, s("Άλφα"), QDate(2025, 12, 31));
        // Falls inside the accepted March range of the first row but belongs to the other account.
        // Counting it would give 4 rows there, not 3.
        sms(m_otherAccount, 999, s("Ξένος"), QDate(2026, 3, 4));
        forms::LabelBoxes boxes;
        TSmsFromServer_form form(db(), m_session, m_module.get());
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QVERIFY(form.isLoaded());
        // The start is set before the end because the form moves one date when the other passes
        // it. With the end set last and not before the start, both keep the values of the data
        // row.
        setBoxDate(form.Date1, from);
        setBoxDate(form.Date2, to);
        form.refresh_btnClick();
        if (rows < 0) {
            // The two refusals have different messages: a missing date asks for dates, a range
            // that is too long names the limit. After either one the list stays empty and the
            // results tab cannot be reached.
            QVERIFY(boxes.saw(from.isValid() ? s("Οι ημερομηνίες δεν μπορούν να απέχουν περισσότερο από 7 ημέρες.") : s("Συμπληρώστε ημερομηνίες.")));
            QCOMPARE(form.grid()->model()->rowCount(), 0);
            QVERIFY(!form.tabs()->isTabEnabled(1));
            return;
        }
        QCOMPARE(form.grid()->model()->rowCount(), rows);
        QCOMPARE(form.countLabel()->text(), s(" Αποτελέσματα :  %1").arg(rows));
        QCOMPARE(form.tabs()->currentIndex(), 1);
        for (int r = 0; r < rows; ++r)
            QVERIFY(form.grid()->value(r, s("SMS_KoviraCustomer_Name")).toString() != s("Ξένος"));
    }

    void theIndexDatesKeepTheirOrderAndAnEmptyRangeSaysSo()
    {
        m_central->pointAt(db(), co.company, co.user);
        forms::LabelBoxes boxes;
        TSmsFromServer_form form(db(), m_session, m_module.get());
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        setBoxDate(form.Date1, QDate(2026, 3, 5));
        setBoxDate(form.Date2, QDate(2026, 3, 3)); // an end before the start moves the start back
        QCOMPARE(boxDate(form.Date1), QDate(2026, 3, 3));
        setBoxDate(form.Date1, QDate(2026, 3, 6)); // a start after the end moves the end on
        QCOMPARE(boxDate(form.Date2), QDate(2026, 3, 6));
        // The range is now the single day 6 March 2026, and this test has seeded no messages, so
        // the search is accepted and finds nothing.
        form.refresh_btnClick();
        QVERIFY(boxes.saw(s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")));
        QCOMPARE(form.countLabel()->text(), s(" Αποτελέσματα :  0"));
        form.findChild<QPushButton *>(s("new"))->click();
        QVERIFY(!boxDate(form.Date1).isValid());
        QVERIFY(!boxDate(form.Date2).isValid());
    }

    void bothWindowsCloseWithoutTheCentralDatabase_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<bool>("reachable"); // reached, but no account for the company's code
        QTest::newRow("index, unreachable") << "TSmsFromServer_form" << false;
        QTest::newRow("search, unreachable") << "TcustomersSmsSearch_form" << false;
        QTest::newRow("index, no account") << "TSmsFromServer_form" << true;
        QTest::newRow("search, no account") << "TcustomersSmsSearch_form" << true;
    }

    void bothWindowsCloseWithoutTheCentralDatabase()
    {
        QFETCH(QString, formClass);
        QFETCH(bool, reachable);
        if (reachable) {
            m_central->pointAt(db(), co.company, co.user);
            // The central knows 'K-1' and 'K-2' only. With 'K-9' the connection succeeds but the
            // account lookup finds nothing, and the window must close with the same message as
            // when the database is unreachable.
            db().exec(s("UPDATE Companies SET Company_SMS_Code = 'K-9' WHERE company_id = :c"), {{s("c"), co.company}});
        }
        QVERIFY(FormRegistry::global().has(formClass));
        forms::LabelBoxes boxes;
        std::unique_ptr<SmsHistoryForm> form = forms::openForm<SmsHistoryForm>(formClass);
        QVERIFY(form);
        QTRY_VERIFY(boxes.saw(s("Η σύνδεση με τον Vorlane SMS Server δεν ολοκληρώθηκε,")));
        QVERIFY(boxes.saw(s("Παρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.")));
        // Retried, since the window may close only after the event loop has run.
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(!form->isLoaded());
    }

    void theOwnAccountGatewayClosesTheIndexOnly()
    {
        m_central->pointAt(db(), co.company, co.user);
        // With SMStype at "1" the index closes itself while the search still opens on the same
        // central database. The parameter has to be set before either window is built.
        param(s("SMStype"), s("1"));
        forms::LabelBoxes boxes;
        TSmsFromServer_form index(db(), m_session, m_module.get());
        index.setAttribute(Qt::WA_DeleteOnClose, false);
        index.show();
        QTRY_VERIFY(!index.isVisible());
        TcustomersSmsSearch_form search(db(), m_session, m_module.get());
        search.setAttribute(Qt::WA_DeleteOnClose, false);
        search.show();
        QVERIFY(search.isLoaded());
        QVERIFY(search.isVisible());
        // The index closes without a word here, unlike in the unreachable case, and the search
        // raises no message either.
        QVERIFY(boxes.texts.isEmpty());
    }

    // ---- the search --------------------------------------------------------------------

    void theSearchFiltersAndQueuesEachPartyOnce()
    {
        m_central->pointAt(db(), co.company, co.user);
        // A message from 2024 is included to show that the search, unlike the index, has no
        // seven-day limit.
        sms(m_account, alpha, s("Άλφα"), QDate(2024, 1, 5));
        sms(m_account, alpha, s("Άλφα"), QDate(2026, 3, 2));
        sms(m_account, beta, s("Βήτα"), QDate(2026, 3, 3));
        // The party is beta but the account is not the company's, so this row can only be kept out
        // by the account filter and not by the party.
        sms(m_otherAccount, beta, s("Ξένος"), QDate(2026, 3, 3));
        forms::LabelBoxes boxes;
        // "ΝΑΙ" is yes, the answer to give when the window asks for confirmation.
        boxes.answer = s("ΝΑΙ");
        TcustomersSmsSearch_form form(db(), m_session, m_module.get());
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QVERIFY(form.isLoaded());
        QVERIFY(!form.tabs()->isTabEnabled(1));

        // No dates and no party: every message of the company's account, however old.
        form.refresh_btnClick();
        QCOMPARE(form.grid()->model()->rowCount(), 3);
        QVERIFY(form.tabs()->isTabEnabled(1));
        QCOMPARE(form.tabs()->currentIndex(), 1);
        // Back on the filters the results wait for the next search.
        form.tabs()->setCurrentIndex(0);
        QVERIFY(!form.tabs()->isTabEnabled(1));

        // The party chosen through the lookup, shown by code and name.
        form.pickCustomer = [this](const QString &) { return alpha; };
        form.chooseCustomer(s("*"));
        QCOMPARE(form.chosenCustomer(), alpha);
        QVERIFY(form.name_edit->text().startsWith(s("Άλφα")));
        QCOMPARE(form.code1->text(), s("Π-1"));
        // A range of nearly a year is accepted here. Of alpha's two messages it drops the one of 5
        // January 2024, and beta's is dropped by the party, which leaves 2 March 2026.
        setBoxDate(form.SmsDate1, QDate(2026, 1, 1));
        setBoxDate(form.SmsDate2, QDate(2026, 12, 31));
        form.refresh_btnClick();
        QCOMPARE(form.grid()->model()->rowCount(), 1);
        QCOMPARE(form.grid()->value(0, s("SMS_Date")).toDate(), QDate(2026, 3, 2));

        // A party of another company is not chosen.
        const qint64 foreign = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}});
        form.pickCustomer = [foreign](const QString &) { return foreign; };
        form.chooseCustomer(s("*"));
        // A refused choice leaves the earlier one in place and does not clear it.
        QCOMPARE(form.chosenCustomer(), alpha);
        QVERIFY(boxes.saw(s("δεν ανήκει στην εταιρεία του χρήστη")));

        // "Καθαρισμός Κριτηρίων", then all three chosen: two messages of one party queue it once.
        form.clearClick();
        QCOMPARE(form.chosenCustomer(), 0);
        QVERIFY(form.code1->text().isEmpty());
        // Clearing also emptied the two dates: the 2024 message is back and the count is 3 again.
        form.refresh_btnClick();
        QCOMPARE(form.grid()->model()->rowCount(), 3);
        form.grid()->view()->selectAll();
        // The result counts parties, not messages: alpha, alpha and beta are selected and 2 are
        // queued.
        QCOMPARE(form.queueSelected(), 2);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{s("u"), co.user}}), 2);
        // Together with the total of 2 above, two distinct parties among alpha and beta mean one
        // row for each and no others.
        QCOMPARE(count(s("SELECT COUNT(DISTINCT Sms2Send_Customer_id) FROM Sms2Send WHERE Sms2Send_Customer_id IN (:a, :b)"),
                       {{s("a"), alpha}, {s("b"), beta}}),
                 2);
        // The mass-SMS window opened through the registry.
        QCOMPARE(closeOthers(s("Sms2Customers_form")), 1);
    }
};

KOVIRA_DB_TEST_MAIN(SmsHistoryTest)
#include "tdb_sms_history.moc"
