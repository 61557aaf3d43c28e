// Stock limits mass entry: the result with a pair of columns per storage of the company in
// the user's shops, the "only with a limit" filter, the narrowing, and the run that writes
// one limit at product level or in one storage.
#include "products/model/ProductLimitsTool.h"
#include "products/procedures/ProductTools.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Runs the limits tool against a fixture database that init() builds anew for each test and data
// row, and cleanup() drops afterwards. Each test makes its own tool through tool(), searches or
// writes with it, and then checks the returned rows or reads the tables directly through
// productLimit() and storageLimit(). The expected values rest on the state init() leaves: p1 has a
// limit in one storage only, p2 has none, and p3 has one at product level only. A change to that
// state therefore changes what nearly all the tests expect.
class TestProductLimits : public QObject {
    Q_OBJECT
    ProductFixture f;
    qint64 p1 = 0, p2 = 0, p3 = 0;

    // The check is for null, not for empty. Without an argument the user sees both shops of
    // company A, while an empty but non-null string goes through as it is and stands for a user
    // with no shops.
    ProductLimitsTool tool(const QString &shops = QString()) const
    {
        const QString visible = shops.isNull() ? QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2) : shops;
        // The cast removes the const that f takes on inside this const method. The same shop list
        // fills both of the last two arguments.
        return ProductLimitsTool(const_cast<ProductFixture &>(f).db(), f.a.company, f.a.user, visible, visible);
    }
    // Always inserts, so a second call for the same product and storage does not update the first
    // row. The amounts are bound as text, and their conversion is left to the database.
    void limit(qint64 product, qint64 storage, const char *security, const char *order)
    {
        f.db().exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id, ProductLimit_SecurityLimit,"
                                   " ProductLimit_OrderLimit) VALUES (:p, :s, :a, :b)"),
                    {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}, {QStringLiteral("a"), QString::fromLatin1(security)},
                     {QStringLiteral("b"), QString::fromLatin1(order)}});
    }
    static QList<qint64> ids(const ResultSet &rows)
    {
        QList<qint64> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, QStringLiteral("product_id")).toLongLong();
        return out;
    }
    // A column name cannot be a bound parameter, so it is pasted into the SQL text; pass only
    // literals from this file.
    Money productLimit(qint64 product, const char *column)
    {
        return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :p").arg(QString::fromLatin1(column)),
                                                {{QStringLiteral("p"), product}}));
    }
    // Returns the raw variant instead of Money so that a caller can tell a missing row, which
    // gives an invalid variant, from a stored zero.
    QVariant storageLimit(qint64 product, qint64 storage, const char *column)
    {
        return f.db().scalar(QStringLiteral("SELECT %1 FROM ProductsLimits WHERE ProductLimit_Product_ID = :p AND ProductLimit_Storage_id = :s")
                                 .arg(QString::fromLatin1(column)),
                             {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}});
    }

private slots:
    void init()
    {
        f.setUp();
        p1 = f.product(f.a, QStringLiteral("Α-1"), QStringLiteral("Πρώτο"));
        p2 = f.product(f.a, QStringLiteral("Α-2"), QStringLiteral("Δεύτερο"));
        p3 = f.product(f.a, QStringLiteral("Α-3"), QStringLiteral("Τρίτο"));
        // Has the same code as p1 but belongs to company B, so a search that lost its company
        // condition would return a fourth row and break the exact id lists below.
        f.product(f.b, QStringLiteral("Α-1"), QStringLiteral("Ξένο"));
        limit(p1, f.a.storage1, "5", "0");
        f.db().exec(QStringLiteral("UPDATE Products SET product_OrderLimit = 3 WHERE product_id = :p"), {{QStringLiteral("p"), p3}});
    }

    void resultHasTwoColumnsPerOwnStorageAndZeroForAMissingRow()
    {
        ProductLimitsTool t = tool();
        // A storage of the other company in the same database never becomes a column.
        f.db().exec(QStringLiteral("UPDATE ShopsStorages SET storage_shop_id = :s WHERE storage_ID = :st"),
                    {{QStringLiteral("s"), f.a.shop1}, {QStringLiteral("st"), f.b.storage1}});
        const ResultSet rows = t.search({});
        QCOMPARE(t.storages().size(), 2);
        QCOMPARE(t.storages().at(0).id, f.a.storage1);
        QCOMPARE(t.storages().at(1).id, f.a.storage2);
        QCOMPARE(ids(rows), (QList<qint64>{p1, p2, p3}));
        const LimitsStorage &s1 = t.storages().at(0);
        QCOMPARE(Money::fromVariant(rows.value(0, s1.securityField)), Money(5));
        QCOMPARE(Money::fromVariant(rows.value(1, s1.securityField)), Money());
        // A product without a limits row must come back with a real value in the storage's
        // columns, not with null.
        QVERIFY(!rows.value(1, s1.securityField).isNull());
        QCOMPARE(Money::fromVariant(rows.value(2, QStringLiteral("OrderLimit"))), Money(3));
        QCOMPARE(Money::fromVariant(rows.value(2, t.storages().at(1).orderField)), Money());
        // The number in the expected caption is the id of the shop, not that of the storage.
        QCOMPARE(s1.securityCaption, QStringLiteral("Αποθήκη %1 Όριο Ασφαλείας").arg(f.a.shop1));
    }

    void onlyWithALimitFilter_data()
    {
        QTest::addColumn<QString>("shops"); // the user's shops: empty means none
        QTest::addColumn<QList<int>>("expected"); // 1..3 for p1..p3
        // p1 qualifies through its 5 in storage1 and p3 through its product-level 3; p2 has
        // neither and drops out. With no shops, p1's storage is out of view, so only p3 is left.
        QTest::newRow("a storage limit or a product limit") << QStringLiteral("both") << QList<int>{1, 3};
        QTest::newRow("no storage: product limits only") << QString() << QList<int>{3};
    }
    void onlyWithALimitFilter()
    {
        QFETCH(QString, shops);
        QFETCH(QList<int>, expected);
        // "both" is a marker, not a shop list: it becomes a null string, which tool() replaces
        // with the two shops. The other row must pass a non-null empty string, or it would get
        // both shops too.
        ProductLimitsTool t = tool(shops == QLatin1String("both") ? QString() : QStringLiteral(""));
        LimitsCriteria c;
        c.onlyWithLimit = true;
        const ResultSet rows = t.search(c);
        QList<qint64> want;
        for (int i : expected)
            want << QList<qint64>{p1, p2, p3}.at(i - 1);
        QCOMPARE(ids(rows), want);
        if (shops.isEmpty())
            QCOMPARE(t.storages().size(), 0);
    }

    // The title must reach the caption unchanged, while the values are still found through
    // securityField.
    void aStorageTitleWithQuotesAndBracketsStillReads()
    {
        f.db().exec(QStringLiteral("UPDATE ShopsStorages SET storage_title = :t WHERE storage_ID = :s"),
                    {{QStringLiteral("t"), QStringLiteral("Κεντρική \"Α\" 'β' [1]; --")}, {QStringLiteral("s"), f.a.storage1}});
        ProductLimitsTool t = tool();
        const ResultSet rows = t.search({});
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(t.storages().at(0).securityCaption, QStringLiteral("Κεντρική \"Α\" 'β' [1]; -- Όριο Ασφαλείας"));
        QCOMPARE(Money::fromVariant(rows.value(0, t.storages().at(0).securityField)), Money(5));
    }

    void narrowingKeepsTheChosenProductsOnly_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::newRow("two") << QList<int>{1, 3};
        // A narrowed search with an empty id list must give no rows; treating the empty list as
        // "no condition" would give all three.
        QTest::newRow("none keeps none") << QList<int>{};
    }
    void narrowingKeepsTheChosenProductsOnly()
    {
        QFETCH(QList<int>, chosen);
        LimitsCriteria c;
        // No product code starts with this letter, so if the code were still applied, the "two"
        // row would find nothing.
        c.code = QStringLiteral("Ζ"); // a narrowing replaces the criteria
        c.narrowed = true;
        for (int i : chosen)
            c.ids << QList<qint64>{p1, p2, p3}.at(i - 1);
        QCOMPARE(ids(tool().search(c)), c.ids);
    }

    void criteriaFilterByPrefixAndEntryDays_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("bothDays");
        QTest::addColumn<int>("rows");
        // The typed letter is lower case and the stored codes are upper case, so the match has to
        // ignore case.
        QTest::newRow("code prefix") << QStringLiteral("α-") << false << 3;
        QTest::newRow("typed wildcard") << QStringLiteral("%3") << false << 1;
        QTest::newRow("one day alone filters nothing") << QString() << false << 3;
        QTest::newRow("days around today") << QString() << true << 3;
    }
    void criteriaFilterByPrefixAndEntryDays()
    {
        QFETCH(QString, code);
        QFETCH(bool, bothDays);
        QFETCH(int, rows);
        LimitsCriteria c;
        c.code = code;
        c.entryFrom = QDate::currentDate().addDays(-1);
        if (bothDays)
            c.entryTo = QDate::currentDate();
        QCOMPARE(tool().search(c).rowCount(), rows);
        // The code criterion stays set from the first search. The products were made just now by
        // init(), so a range that starts tomorrow must exclude them in every data row.
        c.entryFrom = QDate::currentDate().addDays(1);
        c.entryTo = QDate::currentDate().addDays(2);
        QCOMPARE(tool().search(c).rowCount(), 0);
    }

    void theRunWritesOnlyTheChosenLimitWhereAsked_data()
    {
        QTest::addColumn<int>("todo");
        QTest::addColumn<bool>("inStorage");
        QTest::newRow("safety limit, product level") << 0 << false;
        QTest::newRow("reorder limit, product level") << 1 << false;
        QTest::newRow("safety limit, one storage") << 0 << true;
        QTest::newRow("reorder limit, one storage") << 1 << true;
    }
    void theRunWritesOnlyTheChosenLimitWhereAsked()
    {
        QFETCH(int, todo);
        QFETCH(bool, inStorage);
        ProductLimitsTool t = tool();
        const qint64 storage = inStorage ? f.a.storage1 : 0;
        const LimitsRun run = t.write({p1, p2, p3}, todo, Money(7), Money(9), storage);
        QCOMPARE(run.changed, 3);
        QVERIFY(!run.stopped);
        if (inStorage) {
            // p1's row is updated, the others' made; the other limit keeps its value.
            QCOMPARE(Money::fromVariant(storageLimit(p1, f.a.storage1, todo == 0 ? "ProductLimit_SecurityLimit" : "ProductLimit_OrderLimit")),
                     todo == 0 ? Money(7) : Money(9));
            QCOMPARE(Money::fromVariant(storageLimit(p1, f.a.storage1, todo == 0 ? "ProductLimit_OrderLimit" : "ProductLimit_SecurityLimit")),
                     todo == 0 ? Money() : Money(5));
            QCOMPARE(Money::fromVariant(storageLimit(p2, f.a.storage1, todo == 0 ? "ProductLimit_SecurityLimit" : "ProductLimit_OrderLimit")),
                     todo == 0 ? Money(7) : Money(9));
            // An invalid variant means no row was made for the second storage; a row holding zero
            // would fail here.
            QVERIFY(!storageLimit(p2, f.a.storage2, "ProductLimit_SecurityLimit").isValid());
            QCOMPARE(productLimit(p3, "product_OrderLimit"), Money(3));
            QCOMPARE(productLimit(p2, "product_securityLimit"), Money());
        } else {
            for (qint64 p : {p1, p2})
                QCOMPARE(productLimit(p, todo == 0 ? "product_securityLimit" : "product_OrderLimit"), todo == 0 ? Money(7) : Money(9));
            // p3 starts with a reorder limit of 3, so a safety run leaves 3 and a reorder run
            // replaces it with 9.
            QCOMPARE(productLimit(p3, "product_OrderLimit"), todo == 0 ? Money(3) : Money(9));
            QCOMPARE(Money::fromVariant(storageLimit(p1, f.a.storage1, "ProductLimit_SecurityLimit")), Money(5));
            // The one row is p1's from init(): a product-level run adds no storage rows.
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsLimits")).toLongLong(), 1);
        }
    }

    void aRunStoppedHalfWayReportsWhatItChanged()
    {
        ProductLimitsTool t = tool();
        // The callback returns false once done reaches 2, which stops the run. The two products
        // already written keep their new limit and p3 stays untouched.
        const LimitsRun run = t.write({p1, p2, p3}, 0, Money(4), Money(), 0, [](int done, int) { return done < 2; });
        QVERIFY(run.stopped);
        QCOMPARE(run.changed, 2);
        QCOMPARE(productLimit(p2, "product_securityLimit"), Money(4));
        QCOMPARE(productLimit(p3, "product_securityLimit"), Money());
        QCOMPARE(ProductLimitsTool::runText(run), QStringLiteral("Η καταχώρηση διακόπηκε. Ενημερώθηκαν 2 προϊόντα."));
    }

    // An action of -1 is neither of the two limits, so the run reports no changes even though it
    // was given a product and amounts.
    void aRunWithoutAnActionWritesNothing()
    {
        QCOMPARE(tool().write({p1}, -1, Money(4), Money(4), 0).changed, 0);
        QCOMPARE(productLimit(p1, "product_securityLimit"), Money());
    }

    // Calls the procedure directly, without the tool, so the refusal has to come from the database
    // side. The count afterwards shows that no row was left behind by the failed call.
    void anotherCompanysStorageIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SetProductLimits(f.db(), {.User_id = f.a.user, .Product_id = p1, .newSecurityLimit = 1.0,
                                                                          .newOrderLimit = 0.0, .storage_id = f.b.storage1, .ToDo = 0}));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsLimits WHERE ProductLimit_Storage_id = :s"),
                               {{QStringLiteral("s"), f.b.storage1}})
                     .toLongLong(),
                 0);
    }

    void typedLimitsReadGreekAndPlainNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value"); // empty: refused
        QTest::newRow("empty is 0") << QString() << QStringLiteral("0");
        // The point is a thousands mark here, since a decimal comma follows, but the decimal sign
        // in 12.25. Empty input counts as 0, whereas text that is no number yields no value at
        // all.
        QTest::newRow("Greek with thousands") << QStringLiteral("1.234,5") << QStringLiteral("1234.50");
        QTest::newRow("point") << QStringLiteral("12.25") << QStringLiteral("12.25");
        QTest::newRow("text") << QStringLiteral("δώδεκα") << QString();
    }
    void typedLimitsReadGreekAndPlainNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        const std::optional<Money> m = ProductLimitsTool::parseLimit(typed);
        QCOMPARE(m.has_value(), !value.isEmpty());
        if (m)
            QCOMPARE(*m, Money::fromString(value));
    }

    // Qt Test calls this after each data row, even when a check has failed. The tools are locals
    // of the tests, so they are gone before the database they use.
    void cleanup() { f.tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestProductLimits)
#include "tdb_product_limits.moc"
