// Direct stock movements on the engine under test: the net value, the checks of a store in
// their order with their messages, and a scenario of stores, replaces and deletes beside
// documents after which the stock and the monthly balances equal the sums of the remaining
// movements.
#include "core/model/session/Session.h"
#include "stock/model/DirectStockMovement.h"
#include "stock/procedures/DirectMovements.h"
#include "tests/stock/PostingFixture.h"
#include "tests/stock/StockChecks.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::stock;
using namespace kovira::test;

// Runs DirectStockMovement and the DeleteStorageTransaction procedure on a database and reads the
// tables back after the calls. init() goes before each test function and data row, and the tests
// count from an empty StoragesTransactions table. input() supplies a movement that passes the
// checks as it stands, and a test alters only the fields it is about. The longer tests store
// through the model, pick up the new id with lastMovement(), and hold the stock against a sum
// written out in figures and against verifyStockEqualsMovements().
class DirectMovementsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // The tests build their models from this session, so init() must have set the user and company
    // before the model is made.
    Session session;

    // Counts the whole table, documents' movements included, so a fixed number fits only where the
    // test knows everything stored so far.
    qint64 rows() { return f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")); }

    // Quantity and price are text because the model takes them as typed. The kind code stays ΑΓΟ
    // even when the id is f.stockOut or f.saleKind, so what those movements do to the stock hangs
    // on the id. No discount and no editedId are set, which makes the result a new movement at
    // full price.
    StockMovementInput input(qint64 kind, qint64 storage, const QString &qty, const QString &price = QStringLiteral("10"))
    {
        StockMovementInput in;
        in.productId = f.product1;
        in.productDescription = QStringLiteral("Είδος P1");
        in.kindId = kind;
        in.kindCode = QStringLiteral("ΑΓΟ");
        in.partyId = f.supplier;
        in.storageId = storage;
        // A fixed day in February, so that the scenario's movement of 30 April falls in another
        // balance month.
        in.date = QDate(2026, 2, 3);
        in.quantity = qty;
        in.price = price;
        return in;
    }

    void stockMatchesMovements() { verifyStockEqualsMovements(f); }

    // Finds the newest movement that no document made, counting a NULL voucher id the same as 0.
    // It goes by the highest id, so call it right after the store in question and before the next
    // one.
    qint64 lastMovement()
    {
        return f.count(QStringLiteral("SELECT MAX(StorageTransaction_id) FROM StoragesTransactions WHERE COALESCE(StorageTransaction_Voucher_ID, 0) = 0"));
    }

private slots:
    void init()
    {
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
    }

    // Rows hold the typed texts and the text expected back, with a decimal comma and two decimals:
    // 3 × 10 is 30, less 10 % is 27,00.
    void netValue_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("net");
        QTest::newRow("3 × 10 less 10 %") << "3" << "10" << "10" << "27,00";
        QTest::newRow("no discount") << "3" << "10" << "" << "30,00";
        // The dot groups thousands and the comma marks decimals: 2.5 × 1000.40 = 2501. Reading the
        // dot as a decimal point would give another result.
        QTest::newRow("Greek comma") << "2,5" << "1.000,40" << "0" << "2501,00";
        // The discount is not capped: 10 less 150 % of 10 is -5.
        QTest::newRow("discount above 100 goes as typed") << "1" << "10" << "150" << "-5,00";
        QTest::newRow("negative quantity") << "-2" << "10" << "" << "-20,00";
        // An empty quantity or price yields empty text instead of 0,00, whereas an empty discount
        // simply counts as none.
        QTest::newRow("empty quantity") << "" << "10" << "10" << "";
        QTest::newRow("empty price") << "3" << "" << "" << "";
    }
    void netValue()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, net);
        QCOMPARE(DirectStockMovement::numberText(DirectStockMovement::netValue(quantity, price, discount)), net);
    }

    // Each row names the fields to spoil, the step that must stop the check and its message. Rows
    // that spoil two neighbouring fields expect the earlier one, which pins the order product,
    // kind, party, lots, storage, quantity. The step travels as an int, so the enum needs no
    // metatype for the data table.
    void checksRefuseInOrderAndWriteNothing_data()
    {
        QTest::addColumn<QString>("missing"); // comma-separated
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("no product") << "product" << int(StockStep::Product) << DirectStockMovement::noProductMessage();
        QTest::newRow("another company's product") << "foreignProduct" << int(StockStep::Product) << DirectStockMovement::noProductMessage();
        QTest::newRow("product before kind") << "product,kind" << int(StockStep::Product) << DirectStockMovement::noProductMessage();
        QTest::newRow("empty kind code") << "kindCode" << int(StockStep::Kind) << DirectStockMovement::noKindMessage();
        QTest::newRow("kind before party") << "kind,party" << int(StockStep::Kind) << DirectStockMovement::noKindMessage();
        QTest::newRow("no party") << "party" << int(StockStep::Party) << DirectStockMovement::noPartyMessage();
        QTest::newRow("party before lots") << "party,lots" << int(StockStep::Party) << DirectStockMovement::noPartyMessage();
        QTest::newRow("product in lots") << "lots" << int(StockStep::Lots) << DirectStockMovement::lotsMessage();
        QTest::newRow("lots before storage") << "lots,storage" << int(StockStep::Lots) << DirectStockMovement::lotsMessage();
        QTest::newRow("no storage") << "storage" << int(StockStep::Storage) << DirectStockMovement::noStorageMessage();
        QTest::newRow("storage before quantity") << "storage,quantity" << int(StockStep::Storage) << DirectStockMovement::noStorageMessage();
        QTest::newRow("empty quantity") << "quantity" << int(StockStep::Quantity) << DirectStockMovement::noQuantityMessage();
        // Only a blank quantity is refused. Zero passes, and the empty message means that nothing
        // may be told.
        QTest::newRow("zero quantity goes on") << "zero" << int(StockStep::None) << QString();
    }
    // Starts from a valid movement, spoils the fields the row names and calls check() alone,
    // without a store. The counts at the end prove that a refusal, or a pass, leaves neither a
    // movement nor a stock row.
    void checksRefuseInOrderAndWriteNothing()
    {
        QFETCH(QString, missing);
        QFETCH(int, step);
        QFETCH(QString, message);
        StockMovementInput in = input(f.stockIn, f.co.storage1, QStringLiteral("4"));
        // The names are compared as whole list entries, so "kindCode" does not also set off
        // "kind", nor "foreignProduct" the "product" branch.
        const QStringList m = missing.split(u',');
        if (m.contains(QLatin1String("product")))
            in.productId = 0;
        if (m.contains(QLatin1String("foreignProduct"))) {
            // The product really exists under a second company, so the refusal has to come from
            // the company and not from an unknown id.
            const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("X"));
            in.productId = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'X1', 'Ξένο')"
                                                           " RETURNING product_id"),
                                    {{QStringLiteral("c"), other.company}});
        }
        if (m.contains(QLatin1String("kind")))
            in.kindId = 0;
        // Blanks and not an empty string: a code of spaces must count as missing. The quantity is
        // spoiled the same way.
        if (m.contains(QLatin1String("kindCode")))
            in.kindCode = QStringLiteral("  ");
        if (m.contains(QLatin1String("party")))
            in.partyId = 0;
        // Lots are a property of the product's row and not of the input, so this has to be written
        // before check() runs.
        if (m.contains(QLatin1String("lots")))
            f.db().exec(QStringLiteral("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{QStringLiteral("p"), f.product1}});
        if (m.contains(QLatin1String("storage")))
            in.storageId = 0;
        if (m.contains(QLatin1String("quantity")))
            in.quantity = QStringLiteral(" ");
        if (m.contains(QLatin1String("zero")))
            in.quantity = QStringLiteral("0");
        QStringList told;
        StockMovementDialogs d;
        d.tell = [&told](const QString &t) { told << t; };
        DirectStockMovement model(f.db(), session);
        QCOMPARE(int(model.check(in, d)), step);
        // Compares the whole list, so a check that went on to report a second missing field would
        // fail here.
        QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(rows(), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsStorages")), 0);
    }

    // Uses one model for a store that succeeds and one that fails: return value 1 brings the
    // stored message and lets the window close, zero or less brings the failure message and keeps
    // it open.
    void storeFollowsTheReturnValue()
    {
        DirectStockMovement model(f.db(), session);
        const StockStoreOutcome out = model.store(input(f.stockIn, f.co.storage1, QStringLiteral("3"), QStringLiteral("10")));
        QCOMPARE(out.returnValue, 1);
        QCOMPARE(out.message, DirectStockMovement::storedMessage());
        QVERIFY(out.close);
        const ResultSet row = ResultSet::fromQuery(f.db().exec(QStringLiteral("SELECT * FROM StoragesTransactions")));
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_NetValue"))), Money(30));
        // The final price is that of the whole line, 3 × 10 = 30, and not the unit price of 10.
        QCOMPARE(Money::fromVariant(row.value(0, QStringLiteral("StorageTransaction_FinalPrice"))), Money(30));
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_Customer_ID")).toLongLong(), f.supplier);
        // Voucher id 0 marks a direct movement; lastMovement() filters on it.
        QCOMPARE(row.value(0, QStringLiteral("StorageTransaction_Voucher_ID")).toLongLong(), 0);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(3));

        // A kind that moves no stock is refused by the procedure: the #45 message, the window stays.
        const StockStoreOutcome bad = model.store(input(f.saleKind, f.co.storage1, QStringLiteral("3")));
        QVERIFY(bad.returnValue <= 0);
        QCOMPARE(bad.message, DirectStockMovement::storeFailedMessage());
        QVERIFY(!bad.close);
        QCOMPARE(rows(), 1);
    }

    // The steps build on one another, so their order matters. Stock in the first storage runs 10 -
    // 3 + 1 = 8, then 6 after the sale, -4 after the replace and -1 after the delete; the second
    // goes from 5 to 12.
    void storeReplaceAndDeleteKeepStockEqualToMovements()
    {
        DirectStockMovement model(f.db(), session);
        // Step 1: direct movements in two storages.
        QVERIFY(model.store(input(f.stockIn, f.co.storage1, QStringLiteral("10"))).close);
        const qint64 in1 = lastMovement();
        QVERIFY(model.store(input(f.stockOut, f.co.storage1, QStringLiteral("3"))).close);
        const qint64 out1 = lastMovement();
        QVERIFY(model.store(input(f.stockIn, f.co.storage2, QStringLiteral("5"), QStringLiteral("2"))).close);
        StockMovementInput april = input(f.stockIn, f.co.storage1, QStringLiteral("1"));
        april.date = QDate(2026, 4, 30);
        QVERIFY(model.store(april).close);
        stockMatchesMovements();
        // The April movement must open a balance row of its own, keyed by year and month as
        // 202604.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsBalances WHERE ProductBalance_YearMonth = 202604")), 1);

        // Step 2: a stored document and a cancelled one beside them.
        const qint64 sale = f.sale(QStringLiteral("9"));
        f.line(sale, f.product1, QStringLiteral("2"), QStringLiteral("4.5"));
        QCOMPARE(f.insert(sale).returnValue, 1);
        const qint64 cancelled = f.sale(QStringLiteral("4.5"));
        f.line(cancelled, f.product1, QStringLiteral("1"), QStringLiteral("4.5"));
        QCOMPARE(f.insert(cancelled).returnValue, 1);
        // Cancelled only after it was posted, so its quantity of 1 must have come back: the sum
        // below has no term for it.
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), cancelled}}).returnValue, 1);
        stockMatchesMovements();
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(10 - 3 - 2 + 1));

        // Step 3: the incoming movement replaced by one of 7 in the other storage.
        StockMovementInput edit = input(f.stockIn, f.co.storage2, QStringLiteral("7"));
        // Setting editedId turns the store into a replace: the old movement is taken back and the
        // new one gets a fresh id, which is why in1 must be gone afterwards.
        edit.editedId = in1;
        const StockStoreOutcome replaced = model.store(edit);
        QCOMPARE(replaced.returnValue, 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_id = :id"), {{QStringLiteral("id"), in1}}), 0);
        stockMatchesMovements();
        // Taking back the 10 leaves -4. Stock may go below zero, and the replace is not refused
        // for it.
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-3 - 2 + 1));
        QCOMPARE(f.stock(f.product1, f.co.storage2), Money(12));

        // Step 4: the outgoing movement deleted.
        QCOMPARE(proc::DeleteStorageTransaction(f.db(), {.User_id = f.co.user, .StorageTransactions_identity = out1}).returnValue, 1);
        stockMatchesMovements();
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-2 + 1));

        // A movement made by a document is refused and nothing moves.
        const qint64 ofDocument = f.count(QStringLiteral("SELECT StorageTransaction_id FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"),
                                          {{QStringLiteral("v"), sale}});
        QVERIFY(ofDocument > 0);
        const qint64 before = rows();
        // -2 is the answer for a movement that belongs to a document, unlike the -1 further down
        // for an id that is no longer there.
        QCOMPARE(proc::DeleteStorageTransaction(f.db(), {.User_id = f.co.user, .StorageTransactions_identity = ofDocument}).returnValue, -2);
        QCOMPARE(rows(), before);
        StockMovementInput byDocument = input(f.stockIn, f.co.storage1, QStringLiteral("1"));
        byDocument.editedId = ofDocument;
        const StockStoreOutcome refused = model.store(byDocument);
        // Taking back the old movement comes first in a replace, so its refusal shows as the
        // delete message and the new movement is never stored.
        QCOMPARE(refused.message, DirectStockMovement::deleteFailedMessage());
        QVERIFY(!refused.close);
        QCOMPARE(rows(), before);
        stockMatchesMovements();
        // A deleted movement cannot be deleted again.
        QCOMPARE(proc::DeleteStorageTransaction(f.db(), {.User_id = f.co.user, .StorageTransactions_identity = out1}).returnValue, -1);
    }

    // Checks that a replace is all or nothing, by making its second half fail.
    void aReplaceWhoseStoreFailsKeepsTheOldMovement()
    {
        DirectStockMovement model(f.db(), session);
        QVERIFY(model.store(input(f.stockIn, f.co.storage1, QStringLiteral("10"))).close);
        const qint64 old = lastMovement();
        // The new movement names a kind that moves no stock: its store fails after the old
        // movement has been taken back inside the same unit.
        StockMovementInput edit = input(f.saleKind, f.co.storage2, QStringLiteral("4"));
        edit.editedId = old;
        const StockStoreOutcome out = model.store(edit);
        QVERIFY(out.returnValue <= 0);
        QCOMPARE(out.message, DirectStockMovement::storeFailedMessage());
        QVERIFY(!out.close);
        // The same id must still be there; a copy of the old movement stored again would have a
        // new one.
        QCOMPARE(lastMovement(), old);
        QCOMPARE(rows(), 1);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(10));
        // The failed store aimed at the second storage, so a stock row there would be a leftover
        // of the undone work.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsStorages WHERE prodStorage_storage_id = :s"), {{QStringLiteral("s"), f.co.storage2}}), 0);
        stockMatchesMovements();
    }
};

// The Q_OBJECT class lives in this .cpp, so moc's output has to be included after it.
KOVIRA_DB_TEST_MAIN(DirectMovementsTest)
#include "tdb_direct_movements.moc"
