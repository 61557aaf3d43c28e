// The recalculation window's company-wide tools on the engine under test: the rebuilds give
// back exactly what the posting kept (and the one-pass party rebuild equals the per-party
// one), the valuation's prices (FIFO, LIFO, averages, last prices) and its order checks, the
// clean-ups that leave what another workstation is entering, and company 2 untouched.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/ProcedureRight.h"
#include "database/DbError.h"
#include "stock/procedures/StockValuation.h"
#include "stock/ui/TRecalc_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSqlRecord>

#include <tuple>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Posts documents through the fixture, then runs the recalculation, valuation and clean-up
// procedures and compares the tables with text snapshots. The kept method takes the snapshot of
// one company, spoil damages the same tables, and otherRows watches a second company that init
// builds beside the first. The call helper runs a procedure as the first company's user, while the
// window tests click the form with tell and ask replaced by lambdas. A snapshot of the second
// company has to be taken after the last SQL that touches all companies and before the procedures
// under test.
QString u8(const char *t) { return QString::fromUtf8(t); }
// The text is a literal with a decimal point, so the amount is built exactly and not by way of a
// double.
Money m(const char *t) { return Money::fromString(QString::fromLatin1(t)); }
} // namespace

// The object lives through all tests, so the fixture and the second company are state that init
// has to rebuild before each of them.
class RecalcToolsTest : public QObject {
    Q_OBJECT

    PostingFixture f;

    Database &db() { return f.db(); }

    // Posts a document with a single line and returns its voucher id. The net in the header is
    // price times quantity, as 10 at 2 gives 20.00, and the date decides which year and month the
    // movements fall in.
    qint64 document(qint64 code, qint64 party, qint64 storage, qint64 product, int qty, const QString &price, const QDate &date)
    {
        const Money net = Money::fromString(price) * qty;
        const qint64 v = f.postHeader(db(), f.co.company, code, storage, party, net.toString(2), QStringLiteral("0"), date, 1);
        f.line(v, product, QString::number(qty), price);
        // The lambda is needed because a failing QCOMPARE returns without a value, which this
        // method cannot do. After a failure the id is still returned and the test goes on, marked
        // as failed.
        [&] { QCOMPARE(f.insert(v).returnValue, 1); }();
        return v;
    }
    // Adds the first company's user to the parameters. The map is taken by value, so the caller's
    // copy does not change. To run a procedure as somebody else, call db().call directly, as the
    // test for the missing right does.
    ProcResult call(const char *name, Params p = {})
    {
        p.insert(QStringLiteral("@User_id"), f.co.user);
        return db().call(QLatin1String(name), p);
    }
    // Every row of a query as text, amounts to the cent.
    QStringList rows(const QString &sql, const Binds &b = {})
    {
        QStringList out;
        QSqlQuery &q = db().exec(sql, b);
        while (q.next()) {
            QStringList row;
            // The column count comes from the result itself, so the helper works for a SELECT * as
            // well as for a fixed list.
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                bool ok = false;
                // Null is kept apart from zero as the word null. Whatever converts to an amount
                // gets two decimals, ids included, so storage 7 reads 7.00 and expected rows must
                // be written that way. Other values are cut to ten characters, which drops the
                // time from a timestamp.
                const Money money = v.isNull() ? Money() : Money::fromVariant(v, &ok);
                row << (v.isNull() ? QStringLiteral("null") : ok ? money.toString(2) : v.toString().left(10));
            }
            out << row.join(u'|');
        }
        q.finish();
        return out;
    }
    // Everything the posting keeps from the movements, for one company.
    QStringList kept(qint64 company)
    {
        // Six queries are joined into one list. Each is ordered by its keys, so two snapshots are
        // equal when the same rows hold the same figures. A column that is not selected here is
        // not compared, so a newly kept figure has to be added to this list to be covered.
        const Binds c{{QStringLiteral("c"), company}};
        // A figure the posting never touched is empty, the rebuild's zero; a month whose
        // movements were all cancelled keeps a row of zeros in the posting, none in the rebuild.
        return rows(QStringLiteral("SELECT Customer_id, COALESCE(Customer_balance, 0), COALESCE(Customer_xrewsh_proodeftika, 0),"
                                   " COALESCE(Customer_pistwsh_proodeftika, 0), COALESCE(Customer_VouchersCounter, 0), COALESCE(Customer_VouchersSum, 0),"
                                   " COALESCE(Customer_sumTziros, 0), Customer_xrewsh_dateoflast, Customer_pistwsh_dateoflast, COALESCE(Customer_Bonus, 0)"
                                   " FROM Customers WHERE Customer_Company_ID = :c ORDER BY Customer_id"),
                    c)
            + rows(QStringLiteral("SELECT CustomerStorage_customer_id, CustomerStorage_ShopStorage_id, CustomerStorage_Customer_Balance,"
                                  " CustomerStorage_Customer_Xrewsh_Proodeftika, CustomerStorage_Customer_Pistwsh_Proodeftika,"
                                  " CustomerStorage_Customer_VouchersCounter, CustomerStorage_Customer_VouchersSum FROM CustomersStorages"
                                  " WHERE CustomerStorage_company_id = :c ORDER BY 1, 2"),
                   c)
            + rows(QStringLiteral("SELECT CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month,"
                                  " CustomerBalance_Xrewsh, CustomerBalance_Pistwsh, CustomerBalance_Tziros FROM CustomersBalances"
                                  " WHERE CustomerBalance_company_id = :c ORDER BY 1, 2, 3, 4"),
                   c)
            + rows(QStringLiteral("SELECT prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity, prodStorage_ImportQuantity,"
                                  " prodStorage_ExportQuantity, prodStorage_ImportValue, prodStorage_ExportValue FROM ProductsStorages"
                                  " WHERE prodStorage_Company_id = :c ORDER BY 1, 2"),
                   c)
            + rows(QStringLiteral("SELECT product_id, COALESCE(product_TotalQuantity, 0), COALESCE(product_SumImport, 0), COALESCE(product_SumExport, 0),"
                                  " COALESCE(product_ValueImport, 0), COALESCE(product_ValueExport, 0) FROM Products WHERE product_company_id = :c ORDER BY 1"),
                   c)
            + rows(QStringLiteral("SELECT ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth, ProductBalance_Quantity,"
                                  " ProductBalance_ImportQuantity, ProductBalance_ExportQuantity, ProductBalance_ImportValue, ProductBalance_ExportValue"
                                  " FROM ProductsBalances WHERE ProductBalance_Company_id = :c AND (ProductBalance_ImportQuantity <> 0"
                                  " OR ProductBalance_ExportQuantity <> 0 OR ProductBalance_ImportValue <> 0 OR ProductBalance_ExportValue <> 0)"
                                  " ORDER BY 1, 2, 3"),
                   c);
    }
    // Damages the figures in different ways: wrong amounts, an emptied date, and the customers'
    // monthly rows deleted outright, so a rebuild has to insert as well as update. The movements
    // are left alone, since they are what the figures are computed from. The flags are raised on
    // all customers and products of the company.
    void spoil(qint64 company)
    {
        const Binds c{{QStringLiteral("c"), company}};
        db().exec(QStringLiteral("UPDATE Customers SET Customer_balance = 999, Customer_VouchersCounter = 42, Customer_xrewsh_dateoflast = NULL,"
                                 " Customer_Recalc = 1 WHERE Customer_Company_ID = :c"), c);
        db().exec(QStringLiteral("UPDATE CustomersStorages SET CustomerStorage_Customer_Balance = 5 WHERE CustomerStorage_company_id = :c"), c);
        // With the rows gone, a rebuild that merely updated existing months would bring nothing
        // back.
        db().exec(QStringLiteral("DELETE FROM CustomersBalances WHERE CustomerBalance_company_id = :c"), c);
        db().exec(QStringLiteral("UPDATE ProductsStorages SET prodStorage_totalquantity = 77, prodStorage_ImportValue = 1 WHERE prodStorage_Company_id = :c"), c);
        db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = 3, product_SumImport = 0, Product_Recalc = 1 WHERE product_company_id = :c"), c);
        db().exec(QStringLiteral("UPDATE ProductsBalances SET ProductBalance_Quantity = 55 WHERE ProductBalance_Company_id = :c"), c);
    }
    // A second company with figures of its own, which nothing here may touch.
    CompanyFixture other;
    // Adds to the kept figures the tables that valuations and clean-ups write: valuation rows, the
    // marks on the months, the documents with their cost, and the scratch lines. The scratch lines
    // are counted by user rather than by company.
    QStringList otherRows()
    {
        const Binds c{{QStringLiteral("c"), other.company}};
        return kept(other.company)
            + rows(QStringLiteral("SELECT ProductValuation_Product_id, ProductValuation_Year, ProductValuation_Month, ProductValuation_TotalQTY"
                                  " FROM ProductsValuations WHERE ProductValuation_Company_id = :c ORDER BY 1, 2, 3"), c)
            + rows(QStringLiteral("SELECT FiscalPeriodMonth_Year, FiscalPeriodMonth_Month, FiscalPeriodMonth_Valuation, FiscalPeriodMonth_ValuationValues"
                                  " FROM FiscalPeriodsMonths WHERE FiscalPeriodMonth_Company_id = :c ORDER BY 1, 2"), c)
            + rows(QStringLiteral("SELECT Voucher_id, Voucher_myMode, Voucher_NetCost FROM Vouchers WHERE Voucher_Company_ID = :c ORDER BY 1"), c)
            + rows(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), other.user}});
    }
    // The amounts are written by SQL with no movements behind them. A rebuild that reached this
    // company would replace the 12 and the 9s with what it finds in the movements, and the
    // snapshot would differ.
    void makeOther()
    {
        other = makeCompany(db(), QStringLiteral("Άλλη Α.Ε."), QStringLiteral("Q"));
        const qint64 party = addParty(db(), other.company, other.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ9")}});
        const qint64 product = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_TotalQuantity)"
                                                             " VALUES (:c, 'Q1', 'Q1', 9) RETURNING product_id"),
                                        {{QStringLiteral("c"), other.company}});
        // The raised flag makes this customer a candidate for a rebuild that picks flagged records
        // without looking at the company.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_balance = 12, Customer_Recalc = 1 WHERE Customer_id = :p"), {{QStringLiteral("p"), party}});
        db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity)"
                                 " VALUES (:c, :p, :s, 9)"), {{QStringLiteral("c"), other.company}, {QStringLiteral("p"), product}, {QStringLiteral("s"), other.storage1}});
        // The month is one number, year × 100 + month, so 202603 is March 2026.
        db().exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                                 " ProductBalance_YearMonth, ProductBalance_Quantity) VALUES (:c, :p, :s, 202603, 9)"),
                  {{QStringLiteral("c"), other.company}, {QStringLiteral("p"), product}, {QStringLiteral("s"), other.storage1}});
        db().exec(QStringLiteral("INSERT INTO ProductsValuations (ProductValuation_Company_id, ProductValuation_Product_id, ProductValuation_ShopStorage_id,"
                                 " ProductValuation_Year, ProductValuation_Month, ProductValuation_TotalQTY) VALUES (:c, :p, 0, 2026, 13, 9)"),
                  {{QStringLiteral("c"), other.company}, {QStringLiteral("p"), product}});
        // Its own valuation months, not yet computed.
        for (int month = 0; month <= 13; ++month)
            db().exec(QStringLiteral("INSERT INTO FiscalPeriodsMonths (FiscalPeriodMonth_Company_id, FiscalPeriodMonth_Year, FiscalPeriodMonth_Month)"
                                     " VALUES (:c, 2026, :m)"),
                      {{QStringLiteral("c"), other.company}, {QStringLiteral("m"), month}});
        // A header without lines and an old working copy: another company's to clean.
        f.postHeader(db(), other.company, 0, other.storage1, party, QStringLiteral("0"), QStringLiteral("0"), f.date);
        // The lock time of five days ago makes the copy stale, so it stays only if the clean-up
        // keeps to its own company.
        db().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, Voucher_myMode, Voucher_LockTime) VALUES (:c, 1, :t)"),
                  {{QStringLiteral("c"), other.company}, {QStringLiteral("t"), QDateTime::currentDateTime().addDays(-5)}});
        PostingFixture::line(db(), other.user, QStringLiteral("old"), -1, product, QStringLiteral("1"), QStringLiteral("1"));
        // The line is written first and dated back five days afterwards, which makes it older than
        // the three-day-old lines that the first company's clean-up removes.
        db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_WrittenAt = :t WHERE voucherdetail_user_id = :u"),
                  {{QStringLiteral("t"), QDateTime::currentDateTime().addDays(-5)}, {QStringLiteral("u"), other.user}});
    }
    // The fixture's stock kinds carry value and invoice flags, as purchases and sales do.
    void valuedKinds()
    {
        // The tests of the valuation call this before posting their first document.
        f.setFlags(f.stockIn, {{2, u'+'}, {4, u'+'}, {9, u'+'}});
        f.setFlags(f.stockOut, {{3, u'+'}, {5, u'+'}, {10, u'+'}});
    }
    // The movements of a story: purchases and sales in two storages and two years, a
    // cancelled sale, a payment and a direct stock movement.
    void story()
    {
        // Product 1 ends with 10 - 4 = 6 in storage1 and 6 in storage2. The first purchase falls
        // in 2025 and the other movements in 2026, so the monthly balances span two years.
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("2"), QDate(2025, 11, 5));
        document(f.purchaseCode, f.supplier, f.co.storage2, f.product1, 6, QStringLiteral("3"), QDate(2026, 1, 7));
        document(f.salesCode, f.customer, f.co.storage1, f.product1, 4, QStringLiteral("5"), QDate(2026, 1, 20));
        // Cancelled before the last sale is posted: the posting's last debit date is that sale's.
        const qint64 cancelled = document(f.salesCode, f.customer, f.co.storage1, f.product2, 2, QStringLiteral("12"), QDate(2026, 2, 1));
        // The cancellation must report 1; otherwise the sale of 2 would still count and the
        // snapshots would describe another story.
        QCOMPARE(db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), cancelled}}).returnValue, 1);
        // Product 2 is sold here without having been bought, so the figures include a product with
        // exports alone.
        document(f.salesCode, f.customer, f.co.storage2, f.product2, 1, QStringLiteral("12"), QDate(2026, 2, 2));
        // The payment uses a kind created on the spot and is posted through VoucherCustomerUpdate,
        // not through the document method. It moves the customer's ledger by 7 and no stock.
        const qint64 pay = f.kind(1, QStringLiteral("ΕΙΣ"), {{0, u'+'}, {2, u'+'}});
        QCOMPARE(db().call(QStringLiteral("VoucherCustomerUpdate"), {{QStringLiteral("@User_id"), f.co.user},
                                                                     {QStringLiteral("@CustomerTransaction_ID"), pay},
                                                                     {QStringLiteral("@CustomerTransaction_ShopStorage_id"), f.co.storage1},
                                                                     {QStringLiteral("@Customer_ID"), f.customer},
                                                                     {QStringLiteral("@Voucher_TotalValue"), QStringLiteral("7")},
                                                                     {QStringLiteral("@Voucher_NetValue"), QStringLiteral("7")},
                                                                     {QStringLiteral("@Voucher_Date"), QDate(2026, 2, 10)}})
                     .returnValue,
                 1);
    }

private slots:
    void init()
    {
        f.setUp();
        // Runs after setUp because it writes into the database that setUp prepares.
        makeOther();
    }

    // Every rebuild restores what the posting kept, to the cent; a second run changes
    // nothing; the flags of the records rebuilt are cleared; company 2 stays as it was.
    void rebuildsRestoreWhatThePostingKept()
    {
        story();
        // The figures as the posting left them are the reference; the rebuilds are not compared
        // with numbers written by hand.
        const QStringList posted = kept(f.co.company);
        // An empty or nearly empty snapshot would make the comparisons below pass without testing
        // anything.
        QVERIFY(posted.size() > 15);
        const QStringList untouched = otherRows();
        spoil(f.co.company);
        // Shows that the damage is visible in the snapshot before the rebuilds are asked to undo
        // it.
        QVERIFY(kept(f.co.company) != posted);
        // The first pass starts from damaged figures, the second from correct ones. A rebuild that
        // added to what is there instead of replacing it would show up in the second pass.
        for (int run = 0; run < 2; ++run) {
            for (const char *p : {"Recalc_AllCustomersTransactions", "Recalc_AllCustomersBalances", "Recalc_AllStoragesTransactions",
                                  "Recalc_AllProductsBalances"})
                QCOMPARE(call(p).returnValue, 1);
            QCOMPARE(kept(f.co.company), posted);
        }
        // spoil raised this flag on every customer of the company, so a count of 0 means that the
        // rebuilds cleared them all. The next check does the same for the products.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Recalc = 1 AND Customer_Company_ID = :c"), {{QStringLiteral("c"), f.co.company}}), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE Product_Recalc = 1 AND product_company_id = :c"), {{QStringLiteral("c"), f.co.company}}), 0);
        QCOMPARE(otherRows(), untouched);
    }

    // The one pass over the company gives what the per-party and per-product calls give.
    void onePassEqualsThePerRecordCalls()
    {
        story();
        // The same damage is done again before the second method, so both start from the same
        // wrong figures and neither gains from the other's work.
        spoil(f.co.company);
        for (qint64 party : {f.customer, f.supplier}) {
            QCOMPARE(call("Recalc_Customers", {{QStringLiteral("@Customer_id"), party}}).returnValue, 1);
            QCOMPARE(call("Recalc_CustomersBalances", {{QStringLiteral("@Customer_id"), party}}).returnValue, 1);
        }
        // The component has no movement in the story, yet spoil gave its product row a quantity of
        // 3. It has to be recalculated too, or the per-record snapshot would keep the 3 and differ
        // from the company-wide one.
        for (qint64 product : {f.product1, f.product2, f.component}) {
            QCOMPARE(call("Recalc_Products", {{QStringLiteral("@Product_id"), product}}).returnValue, 1);
            QCOMPARE(call("Recalc_ProductsBalances", {{QStringLiteral("@Product_id"), product}}).returnValue, 1);
        }
        // The result of the single calls becomes the reference for the company-wide pass.
        const QStringList perRecord = kept(f.co.company);
        spoil(f.co.company);
        for (const char *p : {"Recalc_AllCustomersTransactions", "Recalc_AllCustomersBalances", "Recalc_AllStoragesTransactions",
                              "Recalc_AllProductsBalances"})
            QCOMPARE(call(p).returnValue, 1);
        QCOMPARE(kept(f.co.company), perRecord);
    }

    // The opening of 10 at 5.00 (last year's closing), imports of 10 at 6.00 and 10 at
    // 7.00, a closing stock of 15: FIFO keeps 5 at 6.00 and 10 at 7.00 (6.67), LIFO 5 at
    // 6.00 and 10 at 5.00 (5.33); the average over the year is 6.00, the last import 7.00.
    void valuationPrices_data()
    {
        // The type is a comma-separated list of the prices to compute: 0 the last import price, 1
        // the average, 2 LIFO and 3 FIFO. The standard value uses the same numbers to choose which
        // of them becomes the standard cost.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("standard");
        // FIFO is (5 × 6 + 10 × 7) / 15 = 6.67 and LIFO (5 × 6 + 10 × 5) / 15 = 5.33. The average
        // takes in the opening as well: (50 + 60 + 70) / 30 = 6.00, where the imports alone would
        // give 6.50.
        QTest::addColumn<QStringList>("closing"); // last in, average in, LIFO, FIFO, standard cost
        QTest::newRow("all four, FIFO stock") << "0,1,2,3" << 3 << QStringList{"7.00", "6.00", "5.33", "6.67", "6.67"};
        // Prices that were not asked for stay null rather than zero.
        QTest::newRow("default, last price stock") << "0,1" << 0 << QStringList{"7.00", "6.00", "null", "null", "7.00"};
        QTest::newRow("last price alone") << "0" << 0 << QStringList{"7.00", "null", "null", "null", "7.00"};
        // With LIFO alone selected, the standard cost must be LIFO too, since none of the other
        // prices is there to take.
        QTest::newRow("LIFO stock") << "2" << 2 << QStringList{"null", "null", "5.33", "null", "5.33"};
    }
    void valuationPrices()
    {
        QFETCH(QString, type);
        QFETCH(int, standard);
        QFETCH(QStringList, closing);
        valuedKinds();
        // This purchase becomes the opening of 2026, because nothing else moves in 2025.
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("5"), QDate(2025, 6, 5));
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("6"), QDate(2026, 1, 7));
        document(f.purchaseCode, f.supplier, f.co.storage2, f.product1, 10, QStringLiteral("7"), QDate(2026, 2, 7));
        // The selling price of 9 enters none of the expected costs; the sale matters for its
        // quantity, which brings 30 down to 15.
        document(f.salesCode, f.customer, f.co.storage1, f.product1, 15, QStringLiteral("9"), QDate(2026, 3, 1));
        // Two years have movements, 2025 and 2026, and the procedure reports 2.
        QCOMPARE(call("CreateFiscalPeriods").returnValue, 2);
        // A year of the common calendar in which this company moved nothing holds nothing up.
        db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year) VALUES (2024)"));
        // Taken after the periods are created, so the comparison at the end covers the valuation
        // steps alone.
        const QStringList untouched = otherRows();
        // The order matters: the twelve months come first, then the products that did not move,
        // then the prices, which are refused for a year whose months are not computed. Years have
        // to go upwards as well, since a year is refused while an earlier one is open.
        auto valueYear = [&](int year, const QString &kinds, int cost) {
            for (int month = 1; month <= 12; ++month)
                call("Recalc_ProductsValuations", {{QStringLiteral("@Year"), year}, {QStringLiteral("@Month"), month}, {QStringLiteral("@Type"), kinds}});
            call("Recalc_ProductsValuationsTransferNotMoved", {{QStringLiteral("@Year"), year}});
            call("Recalc_ProductsValuationsValues", {{QStringLiteral("@Year"), year}, {QStringLiteral("@StandardCost"), cost}, {QStringLiteral("@Type"), kinds}});
        };
        valueYear(2025, QStringLiteral("0,1"), 0);
        // 2026 opens with 2025's closing: 10 at its last price.
        QCOMPARE(rows(QStringLiteral("SELECT ProductValuation_TotalQTY, ProductValuation_StandardCost FROM ProductsValuations WHERE ProductValuation_Product_id = :p"
                                     " AND ProductValuation_Year = 2026 AND ProductValuation_Month = 0 AND ProductValuation_ShopStorage_id = 0"),
                      {{QStringLiteral("p"), f.product1}}),
                 QStringList{QStringLiteral("10.00|5.00")});
        // 2025 was valued with the default prices whatever the data row says, so all four cases
        // start from the same opening of 10 at 5.00.
        valueYear(2026, type, standard);
        // rows returns one joined string for each record, so the expected columns are joined the
        // same way into a list of one.
        const QStringList expected{closing.join(u'|')};
        QCOMPARE(rows(QStringLiteral("SELECT ProductValuation_ImportLast, ProductValuation_ImportYearAverage, ProductValuation_LIFO, ProductValuation_FIFO,"
                                     " ProductValuation_StandardCost FROM ProductsValuations WHERE ProductValuation_Product_id = :p"
                                     " AND ProductValuation_Year = 2026 AND ProductValuation_Month = 13 AND ProductValuation_ShopStorage_id = 0"),
                      {{QStringLiteral("p"), f.product1}}),
                 expected);
        // The months: per storage, transfers out; the closing over all storages.
        QCOMPARE(rows(QStringLiteral("SELECT ProductValuation_ShopStorage_id, ProductValuation_Month, ProductValuation_TotalQTY, ProductValuation_ImportQTY,"
                                     " ProductValuation_ExportQTY, ProductValuation_ImportTimolQTY, ProductValuation_ImportVALUE FROM ProductsValuations"
                                     " WHERE ProductValuation_Product_id = :p AND ProductValuation_Year = 2026 AND ProductValuation_Month BETWEEN 1 AND 13"
                                     " ORDER BY ProductValuation_Month, ProductValuation_ShopStorage_id"),
                      {{QStringLiteral("p"), f.product1}}),
                 (QStringList{QStringLiteral("%1.00|1.00|20.00|10.00|0.00|10.00|60.00").arg(f.co.storage1),
                              QStringLiteral("%1.00|2.00|10.00|10.00|0.00|10.00|70.00").arg(f.co.storage2),
                              QStringLiteral("%1.00|3.00|5.00|0.00|15.00|0.00|0.00").arg(f.co.storage1),
                              QStringLiteral("0.00|13.00|15.00|20.00|15.00|20.00|130.00")}));
        // Company 1's valuation marks its own months only.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FiscalPeriodsMonths WHERE FiscalPeriodMonth_Company_id = :c AND FiscalPeriodMonth_Year = 2026"
                                        " AND FiscalPeriodMonth_Valuation = 1 AND FiscalPeriodMonth_ValuationValues = 1"),
                         {{QStringLiteral("c"), f.co.company}}),
                 14);
        QCOMPARE(otherRows(), untouched);
    }

    // A transfer between storages is no import or export of the company.
    void transfersAreTakenOut()
    {
        // Two kinds are created for the two sides of a transfer; they share a flag with opposite
        // signs, plus for the side coming in and minus for the side going out.
        const qint64 in = f.kind(3, QStringLiteral("ΕΝΔ+"), {{2, u'+'}, {14, u'+'}});
        const qint64 out = f.kind(3, QStringLiteral("ΕΝΔ-"), {{3, u'+'}, {14, u'-'}});
        valuedKinds();
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("5"), QDate(2026, 1, 5));
        // Each tuple is one side of the same transfer of 4 pieces: into storage2 as an import, out
        // of storage1 as an export. The rows are inserted directly and do not pass through the
        // posting.
        for (const auto &[kind, storage, qi, qo] : {std::tuple{in, f.co.storage2, 4, 0}, std::tuple{out, f.co.storage1, 0, 4}})
            db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Year,"
                                     " StorageTransaction_Month, StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                     " StorageTransaction_ShopStorage_ID, StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity)"
                                     " VALUES (:c, :d, 2026, 1, :k, :p, 4, :s, :qi, :qo)"),
                      {{QStringLiteral("c"), f.co.company}, {QStringLiteral("d"), QDate(2026, 1, 9)}, {QStringLiteral("k"), kind},
                       {QStringLiteral("p"), f.product1}, {QStringLiteral("s"), storage}, {QStringLiteral("qi"), qi}, {QStringLiteral("qo"), qo}});
        // As the transfer was not posted, the product's monthly balances are rebuilt first, so
        // that they take it in before the month is valued.
        QCOMPARE(call("Recalc_ProductsBalances", {{QStringLiteral("@Product_id"), f.product1}}).returnValue, 1);
        QCOMPARE(call("Recalc_ProductsValuations", {{QStringLiteral("@Year"), 2026}, {QStringLiteral("@Month"), 1}}).returnValue, 1);
        // Storage1 holds 10 - 4 = 6 and storage2 holds 4, so the transfer counts in the
        // quantities. The imports stay at the 10 purchased and the exports at 0 in both storages.
        QCOMPARE(rows(QStringLiteral("SELECT ProductValuation_ShopStorage_id, ProductValuation_TotalQTY, ProductValuation_ImportQTY, ProductValuation_ExportQTY"
                                     " FROM ProductsValuations WHERE ProductValuation_Product_id = :p AND ProductValuation_Month = 1 ORDER BY 1"),
                      {{QStringLiteral("p"), f.product1}}),
                 (QStringList{QStringLiteral("%1.00|6.00|10.00|0.00").arg(f.co.storage1), QStringLiteral("%1.00|4.00|0.00|0.00").arg(f.co.storage2)}));
    }

    // The order checks and the selection refuse with the Greek message and change nothing.
    void refusals_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        // 2025 has a purchase and has not been valued, so 2026 may not start.
        QTest::newRow("an earlier year not valued") << "Recalc_ProductsValuations" << 2026 << "0,1" << u8("Υπάρχουν προηγούμενες χρονιές που δεν έχουν υπολογιστεί.");
        // None of the months of 2025 has been computed when the prices are asked for.
        QTest::newRow("prices before the table") << "Recalc_ProductsValuationsValues" << 2025 << "0,1" << u8("Για το επιλεγμένο έτος υπάρχουν εγγραφές που δεν έχουν υπολογιστεί.");
        // The year is one that could be valued, so the empty selection is the only reason left to
        // refuse.
        QTest::newRow("no price kind") << "Recalc_ProductsValuations" << 2025 << "" << u8("Επιλέξτε τιμές προς υπολογισμό!");
        QTest::newRow("year 0") << "Recalc_ProductsValuations" << 0 << "0" << u8("Επιλέξτε έτος.");
    }
    void refusals()
    {
        QFETCH(QString, procedure);
        QFETCH(int, year);
        QFETCH(QString, type);
        QFETCH(QString, message);
        valuedKinds();
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("5"), QDate(2025, 6, 5));
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("6"), QDate(2026, 1, 7));
        call("CreateFiscalPeriods");
        // Taken after the periods are created, so a difference can only come from the refused
        // call.
        const QStringList before = rows(QStringLiteral("SELECT * FROM ProductsValuations"));
        try {
            Params p{{QStringLiteral("@Year"), year}, {QStringLiteral("@Type"), type}};
            // The month belongs to the procedure that fills the table; the one that computes the
            // prices works on a whole year.
            if (procedure == QLatin1String("Recalc_ProductsValuations"))
                p.insert(QStringLiteral("@Month"), 1);
            // The temporary byte array lives until the end of the full expression, so the pointer
            // stays valid during the call.
            call(procedure.toLatin1().constData(), p);
            // Reached only when the call did not throw, which is a failure here.
            QFAIL("not refused");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(rows(QStringLiteral("SELECT * FROM ProductsValuations")), before);
        // The sales cost without a year is refused too.
        const QStringList costs = rows(QStringLiteral("SELECT Voucher_id, Voucher_NetCost FROM Vouchers ORDER BY 1"));
        // This procedure refuses by returning -1, not by throwing, so it is checked outside the
        // try block.
        QCOMPARE(call("Recalc_AllVouchersNetCosts", {{QStringLiteral("@Year"), 0}}).returnValue, -1);
        QCOMPARE(rows(QStringLiteral("SELECT Voucher_id, Voucher_NetCost FROM Vouchers ORDER BY 1")), costs);
    }

    // The clean-ups take what is stale and leave a document being entered (its scratch
    // lines) and one being edited (its working copy) on another workstation.
    void cleanUpsLeaveWorkInProgress()
    {
        story();
        const QStringList untouched = otherRows();
        // A second connection to the same database plays the other workstation.
        const std::unique_ptr<Database> second = f.tdb->connect();
        // This local name hides the member that holds the second company; otherRows still reads
        // the member.
        Database &other = *second;
        // Another workstation: a new document being typed and a working copy of an edit.
        PostingFixture::line(other, f.co.user, QStringLiteral("ws2"), -1, f.product1, QStringLiteral("1"), QStringLiteral("5"));
        // The lock time is now, the one thing that sets this working copy apart from the week-old
        // one inserted below.
        other.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, Voucher_myMode, Voucher_LockTime) VALUES (:c, 1, :t)"),
                   {{QStringLiteral("c"), f.co.company}, {QStringLiteral("t"), QDateTime::currentDateTime()}});
        // Left behind: a slot untouched for days, a working copy of last week, a header
        // without lines, a movement without a kind.
        PostingFixture::line(db(), f.co.user, QStringLiteral("gone"), -1, f.product1, QStringLiteral("1"), QStringLiteral("5"));
        PostingFixture::line(db(), f.co.user, QStringLiteral("gone"), -1, f.product2, QStringLiteral("1"), QStringLiteral("5"));
        // Only the lines of the session 'gone' are dated back; those of 'ws2' keep the time of
        // their writing.
        db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_WrittenAt = :t WHERE voucherdetail_session = 'gone'"),
                  {{QStringLiteral("t"), QDateTime::currentDateTime().addDays(-3)}});
        // Staleness is judged by WrittenAt, so the live line must have got one when it was
        // written.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_session = 'ws2' AND voucherdetail_WrittenAt IS NOT NULL")), 1);
        db().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, Voucher_myMode, Voucher_LockTime) VALUES (:c, 1, :t)"),
                  {{QStringLiteral("c"), f.co.company}, {QStringLiteral("t"), QDateTime::currentDateTime().addDays(-7)}});
        // The header gets no line and is not posted, which is what the clean-up looks for.
        f.postHeader(db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("0"), QStringLiteral("0"), f.date);
        // The transaction id of 0 refers to no kind.
        db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                                 " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID) VALUES (:c, :d, 0, :p, :s)"),
                  {{QStringLiteral("c"), f.co.company}, {QStringLiteral("d"), f.date}, {QStringLiteral("p"), f.product2}, {QStringLiteral("s"), f.co.storage1}});
        // The count still includes the header without lines, so one fewer is expected after the
        // clean-up.
        const qint64 documents = f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_myMode = 0 AND Voucher_Company_ID = :c"), {{QStringLiteral("c"), f.co.company}});

        const ProcResult v = call("ClearFalseVouchers");
        // One header and one copy: the counts leave out the fresh copy of the other workstation
        // and the stale ones of the second company.
        QCOMPARE(v.output(QStringLiteral("@Headers")).toInt(), 1);
        QCOMPARE(v.output(QStringLiteral("@Copies")).toInt(), 1);
        // The two lines of 'gone'. The second company's line is older still but is neither counted
        // nor removed.
        QCOMPARE(call("TruncateDetailsTemp").returnValue, 2);
        const ProcResult t = call("ClearFalseCustomersTransactions");
        QCOMPARE(t.output(QStringLiteral("@Stock")).toInt(), 1);
        // The story left the customers' ledger in order, so there is nothing to take there.
        QCOMPARE(t.output(QStringLiteral("@Customers")).toInt(), 0);
        // What the other workstation is doing is all there; the posted documents too.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_session = 'ws2'")), 1);
        // The copy that remains is the one locked just now on the other connection.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_myMode = 1 AND Voucher_Company_ID = :c"), {{QStringLiteral("c"), f.co.company}}), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_myMode = 0 AND Voucher_Company_ID = :c"), {{QStringLiteral("c"), f.co.company}}),
                 documents - 1);
        // The second company has a header without lines, an old copy and an old scratch line of
        // its own; all three must still be there.
        QCOMPARE(otherRows(), untouched);
    }

    // The window's counts: a clean-up reports what it removed after the completion message.
    void windowReportsTheCounts()
    {
        Session session;
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        // A header without lines gives the clean-up exactly one thing to remove.
        f.postHeader(db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("0"), QStringLiteral("0"), f.date);
        TRecalc_form form(db(), session);
        QStringList told;
        form.tell = [&](const QString &text) { told << text; };
        form.show();
        // The button is looked up by its object name, so renaming it in the form breaks this test.
        form.findChild<QPushButton *>(QStringLiteral("ClearFalseVoucher"))->click();
        // The completion text and the counts arrive as one message, not two.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.at(0).startsWith(u8("Η Διαδικασία Ολοκληρώθηκε επιτυχώς.")) && told.at(0).contains(u8("Κεφαλίδες χωρίς γραμμές : 1")),
                 qPrintable(told.at(0)));
        // The run also leaves one entry in the log under the procedure's name.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_Description = 'ClearFalseVouchers'")), 1);
    }

    // The sales cost of a year: every sales document's lines at the products' last purchase
    // prices; purchases, other years and company 2 stay as they were.
    void salesCostOfTheYear()
    {
        // Three documents, one for each case: a sale in the chosen year, a sale in another year
        // and a purchase in the chosen year.
        const qint64 sale = document(f.salesCode, f.customer, f.co.storage1, f.product1, 3, QStringLiteral("9"), QDate(2026, 2, 1));
        const qint64 lastYear = document(f.salesCode, f.customer, f.co.storage1, f.product1, 1, QStringLiteral("9"), QDate(2025, 2, 1));
        const qint64 purchase = document(f.purchaseCode, f.supplier, f.co.storage1, f.product2, 2, QStringLiteral("8"), QDate(2026, 2, 1));
        // Runs after the posting and marks all documents with 99, so a cost that was not
        // recomputed can be recognised. It reaches the second company too, so the snapshot below
        // has to come after it.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_NetCost = 99"));
        const QStringList untouched = otherRows();
        QCOMPARE(call("Recalc_AllVouchersNetCosts", {{QStringLiteral("@Year"), 2026}}).returnValue, 1);
        auto cost = [&](qint64 v) {
            return f.money(QStringLiteral("SELECT Voucher_NetCost FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        };
        // Product 1 is not bought in this test, so the 4.50 comes from the fixture. The selling
        // price of 9 plays no part in the cost.
        QCOMPARE(cost(sale), m("13.5")); // 3 at the last purchase price 4.50
        QCOMPARE(cost(lastYear), Money(99));
        QCOMPARE(cost(purchase), Money(99));
        QCOMPARE(otherRows(), untouched);
    }

    // A user without the window's right: the window says so and offers nothing, and the
    // procedures refuse him too.
    void withoutTheRightNothingRuns()
    {
        // The new user belongs to the company but is granted no right, so belonging to it is not
        // enough.
        const qint64 clerk = insertId(db(), QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                           " Security_User_password) VALUES (:c, 'clerk', 'x') RETURNING Security_User_id"),
                                      {{QStringLiteral("c"), f.co.company}});
        Session session;
        session.User_ID = int(clerk);
        session.Company_ID = int(f.co.company);
        TRecalc_form form(db(), session);
        QStringList told;
        form.tell = [&](const QString &text) { told << text; };
        form.show();
        // The refusal comes from opening the window, before any button is pressed, and is the only
        // message.
        QCOMPARE(told, QStringList{rightRefusedMessage()});
        QVERIFY(!form.pages()->isEnabled());
        // The story is posted as the fixture's user, so there are figures that a procedure run by
        // the clerk could change.
        story();
        const QStringList before = kept(f.co.company);
        for (const char *p : {"Recalc_AllCustomersTransactions", "Recalc_AllStoragesTransactions", "ClearFalseVouchers", "TruncateDetailsTemp"}) {
            try {
                // Called on the database directly, because the call helper would put in the
                // fixture's user and the refusal would not be tested.
                db().call(QLatin1String(p), {{QStringLiteral("@User_id"), clerk}});
                QFAIL(p);
            } catch (const DbError &e) {
                // Only the start of the message is compared, so a procedure may add its own text
                // after it.
                QVERIFY2(e.message().startsWith(rightRefusedMessage()), p);
            }
        }
        QCOMPARE(kept(f.co.company), before);
    }

    // "Διαγραφή επιλεγμένου έτους" asks first; on Yes the company's rows of the year go and
    // its months start again.
    void deletingTheYearAsksFirst()
    {
        valuedKinds();
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("5"), QDate(2026, 1, 5));
        call("CreateFiscalPeriods");
        // The months are computed but not the prices; rows and marks on the months are all this
        // test needs.
        for (int month = 1; month <= 12; ++month)
            call("Recalc_ProductsValuations", {{QStringLiteral("@Year"), 2026}, {QStringLiteral("@Month"), month}});
        const QStringList untouched = otherRows();
        Session session;
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        TRecalc_form form(db(), session);
        // The answer is captured by reference, so changing the variable between two clicks changes
        // what the next question gets.
        QStringList told, asked;
        bool answer = false;
        form.tell = [&](const QString &text) { told << text; };
        form.ask = [&](const QString &text) { asked << text; return answer; };
        form.show();
        form.pages()->setCurrentIndex(2);
        // The year is set after the ask and tell callbacks are in place; the grid then shows it
        // with one row for each of the months 0 to 13.
        form.valuationYear()->setValue(2026);
        QCOMPARE(form.monthsGrid()->rowCount(), 14);
        // This cell is ticked while the year is valued and is read again after the deletion, when
        // it must be clear.
        QCOMPARE(form.monthsGrid()->item(1, 2)->checkState(), Qt::Checked);
        // The local name hides the rows helper for the rest of the test.
        const qint64 rows = f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsValuations WHERE ProductValuation_Company_id = :c"), {{QStringLiteral("c"), f.co.company}});
        // Without rows to begin with, the check after the refused question would prove nothing.
        QVERIFY(rows > 0);
        QPushButton *remove = form.findChild<QPushButton *>(QStringLiteral("deleteall"));
        // The first click is answered with No: the question is asked once and the row count stays
        // the same.
        remove->click();
        QCOMPARE(asked, QStringList{u8("Είστε σίγουρος για τη διαγραφή των αποτιμήσεων;")});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsValuations WHERE ProductValuation_Company_id = :c"), {{QStringLiteral("c"), f.co.company}}), rows);
        answer = true;
        remove->click();
        // A single message after two clicks: the one answered with No reports nothing.
        QCOMPARE(told, QStringList{u8("Η Διαδικασία Ολοκληρώθηκε επιτυχώς.")});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsValuations WHERE ProductValuation_Company_id = :c AND ProductValuation_Year = 2026"),
                         {{QStringLiteral("c"), f.co.company}}),
                 0);
        QCOMPARE(form.monthsGrid()->item(1, 2)->checkState(), Qt::Unchecked);
        QCOMPARE(otherRows(), untouched);
    }

    // "Διαγραφή .grd αρχείων" takes the grid layouts of the workstation's Uses folder and
    // nothing else.
    void gridLayoutsAloneAreDeleted()
    {
        QTemporaryDir station;
        // The workstation folder is global state, not part of the fixture, so it is pointed at a
        // temporary directory here and reset at the end of the test.
        Workstation::setFolder(station.path());
        const QString uses = Workstation::usesFolder();
        // Only the first two names are layouts to delete. The others are near misses: another
        // extension, .grd in the middle of the name, and the extension in capitals.
        for (const char *name : {"TableData_admin.grd", "PivotData_admin.grd", "notes.txt", "TableData.grd.bak", "Upper.GRD"}) {
            QFile file(QDir(uses).filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A directory whose name ends in .grd must stay, since only files are to go.
        QVERIFY(QDir(uses).mkdir(QStringLiteral("kept.grd")));
        // A file with the right extension, but beside the Uses folder and not in it.
        QFile outside(QDir(station.path()).filePath(QStringLiteral("outside.grd")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        // This object lives until the end of the test, so it is closed by hand; the files in the
        // loop close when they go out of scope.
        outside.close();
        Session session;
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        TRecalc_form form(db(), session);
        form.tell = [](const QString &) {};
        // The handler is called directly, without showing the window or looking for its button.
        form.deleteGRD_btnClick();
        // Directories are listed along with files, so kept.grd appears if it survived.
        QStringList left = QDir(uses).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The sort is case-sensitive, which puts the capitals T and U ahead of k and n, as in the
        // expected list.
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("TableData.grd.bak"), QStringLiteral("Upper.GRD"), QStringLiteral("kept.grd"), QStringLiteral("notes.txt")}));
        QVERIFY(QFile::exists(outside.fileName()));
        Workstation::setFolder(QString());
    }
};

KOVIRA_DB_TEST_MAIN(RecalcToolsTest)
#include "tdb_recalc_tools.moc"
