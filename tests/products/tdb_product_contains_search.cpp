// SelectProduct's searches inside a word ("*δερμ"): the trigram index gives the candidates,
// the folded condition decides, and the index follows every write of a product.
#include "products/procedures/ProductSearch.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

class TestProductContainsSearch : public QObject {
    Q_OBJECT
    ProductFixture f;

    QStringList codes(const QString &text, qint64 company = 0, qint64 user = 0)
    {
        const ResultSet rows = f.db()
                                   .call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), company ? company : f.a.company},
                                                                           {QStringLiteral("@User_ID"), user ? user : f.a.user},
                                                                           {QStringLiteral("@Product_ID"), 0},
                                                                           {QStringLiteral("@Product_SearchString"), text},
                                                                           {QStringLiteral("@Search_Type"), 1}})
                                   .resultSet(0);
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.value(i, QStringLiteral("product_code")).toString();
        return out;
    }

    qint64 rowVersion(qint64 id)
    {
        return f.db()
            .scalar(QStringLiteral("SELECT product_RowVersion FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}})
            .toLongLong();
    }

    void store(qint64 id, const QVariantMap &values)
    {
        const ProcResult r = f.db().call(QStringLiteral("PostProduct"), {{QStringLiteral("@User_id"), f.a.user},
                                                                         {QStringLiteral("@Company_id"), f.a.company},
                                                                         {QStringLiteral("@Product_id"), id},
                                                                         {QStringLiteral("@RowVersion"), rowVersion(id)},
                                                                         {QStringLiteral("@Values"), values}});
        QCOMPARE(r.returnValue, 1);
    }

private slots:
    void init() { f.setUp(); }

    void searchInsideAWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("inside the title, inactive last") << "*δερματιν" << QStringList{"D1", "D2", "D3"};
        QTest::newRow("capitals and accents fold") << "*ΔΈΡΜΆΤΙΝ" << QStringList{"D1", "D2", "D3"};
        QTest::newRow("inside the code") << "*th-2" << QStringList{"LTH-204"};
        QTest::newRow("two runs in their order") << "*ρματ*ορτο" << QStringList{"D2"};
        QTest::newRow("two runs in the other order") << "*ορτο*ρματ" << QStringList{};
        QTest::newRow("runs in code and title do not join") << "*lth*ζων" << QStringList{};
        QTest::newRow("a double quote is a plain character") << "*ο \"δερ" << QStringList{"Q1"};
        QTest::newRow("typed percent is literal") << "*0% βαμ" << QStringList{"P1"};
        QTest::newRow("typed underscore is literal") << "*x_y" << QStringList{"U1"};
        QTest::newRow("a run too short for a trigram still finds") << "*ερ" << QStringList{"D1", "D2", "Q1", "D3"};
        QTest::newRow("a short run beside a long one") << "*ρμ*ορτοφ" << QStringList{"D2"};
        QTest::newRow("nothing inside any word") << "*ξξξξ" << QStringList{};
    }
    void searchInsideAWord()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        f.product(f.a, QStringLiteral("D1"), QStringLiteral("Τσάντα δερμάτινη"));
        f.product(f.a, QStringLiteral("D2"), QStringLiteral("ΔΕΡΜΑΤΙΝΟ ΠΟΡΤΟΦΟΛΙ"));
        f.product(f.a, QStringLiteral("D3"), QStringLiteral("Δερμάτινο κάλυμμα"), {{QStringLiteral("Product_notActive"), 1}});
        f.product(f.a, QStringLiteral("LTH-204"), QStringLiteral("Ζώνη"));
        f.product(f.a, QStringLiteral("Q1"), QStringLiteral("Σκαμπό \"Δέρμα\""));
        f.product(f.a, QStringLiteral("P1"), QStringLiteral("100% βαμβάκι"));
        f.product(f.a, QStringLiteral("P2"), QStringLiteral("1000 βαμβάκια"));
        f.product(f.a, QStringLiteral("U1"), QStringLiteral("Βίδα x_y"));
        f.product(f.a, QStringLiteral("U2"), QStringLiteral("Βίδα xzy"));
        f.product(f.b, QStringLiteral("D9"), QStringLiteral("Δερμάτινη τσάντα άλλης εταιρείας"));
        QCOMPARE(codes(text), expected);
    }

    void theIndexFollowsEveryWrite()
    {
        const qint64 id = f.product(f.a, QStringLiteral("M-100"), QStringLiteral("Μεταλλικό ράφι"));
        QCOMPARE(codes(QStringLiteral("*ταλλ")), QStringList{QStringLiteral("M-100")});

        store(id, {{QStringLiteral("product_title"), QStringLiteral("Ξύλινο ράφι")}});
        QCOMPARE(codes(QStringLiteral("*ταλλ")), QStringList{});
        QCOMPARE(codes(QStringLiteral("*υλιν")), QStringList{QStringLiteral("M-100")});

        store(id, {{QStringLiteral("product_code"), QStringLiteral("W-200")}});
        QCOMPARE(codes(QStringLiteral("*-100")), QStringList{});
        QCOMPARE(codes(QStringLiteral("*-200")), QStringList{QStringLiteral("W-200")});
        QCOMPARE(codes(QStringLiteral("*υλιν")), QStringList{QStringLiteral("W-200")});

        const ProcResult r = f.db().call(QStringLiteral("DeleteProduct"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Product_id"), id}});
        QVERIFY(r.returnValue >= 0);
        const bool gone = !f.db().scalar(QStringLiteral("SELECT 1 FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).isValid();
        QCOMPARE(codes(QStringLiteral("*υλιν")), gone ? QStringList{} : QStringList{QStringLiteral("W-200")});
        if (gone && f.db().engine() == Engine::SQLite)
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Trigram_Products WHERE rowid = :id"), {{QStringLiteral("id"), id}}).toInt(), 0);
    }

    void theSearchUsesTheTrigramIndex()
    {
        // Enough rows that a real planner prefers the index to reading the company's
        // products (below about 40,000 PostgreSQL reads them, taking the fold for cheap).
        f.db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                   " product_measures_id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)"
                                   " SELECT :c, 'G' || i, 'Γενικό είδος ' || i, 10, 1 FROM n"),
                    {{QStringLiteral("c"), f.a.company}});
        if (f.db().engine() == Engine::PostgreSQL)
            f.db().exec(QStringLiteral("ANALYZE Products"));
        const products::ProductSearchSql q = products::productPrefixSql(f.db().dialect(), f.a.company, QStringLiteral("*δερματιν"), 0, 20);
        const QString plan = queryPlan(f.db(), q.sql, q.binds);
        if (f.db().engine() == Engine::SQLite) {
            QVERIFY2(plan.contains(QLatin1String("Trigram_Products VIRTUAL TABLE"), Qt::CaseInsensitive), qPrintable(plan));
            QVERIFY2(plan.contains(QLatin1String("SEARCH p USING INTEGER PRIMARY KEY"), Qt::CaseInsensitive), qPrintable(plan));
        } else {
            QVERIFY2(plan.contains(QLatin1String("ix_trigram_products"), Qt::CaseInsensitive), qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("Seq Scan on products")), qPrintable(plan));
        }
    }
};

KOVIRA_DB_TEST_MAIN(TestProductContainsSearch)
#include "tdb_product_contains_search.moc"
