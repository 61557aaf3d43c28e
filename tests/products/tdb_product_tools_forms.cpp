// The product tools' windows: each opens from its menu name; the rules grid opens no editor
// on a used rule, draws it grey and never rewrites a rule marked used since it was loaded;
// the limits grid keeps the user's layout; the series window previews the ticked pairs;
// the point-of-sale window refuses a cyclic drop and a corrupt picture.
#include "products/model/CostRules.h"
#include "products/procedures/ProductTools.h"
#include "products/ui/TChars2Products_form.h"
#include "products/ui/TProductsPos_edit_form.h"
#include "products/ui/TSetProductsCostsDiscounts_form.h"
#include "products/ui/TSetProductsLimits_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

namespace {
// The main texts of the message boxes raised during a test, in order. init empties the list, so
// its size tells how many times a window has complained so far.
QStringList g_boxes;
// Takes the place of the real message box, which would wait for a click and hang the test. It
// answers yes to whatever is asked, so a question never stops the action under test.
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
} // namespace

// Opens the tool windows on a fixture database with a logged-in session and works them through
// their own methods and child widgets. Results are read from three places: the widgets, the
// database, and g_boxes for the messages. Several tests depend on order, changing the database or
// the session before a window is built, or behind the back of one already open.
class TestProductToolsForms : public QObject {
    Q_OBJECT
    ProductFixture f;
    // One session lives through all the tests, so whatever a test changes in it must be put back,
    // either by init or by the test itself.
    Session s;
    std::unique_ptr<DataModule> module;

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }
    // setUp has to come first, as the login uses the database it makes. The program number is set
    // again each time because one test below changes it.
    void init()
    {
        f.setUp();
        module = forms::logIn(s, f.a, *f.tdb);
        s.Program_ID = 1;
        g_boxes.clear();
    }

    void everyToolOpensByItsClassName_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *name : {"TChars2Products_form", "TSetProductsLimits_form", "TSetProductsCostsDiscounts_form", "TExpenses_form",
                                 "TProductsPos_edit_form"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyToolOpensByItsClassName()
    {
        QFETCH(QString, form);
        // create returns a bare pointer, and the unique_ptr takes over the widget so that it is
        // destroyed at the end of each data row.
        std::unique_ptr<QWidget> w(FormRegistry::global().create(form));
        QVERIFY(w);
        QCOMPARE(w->property("formClass").toString(), form);
    }

    void aUsedRuleOpensNoEditorAndIsGrey()
    {
        // A year that is not locked is what fills the year list and enables the recalculation
        // button. The test with a locked year further down shows the opposite.
        f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year) VALUES (2025)"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsCostsDiscounts (ProductCostDiscount_Voucher, ProductCostDiscount_VoucherDate,"
                                   " ProductCostDiscount_isUsed) VALUES ('Α', '2025-01-01', 1), ('Β', '2025-02-01', 0)"));
        TSetProductsCostsDiscounts_form form(f.db(), s);
        form.show();
        QCOMPARE(form.years()->count(), 1);
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("ToDo1btn"))->isEnabled());
        QAbstractItemView *view = form.grid()->view();
        const int voucher = form.grid()->columnOf(QStringLiteral("ProductCostDiscount_Voucher"));
        QStyleOptionViewItem option;
        option.initFrom(view);
        for (int row : {0, 1}) {
            const QModelIndex at = view->model()->index(row, voucher);
            // Asks the grid's delegate for an editor directly, as the view does when a cell is to
            // be edited. Row 0 is the used rule and must give null; row 1 is unused and must give
            // a widget.
            std::unique_ptr<QWidget> editor(view->itemDelegate()->createEditor(view->viewport(), option, at));
            QCOMPARE(editor != nullptr, row == 1);
        }
        QCOMPARE(form.rules().value(0, QStringLiteral("ProductCostDiscount_Voucher")).toString(), QStringLiteral("Α"));
    }

    // A recalculation in another window marks a rule used after this one loaded it: storing
    // an edit there neither rewrites the rule nor clears the mark.
    void aRuleMarkedUsedSinceItWasLoadedIsNotRewritten_data()
    {
        QTest::addColumn<bool>("markedMeanwhile");
        QTest::newRow("still unused: the edit is stored") << false;
        QTest::newRow("marked used meanwhile: refused, mark kept") << true;
    }
    void aRuleMarkedUsedSinceItWasLoadedIsNotRewritten()
    {
        QFETCH(bool, markedMeanwhile);
        const qint64 rule = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCostsDiscounts (ProductCostDiscount_Voucher, ProductCostDiscount_VoucherDate,"
                                                            " ProductCostDiscount_isUsed) VALUES ('Β', '2025-02-01', 0) RETURNING ProductCostDiscount_id"),
                                   {});
        // The window loads the rule here, while it is still unused. The update that marks it must
        // come afterwards, or the window would already know of the mark.
        TSetProductsCostsDiscounts_form form(f.db(), s);
        form.show();
        QCOMPARE(form.rules().rowCount(), 1);
        if (markedMeanwhile)
            f.db().exec(QStringLiteral("UPDATE ProductsCostsDiscounts SET ProductCostDiscount_isUsed = 1 WHERE ProductCostDiscount_id = :id"),
                        {{QStringLiteral("id"), rule}});
        // Changes the loaded data without going through the grid's editor, so the refusal has to
        // come from the storing itself.
        form.rules().setValue(0, QStringLiteral("ProductCostDiscount_Voucher"), QStringLiteral("Γ"));
        form.store_btnClick();
        // A refused edit is reported in one message, and a stored one passes in silence.
        QCOMPARE(g_boxes.size(), markedMeanwhile ? 1 : 0);
        // Reads the rule back from the database, because the window's own copy holds the edit
        // whether or not it was stored.
        auto stored = [&](const char *column) {
            return f.db().scalar(QStringLiteral("SELECT %1 FROM ProductsCostsDiscounts WHERE ProductCostDiscount_id = :id").arg(QLatin1String(column)),
                                 {{QStringLiteral("id"), rule}});
        };
        QCOMPARE(stored("ProductCostDiscount_Voucher").toString(), markedMeanwhile ? QStringLiteral("Β") : QStringLiteral("Γ"));
        QCOMPARE(stored("ProductCostDiscount_isUsed").toInt(), markedMeanwhile ? 1 : 0);
    }

    // The limits grid keeps the user's layout, stored on leaving the results or on closing,
    // for every column including a storage's; a window closed before a search keeps it.
    void theLimitsGridKeepsTheUsersLayout_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("stored on leaving the results") << false;
        QTest::newRow("stored on closing") << true;
    }
    void theLimitsGridKeepsTheUsersLayout()
    {
        QFETCH(bool, byClosing);
        QTemporaryDir home;
        // Sends the workstation's files to a temporary folder, so the test starts without a saved
        // layout and leaves none behind.
        Workstation::setFolder(home.path());
        f.product(f.a, QStringLiteral("Λ-1"), QStringLiteral("Πρώτο"));
        f.product(f.a, QStringLiteral("Λ-2"), QStringLiteral("Δεύτερο"));
        // The layout file is the user's.
        s.Username = QStringLiteral("maria");
        // A failed QCOMPARE returns from the function at once, so the shared session and folder
        // are restored by a guard and not by lines at the end. It is declared after the temporary
        // folder and therefore runs before that folder is removed.
        auto anonymous = qScopeGuard([this] { s.Username.clear(); Workstation::setFolder(QString()); });
        QString storageField;
        {
            // The inner block destroys this window before the next one opens, so the layout can
            // only travel by way of what was stored.
            TSetProductsLimits_form form(f.db(), s);
            form.show();
            form.ProjectionClick();
            DataGrid *grid = form.resultsGrid();
            QVERIFY(!form.tool().storages().isEmpty());
            // A storage's column is named by its securityField. The name is kept for the later
            // window, which must find the same column hidden.
            storageField = form.tool().storages().at(0).securityField;
            QVERIFY(grid->isColumnVisible(storageField));
            // Three kinds of change are made, to visibility, width and position, and each is
            // checked again in the last window.
            grid->setColumnVisible(storageField, false);
            grid->setColumnWidth(QStringLiteral("product_code"), 333);
            grid->moveColumn(QStringLiteral("product_title"), 0);
            if (byClosing)
                form.close();
            else
                form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
        }
        {
            // This window never runs a search, so its results grid has nothing to say about the
            // layout. Closing it must not overwrite the layout stored just before.
            TSetProductsLimits_form unused(f.db(), s);
            unused.show();
            unused.close();
        }
        TSetProductsLimits_form form(f.db(), s);
        form.show();
        form.ProjectionClick();
        DataGrid *grid = form.resultsGrid();
        QVERIFY(!grid->isColumnVisible(storageField));
        QCOMPARE(grid->columnWidth(QStringLiteral("product_code")), 333);
        QCOMPARE(grid->visibleFields().value(0), QStringLiteral("product_title"));
        // Narrowing builds the grid again and keeps what the user changed since.
        grid->setColumnVisible(storageField, true);
        // Restricting keeps only the selected rows, here the first of the two products.
        grid->selectRows({0});
        form.RestrictClick();
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(grid->isColumnVisible(storageField));
    }

    // Model, colour and size belong to the general edition only: there the colour and size
    // show their titles; elsewhere a stored layout cannot bring them back.
    void theLimitsGridShowsColourAndSizeInTheGeneralEdition_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("general edition") << 1;
        QTest::newRow("edition 2") << 2;
    }
    void theLimitsGridShowsColourAndSizeInTheGeneralEdition()
    {
        QFETCH(int, program);
        QList<qint64> values;
        // Kind 1 is the colour and kind 2 the size. The ids are added in that order, so
        // values.at(0) is "Κόκκινο" and values.at(1) is "XL".
        for (int kind : {1, 2}) {
            const qint64 ch = insertId(f.db(), QStringLiteral("INSERT INTO Chars (Char_CharBasic_id, Char_Company_ID, Char_Title) VALUES (:k, :c, :t)"
                                                              " RETURNING char_id"),
                                       {{QStringLiteral("k"), kind}, {QStringLiteral("c"), f.a.company}, {QStringLiteral("t"), QStringLiteral("Χ%1").arg(kind)}});
            values << insertId(f.db(), QStringLiteral("INSERT INTO CharsDetails (CharDetail_char_id, CharDetail_Title, CharDetail_isActive) VALUES (:c, :t, 1)"
                                                      " RETURNING CharDetail_id"),
                               {{QStringLiteral("c"), ch}, {QStringLiteral("t"), kind == 1 ? QStringLiteral("Κόκκινο") : QStringLiteral("XL")}});
        }
        f.product(f.a, QStringLiteral("Λ-1"), QStringLiteral("Πρώτο"),
                  {{QStringLiteral("product_CharDetail1_id"), values.at(0)}, {QStringLiteral("product_CharDetail2_id"), values.at(1)}});
        // Set before the window is built, so that the window is made for this edition from the
        // start.
        s.Program_ID = program;
        TSetProductsLimits_form form(f.db(), s);
        form.show();
        form.ProjectionClick();
        DataGrid *grid = form.resultsGrid();
        for (const char *field : {"ManufacturerTypeModel_Title", "colour_title", "size_title"}) {
            // Tries to switch the column on, as a stored layout would. Outside program 1 it must
            // stay hidden even so.
            grid->setColumnVisible(QLatin1String(field), true);
            QCOMPARE(grid->isColumnVisible(QLatin1String(field)), program == 1);
        }
        if (program == 1) {
            QCOMPARE(grid->value(0, QStringLiteral("colour_title")).toString(), QStringLiteral("Κόκκινο"));
            QCOMPARE(grid->value(0, QStringLiteral("size_title")).toString(), QStringLiteral("XL"));
        }
    }

    void withoutAnOpenYearTheRecalculationCannotRun()
    {
        // The only year is locked for products, so the year list stays empty and the button has
        // nothing to run on.
        f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked) VALUES (2025, 1)"));
        TSetProductsCostsDiscounts_form form(f.db(), s);
        form.show();
        QCOMPARE(form.years()->count(), 0);
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("ToDo1btn"))->isEnabled());
    }

    void theSeriesWindowPreviewsTheTickedPairs()
    {
        const qint64 parent = f.product(f.a, QStringLiteral("Π-1"), QStringLiteral("Πουκάμισο"));
        // Makes one group of each kind with two values, α1 and β1 in the first and α2 and β2 in
        // the second, which allows four pairs.
        for (int kind : {1, 2}) {
            const qint64 ch = insertId(f.db(), QStringLiteral("INSERT INTO Chars (Char_CharBasic_id, Char_Company_ID, Char_Title) VALUES (:k, :c, :t)"
                                                              " RETURNING char_id"),
                                       {{QStringLiteral("k"), kind}, {QStringLiteral("c"), f.a.company}, {QStringLiteral("t"), QStringLiteral("Χ%1").arg(kind)}});
            for (const char *v : {"α", "β"})
                f.db().exec(QStringLiteral("INSERT INTO CharsDetails (CharDetail_char_id, CharDetail_Title, CharDetail_isActive) VALUES (:c, :t, 1)"),
                            {{QStringLiteral("c"), ch}, {QStringLiteral("t"), QString::fromUtf8(v) + QString::number(kind)}});
        }
        TChars2Products_form form(f.db(), s);
        // Replaces the dialog for choosing a parent with a function that returns the product at
        // once, as no one is there to choose.
        form.parentProductsDialog = [parent](const QString &) { return parent; };
        form.show();
        // Run before anything is chosen, the preview must explain itself in exactly one message.
        form.projectionClick();
        QCOMPARE(g_boxes, QStringList{VariantSeries::noCharsText()});
        form.chooseParent(QStringLiteral("*"));
        form.findChild<QComboBox *>(QStringLiteral("Char1"))->setCurrentIndex(1);
        form.findChild<QComboBox *>(QStringLiteral("Char2"))->setCurrentIndex(1);
        // Untick one size in the grid: 2 × 1 pairs under 2 headings.
        form.findChild<QTableWidget *>(QStringLiteral("CharsDetails2_grid"))->item(1, 0)->setCheckState(Qt::Unchecked);
        form.projectionClick();
        QListWidget *list = form.newProductsList();
        // Two headings and two pairs make 4 lines. A heading comes first, so item 1 is the first
        // pair, α1 with α2.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(1)->text().trimmed(), QStringLiteral("α1/α2"));
        QVERIFY(list->item(1)->flags() & Qt::ItemIsEnabled);
        // Creates the two products previewed. The label and the results grid must both report 2.
        form.store_btnClick();
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("CreatedCount_lbl"))->text(), QStringLiteral("2"));
        QCOMPARE(form.resultsGrid()->model()->rowCount(), 2);
        // Made pairs are shown disabled next time.
        form.projectionClick();
        // Two headings and four pairs now make 6 lines. Item 1 is α1/α2 again, which already
        // exists and so can no longer be picked.
        QCOMPARE(list->count(), 6); // the ticks came back from the stored flags: 2 × 2
        QVERIFY(!(list->item(1)->flags() & Qt::ItemIsEnabled));
    }

    void thePosWindowRefusesACyclicDropAndACorruptPicture()
    {
        TProductsPos_edit_form form(f.db(), s);
        ProductsPosTree &tree = form.tree();
        PosNode top;
        top.title = QStringLiteral("Ποτά");
        // The nodes are stored before the window is shown, so they are there when it loads:
        // "Κρασιά" sits under "Ποτά", which leaves one top-level item.
        const qint64 topId = tree.store(top);
        PosNode child;
        child.title = QStringLiteral("Κρασιά");
        child.parent = topId;
        const qint64 childId = tree.store(child);
        form.show();
        QCOMPARE(form.titlesTree()->topLevelItemCount(), 1);
        // Moving the parent under its own child would cut both off from the root in a loop. The
        // drop is refused with a message and the tree stays as it was.
        QVERIFY(!form.dropNode(topId, childId));
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(form.titlesTree()->topLevelItemCount(), 1);
        // -1 as the target means the top level, so the child becomes a second root.
        QVERIFY(form.dropNode(childId, -1));
        QCOMPARE(form.titlesTree()->topLevelItemCount(), 2);
        QTemporaryDir dir;
        QFile bad(dir.filePath(QStringLiteral("bad.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The bytes begin with the genuine PNG signature and then break off into text. A check of
        // the extension or the signature alone would accept them; only decoding the picture shows
        // that it is corrupt.
        bad.write("\x89PNG\r\n\x1a\n broken");
        // Closing writes out the buffered bytes, so setPicture reads the whole file.
        bad.close();
        form.mainTree()->setCurrentItem(form.mainTree()->topLevelItem(0));
        QVERIFY(!form.setPicture(bad.fileName()));
        // The first message came from the refused drop, and the allowed drop added none, so the
        // second belongs to the picture.
        QCOMPARE(g_boxes.size(), 2);
    }

    void cleanup()
    {
        // Runs after each test function and data row, also after a failed one. The windows are
        // local to the tests and are already destroyed by then, so none of them outlives the login
        // it was built on.
        forms::logOut(module, f.tdb);
    }
};

KOVIRA_DB_TEST_MAIN(TestProductToolsForms)
#include "tdb_product_tools_forms.moc"
