// The menu tree and navigation bar: the table, the edition filter and the menu rights.
#include "app/model/commands/MenuTable.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace kovira;
using namespace kovira::menu;

namespace {

// Builds a real MainMenu in a throwaway QMainWindow for one edition and checks it by object name,
// comparing the rows behind menuItems() and findItem() with the actions, submenus and tool buttons
// that build() made. A test creates this fixture with an edition number, may apply rights or click
// an item, and then reads the outcome through isShown(), action(), menu() or the MDI area. No
// window is kept between tests, so refused rights and opened forms don't carry over. The form
// registry is global, and initTestCase() changes it before the first test.
struct Window {
    QMainWindow window;
    // Member order matters here. The MDI area needs the window as its parent, and the menu is
    // given the addresses of both window and session, so those come first. Destruction runs in
    // reverse, so the menu goes while the objects it points to still exist. The window owns the
    // MDI area, so nothing deletes it by hand.
    QMdiArea *mdi = new QMdiArea(&window);
    Session session;
    MainMenu menu{&window, mdi, &session};
    explicit Window(int programId)
    {
        window.setCentralWidget(mdi);
        // The menu already holds the session's address, so the edition must be in the session
        // before build() runs. The same number is passed as the argument so that the two agree.
        session.Program_ID = programId;
        menu.build(programId);
        // Messages go to an empty sink. It is set after build(), so it covers what the tests do
        // with the menu, not the build itself.
        menu.setMessageSink([](const QString &, bool) {});
    }
};

// Returns the object names of a menu's actions in menu order. Only separators are skipped;
// visibility is not looked at, so an item hidden by its edition or by a refused right is listed
// and counted too.
QStringList shownChildren(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->objectName();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first. A slot
// whose name ends in _data fills the rows for the slot with the same name, which then runs once
// for each row.
class TestMainMenu : public QObject {
    Q_OBJECT
private slots:
    // The replacement is not undone, so it holds for the rest of this executable. The test that
    // clicks the backup link depends on it.
    void initTestCase()
    {
        // A plain stand-in: the real backup form reads the database on show.
        FormRegistry::global().replace(QStringLiteral("Tbackup_form"), [](QWidget *p) { return new QWidget(p); });
    }

    // Checks the table alone, without building a window. Names must be unique because findItem()
    // and the menu look entries up by name, and a duplicate would make one of the two unreachable.
    void everyItemHasUniqueNameCaptionAndKnownParent()
    {
        QSet<QString> names;
        for (const MenuItem &item : menuItems()) {
            QVERIFY2(!names.contains(item.name), qPrintable(item.name));
            names.insert(item.name);
            QVERIFY2(!item.caption.trimmed().isEmpty(), qPrintable(item.name));
            // A top-level entry has no parent to look up. Leaving out this step would send an
            // empty name to findItem() and fail on entries such as Exit_btn.
            if (item.parent.isEmpty())
                continue;
            const MenuItem *parent = findItem(item.parent);
            QVERIFY2(parent, qPrintable(item.name));
            // The parent's kind must suit the child: Report_SNs_btn is on the bar, so
            // Storage_main_btn has to be a Submenu, while Support is a navigation link, so bgTools
            // has to be a NavGroup.
            QCOMPARE(parent->kind, item.isBarItem() ? ItemKind::Submenu : ItemKind::NavGroup);
        }
    }

    // An empty parent stands for a top-level entry. Captions are compared character by character,
    // so accents, capitals and spacing in these rows are part of the expected text and must change
    // together with the table.
    void captionsAreTheSystemTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("separator");
        QTest::newRow("first entry") << "Storage_main_btn" << "Αποθήκη" << "" << false;
        QTest::newRow("exit on the bar") << "Exit_btn" << "Έξοδος" << "" << false;
        QTest::newRow("separated report") << "Report_SNs_btn" << "Σειριακοί Αριθμοί Ημερολόγιο" << "Storage_main_btn" << true;
        QTest::newRow("unaccented as written") << "LogariasmoiBanks_edit_btn" << "Διαχειριση Τραπεζικών Λογαριασμών"
                                              << "Logariasmoi_main_btn" << true;
        QTest::newRow("code table") << "Bills_WhereIs_btn" << "Βρίσκετε εις Αξιογράφων" << "help_Programs_pinakes" << true;
        QTest::newRow("nested submenu") << "BuysCostFolder_Create_btn" << "Νέος Φάκελος εισαγωγών"
                                        << "InternationalTransactions_btn" << false;
        QTest::newRow("import caption") << "SHOWCASEImportFromFile_btn" << "Εισαγωγή Προϊόντων SHOW-CASE" << "ImportsUlvar"
                                        << false;
        QTest::newRow("first contact lens import") << "BAUSCHLOMBImportFromFile_btn" << "Εισαγωγή Προϊόντων BAUSCH + LOMB"
                                                   << "ImportsUlvar" << true;
        QTest::newRow("navigation item") << "Support" << "Online - Υποστήριξη" << "bgTools" << false;
        QTest::newRow("navigation group") << "bgUlvarTools" << "Οπτικά Νέα" << "" << false;
    }
    void captionsAreTheSystemTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, parent);
        QFETCH(bool, separator);
        const MenuItem *item = findItem(name);
        QVERIFY(item);
        QCOMPARE(item->caption, caption);
        QCOMPARE(item->parent, parent);
        QCOMPARE(item->separatorBefore, separator);
        // A navigation group is checked against the table only and ends here. The other rows go on
        // to compare the table with the built action, where the caption must appear both as text
        // and as tooltip.
        if (item->kind == ItemKind::NavGroup)
            return;
        Window w(2);
        QAction *a = w.menu.action(name);
        QVERIFY(a);
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->toolTip(), caption);
    }

    // Compares the whole list at once, so a missing, extra or moved entry fails. Entries hidden in
    // edition 1 would be listed as well, because the actions are read without asking whether they
    // are visible.
    void menuBarHoldsTheEntriesInOrder()
    {
        Window w(1);
        QStringList top;
        for (const QAction *a : w.window.menuBar()->actions())
            top << a->objectName();
        const QStringList expected{"Storage_main_btn",   "Customers_main",     "Suppliers_main_btn", "Sales_main_btn",
                                   "Buys_main_btn",      "Bills_main_btn",     "Logariasmoi_main_btn",
                                   "Salesmen_main_btn",  "Reminders_main_btn", "ecommerce_main_btn", "SMS_Main_btn",
                                   "Accounts_main_btn",  "help_Programs_main_btn", "Help_main_btn", "Exit_btn"};
        QCOMPARE(top, expected);
    }

    // The counts are of built items, not visible ones. ImportsUlvar is expected to hold 48 items
    // in the edition 1 window, although editionDecidesVisibleItems() expects that submenu to be
    // hidden there. Adding or removing a table row in one of these menus means changing its count.
    void submenusHoldTheirItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("stock") << "Storage_main_btn" << 22 << "Products_Edit_btn" << "Report_Storage_MonthlyMovement_btn";
        QTest::newRow("customers") << "Customers_main" << 30 << "customers_edit_btn" << "Report_Customer_TopTziros_btn";
        QTest::newRow("code tables") << "help_Programs_pinakes" << 46 << "Codes_btn" << "SNsStatus_btn";
        QTest::newRow("optical imports") << "ImportsUlvar" << 48 << "LuxotticaImportFromFile_btn"
                                         << "OPTIMAXImportFromFile_btn";
        QTest::newRow("general imports") << "ImportsBrimsar" << 3 << "BRIMSAR_BONSTUDIOImportFromFile_btn"
                                         << "BRIMSAR_OMIKRONImportFromFile_btn";
        QTest::newRow("help") << "Help_main_btn" << 8 << "KoviraHelpFind_btn" << "about_btn";
    }
    void submenusHoldTheirItems()
    {
        QFETCH(QString, menu);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Window w(1);
        QMenu *m = w.menu.menu(menu);
        QVERIFY(m);
        const QStringList items = shownChildren(m);
        // The size is compared first because QCOMPARE leaves the test on a mismatch. An empty menu
        // therefore stops here and never reaches first() and last(), which must not be called on
        // an empty list.
        QCOMPARE(items.size(), count);
        QCOMPARE(items.first(), first);
        QCOMPARE(items.last(), last);
    }

    void barcodeSearchHasCtrlF()
    {
        Window w(1);
        QCOMPARE(w.menu.action("BarcodeSearch")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        // A shortcut works only through a widget its action has been added to. Having the action
        // on the window itself keeps Ctrl+F working wherever the focus is inside that window.
        QVERIFY(w.window.actions().contains(w.menu.action("BarcodeSearch")));
    }

    // Each row names an edition, an item and whether the item should be seen. The false rows
    // matter as much as the true ones: Doctors_btn is shown in 2 but not in 1 or 3, and
    // TransformContactLenses stays hidden even in 2, where TransformLenses is shown.
    void editionDecidesVisibleItems_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1: general imports") << 1 << "ImportsBrimsar" << true;
        QTest::newRow("1: their download never") << 1 << "BrimsarProductsImportFiles_btn" << false;
        QTest::newRow("1: characteristics") << 1 << "Chars_btn" << true;
        QTest::newRow("1: no optical imports") << 1 << "ImportsUlvar" << false;
        QTest::newRow("1: no doctors") << 1 << "Doctors_btn" << false;
        QTest::newRow("2: doctors") << 2 << "Doctors_btn" << true;
        QTest::newRow("2: optical searches") << 2 << "CustomersTestSearch_btn" << true;
        QTest::newRow("2: no characteristics") << 2 << "Chars_btn" << false;
        QTest::newRow("2: no general imports") << 2 << "ImportsBrimsar" << false;
        QTest::newRow("3: product tables") << 3 << "ProductsTables_btn" << true;
        QTest::newRow("3: optical imports") << 3 << "ImportsUlvar" << true;
        QTest::newRow("3: no doctors") << 3 << "Doctors_btn" << false;
        QTest::newRow("3: no opsys") << 3 << "Opsys_btn" << false;
        QTest::newRow("3: no prescription search") << 3 << "CustomersPrescriptionsSearch_btn" << false;
        QTest::newRow("3: no contracts") << 3 << "ContractsAdvSearch_btn" << false;
        // Editions 0 and 4 match no edition of the table: items common to all stay, and items tied
        // to particular editions go.
        QTest::newRow("unknown edition: common items") << 0 << "Products_Edit_btn" << true;
        QTest::newRow("unknown edition: no edition items") << 4 << "Chars_btn" << false;
        QTest::newRow("every edition: navigation") << 3 << "Support" << true;
        QTest::newRow("optical navigation only in 2") << 3 << "Tameia" << false;
        QTest::newRow("2: spectacle transposition") << 2 << "TransformLenses" << true;
        QTest::newRow("1: no spectacle transposition") << 1 << "TransformLenses" << false;
        QTest::newRow("2: contact-lens transposition never") << 2 << "TransformContactLenses" << false;
    }
    void editionDecidesVisibleItems()
    {
        QFETCH(int, edition);
        QFETCH(QString, item);
        QFETCH(bool, shown);
        Window w(edition);
        // The menu's own answer is checked first, then the tool button whose default action
        // carries the same name. A plain menu entry has no such button, and the loop adds nothing
        // for it. isHidden() is used because this window is never shown, so isVisible() would be
        // false for every button.
        QCOMPARE(w.menu.isShown(item), shown);
        // A navigation link is a tool button, which shows whatever its action says unless told.
        for (const QToolButton *b : w.window.findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->objectName() == item)
                QCOMPARE(!b->isHidden(), shown);
    }

    void opticalNavigationGroupOnlyInEdition2_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3") << 3 << false;
    }
    // bgTools must be there in all three editions, which shows that a missing bgUlvarTools comes
    // from the edition filter and not from an unbuilt navigation bar.
    void opticalNavigationGroupOnlyInEdition2()
    {
        QFETCH(int, edition);
        QFETCH(bool, shown);
        Window w(edition);
        QVERIFY(w.menu.navigationGroupShown("bgTools"));
        QCOMPARE(w.menu.navigationGroupShown("bgUlvarTools"), shown);
        QCOMPARE(w.menu.navigationBar()->objectName(), QStringLiteral("nbMain"));
    }

    // A second build() must clear what the first one made. The bar has 15 entries, as listed in
    // menuBarHoldsTheEntriesInOrder(), so leftovers would push the count above that. Old actions
    // have to be gone at once: no event loop runs in between, so one merely queued with
    // deleteLater() would still be found. Doctors_btn, shown in 2 but not in 1, proves the new
    // edition is in force.
    void rebuildingReplacesTheEarlierBuild()
    {
        Window w(1);
        w.menu.build(2);
        QCOMPARE(w.window.menuBar()->actions().size(), 15);
        QCOMPARE(w.window.findChildren<QAction *>("Products_Edit_btn").size(), 1);
        QVERIFY(w.menu.isShown("Doctors_btn"));
    }

    // Each row gives the refused names, the items that must then be hidden and those that must
    // still report as shown. In the last row the edition already hides Doctors_btn, and refusing
    // it must not bring it back.
    void rightsHideItems_data()
    {
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("stillShown");
        QTest::newRow("one command") << QStringList{"Products_Edit_btn"} << QStringList{"Products_Edit_btn"}
                                     << QStringList{"customers_edit_btn"};
        QTest::newRow("a submenu with its items") << QStringList{"help_Programs_pinakes"}
                                                  << QStringList{"help_Programs_pinakes"} << QStringList{"Codes_btn"};
        QTest::newRow("edition-hidden stays hidden") << QStringList{"Doctors_btn"} << QStringList{"Doctors_btn"}
                                                     << QStringList{};
    }
    void rightsHideItems()
    {
        QFETCH(QStringList, refused);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, stillShown);
        Window w(1);
        // applyRights() returns an empty text when it knew every name and a message otherwise, so
        // this line also proves that the refused names exist.
        QCOMPARE(w.menu.applyRights(QSet<QString>(refused.cbegin(), refused.cend())), QString());
        for (const QString &name : hidden)
            QVERIFY2(!w.menu.isShown(name), qPrintable(name));
        for (const QString &name : stillShown)
            QVERIFY2(w.menu.isShown(name), qPrintable(name)); // an item keeps its own state inside a hidden submenu
    }

    // Neither row may hide anything. The first is granted. The second is refused but carries 2,
    // while the window was built for 1; rows with 1 and false do hide their item, as the next test
    // shows.
    void grantedRightChangesNothing()
    {
        Window w(1);
        QCOMPARE(w.menu.applyRights(QList<RightRow>{{1, true, "Products_Edit_btn"}, {2, false, "customers_edit_btn"}}),
                 QString());
        QVERIFY(w.menu.isShown("Products_Edit_btn"));
        QVERIFY(w.menu.isShown("customers_edit_btn"));
    }

    // Rows are applied in order up to the first unknown name. Products_Edit_btn comes before
    // NoSuch_btn and stays hidden, with no rollback; customers_edit_btn comes after it, is never
    // reached and stays shown.
    void unknownComponentStopsTheRightsWithItsMessage()
    {
        Window w(1);
        const QString message = w.menu.applyRights(QList<RightRow>{
            {1, false, "Products_Edit_btn"}, {1, false, "NoSuch_btn"}, {1, false, "customers_edit_btn"}});
        QCOMPARE(message, rightsLoadingMessage("NoSuch_btn"));
        QVERIFY(!w.menu.isShown("Products_Edit_btn"));
        QVERIFY(w.menu.isShown("customers_edit_btn"));
    }

    // Support is a real item of the table, yet the rights treat its name like an unknown one: the
    // caller gets the loading message and the link stays visible.
    void navigationItemsHaveNoRightsOfTheirOwn()
    {
        Window w(1);
        QCOMPARE(w.menu.applyRights(QSet<QString>{"Support"}), rightsLoadingMessage("Support"));
        QVERIFY(w.menu.isShown("Support"));
    }

    void separatorGoesWithItsItem()
    {
        Window w(1);
        QMenu *stock = w.menu.menu("Storage_main_btn");
        const QList<QAction *> actions = stock->actions();
        const int at = actions.indexOf(w.menu.action("Report_SNs_btn"));
        // indexOf() gives -1 when the action is missing, and 0 would leave nothing before it, so
        // this check must pass before at - 1 is used as an index.
        QVERIFY(at > 0);
        QAction *separator = actions[at - 1];
        QVERIFY(separator->isSeparator());
        QVERIFY(separator->isVisible());
        // The separator pointer was taken before the rights are applied and is read again
        // afterwards, so applyRights() has to hide the existing actions and must not rebuild the
        // menu.
        w.menu.applyRights(QSet<QString>{"Report_SNs_btn"});
        QVERIFY(!separator->isVisible());
    }

    // The link is named backup and the right belongs to the menu item backup_btn. click() returns
    // true both times, so its result can't tell whether a form opened; the number of MDI windows
    // does. It goes from 0 to 1 on the first click and stays at 1 once the right is refused.
    void navigationBackupFollowsTheMenuItemsRight()
    {
        Window w(1);
        w.menu.refreshEnabled();
        QVERIFY(w.menu.click("backup"));
        QCOMPARE(w.mdi->subWindowList().size(), 1);
        w.menu.applyRights(QSet<QString>{"backup_btn"});
        QVERIFY(w.menu.click("backup")); // runs, and does nothing
        QCOMPARE(w.mdi->subWindowList().size(), 1);
    }

    // The window is shown first, so the bars start out visible and setBarsVisible(false) has
    // something to change.
    void barsHideTogether()
    {
        Window w(1);
        w.window.show();
        w.menu.setBarsVisible(false);
        QVERIFY(w.window.menuBar()->isHidden());
        QVERIFY(w.menu.navigationBar()->isHidden());
        w.menu.setBarsVisible(true);
        QVERIFY(!w.window.menuBar()->isHidden());
    }
};

// QTEST_MAIN supplies the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
