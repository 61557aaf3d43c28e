// Recalc_Products computes again from the movements what the postings built: the
// product's quantities, sums and values and its stock per storage.
#include "products/procedures/ProductCopyRecalc.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Posts two purchases and a sale, keeps the resulting figures as text, overwrites them with wrong
// values and lets Recalc_Products compute them again for one product. The recalculated product
// must match its snapshot and the other one must stay wrong. The document method builds and posts
// a voucher, and figures reads the product row together with its storage rows, so one list
// comparison covers both tables.
class RecalcProductsTest : public QObject {
    Q_OBJECT

    PostingFixture f;

    // Takes several lines at one common price and returns the posting's result, not the voucher
    // id; the caller compares it with 1. The header's net is summed over the lines first: 10 and 4
    // pieces at 2 give 28.
    qint64 document(qint64 code, qint64 party, qint64 storage, const QList<QPair<qint64, int>> &lines, const QString &price)
    {
        Money net;
        for (const auto &l : lines)
            net = net + Money::fromString(price) * l.second;
        const qint64 v = f.postHeader(f.db(), f.co.company, code, storage, party, net.toString(2), QStringLiteral("0"), f.date, 1);
        for (const auto &l : lines)
            f.line(v, l.first, QString::number(l.second), price);
        return f.insert(v).returnValue;
    }
    // The first six entries are the product's own figures, followed by one joined entry for each
    // storage, ordered by storage id so that two snapshots line up. Four decimals are kept, so a
    // difference smaller than a cent shows too.
    QStringList figures(qint64 product)
    {
        QStringList out;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_TotalQuantity, product_freeQuantity, product_SumImport, product_SumExport,"
                                                  " product_ValueImport, product_ValueExport FROM Products WHERE product_id = :p"),
                                   {{QStringLiteral("p"), product}});
        q.next();
        for (int i = 0; i < 6; ++i)
            out << Money::fromVariant(q.value(i)).toString(4);
        // The first result set is released before the second query runs.
        q.finish();
        QSqlQuery &s = f.db().exec(QStringLiteral("SELECT prodStorage_storage_id, prodStorage_totalquantity, prodStorage_FreeQuantity,"
                                                  " prodStorage_ImportQuantity, prodStorage_ExportQuantity, prodStorage_ImportValue,"
                                                  " prodStorage_ExportValue FROM ProductsStorages WHERE prodStorage_product_id = :p"
                                                  " ORDER BY prodStorage_storage_id"),
                                   {{QStringLiteral("p"), product}});
        while (s.next()) {
            QStringList row{s.value(0).toString()};
            for (int i = 1; i < 7; ++i)
                row << Money::fromVariant(s.value(i)).toString(4);
            out << row.join(u'|');
        }
        s.finish();
        return out;
    }

private slots:
    void init() { f.setUp(); }

    void recalcGivesBackWhatPostingBuilt()
    {
        // The figures that follow for product 1 are 16 bought for 20 + 18 = 38 and 3 sold for 15,
        // which leaves 13 in stock.
        QCOMPARE(document(f.purchaseCode, f.supplier, f.co.storage1, {{f.product1, 10}, {f.product2, 4}}, QStringLiteral("2")), 1);
        QCOMPARE(document(f.purchaseCode, f.supplier, f.co.storage2, {{f.product1, 6}}, QStringLiteral("3")), 1);
        QCOMPARE(document(f.salesCode, f.customer, f.co.storage1, {{f.product1, 3}}, QStringLiteral("5")), 1);
        const QStringList posted = figures(f.product1);
        const QStringList other = figures(f.product2);
        QCOMPARE(posted.size(), 8); // six figures and two storages
        // Figures gone wrong: every one of them is computed again.
        f.db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = 99, product_freeQuantity = 99, product_SumImport = 99,"
                                   " product_SumExport = 99, product_ValueImport = 99, product_ValueExport = 99"));
        f.db().exec(QStringLiteral("UPDATE ProductsStorages SET prodStorage_totalquantity = 7, prodStorage_FreeQuantity = 7,"
                                   " prodStorage_ImportQuantity = 7, prodStorage_ExportQuantity = 7, prodStorage_ImportValue = 7,"
                                   " prodStorage_ExportValue = 7"));
        // The procedure is called through its typed wrapper with a single product id, so product 2
        // keeps the wrong values written above.
        QCOMPARE(proc::Recalc_Products(f.db(), {.User_id = f.co.user, .Product_id = f.product1}).returnValue, 1);
        QCOMPARE(figures(f.product1), posted);
        QVERIFY(figures(f.product2) != other); // only the product asked for
        // The last dates and prices and the averages come from the movements too.
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_priceLastBuy, product_priceLastSale, product_ProodeftikhImport, product_dateLastExport"
                                                  " FROM Products WHERE product_id = :p"),
                                   {{QStringLiteral("p"), f.product1}});
        QVERIFY(q.next());
        // The average import price is value over quantity: (10 × 2 + 6 × 3) / 16 = 38 / 16 =
        // 2.375.
        QCOMPARE(Money::fromVariant(q.value(2)), Money::fromString(QStringLiteral("38")) / 16);
        // The only sale of product 1 was at 5.
        QCOMPARE(Money::fromVariant(q.value(1)), Money(5));
        // The column may come back with a time part, so the first ten characters, the ISO date,
        // are compared.
        QCOMPARE(q.value(3).toString().left(10), f.date.toString(Qt::ISODate));
        q.finish();
    }
};

KOVIRA_DB_TEST_MAIN(RecalcProductsTest)
#include "tdb_recalc_products.moc"
