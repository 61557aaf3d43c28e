// The product index window over a real database: what each edition shows, the question
// before a search without filters, "Διαγραφή" by rights and offline, refused input, the
// grid mode of each open index, and the lists of the session company only. With
// KOVIRA_SHOTS set, results of editions 1 and 2 are saved there as PNGs.
#include "products/procedures/ProductIndexActions.h"
#include "products/ui/TProductsAdvSearch_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/util/Messages.h"
#include "core/model/session/Workstation.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Drives the real index form against a fixture database holding two companies, and checks what the
// user would see as well as what ends up in the tables. init() refills the database before each
// test row, open() builds a form for one session, and the tests then fill filters by control name,
// run refresh_btnClick() and read the grid, its model or SQL. Message boxes never appear: their
// texts land in shown and a fixed answer goes back to the form. Counts in the tests lean on
// catalogue(): company a owns KR-1, KR-2 and SK-1, while company b owns another KR-1 that must not
// show up or change.
class TestProductIndexForm : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Texts of the message boxes raised so far, oldest first. init() empties it, so shown.size()
    // counts from the start of the test row unless the test clears it again.
    QStringList shown;
    // open() copies this into the session, so a test that wants layouts saved must set it before
    // opening a form.
    QString userName; // empty: no layout file

    // Builds and shows a form for user a of company a. The defaults are edition 1, data set grid,
    // online, "yes" to questions and dates free to change. The caller owns the form, and it must
    // not outlive the test object because its message hook writes to shown.
    std::unique_ptr<TProductsAdvSearch_form> open(int program = 1, int mode = 0, bool offline = false, int answer = mrYes, bool cannotChangeDate = false)
    {
        IndexSession s;
        s.companyId = f.a.company;
        s.userId = f.a.user;
        s.programId = program;
        s.offline = offline;
        // Both shops of company a go in as one comma-separated list of ids.
        s.visibleShops = QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2);
        s.cannotChangeDate = cannotChangeDate;
        s.gridMode = mode;
        // One caption for the first price column; editionShowsItsTabsAndColumns() looks for it in
        // the header of product_price01.
        s.priceCaptions = QStringList{QStringLiteral("Τιμή Καταλόγου")};
        s.userName = userName;
        auto form = std::make_unique<TProductsAdvSearch_form>(f.db(), s);
        // Replacing the hook keeps a modal box from blocking the run. The answer is captured by
        // value and is the same for all questions of this form, so a test that needs another
        // answer opens another form.
        form->messageBox = [this, answer](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return answer;
        };
        form->resize(1100, 720);
        form->show();
        return form;
    }

    // Finds a filter control by name and type. A wrong name or a wrong type both give null from
    // the cast and end the run through qFatal: QVERIFY cannot be used here, as it leaves the
    // function with a plain return and this one must return a pointer.
    template <class W>
    static W *child(TProductsAdvSearch_form &form, const char *name)
    {
        auto *w = qobject_cast<W *>(form.control(QString::fromLatin1(name)));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Titles of the visible tabs in tab order. Hidden tabs still count in count() and keep their
    // index, so visibility has to be asked tab by tab.
    static QStringList visibleTabs(QTabWidget *tabs)
    {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                out << tabs->tabText(i);
        return out;
    }

    // Does nothing unless KOVIRA_SHOTS names a folder, which is created when needed. A failed save
    // marks the test as failed, but QVERIFY returns from this helper only, so the caller carries
    // on.
    void shot(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }

    // The products and categories the tests count on. For company a, a search for "KR" gives 2
    // rows, "SK" gives 1 and no filter gives 3. Adding a product here changes the numbers expected
    // in many tests.
    void catalogue()
    {
        f.product(f.a, QStringLiteral("KR-1"), QStringLiteral("Κρέμα ημέρας"));
        f.product(f.a, QStringLiteral("KR-2"), QStringLiteral("Κρέμα νύχτας"));
        const qint64 frame = f.product(f.a, QStringLiteral("SK-1"), QStringLiteral("Σκελετός"));
        f.db().exec(QStringLiteral("UPDATE Products SET product_skeletoi_colorSkeletou = 'Μαύρο', product_freeQuantity = 4 WHERE product_id = :id"),
                    {{QStringLiteral("id"), frame}});
        // The same code as a product of company a, on purpose: a query that forgets the company
        // would find or change this row too.
        f.product(f.b, QStringLiteral("KR-1"), QStringLiteral("Κρέμα άλλης εταιρείας"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Καλλυντικά Α')"),
                    {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Κατηγορία Β')"),
                    {{QStringLiteral("c"), f.b.company}});
    }

private slots:
    // Qt Test runs this before each data row, not once per test function. catalogue() has to come
    // after setUp() because it uses the company ids in f.a and f.b.
    void init()
    {
        f.setUp();
        shown.clear();
        userName.clear();
        catalogue();
    }

    // The three column lists stand for three states: shownColumns are on screen, offered ones are
    // off screen but still available to the user, and withdrawn ones are hidden as data fields.
    // The values of a row must follow the order of the addColumn calls.
    void editionShowsItsTabsAndColumns_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("modelFilter");
        QTest::addColumn<QStringList>("shownColumns");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("withdrawn");
        QTest::newRow("1 general") << 1 << QStringList{"Γενικά", "Χρώμα-Μέγεθος", "Επιπλέον"} << true << QStringList{"product_code"}
                                   << QStringList{"product_chardetail1_id", "product_fakoi_sphere", "product_weight"}
                                   << QStringList{"product_skeletoi_eidos_id", "product_hliou_colorfakou"};
        QTest::newRow("2 optical") << 2 << QStringList{"Γενικά", "Οφθαλμικοί Φακοί", "Φακοί Επαφής", "Σκελετοί Οράσεως", "Γυαλιά Ηλίου", "Επιπλέον"} << false
                                   << QStringList{"product_code", "product_skeletoi_colorskeletou"}
                                   << QStringList{"product_skeletoi_eidos_id", "product_fakoi_sphere"}
                                   << QStringList{"product_chardetail1_id", "product_weight"};
        // Same tabs as edition 2, but product_skeletoi_colorskeletou moves from shown to
        // withdrawn, so this row tells the two optical editions apart.
        QTest::newRow("3 optical resales") << 3 << QStringList{"Γενικά", "Οφθαλμικοί Φακοί", "Φακοί Επαφής", "Σκελετοί Οράσεως", "Γυαλιά Ηλίου", "Επιπλέον"}
                                           << false << QStringList{"product_code"} << QStringList{"product_hliou_eidos_id", "product_fakoiepafhs_cylinder"}
                                           << QStringList{"product_chardetail2_id", "product_weight", "product_skeletoi_colorskeletou"};
    }
    // Checks the filter side before the search and the grid side after it, since the columns are
    // read from the grid with a result loaded.
    void editionShowsItsTabsAndColumns()
    {
        QFETCH(int, program);
        QFETCH(QStringList, tabs);
        QFETCH(bool, modelFilter);
        QFETCH(QStringList, shownColumns);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, withdrawn);
        auto form = open(program);
        QCOMPARE(visibleTabs(form->findChild<QTabWidget *>(QStringLiteral("FilterPages"))), tabs);
        // isVisibleTo() asks whether the control would show if the form did, so the answer does
        // not depend on the form being on screen.
        QCOMPARE(form->control(QStringLiteral("ManufacturerTypeModel"))->isVisibleTo(form.get()), modelFilter);
        // Read before the first search: with no results yet, the second page cannot be chosen.
        QVERIFY(!form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->isTabEnabled(1));
        // "SK" matches SK-1 alone, hence the single row below. As a filter is set, the search must
        // also run without a question, which the empty shown confirms.
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("SK"));
        form->refresh_btnClick();
        QCOMPARE(shown, QStringList());
        DataGrid *grid = form->grid();
        QCOMPARE(grid->filteredRowCount(), 1);
        for (const QString &c : shownColumns)
            QVERIFY2(grid->isColumnVisible(c) && !grid->isDataFieldHidden(c), qPrintable(c));
        for (const QString &c : offered)
            QVERIFY2(!grid->isColumnVisible(c) && !grid->isDataFieldHidden(c), qPrintable(c));
        for (const QString &c : withdrawn)
            QVERIFY2(grid->isDataFieldHidden(c), qPrintable(c));
        // The text is compared whole, with its leading space and the two spaces before the number.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("ResultCount_pane"))->text(), QStringLiteral(" Αποτελέσματα :  1"));
        const int price = form->resultModel()->columnIndex(QStringLiteral("product_price01"));
        QCOMPARE(form->resultModel()->headerData(price, Qt::Horizontal).toString(), QStringLiteral("Τιμή Καταλόγου"));
        if (program <= 2)
            shot(*form, QStringLiteral("product-index-edition%1.png").arg(program));
    }

    // The expected 3 rows are company a's products; company b's product is left out even without
    // filters. The server mode row answers "no" and still expects 3 rows, which shows that the
    // answer was never asked for.
    void noFilterAsksInTheDataSetGridOnly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("rows");
        QTest::newRow("data set, yes") << 0 << int(mrYes) << 1 << 3;
        QTest::newRow("data set, no: nothing runs") << 0 << int(mrNo) << 1 << 0;
        QTest::newRow("server mode asks nothing") << 1 << int(mrNo) << 0 << 3;
    }
    void noFilterAsksInTheDataSetGridOnly()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, rows);
        auto form = open(1, mode, false, answer);
        child<QCheckBox>(*form, "tpIDisActive")->setCheckState(Qt::Checked); // alone it filters nothing
        form->refresh_btnClick();
        // Counts this exact text instead of the size of shown, so another message, such as one
        // about an empty result, would not disturb the number.
        QCOMPARE(int(shown.count(QString::fromUtf8("Δεν έχετε επιλέξει φίλτρα και η αναζήτηση θα φέρει όλα τα καταχωρημένα προϊόντα, είστε σίγουροι ότι "
                                                     "θέλετε να συνεχίσετε; Η αναζήτηση χωρίς φίλτρα μπορεί να αργήσει ή και να δημιουργήσει ανεπιθύμητη "
                                                     "συμπεριφορά του προγράμματος."))),
                 questions);
        // After "no" there may be no model at all, because no search has run; a missing model
        // counts as 0 rows.
        QCOMPARE(form->resultModel() ? form->resultModel()->rowCount() : 0, rows);
        // Server mode is expected only where a search ran: mode 1 with 3 rows gives true, and the
        // two data set rows give false whether or not a model exists.
        QCOMPARE(form->resultModel() != nullptr && form->resultModel()->isServerMode(), mode == 1 && rows > 0);
    }

    // The count under the grid follows a filter typed inside the grid, in both grid modes.
    void countFollowsTheGridFilter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("data set") << 0;
        QTest::newRow("server mode") << 1;
    }
    // Goes from 3 to 2 and back to 3: two of the three titles contain "Κρέμα", and clearing the
    // grid's own filter brings the frame back without a new search.
    void countFollowsTheGridFilter()
    {
        QFETCH(int, mode);
        auto form = open(1, mode);
        // "%" counts as a filter, so no question is asked, yet it matches all of the company's
        // codes.
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("%"));
        form->refresh_btnClick();
        auto *pane = form->findChild<QLabel *>(QStringLiteral("ResultCount_pane"));
        QCOMPARE(pane->text(), QStringLiteral(" Αποτελέσματα :  3"));
        form->grid()->setQuickFilter(QStringLiteral("Κρέμα"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        QCOMPARE(pane->text(), QStringLiteral(" Αποτελέσματα :  2"));
        form->grid()->clearFilter();
        QCOMPARE(pane->text(), QStringLiteral(" Αποτελέσματα :  3"));
    }

    // Up and Down in the open notes editor store the text, close the editor and move the row.
    void arrowsLeaveTheNotesEditor_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << 1;
        QTest::newRow("up") << int(Qt::Key_Up) << 1 << 0;
    }
    // The search for "KR" leaves two rows, 0 and 1, so Down starts on the first and Up on the
    // second and both have somewhere to go.
    void arrowsLeaveTheNotesEditor()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        auto form = open();
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("KR"));
        form->refresh_btnClick();
        // Switches the grid to editing; the cell editor is opened further down.
        form->findChild<QPushButton *>(QStringLiteral("Edit_btn"))->click();
        DataGrid *grid = form->grid();
        QAbstractItemView *view = grid->view();
        grid->setColumnVisible(QStringLiteral("product_info"), true);
        const QModelIndex cell = view->model()->index(from, grid->columnOf(QStringLiteral("product_info")));
        view->setCurrentIndex(cell);
        // The id is taken before the key press, because afterwards the focus is on another row and
        // focusedValue() would name the wrong product.
        const qint64 product = grid->focusedValue(QStringLiteral("product_id")).toLongLong();
        view->edit(cell);
        // An item view places its cell editor directly in the viewport, so a line edit among the
        // direct children is the editor. The QPointer turns null if the view deletes it, which
        // makes the check after the key press possible.
        QPointer<QLineEdit> editor = view->viewport()->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(editor);
        editor->setText(QStringLiteral("σημείωση"));
        QTest::keyClick(editor, Qt::Key(key));
        // Closing may delete the editor at once or hide it and delete it later from the event
        // loop, so either state counts as closed.
        QVERIFY(!editor || !editor->isVisible());
        QCOMPARE(view->currentIndex().row(), to);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_info FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), product}}).toString(),
                 QStringLiteral("σημείωση"));
    }

    // A closed index stores its view's layout in the user's file and the next one restores
    // it; in server mode the per-storage view keeps a layout of its own.
    void layoutIsStoredPerView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("perStorageOwnLayout");
        QTest::newRow("data set: one view") << 0 << false;
        QTest::newRow("server mode: two views") << 1 << true;
    }
    // Opens three forms in turn. The first hides product_code and sets a width, the second must
    // find both again, and the third searches per storage. There the code column is still hidden
    // in data set mode, which has one view, and visible in server mode, where that view never had
    // the change.
    void layoutIsStoredPerView()
    {
        QFETCH(int, mode);
        QFETCH(bool, perStorageOwnLayout);
        QTemporaryDir home;
        // The layout file goes to a temporary folder, so the run neither reads nor changes real
        // layouts. Together with the user name this must be set before the first open().
        Workstation::setFolder(home.path());
        userName = QStringLiteral("χρήστης");
        // The per-storage box is ticked before the search so that the search loads the wanted
        // view. Each call makes a new form, so a layout found in it can only have come from the
        // file.
        auto search = [&](bool perStorage) {
            auto form = open(1, mode);
            form->findChild<QCheckBox *>(QStringLiteral("PerQuantityCheckBox"))->setChecked(perStorage);
            child<QLineEdit>(*form, "code")->setText(QStringLiteral("KR"));
            form->refresh_btnClick();
            return form;
        };
        {
            auto form = search(false);
            QVERIFY(form->grid()->isColumnVisible(QStringLiteral("product_code")));
            form->grid()->setColumnVisible(QStringLiteral("product_code"), false);
            // An odd width that is unlikely to be a default, so finding 321 again means it was
            // restored.
            form->grid()->setColumnWidth(QStringLiteral("product_title"), 321);
            // Closing is what writes the layout, and it has to happen before the next form is
            // opened, as that one reads the file.
            form->close();
        }
        QVERIFY(QFileInfo::exists(tableLayoutFile(userName)));
        {
            auto form = search(false);
            QVERIFY(!form->grid()->isColumnVisible(QStringLiteral("product_code")));
            QCOMPARE(form->grid()->columnWidth(QStringLiteral("product_title")), 321);
            form->close();
        }
        {
            auto form = search(true);
            QCOMPARE(form->grid()->isColumnVisible(QStringLiteral("product_code")), perStorageOwnLayout);
            form->close();
        }
        // The temporary folder is removed when home goes out of scope, so later tests must not
        // keep pointing at it.
        Workstation::setFolder(QString());
    }

    void deleteByRightsAndOffline_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right, online") << true << false << true;
        QTest::newRow("right, offline") << true << true << false;
        QTest::newRow("no right, online") << false << false << false;
        QTest::newRow("no right, offline") << false << true << false;
    }
    // The button is enabled only with the right and online, one row out of the four. The grant
    // comes before open() so that the new form finds it; Security_Delete follows the right alone
    // and stays true offline.
    void deleteByRightsAndOffline()
    {
        QFETCH(bool, granted);
        QFETCH(bool, offline);
        QFETCH(bool, enabled);
        f.grant(f.a.user, f.rightDelete, granted);
        auto form = open(1, 0, offline);
        QCOMPARE(form->Security_Delete, granted);
        auto *del = form->findChild<QPushButton *>(QStringLiteral("delete_btn"));
        QCOMPARE(del->text(), QStringLiteral("Διαγραφή"));
        QWidget *page = form->findChild<QWidget *>(QStringLiteral("ServerModeResults_tab"));
        // isEnabledTo(page) leaves the state of the page itself out. Without that, a results page
        // disabled for want of a search would make the button look disabled in all four rows.
        QCOMPARE(del->isEnabledTo(page), enabled);
        // Switching the form's controls off must also disable the button for a user who has the
        // right.
        form->SetEnabledProperty(false);
        QVERIFY(!del->isEnabledTo(page));
    }

    // A word in a number field stops the search before it replaces anything: one message quoting
    // the word, both filters as typed, and the 2 rows of the earlier search still in the grid.
    void badRangeIsRefusedAndFiltersKept()
    {
        auto form = open();
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("KR"));
        form->refresh_btnClick();
        QCOMPARE(form->grid()->filteredRowCount(), 2);
        child<QLineEdit>(*form, "Lianikh1")->setText(QStringLiteral("δέκα"));
        child<QLineEdit>(*form, "Lianikh2")->setText(QStringLiteral("20"));
        form->refresh_btnClick();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).contains(QStringLiteral("δέκα")));
        QCOMPARE(child<QLineEdit>(*form, "Lianikh1")->text(), QStringLiteral("δέκα"));
        QCOMPARE(child<QLineEdit>(*form, "code")->text(), QStringLiteral("KR"));
        QCOMPARE(form->grid()->filteredRowCount(), 2); // the last result stays
    }

    // Walks through one edit: a word is refused, a number is stored, and the product with the same
    // code in company b keeps its price.
    void editedCellWordIsRefused()
    {
        auto form = open();
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("KR-1"));
        form->refresh_btnClick();
        // Reads company b's price from the database on each call, once before the edit and once
        // after it.
        auto otherPrice = [this] {
            return f.db().scalar(QStringLiteral("SELECT product_priceLianikhs FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), f.b.company}});
        };
        const QVariant otherBefore = otherPrice();
        auto *edit = form->findChild<QPushButton *>(QStringLiteral("Edit_btn"));
        QVERIFY(edit->isEnabled());
        edit->click();
        QCOMPARE(edit->text(), QStringLiteral("Αποθήκευση"));
        GridDataModel *m = form->resultModel();
        const int price = m->columnIndex(QStringLiteral("product_priceLianikhs"));
        // Refusal has two signs: setData() returns false and one message quotes the typed text.
        QVERIFY(!m->setData(m->index(0, price), QStringLiteral("πολλά")));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).contains(QStringLiteral("πολλά")));
        // A good value is written with the stamps; computed columns do not take typing.
        QVERIFY(m->setData(m->index(0, price), QStringLiteral("12,5")));
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT product_priceLianikhs FROM Products WHERE product_code = 'KR-1' AND product_company_id = :c"),
                                                  {{QStringLiteral("c"), f.a.company}})),
                 Money::fromString(u"12.5"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_LinkSync FROM Products WHERE product_code = 'KR-1' AND product_company_id = :c"),
                               {{QStringLiteral("c"), f.a.company}})
                     .toInt(),
                 1);
        QVERIFY(!m->isCellEditable(m->columnIndex(QStringLiteral("Product_Anam_Plus_Free"))));
        QVERIFY(!m->isCellEditable(m->columnIndex(QStringLiteral("product_TotalQuantity"))));
        QCOMPARE(otherPrice(), otherBefore);
        // The same button ends the edit, and its caption goes from "Αποθήκευση" back to
        // "Επεξεργασία".
        edit->click();
        QCOMPARE(edit->text(), QStringLiteral("Επεξεργασία"));
    }

    // Both forms are opened before either one searches. If the mode were shared, the second open()
    // would have switched the first form to server mode as well.
    void gridModeBelongsToEachIndex()
    {
        auto dataSet = open(1, 0);
        auto server = open(1, 1);
        for (auto *form : {dataSet.get(), server.get()}) {
            child<QLineEdit>(*form, "code")->setText(QStringLiteral("KR"));
            form->refresh_btnClick();
        }
        QVERIFY(!dataSet->resultModel()->isServerMode());
        QVERIFY(server->resultModel()->isServerMode());
        QCOMPARE(dataSet->grid()->filteredRowCount(), 2);
        QCOMPARE(server->grid()->filteredRowCount(), 2);
    }

    void listsAndDocumentsOfTheCompanyOnly()
    {
        auto form = open();
        auto *category = child<QComboBox>(*form, "Category");
        // Greater than 0, not merely found: the company's category has to come after the first
        // entry of the list.
        QVERIFY(category->findText(QStringLiteral("Καλλυντικά Α")) > 0);
        QCOMPARE(category->findText(QStringLiteral("Κατηγορία Β")), -1);
        // The document picker needs both days; another company's document shows nothing.
        form->pickDocument = [](int, const QString &, const QString &) { return 0; };
        form->BuysSelectClick();
        QCOMPARE(shown, QStringList{"Πρέπει να επιλέξετε ημερομηνίες παραστατικών."});
        child<QDateEdit>(*form, "Date1")->setDate(QDate(2026, 1, 1));
        // The second date is earlier than the first, so Date1 is pulled back from 1 January 2026
        // to 1 December 2025.
        child<QDateEdit>(*form, "Date2")->setDate(QDate(2025, 12, 1));
        QCOMPARE(child<QDateEdit>(*form, "Date1")->date(), QDate(2025, 12, 1)); // the pair stays in order
        const qint64 other = insertId(f.db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_number) VALUES (:c, 7) RETURNING Voucher_id"),
                                      {{QStringLiteral("c"), f.b.company}});
        // Hands out the foreign document for type 1 only, so the voucher_id check also proves that
        // SalesSelectClick() asks for that type.
        form->pickDocument = [other](int type, const QString &, const QString &) { return type == 1 ? int(other) : 0; };
        form->SalesSelectClick();
        QCOMPARE(form->voucher_id, int(other));
        // The id is taken from the picker, but the number shown is looked up within the session's
        // company, so nothing appears for a document of company b.
        QCOMPARE(child<QLineEdit>(*form, "SelVoucher")->text(), QString());
        form->refresh_btnClick();
        QCOMPARE(form->resultModel() ? form->resultModel()->rowCount() : 0, 0);
        QCOMPARE(shown.last(), QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
    }

    void clearingKeepsDocumentDatesWhenLocked_data()
    {
        QTest::addColumn<bool>("cannotChangeDate");
        QTest::newRow("may change dates") << false;
        QTest::newRow("may not change dates") << true;
    }
    // Fills one control of each kind, presses new, and checks what was emptied. Date1 keeps 1
    // January 2026 only when the session may not change dates; the per-storage box is kept in both
    // rows, as it chooses a view and is not a filter.
    void clearingKeepsDocumentDatesWhenLocked()
    {
        QFETCH(bool, cannotChangeDate);
        auto form = open(2, 0, false, mrYes, cannotChangeDate);
        child<QLineEdit>(*form, "skeletoi_modello")->setText(QStringLiteral("AB"));
        child<QLineEdit>(*form, "fakoi_sphere1")->setText(QStringLiteral("-1"));
        child<QCheckBox>(*form, "eshopisActive")->setCheckState(Qt::Checked);
        child<QComboBox>(*form, "ActiveProduct")->setCurrentIndex(2);
        child<QDateEdit>(*form, "Date1")->setDate(QDate(2026, 1, 1));
        form->voucher_id = 5;
        form->findChild<QCheckBox *>(QStringLiteral("PerQuantityCheckBox"))->setChecked(true);
        form->newClick();
        QCOMPARE(child<QLineEdit>(*form, "skeletoi_modello")->text(), QString());
        QCOMPARE(child<QLineEdit>(*form, "fakoi_sphere1")->text(), QString());
        // The cleared state is the middle one, not unchecked.
        QCOMPARE(child<QCheckBox>(*form, "eshopisActive")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(child<QComboBox>(*form, "ActiveProduct")->currentText(), QStringLiteral("Όλα"));
        QCOMPARE(form->voucher_id, 0);
        QCOMPARE(child<QDateEdit>(*form, "Date1")->date() == QDate(2026, 1, 1), cannotChangeDate);
        QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("PerQuantityCheckBox"))->isChecked());
    }

    // The signal is emitted directly with the view's current index, so row 0 must be focused
    // first; without a focused row there would be no valid index to send.
    void doubleClickOpensTheCard()
    {
        auto form = open(1, 1);
        qint64 opened = 0;
        form->openProduct = [&opened](qint64 id) { opened = id; };
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("SK-1"));
        form->refresh_btnClick();
        form->grid()->setFocusedRow(0);
        const QModelIndex at = form->grid()->view()->currentIndex();
        QVERIFY(at.isValid());
        Q_EMIT form->grid()->view()->doubleClicked(at);
        QCOMPARE(opened, f.db().scalar(QStringLiteral("SELECT product_id FROM Products WHERE product_code = 'SK-1'")).toLongLong());
    }

    // The flags change the session company's listed products only and count what changed;
    // a list that is not whole numbers is refused with nothing written.
    void flagsChangeOnlyTheCompanysProducts_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("todo");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("value");
        QTest::newRow("not active") << "active" << 1 << "Product_notActive" << 1;
        QTest::newRow("e-shop on") << "eshop" << 0 << "product_eshopisActive" << 1;
        QTest::newRow("b2b on") << "eshop" << 2 << "product_b2bisActive" << 1;
    }
    // Passes the ids of both companies in one list such as (1,2,3,4). The first call changes
    // company a's 3 products, the second finds them already set and returns 0, and company b's
    // stay as they were.
    void flagsChangeOnlyTheCompanysProducts()
    {
        QFETCH(QString, procedure);
        QFETCH(int, todo);
        QFETCH(QString, column);
        QFETCH(int, value);
        QStringList all;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_id FROM Products"));
        while (q.next())
            all << q.value(0).toString();
        // q is a reference to a query held by the database object, so it is released before
        // further statements run on the same connection.
        q.finish();
        const QString ids = all.join(u',');
        const int theirs = f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), f.b.company}}).toInt();
        // Without products of the other company in the list, the later check that none of them
        // changed would pass for no reason.
        QVERIFY(theirs > 0);
        auto call = [&](const QString &list) {
            return procedure == QLatin1String("active") ? proc::SetProductNotActive(f.db(), {.User_id = f.a.user, .Product_id = list, .ToDo = todo}).returnValue
                                                        : proc::SetProductEshop(f.db(), {.User_id = f.a.user, .Product_id = list, .ToDo = todo}).returnValue;
        };
        QCOMPARE(call(u'(' + ids + u')'), 3);
        QCOMPARE(call(u'(' + ids + u')'), 0); // already so: nothing counted
        // A column name cannot be a bound parameter, so it is joined into the text; it comes from
        // the data rows above.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE ") + column + QStringLiteral(" = :v AND product_company_id = :c"),
                               {{QStringLiteral("v"), value}, {QStringLiteral("c"), f.a.company}}).toInt(), 3);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE ") + column + QStringLiteral(" = :v AND product_company_id = :c"),
                               {{QStringLiteral("v"), value}, {QStringLiteral("c"), f.b.company}}).toInt(), 0);
        // The leading "(1)" looks like a valid list, so this checks that the whole text is
        // examined. The count after it shows that the products are all still there.
        QVERIFY_THROWS_EXCEPTION(DbError, call(QStringLiteral("(1);DELETE FROM Products")));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt(), 3 + theirs);
    }

    // The right button's actions on the selection, in both grid modes.
    void rowMenuActsOnTheSelection_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("data set") << 0;
        QTest::newRow("server mode") << 1;
    }
    // Triggers the menu's actions directly, first with no selection and then with both "KR" rows
    // selected.
    void rowMenuActsOnTheSelection()
    {
        QFETCH(int, mode);
        auto form = open(1, mode);
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("KR"));
        form->refresh_btnClick();
        QCOMPARE(form->resultModel()->rowCount(), 2);
        // rowMenu() hands the menu to the caller. Being declared after form, it is destroyed
        // first, so its actions do not outlive the form they act on.
        std::unique_ptr<QMenu> menu(form->rowMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                items << a->text();
        QCOMPARE(items.first(), QStringLiteral("Εισαγωγή σε Παραστατικά"));
        QCOMPARE(items.last(), QStringLiteral("Αντιγραφή κωδικών σε Πρόχειρο"));
        // Separators were skipped above, so adding or removing a menu entry means changing this
        // number.
        QCOMPARE(items.size(), 19);
        // Nothing selected: said, nothing changed.
        menu->findChild<QAction *>(QStringLiteral("dxBarButton4"))->trigger();
        QCOMPARE(shown.last(), QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."));
        form->grid()->selectRows({0, 1});
        menu->findChild<QAction *>(QStringLiteral("dxBarButton4"))->trigger();
        // Counted over all companies: exactly 2 means that neither SK-1 nor company b's product
        // was touched.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE Product_notActive = 1")).toInt(), 2);
        menu->findChild<QAction *>(QStringLiteral("ProductCodesToClipboard"))->trigger();
        QCOMPARE(shown.last(), QStringLiteral("Η Διαδικασία ολοκληρώθηκε με επιτυχία."));
        // The clipboard holds the codes as one comma-separated text with an extra character at
        // each end. Those are cut off, the rest is split, and the codes are sorted because their
        // order in the selection does not matter here.
        QStringList codes = QApplication::clipboard()->text().mid(1).chopped(1).split(u',');
        codes.sort();
        QCOMPARE(codes, (QStringList{QStringLiteral("KR-1"), QStringLiteral("KR-2")}));
        // The web-shop pickers wait for their windows: the category picker is there.
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("ProductCategory_Ecom"))->isEnabled(),
                 FormRegistry::global().has(QStringLiteral("ROvud_ProductsCategories_Select_form")));
    }

    // Each product is deleted or, when in use, deactivated; a refusal is shown with its own
    // reason and the others are still handled. In both grid modes, from the row menu's
    // "Διαγραφή" as from the button.
    void deleteHandlesEachProductAndShowsARefusal_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("data set") << 0;
        QTest::newRow("server mode") << 1;
    }
    // KR-2 is made impossible to delete, then all three products are deleted in one go. KR-1 and
    // SK-1 must go and KR-2 must stay, so one product is left in the table and in the grid.
    void deleteHandlesEachProductAndShowsARefusal()
    {
        QFETCH(int, mode);
        const qint64 used = f.db().scalar(QStringLiteral("SELECT product_id FROM Products WHERE product_code = 'KR-2' AND product_company_id = :c"),
                                          {{QStringLiteral("c"), f.a.company}}).toLongLong();
        // A trigger makes the delete of one product fail inside the engine.
        if (f.db().engine() == Engine::SQLite)
            f.db().exec(QStringLiteral("CREATE TRIGGER refuse_kr2 BEFORE DELETE ON Products WHEN OLD.product_id = %1"
                                       " BEGIN SELECT RAISE(ABORT, 'refused by test'); END").arg(used));
        else
            f.db().execScript(QStringLiteral("CREATE FUNCTION refuse_kr2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                             " IF OLD.product_id = %1 THEN RAISE EXCEPTION 'refused by test'; END IF; RETURN OLD; END $$;"
                                             " CREATE TRIGGER refuse_kr2 BEFORE DELETE ON Products FOR EACH ROW EXECUTE FUNCTION refuse_kr2();").arg(used));
        auto form = open(1, mode);
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("%"));
        form->refresh_btnClick();
        QCOMPARE(form->resultModel()->rowCount(), 3);
        form->grid()->selectRows({0, 1, 2});
        // Emptied after the search so that the size checked below counts only the messages of the
        // delete.
        shown.clear();
        std::unique_ptr<QMenu> menu(form->rowMenu());
        QAction *del = menu->findChild<QAction *>(QStringLiteral("delete_popup"));
        QVERIFY(del && del->isEnabled());
        QCOMPARE(del->text(), QStringLiteral("Διαγραφή"));
        del->trigger();
        QCOMPARE(shown.size(), 2); // the question, then the one refusal
        QVERIFY2(shown.last().contains(QStringLiteral("refused by test")), qPrintable(shown.join(u'|')));
        // The other two rows are really gone, not just deactivated, since the count ignores the
        // active flag.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), f.a.company}}).toInt(), 1);
        QCOMPARE(form->resultModel()->rowCount(), 1); // searched again
    }

    // With the per-storage box ticked before the search, the model gains columns whose field names
    // start with "st"; eight are expected. Editing is not offered in this view, so the edit button
    // must be disabled even after a search with results.
    void perStorageColumnsInTheServerView()
    {
        auto form = open(1, 1);
        form->findChild<QCheckBox *>(QStringLiteral("PerQuantityCheckBox"))->setChecked(true);
        child<QLineEdit>(*form, "code")->setText(QStringLiteral("SK"));
        form->refresh_btnClick();
        QStringList captions;
        GridDataModel *m = form->resultModel();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->column(c).field.startsWith(u"st"))
                captions << m->column(c).title();
        QCOMPARE(captions.size(), 8);
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("Edit_btn"))->isEnabled());
    }
};

// The .moc include after this line is needed because a Q_OBJECT class is defined in a .cpp;
// without it the class has no meta-object code and the program does not link.
KOVIRA_DB_TEST_MAIN(TestProductIndexForm)
#include "tdb_product_index_form.moc"
