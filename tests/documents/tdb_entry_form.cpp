// The entry form under offscreen: opened as the menu opens it, lines typed into the grid,
// totals shown, refusals keeping the form open, and the end-to-end save to the stored rows.
#include "app/model/commands/CommandTable.h"
#include "core/model/commands/FormPresets.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Workstation.h"
#include "documents/model/save/AfterStore.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/print/TVoucherPrint_Form.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

// Drives the voucher entry form against a test database: forms are opened with the presets of a
// menu command, filled through their widgets, then stored, refused, closed or deleted, and the
// results are read back from the widgets and by SQL. The fixture, the session and the list of
// messages are members shared by the tests, and init rebuilds them before a test function or data
// row runs. Most store tests go through openFromMenu, then fillSale, then a click on the store
// button, so changes to the database rows a form loads come before openFromMenu. Dialogs are
// answered by callbacks set on the form, which must be in place before the click that triggers
// them. Forms are held in QPointer, so a form that closes and deletes itself shows up as null.
class TestEntryForm : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // Handed to the form's constructor and also changed by the tests, sometimes after the form is
    // open. Its ScratchKey is the key under which the unsaved lines are counted.
    Session s;

    // Created as the menu item "Sales_Vouchers_create_btn" creates it, with its presets.
    QPointer<TVouchers_Create_form> openFromMenu(int side = 1)
    {
        // The callbacks are set before the form is shown, so a question or message raised while
        // opening is answered here instead of waiting for a user. Both questions get yes; a test
        // that needs another answer replaces the callback after this call.
        auto *form = new TVouchers_Create_form(f.db(), s);
        form->askRecoverLines = [] { return true; };
        form->askDiscard = [] { return true; };
        form->tell = [this](const QString &text, bool) { told << text; };
        form->show();
        const menu::CommandBinding *b =
            menu::findCommand(side == 1 ? QStringLiteral("Sales_Vouchers_create_btn") : QStringLiteral("Buys_Vouchers_create_btn"));
        // An unknown command yields a null pointer, which callers must check before using the
        // form.
        if (!b)
            return nullptr;
        // The presets are resolved from the command's own binding and the session, then applied to
        // the form that is already shown. This is what sets the new-document state and the side
        // that menuPresetsOpenANewDocument reads back.
        menu::PresetSources sources;
        menu::FormPresets presets = menu::resolvePresets(*b, &s, sources);
        applyFormPresets(form, presets);
        return form;
    }

    static void type(QTableView *grid, int row, int column, const QString &text)
    {
        // Writes through the model with the edit role, as a cell editor's commit would, so the
        // grid needs no focus or open editor. The result of setData is not checked; a refused
        // value shows up later in the totals or line counts.
        grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
    }

    // Texts the form passed to its tell callback, in order. An empty list after a store means that
    // nothing was refused, so tests print the joined texts when that check fails.
    QStringList told;

    // Types the two-line sale that the other tests rely on: product 1002 with 3 and 10 in columns
    // 3 and 5, and product 1001 with 2 in column 3. The expected 31,04 net, 5,58 VAT and 36,62
    // total come from exactly these entries, so changing one means changing those figures too.
    void fillSale(TVouchers_Create_form *form)
    {
        // A failed QVERIFY in this helper returns from the helper only; the calling test carries
        // on with a half-filled form, though it is already marked as failed.
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        QVERIFY(code);
        const int i = code->findText(QStringLiteral("ΤΔΑ"));
        // findText gives -1 when the code is not listed, and index 0 is refused too. With the two
        // entries that the menu test expects, ΤΔΑ has to sit at index 1.
        QVERIFY(i > 0);
        code->setCurrentIndex(i);
        // QComboBox emits activated only for a choice made by the user, so setCurrentIndex alone
        // would not reach a handler of that signal. The same holds below for setText and
        // editingFinished.
        emit code->activated(i);
        auto *party = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        party->setText(QStringLiteral("Π-100"));
        emit party->editingFinished();
        auto *grid = form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"));
        // The product code goes in before the other cells of its row, as a user would type it; the
        // form fills in the description from the code.
        type(grid, 0, 0, QStringLiteral("1002"));
        type(grid, 0, 3, QStringLiteral("3"));
        type(grid, 0, 5, QStringLiteral("10"));
        type(grid, 1, 0, QStringLiteral("1001"));
        type(grid, 1, 3, QStringLiteral("2"));
    }

    // A user parameter of the company's user (a catalogue row and the user's value).
    void userParameter(const QString &code, const QString &value)
    {
        f.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code)"
                                   " SELECT :co, 'user', :c WHERE NOT EXISTS (SELECT 1 FROM Parameters p WHERE p.parameter_type = 'user'"
                                   " AND p.parameter_code = :c2 AND p.parameter_company_id = :co2)"),
                    {{QStringLiteral("co"), f.a.company}, {QStringLiteral("c"), code}, {QStringLiteral("c2"), code}, {QStringLiteral("co2"), f.a.company}});
        f.db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
                    {{QStringLiteral("u"), f.a.user}, {QStringLiteral("c"), code}});
        f.db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                   " Security_UserParameter_Value1) VALUES (:u, :c, :v)"),
                    {{QStringLiteral("u"), f.a.user}, {QStringLiteral("c"), code}, {QStringLiteral("v"), value}});
    }

    // Reads a line edit by object name. The child must exist, since the pointer is used unchecked.
    static QString text(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

    // Saves a picture of the form for a person to look at. No test compares it, and a failed save
    // goes unnoticed.
    static void shoot(QWidget *form, const QString &name)
    {
        QDir().mkpath(QStringLiteral("/tmp/kovira-shots"));
        form->grab().save(QStringLiteral("/tmp/kovira-shots/") + name);
    }

private Q_SLOTS:
    void init()
    {
        // The database comes first, because fill takes the new session's values from the fixture.
        // Assigning a fresh Session drops settings such as Salesman_enable or VoucherStayOpen that
        // an earlier test switched on.
        f.setUp();
        s = Session();
        f.fill(s);
        told.clear();
        // The launcher lock is static and outlives a form and a test. Without this reset, a test
        // that failed with its form still open would leave the launchers disabled for the next
        // one.
        EntryFormLock::setLaunchersEnabled(true);
    }

    // The form is looked up in the global registry by this string, so renaming its registration
    // fails here.
    void registeredUnderItsName() { QVERIFY(FormRegistry::global().has(QStringLiteral("TVouchers_Create_form"))); }

    void menuPresetsOpenANewDocument_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("partyBox");
        QTest::newRow("sales") << 1 << QStringLiteral("Στοιχεία Πελάτη");
        QTest::newRow("purchases") << 2 << QStringLiteral("Στοιχεία Προμηθευτή");
    }
    void menuPresetsOpenANewDocument()
    {
        QFETCH(int, side);
        QFETCH(QString, partyBox);
        QPointer<TVouchers_Create_form> form = openFromMenu(side);
        QVERIFY(form);
        // Opening the form takes the lock; the check after closing shows that it is given back.
        QVERIFY(!EntryFormLock::launchersEnabled());
        QCOMPARE(form->VoucherFormState, 1);
        QCOMPARE(form->VoucherCustomer_Type, side);
        QVERIFY(form->documentSession());
        QCOMPARE(form->findChild<QGroupBox *>(QStringLiteral("RzGroupBox1"))->title(), partyBox);
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("VoucherPanel"))->isEnabled());
        // A new document already offers rows to type into, which fillSale depends on when it
        // writes to rows 0 and 1.
        QVERIFY(form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"))->model()->rowCount() > 0);
        QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("VoucherCode"))->count(), 2);
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("delete_"))->isVisible());
        form->findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        // The click may only schedule the deletion, so the event loop has to run until the pointer
        // turns null. The lock and the scratch lines are checked after that.
        QTRY_VERIFY(!form);
        QVERIFY(EntryFormLock::launchersEnabled());
        QCOMPARE(f.allLines(s.ScratchKey), 0);
    }

    // Checks what the form shows before anything is stored. The totals must agree with each other,
    // 31,04 + 5,58 = 36,62, and they use a decimal comma while the grid's value reads 17.41 with a
    // point.
    void typedLinesShowTheirValuesAndTotals()
    {
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        auto *grid = form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Καφές 500g"));
        QCOMPARE(grid->model()->index(0, 8).data().toString(), QStringLiteral("17.41"));
        QCOMPARE(text(form, "name_edit"), QStringLiteral("Παπαδόπουλος Γεώργιος"));
        QCOMPARE(text(form, "FinalSum"), QStringLiteral("31,04"));
        QCOMPARE(text(form, "VatValue"), QStringLiteral("5,58"));
        QCOMPARE(text(form, "FinalValue"), QStringLiteral("36,62"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label12"))->text(), QStringLiteral("Τιμολόγιο - Δελτίο Αποστολής"));
        delete form.data();
    }

    void shownFormWithLinesCanBeDeletedAndFreesTheLauncher()
    {
        // The main window closing deletes its children while they are shown.
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        // Typed lines mark the form modified, so a reconnection keeps it.
        QVERIFY(form->isWindowModified());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.data()));
        QVERIFY(!EntryFormLock::launchersEnabled());
        // Deletes the form directly, without close_btn, so the lock must be released by
        // destruction itself and not only by the close path.
        delete form.data();
        QVERIFY(!form);
        QVERIFY(EntryFormLock::launchersEnabled());
    }

    void refusedSaveKeepsTheFormAndItsLines()
    {
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        // Switched on after the form is open, so the refusal appears only if the store consults
        // the live session and not a copy taken at opening.
        s.Salesman_enable = 1;
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        // The whole list is compared, so a second message would fail the test as well as a
        // different one.
        QCOMPARE(told, QStringList{QStringLiteral("Δεν έχει επιλεγεί πωλητής.")});
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("store"))->isEnabled());
        // Both typed lines must still be under the session's key while Vouchers stays empty: a
        // refusal neither consumes the lines nor leaves a half-written document.
        QCOMPARE(f.productLines(s.ScratchKey), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), 0);
        delete form.data();
    }

    // Where a salesman is required the header's salesman box lets the sale store, with the
    // salesman and the collector on the document.
    void salesmanAndCollectorChosenInTheHeaderAreStored()
    {
        // Inserts a salesman in the fixture's company and first shop and returns the new id, used
        // later to find the entry in the combo boxes. The names are Greek, hence the conversion
        // from UTF-8.
        const auto salesman = [&](const char *code, const char *name) {
            return f.db().scalar(QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name, salesman_shop_id)"
                                                " VALUES (:c, :k, :n, :s) RETURNING salesman_id"),
                                 {{QStringLiteral("c"), f.a.company}, {QStringLiteral("k"), QString::fromUtf8(code)},
                                  {QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("s"), f.a.shop1}})
                .toLongLong();
        };
        const qint64 seller = salesman("Π1", "Αλεξίου"), collector = salesman("Π2", "Βασιλείου");
        const qint64 group = f.db().scalar(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Χονδρέμποροι')"
                                                          " RETURNING CustomerGroup_id"),
                                           {{QStringLiteral("c"), f.a.company}})
                                 .toLongLong();
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_CustomerGroup_id = :g WHERE Customer_id = :c"),
                    {{QStringLiteral("g"), group}, {QStringLiteral("c"), f.customer}});
        // Set before opening here, unlike in the refusal test, because this test needs the
        // salesman box filled and usable as well as the check at store.
        s.Salesman_enable = 1;
        // The code receives into another storage: the destination is offered.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction2transfer_id = vouchercode_storageTransaction_id WHERE vouchercode_id = :c"),
                    {{QStringLiteral("c"), f.salesCode}});
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        // The storage page: the code's price level and the customer's group; the destination
        // storage is stored with the document.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("DefaultPrices_lbl"))->text(), QStringLiteral("Λιανικής"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("cstgroupid"))->text(), QStringLiteral("Χονδρέμποροι"));
        auto *transfer = form->findChild<QComboBox *>(QStringLiteral("shopstorage2Transfer_id"));
        QVERIFY(transfer->isEnabled());
        // Entries are chosen by the id in their item data. If an id were not offered, findData
        // would give -1 and clear the choice, and the comparison with the stored column would then
        // fail.
        transfer->setCurrentIndex(transfer->findData(f.a.storage1));
        auto *sellerBox = form->findChild<QComboBox *>(QStringLiteral("salesman"));
        auto *collectorBox = form->findChild<QComboBox *>(QStringLiteral("payman"));
        QVERIFY(sellerBox && collectorBox);
        sellerBox->setCurrentIndex(sellerBox->findData(seller));
        collectorBox->setCurrentIndex(collectorBox->findData(collector));
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), 1);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_salesman_id FROM Vouchers")).toLongLong(), seller);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_payman_id FROM Vouchers")).toLongLong(), collector);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_shopstorage2Transfer_id FROM Vouchers")).toLongLong(), f.a.storage1);
        // The store may already have closed the form. The QPointer is then null and deleting it
        // does nothing, so this line fits both cases.
        delete form.data();
    }

    // A code and shop that need a posting approval code: the form asks for it; a wrong or
    // used code says so and keeps the form with its lines, the right one stores.
    void approvalCodeIsAskedAndAWrongOneKeepsTheForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stored");
        QTest::newRow("wrong code") << QStringLiteral("K-9") << QStringList{QStringLiteral("Λάθος κωδικός καταχώρησης.")} << false;
        QTest::newRow("used code") << QStringLiteral("K-2") << QStringList{QStringLiteral("Χρησιμοποιημένος κωδικός.")} << false;
        // K-1 is inserted without a user and K-2 with one, which is what makes K-2 count as used.
        // K-9 is not inserted at all, so it gives the wrong-code message.
        QTest::newRow("right code") << QStringLiteral("K-1") << QStringList() << true;
    }
    void approvalCodeIsAskedAndAWrongOneKeepsTheForm()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(bool, stored);
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_NeedAuthCode = 1"));
        f.db().exec(QStringLiteral("INSERT INTO CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id, CompanyUnlockVoucher_Pass) VALUES (:c, 'K-1')"),
                    {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id, CompanyUnlockVoucher_Pass, CompanyUnlockVoucher_User_id)"
                                   " VALUES (:c, 'K-2', :u)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("u"), f.a.user}});
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        int asked = 0;
        // Counts the questions as well as answering them: exactly one is expected per click, so
        // asking again after a wrong code would fail the test.
        form->approvalDialogs.askCode = [&asked, typed] { ++asked; return std::optional<QString>(typed); };
        form->afterStore = [](qint64) {};
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QCOMPARE(asked, 1);
        QCOMPARE(told, messages);
        // Only numbered documents are counted, so a refused approval must not have given out a
        // number.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE voucher_number IS NOT NULL")), stored ? 1 : 0);
        if (stored) {
            QTRY_VERIFY(!form);
            return;
        }
        QVERIFY(form && form->isVisible());
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("store"))->isEnabled());
        QCOMPARE(f.productLines(s.ScratchKey), 2);
        delete form.data();
    }

    void stayOpenReopensTheNextDocument_data()
    {
        QTest::addColumn<int>("stayOpen");
        QTest::addColumn<QString>("retailCustomer");
        QTest::addColumn<QString>("command");
        QTest::newRow("off: nothing opens") << 0 << QString() << QString();
        // fillSale types party Π-100. With Λ-1 as the retail customer the codes differ and the
        // plain sales command is expected; with Π-100 they match and the retail command follows.
        QTest::newRow("another party: a plain sale") << 1 << QStringLiteral("Λ-1") << QStringLiteral("Sales_Vouchers_create_btn");
        QTest::newRow("the retail customer: the quick retail sale") << 1 << QStringLiteral("Π-100") << QStringLiteral("SalesRetail_Vouchers_create_btn");
    }
    void stayOpenReopensTheNextDocument()
    {
        QFETCH(int, stayOpen);
        QFETCH(QString, retailCustomer);
        QFETCH(QString, command);
        s.VoucherStayOpen = stayOpen;
        s.RetailCustomer_code = retailCustomer;
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        form->afterStore = [](qint64) {};
        QStringList opened;
        // Records the command instead of opening another form, which would hold the lock and
        // outlive the test.
        form->openNextDocument = [&opened](const QString &c) {
            QVERIFY(EntryFormLock::launchersEnabled()); // the lock is free again when the next one opens
            opened << c;
        };
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QTRY_VERIFY(!form);
        // With the setting off there is nothing to wait for, so pending events are run once to
        // give a queued opening its chance before the list is checked. Otherwise the opening may
        // come after the form is gone, and the list is polled.
        if (command.isEmpty()) {
            QCoreApplication::processEvents();
            QCOMPARE(opened, QStringList());
        } else {
            QTRY_COMPARE(opened, QStringList{command});
        }
    }

    void savedSaleIsStoredNumberedAndClosesTheForm()
    {
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        form->resize(1100, 760);
        shoot(form, QStringLiteral("sales-document-before-save.png"));
        qint64 stored = 0;
        QString processing;
        // The hook receives the id of the stored document, which the later queries need. It also
        // reads the panel's label at that moment, because the form is gone by the time the checks
        // run.
        form->afterStore = [&stored, &processing, form](qint64 id) {
            stored = id;
            // The store and its follow-ups run under the processing panel.
            if (auto *label = form->findChild<QLabel *>(QStringLiteral("LoadingLabel")))
                processing = label->text();
        };
        // Plays the window that opened the form. The form is given only this widget, so it has to
        // reach the refresh button through it, and one click is expected once the document is
        // stored.
        QWidget caller;
        auto *refresh = new QPushButton(&caller);
        refresh->setObjectName(QStringLiteral("Hidden_Refresh_btn"));
        int refreshed = 0;
        connect(refresh, &QPushButton::clicked, [&refreshed] { ++refreshed; });
        form->Vouchers_Create_SenderForm = &caller;
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('|'))));
        QVERIFY(stored > 0);
        QCOMPARE(processing, QStringLiteral("Το Kovira επεξεργάζεται όλες τις πληροφορίες"));
        QTRY_VERIFY(!form);
        QCOMPARE(refreshed, 1);
        QVERIFY(EntryFormLock::launchersEnabled());
        const Binds id{{QStringLiteral("id"), stored}};
        // count returns the first value of the query, so here it reads the number itself: the
        // first document of a fresh database gets 1.
        QCOMPARE(f.count(QStringLiteral("SELECT voucher_number FROM Vouchers WHERE Voucher_id = :id"), id), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :id"), id), 2);
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT voucher_totalvalue FROM Vouchers WHERE Voucher_id = :id"), id)),
                 Money::fromString(QStringLiteral("36.62")));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_Customer_ID FROM Vouchers WHERE Voucher_id = :id"), id).toLongLong(), f.customer);
        // Storing moves the lines out of the scratch table. The view opened further down relies on
        // this, as its own copies would otherwise be mixed with leftovers.
        QCOMPARE(f.productLines(s.ScratchKey), 0);
        // Stock of each line's storage moved by the document insert.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :id"), id), 2);
        // The party's ledger: one debit row of the document's total, and the balance moved by it.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :id"), id), 1);
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT CustomerTransaction_XrewshValue FROM CustomersTransactions"
                                                                 " WHERE CustomerTransaction_Voucher_ID = :id"),
                                                  id)),
                 Money::fromString(QStringLiteral("36.62")));
        // The balance equals the document's total, so the customer must start the test at zero.
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT Customer_balance FROM Customers WHERE Customer_id = :c"),
                                                  {{QStringLiteral("c"), f.customer}})),
                 Money::fromString(QStringLiteral("36.62")));

        // The stored document as a view shows what was saved (screenshot after saving).
        auto *view = new TVouchers_Create_form(f.db(), s);
        // State and side are set by hand because this form does not come from a menu command, and
        // before show so that it appears as a view from the start.
        view->VoucherFormState = StateView;
        view->VoucherCustomer_Type = 1;
        view->show();
        // Copies the stored lines back into the scratch table under this user and session key, the
        // place where the form keeps its lines, before the document is loaded.
        f.db().exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session,"
                                   " voucherdetail_product_id, voucherdetail_productcode, voucherdetail_productdescription, voucherdetail_quantity,"
                                   " voucherdetail_productprice, voucherdetail_discountpercentage, voucherdetail_netvalue, voucherdetail_VatValue,"
                                   " voucherdetail_finalPrice, VoucherDetail_StaticID, voucherdetail_vatstate_id, voucherdetail_vatstate_percentage)"
                                   " SELECT voucherdetail_voucher_id, :u, :k, voucherdetail_product_id, voucherdetail_productcode,"
                                   " voucherdetail_productdescription, voucherdetail_quantity, voucherdetail_productprice,"
                                   " voucherdetail_discountpercentage, voucherdetail_netvalue, voucherdetail_VatValue, voucherdetail_finalPrice,"
                                   " VoucherDetail_StaticID, voucherdetail_vatstate_id, voucherdetail_vatstate_percentage FROM VouchersDetails WHERE voucherdetail_voucher_id = :id"),
                    {{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), s.ScratchKey}, {QStringLiteral("id"), stored}});
        // The document entered offline shows so in the read-only "Εκτός Σύνδεσης" box.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET voucher_offline = 1 WHERE Voucher_id = :id"), {{QStringLiteral("id"), stored}});
        QVERIFY(view->loadDocument(stored));
        view->UpdateDetailRecordClick();
        view->resize(1100, 760);
        auto *offline = view->findChild<QCheckBox *>(QStringLiteral("cxDBCheckBox1"));
        QVERIFY(offline);
        QCOMPARE(offline->text(), QStringLiteral("Εκτός Σύνδεσης"));
        QVERIFY(offline->isChecked());
        // The box is read-only without being disabled: clicks pass through it and it cannot take
        // focus, so neither mouse nor keyboard can change it.
        QVERIFY(offline->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(offline->focusPolicy(), Qt::NoFocus);
        QCOMPARE(text(view, "VoucherNumber"), QStringLiteral("1"));
        QCOMPARE(text(view, "FinalValue"), QStringLiteral("36,62"));
        QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("store"))->isVisible());
        shoot(view, QStringLiteral("sales-document-after-save.png"));
        view->findChild<QPushButton *>(QStringLiteral("close_btn"))->click(); // a view closes without a question
        QCOMPARE(f.allLines(s.ScratchKey), 0);
    }

    void secondSaleGetsTheNextNumber()
    {
        for (int n = 1; n <= 2; ++n) {
            QPointer<TVouchers_Create_form> form = openFromMenu();
            QVERIFY(form);
            fillSale(form);
            form->findChild<QPushButton *>(QStringLiteral("store"))->click();
            // The first form must be gone before the loop opens the second, since an open form
            // holds the lock.
            QTRY_VERIFY(!form);
        }
        // A highest number of 2 over two rows means the documents got 1 and 2, with no repeat and
        // no gap.
        QCOMPARE(f.count(QStringLiteral("SELECT MAX(voucher_number) FROM Vouchers")), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), 2);
    }

    void printOfferFollowsTheCodesSettings_data()
    {
        QTest::addColumn<QString>("flags"); // code-row columns set to 1
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("expected"); // kind/new/signed per dialog
        QTest::newRow("nothing set") << "" << false << "";
        QTest::newRow("code prints") << "Vouchercode_canprint" << false << "1/new/-";
        QTest::newRow("shop prints, signed by the shop") << "VouchercodeShop_canprint VoucherCodeShop_usesFhmSignature" << false << "1/new/signed";
        // Both flags are set, yet only kind 3 is expected: the tax device replaces the print
        // dialog instead of adding to it.
        QTest::newRow("tax device wins over print") << "Vouchercode_canprint VouchercodeShop_adhme" << false << "3/new/-";
        QTest::newRow("print and envelope, in order") << "Vouchercode_canprint Vouchercode_Envelopeprint" << false << "1/new/- 2/old/-";
        // The signature flag is set as well, but an edited document is expected as old and
        // unsigned, while the envelope is still offered second.
        QTest::newRow("edit: code print, never new or signed") << "Vouchercode_canprint VoucherCode_usesFhmSignature Vouchercode_Envelopeprint"
                                                              << true << "1/old/- 2/old/-";
        QTest::newRow("edit: the shop's print flag alone offers nothing") << "VouchercodeShop_canprint" << true << "";
        QTest::newRow("edit: no tax-device export") << "Vouchercode_adhme" << true << "";
    }
    void printOfferFollowsTheCodesSettings()
    {
        QFETCH(QString, flags);
        QFETCH(bool, edited);
        QFETCH(QString, expected);
        // printRequests works on a plain map of the code's columns, so these cases need no form
        // and no stored document.
        QVariantMap code{{QStringLiteral("vouchercode_id"), 1}, {QStringLiteral("vouchercode_shortcut"), QStringLiteral("ΤΔΑ")}};
        for (const QString &f : flags.split(u' ', Qt::SkipEmptyParts))
            code.insert(f.toLower(), 1); // as PostgreSQL names the columns
        QStringList got;
        // Turns a request into text such as 1/new/- for kind 1, new and unsigned. Joining the
        // texts with spaces makes the comparison check the order of the dialogs as well as their
        // content.
        for (const PrintRequest &r : printRequests(code, edited))
            got << QStringLiteral("%1/%2/%3").arg(r.voucherType).arg(r.isNew ? QStringLiteral("new") : QStringLiteral("old"),
                                                                     r.usesFhmSignature ? QStringLiteral("signed") : QStringLiteral("-"));
        QCOMPARE(got.join(u' '), expected);
    }

    void storedDocumentIsOfferedForPrintAndPrintsToPdf_data()
    {
        QTest::addColumn<bool>("canPrint");
        QTest::newRow("code prints") << true;
        QTest::newRow("code does not print") << false;
    }
    void storedDocumentIsOfferedForPrintAndPrintsToPdf()
    {
        QFETCH(bool, canPrint);
        QVERIFY(FormRegistry::global().has(QStringLiteral("TVoucherPrint_Form")));
        QTemporaryDir home;
        Workstation::setFolder(home.path()); // no template files: the built-in invoice layout
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_canprint = :p WHERE vouchercode_id = :c"),
                    {{QStringLiteral("p"), canPrint ? 1 : 0}, {QStringLiteral("c"), f.salesCode}});
        // The stored document must take exactly this number. It is also distinctive enough to be
        // searched for in the dialog title and in the text of the PDF.
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = 4711 WHERE VoucherCodeShop_VoucherCode_id = :c"),
                    {{QStringLiteral("c"), f.salesCode}});
        userParameter(QStringLiteral("InvoiceLaserPrint"), QStringLiteral("1"));
        userParameter(QStringLiteral("VoucherCopies"), QStringLiteral("1"));
        s.tmp_DefaultVoucherPrinter = QStringLiteral("0");
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        const QString pdf = QDir(home.path()).filePath(QStringLiteral("voucher.pdf"));
        QList<int> offered;
        QStringList dialogMessages;
        // Stands in for the modal dialog. The message and output callbacks must be set before
        // yesClick, which starts the printing; the output goes to a PDF file, so no printer is
        // needed.
        form->showPrintDialog = [&](TVoucherPrint_Form &dialog) {
            offered << dialog.VoucherType;
            QVERIFY(dialog.IS_New_Voucher);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Εκτύπωση Παραστατικού - ΤΔΑ-4711"));
            dialog.showMessage = [&](const QString &m) { dialogMessages << m; };
            dialog.output = [&pdf](report::ReportDocument &doc, const print::PrinterChoice &, QString *error) { return doc.exportPdf(pdf, error); };
            dialog.yesClick(); // the user answers "ΝΑΙ"
        };
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('|'))));
        QTRY_VERIFY(!form);
        QCOMPARE(dialogMessages, QStringList());
        const qint64 stored = f.db().scalar(QStringLiteral("SELECT MAX(Voucher_id) FROM Vouchers")).toLongLong();
        QCOMPARE(f.count(QStringLiteral("SELECT voucher_number FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), stored}}), 4711);
        // Without the print flag the document is still stored and numbered, as just checked, but
        // no dialog is offered and no file is written.
        if (!canPrint) {
            QCOMPARE(offered, QList<int>());
            QVERIFY(!QFile::exists(pdf));
            // The workstation folder is global state pointing into a temporary directory that is
            // deleted when the test returns, so it is reset here and at the later exits.
            Workstation::setFolder(QString());
            return;
        }
        QCOMPARE(offered, QList<int>{1});
        QVERIFY(QFile::exists(pdf));
        // The printed mark is expected on the stored row only after the dialog's output has
        // succeeded.
        QCOMPARE(f.count(QStringLiteral("SELECT Voucher_isPrinted FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), stored}}), 1);
        // A machine without the tool fails the test rather than skipping it, so the check of the
        // printed text cannot drop out unnoticed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            Workstation::setFolder(QString());
            QFAIL("pdftotext (poppler-utils) is missing: run scripts/install-deps");
        }
        QProcess p;
        // The final dash sends the extracted text to standard output, where it is read and
        // searched for the number and the total.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("4711")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("36,62")), qPrintable(text));
        Workstation::setFolder(QString());
    }

    void declinedCloseKeepsTheDocument()
    {
        QPointer<TVouchers_Create_form> form = openFromMenu();
        QVERIFY(form);
        fillSale(form);
        // Replaces the yes given by openFromMenu, so the close button meets a user who wants to
        // keep the document.
        form->askDiscard = [] { return false; };
        form->findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        // The form must stay usable as well as visible: the panel is enabled, both lines are still
        // there and the launchers remain locked.
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("VoucherPanel"))->isEnabled());
        QCOMPARE(f.productLines(s.ScratchKey), 2);
        QVERIFY(!EntryFormLock::launchersEnabled());
        delete form.data();
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included after
// the class definition; without it the meta-object code would not be linked.
KOVIRA_DB_TEST_MAIN(TestEntryForm)
#include "tdb_entry_form.moc"
