// Stock movements: the incoming and outgoing side by the movement kind's flags, cancels,
// movements that are not written, refusals, and stock after documents.
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Calls the VoucherStorageUpdate procedure and compares its two effects: the movement row in
// StoragesTransactions and the running stock in ProductsStorages. The shared fixture f supplies
// the database, company, kinds and products; Qt Test runs init() before each test function and
// each data row, and the tests rely on that to compare absolute row counts and stock. Single
// movements go through move(), while the last test posts whole documents through the fixture and
// checks that stock and movements still agree.
class StockPostingTest : public QObject {
    Q_OBJECT

    PostingFixture f;

    // Sends one movement of 5 pieces at price 10, so the net value has to stay 50. Entries of
    // `more` are inserted last and replace a default of the same name, which lets a test add a
    // flag such as @Cancel or change a single value.
    ProcResult move(qint64 kind, qint64 storage, qint64 product, const Params &more = {})
    {
        Params p{{QStringLiteral("@User_id"), f.co.user},
                 {QStringLiteral("@Customer_id"), f.customer},
                 {QStringLiteral("@StorageTransaction_ID"), kind},
                 {QStringLiteral("@Voucher_Date"), QDate(2026, 2, 3)},
                 {QStringLiteral("@VoucherDetail_Storage_ID"), storage},
                 {QStringLiteral("@VoucherDetail_Product_ID"), product},
                 {QStringLiteral("@VoucherDetail_Quantity"), 5},
                 {QStringLiteral("@VoucherDetail_NetValue"), 50},
                 {QStringLiteral("@VoucherDetail_ProductPrice"), 10}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            p.insert(it.key(), it.value());
        return f.db().call(QStringLiteral("VoucherStorageUpdate"), p);
    }
    // Counts the whole table without a filter, so the expected numbers hold only while a test
    // starts with no movements.
    qint64 rows() { return f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")); }

private slots:
    void init() { f.setUp(); }

    // A minus sign moves the quantity to the opposite side instead of storing a negative number:
    // "incoming -" expects 0 imported and 5 exported. With no flag, both sides stay 0.
    void sidesFollowTheKindsFlags_data()
    {
        QTest::addColumn<QString>("flag2");
        QTest::addColumn<QString>("flag3");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("exported");
        QTest::newRow("incoming +") << "+" << "" << 5 << 0;
        QTest::newRow("incoming -") << "-" << "" << 0 << 5;
        QTest::newRow("outgoing +") << "" << "+" << 0 << 5;
        QTest::newRow("outgoing -") << "" << "-" << 5 << 0;
        QTest::newRow("no side") << "" << "" << 0 << 0;
    }
    void sidesFollowTheKindsFlags()
    {
        QFETCH(QString, flag2);
        QFETCH(QString, flag3);
        QFETCH(int, imported);
        QFETCH(int, exported);
        // An empty flag is left out of the list rather than passed as an empty sign, since at(0)
        // needs at least one character. The "no side" row therefore creates its kind with an empty
        // list.
        QList<QPair<int, QChar>> flags;
        if (!flag2.isEmpty())
            flags << qMakePair(2, flag2.at(0));
        if (!flag3.isEmpty())
            flags << qMakePair(3, flag3.at(0));
        const qint64 kind = f.kind(3, QStringLiteral("ΚΙΝ"), flags);
        const ProcResult r = move(kind, f.co.storage1, f.product1, {{QStringLiteral("@Voucher_Number"), QStringLiteral("Α-12")}});
        // The result is reported twice, as the return value and as the @ReturnValue output, and
        // both have to agree.
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(QStringLiteral("@ReturnValue")).toInt(), 1);
        QCOMPARE(rows(), 1);
        const ResultSet row = ResultSet::fromQuery(f.db().exec(QStringLiteral("SELECT * FROM StoragesTransactions")));
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_ProductImportQuantity"))), Money(imported));
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_ProductExportQuantity"))), Money(exported));
        // The value follows the imported side at price 10: 5 imported gives 50, while a movement
        // on the outgoing side leaves the import value at 0.
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_ProductImportValue"))), Money(imported * 10));
        // The plain quantity stays 5 whatever the side, even for a kind without flags that moves
        // no stock.
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_ProductQuantity"))), Money(5));
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_VoucherNumber")).toString(), QStringLiteral("Α-12"));
        // The month comes from the voucher date that move() passes, 3 February 2026.
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_Month")).toInt(), 2);
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_Customer_ID")).toLongLong(), f.customer);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(imported - exported));
        // Total and free quantity move together here. The query names no product or storage, so it
        // depends on this movement being the only one that touched ProductsStorages.
        QCOMPARE(f.money(QStringLiteral("SELECT prodStorage_FreeQuantity FROM ProductsStorages")), Money(imported - exported));

        // Cancelling the same line takes its movement back.
        QCOMPARE(move(kind, f.co.storage1, f.product1, {{QStringLiteral("@Cancel"), true}}).returnValue, 1);
        // The cancel reverses whichever side the kind chose: +5 goes back to 0 for "incoming +",
        // and -5 goes back to 0 for "outgoing +".
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money());
        QCOMPARE(rows(), 1); // a direct movement has no line to find: the stock moved back, the row stays
    }

    // Both movements carry the same voucher and line ids and differ only in the product.
    // Cancelling the first must remove one row of the two and leave the other product's 5 pieces
    // alone, so the product has to take part in finding the row.
    void cancelOfALineRemovesItsMovement()
    {
        const Params line{{QStringLiteral("@Voucher_ID"), 41}, {QStringLiteral("@VoucherDetail_ID"), 7}};
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, line).returnValue, 1);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product2, line).returnValue, 1);
        Params cancel = line;
        cancel.insert(QStringLiteral("@Cancel"), true);
        QCOMPARE(move(f.stockIn, f.co.storage1, f.product1, cancel).returnValue, 1);
        QCOMPARE(rows(), 1);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money());
        QCOMPARE(f.stock(f.product2, f.co.storage1), Money(5));
    }

    // The flag suppresses the movement row but not the stock change. The outgoing 5 start from no
    // stock, so the result of -5 also shows that this call accepts a negative balance.
    void notWrittenMovementStillMovesStock()
    {
        QCOMPARE(move(f.stockOut, f.co.storage1, f.product1, {{QStringLiteral("@DoNotWriteTransaction"), true}}).returnValue, 1);
        QCOMPARE(rows(), 0);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-5));
    }

    void unusableMovementIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a ledger kind") << "kind";
        QTest::newRow("a storage of another company") << "storage";
        QTest::newRow("no product") << "product";
    }
    // Two kinds of refusal are told apart: a storage of another company throws DbError, while a
    // wrong kind or a missing product comes back as -1 with a message. In each case neither table
    // may gain a row.
    void unusableMovementIsRefused()
    {
        QFETCH(QString, what);
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("Q"));
        if (what == QLatin1String("storage")) { // refused by the call layer before the body runs
            QVERIFY_THROWS_EXCEPTION(DbError, move(f.stockIn, other.storage1, f.product1));
        } else {
            // One input is spoiled at a time, so the refusal can be traced to it: the kind row
            // keeps a valid product, and the product row keeps a valid kind and passes 0 as the
            // product.
            const ProcResult r = move(what == QLatin1String("kind") ? f.saleKind : f.stockIn, f.co.storage1,
                                      what == QLatin1String("product") ? 0 : f.product1);
            QCOMPARE(r.returnValue, -1);
            QCOMPARE(r.output(QStringLiteral("@ReturnValue")).toInt(), -1);
            QVERIFY(!r.output(QStringLiteral("@ErrorMessage")).toString().isEmpty());
        }
        QCOMPARE(rows(), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsStorages")), 0);
    }

    void stockIsPurchasesLessSales()
    {
        // Posts one document and returns the procedure's result. The header goes first because the
        // lines need its id, and insert() runs once all lines are there. The net amount is worked
        // out beforehand at price 2 per piece: 10 and 4 pieces give 28.
        auto document = [&](qint64 code, qint64 party, const QList<QPair<qint64, int>> &lines) {
            int net = 0;
            for (const auto &l : lines)
                net += l.second * 2;
            const qint64 v = f.postHeader(f.db(), f.co.company, code, f.co.storage1, party, QString::number(net), QStringLiteral("0"), f.date, 1);
            for (const auto &l : lines)
                f.line(v, l.first, QString::number(l.second), QStringLiteral("2"));
            return f.insert(v).returnValue;
        };
        QCOMPARE(document(f.purchaseCode, f.supplier, {{f.product1, 10}, {f.product2, 4}}), 1);
        // The same product stands on two lines of one document, so both have to count: 10 - 3 - 2
        // leaves 5. The second product is sold beyond its stock, 4 - 6 = -2.
        QCOMPARE(document(f.salesCode, f.customer, {{f.product1, 3}, {f.product1, 2}}), 1);
        QCOMPARE(document(f.salesCode, f.customer, {{f.product2, 6}}), 1);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(5));
        QCOMPARE(f.stock(f.product2, f.co.storage1), Money(-2));
        // The movements must give the same answer as the stock row: 10 imported less 5 exported.
        QCOMPARE(f.money(QStringLiteral("SELECT SUM(StorageTransaction_ProductImportQuantity) - SUM(StorageTransaction_ProductExportQuantity)"
                                        " FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"),
                         {{QStringLiteral("p"), f.product1}}),
                 Money(5));
        // Five lines were posted for two products in one storage, so repeated postings must update
        // the existing stock row instead of adding another.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsStorages")), 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
KOVIRA_DB_TEST_MAIN(StockPostingTest)
#include "tdb_stock_posting.moc"
