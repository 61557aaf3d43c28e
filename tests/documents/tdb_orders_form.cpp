// The orders manager's window: no colours before "Έλεγχος", the user's colours after it,
// supplier orders never coloured, the availability text, the detailed report read back
// from its PDF, and a picture of the window (kept in KOVIRA_SHOTS when set).
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/ui/orders/TOrder_Edit_Form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QMenu>
#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// The Greek texts in this file are UTF-8 bytes, so a char literal must come through here;
// fromLatin1 would turn each byte into a character of its own and no comparison with the window's
// texts would match.
QString u8(const char *t) { return QString::fromUtf8(t); }
// A list behind a function because recordMessage is a plain function and can capture nothing. The
// tests read it through the same function, and init() empties it before each of them.
QStringList &shownMessages()
{
    static QStringList m;
    return m;
}
// Takes the place of the message box for the whole run: keeps only the second text and answers 1
// at once, so no box waits for a click.
int recordMessage(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    shownMessages() << big;
    return 1;
}
// Delphi colour numbers (0x00BBGGRR) as the user parameters hold them.
constexpr int kGreen = 0x0000FF00, kRed = 0x000000FF, kWhite = 0x00FFFFFF, kBlack = 0;
} // namespace

// The tests share the one database that initTestCase fills, and their row counts (3 customer
// lines, 1 supplier line) rest on exactly those orders. A test that adds an order must take it
// away again or run after the counting ones, as convertFromTheMenu does.
class OrdersFormTest : public QObject, public forms::LoggedIn {
    Q_OBJECT
    CompanyFixture a;
    qint64 customer = 0, customer2 = 0, supplier = 0, product = 0, salesCode = 0, buysCode = 0;
    // Ids of order lines, not of orders: rowOf compares them with the grid's voucherdetail_id.
    qint64 deliverable = 0, undeliverable = 0, closed = 0;
    QTemporaryDir home;

    // Needs two rows: one makes the code known to the company as a 'user' parameter, the other
    // holds this user's value for it. The company and the user come from `a`, so makeCompany must
    // have run.
    void userParameter(const QString &code, const QString &value)
    {
        db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user', :p)"),
                  {{QStringLiteral("c"), a.company}, {QStringLiteral("p"), code}});
        db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                 " Security_UserParameter_Value1) VALUES (:u, :p, :v)"),
                  {{QStringLiteral("u"), a.user}, {QStringLiteral("p"), code}, {QStringLiteral("v"), value}});
    }
    // Stores an order header and returns its id. The number is also the day of February 2026, so
    // it must stay within 1..28; order 9, for example, is dated 9 February.
    qint64 order(qint64 party, qint64 code, int number)
    {
        const qint64 v = insertId(db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                       " voucher_shopstorage_id, voucher_Customer_ID) VALUES (:c, :code, :n, :d, :s, :p) RETURNING Voucher_id"),
                                  {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), code}, {QStringLiteral("n"), number},
                                   {QStringLiteral("d"), QDate(2026, 2, number)}, {QStringLiteral("s"), a.storage1}, {QStringLiteral("p"), party}});
        // The static id of a fresh order is its own id, which is known only once the row is in,
        // hence a second statement.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        return v;
    }
    // Adds a line for the one test product, which must exist by then. What is still owed is
    // quantity less invoiced: "3" and "0" leave 3, "5" and "5" leave nothing.
    qint64 line(qint64 voucher, const char *quantity, const char *invoiced)
    {
        const qint64 l = insertId(db(), QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                                       " voucherdetail_productdescription, voucherdetail_quantity, voucherdetail_convertedQ)"
                                                       " VALUES (:v, :p, 'ΦΑΚ-1', :d, :q, :i) RETURNING VoucherDetail_id"),
                                  {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), product}, {QStringLiteral("d"), u8("Φακός μυωπίας")},
                                   {QStringLiteral("q"), QString::fromLatin1(quantity)}, {QStringLiteral("i"), QString::fromLatin1(invoiced)}});
        db().exec(QStringLiteral("UPDATE VouchersDetails SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_id = :l"), {{QStringLiteral("l"), l}});
        return l;
    }

    // Opens the window for one side, 1 for customers and 2 for suppliers. The side and the colours
    // must be set before applyPresets.
    std::unique_ptr<TOrder_Edit_Form> open(int side)
    {
        auto form = std::make_unique<TOrder_Edit_Form>(db(), m_session);
        // The unique_ptr owns the window. With delete-on-close left on, close() would delete it as
        // well and it would be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(1200, 700);
        form->show();
        // As the opener sets it, after the window showed itself.
        form->setProperty("CustomerType", side);
        if (side == 1) {
            // The colours travel as decimal text, so kGreen arrives as "65280" and kRed as "255".
            // They are given for the customers' side only.
            form->setProperty("FontCl_Available", QString::number(kBlack));
            form->setProperty("FontCl_NotAvailable", QString::number(kWhite));
            form->setProperty("LineCl_Available", QString::number(kGreen));
            form->setProperty("LineCl_NotAvailable", QString::number(kRed));
        }
        form->applyPresets();
        // Null dates come after the presets so that they have the last word. The tests then count
        // on finding the February 2026 orders whatever day they run.
        form->setStartDate(QDate());
        form->setEndDate(QDate());
        return form;
    }
    // Starts a run and waits up to 20 seconds for its end. True needs both the signal and a true
    // first argument. QSignalSpy::wait sees only signals that arrive while it waits, so the run
    // has to finish from the event loop and not inside the click.
    bool search(TOrder_Edit_Form &form, bool check)
    {
        QSignalSpy done(&form, &ReportForm::runFinished);
        if (check)
            form.quantitycheckClick();
        else
            form.refresh_btnClick();
        return done.wait(20000) && done.first().first().toBool();
    }
    // Finds the row by the line's id, since a new search may order the rows otherwise; gives -1
    // when the line is not shown. It counts rows in the results and reads them from the grid, so
    // both must number them alike.
    int rowOf(TOrder_Edit_Form &form, qint64 lineId)
    {
        for (int r = 0; r < form.results().rowCount(); ++r)
            if (form.grid()->value(r, QStringLiteral("voucherdetail_id")).toLongLong() == lineId)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        // The home is set first, before the database, the login and the windows that come after
        // it.
        qputenv("KOVIRA_HOME", home.path().toUtf8());
        QDir(home.path()).mkpath(QStringLiteral("Uses"));
        setMessageBoxHandler(recordMessage);
        newDatabase();
        a = makeCompany(m_tdb->db(), u8("Οπτικά Α.Ε."), QStringLiteral("A"));
        logIn(a);
        m_session.Company_Name = u8("Οπτικά Α.Ε.");
        // The fourth argument is the side, 1 for the two customers and 2 for the supplier, with
        // the same meaning as in open().
        customer = addParty(db(), a.company, a.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Π001")}, {QStringLiteral("Customer_Lastname"), u8("Παπαδόπουλος")}});
        customer2 = addParty(db(), a.company, a.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Π002")}, {QStringLiteral("Customer_Lastname"), u8("Γεωργίου")}});
        supplier = addParty(db(), a.company, a.shop1, 2, {{QStringLiteral("Customer_Code"), QStringLiteral("Σ001")}, {QStringLiteral("Customer_Lastname"), u8("Φακοί ΑΕ")}});
        // The stock of 4 decides which order lines below can be delivered.
        product = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_TotalQuantity)"
                                                " VALUES (:c, 'ΦΑΚ-1', 'Φακός', 4) RETURNING product_id"),
                           {{QStringLiteral("c"), a.company}});
        salesCode = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code)"
                                                  " VALUES (:c, 1, 'ΠΑΡ', '40') RETURNING vouchercode_id"),
                             {{QStringLiteral("c"), a.company}});
        buysCode = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code)"
                                                 " VALUES (:c, 2, 'ΠΡΜ', '41') RETURNING vouchercode_id"),
                            {{QStringLiteral("c"), a.company}});
        // The parameters name the order codes by their code text, "40" and "41", and not by the
        // ids just returned.
        userParameter(QStringLiteral("DefaultSalesOrderVoucherCode_code"), QStringLiteral("40"));
        userParameter(QStringLiteral("DefaultBuysOrderVoucherCode_code"), QStringLiteral("41"));
        // Stock 4: the order of 3 is served, the later one of 2 is not; one is invoiced.
        deliverable = line(order(customer, salesCode, 1), "3", "0");
        // After the 3 pieces of the earlier order only 4 - 3 = 1 is left, too few for these 2.
        undeliverable = line(order(customer2, salesCode, 2), "2", "0");
        closed = line(order(customer, salesCode, 3), "5", "5");
        // The id is not kept: it is the only supplier line, so its test simply reads row 0.
        line(order(supplier, buysCode, 4), "10", "0");
    }
    void cleanupTestCase()
    {
        setMessageBoxHandler(nullptr);
        logOut();
    }
    void init() { shownMessages().clear(); }

    void coloursOnlyAfterCheck()
    {
        auto form = open(1);
        QVERIFY(search(*form, false));
        QCOMPARE(form->results().rowCount(), 3);
        for (qint64 l : {deliverable, undeliverable, closed})
            QVERIFY(!form->rowColourAt(rowOf(*form, l)));
        // The state text of a fully invoiced line is there after a plain search, without the
        // check.
        QCOMPARE(form->grid()->value(rowOf(*form, closed), QStringLiteral("WeHave_Title")).toString(), u8("Κλεισμένη"));
        QVERIFY(search(*form, true));
        QCOMPARE(form->Quantity_Check, 1);
        const auto ok = form->rowColourAt(rowOf(*form, deliverable));
        const auto bad = form->rowColourAt(rowOf(*form, undeliverable));
        QVERIFY(ok && bad);
        // Green is the middle byte in either byte order, so this alone would not notice red and
        // blue being swapped.
        QCOMPARE(ok->background, QColor(0, 255, 0));
        QCOMPARE(ok->text, QColor(0, 0, 0));
        // This one shows the byte order: 0x000000FF has its red in the lowest byte, and read as
        // RRGGBB it would come out blue.
        QCOMPARE(bad->background, QColor(255, 0, 0));
        QCOMPARE(bad->text, QColor(255, 255, 255));
        // Nothing owed: no colour, also after the check.
        QVERIFY(!form->rowColourAt(rowOf(*form, closed)));
        // What the grid paints: the row's background, away from the selection.
        form->grid()->view()->clearSelection();
        // The current index goes too, not only the selection, so that the row is painted in its
        // own colour.
        form->grid()->view()->setCurrentIndex(QModelIndex());
        form->grid()->view()->viewport()->repaint();
        QApplication::processEvents();
        const QRect cell = form->grid()->view()->visualRect(form->grid()->view()->model()->index(rowOf(*form, undeliverable), 5));
        QVERIFY(cell.isValid());
        const QImage shot = form->grid()->view()->viewport()->grab().toImage();
        // The pixel lies two points inside the cell's left edge at half its height, away from the
        // border and from most of the text.
        QCOMPARE(QColor(shot.pixel(cell.left() + 2, cell.center().y())), QColor(255, 0, 0));
        // A picture of the window.
        const QString shots = qEnvironmentVariable("KOVIRA_SHOTS", home.path());
        const QString path = QDir(shots).filePath(QStringLiteral("h47-orders-manager-test.png"));
        QVERIFY(form->grab().save(path));
        QVERIFY(QFileInfo(path).size() > 1000);
    }

    void supplierOrdersNeverColoured()
    {
        auto form = open(2);
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("quantitycheck"))->isHidden());
        // The flag is set by hand because the button is hidden on this side. It shows that the
        // lack of colour does not come merely from a check that was not asked for.
        form->Quantity_Check = 1;
        QVERIFY(search(*form, false));
        QCOMPARE(form->results().rowCount(), 1);
        QVERIFY(!form->rowColourAt(0));
        QCOMPARE(form->grid()->value(0, QStringLiteral("WeCanDeliver")).toInt(), 0);
    }

    void detailedReportToPdf()
    {
        auto form = open(1);
        QVERIFY(search(*form, false));
        const QString pdf = QDir(home.path()).filePath(QStringLiteral("orders.pdf"));
        QString error;
        QVERIFY2(form->reportToPdf(docs::orders::Report::Detailed, pdf, &error), qPrintable(error));
        QProcess p;
        // The "-" sends the text to standard output, and -layout keeps the columns in place.
        // pdftotext must be on the path; if it cannot start, waitForFinished returns false and the
        // test fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(u8("Παραγγελίες Πελατών")), qPrintable(text));
        QVERIFY(text.contains(u8("Οπτικά Α.Ε.")));
        QVERIFY(text.contains(u8("Σύνολα")));
        // Grouped by trader: each trader's header once, the first trader's two lines together.
        QCOMPARE(text.count(u8("Παπαδόπουλος")), 1);
        QCOMPARE(text.count(u8("Γεωργίου")), 1);
        // By name Γεωργίου would come before Παπαδόπουλος, so this order also shows that the
        // groups are not sorted alphabetically by surname.
        QVERIFY(text.indexOf(u8("Παπαδόπουλος")) < text.indexOf(u8("Γεωργίου")));
        QVERIFY(text.contains(QStringLiteral("10.00")) || text.contains(QStringLiteral("10,00"))); // 3 + 2 + 5
    }

    void lineMenuAndHistory()
    {
        auto form = open(1);
        QVERIFY(search(*form, false));
        // The menu is made for the focused row, so the focus is set before lineMenu(). The caller
        // owns the menu it returns.
        form->grid()->setFocusedRow(rowOf(*form, deliverable));
        std::unique_ptr<QMenu> menu(form->lineMenu());
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                texts << a->text();
        QVERIFY2(texts.contains(u8("Μετατροπή Παραγγελίας")), qPrintable(texts.join(u'|')));
        // The texts are put together from the line's data: shortcut and number of the order here,
        // code and surname of the customer in the next one.
        QVERIFY(texts.contains(u8("Προβολή Παραστατικού - ΠΑΡ-1")));
        QVERIFY(texts.contains(u8("Καρτέλα Πελάτη - Π001 - Παπαδόπουλος")));
        // History wants exactly one line.
        form->grid()->selectRows({0, 1});
        // The menu was made with one line in focus and two are selected since, so the refusal must
        // come from the selection at the moment of the trigger.
        menu->findChild<QAction *>(QStringLiteral("LineStateHistory"))->trigger();
        QCOMPARE(shownMessages().value(0), u8("Παρακαλώ, επιλέξτε μόνο μία γραμμή."));
    }

    // "Μετατροπή Παραγγελίας" converts the focused order through the launchers, connected by
    // the order's own code; an order gone since the search is refused with the message and
    // nothing is launched.
    void convertFromTheMenu()
    {
        // The lists and entryForm are declared before the launchers' callbacks that refer to them
        // and before the window, so they outlive both.
        QStringList told;
        launch::Prompts prompts;
        prompts.inform = [&](const QString &t) { told << t; };
        prompts.ask = [](const QString &, const QString &, const QString &) { return true; };
        prompts.fault = [&](const QString &, const QString &big, const QString &) { told << big; };
        docs::DocumentLaunchers launchers(db(), m_session, prompts);
        QObject entryForm;
        QList<docs::LaunchPlan> plans;
        launchers.launchersEnabled = [] { return true; };
        // Instead of opening a window this keeps the plan and hands back a plain object, so the
        // test can read what would have been launched.
        launchers.openForm = [&](const docs::LaunchPlan &p) -> QObject * {
            plans << p;
            return &entryForm;
        };
        docs::DocumentLaunchers::setInstance(&launchers);
        // The order must be stored before the search, so that its line gets into the grid and can
        // go stale there.
        const qint64 goneOrder = order(customer, salesCode, 9);
        const qint64 goneLine = line(goneOrder, "1", "0");
        auto form = open(1);
        QVERIFY(search(*form, false));
        // Each call makes a new menu, because a menu belongs to the row that was in focus when it
        // was made.
        auto trigger = [&](qint64 lineId) {
            form->grid()->setFocusedRow(rowOf(*form, lineId));
            std::unique_ptr<QMenu> menu(form->lineMenu());
            menu->findChild<QAction *>(QStringLiteral("ConvertOrder"))->trigger();
        };
        trigger(deliverable);
        QVERIFY2(plans.size() == 1, qPrintable(told.join(u'|')));
        QCOMPARE(plans.at(0).launcher, QStringLiteral("ConvertOneVoucher"));
        QCOMPARE(plans.at(0).customerType, 1);
        // The connected code is the id of the order's voucher code, not its text "40".
        QCOMPARE(plans.at(0).codeConnected, int(salesCode));
        QCOMPARE(plans.at(0).codeTypeConnected, 2);
        QCOMPARE(plans.at(0).voucherOldId,
                 db().scalar(QStringLiteral("SELECT voucherdetail_voucher_id FROM VouchersDetails WHERE VoucherDetail_id = :l"),
                             {{QStringLiteral("l"), deliverable}})
                     .toLongLong());
        // Gone since the search: the grid still shows it.
        db().exec(QStringLiteral("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), goneOrder}});
        db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), goneOrder}});
        shownMessages().clear();
        trigger(goneLine);
        // Still the one plan from the first trigger: the refused order added none.
        QCOMPARE(plans.size(), 1);
        QCOMPARE(shownMessages().value(0), u8("Η συγκεκριμένη παραγγελία δεν υπάρχει ή έχει δεχτεί αλλαγές. Παρακαλώ δοκιμάστε ξανά."));
        // The instance points to a local object, so it is taken back before that object goes out
        // of scope.
        docs::DocumentLaunchers::setInstance(nullptr);
        form->close();
    }
};

KOVIRA_DB_TEST_MAIN(OrdersFormTest)
#include "tdb_orders_form.moc"
