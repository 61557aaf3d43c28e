// The card's copy and the lens card of document lines: new codes, no barcode on a copy,
// and two lens cards opened together storing distinct codes and barcodes.
#include "products/model/ProductCard.h"
#include "products/procedures/ProductCopyRecalc.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/util/Messages.h"

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Each test works on cards of company A or calls the copy procedure directly, then reads the table
// back with column(). The boxes of all cards in a test gather in `told`, so an empty list means
// that no card showed anything.
class TestProductCardActions : public QObject {
    Q_OBJECT
    ProductFixture f;
    QStringList told;

    // The lens setting is made before prepare(), so the card is already of its kind when it is
    // prepared. Each box is answered with yes, so a question would not stop a store; `told` shows
    // whether one was asked.
    std::unique_ptr<ProductCard> card(bool lens = false)
    {
        auto c = std::make_unique<ProductCard>(f.db(), f.session(f.a, 2));
        c->setLensCard(lens);
        c->messageBox = [this](const QString &, const QString &big, const QString &, bool, bool, bool, const QString &) {
            told << big;
            return int(mrYes);
        };
        c->prepare();
        return c;
    }
    // A column name cannot be bound as a parameter, so it is put into the statement as text. Pass
    // fixed column names only; the id is bound.
    QVariant column(qint64 product, const QString &name)
    {
        return f.db().scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(name), {{QStringLiteral("id"), product}});
    }

private slots:
    void init()
    {
        f.setUp();
        // Qt Test runs all test functions on one object, so the texts of the test before would
        // still be here.
        told.clear();
    }

    void copyTakesTheNextCodeAndNoBarcode()
    {
        const qint64 source = f.product(f.a, QStringLiteral("ΑΡΧ-1"), QStringLiteral("Καρέκλα"),
                                        {{QStringLiteral("Product_BarCode"), QStringLiteral("5200000000001")},
                                         {QStringLiteral("product_priceLianikhs"), QStringLiteral("12.5")}});
        // A code typed by hand where the counter is about to go: the copy skips it.
        f.product(f.a, QStringLiteral("000001"), QStringLiteral("Χειρόγραφο"));
        // The 0 passed as NewProduct_id is a placeholder for the call; the new row's id comes back
        // in the output @NewProduct_id.
        const ProcResult r = proc::Products2Copy(f.db(), {.User_id = f.a.user, .CopyFrom_Product_id = source, .NewProduct_id = 0});
        QCOMPARE(r.returnValue, 1);
        const qint64 copy = r.output(QStringLiteral("@NewProduct_id")).toLongLong();
        QVERIFY(copy > 0 && copy != source);
        // The counter starts at 0 and would give 000001, but that code is taken by hand, so the
        // copy gets 000002. The counter ends at 2 because the skipped number is used up too.
        QCOMPARE(column(copy, QStringLiteral("product_code")).toString(), QStringLiteral("000002"));
        QVERIFY(column(copy, QStringLiteral("Product_BarCode")).isNull());
        QCOMPARE(column(copy, QStringLiteral("product_title")).toString(), QStringLiteral("Καρέκλα"));
        QCOMPARE(Money::fromVariant(column(copy, QStringLiteral("product_priceLianikhs"))), Money::fromString(QStringLiteral("12.5")));
        QCOMPARE(column(copy, QStringLiteral("product_user_id")).toLongLong(), f.a.user);
        QCOMPARE(f.counter(f.codeNumbering), 2);
        // A second copy gets the code after it; another company's product is refused.
        const ProcResult again = proc::Products2Copy(f.db(), {.User_id = f.a.user, .CopyFrom_Product_id = source, .NewProduct_id = 0});
        QCOMPARE(column(again.output(QStringLiteral("@NewProduct_id")).toLongLong(), QStringLiteral("product_code")).toString(), QStringLiteral("000003"));
        const qint64 foreign = f.product(f.b, QStringLiteral("B1"), QStringLiteral("Ξένο"));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Products2Copy(f.db(), {.User_id = f.a.user, .CopyFrom_Product_id = foreign, .NewProduct_id = 0}));
    }

    // The copy is made from the stored row, so the title typed but not stored reaches neither the
    // copy nor the source. The card then leaves the source and shows the copy in browsing.
    void cardCopiesTheStoredRowAndOpensTheCopy()
    {
        const qint64 source = f.product(f.a, QStringLiteral("ΑΡΧ-1"), QStringLiteral("Καρέκλα"));
        auto c = card();
        QVERIFY(c->open(source));
        c->setValue(QStringLiteral("product_title"), QStringLiteral("Αλλαγμένη")); // not stored
        QCOMPARE(c->copyProduct(), 1);
        QVERIFY(told.last().startsWith(QStringLiteral("Αριθμός προϊόντων που δημιουργήθηκαν : 1\n")));
        QVERIFY(c->productId() != source);
        QCOMPARE(c->state(), RowState::Browsing);
        QCOMPARE(c->value(QStringLiteral("product_title")).toString(), QStringLiteral("Καρέκλα"));
        QCOMPARE(c->value(QStringLiteral("product_code")).toString(), QStringLiteral("000001"));
        QVERIFY(c->value(QStringLiteral("Product_BarCode")).toString().isEmpty());
        QCOMPARE(column(source, QStringLiteral("product_title")).toString(), QStringLiteral("Καρέκλα"));
    }

    // Two lens cards opened one after the other show the same proposals; stored, they
    // get distinct codes and barcodes.
    void twoLensCardsStoreDistinctCodesAndBarcodes()
    {
        auto first = card(true), second = card(true);
        first->startNew();
        second->startNew();
        QCOMPARE(first->value(QStringLiteral("product_code")), second->value(QStringLiteral("product_code")));
        QCOMPARE(first->value(QStringLiteral("Product_BarCode")), second->value(QStringLiteral("Product_BarCode")));
        // Two empty barcodes would also be equal, so this makes sure that a barcode was really
        // proposed.
        QVERIFY(!first->value(QStringLiteral("Product_BarCode")).toString().isEmpty());
        for (ProductCard *c : {first.get(), second.get()}) {
            c->setValue(QStringLiteral("product_productcategory_id"), 1);
            c->setValue(QStringLiteral("product_fakoi_sphere"), QStringLiteral("-1.25"));
            c->setValue(QStringLiteral("product_fakoi_cylinder"), QStringLiteral("0.5"));
            // The description is built from the category and the lens values, so these have to be
            // set first.
            c->buildDescription();
        }
        // Numbers get a sign and two decimals: -1.25 stays, 0.5 becomes +0.50. Values that are not
        // set keep their slashes, so each part has a fixed place.
        QCOMPARE(first->value(QStringLiteral("product_title")).toString(), QStringLiteral("-1.25/+0.50///"));
        QCOMPARE(first->store(), StoreOutcome::StoredClose);
        QCOMPARE(second->store(), StoreOutcome::StoredClose);
        QVERIFY(first->productId() > 0 && second->productId() > 0);
        QVERIFY(first->value(QStringLiteral("product_code")) != second->value(QStringLiteral("product_code")));
        QVERIFY(first->value(QStringLiteral("Product_BarCode")) != second->value(QStringLiteral("Product_BarCode")));
        QCOMPARE(f.counter(f.barcodeNumbering), 2);
        QCOMPARE(column(second->productId(), QStringLiteral("product_user_id")).toLongLong(), f.a.user);
        // Both cards store the same title, yet no question about a same product was shown, and the
        // second one's new numbers came without a box.
        QVERIFY(told.isEmpty());
    }

    // The barcode counter goes to 1 even though the proposed barcode was typed over. On the
    // ordinary card a code typed over leaves its counter alone.
    void lensCardBarcodeTypedOverStillAdvancesTheNumbering()
    {
        auto c = card(true);
        c->startNew();
        c->setValue(QStringLiteral("product_productcategory_id"), 2);
        c->setValue(QStringLiteral("product_title"), QStringLiteral("Φακός"));
        c->setValue(QStringLiteral("Product_BarCode"), QStringLiteral("9990001"));
        QCOMPARE(c->store(), StoreOutcome::StoredClose);
        QCOMPARE(column(c->productId(), QStringLiteral("Product_BarCode")).toString(), QStringLiteral("9990001"));
        QCOMPARE(f.counter(f.barcodeNumbering), 1);
        QCOMPARE(f.counter(f.codeNumbering), 1);
        // A second card typing the same barcode is refused by the post and stays open.
        auto again = card(true);
        again->startNew();
        again->setValue(QStringLiteral("product_productcategory_id"), 2);
        again->setValue(QStringLiteral("product_title"), QStringLiteral("Φακός 2"));
        again->setValue(QStringLiteral("Product_BarCode"), QStringLiteral("9990001"));
        QCOMPARE(again->store(), StoreOutcome::Failed);
        // The failed store keeps the unsaved row, so another barcode can be typed and stored.
        QCOMPARE(again->state(), RowState::New);
    }

    void lensDescriptionsByCategory()
    {
        auto c = card(true);
        c->startNew();
        c->setValue(QStringLiteral("product_productcategory_id"), 2);
        c->setValue(QStringLiteral("product_fakoiEpafhs_sphere"), QStringLiteral("-3"));
        c->setValue(QStringLiteral("product_fakoiEpafhs_kabylothtaText"), QStringLiteral("8.6"));
        c->setValue(QStringLiteral("product_fakoiEpafhs_color_id"), 7); // no colour in the lens card's description
        c->buildDescription();
        // The sphere -3 is written as -3.00, while 8.6 is a text field and goes in as typed.
        QCOMPARE(c->value(QStringLiteral("product_title")).toString(), QStringLiteral("-3.00///8.6//"));
        c->setValue(QStringLiteral("product_productcategory_id"), 3);
        c->buildDescription();
        // One message in all, so the build for category 2 showed none. For category 3 the message
        // appears and the title built before stays as it was.
        QCOMPARE(told, QStringList{ProductCard::noAttributesMessage()});
        QCOMPARE(c->value(QStringLiteral("product_title")).toString(), QStringLiteral("-3.00///8.6//"));
    }
};

KOVIRA_DB_TEST_MAIN(TestProductCardActions)
#include "tdb_product_card_actions.moc"
