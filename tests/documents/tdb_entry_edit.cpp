// Storing an edited document: the working copy's header written and re-posted in one
// transaction, the number and its protection kept, stock and ledger moved by the change,
// and a refused re-post leaving the stored version as it was.
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/session/DocumentSession.h"
#include "tests/documents/tdb_entryEdit.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QThread>

#include <atomic>

using namespace kovira;
using namespace kovira::docs;

// Each test stores a sale through storeSale, opens it again as a working copy and stores that copy
// with DocumentSaver::storeEdit, or has it refused. The result is read back from the database,
// since the number, the stock, the balance and their movement rows must agree with each other.
// checkBooks does this for any mix of active and cancelled sales of the one customer, so it can be
// called after every step. The session's ScratchKey ties the working lines to the procedures that
// are called directly.
class TestEntryEdit : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // Shared by every document of a test, so all of them work under the same ScratchKey.
    Session s;

    // A stored sale of `quantity` × 1002 (5.20, VAT 24 %).
    StoreOutcome storeSale(Money quantity)
    {
        // The document lives only inside this call, and a later edit has to load everything from
        // the database. No price is set, so the line takes the product's own 5.20. Calling it
        // again stores another sale for the same customer and product.
        DocumentSession doc(f.db(), s, 1, StateNew);
        doc.askRecoverLines = [] { return false; };
        doc.loadCodes();
        doc.formInit();
        doc.selectCodeById(f.salesCode);
        doc.setCustomerById(f.customer);
        doc.setLineProduct(0, QStringLiteral("1002"));
        doc.setLineQuantity(0, quantity);
        return DocumentSaver::storeNew(doc);
    }

    // The stored document opened for editing, as the edit launcher prepares it.
    std::unique_ptr<DocumentSession> openEdit(qint64 stored) { return test::openForEdit(f, s, stored); }

    Money balance() { return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT Customer_balance FROM Customers WHERE Customer_id = :c"), customer())); }
    // The stock of one product in one storage. It starts at zero and is allowed to fall below it,
    // so after a sale of 3 it is -3.
    Money stock()
    {
        return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT prodStorage_totalquantity FROM ProductsStorages WHERE prodStorage_product_id = :p"
                                                               " AND prodStorage_storage_id = :s"),
                                                {{QStringLiteral("p"), f.p2}, {QStringLiteral("s"), f.a.storage1}}));
    }
    // The parameter :c, used by each query here that works by customer. A query that takes these
    // binds must contain that name.
    Binds customer() const { return {{QStringLiteral("c"), f.customer}}; }

    // The books equal the lines of the active documents: the customer's balance and ledger
    // rows, the stock of the product and its movement rows.
    void checkBooks()
    {
        // The tail shared by several queries: documents of the customer that are not cancelled,
        // are not working copies and have at least one line. It is appended to a SELECT list and
        // needs customer() as its binds.
        const QString active = QStringLiteral(" FROM Vouchers v WHERE v.voucher_Customer_ID = :c AND COALESCE(v.Voucher_Canceled, 0) = 0"
                                              " AND v.Voucher_myMode = 0 AND EXISTS (SELECT 1 FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id)");
        // COALESCE turns the missing sum into 0 when all documents are cancelled, which is then
        // the balance expected.
        const Money total = Money::fromVariant(f.db().scalar(QStringLiteral("SELECT COALESCE(SUM(v.voucher_totalvalue), 0)") + active, customer()));
        QCOMPARE(balance(), total);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Customer_ID = :c"), customer()),
                 f.count(QStringLiteral("SELECT COUNT(*)") + active, customer()));
        const Money quantity = Money::fromVariant(f.db().scalar(
            QStringLiteral("SELECT COALESCE(SUM(d.voucherdetail_quantity), 0) FROM VouchersDetails d JOIN Vouchers v ON v.Voucher_id = d.voucherdetail_voucher_id"
                           " WHERE v.voucher_Customer_ID = :c AND COALESCE(v.Voucher_Canceled, 0) = 0 AND v.Voucher_myMode = 0"),
            customer()));
        // Holds because the stock starts at zero and these tests only sell: sales of 3 and 2 must
        // leave -5.
        QCOMPARE(stock(), Money() - quantity);
        // The left side counts movements of all the customer's documents, cancelled ones too,
        // while the right side counts lines of active ones. A movement left behind by a cancel or
        // an edit therefore makes the two differ.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions t JOIN Vouchers v ON v.Voucher_id = t.StorageTransaction_Voucher_ID"
                                        " WHERE v.voucher_Customer_ID = :c"),
                         customer()),
                 f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails d JOIN Vouchers v ON v.Voucher_id = d.voucherdetail_voucher_id"
                                        " WHERE v.voucher_Customer_ID = :c AND COALESCE(v.Voucher_Canceled, 0) = 0 AND v.Voucher_myMode = 0"),
                         customer()));
    }

    // Returns the procedure's own result, 1 when the document was cancelled. The connection is a
    // parameter so that the cancel can come from a second window.
    int cancel(Database &db, qint64 voucher)
    {
        return db.call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Voucher_id"), voucher}}).returnValue;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        s = Session();
        f.fill(s);
    }

    void editKeepsTheNumberAndMovesStockAndLedgerByTheChange()
    {
        const StoreOutcome first = storeSale(Money(3)); // 15.60 + 3.74
        QVERIFY2(first.ok(), qPrintable(first.message));
        QCOMPARE(first.number, qint64(1));
        // 3 × 5.20 = 15.60 and 24 % of it is 3.744, rounded to 3.74, which makes 19.34.
        QCOMPARE(balance(), Money::fromString(QStringLiteral("19.34")));
        QCOMPARE(stock(), Money(-3));
        // Read before the edit, because the static id is what links the versions of a document;
        // the Voucher_id may be another one afterwards.
        const qint64 staticId = f.db().scalar(QStringLiteral("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"),
                                              {{QStringLiteral("v"), first.voucherId}})
                                    .toLongLong();

        const QString counterSql = QStringLiteral("SELECT VoucherCodeShop_number FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c");
        const Binds code{{QStringLiteral("c"), f.salesCode}};
        // f.count returns the first value of any query as a number, so it also serves to read the
        // counter and other single columns.
        const int counter = f.count(counterSql, code);
        auto doc = openEdit(first.voucherId);
        QVERIFY(doc);
        QCOMPARE(doc->productLineCount(), 1);
        // 5 × 5.20 = 26.00 with 6.24 VAT gives the 32.24 expected below.
        doc->setLineQuantity(0, Money(5)); // 26.00 + 6.24
        doc->setValue(QStringLiteral("voucher_info"), QStringLiteral("διορθώθηκε"));
        const StoreOutcome edited = DocumentSaver::storeEdit(*doc, first.voucherId);
        QVERIFY2(edited.ok(), qPrintable(edited.message));

        // One version left: the copy, under the document's static id, with its number and its protection.
        const Binds st{{QStringLiteral("s"), staticId}};
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s"), st), 1);
        const qint64 now = f.db().scalar(QStringLiteral("SELECT Voucher_id FROM Vouchers WHERE Voucher_StaticID = :s"), st).toLongLong();
        // The outcome must name the version that is left, as callers go on with that id.
        QCOMPARE(now, edited.voucherId);
        const Binds v{{QStringLiteral("v"), now}};
        QCOMPARE(f.count(QStringLiteral("SELECT voucher_number FROM Vouchers WHERE Voucher_id = :v"), v), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT voucher_autoNumbered FROM Vouchers WHERE Voucher_id = :v"), v), 1);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_info FROM Vouchers WHERE Voucher_id = :v"), v).toString(), QStringLiteral("διορθώθηκε"));
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT voucher_totalvalue FROM Vouchers WHERE Voucher_id = :v"), v)),
                 Money::fromString(QStringLiteral("32.24")));
        // The counter was not taken again.
        QCOMPARE(f.count(counterSql, code), counter);
        // Stock and ledger moved by the difference only.
        QCOMPARE(stock(), Money(-5));
        // The old posting is replaced, not added to: 19.34 + 32.24 = 51.58 would mean that the
        // first version was still in the ledger.
        QCOMPARE(balance(), Money::fromString(QStringLiteral("32.24")));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Customer_ID = :c"), customer()), 1);
        // Together with the line above: there is one ledger row in all, and it belongs to the new
        // version.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), v), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), v), 1);
        // The store has emptied the working lines of this ScratchKey, so the next document does
        // not find them.
        QCOMPARE(f.productLines(s.ScratchKey), 0);

        // A second sale still gets the next number.
        const StoreOutcome next = storeSale(Money(1));
        QVERIFY(next.ok());
        QCOMPARE(next.number, qint64(2));
    }

    // The refusal must undo everything the store had begun: the old version with its rows, and
    // also the header values of the working copy. The same session object is then corrected and
    // stored.
    void refusedEditLeavesTheStoredVersionIntact()
    {
        const StoreOutcome first = storeSale(Money(3));
        QVERIFY(first.ok());
        auto doc = openEdit(first.voucherId);
        QVERIFY(doc);
        // Remembered in order to check later that the refused info text did not reach the copy's
        // row.
        const qint64 copy = doc->voucherId();
        doc->clearLine(0); // nothing left to store: the insert refuses
        doc->setValue(QStringLiteral("voucher_info"), QStringLiteral("δεν κρατιέται"));
        const StoreOutcome edited = DocumentSaver::storeEdit(*doc, first.voucherId);
        QVERIFY(!edited.ok());
        QVERIFY(!edited.message.isEmpty());

        const Binds v{{QStringLiteral("v"), first.voucherId}};
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v"), v), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COALESCE(Voucher_Canceled, 0) FROM Vouchers WHERE Voucher_id = :v"), v), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT voucher_number FROM Vouchers WHERE Voucher_id = :v"), v), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), v), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), v), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), v), 1);
        QCOMPARE(balance(), Money::fromString(QStringLiteral("19.34")));
        QCOMPARE(stock(), Money(-3));
        // The working copy's header was not written either: the edit can be corrected and stored again.
        QVERIFY(f.db().scalar(QStringLiteral("SELECT voucher_info FROM Vouchers WHERE Voucher_id = :c"), {{QStringLiteral("c"), copy}}).toString()
                != QStringLiteral("δεν κρατιέται"));
        QVERIFY(doc->setLineProduct(0, QStringLiteral("1002")));
        doc->setLineQuantity(0, Money(4));
        const StoreOutcome again = DocumentSaver::storeEdit(*doc, first.voucherId);
        QVERIFY2(again.ok(), qPrintable(again.message));
        // The stored 3 is replaced by 4; a result of -7 would mean that both versions had moved
        // the stock.
        QCOMPARE(stock(), Money(-4));
    }

    // Tries three ways past a cancelled document: the launcher, a working copy made by direct
    // procedure calls, and the insert procedure itself. After the last two the books are compared
    // again.
    void cancelledDocumentIsNeitherEditedNorPostedAgain()
    {
        const StoreOutcome first = storeSale(Money(3));
        QVERIFY(first.ok());
        const StoreOutcome second = storeSale(Money(2));
        QVERIFY(second.ok());
        QCOMPARE(cancel(f.db(), first.voucherId), 1);
        checkBooks();
        // Only the second sale still counts: 3 was given back and 2 stays out.
        QCOMPARE(stock(), Money(-2));
        // The edit launcher refuses it and leaves no working copy.
        const int versions = f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers"));
        // A null pointer is the launcher's refusal. The number of headers before and after shows
        // that no copy was made on the way.
        QVERIFY(!openEdit(first.voucherId));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), versions);
        // A working copy made of it anyway (a window that skipped the launcher) is refused
        // at the store with the system's text, and nothing is written.
        const ProcResult copy = f.db().call(QStringLiteral("Voucher_Duplicate"),
                                            {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Voucher_id"), first.voucherId}, {QStringLiteral("@Type"), 1}});
        const qint64 copyId = copy.output(QStringLiteral("@NewVoucher_id")).toLongLong();
        QVERIFY(copyId > 0);
        // The copy needs both ids, the document it comes from and its own. The session is
        // afterwards loaded from the copy, header first and then the lines.
        f.db().call(QStringLiteral("Voucher_Edit"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Scratch_Key"), s.ScratchKey},
                                                     {QStringLiteral("@Voucher_id"), first.voucherId}, {QStringLiteral("@New_Voucher_ID"), copyId},
                                                     {QStringLiteral("@Type"), 1}});
        DocumentSession doc(f.db(), s, 1, StateEdit);
        doc.loadCodes();
        QVERIFY(doc.loadHeader(copyId));
        doc.reloadLines(copyId);
        const StoreOutcome edited = DocumentSaver::storeEdit(doc, first.voucherId);
        QVERIFY(!edited.ok());
        QCOMPARE(edited.message, QStringLiteral("Το συγκεκριμένο παραστατικό είναι ακυρωμένο ήδη."));
        QCOMPARE(f.count(QStringLiteral("SELECT Voucher_Canceled FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), first.voucherId}}), 1);
        checkBooks();
        QCOMPARE(stock(), Money(-2));
        // Nor does the insert post a header marked cancelled.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_Canceled = 1 WHERE Voucher_id = :v"), {{QStringLiteral("v"), copyId}});
        // storeEdit is bypassed here, so the refusal must come from the procedure itself, as a
        // DbError. The copy was marked cancelled by hand just before.
        QVERIFY_THROWS_EXCEPTION(DbError, f.db().call(QStringLiteral("VoucherInsert"), {{QStringLiteral("@User_ID"), f.a.user},
                                                                                        {QStringLiteral("@Scratch_Key"), s.ScratchKey},
                                                                                        {QStringLiteral("@Voucher_id"), copyId},
                                                                                        {QStringLiteral("@Type"), 2}}));
        checkBooks();
    }

    // The document was active when the edit was opened, so the launcher could not refuse it. The
    // cancel must be noticed at the store, and the open edit must not bring the document back.
    void editStoredAfterAnotherWindowCancelledIsRefused()
    {
        const StoreOutcome first = storeSale(Money(3));
        QVERIFY(first.ok());
        auto doc = openEdit(first.voucherId);
        QVERIFY(doc);
        doc->setLineQuantity(0, Money(5));
        // The other window works on a connection of its own.
        auto other = f.tdb->connect();
        QCOMPARE(cancel(*other, first.voucherId), 1);
        const StoreOutcome edited = DocumentSaver::storeEdit(*doc, first.voucherId);
        QVERIFY(!edited.ok());
        // A different text from the one for a document that was already cancelled when its copy
        // was made: here the user is told that it happened in the meantime.
        QCOMPARE(edited.message, QStringLiteral("Το παραστατικό ακυρώθηκε στο μεταξύ. Η αλλαγή δεν αποθηκεύτηκε."));
        QCOMPARE(f.count(QStringLiteral("SELECT Voucher_Canceled FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), first.voucherId}}), 1);
        // The only sale is cancelled, so balance and stock are back at zero and the changed
        // quantity of 5 left no trace.
        QCOMPARE(balance(), Money());
        QCOMPARE(stock(), Money());
        checkBooks();
    }

    // The cancel and the store race: exactly one of them takes effect, and the books follow.
    void cancelAndStoreAtOnceLeaveTheBooksRight()
    {
        // Which side wins depends on timing, so the race is run several times. Each round adds a
        // new sale and checkBooks compares all of them, including those of earlier rounds.
        for (int round = 0; round < 6; ++round) {
            const StoreOutcome first = storeSale(Money(3));
            QVERIFY(first.ok());
            auto doc = openEdit(first.voucherId);
            QVERIFY(doc);
            doc->setLineQuantity(0, Money(4));
            // A starting gate for two threads. The worker raises it to 1 when its connection is
            // ready, and the main thread then raises it to 2, which lets both go at nearly the
            // same moment.
            std::atomic<int> ready{0};
            // Written by the worker and read here only after wait(), so it needs no atomic; the
            // same holds for failure.
            int cancelled = 0;
            QString failure;
            QThread *worker = QThread::create([&] {
                // The connection is opened, used and destroyed inside the worker, because a Qt SQL
                // connection may be used only in the thread that created it.
                std::unique_ptr<Database> other;
                try {
                    other = f.tdb->connect();
                } catch (const DbError &e) {
                    failure = e.message();
                }
                // Raised even when the connection failed. Otherwise the main thread would spin for
                // ever on a worker that has given up.
                ++ready;
                while (ready.load() < 2)
                    QThread::yieldCurrentThread();
                // A DbError is turned into a text here, since an exception that leaves the thread
                // function would end the whole program.
                try {
                    if (other)
                        cancelled = cancel(*other, first.voucherId);
                } catch (const DbError &e) {
                    failure = e.message();
                }
            });
            worker->start();
            while (ready.load() < 1)
                QThread::yieldCurrentThread();
            ++ready;
            const StoreOutcome edited = DocumentSaver::storeEdit(*doc, first.voucherId);
            // Must come before the results are read and before the thread object is deleted;
            // QThread::create leaves the deletion to the caller.
            worker->wait();
            delete worker;
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            // Exactly one side may win: a stored edit with cancelled == 1 fails, and so does a
            // refused edit without a cancel.
            QVERIFY2(edited.ok() != (cancelled == 1), qPrintable(QStringLiteral("store %1, cancel %2: %3").arg(edited.ok()).arg(cancelled).arg(edited.message)));
            if (!edited.ok())
                QCOMPARE(edited.message, QStringLiteral("Το παραστατικό ακυρώθηκε στο μεταξύ. Η αλλαγή δεν αποθηκεύτηκε."));
            checkBooks();
        }
    }

    // A launch's working header goes once its document is stored: after a conversion, a
    // cancel (the cancelling document made from the stored one, as the browser's cancel
    // opens it) and an edit, no header of the company is left in the working mode, and every
    // header left is a posted document.
    void noWorkingCopyLeftOnceStored_data()
    {
        QTest::addColumn<QString>("launch");
        // Passed to DocumentSession as the state the launcher would give it, and used below to
        // choose the parameters and the way to store.
        QTest::addColumn<int>("state");
        QTest::newRow("convert") << QStringLiteral("VoucherLaunch_ConvertOne") << int(StateConversion);
        QTest::newRow("cancel") << QStringLiteral("VoucherLaunch_NewFromOld") << int(StateNewFromOld);
        QTest::newRow("edit") << QStringLiteral("VoucherLaunch_Edit") << int(StateEdit);
    }

    void noWorkingCopyLeftOnceStored()
    {
        QFETCH(QString, launch);
        QFETCH(int, state);
        const StoreOutcome first = storeSale(Money(3));
        QVERIFY2(first.ok(), qPrintable(first.message));
        // The extra data a conversion copies goes to the stored document.
        const qint64 firstStatic = f.db().scalar(QStringLiteral("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"),
                                                 {{QStringLiteral("v"), first.voucherId}})
                                       .toLongLong();
        // The extra data hangs on the static id, not on the Voucher_id, hence the lookup above.
        f.db().exec(QStringLiteral("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, VoucherMore_Memo) VALUES (:s, 'παράδοση στην πόρτα')"),
                    {{QStringLiteral("s"), firstStatic}});
        // The parameters common to the three launch procedures; only the one for a new document
        // from an old one also gets the customer type.
        Params launched{{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Scratch_Key"), s.ScratchKey}, {QStringLiteral("@Voucher_id"), first.voucherId}};
        if (state == StateNewFromOld)
            launched.insert(QStringLiteral("@Customer_Type"), 1);
        const ProcResult r = f.db().call(launch, launched);
        QCOMPARE(r.returnValue, 1);
        const qint64 working = r.output(QStringLiteral("@NewVoucher_id")).toLongLong();
        const QString workingRows = QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_myMode = 1");
        // The launch must have made exactly one working header. Without this check the count of 0
        // at the end would prove nothing.
        QCOMPARE(f.count(workingRows), 1);

        DocumentSession doc(f.db(), s, 1, state);
        doc.loadCodes();
        QVERIFY(doc.loadHeader(working));
        doc.reloadLines(working);
        doc.SetLastDetailRecord();
        doc.selectCodeById(f.salesCode); // a conversion or a new document starts without one
        doc.setCustomerById(f.customer);
        doc.formInit();
        // Only an edit replaces the first document. The other two store a further one beside it,
        // through the same call as a new sale.
        const StoreOutcome stored = state == StateEdit ? DocumentSaver::storeEdit(doc, first.voucherId) : DocumentSaver::storeNew(doc);
        QVERIFY2(stored.ok(), qPrintable(stored.message));

        QCOMPARE(f.count(workingRows), 0);
        // Also catches a header that has left the working mode but was never posted, because it
        // would have no lines.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers v WHERE NOT EXISTS (SELECT 1 FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id)")), 0);
        // Nothing for an unlock of either document to find.
        for (qint64 v : {first.voucherId, stored.voucherId})
            QCOMPARE(f.db().call(QStringLiteral("Voucher_Unlock"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Voucher_id"), v}}).returnValue, 0);
        // The memo is looked up with the new document's Voucher_id, so this also expects its
        // static id to be equal to it.
        if (state == StateConversion)
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT VoucherMore_Memo FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s"),
                                   {{QStringLiteral("s"), stored.voucherId}})
                         .toString(),
                     QStringLiteral("παράδοση στην πόρτα"));
        checkBooks();
    }

    // Here the header loaded is the stored version itself, so the copy and the document to be
    // replaced have the same id. The store must refuse, and the single ledger row shows that the
    // posting was neither removed nor doubled.
    void editOfAnotherVersionIsRefused()
    {
        const StoreOutcome first = storeSale(Money(3));
        QVERIFY(first.ok());
        DocumentSession same(f.db(), s, 1, StateEdit);
        QVERIFY(same.loadHeader(first.voucherId));
        const StoreOutcome o = DocumentSaver::storeEdit(same, first.voucherId); // the stored version as its own copy
        QVERIFY(!o.ok());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"),
                         {{QStringLiteral("v"), first.voucherId}}),
                 1);
    }
};

KOVIRA_DB_TEST_MAIN(TestEntryEdit)
#include "tdb_entry_edit.moc"
