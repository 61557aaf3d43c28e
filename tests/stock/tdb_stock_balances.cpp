// The stock balances on the engine under test: the balance-table and the movement
// procedure agree after documents stored, cancelled and direct movements stored, replaced
// and deleted; the balance choices, hidden categories, cost rules, valuations, the month
// range, delivered orders, the second period, the price bands of docs/stock.md, and a
// second company kept out.
#include "core/model/session/Session.h"
#include "stock/model/DirectStockMovement.h"
#include "stock/procedures/StockBalances.h"
#include "stock/procedures/DirectMovements.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::stock;

namespace {
// Converts UTF-8 source bytes to a QString, for the expected rows that hold Greek storage titles.
QString u8(const char *t) { return QString::fromUtf8(t); }
// SQL NULL prints as the word null, so a missing figure can't pass for a real 0.00. Other values
// go through Money and print with two decimals, the form in which the tests write their expected
// figures.
QString num(const QVariant &v) { return v.isNull() ? QStringLiteral("null") : Money::fromVariant(v).toString(2); }
} // namespace

// Tests of the stock balance procedures against a real database. The helpers fall into two groups:
// move, document, balanceRow, setPrices and setCategory write data, while balances and movements
// run the two report procedures with the same user, storages and choice. figures and codes then
// flatten a result into strings, so that one QCOMPARE covers rows, order and numbers together.
class StockBalancesTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // Handed to DirectStockMovement in history(). The stored procedures called directly take the
    // user from f.co.user instead, so init() keeps the two on the same user and company.
    Session session;
    // Movement kinds that leave the total alone: one raises the blocked quantity, the other the
    // expected one. init() creates them again for each run, because their ids belong to the data
    // that f.setUp() prepares.
    qint64 blockKind = 0, expectKind = 0;

    // Stores one direct movement through the procedure. The price is fixed at 10 and the net value
    // follows from it, so 3 units carry 30. The party is the supplier even for outgoing kinds. The
    // raw result is returned so that the caller can compare returnValue with 1.
    ProcResult move(qint64 kind, qint64 storage, qint64 product, int qty, const QDate &date = QDate(2026, 2, 3))
    {
        return f.db().call(QStringLiteral("VoucherStorageUpdate"), {{QStringLiteral("@User_id"), f.co.user},
                                                                     {QStringLiteral("@Customer_id"), f.supplier},
                                                                     {QStringLiteral("@StorageTransaction_ID"), kind},
                                                                     {QStringLiteral("@Voucher_Date"), date},
                                                                     {QStringLiteral("@VoucherDetail_Storage_ID"), storage},
                                                                     {QStringLiteral("@VoucherDetail_Product_ID"), product},
                                                                     {QStringLiteral("@VoucherDetail_Quantity"), qty},
                                                                     {QStringLiteral("@VoucherDetail_NetValue"), qty * 10},
                                                                     {QStringLiteral("@VoucherDetail_ProductPrice"), 10}});
    }
    // Writes a voucher in the order header, lines, posting, because the lines need the header's id
    // and the posting needs the lines. Returns the voucher id, or 0 when posting does not answer
    // 1, which lets callers wrap the call in QVERIFY.
    qint64 document(qint64 code, qint64 party, qint64 storage, const QList<QPair<qint64, int>> &lines, const QDate &date)
    {
        // The net total must use the same unit price of 2 that the lines get below: 10 and 4 units
        // give 20 + 8 = 28. Change both places together.
        int net = 0;
        for (const auto &l : lines)
            net += l.second * 2;
        const qint64 v = f.postHeader(f.db(), f.co.company, code, storage, party, QString::number(net), QStringLiteral("0"), date, QVariant());
        for (const auto &l : lines)
            f.line(v, l.first, QString::number(l.second), QStringLiteral("2"));
        // Posting comes last, after the header and the lines are in place. A result other than 1
        // is turned into 0, which no caller accepts as a voucher id.
        if (f.insert(v).returnValue != 1)
            return 0;
        return v;
    }
    // Both storages of the fixture's company as the comma-separated list that the procedures take
    // in @Storage_ID.
    QString storages() const { return QStringLiteral("%1,%2").arg(f.co.storage1).arg(f.co.storage2); }

    // Runs the report that reads the balance table. type picks the rows by sign (see
    // balanceChoice_data) and grouped 1 adds the storages together. Entries in more are applied
    // last, so a test can add a parameter or replace a default.
    ResultSet balances(const QString &storageList, int type, int grouped, const Params &more = {})
    {
        // The years 2000 to 2030, closed by month 12, are wide enough to take in the data these
        // tests write, so a test that doesn't care about periods gets its full figures.
        // monthRange() replaces these values.
        Params p{{QStringLiteral("@User_id"), f.co.user},
                 {QStringLiteral("@Storage_ID"), storageList},
                 {QStringLiteral("@SortString"), stock::defaultBalanceSort()},
                 {QStringLiteral("@StartYear"), 2000},
                 {QStringLiteral("@EndYear"), 2030},
                 {QStringLiteral("@EndMonth"), 12},
                 {QStringLiteral("@Type"), type},
                 {QStringLiteral("@GroupQuantities"), grouped}};
        // insert replaces the value of a key that is already there. monthRange() and
        // sortIsAKnownOrder() depend on this to override the years and the sort text.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            p.insert(it.key(), it.value());
        return f.db().call(QStringLiteral("Report_ProductsYpolipa_UseBalances"), p).resultSet(0);
    }
    // The twin of balances() for the report built on movements. It takes dates instead of years
    // and months, and none are set by default; tests that need a period pass @StartDate and
    // @EndDate through more.
    ResultSet movements(const QString &storageList, int type, int grouped, const Params &more = {})
    {
        Params p{{QStringLiteral("@User_id"), f.co.user},
                 {QStringLiteral("@Storage_ID"), storageList},
                 {QStringLiteral("@SortString"), stock::defaultBalanceSort()},
                 {QStringLiteral("@Type"), type},
                 {QStringLiteral("@GroupQuantities"), grouped}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            p.insert(it.key(), it.value());
        return f.db().call(QStringLiteral("Report_ProductsYpolipa"), p).resultSet(0);
    }
    // "code@storage total/blocked/expected/free" per row, in the rows' order.
    static QStringList figures(const ResultSet &rs, bool fromBalances)
    {
        // The two reports name the same four figures differently. Both lists keep the order total,
        // blocked, expected, free, so the strings from either report can be compared with one
        // expected list. fromBalances has to match the report that produced rs.
        const QStringList q = fromBalances ? QStringList{QStringLiteral("ProductBalance_totalquantity"), QStringLiteral("ProductBalance_blockedQuantity"),
                                                         QStringLiteral("ProductBalance_Waiting"), QStringLiteral("ProductBalance_FreeQuantity")}
                                           : QStringList{QStringLiteral("prodstorage_totalquantity"), QStringLiteral("prodStorage_blockedQuantity"),
                                                         QStringLiteral("prodStorage_Waiting"), QStringLiteral("prodStorage_FreeQuantity")};
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList v;
            for (const QString &c : q)
                v << num(rs.value(r, c));
            // A grouped result has no storage_title column, so nothing stands between the @ and
            // the blank, as in "P1@ 12.00/2.00/0.00/10.00".
            out << rs.value(r, QStringLiteral("product_code")).toString() + u'@' + rs.value(r, QStringLiteral("storage_title")).toString() + u' '
                       + v.join(u'/');
        }
        return out;
    }
    // Product codes in row order, with repeats kept: a product listed for two storages appears
    // twice when the result is not grouped.
    static QStringList codes(const ResultSet &rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.value(r, QStringLiteral("product_code")).toString();
        return out;
    }
    // Builds the stock that bothProceduresAgree() reads. It leaves P1 at 10 − 3 = 7 in storage 1
    // and 5 in storage 2, and P2 at 4 in storage 1 and −2 in storage 2. It returns void because
    // QVERIFY and QCOMPARE leave the function with a bare return when they fail.
    void history()
    {
        // Documents: a purchase in storage 1, a sale, a sale cancelled.
        QVERIFY(document(f.purchaseCode, f.supplier, f.co.storage1, {{f.product1, 10}, {f.product2, 4}}, QDate(2026, 1, 20)));
        QVERIFY(document(f.salesCode, f.customer, f.co.storage1, {{f.product1, 3}}, QDate(2026, 2, 10)));
        // The sale of 6 is larger than the 4 bought, so a cancellation that failed to restore the
        // stock would show at once: P2 would stand at −2 in storage 1 instead of 4.
        const qint64 cancelled = document(f.salesCode, f.customer, f.co.storage1, {{f.product2, 6}}, QDate(2026, 2, 11));
        QVERIFY(cancelled);
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), cancelled}}).returnValue, 1);
        // Direct movements: one stored, one replaced by another storage's, one deleted.
        QCOMPARE(move(f.stockIn, f.co.storage2, f.product1, 5).returnValue, 1);
        // The model is the second way into the movements besides the procedure call in move(). It
        // works for the user and company that init() put in the session.
        DirectStockMovement model(f.db(), session);
        StockMovementInput in;
        in.productId = f.product2;
        in.productDescription = QStringLiteral("Είδος P2");
        in.kindId = f.stockOut;
        in.kindCode = QStringLiteral("ΠΩΛ");
        in.partyId = f.customer;
        in.storageId = f.co.storage1;
        in.date = QDate(2026, 3, 2);
        in.quantity = QStringLiteral("1");
        in.price = QStringLiteral("10");
        QVERIFY(model.store(in).close);
        // The movement just stored has the highest id, so this must be read before anything else
        // writes a movement. Setting editedId turns the next store() into a replacement of that
        // row instead of a new one.
        in.editedId = f.count(QStringLiteral("SELECT MAX(StorageTransaction_id) FROM StoragesTransactions"));
        // Storage and quantity both change, so the replacement has to undo −1 in storage 1 and
        // book −2 in storage 2. If the old movement were left in place, P2 would show 3 instead of
        // 4 in storage 1.
        in.storageId = f.co.storage2;
        in.quantity = QStringLiteral("2");
        QCOMPARE(model.store(in).returnValue, 1);
        QCOMPARE(move(f.stockOut, f.co.storage1, f.product1, 4).returnValue, 1);
        // Again the newest id, here that of the outgoing 4 just stored. Once it is deleted P1
        // returns to 7 in storage 1; a balance left unadjusted would show 3.
        const qint64 removed = f.count(QStringLiteral("SELECT MAX(StorageTransaction_id) FROM StoragesTransactions"));
        QCOMPARE(proc::DeleteStorageTransaction(f.db(), {.User_id = f.co.user, .StorageTransactions_identity = removed}).returnValue, 1);
        // Blocking and announcing movements (an order's kinds).
        QCOMPARE(move(blockKind, f.co.storage1, f.product1, 2).returnValue, 1);
        // Expected stock does not count as free: P2 keeps −2 free in storage 2 although 7 are
        // announced.
        QCOMPARE(move(expectKind, f.co.storage2, f.product2, 7, QDate(2026, 4, 1)).returnValue, 1);
    }
    void setCategory(qint64 product, qint64 category)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :c WHERE product_id = :p"),
                    {{QStringLiteral("c"), category}, {QStringLiteral("p"), product}});
    }
    // Adds a product category for the given company and returns its new id, which RETURNING hands
    // back from the insert itself.
    qint64 category(qint64 company, const QString &title)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, :t)"
                                               " RETURNING productcategory_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), title}});
    }
    // Writes a monthly balance directly, with no movement behind it. yearMonth is the year times
    // 100 plus the month, so December 2025 is 202512. A company of 0 stands for the fixture's own
    // company.
    void balanceRow(qint64 product, qint64 storage, int yearMonth, int qty, qint64 company = 0)
    {
        f.db().exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                                   " ProductBalance_YearMonth, ProductBalance_Quantity) VALUES (:c, :p, :s, :ym, :q)"),
                    {{QStringLiteral("c"), company ? company : f.co.company},
                     {QStringLiteral("p"), product},
                     {QStringLiteral("s"), storage},
                     {QStringLiteral("ym"), yearMonth},
                     {QStringLiteral("q"), qty}});
    }
    // Sets the product's own average purchase price and its last purchase price. The prices are
    // passed as text, so a value such as 5.556 doesn't go through a floating-point number.
    void setPrices(qint64 product, const QString &average, const QString &last)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET product_ProodeftikhImport = :a, product_priceLastBuy = :l WHERE product_id = :p"),
                    {{QStringLiteral("a"), average}, {QStringLiteral("l"), last}, {QStringLiteral("p"), product}});
    }

private slots:
    // Qt Test calls this before each test function and again for each of its data rows, so no row
    // sees the stock left by another.
    void init()
    {
        // Has to come first: the session ids and the two kinds below are taken from what the
        // fixture creates here.
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        // A kind is given pairs of a figure number and a sign. 7 with a plus raises the blocked
        // quantity, and 6 with a plus, on the next line, raises the expected quantity.
        blockKind = f.kind(3, QStringLiteral("ΔΕΣ"), {{7, u'+'}});
        expectKind = f.kind(3, QStringLiteral("ΑΝΑ"), {{6, u'+'}});
    }

    // Qt Test runs a data function before init(), when the fixture's shop ids are not known yet.
    // The titles therefore carry {1} and {2}, which the test fills in later.
    void bothProceduresAgree_data()
    {
        QTest::addColumn<int>("grouped");
        QTest::addColumn<QStringList>("expected");
        // P1: +10 −3 in 1, +5 in 2, 2 blocked in 1; P2: +4 in 1, −2 in 2, 7 expected in 2.
        QTest::newRow("per storage") << 0
                                     << QStringList{u8("P1@Αποθήκη {1} 7.00/2.00/0.00/5.00"), u8("P1@Αποθήκη {2} 5.00/0.00/0.00/5.00"),
                                                    u8("P2@Αποθήκη {1} 4.00/0.00/0.00/4.00"), u8("P2@Αποθήκη {2} -2.00/0.00/7.00/-2.00")};
        // Grouping adds the storages: P1 is 7 + 5 = 12 with 2 blocked, which leaves 10 free. P2 is
        // 4 − 2 = 2, all of it free, and the 7 expected stay in their own column.
        QTest::newRow("grouped") << 1 << QStringList{QStringLiteral("P1@ 12.00/2.00/0.00/10.00"), QStringLiteral("P2@ 2.00/0.00/7.00/2.00")};
    }
    void bothProceduresAgree()
    {
        QFETCH(int, grouped);
        QFETCH(QStringList, expected);
        history();
        for (QString &e : expected)
            e = e.replace(QStringLiteral("{1}"), QString::number(f.co.shop1)).replace(QStringLiteral("{2}"), QString::number(f.co.shop2));
        // Both reports are held to the same literal list and not just to each other, so an error
        // shared by the two would still fail. Type 3 keeps rows of any sign, which the −2 of P2
        // needs.
        QCOMPARE(figures(balances(storages(), 3, grouped), true), expected);
        QCOMPARE(figures(movements(storages(), 3, grouped), false), expected);
    }

    // The type selects rows by the sign of the total. The expected codes are in alphabetical order
    // because the test sorts what it reads.
    void balanceChoice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("0 positive only") << 0 << QStringList{QStringLiteral("P1")};
        QTest::newRow("1 negative only") << 1 << QStringList{QStringLiteral("P2")};
        QTest::newRow("2 all but zero") << 2 << QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
        // C1 receives 2 and gives out 2, so its total is zero. It is the product that tells type 3
        // apart from type 2.
        QTest::newRow("3 every row") << 3 << QStringList{QStringLiteral("C1"), QStringLiteral("P1"), QStringLiteral("P2")};
    }
    void balanceChoice()
    {
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 3).returnValue, 1);
        QCOMPARE(move(f.stockOut, f.co.storage1, f.product2, 2).returnValue, 1);
        // In and out of the same quantity leave a zero row that did have movements, which is a
        // different case from a product never touched.
        QCOMPARE(move(f.stockIn, f.co.storage1, f.component, 2).returnValue, 1);
        QCOMPARE(move(f.stockOut, f.co.storage1, f.component, 2).returnValue, 1);
        // One order for the three products: the sort keys are equal, the product id decides.
        QStringList b = codes(balances(storages(), type, 0)), m = codes(movements(storages(), type, 0));
        b.sort();
        m.sort();
        QCOMPARE(b, expected);
        QCOMPARE(m, expected);
    }

    void positiveOverStoragesWhenGrouped()
    {
        // +5 in one storage, −3 in the other: listed once with 2 when grouped.
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 5).returnValue, 1);
        QCOMPARE(move(f.stockOut, f.co.storage2, f.product1, 3).returnValue, 1);
        // P2 is negative in the one storage it has, so it must be missing from the positive choice
        // whether grouped or not.
        QCOMPARE(move(f.stockOut, f.co.storage2, f.product2, 3).returnValue, 1);
        for (const ResultSet &rs : {balances(storages(), 0, 1), movements(storages(), 0, 1)}) {
            QCOMPARE(codes(rs), QStringList{QStringLiteral("P1")});
            // Grouped rows span storages, so the storage title must be absent from the columns and
            // not merely empty.
            QCOMPARE(rs.columns.contains(QStringLiteral("storage_title"), Qt::CaseInsensitive), false);
        }
        // Without grouping the sign is tested per storage: the +5 row stays and the −3 row goes.
        // The storage id on the next line shows that the right one stayed.
        QCOMPARE(codes(balances(storages(), 0, 0)), QStringList{QStringLiteral("P1")});
        QCOMPARE(balances(storages(), 0, 0).value(0, QStringLiteral("storage_id")).toLongLong(), f.co.storage1);
    }

    void hiddenCategoriesNeverAppear_data()
    {
        QTest::addColumn<QString>("parameter"); // %1 the category of P2
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("not set") << "" << QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
        QTest::newRow("the category") << "%1" << QStringList{QStringLiteral("P1")};
        // The setting is a comma-separated list, and the blank after the comma must not stop the
        // second id from matching.
        QTest::newRow("in a list with blanks") << "999, %1" << QStringList{QStringLiteral("P1")};
        QTest::newRow("another one") << "999" << QStringList{QStringLiteral("P1"), QStringLiteral("P2")};
    }
    void hiddenCategoriesNeverAppear()
    {
        QFETCH(QString, parameter);
        QFETCH(QStringList, expected);
        const qint64 cat = category(f.co.company, u8("Υπηρεσίες"));
        setCategory(f.product2, cat);
        // arg() is applied only when the text has a placeholder, since QString::arg prints a
        // warning when there is nothing to replace.
        f.parameter(QStringLiteral("ProductCategoriesNotInStock"), parameter.contains(u'%') ? parameter.arg(cat) : parameter);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 3).returnValue, 1);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product2, 3).returnValue, 1);
        // Whatever the filters: the category itself asked for still shows nothing of it.
        QCOMPARE(codes(balances(storages(), 3, 0)), expected);
        QCOMPARE(codes(movements(storages(), 3, 0)), expected);
        // Asking for the hidden category by its id must not bring it back. The check makes sense
        // only in the rows where P2 is hidden.
        if (!expected.contains(QStringLiteral("P2"))) {
            QCOMPARE(balances(storages(), 3, 0, {{QStringLiteral("@Category_ID"), cat}}).rowCount(), 0);
            QCOMPARE(movements(storages(), 3, 0, {{QStringLiteral("@Category_ID"), cat}}).rowCount(), 0);
        }
    }

    void costRulesAverage_data()
    {
        QTest::addColumn<int>("useCosts");
        QTest::addColumn<bool>("costRows");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("value");
        // 10 bought at 4 and 30 at 8: (40 + 240) / 40 = 7; own average 5.556 → 5.56 × 3.
        QTest::newRow("rules, rows") << 1 << true << "7.00" << "21.00";
        // With no cost rows the rule falls back to the product's own average. That average is
        // rounded before it is multiplied: 5.56 × 3 = 16.68, whereas 5.556 × 3 would show 16.67.
        QTest::newRow("rules, no rows") << 1 << false << "5.56" << "16.68";
        // The cost rows exist here but the switch is off, so they must have no effect on the
        // average.
        QTest::newRow("no rules") << 0 << true << "5.56" << "16.68";
    }
    void costRulesAverage()
    {
        QFETCH(int, useCosts);
        QFETCH(bool, costRows);
        QFETCH(QString, average);
        QFETCH(QString, value);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 3).returnValue, 1);
        setPrices(f.product1, QStringLiteral("5.556"), QStringLiteral("4.5"));
        // Two years with different quantities show that the average is weighted. A plain mean of 4
        // and 8 would give 6, not the 7.00 expected.
        if (costRows)
            for (const auto &[year, qty, cost] : {std::tuple{2025, 10, 4}, std::tuple{2026, 30, 8}})
                f.db().exec(QStringLiteral("INSERT INTO ProductsCosts (ProductCost_Company_id, ProductCost_Product_id, ProductCost_Year, ProductCost_Import,"
                                           " ProductCost_YearAveragePurchase) VALUES (:c, :p, :y, :q, :a)"),
                            {{QStringLiteral("c"), f.co.company}, {QStringLiteral("p"), f.product1}, {QStringLiteral("y"), year},
                             {QStringLiteral("q"), qty}, {QStringLiteral("a"), cost}});
        const Params p{{QStringLiteral("@UseProductsCosts"), useCosts}};
        for (const ResultSet &rs : {balances(QString::number(f.co.storage1), 3, 0, p), movements(QString::number(f.co.storage1), 3, 0, p)}) {
            QCOMPARE(rs.rowCount(), 1);
            QCOMPARE(num(rs.value(0, QStringLiteral("synolikh_aksia"))), value);
            // Rounded to two decimals before printing, so that an average delivered as 5.556
            // compares as 5.56.
            QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("product_ProodeftikhImport"))).round(2).toString(2), average);
            // The value at the last purchase price is 4.5 × 3 = 13.50 in all three data rows,
            // because the cost rules touch the average alone.
            QCOMPARE(num(rs.value(0, QStringLiteral("PriceLastBuy_synolikh_aksia"))), QStringLiteral("13.50"));
        }
    }

    // The kind picks one of the four prices of the stored valuation. Kind 0 fills the last-price
    // column and kinds 1 to 3 the average column, while the column not chosen reads 0.00.
    void valuations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("value");     // average × 4
        QTest::addColumn<QString>("lastValue"); // last × 4
        QTest::newRow("last price") << 0 << 13 << "0.00" << "1.11" << "0.00" << "4.44";
        QTest::newRow("year average") << 1 << 13 << "2.22" << "0.00" << "8.88" << "0.00";
        QTest::newRow("LIFO") << 2 << 13 << "3.33" << "0.00" << "13.32" << "0.00";
        QTest::newRow("FIFO") << 3 << 13 << "4.44" << "0.00" << "17.76" << "0.00";
        // The only valuation is stored under month 13, so month 6 finds none. The chosen price
        // column then reads −1.00, and with 4 units the value is −4.00; a missing valuation is
        // thus told apart from a price of zero.
        QTest::newRow("missing, last price") << 0 << 6 << "0.00" << "-1.00" << "0.00" << "-4.00";
        QTest::newRow("missing, FIFO") << 3 << 6 << "-1.00" << "0.00" << "-4.00" << "0.00";
    }
    void valuations()
    {
        QFETCH(int, kind);
        QFETCH(int, month);
        QFETCH(QString, average);
        QFETCH(QString, last);
        QFETCH(QString, value);
        QFETCH(QString, lastValue);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 4).returnValue, 1);
        // The four prices differ, so a mixed-up kind can't produce the right figure. The row is
        // stored for storage 0, yet it must apply to the stock held in storage 1.
        f.db().exec(QStringLiteral("INSERT INTO ProductsValuations (ProductValuation_Company_id, ProductValuation_Product_id, ProductValuation_ShopStorage_id,"
                                   " ProductValuation_Year, ProductValuation_Month, ProductValuation_ImportLast, ProductValuation_ImportYearAverage,"
                                   " ProductValuation_LIFO, ProductValuation_FIFO) VALUES (:c, :p, 0, 2026, 13, 1.11, 2.22, 3.33, 4.44)"),
                    {{QStringLiteral("c"), f.co.company}, {QStringLiteral("p"), f.product1}});
        // Only the balance report is asked here; the valuation parameters are not passed to the
        // movement report in this class.
        const ResultSet rs = balances(storages(), 3, 0, {{QStringLiteral("@UseValuations"), 1}, {QStringLiteral("@ValuationYear"), 2026},
                                                          {QStringLiteral("@ValuationMonth"), month}, {QStringLiteral("@ValuationValue"), kind}});
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(num(rs.value(0, QStringLiteral("product_ProodeftikhImport"))), average);
        QCOMPARE(num(rs.value(0, QStringLiteral("product_priceLastBuy"))), last);
        QCOMPARE(num(rs.value(0, QStringLiteral("synolikh_aksia"))), value);
        QCOMPARE(num(rs.value(0, QStringLiteral("PriceLastBuy_synolikh_aksia"))), lastValue);
    }

    void monthRange_data()
    {
        QTest::addColumn<int>("startYear");
        QTest::addColumn<int>("startMonth");
        QTest::addColumn<int>("endYear");
        QTest::addColumn<int>("endMonth");
        QTest::addColumn<QString>("total");
        // 1 in each of 12/2025, 1/2026, 6/2026 and 12/2026.
        QTest::newRow("empty end month: to December") << 2026 << 0 << 2026 << 0 << "3.00";
        QTest::newRow("January to January") << 2026 << 1 << 2026 << 1 << "1.00";
        QTest::newRow("June onwards") << 2026 << 6 << 2026 << 12 << "2.00";
        // Zero years open the range at both ends, so the unit of December 2025 is counted as well.
        QTest::newRow("no years: everything") << 0 << 0 << 0 << 0 << "4.00";
        // The range crosses a year end. Year and month have to be compared together, from 202512
        // to 202606, because testing months alone against 12 and 6 would select nothing.
        QTest::newRow("from December 2025 to June") << 2025 << 12 << 2026 << 6 << "3.00";
    }
    void monthRange()
    {
        QFETCH(int, startYear);
        QFETCH(int, startMonth);
        QFETCH(int, endYear);
        QFETCH(int, endMonth);
        QFETCH(QString, total);
        // One unit per month makes the total a count of the months that fell within the range.
        for (int ym : {202512, 202601, 202606, 202612})
            balanceRow(f.product1, f.co.storage1, ym, 1);
        const ResultSet rs = balances(storages(), 3, 0, {{QStringLiteral("@StartYear"), startYear}, {QStringLiteral("@StartMonth"), startMonth},
                                                          {QStringLiteral("@EndYear"), endYear}, {QStringLiteral("@EndMonth"), endMonth}});
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(num(rs.value(0, QStringLiteral("ProductBalance_totalquantity"))), total);
    }

    // Quantities already delivered on an order come off what is still blocked or expected,
    // provided that the order's code is named in the parameters and its date lies in the period.
    // The second half checks how the sales of a later period reduce the total.
    void deliveredOrdersAndSecondPeriod()
    {
        // A sales order code (type 1) and a purchase order code (type 2) named in the parameters.
        const qint64 salesOrder = f.voucherCode(1, QStringLiteral("ΠΑΡ"), 0, 0);
        const qint64 buyOrder = f.voucherCode(2, QStringLiteral("ΠΑΓ"), 0, 0);
        // The parameter holds a list: the code must be found among several, here next to one that
        // this test does not create.
        f.parameter(QStringLiteral("DefaultSalesOrderVoucherCode_code"), QStringLiteral("ΠΑΡ, ΧΧΧ"));
        f.parameter(QStringLiteral("DefaultBuysOrderVoucherCode_code"), QStringLiteral("ΠΑΓ"));
        // Adds an order of 10 units of P1, of which converted are delivered. It does not go
        // through f.insert as document() does; the blocked and expected quantities come from the
        // separate move() calls below.
        auto order = [&](qint64 code, qint64 storage, int converted, const QDate &date) {
            const qint64 v = f.postHeader(f.db(), f.co.company, code, storage, f.customer, QStringLiteral("0"), QStringLiteral("0"), date);
            f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity,"
                                       " voucherdetail_convertedQ) VALUES (:v, :p, 10, :q)"),
                        {{QStringLiteral("v"), v}, {QStringLiteral("p"), f.product1}, {QStringLiteral("q"), converted}});
        };
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 20).returnValue, 1);
        QCOMPARE(move(f.stockIn, f.co.storage2, f.product1, 20).returnValue, 1);
        QCOMPARE(move(blockKind, f.co.storage1, f.product1, 10).returnValue, 1);
        QCOMPARE(move(blockKind, f.co.storage2, f.product1, 10).returnValue, 1);
        QCOMPARE(move(expectKind, f.co.storage1, f.product1, 10).returnValue, 1);
        order(salesOrder, f.co.storage1, 3, QDate(2026, 2, 5));
        order(salesOrder, f.co.storage2, 4, QDate(2026, 2, 5));
        order(buyOrder, f.co.storage1, 6, QDate(2026, 2, 5));
        // If this earlier order were counted, storage 1 would have 10 − 3 − 5 = 2 blocked instead
        // of 7.
        order(salesOrder, f.co.storage1, 5, QDate(2025, 2, 5)); // before the period
        const Params period{{QStringLiteral("@StartDate"), QDate(2026, 1, 1).startOfDay()}, {QStringLiteral("@EndDate"), QDate(2026, 12, 31).startOfDay()}};
        // In storage 1, blocked is 10 − 3 = 7, expected is 10 − 6 = 4 and free is 20 − 7 = 13. In
        // storage 2, blocked is 10 − 4 = 6 and free is 14. Sales orders reduce the blocked figure
        // and purchase orders the expected one.
        QCOMPARE(figures(movements(storages(), 3, 0, period), false),
                 (QStringList{u8("P1@Αποθήκη %1 20.00/7.00/4.00/13.00").arg(f.co.shop1), u8("P1@Αποθήκη %1 20.00/6.00/0.00/14.00").arg(f.co.shop2)}));
        // The storages are added after the deliveries come off: 7 + 6 = 13 blocked, 4 + 0
        // expected, and 40 − 13 = 27 free.
        QCOMPARE(figures(movements(storages(), 3, 1, period), false), QStringList{QStringLiteral("P1@ 40.00/13.00/4.00/27.00")});

        // Sales of a second period come off: 5 sold and 2 bought back on 1/3 (after 2/2).
        QCOMPARE(move(f.stockOut, f.co.storage1, f.product1, 5, QDate(2026, 3, 1)).returnValue, 1);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 2, QDate(2026, 3, 1)).returnValue, 1);
        // The first period ends before the two March movements, so they can reach the total only
        // through the second pair of dates.
        Params second{{QStringLiteral("@StartDate"), QDate(2026, 1, 1).startOfDay()}, {QStringLiteral("@EndDate"), QDate(2026, 2, 28).startOfDay()},
                      {QStringLiteral("@NewStartDate"), QDate(2026, 3, 1).startOfDay()}, {QStringLiteral("@NewEndDate"), QDate(2026, 3, 31).startOfDay()}};
        const ResultSet rs = movements(QString::number(f.co.storage1), 3, 0, second);
        QCOMPARE(rs.rowCount(), 1);
        // The expected total takes off the 2 that came in as well as the 5 sold; their net effect
        // alone would give 17.
        QCOMPARE(num(rs.value(0, QStringLiteral("prodstorage_totalquantity"))), QStringLiteral("13.00")); // 20 − 5 − 2
        // The second period counts only with both of its dates. With the end removed, the total
        // goes back to the 20 of the first period.
        second.remove(QStringLiteral("@NewEndDate"));
        QCOMPARE(num(movements(QString::number(f.co.storage1), 3, 0, second).value(0, QStringLiteral("prodstorage_totalquantity"))),
                 QStringLiteral("20.00"));
    }

    // A kind may carry a sign that is neither plus nor minus. Such a movement is accepted and
    // stored, but its 9 units must not change a figure in either report.
    void neutralFlagLeavesFigures()
    {
        const qint64 odd = f.kind(3, QStringLiteral("ΟΥΔ"), {{2, u'*'}, {7, u'x'}});
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 4).returnValue, 1);
        QCOMPARE(move(odd, f.co.storage1, f.product1, 9).returnValue, 1);
        QCOMPARE(figures(balances(QString::number(f.co.storage1), 3, 0), true), QStringList{u8("P1@Αποθήκη %1 4.00/0.00/0.00/4.00").arg(f.co.shop1)});
        QCOMPARE(figures(movements(QString::number(f.co.storage1), 3, 0), false), QStringList{u8("P1@Αποθήκη %1 4.00/0.00/0.00/4.00").arg(f.co.shop1)});
    }

    // A list with no storage in it must not be read as a request for all storages.
    void emptyStorageListReadsNothing_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
    }
    void emptyStorageListReadsNothing()
    {
        QFETCH(QString, list);
        // Stock is put in first, so that zero rows can only come from the empty list and not from
        // an empty database.
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 4).returnValue, 1);
        QCOMPARE(balances(list, 3, 0).rowCount(), 0);
        QCOMPARE(movements(list, 3, 0).rowCount(), 0);
    }

    // The sort text must be one of the orders the procedures know; other text makes the call fail
    // instead of falling back to a default.
    void sortIsAKnownOrder_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the windows' order") << stock::defaultBalanceSort() << true;
        QTest::newRow("by code") << "product_code" << true;
        QTest::newRow("an expression") << "product_code; DELETE FROM Products" << false;
        // product_id is a real column of Products, yet it is refused: being valid SQL is not
        // enough to be accepted.
        QTest::newRow("an unknown column") << "product_id DESC" << false;
    }
    void sortIsAKnownOrder()
    {
        QFETCH(QString, sort);
        QFETCH(bool, accepted);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 4).returnValue, 1);
        // Travels through the extra parameters and replaces the default @SortString that both
        // helpers set.
        const Params p{{QStringLiteral("@SortString"), sort}};
        if (accepted) {
            QCOMPARE(balances(storages(), 3, 0, p).rowCount(), 1);
            QCOMPARE(movements(storages(), 3, 0, p).rowCount(), 1);
        } else {
            // The refusal has to arrive as a DbError from the call itself. An empty result would
            // not satisfy this check.
            QVERIFY_THROWS_EXCEPTION(DbError, balances(storages(), 3, 0, p));
            QVERIFY_THROWS_EXCEPTION(DbError, movements(storages(), 3, 0, p));
        }
    }

    // Plants rows of a second company in the tables the reports read, some of them pointing at our
    // storage or product. The reports therefore have to filter on the company of the row and can't
    // rely on the storage list alone.
    void otherCompanyKeptOut()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("Q"));
        const qint64 theirs = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'X1', 'Ξένο')"
                                                              " RETURNING product_id"),
                                       {{QStringLiteral("c"), other.company}});
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 4).returnValue, 1);
        // Their rows in their storage and, by mistake, in ours; their valuation of our product.
        balanceRow(theirs, other.storage1, 202601, 9, other.company);
        // The storage id is ours but the company and product are not. Filtering by storage alone
        // would list X1 with 9 units.
        balanceRow(theirs, f.co.storage1, 202601, 9, other.company);
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity)"
                                   " VALUES (:c, :p, :s, 9)"),
                    {{QStringLiteral("c"), other.company}, {QStringLiteral("p"), theirs}, {QStringLiteral("s"), f.co.storage1}});
        // This movement names our product and our storage, and only its company is foreign. If it
        // were counted, P1 would show 4 + 9 = 13.
        f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                                   " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_ShopStorage_ID)"
                                   " VALUES (:c, '2026-01-05', :k, :p, 9, :s)"),
                    {{QStringLiteral("c"), other.company}, {QStringLiteral("k"), f.stockIn}, {QStringLiteral("p"), f.product1}, {QStringLiteral("s"), f.co.storage1}});
        f.db().exec(QStringLiteral("INSERT INTO ProductsValuations (ProductValuation_Company_id, ProductValuation_Product_id, ProductValuation_ShopStorage_id,"
                                   " ProductValuation_Year, ProductValuation_Month, ProductValuation_FIFO) VALUES (:c, :p, 0, 2026, 13, 99)"),
                    {{QStringLiteral("c"), other.company}, {QStringLiteral("p"), f.product1}});
        // The list asks for the other company's storage too, so the test shows that naming a
        // storage gives no access to its rows.
        const QString list = QStringLiteral("%1,%2").arg(storages()).arg(other.storage1);
        for (int grouped : {0, 1}) {
            // A single row, P1, is expected in both modes; the two planted balance rows would add
            // X1.
            QCOMPARE(figures(balances(list, 3, grouped), true).size(), 1);
            QCOMPARE(codes(movements(list, 3, grouped)), QStringList{QStringLiteral("P1")});
            QCOMPARE(num(movements(list, 3, grouped).value(0, QStringLiteral("prodstorage_totalquantity"))), QStringLiteral("4.00"));
        }
        QCOMPARE(num(balances(list, 3, 0).value(0, QStringLiteral("ProductBalance_totalquantity"))), QStringLiteral("4.00"));
        const ResultSet valued = balances(list, 3, 0, {{QStringLiteral("@UseValuations"), 1}, {QStringLiteral("@ValuationYear"), 2026},
                                                       {QStringLiteral("@ValuationMonth"), 13}, {QStringLiteral("@ValuationValue"), 3}});
        // Our company has no valuation for P1, so the missing marker −1.00 is expected. A reading
        // of 99.00 would mean that the other company's valuation was used.
        QCOMPARE(num(valued.value(0, QStringLiteral("product_ProodeftikhImport"))), QStringLiteral("-1.00"));
        // Their storage alone reads nothing of theirs.
        QCOMPARE(balances(QString::number(other.storage1), 3, 0).rowCount(), 0);
        QCOMPARE(movements(QString::number(other.storage1), 3, 0).rowCount(), 0);
    }

    // Checks the band calculation twice: first as a plain function on given prices, then through
    // the procedure, which takes its prices and quantities from the database.
    void priceBandsOfTheWorkedExample()
    {
        // docs/stock.md: prices 10.00, 10.50, 11.00, 11.20, 12.00, 14.00 in one group.
        QList<stock::BandItem> items;
        // The prices are out of order on purpose of the check: the expected bands run from low to
        // high, so priceBands() has to sort the items itself.
        const QList<QPair<QString, int>> held{{QStringLiteral("11.20"), 2}, {QStringLiteral("10.00"), 5}, {QStringLiteral("10.50"), 1},
                                              {QStringLiteral("11.00"), 4}, {QStringLiteral("12.00"), 3}, {QStringLiteral("14.00"), 1}};
        for (const auto &[price, qty] : held)
            items << stock::BandItem{QStringLiteral("A"), Money::fromString(price), Money(qty)};
        // A second group shows that bands do not mix groups and that numbering starts again at 1.
        items << stock::BandItem{QStringLiteral("B"), Money(3), Money(2)};
        QStringList got;
        for (const stock::PriceBand &b : stock::priceBands(items))
            got << QStringLiteral("%1#%2 %3-%4 q%5 v%6 avg%7")
                       .arg(b.group)
                       .arg(b.number)
                       .arg(b.priceFrom.toString(2), b.priceTo.toString(2), b.quantity.toString(0), b.value.toString(2), b.averagePrice.toString(2));
        // The first price of a band sets its reach, 10% above and inclusive. 10.00 reaches 11.00,
        // so 11.20 opens the second band, which reaches 12.32 and leaves 14.00 to a third. The
        // first band holds 5 + 1 + 4 = 10 units worth 50 + 10.50 + 44 = 104.50, an average of
        // 10.45.
        QCOMPARE(got, (QStringList{QStringLiteral("A#1 10.00-11.00 q10 v104.50 avg10.45"), QStringLiteral("A#2 11.20-12.00 q5 v58.40 avg11.68"),
                                   QStringLiteral("A#3 14.00-14.00 q1 v14.00 avg14.00"), QStringLiteral("B#1 3.00-3.00 q2 v6.00 avg3.00")}));

        // The procedure bands the products held over the storages by their last purchase price.
        const qint64 p3 = f.product(QStringLiteral("P3"), QStringLiteral("10.999"));
        // The average is set to 0, so bands built on it instead of the last purchase price would
        // not start at 10.00.
        setPrices(f.product1, QStringLiteral("0"), QStringLiteral("10"));
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, 5).returnValue, 1);
        QCOMPARE(move(f.stockIn, f.co.storage2, p3, 4).returnValue, 1);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product2, 3).returnValue, 1);
        QCOMPARE(move(f.stockOut, f.co.storage1, f.component, 3).returnValue, 1); // not held
        // The products are in different storages, and the result is expected to hold a single band
        // over both of them.
        const ResultSet rs = proc::Report_ProductsYpolipa10percent(f.db(), {.User_id = f.co.user, .Storage_ID = storages()}).resultSet(0);
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << QStringLiteral("%1-%2 q%3 v%4")
                        .arg(num(rs.value(r, QStringLiteral("PriceFrom"))), num(rs.value(r, QStringLiteral("PriceTo"))),
                             Money::fromVariant(rs.value(r, QStringLiteral("prodStorage_TotalQuantity"))).toString(0),
                             num(rs.value(r, QStringLiteral("Synolikh_aksia"))));
        // The 12 units are 5 + 4 + 3. P1 brings 50.00, the four P3 at 10.999 about 44.00 and P2
        // the remaining 30.00. The price 10.999 shows as 11.00 and still falls in the band that
        // starts at 10.00.
        QCOMPARE(rows, (QStringList{QStringLiteral("10.00-11.00 q12 v124.00")}));
    }
};

// Supplies the program's main for this class. The class with Q_OBJECT is declared in a .cpp file,
// so the moc output has to be included after it, as the next line does.
KOVIRA_DB_TEST_MAIN(StockBalancesTest)
#include "tdb_stock_balances.moc"
