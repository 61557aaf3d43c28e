// The orders query: deliverability first come first served per product, availability
// against the chosen and the central storages, the filters' open ends and date rule, and
// the session company's orders only.
#include "tests/documents/OrdersFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// The tests share one shape: put orders into the database with f.order and f.line, run the orders
// query, and look results up by the line id that f.line returned. A slot named after another with
// _data fills its table, and Qt then runs the test once for each row. The column names passed to
// QFETCH and QTEST must match those given to addColumn, because they are looked up as text at run
// time.
class OrdersTest : public QObject {
    Q_OBJECT
    OrdersFixture f;

private slots:
    // Qt calls this before each test and before each data row. The fixture is replaced before
    // setUp so that no id or setting of the previous row is carried along; the tests count rows
    // exactly, so a leftover order line would break them.
    void init() { f = OrdersFixture(); f.setUp(); }

    void deliverable_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // The first line takes 3 of the 4 pieces and leaves 1, which is less than the 2 of the
        // second line, so the second cannot be delivered, not even in part.
        QTest::newRow("3 and 2 against 4") << "4" << "0" << 1 << 0;
        QTest::newRow("3 and 2 against 5") << "5" << "0" << 1 << 1;
        // Stock of 3 and 2 waiting make 5, just enough for 3 + 2. Without the waiting pieces this
        // row would give 1 and 0.
        QTest::newRow("waiting counts") << "3" << "2" << 1 << 1;
        QTest::newRow("nothing in stock") << "0" << "0" << 0 << 0;
    }
    void deliverable()
    {
        QFETCH(QString, total);
        QFETCH(QString, waiting);
        QFETCH(int, first);
        QFETCH(int, second);
        // All three lines below ask for this one product, so they compete for the same quantity.
        f.productStock(f.p.product1, total, waiting);
        // The newer line is typed first into a later order: line order decides, not dates.
        const qint64 older = f.line(f.order(f.p.customer, QDate(2026, 3, 2)), f.p.product1, QStringLiteral("3"));
        const qint64 newer = f.line(f.order(f.p.customer, QDate(2026, 3, 1)), f.p.product1, QStringLiteral("2"));
        // Ordered 7 and invoiced 7, so nothing is left to deliver. The 7 is more than the stock of
        // any row, so a query that looked at the ordered quantity instead of the rest would report
        // this line as undeliverable.
        const qint64 closed = f.line(f.order(f.p.customer, QDate(2026, 3, 1)), f.p.product1, QStringLiteral("7"), QStringLiteral("7"));
        const ResultSet r = f.orders();
        QCOMPARE(r.rowCount(), 3);
        QCOMPARE(OrdersFixture::at(r, older, QStringLiteral("WeCanDeliver")).toInt(), first);
        QCOMPARE(OrdersFixture::at(r, newer, QStringLiteral("WeCanDeliver")).toInt(), second);
        // A fully invoiced line is closed and deliverable.
        QCOMPARE(OrdersFixture::at(r, closed, QStringLiteral("WeHave")).toInt(), 0);
        // Expected in each row, the one with no stock included: a rest of 0 needs none.
        QCOMPARE(OrdersFixture::at(r, closed, QStringLiteral("WeCanDeliver")).toInt(), 1);
        QCOMPARE(OrdersFixture::at(r, closed, QStringLiteral("Ypoloipo")).toDouble(), 0.0);
    }

    void productsThat_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("that");
        QTest::addColumn<int>("rows");
        QTest::newRow("all lines") << 1 << 0 << 3;
        // With 4 in stock, the line of 3 is covered, the line of 2 finds only 1 left, and the
        // invoiced line is closed. Only the line of 2 is a problem.
        QTest::newRow("lines with a problem") << 1 << 1 << 1;
        // The lines of 3 and 2 remain; the line of 1 with 1 invoiced drops out, whether or not
        // stock covers the others.
        QTest::newRow("lines not invoiced") << 1 << 2 << 2;
        // The choice 1 would leave a single line on the customer side; here all three come back.
        QTest::newRow("supplier orders ignore the choice") << 2 << 1 << 3;
    }
    void productsThat()
    {
        QFETCH(int, side);
        QFETCH(int, that);
        QFETCH(int, rows);
        f.productStock(f.p.product1, QStringLiteral("4"));
        // Trader and order code have to change together with the side, since the query is asked
        // for one side at a time and would otherwise find no lines.
        const qint64 party = side == 1 ? f.p.customer : f.p.supplier;
        const qint64 code = side == 1 ? f.p.salesCode : f.p.purchaseCode;
        f.line(f.order(party, QDate(2026, 3, 1), code), f.p.product1, QStringLiteral("3"));
        f.line(f.order(party, QDate(2026, 3, 1), code), f.p.product1, QStringLiteral("2"));
        f.line(f.order(party, QDate(2026, 3, 1), code), f.p.product1, QStringLiteral("1"), QStringLiteral("1"));
        const ResultSet r = f.orders(side, that);
        QCOMPARE(r.rowCount(), rows);
        // Supplier orders get no deliverability at all: the column is 0 even for the fully
        // invoiced line, which on the customer side counts as deliverable.
        if (side == 2)
            for (int i = 0; i < r.rowCount(); ++i)
                QCOMPARE(r.value(i, QStringLiteral("WeCanDeliver")).toInt(), 0);
    }

    // The answer tells where the rest of a line can come from: 0 nothing is owed, 1 the chosen
    // storage, 2 the central storages, 3 neither. The test leaves 3 free in the chosen storage and
    // 6 in the central one, and the chosen storage is tried first.
    void weHave_data()
    {
        QTest::addColumn<QString>("owed");
        QTest::addColumn<bool>("withStorage");
        QTest::addColumn<bool>("centralShop");
        QTest::addColumn<int>("weHave");
        QTest::newRow("closed") << "0" << true << true << 0;
        QTest::newRow("from the chosen storage") << "2" << true << true << 1;
        // 5 is more than the 3 of the chosen storage but within the 6 of the central one.
        QTest::newRow("from the central storages") << "5" << true << true << 2;
        QTest::newRow("no central storage") << "5" << true << false << 3;
        // 9 is exactly 3 + 6, and still the answer is 3: the two quantities are compared one at a
        // time and never added together.
        QTest::newRow("more than both") << "9" << true << true << 3;
        // The 2 would fit in the 3 of storage1, but a storage that was not chosen does not count,
        // so the central 6 answers.
        QTest::newRow("no chosen storage: local free is 0") << "2" << false << true << 2;
        QTest::newRow("no chosen storage, no central") << "2" << false << false << 3;
    }
    void weHave()
    {
        QFETCH(QString, owed);
        QFETCH(bool, withStorage);
        QFETCH(bool, centralShop);
        f.storageFree(f.p.product1, f.p.co.storage1, QStringLiteral("3"));
        f.storageFree(f.p.product1, f.p.co.storage2, QStringLiteral("6"));
        // Being central is a setting of the shop, not of the storage, so this switches the 6
        // pieces of storage2 in or out of the central sum.
        f.central(f.p.co.shop2, centralShop);
        const qint64 v = f.order(f.p.customer, QDate(2026, 3, 1));
        // A rest of 0 is made by ordering 4 and invoicing 4; the other rows leave the whole
        // quantity owed.
        const qint64 l = owed == QLatin1String("0") ? f.line(v, f.p.product1, QStringLiteral("4"), QStringLiteral("4"))
                                                    : f.line(v, f.p.product1, owed);
        const ResultSet r = f.orders(1, 0, withStorage ? QString::number(f.p.co.storage1) : QString());
        QCOMPARE(r.rowCount(), 1);
        QTEST(OrdersFixture::at(r, l, QStringLiteral("WeHave")).toInt(), "weHave");
        // The 3 pieces of storage1 stay out of this sum, which is 6 and not 9.
        QCOMPARE(OrdersFixture::at(r, l, QStringLiteral("centralStorage_free")).toDouble(), centralShop ? 6.0 : 0.0);
        // Without a chosen storage the column is NULL, although the choice of WeHave treats it as
        // 0.
        QCOMPARE(OrdersFixture::at(r, l, QStringLiteral("myStorage_free")).isNull(), !withStorage);
    }

    // An older order whose line changed state today is in today's search, but only for
    // customer orders; a state change of another day does not bring it.
    void stateChangedToday()
    {
        const QDate today = QDate::currentDate();
        // The line that must be found: its order is outside the searched day, and only its state
        // change, made below, falls inside it.
        const qint64 old = f.line(f.order(f.p.customer, today.addDays(-30)), f.p.product1, QStringLiteral("1"));
        const qint64 older = f.line(f.order(f.p.customer, today.addDays(-40)), f.p.product1, QStringLiteral("1"));
        // Same date as the first order but no state change, so nothing brings it into today's
        // search.
        f.line(f.order(f.p.customer, today.addDays(-30)), f.p.product1, QStringLiteral("1"));
        const qint64 supplierLine = f.line(f.order(f.p.supplier, today.addDays(-30), f.p.purchaseCode), f.p.product1, QStringLiteral("1"));
        for (qint64 l : {old, older, supplierLine})
            QCOMPARE(proc::UpdateVouchersDetails_VouchersDetailsStates(f.db(), {.User_ID = f.p.co.user, .VouchersDetail_StaticIDs = OrdersFixture::xml({l}),
                                                                                .VoucherDetailState_ID = f.lineState})
                         .returnValue,
                     1);
        // The procedure has just recorded the change as made now. Moving it two days back leaves a
        // line that did change state, but not on the searched day.
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsStatesChanges SET VoucherdetailStateChange_RealDate = :d"
                                   " WHERE VoucherdetailStateChange_VoucherDetail_StaticID = :l"),
                    {{QStringLiteral("d"), QDateTime(today.addDays(-2), QTime(23, 59))}, {QStringLiteral("l"), older}});
        // Both ends are today at 00:00, yet the change made later today must be found, so the end
        // date stands for its whole day.
        const ResultSet r = f.orders(1, 0, {}, {}, QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0)));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("voucherdetail_id")).toLongLong(), old);
        QCOMPARE(r.value(0, QStringLiteral("VoucherDetailState_Title")).toString(), u8("Σε αναμονή"));
        // The supplier line also changed state today, but supplier orders are searched by the
        // order's date alone.
        QCOMPARE(f.orders(2, 0, {}, {}, QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0))).rowCount(), 0);
        // Open dates reach from 1900 to 2222.
        QCOMPARE(f.orders(1).rowCount(), 3);
    }

    void codePrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("rows");
        // 21 and 312 stay out: the text must stand at the start of the code, and 312 merely
        // contains it.
        QTest::newRow("12 finds 12, 120 and 1234") << "12" << 3;
        QTest::newRow("123 finds 1234") << "123" << 1;
        QTest::newRow("empty finds every coded trader") << "" << 5;
        // Taken as a wildcard, the % would find 12, 120 and 1234, three rows instead of none.
        QTest::newRow("a typed % is literal") << "1%" << 0;
    }
    void codePrefix()
    {
        QFETCH(QString, prefix);
        // One trader, one order and one line per code, so the number of rows equals the number of
        // traders found.
        for (const char *code : {"12", "120", "1234", "21", "312"})
            f.line(f.order(addParty(f.db(), f.p.co.company, f.p.co.shop1, 1, {{QStringLiteral("Customer_Code"), QString::fromLatin1(code)}}),
                           QDate(2026, 3, 1)),
                   f.p.product1, QStringLiteral("1"));
        // A trader without a code never passes.
        f.line(f.order(addParty(f.db(), f.p.co.company, f.p.co.shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Χωρίς")}}),
                       QDate(2026, 3, 1)),
               f.p.product1, QStringLiteral("1"));
        QTEST(f.orders(1, 0, {}, prefix).rowCount(), "rows");
    }

    void lensBounds_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("found"); // which of the lenses -6, +3.5 and no value
        // A bound of 0 means open. With both open there is no filter on the sphere, and only then
        // does the lens without a value come back.
        QTest::newRow("both open: everything") << 0.0 << 0.0 << "abc";
        // Read literally, 0 to 1 holds none of the lenses; with the start opened to -99999 it
        // reaches -6, while 3.5 stays above the end.
        QTest::newRow("open start is -99999") << 0.0 << 1.0 << "a";
        QTest::newRow("open end is 99999") << -1.0 << 0.0 << "b";
        QTest::newRow("closed range") << -7.0 << -5.0 << "a";
    }
    void lensBounds()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, found);
        const qint64 a = f.p.product1, b = f.p.product2, c = f.p.component;
        f.db().exec(QStringLiteral("UPDATE Products SET product_fakoi_sphere = -6 WHERE product_id = :p"), {{QStringLiteral("p"), a}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_fakoi_sphere = 3.5 WHERE product_id = :p"), {{QStringLiteral("p"), b}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_fakoi_sphere = NULL WHERE product_id = :p"), {{QStringLiteral("p"), c}});
        const qint64 v = f.order(f.p.customer, QDate(2026, 3, 1));
        const qint64 la = f.line(v, a, QStringLiteral("1")), lb = f.line(v, b, QStringLiteral("1")), lc = f.line(v, c, QStringLiteral("1"));
        // Called directly rather than through f.orders, in order to pass the sphere bounds.
        const ResultSet r = proc::Orders(f.db(), {.User_id = f.p.co.user, .CustomerType = 1, .Start_Sphere = from, .End_Sphere = to}).resultSet(0);
        QString got;
        for (int i = 0; i < r.rowCount(); ++i) {
            const qint64 l = r.value(i, QStringLiteral("voucherdetail_id")).toLongLong();
            // Each returned line becomes a letter. An unexpected line gives "?" and a repeated one
            // doubles its letter, so either makes the comparison fail.
            got += l == la ? u'a' : l == lb ? u'b' : l == lc ? u'c' : u'?';
        }
        // Sorted because the order of the rows is not what is tested here.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, found);
    }

    // A customer order made from a prescription carries that prescription's values on each
    // of its lines, eye by eye; an order made without one has none.
    void prescription()
    {
        // Right and left get different values, so swapped eyes would show. The columns not named
        // here stay NULL and are checked for that below.
        const qint64 pr = insertId(f.db(),
                                   QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id,"
                                                  " customerperscription_sphere_makran_r, customerperscription_sphere_makran_l,"
                                                  " customerperscription_axis_plhsion_l, customerprescription_cylinder_polyestiaka_r,"
                                                  " customerprescription_polyestiaka_AD, customerprescription_Pd_polyestiaka_l1,"
                                                  " customerprescription_plhsion_memo)"
                                                  " VALUES (:c, -2.25, 1.5, 90, -0.75, 2, 31.5, 'Για διάβασμα') RETURNING CustomerPrescription_id"),
                                   {{QStringLiteral("c"), f.p.customer}});
        // Another prescription of the same customer is not the one the order came from.
        insertId(f.db(),
                 QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerperscription_sphere_makran_r)"
                                " VALUES (:c, -9) RETURNING CustomerPrescription_id"),
                 {{QStringLiteral("c"), f.p.customer}});
        const qint64 made = f.order(f.p.customer, QDate(2026, 3, 1));
        // The link sits on the order, not on its lines, which is why both lines below must show
        // the same values.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET voucher_CreatedFromPrescription_id = :p WHERE Voucher_id = :v"),
                    {{QStringLiteral("p"), pr}, {QStringLiteral("v"), made}});
        const qint64 a = f.line(made, f.p.product1, QStringLiteral("1")), b = f.line(made, f.p.product2, QStringLiteral("1"));
        // Same customer but no link: values fetched through the customer instead of the order
        // would appear on this line too.
        const qint64 plain = f.line(f.order(f.p.customer, QDate(2026, 3, 1)), f.p.product1, QStringLiteral("1"));
        const ResultSet r = f.orders();
        // One row per line: the customer's second prescription must not multiply the rows.
        QCOMPARE(r.rowCount(), 3);
        const QList<std::pair<const char *, double>> values{{"customerperscription_sphere_makran_r", -2.25},
                                                            {"customerperscription_sphere_makran_l", 1.5},
                                                            {"customerperscription_axis_plhsion_l", 90},
                                                            {"customerprescription_Cylinder_polyestiaka_r", -0.75},
                                                            {"customerprescription_polyestiaka_AD", 2},
                                                            {"customerprescription_Pd_polyestiaka_l1", 31.5}};
        for (const auto &[column, value] : values) {
            const QString c = QString::fromLatin1(column);
            QCOMPARE(OrdersFixture::at(r, a, c).toDouble(), value);
            QCOMPARE(OrdersFixture::at(r, b, c).toDouble(), value);
            QVERIFY2(OrdersFixture::at(r, plain, c).isNull(), column);
        }
        // A value that was not filled in comes back as NULL and not as 0, even in a section where
        // another value was given.
        QVERIFY(OrdersFixture::at(r, a, QStringLiteral("customerperscription_sphere_plhsion_r")).isNull());
        QVERIFY(OrdersFixture::at(r, a, QStringLiteral("customerprescription_makran_memo")).isNull());
        // The remarks of a section come with its values.
        QCOMPARE(OrdersFixture::at(r, a, QStringLiteral("customerprescription_plhsion_memo")).toString(), QStringLiteral("Για διάβασμα"));
        QVERIFY(OrdersFixture::at(r, plain, QStringLiteral("customerprescription_plhsion_memo")).isNull());
    }

    // Another company's orders never come back, though its codes, trader code and product
    // look the same; its storage cannot be chosen.
    void otherCompany()
    {
        f.line(f.order(f.otherCustomer, QDate(2026, 3, 1), f.otherCode, f.other.company, f.other.storage1), f.otherProduct, QStringLiteral("1"));
        const qint64 mine = f.line(f.order(f.p.customer, QDate(2026, 3, 1)), f.p.product1, QStringLiteral("1"));
        const ResultSet r = f.orders();
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("voucherdetail_id")).toLongLong(), mine);
        // A storage of another company is refused with an error, not answered with an empty list.
        QVERIFY_THROWS_EXCEPTION(DbError, f.orders(1, 0, QString::number(f.other.storage1)));
        // Without the order-code parameter nothing is an order.
        f.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = '' WHERE Security_UserParameter_User_id = :u"),
                    {{QStringLiteral("u"), f.p.co.user}});
        // The order line found a moment ago is still there; only the user's parameters have
        // changed.
        QCOMPARE(f.orders().rowCount(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc file has to be included here,
// after the class, or the program will not link.
KOVIRA_DB_TEST_MAIN(OrdersTest)
#include "tdb_orders.moc"
