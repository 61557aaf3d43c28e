// The batches editor and picker in their windows, and the card's actions: each opens its
// form with the product's presets, or stays disabled while that form is not built. With
// KOVIRA_SHOTS set, the editor and the picker are saved there as PNGs.
#include "products/procedures/ProductLots.h"
#include "products/ui/ProductCardServices.h"
#include "products/ui/TProductsLots_Select_form.h"
#include "products/ui/TProductsLots_edit_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/util/Messages.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Operates the batch editor, the batch picker and the product card through their widgets, then
// checks grid cells, messages and stored rows. init() prepares a session for company a and a
// product with batches switched on; lot() and move() add the batches and stock movements a test
// needs. Message boxes are replaced by callbacks that record the text and answer yes. Where the
// card opens another form by itself, the test first sets the current session and DataModule, finds
// the new window among the top-level widgets, and clears both globals at the end.
class TestProductLotForms : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Passed to the batch forms, and also made current by pointer in two tests; being a member, it
    // outlives the forms they open.
    Session s;
    qint64 product = 0;

    // Does nothing unless KOVIRA_SHOTS names a folder, which is created when absent. A failed save
    // marks the test as failed, but QVERIFY returns only from this helper, so the caller carries
    // on.
    void shot(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }
    // Stores a batch of the current product through the procedure; id 0 makes it a new one, and
    // the id comes back in the output parameter. init() must have set product first.
    qint64 lot(const QString &code, const QDate &expiry)
    {
        return proc::PostProductLot(f.db(), {.User_ID = f.a.user, .ProductLot_ID = 0, .Product_ID = product, .ProductLot_Code = code,
                                             .ProductLot_DateOfExpiry = QVariant(expiry.startOfDay()), .ProductLot_info = QStringLiteral("Ψυγείο")})
            .output(QStringLiteral("@New_ProductLot_ID"))
            .toLongLong();
    }
    // Adds one movement row directly. What is left in a storage is the sum of in minus the sum of
    // out, and the import value is 3 per unit: 20 in gives 60, a pure export gives 0.
    void move(qint64 storage, qint64 lotId, int in, int out)
    {
        f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                                   " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id,"
                                   " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity,"
                                   " StorageTransaction_ProductImportValue) VALUES (:c, 1, :p, :s, :l, :i, :o, :v)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), product}, {QStringLiteral("s"), storage},
                     {QStringLiteral("l"), lotId}, {QStringLiteral("i"), in}, {QStringLiteral("o"), out}, {QStringLiteral("v"), in * 3}});
    }
    // Reads the displayed text, so expectations are written as the user sees them, such as
    // 30/06/2026 or 12.00.
    static QString cell(DataGrid *g, int row, int column) { return g->model()->index(row, column).data().toString(); }

private slots:
    void init()
    {
        f.setUp();
        // Starts from a fresh session so that nothing an earlier test left in it carries over.
        s = Session{};
        s.Company_ID = int(f.a.company);
        s.User_ID = int(f.a.user);
        // Both shops are listed, separated by a comma, because the tests expect quantities from
        // the storages of both.
        s.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2);
        // Batches are switched on here, so this product's card opens with the box ticked; the last
        // test relies on that.
        product = f.product(f.a, QStringLiteral("ΦΡΜ-1"), QStringLiteral("Εμβόλιο"), {{QStringLiteral("product_LotIsActive"), 1}});
    }

    void editorListsTypesAndShowsQuantities()
    {
        // The first batch ends with 20 - 8 = 12 in storage 1 and 5 in storage 2. The second has no
        // movements.
        const qint64 first = lot(QStringLiteral("Π-2026-01"), QDate(2026, 6, 30));
        lot(QStringLiteral("Π-2026-02"), QDate(2027, 1, 31));
        move(f.a.storage1, first, 20, 0);
        move(f.a.storage1, first, 0, 8);
        move(f.a.storage2, first, 5, 0);
        TProductsLots_edit_form form(f.db(), s);
        QStringList told;
        // Answers yes to whatever the editor asks and keeps the main text, so a delete runs
        // through and its outcome can be read from told.
        form.editor().messageBox = [&](const QString &, const QString &big, const QString &, bool, bool, bool, const QString &) {
            told << big;
            return int(mrYes);
        };
        form.resize(820, 480);
        form.show();
        form.Set_Product_id(int(product));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("product_code"))->text(), QStringLiteral("ΦΡΜ-1"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("product_title"))->text(), QStringLiteral("Εμβόλιο"));
        DataGrid *lots = form.lotsGrid();
        QCOMPARE(lots->model()->rowCount(), 2);
        QCOMPARE(cell(lots, 0, 0), QStringLiteral("Π-2026-01"));
        QCOMPARE(cell(lots, 0, 1), QStringLiteral("30/06/2026"));

        // A new batch typed in the grid and stored.
        form.findChild<QPushButton *>(QStringLiteral("new_btn"))->click();
        // The third row is in the grid before the store button is pressed; the count in the table
        // is checked only after that.
        QCOMPARE(lots->model()->rowCount(), 3);
        // Column 0 is the code and column 2 the information. The expiry in column 1 stays empty,
        // and the batch is stored without it.
        QVERIFY(lots->model()->setData(lots->model()->index(2, 0), QStringLiteral("Π-2027-09")));
        QVERIFY(lots->model()->setData(lots->model()->index(2, 2), QStringLiteral("Νέα")));
        // While it is typed, the quantities tab keeps what it showed.
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        tabs->setCurrentIndex(1);
        // The tab had not been opened before, so what it keeps showing is an empty grid.
        QCOMPARE(form.quantitiesGrid()->model()->rowCount(), 0);
        tabs->setCurrentIndex(0);
        form.findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM productsLots WHERE ProductLot_Product_id = :p"), {{QStringLiteral("p"), product}}).toInt(), 3);
        // The focused batch's quantities per storage.
        lots->setFocusedRow(0);
        // The focus is set before the tab is opened, so the tab shows the first batch: one row per
        // storage, with 12 in the first.
        tabs->setCurrentIndex(1);
        DataGrid *q = form.quantitiesGrid();
        QCOMPARE(q->model()->rowCount(), 2);
        QCOMPARE(cell(q, 0, 0), QStringLiteral("Αποθήκη %1").arg(f.a.shop1));
        QCOMPARE(cell(q, 0, 3), QStringLiteral("12.00"));
        shot(form, QStringLiteral("h35-lots-editor.png"));
        // The batch with movements stays; the new one goes.
        tabs->setCurrentIndex(0);
        // Row 0 still has the focus, and its batch has movements: the user's yes does not delete
        // it.
        form.findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
        QCOMPARE(told.last(), LotTexts::keptWithMovements());
        // Row 2 is the batch typed above. It has no movements, so it is deleted and the grid
        // returns to two rows.
        lots->setFocusedRow(2);
        form.findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
        QCOMPARE(told.last(), LotTexts::deleted());
        QCOMPARE(lots->model()->rowCount(), 2);
    }

    void pickerListsTotalsAndPicks()
    {
        const qint64 a = lot(QStringLiteral("Α"), QDate(2026, 6, 30));
        const qint64 b = lot(QStringLiteral("Β"), QDate(2026, 7, 31));
        move(f.a.storage1, a, 10, 10); // sold out here
        move(f.a.storage2, b, 4, 0);   // only in the other storage
        // The product and the picked batch are static and shared by all pickers, so they are set
        // before the form is built. Setting the batch to 0 clears a pick that an earlier use could
        // have left.
        TProductsLots_Select_form::Set_Product_id(product);
        TProductsLots_Select_form::Set_ProductLot_id(0);
        TProductsLots_Select_form picker(f.db(), s);
        // Opened for storage 1, yet both batches are listed, including the one with stock only in
        // storage 2.
        QCOMPARE(picker.openLists(f.a.storage1), 2);
        picker.show();
        DataGrid *g = picker.lotsGrid();
        // Zero and blank differ: the first batch moved 10 in and 10 out of this storage and shows
        // 0.00, the second had no movement here and shows nothing.
        QCOMPARE(cell(g, 0, 2), QStringLiteral("0.00"));
        QCOMPARE(cell(g, 1, 2), QString());
        // Moving the focus is enough to refill the quantities: the second batch has one storage,
        // that of shop 2.
        g->setFocusedRow(1);
        QCOMPARE(picker.quantitiesGrid()->model()->rowCount(), 1);
        QCOMPARE(cell(picker.quantitiesGrid(), 0, 0), QStringLiteral("Αποθήκη %1").arg(f.a.shop2));
        shot(picker, QStringLiteral("h35-lots-picker.png"));
        picker.findChild<QPushButton *>(QStringLiteral("insert_btn"))->click();
        // Result 1 is a pick and 2, further down, is a close; the batch itself is read from the
        // static getter, which outlives the window.
        QCOMPARE(picker.result(), 1);
        QCOMPARE(TProductsLots_Select_form::Get_ProductLot_id(), b);
        // Closed without a pick: the earlier pick stays.
        TProductsLots_Select_form second(f.db(), s);
        second.openLists(f.a.storage1);
        second.show();
        second.findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        QCOMPARE(second.result(), 2);
        // Still the second batch: a caller must look at the result, since the getter alone does
        // not tell a new pick from an old one.
        QCOMPARE(TProductsLots_Select_form::Get_ProductLot_id(), b);
    }

    // Each action of the card: enabled with its form, disabled while the form is missing.
    void cardActionsFollowTheirForms_data()
    {
        // The control is an object name on the card, and may belong to an action or to a push
        // button.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("copy") << "CopyProduct" << true;
        QTest::newRow("recalculation") << "RecalcProduct" << true;
        QTest::newRow("new stock movement (toolbar)") << "StoragesTransactions_New_btn_1" << true;
        QTest::newRow("new stock movement (tasks)") << "StoragesTransactions_New_btn_2" << true;
        QTest::newRow("stock movements") << "StoragesTransactions_Edit_btn" << true;
        QTest::newRow("sales statistics") << "Sales_Report_Storage_statistika_btn" << true;
        QTest::newRow("documents") << "Sales_Vouchers_View_btn" << true;
        QTest::newRow("valuation") << "ProductsValuation_btn" << true;
        QTest::newRow("stock ledger") << "Report_Storage_Katholiko_btn" << true;
        QTest::newRow("agreements") << "CustomersGroupsAgreements" << true;
        QTest::newRow("label queue") << "print_bar" << true;
        QTest::newRow("picture") << "Image" << true;
    }
    void cardActionsFollowTheirForms()
    {
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        QList<qint64> opened;
        // Replaces the service that opens the stock movement form, so a click records the product
        // id. The lambda refers to the local list and is therefore removed at the end of the test.
        ProductCardServices::global().newStockMovement = [&](qint64 id) { opened << id; };
        Tproducts_edit_form form(f.db(), f.session(f.a));
        form.show();
        // findChild() searches by type as well as name, so the action is tried first and the
        // button after it.
        auto enabledOf = [&] {
            if (auto *a = form.findChild<QAction *>(control))
                return a->isEnabled();
            return form.findChild<QPushButton *>(control)->isEnabled();
        };
        QVERIFY(!enabledOf()); // no product shown
        QVERIFY(form.openProduct(product));
        QCOMPARE(enabledOf(), enabled);
        // Both new-movement buttons share this prefix, and theirs is the service replaced above,
        // so they are the ones clicked. One click must give one call with the shown product.
        if (control.startsWith(QLatin1String("StoragesTransactions_New"))) {
            form.findChild<QPushButton *>(control)->click();
            QCOMPARE(opened, QList<qint64>{product});
        }
        ProductCardServices::global().newStockMovement = {};
    }

    void valuationOpensWithTheProductsTitle()
    {
        // The card creates the valuation form, so the test cannot hand it a session or a
        // connection; the globals are set up before the click.
        Session::setCurrent(&s);
        auto module = std::make_unique<DataModule>(s, InstallationSettings{});
        module->adoptMain(f.tdb->connect());
        DataModule::setInstance(module.get());
        Tproducts_edit_form form(f.db(), f.session(f.a));
        form.show();
        QVERIFY(form.openProduct(product));
        form.findChild<QPushButton *>(QStringLiteral("ProductsValuation_btn"))->click();
        // The test gets no pointer to the new window, so it looks for it by its form class name.
        QWidget *valuation = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (FormFrame::formClassName(w) == QLatin1String("TProductsValuations_form"))
                valuation = w;
        QVERIFY(valuation);
        bool titled = false;
        // The title is the code in brackets and the name, joined by a dash with two spaces on
        // either side. The label is searched by its text, so it may sit anywhere in the form.
        for (QLabel *l : valuation->findChildren<QLabel *>())
            titled = titled || l->text() == QStringLiteral("[ΦΡΜ-1]  -  Εμβόλιο");
        QVERIFY(titled);
        // The form goes first, while the module and session are still in place. The module is
        // local, so its global pointer is cleared before it is destroyed.
        delete valuation;
        DataModule::setInstance(nullptr);
        Session::setCurrent(nullptr);
    }

    void lotsButtonFollowsTheBoxAndOpensTheEditor()
    {
        Session::setCurrent(&s);
        auto module = std::make_unique<DataModule>(s, InstallationSettings{});
        module->adoptMain(f.tdb->connect());
        DataModule::setInstance(module.get());
        // Created without the batch flag, so its box starts clear, unlike the one made by init().
        const qint64 plain = f.product(f.a, QStringLiteral("ΑΠΛ-1"), QStringLiteral("Απλό"));
        Tproducts_edit_form form(f.db(), f.session(f.a));
        QStringList told;
        form.card().messageBox = [&](const QString &, const QString &big, const QString &, bool, bool, bool, const QString &) {
            told << big;
            return int(mrYes);
        };
        form.show();
        QVERIFY(form.openProduct(plain));
        auto *box = form.findChild<QCheckBox *>(QStringLiteral("LotIsActive"));
        auto *button = form.findChild<QPushButton *>(QStringLiteral("ProductsLots_btn"));
        QVERIFY(!box->isChecked());
        QVERIFY(!button->isEnabled());
        box->click(); // neither movements nor batches: the tick stands
        QVERIFY(box->isChecked());
        QVERIFY(told.isEmpty());
        QVERIFY(button->isEnabled());
        // Until now the tick was only on the form; the flag read from the table shows that the
        // button stored the card.
        button->click(); // stores the card, then opens the editor on the product
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_LotIsActive FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), plain}}).toInt(), 1);
        TProductsLots_edit_form *editor = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TProductsLots_edit_form *>(w))
                editor = e;
        QVERIFY(editor);
        // Checks that the editor was given the product on the card and not the one from init().
        QCOMPARE(editor->editor().productId(), plain);
        delete editor;
        // A batch now exists: clearing the box is refused.
        lot(QStringLiteral("Χ"), QDate(2026, 1, 1));
        QVERIFY(form.openProduct(product));
        // The batch was added to the product from init(), so the card was switched to it first.
        // Its box is ticked, the click tries to clear it, and the tick comes back with the message
        // about existing batches.
        box->click();
        QVERIFY(box->isChecked());
        QCOMPARE(told.last(), LotTexts::hasBatches());
        DataModule::setInstance(nullptr);
        Session::setCurrent(nullptr);
    }
};

KOVIRA_DB_TEST_MAIN(TestProductLotForms)
#include "tdb_product_lot_forms.moc"
