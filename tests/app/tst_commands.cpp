// What each menu command opens, with which presets, and when it is refused or disabled.
#include "app/model/commands/CommandTable.h"
#include "core/model/commands/FormPresets.h"
#include "app/model/commands/MenuTable.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace kovira;
using namespace kovira::menu;

namespace {

// A form with the parts the commands set; it records what its set method and its
// preparation saw.
class PartsForm : public QWidget {
    Q_OBJECT
public:
    // Presets find their targets by object name, so these names are the contract with the command
    // table: a renamed part would no longer be found and its test would fail.
    explicit PartsForm(QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        for (const char *name : {"Label37", "Label16", "Label13", "Label1"}) {
            auto *l = new QLabel(this);
            l->setObjectName(QLatin1String(name));
            layout->addWidget(l);
        }
        for (const char *name : {"RzGroupBox1", "RzGroupBox4", "VoucherPanel"}) {
            auto *g = new QGroupBox(this);
            g->setObjectName(QLatin1String(name));
            layout->addWidget(g);
        }
        for (const char *name : {"GetSuppliersFromVouchers_btn", "Vouchers2Pay_btn", "delete_"}) {
            auto *b = new QPushButton(this);
            b->setObjectName(QLatin1String(name));
            layout->addWidget(b);
        }
        // The hidden button acts as the form's initialisation hook. Opening a new document clicks
        // it, and the handler notes what the form looked like at that moment.
        auto *init = new QPushButton(this);
        init->setObjectName(QStringLiteral("FormInit"));
        init->hide();
        connect(init, &QPushButton::clicked, this, [this] {
            // The values are copied during the click, because by the time the test looks the panel
            // is enabled again and the order could no longer be proved.
            initSawState = property("VoucherFormState").toInt();
            initSawPanelEnabled = findChild<QWidget *>("VoucherPanel")->isEnabled();
        });
        auto *list = new QListWidget(this);
        list->setObjectName(QStringLiteral("VoucherCodes_list"));
        // An entry from design time. The document list test compares the whole list, so it fails
        // if the codes are appended to this one instead of replacing it.
        list->addItem(QStringLiteral("designed"));
        layout->addWidget(list);
        auto *date = new QDateEdit(this);
        date->setObjectName(QStringLiteral("date_edit"));
        layout->addWidget(date);
        auto *storage = new QComboBox(this);
        storage->setObjectName(QStringLiteral("shopstorage"));
        storage->addItem(QStringLiteral("Κεντρική"), 1);
        // The item data, 7, differs from the index, 1, so a test can tell a choice by storage
        // number from a choice by position.
        storage->addItem(QStringLiteral("Υποκατάστημα"), 7);
        layout->addWidget(storage);
        auto *offline = new QCheckBox(this);
        offline->setObjectName(QStringLiteral("Offline_chkbox"));
        layout->addWidget(offline);
        auto *tabs = new QTabWidget(this);
        for (const char *name : {"customers_tab", "Suppliers_tab", "Storage_tab", "Logariasmoi_tab"}) {
            // The page has no parent at first; addTab() hands it to the tab widget.
            auto *page = new QWidget;
            page->setObjectName(QLatin1String(name));
            tabs->addTab(page, QLatin1String(name));
        }
        layout->addWidget(tabs);
    }
    // Q_INVOKABLE lets the command call this by its name, without knowing the class.
    Q_INVOKABLE void Set_SP(int n) { sp = n; }
    // Copies the property at the time of the call. If it ran before the presets were set, it would
    // store 0 and not the expected type.
    Q_INVOKABLE void applyPresets() { preparedWithType = property("CustomerType").toInt(); }

    // The -1 values mean "not called", which a type or format of 0 could not express.
    int sp = -1;
    int preparedWithType = -1;
    int initSawState = -1;
    // Starts as true so that a test expecting a locked panel also fails when the initialisation
    // never ran.
    bool initSawPanelEnabled = true;
};

// The factory in the shape the registry takes. It sets no object name, so a name found on an
// opened form was given during opening.
PartsForm *partsForm(QWidget *parent) { return new PartsForm(parent); }

// A complete main window for one test. The order of the members matters: the menu takes pointers
// to the window, the MDI area and the session, so it is built after them and destroyed before
// them.
struct Window {
    QMainWindow window;
    QMdiArea *mdi = new QMdiArea(&window);
    Session session;
    MainMenu menu{&window, mdi, &session};
    QStringList messages;
    QList<QWidget *> opened;
    explicit Window(int programId = 1)
    {
        window.setCentralWidget(mdi);
        session.Program_ID = programId;
        // Messages go into a list, so a test can compare exactly what the user would have been
        // told.
        menu.setMessageSink([this](const QString &text, bool) { messages << text; });
        // Each formOpened signal adds an entry, including a repeated one for the same form; the
        // barcode test counts on that.
        QObject::connect(&menu, &MainMenu::formOpened, &window, [this](const QString &, QWidget *f) { opened << f; });
        // Building comes last, when the session holds the edition and both recorders are
        // connected.
        menu.build(programId);
    }
    // Gives null when nothing was opened or the form is of another class. text() dereferences the
    // result unchecked, so call it only after a successful click.
    PartsForm *last() const { return opened.isEmpty() ? nullptr : qobject_cast<PartsForm *>(opened.last()); }
    QString text(const char *part) const { return last()->findChild<QLabel *>(QLatin1String(part))->text(); }
};

// Stand-ins for forms the test opens: replaced on purpose, real or not.
void registerParts(const char *cls) { FormRegistry::global().replace(QLatin1String(cls), partsForm); }

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests. The registry is global, so these replacements hold for the
    // whole run of the program.
    void initTestCase()
    {
        for (const char *cls :
             {"TVouchers_View_Form", "TReport_Customers_analytiko_form", "TReport_Customer_Balance_form",
              "Tcustomers_edit_form", "TVouchers_Create_form", "TDirectCustomerTransaction_Form",
              "TOfflineOnlineSync_form", "TBarcodeSearch_Form", "TDrasmereProductsXLS_form", "TUlvarProductsXLS_form",
              "TUlvarSkeletoiImportFromFile_Form", "Ttransactions_edit_form", "TSchedule_form"})
            registerParts(cls);
    }

    // Checks both directions: a binding must name an existing item of a clickable kind and appear
    // once, and each clickable item must have a binding.
    void everyCommandItemHasOneBinding()
    {
        QSet<QString> bound;
        for (const CommandBinding &b : commandTable()) {
            QVERIFY2(!bound.contains(b.item), qPrintable(b.item));
            bound.insert(b.item);
            const MenuItem *item = findItem(b.item);
            QVERIFY2(item, qPrintable(b.item));
            QVERIFY2(item->kind == ItemKind::Command || item->kind == ItemKind::NavItem, qPrintable(b.item));
        }
        // The way back: without it, a new menu item with no binding would go unnoticed.
        for (const MenuItem &item : menuItems())
            if (item.kind == ItemKind::Command || item.kind == ItemKind::NavItem)
                QVERIFY2(bound.contains(item.name), qPrintable(item.name));
    }

    void bindingsNameTheirTarget_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << "Products_Edit_btn" << int(Opening::Form) << "Tproducts_edit_form";
        QTest::newRow("rights catalogue") << "dxBarButton61" << int(Opening::Form) << "TSecurity_Rights_form";
        QTest::newRow("same window twice") << "mage_helper_btn" << int(Opening::Form) << "TMageTables_form";
        QTest::newRow("kept modal") << "BarcodeSearch" << int(Opening::KeptForm) << "TBarcodeSearch_Form";
        QTest::newRow("new sales document") << "Sales_Vouchers_create_btn" << int(Opening::NewDocument)
                                            << "TVouchers_Create_form";
        QTest::newRow("retail through its launcher") << "SalesRetail_Vouchers_create_btn" << int(Opening::Launcher)
                                                     << "SalesRetail";
        QTest::newRow("shared opener") << "CustomersTransactions_edit_btn" << int(Opening::Launcher)
                                       << "OpenCustomerTransactions";
        QTest::newRow("statement opener") << "Report_SupplierVouchers_btn" << int(Opening::Launcher)
                                          << "OpenSupplierVoucherCard";
        QTest::newRow("navigation runs the menu item") << "Scheduler" << int(Opening::ClickIfShown) << "Schedule_btn";
        QTest::newRow("online only") << "OfflineOnlineSyncTransactions_btn" << int(Opening::OnlineOnly)
                                     << "TOfflineOnlineSyncVouchers_form";
        QTest::newRow("exit") << "Exit_btn" << int(Opening::CloseWindow) << "";
    }
    void bindingsNameTheirTarget()
    {
        QFETCH(QString, item);
        QFETCH(int, opening);
        QFETCH(QString, target);
        const CommandBinding *b = findCommand(item);
        QVERIFY(b);
        QCOMPARE(int(b->opening), opening);
        // Launcher and ClickIfShown bindings keep their name in target, the others in form, so the
        // field to compare depends on the opening.
        QCOMPARE(b->opening == Opening::Launcher || b->opening == Opening::ClickIfShown ? b->target : b->form, target);
    }

    // An empty caption means that the window title is not compared; the two label columns are
    // compared in each row.
    void registeredFormOpensInTheMdiAreaWithItsPresets_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("customerType");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label37");
        QTest::addColumn<QString>("label13");
        QTest::addColumn<bool>("suppliersButton");
        QTest::newRow("sales documents") << "Sales_Vouchers_View_btn" << 1 << "" << "Παραστατικά Πελατών" << "" << true;
        QTest::newRow("purchase documents") << "Buys_Vouchers_View_btn" << 2 << "" << "Παραστατικά Προμηθευτών" << ""
                                            << false;
        QTest::newRow("supplier ledger") << "Report_Suppliers_Analytiko_btn" << 2 << " Αναλυτικό Καθολικό" << ""
                                         << "Εκτυπώσεις Προμηθευτών" << true;
        QTest::newRow("customer balances") << "Report_Customer_Balance_btn" << 1 << " Υπόλοιπα Πελατών" << ""
                                           << "Εκτυπώσεις Πελατών" << true;
    }
    void registeredFormOpensInTheMdiAreaWithItsPresets()
    {
        QFETCH(QString, item);
        QFETCH(int, customerType);
        QFETCH(QString, caption);
        QFETCH(QString, label37);
        QFETCH(QString, label13);
        QFETCH(bool, suppliersButton);
        Window w;
        // isVisible() is true only when all ancestors are shown, so without this line the button
        // check below would read false in each row.
        w.window.show();
        QVERIFY(w.menu.isEnabled(item));
        QVERIFY(w.menu.click(item));
        QCOMPARE(w.mdi->subWindowList().size(), 1);
        PartsForm *form = w.last();
        QVERIFY(form);
        // The subwindow must hold the very form that was announced by the signal, not a second
        // instance.
        QCOMPARE(w.mdi->subWindowList().first()->widget(), form);
        QCOMPARE(form->property("CustomerType").toInt(), customerType);
        QCOMPARE(form->preparedWithType, customerType); // the form's preparation ran after the presets
        if (!caption.isEmpty())
            QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(w.text("Label37"), label37);
        QCOMPARE(w.text("Label13"), label13);
        QCOMPARE(form->findChild<QWidget *>("GetSuppliersFromVouchers_btn")->isVisible(), suppliersButton);
        // The form carries its resolved presets with it, including the item that opened it.
        QCOMPARE(FormPresets::of(form).item, item);
    }

    void documentListGetsTheAllowedCodesOfItsType_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("sales") << "Sales_Vouchers_View_btn" << QStringList{"Τιμολόγιο 1", "Απόδειξη 1"};
        QTest::newRow("purchases") << "Buys_Vouchers_View_btn" << QStringList{"Τιμολόγιο 2"};
    }
    void documentListGetsTheAllowedCodesOfItsType()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, codes);
        Window w;
        PresetSources sources;
        // Stands in for the database: type 1 gives two codes and any other type gives one, so a
        // wrong type shows up as a wrong list.
        sources.voucherCodes = [](int type) {
            return type == 1 ? QStringList{"Τιμολόγιο 1", "Απόδειξη 1"} : QStringList{"Τιμολόγιο 2"};
        };
        // The sources must be in place before the click, since opening the form fills the list.
        w.menu.setPresetSources(sources);
        QVERIFY(w.menu.click(item));
        auto *list = w.last()->findChild<QListWidget *>("VoucherCodes_list");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        }
        // Comparing the whole list covers the order, the count and the removal of the design-time
        // entry together.
        QCOMPARE(shown, codes);
    }

    void unregisteredFormIsDisabledUntilRegistered()
    {
        // Other areas register their forms as they are built: take one that is not there yet.
        const CommandBinding *binding = nullptr;
        // The candidate must open a plain form, belong to all editions so that it is shown here,
        // and have no registered form yet.
        for (const CommandBinding &b : commandTable())
            if (b.opening == Opening::Form && findItem(b.item)->editions == Editions::All
                && !FormRegistry::global().has(b.form)) {
                binding = &b;
                break;
            }
        // The test depends on at least one such command; once all those forms are registered in
        // this program, it fails here.
        QVERIFY(binding);
        const QString item = binding->item;
        Window w;
        QVERIFY(w.menu.isShown(item));
        QVERIFY(!w.menu.action(item)->isEnabled());
        QVERIFY(!w.menu.click(item));
        QCOMPARE(w.mdi->subWindowList().size(), 0);
        // This registration is global and is not undone, so tests that run later see the form as
        // present.
        FormRegistry::global().add(binding->form, partsForm, QStringLiteral(__FILE__));
        QVERIFY(!w.menu.action(item)->isEnabled()); // until asked
        // The enabled state of the action is stored, not computed on demand: registering a form
        // changes nothing until the menu is refreshed.
        w.menu.refreshEnabled();
        QVERIFY(w.menu.action(item)->isEnabled());
        QVERIFY(w.menu.click(item));
        QCOMPARE(w.mdi->subWindowList().size(), 1);
    }

    void eachClickOpensAnotherWindow()
    {
        Window w;
        // A plain form gets a new window per click, unlike the kept form in
        // barcodeSearchKeepsOneInstance().
        QVERIFY(w.menu.click("customers_edit_btn"));
        QVERIFY(w.menu.click("customers_edit_btn"));
        QCOMPARE(w.mdi->subWindowList().size(), 2);
    }

    void closingTheFormClosesItsSubwindow()
    {
        Window w;
        w.window.show();
        QVERIFY(w.menu.click("customers_edit_btn"));
        // QPointer becomes null when the subwindow is deleted, which makes the deletion observable
        // without touching freed memory.
        QPointer<QMdiSubWindow> sub = w.mdi->subWindowList().first();
        sub->close();
        // The deletion may come through the event loop, so the check keeps processing events until
        // it happens or the time runs out.
        QTRY_VERIFY(sub.isNull());
    }

    void newDocumentCommandsSwitchAsAGroup()
    {
        Window w;
        // The retail command opens through a launcher, and such an item stays disabled until one
        // is set. An empty function is enough, as nothing is clicked here.
        w.menu.setLauncher("SalesRetail", [] {});
        w.menu.refreshEnabled();
        for (const QString &name : newDocumentItems())
            QVERIFY2(w.menu.action(name)->isEnabled(), qPrintable(name));
        w.menu.setNewDocumentCommandsEnabled(false);
        for (const QString &name : newDocumentItems())
            QVERIFY2(!w.menu.action(name)->isEnabled(), qPrintable(name));
        w.menu.refreshEnabled(); // a refresh keeps the lock
        QVERIFY(!w.menu.action("Buys_Vouchers_create_btn")->isEnabled());
        // The lock covers the creation commands; viewing documents stays possible.
        QVERIFY(w.menu.action("Sales_Vouchers_View_btn")->isEnabled());
        w.menu.setNewDocumentCommandsEnabled(true);
        for (const QString &name : newDocumentItems())
            QVERIFY2(w.menu.action(name)->isEnabled(), qPrintable(name));
    }

    void lockedNewDocumentIsRefusedWithItsMessage()
    {
        Window w;
        w.menu.setNewDocumentCommandsEnabled(false);
        // click() refuses by itself and reports why, so a caller that does not look at the
        // action's state is stopped too.
        QVERIFY(!w.menu.click("Buys_Vouchers_create_btn"));
        QCOMPARE(w.messages, QStringList{Messages::activeDocumentForm()});
        QCOMPARE(w.mdi->subWindowList().size(), 0);
    }

    void newDocumentIsPreparedInTheNewState_data()
    {
        QTest::addColumn<QString>("item");
        // One number serves twice: it is expected both as the customer type and as the code type,
        // 1 for sales and 2 for purchases.
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("partyBox");
        QTest::newRow("sales") << "Sales_Vouchers_create_btn" << 1 << " Δημιουργία Παραστατικού Πωλήσεων"
                               << "Στοιχεία Πελάτη";
        QTest::newRow("purchases") << "Buys_Vouchers_create_btn" << 2 << " Δημιουργία Παραστατικού Αγορών"
                                   << "Στοιχεία Προμηθευτή";
    }
    void newDocumentIsPreparedInTheNewState()
    {
        QFETCH(QString, item);
        QFETCH(int, side);
        QFETCH(QString, caption);
        QFETCH(QString, partyBox);
        Window w;
        w.window.show();
        QVERIFY(w.menu.click(item));
        PartsForm *form = w.last();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->property("VoucherFormState").toInt(), 1);
        QCOMPARE(form->property("VoucherCustomer_Type").toInt(), side);
        QCOMPARE(form->property("VoucherCode_Type").toInt(), side);
        // The form receives the main window as its sender, held as a QObject pointer in a dynamic
        // property.
        QCOMPARE(form->property("Vouchers_Create_SenderForm").value<QObject *>(), &w.window);
        QCOMPARE(form->findChild<QGroupBox *>("RzGroupBox1")->title(), partyBox);
        // isHidden() asks whether the button itself was hidden, so the result does not depend on
        // the windows around it.
        QVERIFY(form->findChild<QWidget *>("delete_")->isHidden());
        QCOMPARE(form->initSawState, 1);        // the initialisation sees the state
        QVERIFY(!form->initSawPanelEnabled);    // and runs while the panel is locked
        // Last step of the sequence: the panel is locked, the state set, the initialisation run,
        // and then the panel is opened again for input.
        QVERIFY(form->findChild<QWidget *>("VoucherPanel")->isEnabled());
    }

    // The lock comes as the stored text "0" or "1"; switchIsOn() turns it into the session's flag.
    void partyTransactionTakesSessionDefaults_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("lockDate");
        QTest::newRow("online, free date") << false << "0";
        QTest::newRow("offline, locked date") << true << "1";
    }
    void partyTransactionTakesSessionDefaults()
    {
        QFETCH(bool, offline);
        QFETCH(QString, lockDate);
        Window w;
        w.session.Offline = offline;
        w.session.TransactionLockDate = switchIsOn(lockDate);
        // Matches the item data of the second storage entry, so a form that keeps its first entry,
        // number 1, fails the check below.
        w.session.ShopStorageForVouchers = 7;
        PresetSources sources;
        // A fixed day keeps the expected date independent of the machine's clock.
        sources.today = QDate(2024, 3, 15);
        w.menu.setPresetSources(sources);
        QVERIFY(w.menu.click("DirectSupplierTransaction_btn"));
        PartsForm *form = w.last();
        QCOMPARE(form->windowTitle(), QStringLiteral(" Νεα Κίνηση Προμηθευτή"));
        QCOMPARE(form->property("CustomerType").toInt(), 2);
        QCOMPARE(w.text("Label37"), QStringLiteral("Προμηθευτή"));
        auto *date = form->findChild<QDateEdit *>("date_edit");
        QCOMPARE(date->date(), QDate(2024, 3, 15));
        // The date is filled in either way; the lock only decides whether the user can change it.
        QCOMPARE(date->isReadOnly(), lockDate == QLatin1String("1"));
        QCOMPARE(form->findChild<QComboBox *>("shopstorage")->currentData().toInt(), 7);
        QCOMPARE(form->findChild<QCheckBox *>("Offline_chkbox")->isChecked(), offline);
        QVERIFY(form->findChild<QWidget *>("Vouchers2Pay_btn")->isHidden());
    }

    void synchronisationIsRefusedOffline_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("windows");
        QTest::newRow("online") << false << 1;
        QTest::newRow("offline") << true << 0;
    }
    void synchronisationIsRefusedOffline()
    {
        QFETCH(bool, offline);
        QFETCH(int, windows);
        Window w;
        w.session.Offline = offline;
        // The click succeeds in both rows: offline the item stays usable, and the refusal comes as
        // a message instead of a window.
        QVERIFY(w.menu.click("OfflineOnlineSync_btn"));
        QCOMPARE(w.mdi->subWindowList().size(), windows);
        // The whole list is compared, so online must be silent and offline must give exactly one
        // message.
        QCOMPARE(w.messages, offline ? QStringList{Messages::syncNeedsOnline()} : QStringList{});
    }

    void barcodeSearchKeepsOneInstance()
    {
        Window w;
        QVERIFY(w.menu.click("BarcodeSearch"));
        QVERIFY(w.menu.click("BarcodeSearch"));
        // The signal comes with each click, while the pointers are the same: the second click
        // shows the first form again.
        QCOMPARE(w.opened.size(), 2);
        QCOMPARE(w.opened[0], w.opened[1]);
        // The kept form is a window of its own and application modal, so it does not enter the MDI
        // area.
        QCOMPARE(w.mdi->subWindowList().size(), 0);
        QCOMPARE(w.opened[0]->windowModality(), Qt::ApplicationModal);
        w.opened[0]->close();
        // This works only if closing hides the form without deleting it; otherwise the pointer
        // compared next would dangle.
        QVERIFY(w.menu.click("BarcodeSearch")); // closing keeps it
        QCOMPARE(w.opened[2], w.opened[0]);
        w.opened[0]->close();
    }

    void stockUpdateOpensTheEditionsForm_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("form");
        QTest::newRow("general") << 1 << "TDrasmereProductsXLS_form";
        QTest::newRow("optical") << 2 << "TUlvarProductsXLS_form";
        QTest::newRow("resales: none") << 3 << "";
    }
    void stockUpdateOpensTheEditionsForm()
    {
        QFETCH(int, edition);
        QFETCH(QString, form);
        Window w(edition);
        QCOMPARE(w.menu.isEnabled("ProductsXLS_btn"), !form.isEmpty());
        // The result is left unread because the edition without a form refuses; the next line
        // checks both outcomes through what was opened.
        w.menu.click("ProductsXLS_btn");
        // The factory leaves the object name unset, so a match shows that opening names the form
        // after its class, which tells the two editions apart.
        QCOMPARE(w.opened.isEmpty() ? QString() : w.opened.first()->objectName(), form);
    }

    void catalogueImportPassesItsFormat_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("format");
        QTest::newRow("first") << "LuxotticaImportFromFile_btn" << 1;
        // The numbers belong to the items and do not follow from their position, so they are
        // compared as literals.
        QTest::newRow("out of order") << "SHOWCASEImportFromFile_btn" << 85;
        QTest::newRow("contact lenses") << "OPTIMAXImportFromFile_btn" << 87;
        QTest::newRow("general edition") << "BRIMSAR_OMIKRONImportFromFile_btn" << 102;
    }
    void catalogueImportPassesItsFormat()
    {
        QFETCH(QString, item);
        QFETCH(int, format);
        // All rows run in edition 2, including the item labelled for the general edition.
        Window w(2);
        QVERIFY(w.menu.click(item));
        // Set_SP() stores the number; a value of -1 here would mean that the call by name never
        // arrived.
        QCOMPARE(w.last()->sp, format);
    }

    void transactionDesignShowsOnlyItsTab()
    {
        Window w;
        QVERIFY(w.menu.click("Suppliers_Transactions_edit_btn"));
        auto *tabs = w.last()->findChild<QTabWidget *>();
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("Suppliers_tab"));
        // Looks at each tab: the named one must be visible and the others hidden. Checking only
        // the current page would miss tabs left open beside it.
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->isTabVisible(i), tabs->widget(i)->objectName() == QLatin1String("Suppliers_tab"));
        QVERIFY(!w.last()->findChild<QLabel *>("Label6")); // a part the form lacks: kept in its presets
        // A setting whose part is absent does not stop the opening and is not lost: the form's
        // presets still return it.
        QCOMPARE(FormPresets::of(w.last()).setting(PresetKind::Text, "Label6").value_or(QVariant()).toString(),
                 QStringLiteral("2"));
    }

    void launcherEnablesItsItem()
    {
        Window w;
        // The item has a binding but no launcher yet, so it is disabled, just as a command with an
        // unregistered form is.
        QVERIFY(!w.menu.isEnabled("KoviraWebUpdates_btn"));
        int runs = 0;
        w.menu.setLauncher("ShowUpdater", [&runs] { ++runs; });
        w.menu.refreshEnabled();
        QVERIFY(w.menu.action("KoviraWebUpdates_btn")->isEnabled());
        // The navigation item has no launcher of its own; it takes its state from the menu item it
        // clicks.
        QVERIFY(w.menu.action("Update")->isEnabled()); // the navigation item runs it
        QVERIFY(w.menu.click("Update"));
        QCOMPARE(runs, 1);
        // The set names items to withhold, not items to grant: after this call the command no
        // longer runs.
        w.menu.applyRights(QSet<QString>{"KoviraWebUpdates_btn"});
        w.menu.click("Update");
        // The count stays at 1, so the navigation item is no way around the rights of the menu
        // item behind it.
        QCOMPARE(runs, 1);
    }

    void exitClosesTheWindow()
    {
        Window w;
        // Without showing the window first, the final check would pass even if the command did
        // nothing.
        w.window.show();
        QVERIFY(w.menu.click("Exit_btn"));
        QVERIFY(!w.window.isVisible());
    }

    void userParametersFillOnlyWhatTheyHold_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("set");
        QTest::newRow("colour given") << "Sales_Order_Edit_btn" << "FontCl_Available" << "255" << true;
        // An empty parameter is treated by preset: a colour is left out so that the form keeps its
        // own, while the journal in the next row is set even when empty.
        QTest::newRow("empty colour keeps the design") << "Sales_Order_Edit_btn" << "FontCl_Available" << "" << false;
        QTest::newRow("empty journal still set") << "Sales_Report_Storage_statistika_btn" << "Calendar" << "" << true;
    }
    void userParametersFillOnlyWhatTheyHold()
    {
        QFETCH(QString, item);
        QFETCH(QString, property);
        QFETCH(QString, parameter);
        QFETCH(bool, set);
        PresetSources sources;
        // Returns the row's text whatever parameter is asked for, so the test does not depend on
        // parameter names.
        sources.userParameter = [parameter](const QString &) { return parameter; };
        Session session;
        // Resolving needs no window or form, which lets the presets be tested directly from the
        // binding.
        const FormPresets presets = resolvePresets(*findCommand(item), &session, sources);
        // isValid() separates "not set" from "set to empty text"; comparing strings alone would
        // treat both as equal.
        QCOMPARE(presets.value(property).isValid(), set);
        if (set)
            QCOMPARE(presets.value(property).toString(), parameter);
    }

    void supplierSideTextsOfTheReports_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("text");
        QTest::newRow("balance view button") << "Report_Supplier_Balance_btn" << "customer_btn" << "Προβολή Προμηθευτή";
        QTest::newRow("ageing code label") << "Report_Customers_BalanceToDate_btn" << "Label1" << "Κωδ. Πελάτη";
        QTest::newRow("ageing supplier code") << "Report_Supplier_BalanceToDate_btn" << "Label1" << "Κωδ. Προμηθευτή :";
        // The index in brackets is part of the key, so one entry of a group can be given its text
        // separately.
        QTest::newRow("turnover choice") << "Report_Supplier_TopTziros_btn" << "cxRadioGroup1[0]"
                                         << "Εμφάνιση Tζίρου ανά Προμηθευτή";
        QTest::newRow("bills surname") << "Report_Suppliers_Bills_btn" << "Label4" << "Επώνυμία";
        QTest::newRow("yearly column") << "Buys_Report_Storage_YearlyStatisticsFinancial_btn"
                                       << "results_0_gridCustomer_LastName" << "Προμηθευτής";
    }
    void supplierSideTextsOfTheReports()
    {
        QFETCH(QString, item);
        QFETCH(QString, part);
        QFETCH(QString, text);
        Session session;
        // The sources are empty: these texts come from the binding and must resolve without any
        // callback.
        const FormPresets presets = resolvePresets(*findCommand(item), &session, {});
        // A missing setting becomes an empty text through value_or(), so it fails as a readable
        // mismatch and not as access to an empty optional.
        QCOMPARE(presets.setting(PresetKind::Text, part).value_or(QVariant()).toString(), text);
    }

    // Both sides' pending windows list the company's pending codes.
    void pendingCodesForBothSides()
    {
        Session session;
        PresetSources sources;
        // Unlike voucherCodes, this source takes no type, so it has no way to tell the sides apart
        // and both must show the same list.
        sources.pendingVoucherCodes = [] { return QStringList{"Δελτίο"}; };
        const FormPresets sales =
            resolvePresets(*findCommand("Sales_Report_Vouchers_ProductsNotInVouchers_btn"), &session, sources);
        QCOMPARE(sales.setting(PresetKind::Items, "VoucherCodes_list").value_or(QVariant()).toStringList(),
                 QStringList{"Δελτίο"});
        // The same session and sources serve the purchase side, so a difference could only come
        // from its binding.
        const FormPresets buys =
            resolvePresets(*findCommand("Buys_Report_Vouchers_ProductsNotInVouchers_btn"), &session, sources);
        QCOMPARE(buys.setting(PresetKind::Items, "VoucherCodes_list").value_or(QVariant()).toStringList(),
                 QStringList{"Δελτίο"});
    }
};

// Creates a full QApplication, which the widgets in these tests require.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
