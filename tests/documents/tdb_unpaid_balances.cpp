// The unpaid balances report: its procedure's day columns and filters over due, overdue
// and paid documents of both sides, and its window: the row menu by settlement right, the
// settlement that pays a document in full and the rerun that drops it, the storage kept
// under the lock, the cleared criteria and the printed list with its grand total.
#include "core/model/util/Messages.h"
#include "core/pick/procedures/PickLookups.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/ui/balances/TReport_Vouchers_FinalBalance_Form.h"
#include "tests/documents/SettlementFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// Shared by the message handler, which is a plain function without access to the test object, and
// by the tests. init() empties it, so each row sees only its own messages.
QStringList &boxes()
{
    static QStringList b;
    return b;
}
// Keeps only the second text and answers OK at once, so no message box waits for a click and the
// test run cannot hang on one.
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    boxes() << big;
    return mrOk;
}

} // namespace

// One object serves all the tests, so init() sets the fixture up again before each data row. Tests
// store documents with document() and setPaid(), then read them either straight from the procedure
// with report() or through the window with window(), run() and listed().
class UnpaidBalancesTest : public QObject {
    Q_OBJECT

    SettlementFixture f;
    qint64 credit30 = 0; // a payment way of 30 days

    // A stored document dated `daysAgo` before today, of `party` (default: the customer).
    qint64 document(int daysAgo, const QString &total, const QVariant &paymentWay = {}, qint64 party = 0, qint64 code = 0,
                    qint64 storage = 0)
    {
        // The counter is never reset, so each document gets a number and a party name of its own
        // across all rows, for example "Συμβαλλόμενος 7" for the seventh.
        static int number = 0;
        // A 0 for party, code or storage selects the default: the customer, the sales code and the
        // first storage. That lets a call skip to a later argument, as in document(4, "20", {}, 0,
        // 0, storage2).
        const qint64 v = PostingFixture::postHeader(f.db(), f.co.company, code ? code : f.salesCode, storage ? storage : f.co.storage1,
                                                    party ? party : f.customer, total, QStringLiteral("0"),
                                                    QDate::currentDate().addDays(-daysAgo), QVariant(++number));
        // Sets the static id equal to the voucher's own id, which the settlement test relies on
        // when it expects the same number twice. The party code is copied from the Customers row
        // so that the document and the party agree.
        f.db().exec(u8("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, voucher_paymentway_id = :w, voucher_customer_name = :n,"
                       " voucher_customer_code = (SELECT Customer_Code FROM Customers WHERE Customer_id = :p) WHERE Voucher_id = :v"),
                    {{QStringLiteral("w"), paymentWay}, {QStringLiteral("n"), u8("Συμβαλλόμενος %1").arg(number)},
                     {QStringLiteral("p"), party ? party : f.customer}, {QStringLiteral("v"), v}});
        return v;
    }
    void setPaid(qint64 v, const QString &paid)
    {
        // Writes the paid total directly, without payment lines, so the report can be tested on
        // any balance, even an overpaid one, without a settlement.
        f.db().exec(u8("UPDATE Vouchers SET Voucher_TotalValuePaid = :p WHERE Voucher_id = :v"), {{QStringLiteral("p"), paid}, {QStringLiteral("v"), v}});
    }
    ResultSet report(int side = 1, const QString &code = QString(), const QVariant &storage = {})
    {
        // A null storage is passed as an empty string, which means no storage filter, just as an
        // empty code means every party.
        return proc::Report_Vouchers_NotPaid(f.db(), {.User_id = f.co.user,
                                                      .CustomerType = side,
                                                      .Customer_code = code,
                                                      .ShopStorage_ID = storage.isNull() ? QString() : storage.toString(),
                                                      .type = 1})
            .resultSet(0);
    }
    // Returns -1 when the voucher is not listed. Tests use that as the sign that a filter dropped
    // it, so check it before reading a column.
    static int rowOf(const ResultSet &r, qint64 voucher)
    {
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, QStringLiteral("Voucher_ID")).toLongLong() == voucher)
                return i;
        return -1;
    }

    std::unique_ptr<TReport_Vouchers_FinalBalance_Form> window(int side = 1)
    {
        auto form = std::make_unique<TReport_Vouchers_FinalBalance_Form>(f.db(), f.session);
        // The unique_ptr owns the form. If closing also deleted it, the pointer would be left
        // dangling and the form would be deleted twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->setProperty("CustomerType", side);
        return form;
    }
    static bool run(TReport_Vouchers_FinalBalance_Form &form)
    {
        // The spy must exist before the click, since a run that finishes during the click would
        // otherwise be missed. For the same reason the code waits only while the spy is empty. The
        // result is false on a timeout or when the signal's first argument is false.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.refresh_btnClick();
        return (!done.isEmpty() || done.wait(30000)) && done.first().first().toBool();
    }
    // Ids come in grid order and the tests compare whole lists, so these checks cover the order of
    // the rows as well as their presence.
    static QList<qint64> listed(TReport_Vouchers_FinalBalance_Form &form)
    {
        QList<qint64> out;
        GridTableModel &m = form.results();
        const int c = m.columnIndex(QStringLiteral("Voucher_ID"));
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.value(r, c).toLongLong();
        return out;
    }

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }
    // The handler is global, so it is taken out again once the tests are done.
    void cleanupTestCase() { setMessageBoxHandler(nullptr); }
    void init()
    {
        boxes().clear();
        f.setUpSettlement();
        // Both shops are named as one comma-separated text of ids.
        f.session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        f.session.Company_Name = u8("Εμπορική Α.Ε.");
        // The sales right is on by default, as the settlement test needs it. The row menu test
        // sets both rights itself.
        f.session.Sales_VoucherCreateTranscations = true;
        // The payment way is created first and gets its 30 days by a separate update, so the due
        // day of a document on credit is its date plus 30.
        credit30 = f.paymentWay(u8("Πίστωση 30 ημερών"), QString(), 3);
        f.db().exec(u8("UPDATE PaymentWays SET paymentway_days = 30 WHERE paymentway_id = :w"), {{QStringLiteral("w"), credit30}});
    }

    // Days since the document's date, the due day (date + the payment way's days) and the
    // days past it, negative while the payment is not yet due.
    void dayColumnsFollowTheirCaptions_data()
    {
        // On credit, sinceDue is daysAgo minus 30: 45 gives 15, 10 gives -20 and 30 gives 0.
        // Without a payment way it equals daysAgo. Rows with listed false never reach that check,
        // so their 0 has no meaning.
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("onCredit");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("sinceDue");
        QTest::newRow("overdue on credit") << 45 << true << "20" << true << 15;
        QTest::newRow("not yet due") << 10 << true << "0" << true << -20;
        QTest::newRow("due today") << 30 << true << "0" << true << 0;
        QTest::newRow("no payment way: due on its date") << 12 << false << "0" << true << 12;
        QTest::newRow("a cent open") << 3 << false << "99.99" << true << 3;
        QTest::newRow("paid in full") << 60 << true << "100" << false << 0;
        QTest::newRow("overpaid") << 60 << false << "120" << false << 0;
    }
    void dayColumnsFollowTheirCaptions()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, onCredit);
        QFETCH(QString, paid);
        QFETCH(bool, listed);
        QFETCH(int, sinceDue);
        const qint64 v = document(daysAgo, QStringLiteral("100"), onCredit ? QVariant(credit30) : QVariant());
        setPaid(v, paid);
        const ResultSet r = report();
        const int row = rowOf(r, v);
        // A paid or overpaid document must be missing altogether. The test then stops, because row
        // is -1 and there are no columns to read.
        QCOMPARE(row >= 0, listed);
        if (!listed)
            return;
        const QDate date = QDate::currentDate().addDays(-daysAgo);
        QCOMPARE(r.value(row, QStringLiteral("DaysOldFromDate")).toInt(), daysAgo);
        QCOMPARE(r.value(row, QStringLiteral("dayofpay")).toDate(), date.addDays(onCredit ? 30 : 0));
        QCOMPARE(r.value(row, QStringLiteral("DaysOldFromPayment")).toInt(), sinceDue);
        // The balance is the total less the paid amount: 100 - 20 = 80 for the overdue row, and
        // 100 - 99.99 = 0.01 for the one with a cent open, which is still enough to be listed.
        QCOMPARE(Money::fromVariant(r.value(row, QStringLiteral("Ypolipo"))), Money::fromString(QStringLiteral("100")) - Money::fromString(paid));
        QCOMPARE(r.value(row, QStringLiteral("company_name")).toString(), u8("Εμπορική Α.Ε."));
    }

    // Which documents a run lists: the side, a party's code (empty: all), a storage, and
    // never a cancelled document.
    void filtersChooseTheDocuments_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("storage"); // 0 none, 1 or 2
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every customer") << 1 << "" << 0 << QStringList{"a", "b", "c"};
        QTest::newRow("one customer") << 1 << "Λ0002" << 0 << QStringList{"c"};
        QTest::newRow("unknown code") << 1 << "Χ999" << 0 << QStringList{};
        QTest::newRow("second storage") << 1 << "" << 2 << QStringList{"b"};
        QTest::newRow("suppliers") << 2 << "" << 0 << QStringList{"s"};
    }
    void filtersChooseTheDocuments()
    {
        QFETCH(int, side);
        QFETCH(QString, code);
        QFETCH(int, storage);
        QFETCH(QStringList, expected);
        const qint64 other = addParty(f.db(), f.co.company, f.co.shop1, 1,
                                      {{QStringLiteral("Customer_Code"), u8("Λ0002")}, {QStringLiteral("Customer_Lastname"), u8("Γεωργίου")}});
        // QMap iterates in key order, so got is always alphabetical whatever order the report
        // uses. The expected lists must therefore be written alphabetically too.
        QMap<QString, qint64> docs;
        docs["a"] = document(5, QStringLiteral("10"));
        docs["b"] = document(4, QStringLiteral("20"), {}, 0, 0, f.co.storage2);
        docs["c"] = document(3, QStringLiteral("30"), {}, other);
        docs["s"] = document(2, QStringLiteral("40"), {}, f.supplier, f.purchaseCode);
        // Belongs to the customer and is fully unpaid, so in the unfiltered customer row only the
        // cancelled flag can keep it off the list.
        const qint64 cancelled = document(1, QStringLiteral("50"));
        f.db().exec(u8("UPDATE Vouchers SET Voucher_Canceled = 1 WHERE Voucher_id = :v"), {{QStringLiteral("v"), cancelled}});
        const ResultSet r = report(side, code, storage == 0 ? QVariant() : QVariant(storage == 1 ? f.co.storage1 : f.co.storage2));
        QStringList got;
        for (auto it = docs.cbegin(); it != docs.cend(); ++it)
            if (rowOf(r, it.value()) >= 0)
                got << it.key();
        QCOMPARE(got, expected);
        QCOMPARE(rowOf(r, cancelled), -1);
    }

    // A document paid in full through the settlement leaves the list on the rerun; another
    // stays.
    void settlementAndRerunDropThePaidDocument()
    {
        // Without this flag on the document type, settleVoucher does not react and the callback
        // below would never be called.
        f.db().exec(u8("UPDATE VouchersCodes SET VoucherCode_VoucherCreateTransactions = 1 WHERE vouchercode_id = :c"), {{QStringLiteral("c"), f.salesCode}});
        const qint64 paid = document(20, QStringLiteral("80"));
        const qint64 open = document(10, QStringLiteral("50"));
        auto form = window();
        QList<QPair<int, int>> opened;
        // Takes the place of the settlement window: it pays the 80 in cash, settles and answers 1
        // for success or 2 otherwise. The answer 1 makes the form run the report again; the row
        // menu test shows that 2 does not.
        form->openSettlement = [&](int voucher, int staticId) {
            opened << qMakePair(voucher, staticId);
            f.payLine(staticId, f.cash, 1, QStringLiteral("80"), QStringLiteral("80"));
            return f.settle(voucher).returnValue == 1 ? 1 : 2;
        };
        QVERIFY(run(*form));
        QCOMPARE(listed(*form), (QList<qint64>{paid, open}));
        // Row 0 is the document to be paid, as the list checked just above confirms.
        form->settleVoucher(0);
        QCOMPARE(opened, (QList<QPair<int, int>>{{int(paid), int(paid)}}));
        // settleVoucher may return while the rerun is still going, so the list must not be read
        // before the form is idle. If the rerun has already ended, the wait returns at once.
        QVERIFY(QTest::qWaitFor([&] { return !form->isRunning(); }, 30000));
        QCOMPARE(f.paid(paid), Money(80));
        QCOMPARE(listed(*form), QList<qint64>{open});
    }

    // The settlement entry follows the side's right; a document type without settlement
    // gives no reaction; a settlement closed without OK runs nothing again.
    void rowMenuBySettlementRight_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("salesRight");
        QTest::addColumn<bool>("buysRight");
        QTest::addColumn<bool>("shown");
        // Where a side lacks its own right, the other side's right is on. A menu that looked at
        // the wrong right would therefore fail instead of passing by chance.
        QTest::newRow("customers with the right") << 1 << true << false << true;
        QTest::newRow("customers without it") << 1 << false << true << false;
        QTest::newRow("suppliers with the right") << 2 << false << true << true;
        QTest::newRow("suppliers without it") << 2 << true << false << false;
    }
    void rowMenuBySettlementRight()
    {
        QFETCH(int, side);
        QFETCH(bool, salesRight);
        QFETCH(bool, buysRight);
        QFETCH(bool, shown);
        // Both rights are set before the window is built, so the form never sees the default from
        // init().
        f.session.Sales_VoucherCreateTranscations = salesRight;
        f.session.Buys_VoucherCreateTranscations = buysRight;
        const qint64 code = side == 1 ? f.salesCode : f.purchaseCode;
        document(7, QStringLiteral("10"), {}, side == 1 ? f.customer : f.supplier, code);
        auto form = window(side);
        QVERIFY(run(*form));
        // The caller owns the menu, so the unique_ptr deletes it. Its actions are read without
        // showing it, which keeps the test from blocking on a popup.
        std::unique_ptr<QMenu> menu(form->rowMenu(0));
        QStringList texts;
        // Separators and hidden actions are skipped, so an entry may exist in the menu and still
        // count as not offered.
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                texts << a->text();
        QStringList expected{u8("Εκτύπωση λίστας"), u8("Εκτύπωση Αποτελεσμάτων"), u8("Εξαγωγή Πίνακα σε Excel"), u8("Προβολή Παραστατικού")};
        // The settlement entry has a fixed place between viewing the document and closing, because
        // the texts are compared in order.
        if (shown)
            expected << u8("Εξοφλητικές Κινήσεις");
        expected << u8("Κλείσιμο");
        QCOMPARE(texts, expected);

        int opened = 0;
        // Counts the calls and answers 2, the answer of a settlement closed without OK.
        form->openSettlement = [&](int, int) { return ++opened, 2; };
        form->settleVoucher(0); // the type has no settlement window
        QCOMPARE(opened, 0);
        QCOMPARE(boxes(), QStringList());
        f.db().exec(u8("UPDATE VouchersCodes SET VoucherCode_VoucherCreateTransactions = 1 WHERE vouchercode_id = :c"), {{QStringLiteral("c"), code}});
        QVERIFY(run(*form));
        // Created after the run has finished, so it counts only a run that settleVoucher itself
        // would start.
        QSignalSpy again(form.get(), &ReportForm::runFinished);
        form->settleVoucher(0);
        // The type now allows settlement, so the right alone decides. settleVoucher is called
        // directly, past the menu, which shows that it checks the right itself and does not rely
        // on the hidden entry.
        QCOMPARE(opened, shown ? 1 : 0);
        QCOMPARE(again.size(), 0);
        // The empty spy alone would miss a rerun that had started but not yet finished; this check
        // covers that case.
        QVERIFY(!form->isRunning());
    }

    // Under LockStoragesForReport a storage stays chosen whatever Delete does; otherwise
    // Delete empties it.
    void deleteClearsTheStorageUnlessLocked_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("free") << 0 << true;
        QTest::newRow("locked") << 1 << false;
    }
    void deleteClearsTheStorageUnlessLocked()
    {
        QFETCH(int, lock);
        QFETCH(bool, cleared);
        // The lock must be in the session before the form is built, and the storage is expected to
        // be chosen already before the key is pressed.
        f.session.LockStoragesForReport = lock;
        auto form = window();
        auto *storage = form->findChild<QComboBox *>(QStringLiteral("storage"));
        QCOMPARE(storage->currentData().toLongLong(), f.co.storage1);
        QTest::keyClick(storage, Qt::Key_Delete);
        // Null data means that no storage is chosen. When locked, the data must still be there
        // after Delete.
        QCOMPARE(storage->currentData().isNull(), cleared);
    }

    // The card's opener fills one party; after clearing the criteria the next run lists
    // every party of the side again.
    void clearedCriteriaListEveryPartyAgain()
    {
        const qint64 other = addParty(f.db(), f.co.company, f.co.shop1, 1,
                                      {{QStringLiteral("Customer_Code"), u8("Λ0002")}, {QStringLiteral("Customer_Lastname"), u8("Γεωργίου")}});
        const qint64 mine = document(9, QStringLiteral("10"));
        const qint64 theirs = document(8, QStringLiteral("15"), {}, other);
        f.session.ShopStorageForVouchers = 0;
        auto form = window();
        // Both fields are filled as the opener would do it. The name field is checked directly
        // after clearing; that the code was emptied too shows in the next run, which lists both
        // parties again.
        form->findChild<QLineEdit *>(QStringLiteral("code1"))->setText(u8("Λ0002"));
        form->findChild<QLineEdit *>(QStringLiteral("customer_lastname"))->setText(u8("Γεωργίου"));
        QVERIFY(run(*form));
        QCOMPARE(listed(*form), QList<qint64>{theirs});
        form->newClick();
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("customer_lastname"))->text(), QString());
        QVERIFY(run(*form));
        QCOMPARE(listed(*form), (QList<qint64>{mine, theirs}));
        // Nothing found: the message, and the results stay closed.
        form->findChild<QLineEdit *>(QStringLiteral("code1"))->setText(u8("Χ999"));
        // A run that finds nothing still counts as successful, so run() returns true and the empty
        // result shows only in the message and the disabled results tab.
        QVERIFY(run(*form));
        // Compares the whole list, so this must be the only message of the test; the two earlier
        // runs that found rows must have shown none.
        QCOMPARE(boxes(), QStringList{u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")});
        QVERIFY(!form->pages()->isTabEnabled(1));
    }

    // The printed list: title, company, rows, and after the last "Γενικό Σύνολο:" with the
    // sums of total, paid and balance; the grid's footer sums the same.
    void printedListEndsWithTheGrandTotal()
    {
        // The expected sums are 1200.50 + 300 = 1500.50 for the totals, 200 + 0 = 200 for the paid
        // amounts and 1000.50 + 300 = 1300.50 for the balances.
        setPaid(document(6, QStringLiteral("1200.50")), QStringLiteral("200"));
        document(5, QStringLiteral("300"));
        auto form = window();
        QVERIFY(run(*form));
        QCOMPARE(Money::fromVariant(form->grid()->summaryValue(QStringLiteral("Ypolipo"))), Money::fromString(QStringLiteral("1300.50")));
        QTemporaryDir dir;
        // The file lies in a temporary directory that is removed when the test ends, whether it
        // passes or fails.
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QString error;
        QVERIFY2(form->printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u8("Υπόλοιπα Παραστατικών")), qPrintable(text));
        QVERIFY(text.contains(u8("Εμπορική Α.Ε.")));
        QVERIFY(text.contains(u8("Σελίδα 1 / 1")));
        // Only the text from the label onwards is searched. The 200,00 paid also stands in the
        // first document's row, so a search of the whole text would pass even if the grand total
        // lacked it.
        const QString total = text.mid(text.indexOf(u8("Γενικό Σύνολο:")));
        QVERIFY2(!total.isEmpty(), qPrintable(text));
        // The amounts are printed the Greek way, with a dot for thousands and a comma for
        // decimals, so 1500.50 must appear as 1.500,50.
        QVERIFY2(total.contains(u8("1.500,50")) && total.contains(u8("200,00")) && total.contains(u8("1.300,50")), qPrintable(total));
    }
};

KOVIRA_DB_TEST_MAIN(UnpaidBalancesTest)
#include "tdb_unpaid_balances.moc"
