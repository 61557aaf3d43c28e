// The stock count on the engine under test: what a preparation takes in, counting by scan
// and by another user's barcode list, the outcome marks, and the correction that leaves the
// counted quantities in the storage and in the monthly balances, also when run twice, when
// a row's movement fails, when a row was left failed by an earlier run and when the date is
// locked; the window with storages locked for reports.
#include "core/model/session/Session.h"
#include "core/model/util/Sound.h"
#include "stock/model/StockCount.h"
#include "stock/procedures/StockCount.h"
#include "stock/procedures/StockProcedures.h"
#include "stock/ui/TReport_RealProductsApografh_form.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "tests/stock/PostingFixture.h"
#include "tests/stock/StockChecks.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace Qt::StringLiterals;
using namespace kovira::stock;
using namespace kovira::test;

namespace {

// Filled by answerYes, a free function with no test object to write to. It outlives each test, so
// the window tests clear it before they look at it.
QStringList shownMessages;
// Answers yes to each box at once, so a window's question never blocks the run. Only the second
// text is kept, and the window tests compare against that one.
int answerYes(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    shownMessages << big;
    return mrYes;
}

// Both kinds of call go into one list as text, so their relative order is kept too: tone(1000,
// 300) becomes "1000 Hz 300 ms".
struct RecordingSound : Sound {
    QStringList calls;
    void play(const QString &name) override { calls << name; }
    void tone(int hertz, int ms) override { calls << QStringLiteral("%1 Hz %2 ms").arg(hertz).arg(ms); }
};

} // namespace

// QTest calls init() before each test function and each data row, so every case starts from the
// same stock. The usual path in a case is prepare, setQuantity or scan, check, then correct; the
// expected numbers all derive from the quantities moved in init().
class StockCountTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // Shared with the models and windows under test. refusalsStopTheRunBeforeAnyRow changes the
    // customer code after its model is built and expects the run to notice, so the model has to
    // see the later value.
    Session session;
    // Models get a pointer to this member, so it must outlive them; it does, as they are local to
    // the test functions.
    RecordingSound sound;
    qint64 lotProduct = 0, noStockProduct = 0, zeroProduct = 0, category = 0, otherUser = 0;

    // Moves stock by posting a movement of the incoming or outgoing kind rather than by writing
    // the quantity, so storage and movements agree from the start. A QCOMPARE that fails here
    // leaves only this helper; the test function itself runs on.
    void move(qint64 product, qint64 storage, const QString &qty, bool in = true)
    {
        const ProcResult r = proc::VoucherStorageUpdate(f.db(), {.ReturnValue = 0,
                                                                 .User_id = f.co.user,
                                                                 .Customer_id = f.supplier,
                                                                 .StorageTransaction_ID = in ? f.stockIn : f.stockOut,
                                                                 .Voucher_Date = QDateTime(f.date, QTime(0, 0)),
                                                                 .VoucherDetail_Storage_ID = storage,
                                                                 .VoucherDetail_Product_ID = product,
                                                                 .VoucherDetail_Quantity = Money::fromString(qty).toDouble()});
        QCOMPARE(r.output(QStringLiteral("@ReturnValue")).toInt(), 1);
    }
    // Reads the live quantity of the storage, not the quantity noted in the count, so it shows
    // what a correction really did.
    Money stock(qint64 product, qint64 storage)
    {
        return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT prodStorage_totalquantity FROM ProductsStorages WHERE prodStorage_product_id = :p"
                                                               " AND prodStorage_storage_id = :s"),
                                                {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}}));
    }
    // The positions matter to the callers: 0 is the counted quantity, 1 the gap, 2 the sign set by
    // the check, 3 the outcome mark. Without a row the list is empty, and at() on it would assert,
    // so ask only for products known to be in the count.
    QVariantList countRow(qint64 product)
    {
        const ResultSet r = ResultSet::fromQuery(f.db().exec(QStringLiteral("SELECT TempRealApografh_Realquantity, TempRealApografh_diafora, TempRealApografh_Check,"
                                                                            " TempRealApografh_TransactionStatus FROM TempRealApografh WHERE TempRealApografh_user_id = :u"
                                                                            " AND TempRealApografh_product_id = :p"),
                                                             {{QStringLiteral("u"), f.co.user}, {QStringLiteral("p"), product}}));
        return r.rowCount() ? r.rows.at(0) : QVariantList();
    }
    // Sorted by product id, so expected lists must be written in ascending id order, as {product2,
    // zeroProduct} is. It covers the user's whole count, whatever the storage.
    QList<qint64> counted()
    {
        QList<qint64> ids;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT TempRealApografh_product_id FROM TempRealApografh WHERE TempRealApografh_user_id = :u"
                                                  " ORDER BY TempRealApografh_product_id"),
                                   {{QStringLiteral("u"), f.co.user}});
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }
    // Each call gives a fresh model over the same database and session. The count itself lies in a
    // table, so it doesn't depend on the model object.
    std::unique_ptr<StockCount> model()
    {
        auto m = std::make_unique<StockCount>(f.db(), session);
        m->sound = &sound;
        return m;
    }
    // Takes typed text, with a decimal comma too: "7,5" is later found as 7.5. The storage is
    // fixed to storage1, the one that the tests count.
    void setQuantity(StockCount &m, qint64 product, const QString &q) { QVERIFY(m.setQuantity(product, f.co.storage1, q)); }
    // Gives the product ids in the order in which the rows are fetched, which is the order
    // correct() is then asked to work in. Column 14 of the row query holds the product id. After a
    // check the surpluses come first and the shortages last.
    QList<qint64> fetchedOrder(StockCount &m)
    {
        QList<qint64> ids;
        QSqlQuery &q = m.rows(f.co.storage1, true);
        while (q.next())
            ids << q.value(14).toLongLong();
        return ids;
    }

private slots:
    // Builds the stock that all cases rely on. Storage1 ends with P1 10, P2 5, L1 3 and Z1 0;
    // storage2 holds 7 of the component; N1 has no stock row at all.
    void init()
    {
        f.setUp();
        // A new Session drops what the previous case set, such as the report lock or the default
        // storage.
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        // The correction's movements are booked on the customer with this code;
        // correctionLeavesTheCountedQuantities finds f.customer on them.
        session.RetailCustomer_code = QStringLiteral("Λ0001");
        // These two codes tell the correction which kinds to post with: surpluses go by the
        // incoming one and shortages by the outgoing one. Without a usable code for either, the
        // run is refused.
        f.parameter(QStringLiteral("GeneralImportTransaction_code"), QStringLiteral("ΑΓΟ"));
        f.parameter(QStringLiteral("GeneralExportTransaction_code"), QStringLiteral("ΠΩΛ"));
        sound.calls.clear();
        // Only product1 is put in this category, so a count filtered by it must give exactly one
        // row.
        category = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Ποτά')"
                                                   " RETURNING productcategory_id"),
                            {{QStringLiteral("c"), f.co.company}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :k WHERE product_id = :p"),
                    {{QStringLiteral("k"), category}, {QStringLiteral("p"), f.product1}});
        lotProduct = f.product(QStringLiteral("L1"), QStringLiteral("1"));
        noStockProduct = f.product(QStringLiteral("N1"), QStringLiteral("1"));
        zeroProduct = f.product(QStringLiteral("Z1"), QStringLiteral("1"));
        move(f.product1, f.co.storage1, QStringLiteral("10"));
        move(f.product2, f.co.storage1, QStringLiteral("5"));
        move(f.component, f.co.storage2, QStringLiteral("7")); // another storage
        move(lotProduct, f.co.storage1, QStringLiteral("3"));
        // Two in and two out leave a stock row whose quantity is 0. That differs from
        // noStockProduct, which has no row: the first comes into a count, the second doesn't.
        move(zeroProduct, f.co.storage1, QStringLiteral("2"));
        move(zeroProduct, f.co.storage1, QStringLiteral("2"), false);
        // Switched on only after the stock came in, so the product does have a stock row with 3
        // pieces and can be missing from the count only because of the flag.
        f.db().exec(QStringLiteral("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{QStringLiteral("p"), lotProduct}});
        // A second user of the same company, whose barcode list is added to the first user's
        // count.
        otherUser = insertId(f.db(), QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                                    " VALUES (:c, 'giorgos', 'x') RETURNING Security_User_id"),
                             {{QStringLiteral("c"), f.co.company}});
    }

    void preparationTakesTheStorageStockRows_data()
    {
        QTest::addColumn<bool>("notZero");
        QTest::addColumn<bool>("byCategory");
        QTest::addColumn<QStringList>("codes");
        // An empty category list means no filter, not an empty count. Z1 comes in although its
        // quantity is 0.
        QTest::newRow("no category ticked: all") << false << false << QStringList{u"P1"_s, u"P2"_s, u"Z1"_s};
        // Only Z1 drops out, since 2 − 2 = 0.
        QTest::newRow("ποσότητα <> 0") << true << false << QStringList{u"P1"_s, u"P2"_s};
        QTest::newRow("one category") << false << true << QStringList{u"P1"_s};
    }
    // Compares the codes as an ordered list, so the order of the rows is checked along with their
    // number. Column 0 is the product code and column 5 the counted quantity.
    void preparationTakesTheStorageStockRows()
    {
        QFETCH(bool, notZero);
        QFETCH(bool, byCategory);
        QFETCH(QStringList, codes);
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        filters.notZeroOnly = notZero;
        if (byCategory)
            filters.categories = {category};
        const CountOutcome out = m->prepare(filters);
        QCOMPARE(out.rows, int(codes.size()));
        QStringList got;
        QSqlQuery &q = m->rows(f.co.storage1, false);
        while (q.next()) {
            got << q.value(0).toString();
            QCOMPARE(Money::fromVariant(q.value(5)), Money()); // counted starts at 0
        }
        // Lot-tracked products and products without a stock row in the storage never come in.
        QCOMPARE(got, codes);
    }

    // A refused preparation must not cost the user the count already made: the storage has to be
    // checked before the old rows are removed. Three bad storages are tried in turn, and the first
    // three rows must still be there at the end.
    void aMissingStorageKeepsTheCount()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        QCOMPARE(m->prepare(filters).rows, 3);
        filters.storageId = 0;
        QCOMPARE(m->prepare(filters).message, StockCount::noStorageMessage());
        filters.storageId = 999999; // no such storage
        QCOMPARE(m->prepare(filters).message, StockCount::noStorageMessage());
        // This storage does exist but belongs to another company. Here the refusal is a DbError
        // and not a message, and the old count must survive that as well.
        filters.storageId = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q")).storage1;
        QVERIFY_THROWS_EXCEPTION(DbError, m->prepare(filters));
        QCOMPARE(counted().size(), 3);
    }

    void scansCountOnePieceAndBeep()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        QStringList told;
        auto tell = [&told](const QString &t) { told << t; };
        // scan() returns 0 when the piece was counted and 1 when the product isn't in the count.
        // The second case also calls tell and sounds the long low tone.
        QCOMPARE(m->scan(f.product1, f.co.storage1, tell), 0);
        QCOMPARE(m->scan(f.product1, f.co.storage1, tell), 0);
        QCOMPARE(m->scan(noStockProduct, f.co.storage1, tell), 1);
        QCOMPARE(sound.calls, (QStringList{u"1000 Hz 300 ms"_s, u"1000 Hz 300 ms"_s, u"200 Hz 3000 ms"_s}));
        QCOMPARE(told, QStringList{StockCount::notInCountMessage()});
        // Each scan adds one piece to the row: 0 + 1 + 1 = 2.
        QCOMPARE(Money::fromVariant(countRow(f.product1).at(0)), Money(2));
        // The scan repaints one row: the model gives it alone.
        const ResultSet one = m->row(f.product1, f.co.storage1);
        QCOMPARE(one.rowCount(), 1);
        QCOMPARE(Money::fromVariant(one.rows.at(0).at(5)), Money(2));
    }

    // A barcode is marked used once a count has taken it. The second addBarcodes finds nothing new
    // for product1, so its quantity stays 3 and doesn't become 6, though the message is the same.
    void anotherUsersListIsAddedOnce()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        proc::InsertBarcodes(f.db(), {.User_ID = otherUser, .Product_id = f.product1, .Quantity = 3});
        proc::InsertBarcodes(f.db(), {.User_ID = otherUser, .Product_id = f.component, .Quantity = 1}); // not in this count
        QCOMPARE(m->addBarcodes(otherUser, f.co.storage1, true), StockCount::barcodesAddedMessage());
        QCOMPARE(m->addBarcodes(otherUser, f.co.storage1, true), StockCount::barcodesAddedMessage());
        QCOMPARE(Money::fromVariant(countRow(f.product1).at(0)), Money(3));
        // What no count took stays on the owner's problem list.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Barcodes WHERE Barcode_Used = 0")), 1);
        // Exactly one unused row is left, so count() can fetch its product id directly: it is the
        // component, which has no stock in storage1.
        QCOMPARE(f.count(QStringLiteral("SELECT Barcode_Product_id FROM Barcodes WHERE Barcode_Used = 0")), f.component);
        QCOMPARE(m->addBarcodes(otherUser, f.co.storage1, false), StockCount::barcodesNeedMessage());
    }

    void restrictionKeepsTheSelectedProducts()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        // An empty selection removes nothing. The next line proves it: all three rows are still
        // there, two are kept and 1 is returned as the number removed.
        QCOMPARE(m->restrictTo({}), 0);
        QCOMPARE(m->restrictTo({f.product2, zeroProduct}), 1);
        QCOMPARE(counted(), (QList<qint64>{f.product2, zeroProduct}));
        // The procedure takes the ids as one text. A text with anything else in it, as here, gets
        // −2 and no row is deleted on its account.
        QCOMPARE(proc::Delete_TempRealApografh(f.db(), {.User_id = f.co.user, .Product_Ids = u"1;DROP"_s}).returnValue, -2);
    }

    // Follows one count through three corrections: the first posts two movements, the second none,
    // and the third one, after a sale.
    void correctionLeavesTheCountedQuantities()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        setQuantity(*m, f.product1, u"7,5"_s); // shortage of 2.5
        setQuantity(*m, f.product2, u"8"_s);   // surplus of 3
        setQuantity(*m, zeroProduct, u"0"_s);  // no gap
        m->check();
        // The check sign runs opposite to the gap. The gap is counted minus held, 7.5 − 10 = −2.5,
        // while the sign for a shortage is 1; a surplus gets −1 and an even row 0.
        QCOMPARE(countRow(f.product1).at(2).toInt(), 1);
        QCOMPARE(Money::fromVariant(countRow(f.product1).at(1)), Money::fromString(u"-2.5"));
        QCOMPARE(countRow(f.product2).at(2).toInt(), -1);
        QCOMPARE(countRow(zeroProduct).at(2).toInt(), 0);
        // Surpluses first, then the rows without a gap, then the shortages.
        QCOMPARE(fetchedOrder(*m), (QList<qint64>{f.product2, zeroProduct, f.product1}));

        QList<QPair<int, int>> steps;
        // The empty braces pass dialogs without callbacks, which is enough while the date isn't
        // locked. The last argument reports progress for each row.
        const CorrectionOutcome out = m->correct(f.co.storage1, f.date, fetchedOrder(*m), {}, [&steps](int i, int n) { steps << qMakePair(i, n); });
        QVERIFY(out.ran);
        QCOMPARE(out.posted, 2);
        QCOMPARE(out.failed, 0);
        // Three steps but two postings: the row without a gap is passed through and reported as
        // progress, yet posts nothing.
        QCOMPARE(steps.size(), 3);
        QCOMPARE(stock(f.product1, f.co.storage1), Money::fromString(u"7.5"));
        QCOMPARE(stock(f.product2, f.co.storage1), Money(8));
        QCOMPARE(stock(f.component, f.co.storage2), Money(7));
        // The shortage left by the outgoing kind, the surplus came by the incoming one, with no value.
        const ResultSet moves = ResultSet::fromQuery(f.db().exec(
            QStringLiteral("SELECT StorageTransaction_Product_ID, StorageTransaction_Transaction_ID, StorageTransaction_ProductImportQuantity,"
                           " StorageTransaction_ProductExportQuantity, StorageTransaction_ProductImportValue + StorageTransaction_ProductExportValue,"
                           " StorageTransaction_Customer_ID FROM StoragesTransactions WHERE StorageTransaction_Info LIKE 'ΑΝΤΙΛΟΓΙΣΜΟΣ%'"
                           " ORDER BY StorageTransaction_id")));
        QCOMPARE(moves.rowCount(), 2);
        // The movements are read by their id, so the surplus being first shows that correct() kept
        // the order it was given.
        QCOMPARE(moves.rows.at(0).at(0).toLongLong(), f.product2);
        QCOMPARE(moves.rows.at(0).at(1).toLongLong(), f.stockIn);
        QCOMPARE(Money::fromVariant(moves.rows.at(0).at(2)), Money(3));
        QCOMPARE(moves.rows.at(1).at(1).toLongLong(), f.stockOut);
        QCOMPARE(Money::fromVariant(moves.rows.at(1).at(3)), Money::fromString(u"2.5"));
        QCOMPARE(Money::fromVariant(moves.rows.at(1).at(4)), Money());
        QCOMPARE(moves.rows.at(1).at(5).toLongLong(), f.customer);
        // A posted row is marked 1. The even row keeps 0, as nothing was posted for it.
        QCOMPARE(countRow(f.product1).at(3).toInt(), 1);
        QCOMPARE(countRow(zeroProduct).at(3).toInt(), 0);
        verifyStockEqualsMovements(f);

        // Again: the check compares with the live quantity, so nothing more moves.
        m->check();
        const CorrectionOutcome again = m->correct(f.co.storage1, f.date, fetchedOrder(*m), {});
        // Held and counted are now equal, 7.5 − 7.5 = 0 and 8 − 8 = 0, so the gaps are gone and a
        // repeated run is harmless.
        QCOMPARE(again.posted, 0);
        QCOMPARE(stock(f.product1, f.co.storage1), Money::fromString(u"7.5"));
        QCOMPARE(stock(f.product2, f.co.storage1), Money(8));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Info LIKE 'ΑΝΤΙΛΟΓΙΣΜΟΣ%'")), 2);
        // A sale after the count, then a new check and correction: the counted quantity again.
        move(f.product2, f.co.storage1, u"1"_s, false);
        // The storage now holds 7 against 8 counted, a gap of 1. Product2 was marked 1 by the
        // first run and is still posted again; unlike −1, that mark doesn't make a row be skipped.
        m->check();
        QCOMPARE(m->correct(f.co.storage1, f.date, fetchedOrder(*m), {}).posted, 1);
        QCOMPARE(stock(f.product2, f.co.storage1), Money(8));
        verifyStockEqualsMovements(f);
    }

    // One bad row must not stop the others or be hidden by a success message, and it isn't tried
    // again by a later run.
    void aFailedRowIsMarkedSkippedAndNamed()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        // Gaps of 9 − 10 = −1 and 6 − 5 = 1. The surplus is worked first, so the row that fails
        // comes before product1, and product1 being posted shows that the run goes on after a
        // failure.
        setQuantity(*m, f.product1, u"9"_s);
        setQuantity(*m, f.product2, u"6"_s);
        m->check();
        // Made to fail: product 2 now belongs to another company, so its movement is refused.
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q"));
        f.db().exec(QStringLiteral("UPDATE Products SET product_company_id = :c WHERE product_id = :p"),
                    {{QStringLiteral("c"), other.company}, {QStringLiteral("p"), f.product2}});
        const CorrectionOutcome out = m->correct(f.co.storage1, f.date, fetchedOrder(*m), {});
        // ran means only that the run wasn't refused as a whole; failures of single rows are told
        // by failed and failedCodes.
        QVERIFY(out.ran);
        QCOMPARE(out.posted, 1);
        QCOMPARE(out.failed, 1);
        QCOMPARE(out.failedCodes, QStringList{u"P2"_s});
        QVERIFY(out.message.contains(u"P2"_s));
        QVERIFY(!out.message.contains(u"επιτυχία"_s));
        QCOMPARE(countRow(f.product2).at(3).toInt(), -1);
        QCOMPARE(stock(f.product1, f.co.storage1), Money(9));
        QCOMPARE(stock(f.product2, f.co.storage1), Money(5));
        // Product2 goes back to its company, so its movement could now succeed. What keeps it from
        // being posted below is the −1 mark alone.
        f.db().exec(QStringLiteral("UPDATE Products SET product_company_id = :c WHERE product_id = :p"),
                    {{QStringLiteral("c"), f.co.company}, {QStringLiteral("p"), f.product2}});
        m->check();
        const CorrectionOutcome later = m->correct(f.co.storage1, f.date, fetchedOrder(*m), {});
        QCOMPARE(later.posted + later.failed, 0);
        QCOMPARE(stock(f.product2, f.co.storage1), Money(5));
        // The row left at −1 is skipped and still reported: never a success.
        QCOMPARE(later.problemRows, 1);
        QCOMPARE(later.failedCodes, QStringList{u"P2"_s});
        QVERIFY(later.message.startsWith(u"---- ΕΝΤΟΠΙΣΤΗΚΕ ΣΦΑΛΜΑ ----"_s));
        QVERIFY(!later.message.contains(u"επιτυχία"_s));
    }

    void aKindThatMovesNoStockIsRefusedAndWritesNothing()
    {
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        const Money before = stock(f.product1, f.co.storage1);
        // One piece less than held, 10 − 1 = 9, so the row needs the outgoing kind.
        setQuantity(*m, f.product1, (before - Money(1)).toString(4)); // a shortage, by the outgoing kind given below
        m->check();
        const qint64 partyKind = f.kind(1, QStringLiteral("ΠΕΛ"), {{2, u'+'}});
        // Called directly, because correct() finds the kinds by their parameter codes and refuses
        // an unsuitable one before it reaches any row.
        const int status = proc::TempRealApografhCorrect(f.db(), {.User_id = f.co.user,
                                                                  .Product_id = f.product1,
                                                                  .Storage_id = f.co.storage1,
                                                                  .Customer_id = f.customer,
                                                                  .ImportTransaction_id = f.stockIn,
                                                                  .ExportTransaction_id = partyKind,
                                                                  .Voucher_Date = QDateTime(f.date, QTime(0, 0))})
                               .returnValue;
        QCOMPARE(status, -1);
        // The mark has to stay on the row even though no movement is kept and the stock is
        // unchanged; without it the next run would take the row as untouched.
        QCOMPARE(countRow(f.product1).at(3).toInt(), -1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Info LIKE 'ΑΝΤΙΛΟΓΙΣΜΟΣ%'")), 0);
        QCOMPARE(stock(f.product1, f.co.storage1), before);
    }

    void refusalsStopTheRunBeforeAnyRow_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        // The expected message is empty because a locked year is told through the dialog
        // callbacks, which the test checks separately.
        QTest::newRow("locked stock year") << "year" << "";
        QTest::newRow("no retail customer") << "retail" << "RetailCustomer_code: δεν έχει οριστεί σωστα.";
        QTest::newRow("no incoming kind") << "in" << "GeneralImportTransaction_code: δεν έχει οριστεί σωστα.";
        QTest::newRow("no outgoing kind") << "out" << "GeneralExportTransaction_code: δεν έχει οριστεί σωστα.";
        QTest::newRow("no storage") << "storage" << "Δεν έχετε επιλέξει Αποθηκευτικό χώρο.";
    }
    // Each case breaks one precondition after the count was prepared and checked, so there is a
    // real gap of 1 − 10 = −9 waiting. A refusal must leave the marks, the movements and the stock
    // as they were.
    void refusalsStopTheRunBeforeAnyRow()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        auto m = model();
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        setQuantity(*m, f.product1, u"1"_s);
        m->check();
        // Locks only the products side of the year that the correction is dated in; the customers
        // side stays open.
        if (broken == u"year")
            f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked, FiscalPeriod_ProductsLocked) VALUES (:y, 0, 1)"),
                        {{QStringLiteral("y"), f.date.year()}});
        // The code belongs to an existing record, so the refusal comes from it being unsuitable
        // and not from it being absent. The incoming kind below is broken the same way.
        if (broken == u"retail")
            session.RetailCustomer_code = QStringLiteral("Π0001"); // the supplier's code
        if (broken == u"in")
            f.parameter(QStringLiteral("GeneralImportTransaction_code"), QStringLiteral("ΤΔΑ")); // a ledger kind
        if (broken == u"out")
            f.parameter(QStringLiteral("GeneralExportTransaction_code"), QString());
        QStringList told;
        DateLockDialogs d;
        // Both callbacks write to one list, since the test asks only that the user was told, not
        // by which of them.
        d.tell = [&told](const QString &t) { told << t; };
        d.refuse = [&told](const QString &t) { told << t; };
        // For the storage case only the storage id is 0; the product list is still that of
        // storage1, so an empty list can't be the reason for the refusal.
        const CorrectionOutcome out = m->correct(broken == u"storage" ? 0 : f.co.storage1, f.date, fetchedOrder(*m), d);
        QVERIFY(!out.ran);
        QCOMPARE(out.message, message);
        if (broken == u"year")
            QVERIFY(!told.isEmpty());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Info LIKE 'ΑΝΤΙΛΟΓΙΣΜΟΣ%'")), 0);
        QCOMPARE(countRow(f.product1).at(3).toInt(), 0);
        QCOMPARE(stock(f.product1, f.co.storage1), Money(10));
    }

    // Held is 5 + 0.3 = 5.3 and counted 5.2. Cut to whole units the gap would be 0 and nothing
    // would be posted, and in binary floating point it would only be close to −0.1.
    void gapsAreExactDecimals()
    {
        auto m = model();
        move(f.product2, f.co.storage1, u"0.3"_s);
        CountFilters filters;
        filters.storageId = f.co.storage1;
        m->prepare(filters);
        setQuantity(*m, f.product2, u"5,2"_s); // 5.3 held: a gap of −0.1, below one whole unit
        m->check();
        QCOMPARE(Money::fromVariant(countRow(f.product2).at(1)), Money::fromString(u"-0.1"));
        // Only product2 is passed. Product1 has a gap as well, 0 counted against 10, but posted is
        // 1: the run works through the given list and not through the whole count.
        QCOMPARE(m->correct(f.co.storage1, f.date, {f.product2}, {}).posted, 1);
        QCOMPARE(stock(f.product2, f.co.storage1), Money::fromString(u"5.2"));
        // Text that isn't a number is turned down with false instead of being stored as 0.
        QCOMPARE(m->setQuantity(f.product2, f.co.storage1, u"δέκα"_s), false);
    }


    // Drives the window by its own controls, found by object name, so renaming one of them makes
    // findChild return null here.
    void countWindowColoursAndCorrects()
    {
        shownMessages.clear();
        // The handler applies to the whole process, so the old one is kept and put back at the
        // end.
        const MessageBoxHandler old = setMessageBoxHandler(answerYes);
        session.ShopStorageForVouchers = int(f.co.storage2);
        TReport_RealProductsApografh_form form(f.db(), session);
        // Has to be set before the first scan, or the window's model would use its own sound.
        form.countModel()->sound = &sound;
        form.resize(1300, 700);
        form.show();
        auto *storage = form.findChild<QComboBox *>(QStringLiteral("storage"));
        QCOMPARE(storage->currentData().toLongLong(), f.co.storage2); // the user's default storage
        storage->setCurrentIndex(storage->findData(f.co.storage1));
        // There is nothing to check until refresh() has prepared a count.
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("QuantityCheck_btn"))->isEnabled());
        form.refresh(true);
        GridDataModel *m = form.grid()->model();
        QCOMPARE(m->rowCount(), 3);
        auto *cats = form.findChild<QListWidget *>(QStringLiteral("ProductCategories_CheckBox"));
        QCOMPARE(cats->count(), 1);
        QCOMPARE(cats->item(0)->checkState(), Qt::Checked); // nothing ticked: every category, ticked afterwards
        // Finds the row by product id each time, because the rows may change places after the
        // check. Gives −1 when the product isn't shown.
        auto rowOf = [m](qint64 product) {
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->value(r, m->columnIndex(u"product_id"_s)).toLongLong() == product)
                    return r;
            return -1;
        };
        // A scan counts one piece and repaints its row.
        form.pickProduct = [this](const QString &) { return int(f.product1); };
        // With pickProduct replaced above, the typed code leads straight to product1 and no
        // product has to be chosen by hand.
        form.findChild<QLineEdit *>(QStringLiteral("code"))->setText(u"P1"_s);
        form.codeEntered();
        QCOMPARE(Money::fromVariant(m->value(rowOf(f.product1), m->columnIndex(u"TempRealApografh_Realquantity"_s))), Money(1));
        // The box is emptied after the scan, ready for the next code.
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("code"))->text().isEmpty());
        // A typed quantity is stored.
        QVERIFY(m->setData(m->index(rowOf(f.product2), m->columnIndex(u"TempRealApografh_Realquantity"_s)), u"8"_s));
        // Read from the table and not from the grid, to show that the edit reached the database.
        QCOMPARE(Money::fromVariant(countRow(f.product2).at(0)), Money(8));
        form.findChild<QPushButton *>(QStringLiteral("QuantityCheck_btn"))->click();
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("Transactions2Real"))->isEnabled());
        // Taken only after the check, so that they point at the rows in their final order.
        // Product1 has 1 counted against 10, product2 has 8 against 5, and zeroProduct has 0
        // against 0.
        const QModelIndex shortage = m->index(rowOf(f.product1), 0), surplus = m->index(rowOf(f.product2), 0), even = m->index(rowOf(zeroProduct), 0);
        QCOMPARE(shortage.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(surplus.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));
        QCOMPARE(surplus.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QVERIFY(!even.data(Qt::BackgroundRole).isValid());
        // Pictures are saved only when this variable names a folder. The engine's name is part of
        // the file name, so runs on different engines don't overwrite each other.
        const QString shots = qEnvironmentVariable("KOVIRA_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(form.grab().save(shots + QStringLiteral("/h58-count-") + engineName() + QStringLiteral(".png")));
        }
        form.findChild<QPushButton *>(QStringLiteral("Transactions2Real"))->click();
        // The button goes off again after the run.
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("Transactions2Real"))->isEnabled());
        QCOMPARE(shownMessages.last(), QString::fromUtf8("Η Διαδικασία ολοκληρώθηκε με επιτυχία."));
        QCOMPARE(stock(f.product1, f.co.storage1), Money(1));
        QCOMPARE(stock(f.product2, f.co.storage1), Money(8));
        verifyStockEqualsMovements(f);
        setMessageBoxHandler(old);
        form.close();
    }

    // Storages locked for reports: the box is the fixed list of the report storages, without
    // an empty item, still open to a choice among them; a user whose default storage is not
    // among them has the first one and prepares, checks and corrects a count. A row left at
    // −1 by an earlier run makes the run's summary the error, not the success.
    void lockedStoragesStillCountAndAnEarlierProblemIsReported()
    {
        shownMessages.clear();
        const MessageBoxHandler old = setMessageBoxHandler(answerYes);
        // Set before the window is built, since the storage box is examined as it stands right
        // after opening.
        session.LockStoragesForReport = 1;
        session.ShopStorageForVouchers = int(f.co.storage2); // not in the report shops below
        session.User_Shops2SeeReports_Ids = QString::number(f.co.shop1);
        TReport_RealProductsApografh_form form(f.db(), session);
        form.countModel()->sound = &sound;
        form.show();
        auto *storage = form.findChild<QComboBox *>(QStringLiteral("storage"));
        QVERIFY(storage->isEnabled());
        // Shop1 is the only report shop, which leaves storage1 alone in the box. The default,
        // storage2, can't be chosen, so the window falls back to the first entry.
        QCOMPARE(storage->count(), 1);
        QCOMPARE(storage->currentData().toLongLong(), f.co.storage1);
        form.refresh(true);
        QCOMPARE(form.grid()->model()->rowCount(), 3);
        setQuantity(*form.countModel(), f.product1, u"4"_s);
        setQuantity(*form.countModel(), f.product2, u"6"_s);
        // An earlier run left product 2 at −1.
        f.db().exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_TransactionStatus = -1 WHERE TempRealApografh_user_id = :u"
                                   " AND TempRealApografh_product_id = :p"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("p"), f.product2}});
        // The mark was written before this check, so the case also shows that a check doesn't
        // clear a −1.
        form.findChild<QPushButton *>(QStringLiteral("QuantityCheck_btn"))->click();
        form.findChild<QPushButton *>(QStringLiteral("Transactions2Real"))->click();
        // 4 counted against 10 is posted, while product2 keeps its 5 although 6 were counted.
        QCOMPARE(stock(f.product1, f.co.storage1), Money(4)); // the other rows are corrected
        QCOMPARE(stock(f.product2, f.co.storage1), Money(5)); // the −1 row is skipped
        QVERIFY(shownMessages.contains(QString::fromUtf8("---- ΕΝΤΟΠΙΣΤΗΚΕ ΣΦΑΛΜΑ ----")));
        QVERIFY(!shownMessages.contains(QString::fromUtf8("Η Διαδικασία ολοκληρώθηκε με επιτυχία.")));
        setMessageBoxHandler(old);
        form.close();
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included below, after the
// full declaration.
KOVIRA_DB_TEST_MAIN(StockCountTest)
#include "tdb_stock_count.moc"
