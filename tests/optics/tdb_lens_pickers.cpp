// The lens-type picker on the engine under test: the company's active manufacturers, the
// categories of the lens kind, the types of the chosen manufacturer by category prefix and
// by a typed title, and a new type added on the spot.
#include "optics/ui/LensPickers.h"
#include "database/Procedure.h"
#include "core/model/grid/GridModel.h"
#include "core/ui/grid/DataGrid.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Drives the lens-type dialog against a real test database and reads back what its boxes, its grid
// and the table hold. Each test builds its own World, sets MyCompany and MyTypes, calls
// PrepareData to fill the boxes, then picks a manufacturer and a category and calls reloadTypes
// before it looks at the types. The tests share no state, so a type stored in one cannot change
// the rows another expects.
class TestLensPickers : public QObject {
    Q_OBJECT

    struct World {
        // Declared first, so the database is open before the constructor body inserts through it
        // and is closed after the other members are gone.
        TestDatabase t;
        CompanyFixture a, b;
        qint64 hoya = 0, zeiss = 0, retired = 0, theirs = 0;
        World()
        {
            Database &db = t.db();
            // The companies come before the manufacturers, whose rows carry the company's id, and
            // the manufacturers before the types for the same reason.
            a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
            b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
            hoya = maker(a.company, QStringLiteral("Hoya"), true);
            zeiss = maker(a.company, QStringLiteral("Zeiss"), true);
            retired = maker(a.company, QStringLiteral("Παλιός"), false);
            theirs = maker(b.company, QStringLiteral("Essilor"), true);
            // NULUX goes in before HILUX while the tests expect HILUX first, so a list left in
            // insertion order would fail.
            type(hoya, QStringLiteral("NULUX"), QStringLiteral("Οργανικά"), true);
            type(hoya, QStringLiteral("HILUX"), QStringLiteral("Οργανικά"), true);
            type(hoya, QStringLiteral("SUMMIT"), QStringLiteral("Πολυεστιακά Οργανικά"), true);
            type(hoya, QStringLiteral("ΠΑΛΙΟΣ ΤΥΠΟΣ"), QStringLiteral("Οργανικά"), false);
            type(hoya, QStringLiteral("GLASS"), QStringLiteral("Κρύσταλλα"), true);
            type(zeiss, QStringLiteral("CLARLET"), QStringLiteral("Οργανικά"), true);
        }
        // Returns the generated key from the same INSERT, so the caller can hang types on it
        // without a second query.
        qint64 maker(qint64 company, const QString &name, bool active)
        {
            return t.db()
                .scalar(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_isActive)"
                                       " VALUES (:c, :n, :a) RETURNING manufacturer_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("n"), name}, {QStringLiteral("a"), active}})
                .toLongLong();
        }
        void type(qint64 maker, const QString &title, const QString &category, bool active)
        {
            t.db().exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title,"
                                       " ManufacturerType_Category, ManufacturerType_isActive) VALUES (:m, :t, :c, :a)"),
                        {{QStringLiteral("m"), maker}, {QStringLiteral("t"), title}, {QStringLiteral("c"), category}, {QStringLiteral("a"), active}});
        }
    };

    // Keeps the order of the box, so comparing the result checks the sorting as well as the
    // contents.
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // Reads either the loaded rows from the types model or, with visibleOnly, the rows left after
    // the typed filter from the grid's own view model. The column number is looked up in the types
    // model and used for both, so it holds only while the view keeps the same column order.
    static QStringList titles(const TSelectManufacturerType_Form &form, bool visibleOnly = false)
    {
        QStringList out;
        const int col = form.types()->columnIndex(QStringLiteral("ManufacturerType_Title"));
        const int rows = visibleOnly ? form.grid()->filteredRowCount() : form.types()->rowCount();
        for (int r = 0; r < rows; ++r)
            out << (visibleOnly ? form.grid()->view()->model()->index(r, col).data().toString() : form.types()->value(r, col).toString());
        return out;
    }

private slots:
    void typesOfTheChosenManufacturerByCategory_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("types");
        // SUMMIT's category also contains the word Οργανικά but does not begin with it, so its
        // absence here shows the match is on the prefix. The inactive Hoya type has this very
        // category and must stay out too.
        QTest::newRow("ophthalmic organic") << "Hoya" << "Οργανικά" << QStringList{"HILUX", "NULUX"};
        QTest::newRow("a prefix") << "Hoya" << "Πολυ" << QStringList{"SUMMIT"};
        // An empty prefix fits every category, which leaves the four active types of Hoya; the
        // inactive one is still dropped.
        QTest::newRow("every category") << "Hoya" << "" << QStringList{"GLASS", "HILUX", "NULUX", "SUMMIT"};
        QTest::newRow("another manufacturer") << "Zeiss" << "Οργανικά" << QStringList{"CLARLET"};
        // Taken as a LIKE wildcard, the percent would bring all four types; taken literally, it
        // begins no category and the list is empty.
        QTest::newRow("a percent is a letter") << "Hoya" << "%" << QStringList{};
    }

    void typesOfTheChosenManufacturerByCategory()
    {
        QFETCH(QString, maker);
        QFETCH(QString, category);
        QFETCH(QStringList, types);
        World w;
        TSelectManufacturerType_Form form(w.t.db());
        form.MyCompany = int(w.a.company);
        form.MyTypes = 1;
        form.PrepareData();
        // Only the company's active manufacturers; the categories of ophthalmic lenses.
        QCOMPARE(items(form.manufacturers()), (QStringList{QStringLiteral("Hoya"), QStringLiteral("Zeiss")}));
        QCOMPARE(items(form.categories()), lensTypeCategories(1));
        form.manufacturers()->setCurrentIndex(form.manufacturers()->findText(maker));
        // Sets the text as a typed prefix, which need not be one of the items, so "Πολυ" can be
        // tried although no seeded category has that name.
        form.categories()->setEditText(category);
        form.reloadTypes();
        QCOMPARE(titles(form), types);
        // The test selects no row itself: with types loaded, the dialog must already have a
        // current one that carries the manufacturer's id, and with an empty list the value reads
        // as 0.
        QCOMPARE(form.currentValue(QStringLiteral("ManufacturerType_ProductManufacturer_id")),
                 types.isEmpty() ? 0 : int(maker == QLatin1String("Hoya") ? w.hoya : w.zeiss));
    }

    void typedTitleNarrowsTheListInCapitals()
    {
        World w;
        TSelectManufacturerType_Form form(w.t.db());
        form.MyCompany = int(w.a.company);
        form.MyTypes = 1;
        form.PrepareData();
        form.manufacturers()->setCurrentIndex(form.manufacturers()->findText(QStringLiteral("Hoya")));
        // Clearing the category loads all four active Hoya types, so the typed title has GLASS and
        // SUMMIT to hide.
        form.categories()->setEditText(QString());
        form.reloadTypes();
        // Real key events go through the line edit as a user's typing does, letter by letter, so
        // the change to capitals is exercised too.
        QTest::keyClicks(form.searchBox(), QStringLiteral("lux"));
        QCOMPARE(form.searchBox()->text(), QStringLiteral("LUX"));
        QCOMPARE(titles(form, true), (QStringList{QStringLiteral("HILUX"), QStringLiteral("NULUX")}));
        form.chooseClick(); // the choice clears the narrowing for the next opening
        QCOMPARE(form.searchBox()->text(), QString());
        // Four rows are visible again: GLASS, HILUX, NULUX and SUMMIT.
        QCOMPARE(form.grid()->filteredRowCount(), 4);
    }

    void newTypeIsStoredForTheChosenManufacturer()
    {
        World w;
        TSelectManufacturerType_Form form(w.t.db());
        form.MyCompany = int(w.a.company);
        form.MyTypes = 2;
        form.PrepareData();
        QCOMPARE(items(form.categories()), lensTypeCategories(2));
        form.manufacturers()->setCurrentIndex(form.manufacturers()->findText(QStringLiteral("Zeiss")));
        // The category stays empty on purpose of the later check, which expects "-" in the stored
        // row.
        form.categories()->setEditText(QString());
        form.reloadTypes();
        form.add_newClick();
        // The added row is taken to be the last one, and the same index is used after the store to
        // read its key.
        const int row = form.types()->rowCount() - 1;
        form.types()->setValue(row, form.types()->columnIndex(QStringLiteral("ManufacturerType_Title")), QStringLiteral("DAILIES"));
        form.store_btnClick();
        // The store has to put the generated key back into the grid's row; without it the id would
        // read as 0 and the query below would have nothing to look for.
        const qint64 id = form.types()->value(row, form.types()->columnIndex(QStringLiteral("ManufacturerType_id"))).toLongLong();
        QVERIFY(id > 0);
        const ResultSet stored = ResultSet::fromQuery(
            w.t.db().exec(QStringLiteral("SELECT ManufacturerType_ProductManufacturer_id, ManufacturerType_Title, ManufacturerType_Category,"
                                         " ManufacturerType_isActive FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :id"),
                          {{QStringLiteral("id"), id}}));
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(stored.rows.at(0).at(0).toLongLong(), w.zeiss);
        QCOMPARE(stored.rows.at(0).at(1).toString(), QStringLiteral("DAILIES"));
        QCOMPARE(stored.rows.at(0).at(2).toString(), QStringLiteral("-"));
        QCOMPARE(stored.rows.at(0).at(3).toInt(), 1);
        // Storing again adds nothing.
        form.store_btnClick();
        // Counts by title over the whole table, so a second copy under another manufacturer or
        // category would show up as well.
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes WHERE ManufacturerType_Title = 'DAILIES'")).toInt(), 1);
    }

    void cancelForgetsTheList()
    {
        World w;
        TSelectManufacturerType_Form form(w.t.db());
        form.MyCompany = int(w.a.company);
        form.MyTypes = 1;
        form.PrepareData();
        // Index 0 is Hoya, which has types to load, so the list is really open before it is
        // cancelled.
        form.manufacturers()->setCurrentIndex(0);
        form.reloadTypes();
        QVERIFY(form.isTypeListOpen());
        form.cancelClick();
        QVERIFY(!form.isTypeListOpen());
        // With the list forgotten there is no current row, and a caller that asks for the chosen
        // type gets 0 rather than the id from before the cancel.
        QCOMPARE(form.currentValue(QStringLiteral("ManufacturerType_id")), 0);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below it,
// where the class is already complete.
KOVIRA_DB_TEST_MAIN(TestLensPickers)
#include "tdb_lens_pickers.moc"
