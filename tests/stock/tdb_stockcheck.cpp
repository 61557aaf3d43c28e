// The stock warning of a line quantity: which boxes show for which answer and switches,
// their exact texts, and the call of the free-quantity procedure.
#include "core/model/session/Session.h"
#include "stock/model/StockCheck.h"
#include "database/Procedure.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;

namespace {

// Stands in for the free-quantity check over a small table of the test's own: free
// stock, reorder and safety levels per product and storage.
KOVIRA_PROCEDURE(StockCheckFixture, false,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int), required(QStringLiteral("@Product_id"), QMetaType::Int),
                                   required(QStringLiteral("@ShopStorage_id"), QMetaType::Int),
                                   required(QStringLiteral("@VoucherDetail_Quantity"), QMetaType::Int),
                                   inOut(QStringLiteral("@free"), QMetaType::Int, -1), inOut(QStringLiteral("@Order"), QMetaType::Int, -2),
                                   inOut(QStringLiteral("@Security"), QMetaType::Int, -3)}),
                 [](ProcContext &ctx) {
                     // Columns are read by position below, so their order in this SELECT matters:
                     // free stock, reorder level, safety level.
                     const ResultSet rs = ctx.select(QStringLiteral("SELECT prodStorage_freeQuantity, Final_OrderLimit, Final_SecurityLimit"
                                                                    " FROM StockCheckRows WHERE product_id = :p AND storage_id = :s"),
                                                     {{QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))},
                                                      {QStringLiteral("s"), ctx.integer(QStringLiteral("@ShopStorage_id"))}});
                     const double q = double(ctx.integer(QStringLiteral("@VoucherDetail_Quantity")));
                     // A product without a row counts as free stock 0 with both levels 0, so any
                     // positive quantity then sets all three codes.
                     const double free = rs.rowCount() ? rs.rows.at(0).at(0).toDouble() : 0;
                     const double order = rs.rowCount() ? rs.rows.at(0).at(1).toDouble() : 0;
                     const double safety = rs.rowCount() ? rs.rows.at(0).at(2).toDouble() : 0;
                     // Each code compares the balance after the line with its level, and strictly:
                     // a balance equal to the level gives 0. With 5 free, a quantity of 8 and
                     // levels 10 and 4, the balance is -3 and the codes are -1, -2 and -3.
                     ctx.setOutput(QStringLiteral("@free"), free - q < 0 ? -1 : 0);
                     ctx.setOutput(QStringLiteral("@Order"), free - q < order ? -2 : 0);
                     ctx.setOutput(QStringLiteral("@Security"), free - q < safety ? -3 : 0);
                     // The row goes back along with the codes because the box texts quote the free
                     // stock and the levels themselves.
                     ctx.returnRows(rs);
                     return 1;
                 });

} // namespace

// Tests the warning in three stages: StockCheck::warnings on a hand-made answer, CheckFreeQuantity
// against the small procedure above, and CheckFreeQuantity against the program's own procedure.
// The expected boxes are built by the helpers as caption, big text and small text joined with "|",
// so one string comparison covers the wording, the numbers and the order of the boxes.
class TestStockCheck : public QObject {
    Q_OBJECT

    static QString negative(const QString &free, const QString &balance)
    {
        // The leading space of the caption and the double space before the new balance are part of
        // the expected text. Numbers arrive as ready-made strings, so each row states how they
        // must be formatted.
        return QStringLiteral(" Έλεγχος ποσοτήτων|Θα εμφανιστούν αρνητικές ποσότητες.|Διαθέσιμη Ποσότητα: %1  Νέο Υπόλοιπο: %2").arg(free, balance);
    }
    static QString reorder(const QString &limit, const QString &balance)
    {
        return QStringLiteral(" Έλεγχος Ορίου Αναπαραγγελίας|Θα εμφανιστούν εκκρεμότητες προς παραγγελία.|Όριο Αναπαραγγελίας: %1  Νέο Υπόλοιπο: %2")
            .arg(limit, balance);
    }
    static QString safety(const QString &limit, const QString &balance)
    {
        return QStringLiteral(" Έλεγχος Ορίου Ασφαλείας|Θα εμφανιστούν εκκρεμότητες λόγο ορίου ασφαλείας.|Όριο Ασφαλείας: %1  Νέο Υπόλοιπο: %2")
            .arg(limit, balance);
    }

private Q_SLOTS:
    // The limits are fixed at 10 and 4 by the test body, and the balance in the texts is
    // freeQuantity less quantity, for example 5 - 8 = -3.
    void warningsFollowTheAnswerAndTheSwitches_data()
    {
        QTest::addColumn<QString>("switches"); // full, order, security: "1" on
        QTest::addColumn<int>("free");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("security");
        QTest::addColumn<double>("freeQuantity");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("all off: nothing whatever the answer") << "000" << -1 << -2 << -3 << 5.0 << 8.0 << QStringList();
        QTest::newRow("all three, in order")
            << "111" << -1 << -2 << -3 << 5.0 << 8.0 << QStringList{negative("5", "-3"), reorder("10", "-3"), safety("4", "-3")};
        QTest::newRow("only the reorder switch") << "010" << -1 << -2 << -3 << 5.0 << 8.0 << QStringList{reorder("10", "-3")};
        // The balance of 4 is below the reorder limit of 10, yet nothing shows: the codes in the
        // answer decide, not a second comparison of the numbers.
        QTest::newRow("no answer codes") << "111" << 0 << 0 << 0 << 5.0 << 1.0 << QStringList();
        // The code -1 brings up the box even though the balance, 4.5 - 2 = 2.5, is positive. Both
        // numbers must use the decimal comma.
        QTest::newRow("decimal balance with the Greek separator") << "100" << -1 << 0 << 0 << 4.5 << 2.0 << QStringList{negative("4,5", "2,5")};
        // The balance of 3 lies under both limits, but only the safety code is set, so only that
        // box may appear.
        QTest::newRow("safety only") << "111" << 0 << 0 << -3 << 12.0 << 9.0 << QStringList{safety("4", "3")};
    }

    void warningsFollowTheAnswerAndTheSwitches()
    {
        QFETCH(QString, switches);
        QFETCH(int, free);
        QFETCH(int, order);
        QFETCH(int, security);
        QFETCH(double, freeQuantity);
        QFETCH(double, quantity);
        QFETCH(QStringList, boxes);
        Session s;
        // Each switch is one character of the string, taken by position in the order full, order,
        // security.
        s.FullQuantityCheck = switchIsOn(switches.mid(0, 1));
        s.OrderQuantityCheck = switchIsOn(switches.mid(1, 1));
        s.SecurityQuantityCheck = switchIsOn(switches.mid(2, 1));
        // The fields are filled by position: three codes, the free quantity, then the reorder
        // limit 10 and the safety limit 4.
        FreeQuantityAnswer a{free, order, security, freeQuantity, 10, 4};
        QStringList shown;
        // The Greek locale is passed in explicitly, so the separator in the texts does not depend
        // on the machine running the test.
        for (const StockWarning &w : StockCheck::warnings(s, a, quantity, QLocale(QLocale::Greek)))
            shown << w.caption + u'|' + w.bigText + u'|' + w.smallText;
        QCOMPARE(shown, boxes);
    }

    void checkAsksTheProcedureAndShowsTheSystemBoxes()
    {
        test::TestDatabase t;
        // Product 7 has 5 free and product 8 has 20, both in storage 3 with levels 10 and 4, so
        // one runs short and the other does not.
        t.db().execScript(QStringLiteral("CREATE TABLE StockCheckRows (product_id INTEGER, storage_id INTEGER, prodStorage_freeQuantity "
                                         "NUMERIC(18,4), Final_OrderLimit NUMERIC(18,4), Final_SecurityLimit NUMERIC(18,4));\n"
                                         "INSERT INTO StockCheckRows VALUES (7, 3, 5, 10, 4);\nINSERT INTO StockCheckRows VALUES (8, 3, 20, 10, 4);"));
        Session s;
        s.User_ID = 1;
        s.FullQuantityCheck = true;
        s.OrderQuantityCheck = true;
        s.SecurityQuantityCheck = false;
        StockCheck check(t.db(), s);
        // The procedure is looked up by name, so replacing the name is enough to have the small
        // one above answer.
        check.procedure = QStringLiteral("StockCheckFixture");
        QStringList shown;
        // Collects each box in a list in place of displaying it, which keeps the test from waiting
        // for a click.
        check.show = [&](const StockWarning &w) { shown << w.caption + u'|' + w.smallText; };
        // 5 - 8 = -3 is below zero and below both levels, so the procedure sets all three codes
        // and the switches pick which of them show.
        check.CheckFreeQuantity(7, 3, 8);
        // The safety switch is off: two boxes, in order.
        QCOMPARE(shown, (QStringList{QStringLiteral(" Έλεγχος ποσοτήτων|Διαθέσιμη Ποσότητα: 5  Νέο Υπόλοιπο: -3"),
                                     QStringLiteral(" Έλεγχος Ορίου Αναπαραγγελίας|Όριο Αναπαραγγελίας: 10  Νέο Υπόλοιπο: -3")}));
        // A quantity the stock covers above every level shows nothing.
        shown.clear();
        // 20 - 1 = 19 stays above both levels. The list was cleared first, so boxes from the
        // previous call cannot be counted here.
        check.CheckFreeQuantity(8, 3, 1);
        QCOMPARE(shown, QStringList());
    }

    // The program's own procedure over ProductsStorages and ProductsLimits, for the session company only.
    void freeQuantityProcedureWarnsFromTheStorageStock_data()
    {
        // The stocked storage has 5 free with levels 4 and 2. Quantities 1, 2, 4 and 8 give
        // balances 4, 3, 1 and -3, crossing one more level each time; at 4 the balance equals the
        // reorder level and must not warn.
        QTest::addColumn<int>("product");   // 0 the stocked one, 1 one of another company
        QTest::addColumn<int>("storage");   // 1 the stocked storage, 2 an empty one
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("down to the reorder level but not below: nothing") << 0 << 1 << 1 << QStringList();
        QTest::newRow("below the reorder level") << 0 << 1 << 2 << QStringList{reorder("4", "3")};
        QTest::newRow("below the safety level") << 0 << 1 << 4 << QStringList{reorder("4", "1"), safety("2", "1")};
        QTest::newRow("more than the free stock: all three")
            << 0 << 1 << 8 << QStringList{negative("5", "-3"), reorder("4", "-3"), safety("2", "-3")};
        // The second storage has levels but no stock row, so the balance is 0 - 1 = -1 and all
        // three boxes are due.
        QTest::newRow("no stock row in the storage counts as 0")
            << 0 << 2 << 1 << QStringList{negative("0", "-1"), reorder("4", "-1"), safety("2", "-1")};
        // A quantity of 100 would set off every box if the procedure answered, so an empty list
        // can only come from the refusal.
        QTest::newRow("a product of another company: refused, no box") << 1 << 1 << 100 << QStringList();
    }
    void freeQuantityProcedureWarnsFromTheStorageStock()
    {
        QFETCH(int, product);
        QFETCH(int, storage);
        QFETCH(int, quantity);
        QFETCH(QStringList, boxes);
        test::TestDatabase t;
        const test::CompanyFixture a = test::makeCompany(t.db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        const test::CompanyFixture b = test::makeCompany(t.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("B"));
        // Both companies get a product with the same code and limits, so the two differ in their
        // company only.
        auto makeProduct = [&](qint64 company) {
            return test::insertId(t.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_OrderLimit, product_securityLimit)"
                                                         " VALUES (:c, 'P', 4, 2) RETURNING product_id"),
                                  {{QStringLiteral("c"), company}});
        };
        const qint64 ours = makeProduct(a.company);
        const qint64 theirs = makeProduct(b.company);
        // The other company's product also gets a stock row in our storage, so its refusal cannot
        // be explained by missing stock. Total 7 and free 5 differ on purpose: the texts must
        // quote the 5.
        for (qint64 p : {ours, theirs})
            t.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                       " prodStorage_totalquantity, prodStorage_FreeQuantity) VALUES (:c, :p, :s, 7, 5)"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), a.storage1}});
        // The levels in force in a storage are the product's levels for that storage.
        for (qint64 st : {a.storage1, a.storage2})
            t.db().exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id, ProductLimit_OrderLimit,"
                                       " ProductLimit_SecurityLimit) VALUES (:p, :s, 4, 2)"),
                        {{QStringLiteral("p"), ours}, {QStringLiteral("s"), st}});
        Session s;
        s.User_ID = int(a.user);
        s.FullQuantityCheck = true;
        s.OrderQuantityCheck = true;
        s.SecurityQuantityCheck = true;
        StockCheck check(t.db(), s);
        // The name is left at its default here, and this line pins it; the other tests that call
        // the procedure replace it.
        QCOMPARE(check.procedure, QStringLiteral("Vouchers_FreeQuantityCheck"));
        QStringList shown;
        check.show = [&](const StockWarning &w) { shown << w.caption + u'|' + w.bigText + u'|' + w.smallText; };
        // After the refusal the comparison at the end still runs and checks that no box came up
        // before the exception.
        if (product == 1) // another company's id: the call layer refuses it
            QVERIFY_THROWS_EXCEPTION(DbError, check.CheckFreeQuantity(int(theirs), int(a.storage1), quantity));
        else
            check.CheckFreeQuantity(int(ours), int(storage == 1 ? a.storage1 : a.storage2), quantity);
        QCOMPARE(shown, boxes);
    }

    void databaseErrorReachesTheCallerWithoutABox()
    {
        test::TestDatabase t; // no table: the procedure fails
        Session s;
        // One switch is on so that a count of 0 boxes results from the error and not from every
        // check being off.
        s.FullQuantityCheck = true;
        StockCheck check(t.db(), s);
        check.procedure = QStringLiteral("StockCheckFixture");
        int boxes = 0;
        check.show = [&](const StockWarning &) { ++boxes; };
        // The exception has to pass through CheckFreeQuantity to the caller, and the counter then
        // confirms that no box was shown on the way.
        QVERIFY_THROWS_EXCEPTION(DbError, check.CheckFreeQuantity(7, 3, 8));
        QCOMPARE(boxes, 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestStockCheck)
#include "tdb_stockcheck.moc"
