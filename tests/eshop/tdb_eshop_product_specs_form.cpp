// " Χαρακτηριστικά προϊόντων eshop" in its window: the product's header, a page per shop
// language, a typed value written on Store, F2's pick (Esc: the message, nothing changed),
// the search with Dot2Comma, a product the shop lacks, and no product.
#include "eshop/ui/Rovud_ProductsSpecs_form.h"
#include "tests/eshop/EshopFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kovira;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class ProductSpecsFormTest : public QObject {
    Q_OBJECT
    EshopFixture x;
    Session session;
    qint64 colour = 0;

    Database &shop() { return x.shop(); }
    std::unique_ptr<Rovud_ProductsSpecs_form> open()
    {
        auto form = std::make_unique<Rovud_ProductsSpecs_form>(x.main(), session, x.access());
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        return form;
    }

private slots:
    void init()
    {
        x.setUp();
        grantAllRights(x.main(), x.f.co.user);
        session = Session();
        session.User_ID = int(x.f.co.user);
        session.Company_ID = int(x.f.co.company);
        x.main().exec(s("INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs) VALUES (1, 'Όλα', 0, 1, '1')"));
        shop().exec(s("INSERT INTO ECOM_Categories (\"ctID\", ctTitle, ctTreeIDs) VALUES (1, 'Όλα', '1')"));
        shop().exec(s("INSERT INTO Ecom_Languages (lngID, lngCode, lngTitle) VALUES (1, 'el', 'Ελληνικά')"));
        shop().exec(s("INSERT INTO Ecom_Languages (lngID, lngCode, lngTitle) VALUES (2, 'en', 'English')"));
        shop().exec(s("INSERT INTO ECOM_Specs (spID, sp_ctID, spCode, spSort) VALUES (10, 1, 'Χρώμα', 1)"));
        colour = 10;
        shop().exec(s("INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (100, :p, 1)"), {{s("p"), x.f.product1}});
    }

    // The header of the product, two pages in the languages' order; a typed value is
    // written on Store, the other language keeps its own.
    void pagesAndStore()
    {
        auto form = open();
        form->Set_product_id(int(x.f.product1));
        QCOMPARE(form->findChild<QLabel *>(s("code_lbl"))->text(), s("P1"));
        QCOMPARE(form->findChild<QLabel *>(s("category_lbl"))->text(), s("Όλα"));
        QCOMPARE(form->pages()->count(), 2);
        QCOMPARE(form->pages()->tabText(0), s("Ελληνικά"));
        QCOMPARE(form->pages()->tabText(1), s("English"));
        QTableWidget *el = form->page(0);
        QCOMPARE(el->item(0, 0)->text(), s("Χρώμα"));
        QVERIFY(!(el->item(0, 0)->flags() & Qt::ItemIsEditable));
        el->item(0, 1)->setText(s("Κόκκινο"));
        form->store();
        QCOMPARE(shop().scalar(s("SELECT prspcpValue FROM ECOM_ProductsSpecsCaptions WHERE prspcp_lngID = 1")).toString(), s("Κόκκινο"));
        QVERIFY(shop().scalar(s("SELECT prspcpValue FROM ECOM_ProductsSpecsCaptions WHERE prspcp_lngID = 2")).isNull());
        QCOMPARE(shop().scalar(s("SELECT psoValues FROM ECOM_ProductsSpecsOptimized WHERE pso_prID = 100 AND pso_lngID = 1")).toString(), s("Κόκκινο"));
    }

    // F2 offers the row's language and specification; a pick is put in the row and written
    // on Store; Esc says so and changes nothing.
    void pickWithF2()
    {
        auto form = open();
        form->Set_product_id(int(x.f.product1));
        QList<std::pair<qint64, qint64>> asked;
        int answer = 1;
        form->chooseValue = [&](qint64 language, qint64 spec, QString *value) {
            asked.append({language, spec});
            *value = s("Blue");
            return answer;
        };
        form->pages()->setCurrentIndex(1);
        QTableWidget *en = form->page(1);
        en->setCurrentCell(0, 1);
        QTest::keyClick(en, Qt::Key_F2);
        QCOMPARE(asked, (QList<std::pair<qint64, qint64>>{{2, colour}}));
        QCOMPARE(en->item(0, 1)->text(), s("Blue"));
        form->store();
        QCOMPARE(shop().scalar(s("SELECT prspcpValue FROM ECOM_ProductsSpecsCaptions WHERE prspcp_lngID = 2")).toString(), s("Blue"));
        answer = 2;
        x.said.clear();
        QTest::keyClick(en, Qt::Key_F2);
        QCOMPARE(x.said, QStringList{eshop::texts::SpecsNoValueChosen});
        QCOMPARE(en->item(0, 1)->text(), s("Blue"));
        QVERIFY(!form->values()->pending());
    }

    // The picker lists the values numbered in their order; with the panel a typed value
    // (trimmed) is taken instead, without it the focused one; Esc answers 2.
    void pickerLists()
    {
        shop().exec(s("INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (200, 999999, 1)"));
        shop().exec(s("INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (300, 999998, 1)"));
        int n = 0;
        for (const char *v : {"Red", "Blue", "Red"}) {
            const qint64 prsp = shop().scalar(s("INSERT INTO ECOM_ProductsSpecs (prsp_prID, prsp_spID) VALUES (:p, 10)") + shop().dialect().returning(s("prspID")),
                                              {{s("p"), QList<int>{100, 200, 300}[n++]}})
                                    .toLongLong();
            shop().exec(s("INSERT INTO ECOM_ProductsSpecsCaptions (prspcp_prspID, prspcp_lngID, prspcpValue) VALUES (:p, 1, :v)"), {{s("p"), prsp}, {s("v"), s(v)}});
        }
        Rovud_ProductsSpecsDistinctValuesSelect_form picker(shop());
        picker.Set_LngID(1);
        picker.Set_spID(int(colour));
        QCOMPARE(picker.Get_lngID(), 1);
        QCOMPARE(picker.Get_spID(), int(colour));
        picker.setNewValuePanel(false);
        picker.reopen();
        QCOMPARE(picker.values()->rowCount(), 2);
        QCOMPARE(picker.values()->item(0, 0)->text(), s("1"));
        QCOMPARE(picker.values()->item(0, 1)->text(), s("Blue"));
        QCOMPARE(picker.values()->item(1, 0)->text(), s("2"));
        QCOMPARE(picker.values()->item(1, 1)->text(), s("Red"));
        picker.values()->setCurrentCell(1, 1);
        picker.findChild<QLineEdit *>(s("newspecValue"))->setText(s("  Green "));
        QCOMPARE(picker.value(), s("Red"));
        picker.setNewValuePanel(true);
        QCOMPARE(picker.value(), s("Green"));
        QTimer::singleShot(0, &picker, [&picker] { QTest::keyClick(&picker, Qt::Key_Escape); });
        QCOMPARE(picker.ShowMyModal(), 2);
    }

    // The search hands the lookup the typed text, "." as "," with Dot2Comma; the picked
    // product is shown.
    void searchWithDot2Comma_data()
    {
        QTest::addColumn<int>("dot2Comma");
        QTest::addColumn<QString>("looked");
        QTest::newRow("on") << 1 << s("1,5");
        QTest::newRow("off") << 0 << s("1.5");
    }
    void searchWithDot2Comma()
    {
        QFETCH(int, dot2Comma);
        QFETCH(QString, looked);
        session.Dot2Comma = dot2Comma;
        auto form = open();
        QStringList texts;
        form->findProduct = [&](const QString &t) {
            texts << t;
            return x.f.product1;
        };
        form->findChild<QLineEdit *>(s("product_code"))->setText(s("1.5"));
        form->search();
        QCOMPARE(texts, QStringList{looked});
        QCOMPARE(form->Get_product_id(), int(x.f.product1));
        QCOMPARE(form->pages()->count(), 2);
    }

    // A product the shop lacks: the first page, empty, and the message; no product: its
    // message and no page.
    void unknownAndNoProduct()
    {
        auto form = open();
        form->Set_product_id(int(x.f.product2));
        QCOMPARE(x.said, QStringList{eshop::texts::SpecsUnsynced});
        QCOMPARE(form->pages()->count(), 1);
        QCOMPARE(form->page(0)->rowCount(), 0);
        x.said.clear();
        form->Set_product_id(0);
        QCOMPARE(x.said, QStringList{eshop::texts::SpecsNoProduct});
        form->refresh();
        QCOMPARE(x.said, (QStringList{eshop::texts::SpecsNoProduct, eshop::texts::SpecsNoProduct}));
        QCOMPARE(form->findChild<QLabel *>(s("code_lbl"))->text(), s("-"));
    }
};

KOVIRA_DB_TEST_MAIN(ProductSpecsFormTest)
#include "tdb_eshop_product_specs_form.moc"
