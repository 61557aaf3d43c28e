// The line menu of the entry form: the product's information captions, the price, policy,
// VAT and last-price actions on all lines or the focused one, what a viewed document leaves
// out, the lines' export and column chooser, the extra stock columns and the lot column's
// buttons.
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "core/model/sheet/SheetReader.h"
#include "core/ui/grid/ColumnChooser.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/entry/VoucherDetailGrid.h"
#include "documents/ui/entry/VoucherLinesModel.h"
#include "tests/documents/EntryFormFixture.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

// Drives a real entry form through its line menu and grid and compares the grid, the session's
// lines and the scratch table VouchersDetailsTemp. init() rebuilds the fixture, the Session and
// the list of messages before each run, and openForm() then brings a form to the state where a
// code, a customer and some products are entered. Menu tests call prepareLineMenu(row) before they
// read or trigger an action, because the menu is set up for a row and for the form's current
// state. Several tests write to the database first and open the form afterwards, so that the form
// starts from the changed data.
class TestEntryLineMenu : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // Kept as a member because openForm() hands it to the form. init() assigns a fresh one, so
    // nothing a form wrote into it reaches the next test.
    Session s;
    // Handed to the form at opening to collect the messages it tells the user. Tests that compare
    // it clear it just before the step they check.
    QStringList told;

    // Follows the order of a user's entry: document code, then customer, then products, so that
    // the lines are placed with code and party known. Row i gets codes[i] and the rows after them
    // stay blank. The result of setData is not looked at, so a code that was not accepted shows up
    // in the caller's comparisons. The QPointer turns null once the form is deleted.
    QPointer<TVouchers_Create_form> openForm(const QStringList &codes)
    {
        QPointer<TVouchers_Create_form> form = test::newEntryForm(f.db(), s, 1, told);
        chooseCode(form, QStringLiteral("ΤΔΑ"));
        auto *party = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        party->setText(QStringLiteral("Π-100"));
        // setText() does not send editingFinished, which comes from the user's Enter or loss of
        // focus. Without this emit the form would not look the customer up.
        emit party->editingFinished();
        for (int i = 0; i < codes.size(); ++i)
            grid(form)->model()->setData(grid(form)->model()->index(i, 0), codes.at(i), Qt::EditRole);
        return form;
    }
    static QTableView *grid(QWidget *form) { return form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid")); }
    // QComboBox sends activated for a user's choice and not for setCurrentIndex(), so both steps
    // are needed to act like a pick. The shortcut must be in the box: findText() gives -1 for an
    // unknown one.
    static void chooseCode(QWidget *form, const QString &shortcut)
    {
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code->findText(shortcut);
        code->setCurrentIndex(i);
        emit code->activated(i);
    }
    // Looks the action up by object name through all levels under the menu, so entries of submenus
    // are found too. A name that does not exist gives null, and callers use the result at once.
    static QAction *action(TVouchers_Create_form *form, const char *name)
    {
        return form->lineMenu()->findChild<QAction *>(QString::fromLatin1(name), Qt::FindChildrenRecursively);
    }
    // Reads the session's Money and not the grid's text, so comparisons do not depend on the
    // locale. The row must exist in lines().
    Money price(TVouchers_Create_form *form, int row) { return form->documentSession()->lines().at(row).calc.VoucherDetail_ProductPrice; }
    static QString cell(TVouchers_Create_form *form, int row, int column) { return grid(form)->model()->index(row, column).data().toString(); }
    // Expected texts are written with a point and turned into the locale's form: "8.50" stays as
    // it is under an English locale and becomes "8,50" under a Greek one.
    static QString amount(const char *text) { return QString::fromLatin1(text).replace(u'.', QLocale().decimalPoint()); }
    // Adds a lot of the product and returns its id. The code goes through Latin-1, so it must be
    // plain ASCII such as "L-1".
    qint64 lot(qint64 product, const char *code)
    {
        return test::insertId(f.db(), QStringLiteral("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code) VALUES (:p, :c) RETURNING ProductLot_id"),
                              {{QStringLiteral("p"), product}, {QStringLiteral("c"), QString::fromLatin1(code)}});
    }
    // The lot id as the scratch table holds it, to set beside what the grid shows. COALESCE turns
    // NULL into 0, so 0 stands for a line without a lot.
    qint64 storedLot(TVouchers_Create_form *form, int row)
    {
        return f.db()
            .scalar(QStringLiteral("SELECT COALESCE(voucherdetail_productLot_id, 0) FROM VouchersDetailsTemp WHERE VoucherDetail_id = :d"),
                    {{QStringLiteral("d"), form->documentSession()->lines().at(row).calc.VoucherDetail_id}})
            .toLongLong();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so a row never
    // sees lines or prices left by the one before.
    void init()
    {
        // setUp() comes before fill() and before the UPDATE, since both use ids of the records it
        // creates.
        f.setUp();
        s = Session();
        f.fill(s);
        told.clear();
        EntryFormLock::setLaunchersEnabled(true);
        // Five different figures, so that a caption or column reading the wrong field gives a
        // wrong number. The caption test and the extra columns test expect exactly these.
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = 12, product_blockedquantity = 2, product_Waiting = 5, product_OrderLimit = 3,"
                                   " product_securityLimit = 1 WHERE product_id = :p"),
                    {{QStringLiteral("p"), f.p1}});
    }

    void captionsShowTheClickedLinesProduct_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("captions");
        // Builds a caption as the menu does: the label padded to 16 characters, then the value in
        // brackets. "Διαθέσιμα" has 9 letters and gets 7 spaces. The label is decoded from UTF-8
        // before padding, because a Greek letter takes two bytes and padding by bytes would come
        // out too short.
        auto caption = [](const char *label, const char *value) {
            // Numbers with the locale's decimal sign, as the form shows them.
            return QString::fromUtf8(label).leftJustified(16, u' ') + QStringLiteral(" [ ")
                 + QString::fromLatin1(value).replace(u'.', QLocale().decimalPoint()) + QStringLiteral(" ] ");
        };
        // The first five values are those init() writes to 1001. The last is the product's last
        // buying price, shown with four decimals where the others have two.
        QTest::newRow("product line") << 0
                                      << QStringList{caption("Διαθέσιμα", "12.00"), caption("Δεσμευμένα", "2.00"), caption("Αναμενόμενα", "5.00"),
                                                     caption("Όριο Παραγγ.", "3.00"), caption("Όριο Ασφαλείας", "1.00"),
                                                     caption("Τελ.Τιμή Αγοράς", "6.0000")};
        // Row 3 has no product, as the test types one code into row 0. The labels stay and the
        // brackets are empty; a "0.00" there would read as a real stock figure.
        QTest::newRow("free line: empty values")
            << 3 << QStringList{caption("Διαθέσιμα", ""), caption("Δεσμευμένα", ""), caption("Αναμενόμενα", ""), caption("Όριο Παραγγ.", ""),
                                caption("Όριο Ασφαλείας", ""), caption("Τελ.Τιμή Αγοράς", "")};
    }
    void captionsShowTheClickedLinesProduct()
    {
        QFETCH(int, row);
        QFETCH(QStringList, captions);
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001")});
        // Fills the captions for the row without opening the menu, so the texts can be read from
        // the actions directly.
        form->prepareLineMenu(row);
        QStringList shown;
        // The order of these names must be that of the captions in the data rows, since the two
        // lists are compared position by position.
        for (const char *name : {"free", "blocked", "waiting", "paraggelia", "security", "priceLastBuy"})
            shown << action(form, name)->text();
        QCOMPARE(shown, captions);
        form->close();
    }

    void viewedDocumentShowsNoBulkItems()
    {
        // The first pass shows that the actions are visible on a new document, so their absence in
        // the second pass can come from the view state alone. isVisible() of an action is its own
        // flag and does not need the menu on the screen.
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001")});
        form->prepareLineMenu(0);
        const char *const bulk[] = {"ExecuteBP_btn", "ExecuteBPAll_btn", "SetPrices_btn", "SetAllPrices_btn", "SetAllVat", "ClearVouchersDetailsTemp", "AddDetailTempbtn"};
        for (const char *name : bulk)
            QVERIFY2(action(form, name)->isVisible(), name);
        form->VoucherFormState = StateView;
        // The state is set directly on the form, so the menu has to be prepared again before its
        // actions reflect it.
        form->prepareLineMenu(0);
        for (const char *name : bulk)
            QVERIFY2(!action(form, name)->isVisible(), name);
        // Still there: the information and the product's tasks.
        QVERIFY(action(form, "free")->isVisible());
        QVERIFY(action(form, "ProcicesSold_btn")->isVisible());
        // QPixmap::save() does not create folders, so the folder must exist before the picture is
        // written.
        QDir().mkpath(QStringLiteral("/tmp/kovira-shots"));
        // popup() returns at once, unlike exec(), so the test goes on and waits for the menu below
        // before taking the picture.
        form->lineMenu()->popup(grid(form)->viewport()->mapToGlobal(QPoint(40, 30)));
        QTRY_VERIFY(form->lineMenu()->isVisible());
        const QPixmap shot = form->lineMenu()->grab();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral("/tmp/kovira-shots/entry-line-menu.png")));
        form->lineMenu()->hide();
        // Back to the state the form was opened in, so that close() runs as for a new document.
        form->VoucherFormState = StateNew;
        form->close();
    }

    void defaultPricesOfTheNewCodeKeepTheFocusedLine()
    {
        // The wholesale prices 7.10 and 4.40 differ from the 8.50 and 5.20 the lines start with,
        // so a line that was not repriced is noticed.
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = 7.10 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = 4.40 WHERE product_id = :p"), {{QStringLiteral("p"), f.p2}});
        // A second sales code, inserted before the form opens so that its code box can offer it.
        const qint64 wholesale = test::insertId(
            f.db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description, vouchercode_order)"
                                   " VALUES (:c, 1, 'ΤΧΟ', 'Τιμολόγιο Χονδρικής', 2) RETURNING vouchercode_id"),
            {{QStringLiteral("c"), f.a.company}});
        // The price level of a code is kept per shop. This row gives the new code the wholesale
        // level in the shop the session works in.
        f.db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                   " VoucherCodeShop_number, VoucherCodeShop_DefaultPrice) VALUES (:v, :s, :c, 1, 'Χονδρικής')"),
                    {{QStringLiteral("v"), wholesale}, {QStringLiteral("s"), f.a.shop1}, {QStringLiteral("c"), f.a.company}});
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002")});
        // The starting point under the first code: 1001 is at its retail price.
        QCOMPARE(price(form, 0), Money::fromVariant(QStringLiteral("8.50")));
        chooseCode(form, QStringLiteral("ΤΧΟ"));
        // The focus and the menu are put on the second line on purpose. The action for all lines
        // must still reach the first one and then leave the focus where it was.
        grid(form)->setCurrentIndex(grid(form)->model()->index(1, 3));
        form->prepareLineMenu(1);
        action(form, "SetAllPrices_btn")->trigger();
        QCOMPARE(price(form, 0), Money::fromVariant(QStringLiteral("7.10")));
        QCOMPARE(price(form, 1), Money::fromVariant(QStringLiteral("4.40")));
        // The same line keeps the focus (the grid puts a line it reaches in its code cell).
        QCOMPARE(grid(form)->currentIndex().row(), 1);
        // Repricing may switch the grid's painting off while it runs; left off, the grid would
        // stay frozen on the old picture.
        QVERIFY(grid(form)->updatesEnabled());
        // The totals follow: 7.10 + 4.40 net.
        QCOMPARE(Money::fromVariant(form->documentSession()->value(QStringLiteral("voucher_ProductsNetValue"))), Money::fromVariant(QStringLiteral("11.50")));
        form->close();
    }

    void selectedLineActionTouchesOnlyThatLine()
    {
        // Changed before the form opens. 9.00 is the price the action has to bring, as the first
        // code sells at the retail level.
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = 9.00 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        // The same product on both lines, so the row is the one thing that can tell them apart. An
        // action that searched by product would change both.
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1001")});
        DocumentSession *doc = form->documentSession();
        // Both lines get a price that is not the product's. After the action, row 1 must be at 9
        // and row 0 still at 1, which shows both that the line was repriced and that the other was
        // left alone.
        doc->setLinePrice(0, Money(1));
        doc->setLinePrice(1, Money(1));
        form->prepareLineMenu(1);
        action(form, "SetPrices_btn")->trigger();
        QCOMPARE(price(form, 0), Money(1));
        QCOMPARE(price(form, 1), Money(9));
        form->close();
    }

    void partysLastPriceForTheProductsItHad()
    {
        // An earlier sale to the customer: 1002 at 4.00.
        {
            // The block keeps the first sale apart from the form under test. 1002 normally sells
            // at 5.20, so a 4.00 seen later can come from this sale alone.
            QPointer<TVouchers_Create_form> first = openForm({QStringLiteral("1002")});
            first->documentSession()->setLinePrice(0, Money(4));
            first->findChild<QPushButton *>(QStringLiteral("store"))->click();
            // Storing closes the form and deletes it later from the event loop, so the test waits
            // for the pointer to turn null before it goes on.
            QTRY_VERIFY(!first);
        }
        // One stock movement proves that the sale was really posted; without it there would be no
        // last price to find.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")), 1);
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1002"), QStringLiteral("1003")});
        form->prepareLineMenu(0);
        // 1002 goes from 5.20 to the 4.00 of the earlier sale, while 1003 has no earlier sale and
        // keeps its list price of 4.99 and does not fall to zero.
        action(form, "Voucher_SetLastPrice")->trigger();
        QCOMPARE(price(form, 0), Money(4));
        QCOMPARE(price(form, 1), Money::fromVariant(QStringLiteral("4.99"))); // never sold to the customer
        form->close();
    }

    void vatOfEveryLineFollowsTheRegime()
    {
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002")});
        DocumentSession *doc = form->documentSession();
        const Money before = Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue")));
        // The lines must carry VAT first, or the zero at the end would prove nothing.
        QVERIFY(before.isPositive());
        // A regime of class 1 whose VAT states are all 0 %.
        const qint64 exempt = test::insertId(f.db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type,"
                                                                    " vatstate_basictype) VALUES (:c, 0, 'Απαλλαγή', 1, 1) RETURNING vatstate_id"),
                                             {{QStringLiteral("c"), f.a.company}});
        // The two products have different rates, 13 % and 24 %, and so different basic types. The
        // class therefore needs a 0 % state for basic type 2 as well. The header names the first
        // state only; this one has to be found through the class.
        f.db().exec(QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type, vatstate_basictype)"
                                   " VALUES (:c, 0, 'Απαλλαγή 2', 1, 2)"),
                    {{QStringLiteral("c"), f.a.company}});
        doc->setValue(QStringLiteral("voucher_vatstate_id"), exempt);
        // setValue() changes the session behind the form's back, so the header is shown again to
        // bring the form in step before the menu is used.
        form->showHeader();
        form->prepareLineMenu(0);
        action(form, "SetAllVat")->trigger();
        // Money() is zero. Both the rate on each line and the header's VAT must be zero, so a
        // total that was not worked out again fails here too.
        for (int row : {0, 1})
            QCOMPARE(doc->lines().at(row).calc.VoucherDetail_VatState_Percentage, Money());
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue"))), Money());
        form->close();
    }
    // The party's VAT exclusion article goes with every line it prices, when the product is
    // placed and again with "Υπολογισμός ΦΠΑ", and is what the scratch line keeps.
    void partysVatExclusionArticleIsKeptOnTheLines()
    {
        // Takes the first two exclusion articles by code. The loop stops early and q is a
        // reference to a query the database object hands out, so finish() releases the open result
        // before the next statement.
        const QList<qint64> articles = [&] {
            QList<qint64> out;
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT VatExclude_id FROM VatExcludes ORDER BY VatExclude_code"));
            while (q.next() && out.size() < 2)
                out << q.value(0).toLongLong();
            q.finish();
            return out;
        }();
        // Two different articles are needed: the second one shows that the action reads the
        // customer again and does not repeat what the lines already hold.
        QCOMPARE(articles.size(), 2);
        const auto setArticle = [&](qint64 article) {
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_vatexclude_id = :a WHERE Customer_id = :id"),
                        {{QStringLiteral("a"), article}, {QStringLiteral("id"), f.customer}});
        };
        // Reads the article from the scratch table, where 0 stands for none, so the check covers
        // what is stored and not just what is held in memory.
        const auto stored = [&](TVouchers_Create_form *form, int row) {
            return f.db()
                .scalar(QStringLiteral("SELECT COALESCE(voucherdetail_vatexclude_id, 0) FROM VouchersDetailsTemp WHERE VoucherDetail_id = :d"),
                        {{QStringLiteral("d"), form->documentSession()->lines().at(row).calc.VoucherDetail_id}})
                .toLongLong();
        };
        // Set before the form opens, because the lines take the article while openForm() places
        // the products.
        setArticle(articles.at(0));
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002")});
        for (int row : {0, 1})
            QCOMPARE(stored(form, row), articles.at(0));
        // Changes the customer's record while the form is open. The lines still hold the first
        // article until the action prices them again.
        setArticle(articles.at(1));
        form->prepareLineMenu(0);
        action(form, "SetAllVat")->trigger();
        for (int row : {0, 1})
            QCOMPARE(stored(form, row), articles.at(1));
        // The lines are read again so that the cell shows the article's title as it comes back
        // from the tables.
        form->findChild<QPushButton *>(QStringLiteral("RefreshVouchersDetailsTemp"))->click();
        const QString title = f.db().scalar(QStringLiteral("SELECT Vatexclude_title FROM VatExcludes WHERE VatExclude_id = :a"),
                                            {{QStringLiteral("a"), articles.at(1)}}).toString();
        QCOMPARE(cell(form, 1, VoucherLinesModel::VatExclude), title);
        form->close();
    }

    // One read fills the ten columns of every line; a product without a row of the header's
    // storage shows its product figures and empty storage cells; reading the lines again
    // empties them.
    void extraColumnsComeInOneReadAndGoWithAReload()
    {
        // 1001 stands on rows 0 and 2, so the read must fill each line of a product and not just
        // the first one it meets. Row 3 is blank.
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1001")});
        DocumentSession *doc = form->documentSession();
        const qint64 storage = doc->value(QStringLiteral("voucher_shopstorage_id")).toLongLong();
        QVERIFY(storage > 0);
        // All storage rows go and one for 1001 comes back, which leaves 1002 as the product
        // without a row. The storage figures 7, 6, 4 and 1 differ from the product's own, so mixed
        // up sources are noticed.
        f.db().exec(QStringLiteral("DELETE FROM ProductsStorages"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                                   " prodStorage_FreeQuantity, prodstorage_waiting, prodstorage_blockedquantity) VALUES (:c, :p, :s, 7, 6, 4, 1)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), f.p1}, {QStringLiteral("s"), storage}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = 14, product_priceXodrikhs = 7.10 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        auto *lines = form->linesGrid();
        QVERIFY(lines->isColumnHidden(VoucherLinesModel::Waiting));

        // Counting is switched on just around the click. A read per line would give three
        // statements for the three product lines, where one is allowed.
        f.db().countStatements = true;
        const qint64 before = f.db().statementCount();
        form->findChild<QPushButton *>(QStringLiteral("GetQuantities_btn"))->click();
        QCOMPARE(f.db().statementCount() - before, 1);
        f.db().countStatements = false;

        for (int c = VoucherLinesModel::FirstQuantityColumn; c < VoucherLinesModel::ColumnCount; ++c)
            QVERIFY(!lines->isColumnHidden(c));
        // In column order: waiting, blocked, free and total of the product, its retail and
        // wholesale price, then waiting, total, blocked and free of the storage. The storage total
        // is shown without decimals, hence the plain "7".
        const QStringList inStorage{amount("5.00"), amount("2.00"), amount("12.00"), amount("14.00"), amount("8.50"),
                                    amount("7.10"), amount("4.00"), QStringLiteral("7"),  amount("1.00"),  amount("6.00")};
        for (int row : {0, 2}) {
            QStringList shown;
            for (int c = VoucherLinesModel::FirstQuantityColumn; c < VoucherLinesModel::ColumnCount; ++c)
                shown << cell(form, row, c);
            QCOMPARE(shown, inStorage);
        }
        // 1002 has no row of the storage.
        QCOMPARE(cell(form, 1, VoucherLinesModel::PriceRetail), amount("5.20"));
        // From StorageWaiting to the end are the storage's columns. They must be empty, not zero,
        // as nothing is known about 1002 in this storage.
        for (int c = VoucherLinesModel::StorageWaiting; c < VoucherLinesModel::ColumnCount; ++c)
            QVERIFY2(cell(form, 1, c).isEmpty(), qPrintable(VoucherLinesModel::gridColumn(c).caption));
        // A free line has none.
        QVERIFY(cell(form, 3, VoucherLinesModel::Free).isEmpty());
        // An edit keeps them; a reload of the lines empties them.
        doc->setLineQuantity(0, Money(2));
        QCOMPARE(cell(form, 0, VoucherLinesModel::Free), amount("12.00"));
        form->findChild<QPushButton *>(QStringLiteral("RefreshVouchersDetailsTemp"))->click();
        QVERIFY(cell(form, 0, VoucherLinesModel::Free).isEmpty());
        QVERIFY(cell(form, 0, VoucherLinesModel::StorageTotal).isEmpty());
        form->close();
    }

    // "Εξαγωγή σε Excel" asks for the file and writes the product lines with the columns
    // as shown, in their order; a hidden column is left out, a shown extra one goes in.
    void exportWritesTheProductLinesAsShown()
    {
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002")});
        auto *lines = form->linesGrid();
        // One usual column is hidden and one extra shown, so the file can match neither the
        // default layout nor the full set of columns.
        lines->setColumnHidden(VoucherLinesModel::Measure, true);
        lines->showLineColumn(VoucherLinesModel::Lot);
        QTemporaryDir dir;
        // The folder is removed when dir goes out of scope, so the file has to be read before the
        // test returns.
        const QString file = dir.filePath(QStringLiteral("lines.xlsx"));
        int asked = 0;
        // The action blocks inside the file dialog, so the driver that answers it has to exist
        // before trigger(). accept() is protected in QFileDialog, so it is called by name through
        // the meta-object.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *dlg = qobject_cast<QFileDialog *>(w)) {
                ++asked;
                dlg->selectFile(file);
                QMetaObject::invokeMethod(dlg, "accept");
            }
        });
        QVERIFY(action(form, "Export2Excel")->isEnabled());
        action(form, "Export2Excel")->trigger();
        QCOMPARE(asked, 1);
        SheetReader sheet;
        QString error;
        QVERIFY2(sheet.open(file, &error), qPrintable(error));
        QCOMPARE(sheet.rowCount(), 3); // captions and the two product lines, no free lines
        QStringList captions;
        for (int c = 0; c < sheet.columnCount(); ++c)
            captions << sheet.text(0, c);
        QCOMPARE(captions, (QStringList{QStringLiteral("Κωδικός Είδους"), QStringLiteral("Περιγραφή"), QStringLiteral("Ποσότητα"), QStringLiteral("Τιμή Μονάδος"),
                                        QStringLiteral("Έκπτ.%"), QStringLiteral("Καθαρή Αξία"), QStringLiteral("ΦΠΑ"), QStringLiteral("Αξία γραμμής"),
                                        QStringLiteral("Παρτίδα")}));
        QCOMPARE(sheet.text(1, 0), QStringLiteral("1001"));
        QCOMPARE(sheet.text(2, 1), QStringLiteral("Καφές 500g"));
        // Amounts as numbers.
        QCOMPARE(sheet.text(1, 2), SheetReader::numberText(1));
        QCOMPARE(sheet.text(1, 3), SheetReader::numberText(8.5));
        form->close();
    }

    // "Διαμόρφωση" offers the hidden columns (not those the rights hide); a double click shows
    // one; a column dragged off the header while the chooser is open goes back to it.
    void columnChooserOffersTheHiddenColumns()
    {
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001")});
        auto *lines = form->linesGrid();
        // Stands for a column the user's rights take away. It is hidden like the others but must
        // not be offered.
        lines->hideDataField(QStringLiteral("voucherdetail_discountpercentage1"));
        QVERIFY(action(form, "Customise_btn")->isEnabled());
        action(form, "Customise_btn")->trigger();
        ColumnChooser *chooser = lines->columnChooser();
        QTRY_VERIFY(chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Διαμόρφωση Στηλών"));
        QListWidget *list = chooser->hiddenList();
        QStringList offered;
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // The chooser lists the columns not shown by default, less the one taken away above. That
        // one is itself not shown by default, hence the minus 1.
        QCOMPARE(offered.size(), VoucherLinesModel::ColumnCount - VoucherLinesModel::VisibleColumnCount - 1);
        QVERIFY(offered.contains(QStringLiteral("Παρτίδα")));
        QVERIFY(offered.contains(QStringLiteral("Ελεύθερα Αποθήκης")));
        QVERIFY(!offered.contains(QStringLiteral("Έκπτ.1 %")));
        QVERIFY(!offered.contains(QStringLiteral("Κωδικός Είδους")));
        const int at = int(offered.indexOf(QStringLiteral("Παρτίδα")));
        // An item view takes mouse events on its viewport, and visualItemRect() is in the
        // viewport's coordinates, so the click goes there and not to the list itself.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(at)).center());
        QVERIFY(!lines->isColumnHidden(VoucherLinesModel::Lot));
        QCOMPARE(list->count(), offered.size() - 1);
        // Sends the header's signal in place of a real mouse drag. The grid must hide the column
        // and the open chooser must list it again.
        emit static_cast<GridHeader *>(lines->horizontalHeader())->sectionDraggedOff(VoucherLinesModel::Lot);
        QVERIFY(lines->isColumnHidden(VoucherLinesModel::Lot));
        QCOMPARE(list->count(), offered.size());
        chooser->hide();
        form->close();
    }

    // The lot column's buttons: "Lot" writes the pick only after result 1 (a cancel keeps
    // the line's lot and says so); "Del" removes the lot only after "Yes".
    void lotColumnButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("answer"); // the picker's result, or 1 for "Yes" of the removal
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Each button has one accepting and one refusing row. Only the cancelled pick leaves a
        // message; declining the removal is silent.
        QTest::newRow("Lot picked") << 0 << 1 << QStringLiteral("L-2") << QString();
        QTest::newRow("Lot cancelled") << 0 << 2 << QStringLiteral("L-1") << QStringLiteral("Δεν επιλέξατε παρτίδα.");
        QTest::newRow("Del confirmed") << 1 << 1 << QString() << QString();
        QTest::newRow("Del declined") << 1 << 0 << QStringLiteral("L-1") << QString();
    }
    void lotColumnButtons()
    {
        QFETCH(int, button);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        f.db().exec(QStringLiteral("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        // Two lots, so that the picked one (L-2) can be told from the one already on the line
        // (L-1).
        const qint64 first = lot(f.p1, "L-1"), second = lot(f.p1, "L-2");
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001")});
        QVERIFY(form->documentSession()->setLineLot(0, first));
        // setLineLot() works on the session; reading the lines again brings the lot's code into
        // the grid, where L-1 is the starting point of all four rows.
        form->findChild<QPushButton *>(QStringLiteral("RefreshVouchersDetailsTemp"))->click();
        QCOMPARE(cell(form, 0, VoucherLinesModel::Lot), QStringLiteral("L-1"));
        qint64 pickedFor = 0;
        int asked = 0; // the picker or the question, once the queued click ran
        // Takes the place of the picker's dialog and notes which product it was asked for. On any
        // result but 1 it gives lot 0, so a form that wrote the pick without looking at the result
        // would empty the lot.
        form->pickLot = [&](qint64 product, qint64) {
            ++asked;
            pickedFor = product;
            LotPick p;
            p.lots = 2;
            p.result = answer;
            p.lotId = answer == 1 ? second : 0;
            return p;
        };
        form->confirmLotRemoval = [&] {
            ++asked;
            return answer == 1;
        };
        // Drops messages from opening the form, so the comparison below covers the button alone.
        told.clear();
        auto *lines = form->linesGrid();
        lines->showLineColumn(VoucherLinesModel::Lot);
        // On the line first (reaching another line puts its code cell in edit), then its lot cell.
        lines->setCurrentIndex(lines->model()->index(0, VoucherLinesModel::Code));
        const QModelIndex at = lines->model()->index(0, VoucherLinesModel::Lot);
        lines->setCurrentIndex(at);
        // Making the cell current may already have opened its editor. edit() is called just when
        // there is none.
        if (!lines->indexWidget(at))
            lines->edit(at);
        QWidget *editor = lines->indexWidget(at);
        QVERIFY(editor);
        auto *b = editor->findChild<QToolButton *>(button == 0 ? QStringLiteral("LotButton0") : QStringLiteral("LotButton1"));
        QVERIFY(b);
        QCOMPARE(b->text(), button == 0 ? QStringLiteral("Lot") : QStringLiteral("Del"));
        b->click();
        // The click is handled later from the event queue, so the test waits for the picker or the
        // question to be reached before it reads the cell.
        QTRY_COMPARE(asked, 1);
        QCOMPARE(cell(form, 0, VoucherLinesModel::Lot), shown);
        // The picker must be asked for the line's product. With "Del" it is not called at all and
        // pickedFor stays 0.
        QCOMPARE(pickedFor, button == 0 ? f.p1 : 0);
        // The stored id must match the shown code in each case: L-2 gives the second lot, an empty
        // cell 0, and L-1 the first.
        QCOMPARE(storedLot(form, 0), shown == QLatin1String("L-2") ? second : shown.isEmpty() ? 0 : first);
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
        // The lines are read again, and the user stays on the same line (the grid puts
        // a line it reaches on its code cell).
        QCOMPARE(lines->currentIndex().row(), 0);
        form->close();
    }
};

KOVIRA_DB_TEST_MAIN(TestEntryLineMenu)
#include "tdb_entry_line_menu.moc"
