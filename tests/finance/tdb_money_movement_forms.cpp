// The money and bank movement windows driven as a user drives them: the entry checks in
// their order, a transfer stored from the bank entry, the managers' filters (visible shops,
// barred kinds, dates), change and delete off when offline or without the rights, and the
// change of a bank movement another movement owns refused with its message.
#include "core/model/grid/ServerModeModel.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "finance/model/MoneyMovements.h"
#include "finance/procedures/MoneyAccounts.h"
#include "finance/procedures/MoneyMovements.h"
#include "finance/ui/AccountSearches.h"
#include "finance/ui/MovementsManager.h"
#include "finance/ui/TDirectLogariasmosBankTransaction_Form.h"
#include "finance/ui/TDirectLogariasmosTransaction_Form.h"
#include "parties/procedures/ledger/BankMovements.h"
#include "reports/model/ReportDocument.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kovira;
using namespace kovira::test;

namespace {
// Decodes UTF-8, which the Greek titles need. The helper s() below reads its bytes as Latin-1, so
// a Greek letter passed through it would come out as two wrong characters.
QString u8(const char *t) { return QString::fromUtf8(t); }
QString s(const char *t) { return QString::fromLatin1(t); }
} // namespace

// The company, accounts, kinds and bank accounts are made once in initTestCase and shared. init()
// empties the two movement tables before each data row, so a test counts just the movements it
// stored itself. Windows are driven through their button slots and their child controls, found by
// object name. What they would tell the user is collected in m_told, so a test checks both the
// database and the messages.
class TestMoneyMovementForms : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a;
    qint64 m_clerk = 0; // no rights
    qint64 m_account = 0, m_hidden = 0; // an account of shop 1, one of shop 2
    qint64 m_in = 0, m_barred = 0;      // money kinds; the second barred for the user
    // The transfer tests pay from m_bankA and receive on m_bankB; the helper money() uses m_bankA
    // alone.
    qint64 m_bankA = 0, m_bankB = 0;
    // Filled by the callbacks the tests put in place of the windows' message functions, and
    // compared as a whole list in most tests, so an extra message fails as well as a wrong one.
    QStringList m_told;

    Database &db() { return m_tdb->db(); }
    // The visible shops are set here to shop 1, whatever the user's own record says. That is why
    // the windows hide the account L2 while a procedure called directly for the same user still
    // returns it.
    Session session(qint64 user, bool offline = false)
    {
        Session se;
        se.Company_ID = int(m_a.company);
        se.User_ID = int(user);
        se.User_Shops2See_Ids = QString::number(m_a.shop1);
        se.ShopStorageForVouchers = int(m_a.storage1);
        se.Offline = offline;
        return se;
    }
    // Stores a movement of 12.5 straight through the procedure, without a window and its entry
    // checks, so that a barred kind or a hidden shop's account can be stored too. The bank
    // argument works as a switch: an empty text gives bank account 0, none, and any other text
    // gives m_bankA.
    qint64 money(qint64 account, qint64 kind, const QDate &day, const QString &bank = QString())
    {
        return proc::LogariasmosUpdate(db(), {.ReturnValue = 0,
                                              .User_id = m_a.user,
                                              .Company_id = 0,
                                              .Logariasmos_id = account,
                                              .LogariasmosTransaction_ID = kind,
                                              .LogariasmosTransaction_Date = QDateTime(day, QTime(0, 0)),
                                              .LogariasmosTransaction_TotalValue = s("12.5"),
                                              .LogariasmosTransaction_ShopStorage_id = m_a.storage1,
                                              .LogariasmosBank_id = bank.isEmpty() ? 0 : m_bankA})
            .output(s("@LogariasmosTransaction_New_id"))
            .toLongLong();
    }
    // Makes the first row current, as a click would. The grid must already hold a result, because
    // an index into an empty model is invalid and would leave no current row.
    template <class Manager> void focusFirst(Manager &m)
    {
        QAbstractItemView *view = m.grid()->view();
        view->setCurrentIndex(view->model()->index(0, 0));
    }
    // Finds an action by its object name, not its caption. A menu without that action gives false,
    // the same answer as a disabled one.
    bool enabled(QMenu *menu, const char *name)
    {
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                return a->isEnabled();
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Alpha"), s("A"));
        // The rights go to the fixture's user alone. The clerk created next belongs to the same
        // company and shop and sees the same movements, so the rights are what differs between the
        // two in managerActions.
        grantFormRights(db(), m_a.user, finance::movementsRightsForm(), {s("Delete"), s("Store")});
        m_clerk = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'clerk', 'x', :s, :s2) RETURNING Security_User_id"),
                              {{s("c"), m_a.company}, {s("s"), m_a.shop1}, {s("s2"), QString::number(m_a.shop1)}})
                      .toLongLong();
        auto account = [this](const char *code, qint64 shop) {
            return db().scalar(s("INSERT INTO Logariasmoi (Logariasmos_Company_ID, Logariasmos_Shop_id, Logariasmos_code, Logariasmos_title)"
                                 " VALUES (:c, :s, :code, :t) RETURNING Logariasmos_id"),
                               {{s("c"), m_a.company}, {s("s"), shop}, {s("code"), s(code)}, {s("t"), u8("Λογαριασμός ") + s(code)}})
                .toLongLong();
        };
        m_account = account("L1", m_a.shop1);
        m_hidden = account("L2", m_a.shop2);
        // The flag is "+" for a kind that brings money in and "-" for one that takes it out. Type
        // 4 is given to both, so the barred kind is a proper money kind and is missing from the
        // manager for no other reason than the row added below.
        auto kind = [this](const char *code, const char *flag) {
            return db().scalar(s("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                 " transaction_flag5) VALUES (:c, 4, :code, :d, :f) RETURNING transaction_id"),
                               {{s("c"), m_a.company}, {s("code"), s(code)}, {s("d"), u8("Κίνηση ") + s(code)}, {s("f"), s(flag)}})
                .toLongLong();
        };
        m_in = kind("IN", "+");
        m_barred = kind("BAR", "-");
        // A row in this table bars the kind for the user. moneyManagerFilters relies on it: the
        // movement it stores with this kind must not be counted.
        db().exec(s("INSERT INTO SecurityTransactions (SecurityTransaction_User_id, SecurityTransaction_Transaction_id) VALUES (:u, :k)"),
                  {{s("u"), m_a.user}, {s("k"), m_barred}});
        auto bank = [this](const char *code) {
            return db().scalar(s("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Description)"
                                 " VALUES (:c, :code, :d) RETURNING LogariasmosBank_id"),
                               {{s("c"), m_a.company}, {s("code"), s(code)}, {s("d"), u8("Όψεως ") + s(code)}})
                .toLongLong();
        };
        m_bankA = bank("BA");
        m_bankB = bank("BB");
    }
    // Qt Test calls this before each data row, not just once per test function, so the expected
    // counts of 0, 1 or 2 rows hold whatever ran before.
    void init()
    {
        m_told.clear();
        db().exec(s("DELETE FROM LogariasmoiTransactions"));
        db().exec(s("DELETE FROM LogariasmoiBanksTransactions"));
    }

    // Each refused row shows which check speaks first. The second row breaks two rules at once, a
    // value of 0 and no kind, and expects the message about the value, which fixes the order as
    // account, value, kind.
    void moneyEntryChecks_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("no account") << false << "10" << true << finance::noAccountMessage();
        QTest::newRow("a value of 0 before the kind") << true << "0" << false << finance::noValueMessage();
        QTest::newRow("an empty value") << true << "" << true << finance::noValueMessage();
        QTest::newRow("no kind") << true << "10" << false << finance::noKindMessage();
        QTest::newRow("stored") << true << "10,50" << true << finance::moneyStoredMessage();
    }
    void moneyEntryChecks()
    {
        QFETCH(bool, account);
        QFETCH(QString, value);
        QFETCH(bool, kind);
        QFETCH(QString, told);
        Session se = session(m_a.user);
        // Made on the heap and deleted by hand at the end, where the other entry tests switch
        // WA_DeleteOnClose off to keep their form on the stack. Deleting a QObject also drops a
        // deferred delete still waiting for it, so the two cannot collide.
        auto *form = new TDirectLogariasmosTransaction_Form(db(), se);
        form->dialogs.tell = [this](const QString &t) { m_told << t; };
        if (account)
            QVERIFY(form->setAccount(m_account));
        if (kind)
            form->setKind(m_in);
        form->findChild<QLineEdit *>(s("total"))->setText(value);
        form->store_btnClick();
        // Comparing with a list of one means the checks stop at the first failure: a form that
        // went on and told two things would fail here.
        QCOMPARE(m_told, QStringList{told});
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM LogariasmoiTransactions")).toInt(), told == finance::moneyStoredMessage() ? 1 : 0);
        // The value is typed with a decimal comma, "10,50", and must arrive as 10.50, not as 1050
        // or 10.
        if (told == finance::moneyStoredMessage())
            QCOMPARE(Money::fromVariant(db().scalar(s("SELECT LogariasmosTransaction_TotalValue FROM LogariasmoiTransactions"))).toString(2), s("10.50"));
        delete form;
    }

    void clearAsksForTheKindAgain()
    {
        Session se = session(m_a.user);
        TDirectLogariasmosTransaction_Form form(db(), se);
        // The form lives on the stack, so Qt must not delete it when it closes; the scope would
        // destroy it a second time.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.dialogs.tell = [this](const QString &t) { m_told << t; };
        form.setAccount(m_account);
        form.setKind(m_in);
        form.findChild<QLineEdit *>(s("total"))->setText(s("5"));
        form.refresh_btnClick();
        // The account is set again because the clear may have dropped it, and the check for the
        // account comes first. With the account set and the value 5 still there, the missing kind
        // is the one thing left to complain about.
        form.setAccount(m_account);
        form.store_btnClick();
        QCOMPARE(m_told, QStringList{finance::noKindMessage()});
        // The value and the date stay.
        QCOMPARE(form.findChild<QLineEdit *>(s("total"))->text(), s("5"));
    }

    // A transfer is stored as two movements, one on each account, hence 2 rows against 1 for a
    // plain movement. The cleared case stores nothing.
    void bankEntry_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("rows");
        QTest::newRow("cleared, then stored") << true << false << finance::noBankAccountMessage() << 0;
        QTest::newRow("a plain movement") << false << false << finance::bankStoredMessage() << 1;
        QTest::newRow("a transfer") << false << true << finance::bankStoredMessage() << 2;
    }
    void bankEntry()
    {
        QFETCH(bool, cleared);
        QFETCH(bool, transfer);
        QFETCH(QString, told);
        QFETCH(int, rows);
        Session se = session(m_a.user);
        TDirectLogariasmosBankTransaction_Form form(db(), se);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.tellUser = [this](const QString &t) { m_told << t; };
        auto *account = form.findChild<QComboBox *>(s("name_edit"));
        // The account is chosen by the id kept as item data. An id that is not listed gives index
        // -1, which leaves the box without a choice, and the store would then tell the message for
        // a missing account.
        account->setCurrentIndex(account->findData(m_bankA));
        if (transfer) {
            auto *to = form.findChild<QComboBox *>(s("Logariasmos2Transfer"));
            to->setCurrentIndex(to->findData(m_bankB));
        }
        form.findChild<QLineEdit *>(s("Value_edit"))->setText(s("-50"));
        // A comment of 300 characters is cut to 290 as soon as it is set, before any store, so
        // what the user sees is already the shortened text.
        form.findChild<QPlainTextEdit *>(s("info"))->setPlainText(QString(300, u'x'));
        QCOMPARE(form.findChild<QPlainTextEdit *>(s("info"))->toPlainText().size(), 290);
        // Cleared after every field was filled, so the message about the missing bank account can
        // come from nothing but the clear.
        if (cleared)
            form.refresh_btnClick();
        form.store_btnClick();
        QCOMPARE(m_told, QStringList{told});
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM LogariasmoiBanksTransactions")).toInt(), rows);
        if (transfer) {
            // Loaded again, the paying side shows its receiving account.
            const qint64 paying = db().scalar(s("SELECT LogariasmosBankTransaction_id FROM LogariasmoiBanksTransactions"
                                                " WHERE LogariasmosBankTransaction_Logariasmo2Transfer > 0"))
                                      .toLongLong();
            TDirectLogariasmosBankTransaction_Form shown(db(), se);
            shown.setAttribute(Qt::WA_DeleteOnClose, false);
            shown.Set_LogariasmosBankTransaction_id(int(paying));
            // The stored link holds the id of the receiving movement, while the window works with
            // accounts. Loading has to turn the one into the other, so the expected value is the
            // id of bank account B. The amount comes back with its sign and a decimal comma.
            QCOMPARE(shown.input().transferId, m_bankB);
            QCOMPARE(shown.input().accountId, m_bankA);
            QCOMPARE(shown.input().value, s("-50,00"));
        }
    }

    // An invalid second date stands for a box left untouched. The first row starts on 1 September,
    // after both visible movements, and still expects 2, because one date alone does not filter.
    // On 2 March three movements exist but two are hidden from the user, which leaves 1.
    void moneyManagerFilters_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("rows");
        QTest::newRow("only the first date: every date") << QDate(2026, 9, 1) << QDate() << 2;
        QTest::newRow("both dates the same day") << QDate(2026, 3, 2) << QDate(2026, 3, 2) << 1;
        QTest::newRow("a range without movements") << QDate(2026, 7, 1) << QDate(2026, 7, 31) << 0;
    }
    void moneyManagerFilters()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, rows);
        // Of the four movements stored here the user may see the first two, one in March and one
        // in April. The other two share the March date, so a lost filter on kind or shop would
        // raise the count of the same-day case from 1 to 2.
        money(m_account, m_in, QDate(2026, 3, 2));
        money(m_account, m_in, QDate(2026, 4, 2));
        money(m_account, m_barred, QDate(2026, 3, 2)); // a barred kind
        money(m_hidden, m_in, QDate(2026, 3, 2));      // a shop the user does not see
        Session se = session(m_a.user);
        TLogariasmoiTransactions_edit_form m(db(), se);
        m.tell = [this](const QString &t) { m_told << t; };
        qobject_cast<QComboBox *>(m.control(s("storage")))->setCurrentIndex(0);
        qobject_cast<QDateEdit *>(m.control(s("TransactionDate1")))->setDate(from);
        if (to.isValid())
            qobject_cast<QDateEdit *>(m.control(s("TransactionDate2")))->setDate(to);
        m.refresh_btnClick();
        // The manager may have no result model when nothing was found, so a null model counts as 0
        // rows.
        QCOMPARE(m.resultModel() ? m.resultModel()->rowCount() : 0, rows);
        QCOMPARE(m_told, rows == 0 ? QStringList{finance::noRowsMessage()} : QStringList{});
        // Both prints read the found rows; before a search there is nothing to print.
        for (const auto which : {finance::MovementsPrint::MoneyAnalytic, finance::MovementsPrint::MoneyByCategory}) {
            QString error;
            // With no rows the print gives back a null document and leaves the error text empty:
            // having nothing to print is not a failure. With rows each of the two prints fits on
            // one page.
            auto doc = m.printDocument(which, &error);
            QCOMPARE(bool(doc), rows > 0);
            if (doc)
                QCOMPARE(doc->pageCount(), 1);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    // The last column is the state expected of both change and delete. The three cases run against
    // both managers, so the two windows are held to the same rule: online and with rights, or off.
    void managerActions_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("on");
        for (const bool bank : {false, true}) {
            const char *which = bank ? "bank" : "money";
            QTest::addRow("%s: rights, online", which) << bank << true << false << true;
            QTest::addRow("%s: rights, offline", which) << bank << true << true << false;
            QTest::addRow("%s: no rights", which) << bank << false << false << false;
        }
    }
    void managerActions()
    {
        QFETCH(bool, bank);
        QFETCH(bool, rights);
        QFETCH(bool, offline);
        QFETCH(bool, on);
        // Stored with a bank account, so the one call makes a money movement and a bank movement.
        // Each manager therefore finds exactly one row.
        money(m_account, m_in, QDate(2026, 3, 2), s("A"));
        Session se = session(rights ? m_a.user : m_clerk, offline);
        std::unique_ptr<MovementsManagerForm> m;
        if (bank)
            m = std::make_unique<TLogariasmoiBanksTransactions_edit_form>(db(), se);
        else
            m = std::make_unique<TLogariasmoiTransactions_edit_form>(db(), se);
        m->tell = [this](const QString &t) { m_told << t; };
        qobject_cast<QComboBox *>(m->control(s("storage")))->setCurrentIndex(0);
        m->refresh_btnClick();
        QVERIFY(m->resultModel());
        QCOMPARE(m->resultModel()->rowCount(), 1);
        focusFirst(*m);
        // The caller owns the menu that rowMenu returns, so it is put in a unique_ptr.
        std::unique_ptr<QMenu> menu(m->rowMenu());
        QVERIFY(menu);
        // For the bank manager the focused row belongs to a money movement, and change is still
        // enabled. The menu looks at rights and the connection; ownership is refused later, when
        // the movement is opened or deleted, as bankChangeOfAnOwnedMovement shows.
        QCOMPARE(enabled(menu.get(), "edit_btn"), on);
        QCOMPARE(enabled(menu.get(), "delete_btn"), on);
        QVERIFY(enabled(menu.get(), "dxBarButton14"));
        // A movement deleted meanwhile: the list is read again and no menu opens.
        proc::DeleteLogariasmoTransaction(db(), {.User_id = m_a.user,
                                                 .LogariasmosTransaction_id = db().scalar(s("SELECT MAX(LogariasmosTransaction_id) FROM LogariasmoiTransactions")).toLongLong()});
        // Deleting the money movement took its bank movement with it, so the focused row is stale
        // in both managers. Earlier messages are dropped so that the first one left is about the
        // stale row.
        m_told.clear();
        QVERIFY(!m->rowMenu());
        QCOMPARE(m_told.value(0), finance::staleRowMessage());
    }

    void bankChangeOfAnOwnedMovement_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a money movement's") << "money" << false;
        QTest::newRow("the receiving side") << "receiving" << false;
        QTest::newRow("the paying side") << "paying" << true;
    }
    void bankChangeOfAnOwnedMovement()
    {
        QFETCH(QString, origin);
        QFETCH(bool, opens);
        if (origin == u"money") {
            money(m_account, m_in, QDate(2026, 3, 2), s("A"));
        } else {
            // One call writes both sides of the transfer: the paying movement on A and the
            // receiving one on B.
            proc::InsertLogariasmosBankTransaction(db(), {.Company_id = 0, .User_id = m_a.user, .Storage_id = m_a.storage1, .Total_Value = s("50"),
                                                          .LogariasmosBank_id = m_bankA, .CreationDate = QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
                                                          .Logariasmo2Transfer = m_bankB});
        }
        Session se = session(m_a.user);
        TLogariasmoiBanksTransactions_edit_form m(db(), se);
        m.tell = [this](const QString &t) { m_told << t; };
        qobject_cast<QComboBox *>(m.control(s("storage")))->setCurrentIndex(0);
        m.refresh_btnClick();
        QVERIFY(m.resultModel());
        // The row of the case.
        QAbstractItemView *view = m.grid()->view();
        // Walks the rows until the wanted side is focused. For "receiving" it stops where the link
        // is not above 0, for "paying" where it is, and for "money" at once, as there is one row.
        // If no row fits, row ends equal to the row count and the check after the loop fails.
        int row = 0;
        for (; row < m.resultModel()->rowCount(); ++row) {
            view->setCurrentIndex(view->model()->index(row, 0));
            const qint64 link = m.focused(s("LogariasmosBankTransaction_Logariasmo2Transfer")).toLongLong();
            if (origin == u"money" || (origin == u"paying") == (link > 0))
                break;
        }
        QVERIFY(row < m.resultModel()->rowCount());
        m_told.clear();
        QWidget *w = m.openFocused(true);
        QCOMPARE(w != nullptr, opens);
        if (w) {
            // isVisibleTo asks whether the button would show if the window did, so the test does
            // not depend on the window being on screen. A visible store button means the movement
            // opened for change and not just for viewing.
            QVERIFY(w->findChild<QPushButton *>(s("store_btn"))->isVisibleTo(w));
            delete w;
        } else {
            QCOMPARE(m_told, QStringList{finance::bankChangeRefusal(origin == u"money" ? finance::BankMovementOfMoneyMovement
                                                                                        : finance::BankMovementReceivingSide)});
        }
    }

    void searchesListTheCompanysAccounts()
    {
        Session se = session(m_a.user);
        TLogariasmoiAdvSearch_form money(db(), se);
        money.tell = [this](const QString &t) { m_told << t; };
        // "L" begins the codes of both L1 and L2, so the single row found is the work of the shop
        // filter and not of the search text.
        qobject_cast<QLineEdit *>(money.control(s("code_edit")))->setText(s("L"));
        money.refresh_btnClick();
        QVERIFY(money.resultModel());
        QCOMPARE(money.resultModel()->rowCount(), 1); // L2 is of a shop the user does not see
        TLogariasmoiBanksAdvSearch_form banks(db(), se);
        banks.tell = [this](const QString &t) { m_told << t; };
        qobject_cast<QLineEdit *>(banks.control(s("code_edit")))->setText(s("BB"));
        banks.refresh_btnClick();
        QVERIFY(banks.resultModel());
        QCOMPARE(banks.resultModel()->rowCount(), 1);
        QVERIFY(m_told.isEmpty());
        // The pickers' ellipsis sends "*": every account the user may pick (the user's
        // record sees both shops).
        QCOMPARE(proc::SelectLogariasmo(db(), {.Company_ID = 0, .User_ID = m_a.user, .Logariasmos_ID = 0, .Logariasmos_SearchString = s("*"),
                                               .Search_Type = 1})
                     .resultSet()
                     .rowCount(),
                 2);
        // The same for the bank accounts: "*" lists both BA and BB.
        QCOMPARE(proc::SelectLogariasmoBank(db(), {.Company_ID = 0, .User_ID = m_a.user, .LogariasmosBank_ID = 0, .LogariasmosBank_SearchString = s("*"),
                                                   .Search_Type = 1})
                     .resultSet()
                     .rowCount(),
                 2);
    }
};

KOVIRA_DB_TEST_MAIN(TestMoneyMovementForms)

#include "tdb_money_movement_forms.moc"
