// The indexes of a batch and of the line a line was made from hold only the rows that name
// one; the lookups of one batch or one earlier line must still find them by index.
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;

class TestPostedIndexes : public QObject {
    Q_OBJECT
    PostingFixture f;
    qint64 lot = 0, voucher = 0;

private slots:
    void initTestCase()
    {
        f.setUp();
        lot = insertId(f.db(), QStringLiteral("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code) VALUES (:p, 'L1') RETURNING ProductLot_id"),
                       {{QStringLiteral("p"), f.product1}});
        voucher = f.sale(QStringLiteral("0"));
        // Many movements and lines without one, a few with one, as in a shop's books.
        const Binds b{{QStringLiteral("c"), f.co.company}, {QStringLiteral("k"), f.stockOut}, {QStringLiteral("p"), f.product1},
                      {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("lot"), lot}};
        f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                                   " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id)"
                                   " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                                   " SELECT :c, :k, :p, :s, CASE WHEN i % 1000 = 0 THEN CAST(:lot AS INTEGER) END FROM n"),
                    b);
        f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_oldStaticID)"
                                   " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                                   " SELECT :v, :p, CASE WHEN i % 1000 = 0 THEN i END FROM n"),
                    {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), f.product1}});
        if (f.db().engine() == Engine::PostgreSQL)
            f.db().exec(QStringLiteral("ANALYZE"));
    }

    void lookupsOfOneValueUseTheIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::addColumn<qint64>("rows");
        const QString lotIndex = QStringLiteral("IX_StoragesTransactions_Lot");
        // The batch's sum in one storage (the batches list) and the delete's check.
        QTest::newRow("batch in a storage") << QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions t WHERE t.StorageTransaction_ProductLot_id = :lot"
                                                              " AND t.StorageTransaction_ShopStorage_ID = :s")
                                            << lotIndex << qint64(3);
        QTest::newRow("batch anywhere") << QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_ProductLot_id = :lot") << lotIndex
                                        << qint64(3);
        // The converted quantity: the lines made from a line.
        QTest::newRow("lines made from a line") << QStringLiteral("SELECT COUNT(*) FROM VouchersDetails n WHERE n.voucherdetail_oldStaticID = :old")
                                                << QStringLiteral("IX_VouchersDetails_OldStatic") << qint64(1);
    }
    void lookupsOfOneValueUseTheIndex()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        QFETCH(qint64, rows);
        const Binds b{{QStringLiteral("lot"), lot}, {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("old"), 2000}};
        QCOMPARE(f.db().scalar(sql, b).toLongLong(), rows);
        const QString plan = queryPlan(f.db(), sql, b);
        QVERIFY2(plan.contains(index, Qt::CaseInsensitive), qPrintable(plan));
    }
};

KOVIRA_DB_TEST_MAIN(TestPostedIndexes)
#include "tdb_posted_indexes.moc"
