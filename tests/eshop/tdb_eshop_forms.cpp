// The web-shop windows as a user meets them: without the shop each says so and closes
// with nothing written; the orders window lists the last ten and takes the focused order
// in from its button; the synchronisation window's buttons come back enabled with the
// cursor restored on every path, and its product button tells the connector's queue.
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/ui/LogForms.h"
#include "eshop/ui/Rovud_Orders_form.h"
#include "eshop/ui/Rovud_ProductsSpecs_form.h"
#include "eshop/ui/Rovud_Update_form.h"
#include "tests/eshop/EshopFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

// Drives four web-shop windows over a fixture holding a main and a shop database, then checks what
// each window showed and what was written. Setup runs before each test and each data row, so they
// all start with twelve fresh orders. Windows receive their shop through an access object, which
// lets a test swap in a connection that fails. Messages the windows give are collected in the
// fixture and compared as text. Windows are created on the heap, and several tests watch them
// through a QPointer to see them destroyed after closing.
class EshopFormsTest : public QObject {
    Q_OBJECT
    EshopFixture x;
    Session session;

    // Stands in for the connect step by throwing the connection error directly, so no network or
    // timeout is involved. The return type is there only to fit the connect callback.
    Database *closedPort()
    {
        throw DbError(DbError::Kind::Connection, QStringLiteral("connection refused"));
    }

private slots:
    void init()
    {
        x.setUp();
        session = Session();
        session.User_ID = int(x.f.co.user);
        session.Company_ID = int(x.f.co.company);
        // Twelve orders are two more than the short list shows, so the limit of ten is visible.
        // Each XML carries its own order id, which lets a test tell whose text is displayed.
        for (int i = 1; i <= 12; ++i)
            x.shop().exec(QStringLiteral("INSERT INTO ECOM_Orders (orderID, orderAmount, orderXMLData) VALUES (:i, :a, :x)"),
                          {{QStringLiteral("i"), i}, {QStringLiteral("a"), i * 100},
                           {QStringLiteral("x"), QStringLiteral("<Order id=\"%1\"><Customer code=\"Λ0001\"/><Line code=\"P1\" quantity=\"1\" price=\"2\"/></Order>").arg(i)}});
    }

    // No shop: each window tells the connection message and closes, nothing written.
    void windowsCloseWithoutTheShop_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("orders") << "orders";
        QTest::newRow("run log") << "log";
        QTest::newRow("synchronisation") << "update";
        QTest::newRow("product specifications") << "specs";
    }
    void windowsCloseWithoutTheShop()
    {
        QFETCH(QString, window);
        const ShopAccess none = x.access(0, 0, [this]() -> Database * { return closedPort(); });
        // The casts give the branches of the conditional one common type. Any name other than
        // orders, log or specs falls through to the synchronisation window.
        QPointer<QWidget> form = window == u"orders" ? static_cast<QWidget *>(new Rovud_Orders_form(x.main(), session, none))
                                 : window == u"log"  ? static_cast<QWidget *>(new Rovud_KOVIRA_to_ZONVEX_form(none))
                                 : window == u"specs" ? static_cast<QWidget *>(new Rovud_ProductsSpecs_form(x.main(), session, none))
                                                     : static_cast<QWidget *>(new Rovud_Update_form(x.main(), session, none));
        if (window == u"specs")
            static_cast<Rovud_ProductsSpecs_form *>(form.data())->Set_product_id(int(x.f.product1));
        form->show();
        // The synchronisation window is also sent a button name here, as if that button had been
        // pressed.
        if (window == u"update")
            static_cast<Rovud_Update_form *>(form.data())->clicked(QStringLiteral("UpdateProducts"));
        // Destruction may need the event loop, so this polls until the pointer clears instead of
        // checking once.
        QTRY_VERIFY(form.isNull());
        // Comparing the whole list means a second message, even the same one repeated, fails the
        // test.
        QCOMPARE(x.said, QStringList{texts::NoConnection});
        QCOMPARE(x.documents(), 0);
        QCOMPARE(x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM KoviraToEcom")), 0);
        QCOMPARE(x.count(x.shop(), QStringLiteral("SELECT COUNT(*) FROM ECOM_ProductsSpecsCaptions")), 0);
    }

    // The last ten orders, newest first; the button takes the focused order in and the list
    // shows its link.
    void ordersWindowTakesTheFocusedOrderIn()
    {
        auto *form = new Rovud_Orders_form(x.main(), session, x.access());
        QPointer<QWidget> guard = form;
        // The form exposes its orders model as const, so the cast is needed to set the document
        // code and storage the take-in uses.
        const_cast<EshopOrders &>(form->orders()).voucherCode = x.f.salesCode;
        const_cast<EshopOrders &>(form->orders()).storage = x.f.co.storage1;
        form->show();
        QCOMPARE(form->range()->currentIndex(), 0);
        QCOMPARE(form->grid()->model()->rowCount(), 10);
        // Ids run from 1 to 12, so newest first puts 12 in row 0.
        QCOMPARE(form->grid()->value(0, QStringLiteral("orderID")).toLongLong(), 12);
        form->grid()->setFocusedRow(0);
        form->findChild<QPushButton *>(QStringLiteral("ExecuteInsertOrder_btn"))->click();
        QVERIFY2(form->grid()->value(0, QStringLiteral("voucherID")).toLongLong() > 0, qPrintable(x.said.join(u'|')));
        QCOMPARE(x.documents(), 1);
        // A null override cursor means the wait cursor was popped as often as it was pushed.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Range 2 has no limit of ten, so all 12 orders come back after the refresh.
        form->range()->setCurrentIndex(2);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(form->grid()->model()->rowCount(), 12);
        form->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A double click shows the focused order's XML, that order's and no other, read-only.
    void doubleClickShowsTheFocusedOrdersXml()
    {
        auto *form = new Rovud_Orders_form(x.main(), session, x.access());
        QPointer<QWidget> guard = form;
        form->show();
        // Rows 0 to 3 hold orders 12, 11, 10 and 9, so the focus is on order 9.
        form->grid()->setFocusedRow(3);
        const qint64 order = form->grid()->value(3, QStringLiteral("orderID")).toLongLong();
        QCOMPARE(order, 9);
        QString shown, title;
        bool readOnly = false;
        // The timer must be queued before showXml, which blocks in the modal dialog. It fires
        // inside the dialog's own event loop, copies what is displayed and closes it, letting
        // showXml return.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            title = dialog->windowTitle();
            if (auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("orderXMLData"))) {
                shown = text->toPlainText();
                readOnly = text->isReadOnly();
            }
            dialog->close();
        });
        form->showXml();
        QVERIFY2(shown.startsWith(QStringLiteral("<Order id=\"9\">")), qPrintable(shown));
        // Order 10 is the row just above, so this catches a lookup that is off by one.
        QVERIFY(!shown.contains(QStringLiteral("id=\"10\"")));
        QVERIFY(readOnly);
        QCOMPARE(title, QStringLiteral("XMLData 9"));
        QCOMPARE(x.documents(), 0);
        form->close();
        QTRY_VERIFY(guard.isNull());
    }

    // The product button with 12 queued actions tells the count; the button and the cursor
    // are restored, also when the action fails (a dropped shop table).
    void syncButtonsAreRestoredOnEveryPath()
    {
        x.main().exec(QStringLiteral("CREATE TABLE Quillmart_Import_Actions (actionID INTEGER PRIMARY KEY)"));
        for (int i = 1; i <= 12; ++i)
            x.main().exec(QStringLiteral("INSERT INTO Quillmart_Import_Actions (actionID) VALUES (:i)"), {{QStringLiteral("i"), i}});
        auto *form = new Rovud_Update_form(x.main(), session, x.access());
        form->show();
        int buttons = 0;
        // Counts the names that resolve to a real button; a listed name without one makes the
        // total fall short.
        for (const SyncButton &b : syncButtons())
            buttons += form->button(b.name) ? 1 : 0;
        QCOMPARE(buttons, int(syncButtons().size()));
        QPushButton *products = form->button(QStringLiteral("UpdateProducts"));
        products->click();
        QCOMPARE(x.said.last(), QStringLiteral("Παρακαλώ περιμένετε ... \nΕγγραφές προς επεξεργασία : 12"));
        QVERIFY(products->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // One measure gives the action something to send, so the dropped shop table is actually
        // reached.
        x.main().exec(QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title) VALUES (:c, 'τεμ.')"), {{QStringLiteral("c"), x.f.co.company}});
        x.shop().exec(QStringLiteral("DROP TABLE ECOM_Measures"));
        QPushButton *measures = form->button(QStringLiteral("Kovira_Ecom_ProductsMeasures_btn"));
        // The replacement handler answers OK at once, since an error box would otherwise wait for
        // a user. The earlier handler goes back before the checks, because a failing QVERIFY
        // leaves the function immediately.
        const MessageBoxHandler before = setMessageBoxHandler([](const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return int(mrOk); });
        measures->click();
        setMessageBoxHandler(before);
        QVERIFY(measures->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The failed run keeps its log row without an end time, and it is the only one left open.
        QCOMPARE(x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM KoviraToEcom WHERE KoviraToEcom_End IS NULL")), 1);
        form->close();
    }
};

KOVIRA_DB_TEST_MAIN(EshopFormsTest)
#include "tdb_eshop_forms.moc"
