// The credit discount rules and the yearly cost recalculation: the weighted average of
// the year's purchases less the matching active rules (a percentage, an amount shared over
// the quantity bought, a rule that names nothing), the rules marked used, and the list the
// companies share.
#include "products/model/CostRules.h"
#include "products/procedures/ProductTools.h"
#include "reference/model/ReferenceScope.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::products;
using namespace kovira::reference::tables;
using namespace kovira::test;

// Runs the yearly cost recalculation against a test database and reads back the costs, the used
// flags and the returned count. Before each test function or data row, init builds the same
// products, purchases and fiscal years, so a test adds only its own rules and then calls
// recalculate. The helpers write and read the tables with plain SQL, which keeps the expected
// figures independent of the code being tested. The last test goes through CodeTable instead, to
// check how two companies see and lock the same rules.
class TestProductCosts : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Row ids that init refills before every test function and data row. buy reads kind, so it can
    // only be called once init has stored that transaction.
    qint64 kind = 0, c1 = 0, c2 = 0, m1 = 0, p1 = 0, p2 = 0, p3 = 0;

    qint64 category(qint64 company, const QString &title)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, :t)"
                                               " RETURNING productcategory_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), title}});
    }
    // Writes one storage movement. With import true the figures go into the import columns and the
    // export columns get 0; with false it is the other way round. The value is the total for the
    // whole quantity, not a unit price: 10 pieces for "50" cost 5.00 each.
    void buy(qint64 company, qint64 product, const QString &day, const char *quantity, const char *value, bool import = true)
    {
        f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                                   " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_Date,"
                                   " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductImportValue,"
                                   " StorageTransaction_ProductExportQuantity, StorageTransaction_ProductExportValue)"
                                   " VALUES (:c, :k, :p, :s, :d, :iq, :iv, :eq, :ev)"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("k"), kind}, {QStringLiteral("p"), product},
                     {QStringLiteral("s"), company == f.a.company ? f.a.storage1 : f.b.storage1}, {QStringLiteral("d"), QDate::fromString(day, Qt::ISODate)},
                     {QStringLiteral("iq"), import ? QString::fromLatin1(quantity) : QStringLiteral("0")},
                     {QStringLiteral("iv"), import ? QString::fromLatin1(value) : QStringLiteral("0")},
                     {QStringLiteral("eq"), import ? QStringLiteral("0") : QString::fromLatin1(quantity)},
                     {QStringLiteral("ev"), import ? QStringLiteral("0") : QString::fromLatin1(value)}});
    }
    // Inserts a discount rule and returns its id. A cat or man of 0 is stored as NULL, meaning the
    // rule does not name that criterion, so passing 0 for both gives a rule that names nothing.
    qint64 rule(const QString &year, qint64 cat, qint64 man, const char *percentage, const char *value, bool active = true)
    {
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO ProductsCostsDiscounts (ProductCostDiscount_isActive, ProductCostDiscount_Year,"
                                       " ProductCostDiscount_ProductCategory_id, ProductCostDiscount_Manufacturer_id,"
                                       " ProductCostDiscount_DiscountPercentage, ProductCostDiscount_DiscountValue)"
                                       " VALUES (:a, :y, :c, :m, :p, :v) RETURNING ProductCostDiscount_id"),
                        {{QStringLiteral("a"), active ? 1 : 0}, {QStringLiteral("y"), year},
                         {QStringLiteral("c"), cat > 0 ? QVariant(cat) : QVariant(QMetaType::fromType<qlonglong>())},
                         {QStringLiteral("m"), man > 0 ? QVariant(man) : QVariant(QMetaType::fromType<qlonglong>())},
                         {QStringLiteral("p"), QString::fromLatin1(percentage)}, {QStringLiteral("v"), QString::fromLatin1(value)}});
    }
    bool used(qint64 id)
    {
        return f.db().scalar(QStringLiteral("SELECT ProductCostDiscount_isUsed FROM ProductsCostsDiscounts WHERE ProductCostDiscount_id = :id"),
                             {{QStringLiteral("id"), id}})
                   .toInt()
               != 0;
    }
    // Reads one column of a product's cost row for a year. The tests take an invalid QVariant to
    // mean that no row exists, which differs from a stored cost of zero. The column name is put
    // into the SQL text because a placeholder can bind only values.
    QVariant cost(qint64 product, int year, const char *column = "ProductCost_Cost")
    {
        return f.db().scalar(QStringLiteral("SELECT %1 FROM ProductsCosts WHERE ProductCost_Product_id = :p AND ProductCost_Year = :y")
                                 .arg(QString::fromLatin1(column)),
                             {{QStringLiteral("p"), product}, {QStringLiteral("y"), year}});
    }

private slots:
    void init()
    {
        f.setUp();
        // One locked year between two open ones, inserted out of order, so that both the lock
        // check and the sorting of openYears are exercised. 2023 is left out on purpose for the
        // case without a period.
        f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked) VALUES (2025, 0), (2024, 1), (2026, 0)"));
        kind = insertId(f.db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_description)"
                                               " VALUES (:c, 1, 'Αγορά') RETURNING transaction_id"),
                        {{QStringLiteral("c"), f.a.company}});
        c1 = category(f.a.company, QStringLiteral("Γυαλιά"));
        c2 = category(f.a.company, QStringLiteral("Θήκες"));
        m1 = insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Κατασκ.')"
                                             " RETURNING manufacturer_id"),
                      {{QStringLiteral("c"), f.a.company}});
        p1 = f.product(f.a, QStringLiteral("Κ-1"), QStringLiteral("Σκελετός"),
                       {{QStringLiteral("product_productcategory_id"), c1}, {QStringLiteral("product_manufacturer_id"), m1}});
        p2 = f.product(f.a, QStringLiteral("Κ-2"), QStringLiteral("Θήκη"), {{QStringLiteral("product_productcategory_id"), c2}});
        // Shares p1's category but is never bought, so a matching rule alone must not produce a
        // cost row.
        p3 = f.product(f.a, QStringLiteral("Κ-3"), QStringLiteral("Χωρίς αγορές"), {{QStringLiteral("product_productcategory_id"), c1}});
        buy(f.a.company, p1, QStringLiteral("2025-02-01"), "10", "50");
        buy(f.a.company, p1, QStringLiteral("2025-11-30"), "10", "70");
        // If this purchase leaked into 2025, p1's average would be 220 / 120 instead of 120 / 20.
        buy(f.a.company, p1, QStringLiteral("2024-12-31"), "100", "100"); // another year
        buy(f.a.company, p1, QStringLiteral("2025-05-05"), "3", "90", false); // a sale
        // Bought on the last day of the year, so it also checks that the year's upper bound is
        // inclusive.
        buy(f.a.company, p2, QStringLiteral("2025-12-31"), "4", "10");
    }

    void theCostIsTheYearsAverageLessTheMatchingRules()
    {
        const qint64 percent = rule(QStringLiteral("2025"), c1, 0, "10", "0");
        const qint64 amount = rule(QStringLiteral("2025"), 0, m1, "0", "20");
        // If this rule were applied, it would take 3.00 and a further 5.00 off p1's average of
        // 6.00.
        const qint64 nothing = rule(QStringLiteral("2025"), 0, 0, "50", "100");
        // This rule and the next both match p2's category. Either one would halve its 2.50 to
        // 1.25, so the plain average below shows that both were skipped.
        const qint64 inactive = rule(QStringLiteral("2025"), c2, 0, "50", "0", false);
        const qint64 otherYear = rule(QStringLiteral("2026"), c2, 0, "50", "0");
        // The result counts the products costed: p1 and p2, but not p3.
        QCOMPARE(CostRules::recalculate(f.db(), f.a.user, 2025), 2);
        // p1: 120 / 20 = 6.00, less 10 % (0.60) and 20 shared over 20 pieces (1.00).
        QCOMPARE(Money::fromVariant(cost(p1, 2025, "ProductCost_AveragePrice")), Money::fromString(u"6"));
        // The percentage is taken from the full average. Subtracting the shared amount first would
        // give (6.00 - 1.00) less 10 %, which is 4.50.
        QCOMPARE(Money::fromVariant(cost(p1, 2025)), Money::fromString(u"4.40"));
        QCOMPARE(Money::fromVariant(cost(p1, 2025, "ProductCost_Discount")), Money::fromString(u"1.60"));
        // p2: 10 / 4, no rule of its own.
        QCOMPARE(Money::fromVariant(cost(p2, 2025)), Money::fromString(u"2.50"));
        QVERIFY(!cost(p3, 2025).isValid());
        QVERIFY(used(percent));
        QVERIFY(used(amount));
        QVERIFY(!used(nothing));
        QVERIFY(!used(inactive));
        QVERIFY(!used(otherYear));
        // Run again: the same costs, not a second discount.
        QCOMPARE(CostRules::recalculate(f.db(), f.a.user, 2025), 2);
        QCOMPARE(Money::fromVariant(cost(p1, 2025)), Money::fromString(u"4.40"));
        // The second run must replace the rows of the first, otherwise there would be four.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCosts")).toLongLong(), 2);
    }

    void aDiscountNeverMakesACostNegative()
    {
        // Shared over p2's 4 pieces this is 250.00 each, far above the average of 2.50, so the
        // cost has to stop at zero.
        rule(QStringLiteral("2025"), c2, 0, "0", "1000");
        QCOMPARE(CostRules::recalculate(f.db(), f.a.user, 2025), 2);
        QCOMPARE(Money::fromVariant(cost(p2, 2025)), Money());
    }

    void onlyAnOpenYearIsRecalculated_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("result");
        // p1 does have a purchase in 2024, so the -1 comes from the lock and not from a lack of
        // data. An open year with nothing to cost gives 0 instead.
        QTest::newRow("locked year") << 2024 << -1;
        QTest::newRow("no such period") << 2023 << -1;
        QTest::newRow("open year without purchases") << 2026 << 0;
    }
    void onlyAnOpenYearIsRecalculated()
    {
        QFETCH(int, year);
        QFETCH(int, result);
        // The rule matches p1's category in the tested year, yet it must stay unused because no
        // product gets a cost.
        const qint64 r = rule(QString::number(year), c1, 0, "10", "0");
        QCOMPARE(CostRules::recalculate(f.db(), f.a.user, year), result);
        QVERIFY(!used(r));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCosts")).toLongLong(), 0);
        QCOMPARE(CostRules::openYears(f.db()), (QList<int>{2025, 2026}));
    }

    void anotherCompanysProductsAreNotCosted()
    {
        // Has the same code as p1 but belongs to the other company, so a match by code instead of
        // by id would show up here.
        const qint64 foreign = f.product(f.b, QStringLiteral("Κ-1"), QStringLiteral("Ξένο"));
        buy(f.b.company, foreign, QStringLiteral("2025-03-03"), "1", "9");
        QCOMPARE(CostRules::recalculate(f.db(), f.a.user, 2025), 2);
        QVERIFY(!cost(foreign, 2025).isValid());
        // Only the user differs between the two calls, so the user decides whose products are
        // costed.
        QCOMPARE(CostRules::recalculate(f.db(), f.b.user, 2025), 1);
        QCOMPARE(Money::fromVariant(cost(foreign, 2025)), Money(9));
        // The second company's run must leave the first company's rows for the same year in place.
        QVERIFY(cost(p1, 2025).isValid());
    }

    void theRulesAreOneListForEveryCompany()
    {
        CodeTable inA(f.db(), reference::Scope{f.a.company, f.a.user, f.a.shop1}, CostRules::member());
        // The defaults have to be set before insertRow, since the new row is expected to carry
        // them already.
        inA.rows()->setDefaults(CostRules::newRuleDefaults());
        inA.load();
        const int row = inA.insertRow();
        QCOMPARE(inA.value(row, QStringLiteral("ProductCostDiscount_isActive")).toBool(), true);
        QCOMPARE(inA.value(row, QStringLiteral("ProductCostDiscount_Year")).toString(), QString::number(QDate::currentDate().year()));
        inA.setValue(row, QStringLiteral("ProductCostDiscount_Voucher"), QStringLiteral("ΠΙΣ-1"));
        // An empty string from store means success; the row must be saved before the second table
        // loads.
        QCOMPARE(inA.store(), QString()); // no category, manufacturer or type needed
        rule(QStringLiteral("2025"), 0, 0, "1", "0");
        CodeTable inB(f.db(), reference::Scope{f.b.company, f.b.user, f.b.shop1}, CostRules::member());
        // One rule was stored through the first company's table and one by direct SQL; the second
        // company sees both.
        QCOMPARE(inB.load(), 2);
        // The category list offers the session company's categories only.
        const CodeColumn &categories = CostRules::member().columns.at(6);
        // The column is picked by position, so this check fails first if the column order in
        // member changes.
        QCOMPARE(categories.field, QStringLiteral("ProductCostDiscount_ProductCategory_id"));
        QCOMPARE(inA.choices(categories).size(), 2);
        QCOMPARE(inB.choices(categories).size(), 0);
        QVERIFY(!CostRules::isLocked(inB, 0));
        CostRules::recalculate(f.db(), f.a.user, 2025);
        // Neither rule names a category or manufacturer, so the recalculation leaves both unused
        // and the flag is set by hand. The table then has to be loaded again, because isLocked
        // looks at the rows it holds.
        f.db().exec(QStringLiteral("UPDATE ProductsCostsDiscounts SET ProductCostDiscount_isUsed = 1"));
        inB.load();
        QVERIFY(CostRules::isLocked(inB, 0));
    }

    // Runs after every test function and data row, letting go of the database before init calls
    // setUp again. The exact row counts in the tests rely on nothing being carried over.
    void cleanup() { f.tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestProductCosts)
#include "tdb_product_costs.moc"
