// SelectProduct's text search one window at a time, as the pick dialog reads it.
#include "core/pick/model/PickModel.h"
#include "core/pick/procedures/PickPaging.h"
#include "products/procedures/ProductSearch.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

// Checks that SelectProduct can hand out its text search in windows of rows, and that PickModel
// reads them page by page. Most tests go through codes, which turns one call into a list of
// product codes in the order received, so both the choice of rows and their order are checked.
// Leaving the window out of the call gives the unpaged answer, which has its own limit and its own
// treatment of empty text.
class TestProductSearchPaging : public QObject {
    Q_OBJECT
    ProductFixture f;

    // A negative size leaves both window parameters out of the call, which is different from
    // sending them with zeros. The list is not sorted, as the order is part of what is tested.
    QStringList codes(const QString &text, int offset, int size)
    {
        Params p{{QStringLiteral("@Company_id"), f.a.company},
                 {QStringLiteral("@User_ID"), f.a.user},
                 {QStringLiteral("@Product_ID"), 0},
                 {QStringLiteral("@Product_SearchString"), text},
                 {QStringLiteral("@Search_Type"), 1}};
        if (size >= 0) {
            p.insert(PickPaging::OffsetParam, offset);
            p.insert(PickPaging::SizeParam, size);
        }
        const ResultSet rows = f.db().call(QStringLiteral("SelectProduct"), p).resultSet(0);
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.value(i, QStringLiteral("product_code")).toString();
        return out;
    }

    // Seven chairs (one inactive, listed last), a table, and a product whose supplier's
    // fourth barcode is scanned.
    void seed()
    {
        for (int i = 1; i <= 7; ++i)
            f.product(f.a, QStringLiteral("K%1").arg(i), QStringLiteral("Καρέκλα %1").arg(i),
                      i == 2 ? QVariantMap{{QStringLiteral("Product_notActive"), 1}} : QVariantMap{});
        // This barcode equals another product's code, so a search for K3 has two exact matches, K3
        // and T1.
        f.product(f.a, QStringLiteral("T1"), QStringLiteral("Τραπέζι"), {{QStringLiteral("Product_SupplierBarCode4"), QStringLiteral("K3")}});
        // Fits the same searches but belongs to company B, so it must be missing from each
        // expected list.
        f.product(f.b, QStringLiteral("K9"), QStringLiteral("Καρέκλα Β"));
    }

private slots:
    void init() { f.setUp(); }

    void aWindowOfTheSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first page, inactive last") << "καρεκλα" << 0 << 3 << QStringList{"K1", "K3", "K4"};
        QTest::newRow("second page") << "καρεκλα" << 3 << 3 << QStringList{"K5", "K6", "K7"};
        // Seven chairs match, so offset 6 leaves one row, and that is K2, the inactive one.
        QTest::newRow("last, short page") << "καρεκλα" << 6 << 3 << QStringList{"K2"};
        QTest::newRow("past the end") << "καρεκλα" << 9 << 3 << QStringList{};
        QTest::newRow("code prefix") << "k" << 0 << 10 << QStringList{"K1", "K3", "K4", "K5", "K6", "K7", "K2"};
        QTest::newRow("exact matches win over prefixes") << "K3" << 0 << 10 << QStringList{"K3", "T1"};
        QTest::newRow("a later page of the exact answer") << "K3" << 1 << 1 << QStringList{"T1"};
        // With a window, empty text means no filter and gives the eight products of company A.
        // Without a window, as in the last row, it finds nothing.
        QTest::newRow("empty text lists every product") << "" << 0 << 20 << QStringList{"K1", "K3", "K4", "K5", "K6", "K7", "T1", "K2"};
        // The star stands for the middle of the title: "Καρέκλα 5" starts with the first part and
        // has the 5 after it.
        QTest::newRow("star inside the text") << "καρ*5" << 0 << 10 << QStringList{"K5"};
        QTest::newRow("unpaged call keeps its answer") << "καρεκλα" << 0 << -1 << QStringList{"K1", "K3", "K4", "K5", "K6", "K7", "K2"};
        QTest::newRow("unpaged empty text matches no code") << "" << 0 << -1 << QStringList{};
    }
    void aWindowOfTheSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(QStringList, expected);
        seed();
        QCOMPARE(codes(text, offset, size), expected);
    }

    // The 23 titles are identical, so the title cannot decide the order. Unless something else
    // fixes it, a row could appear in two windows or in none.
    void pagesNeitherOverlapNorSkip()
    {
        for (int i = 0; i < 23; ++i)
            f.product(f.a, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ίδιο"));
        const QStringList all = codes(QStringLiteral("ιδιο"), 0, -1);
        QCOMPARE(all.size(), 23);
        QStringList paged;
        // Windows of 4 start at 0, 4 and so on up to 28. The one at 20 brings the last 3 rows, and
        // those at 24 and 28 are empty and must add nothing.
        for (int offset = 0; offset < 30; offset += 4)
            paged += codes(QStringLiteral("ιδιο"), offset, 4);
        QCOMPARE(paged, all);
    }

    void unpagedSearch_staysWithinAHundredRows()
    {
        // The 120 rows go in by plain INSERT inside one transaction, which spares a separate
        // commit for each.
        f.db().transaction(Database::Mode::Write, [&] {
            for (int i = 0; i < 120; ++i)
                f.db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                           " product_measures_id) VALUES (:c, :code, 'Βίδα', 10, 1)"),
                            {{QStringLiteral("c"), f.a.company}, {QStringLiteral("code"), QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'))}});
        });
        QCOMPARE(codes(QStringLiteral("βιδα"), 0, -1).size(), products::UnpagedSearchLimit);
        // The limit holds for the unpaged call only: a window starting at 100 still reaches the
        // remaining 20 of the 120 rows.
        QCOMPARE(codes(QStringLiteral("βιδα"), 100, 50).size(), 20);
    }

    void pickDialogReadsOnePageAtATime()
    {
        const qint64 category = insertId(f.db(),
                                         QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title)"
                                                        " VALUES (:c, 'Καθίσματα') RETURNING productcategory_id"),
                                         {{QStringLiteral("c"), f.a.company}});
        for (int i = 1; i <= 5; ++i)
            f.product(f.a, QStringLiteral("K%1").arg(i), QStringLiteral("Καρέκλα %1").arg(i),
                      {{QStringLiteral("product_productcategory_id"), category}});
        PickModel model(f.db(), QStringLiteral("SelectProduct"),
                        {{QStringLiteral("@Company_id"), f.a.company},
                         {QStringLiteral("@User_ID"), f.a.user},
                         {QStringLiteral("@Product_SearchString"), QStringLiteral("καρ")},
                         {QStringLiteral("@Search_Type"), 1}},
                        {GridColumn(QStringLiteral("product_code"), QStringLiteral("Κωδικός")),
                         GridColumn(QStringLiteral("productcategory_title"), QStringLiteral("Κατηγορία"))});
        // No window parameters were given to the model, yet it must find out that the procedure
        // can be paged.
        QVERIFY(model.isPaged());
        // The page size is set before open, because open already fetches the first page.
        model.setPageSize(2);
        model.open();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.fetches(), 1);
        QCOMPARE(model.value(0, 1).toString(), QStringLiteral("Καθίσματα"));
        // Two rows are there after open, and the loop adds 2 and then 1, making 5. The last row
        // read, at index 4, is K5.
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.fieldValue(4, QStringLiteral("product_code")).toString(), QStringLiteral("K5"));
    }
};

KOVIRA_DB_TEST_MAIN(TestProductSearchPaging)
#include "tdb_product_search_paging.moc"
