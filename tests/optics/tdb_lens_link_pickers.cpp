// The category-link and add-on-link pickers in their windows, opened as the lens card opens
// them (through the main window's lookups) on the engine under test: the type's own links,
// the keys that choose or cancel, several add-ons at once, and no window for a type without
// links.
#include "core/pick/ui/Lookups.h"
#include "core/ui/grid/DataGrid.h"
#include "optics/ui/LensPickers.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Each case, and each data row, builds its own World and calls the lookup the way the lens card
// does. That call does not return until the picker is answered, so a ModalDriver set up beforehand
// looks at the window and answers it from inside the call; the results are compared after it has
// returned.
class TestLensLinkPickers : public QObject {
    Q_OBJECT

    struct World {
        // The lookups get this database and session directly, so no login is needed; the session
        // carries just the company and the user.
        TestDatabase t;
        CompanyFixture a;
        Session session;
        // Three types of one manufacturer: with several links, with one of each kind, and with
        // none.
        qint64 nulux = 0, hilux = 0, bare = 0;
        QList<qint64> categories, adds; // in the order they are linked to NULUX
        World()
        {
            Database &db = t.db();
            a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
            session.Company_ID = int(a.company);
            session.User_ID = int(a.user);
            const qint64 hoya = insertId(db,
                                         QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name)"
                                                        " VALUES (:c, 'Hoya') RETURNING manufacturer_id"),
                                         {{QStringLiteral("c"), a.company}});
            // Categories and add-ons belong to the manufacturer, not to a type. What a type offers
            // comes from the link rows made further down, so one category or add-on can serve
            // several types.
            const auto type = [&](const QString &title) {
                return insertId(db,
                                QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id,"
                                               " ManufacturerType_Title) VALUES (:m, :t) RETURNING ManufacturerType_id"),
                                {{QStringLiteral("m"), hoya}, {QStringLiteral("t"), title}});
            };
            nulux = type(QStringLiteral("NULUX"));
            hilux = type(QStringLiteral("HILUX"));
            bare = type(QStringLiteral("ΧΩΡΙΣ ΣΥΝΔΕΣΕΙΣ"));
            const auto category = [&](const QString &title) {
                return insertId(db,
                                QStringLiteral("INSERT INTO GlsCategories (GlCategory_Manufacturer_id, GlCategory_Title) VALUES (:m, :t)"
                                               " RETURNING GlCategory_id"),
                                {{QStringLiteral("m"), hoya}, {QStringLiteral("t"), title}});
            };
            const auto add = [&](const QString &title) {
                return insertId(db,
                                QStringLiteral("INSERT INTO GlsAdds (GlAdd_Manufacturer_id, GlAdd_Title) VALUES (:m, :t) RETURNING GlAdd_id"),
                                {{QStringLiteral("m"), hoya}, {QStringLiteral("t"), title}});
            };
            // Created in another order than they are linked below: Stock before Rx here, Rx before
            // Stock there. A picker that listed by key instead of by link would show the wrong
            // order and fail.
            const qint64 stock = category(QStringLiteral("Stock")), rx = category(QStringLiteral("Rx")), sun = category(QStringLiteral("Ηλίου"));
            // Here the creation order is also the alphabetical one, while the links start with
            // Σκλήρυνση, so the expected list tells link order apart from both key order and title
            // order.
            const qint64 coat = add(QStringLiteral("Αντιανακλαστική")), hard = add(QStringLiteral("Σκλήρυνση")),
                         tint = add(QStringLiteral("Χρωματισμός"));
            const auto linkCategory = [&](qint64 typeId, qint64 c) {
                db.exec(QStringLiteral("INSERT INTO GlsCategoriesConnect (GlCategoryConnect_GlCategory_id, GlCategoryConnect_manufacturerType_id)"
                                       " VALUES (:c, :t)"),
                        {{QStringLiteral("c"), c}, {QStringLiteral("t"), typeId}});
            };
            // Price and percentage belong to the link, so one add-on can differ by type: the tint
            // is 10 percent with no price for NULUX, and has a price of 8 for HILUX.
            const auto linkAdd = [&](qint64 typeId, qint64 addId, double price, double percentage) {
                db.exec(QStringLiteral("INSERT INTO GlsAddsConnect (GlAddConnect_GlAdd_id, GlAddConnect_manufacturerType_id, GlAddConnect_price,"
                                       " GlAddConnect_percentage) VALUES (:a, :t, :p, :q)"),
                        {{QStringLiteral("a"), addId}, {QStringLiteral("t"), typeId}, {QStringLiteral("p"), price}, {QStringLiteral("q"), percentage}});
            };
            // NULUX: Rx, Stock, Ηλίου and all three add-ons; HILUX: Stock and tint only.
            linkCategory(nulux, rx);
            linkCategory(nulux, stock);
            linkCategory(nulux, sun);
            linkCategory(hilux, stock);
            // Must follow the order of the links above, because the data rows use a picker row
            // number as an index into this list; at(1) is Stock, the second row. The add-ons work
            // the same way.
            categories = {rx, stock, sun};
            linkAdd(nulux, hard, 12, 0);
            linkAdd(nulux, coat, 25, 0);
            linkAdd(nulux, tint, 0, 10);
            linkAdd(hilux, tint, 8, 0);
            adds = {hard, coat, tint};
        }
    };

    // The titles the picker's grid shows, top to bottom.
    static QStringList shownTitles(LensLinkPicker *p, const QString &column)
    {
        // The column number comes from the picker's table, but the rows are read through the
        // view's model, so the result is what the user would see, in the order shown.
        QStringList out;
        const int col = p->links()->columnIndex(column);
        QAbstractItemModel *m = p->grid()->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }

    static void press(LensLinkPicker *p, Qt::Key key)
    {
        // A real press of Shift arrives with the Shift modifier set, so it is sent that way; the
        // other keys go without one.
        QTest::keyClick(p->grid()->view(), key, key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::NoModifier);
    }

    static void selectRows(LensLinkPicker *p, const QList<int> &rows)
    {
        if (rows.isEmpty())
            return; // as the picker opens
        QAbstractItemView *view = p->grid()->view();
        // The picker can open with a row selected, so the selection is emptied first; otherwise
        // asking for row 1 could return row 0 as well.
        view->selectionModel()->clearSelection();
        // Select without Clear adds each row to those before it, so rows that are not next to each
        // other, such as 0 and 2, can be selected together. Rows widens the single cell to its
        // whole row.
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The focus goes to the last row asked for, after the selection is made; with 0 and 2 it
        // stands on 2, and both must still be chosen.
        p->grid()->setFocusedRow(rows.last());
    }

private slots:
    // action: "enter", "double", "button", "shift", "esc", "close box"; row: the focused row.
    void categoryPickerReturnsTheChosenCategoryOfTheType_data()
    {
        // Leaving by Esc or by the return button gives no category, while closing the window by
        // its box counts as choosing the focused row.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("chosen"); // index into the type's categories; -1: none
        QTest::newRow("Enter on the second") << "enter" << 1 << 1;
        QTest::newRow("the choose button") << "button" << 2 << 2;
        QTest::newRow("double click") << "double" << 0 << 0;
        QTest::newRow("Shift chooses at once") << "shift" << 1 << 1;
        QTest::newRow("Esc chooses nothing") << "esc" << 1 << -1;
        QTest::newRow("the return button") << "return" << 1 << -1;
        QTest::newRow("the close box keeps the row") << "close box" << 2 << 2;
    }

    void categoryPickerReturnsTheChosenCategoryOfTheType()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(int, chosen);
        World w;
        QStringList titles, unexpected;
        QString caption;
        // Runs while the picker is open. The caption and titles are copied out because the picker
        // belongs to the lookup and may be gone when the call returns. A QVERIFY in here leaves
        // just this function, and the case goes on to its own checks.
        ModalDriver driver([&](QWidget *window) {
            auto *p = qobject_cast<TSelectGlsCategoriesConnect_Form *>(window);
            if (!p) {
                // A window of another class is noted and closed, so that the call waiting on it
                // can return; the case then fails on the noted name instead of hanging.
                unexpected << window->metaObject()->className();
                window->close();
                return;
            }
            caption = p->windowTitle();
            titles = shownTitles(p, QStringLiteral("GlCategory_Title"));
            // The row is focused before the action, as the keys and buttons act on the focused
            // row.
            p->grid()->setFocusedRow(row);
            if (action == QLatin1String("enter"))
                press(p, Qt::Key_Return);
            else if (action == QLatin1String("shift"))
                press(p, Qt::Key_Shift);
            else if (action == QLatin1String("esc"))
                press(p, Qt::Key_Escape);
            else if (action == QLatin1String("double"))
                emit p->grid()->view()->doubleClicked(p->grid()->view()->model()->index(row, 0));
            else if (action == QLatin1String("button"))
                QVERIFY(ModalDriver::click(p, QStringLiteral("Select_btn")));
            else if (action == QLatin1String("return"))
                QVERIFY(ModalDriver::click(p, QStringLiteral("Return_btn")));
            else
                p->close();
        });
        MainLookups lookups(w.t.db(), w.session);
        // The call blocks here until the driver has answered the picker.
        const int got = lookups.GlsCategoriesDialog(int(w.nulux));
        QCOMPARE(unexpected, QStringList{});
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(caption, QStringLiteral("Επιλογή Κατηγορίας Τύπου Κατασκευαστή"));
        QCOMPARE(titles, (QStringList{QStringLiteral("Rx"), QStringLiteral("Stock"), QStringLiteral("Ηλίου")}));
        // No choice comes back as 0. For Enter on row 1 the expected id is categories.at(1),
        // Stock.
        QCOMPARE(got, chosen < 0 ? 0 : int(w.categories.at(chosen)));
    }

    void addOnPickerReturnsTheSelectedAddOnsOfTheType_data()
    {
        // Rows and chosen differ where the answer is not simply the selection: nothing selected by
        // the case still returns the first add-on, and a cancelled picker returns none although
        // rows 0 and 2 are selected.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("rows"); // selected rows
        QTest::addColumn<QList<int>>("chosen"); // indexes into the type's add-ons; empty: none
        QTest::newRow("Enter as it opens takes the first") << "enter" << QList<int>{} << QList<int>{0};
        QTest::newRow("one by Enter") << "enter" << QList<int>{1} << QList<int>{1};
        QTest::newRow("two apart by the button") << "button" << QList<int>{0, 2} << QList<int>{0, 2};
        QTest::newRow("all three") << "enter" << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
        QTest::newRow("Esc chooses nothing") << "esc" << QList<int>{0, 2} << QList<int>{};
        // Shift only extends a selection here: the window stays until it is answered.
        QTest::newRow("Shift does not choose") << "shift then return" << QList<int>{0} << QList<int>{};
    }

    void addOnPickerReturnsTheSelectedAddOnsOfTheType()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, chosen);
        World w;
        QStringList titles, prices, unexpected;
        bool stayedAfterShift = false;
        ModalDriver driver([&](QWidget *window) {
            auto *p = qobject_cast<TSelectGlsAddsConnect_Form *>(window);
            if (!p) {
                unexpected << window->metaObject()->className();
                window->close();
                return;
            }
            titles = shownTitles(p, QStringLiteral("GlAdd_Title"));
            // Prices are read from the table as numbers, not as the grid formats them, so 12.0
            // compares as "12". The tint, which has just a percentage, gives "0".
            const int col = p->links()->columnIndex(QStringLiteral("GlAddConnect_price"));
            for (int r = 0; r < p->links()->rowCount(); ++r)
                prices << QString::number(p->links()->value(r, col).toDouble());
            selectRows(p, rows);
            if (action == QLatin1String("enter"))
                press(p, Qt::Key_Return);
            else if (action == QLatin1String("button"))
                QVERIFY(ModalDriver::click(p, QStringLiteral("Select_btn")));
            else if (action == QLatin1String("esc"))
                press(p, Qt::Key_Escape);
            else {
                press(p, Qt::Key_Shift);
                // Checked between the key and the return button: the window must still be on
                // screen and have no result. The value is kept in a flag and tested after the
                // call, because a failure in here would skip the click that ends the picker.
                stayedAfterShift = p->isVisible() && p->result() == 0;
                QVERIFY(ModalDriver::click(p, QStringLiteral("Return_btn")));
            }
        });
        MainLookups lookups(w.t.db(), w.session);
        const QString got = lookups.GlsAddsDialog(int(w.nulux));
        QCOMPARE(unexpected, QStringList{});
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(titles, (QStringList{QStringLiteral("Σκλήρυνση"), QStringLiteral("Αντιανακλαστική"), QStringLiteral("Χρωματισμός")}));
        QCOMPARE(prices, (QStringList{"12", "25", "0"}));
        QStringList ids;
        for (int i : chosen)
            ids << QString::number(w.adds.at(i));
        // The add-ons come back as text, a bracketed list of ids in the order of the rows: rows 0
        // and 2 give the ids of Σκλήρυνση and Χρωματισμός as "(id,id)". With none chosen it is a
        // plain "0", without brackets.
        QCOMPARE(got, chosen.isEmpty() ? QStringLiteral("0") : QStringLiteral("(") + ids.join(u',') + QStringLiteral(")"));
        if (action.startsWith(QLatin1String("shift")))
            QVERIFY(stayedAfterShift);
    }

    // Another type lists only its own links; a type without links answers at once.
    void eachTypeListsItsOwnLinksAndOneWithoutLinksOpensNoWindow()
    {
        World w;
        QStringList categoryTitles, addTitles, unexpected;
        // One driver serves both pickers, so its count runs over all the calls below. It tells
        // them apart by class and presses the choose button without touching the rows, which takes
        // the row the picker opened on.
        ModalDriver driver([&](QWidget *window) {
            if (auto *c = qobject_cast<TSelectGlsCategoriesConnect_Form *>(window))
                categoryTitles = shownTitles(c, QStringLiteral("GlCategory_Title"));
            else if (auto *a = qobject_cast<TSelectGlsAddsConnect_Form *>(window))
                addTitles = shownTitles(a, QStringLiteral("GlAdd_Title"));
            else {
                unexpected << window->metaObject()->className();
                window->close();
                return;
            }
            QVERIFY(ModalDriver::click(window, QStringLiteral("Select_btn")));
        });
        MainLookups lookups(w.t.db(), w.session);
        // HILUX has a single link of each kind, so the expected ids are Stock, at(1), and the
        // tint, at(2), of the lists kept in NULUX order.
        QCOMPARE(lookups.GlsCategoriesDialog(int(w.hilux)), int(w.categories.at(1)));
        QCOMPARE(categoryTitles, QStringList{QStringLiteral("Stock")});
        QCOMPARE(lookups.GlsAddsDialog(int(w.hilux)), QStringLiteral("(%1)").arg(w.adds.at(2)));
        QCOMPARE(addTitles, QStringList{QStringLiteral("Χρωματισμός")});
        QCOMPARE(driver.seen(), 2);
        // A type without links gives the same answers as a cancelled picker, 0 and "0", so a
        // caller cannot tell the two apart.
        QCOMPARE(lookups.GlsCategoriesDialog(int(w.bare)), 0);
        QCOMPARE(lookups.GlsAddsDialog(int(w.bare)), QStringLiteral("0"));
        // Still 2 after the two calls for the bare type: the unchanged count is what shows that no
        // window was opened for it.
        QCOMPARE(driver.seen(), 2);
        QCOMPARE(unexpected, QStringList{});
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the code moc generates for it has to be
// included here, after the class.
KOVIRA_DB_TEST_MAIN(TestLensLinkPickers)
#include "tdb_lens_link_pickers.moc"
