// The balances window and the inventory statement on the engine under test: a run with its
// pivot page (a picture of it is written), the recalculation offer, the option rules, the
// certified print's refusals and its PDF, and the actions waiting for other windows.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "reports/model/ReportTemplate.h"
#include "reports/ui/TReportDesigner_form.h"
#include "stock/model/InventoryStatement.h"
#include "stock/ui/StockBalanceForms.h"
#include "stock/ui/TRecalc_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// The Greek literals pass through fromUtf8 so that their bytes are read as UTF-8 before they are
// compared with window texts.
QString u8(const char *t) { return QString::fromUtf8(t); }
// The reply given to every question. init() does not reset it, so a test that expects a question
// sets it before the run.
int g_answer = mrNo;
// One entry per question, in the order asked. init() empties it, so the sizes compared in the
// tests count the questions of one run.
QStringList g_asked;
// Stands in for the message box, so a question returns at once instead of blocking the test.
// Caption and small text are joined by '|' and recalculationOffer() compares that joined form; the
// other arguments are ignored.
int answer(const QString &caption, const QString &, const QString &small, bool, bool, bool, const QString &)
{
    g_asked << caption + u'|' + small;
    return g_answer;
}
int g_recalcClicks = 0;
} // namespace

// The label queue as the statement sees it: a window with an "addLabels" hand-over.
class LabelQueueStandIn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Static because the window is made by a registry factory and the test holds no pointer to it.
    // The text outlives the window, so it must be cleared before the hand-over under test.
    static inline QString received;
    // Q_INVOKABLE lets a caller reach the method by name through the meta-object, without knowing
    // this class. It returns 1 whatever the text holds.
    Q_INVOKABLE int addLabels(const QString &xml)
    {
        received = xml;
        return 1;
    }
};

// Qt Test calls init() before each test function and again before each of its data rows, so
// fixture and session start anew every time. What lives outside the object does not: the form
// registry, the message box handler and the g_ variables keep their state from one test to the
// next, which makes the order of the slots matter.
class StockBalanceFormsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // Filled by init(). A test that needs another edition or user name changes it before it
    // creates the form.
    Session session;

    // Books one movement through the stored procedure, which must return 1. The price is fixed at
    // 10, so 6 pieces carry a net value of 60. A failed QCOMPARE leaves this helper alone: the
    // test is marked as failed, but the caller carries on with its next line.
    void move(qint64 kind, qint64 storage, qint64 product, int qty)
    {
        QCOMPARE(f.db().call(QStringLiteral("VoucherStorageUpdate"), {{QStringLiteral("@User_id"), f.co.user},
                                                                       {QStringLiteral("@Customer_id"), f.supplier},
                                                                       {QStringLiteral("@StorageTransaction_ID"), kind},
                                                                       {QStringLiteral("@Voucher_Date"), QDate(2026, 2, 3)},
                                                                       {QStringLiteral("@VoucherDetail_Storage_ID"), storage},
                                                                       {QStringLiteral("@VoucherDetail_Product_ID"), product},
                                                                       {QStringLiteral("@VoucherDetail_Quantity"), qty},
                                                                       {QStringLiteral("@VoucherDetail_NetValue"), qty * 10},
                                                                       {QStringLiteral("@VoucherDetail_ProductPrice"), 10}})
                     .returnValue,
                 1);
    }
    // Clicks the refresh button and waits for runFinished. False means either that the signal
    // carried false or that 30 seconds passed without it, which is why tests of a refusal also
    // compare the message told.
    template <class Form>
    bool run(Form &form)
    {
        // The spy has to exist before the click, since a run that ends inside the click would
        // otherwise go unnoticed.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.template findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // wait() looks for a further emission, so it is called only while nothing has been caught
        // yet; after a run that ended within the click it would sit out the whole timeout.
        if (done.isEmpty() && !done.wait(30000))
            return false;
        return done.first().first().toBool();
    }
    // Leaves 13 pieces in three product and storage pairs: product 1 with 6 in storage 1 and 3 in
    // storage 2, product 2 with 4 in storage 1. The row counts and totals in the tests below rest
    // on these figures.
    void stock()
    {
        move(f.stockIn, f.co.storage1, f.product1, 6);
        move(f.stockIn, f.co.storage1, f.product2, 4);
        move(f.stockIn, f.co.storage2, f.product1, 3);
        // The average price is written straight to the product and differs from the last purchase
        // price of 4.5. The 6 pieces are then worth 19.50 on one basis and 27.00 on the other, so
        // a printed value tells which basis was used.
        f.db().exec(QStringLiteral("UPDATE Products SET product_ProodeftikhImport = 3.25 WHERE product_id = :p"), {{QStringLiteral("p"), f.product1}});
    }
    // Only storage 1 ticked.
    static void onlyFirstStorage(ReportForm &form)
    {
        // Both storages must be ticked at the start. toggle() goes by position from 0, so 1 is the
        // second entry, and the count afterwards proves that it was really unticked.
        QCOMPARE(form.storageChecks().checkedCount(), 2);
        form.storageChecks().toggle(1, false);
        QCOMPARE(form.storageChecks().checkedCount(), 1);
    }

private slots:
    // Installed once and left in place, so questions in all the tests of this class go to
    // answer().
    void initTestCase() { setMessageBoxHandler(&answer); }

    void init()
    {
        // The fixture comes first because the ids copied into the session below are read from it.
        f.setUp();
        // A fresh Session drops what an earlier test set, such as the edition in
        // opticalAttributeColumns() or the user name in layoutKeptPerView().
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Company_Name = u8("Εμπορική Α.Ε.");
        // The ids are joined by a comma without a space: shops 4 and 7 would give "4,7".
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        // 1 is the general edition; opticalAttributeColumns() overrides it with 2 and 3.
        session.Program_ID = 1;
        g_asked.clear();
    }

    void balancesWindowWithItsPivot()
    {
        stock();
        TReport_ProductsYpolipa_form form(f.db(), session);
        form.resize(1100, 700);
        form.show();
        QCOMPARE(form.balanceChoice()->currentIndex(), 0);
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("EndMonth"))->currentText(), u8("Δεκέμβριος"));
        QVERIFY(run(form));
        // One row per product and storage pair: product 1 twice, product 2 once.
        QCOMPARE(form.results().rowCount(), 3);
        // The pivot page is brought to the front before the window is grabbed, because the picture
        // shows the current tab.
        form.pages()->setCurrentWidget(form.pivotPage());
        // The last row is the grand total read below, so at least one data row must stand above
        // it.
        QVERIFY(form.pivot()->model()->rowCount() >= 2);
        // The pivot's grand total is the stock of both storages.
        QCOMPARE(Money::fromVariant(form.pivot()->model()->cellValue(form.pivot()->model()->rowCount() - 1,
                                                                     form.pivot()->model()->columnCount() - 1)),
                 Money(13));
        const QImage shot = form.grab().toImage();
        QVERIFY(!shot.isNull());
        // The environment variable chooses the folder for the picture, with the temp folder as the
        // fallback. Saving does not create folders, so a path that does not exist fails the test.
        const QString dir = qEnvironmentVariable("KOVIRA_TEST_SHOTS", QDir::tempPath());
        QVERIFY(shot.save(dir + QStringLiteral("/stock-balances-pivot.png")));
        form.pages()->setCurrentWidget(form.chartPage());
        // isVisible() is true only when the page and the window around it are shown, hence the
        // page switch just before and form.show() above.
        QVERIFY(form.chartView()->isVisible());
    }

    void yearThatIsNotANumberIsRefused()
    {
        TReport_ProductsYpolipa_form form(f.db(), session);
        QStringList told;
        // Replacing tell collects the messages in a list, so the test can compare the exact text
        // and the number of messages.
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        // setCurrentText() takes a text that is not in the list only when the combo box is
        // editable, so this works as typing by the user would.
        form.findChild<QComboBox *>(QStringLiteral("EndYear"))->setCurrentText(QStringLiteral("20x6"));
        QVERIFY(!run(form));
        QCOMPARE(told, QStringList{u8("Το έτος «20x6» δεν είναι αριθμός έτους.")});
    }

    // "asked" is the number of questions expected and "clicks" the number of presses of the
    // recalculation button. The row without a registered window has to stay first: the later rows
    // register one in the global registry and nothing takes it out again.
    void recalculationOffer_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("clicks");
        QTest::newRow("window not registered: no offer") << false << int(mrYes) << 0 << 0;
        QTest::newRow("registered, ΟΧΙ") << true << int(mrNo) << 1 << 0;
        QTest::newRow("registered, ΝΑΙ") << true << int(mrYes) << 1 << 1;
    }
    void recalculationOffer()
    {
        QFETCH(bool, registered);
        QFETCH(int, reply);
        QFETCH(int, asked);
        QFETCH(int, clicks);
        if (registered) {
            // KOVIRA_TEST_STAND_IN: the recalculation window is another area's.
            FormRegistry::global().replace(QStringLiteral("TRecalc_form"), [](QWidget *parent) {
                // A bare widget with a button of the expected object name is enough. The click
                // counter then shows whether accepting the offer pressed it.
                auto *w = new QWidget(parent);
                auto *b = new QPushButton(w);
                b->setObjectName(QStringLiteral("Recalc_products"));
                QObject::connect(b, &QPushButton::clicked, [] { ++g_recalcClicks; });
                return w;
            });
        } else if (FormRegistry::global().has(QStringLiteral("TRecalc_form"))) {
            // Without a way to unregister the window here, the row cannot be tested once something
            // has registered it, so it is skipped rather than failed.
            QSKIP("the recalculation window is registered");
        }
        g_answer = reply;
        g_recalcClicks = 0;
        stock();
        // Marks all products of the company. The offer's count of 3 therefore includes a product
        // that stock() does not move.
        f.db().exec(QStringLiteral("UPDATE Products SET Product_Recalc = 1 WHERE product_company_id = :c"), {{QStringLiteral("c"), f.co.company}});
        TReport_ProductsYpolipa_form form(f.db(), session);
        form.show();
        QVERIFY(run(form));
        QCOMPARE(g_asked.size(), asked);
        // With no question expected the list is empty, and first() must not be called on an empty
        // list.
        if (asked)
            QCOMPARE(g_asked.first(), u8(" Επαναϋπολογισμός προϊόντων|Θα υπολογιστούν προϊόντα : 3"));
        QCOMPARE(g_recalcClicks, clicks);
        // The report shows its three rows whether the offer was accepted, declined or never made.
        QCOMPARE(form.results().rowCount(), 3);
    }

    // Accepting the offer runs the recalculation window before the report reads the
    // balances: figures gone wrong are computed again first.
    void acceptedOfferRecalculatesBeforeTheRun()
    {
        stock();
        // Spoils the stored balances on purpose. If the report read them before the recalculation,
        // its three rows would add up to 150 instead of 13.
        f.db().exec(QStringLiteral("UPDATE ProductsBalances SET ProductBalance_Quantity = 50"));
        f.db().exec(QStringLiteral("UPDATE Products SET Product_Recalc = 1 WHERE product_company_id = :c"), {{QStringLiteral("c"), f.co.company}});
        // The real window on the test's connection (the program's own opens the main one).
        FormRegistry::global().replace(QStringLiteral("TRecalc_form"),
                                       [this](QWidget *parent) { return new TRecalc_form(f.db(), session, parent); });
        g_answer = mrYes;
        TReport_ProductsYpolipa_form form(f.db(), session);
        form.show();
        QVERIFY(run(form));
        QCOMPARE(g_asked.size(), 2); // the offer, then the window's completion
        // The mark must be gone from the products once they have been recalculated; otherwise the
        // next run would make the same offer again.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE Product_Recalc = 1")), 0);
        Money total;
        // The column is looked up by field name, so its place in the report does not matter. The
        // rows add up to 6 + 4 + 3 = 13.
        for (int r = 0; r < form.results().rowCount(); ++r)
            total = total + Money::fromVariant(form.results().value(r, findColumn(form.results().columns(), QStringLiteral("ProductBalance_totalquantity"))));
        QCOMPARE(total, Money(13));
        // The registry factory made the recalculation window, so the test has no pointer to it and
        // finds it among the top-level widgets in order to close it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TRecalc_form *>(w))
                w->close();
    }

    // Each row names changes to a set of options that would pass, as "key=value" parts separated
    // by commas. An empty message means the print is allowed.
    void certifiedRefusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // "year=" leaves an empty year, a case with a message of its own, apart from the year with
        // a letter in it below.
        QTest::newRow("no year") << "year=" << u8("Δεν έχετε επιλέξει έτος απογραφής.");
        QTest::newRow("year not a number") << "year=2o26" << u8("Το έτος «2o26» δεν είναι αριθμός έτους.");
        QTest::newRow("balance choice") << "choice=2" << u8("Επιλέξτε Υπόλοιπα Εύρους : \"μόνο θετικά υπόλοιπα για θεωρημένη απογραφή\" ");
        QTest::newRow("mode") << "mode=4" << u8("Επιλέξτε Τρόπο Υπολογισμού : Αναλυτική Απογραφή ");
        QTest::newRow("results not shown") << "results=0" << u8("Επιλέξτε Προβολή και έπειτα Θεωρημένη απογραφή.");
        // Results are on show, but they come from mode 4 while the detail mode is chosen. Such
        // rows count as not shown, so the message is the same as in the row above.
        QTest::newRow("rows of another mode") << "shown=4" << u8("Επιλέξτε Προβολή και έπειτα Θεωρημένη απογραφή.");
        QTest::newRow("two storages, not grouped")
            << "storages=2" << u8("Για να εκτελεστεί η διαδικασία θεωρημένης απογραφής πρέπει\nΝα έχετε επιλέξει ένα αποθηκευτικό χώρο[ποσότητες] ή να έχετε επιλέξει ομαδοποίηση ποσοτ. ανά προϊόν.");
        // Grouping per product lifts the limit of one storage, so the same two storages are
        // accepted here.
        QTest::newRow("two storages, grouped") << "storages=2,grouped" << "";
        QTest::newRow("no price basis") << "basis=none" << u8("Πρέπει να επιλέξετε τιμές για την εκτύπωση, Τελευταία τιμή αγοράς ή Μέση τιμή αγορών");
        QTest::newRow("ready") << "" << "";
        // Three conditions are broken at once and the year's message is expected, which fixes that
        // the year is checked before mode and price basis.
        QTest::newRow("the first check wins") << "year=,mode=4,basis=none" << u8("Δεν έχετε επιλέξει έτος απογραφής.");
    }
    void certifiedRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // The starting point is a set that passes, as the "ready" row proves. Balance choice,
        // price basis and grouping are left at their defaults, so a change of those defaults shows
        // up here.
        stock::InventoryOptions o;
        o.mode = stock::DetailMode;
        o.printYear = QStringLiteral("2026");
        o.resultsShown = true;
        o.shownMode = stock::DetailMode;
        o.checkedStorages = 1;
        // SkipEmptyParts makes an empty change string give no parts at all, so the "ready" row
        // goes through with the options untouched.
        for (const QString &c : change.split(u',', Qt::SkipEmptyParts)) {
            // "mode=4" splits into "mode" and "4", "year=" into "year" and an empty value.
            // "grouped" has no '=' and becomes a key with an empty value.
            const QString k = c.section(u'=', 0, 0), v = c.section(u'=', 1);
            if (k == QLatin1String("year"))
                o.printYear = v;
            else if (k == QLatin1String("choice"))
                o.balanceChoice = v.toInt();
            else if (k == QLatin1String("mode"))
                o.mode = v.toInt();
            else if (k == QLatin1String("results"))
                o.resultsShown = false;
            else if (k == QLatin1String("shown"))
                o.shownMode = v.toInt();
            else if (k == QLatin1String("storages"))
                o.checkedStorages = v.toInt();
            else if (k == QLatin1String("grouped"))
                o.grouped = true;
            else if (k == QLatin1String("basis"))
                o.lastPrice = false;
        }
        // The function returns the text of the refusal, or an empty string when nothing stands in
        // the way.
        QCOMPARE(stock::checkCertified(o), message);
    }

    // The two bases give different values for the same 6 pieces. Looking for one value and for the
    // absence of the other shows that exactly the chosen basis was printed.
    void certifiedPrint_data()
    {
        QTest::addColumn<bool>("lastPrice");
        QTest::addColumn<QString>("shown");  // the chosen basis' value of P1 (6 in storage 1)
        QTest::addColumn<QString>("hidden"); // the other's
        QTest::newRow("last purchase price") << true << "27,00" << "19,50";   // 4.5 × 6
        QTest::newRow("average purchase price") << false << "19,50" << "27,00"; // 3.25 × 6
    }
    void certifiedPrint()
    {
        QFETCH(bool, lastPrice);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        stock();
        TReport_ProductsApografh_form form(f.db(), session);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        // As it opens: mode 4, last purchase price, the first balance choice, this year.
        QCOMPARE(form.modeBox()->currentIndex(), int(stock::BalancesMode));
        QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("PriceLastBuy"))->isChecked());
        // The window opens in mode 4, which the certified print refuses, so the detail mode is
        // chosen first.
        form.modeBox()->setCurrentIndex(stock::DetailMode);
        // Two storages without grouping would be refused as well.
        onlyFirstStorage(form);
        if (!lastPrice) {
            // The last purchase price is unticked before the average is ticked. With both on at
            // once the window clears both, as optionRules() shows, and no basis would be left.
            form.findChild<QCheckBox *>(QStringLiteral("PriceLastBuy"))->setChecked(false);
            form.findChild<QCheckBox *>(QStringLiteral("PriceProodeftikhBuy"))->setChecked(true);
        }
        form.findChild<QComboBox *>(QStringLiteral("year"))->setCurrentText(QStringLiteral("2026"));
        QTemporaryDir dir;
        QString error;
        // Nothing has been run yet, so the print must refuse. This check has to stand before the
        // run below.
        QVERIFY(!form.printCertifiedToPdf(dir.filePath(QStringLiteral("none.pdf")), &error));
        QCOMPARE(error, u8("Επιλέξτε Προβολή και έπειτα Θεωρημένη απογραφή."));
        QVERIFY(run(form));
        // Product 1 and product 2 of storage 1; the row of storage 2 is out.
        QCOMPARE(form.results().rowCount(), 2);
        const QString pdf = dir.filePath(QStringLiteral("certified.pdf"));
        QVERIFY2(form.printCertifiedToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // The title carries the last day of the year typed into the form, not today's date.
        QVERIFY2(text.contains(u8("ΑΠΟΓΡΑΦΗ ΤΗΣ 31 Δεκεμβρίου 2026")), qPrintable(text));
        QVERIFY2(text.contains(shown), qPrintable(text));
        QVERIFY2(!text.contains(hidden), qPrintable(text));
        QVERIFY(text.contains(u8("Σύνολα:")));
        QVERIFY(text.contains(QStringLiteral("10,00"))); // 6 + 4 pieces
        // The blank band: nothing printed in the upper 35 mm below the margin.
        const QString boxes = pdfText(pdf, true);
        const QList<QPointF> title = wordsAt(boxes, u8("ΑΠΟΓΡΑΦΗ"));
        QCOMPARE(title.size(), 1);
        // The bound is 6.35 mm of margin plus the 35 mm band, less half a millimetre of tolerance:
        // 40.85 mm from the top of the page.
        QVERIFY2(title.first().y() >= 6.35 + 35 - 0.5, qPrintable(QString::number(title.first().y())));
        static const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\""));
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            // yMin is in points of 1/72 inch and is turned into millimetres. A word at 144 points
            // lies at 50.8 mm and passes; one at 100 points lies at about 35.3 mm and fails.
            const double y = it.next().captured(1).toDouble() * 25.4 / 72;
            QVERIFY(y >= 6.35 + 35 - 0.5);
        }
        // The refusal before the run came back through the error argument, so tell must have
        // stayed silent throughout.
        QVERIFY(told.isEmpty());
    }

    void optionRules()
    {
        TReport_ProductsApografh_form form(f.db(), session);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        auto *last = form.findChild<QCheckBox *>(QStringLiteral("PriceLastBuy"));
        auto *average = form.findChild<QCheckBox *>(QStringLiteral("PriceProodeftikhBuy"));
        // The last purchase price is already ticked when the window opens, so this makes two bases
        // at once. The window answers by clearing both and telling the user to choose, instead of
        // letting the newer tick win.
        average->setChecked(true);
        QCOMPARE(told, QStringList{u8("Επιλέξτε Τελευταία τιμή αγοράς ή Μέση τιμή αγορών")});
        QVERIFY(!last->isChecked() && !average->isChecked());

        auto *costs = form.findChild<QCheckBox *>(QStringLiteral("UseProductsCosts"));
        auto *valuations = form.findChild<QCheckBox *>(QStringLiteral("UseValuations"));
        auto *dates = form.findChild<QGroupBox *>(QStringLiteral("DateRange_grp"));
        auto *months = form.findChild<QGroupBox *>(QStringLiteral("MonthRange_grp"));
        auto *sales = form.findChild<QGroupBox *>(QStringLiteral("SalesRange_grp"));
        // The window opens in mode 4, where the period is given in months. The two groups for
        // dates and sales belong to other modes.
        QVERIFY(months->isVisible() && !dates->isVisible() && !sales->isVisible());
        costs->setChecked(true);
        QVERIFY(costs->isChecked()); // kept in mode 4
        // Changing the mode takes back a tick the new mode does not allow, and swaps the months
        // for the date and sales ranges.
        form.modeBox()->setCurrentIndex(stock::SalesSubtractedMode);
        QVERIFY(!costs->isChecked());
        QVERIFY(dates->isVisible() && !months->isVisible() && sales->isVisible());
        valuations->setChecked(true);
        QVERIFY(!valuations->isChecked()); // not in modes 0 to 2
        // This mode accepts the cost rules again but has no sales range, so both sides of the mode
        // change are covered.
        form.modeBox()->setCurrentIndex(stock::CostRulesMode);
        costs->setChecked(true);
        QVERIFY(costs->isChecked());
        QVERIFY(!sales->isVisible());

        // Valuations outside mode 4, or without year, month and kind: nothing runs.
        valuations->setChecked(true);
        // Earlier steps may have left messages, so the list is emptied to compare just what the
        // next run says.
        told.clear();
        // Cost rules and valuations are both ticked here. That clash is reported first, although
        // the valuations have a second problem of their own.
        QVERIFY(!run(form));
        QCOMPARE(told, QStringList{u8("Παρακαλώ έπιλέξτε κανόνες πιστωτικών ή αξίες αποτίμησης.")});
        // With the cost rules gone the valuations stand alone, and the second refusal can come
        // forward: wrong mode and nothing chosen for year, month and kind.
        costs->setChecked(false);
        told.clear();
        QVERIFY(!run(form));
        QCOMPARE(told, QStringList{u8("Παρακαλώ επιλέξτε    Έτος - Μήνα - Τιμή αποτίμησης \nκαι \"Βελτιωμένη - Αναλυτική Απογραφή\"")});
    }

    void bandsWithoutRowsSayItOnce()
    {
        TReport_ProductsApografh_form form(f.db(), session);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        form.modeBox()->setCurrentIndex(stock::BandsMode);
        // stock() is not called, so there is nothing to find. The run still counts as successful;
        // an empty result leads to a message, not to a failure.
        QVERIFY(run(form));
        QCOMPARE(told, QStringList{u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")});
    }

    void actionsWaitingForOtherWindows()
    {
        TReport_ProductsApografh_form form(f.db(), session);
        form.show();
        QVERIFY(form.labelsAction()->isVisible());
        // The expected state is read from the registry instead of being fixed, so the test holds
        // whether or not a label window has been registered by then.
        QCOMPARE(form.labelsAction()->isEnabled(), FormRegistry::global().has(QStringLiteral("TLabels_Form")));
        QVERIFY(form.stagingAction()->isVisible());
    }

    // The free print: the layout delivered with the program until the user's own file
    // exists, then that file; the designer opens the same one.
    void freePrintFollowsTheUsersFile()
    {
        QTemporaryDir home;
        // Points the workstation at an empty folder, so no layout of the user's own can be found
        // there. The last line of the test sets it back.
        Workstation::setFolder(home.path());
        stock();
        TReport_ProductsApografh_form form(f.db(), session);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        QVERIFY(run(form)); // the balances view
        const QString pdf = home.filePath(QStringLiteral("free.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error, 1), qPrintable(error));
        QString text = pdfText(pdf);
        QVERIFY2(text.contains(u8("Κατάσταση Απογραφής")), qPrintable(text));
        // Both bases and the balance table's quantity: 6 + 4 + 3 pieces.
        QVERIFY2(text.contains(QStringLiteral("19,50")) && text.contains(QStringLiteral("27,00")), qPrintable(text)); // 6 × 3.25, 6 × 4.5
        QVERIFY2(text.contains(QStringLiteral("13,00")), qPrintable(text));
        form.designRtmClick();
        // The designer is looked up among the form's children, since the click handler does not
        // hand it back.
        auto *designer = form.findChild<TReportDesigner_form *>();
        QVERIFY(designer);
        QCOMPARE(designer->windowTitle(), u8("Διαμόρφωση Απογραφής"));
        designer->close();

        report::ReportTemplate own;
        // Loaded while the folder has no file of that name, so this is the delivered layout.
        // Changing just its title makes the two layouts easy to tell apart in the PDF.
        QVERIFY(report::ReportTemplates::load(QStringLiteral("StockTaking.rtm"), &own));
        own.object(QStringLiteral("ReportTitle"))->text = QStringLiteral("Own layout");
        // QFile does not create missing folders, so the subfolder has to be there before the file
        // is opened for writing.
        QDir().mkpath(home.filePath(QStringLiteral("RTMs")));
        QFile file(home.filePath(QStringLiteral("RTMs/StockTaking.rtm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(own.toJson());
        // Closing writes out what QFile still holds in its buffer, so the print below reads a
        // complete file.
        file.close();
        // The same form prints again without a new run, so the layout file must be looked up at
        // print time and not kept from the first print.
        QVERIFY2(form.printToPdf(pdf, &error, 1), qPrintable(error));
        text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Own layout")) && !text.contains(u8("Κατάσταση Απογραφής")), qPrintable(text));
        QVERIFY(told.isEmpty());
        Workstation::setFolder(QString());
    }

    // Each view keeps its own layout: restored when a run shows it, stored when another view
    // takes the grid and when the window closes.
    void layoutKeptPerView()
    {
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        // The user name decides the layout file checked below and must be set before the form is
        // created. The Greek letters also try a file name outside ASCII.
        session.Username = QStringLiteral("χρήστης");
        stock();
        // Choosing the mode does not yet change the columns; the run after it does. Both steps are
        // therefore kept together.
        auto runIn = [&](TReport_ProductsApografh_form &form, int mode) {
            form.modeBox()->setCurrentIndex(mode);
            return run(form);
        };
        const QString maker = QStringLiteral("manufacturer_name"), waiting = QStringLiteral("ProductBalance_Waiting"),
                      title = QStringLiteral("product_title"), storage = QStringLiteral("storage_title");
        {
            TReport_ProductsApografh_form form(f.db(), session);
            form.show();
            QVERIFY(runIn(form, stock::DetailMode));
            DataGrid *g = form.grid();
            // The starting design of the detail view: manufacturer shown, waiting quantity hidden.
            // The balances view below shows both.
            QVERIFY(g->isColumnVisible(maker) && !g->isColumnVisible(waiting));
            g->setColumnVisible(maker, false);
            // An odd width that the other view is checked not to have, so finding 321 again proves
            // that it was restored.
            g->setColumnWidth(title, 321);
            QVERIFY(runIn(form, stock::BalancesMode));
            QVERIFY(g->isColumnVisible(maker) && g->isColumnVisible(waiting)); // its own design
            QVERIFY(g->columnWidth(title) != 321);
            g->setColumnVisible(waiting, false);
            // This mode shares the detail view with DetailMode, so the hidden manufacturer and the
            // width set there must come back.
            QVERIFY(runIn(form, stock::SalesSubtractedMode)); // the detail view as left
            QVERIFY(!g->isColumnVisible(maker) && !g->isColumnVisible(waiting));
            QCOMPARE(g->columnWidth(title), 321);
            QVERIFY(runIn(form, stock::BalancesMode));
            QVERIFY(g->isColumnVisible(maker) && !g->isColumnVisible(waiting));
            // Closing stores the view now in the grid, the balances one. The detail view was
            // stored when the balances view took its place.
            form.close();
        }
        QVERIFY(QFileInfo::exists(tableLayoutFile(session.Username)));
        {
            // A second form starts without the first one's state, so whatever it restores must
            // come from the file.
            TReport_ProductsApografh_form form(f.db(), session);
            form.show();
            DataGrid *g = form.grid();
            QVERIFY(runIn(form, stock::BalancesMode));
            QVERIFY(g->isColumnVisible(maker) && !g->isColumnVisible(waiting));
            // The grouping decides the storage column whatever the layout holds.
            form.findChild<QCheckBox *>(QStringLiteral("GroupQuantities"))->setChecked(true);
            QVERIFY(runIn(form, stock::DetailMode));
            QVERIFY(!g->isColumnVisible(maker));
            QCOMPARE(g->columnWidth(title), 321);
            // The stored layout had the storage column visible. With quantities grouped per
            // product a row no longer belongs to one storage, so the column stays hidden all the
            // same.
            QVERIFY(!g->isColumnVisible(storage));
            form.findChild<QCheckBox *>(QStringLiteral("GroupQuantities"))->setChecked(false);
            QVERIFY(runIn(form, stock::DetailMode));
            // The grouped run must not have left the hidden storage column behind in the layout.
            QVERIFY(g->isColumnVisible(storage));
            form.close();
        }
        Workstation::setFolder(QString());
    }

    // The frame and sunglass attributes: withheld in the general edition, their code lists'
    // titles in the optical ones.
    void opticalAttributeColumns_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("general edition") << 1;
        QTest::newRow("optical edition") << 2;
        QTest::newRow("optical resales") << 3;
    }
    void opticalAttributeColumns()
    {
        QFETCH(int, program);
        // Set before the form is created; init() had put the general edition here.
        session.Program_ID = program;
        stock();
        // RETURNING hands back the id of the new code, which is then written to the product.
        const qint64 kind = insertId(f.db(), QStringLiteral("INSERT INTO ProductsSkeletoi_Eidos (Skeletoi_Eidos_Title) VALUES (:t) RETURNING Skeletoi_Eidos_id"),
                                     {{QStringLiteral("t"), u8("Κοκάλινος")}});
        const qint64 material = insertId(f.db(), QStringLiteral("INSERT INTO ProductsHliou_Aylh (Hliou_Aylh_Title) VALUES (:t) RETURNING Hliou_Aylh_id"),
                                         {{QStringLiteral("t"), u8("Πολυανθρακικό")}});
        // Product 1 alone gets the two codes, so the rows of product 2 show how a missing
        // attribute is displayed.
        f.db().exec(QStringLiteral("UPDATE Products SET product_skeletoi_eidos_id = :k, product_hliou_aYlh_id = :m WHERE product_id = :p"),
                    {{QStringLiteral("k"), kind}, {QStringLiteral("m"), material}, {QStringLiteral("p"), f.product1}});
        TReport_ProductsApografh_form form(f.db(), session);
        form.show();
        form.modeBox()->setCurrentIndex(stock::DetailMode);
        QVERIFY(run(form));
        DataGrid *g = form.grid();
        const QString kindField = QStringLiteral("product_skeletoi_eidos_id"), materialField = QStringLiteral("product_hliou_aYlh_id");
        QStringList kinds, materials;
        for (int r = 0; r < form.results().rowCount(); ++r) {
            // displayText() is the text the grid shows, which must be the title of the code and
            // not its id.
            kinds << g->displayText(r, kindField);
            materials << g->displayText(r, materialField);
        }
        if (program == 1) {
            QVERIFY(g->isDataFieldHidden(kindField) && g->isDataFieldHidden(materialField));
            // A field withheld by the edition must not come back by showing its column, as a
            // stored layout or the user might try.
            g->setColumnVisible(kindField, true);
            QVERIFY(!g->isColumnVisible(kindField));
            return;
        }
        QVERIFY(!g->isDataFieldHidden(kindField));
        // In the optical editions the field is available but not necessarily on show, so the
        // column is switched on before its visibility is checked.
        g->setColumnVisible(kindField, true);
        QVERIFY(g->isColumnVisible(kindField));
        QCOMPARE(form.results().columns().at(findColumn(form.results().columns(), kindField)).caption, u8("Σκελετός Είδος"));
        // Product 1 in two storages, product 2 without attributes.
        QCOMPARE(kinds.count(u8("Κοκάλινος")), 2);
        QCOMPARE(materials.count(u8("Πολυανθρακικό")), 2);
        // The one row of product 2 has no code and must show an empty text. A null QString
        // compares equal to an empty one, so either form counts.
        QCOMPARE(kinds.count(QString()), 1);
    }

    void labelItemsOfTheSelectedRows()
    {
        stock();
        move(f.stockOut, f.co.storage1, f.product2, 4); // P2 at 0: a row of 0 labels
        TReport_ProductsApografh_form form(f.db(), session);
        form.show();
        form.modeBox()->setCurrentIndex(stock::DetailMode);
        // This balance choice has to keep rows with a balance of 0; otherwise product 2 would be
        // missing from the items compared below.
        form.findChild<QComboBox *>(QStringLiteral("ApografhType"))->setCurrentIndex(3);
        QVERIFY(run(form));
        QString refusal;
        // Two storages are ticked and no row is selected. The message about the storages comes, so
        // that check stands before the one for the selection.
        QVERIFY(form.labelItems(&refusal).isEmpty());
        QCOMPARE(refusal, u8("Για να εκτελεστεί η εκτύπωση ετικετών\nπρέπει να έχει επιλεγεί μόνο ένας αποθηκευτικός χώρος."));
        onlyFirstStorage(form);
        // The storages changed, so the report is run again before the next refusal, the missing
        // selection, is tried.
        QVERIFY(run(form));
        refusal.clear();
        QVERIFY(form.labelItems(&refusal).isEmpty());
        QCOMPARE(refusal, u8("Δεν έχετε επιλέξει προϊόντα για εκτύπωση."));
        form.grid()->selectAll();
        refusal.clear();
        QList<QPair<qint64, int>> items = form.labelItems(&refusal);
        // Sorted by product id, so the comparison does not depend on the order of the rows in the
        // grid.
        std::sort(items.begin(), items.end());
        QVERIFY(refusal.isEmpty());
        QCOMPARE(items, (QList<QPair<qint64, int>>{{f.product1, 6}, {f.product2, 0}}));
        // The action hands the same items to the queue window.
        // KOVIRA_TEST_STAND_IN: the label queue is another area's window (its own tests cover it).
        FormRegistry::global().replace(QStringLiteral("TLabels_Form"), [](QWidget *parent) { return new LabelQueueStandIn(parent); });
        // A new window is opened after the label window has been registered, and the storage and
        // selection steps are repeated for it.
        TReport_ProductsApografh_form again(f.db(), session);
        again.show();
        again.modeBox()->setCurrentIndex(stock::DetailMode);
        again.findChild<QComboBox *>(QStringLiteral("ApografhType"))->setCurrentIndex(3);
        onlyFirstStorage(again);
        QVERIFY(run(again));
        again.grid()->selectAll();
        // The text is static, so it is emptied to make sure that what is found below comes from
        // this trigger.
        LabelQueueStandIn::received.clear();
        QVERIFY(again.labelsAction()->isEnabled());
        again.labelsAction()->trigger();
        // A record is the product id, three '#' and the quantity: product 12 with 6 pieces gives
        // "12###6". The product with 0 pieces is handed over too.
        for (const QString &record : {QStringLiteral("%1###6").arg(f.product1), QStringLiteral("%1###0").arg(f.product2)})
            QVERIFY2(LabelQueueStandIn::received.contains(record), qPrintable(LabelQueueStandIn::received));
    }

    // The statement's staging through the document openers: each quantity choice stages the
    // selected rows of the balances view with that column's quantity, and a quantity of 0 or
    // below not at all (the absolute rule itself: stagingQuantities and the id-list tests).
    void stagingFromTheBalancesView_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("staged"); // product 1, product 2 ("-": not staged)
        // product 1 holds 6, product 2 holds 4; nothing expected or blocked
        const QStringList want{"1 1", "- -", "- -", "6 4", "6 4", "- -", "- -", "6 4", "6 4"};
        // The expected values are matched to the choices by position: a fixed 1, then expected,
        // blocked, total and free, then the same four as absolute values. With 6 and 4 in stock,
        // total and free give "6 4", while expected and blocked are 0 and give "- -".
        for (int i = 0; i < 9; ++i)
            QTest::newRow(qPrintable(stock::stagingChoices().at(i))) << i << want.at(i);
    }
    void stagingFromTheBalancesView()
    {
        QFETCH(int, choice);
        QFETCH(QString, staged);
        stock();
        launch::OpenContext ctx;
        docs::SharedOpeners openers(f.db(), session, ctx);
        docs::SharedOpeners::setInstance(&openers);
        // Clears the global instance on every way out, including the early return of a failed
        // check. Being declared after openers it is destroyed before it, so the instance never
        // points at a dead object.
        struct Uninstall {
            ~Uninstall() { docs::SharedOpeners::setInstance(nullptr); }
        } uninstall;
        TReport_ProductsApografh_form form(f.db(), session);
        form.show();
        QCOMPARE(form.modeBox()->currentIndex(), int(stock::BalancesMode));
        onlyFirstStorage(form);
        QVERIFY(run(form));
        form.grid()->selectAll();
        QVERIFY(form.stagingAction()->isEnabled());
        QStringList offered;
        // The driver has to be in place before the action is triggered, because the dialogs are
        // modal and hold up the test. The quantity list tells the first dialog from the one that
        // follows.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *list = w->findChild<QComboBox *>(QStringLiteral("QuantityList"))) {
                for (int i = 0; i < list->count(); ++i)
                    offered << list->itemText(i);
                // The choice must be set before the import button is clicked, as the click takes
                // over whatever is selected at that moment.
                list->setCurrentIndex(choice);
                test::ModalDriver::click(w, QStringLiteral("import_btn"));
            } else {
                test::ModalDriver::click(w, QStringLiteral("close_btn")); // the review of the staged list
            }
        });
        form.stagingAction()->trigger();
        // The texts are appended for each dialog with a quantity list, so equality also proves
        // that it appeared exactly once.
        QCOMPARE(offered, stock::stagingChoices());
        QStringList got;
        for (qint64 p : {f.product1, f.product2}) {
            // No row for the product gives a null value, which is shown as "-". This keeps a
            // product that was not staged apart from one staged with a wrong quantity.
            const QVariant q = f.db().scalar(QStringLiteral("SELECT ImportProductToVoucher_quantity FROM ImportProductsToVouchers"
                                                            " WHERE ImportProductToVoucher_user_id = :u AND ImportProductToVoucher_product_id = :p"),
                                             {{QStringLiteral("u"), f.co.user}, {QStringLiteral("p"), p}});
            got << (q.isNull() ? QStringLiteral("-") : Money::fromVariant(q).toString(0));
        }
        QCOMPARE(got.join(u' '), staged);
    }

    void stagingQuantities_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("quantity");
        // expected −2, blocked 3, total −5, free −8
        const QStringList want{"1", "-2", "3", "-5", "-8", "2", "3", "5", "8"};
        // Choice 1 gives the expected −2 as it is and choice 5 its absolute value 2; choices 3 and
        // 7 give −5 and 5. The amounts 2, 3, 5 and 8 all differ, so a mix-up of two columns cannot
        // go unnoticed.
        for (int i = 0; i < 9; ++i)
            QTest::newRow(qPrintable(stock::stagingChoices().at(i))) << i << want.at(i);
    }
    void stagingQuantities()
    {
        QFETCH(int, choice);
        QFETCH(QString, quantity);
        // The quantities are passed in the order expected, blocked, total, free. Negative results
        // come back unchanged here; leaving out quantities of 0 or below is a matter for the
        // staging itself.
        QCOMPARE(stock::stagedQuantity(choice, Money(-2), Money(3), Money(-5), Money(-8)).toString(0), quantity);
    }
};

// The classes with Q_OBJECT are defined in this .cpp and not in a header, so moc's output has to
// be included after them.
KOVIRA_DB_TEST_MAIN(StockBalanceFormsTest)
#include "tdb_stock_balance_forms.moc"
