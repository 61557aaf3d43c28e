// The account cards driven as a user drives them: a store with its required fields, the
// code button's code taken on a stored account, the delete refusal shown on the card, and
// offline leaving only refresh.
#include "finance/procedures/MoneyAccounts.h"
#include "finance/ui/AccountCards.h"
#include "tests/finance/ChequeFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QAction>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::test::forms;

namespace {
// For Greek text. The helper below reads Latin-1, which would garble Greek, so the two are not
// interchangeable.
QString u8(const char *t) { return QString::fromUtf8(t); }
QString s(const char *t) { return QString::fromLatin1(t); }

// Types into a field as a user would. QLineEdit emits textEdited for the user's own edits but not
// for setText, so the signal is emitted by hand; without it a card listening for edits would not
// notice the new text. If the field is missing, QVERIFY records the failure and leaves this
// helper, but the calling test goes on.
void typeInto(QWidget *form, const char *name, const QString &text)
{
    auto *e = form->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY(e);
    e->setText(text);
    Q_EMIT e->textEdited(text);
}
} // namespace

// The tests share one database and do not remove what they store. Each therefore uses account
// codes of its own, and the last one relies on bank accounts stored by earlier ones.
class TestMoneyAccountForms : public QObject, public LoggedIn {
    Q_OBJECT
    CompanyFixture m_a;
    qint64 m_bank = 0;
    // The messages the cards gave, in order. An empty list after a store means that nothing was
    // refused.
    QStringList m_told;

    // Creates a card whose dialogs are replaced: messages are collected in m_told and each
    // question is answered with yes, so no test stops at a message box.
    template <class Form> std::unique_ptr<Form> card(const char *name)
    {
        auto form = createForm<Form>(s(name));
        form->services.tell = [this](const QString &t) { m_told << t; };
        form->services.ask = [](const QString &) { return true; };
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = makeCompany(d, s("Alpha"), s("A"));
        // Gives the user the rights for new, delete and store on the cards, so that what the tests
        // see refused is refused for the account's sake and not for a missing right.
        grantFormRights(d, m_a.user, finance::accountsRightsForm(), {s("New"), s("Delete"), s("Store")});
        m_bank = d.scalar(s("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id"),
                          {{s("c"), m_a.company}, {s("t"), u8("Εθνική")}})
                     .toLongLong();
        logIn(m_a);
    }
    void cleanupTestCase() { logOut(); }
    // Qt Test calls this before each test and each of its data rows, so positions in m_told count
    // from the start of the row.
    void init() { m_told.clear(); }

    void moneyStoreNeedsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        QTest::newRow("no name") << QString() << u8("Παρακαλώ συμπληρώστε το πεδίο Ονομασία.");
        QTest::newRow("with a name") << u8("Ενοίκια") << QString();
    }
    void moneyStoreNeedsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, told);
        auto form = card<TLogariasmoi_edit_form>("TLogariasmoi_edit_form");
        form->add_newClick();
        QCOMPARE(form->state(), finance::CardState::New);
        // The length of the name makes the code differ between the rows: "ML-0" without a name and
        // "ML-7" for the seven letters of "Ενοίκια".
        typeInto(form.get(), "code", s("ML-") + QString::number(name.size()));
        typeInto(form.get(), "name", name);
        form->store_btnClick();
        // value(0) gives an empty string when nothing was told, which is what the successful row
        // expects.
        QCOMPARE(m_told.value(0), told);
        // A refused store leaves the card in New, with the entry still open for correction; a
        // successful one returns it to Browsing.
        QCOMPARE(form->state(), told.isEmpty() ? finance::CardState::Browsing : finance::CardState::New);
        if (told.isEmpty()) {
            QCOMPARE(form->findChild<QLabel *>(s("title_lbl"))->text(), name);
            // Row 12 comes after rows 0 to 11, one for each month; an account without movements
            // shows zero there.
            QCOMPARE(form->months()->item(12, 0)->text(), s("0,00"));
        }
    }

    // The code button on a stored account: a kept proposal is taken from the prefix
    // counter by the store (the next press proposes the number after it); a code typed
    // over the proposal takes nothing. A prefix may hold a "-" itself (the bank's four
    // characters).
    void codeButtonOnAStoredAccount_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed"); // over the proposal, or empty to keep it
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        // The part before the last "-" is the prefix: "Q1-5" leads to the proposal "Q1-0001".
        // Storing it moves the counter, so the next press gives "Q1-0002".
        QTest::newRow("money: proposal kept") << false << s("Q1-5") << QString() << s("Q1-0001") << s("Q1-0001") << s("Q1-0002");
        // "Q2-ZZ" replaces the proposal, so 0001 was not used up and the next press proposes
        // "Q2-0001" again.
        QTest::newRow("money: typed over") << false << s("Q2-5") << s("Q2-ZZ") << s("Q2-0001") << s("Q2-ZZ") << s("Q2-0001");
        // Here the prefix is all of "R1-5", so the number is added after it: "R1-5-0001". Cutting
        // at the first "-" would give "R1-0001".
        QTest::newRow("bank: proposal kept") << true << s("R1-5") << QString() << s("R1-5-0001") << s("R1-5-0001") << s("R1-5-0002");
    }
    void codeButtonOnAStoredAccount()
    {
        QFETCH(bool, bank);
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        QFETCH(QString, stored);
        QFETCH(QString, next);
        // Held through the base class, so one sequence of steps tests both cards.
        std::unique_ptr<AccountCardForm> form;
        qint64 id = 0;
        if (bank) {
            // Inserted directly, so the account exists without the card having proposed a code.
            // Each data row has a prefix of its own; a shared one would carry its counter into the
            // next row.
            id = db().scalar(s("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Bank_id,"
                               " LogariasmosBank_Description) VALUES (:c, :code, :b, 'x') RETURNING LogariasmosBank_id"),
                             {{s("c"), m_a.company}, {s("code"), code}, {s("b"), m_bank}})
                     .toLongLong();
            form = card<TLogariasmoiBanks_edit_form>("TLogariasmoiBanks_edit_form");
        } else {
            id = db().scalar(s("INSERT INTO Logariasmoi (Logariasmos_Company_ID, Logariasmos_Shop_id, Logariasmos_code, Logariasmos_title)"
                               " VALUES (:c, :shop, :code, 'x') RETURNING Logariasmos_id"),
                             {{s("c"), m_a.company}, {s("shop"), m_a.shop1}, {s("code"), code}})
                     .toLongLong();
            form = card<TLogariasmoi_edit_form>("TLogariasmoi_edit_form");
        }
        QVERIFY(form->openAccount(int(id)));
        form->codeButtonClick();
        // The press tells the proposed code and nothing else.
        QCOMPARE(m_told, QStringList{proposed});
        if (!typed.isEmpty())
            typeInto(form.get(), "code", typed);
        form->store_btnClick();
        QCOMPARE(m_told.size(), 1); // only the proposal: the store went through
        // Read back from the table, because the card's field would show the typed code even if it
        // had not been stored.
        const QString table = bank ? s("SELECT LogariasmosBank_Code FROM LogariasmoiBanks WHERE LogariasmosBank_id = :id")
                                   : s("SELECT Logariasmos_code FROM Logariasmoi WHERE Logariasmos_id = :id");
        QCOMPARE(db().scalar(table, {{s("id"), id}}).toString(), stored);
        QCOMPARE(form->state(), finance::CardState::Browsing);
        form->codeButtonClick();
        // The second press comes after the store, so its message shows whether the counter moved.
        QCOMPARE(m_told.value(1), next);
    }

    // The card shows why the account stays: it has a movement.
    void bankDeleteRefusalShown()
    {
        const qint64 id = db().scalar(s("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Bank_id,"
                                        " LogariasmosBank_Description) VALUES (:c, 'TB-1', :b, 'x') RETURNING LogariasmosBank_id"),
                                      {{s("c"), m_a.company}, {s("b"), m_bank}})
                              .toLongLong();
        // The single movement of 25 is what must stop the delete; it also gives the card a balance
        // and one row to show.
        db().exec(s("INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_LogariasmosBank_id,"
                    " LogariasmosBankTransaction_Storage_id, LogariasmosBankTransaction_value, LogariasmosBankTransaction_RealDate)"
                    " VALUES (:c, :a, :st, 25, :r)"),
                  {{s("c"), m_a.company}, {s("a"), id}, {s("st"), m_a.storage1}, {s("r"), QDateTime(QDate(2025, 4, 1), QTime(9, 0))}});
        auto form = card<TLogariasmoiBanks_edit_form>("TLogariasmoiBanks_edit_form");
        QVERIFY(form->openAccount(int(id)));
        QCOMPARE(form->lastMovements()->rowCount(), 1);
        QCOMPARE(form->balanceText(), s("25,00"));
        form->delete_btnClick();
        // The card answers yes to its own question, so the delete is really tried and the message
        // is the refusal. The expected text comes from the same function the cards' module offers,
        // here for result -2, so its wording is not repeated in the test.
        QCOMPARE(m_told, QStringList{finance::accountDeleteText(-2, true)});
        QCOMPARE(count(s("SELECT COUNT(*) FROM LogariasmoiBanks WHERE LogariasmosBank_id = :id"), {{s("id"), id}}), 1);
        QCOMPARE(form->state(), finance::CardState::Browsing);
    }

    // "Εκτύπωση" prints the account shown, and only once one is shown.
    void cardsPrintTheAccountShown()
    {
        const qint64 id = db().scalar(s("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Bank_id,"
                                        " LogariasmosBank_Description, LogariasmosBank_IBAN) VALUES (:c, 'TB-PRINT', :b, :d,"
                                        " 'GR1601101250000000012300695') RETURNING LogariasmosBank_id"),
                                      {{s("c"), m_a.company}, {s("b"), m_bank}, {s("d"), u8("Μισθοδοσία")}})
                              .toLongLong();
        // A deposit and a withdrawal, so the printed total is a sum with signs: 42 - 2.5 = 39,50.
        // Adding without signs would give 44,50.
        for (const char *v : {"42", "-2.5"})
            db().exec(s("INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_LogariasmosBank_id,"
                        " LogariasmosBankTransaction_Storage_id, LogariasmosBankTransaction_value, LogariasmosBankTransaction_Comment,"
                        " LogariasmosBankTransaction_RealDate) VALUES (:c, :a, :st, :v, :t, :r)"),
                      {{s("c"), m_a.company}, {s("a"), id}, {s("st"), m_a.storage1}, {s("v"), s(v)}, {s("t"), u8("κατάθεση")},
                       {s("r"), QDateTime(QDate(2026, 4, 1), QTime(9, 0))}});
        auto bank = card<TLogariasmoiBanks_edit_form>("TLogariasmoiBanks_edit_form");
        auto *print = bank->findChild<QAction *>(s("print"));
        QVERIFY(print);
        // Nothing is shown yet, so the print action is off; opening the account below turns it on.
        QVERIFY(!print->isEnabled());
        QVERIFY(bank->openAccount(int(id)));
        QVERIFY(print->isEnabled());
        // Removes the PDF files with itself when the test ends.
        QTemporaryDir dir;
        QString error;
        const QString bankPdf = dir.filePath(s("bank.pdf"));
        QVERIFY2(bank->printToPdf(bankPdf, &error), qPrintable(error));
        const QString bankText = pdfText(bankPdf);
        // Looks for the title, the account's own data, both movements and the total in the text
        // taken from the PDF. A missing piece is reported together with the whole text.
        for (const QString &t : {u8("Τραπεζικός Λογαριασμός"), s("TB-PRINT"), u8("Εθνική"), u8("Μισθοδοσία"), s("GR1601101250000000012300695"),
                                 u8("κατάθεση"), s("42,00"), s("-2,50"), u8("ΣΥΝΟΛΑ"), s("39,50")})
            QVERIFY2(bankText.contains(t), qPrintable(t + s(" not in:\n") + bankText));

        auto money = card<TLogariasmoi_edit_form>("TLogariasmoi_edit_form");
        // Called directly, past the action's state: without an account the method itself has to
        // return false.
        QVERIFY(!money->printToPdf(dir.filePath(s("none.pdf")), &error));
        money->add_newClick();
        typeInto(money.get(), "code", s("ML-PRINT"));
        typeInto(money.get(), "name", u8("Ηλεκτρικό"));
        // After a successful store the card shows the new account, so it can be printed without
        // opening it again.
        money->store_btnClick();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(u'|')));
        const QString moneyPdf = dir.filePath(s("money.pdf"));
        QVERIFY2(money->printToPdf(moneyPdf, &error), qPrintable(error));
        const QString moneyText = pdfText(moneyPdf);
        // The first and last month stand for the whole table, and the current year shows which one
        // the card has printed.
        for (const QString &t : {u8("Λογαριασμός"), s("ML-PRINT"), u8("Ηλεκτρικό"), u8("ΙΑΝΟΥΑΡΙΟΣ"), u8("ΔΕΚΕΜΒΡΙΟΣ"), u8("ΧΡΕΩΣΗ"), u8("ΣΥΝΟΛΑ"),
                                 QString::number(QDate::currentDate().year())})
            QVERIFY2(moneyText.contains(t), qPrintable(t + s(" not in:\n") + moneyText));
    }

    // "Κωδ. ΓΛ. :" lists the one chart of accounts and stores the chosen account with the bank account.
    void bankAccountTakesItsLedgerAccount()
    {
        const qint64 ledger = db().scalar(s("INSERT INTO Accounts (Account_code, Account_Description) VALUES ('38.03', :d) RETURNING Account_id"),
                                          {{s("d"), u8("Καταθέσεις όψεως")}})
                                  .toLongLong();
        auto form = card<TLogariasmoiBanks_edit_form>("TLogariasmoiBanks_edit_form");
        auto *box = form->findChild<QComboBox *>(s("Account_id"));
        QVERIFY(box);
        const int at = box->findData(ledger);
        // Above 0 means found, and not as the first row of the list.
        QVERIFY(at > 0);
        QCOMPARE(box->itemText(at), u8("38.03 - Καταθέσεις όψεως"));
        form->add_newClick();
        typeInto(form.get(), "code", s("TB-GL"));
        typeInto(form.get(), "name", u8("Δικαιούχος"));
        typeInto(form.get(), "description_edit", u8("Κύριος"));
        auto *bankName = form->findChild<QComboBox *>(s("bankName"));
        bankName->setCurrentIndex(bankName->findData(m_bank));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user. The
        // test emits it so the card takes the choice as the user's; the same goes for the ledger
        // account below.
        Q_EMIT bankName->activated(bankName->currentIndex());
        box->setCurrentIndex(at);
        Q_EMIT box->activated(at);
        form->store_btnClick();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(u'|')));
        // count() serves here to read a number, the stored account's id, rather than to count
        // rows.
        QCOMPARE(count(s("SELECT LogariasmosBank_Account_id FROM LogariasmoiBanks WHERE LogariasmosBank_Code = 'TB-GL'")), int(ledger));
    }

    void offlineLeavesOnlyRefresh()
    {
        // Set before the card is created, so that both creating it and opening the account happen
        // offline.
        m_session.Offline = true;
        auto form = card<TLogariasmoiBanks_edit_form>("TLogariasmoiBanks_edit_form");
        // Any stored bank account will do; the lowest id comes from an earlier test.
        const int id = count(s("SELECT MIN(LogariasmosBank_id) FROM LogariasmoiBanks"));
        QVERIFY(form->openAccount(id));
        // Put back before the compare, since a failing QCOMPARE leaves the test at once and would
        // keep the session offline. The commands must still be those set while the card opened.
        m_session.Offline = false;
        // Of the four commands the third is refresh, the one left on.
        QCOMPARE(form->commands(), (finance::CardCommands{false, false, true, false}));
    }
};

KOVIRA_DB_TEST_MAIN(TestMoneyAccountForms)
#include "tdb_money_account_forms.moc"
