// The entries manager and the entry window on a two-company database: only the company's
// codes and storages are listed, an entry with its journal number is kept by both windows'
// delete, a viewed entry cannot be changed, and a balanced entry typed in the window stores.
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Procedure.h"
#include "finance/procedures/LedgerEntries.h"
#include "finance/procedures/LedgerEntryRules.h"
#include "finance/ui/TAccountsTransactions_edit_form.h"
#include "finance/ui/TDirectAccountTransaction_form.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace kovira;
using namespace kovira::finance;

// The tests share the three entries made in initTestCase, and their expected lists count on
// exactly those. entryWindowStores adds another entry for company A, so it has to stay after the
// tests that list or count entries.
class TestLedgerManager : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // One voucher code per company; A's windows must offer the first and not the second.
    qint64 m_codeA = 0, m_codeB = 0;
    // The first lies in A's first storage, the second in A's second storage, and the foreign one
    // belongs to B.
    qint64 m_first = 0, m_second = 0, m_foreign = 0;

    // Stores a balanced two-line entry through the same procedure module the application uses,
    // debiting 38.00 and crediting 50.00. The new id is read from the procedure's output values; a
    // missing output would convert to 0, which initTestCase checks for.
    qint64 entry(Database &d, const test::CompanyFixture &f, qint64 code, qint64 storage, const char *amount)
    {
        EntryLine x, p;
        x.accountCode = QStringLiteral("38.00");
        x.debit = Money::fromString(QString::fromLatin1(amount));
        p.accountCode = QStringLiteral("50.00");
        // Copied from the debit, so the two sides balance for whatever amount is passed.
        p.credit = x.debit;
        const ProcResult r = proc::AccountHeader_Store(d, {.User_id = f.user, .VoucherCode_id = code, .ShopStorage_id = storage,
                                                           .AccountHeader_Date = QDate(2026, 2, 3), .Lines = linesToVariant({x, p})});
        return r.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong();
    }
    // Runs the form's query as a user would, through its refresh button, and returns the success
    // flag that runFinished carries as its first argument. False also stands for a run that has
    // not ended within 30 seconds.
    static bool waitRun(ReportForm &form)
    {
        // The spy must exist before the click, or a run that ends inside the click would go
        // unnoticed.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // Waits only if the signal has not come yet; waiting after it has already been caught
        // would time out.
        if (done.isEmpty() && !done.wait(30000))
            return false;
        return done.first().first().toBool();
    }
    // Column 0 of the results holds the entry's id. The ids come back in row order, which lets
    // callers turn an id into a row number with indexOf.
    static QList<qint64> listed(TAccountsTransactions_edit_form &form)
    {
        QList<qint64> ids;
        for (int r = 0; r < form.results().rowCount(); ++r)
            ids << form.results().value(r, 0).toLongLong();
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Both companies get a code with the same type, short name and description, so nothing but
        // the company and the id tells them apart.
        auto code = [&](qint64 company) {
            return d.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_shortcut,"
                                           " vouchercode_description) VALUES (:c, 1089, 'ΑΡΘ', 'ΑΡ', 'Άρθρο') RETURNING vouchercode_id"),
                            {{QStringLiteral("c"), company}})
                .toLongLong();
        };
        m_codeA = code(m_a.company);
        m_codeB = code(m_b.company);
        // The two accounts that entry() posts to. They are inserted without a company, and the
        // entries of both companies use them.
        for (const char *c : {"38.00", "50.00"})
            d.exec(QStringLiteral("INSERT INTO Accounts (Account_code, Account_Description) VALUES (:c, :c)"), {{QStringLiteral("c"), QString::fromLatin1(c)}});
        m_first = entry(d, m_a, m_codeA, m_a.storage1, "10");
        m_second = entry(d, m_a, m_codeA, m_a.storage2, "20");
        m_foreign = entry(d, m_b, m_codeB, m_b.storage1, "30");
        // A failure here makes Qt Test skip the remaining tests, which would otherwise compare
        // against ids of 0.
        QVERIFY(m_first > 0 && m_second > 0 && m_foreign > 0);
        // This storage becomes the preselected one: the manager then lists just the first entry by
        // default, and the entry window opens with it chosen.
        m_session.ShopStorageForVouchers = int(m_a.storage1);
        m_session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        logIn(m_a);
    }
    void cleanupTestCase() { logOut(); }

    void listsTheCompanysEntries_data()
    {
        QTest::addColumn<bool>("storage");
        QTest::addColumn<bool>("code");
        // A small code instead of the ids themselves, as the row's expected list is put together
        // later from m_first and m_second.
        QTest::addColumn<int>("expected"); // 1 the first, 2 both
        QTest::newRow("default storage, any date") << true << false << 1;
        QTest::newRow("every storage") << false << false << 2;
        QTest::newRow("every storage, the code") << false << true << 2;
    }
    void listsTheCompanysEntries()
    {
        QFETCH(bool, storage);
        QFETCH(bool, code);
        QFETCH(int, expected);
        auto form = test::forms::openForm<TAccountsTransactions_edit_form>(QStringLiteral("TAccountsTransactions_edit_form"));
        QVERIFY(form);
        // Only the company's codes are offered.
        QCOMPARE(form->voucherCodeBox()->findData(m_codeB), -1);
        // findData gives -1 when nothing matches. An index above 0 also shows that another row
        // stands before the company's code.
        QVERIFY(form->voucherCodeBox()->findData(m_codeA) > 0);
        // An invalid QVariant clears the preselected storage, which widens the list to all of
        // them.
        if (!storage)
            form->setStorageId(QVariant());
        if (code)
            form->voucherCodeBox()->setCurrentIndex(form->voucherCodeBox()->findData(m_codeA));
        QVERIFY(waitRun(*form));
        QList<qint64> ids = listed(*form);
        // Sorted because this test is about which entries appear, not in which order.
        std::sort(ids.begin(), ids.end());
        const QList<qint64> want = expected == 1 ? QList<qint64>{m_first} : QList<qint64>{m_first, m_second};
        QCOMPARE(ids, want);
    }

    // The procedure itself never lists the other company's entries, whatever it is given.
    void otherCompanyNeverListed()
    {
        // With the user alone as input, the company has to follow from the user: two entries for
        // A, and B's is absent.
        const ProcResult r = proc::AccountsHeaders_List(db(), {.User_id = m_a.user});
        QList<qint64> ids;
        for (const QVariantList &row : r.resultSet(0).rows)
            ids << row.at(0).toLongLong();
        QVERIFY(!ids.contains(m_foreign));
        QCOMPARE(ids.size(), 2);
        // Asking for B's code, or below for B's storage, is an error and not merely an empty list.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::AccountsHeaders_List(db(), {.User_id = m_a.user, .VoucherCode_id = m_codeB}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::AccountsHeaders_List(db(), {.User_id = m_a.user, .ShopStorage_id = m_b.storage1}));
    }

    // An entry with its journal number stays, from the manager and from the entry window.
    void journalNumberRefusesDelete_data()
    {
        QTest::addColumn<bool>("fromManager");
        QTest::newRow("manager") << true;
        QTest::newRow("entry window") << false;
    }
    void journalNumberRefusesDelete()
    {
        QFETCH(bool, fromManager);
        // Written straight to the table, so the test needs no journal run to give the entry a
        // number. Any number but 0 would serve; 0 is what the end of the test puts back.
        db().exec(QStringLiteral("UPDATE AccountsHeaders SET AccountHeader_NumberForCalendar = 5 WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), m_first}});
        test::forms::LabelBoxes boxes;
        // "ΝΑΙ" is yes: if the entry survives, it is not because a confirmation was declined.
        boxes.answer = QStringLiteral("ΝΑΙ");
        if (fromManager) {
            auto form = test::forms::openForm<TAccountsTransactions_edit_form>(QStringLiteral("TAccountsTransactions_edit_form"));
            QVERIFY(waitRun(*form));
            // The row number comes from the results, so grid and results must be in the same order
            // here.
            form->grid()->setFocusedRow(listed(*form).indexOf(m_first));
            form->deleteEntry();
        } else {
            TDirectAccountTransaction_form form(db(), m_session);
            form.Set_AccountHeader_id(int(m_first));
            form.findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
        }
        QVERIFY2(boxes.saw(QStringLiteral("Το άρθρο έχει πάρει αριθμό ημερολογίου και δεν μπορείτε να τον διαγράψετε.")), qPrintable(boxes.texts.join(u'\n')));
        // The message alone would not prove the refusal, so the row itself is counted too.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AccountsHeaders WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), m_first}}), 1);
        // Takes the number away again, so the entry is left as initTestCase made it for the tests
        // that follow.
        db().exec(QStringLiteral("UPDATE AccountsHeaders SET AccountHeader_NumberForCalendar = 0 WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), m_first}});
    }

    // Viewed from the manager, nothing can be stored; F8 does nothing.
    void viewedEntryIsReadOnly()
    {
        auto form = test::forms::openForm<TAccountsTransactions_edit_form>(QStringLiteral("TAccountsTransactions_edit_form"));
        QVERIFY(waitRun(*form));
        form->grid()->setFocusedRow(listed(*form).indexOf(m_first));
        // The caller owns the returned window, hence the unique_ptr.
        std::unique_ptr<TDirectAccountTransaction_form> entryForm(form->showEntry());
        QVERIFY(entryForm);
        QCOMPARE(entryForm->Get_AccountHeader_id(), int(m_first));
        QVERIFY(!entryForm->mainPanel()->isEnabled());
        QVERIFY(!entryForm->findChild<QPushButton *>(QStringLiteral("store_btn"))->isEnabled());
        // Calls store() directly, past the disabled button: the refusal must be in the method too.
        QVERIFY(!entryForm->store());
        // Just the two stored lines, with no empty line waiting for input.
        QCOMPARE(entryForm->linesGrid()->model()->rowCount(), 2);
    }

    // The window's own store: a balanced entry typed line by line, numbered and reloaded.
    void entryWindowStores()
    {
        test::forms::LabelBoxes boxes;
        TDirectAccountTransaction_form form(db(), m_session);
        // Id 0 starts a new entry instead of loading one.
        form.Set_AccountHeader_id(0);
        form.voucherCodeBox()->setCurrentIndex(form.voucherCodeBox()->findData(m_codeA));
        QCOMPARE(form.storageBox()->currentData().toLongLong(), m_a.storage1);
        auto *m = form.entry()->lines();
        m->setEditingEnabled(true);
        QVERIFY(m->setData(m->index(0, EntryLinesModel::AccountCode), QStringLiteral("38.00"), Qt::EditRole));
        QVERIFY(m->setData(m->index(0, EntryLinesModel::Debit), QStringLiteral("100,00"), Qt::EditRole));
        QCOMPARE(m->rowCount(), 2); // moving past the last line gives a new one
        QVERIFY(m->setData(m->index(1, EntryLinesModel::AccountCode), QStringLiteral("50.00"), Qt::EditRole));
        // One cent short of the debit of 100,00: the smallest difference that has to stop the
        // store.
        QVERIFY(m->setData(m->index(1, EntryLinesModel::Credit), QStringLiteral("99,99"), Qt::EditRole));
        // The totals shown follow each change of a line, before anything is stored.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("AccountHeader_Pistwsh"))->text(), QStringLiteral("99,99"));
        QVERIFY(!form.store());
        QVERIFY(boxes.saw(QStringLiteral("Το άρθρο δεν ειναι ισοσκελισμένο, η καταχώρηση δεν θα εκτελεστεί.")));
        // Typed without decimals, "100" must equal the "100,00" of the debit, and the same window
        // must store after its earlier refusal.
        QVERIFY(m->setData(m->index(1, EntryLinesModel::Credit), QStringLiteral("100"), Qt::EditRole));
        QVERIFY(form.store());
        QVERIFY(boxes.saw(QStringLiteral("Η καταχώρηση ολοκληρώθηκε επιτυχώς.")));
        QVERIFY(form.Get_AccountHeader_id() > 0);
        // Once stored, the entry's voucher code can no longer be changed.
        QVERIFY(!form.voucherCodeBox()->isEnabled());
    }
};

KOVIRA_DB_TEST_MAIN(TestLedgerManager)
#include "tdb_ledger_manager.moc"
