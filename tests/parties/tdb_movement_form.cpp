// The direct movement window as its openers leave it (new from the menu, new for a party
// with the kind first, view, edit), its store with the follow-ups in their order, the
// number proposed again when the storage changes, and the link dialog's two uses.
#include "app/ui/menu/MainMenu.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "parties/ui/TDirectCustomerTransaction_Form.h"
#include "parties/ui/TVoucher2Pay_form.h"
#include "tests/parties/MovementFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::parties;
using namespace kovira::test;

namespace {

// Global because the message box handler is a plain function with no object to record into; init()
// empties it.
QStringList g_boxes;
// Answers yes to every box, so no dialog waits for a user, and keeps only the main text for the
// tests to compare.
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}

// The name must belong to a line edit on the form: the result of findChild is used without a
// check.
QString line(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

} // namespace

// Each test builds its own World, so database rows, open forms and recorded calls do not pass from
// one test to the next. Forms are opened through the real menu or openers, driven through their
// child widgets by object name, and judged by the recorded calls and by the database.
class MovementFormTest : public QObject {
    Q_OBJECT

    struct World {
        // Members are destroyed in reverse order, so the fixture stays first: the window with its
        // forms, the menu and the openers all use its database or session and have to go before
        // it.
        MovementFixture f;
        QMainWindow window;
        QMdiArea *mdi = new QMdiArea(&window);
        std::unique_ptr<MainMenu> menu;
        std::unique_ptr<SharedOpeners> openers;
        // Guarded pointers, filled by the factory below: a form that closes and is deleted turns
        // into null here instead of leaving a stale address.
        QList<QPointer<TDirectCustomerTransaction_Form>> forms;
        QStringList told;
        QList<int> printed, linked;
        int kindChosen = 0, partyChosen = 0;

        World()
        {
            f.setUpMovements();
            window.setCentralWidget(mdi);
            // Replaces the registered maker of the form, so windows opened by the menu or by the
            // openers come out with the services below instead of real lookups, printing and
            // dialogs. The lambda captures this World, so the registry must not make such a form
            // after the World is gone, until another World replaces the entry.
            FormRegistry::global().replace(QStringLiteral("TDirectCustomerTransaction_Form"), [this](QWidget *parent) -> QWidget * {
                auto *form = new TDirectCustomerTransaction_Form(f.db(), f.session, parent);
                // The lookups read kindChosen and partyChosen when they are called, not when the
                // form is made, so a test may set them after opening the form, as long as it does
                // so before the lookup runs.
                form->services.kind = [this](int, const QString &) { return kindChosen; };
                form->services.party = [this](int, const QString &) { return partyChosen; };
                form->services.tell = [this](const QString &t) { told << t; };
                form->services.ask = [](const QString &) { return true; };
                form->services.print = [this](int id) { printed << id; };
                form->services.links = [this](qint64, int, qint64 id, bool) { linked << int(id); };
                forms << form;
                return form;
            });
            menu = std::make_unique<MainMenu>(&window, mdi, &f.session);
            // Menu messages, the form's own messages and those of the openers all land in told, so
            // an empty list means none of the three had anything to say.
            menu->setMessageSink([this](const QString &t, bool) { told << t; });
            menu->build(1);
            launch::OpenContext ctx;
            ctx.mdi = mdi;
            ctx.mainWindow = &window;
            ctx.inform = [this](const QString &t) { told << t; };
            openers = std::make_unique<SharedOpeners>(f.db(), f.session, ctx);
        }
        TDirectCustomerTransaction_Form *last() const { return forms.isEmpty() ? nullptr : forms.last().data(); }
        // Stores a receipt through the fixture, without a form, so view and edit have something to
        // open. The info text is what the opener test later expects to find in the form.
        qint64 stored(const QString &net)
        {
            MovementInput in = f.input(f.receipt, net);
            in.info = QStringLiteral("μετρητά");
            const MovementOutcome out = f.store(in);
            return out.id;
        }
    };

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }
    // Qt calls this before each test function and also before each data row.
    void init() { g_boxes.clear(); }

    // The state column picks the opener; the others hold what the form must then show. Menu rows
    // start with no party, kind or number. In the party row number 1 is the proposal for a first
    // movement, while in view and edit it is the number the movement was stored with. Captions are
    // compared exactly, including the leading space.
    void openersLeaveTheFormInTheirState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("stores");
        QTest::newRow("new customer movement from the menu") << "menu1" << " Νέα Κίνηση Πελάτη" << "" << "" << "" << true;
        QTest::newRow("new supplier movement from the menu") << "menu2" << " Νεα Κίνηση Προμηθευτή" << "" << "" << "" << true;
        QTest::newRow("new for a party, kind first") << "party" << " Δημιουργία Κίνησης Πελάτη" << "Λ0001" << "ΑΠΟ" << "1" << true;
        QTest::newRow("view") << "view" << " Προβολή Κίνησης Πελάτη" << "Λ0001" << "ΑΠΟ" << "1" << false;
        QTest::newRow("edit") << "edit" << " Επεξεργασία Κίνησης Πελάτη" << "Λ0001" << "ΑΠΟ" << "1" << true;
    }
    void openersLeaveTheFormInTheirState()
    {
        QFETCH(QString, state);
        QFETCH(QString, caption);
        QFETCH(QString, code);
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(bool, stores);
        World w;
        w.f.session.DefaultSalesman_id = 0;
        // Set before any opener runs, because opening for a party asks for the kind first and
        // takes this answer.
        w.kindChosen = int(w.f.receipt);
        QObject sender;
        qint64 id = 0;
        if (state.startsWith(QLatin1String("menu"))) {
            QVERIFY(w.menu->click(state == QLatin1String("menu1") ? "DirectCustomerTransaction_New_btn" : "DirectSupplierTransaction_btn"));
        } else if (state == QLatin1String("party")) {
            w.openers->OpenDirectCustomerTransaction(int(w.f.customer), 1);
        } else {
            // View and edit need an existing movement. For the other states id stays 0, which the
            // checks below use to tell a new movement from a stored one.
            id = w.stored(QStringLiteral("150"));
            w.forms.clear();
            if (state == QLatin1String("view"))
                w.openers->ShowCustomerTransaction(int(id), 1, nullptr);
            else
                w.openers->EditCustomerTransaction(int(id), 1, &sender);
        }
        TDirectCustomerTransaction_Form *form = w.last();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->customerType(), state == QLatin1String("menu2") ? 2 : 1);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label37"))->text(), state == QLatin1String("menu2") ? QStringLiteral("Προμηθευτή") : QStringLiteral("Πελάτη"));
        QCOMPARE(line(form, "code_edit"), code);
        QCOMPARE(line(form, "transaction"), kind);
        QCOMPARE(line(form, "Voucher_Number"), number);
        QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("shopstorage"))->currentData().toLongLong(), w.f.co.storage1);
        QCOMPARE(form->findChild<QWidget *>(QStringLiteral("Panel2"))->isEnabled(), stores);
        // isHidden() looks at the widget's own flag. isVisible() would be false for every button
        // here, since this test never shows the main window.
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("store"))->isHidden(), !stores);
        // Linking to documents needs a stored movement, so the button is hidden on every new form.
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("Vouchers2Pay_btn"))->isHidden(), id == 0);
        QCOMPARE(form->property("Editing_CustomerTransaction").toBool(), state == QLatin1String("edit"));
        // Only the edit opener is given a sender, and the form has to hold that very object,
        // because closing an edit refreshes it.
        QCOMPARE(form->property("MySenderForm").value<QObject *>(), state == QLatin1String("edit") ? &sender : nullptr);
        if (id != 0) {
            // The text is parsed back into an amount, so the check does not depend on how the
            // field formats 150.
            QCOMPARE(DirectMovement::parseAmount(line(form, "net")), std::optional<Money>(Money(150)));
            QCOMPARE(form->partyId(), w.f.customer);
            QCOMPARE(line(form, "info"), QStringLiteral("μετρητά"));
            // The receipt of 150 is the party's only movement and a receipt lowers the balance: 0
            // - 150 = -150,00.
            QCOMPARE(line(form, "customer_balance"), QStringLiteral("-150,00"));
        }
        if (state == QLatin1String("party"))
            QCOMPARE(form->partyId(), w.f.customer);
        QCOMPARE(w.told, QStringList());
        form->close();
    }

    // From the menu to the ledger: party and kind looked up, the amounts typed, stored; the
    // print comes before the link dialog, then the form closes.
    void storeFromTheMenuPrintsThenLinksThenCloses()
    {
        World w;
        QVERIFY(w.menu->click("DirectCustomerTransaction_New_btn"));
        TDirectCustomerTransaction_Form *form = w.last();
        // Set after the form is open: a menu form starts empty, and the lookups first run at the
        // key press and the TransactionLookup call below.
        w.partyChosen = int(w.f.customer);
        w.kindChosen = int(w.f.receipt);
        auto *code = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        code->setText(QStringLiteral("Λ0001"));
        // Return in the code field runs the party lookup, which fills the name; the expected name
        // ends in a space.
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(line(form, "name_edit"), QStringLiteral("Παπαδόπουλος "));
        QVERIFY(form->TransactionLookup(QStringLiteral("*")));
        QCOMPARE(line(form, "Voucher_Number"), QStringLiteral("1"));
        // 80,50 net and 19,32 VAT give 99,82. The balance after the store must move by the full
        // sum, not by the net alone.
        form->findChild<QLineEdit *>(QStringLiteral("net"))->setText(QStringLiteral("80,50"));
        form->findChild<QLineEdit *>(QStringLiteral("vat"))->setText(QStringLiteral("19,32"));
        QCOMPARE(line(form, "sum"), QStringLiteral("99,82"));
        QPointer<QWidget> alive = form;
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        // Checked first, so that a refused store fails with the form's own message instead of a
        // missing row further down.
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join(u'|')));
        const qint64 id = w.f.count(QStringLiteral("SELECT MAX(CustomerTransaction_id) FROM CustomersTransactions"));
        // One id in each list shows that printing and linking each ran once, and for the row just
        // stored.
        QCOMPARE(w.printed, QList<int>{int(id)});
        QCOMPARE(w.linked, QList<int>{int(id)});
        QCOMPARE(w.f.balance(w.f.customer), -Money::fromString(u"99.82"));
        QCOMPARE(w.f.count(QStringLiteral("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions")), 1);
        // The form is deleted from the event loop after closing, so the check keeps processing
        // events until the guarded pointer turns null.
        QTRY_VERIFY(alive.isNull());
    }

    // A refusal keeps the form open with the input in place and the store button usable.
    void refusedStoreKeepsTheForm()
    {
        World w;
        w.openers->OpenDirectCustomerTransaction(int(w.f.customer), 1);
        TDirectCustomerTransaction_Form *form = w.last();
        QPointer<QWidget> alive = form;
        // No amount was typed, and that is what the store refuses.
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QCOMPARE(w.told, QStringList{DirectMovement::noAmountMessage()});
        // Carries out any deletion already scheduled, so a pointer that is still valid proves the
        // refusal did not close the form for later deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive.isNull());
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("store"))->isEnabled());
        form->close();
    }

    // A kind that writes no ledger row: stored, the form says so, nothing printed or linked.
    void kindWithoutLedgerRowSaysSo()
    {
        World w;
        w.kindChosen = int(w.f.kind(1, QStringLiteral("ΣΤΑ"), {{2, u'+'}, {8, u'+'}}));
        // The kind is made printable, so the empty print list below can only come from the missing
        // ledger row and not from the kind's own setting.
        w.f.db().exec(QStringLiteral("UPDATE Transactions SET transaction_CanPrint = 1 WHERE transaction_id = :k"), {{QStringLiteral("k"), w.kindChosen}});
        w.openers->OpenDirectCustomerTransaction(int(w.f.customer), 1);
        TDirectCustomerTransaction_Form *form = w.last();
        form->findChild<QLineEdit *>(QStringLiteral("net"))->setText(QStringLiteral("10"));
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QCOMPARE(w.told.size(), 1);
        QVERIFY(w.told.first().contains(QStringLiteral("δεν εκτυπώνεται και δεν συνδέεται")));
        QVERIFY(w.printed.isEmpty());
        QVERIFY(w.linked.isEmpty());
        // The store itself did happen: the party's balance moved by 10 although there is no ledger
        // row to print or link.
        QCOMPARE(w.f.balance(w.f.customer), Money(-10));
    }

    // The storage of a new movement proposes the number again; an edit keeps its own.
    void storageChangeProposesAgainOnlyForANewMovement_data()
    {
        // The second shop's counter is set to 5, so a new movement moved there proposes 5 + 1 = 6.
        // The edit keeps 1, the number its movement drew when it was stored.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new movement") << false << "6";
        QTest::newRow("edit") << true << "1";
    }
    void storageChangeProposesAgainOnlyForANewMovement()
    {
        QFETCH(bool, edit);
        QFETCH(QString, expected);
        World w;
        w.kindChosen = int(w.f.receipt);
        const qint64 id = w.stored(QStringLiteral("5"));
        // Has to run before the form opens and the storage changes, because the proposal is worked
        // out from this counter.
        w.f.db().exec(QStringLiteral("UPDATE TransactionsShops SET TransactionShop_number = 5 WHERE TransactionShop_Shop_id = :s"), {{QStringLiteral("s"), w.f.co.shop2}});
        if (edit)
            w.openers->EditCustomerTransaction(int(id), 1, nullptr);
        else
            w.openers->OpenDirectCustomerTransaction(int(w.f.customer), 1);
        TDirectCustomerTransaction_Form *form = w.last();
        auto *storage = form->findChild<QComboBox *>(QStringLiteral("shopstorage"));
        // Picks the entry by storage id rather than by position; the change of index is what makes
        // the form propose again.
        storage->setCurrentIndex(storage->findData(w.f.co.storage2));
        QCOMPARE(line(form, "Voucher_Number"), expected);
        form->close();
    }

    // Closing an edit refreshes the window that opened it.
    void closingAnEditRefreshesItsSender()
    {
        World w;
        const qint64 id = w.stored(QStringLiteral("5"));
        QWidget list;
        auto *refresh = new QPushButton(&list);
        // The form gets to the opening window only through this object name: the list has no other
        // link to it, so renaming the button on either side stops the refresh.
        refresh->setObjectName(QStringLiteral("Hidden_Refresh_btn"));
        int refreshed = 0;
        connect(refresh, &QPushButton::clicked, &list, [&refreshed] { ++refreshed; });
        w.openers->EditCustomerTransaction(int(id), 1, &list);
        w.last()->close();
        // Exactly once: a second click would mean the close was handled twice.
        QCOMPARE(refreshed, 1);
    }

    // The per-user parameter leaves a fresh form of the same side after a store.
    void stayOpenLeavesAFreshForm()
    {
        World w;
        // Set before the form is opened and stored, so it is in place whenever the form reads it.
        w.f.parameter(QStringLiteral("CustomerTransactionStayOpen"), QStringLiteral("1"));
        w.kindChosen = int(w.f.charge);
        w.openers->OpenDirectCustomerTransaction(int(w.f.customer), 1);
        TDirectCustomerTransaction_Form *first = w.last();
        first->findChild<QLineEdit *>(QStringLiteral("net"))->setText(QStringLiteral("10"));
        QPointer<QWidget> alive = first;
        first->findChild<QPushButton *>(QStringLiteral("store"))->click();
        // The first form must be gone before the search below, otherwise findChildren could return
        // it in place of the fresh one.
        QTRY_VERIFY(alive.isNull());
        TDirectCustomerTransaction_Form *fresh = nullptr;
        for (QWidget *wdg : w.mdi->findChildren<TDirectCustomerTransaction_Form *>())
            fresh = static_cast<TDirectCustomerTransaction_Form *>(wdg);
        QVERIFY(fresh);
        QCOMPARE(fresh->windowTitle(), QStringLiteral(" Δημιουργία Κίνησης Πελάτη"));
        // The fresh form keeps the customer side but not the party: the code is empty, and the
        // link button is hidden as for any new movement.
        QCOMPARE(line(fresh, "code_edit"), QString());
        QVERIFY(fresh->findChild<QPushButton *>(QStringLiteral("Vouchers2Pay_btn"))->isHidden());
        fresh->close();
    }

    // The link dialog: read-only shows the links and neither F8 nor Ins acts; in edit use a
    // link added and the dialog closed with Esc writes nothing.
    void linkDialogUses()
    {
        World w;
        // The invoice is larger than the movement (40 against 25), so the proposed link is limited
        // by the movement: the smaller of the two, 25.
        const qint64 inv = w.f.invoice(QStringLiteral("40"));
        const qint64 id = w.stored(QStringLiteral("25"));
        {
            TVoucher2Pay_form dialog(w.f.db(), w.f.session);
            dialog.Set_Customer_id(int(w.f.customer));
            dialog.Set_CustomerType(1);
            dialog.Set_CustomerTransaction_id(int(id));
            // Takes the place of the document picker and always returns the same invoice, so a
            // second add hits the duplicate check.
            dialog.unpaidDocument = [inv](int, int) { return int(inv); };
            dialog.show();
            QCOMPARE(dialog.windowTitle(), QStringLiteral(" Συνδεόμενα Παραστατικά"));
            QTest::keyClick(&dialog, Qt::Key_Insert);
            QCOMPARE(dialog.links().grid()->rowCount(), 1);
            QCOMPARE(Money::fromVariant(dialog.links().grid()->value(0, PaymentLinks::Value2Pay)), Money(25));
            // The same invoice again is refused with one message, and the grid is not given a
            // second link to it.
            dialog.add_newClick();
            QCOMPARE(g_boxes, QStringList{PaymentLinks::duplicateMessage()});
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
        // Esc dropped the link: no row was written and the invoice still counts nothing as paid.
        QCOMPARE(w.f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions_Vouchers2Pay")), 0);
        QCOMPARE(w.f.paid(inv), Money());
        {
            TVoucher2Pay_form dialog(w.f.db(), w.f.session);
            dialog.Set_Customer_id(int(w.f.customer));
            dialog.Set_CustomerTransaction_id(int(id));
            dialog.unpaidDocument = [inv](int, int) { return int(inv); };
            dialog.show();
            dialog.add_newClick();
            // Empties what the first dialog left, the duplicate message, so the list after F8
            // holds only the success message.
            g_boxes.clear();
            QTest::keyClick(&dialog, Qt::Key_F8);
            QCOMPARE(g_boxes, QStringList{QStringLiteral("Η Διαδικασία ολοκληρώθηκε με επιτυχία.")});
        }
        QCOMPARE(w.f.paid(inv), Money(25));
        TVoucher2Pay_form readOnly(w.f.db(), w.f.session);
        readOnly.Set_Customer_id(int(w.f.customer));
        readOnly.Set_CustomerTransaction_id(int(id));
        // Being read-only is a matter of these two widgets: with the button panel hidden and the
        // grid disabled before the dialog is shown, the keys must do nothing.
        readOnly.findChild<QWidget *>(QStringLiteral("ButtonsPanel"))->hide();
        readOnly.findChild<QWidget *>(QStringLiteral("Vouchers2Pay_Grid"))->setEnabled(false);
        readOnly.unpaidDocument = [](int, int) { return -1; };
        readOnly.show();
        QCOMPARE(readOnly.links().grid()->rowCount(), 1);
        QCOMPARE(readOnly.findChild<QLabel *>(QStringLiteral("TotalValue_lbl"))->text(), QStringLiteral("25,00"));
        // Changes the amount behind the disabled grid, so that an F8 that did act would be
        // noticed: the paid amount would no longer be 25.
        readOnly.links().grid()->setValue(0, PaymentLinks::Value2Pay, QVariant::fromValue(Money(1)));
        QTest::keyClick(&readOnly, Qt::Key_F8);
        QTest::keyClick(&readOnly, Qt::Key_Insert);
        QCOMPARE(w.f.paid(inv), Money(25));
    }

    // The form as a user sees it, saved as a picture (KOVIRA_SHOTS, else the temp folder).
    void screenshotOfTheFilledForm()
    {
        World w;
        w.kindChosen = int(w.f.receipt);
        w.window.resize(1000, 720);
        // The window is really shown here, so the form is laid out and painted at its real size
        // before it is grabbed.
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.openers->OpenDirectCustomerTransaction(int(w.f.customer), 1);
        TDirectCustomerTransaction_Form *form = w.last();
        form->findChild<QLineEdit *>(QStringLiteral("net"))->setText(QStringLiteral("120,00"));
        form->findChild<QLineEdit *>(QStringLiteral("info"))->setText(QStringLiteral("Είσπραξη τιμολογίων Μαρτίου"));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QImage shot = form->grab().toImage();
        // Rejects a collapsed or empty picture, which would otherwise be saved without complaint.
        QVERIFY(shot.width() > 300 && shot.height() > 200);
        // The folder must already exist, since save() does not create it and the check would fail.
        // The engine's name goes into the file name, so runs on different engines do not overwrite
        // each other's picture.
        const QString folder = qEnvironmentVariableIsSet("KOVIRA_SHOTS") ? qEnvironmentVariable("KOVIRA_SHOTS") : QDir::tempPath();
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("direct-movement-%1.png").arg(engineName()))));
        form->close();
    }
};

KOVIRA_DB_TEST_MAIN(MovementFormTest)

#include "tdb_movement_form.moc"
