// The recalculation window on the engine under test: the flagged products and customers
// computed again from their movements, the monthly balances rebuilt (a year locked for
// stock kept), the movements whose document is gone cleared first, and the counts on the
// buttons.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "stock/procedures/StockRecalc.h"
#include "stock/ui/TRecalc_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Posts purchases and sales through the fixture, damages the stored figures with SQL, presses the
// window's buttons and compares the result with a snapshot taken after posting. The form's tell
// callback is replaced by a lambda that collects the messages, so completion is checked as text.
// The button captions carry the number of flagged records and are read before and after a run. One
// test calls ClearOrphanMovements directly, as users of two companies, to show whose movements it
// removes.
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// The same object serves all tests, but init runs before each of them and before each data row, so
// documents posted by one case are gone in the next.
class RecalcFormTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Session session;

    // Writes the header, adds one line under its id and then posts it. The header's net has to
    // match the line: 10 pieces at 2 give 20.00. Returns the voucher id, which the tests need to
    // take the document apart later.
    qint64 document(qint64 code, qint64 party, qint64 storage, qint64 product, int qty, const QString &price, const QDate &date)
    {
        const Money net = Money::fromString(price) * qty;
        const qint64 v = f.postHeader(f.db(), f.co.company, code, storage, party, net.toString(2), QStringLiteral("0"), date, 1);
        f.line(v, product, QString::number(qty), price);
        // QCOMPARE leaves its function with a bare return, which does not compile in one that
        // returns qint64. Inside the lambda a failure is recorded and the voucher id is still
        // returned.
        [&] { QCOMPARE(f.insert(v).returnValue, 1); }();
        return v;
    }
    // Every monthly row of the product: storage|year-month|quantity|in|out|in value|out value.
    QStringList balances(qint64 product)
    {
        QStringList out;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT ProductBalance_Storage_id, ProductBalance_YearMonth, ProductBalance_Quantity,"
                                                  " ProductBalance_ImportQuantity, ProductBalance_ExportQuantity, ProductBalance_ImportValue,"
                                                  " ProductBalance_ExportValue FROM ProductsBalances WHERE ProductBalance_Product_id = :p"
                                                  " ORDER BY ProductBalance_Storage_id, ProductBalance_YearMonth"),
                                   {{QStringLiteral("p"), product}});
        while (q.next()) {
            QStringList row{q.value(0).toString(), q.value(1).toString()};
            // The storage and the month stay as plain text; the five figures go through Money with
            // two decimals, so 10 and 10.00 from the database give the same string.
            for (int i = 2; i < 7; ++i)
                row << Money::fromVariant(q.value(i)).toString(2);
            out << row.join(u'|');
        }
        // q refers to a query this method does not own, so its result set is released here once
        // the rows are copied.
        q.finish();
        return out;
    }
    // Table and column names cannot be bound as parameters, so they are put into the SQL as text;
    // pass literals only. The count covers all companies.
    qint64 flagged(const char *table, const char *flag)
    {
        return f.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1").arg(QLatin1String(table), QLatin1String(flag)));
    }

private slots:
    void init()
    {
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
    }

    void registeredUnderItsName() { QVERIFY(FormRegistry::global().has(QStringLiteral("TRecalc_form"))); }

    void productsRebuiltFromTheirMovements_data()
    {
        QTest::addColumn<bool>("lockFirstYear");
        QTest::newRow("open years") << false;
        // Of the movements posted below, only the purchase of November 2025 falls in the locked
        // year.
        QTest::newRow("2025 locked for stock") << true;
    }
    void productsRebuiltFromTheirMovements()
    {
        QFETCH(bool, lockFirstYear);
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product1, 10, QStringLiteral("2"), QDate(2025, 11, 5));
        document(f.purchaseCode, f.supplier, f.co.storage2, f.product1, 6, QStringLiteral("3"), QDate(2026, 1, 7));
        document(f.salesCode, f.customer, f.co.storage1, f.product1, 4, QStringLiteral("5"), QDate(2026, 1, 20));
        const qint64 gone = document(f.salesCode, f.customer, f.co.storage1, f.product1, 1, QStringLiteral("5"), QDate(2026, 2, 2));
        document(f.purchaseCode, f.supplier, f.co.storage1, f.product2, 3, QStringLiteral("1"), QDate(2026, 2, 2));
        const QStringList posted = balances(f.product1);
        // One row for each storage and month, ordered by storage: storage1 in 202511, 202601 and
        // 202602, then storage2 in 202601. The indexes used further down rely on this order.
        QCOMPARE(posted.size(), 4);
        const QStringList other = balances(f.product2);
        // The sale of February loses its header (a document half removed): its movements stay.
        f.db().exec(QStringLiteral("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), gone}});
        f.db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), gone}});
        // Deleting the document leaves its stock movement behind, which is the orphan the run has
        // to clear.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), {{QStringLiteral("v"), gone}}), 1);
        if (lockFirstYear)
            f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked, FiscalPeriod_CustomersLocked)"
                                       " VALUES (2025, 1, 0)"));
        // Figures gone wrong; product 1 is flagged, product 2 is not.
        f.db().exec(QStringLiteral("UPDATE ProductsBalances SET ProductBalance_Quantity = 77, ProductBalance_ImportQuantity = 77"));
        f.db().exec(QStringLiteral("UPDATE Products SET Product_Recalc = CASE WHEN product_id = :p THEN 1 ELSE 0 END"), {{QStringLiteral("p"), f.product1}});
        // With all customer flags at 0, the 1 shown on the customers' button later can only come
        // from the products' run.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_Recalc = 0"));

        TRecalc_form form(f.db(), session);
        QStringList told;
        // Set before the form is shown and clicked, so every message of the run lands in the list.
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        QCOMPARE(form.productsButton()->text(), u8("Αποθήκη - 1"));
        form.productsButton()->click();
        QCOMPARE(told, QStringList{u8("Η Διαδικασία Ολοκληρώθηκε επιτυχώς.")});
        // The window must accept input again once the run is over.
        QVERIFY(form.isEnabled());
        // The orphan's movement is gone, so February has no row; the rest is as posted, but
        // a locked year keeps what it held.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), {{QStringLiteral("v"), gone}}), 0);
        // Rows 0 and 1 are storage1 in 202511 and 202601; row 2, the orphan's February, is skipped
        // and row 3 is storage2.
        QStringList expected = posted.mid(0, 2);
        expected << posted.at(3);
        // The locked row keeps the two 77s written by the UPDATE above. Its import value was not
        // damaged and is still 10 × 2 = 20.00.
        if (lockFirstYear)
            expected[0] = QStringLiteral("%1|202511|77.00|77.00|0.00|20.00|0.00").arg(f.co.storage1);
        QCOMPARE(balances(f.product1), expected);
        // Product 2 got the same 77s, so differing from its snapshot means the run passed it by.
        QVERIFY(balances(f.product2) != other); // not flagged: left alone
        // 10 bought less 4 sold; the orphaned sale of 1 no longer counts, whether 2025 is locked
        // or not.
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(6));
        QCOMPARE(flagged("Products", "Product_Recalc"), 0);
        QCOMPARE(form.productsButton()->text(), u8("Αποθήκη - 0"));
        QCOMPARE(form.productsBar()->value(), form.productsBar()->maximum());
        // The customer of the orphan's ledger rows is flagged for its own run.
        QCOMPARE(form.customersButton()->text(), u8("Πελάτες - Προμηθευτές - 1"));
        form.customersButton()->click();
        QCOMPARE(flagged("Customers", "Customer_Recalc"), 0);
        QCOMPARE(form.customersButton()->text(), u8("Πελάτες - Προμηθευτές - 0"));
        // One message for each of the two runs.
        QCOMPARE(told.size(), 2);
    }

    // An empty run is not an error: with 0 on the button, the click still ends in the same
    // completion message.
    void nothingFlaggedStillCompletes()
    {
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_Recalc = 0"));
        TRecalc_form form(f.db(), session);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.show();
        QCOMPARE(form.customersButton()->text(), u8("Πελάτες - Προμηθευτές - 0"));
        form.customersButton()->click();
        QCOMPARE(told, QStringList{u8("Η Διαδικασία Ολοκληρώθηκε επιτυχώς.")});
    }

    void orphansOfAnotherCompanyStay()
    {
        const qint64 v = document(f.salesCode, f.customer, f.co.storage1, f.product1, 2, QStringLiteral("5"), f.date);
        f.db().exec(QStringLiteral("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), v}});
        f.db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη Α.Ε."), QStringLiteral("Q"));
        // The user id decides the company. Run by the other company's user, the procedure reports
        // 0 and the orphan stays; the same call by the owner's user then removes two movements.
        QCOMPARE(f.db().call(QStringLiteral("ClearOrphanMovements"), {{QStringLiteral("@User_id"), other.user}}).returnValue, 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"), {{QStringLiteral("v"), v}}), 1);
        // The company's own: one stock and one ledger movement.
        QCOMPARE(f.db().call(QStringLiteral("ClearOrphanMovements"), {{QStringLiteral("@User_id"), f.co.user}}).returnValue, 2);
    }
};

KOVIRA_DB_TEST_MAIN(RecalcFormTest)
#include "tdb_recalc_form.moc"
