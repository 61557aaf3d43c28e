// The chart of accounts and the ledger journals on a two-company database: deletion
// refusals of a moved account and of a journal that document codes name, the kinds tree
// (leaves only, full paths) and the chart window's movement lock as a user meets it.
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Procedure.h"
#include "finance/model/ChartOfAccounts.h"
#include "finance/procedures/LedgerProcedures.h"
#include "finance/ui/LedgerForms.h"
#include "core/model/lists/CompanyLists.h"
#include "reference/model/ReferenceLookups.h"
#include "reference/model/ReferenceTables.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kovira;
using test::forms::button;
using test::forms::openForm;

// Checks how accounts and journals are deleted, how account kinds form a tree, and how the chart
// and journal windows behave, with SQL counts confirming what each step left in the database.
// initTestCase builds two companies, grants the first one's user rights on both windows, gives
// each company a voucher code and logs in as the first, so every test runs as that user. Accounts
// and ledger lines are not cleared between tests, so each test works with account codes of its
// own. The journal link on the voucher codes is shared too, and the journal tests reset it
// themselves.
class TestLedgerAccounts : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // Ids of one voucher code per company, filled in initTestCase. addLine needs m_codeA for its
    // headers, and the journal tests link either code to a journal.
    qint64 m_codeA = 0, m_codeB = 0;

    // Inserts straight into the table, past the chart window, so a test can add an account while a
    // window is open and see whether the window reads it. Kind 14 is a leaf of the kinds tree, as
    // kindsTree checks. Returns the new id.
    qint64 addAccount(const QString &code, const QString &title)
    {
        return db().scalar(QStringLiteral("INSERT INTO Accounts (Account_code, Account_Description, Account_AccountType_id) VALUES (:c, :t, 14)"
                                          " RETURNING Account_id"),
                           {{QStringLiteral("c"), code}, {QStringLiteral("t"), title}})
            .toLongLong();
    }
    // One balanced entry of company A whose debit names the account.
    void addLine(qint64 account)
    {
        // Numbers run 1, 2, 3 as headers are added. Counting works because no test here deletes a
        // header; a deletion would make the next number repeat one already in use.
        const int number = count(QStringLiteral("SELECT COUNT(*) FROM AccountsHeaders")) + 1;
        const qint64 header = db().scalar(QStringLiteral("INSERT INTO AccountsHeaders (AccountHeader_ShopStorage_id, AccountHeader_VoucherCode_id,"
                                                         " AccountHeader_Number, AccountHeader_Date) VALUES (:s, :v, :n, '2026-03-01')"
                                                         " RETURNING AccountHeader_id"),
                                          {{QStringLiteral("s"), m_a.storage1}, {QStringLiteral("v"), m_codeA}, {QStringLiteral("n"), number}})
                                  .toLongLong();
        // This line's account id is what makes the account a moved one: Delete_Account then
        // answers 0, and the edit page locks its basic data.
        db().exec(QStringLiteral("INSERT INTO AccountsTransactions (AccountTransaction_AccountHeader_id, AccountTransaction_Account_id,"
                                 " AccountTransaction_Xrewsh) VALUES (:h, :a, 10)"),
                  {{QStringLiteral("h"), header}, {QStringLiteral("a"), account}});
    }
    // Runs a delete procedure by name and gives back only its return code: the tests expect 1 for
    // deleted and 0 for refused. The parameter names passed here carry the @, unlike the names
    // bound in plain SQL.
    int callDelete(const char *procedure, const char *param, qint64 id, qint64 user)
    {
        return db().call(QString::fromLatin1(procedure), {{QStringLiteral("@User_id"), user}, {QString::fromLatin1(param), id}}).returnValue;
    }
    // Looks through the rows the window holds at this moment, not the database, so it also shows
    // whether the window has read its list again. Row numbers can shift after a store or delete,
    // so look the code up again instead of keeping an old result.
    static int rowOf(TAccounts_form *f, const QString &code)
    {
        for (int r = 0; r < f->table()->rowCount(); ++r)
            if (f->table()->value(r, QStringLiteral("Account_code")).toString() == code)
                return r;
        // Not in the list. Callers that expect a row test for >= 0, since row 0 is a valid hit.
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The database comes first, because the companies, rights and codes below are all written
        // to it.
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Rights are granted under the form names without the leading T, while openForm is given
        // the names with it.
        for (const char *form : {"Accounts_form", "Accounts_Calendars_edit_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        // Both companies get a code with the same type, code and description, so the two rows
        // differ in company and id alone. That leaves ownership as the one difference between the
        // two linked cases of deleteJournal.
        auto code = [&](qint64 company) {
            return d.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_description)"
                                           " VALUES (:c, 1089, 'ΑΡΘ', 'Άρθρο') RETURNING vouchercode_id"),
                            {{QStringLiteral("c"), company}})
                .toLongLong();
        };
        m_codeA = code(m_a.company);
        m_codeB = code(m_b.company);
        // The windows opened by the tests work under this login, so it has to follow the company
        // and its rights. cleanupTestCase ends it.
        logIn(m_a);
    }
    void cleanupTestCase() { logOut(); }

    void deleteAccount_data()
    {
        // Empty leaves the account untouched, "line" gives it a ledger line, and "missing" asks
        // for an id that is not there. The last two both return 0, so the code alone does not tell
        // a moved account from an unknown one.
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("result");
        QTest::newRow("free") << "" << 1;
        QTest::newRow("one ledger line") << "line" << 0;
        QTest::newRow("no such account") << "missing" << 0;
    }
    void deleteAccount()
    {
        QFETCH(QString, link);
        QFETCH(int, result);
        // The row's tag is part of the code, for example "38.00.free". Accounts that survive one
        // row stay in the table, and a shared code would upset the count in the next.
        const QString code = QStringLiteral("38.00.%1").arg(QTest::currentDataTag());
        qint64 id = addAccount(code, QStringLiteral("Ταμείο"));
        if (link == QLatin1String("line"))
            addLine(id);
        // An id 1000 past the one just inserted stands for an account that does not exist. The
        // inserted account is left alone, which is why one row is still expected below.
        const qint64 asked = link == QLatin1String("missing") ? id + 1000 : id;
        QCOMPARE(callDelete("Delete_Account", "@Account_id", asked, m_a.user), result);
        const int left = count(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Account_code = :c"), {{QStringLiteral("c"), code}});
        // Only the untouched account is gone; the refused and the missing case both leave their
        // row in place.
        QCOMPARE(left, link.isEmpty() ? 0 : 1);
    }

    // Journals are shared: a code of either company that names one keeps it.
    void deleteJournal_data()
    {
        QTest::addColumn<int>("namedBy"); // 0 none, 1 a code of A, 2 a code of B
        QTest::addColumn<int>("result");
        QTest::newRow("free") << 0 << 1;
        QTest::newRow("own company's code") << 1 << 0;
        QTest::newRow("other company's code") << 2 << 0;
    }
    void deleteJournal()
    {
        QFETCH(int, namedBy);
        QFETCH(int, result);
        const qint64 journal = db().scalar(QStringLiteral("INSERT INTO CalendarsAccounts (CalendarAccount_Title) VALUES ('Θεωρημένο') RETURNING CalendarAccount_id"))
                                   .toLongLong();
        // Clears the link on the codes of both companies, so that only the link set below can
        // cause a refusal. A failed QCOMPARE leaves the function before the reset at its end, so
        // each row has to start with its own.
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_CalendarAccount_id = NULL"));
        if (namedBy)
            db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_CalendarAccount_id = :j WHERE vouchercode_id = :v"),
                      {{QStringLiteral("j"), journal}, {QStringLiteral("v"), namedBy == 1 ? m_codeA : m_codeB}});
        // The user is from company A in all three rows, so the last one shows that a code outside
        // the user's company still blocks the delete.
        QCOMPARE(callDelete("Delete_CalendarAccount", "@CalendarAccount_id", journal, m_a.user), result);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsAccounts WHERE CalendarAccount_id = :j"), {{QStringLiteral("j"), journal}}),
                 result == 1 ? 0 : 1);
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_CalendarAccount_id = NULL"));
    }

    void kindsTree_data()
    {
        // Paths run from the top kind down, joined by dots: kind 14 sits under kind 1 and reads
        // "Ενεργητικό.Διαθέσιμα". An unknown id is no leaf and has an empty path, not an error.
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("leaf");
        QTest::addColumn<QString>("path");
        QTest::newRow("root") << qint64(1) << false << QString::fromUtf8("Ενεργητικό");
        QTest::newRow("leaf") << qint64(14) << true << QString::fromUtf8("Ενεργητικό.Διαθέσιμα");
        QTest::newRow("unknown") << qint64(999) << false << QString();
    }
    void kindsTree()
    {
        QFETCH(qint64, kind);
        QFETCH(bool, leaf);
        QFETCH(QString, path);
        finance::AccountTypeTree tree;
        tree.load(db());
        QCOMPARE(tree.isLeaf(kind), leaf);
        QCOMPARE(tree.path(kind), path);
        // leaves() and isLeaf() must agree, since the chart window's kind chooser is later held to
        // isLeaf().
        for (const auto &k : tree.leaves())
            QVERIFY2(tree.isLeaf(k.id), qPrintable(k.title));
    }
    // A kind that names itself through its parent still gives a finite path.
    void kindsLoop()
    {
        finance::AccountTypeTree tree;
        // The third value is the parent, so 1 and 2 are each other's parent. From 3 the path
        // climbs to 1, then 2, and stops where 1 would come round again, giving "Β.Α.Γ". Kinds 1
        // and 2 both have children, so 3 is the only leaf.
        tree.setKinds({{1, QStringLiteral("Α"), 2}, {2, QStringLiteral("Β"), 1}, {3, QStringLiteral("Γ"), 1}});
        QCOMPARE(tree.path(3), QStringLiteral("Β.Α.Γ"));
        QCOMPARE(tree.leaves().size(), 1);
    }

    // The edit tab locks the basic data of a moved account only; a new account typed while
    // a moved one was focused is stored.
    void chartLock()
    {
        // Both accounts and the ledger line are written before the window opens, so its first
        // reading of the list already has them.
        const qint64 moved = addAccount(QStringLiteral("50.00.001"), QStringLiteral("Προμηθευτές"));
        addLine(moved);
        addAccount(QStringLiteral("50.00.002"), QStringLiteral("Προμηθευτές εξωτερικού"));
        auto form = openForm<TAccounts_form>(QStringLiteral("TAccounts_form"));
        QVERIFY(form);
        DataGrid *grid = form->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("Accounts_grid"));

        // The focused row decides which account the edit page shows. A moved one has its basic
        // data disabled, yet its fields must still be filled in.
        grid->setFocusedRow(rowOf(form.get(), QStringLiteral("50.00.001")));
        form->showEditPage();
        QVERIFY(!form->basicData()->isEnabled());
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("Account_Description_txt"))->text(), QString::fromUtf8("Προμηθευτές"));

        // Back to the list page, then an account without movements: the lock of the previous
        // account must not linger.
        form->pages()->setCurrentIndex(0);
        grid->setFocusedRow(rowOf(form.get(), QStringLiteral("50.00.002")));
        form->showEditPage();
        QVERIFY(form->basicData()->isEnabled());

        // Focus returns to the moved account on purpose before add_new is clicked. The edit page
        // must then follow the new, unsaved account and be unlocked, although the focused row
        // would lock it.
        grid->setFocusedRow(rowOf(form.get(), QStringLiteral("50.00.001")));
        button(form.get(), "add_new")->click();
        QCOMPARE(form->pages()->currentIndex(), 1);
        QVERIFY(form->basicData()->isEnabled());
        auto *codeEdit = form->findChild<QLineEdit *>(QStringLiteral("Account_code_txt"));
        // Sent as key presses, as a user would type, whereas setText puts the description in
        // directly.
        QTest::keyClicks(codeEdit, QStringLiteral("50.00.003"));
        form->findChild<QLineEdit *>(QStringLiteral("Account_Description_txt"))->setText(QString::fromUtf8("Προμηθευτές Ε.Ε."));
        QComboBox *kinds = form->typeChooser();
        // Starts at 1 because entry 0 is not held to the leaf rule; the choice made below must
        // likewise land past it.
        for (int i = 1; i < kinds->count(); ++i)
            QVERIFY2(form->kinds().isLeaf(kinds->itemData(i).toLongLong()), qPrintable(kinds->itemText(i)));
        // findText gives -1 when the path is missing, so the check on the next line catches an
        // absent kind as well as entry 0.
        kinds->setCurrentIndex(kinds->findText(QString::fromUtf8("Παθητικό.Υποχρεώσεις")));
        QVERIFY(kinds->currentIndex() > 0);
        button(form.get(), "store_btn")->click();
        // The chosen path must arrive as kind 23. Checking the description too shows that both
        // ways of filling a field reach the stored row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Account_code = '50.00.003' AND Account_AccountType_id = 23"
                                      " AND Account_Description = :d"),
                       {{QStringLiteral("d"), QString::fromUtf8("Προμηθευτές Ε.Ε.")}}),
                 1);
        // Read from the window's own table, so the list must have been refreshed by the store. The
        // list shows the kind as two columns, child and parent, where the chooser had one dotted
        // path.
        const int stored = rowOf(form.get(), QStringLiteral("50.00.003"));
        QVERIFY(stored >= 0);
        QCOMPARE(form->table()->value(stored, QStringLiteral("ChildType")).toString(), QString::fromUtf8("Υποχρεώσεις"));
        QCOMPARE(form->table()->value(stored, QStringLiteral("ParentType")).toString(), QString::fromUtf8("Παθητικό"));
    }

    // The window's delete: the refusal message for a moved account, and the list read
    // again after every answer, No included.
    void chartDelete_data()
    {
        // The answer is the text of the button to press. An empty message means that none is
        // checked, and left is the number of rows with that code afterwards.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("left");
        QTest::newRow("yes, free") << QString::fromUtf8("ΝΑΙ") << false << QString::fromUtf8("Η διαγραφή ολοκληρώθηκε με επιτυχία.") << 0;
        QTest::newRow("yes, moved") << QString::fromUtf8("ΝΑΙ") << true << QString::fromUtf8("Η διαγραφή δεν θα ολοκληρωθεί γιατί κινήσεις συνδεμένες.") << 1;
        QTest::newRow("no") << QString::fromUtf8("ΟΧΙ") << false << QString() << 1;
    }
    void chartDelete()
    {
        QFETCH(QString, answer);
        QFETCH(bool, moved);
        QFETCH(QString, message);
        QFETCH(int, left);
        const QString code = QStringLiteral("60.%1").arg(QTest::currentDataTag());
        const qint64 id = addAccount(code, QStringLiteral("Αμοιβές"));
        if (moved)
            addLine(id);
        auto form = openForm<TAccounts_form>(QStringLiteral("TAccounts_form"));
        QVERIFY(form);
        form->grid()->setFocusedRow(rowOf(form.get(), code));
        // Written elsewhere while the window was open: shown after the delete, whatever the answer.
        const QString other = code + QStringLiteral(".elsewhere");
        addAccount(other, QStringLiteral("Άλλος"));
        // Has to exist, with its answer set, before the click below, since the question comes up
        // during that click.
        test::forms::LabelBoxes boxes;
        boxes.answer = answer;
        button(form.get(), "delete_btn")->click();
        QVERIFY(boxes.saw(QString::fromUtf8("Είστε σίγουρος για τη διαγραφή του λογαριασμού ;")));
        if (!message.isEmpty())
            QVERIFY2(boxes.saw(message), qPrintable(boxes.texts.join(u'\n')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Account_code = :c"), {{QStringLiteral("c"), code}}), left);
        // This account was added after the window opened, so it can only be found if the list was
        // read again.
        QVERIFY(rowOf(form.get(), other) >= 0);
        // The list has to agree with the table: the row is gone after a completed delete and still
        // there after a refusal or a No.
        QCOMPARE(rowOf(form.get(), code) >= 0, left == 1);
    }

    // The account column of a movement kind's ledger lines: picked from the chart, a typed
    // code checked against it, a stored line with an old code left as it is.
    void movementKindAccountCodes_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the stored line is not changed
        QTest::addColumn<bool>("refused");
        QTest::newRow("code of the chart") << "70.00.001" << false;
        QTest::newRow("unknown code") << "99.99.999" << true;
        QTest::newRow("stored line unchanged") << "" << false;
    }
    void movementKindAccountCodes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        // Runs once per data row and the account stays in the table, so it is inserted the first
        // time only.
        if (!count(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Account_code = '70.00.001'")))
            addAccount(QStringLiteral("70.00.001"), QStringLiteral("Πωλήσεις"));
        // A new kind for each row, so its lines begin with just the one stored below.
        const qint64 kind = db().scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                                       " VALUES (:c, 1, 'ΤΙΜ', 'Τιμολόγιο') RETURNING transaction_id"),
                                        {{QStringLiteral("c"), m_a.company}})
                               .toLongLong();
        // The stored code is not in the chart. It is there to show that the check passes over
        // lines nobody has changed.
        db().exec(QStringLiteral("INSERT INTO TransactionsAccounts (TransactionAccount_Transaction_id, TransactionAccount_Account_code) VALUES (:k, 'ΠΑΛΙΟΣ')"),
                  {{QStringLiteral("k"), kind}});
        reference::ScopedTable lines(db(), reference::Scope::fromSession(m_session), reference::transactionsAccountsSpec());
        // Fixing the kind before load() limits the table to that kind's lines; those of kinds from
        // earlier rows would otherwise break the row count of 1. It is set before insertRow as
        // well.
        lines.setFixed(QStringLiteral("TransactionAccount_Transaction_id"), kind);
        lines.load();
        QCOMPARE(lines.rowCount(), 1);
        if (!typed.isEmpty())
            lines.setValue(lines.insertRow(), QStringLiteral("TransactionAccount_Account_code"), typed);
        // Returns the message for the user, or an empty string when nothing is refused. With
        // 99.99.999 typed, the message names that code and not the old stored one.
        const QString refusal = reference::checkAccountCodes(db(), lines);
        QCOMPARE(refusal, refused ? QString::fromUtf8("Ο λογαριασμός «99.99.999» δεν υπάρχει στο λογιστικό σχέδιο.") : QString());
        // The grid's pick offers the chart by code.
        const auto lookups = reference::transactionAccountLookups(db(), m_a.company);
        // Lookups pair a field with its items, and an item's first part is the value compared
        // here, so this looks for the code and not the title.
        bool offered = false;
        for (const auto &[field, items] : lookups)
            if (field == QLatin1String("TransactionAccount_Account_code"))
                for (const auto &item : items)
                    offered = offered || item.first.toString() == QLatin1String("70.00.001");
        QVERIFY(offered);
    }

    void journalsWindow()
    {
        const qint64 journal = db().scalar(QStringLiteral("INSERT INTO CalendarsAccounts (CalendarAccount_Title) VALUES ('Γενικό') RETURNING CalendarAccount_id"))
                                   .toLongLong();
        // The link comes from company B's code while A's user is logged in, so the window must
        // refuse for a code outside the user's own company.
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_CalendarAccount_id = :j WHERE vouchercode_id = :v"),
                  {{QStringLiteral("j"), journal}, {QStringLiteral("v"), m_codeB}});
        auto form = openForm<TAccounts_Calendars_edit_form>(QStringLiteral("TAccounts_Calendars_edit_form"));
        QVERIFY(form);
        QCOMPARE(form->grid()->objectName(), QStringLiteral("CalendarsAccounts_grid"));
        int row = -1;
        // Found by id, because journals that deleteJournal could not delete are still listed.
        for (int r = 0; r < form->table()->rowCount(); ++r)
            if (form->table()->id(r) == journal)
                row = r;
        QVERIFY(row >= 0);
        form->grid()->setFocusedRow(row);
        test::forms::LabelBoxes boxes;
        boxes.answer = QString::fromUtf8("ΝΑΙ");
        button(form.get(), "delete_btn")->click();
        QVERIFY2(boxes.saw(QString::fromUtf8("κωδικοί παραστατικών συνδέονται")), qPrintable(boxes.texts.join(u'\n')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsAccounts WHERE CalendarAccount_id = :j"), {{QStringLiteral("j"), journal}}), 1);
        // Unlinks the codes again, so that no later test finds a journal in use.
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_CalendarAccount_id = NULL"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below, after the
// class.
KOVIRA_DB_TEST_MAIN(TestLedgerAccounts)
#include "tdb_ledger_accounts.moc"
