// SelectProduct, PostProduct and DeleteProduct on a two-company database.
#include "products/procedures/ProductColumns.h"
#include "products/procedures/ProductProcedures.h"
#include "products/model/ProductLookups.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

// Runs the product procedures against a database holding two companies, f.a and f.b, and checks
// what they return, refuse and leave in the Products table. init rebuilds the fixture, each test
// adds the products it needs through f.product, and the small helpers wrap the calls. select reads
// through SelectProduct, as a user would, while count and the scalar queries go straight to the
// table, so a test can tell what is stored from what is shown. Refusals come in two forms: a
// DbError where user, company and product do not belong together, and a return code for the rest.
class TestProductRecord : public QObject {
    Q_OBJECT
    ProductFixture f;

    // One call serves both ways of reading a product: by id with the default type 0, or by text
    // with id 0 and type 1. Company and user are separate arguments so that a test can pass a pair
    // that does not match.
    ResultSet select(qint64 company, qint64 user, qint64 id, const QString &text = {}, int type = 0)
    {
        return f.db()
            .call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), company},
                                                    {QStringLiteral("@User_ID"), user},
                                                    {QStringLiteral("@Product_ID"), id},
                                                    {QStringLiteral("@Product_SearchString"), text},
                                                    {QStringLiteral("@Search_Type"), type}})
            .resultSet(0);
    }
    // The tests meet three results: 1 when the row is deleted, 0 when it is kept but made
    // inactive, and -3 when the user lacks the right. A product of another company raises DbError
    // instead.
    int remove(qint64 user, qint64 id)
    {
        return f.db().call(QStringLiteral("DeleteProduct"), {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Product_id"), id}}).returnValue;
    }
    // Counts in the table itself, with no company or user in the condition, so 0 proves the row is
    // gone and not merely hidden from a user.
    qint64 count(qint64 id)
    {
        return f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toLongLong();
    }

private slots:
    // Qt Test calls this before each test function and again before each data row. The tests reuse
    // codes such as A1, which must be unique in a company, so they depend on no product being left
    // over from the run before.
    void init() { f.setUp(); }

    void selectProductById_readsOnlyTheUsersCompany()
    {
        const qint64 pa = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        QCOMPARE(select(f.a.company, f.a.user, pa).rowCount(), 1);
        QCOMPARE(select(f.a.company, f.a.user, pa).value(0, QStringLiteral("product_title")).toString(), QStringLiteral("Καρέκλα"));
        QVERIFY_THROWS_EXCEPTION(DbError, select(f.b.company, f.b.user, pa)); // the other company's id
        QVERIFY_THROWS_EXCEPTION(DbError, select(f.a.company, f.b.user, pa)); // a company that is not the user's
        // An id that does not exist is no error: the result is simply empty, unlike another
        // company's id above, which throws.
        QCOMPARE(select(f.a.company, f.a.user, -1).rowCount(), 0);
        // Every column of the record comes back.
        const ResultSet row = select(f.a.company, f.a.user, pa);
        // A missing column gives a negative index, and the message then names the column. A column
        // added to productColumns() is checked here without changing the test.
        for (const products::ProductColumn &c : products::productColumns())
            QVERIFY2(row.column(c.name) >= 0, qPrintable(c.name));
    }

    void selectProductBySearchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // XA1 also contains this text but does not start with it, so it must stay out.
        QTest::newRow("exact code") << "A1" << QStringList{"A1"};
        QTest::newRow("exact barcode") << "2000000000017" << QStringList{"A2"};
        QTest::newRow("exact supplier barcode") << "SUP-9" << QStringList{"A3"};
        // Both titles start with the word, one as "Καρέκλα" and one as "ΚΑΡΈΚΛΑ". Company B's B1
        // has such a title too and must not appear.
        QTest::newRow("title prefix, case and accents aside") << "καρεκλα" << QStringList{"A1", "A2"};
        // Read as a LIKE wildcard, the text would also find the product with code 500. Only 50%OFF
        // has a real percent sign after the 50.
        QTest::newRow("percent is a plain character") << "50%" << QStringList{"50%OFF"};
        // As a wildcard the underscore would match any one character and bring in XA1 beside X_1.
        QTest::newRow("underscore is a plain character") << "X_" << QStringList{"X_1"};
        // The word is the second one in A3's title, "Μεγάλη πολυθρόνα", so a search by prefix
        // alone would miss it.
        QTest::newRow("leading star searches anywhere") << "*ΠΟΛΥΘΡΟΝΑ" << QStringList{"A3"};
        QTest::newRow("other company's code") << "B1" << QStringList{};
    }
    void selectProductBySearchText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα κουζίνας"));
        f.product(f.a, QStringLiteral("A2"), QStringLiteral("ΚΑΡΈΚΛΑ γραφείου"), {{QStringLiteral("Product_BarCode"), QStringLiteral("2000000000017")}});
        f.product(f.a, QStringLiteral("A3"), QStringLiteral("Μεγάλη πολυθρόνα"), {{QStringLiteral("Product_SupplierBarCode"), QStringLiteral("SUP-9")}});
        f.product(f.a, QStringLiteral("50%OFF"), QStringLiteral("Προσφορά"));
        f.product(f.a, QStringLiteral("500"), QStringLiteral("Πεντακόσια"));
        f.product(f.a, QStringLiteral("X_1"), QStringLiteral("Χ ένα"));
        f.product(f.a, QStringLiteral("XA1"), QStringLiteral("Χ άλφα"));
        f.product(f.b, QStringLiteral("B1"), QStringLiteral("Καρέκλα Β"));
        const ResultSet rows = select(f.a.company, f.a.user, 0, text, 1);
        QStringList found;
        for (int i = 0; i < rows.rowCount(); ++i)
            found << rows.value(i, QStringLiteral("product_code")).toString();
        // The expected lists are in code order, so sorting leaves the order of the procedure's
        // rows out of this test.
        found.sort();
        QCOMPARE(found, codes);
    }

    // The result carries three answers in one number: the id for a single match, 0 for none, and
    // -1 for several, when the optional list receives the ids. Callers must therefore test for 0
    // and -1 before using it as an id.
    void findProductId_givesOneNoneOrSeveral()
    {
        const qint64 p = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        f.product(f.a, QStringLiteral("A2"), QStringLiteral("Καρέκλα 2"));
        QCOMPARE(products::FindProductId(f.db(), f.a.company, f.a.user, QStringLiteral("A1")), p);
        QCOMPARE(products::FindProductId(f.db(), f.a.company, f.a.user, QStringLiteral("ZZZ")), 0);
        QList<qint64> several;
        // Both titles start with "Καρ", so the search is ambiguous and the list gets two ids.
        QCOMPARE(products::FindProductId(f.db(), f.a.company, f.a.user, QStringLiteral("Καρ"), &several), -1);
        QCOMPARE(several.size(), 2);
        QCOMPARE(products::FindProductId(f.db(), f.b.company, f.b.user, QStringLiteral("A1")), 0);
    }

    void deleteProduct_deletesAnUnusedProduct()
    {
        const qint64 p = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        QCOMPARE(remove(f.a.user, p), 1);
        QCOMPARE(count(p), 0);
    }

    void deleteProduct_deactivatesAProductInUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("document line") << "line";
        QTest::newRow("variant parent") << "parent";
    }
    // Each data row makes one kind of use, a line in another table or a variant naming the product
    // as its parent. Either must turn the deletion into a deactivation.
    void deleteProduct_deactivatesAProductInUse()
    {
        QFETCH(QString, use);
        const qint64 p = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        if (use == QLatin1String("line")) {
            // The table is made here by the test, and the procedure must still count its row as a
            // use of the product.
            f.db().execScript(QStringLiteral("CREATE TABLE TestVoucherLines (VoucherDetail_id INTEGER, VoucherDetail_Product_id INTEGER);\n"));
            f.db().exec(QStringLiteral("INSERT INTO TestVoucherLines VALUES (1, :p)"), {{QStringLiteral("p"), p}});
        } else {
            f.product(f.a, QStringLiteral("A1-R"), QStringLiteral("Καρέκλα κόκκινη"), {{QStringLiteral("Product_Parent_id"), p}});
        }
        // 0 tells the caller that the product was kept. The two checks after it confirm that the
        // row is still there and is flagged inactive, and that an inactive product can still be
        // read by its id.
        QCOMPARE(remove(f.a.user, p), 0);
        QCOMPARE(count(p), 1);
        QCOMPARE(select(f.a.company, f.a.user, p).value(0, QStringLiteral("Product_notActive")).toInt(), 1);
    }

    void deleteProduct_refusesAnotherCompanysProductAndAMissingRight()
    {
        const qint64 p = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        QVERIFY_THROWS_EXCEPTION(DbError, remove(f.b.user, p));
        // The right is withdrawn only after the other company's attempt, so that the first refusal
        // cannot be due to it. The user's own product then gives the code -3 rather than an
        // exception.
        f.grant(f.a.user, f.rightDelete, false);
        QCOMPARE(remove(f.a.user, p), -3);
        QCOMPARE(count(p), 1);
    }

    void postProduct_refusesAStaleRowAndKeepsTheDatabasesColumns()
    {
        const qint64 p = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        // Writes the stock directly, past PostProduct. The post with version 1 below still
        // succeeds, so this update does not move the row version on.
        f.db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = 7 WHERE product_id = :p"), {{QStringLiteral("p"), p}});
        // Posts to the same product each time and varies only the version and the values, so each
        // result can be traced to one of the two.
        auto post = [&](qint64 version, const QVariantMap &values) {
            return f.db().call(QStringLiteral("PostProduct"), {{QStringLiteral("@User_id"), f.a.user},
                                                               {QStringLiteral("@Company_id"), f.a.company},
                                                               {QStringLiteral("@Product_id"), p},
                                                               {QStringLiteral("@RowVersion"), version},
                                                               {QStringLiteral("@Values"), values}});
        };
        // The posted stock of 0 does not cause a refusal. It is ignored while the title beside it
        // is stored, which is why the table still holds 7 at the end.
        const ProcResult ok = post(1, {{QStringLiteral("product_title"), QStringLiteral("Νέα")}, {QStringLiteral("product_TotalQuantity"), 0}});
        QCOMPARE(ok.returnValue, products::PostResult::Stored);
        QCOMPARE(ok.output(QStringLiteral("@New_RowVersion")).toInt(), 2);
        // Version 1 was current for the first post, which raised it to 2. Sending 1 again is what
        // a second editor with an old copy would do, and the title must stay "Νέα".
        QCOMPARE(post(1, {{QStringLiteral("product_title"), QStringLiteral("Παλιά")}}).returnValue, products::PostResult::RowChanged);
        // Version 2 is the current one, so the refusal comes from the unknown column and not from
        // a stale row.
        QCOMPARE(post(2, {{QStringLiteral("no_such_column"), 1}}).returnValue, products::PostResult::BadValue);
        const ResultSet row = select(f.a.company, f.a.user, p);
        QCOMPARE(row.value(0, QStringLiteral("product_title")).toString(), QStringLiteral("Νέα"));
        // The card shows stock from the storages' figures; the column itself is the database's.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_TotalQuantity FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), p}})
                     .toDouble(),
                 7.0);
        // The test never posts this column, so the 1 does not come from the values it sent.
        QCOMPARE(row.value(0, QStringLiteral("product_LinkSync")).toInt(), 1);
        QCOMPARE(row.value(0, QStringLiteral("product_company_id")).toLongLong(), f.a.company);
    }

    void postProduct_codesAreUniquePerCompany()
    {
        f.product(f.a, QStringLiteral("A1"), QStringLiteral("Καρέκλα"));
        f.product(f.b, QStringLiteral("A1"), QStringLiteral("Καρέκλα της Β")); // another company may use it
        // Without @Product_id the call is for a new product. Its code A1 clashes with company A's
        // own product; company B's A1 plays no part in the clash.
        const ProcResult r = f.db().call(QStringLiteral("PostProduct"),
                                         {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Company_id"), f.a.company},
                                          {QStringLiteral("@Values"), QVariantMap{{QStringLiteral("product_code"), QStringLiteral("A1")},
                                                                                  {QStringLiteral("product_title"), QStringLiteral("x")},
                                                                                  {QStringLiteral("product_productcategory_id"), 1},
                                                                                  {QStringLiteral("product_measures_id"), 1}}}});
        QCOMPARE(r.returnValue, products::PostResult::SameCode);
        // A user of company B posting into company A gets an exception, not one of the PostResult
        // codes.
        QVERIFY_THROWS_EXCEPTION(DbError, f.db().call(QStringLiteral("PostProduct"),
                                                      {{QStringLiteral("@User_id"), f.b.user}, {QStringLiteral("@Company_id"), f.a.company},
                                                       {QStringLiteral("@Values"), QVariantMap{{QStringLiteral("product_code"), QStringLiteral("Z")}}}}));
    }

    // One barcode rule for the card and the procedure: a changed barcode may not be another
    // product's of the company, an empty one counting as a value.
    void postProduct_barcodeRule_data()
    {
        QTest::addColumn<QString>("stored");  // the product's barcode before; "-" a new product
        QTest::addColumn<QString>("other");   // the other product's barcode ("" none)
        QTest::addColumn<QString>("otherB");  // a product of the other company
        QTest::addColumn<QString>("posted");  // the barcode posted
        QTest::addColumn<int>("result");
        const int stored = products::PostResult::Stored, same = products::PostResult::SameBarcode;
        // The barcode changes from 111 to empty, and the other product is empty too, so the two
        // count as equal.
        QTest::newRow("cleared while another has none") << "111" << "" << "" << "" << same;
        // Company B's product has no barcode here, yet clearing is allowed, because only products
        // of the same company are compared.
        QTest::newRow("cleared while every other has one") << "111" << "222" << "" << "" << stored;
        QTest::newRow("another product's barcode") << "111" << "222" << "" << "222" << same;
        // Nothing changes, so the rule does not apply, although the two products share the empty
        // value.
        QTest::newRow("kept empty beside another empty") << "" << "" << "" << "" << stored;
        QTest::newRow("another company's barcode") << "111" << "222" << "333" << "333" << stored;
        // For a new product an empty barcode counts as unchanged, so it is stored where clearing
        // an existing one would be refused.
        QTest::newRow("new without a barcode beside another empty") << "-" << "" << "" << "" << stored;
        QTest::newRow("new with another product's barcode") << "-" << "222" << "" << "222" << same;
    }
    void postProduct_barcodeRule()
    {
        QFETCH(QString, stored);
        QFETCH(QString, other);
        QFETCH(QString, otherB);
        QFETCH(QString, posted);
        QFETCH(int, result);
        // An empty barcode is handed to the fixture as a null value, while the post further down
        // sends it as an empty string. The rule has to treat both as no barcode.
        const auto barcode = [](const QString &b) { return QVariantMap{{QStringLiteral("Product_BarCode"), b.isEmpty() ? QVariant() : QVariant(b)}}; };
        f.product(f.a, QStringLiteral("B2"), QStringLiteral("Άλλο"), barcode(other));
        f.product(f.b, QStringLiteral("C1"), QStringLiteral("Της Β"), barcode(otherB));
        // The dash is only a marker in the data and is never stored as a barcode. It makes p 0,
        // which asks PostProduct for a new row.
        const bool isNew = stored == QLatin1String("-");
        const qint64 p = isNew ? 0 : f.product(f.a, QStringLiteral("B1"), QStringLiteral("Ένα"), barcode(stored));
        QVariantMap values{{QStringLiteral("Product_BarCode"), posted}, {QStringLiteral("product_title"), QStringLiteral("Ένα νέο")}};
        // A new row needs its own code, category and measure. An existing product already has them
        // from the fixture, so they are left out of its values.
        if (isNew) {
            values.insert(QStringLiteral("product_code"), QStringLiteral("B9"));
            values.insert(QStringLiteral("product_productcategory_id"), 10);
            values.insert(QStringLiteral("product_measures_id"), 1);
        }
        // Version 1 is what a product just made by the fixture carries, so an existing row is not
        // refused as stale and the result depends on the barcode alone.
        const ProcResult r = f.db().call(QStringLiteral("PostProduct"), {{QStringLiteral("@User_id"), f.a.user},
                                                                         {QStringLiteral("@Company_id"), f.a.company},
                                                                         {QStringLiteral("@Product_id"), p},
                                                                         {QStringLiteral("@RowVersion"), 1},
                                                                         {QStringLiteral("@Values"), values}});
        QCOMPARE(r.returnValue, result);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the generated .moc must be included after it
// for the test to link.
KOVIRA_DB_TEST_MAIN(TestProductRecord)
#include "tdb_product_record.moc"
