// Batches: the card's batches-flag rule, the remaining quantities of the editor and the
// picker, the store and the delete, and the movements' foreign key under concurrency.
#include "products/model/ProductLots.h"
#include "products/procedures/ProductLots.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/util/Messages.h"

#include <QThread>

#include <optional>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Tests product batches from the rule for the card's flag down to the foreign key on movements.
// Before each test init() sets up the fixture and adds a product and a transaction row, which
// lot() and move() use to write batches and movements. The tests then drive the flag rule, the
// pick lists, the editor and the delete procedure, and orphans() and lots() read the tables to see
// what was really kept. Editor rows are addressed by index, so the tests depend on the order in
// which they create their batches. The last database test runs two connections on two threads.
class TestProductLots : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Ids that init() fills for each test. lot() falls back to `product`, and the short move()
    // uses both.
    qint64 product = 0, kind = 0;

    // Goes through the posting procedure with ProductLot_ID 0, which makes a new batch, and takes
    // its id from the output parameter. With `of` left at 0 the batch belongs to the test's own
    // product.
    qint64 lot(const QString &code, const QVariant &expiry = {}, qint64 of = 0)
    {
        const ProcResult r = proc::PostProductLot(f.db(), {.User_ID = f.a.user, .ProductLot_ID = 0, .Product_ID = of ? of : product,
                                                           .ProductLot_Code = code, .ProductLot_DateOfExpiry = expiry, .ProductLot_info = QString()});
        // The helper returns a value, so it cannot use QVERIFY, which returns nothing; qFatal ends
        // the whole program instead. A DbError passes through untouched, and the test with the
        // foreign product depends on that.
        if (r.returnValue != 1)
            qFatal("lot refused: %d", r.returnValue);
        return r.output(QStringLiteral("@New_ProductLot_ID")).toLongLong();
    }
    // A movement as the posting writes it: `in` and `out` quantities of one batch.
    static void move(Database &db, qint64 company, qint64 kindId, qint64 productId, qint64 storage, const QVariant &lotId, const QString &in,
                     const QString &out)
    {
        // Inserts straight into the table, so it is the table's own key that accepts or refuses
        // lotId. A null lotId writes a movement without a batch. The value columns repeat the
        // quantities, as the tests look only at quantities. The connection and all ids are
        // parameters, so a second thread can call this on its own connection.
        db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                               " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id,"
                               " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity,"
                               " StorageTransaction_ProductImportValue, StorageTransaction_ProductExportValue)"
                               " VALUES (:c, :k, :p, :s, :l, :iq, :oq, :iv, :ov)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("k"), kindId}, {QStringLiteral("p"), productId}, {QStringLiteral("s"), storage},
                 {QStringLiteral("l"), lotId}, {QStringLiteral("iq"), in}, {QStringLiteral("oq"), out},
                 {QStringLiteral("iv"), in}, {QStringLiteral("ov"), out}});
    }
    // Shorthand on the fixture's connection. The two-connection test must use the static overload
    // instead and pass the connection of the calling side.
    void move(qint64 storage, const QVariant &lotId, const QString &in, const QString &out)
    {
        move(f.db(), f.a.company, kind, product, storage, lotId, in, out);
    }
    // Counts movements that name a batch with no row. Those with a null batch are left out first,
    // because a movement without a batch is valid and would otherwise be counted.
    qint64 orphans()
    {
        return f.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions t WHERE t.StorageTransaction_ProductLot_id IS NOT NULL"
                                   " AND NOT EXISTS (SELECT 1 FROM productsLots l WHERE l.ProductLot_id = t.StorageTransaction_ProductLot_id)"))
            .toLongLong();
    }
    // Asks the table rather than the editor's list, so 1 or 0 tells whether the row itself is
    // still there.
    qint64 lots(qint64 id)
    {
        return f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM productsLots WHERE ProductLot_id = :id"), {{QStringLiteral("id"), id}}).toLongLong();
    }

private slots:
    void init()
    {
        // Qt Test calls init() before every test function and every data row. The fixture has to
        // come first, since both inserts below need its company.
        f.setUp();
        product = f.product(f.a, QStringLiteral("L1"), QStringLiteral("Φάρμακο"));
        kind = insertId(f.db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code)"
                                               " VALUES (:c, 3, 'ΑΓΟ') RETURNING transaction_id"),
                        {{QStringLiteral("c"), f.a.company}});
    }

    // Each row gives the state (is the product stored, what the user wants, how many movements and
    // batches) and then the flag and messages that must come out. The counts are plain numbers, so
    // no rows are written for them.
    void batchFlagRule_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<int>("movements");
        QTest::addColumn<int>("batches");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("messages");
        const QString notStored = LotTexts::notStored(), moved = LotTexts::hasMovements(), batched = LotTexts::hasBatches();
        QTest::newRow("no stored product, ticked") << false << true << 0 << 0 << false << QStringList{notStored};
        QTest::newRow("neither: ticked stands") << true << true << 0 << 0 << true << QStringList{};
        QTest::newRow("neither: cleared stands") << true << false << 0 << 0 << false << QStringList{};
        // Movements without batches forbid the flag: with 3 and 0 a tick is taken back.
        QTest::newRow("movements: ticked is cleared") << true << true << 3 << 0 << false << QStringList{moved};
        // Batches forbid clearing: with 0 movements and 2 batches the flag returns to ticked.
        QTest::newRow("batches: cleared is ticked again") << true << false << 0 << 2 << true << QStringList{batched};
        // With both present the two checks apply in turn. The 3 movements clear the flag, then the
        // 2 batches tick it again, so the batches decide the end state whatever the user wanted.
        QTest::newRow("both: ticked ends ticked after both messages") << true << true << 3 << 2 << true << QStringList{moved, batched};
        QTest::newRow("both: cleared ends ticked after both messages") << true << false << 3 << 2 << true << QStringList{moved, batched};
    }
    void batchFlagRule()
    {
        QFETCH(bool, stored);
        QFETCH(bool, wanted);
        QFETCH(int, movements);
        QFETCH(int, batches);
        QFETCH(bool, checked);
        QFETCH(QStringList, messages);
        const LotFlagOutcome out = lotFlagChange(stored, wanted, movements, batches);
        QCOMPARE(out.checked, checked);
        // Compares whole lists, so the order of the messages counts too: movements before batches.
        QCOMPARE(out.messages, messages);
    }

    void batchUsesCountTheProductsOwnRows()
    {
        const qint64 other = f.product(f.a, QStringLiteral("L2"), QStringLiteral("Άλλο"));
        QCOMPARE(lotUses(f.db(), product).movements, 0);
        QCOMPARE(lotUses(f.db(), product).batches, 0);
        lot(QStringLiteral("B1"));
        move(f.a.storage1, QVariant(), QStringLiteral("2"), QStringLiteral("0"));
        // A movement of the other product. Counting without the product filter would give 2
        // movements below instead of 1. Neither movement names a batch, so a movement counts even
        // without one.
        move(f.db(), f.a.company, kind, other, f.a.storage1, QVariant(), QStringLiteral("1"), QStringLiteral("0"));
        QCOMPARE(lotUses(f.db(), product).movements, 1);
        QCOMPARE(lotUses(f.db(), product).batches, 1);
        QCOMPARE(lotUses(f.db(), other).batches, 0);
    }

    // Remaining quantities: null without a movement in the storage, 0 when sold out, other
    // storages only in the detail rows, and only storages of shops the user may see.
    void remainingQuantities()
    {
        const qint64 some = lot(QStringLiteral("A-ΜΕΡΙΚΗ"), QDate(2027, 1, 31));
        const qint64 soldOut = lot(QStringLiteral("B-ΤΕΛΟΣ"), QDate(2020, 1, 1)); // past its expiry: still listed
        const qint64 elsewhere = lot(QStringLiteral("C-ΑΛΛΟΥ"));
        const qint64 none = lot(QStringLiteral("D-ΚΑΜΙΑ"));
        // In the first storage `some` ends at 10 - 4 = 6 and `soldOut` at 5 - 5 = 0. The second
        // storage holds 7 of `elsewhere` and 3 - 1 = 2 of `some`. `none` gets no movement at all.
        move(f.a.storage1, some, QStringLiteral("10"), QStringLiteral("0"));
        move(f.a.storage1, some, QStringLiteral("0"), QStringLiteral("4"));
        move(f.a.storage1, soldOut, QStringLiteral("5"), QStringLiteral("0"));
        move(f.a.storage1, soldOut, QStringLiteral("0"), QStringLiteral("5"));
        move(f.a.storage2, elsewhere, QStringLiteral("7"), QStringLiteral("0"));
        move(f.a.storage2, some, QStringLiteral("3"), QStringLiteral("1"));

        LotPickLists lists = lotPickLists(f.db(), f.a.user, product, f.a.storage1);
        // All four batches are listed: the expired one, the sold-out one and the one that never
        // moved are not filtered away.
        QCOMPARE(lists.lots.size(), 4);
        QHash<qint64, QVariant> total;
        for (const ProductLot &l : lists.lots)
            total.insert(l.id, l.total);
        QCOMPARE(Money::fromVariant(total.value(some)), Money::fromString(QStringLiteral("6")));
        // Null and 0 mean different things here, no movement against sold out, so null is checked
        // apart from the amount.
        QVERIFY(!total.value(soldOut).isNull());
        QCOMPARE(Money::fromVariant(total.value(soldOut)), Money());
        QVERIFY(total.value(elsewhere).isNull());
        QVERIFY(total.value(none).isNull());
        QCOMPARE(lists.lots.at(0).expiry, QDate(2027, 1, 31));

        // Detail rows: every storage the user sees, per batch.
        auto detail = [](const LotPickLists &l, qint64 lotId) {
            // Collects one batch's detail rows as pairs of storage id and remaining quantity, in
            // result order. The expected lists therefore also require the first storage to come
            // before the second.
            QList<QPair<qint64, QString>> out;
            for (int r = 0; r < l.quantities.rowCount(); ++r)
                if (l.quantities.value(r, QStringLiteral("StorageTransaction_ProductLot_id")).toLongLong() == lotId)
                    out << qMakePair(l.quantities.value(r, QStringLiteral("StorageTransaction_ShopStorage_ID")).toLongLong(),
                                     Money::fromVariant(l.quantities.value(r, QStringLiteral("Total"))).toString(2));
            return out;
        };
        QCOMPARE(detail(lists, some), (QList<QPair<qint64, QString>>{{f.a.storage1, "6.00"}, {f.a.storage2, "2.00"}}));
        QCOMPARE(detail(lists, elsewhere), (QList<QPair<qint64, QString>>{{f.a.storage2, "7.00"}}));
        QVERIFY(detail(lists, none).isEmpty());

        // The user no longer sees the second shop: its storage leaves the detail rows, while
        // the picker's total still counts the document's storage.
        f.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_Shops2See_Ids = :s WHERE Security_User_id = :u"),
                    {{QStringLiteral("s"), QString::number(f.a.shop1)}, {QStringLiteral("u"), f.a.user}});
        // Asks for the storage the user has just lost. The detail rows drop it, so `some` shows
        // only its 6.00, yet the total of `elsewhere` is still 7 because it is worked out for the
        // storage passed in.
        lists = lotPickLists(f.db(), f.a.user, product, f.a.storage2);
        QCOMPARE(detail(lists, some), (QList<QPair<qint64, QString>>{{f.a.storage1, "6.00"}}));
        QVERIFY(detail(lists, elsewhere).isEmpty());
        for (const ProductLot &l : lists.lots)
            if (l.id == elsewhere)
                QCOMPARE(Money::fromVariant(l.total), Money::fromString(QStringLiteral("7")));

        // The editor's quantities tab: the focused batch only.
        ProductLotsEditor editor(f.db(), f.a.company, f.a.user);
        QVERIFY(editor.selectProduct(product));
        QCOMPARE(editor.productCode(), QStringLiteral("L1"));
        ResultSet rows;
        QVERIFY(editor.quantities(0, &rows));
        // `some` moved in two storages, but the user's shops were narrowed above, so one row is
        // left. The editor applies the same shop limit as the picker.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("StorageTransaction_ProductLot_id")).toLongLong(), some);
    }

    void editorTypesStoresAndKeepsQuantitiesWhileTyping()
    {
        ProductLotsEditor editor(f.db(), f.a.company, f.a.user);
        QStringList told;
        // Stands in for the dialog: it keeps the main text of each message for the checks and
        // answers yes at once, so nothing waits for a user.
        editor.messageBox = [&](const QString &, const QString &big, const QString &, bool, bool, bool, const QString &) {
            told << big;
            return int(mrYes);
        };
        // A new batch needs a product, so the call must fail before selectProduct() and succeed
        // after it.
        QVERIFY(!editor.newLot()); // no product loaded
        QVERIFY(editor.selectProduct(product));
        QVERIFY(editor.newLot());
        QVERIFY(editor.isEditing());
        ResultSet rows;
        QVERIFY(!editor.quantities(0, &rows)); // a batch being typed: the tab keeps what it showed
        // A refused store leaves the new row in editing, which is why the same row can be filled
        // in and stored below.
        QCOMPARE(editor.store(), -4);          // no code
        QCOMPARE(told, QStringList{LotTexts::noCode()});
        // The product has no other batches, so the row being typed is row 0.
        editor.edit(0, QStringLiteral("code"), QStringLiteral("Π-100"));
        editor.edit(0, QStringLiteral("expiry"), QDate(2026, 12, 31));
        editor.edit(0, QStringLiteral("info"), QStringLiteral("Ψυγείο"));
        QCOMPARE(editor.store(), 1);
        QVERIFY(!editor.isEditing());
        QVERIFY(editor.quantities(0, &rows));
        // Reads the batch again from the database, so the checks below see what was saved and not
        // what was typed.
        editor.reload();
        QCOMPARE(editor.lots().size(), 1);
        QCOMPARE(editor.lots().at(0).code, QStringLiteral("Π-100"));
        QCOMPARE(editor.lots().at(0).expiry, QDate(2026, 12, 31));
        QCOMPARE(editor.lots().at(0).info, QStringLiteral("Ψυγείο"));
        // Another company's product cannot be loaded, nor take a batch.
        const qint64 foreign = f.product(f.b, QStringLiteral("B1"), QStringLiteral("Ξένο"));
        QVERIFY_THROWS_EXCEPTION(DbError, editor.selectProduct(foreign));
        // The refusal is an exception from the procedure, so it leaves lot() before the qFatal
        // check.
        QVERIFY_THROWS_EXCEPTION(DbError, lot(QStringLiteral("X"), {}, foreign));
    }

    void deleteRefusesABatchWithMovements()
    {
        // Creation order sets the rows used below: `used` is row 0 and `unused` is row 1, although
        // its code comes first in the alphabet.
        const qint64 used = lot(QStringLiteral("U"));
        const qint64 unused = lot(QStringLiteral("N"));
        move(f.a.storage1, used, QStringLiteral("1"), QStringLiteral("0"));
        ProductLotsEditor editor(f.db(), f.a.company, f.a.user);
        QStringList told;
        int answer = mrYes;
        // Captures `answer` by reference, so the test can change the reply between two calls of
        // deleteLot().
        editor.messageBox = [&](const QString &, const QString &big, const QString &, bool, bool, bool, const QString &) {
            told << big;
            return answer;
        };
        QVERIFY(editor.selectProduct(product));
        answer = mrNo;
        // Answering no returns 0, the same value as the refusal below. Only the last message tells
        // the two apart.
        QCOMPARE(editor.deleteLot(0), 0);
        QCOMPARE(lots(used), 1);
        answer = mrYes;
        told.clear();
        QCOMPARE(editor.deleteLot(0), 0);
        QCOMPARE(told.last(), LotTexts::keptWithMovements());
        QCOMPARE(lots(used), 1);
        // Another company's user cannot delete it by its id.
        QCOMPARE(proc::DeleteProductLot(f.db(), {.User_ID = f.b.user, .ProductLot_ID = unused}).returnValue, -1);
        QCOMPARE(lots(unused), 1);
        // Still row 1, because the refused delete above kept row 0 in the list.
        QCOMPARE(editor.deleteLot(1), 1);
        QCOMPARE(told.last(), LotTexts::deleted());
        QCOMPARE(lots(unused), 0);
        // The editor drops the deleted row from its own list; no reload is needed.
        QCOMPARE(editor.lots().size(), 1);
        // The movements' key: no movement names a batch that is gone.
        QVERIFY_THROWS_EXCEPTION(DbError, move(f.a.storage1, unused, QStringLiteral("1"), QStringLiteral("0")));
        // A plain DELETE goes round the procedure and its check for movements, so here the foreign
        // key alone keeps the batch.
        QVERIFY_THROWS_EXCEPTION(DbError, f.db().exec(QStringLiteral("DELETE FROM productsLots WHERE ProductLot_id = :id"), {{QStringLiteral("id"), used}}));
        QCOMPARE(orphans(), 0);
    }

    // A delete and a movement of the same batch on two connections at once: whichever
    // wins, no movement is left naming a deleted batch.
    void deleteAndMovementAtOnce_data()
    {
        QTest::addColumn<bool>("movementFirst");
        QTest::newRow("movement written while the delete runs") << true;
        QTest::newRow("delete open while the movement is written") << false;
    }
    void deleteAndMovementAtOnce()
    {
        QFETCH(bool, movementFirst);
        const qint64 id = lot(QStringLiteral("Σ"));
        // One connection for each side: `first` is used by the test's thread and `second` by the
        // worker.
        std::unique_ptr<Database> first = f.tdb->connect(), second = f.tdb->connect();
        std::optional<int> deleted;
        bool movementRefused = false, deleteFailed = false;
        // Plain copies, so the worker does not touch the fixture. They are captured by reference,
        // as are the result variables, and must outlive the thread.
        const qint64 company = f.a.company, user = f.a.user, k = kind, p = product, storage = f.a.storage1;
        QThread *other = nullptr;
        if (movementFirst) {
            first->transaction(Database::Mode::Write, [&] {
                move(*first, company, k, p, storage, id, QStringLiteral("1"), QStringLiteral("0"));
                // Started from inside the open transaction, so the movement is not yet committed
                // when the worker begins. Depending on timing the delete meets the open write or
                // comes after the commit.
                other = QThread::create([&] {
                    try {
                        deleted = proc::DeleteProductLot(*second, {.User_ID = user, .ProductLot_ID = id}).returnValue;
                    } catch (const DbError &) {
                        deleteFailed = true;
                    }
                });
                other->start();
            });
        } else {
            first->transaction(Database::Mode::Write, [&] {
                // Deletes directly, without the procedure, so that the row is gone inside a
                // transaction the test itself holds open while the worker tries to insert.
                first->exec(QStringLiteral("DELETE FROM productsLots WHERE ProductLot_id = :id"), {{QStringLiteral("id"), id}});
                other = QThread::create([&] {
                    try {
                        second->transaction(Database::Mode::Write,
                                            [&] { move(*second, company, k, p, storage, id, QStringLiteral("1"), QStringLiteral("0")); });
                    } catch (const DbError &) {
                        movementRefused = true;
                    }
                });
                other->start();
            });
        }
        // Must come before any result is read, because the worker writes them without a lock, and
        // before the delete, because a QThread may not be destroyed while it runs.
        other->wait();
        delete other;
        QCOMPARE(orphans(), 0);
        if (movementFirst) {
            // The movement was kept, so the batch stays.
            QCOMPARE(lots(id), 1);
            // Both endings are allowed: the database refuses the delete with an error, or the
            // procedure sees the movement and returns 0. `deleted` is an optional, so an empty one
            // does not pass as 0.
            QVERIFY(deleteFailed || deleted == 0);
        } else {
            QCOMPARE(lots(id), 0);
            // The delete has been committed by now, so the insert names a batch that is gone and
            // must have thrown.
            QVERIFY(movementRefused);
        }
    }

    void pickerSharedValuesOutliveAPick()
    {
        LotPick::Set_Product_id(product);
        // 41 is not a batch this test stores; the values are only handed back as they were set.
        // They are static, so they belong to no single picker.
        LotPick::Set_ProductLot_id(41);
        QCOMPARE(LotPick::Get_Product_id(), product);
        QCOMPARE(LotPick::Get_ProductLot_id(), 41);
        LotPick::Set_Product_id(product + 1); // a new product keeps the earlier pick
        QCOMPARE(LotPick::Get_ProductLot_id(), 41);
    }
};

KOVIRA_DB_TEST_MAIN(TestProductLots)
#include "tdb_product_lots.moc"
