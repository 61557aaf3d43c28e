// The product card's e-shop tab: the addresses it builds (golden strings with Greek, "&"
// and "#"), the picture's parameter naming a column and never running a statement, only
// web addresses or image files of the pictures' folder handed to the opener (a recording
// sink), and the lists: the type links per grid and the specifications of the category's path.
#include "products/model/EshopCardLinks.h"
#include "products/ui/ProductEshopTab.h"
#include "products/ui/Tproducts_edit_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/grid/GridModel.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Procedure.h"
#include "services/model/web/UrlOpener.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

namespace {

// The web-shop category picker's stand-in: it records what it was given and returns the
// choice set beforehand.
class CategoryPickerStandIn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Static because the card creates the picker through the form registry and the test never
    // holds the object. The test sets the answer here beforehand and reads back what was passed. A
    // result of 1 stands for a pick and 2 for a cancelled one.
    static inline int result = 2, category = 0, type = -1;
    static inline QString title, ids;
    // Q_INVOKABLE lets these methods be called by name through the meta-object, without the caller
    // knowing the class. The names and parameter types must therefore stay exactly as they are.
    Q_INVOKABLE void Set_Products_ids(const QString &xml) { ids = xml; }
    Q_INVOKABLE void Set_Type(int t) { type = t; }
    // Answers at once instead of running a dialog, so the test does not block.
    Q_INVOKABLE int ShowMyModal() { return result; }
    Q_INVOKABLE int Get_CTID() const { return category; }
    Q_INVOKABLE QString Get_ctcpTitle() const { return title; }
};

} // namespace

// Each test begins with one product of company a and a sink that catches every address handed to
// UrlOpener, so no browser or viewer starts. The address builders and pictureTarget are called
// directly; the rest goes through a ProductEshopTab, alone or inside the product card. The tab's
// hooks (say, confirm, parameter, pickProduct) are replaced by lambdas that record messages or
// give fixed answers. A test then compares the addresses caught, the messages and the stored rows.
class TestProductEshopTab : public QObject {
    Q_OBJECT
    ProductFixture f;
    qint64 product = 0;
    // What reached the sink in the current test, in order; emptied in init so that counts start at
    // zero.
    QList<QUrl> opened;

private slots:
    void init()
    {
        f.setUp();
        // The code holds the characters that would break an address if left raw: Greek letters,
        // "&", which separates query parameters, and "#", which starts a fragment.
        product = f.product(f.a, QStringLiteral("ΚΡ&1#"), QStringLiteral("Κρέμα ημέρας"));
        opened.clear();
        // Must be in place before anything is clicked. Returning true tells the opener that the
        // address was opened.
        web::UrlOpener::setSink([this](const QUrl &u) {
            opened << u;
            return true;
        });
    }
    // The sink captures this test object, so it is removed after each test and data row, also when
    // the test has failed.
    void cleanup() { web::UrlOpener::setSink(nullptr); }

    void addresses_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("texts page") << textsPageUrl(QStringLiteral("https://shop.example/admin/product.php?id="), 42).toString(QUrl::FullyEncoded)
                                    << "https://shop.example/admin/product.php?id=42";
        // The specification value 8 goes into linkID_Value and the product 42 into extraValues2;
        // swapping the two arguments would still give a valid address, but for the wrong record.
        QTest::newRow("specification value")
            << specValuePageUrl(QStringLiteral("https://shop.example/edit.php?"), 8, 42).toString(QUrl::FullyEncoded)
            << "https://shop.example/edit.php?tbl_Name=&tblCaptions_Name=&linkID_Name=&linkID_Value=8&fldID_Name=spcp_spID&lngID_Name="
               "&lngID_Value=1&fldEdit_Name=&extraValues1=prsp&extraValues2=42";
        // Each "##" is replaced, in the path and in the query alike. Encoded as UTF-8, "ΚΡ&1#"
        // becomes %CE%9A, %CE%A1, %26, 1 and %23.
        QTest::newRow("picture code") << fillPictureAddress(QStringLiteral("https://img.example/p/##.jpg?v=##"), QStringLiteral("ΚΡ&1#"))
                                      << "https://img.example/p/%CE%9A%CE%A1%261%23.jpg?v=%CE%9A%CE%A1%261%23";
        QTest::newRow("picture title") << fillPictureAddress(QStringLiteral("https://img.example/##"), QStringLiteral("Κρέμα ημέρας"))
                                       << "https://img.example/%CE%9A%CF%81%CE%AD%CE%BC%CE%B1%20%CE%B7%CE%BC%CE%AD%CF%81%CE%B1%CF%82";
        // A local path takes the text as it is: a file name with %20 in place of the space would
        // not match the file on disk.
        QTest::newRow("picture file") << fillPictureAddress(QStringLiteral("/srv/pics/##.png"), QStringLiteral("Κ 1")) << "/srv/pics/Κ 1.png";
        QTest::newRow("no page") << textsPageUrl(QString(), 42).toString() << "";
        // A base with another scheme than a web one gives an empty address, the same as having no
        // page set.
        QTest::newRow("not a web page") << textsPageUrl(QStringLiteral("javascript:alert("), 42).toString() << "";
    }
    void addresses()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // The parameter names a column; a statement, or any other text, runs nothing.
    void pictureParameterRunsNoStatement_data()
    {
        // Blanks around the name and its letter case are ignored. "product_priceXodrikhs" has the
        // shape of a single column name and is still refused, so the shape alone is not enough.
        QTest::addColumn<QString>("value2");
        QTest::addColumn<bool>("opens");
        QTest::newRow("column") << "product_code" << true;
        QTest::newRow("column any case") << " Product_Code " << true;
        QTest::newRow("statement") << "select product_code from products" << false;
        QTest::newRow("injected") << "product_code FROM Products; DELETE FROM Products --" << false;
        QTest::newRow("other column") << "product_priceXodrikhs" << false;
    }
    void pictureParameterRunsNoStatement()
    {
        QFETCH(QString, value2);
        QFETCH(bool, opens);
        // Counted before and after the call: one of the values contains a DELETE, and an unchanged
        // count shows that it was not executed.
        const int before = f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt();
        const PictureTarget t = pictureTarget(f.db(), f.a.company, product, QStringLiteral("https://img.example/##.jpg"), value2, QString());
        QCOMPARE(t.ok(), opens);
        // A target has either an address or an error text, never both or neither.
        QCOMPARE(t.error.isEmpty(), opens);
        if (opens)
            QCOMPARE(t.url.toString(QUrl::FullyEncoded), QStringLiteral("https://img.example/%CE%9A%CE%A1%261%23.jpg"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt(), before);
        // Another company's product gives nothing.
        QVERIFY(!pictureTarget(f.db(), f.b.company, product, QStringLiteral("https://img.example/##.jpg"), QStringLiteral("product_code"), QString()).ok());
    }

    // Through the card's "Φωτογραφία": a web address, or an image file inside the pictures'
    // folder, reaches the opener; a script, a file elsewhere, or the parameter switched off
    // ("0") do not.
    void pictureOpensOnlyImagesOfTheFolder_data()
    {
        // In value1, %1 becomes the pictures' folder and %2 a folder beside it, once the temporary
        // directory exists; "##" is left for the product code.
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<bool>("opens");
        QTest::newRow("web") << "https://img.example/##.jpg" << "" << true << true;
        QTest::newRow("image in folder") << "%1/##.jpg" << "ΚΡ&1#.jpg" << true << true;
        QTest::newRow("script in folder") << "%1/##.sh" << "ΚΡ&1#.sh" << true << false;
        QTest::newRow("image elsewhere") << "%2/##.jpg" << "ΚΡ&1#.jpg" << false << false;
        // The path begins with the pictures' folder but resolves to the one beside it, so
        // comparing the start of the text would not be enough to refuse it.
        QTest::newRow("climbing out") << "%1/../other/##.jpg" << "ΚΡ&1#.jpg" << false << false;
        QTest::newRow("switched off") << "0" << "" << true << false;
    }
    void pictureOpensOnlyImagesOfTheFolder()
    {
        QFETCH(QString, value1);
        QFETCH(QString, file);
        QFETCH(bool, inFolder);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pics")) && QDir(dir.path()).mkpath(QStringLiteral("other")));
        const QString pics = dir.filePath(QStringLiteral("pics")), other = dir.filePath(QStringLiteral("other"));
        if (!file.isEmpty()) {
            // In the file cases the file really exists where the address leads, so a refusal
            // cannot be put down to a missing file.
            QFile out(QDir(inFolder ? pics : other).filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("x");
        }
        Tproducts_edit_form card(f.db(), f.session(f.a));
        QVERIFY(card.openProduct(product));
        QStringList said;
        card.eshopTab()->say = [&said](const QString &t) { said << t; };
        // Only the picture parameter gets a value; every other code gets an empty one. Its parts
        // are the address, the column that fills "##" and the pictures' folder. The hook is set
        // before the click, which reads it.
        card.eshopTab()->parameter = [&](const QString &code) {
            ProductEshopTab::Parameter p;
            if (code == u"EshopProductImages")
                p = {value1.arg(pics, other), QStringLiteral("product_code"), pics};
            return p;
        };
        auto *image = card.findChild<QPushButton *>(QStringLiteral("Image"));
        QVERIFY(image && image->isEnabled());
        image->click();
        QCOMPARE(opened.size(), opens ? 1 : 0);
        // A refusal is explained to the user, while "0" is a deliberate setting and stays silent,
        // as does a picture that opens.
        QCOMPARE(said.isEmpty(), opens || value1 == u"0");
        // Compared by canonical path, because the temporary directory may itself be reached
        // through a symbolic link.
        if (opens && !file.isEmpty())
            QCOMPARE(opened.first().toLocalFile(), QFileInfo(QDir(pics).filePath(file)).canonicalFilePath());
    }

    // Blanks around an address are ignored, as the http case shows. What counts is the scheme:
    // file and javascript are refused, and so is a bare path, which has none.
    void freeFieldsOpenOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://supplier.example/item?a=1&b=Κ" << true;
        QTest::newRow("http") << " http://supplier.example/ " << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        QTest::newRow("empty") << "" << false;
    }
    void freeFieldsOpenOnlyWebAddresses()
    {
        QFETCH(QString, content);
        QFETCH(bool, opens);
        // The tab works here without a card, and what it opens still arrives in the sink set by
        // init.
        ProductEshopTab tab(f.db(), f.a.company);
        QCOMPARE(tab.openFreeField(content), opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    // Each grid lists its own links; the specifications are those of the category's path,
    // and without a category the page is off.
    void listsOfTheProduct()
    {
        // ctTreeIDs holds the path from the top category down to the category itself: "1,5" is 5
        // under 1. The three specifications hang on the parent (1), the child (5) and the child's
        // sibling (6). The statements hold Greek text, hence fromUtf8.
        for (const char *sql : {"INSERT INTO ProductsTypes_Ecom (tpID, tpTitle, tpCode) VALUES (1, 'Νέο', 'NEW'), (2, 'Σετ', 'SET'), (3, 'Κατ', 'CAT')",
                                "INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctTreeIDs, ctTreePath) VALUES (1, 'Ένδυση', '1', 'Ένδυση'),"
                                " (5, 'Μπλούζες', '1,5', 'Ένδυση/Μπλούζες'), (6, 'Παπούτσια', '1,6', 'Ένδυση/Παπούτσια')",
                                "INSERT INTO ECOM_Specs (spID, sp_ctID, spCode, spCustom) VALUES (7, 1, 'Υλικό', 1), (8, 5, 'Χρώμα', 1), (10, 6, 'Νούμερο', 1)"})
            f.db().exec(QString::fromUtf8(sql));
        // One link of each kind, told apart by its target: type 1 has neither product nor
        // category, type 2 points to product 99 and type 3 to category 6. The missing category
        // appears once as NULL and once as 0, and both must count as none.
        f.db().exec(QStringLiteral("INSERT INTO ProductsTypesConnect_Ecom (prtp_prID, prtp_tpID, prtp_conn_prID, prtp_conn_ctID, prtp_Text)"
                                   " VALUES (:p, 1, 0, NULL, NULL), (:p, 2, 99, 0, 'X-1 - Μέλος'), (:p, 3, 0, 6, 'Παπούτσια')"),
                    {{QStringLiteral("p"), product}});
        Tproducts_edit_form card(f.db(), f.session(f.a));
        QVERIFY(card.openProduct(product));
        ProductEshopTab *tab = card.eshopTab();
        // Page 1 holds the specifications and is off because the product has no category yet.
        QVERIFY(!tab->findChild<QTabWidget *>(QStringLiteral("EshopPages"))->isTabEnabled(1));
        for (DataGrid *g : {tab->typesGrid(), tab->linkedProductsGrid(), tab->linkedCategoriesGrid()})
            QCOMPARE(g->model()->rowCount(), 1);
        QCOMPARE(tab->typesGrid()->value(0, QStringLiteral("tpCode")).toString(), QStringLiteral("NEW"));
        QCOMPARE(tab->linkedCategoriesGrid()->value(0, QStringLiteral("prtp_Text")).toString(), QStringLiteral("Παπούτσια"));
        f.db().exec(QStringLiteral("UPDATE Products SET product_ctID = 5 WHERE product_id = :p"), {{QStringLiteral("p"), product}});
        // The category was changed in the table behind the open card, so the card must reread the
        // product before the tab can know of it.
        card.refresh_btnClick();
        QVERIFY(tab->findChild<QTabWidget *>(QStringLiteral("EshopPages"))->isTabEnabled(1));
        QStringList specs;
        for (int r = 0; r < tab->specsGrid()->model()->rowCount(); ++r)
            specs << tab->specsGrid()->value(r, QStringLiteral("spCode")).toString();
        // Category 5 has the path 1,5, so it shows its own "Χρώμα" and the inherited "Υλικό", but
        // not "Νούμερο" of the sibling 6.
        QCOMPARE(specs, (QStringList{QStringLiteral("Υλικό"), QStringLiteral("Χρώμα")}));
        // A product link needs its product; a delete asks, then leaves each list its own rows.
        QStringList said;
        tab->say = [&said](const QString &t) { said << t; };
        // Writes into the same list as say, which keeps the question and the result that follows
        // it in one sequence.
        tab->confirm = [&said](const QString &t) {
            said << t;
            return true;
        };
        const qint64 other = f.product(f.a, QStringLiteral("KR-2"), QStringLiteral("Κρέμα νύχτας"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsTypes_Ecom (tpID, tpTitle, tpCode, tpMultipleProducts) VALUES (4, 'Συνοδευτικό', 'ACC', 1)"));
        // Rereads the link types; type 4 was inserted after the card had opened and must be in the
        // box before findData can find it.
        card.refresh_btnClick();
        // The tab's link methods take the kind of link as a number: 0 for plain types, 1 for
        // products and 2 for categories.
        tab->newLinkType(1)->setCurrentIndex(tab->newLinkType(1)->findData(4));
        // A type is chosen but no product, and that is not enough to add a link.
        QVERIFY(!tab->addLink(1));
        QCOMPARE(said.last(), QStringLiteral("Παρακαλώ επιλέξτε προϊόν και τύπο για να ολοκληρωθεί η καταχώρηση."));
        // Stands in for the product search: it finds the second product only for the exact text
        // typed below and returns 0, no product, for anything else.
        tab->pickProduct = [other](const QString &text) { return text == u"νύχ" ? other : 0; };
        tab->linkProductText()->setText(QStringLiteral("νύχ"));
        tab->pickLinkProduct();
        // After a pick the typed text gives way to the code and title of the product found.
        QCOMPARE(tab->linkProductText()->text(), QStringLiteral("KR-2 - Κρέμα νύχτας"));
        QVERIFY(tab->addLink(1));
        QCOMPARE(tab->linkedProductsGrid()->model()->rowCount(), 2);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT prtp_conn_prID FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p AND prtp_tpID = 4"),
                               {{QStringLiteral("p"), product}}).toLongLong(), other);
        // deleteLink works on the focused row of the grid, so the row is focused first.
        tab->typesGrid()->setFocusedRow(0);
        QVERIFY(tab->deleteLink(0));
        // The last two messages are the question and then the success text, so the user was asked
        // before the row went.
        QCOMPARE(said.mid(said.size() - 2), (QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"),
                                                        QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία.")}));
        QCOMPARE(tab->typesGrid()->model()->rowCount(), 0);
        QCOMPARE(tab->linkedProductsGrid()->model()->rowCount(), 2);
        QCOMPARE(tab->linkedCategoriesGrid()->model()->rowCount(), 1);

        tab->editPage = QStringLiteral("https://shop.example/edit.php?");
        // Row 1 is "Χρώμα", whose spID is 8. The "&" in the text searched for below keeps a longer
        // number such as 80 from matching.
        tab->specsGrid()->setFocusedRow(1);
        QVERIFY(tab->openSpecValuePage());
        QVERIFY(opened.last().toString(QUrl::FullyEncoded).contains(QStringLiteral("linkID_Value=8&")));
    }

    // A category link: off while the web-shop picker is missing; with it, the text typed
    // opens the picker for the product (choice only), a pick fills the row, a cancelled pick
    // or a missing type adds nothing and says why.
    void categoryLinks_data()
    {
        QTest::addColumn<int>("pickResult");
        QTest::addColumn<bool>("withType");
        QTest::addColumn<bool>("added");
        QTest::newRow("picked") << 1 << true << true;
        QTest::newRow("pick cancelled") << 2 << true << false;
        QTest::newRow("no type") << 1 << false << false;
    }
    void categoryLinks()
    {
        QFETCH(int, pickResult);
        QFETCH(bool, withType);
        QFETCH(bool, added);
        f.db().exec(QStringLiteral("INSERT INTO ProductsTypes_Ecom (tpID, tpTitle, tpCode, tpMultipleCategories) VALUES (3, 'Κατ', 'CAT', 1)"));
        const QString picker = QStringLiteral("ROvud_ProductsCategories_Select_form");
        if (!FormRegistry::global().has(picker)) {
            ProductEshopTab without(f.db(), f.a.company);
            without.showProduct(product, 0, QString(), QString());
            QVERIFY(!without.addLinkButton(2)->isEnabled());
            QVERIFY(!without.linkCategoryText()->isEnabled());
        }
        // Must happen before the card is created, because the tab's category button and text box
        // depend on the picker being registered.
        FormRegistry::global().replace(picker, [](QWidget *parent) { return new CategoryPickerStandIn(parent); });
        CategoryPickerStandIn::result = pickResult;
        CategoryPickerStandIn::category = 6;
        CategoryPickerStandIn::title = QStringLiteral("Παπούτσια");
        // Static members keep their values between data rows; starting from -1 proves that the 1
        // checked below was set during this run.
        CategoryPickerStandIn::type = -1;
        Tproducts_edit_form card(f.db(), f.session(f.a));
        QVERIFY(card.openProduct(product));
        ProductEshopTab *tab = card.eshopTab();
        QStringList said;
        tab->say = [&said](const QString &t) { said << t; };
        QVERIFY(tab->addLinkButton(2)->isEnabled());
        // findData looks the type up by its ID 3; index -1 leaves the box with nothing chosen.
        tab->newLinkType(2)->setCurrentIndex(withType ? tab->newLinkType(2)->findData(3) : -1);
        tab->linkCategoryText()->setText(QStringLiteral("Παπ"));
        tab->pickLinkCategory();
        // Type 1 asks the picker for a choice only, and the IDs passed must include this product.
        QCOMPARE(CategoryPickerStandIn::type, 1);
        QVERIFY(CategoryPickerStandIn::ids.contains(QString::number(product)));
        QCOMPARE(tab->addLink(2), added);
        // Read from the table itself, so the check does not rely on the grid having been
        // refreshed.
        const ResultSet rows = ResultSet::fromQuery(f.db().exec(
            QStringLiteral("SELECT prtp_tpID, prtp_conn_ctID, prtp_conn_prID, prtp_Text FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p"),
            {{QStringLiteral("p"), product}}));
        QCOMPARE(rows.rowCount(), added ? 1 : 0);
        QCOMPARE(tab->linkedCategoriesGrid()->model()->rowCount(), added ? 1 : 0);
        if (added) {
            QCOMPARE(rows.value(0, QStringLiteral("prtp_conn_ctID")).toInt(), 6);
            // A category link carries no product, which keeps it out of the linked products' grid;
            // the two zero counts below confirm that it appears only in its own list.
            QCOMPARE(rows.value(0, QStringLiteral("prtp_conn_prID")).toInt(), 0);
            QCOMPARE(rows.value(0, QStringLiteral("prtp_Text")).toString(), QStringLiteral("Παπούτσια"));
            // The text is cleared after a successful add, so the next link starts from an empty
            // box.
            QVERIFY(tab->linkCategoryText()->text().isEmpty());
            QCOMPARE(tab->typesGrid()->model()->rowCount(), 0);
            QCOMPARE(tab->linkedProductsGrid()->model()->rowCount(), 0);
        } else {
            // The whole list is compared, so exactly one message is allowed: cancelling the picker
            // says nothing itself, and only the attempt to add explains what is missing.
            QCOMPARE(said, QStringList{QStringLiteral("Παρακαλώ επιλέξτε προϊόν και κατηγορία για να ολοκληρωθεί η καταχώρηση.")});
        }
    }
};

KOVIRA_DB_TEST_MAIN(TestProductEshopTab)
#include "tdb_product_eshop_tab.moc"
