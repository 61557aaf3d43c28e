// The stock analysis reports on the engine under test: the shortage rule in the report and
// in the line check (the same cases, one answer), the hand-over quantities, the sort column
// refused, the trial balance and profit figures of the worked example in docs/stock.md,
// products not moved from 1/1/2000, the monthly movement, a second company kept out, and
// the windows' runs.
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "stock/model/Shortages.h"
#include "stock/procedures/StockAnalysis.h"
#include "stock/procedures/StockProcedures.h"
#include "stock/ui/StockAnalysisForms.h"
#include "tests/stock/PostingFixture.h"
#include "products/ui/ProductCardServices.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Decodes the literal's bytes as UTF-8, so the Greek texts compare correctly only while this
// source is saved in that encoding.
QString u8(const char *t) { return QString::fromUtf8(t); }
// The report parameters take a date as its local midnight, so an end date is passed as the start
// of its last day.
QVariant day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }
// A NULL figure becomes the text "null", so it can never pass for "0.00" in a comparison. Going
// through Money gives numbers and decimal text one form: 5 and "5" both read "5.00".
QString num(const QVariant &v, int decimals = 2) { return v.isNull() ? QStringLiteral("null") : Money::fromVariant(v).toString(decimals); }
} // namespace

// Each test fills the tables through the helpers here, calls a report procedure or runs its
// window, and compares the figures as text. init() runs before every test function and every data
// row, and the tests count on starting afresh: they insert the same codes again (X1, B1) and check
// exact row counts. Figures are worked out by hand in the data tables, so a change to a shared
// helper such as workedExample() shifts the expected values of several tests at once.
class StockAnalysisTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // The second company in the same database. Its products must never be listed and its storage
    // must be refused, so it proves the reports filter by the user's company.
    CompanyFixture other;
    Session session;
    // Set by workedExample() only. The ids belong to the data of the current test, so a test that
    // passes them must call workedExample() first.
    qint64 salesJournal = 0, buysJournal = 0;

    // Makes a journal and ties the given transaction kinds to it, one detail row for each kind.
    // The header goes in first because the detail rows need its id, which is also the return
    // value.
    qint64 journalOf(qint64 company, const QString &title, const QList<qint64> &kinds)
    {
        const qint64 id = insertId(f.db(), QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id)"
                                                          " VALUES (:t, :c) RETURNING CalendarStorage_id"),
                                   {{QStringLiteral("t"), title}, {QStringLiteral("c"), company}});
        for (qint64 k : kinds)
            f.db().exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                       " VALUES (:j, :k)"),
                        {{QStringLiteral("j"), id}, {QStringLiteral("k"), k}});
        return id;
    }

    // Writes one stock movement straight into the table, without going through a posting. `value`
    // is the whole line's net value, not a unit price: 10 pieces with value 40 cost 4 each. The
    // statement sets no stock totals, so tests that depend on free stock set it themselves.
    void move(qint64 company, const QDate &date, qint64 kind, const QString &qty, const QString &value, qint64 storage, qint64 product)
    {
        f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date,"
                                   " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                   " StorageTransaction_NetValue, StorageTransaction_ShopStorage_ID) VALUES (:c, :d, :k, :p, :q, :v, :s)"),
                    {{QStringLiteral("c"), company},
                     {QStringLiteral("d"), date},
                     {QStringLiteral("k"), kind},
                     {QStringLiteral("p"), product},
                     {QStringLiteral("q"), qty},
                     {QStringLiteral("v"), value},
                     {QStringLiteral("s"), storage}});
    }

    // Only company, code and title are set. The levels and quantities stay at the table's defaults
    // until a test updates them.
    qint64 product(qint64 company, const QString &code)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, :code, :t) RETURNING product_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}, {QStringLiteral("t"), QStringLiteral("Είδος ") + code}});
    }

    // The stock of a product in storage 1 and its levels there (no limit row when `limits` is false).
    void stockIn1(qint64 p, const QString &free, const QString &order, const QString &safety, bool limits, bool stockRow = true)
    {
        // Leaving this row out gives the case of a storage that has never held the product. `free`
        // is bound once and fills both the total and the free quantity.
        if (stockRow)
            f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                       " prodStorage_totalquantity, prodStorage_FreeQuantity, prodstorage_waiting) VALUES (:c, :p, :s, :q, :q, 0)"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("q"), free}});
        // The row's absence matters as well: without limits for the storage the product must not
        // be listed there, whatever its stock.
        if (limits)
            f.db().exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id, ProductLimit_SecurityLimit,"
                                       " ProductLimit_OrderLimit) VALUES (:p, :s, :sl, :ol)"),
                        {{QStringLiteral("p"), p}, {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("sl"), safety}, {QStringLiteral("ol"), order}});
    }

    // A null `storage` asks for the company-wide report, which reads the product's own totals and
    // levels; a storage id asks for that storage's stock and limits. The default sort is one of
    // the columns the procedure accepts.
    ResultSet lack(const QVariant &storage, const QString &sort = QStringLiteral("Product_ProductCategory_id"))
    {
        return proc::Report_ProductsLack(f.db(), {.User_id = f.co.user, .ShopStorage_id = storage, .SortString = sort}).resultSet(0);
    }

    // Stops at the first match and gives -1 when there is none, so it cannot reveal a product
    // listed twice. Tests that care about duplicates count the rows themselves.
    static int rowOf(const ResultSet &rs, const QString &code)
    {
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, QStringLiteral("product_code")).toString() == code)
                return r;
        return -1;
    }

    // Clicks the window's refresh button and waits for the run to end. False means either that the
    // run reported failure or that no end came within 30 seconds.
    template <class Form>
    bool run(Form &form)
    {
        // The spy must exist before the click, or a run that ends within the click itself would go
        // unseen.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.template findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // wait() looks only for a further signal, so it is skipped when one has already arrived;
        // otherwise a quick run would sit out the whole timeout and count as failed.
        if (done.isEmpty() && !done.wait(30000))
            return false;
        return done.first().first().toBool();
    }

    // The worked example of docs/stock.md: product P1 in storage 1 (and 100 in storage 2).
    void workedExample()
    {
        // Sales are the stock-out kind and purchases the stock-in kind. The profit report takes
        // the two journals as parameters to tell which movements are which.
        salesJournal = journalOf(f.co.company, u8("Πωλήσεις"), {f.stockOut});
        buysJournal = journalOf(f.co.company, u8("Αγορές"), {f.stockIn});
        // The purchases in storage 1 differ in unit cost on purpose: 40 / 10 = 4 here and 35 / 5 =
        // 7 in February. The average is then 5 over both and 7 over February alone, which tells
        // the two cost methods apart.
        move(f.co.company, QDate(2026, 1, 10), f.stockIn, QStringLiteral("10"), QStringLiteral("40"), f.co.storage1, f.product1);
        move(f.co.company, QDate(2026, 2, 3), f.stockOut, QStringLiteral("3"), QStringLiteral("24"), f.co.storage1, f.product1);
        move(f.co.company, QDate(2026, 2, 20), f.stockIn, QStringLiteral("5"), QStringLiteral("35"), f.co.storage1, f.product1);
        move(f.co.company, QDate(2026, 3, 5), f.stockOut, QStringLiteral("4"), QStringLiteral("32"), f.co.storage1, f.product1);
        // Falls after 31/3, so reports ending in March must leave it out, while the full year
        // counts it: 3 + 4 + 1 = 8 pieces out.
        move(f.co.company, QDate(2026, 4, 2), f.stockOut, QStringLiteral("1"), QStringLiteral("8"), f.co.storage1, f.product1);
        // Lies inside the February to March period but in the other storage. A report that ignored
        // its storage filter would show 105 pieces in instead of 5.
        move(f.co.company, QDate(2026, 2, 10), f.stockIn, QStringLiteral("100"), QStringLiteral("100"), f.co.storage2, f.product1);
    }

private Q_SLOTS:
    // The fixture comes first, since the second company is created in its database and the session
    // takes its ids.
    void init()
    {
        f.setUp();
        other = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("O"));
        // The test object lives through all the tests, so the session is replaced whole to keep
        // settings of an earlier one from leaking in.
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Company_Name = QStringLiteral("Εμπορική Α.Ε.");
        // A comma-separated list of shop ids. Both shops are named so that the windows can cover
        // the two storages.
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
    }

    // One rule: a case listed by the report is the case the line check warns of (quantity 0).
    void shortageRuleInTheReportAndTheLineCheck_data()
    {
        QTest::addColumn<QString>("free");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("safety");
        QTest::addColumn<bool>("limits");
        QTest::addColumn<bool>("stockRow");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("lackToOrder");
        QTest::addColumn<QString>("lackToSafety");
        // The comparison is strict: 5 free against a level of 5 is no shortage.
        QTest::newRow("free equal to both levels: not listed") << "5" << "5" << "5" << true << true << false << "" << "";
        // The lack to the reorder level is 8 - 5 = 3. The lack to the safety level is expected
        // without a sign, so 5 free over a level of 3 gives 2.00, just as 1 free under it does in
        // the next row.
        QTest::newRow("below the reorder level only") << "5" << "8" << "3" << true << true << true << "3.00" << "2.00";
        QTest::newRow("below both levels") << "1" << "8" << "3" << true << true << true << "7.00" << "2.00";
        // Stock 0 is below the level of 8, but that level is not written to the table here. The
        // product's own 1000 must not step in for it.
        QTest::newRow("no limit row for the storage, stock 0: not listed") << "0" << "8" << "3" << false << true << false << "" << "";
        // Only the reorder level is broken: 0 is below 2, while the safety level of 0 is met
        // exactly.
        QTest::newRow("a limit row but no stock row counts as 0") << "0" << "2" << "0" << true << false << true << "2.00" << "0.00";
    }
    void shortageRuleInTheReportAndTheLineCheck()
    {
        QFETCH(QString, free);
        QFETCH(QString, order);
        QFETCH(QString, safety);
        QFETCH(bool, limits);
        QFETCH(bool, stockRow);
        QFETCH(bool, listed);
        QFETCH(QString, lackToOrder);
        QFETCH(QString, lackToSafety);
        const qint64 p = product(f.co.company, QStringLiteral("X1"));
        // The product's own levels are far above: in a storage only the storage's count.
        f.db().exec(QStringLiteral("UPDATE Products SET product_OrderLimit = 1000, product_securityLimit = 1000 WHERE product_id = :p"),
                    {{QStringLiteral("p"), p}});
        // Runs after the product's own levels are raised to 1000, so a report that read those for
        // a storage would list every row, including the ones expected to be left out.
        stockIn1(p, free, order, safety, limits, stockRow);
        const ResultSet rs = lack(f.co.storage1);
        const int r = rowOf(rs, QStringLiteral("X1"));
        QCOMPARE(r >= 0, listed);
        if (listed) {
            QCOMPARE(num(rs.value(r, QStringLiteral("LackToOrder"))), lackToOrder);
            QCOMPARE(num(rs.value(r, QStringLiteral("Lack"))), lackToSafety);
            // The expected text goes through Money too, so "5" becomes the "5.00" that num()
            // gives.
            QCOMPARE(num(rs.value(r, QStringLiteral("product_freeQuantity"))), Money::fromString(free).toString(2));
        }
        // Quantity 0 makes the check judge the stock as it stands, which is what the report does.
        // Any other quantity would compare two different questions.
        const ProcResult check = proc::Vouchers_FreeQuantityCheck(
            f.db(), {.User_id = f.co.user, .Product_id = p, .ShopStorage_id = f.co.storage1, .VoucherDetail_Quantity = 0});
        // -2 in @Order warns of the reorder level and -3 in @Security of the safety level. Either
        // one alone is enough for the product to be listed.
        const bool warned = check.output(QStringLiteral("@Order")).toInt() == -2 || check.output(QStringLiteral("@Security")).toInt() == -3;
        QCOMPARE(warned, listed);
        // Pins the reorder warning by itself. `listed` is needed in the condition because of the
        // row without limits: 8 > 0 holds there, yet nothing may be warned of.
        QCOMPARE(check.output(QStringLiteral("@Order")).toInt() == -2, listed && Money::fromString(order) > Money::fromString(free));
        // Company-wide the product's own totals and levels count.
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = 1000 WHERE product_id = :p"), {{QStringLiteral("p"), p}});
        // Free 1000 equals both of the product's levels, so it is not listed. Storage 1 may still
        // be short at this point, which shows that its rows do not count in the company-wide
        // report.
        QCOMPARE(rowOf(lack(QVariant()), QStringLiteral("X1")), -1);
        // One piece less breaks both levels, and the lack is 1000 - 999 = 1.00.
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = 999 WHERE product_id = :p"), {{QStringLiteral("p"), p}});
        const ResultSet wide = lack(QVariant());
        const int w = rowOf(wide, QStringLiteral("X1"));
        QVERIFY(w >= 0);
        QCOMPARE(num(wide.value(w, QStringLiteral("Lack"))), QStringLiteral("1.00"));
    }

    void shortageKeepsOutTheOtherCompanyAndRefusesAnUnknownSort()
    {
        const qint64 ours = product(f.co.company, QStringLiteral("A1"));
        const qint64 theirs = product(other.company, QStringLiteral("A2"));
        // Both products get the same level, so both would be short. Only the company can keep A2
        // out of the list.
        for (qint64 p : {ours, theirs})
            f.db().exec(QStringLiteral("UPDATE Products SET product_OrderLimit = 5 WHERE product_id = :p"), {{QStringLiteral("p"), p}});
        const ResultSet rs = lack(QVariant(), QStringLiteral("product_code"));
        QVERIFY(rowOf(rs, QStringLiteral("A1")) >= 0);
        QCOMPARE(rowOf(rs, QStringLiteral("A2")), -1);
        // Another company's storage is refused by the call layer.
        QVERIFY_THROWS_EXCEPTION(DbError, lack(other.storage1));
        // The sort text must match an accepted column exactly. Neither a text with a second
        // statement, nor a real column that is not accepted, nor a column position falls back to a
        // default order: each one throws.
        for (const QString &bad : {QStringLiteral("product_code; DELETE FROM Products"), QStringLiteral("product_id"), QStringLiteral("1")})
            QVERIFY_THROWS_EXCEPTION(DbError, lack(QVariant(), bad));
        // Our product is still there, so the statement carried in the refused sort text did not
        // run.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), ours}}), 1);
    }

    // The quantities follow from the two products set up in the test. B1 has free -2, reorder
    // level 10, safety level 3, expected 0; B2 has free 1, reorder level 6, safety level 2,
    // expected 4. Choice 5 gives 10 - (-2) = 12 and 6 - 1 = 5; choice 6 gives 3 - (-2) = 5 and 2 -
    // 1 = 1. A quantity of zero or less drops the line, as choices 1 and 4 show for B1.
    void handOverQuantitiesFollowTheChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("lines"); // "code quantity"
        QTest::newRow("ΠΟΣΟΤΗΤΑ = 1") << 0 << QStringList{"B1 1.00", "B2 1.00"};
        QTest::newRow("ΑΝΑΜΕΝΟΜΕΝΑ: nothing expected is dropped") << 1 << QStringList{"B2 4.00"};
        QTest::newRow("ΔΙΑΘΕΣΙΜΑ: a negative stock is dropped") << 4 << QStringList{"B2 1.00"};
        QTest::newRow("ΕΛΛΕΙΨΗ ΠΡΟΣ ΠΑΡΑΓΓΕΛΙΑ") << 5 << QStringList{"B1 12.00", "B2 5.00"};
        QTest::newRow("ΕΛΛΕΙΨΗ positive") << 6 << QStringList{"B1 5.00", "B2 1.00"};
        QTest::newRow("an unknown choice hands over nothing") << 7 << QStringList{};
    }
    void handOverQuantitiesFollowTheChoice()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, lines);
        const qint64 b1 = product(f.co.company, QStringLiteral("B1"));
        const qint64 b2 = product(f.co.company, QStringLiteral("B2"));
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = -2, product_OrderLimit = 10, product_securityLimit = 3, product_Waiting = 0"
                                   " WHERE product_id = :p"),
                    {{QStringLiteral("p"), b1}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = 1, product_OrderLimit = 6, product_securityLimit = 2, product_Waiting = 4"
                                   " WHERE product_id = :p"),
                    {{QStringLiteral("p"), b2}});
        // The choices are numbered 0 to 6, which makes 7 in the data table the first number past
        // the end.
        QCOMPARE(stock::handOverChoices().size(), 7);
        TReport_ProductsLack_form form(f.db(), session);
        QVERIFY(run(form));
        // Exactly B1 and B2 are short, so the row numbers 0 and 1 passed below cover the whole
        // result.
        QCOMPARE(form.results().rowCount(), 2);
        // The hand-over waits for the staging of products for a document: shown, disabled.
        QAction *handOver = form.rowMenu()->findChild<QAction *>(QStringLiteral("ImportToVoucher_btn"));
        QVERIFY(handOver);
        QVERIFY(!handOver->isEnabled());
        QStringList got;
        for (const stock::HandOverLine &l : stock::handOverLines(form.results(), {0, 1}, choice)) {
            // The hand-over lines carry product ids. An id that is neither of the two turns into
            // "?", so it shows up in the failure text.
            const QString code = l.productId == b1 ? QStringLiteral("B1") : l.productId == b2 ? QStringLiteral("B2") : QStringLiteral("?");
            got << code + u' ' + l.quantity.toString(2);
        }
        QCOMPARE(got, lines);
    }

    // With the staging installed, the row menu hands the selection over with the seven choices.
    void handOverGoesToTheStagingWhenItIsInstalled()
    {
        product(f.co.company, QStringLiteral("B1"));
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = -2, product_OrderLimit = 10, product_securityLimit = 3"
                                   " WHERE product_code = 'B1'"));
        QStringList asked;
        // The hook is global and must be set before the window is built, because the menu action
        // takes its enabled state from it at that moment.
        ProductCardServices::global().importSelectedToVoucher = [&](DataGrid *view, const QString &id, const QStringList &choices,
                                                                    const QStringList &columns) {
            asked << id << QString::number(view ? view->selectedRows().size() : -1) << choices.last() << columns.last();
            return 1;
        };
        TReport_ProductsLack_form form(f.db(), session);
        // Emptied straight after construction. The action stays enabled, which gives the case of a
        // click with nothing behind it.
        ProductCardServices::global().importSelectedToVoucher = {};
        QVERIFY(run(form));
        // One product is short, so selecting everything hands over one row. That is the "1"
        // expected at the end.
        form.grid()->view()->selectAll();
        QAction *handOver = form.rowMenu()->findChild<QAction *>(QStringLiteral("ImportToVoucher_btn"));
        QVERIFY(handOver->isEnabled());
        // Removed again after the window was made: the click does nothing rather than crash.
        handOver->trigger();
        QVERIFY(asked.isEmpty());
        // Set again on the same window: the click looks the hook up when it happens and does not
        // keep the one present at construction.
        ProductCardServices::global().importSelectedToVoucher = [&](DataGrid *view, const QString &id, const QStringList &choices,
                                                                    const QStringList &columns) {
            asked << id << QString::number(view ? view->selectedRows().size() : -1) << choices.last() << columns.last();
            return 1;
        };
        handOver->trigger();
        // The hook captures the local `asked` by reference, so it must be gone before the test
        // returns. It is cleared ahead of QCOMPARE, which leaves the function at once on failure.
        ProductCardServices::global().importSelectedToVoucher = {};
        // The last choice and the last column are checked together, because the two lists are
        // matched by position.
        QCOMPARE(asked, (QStringList{"Product_id", "1", u8("ΕΛΛΕΙΨΗ"), "Lack"}));
    }

    // Each window prints the rows it shows through its layout; the text is read back.
    void everyWindowPrintsItsRows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("shown");
        // The figures are for all of 2026 in both storages: 10 + 5 + 100 = 115 in, 3 + 4 + 1 = 8
        // out, 107 left. Prints use a decimal comma.
        QTest::newRow("trial balance") << "isozygio" << QStringList{u8("Ισοζύγιο Αποθήκης (Ποσότητες)"), u8("ΕΥΡΟΥΣ ΜΗΝΩΝ"), u8("ΠΡΟΟΔΕΥΤΙΚΑ"), u8("Σύνολα:"), "115,00", "107,00"};
        // The worked example ends on 2/4/2026, so P1 counts as not moved in May, along with P2,
        // which has no movements at all.
        QTest::newRow("not moved") << "notmoved" << QStringList{u8("Είδη που δεν κινήθηκαν από 01/05/2026 έως 31/05/2026"), u8("Τελ.Εισαγωγή"), u8("Είδος P2")};
        // The 4,00 is the sale of 5/3/2026, the only one in March.
        QTest::newRow("monthly movement") << "monthly" << QStringList{u8("Στατιστικά Μηνιαίας Κίνησης κατά Είδος"), u8("Έτος: 2026"), u8("Μάρτ."), "4,00"};
        // Free stock -2 against a reorder level of 10 and a safety level of 3 gives 12 and 5.
        QTest::newRow("shortages") << "lack" << QStringList{u8("Κατάσταση Ελλείψεων / Αναγκών"), u8("Αποθ. Χώρος :"), u8("Σύνολα:"), "-2,00", "12,00", "5,00"};
    }
    void everyWindowPrintsItsRows()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, shown);
        workedExample();
        std::unique_ptr<ListReportForm> w;
        if (form == QLatin1String("isozygio")) {
            w = std::make_unique<TReport_Storage_Isozygio_form>(f.db(), session);
            // A null storage covers both storages. With storage 1 alone the total in would be 15,
            // not 115.
            w->setStorageId(QVariant());
            w->setStartDate(QDate(2026, 1, 1));
            w->setEndDate(QDate(2026, 12, 31));
        } else if (form == QLatin1String("notmoved")) {
            w = std::make_unique<TReport_Storage_NotMoved_form>(f.db(), session);
            w->setStartDate(QDate(2026, 5, 1));
            w->setEndDate(QDate(2026, 5, 31));
        } else if (form == QLatin1String("monthly")) {
            w = std::make_unique<TReport_Storage_MonthlyMovement_form>(f.db(), session);
            // The year is typed as text into the field named Date1.
            w->findChild<QLineEdit *>(QStringLiteral("Date1"))->setText(QStringLiteral("2026"));
        } else {
            // The movements leave the product's free quantity and levels alone, so without this
            // update P1 would not be short and the print would lack the expected figures.
            f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = -2, product_OrderLimit = 10, product_securityLimit = 3"
                                       " WHERE product_id = :p"),
                        {{QStringLiteral("p"), f.product1}});
            w = std::make_unique<TReport_ProductsLack_form>(f.db(), session);
        }
        QString told;
        // Takes the window's messages into a string instead of a dialog that would wait for a
        // user, and lets the check below name the reason for an empty result.
        w->tell = [&told](const QString &t) { told = t; };
        QVERIFY(run(*w));
        QVERIFY2(w->results().rowCount() > 0, qPrintable(told));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString error;
        QVERIFY2(w->printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // The company name comes from the session set in init(), and each of the four prints must
        // carry it.
        QVERIFY2(text.contains(u8("Εμπορική Α.Ε.")), qPrintable(text));
        QVERIFY2(text.contains(u8("Είδος P1")) || text.contains(QStringLiteral("P1")), qPrintable(text));
        for (const QString &t : shown)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
    }

    void trialBalanceReproducesTheWorkedExample()
    {
        workedExample();
        // For 1/2 to 31/3 in storage 1, 5 pieces came in and 3 + 4 = 7 went out. The progressive
        // figures start from the first movement, so January's 10 make it 15 in and 7 out, and the
        // balance is 15 - 7 = 8. April's sale is past the end and changes nothing.
        const ResultSet rs = proc::Report_IsozygioStorage(f.db(), {.User_id = f.co.user,
                                                                   .Start_Date = day(2026, 2, 1),
                                                                   .End_Date = day(2026, 3, 31),
                                                                   .ShopStorage_id = f.co.storage1})
                                 .resultSet(0);
        const int r = rowOf(rs, QStringLiteral("P1"));
        QVERIFY(r >= 0);
        // P1 is the only product that moved in storage 1, and products without movements get no
        // row.
        QCOMPARE(rs.rowCount(), 1);
        QStringList got;
        for (const char *c : {"ImportQ", "ExportQ", "Proodeftika_ImportQ", "Proodeftika_ExportQ", "RemaingGrouped"})
            got << num(rs.value(r, QString::fromLatin1(c)), 0);
        QCOMPARE(got, (QStringList{"5", "7", "15", "7", "8"}));
        // Every report storage: storage 2's 100 in February counts too; no dates, every movement.
        const ResultSet all = proc::Report_IsozygioStorage(f.db(), {.User_id = f.co.user}).resultSet(0);
        // P1 is the only product with movements in any storage, so row 0 can be read without
        // looking up its code.
        QCOMPARE(num(all.value(0, QStringLiteral("ImportQ")), 0), QStringLiteral("115"));
        QCOMPARE(num(all.value(0, QStringLiteral("RemaingGrouped")), 0), QStringLiteral("107"));
        // The other company's storage is refused; its own products never show.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Report_IsozygioStorage(f.db(), {.User_id = f.co.user, .ShopStorage_id = other.storage1}));
    }

    // With the cost over every purchase up to the end, the average sale is (24 + 32) / 7 = 8 and
    // the average cost (40 + 35) / 15 = 5. That is 3 per unit and 3 x 7 = 21 profit, which is
    // 37.5% of the 56 sold and a markup of 3 / 5 = 60%.
    void profitReproducesTheWorkedExample_data()
    {
        QTest::addColumn<bool>("calcImport");
        QTest::addColumn<QStringList>("figures");
        // ExportQ, Proodeftika_ExportQ, ImportQ, Proodeftika_ImportQ, average sale, average cost,
        // per unit, profit, percent, markup, balance.
        QTest::newRow("average cost over every purchase up to the end")
            << false << QStringList{"7.00", "7.00", "5.00", "15.00", "8.00", "5.00", "3.00", "21.00", "37.50", "60.00", "8.00"};
        // Only February's purchase counts for the cost, 35 / 5 = 7. The profit falls to 1 per unit
        // and 7 in all: 12.5% of sales and a markup of 1 / 7 = 14.29%. Quantities and balance stay
        // the same.
        QTest::newRow("average cost over the cost period")
            << true << QStringList{"7.00", "7.00", "5.00", "15.00", "8.00", "7.00", "1.00", "7.00", "12.50", "14.29", "8.00"};
    }
    void profitReproducesTheWorkedExample()
    {
        QFETCH(bool, calcImport);
        QFETCH(QStringList, figures);
        workedExample();
        // The cost period is passed in both cases, so the first data row also proves that it is
        // ignored while CalcImport is false.
        const ResultSet rs = proc::Report_IsozygioStorageProfit(f.db(), {.User_id = f.co.user,
                                                                         .Start_Date = day(2026, 2, 1),
                                                                         .End_Date = day(2026, 3, 31),
                                                                         .ShopStorage_ID = f.co.storage1,
                                                                         .Import_Start_Date = day(2026, 2, 1),
                                                                         .Import_End_Date = day(2026, 2, 28),
                                                                         .SalesCalendarStorage_ID = salesJournal,
                                                                         .BuysCalendarStorage_ID = buysJournal,
                                                                         .CalcImport = calcImport})
                                 .resultSet(0);
        QCOMPARE(rs.rowCount(), 1);
        QStringList got;
        // The columns are read in the order of the figures in the data table; change the two
        // together.
        for (const char *c : {"ExportQ", "Proodeftika_ExportQ", "ImportQ", "Proodeftika_ImportQ", "product_ProodeftikhExport",
                              "product_ProodeftikhImport", "product_MiktoKerdos", "Kerdos", "product_MiktoKerdosPercent", "product_Markup",
                              "RemaingGrouped"})
            got << num(rs.value(0, QString::fromLatin1(c)));
        QCOMPARE(got, figures);
        // Reads the column whether it comes as a date or as text. For text the first ten
        // characters are the ISO date, and any time after them is cut off.
        auto date = [&](const char *c) {
            const QVariant v = rs.value(0, QString::fromLatin1(c));
            return v.toDate().isValid() ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        };
        // The last sale up to the end of the period, not the one of 2/4/2026 that follows it.
        QCOMPARE(date("product_dateLastExport"), QDate(2026, 3, 5));
        QCOMPARE(date("product_dateLastImport"), QDate(2026, 2, 20));
    }

    // Both ends of the range are tried around 1/1/2000 and the end date 31/5/2026. A movement on
    // 1/1/2000 itself counts as moved; one a day earlier or after the end does not.
    void notMovedStartsOn2000WhenNoStartIsGiven_data()
    {
        QTest::addColumn<QDate>("moved");
        QTest::addColumn<bool>("listed");
        QTest::newRow("moved on 31/12/1999: before the start, not moved") << QDate(1999, 12, 31) << true;
        QTest::newRow("moved on 1/1/2000: moved") << QDate(2000, 1, 1) << false;
        QTest::newRow("moved after the end: not moved") << QDate(2026, 6, 1) << true;
    }
    void notMovedStartsOn2000WhenNoStartIsGiven()
    {
        QFETCH(QDate, moved);
        QFETCH(bool, listed);
        move(f.co.company, moved, f.stockIn, QStringLiteral("1"), QStringLiteral("1"), f.co.storage1, f.product1);
        // Product 2 moved only in storage 2: not moved in storage 1.
        move(f.co.company, QDate(2010, 1, 1), f.stockIn, QStringLiteral("1"), QStringLiteral("1"), f.co.storage2, f.product2);
        // The same code in the other company, never moved there. If the company filter failed, it
        // would appear as a second P1, or as the only one where ours has moved.
        product(other.company, QStringLiteral("P1"));
        const ResultSet rs = proc::Report_NotMovedStorage(f.db(), {.User_id = f.co.user,
                                                                   .End_Date = day(2026, 5, 31),
                                                                   .Storage_id = QString::number(f.co.storage1)})
                                 .resultSet(0);
        QCOMPARE(rowOf(rs, QStringLiteral("P1")) >= 0, listed);
        QVERIFY(rowOf(rs, QStringLiteral("P2")) >= 0);
        // Counted by hand because rowOf() would stop at the first P1 and miss a second.
        int p1 = 0;
        for (int r = 0; r < rs.rowCount(); ++r)
            p1 += rs.value(r, QStringLiteral("product_code")).toString() == QLatin1String("P1");
        QCOMPARE(p1, listed ? 1 : 0); // never the other company's P1
        // The product's category, manufacturer and type by their titles.
        const int p2 = rowOf(rs, QStringLiteral("P2"));
        // A product with no category must still be listed, with an empty title, so a missing link
        // may not remove the row.
        QCOMPARE(rs.value(p2, QStringLiteral("productcategory_title")).toString(), QString());
        // The manufacturer must exist before its type, since the type row holds the manufacturer's
        // id. All three are then tied to P2 in one update.
        const qint64 category = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title)"
                                                                " VALUES (:c, 'Παπούτσια') RETURNING productcategory_id"),
                                         {{QStringLiteral("c"), f.co.company}});
        const qint64 maker = insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name)"
                                                             " VALUES (:c, 'Κατασκευαστής') RETURNING manufacturer_id"),
                                      {{QStringLiteral("c"), f.co.company}});
        const qint64 type = insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                                            " VALUES (:m, 'Τύπος') RETURNING ManufacturerType_id"),
                                     {{QStringLiteral("m"), maker}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :pc, product_manufacturer_id = :m, product_manufacturerType_id = :t"
                                   " WHERE product_id = :p"),
                    {{QStringLiteral("pc"), category}, {QStringLiteral("m"), maker}, {QStringLiteral("t"), type}, {QStringLiteral("p"), f.product2}});
        // A start code without an end code narrows the report to that one product, so row 0 is P2.
        const ResultSet titled = proc::Report_NotMovedStorage(f.db(), {.User_id = f.co.user,
                                                                      .Start_Product_Code = QStringLiteral("P2"),
                                                                      .End_Date = day(2026, 5, 31),
                                                                      .Storage_id = QString::number(f.co.storage1)})
                                     .resultSet(0);
        QCOMPARE(titled.rowCount(), 1);
        QCOMPARE(titled.value(0, QStringLiteral("productcategory_title")).toString(), u8("Παπούτσια"));
        QCOMPARE(titled.value(0, QStringLiteral("manufacturer_name")).toString(), u8("Κατασκευαστής"));
        QCOMPARE(titled.value(0, QStringLiteral("ManufacturerType_Title")).toString(), u8("Τύπος"));
        // One code is one product; availability keeps the products with free stock.
        const ResultSet one = proc::Report_NotMovedStorage(f.db(), {.User_id = f.co.user, .Start_Product_Code = QStringLiteral("C1")}).resultSet(0);
        QCOMPARE(one.rowCount(), 1);
        const ResultSet available = proc::Report_NotMovedStorage(f.db(), {.User_id = f.co.user, .Product_Availability = true}).resultSet(0);
        // C1 was listed a moment ago without this filter, so the filter is what removes it. No
        // product here has been given free stock.
        QCOMPARE(available.rowCount(), 0);
    }

    // The window is run with no start date entered. It must then show 1/1/2000, the start the
    // report really used, so the user can see which range the rows belong to.
    void notMovedWindowShowsTheStartItUsed()
    {
        TReport_Storage_NotMoved_form form(f.db(), session);
        QCOMPARE(form.endDate(), QDate::currentDate());
        QVERIFY(run(form));
        QCOMPARE(form.startDate(), QDate(2000, 1, 1));
        QVERIFY(form.results().rowCount() >= 2);
    }

    // The movements sit on the edges of months and of the year. Only stock going out counts, from
    // both storages: 2 on 31/1, 3 on 1/2 in storage 2, while the 50 bought in February stay out of
    // the figure.
    void monthlyMovementByMonthAndTheYearChecked()
    {
        move(f.co.company, QDate(2026, 1, 31), f.stockOut, QStringLiteral("2"), QStringLiteral("2"), f.co.storage1, f.product1);
        move(f.co.company, QDate(2026, 2, 1), f.stockOut, QStringLiteral("3"), QStringLiteral("3"), f.co.storage2, f.product1);
        move(f.co.company, QDate(2026, 2, 9), f.stockIn, QStringLiteral("50"), QStringLiteral("3"), f.co.storage1, f.product1);
        move(f.co.company, QDate(2025, 12, 31), f.stockOut, QStringLiteral("7"), QStringLiteral("7"), f.co.storage1, f.product1);
        const ResultSet rs =
            proc::Report_MonthlyMovementStorage(f.db(), {.User_id = f.co.user, .Start_Product_Code = QStringLiteral("P1"), .Year = 2026}).resultSet(0);
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(num(rs.value(0, QStringLiteral("Jan")), 0), QStringLiteral("2"));
        QCOMPARE(num(rs.value(0, QStringLiteral("Feb")), 0), QStringLiteral("3"));
        // The 7 pieces of 31/12/2025 belong to the year before. A month without sales gives 0, not
        // NULL, which num() would show as "null".
        QCOMPARE(num(rs.value(0, QStringLiteral("Dec")), 0), QStringLiteral("0"));
        // No code: every product of the company.
        QCOMPARE(proc::Report_MonthlyMovementStorage(f.db(), {.User_id = f.co.user, .Year = 2026}).resultSet(0).rowCount(), 3);

        TReport_Storage_MonthlyMovement_form form(f.db(), session);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        // Four characters long but not a number, so checking the length alone would let it
        // through.
        form.findChild<QLineEdit *>(QStringLiteral("Date1"))->setText(QStringLiteral("20x6"));
        QVERIFY(!run(form));
        // Exactly one message is expected, so the refusal is told once.
        QCOMPARE(told, QStringList{u8("Το έτος πρέπει να είναι αριθμός τεσσάρων ψηφίων, πχ. 2004.")});
        // The same window is used again after the refusal, which shows that a rejected year does
        // not block the next run.
        form.findChild<QLineEdit *>(QStringLiteral("Date1"))->setText(QStringLiteral("2026"));
        QVERIFY(run(form));
        QCOMPARE(form.results().rowCount(), 3);
    }
};

// Supplies the program's main function for this class. The class is declared in a .cpp file with
// Q_OBJECT, so its moc file has to be included here as well, or the meta-object code would be
// missing when linking.
KOVIRA_DB_TEST_MAIN(StockAnalysisTest)
#include "tdb_stock_analysis.moc"
