// The card's child lists: limits, components and related products, written and deleted
// through their procedures, and the rows another product declared.
#include "products/model/ProductChildLists.h"
#include "products/procedures/ProductLists.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Runs the card's child lists against the fixture's database and compares return codes with what
// the tables hold afterwards. A test gets its model from lists(), which binds it to one product of
// company a and replaces the question and the message with callbacks on the members answer and
// told. So a test sets the reply before a call and reads the messages after it, with no dialog.
// init() resets these members and creates three products before a test runs.
class TestProductLists : public QObject {
    Q_OBJECT
    ProductFixture f;
    qint64 p1 = 0, p2 = 0, p3 = 0;
    // Collects the messages of the lists a test creates, in order; tests that use two lists share
    // it.
    QStringList told;
    // Read when the question is asked, not when the list is built, so a test can change it between
    // two calls on the same list.
    bool answer = true;

    // The callbacks are set before setProduct(), so they are in place for whatever the model does
    // with the product. They capture this, so the returned list must not outlive the test object.
    std::unique_ptr<ProductChildLists> lists(qint64 product)
    {
        auto l = std::make_unique<ProductChildLists>(f.db(), f.a.company, f.a.user);
        l->confirm = [this](const QString &) { return answer; };
        l->tell = [this](const QString &t) { told << t; };
        l->setProduct(product);
        return l;
    }
    // The table name is put into the text because SQL cannot bind an identifier. The count covers
    // the whole table, not one product, so expected values include rows declared from other cards.
    qint64 count(const QString &table) { return f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong(); }

private slots:
    // Qt Test calls this before each test function and each data row, so the three rows of the
    // delete test do not see each other's messages or answer.
    void init()
    {
        f.setUp();
        told.clear();
        answer = true;
        p1 = f.product(f.a, QStringLiteral("P1"), QStringLiteral("Τραπέζι"));
        p2 = f.product(f.a, QStringLiteral("P2"), QStringLiteral("Ξύλο"));
        p3 = f.product(f.a, QStringLiteral("P3"), QStringLiteral("Βίδα"));
    }

    void limitsAreOnePerStorage()
    {
        auto l = lists(p1);
        // Id 0 asks for a new row and 1 means stored. The amount is typed with a decimal comma:
        // "2,5" comes back below as 2.5.
        QCOMPARE(l->storeLimit(0, f.a.storage1, QStringLiteral("2,5"), QStringLiteral("10")), 1);
        QCOMPARE(l->storeLimit(0, f.a.storage1, QStringLiteral("1"), QStringLiteral("1")), -2); // a second row for the storage
        // Two stores so far and one message between them.
        QCOMPARE(told.size(), 1);
        QCOMPARE(l->storeLimit(0, f.a.storage2, QStringLiteral("1"), QStringLiteral("x")), -4); // not a number
        ResultSet rows = l->limits();
        // Still one row: neither the duplicate storage nor the unreadable number left anything
        // behind.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("ProductLimit_SecurityLimit"))), Money::fromString(QStringLiteral("2.5")));
        QCOMPARE(rows.value(0, QStringLiteral("storage_title")).toString(), QStringLiteral("Αποθήκη %1").arg(f.a.shop1));
        // The engine's unique index holds even past the procedure.
        QVERIFY_THROWS_EXCEPTION(DbError, f.db().exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id)"
                                                                     " VALUES (:p, :s)"),
                                                      {{QStringLiteral("p"), p1}, {QStringLiteral("s"), f.a.storage1}}));
        // Another company's storage is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, l->storeLimit(0, f.b.storage1, QStringLiteral("1"), QStringLiteral("1")));
        // With a real id the same call updates. The row keeps its own storage, so the
        // one-per-storage rule must not count the row being changed; the order limit goes from 10
        // to 12.
        const qint64 id = rows.value(0, QStringLiteral("ProductLimit_id")).toLongLong();
        QCOMPARE(l->storeLimit(id, f.a.storage1, QStringLiteral("3"), QStringLiteral("12")), 1);
        QCOMPARE(Money::fromVariant(l->limits().value(0, QStringLiteral("ProductLimit_OrderLimit"))), Money(12));
    }

    // Deletes: 1 removes the row and tells it; a declined question or another value
    // keeps the row and shows nothing.
    void deletesReturnOneAndKeepOtherwise_data()
    {
        // The value selects the branch in the test. Names other than "limit" and "component" fall
        // into the related product branch, so a new list needs its own branch there.
        QTest::addColumn<QString>("list");
        QTest::newRow("limit") << "limit";
        QTest::newRow("component") << "component";
        QTest::newRow("related product") << "related";
    }
    void deletesReturnOneAndKeepOtherwise()
    {
        QFETCH(QString, list);
        auto l = lists(p1);
        QString table, key;
        // Hides which list is under test, so the steps after the branches are written once. The
        // lambdas hold l by reference, which is fine while they stay inside this function.
        std::function<int(qint64)> remove;
        if (list == QLatin1String("limit")) {
            QCOMPARE(l->storeLimit(0, f.a.storage1, QStringLiteral("1"), QStringLiteral("2")), 1);
            table = QStringLiteral("ProductsLimits");
            key = QStringLiteral("ProductLimit_id");
            remove = [&](qint64 id) { return l->deleteLimit(id); };
        } else if (list == QLatin1String("component")) {
            QCOMPARE(l->storeElement(0, p2, QStringLiteral("0")), 1);
            table = QStringLiteral("ProductsElements");
            key = QStringLiteral("ProductElement_id");
            remove = [&](qint64 id) { return l->deleteElement(id); };
        } else {
            QCOMPARE(l->storeSimilar(0, p2), 1);
            table = QStringLiteral("ProductsSimilars");
            key = QStringLiteral("ProductSimilar_id");
            remove = [&](qint64 id) { return l->deleteSimilar(id); };
        }
        // The store calls return a status, not the id, so the id is read back; with one row in the
        // table, the maximum is that row.
        const qint64 id = f.db().scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toLongLong();
        answer = false;
        // 0 is the declined question, distinct from -1 for a row that was not found.
        QCOMPARE(remove(id), 0);
        QCOMPARE(count(table), 1);
        QVERIFY(told.isEmpty());
        answer = true;
        // The answer is yes again, so -1 cannot come from a declined question. The id lies 1000
        // above the highest one, so it matches no row.
        QCOMPARE(remove(id + 1000), -1); // no such row: nothing shown, nothing deleted
        QVERIFY(told.isEmpty());
        QCOMPARE(count(table), 1);
        // Another company's user cannot delete the row by its id.
        if (list == QLatin1String("limit"))
            QCOMPARE(proc::DeleteProductLimit(f.db(), {.User_ID = f.b.user, .ProductLimit_ID = id}).returnValue, -1);
        else if (list == QLatin1String("component"))
            QCOMPARE(proc::DeleteProductElement(f.db(), {.User_ID = f.b.user, .ProductElement_ID = id}).returnValue, -1);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, proc::Delete_ProductSimilar(f.db(), {.User_ID = f.b.user, .ProductSimilar_id = id,
                                                                                   .ProductSimilar_Product1_id = p1}));
        // Whether the procedure refused by returning -1 or by raising an error, the row must still
        // be there.
        QCOMPARE(count(table), 1);
        // The same id now goes through, which shows the earlier refusals came from their own
        // conditions and not from a row that could not be deleted.
        QCOMPARE(remove(id), 1);
        // Compares the whole list, so a second message would fail as well as a wrong one.
        QCOMPARE(told, QStringList{ProductChildLists::deletedMessage()});
        QCOMPARE(count(table), 0);
    }

    void componentsCopyTheComponentsCodeAndStartAtZero()
    {
        auto l = lists(p1);
        // Only the component's id and quantity are passed; the code and description read below
        // come from product P2 itself.
        QCOMPARE(l->storeElement(0, p2, QStringLiteral("0")), 1);
        ResultSet rows = l->elements();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("ProductElement_Product_code")).toString(), QStringLiteral("P2"));
        QCOMPARE(rows.value(0, QStringLiteral("ProductElement_Product_Description")).toString(), QStringLiteral("Ξύλο"));
        // Money() is zero, so the typed "0" is stored as a real quantity and not refused as
        // missing.
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("ProductElement_Quantity"))), Money());
        const qint64 id = rows.value(0, QStringLiteral("ProductElement_id")).toLongLong();
        QCOMPARE(l->storeElement(id, p2, QStringLiteral("1,5")), 1);
        QCOMPARE(Money::fromVariant(l->elements().value(0, QStringLiteral("ProductElement_Quantity"))), Money::fromString(QStringLiteral("1.5")));
        QCOMPARE(l->storeElement(0, p1, QStringLiteral("1")), -4); // a product is not its own component
        // Another product's component row is not changed through this one.
        auto other = lists(p3);
        // The id is real but belongs to P1's card, while this list shows P3. The quantity 9
        // differs from 1.5, so a write that slipped through would show in the next check.
        QCOMPARE(other->storeElement(id, p2, QStringLiteral("9")), -1);
        QCOMPARE(Money::fromVariant(l->elements().value(0, QStringLiteral("ProductElement_Quantity"))), Money::fromString(QStringLiteral("1.5")));
    }

    void relatedRowsOfTheOtherSideAreReadOnly()
    {
        auto own = lists(p1);
        // Two relations are declared: P1 to P2 and P3 to P1. P1 takes part in both, so its card
        // lists two rows although it declared one.
        QCOMPARE(own->storeSimilar(0, p2), 1);
        auto declaredElsewhere = lists(p3);
        QCOMPARE(declaredElsewhere->storeSimilar(0, p1), 1);
        const ResultSet rows = own->similars();
        QCOMPARE(rows.rowCount(), 2);
        // Own declarations first, showing the other product; the row P3 declared shows
        // the shown product itself and P3's code.
        QCOMPARE(rows.value(0, QStringLiteral("product_code")).toString(), QStringLiteral("P2"));
        // An empty relation marks a row this product declared; otherwise it holds the declaring
        // product's code, and the row is not editable.
        QCOMPARE(rows.value(0, QStringLiteral("ProductSimilar_Relation")).toString(), QString());
        QVERIFY(ProductChildLists::similarEditable(rows, 0));
        QCOMPARE(rows.value(1, QStringLiteral("product_code")).toString(), QStringLiteral("P1"));
        QCOMPARE(rows.value(1, QStringLiteral("ProductSimilar_Relation")).toString(), QStringLiteral("P3"));
        QVERIFY(!ProductChildLists::similarEditable(rows, 1));
        // Neither changed nor deleted from this card.
        const qint64 foreignRow = rows.value(1, QStringLiteral("ProductSimilar_id")).toLongLong();
        // The id exists and init() left the answer at yes, so both -1 results come from the row
        // belonging to P3's side.
        QCOMPARE(own->storeSimilar(foreignRow, p2), -1);
        QCOMPARE(own->deleteSimilar(foreignRow), -1);
        QCOMPARE(count(QStringLiteral("ProductsSimilars")), 2);
        // Read from P3's card, the row still points at P1, so the attempt to turn it to P2 changed
        // nothing.
        QCOMPARE(declaredElsewhere->similars().value(0, QStringLiteral("product_code")).toString(), QStringLiteral("P1"));
    }

    // A product related to another, on either side, is linked: deleting it deactivates it
    // and keeps the relation, rather than leaving the other side pointing at nothing.
    void aRelatedProductIsDeactivatedNotDeleted_data()
    {
        QTest::addColumn<bool>("declaredByIt");
        QTest::newRow("it declared the relation") << true;
        QTest::newRow("the other product declared it") << false;
    }
    void aRelatedProductIsDeactivatedNotDeleted()
    {
        QFETCH(bool, declaredByIt);
        // P1 is the product deleted in both data rows; only the declaring side changes, P1 to P2
        // or P2 to P1.
        QCOMPARE(lists(declaredByIt ? p1 : p2)->storeSimilar(0, declaredByIt ? p2 : p1), 1);
        // 0 means deactivated and kept, 1 means deleted, as P3 shows at the end.
        QCOMPARE(proc::DeleteProduct(f.db(), {.User_id = f.a.user, .Product_id = p1}).returnValue, 0);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT Product_notActive FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), p1}}).toInt(), 1);
        QCOMPARE(count(QStringLiteral("ProductsSimilars")), 1);
        // P3 has no link and goes.
        QCOMPARE(proc::DeleteProduct(f.db(), {.User_id = f.a.user, .Product_id = p3}).returnValue, 1);
    }

    void stockPerStorageOfTheProduct()
    {
        // The stock row is written directly, with 5 in total split into 4 free and 1 blocked.
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                   " prodStorage_totalquantity, prodStorage_FreeQuantity, prodstorage_blockedquantity) VALUES (:c, :p, :s, 5, 4, 1)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), p1}, {QStringLiteral("s"), f.a.storage2}});
        const ResultSet rows = lists(p1)->stock();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("prodstorage_storage_id")).toLongLong(), f.a.storage2);
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("prodstorage_freequantity"))), Money(4));
        // A product without stock rows gives an empty list, not a line of zeros per storage.
        QCOMPARE(lists(p2)->stock().rowCount(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc must be included after
// it for the test to link.
KOVIRA_DB_TEST_MAIN(TestProductLists)
#include "tdb_product_lists.moc"
