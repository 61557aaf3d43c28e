// The direct stock movement window on the engine under test: the storage transaction
// launchers open a stored movement for viewing and for editing, an edit stored through the
// window replaces the movement and refreshes the caller, the party ticks, and a movement
// typed through the Enter chain is stored (with a picture of the window taken offscreen).
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "stock/ui/TDirectStorageTransaction_Form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Drives TDirectStorageTransaction_Form through its child widgets, found by object name, and
// checks the window, the messages and the tables. init() puts a factory in the global FormRegistry
// that gives each window the test's dialogs and pickers, so messages land in told and lookups are
// answered by lambdas. SharedOpeners opens stored movements and opened() then finds the window,
// while the Enter chain test creates its window from the registry and the tick test builds one
// directly. cleanup() deletes leftover windows before the openers go. lineText() needs the name of
// an existing line edit.
QString lineText(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

// Types text key by key, Greek letters too (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *w, const QString &text)
{
    // The key code is left unknown because a line edit inserts the text the event carries.
    // sendEvent() delivers at once, so the text is in place on return, and an empty string sends
    // nothing.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}
} // namespace

class DirectStorageFormTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Session session;
    QWidget window;
    // Holds a context that points at window, and is declared after the fixture, the session and
    // the window so that it is destroyed before them.
    std::unique_ptr<docs::SharedOpeners> openers;
    // Collects messages from the window's dialogs and from the launchers' inform alike, so an
    // empty list means that neither spoke.
    QStringList told;
    stock::StockMovementDialogs dialogs;
    // Handed over when the factory creates a window, so a test must fill it in before that.
    TDirectStorageTransaction_Form::Pickers pickers;

    qint64 rows() { return f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")); }

    // Qt also lists hidden top-level widgets, hence the visibility test. Null means that no such
    // window is showing, which is itself a result for the test of another company's movement.
    TDirectStorageTransaction_Form *opened()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TDirectStorageTransaction_Form *>(w); form && form->isVisible())
                return form;
        return nullptr;
    }

    // Inserts the row directly, without the model or the VoucherStorageUpdate procedure, which is
    // enough for tests that only open a movement. The figures agree with one another: 3 × 10 less
    // 10 % is 27. The company is a parameter so that a row can belong to another one.
    qint64 storeDirect(qint64 company, qint64 kind, qint64 storage, qint64 product, qint64 party, const QString &number)
    {
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date,"
                                       " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                       " StorageTransaction_ProductPrice, StorageTransaction_ProductDiscount, StorageTransaction_NetValue,"
                                       " StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID, StorageTransaction_Voucher_ID,"
                                       " StorageTransaction_VoucherNumber, StorageTransaction_info, StorageTransaction_ProductImportQuantity,"
                                       " StorageTransaction_ProductImportValue) VALUES (:c, :d, :k, :p, 3, 10, 10, 27, :s, :cu, 0, :n,"
                                       " 'απογραφή', 3, 27) RETURNING StorageTransaction_id"),
                        {{QStringLiteral("c"), company},
                         {QStringLiteral("d"), QDate(2026, 2, 3)},
                         {QStringLiteral("k"), kind},
                         {QStringLiteral("p"), product},
                         {QStringLiteral("s"), storage},
                         {QStringLiteral("cu"), party},
                         {QStringLiteral("n"), number}});
    }

private slots:
    // QTest keeps one object for all test functions, so whatever a test may have changed is reset
    // here before the next one.
    void init()
    {
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.ShopStorageForVouchers = int(f.co.storage1);
        told.clear();
        dialogs = {};
        dialogs.tell = [this](const QString &t) { told << t; };
        // Pickers left by an earlier test may refer to its local variables, so they must be
        // dropped before another window is made.
        pickers = {};
        // The lambda captures this and reads dialogs and pickers each time a window is created, so
        // pickers that a test sets after init() still reach its window.
        FormRegistry::global().replace(QStringLiteral("TDirectStorageTransaction_Form"), [this](QWidget *parent) -> QWidget * {
            auto *form = new TDirectStorageTransaction_Form(f.db(), session, parent);
            form->setDialogs(dialogs);
            form->setPickers(pickers);
            return form;
        });
        launch::OpenContext ctx;
        ctx.mainWindow = &window;
        ctx.inform = [this](const QString &t) { told << t; };
        openers = std::make_unique<docs::SharedOpeners>(f.db(), session, ctx);
    }
    // Runs after a failed test too, where an early return may leave a window open that the next
    // opened() would find. Deleting inside the loop is sound because topLevelWidgets() returns a
    // list of its own.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TDirectStorageTransaction_Form *>(w))
                delete w;
        openers.reset();
    }

    // Crosses viewing and editing with the two kinds of party, since the window has to work out
    // from the stored party id which tick to set.
    void storedMovementOpensForViewAndEdit_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("supplier");
        QTest::newRow("view, customer") << false << false;
        QTest::newRow("edit, customer") << true << false;
        QTest::newRow("view, supplier") << false << true;
        QTest::newRow("edit, supplier") << true << true;
    }
    void storedMovementOpensForViewAndEdit()
    {
        QFETCH(bool, edit);
        QFETCH(bool, supplier);
        // Stored in the second storage while the session's default is the first, so the combo box
        // can only be right if it was filled from the movement.
        const qint64 id = storeDirect(f.co.company, f.stockIn, f.co.storage2, f.product1, supplier ? f.supplier : f.customer, QStringLiteral("ΑΠ-9"));
        QObject sender;
        // The return value is 0 here and also when nothing opens, so only opened() tells whether a
        // window came up.
        QCOMPARE(edit ? openers->EditStorageTransaction(int(id), &sender) : openers->ShowStorageTransaction(int(id), &sender), 0);
        TDirectStorageTransaction_Form *form = opened();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), edit ? QStringLiteral(" Επεξεργασία Κίνησης Αποθήκης") : QStringLiteral(" Προβολή Κίνησης Αποθήκης"));
        QCOMPARE(lineText(form, "code_edit"), QStringLiteral("P1"));
        QCOMPARE(lineText(form, "name_edit"), QStringLiteral("Είδος P1"));
        QCOMPARE(lineText(form, "transaction"), QStringLiteral("ΑΓΟ"));
        QCOMPARE(lineText(form, "Voucher_Number"), QStringLiteral("ΑΠ-9"));
        QCOMPARE(lineText(form, "net"), QStringLiteral("27,00"));
        QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("shopstorage"))->currentData().toLongLong(), f.co.storage2);
        QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("date_edit"))->date(), QDate(2026, 2, 3));
        QCOMPARE(form->findChild<QCheckBox *>(QStringLiteral("supplier_check"))->isChecked(), supplier);
        QCOMPARE(form->findChild<QCheckBox *>(QStringLiteral("Cust_check"))->isChecked(), !supplier);
        // Viewing and editing share one window: viewing disables the panel and hides the store
        // button.
        QCOMPARE(form->findChild<QWidget *>(QStringLiteral("Panel2"))->isEnabled(), edit);
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("store_btn"))->isVisible(), edit);
        QCOMPARE(form->property("Editing_StorageTransaction").toBool(), edit);
        // The id of the movement that a store will replace; in viewing it stays 0.
        QCOMPARE(form->property("Tran2Delete_ID").toLongLong(), edit ? id : 0);
        // The fields show codes and names, so this checks that the window also holds the ids
        // behind them, which are what a store needs.
        const stock::StockMovementInput in = form->input();
        QCOMPARE(in.productId, f.product1);
        QCOMPARE(in.kindId, f.stockIn);
        QCOMPARE(in.partyId, supplier ? f.supplier : f.customer);
        QCOMPARE(told, QStringList());
    }

    // A movement of another company is treated like an id that does not exist: no window and a
    // return value of 0, for editing and viewing alike.
    void anotherCompanysMovementOpensNothing()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("X"));
        const qint64 id = storeDirect(other.company, f.stockIn, other.storage1, f.product1, 0, QStringLiteral("Ξ"));
        QCOMPARE(openers->EditStorageTransaction(int(id), nullptr), 0);
        QCOMPARE(openers->ShowStorageTransaction(int(id), nullptr), 0);
        QCOMPARE(openers->ShowStorageTransaction(999999, nullptr), 0);
        QVERIFY(!opened());
    }

    // Posts a movement of 3, changes only its quantity to 8 in the window and stores. The stock
    // must end at 8 and not 11, which shows that the old 3 was taken back.
    void anEditStoredThroughTheWindowReplacesTheMovementAndRefreshesTheCaller()
    {
        // Stock as the stored movement posted it.
        f.db().call(QStringLiteral("VoucherStorageUpdate"), {{QStringLiteral("@User_id"), f.co.user},
                                                             {QStringLiteral("@Customer_id"), f.supplier},
                                                             {QStringLiteral("@StorageTransaction_ID"), f.stockIn},
                                                             {QStringLiteral("@Voucher_Date"), QDate(2026, 2, 3)},
                                                             {QStringLiteral("@VoucherDetail_Storage_ID"), f.co.storage1},
                                                             {QStringLiteral("@VoucherDetail_Product_ID"), f.product1},
                                                             {QStringLiteral("@VoucherDetail_Quantity"), 3},
                                                             {QStringLiteral("@VoucherDetail_NetValue"), 30},
                                                             {QStringLiteral("@VoucherDetail_ProductPrice"), 10}});
        // The movement just posted is the only one, so the highest id is its id.
        const qint64 id = f.count(QStringLiteral("SELECT MAX(StorageTransaction_id) FROM StoragesTransactions"));
        QWidget caller;
        auto *refresh = new QPushButton(&caller);
        // The refresh finds the caller's button by this object name; under another name the click
        // would not arrive.
        refresh->setObjectName(QStringLiteral("Hidden_Refresh_btn"));
        int refreshed = 0;
        connect(refresh, &QPushButton::clicked, this, [&refreshed] { ++refreshed; });
        openers->EditStorageTransaction(int(id), &caller);
        // The window deletes itself after a successful store, and the QPointer turns null when it
        // does, where a plain pointer would dangle.
        QPointer<TDirectStorageTransaction_Form> form = opened();
        QVERIFY(form);
        form->findChild<QLineEdit *>(QStringLiteral("quantity"))->setText(QStringLiteral("8"));
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QCOMPARE(told, QStringList{stock::DirectStockMovement::storedMessage()});
        // The deletion may wait for the event loop, so this polls instead of checking once.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(refreshed, 1);
        QCOMPARE(rows(), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_id = :id"), {{QStringLiteral("id"), id}}), 0);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(8));
    }

    // Ticking the second kind does not switch over to it: the window tells the user to choose one,
    // clears both ticks, and hides and empties the party field. The form is built on the stack and
    // not by the registry, so the dialogs have to be set by hand.
    void tickingTheOtherPartyKindClearsBoth()
    {
        TDirectStorageTransaction_Form form(f.db(), session);
        form.setDialogs(dialogs);
        auto *cust = form.findChild<QCheckBox *>(QStringLiteral("Cust_check"));
        auto *supp = form.findChild<QCheckBox *>(QStringLiteral("supplier_check"));
        auto *party = form.findChild<QLineEdit *>(QStringLiteral("customer_edit"));
        // isVisible() is true only when the parents are shown as well, so without this the check
        // on the party field would fail.
        form.show();
        supp->setChecked(true);
        QVERIFY(party->isVisible());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("customer_lbl"))->text(), QStringLiteral("Κωδικός Προμηθευτή"));
        party->setText(QStringLiteral("Π0001"));
        cust->setChecked(true);
        QCOMPARE(told, QStringList{QStringLiteral("Επιλέξτε πελάτης ή προμηθευτής")});
        QVERIFY(!cust->isChecked());
        QVERIFY(!supp->isChecked());
        QVERIFY(!party->isVisible());
        QCOMPARE(party->text(), QString());
    }

    // Fills in a whole movement from the keyboard, with Enter leading from field to field, and
    // stores it from the button the chain ends on. The parameter, the retail price and the pickers
    // are set before the window exists, so it finds them from the start.
    void aMovementTypedThroughTheEnterChainIsStored()
    {
        f.parameter(QStringLiteral("VoucherSalePriceDefault"), QStringLiteral("1"));
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = 12.5 WHERE product_id = :p"), {{QStringLiteral("p"), f.product1}});
        QStringList asked;
        // Each picker answers with a fixed id whatever was typed and logs the text it was given,
        // so the list shows at the end which fields asked, with what and in which order.
        pickers.product = [&](const QString &t) { asked << QStringLiteral("product:") + t; return int(f.product1); };
        pickers.kind = [&](const QString &t) { asked << QStringLiteral("kind:") + t; return int(f.stockIn); };
        pickers.supplier = [&](const QString &t) { asked << QStringLiteral("supplier:") + t; return int(f.supplier); };
        // The cast is unchecked and relies on the factory registered in init(), which makes
        // exactly this type.
        auto *form = static_cast<TDirectStorageTransaction_Form *>(FormRegistry::global().create(QStringLiteral("TDirectStorageTransaction_Form")));
        QPointer<TDirectStorageTransaction_Form> alive = form;
        form->findChild<QComboBox *>(QStringLiteral("shopstorage"))->setCurrentIndex(
            form->findChild<QComboBox *>(QStringLiteral("shopstorage"))->findData(f.co.storage1));
        form->findChild<QDateEdit *>(QStringLiteral("date_edit"))->setDate(QDate(2026, 2, 3));
        form->resize(520, 640);
        form->show();
        // Focus and key events need a window that is really up, so wait for it before typing.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Types into whatever has the focus after checking that it is the named widget. Each call
        // thereby also proves that the Enter before it led to the right field.
        auto typeInto = [&](const char *name, const QString &text) {
            QWidget *w = QApplication::focusWidget();
            QVERIFY2(w && w->objectName() == QLatin1String(name), qPrintable(QStringLiteral("focus on %1").arg(w ? w->objectName() : QStringLiteral("nothing"))));
            typeText(w, text);
            QTest::keyClick(w, Qt::Key_Return);
        };
        form->activateWindow();
        form->findChild<QLineEdit *>(QStringLiteral("code_edit"))->setFocus();
        typeInto("code_edit", QStringLiteral("P1"));
        // Nothing is typed because the product already filled in the name; Enter alone sends that
        // name to the picker, hence the second entry "product:Είδος P1" below.
        typeInto("name_edit", QString());
        typeInto("transaction", QStringLiteral("ΑΓ"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Cust_check"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // on to the supplier tick
        // Space sets the supplier tick, which brings up the party field and moves the focus there,
        // as the next call checks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        typeInto("customer_edit", QStringLiteral("Π0"));
        // Enter without text keeps the storage chosen before the window was shown.
        typeInto("shopstorage", QString());
        typeInto("info", QStringLiteral("Απογραφή"));
        typeInto("quantity", QStringLiteral("3"));
        QCOMPARE(lineText(form, "price"), QStringLiteral("12,50")); // the retail price by the default
        // Replaces the proposed 12,50 outright, since typed keys could land beside the text
        // already there. Enter then carries on with 10.
        form->findChild<QLineEdit *>(QStringLiteral("price"))->setText(QStringLiteral("10"));
        typeInto("price", QString());
        typeInto("discount", QStringLiteral("10"));
        // 3 × 10 less 10 % is 27,00, shown before anything is stored.
        QCOMPARE(lineText(form, "net"), QStringLiteral("27,00"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("store_btn"));
        // The name is fixed, so each run overwrites the last picture. It has to be taken before
        // the store, which closes the window.
        const QString shot = QDir::temp().filePath(QStringLiteral("kovira-direct-storage-movement.png"));
        QVERIFY(form->grab().save(shot));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(told, QStringList{stock::DirectStockMovement::storedMessage()});
        QCOMPARE(asked, (QStringList{QStringLiteral("product:P1"), QStringLiteral("product:Είδος P1"), QStringLiteral("kind:ΑΓ"),
                                     QStringLiteral("supplier:Π0")}));
        QTRY_VERIFY(alive.isNull());
        const ResultSet row = ResultSet::fromQuery(f.db().exec(QStringLiteral("SELECT * FROM StoragesTransactions")));
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_NetValue"))), Money(27));
        // The discount is stored as the percentage typed, 10, and not as the amount of 3 that it
        // takes off.
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_ProductDiscount"))), Money(10));
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_info")).toString(), QStringLiteral("Απογραφή"));
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_Customer_ID")).toLongLong(), f.supplier);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(3));
    }
};

KOVIRA_DB_TEST_MAIN(DirectStorageFormTest)
#include "tdb_direct_storage_form.moc"
