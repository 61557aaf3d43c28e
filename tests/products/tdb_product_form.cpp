// The card's widget over a real database: a product opened, edited and stored through
// the buttons. With KOVIRA_SHOTS set, the stored card is saved there as a PNG.
#include "products/ui/Tproducts_edit_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/ui/dialogs/MessageBox.h"
#include "products/procedures/ProductColumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::test;

// Drives the product card as a user would and checks the result in the database rather than in the
// widget alone. A test inserts a product through the fixture f, opens it with openProduct(), finds
// buttons and editors by object name or column, clicks or types, and reads Products back by SQL.
// The card's message boxes are replaced by a callback that records their text, so an empty list
// means that nothing was refused or asked. card() builds the form for most cases, visibleTabs()
// and type() serve the tab and field tests, and rights are granted before the form is built.
class TestProductForm : public QObject {
    Q_OBJECT
    ProductFixture f;

    // A card whose message boxes are recorded and answered `answer`.
    std::unique_ptr<Tproducts_edit_form> card(QStringList &shown, int program = 1, bool offline = false, int answer = mrYes)
    {
        // The form takes the session made here, so program, offline flag and the user's rights
        // must be settled before card() is called. Tests that change rights do their grants first.
        auto form = std::make_unique<Tproducts_edit_form>(f.db(), f.session(f.a, program, offline));
        // The callback keeps a reference to the caller's list but a copy of the answer. The list
        // must therefore outlive the form, which is why callers of card() declare their
        // QStringList before the form: locals are destroyed in reverse order.
        form->card().messageBox = [&shown, answer](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            shown << b;
            return answer;
        };
        form->resize(900, 640);
        form->show();
        return form;
    }
    // Hidden pages still count in count() and keep their index, so visibility is asked page by
    // page. The titles come out in tab order, and a comparison with the result checks the order as
    // well as the set.
    static QStringList visibleTabs(QTabWidget *pages)
    {
        QStringList out;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                out << pages->tabText(i);
        return out;
    }
    // Puts text into an editor by its widget class, in the way that tells the card about an edit.
    // A widget of another class is left alone; the caller then notices because the card never
    // reaches the Editing state.
    static void type(QWidget *editor, const QString &text)
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            // As typed (key clicks take Latin text only; insert() counts as typing too).
            e->selectAll();
            // insert() replaces the selection made just before, so the old value goes and the new
            // one does not get appended to it. setText() would emit textChanged but not
            // textEdited, which marks input by the user. The editor's validator applies here too:
            // text it rejects does not become the content.
            e->insert(text);
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(editor)) {
            // QPlainTextEdit has no separate signal for typed text, so setting the whole text
            // reports a change just as typing would. Line breaks in the text become separate
            // lines.
            t->setPlainText(text);
        } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
            // findText() looks for the exact entry and gives -1 when there is none.
            // setCurrentIndex(-1) then leaves the box without a choice, so a misspelt entry shows
            // up later as a wrong stored value, not as an error here.
            c->setCurrentIndex(c->findText(text));
        }
    }

private slots:
    // Qt Test calls init() before each test function and again before each data row. The rows can
    // therefore insert the same code, such as E1 or F1, over and over without relying on what an
    // earlier row left.
    void init() { f.setUp(); }

    // Follows one edit from opening to the stored row. The caption of delete_btn serves as the
    // visible sign of the state: Διαγραφή while the product is only read, Ακύρωση once something
    // is typed, and Διαγραφή again after a successful store.
    void productOpenedEditedAndStored()
    {
        const qint64 p = f.product(f.a, QStringLiteral("ΚΑΡ-0001"), QStringLiteral("Καρέκλα κουζίνας"),
                                   {{QStringLiteral("product_priceLianikhs"), QStringLiteral("24.90")}});
        Tproducts_edit_form form(f.db(), f.session(f.a));
        QStringList shown;
        form.card().messageBox = [&](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            shown << b;
            return 1;
        };
        form.resize(900, 640);
        form.show();
        QVERIFY(form.openProduct(p));
        auto *store = form.findChild<QPushButton *>(QStringLiteral("store_btn"));
        auto *remove = form.findChild<QPushButton *>(QStringLiteral("delete_btn"));
        auto *title = form.findChild<QLineEdit *>(QStringLiteral("title"));
        QVERIFY(store && remove && title);
        QVERIFY(store->isEnabled());
        QCOMPARE(remove->text(), QStringLiteral("Διαγραφή"));
        title->setFocus();
        // The caret goes behind the last character and any selection is dropped, so the two keys
        // are appended: "Καρέκλα κουζίνας" becomes "Καρέκλα κουζίνας 2". With the title selected,
        // the first key would wipe it.
        title->end(false);
        QTest::keyClicks(title, QStringLiteral(" 2"));
        QCOMPARE(remove->text(), QStringLiteral("Ακύρωση"));
        QTest::mouseClick(store, Qt::LeftButton);
        // A refused store would have to tell the user, and its message would be in this list.
        // Checking it before the database shows the reason in the failure output instead of just
        // an unchanged title.
        QCOMPARE(shown, QStringList());
        QCOMPARE(remove->text(), QStringLiteral("Διαγραφή"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), p}}).toString(),
                 QStringLiteral("Καρέκλα κουζίνας 2"));
        // An unset variable and an empty one both give an empty string, and the picture is
        // skipped. mkpath() also succeeds when the folder exists already. Its result is not looked
        // at, since save() returns false for a path that cannot be written and QVERIFY catches
        // that.
        const QString shots = qEnvironmentVariable("KOVIRA_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(form.grab().save(shots + QStringLiteral("/product_card_stored.png")));
        }
    }

    void withoutTheStoreRight_storeStaysDisabled()
    {
        // The right is withdrawn before the session and the form exist. The later click on add_new
        // matters because a new product is the other state in which store would normally be
        // enabled.
        f.grant(f.a.user, f.rightStore, false);
        Tproducts_edit_form form(f.db(), f.session(f.a));
        auto *store = form.findChild<QPushButton *>(QStringLiteral("store_btn"));
        QVERIFY(!store->isEnabled());
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("add_new")), Qt::LeftButton);
        QVERIFY(!store->isEnabled());
    }

    // The buttons and their toolbar items by the rights, the offline flag and the row's
    // state: N new, D delete (cancel while typing), R refresh, S store.
    void buttonsFollowRightsOfflineAndState_data()
    {
        // The three rights and the offline flag set the scene, state says how far the card is
        // taken, and enabled lists the letters of the enabled buttons. The letters must stand in
        // the order N, D, R, S, because the test appends them in that order and compares whole
        // strings.
        QTest::addColumn<bool>("mayNew");
        QTest::addColumn<bool>("mayDelete");
        QTest::addColumn<bool>("mayStore");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("shown") << true << true << true << false << "shown" << "N";
        QTest::newRow("read") << true << true << true << false << "read" << "NDRS";
        // A new product has no stored row to refresh and cannot start another one, which leaves
        // cancel (the D button) and store.
        QTest::newRow("new: store, and cancel") << true << true << true << false << "new" << "DS";
        // The user may not delete, yet D is expected: while typing, the same button cancels, and
        // cancelling needs no right. Compare the row "no delete right, read", where the missing
        // right does take the D away.
        QTest::newRow("editing: cancel instead of delete") << true << false << true << false << "editing" << "NDRS";
        QTest::newRow("no store right, read") << true << true << false << false << "read" << "NDR";
        QTest::newRow("no store right, new") << true << true << false << false << "new" << "D";
        QTest::newRow("no delete right, read") << true << false << true << false << "read" << "NRS";
        QTest::newRow("no new right, shown") << false << true << true << false << "shown" << "";
        // The click lands on a disabled button and does nothing, so the card stays as first shown.
        // Had the new product started in spite of the missing right, the result would be "DS" as
        // in the row above for a new product.
        QTest::newRow("no new right, new is not started") << false << true << true << false << "new" << "";
        // Offline, the full set of rights counts for nothing: new, delete and store are off, and
        // reading again is the one action left for an opened product.
        QTest::newRow("offline, read") << true << true << true << true << "read" << "R";
        QTest::newRow("offline, shown") << true << true << true << true << "shown" << "";
    }
    void buttonsFollowRightsOfflineAndState()
    {
        QFETCH(bool, mayNew);
        QFETCH(bool, mayDelete);
        QFETCH(bool, mayStore);
        QFETCH(bool, offline);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        const qint64 p = f.product(f.a, QStringLiteral("E1"), QStringLiteral("Ένα"));
        // All three rights are written in both directions, granted or withdrawn, so the outcome
        // does not hang on what the fixture gives the user by default.
        f.grant(f.a.user, f.rightNew, mayNew);
        f.grant(f.a.user, f.rightDelete, mayDelete);
        f.grant(f.a.user, f.rightStore, mayStore);
        QStringList shown;
        auto form = card(shown, 1, offline);
        // "new" clicks add_new and never opens the product; "read" and "editing" open it, the
        // latter with one more key in the title; "shown" does neither and tests the card as it
        // first appears.
        if (state == QLatin1String("new")) {
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("add_new")), Qt::LeftButton);
        } else if (state != QLatin1String("shown")) {
            QVERIFY(form->openProduct(p));
            if (state == QLatin1String("editing"))
                QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("title")), QStringLiteral("!"));
        }
        QString got;
        // Each entry pairs a button with its toolbar action and its letter. refresh_btn has an
        // empty action name, and *bar is then the terminating zero, so the action check is skipped
        // for it.
        for (const auto &[name, bar, letter] : {std::tuple{"add_new", "add_new_bar", u'N'}, std::tuple{"delete_btn", "delete_bar", u'D'},
                                                std::tuple{"refresh_btn", "", u'R'}, std::tuple{"store_btn", "store_bar", u'S'}}) {
            auto *b = form->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY(b);
            if (b->isEnabled())
                got += letter;
            if (*bar) {
                auto *a = form->findChild<QAction *>(QString::fromLatin1(bar));
                QVERIFY(a);
                // The toolbar action is compared with the button and not with the expected
                // letters. The two must agree in every state, whichever way the button turned out.
                QCOMPARE(a->isEnabled(), b->isEnabled());
            }
        }
        QCOMPARE(got, enabled);
        QCOMPARE(shown, QStringList());
    }

    // Editors of the economics, packaging, ledger, barcode, free-text and optical fields
    // write their columns.
    void fieldsOfEveryTabAreStored_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // as text, numbers with '.'
        // The comma is the decimal separator on the card, while the stored number is compared in
        // its '.' form: 2,5 typed must arrive as 2.5 and not as 25 or 2.
        QTest::newRow("conversion factor, comma typed") << 1 << "product_measuresSecond2First" << "2,5" << "2.5";
        QTest::newRow("levy, eight decimals") << 1 << "product_eisfora" << "0.12345678" << "0.12345678";
        QTest::newRow("weight") << 1 << "product_weight" << "1.75" << "1.75";
        QTest::newRow("salesman bonus") << 1 << "Product_Bonus4Salesman" << "3.5" << "3.5";
        QTest::newRow("second description") << 1 << "product_unititle" << "Δεύτερη περιγραφή" << "Δεύτερη περιγραφή";
        QTest::newRow("purchases account") << 1 << "product_glAgorwn" << "20.00.024" << "20.00.024";
        QTest::newRow("fifth barcode") << 1 << "Product_SupplierBarCode4" << "SUP-5" << "SUP-5";
        QTest::newRow("tenth free field") << 1 << "product_freeTextfield11" << "γραμμή 1\nγραμμή 2" << "γραμμή 1\nγραμμή 2";
        // A choice from a list, where the text shown is not what is stored: the entry's number, 2,
        // goes into the column. The lens and hearing aid rows store what the editor shows.
        QTest::newRow("serial numbers without check") << 1 << "Product_SerialNo" << "Ναι (Χωρίς Έλεγχο)" << "2";
        // The optical columns are tried with program 2 or 3, the values for which
        // opticalTabsByEditionAndCategory() expects optical pages.
        QTest::newRow("lens sphere") << 2 << "product_fakoi_sphere" << "-1.25" << "-1.25";
        QTest::newRow("contact lens water") << 2 << "product_fakoiEpafhs_water" << "38" << "38";
        QTest::newRow("sunglasses lens colour") << 3 << "product_hliou_colorFakou" << "Καφέ" << "Καφέ";
        QTest::newRow("hearing aid kind") << 2 << "product_hearingAid_type" << "Half Shell (HS)" << "Half Shell (HS)";
    }
    void fieldsOfEveryTabAreStored()
    {
        QFETCH(int, program);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const qint64 p = f.product(f.a, QStringLiteral("F1"), QStringLiteral("Πεδία"));
        QStringList shown;
        auto form = card(shown, program);
        QVERIFY(form->openProduct(p));
        QWidget *editor = form->editor(column);
        QVERIFY2(editor, qPrintable(column));
        type(editor, typed);
        // Proves that the editor's change reached the card before store is clicked. Without this
        // check, an editor that is not connected would only show up as a wrong value in the table.
        QCOMPARE(form->card().state(), products::RowState::Editing);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("store_btn")), Qt::LeftButton);
        QCOMPARE(shown, QStringList());
        // A column name cannot be a bound parameter, so it is put into the statement text in its
        // canonical spelling, while the id is bound.
        const QVariant v = f.db().scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :p").arg(products::canonicalProductColumn(column)),
                                         {{QStringLiteral("p"), p}});
        // The column's kind decides the comparison. Texts must match exactly, line breaks
        // included. Numbers are compared as doubles, because a database may return 2.5 with
        // trailing zeros, and a text comparison would fail on a correct value.
        const products::ProductColumn *c = products::findProductColumn(column);
        if (c->kind == products::ColumnKind::Text || c->kind == products::ColumnKind::LongText)
            QCOMPARE(v.toString(), stored);
        else
            QCOMPARE(v.toDouble(), stored.toDouble());
    }

    void valuesAreShownWithTheDecimalsOfTheirKind_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("retail price") << "product_priceLianikhs" << "24.9" << "24,90";
        QTest::newRow("markup") << "product_markupLianikhs" << "35" << "35,00";
        // Nine decimals go in and eight are shown. The ninth digit is 9, so the eighth is rounded
        // up from 8 to 9: 1.123456789 gives 1,12345679. The next row pads the other way, from 12.5
        // to eight places.
        QTest::newRow("running average, eight decimals") << "product_ProodeftikhImport" << "1.123456789" << "1,12345679";
        QTest::newRow("gross profit percentage") << "product_MiktoKerdosPercent" << "12.5" << "12,50000000";
        QTest::newRow("balance") << "product_TotalQuantity" << "7" << "7,00";
        QTest::newRow("date of last purchase") << "product_dateLastImport" << "2024-03-05" << "05/03/2024";
        // The empty value is written as NULL. The editor must then stay empty, since 0,00 would
        // claim a price of zero.
        QTest::newRow("no value") << "product_priceXodrikhs" << "" << "";
    }
    void valuesAreShownWithTheDecimalsOfTheirKind()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const qint64 p = f.product(f.a, QStringLiteral("D1"), QStringLiteral("Δεκαδικά"));
        // The value is written by SQL before the card opens, so the card has to read it and cannot
        // merely echo what was typed. The balance goes into a stock row of storage1; the other
        // values go straight into their Products column.
        if (column == QLatin1String("product_TotalQuantity")) // the card sums the storages' stock
            f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                       " prodStorage_totalquantity) VALUES (:c, :p, :s, :v)"),
                        {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), f.a.storage1},
                         {QStringLiteral("v"), value}});
        else
            f.db().exec(QStringLiteral("UPDATE Products SET %1 = :v WHERE product_id = :p").arg(products::canonicalProductColumn(column)),
                        {{QStringLiteral("v"), value.isEmpty() ? QVariant() : QVariant(value)}, {QStringLiteral("p"), p}});
        QStringList messages;
        auto form = card(messages);
        QVERIFY(form->openProduct(p));
        auto *e = qobject_cast<QLineEdit *>(form->editor(column));
        QVERIFY(e);
        QCOMPARE(e->text(), shown);
        QCOMPARE(form->card().state(), products::RowState::Browsing); // showing is no edit
    }

    void opticalTabsByEditionAndCategory_data()
    {
        // Program 1 shows no optical page for any category tried, while 2 and 3 show the page of
        // the opened product's category. With category 0 no product is opened, and four of the
        // optical pages are offered together, without the one for hearing aids.
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("category"); // 0: no product opened
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("general edition, frames") << 1 << 3 << QStringList{};
        QTest::newRow("optical edition, opened empty") << 2 << 0
                                                       << QStringList{"Οφθαλμικοί Φακοί", "Φακοί Επαφής", "Σκελετοί", "Γυαλιά Ηλίου"};
        QTest::newRow("optical edition, lenses") << 2 << 1 << QStringList{"Οφθαλμικοί Φακοί"};
        QTest::newRow("optical edition, contact lenses") << 3 << 2 << QStringList{"Φακοί Επαφής"};
        QTest::newRow("optical edition, sunglasses") << 2 << 4 << QStringList{"Γυαλιά Ηλίου"};
        QTest::newRow("optical edition, hearing aids") << 3 << 5 << QStringList{"Ακουστικά"};
        QTest::newRow("optical edition, other category") << 2 << 10 << QStringList{};
    }
    void opticalTabsByEditionAndCategory()
    {
        QFETCH(int, program);
        QFETCH(int, category);
        QFETCH(QStringList, tabs);
        QStringList shown;
        auto form = card(shown, program);
        if (category > 0) {
            const qint64 p = f.product(f.a, QStringLiteral("O1"), QStringLiteral("Οπτικό"), {{QStringLiteral("product_productcategory_id"), category}});
            QVERIFY(form->openProduct(p));
        }
        auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // These five pages are expected in every row, and ahead of the optical ones. For category
        // 1 under program 2 the full list is the five plus "Οφθαλμικοί Φακοί", six titles in tab
        // order.
        const QStringList fixed{"Γενικά", "Οικονομικά", "Ποσότητες", "Στατιστικά", "Λοιπά Στοιχεία"};
        QCOMPARE(visibleTabs(pages), fixed + tabs);
    }

    void contactLensTypes_areThoseOfTheChosenMaterial()
    {
        const qint64 soft = insertId(f.db(), QStringLiteral("INSERT INTO ProductsFakoiEpafhs_Aylh (fakoiEpafhs_Aylh_title) VALUES ('Μαλακός')"
                                                            " RETURNING fakoiEpafhs_Aylh_id"), {});
        const qint64 hard = insertId(f.db(), QStringLiteral("INSERT INTO ProductsFakoiEpafhs_Aylh (fakoiEpafhs_Aylh_title) VALUES ('Σκληρός')"
                                                            " RETURNING fakoiEpafhs_Aylh_id"), {});
        // Two types belong to the soft material and one to the hard one, so a list that is not
        // filtered, or is filled for the wrong material, differs from both expectations.
        for (const auto &[title, material] : {std::pair{"Ημερήσιος", soft}, std::pair{"Μηνιαίος", soft}, std::pair{"RGP", hard}})
            f.db().exec(QStringLiteral("INSERT INTO ProductsFakoiEpafhs_Type (fakoiEpafhs_Type_title, fakoiEpafhs_Type_AYlh_id) VALUES (:t, :m)"),
                        {{QStringLiteral("t"), QString::fromUtf8(title)}, {QStringLiteral("m"), material}});
        const qint64 p = f.product(f.a, QStringLiteral("C1"), QStringLiteral("Φακός επαφής"), {{QStringLiteral("product_productcategory_id"), 2}});
        QStringList shown;
        auto form = card(shown, 2);
        QVERIFY(form->openProduct(p));
        auto *material = qobject_cast<QComboBox *>(form->editor(QStringLiteral("product_fakoiEpafhs_aylh_id")));
        auto *types = qobject_cast<QComboBox *>(form->editor(QStringLiteral("product_fakoiEpafhs_type_id")));
        QVERIFY(material && types);
        // Reads the box afresh at each call, after the card has refilled it. Counting starts at 1,
        // which leaves the first entry out of the comparison.
        auto items = [&] {
            QStringList out;
            for (int i = 1; i < types->count(); ++i)
                out << types->itemText(i);
            return out;
        };
        QCOMPARE(items(), QStringList());
        material->setCurrentIndex(material->findText(QStringLiteral("Μαλακός")));
        // The parentheses are needed: QCOMPARE is a macro and would take the comma between the
        // braces as the start of another argument.
        QCOMPARE(items(), (QStringList{"Ημερήσιος", "Μηνιαίος"}));
        // A second choice must replace the list. If the types were added to it, the two soft ones
        // would still stand before RGP.
        material->setCurrentIndex(material->findText(QStringLiteral("Σκληρός")));
        QCOMPARE(items(), QStringList{"RGP"});
    }

    void newProduct_boldRequiredLabelsAndLimitsOnlyForAStoredProduct()
    {
        const qint64 p = f.product(f.a, QStringLiteral("L1"), QStringLiteral("Όρια"));
        QStringList shown;
        auto form = card(shown);
        auto *economics = form->findChild<QTabWidget *>(QStringLiteral("EconomicsPages"));
        QVERIFY(economics);
        // indexOf() gives -1 for a page it does not find, and isTabEnabled(-1) is false. A wrong
        // page name would thus pass the two disabled checks below, but not the enabled checks at
        // the end, which need real indexes.
        const int limits = economics->indexOf(form->findChild<QWidget *>(QStringLiteral("Limits_tab")));
        const int production = economics->indexOf(form->findChild<QWidget *>(QStringLiteral("Production_tab")));
        QVERIFY(!economics->isTabEnabled(limits));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("add_new")), Qt::LeftButton);
        QVERIFY(!economics->isTabEnabled(limits));
        // Required fields are recognised by a bold label that ends in " :", which keeps other bold
        // texts, such as headings, out of the list. The search covers the labels of all pages.
        QStringList bold;
        for (QLabel *l : form->findChildren<QLabel *>())
            if (l->font().bold() && l->text().endsWith(QStringLiteral(" :")))
                bold << l->text();
        // The order of findChildren() follows the widget tree, so both sides are compared sorted
        // and a moved field does not break the test.
        bold.sort();
        QCOMPARE(bold, (QStringList{"Κατηγορία Είδους :", "Κωδικός :", "Μον.Μέτρησης :", "Περιγραφή :"}));
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("delete_btn"))->text(), QStringLiteral("Ακύρωση"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("delete_btn")), Qt::LeftButton); // cancel
        QVERIFY(form->openProduct(p));
        QVERIFY(economics->isTabEnabled(limits));
        QVERIFY(economics->isTabEnabled(production));
    }

    void searchBox_showsTheChosenProductAndKeepsTheText()
    {
        const qint64 p = f.product(f.a, QStringLiteral("S1"), QStringLiteral("Σκαμπό"));
        QStringList shown;
        auto form = card(shown);
        QStringList asked;
        qint64 answer = p;
        // Stands in for the product picker. It notes the text it was given and returns the current
        // value of answer, captured by reference, so the test can turn the same picker into one
        // where nothing is chosen by setting 0.
        form->productsDialog = [&](const QString &text) {
            asked << text;
            return answer;
        };
        auto *search = form->findChild<QLineEdit *>(QStringLiteral("Search_txt1"));
        QVERIFY(search);
        search->setText(QStringLiteral("σκαμ"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(asked, QStringList{QStringLiteral("σκαμ")});
        QCOMPARE(form->card().productId(), p);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Header_code"))->text(), QStringLiteral("[S1]"));
        // Nothing chosen: the product stays.
        answer = 0;
        search->setText(QStringLiteral("άλλο"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(form->card().productId(), p);
        QCOMPARE(form->card().GLOBAL_Search_txt, QStringLiteral("άλλο"));
        // Clicking into the box brings the kept text back, the caret at its end.
        search->clear();
        // The focus event is sent directly, because real focus depends on the window being active
        // on the desktop. sendEvent() handles it at once and does not take ownership, so an event
        // on the stack is fine.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(search, &in);
        QCOMPARE(search->text(), QStringLiteral("άλλο"));
        // "άλλο" has four characters, so position 4 is behind the last one.
        QCOMPARE(search->cursorPosition(), 4);
    }

    // The form answers every box with mrNo. The list comparison demands exactly one question with
    // this wording, and the row count shows that the answer was respected.
    void delete_asksFirstAndNoKeepsTheProduct()
    {
        const qint64 p = f.product(f.a, QStringLiteral("X1"), QStringLiteral("Διαγραφή"));
        QStringList shown;
        auto form = card(shown, 1, false, mrNo);
        QVERIFY(form->openProduct(p));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("delete_btn")), Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή του προϊόντος ;")});
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), p}}).toInt(), 1);
    }
};

// The macro supplies the program's main(). The moc file included after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
KOVIRA_DB_TEST_MAIN(TestProductForm)
#include "tdb_product_form.moc"
