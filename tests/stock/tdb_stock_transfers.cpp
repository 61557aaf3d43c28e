// A transfer to another storage, stored through the document session as the entry form
// stores it: a code with a receiving movement kind takes the quantity out of the document's
// storage and puts it into the destination; an edit moves both by the change, a cancel
// returns both; the destination's transfers board lists it. A code without a receiving kind
// moves the document's storage only.
#include "database/Procedure.h"
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/session/DocumentSession.h"
#include "stock/procedures/Transfers.h"
#include "tests/documents/tdb_entryEdit.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::docs;

// Drives a document through DocumentSession and DocumentSaver and then compares the stock of two
// storages, in ProductsStorages and as the sum of StoragesTransactions. init() builds two document
// codes that share the same outgoing kind and differ only in whether a receiving kind is set.
// storeTransfer() fills and stores the same document for either code, so a different outcome can
// be put down to the receiving kind. The long test carries one document through store, board, edit
// and cancel, each step starting from the stock the previous one left.
class TestStockTransfers : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    Session s;
    // Ids of the two codes, created anew by init() for each test; 0 means not created yet.
    qint64 transferCode = 0, plainCode = 0;

    // Adds a movement kind with one flag set. A column name cannot be a bound parameter, so
    // flagColumn is put into the SQL text and has to be a known column literal; the sign and the
    // other values are bound.
    qint64 kind(int type, const char *code, const char *flagColumn, const char *sign)
    {
        return test::insertId(f.db(),
                              QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description, %1)"
                                             " VALUES (:c, :t, :code, :d, :f) RETURNING transaction_id")
                                  .arg(QLatin1String(flagColumn)),
                              {{QStringLiteral("c"), f.a.company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), QString::fromUtf8(code)},
                               {QStringLiteral("d"), QString::fromUtf8(code)}, {QStringLiteral("f"), QString::fromUtf8(sign)}});
    }
    // Adds a document code and returns its id. A receiving value of 0 stands for no receiving
    // kind, which is how init() makes the plain code.
    qint64 code(const char *shortcut, qint64 out, qint64 receiving)
    {
        const qint64 id = test::insertId(f.db(),
                                         QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                                        " vouchercode_description, vouchercode_storageTransaction_id, vouchercode_storageTransaction2transfer_id,"
                                                        " vouchercode_order) VALUES (:c, 1, :s, 'Δελτίο Αποστολής', :o, :r, 5) RETURNING vouchercode_id"),
                                         {{QStringLiteral("c"), f.a.company}, {QStringLiteral("s"), QString::fromUtf8(shortcut)}, {QStringLiteral("o"), out},
                                          {QStringLiteral("r"), receiving}});
        // The code is also linked to shop1 with number 1, so the code row has to be inserted first
        // to supply the id.
        f.db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                   " VoucherCodeShop_number) VALUES (:v, :s, :c, 1)"),
                    {{QStringLiteral("v"), id}, {QStringLiteral("s"), f.a.shop1}, {QStringLiteral("c"), f.a.company}});
        return id;
    }

    // Stock of product p2 in one storage. COALESCE turns a missing stock row into 0, so an
    // untouched storage can be compared like any other.
    Money stock(qint64 storage)
    {
        return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT COALESCE(SUM(prodStorage_totalquantity), 0) FROM ProductsStorages"
                                                               " WHERE prodStorage_product_id = :p AND prodStorage_storage_id = :s"),
                                                {{QStringLiteral("p"), f.p2}, {QStringLiteral("s"), storage}}));
    }
    // The stock rows agree with the movements of each storage.
    void checkMovements()
    {
        // Both storages are checked each time, so a movement written to the wrong one shows up
        // even when the total over the two is right. A failed QCOMPARE returns from this helper
        // only; the calling test is marked as failed but runs on.
        for (qint64 storage : {f.a.storage1, f.a.storage2}) {
            const Money moved = Money::fromVariant(
                f.db().scalar(QStringLiteral("SELECT COALESCE(SUM(StorageTransaction_ProductImportQuantity - StorageTransaction_ProductExportQuantity), 0)"
                                             " FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p AND StorageTransaction_ShopStorage_ID = :s"),
                              {{QStringLiteral("p"), f.p2}, {QStringLiteral("s"), storage}}));
            QCOMPARE(stock(storage), moved);
        }
    }

    // Fills the session in the order of an entry: codes loaded and form initialised, then code,
    // customer, destination, and last the line with its product before its quantity. The
    // destination is set for the plain code too, so that test shows that a destination alone moves
    // nothing into the second storage.
    StoreOutcome storeTransfer(qint64 codeId, const Money &quantity)
    {
        DocumentSession doc(f.db(), s, 1, StateNew);
        doc.askRecoverLines = [] { return false; };
        doc.loadCodes();
        doc.formInit();
        doc.selectCodeById(codeId);
        doc.setCustomerById(f.customer);
        doc.setValue(QStringLiteral("voucher_shopstorage2Transfer_id"), f.a.storage2);
        // The product is entered by its code; stock() measures p2, so this code has to be the one
        // of p2.
        doc.setLineProduct(0, QStringLiteral("1002"));
        doc.setLineQuantity(0, quantity);
        return DocumentSaver::storeNew(doc);
    }

    std::unique_ptr<DocumentSession> openEdit(qint64 stored) { return test::openForEdit(f, s, stored); }

private Q_SLOTS:
    // The fixture comes first because the kinds and codes are inserted under its company. The
    // session is replaced before it is filled, since the test object and its members live on from
    // one test to the next.
    void init()
    {
        f.setUp();
        s = Session();
        f.fill(s);
        // The outgoing kind carries its plus in flag 3 and the receiving kind in flag 2, so the
        // same quantity leaves one storage and enters the other.
        const qint64 out = kind(3, "ΑΠΟ-ΜΕΤ", "transaction_flag3", "+");
        const qint64 receiving = kind(3, "ΠΑΡ-ΜΕΤ", "transaction_flag2", "+");
        transferCode = code("ΔΑ", out, receiving);
        plainCode = code("ΔΑΧ", out, 0);
    }

    void aTransferMovesIntoTheDestination()
    {
        const StoreOutcome stored = storeTransfer(transferCode, Money(5));
        QVERIFY2(stored.ok(), qPrintable(stored.message));
        // The first storage had no stock, so sending 5 takes it to -5 while the destination rises
        // to 5.
        QCOMPARE(stock(f.a.storage1), Money(-5));
        QCOMPARE(stock(f.a.storage2), Money(5));
        checkMovements();
        // The destination's board lists it for its reception.
        QVERIFY(proc::VouchersTransfers_Prepare(f.db(), {.User_id = f.a.user, .ShopStorage2Transfer_id = f.a.storage2, .Year = QDate::currentDate().year()})
                    .returnValue
                >= 1);
        // The list is read after the prepare call, with the same user, destination and year. The
        // year is today's, so the stored document has to be dated in the current year to appear.
        const ProcResult board = proc::VouchersTransfers_List(f.db(), {.User_id = f.a.user, .ShopStorage2Transfer_id = f.a.storage2,
                                                                       .Year = QDate::currentDate().year(), .Type = 1});
        QCOMPARE(board.resultSets.value(0).rowCount(), 1);

        // An edit moves both storages by the change.
        auto doc = openEdit(stored.voucherId);
        QVERIFY(doc);
        // The destination has to come back with the loaded document, because the edit must also
        // correct the stock there.
        QCOMPARE(doc->value(QStringLiteral("voucher_shopstorage2Transfer_id")).toLongLong(), f.a.storage2);
        doc->setLineQuantity(0, Money(3));
        const StoreOutcome edited = DocumentSaver::storeEdit(*doc, stored.voucherId);
        QVERIFY2(edited.ok(), qPrintable(edited.message));
        // Going from 5 to 3 gives 2 back to the first storage and takes 2 from the destination.
        // Posting the new quantity on top of the old one would show -8 and 8 instead.
        QCOMPARE(stock(f.a.storage1), Money(-3));
        QCOMPARE(stock(f.a.storage2), Money(3));
        checkMovements();

        // A cancel returns both.
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Voucher_id"), edited.voucherId}})
                     .returnValue,
                 1);
        // The cancel was given the id that the edit returned, not the one from the first store,
        // and has to undo the edited quantity of 3 on both sides.
        QCOMPARE(stock(f.a.storage1), Money());
        QCOMPARE(stock(f.a.storage2), Money());
        checkMovements();
    }

    // Without a receiving kind there is no transfer to post: the document's storage only.
    void aCodeWithoutReceivingKindMovesTheDocumentsStorageOnly()
    {
        // Same quantity, product and destination as the transfer, only with the code that has no
        // receiving kind: the first storage falls to -5 and the second stays at 0.
        const StoreOutcome stored = storeTransfer(plainCode, Money(5));
        QVERIFY2(stored.ok(), qPrintable(stored.message));
        QCOMPARE(stock(f.a.storage1), Money(-5));
        QCOMPARE(stock(f.a.storage2), Money());
        checkMovements();
    }
};

KOVIRA_DB_TEST_MAIN(TestStockTransfers)
#include "tdb_stock_transfers.moc"
