// The price-list editors in their windows on both engines, opened from the manufacturers
// window's pop-up menus: each editor with its owner and caption, a price row typed and
// stored (and a refused one kept for correction), the delete question, the buttons the
// rights allow, and copy and paste between types with their messages.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "optics/ui/GlsEditors.h"
#include "reference/ui/catalog/CatalogForms.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;
using kovira::test::forms::button;

// Qt Test calls init() and cleanup() around each case and each data row, so each one starts from a
// new database and price world. That is why the row counts below can be fixed numbers: a row added
// or deleted by one case is not seen by the next.
class TestLensEditors : public QObject, public forms::LoggedIn {
    Q_OBJECT
    std::unique_ptr<LensPriceWorld> w;

    // The editor the manufacturers window opens from its list's menu item.
    std::unique_ptr<GlsEditorForm> openFromMenu(const QString &formClass, qint64 typeId = 0)
    {
        // The manufacturers window lives only until this helper returns. It is shown, brought to
        // the list the editor belongs to, and asked for the editor, which is then detached and
        // handed to the caller.
        auto man = forms::createForm<Tmanufacturers_form>(QStringLiteral("Tmanufacturers_form"));
        if (!man)
            return {};
        man->show();
        // A typeId of 0 means an editor of the manufacturer: the first list is used with the row
        // it has focused on opening. Otherwise the types tab is opened and the row with that id
        // focused, because the editor takes its owner from the focused row.
        if (typeId > 0) {
            man->tabs()->setCurrentIndex(1);
            for (int r = 0; r < man->types()->rowCount(); ++r)
                if (man->types()->value(r, QStringLiteral("ManufacturerType_id")).toLongLong() == typeId)
                    man->typesGrid()->setFocusedRow(r);
        }
        DataGrid *grid = typeId > 0 ? man->typesGrid() : man->manufacturersGrid();
        // The menu items are actions of the grid's view, named after the form class, such as
        // TGlsPrices_form_item. An item that is not there or is disabled gives an empty pointer,
        // so the callers' QVERIFY fails as it would for a user who cannot click it.
        QAction *item = nullptr;
        for (QAction *a : grid->view()->actions())
            if (a->objectName() == formClass + QStringLiteral("_item"))
                item = a;
        if (!item || !item->isEnabled())
            return {};

        // Called directly instead of triggering the item, since the call returns the window that
        // the helper has to hand over.
        QWidget *form = man->openPriceList(formClass, typeId > 0);
        auto *editor = qobject_cast<GlsEditorForm *>(form);
        if (!editor) {
            delete form;
            return {};
        }
        // A parent deletes its children, and the manufacturers window is destroyed on return, so
        // the editor must have no parent by then. Changing a widget's parent also hides it; a case
        // that needs the editor on screen calls show() itself.
        editor->setParent(nullptr);
        // The unique_ptr is now the owner; with delete-on-close left on, closing the editor would
        // destroy it a second time.
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<GlsEditorForm>(editor);
    }

private slots:
    void init()
    {
        Database &d = newDatabase();
        w = std::make_unique<LensPriceWorld>(d);
        grantFormRights(d, w->a.user, QStringLiteral("manufacturers_form"), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        logIn(w->a);
    }
    void cleanup()
    {
        // The reverse of init(): the login ends before the world it was made from goes.
        logOut();
        w.reset();
    }

    // Each menu item opens its editor on the focused row: its fields, caption and rows.
    void menusOpenEachEditor_data()
    {
        // ofType tells which list the menu belongs to, and so whose name stands in the caption's
        // brackets. The rows are the fixture's: 3 surcharges and 2 categories for the
        // manufacturer, and 2, 2 and 4 for the type.
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<bool>("ofType");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        QTest::newRow("surcharges") << "TGlsAdds_form" << false << " Πρόσθετες Αξίες Κατασκευαστή  - [Hoya]" << 3;
        QTest::newRow("categories") << "TGlsCategories_form" << false << " Κατηγορίες  - [Hoya]" << 2;
        QTest::newRow("surcharge offers") << "TGlsAddsConnect_form" << true << " Πρόσθετες Αξίες Τύπου  - [Μονοεστιακός]" << 2;
        QTest::newRow("category offers") << "TGlsCategoriesConnect_form" << true << " Κατηγορίες Τύπου  - [Μονοεστιακός]" << 2;
        QTest::newRow("prices") << "TGlsPrices_form" << true << " Αξίες Τύπου  - [Μονοεστιακός]" << 4;
    }
    void menusOpenEachEditor()
    {
        QFETCH(QString, formClass);
        QFETCH(bool, ofType);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        QVERIFY(FormRegistry::global().has(formClass));
        auto editor = openFromMenu(formClass, ofType ? w->mono : 0);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), caption);
        QCOMPARE(editor->Manufacturer_id, int(w->hoya));
        // An editor of the manufacturer carries no type, so its type id must stay 0.
        QCOMPARE(editor->ManufacturerType_id, ofType ? int(w->mono) : 0);
        QCOMPARE(editor->rows()->rowCount(), rows);
    }

    // A price row typed and stored: the owner set, the row keyed and kept; a row without
    // its sphere is refused with the reason and stays for correction.
    void aPriceRowIsTypedAndStored()
    {
        auto editor = openFromMenu(QStringLiteral("TGlsPrices_form"), w->mono);
        QVERIFY(editor);
        QStringList told;
        editor->tell = [&](const QString &t) { told << t; };
        editor->show();
        button(editor.get(), "add_new")->click();
        // The fixture gives the type 4 prices, so the new row is the last of 5, at index 4.
        const int row = editor->rows()->rowCount() - 1;
        forms::typeCell(editor->grid(), row, QStringLiteral("GlPrice_GlCategory_id"), w->stock);
        forms::typeCell(editor->grid(), row, QStringLiteral("GlPrice_DiametrosFrom"), 55);
        forms::typeCell(editor->grid(), row, QStringLiteral("GlPrice_Cyl02_lianikhs"), 70.5);
        editor->grid()->setFocusedRow(row);
        // All but the sphere is typed, so the store fails with one message. The count must still
        // be 5: the refused row keeps its typed values, and only the sphere is added before the
        // second try.
        QVERIFY(!editor->store_btnClick());
        QCOMPARE(told, QStringList{QStringLiteral("Συμπληρώστε τη σφαίρα «SPH».")});
        QCOMPARE(editor->rows()->rowCount(), 5);
        forms::typeCell(editor->grid(), row, QStringLiteral("GlPrice_Sph"), 8.0);
        QVERIFY(editor->store_btnClick());
        QVERIFY(!editor->hasChanges());
        // The type and the date were never typed, so finding the row by them shows that the editor
        // filled them in. The typed values are matched too, which rules out the fixture's own
        // rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsPrices WHERE GlPrice_manufacturerType_id = :t AND GlPrice_Sph = 8"
                                      " AND GlPrice_DiametrosFrom = 55 AND GlPrice_Cyl02_lianikhs = 70.5 AND GlPrice_SRV_Date IS NOT NULL"),
                       {{QStringLiteral("t"), w->mono}}),
                 1);
        // The stored row is still at the same index and has a key above LocalKeyBase in its first
        // column.
        QVERIFY(editor->rows()->value(row, 0).toLongLong() > LocalKeyBase);
    }

    // Delete asks first; No keeps the row, Yes deletes it.
    void deleteAsksFirst()
    {
        auto editor = openFromMenu(QStringLiteral("TGlsAdds_form"));
        QVERIFY(editor);
        QStringList asked;
        bool answer = false;
        // The answer is captured by reference, so setting it to true later changes the reply
        // without a new hook.
        editor->ask = [&](const QString &q) {
            asked << q;
            return answer;
        };
        editor->grid()->setFocusedRow(0);
        editor->delete_btnClick();
        QCOMPARE(asked, QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της πρόσθετης αξίας ;")});
        QCOMPARE(editor->rows()->rowCount(), 3);
        answer = true;
        editor->delete_btnClick();
        QCOMPARE(editor->rows()->rowCount(), 2);
        // No store is called in between: the confirmed delete has reached the table by itself,
        // leaving 2 of the 3 surcharges.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsAdds WHERE GlAdd_Manufacturer_id = :m"), {{QStringLiteral("m"), w->hoya}}), 2);
    }

    // The buttons follow the price lists' rights.
    void buttonsFollowTheRights_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("Store") << QStringList{QStringLiteral("Store")};
        QTest::newRow("New and Delete") << QStringList{QStringLiteral("New"), QStringLiteral("Delete")};
        QTest::newRow("all") << QStringList{QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")};
    }
    void buttonsFollowTheRights()
    {
        QFETCH(QStringList, granted);
        // These rights are kept under the price lists' own name, apart from those init() grants
        // for the manufacturers window. They are set before the editor opens, as the buttons are
        // checked straight after.
        grantFormRights(db(), w->a.user, lensPriceFormName(), granted);
        auto editor = openFromMenu(QStringLiteral("TGlsPrices_form"), w->mono);
        QVERIFY(editor);
        QCOMPARE(button(editor.get(), "add_new")->isEnabled(), granted.contains(QStringLiteral("New")));
        QCOMPARE(button(editor.get(), "delete_btn")->isEnabled(), granted.contains(QStringLiteral("Delete")));
        QCOMPARE(button(editor.get(), "store_btn")->isEnabled(), granted.contains(QStringLiteral("Store")));
        const int before = editor->rows()->rowCount();
        // Calling the handler goes past the disabled button, so the handler must check the right
        // too. With Store alone the 4 rows stay 4; with New they become 5.
        editor->add_newClick();
        QCOMPARE(editor->rows()->rowCount(), before + (granted.contains(QStringLiteral("New")) ? 1 : 0));
    }

    // Copy from a type with no offers says 0 and leaves nothing to paste; a copy of two
    // offers pasted on another type writes them once, then skips them.
    void copyAndPasteBetweenTypes()
    {
        // Inserted before the first window opens, so that the types list has the row
        // openFromMenu() looks for.
        const qint64 empty = insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                                           " VALUES (:m, 'Κενός') RETURNING ManufacturerType_id"),
                                      {{QStringLiteral("m"), w->hoya}});
        QStringList told;
        auto fromEmpty = openFromMenu(QStringLiteral("TGlsAddsConnect_form"), empty);
        QVERIFY(fromEmpty);
        fromEmpty->tell = [&](const QString &t) { told << t; };
        fromEmpty->CopyClick();
        fromEmpty->pasteClick();
        QCOMPARE(told, (QStringList{GlsText::copied(0), GlsText::NothingToPaste}));
        told.clear();
        // A second editor copies while the first stays open to paste, so the copied offers must be
        // shared between editors. Both write to the same list, which therefore checks the order of
        // the messages across the two.
        auto from = openFromMenu(QStringLiteral("TGlsAddsConnect_form"), w->mono);
        from->tell = [&](const QString &t) { told << t; };
        from->CopyClick();
        fromEmpty->pasteClick();
        fromEmpty->pasteClick();
        // The first paste writes both offers, pasted(2, 0). Pasting does not empty what was
        // copied, so the second again finds 2, but the type already has them and both are skipped,
        // pasted(0, 2).
        QCOMPARE(told, (QStringList{GlsText::copied(2), GlsText::inClipboard(2), GlsText::pasted(2, 0), GlsText::inClipboard(2), GlsText::pasted(0, 2)}));
        QCOMPARE(fromEmpty->rows()->rowCount(), 2);
    }
};

KOVIRA_DB_TEST_MAIN(TestLensEditors)
#include "tdb_lens_editors.moc"
