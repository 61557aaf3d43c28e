// The recalculation of a party's figures: documents and movements posted through the real
// posting path, the figures then spoiled, and the recalculation must give back exactly what
// the posting had built, on the record, per storage and per month.
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

// Chooses the postings the data-driven test makes before it spoils the figures. Two stories work
// on the fixture's customer and SupplierPurchasesAndPayment on its supplier, so the switch further
// down also decides whose figures are compared.
enum class Story { SalesInTwoStoragesAndPayment, CancelledSale, SupplierPurchasesAndPayment };

} // namespace

// addColumn and QFETCH handle the value through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace and ahead of the
// first addColumn<Story>.
Q_DECLARE_METATYPE(Story)

class TestCustomerRecalc : public QObject {
    Q_OBJECT
    PostingFixture f;

    Database &db() { return f.db(); }

    // Posts a movement straight to a party, with no document id among the parameters. Total and
    // net get the same text, so no tax part is passed. Callers take a returnValue above zero as
    // success.
    ProcResult move(qint64 party, qint64 kind, qint64 storage, const QString &total, const QDate &date)
    {
        return db().call(QStringLiteral("VoucherCustomerUpdate"), {{QStringLiteral("@User_id"), f.co.user},
                                                                   {QStringLiteral("@CustomerTransaction_ID"), kind},
                                                                   {QStringLiteral("@CustomerTransaction_ShopStorage_id"), storage},
                                                                   {QStringLiteral("@Customer_ID"), party},
                                                                   {QStringLiteral("@Voucher_TotalValue"), total},
                                                                   {QStringLiteral("@Voucher_NetValue"), total},
                                                                   {QStringLiteral("@Voucher_Date"), date}});
    }

    // Posts a document of one line: first the header with its totals, then the line, and last the
    // insert. Five pieces at 10 make 50 net and 12 tax at 0.24, so the customer's balance rises by
    // 62, the figure the button test expects.
    qint64 sale(qint64 storage, const QString &qty, const QString &price)
    {
        const Money net = Money::fromString(qty) * Money::fromString(price);
        const qint64 v = PostingFixture::postHeader(db(), f.co.company, f.salesCode, storage, f.customer, net.toString(4),
                                                    (net * Money::fromString(QStringLiteral("0.24"))).round(2).toString(4), f.date);
        f.line(v, f.product1, qty, price);
        const ProcResult r = f.insert(v);
        // A refusal is only logged and the id is returned all the same, so a caller learns of it
        // through its own comparisons.
        if (r.returnValue != 1)
            qWarning() << "insert refused" << r.returnValue << r.outputs;
        return v;
    }

    // Everything the recalculation rebuilds, as text lines that compare in one QCOMPARE.
    QStringList figures(qint64 party)
    {
        // The order of the lines matters: the party's line comes first, since the test reads it
        // with first(), then the storages, then the months. The ORDER BY clauses below keep two
        // calls comparable, because SQL promises no row order without them.
        QStringList out;
        const Binds b{{QStringLiteral("c"), party}};
        auto money = [](const QVariant &v) { return Money::fromVariant(v).toString(2); };
        auto date = [](const QVariant &v) { return ledger::toDate(v).toString(Qt::ISODate); };
        // The two counters are printed as they come, so without COALESCE a NULL would read as
        // empty text and differ from a 0 that means the same.
        QSqlQuery &c = db().exec(QStringLiteral("SELECT Customer_balance, Customer_xrewsh_proodeftika, Customer_pistwsh_proodeftika,"
                                                " COALESCE(Customer_VouchersCounter, 0), Customer_VouchersSum, COALESCE(Customer_pistwtikaCounter, 0),"
                                                " Customer_pistwtikaSum, Customer_sumTziros, Customer_Bonus, Customer_BonusPaid,"
                                                " Customer_xrewsh_dateoflast, Customer_pistwsh_dateoflast FROM Customers WHERE Customer_id = :c"),
                                 b);
        // The first arg call fills %1 to %9 and the second fills what is left, %10 to %12. A party
        // that does not exist gives no line.
        if (c.next())
            out << QStringLiteral("party balance=%1 debit=%2 credit=%3 docs=%4/%5 credits=%6/%7 turnover=%8 bonus=%9/%10 last=%11/%12")
                       .arg(money(c.value(0)), money(c.value(1)), money(c.value(2)), c.value(3).toString(), money(c.value(4)),
                            c.value(5).toString(), money(c.value(6)), money(c.value(7)), money(c.value(8)))
                       .arg(money(c.value(9)), date(c.value(10)), date(c.value(11)));
        QSqlQuery &s = db().exec(QStringLiteral("SELECT CustomerStorage_ShopStorage_id, CustomerStorage_Customer_Balance,"
                                                " CustomerStorage_Customer_Xrewsh_Proodeftika, CustomerStorage_Customer_Pistwsh_Proodeftika,"
                                                " CustomerStorage_Customer_VouchersCounter, CustomerStorage_Customer_VouchersSum,"
                                                " CustomerStorage_Customer_SumTziros, CustomerStorage_Customer_Xrewsh_DateofLast,"
                                                " CustomerStorage_Customer_Pistwsh_DateofLast FROM CustomersStorages"
                                                " WHERE CustomerStorage_customer_id = :c ORDER BY CustomerStorage_ShopStorage_id"),
                                 b);
        // Storage ids differ from one database to another, so the text says 1 for storage1 and 2
        // for whatever else turns up.
        while (s.next())
            out << QStringLiteral("storage %1 balance=%2 debit=%3 credit=%4 docs=%5/%6 turnover=%7 last=%8/%9")
                       .arg(s.value(0).toLongLong() == f.co.storage1 ? QStringLiteral("1") : QStringLiteral("2"), money(s.value(1)),
                            money(s.value(2)), money(s.value(3)), s.value(4).toString(), money(s.value(5)), money(s.value(6)),
                            date(s.value(7)), date(s.value(8)));
        QSqlQuery &m = db().exec(QStringLiteral("SELECT CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month,"
                                                " CustomerBalance_Xrewsh, CustomerBalance_Pistwsh, CustomerBalance_Tziros FROM CustomersBalances"
                                                " WHERE CustomerBalance_Customer_id = :c"
                                                " ORDER BY CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month"),
                                 b);
        while (m.next())
            out << QStringLiteral("month %1 %2-%3 debit=%4 credit=%5 turnover=%6")
                       .arg(m.value(0).toLongLong() == f.co.storage1 ? QStringLiteral("1") : QStringLiteral("2"), m.value(1).toString(),
                            m.value(2).toString(), money(m.value(3)), money(m.value(4)), money(m.value(5)));
        return out;
    }

    // Damages the figures in several ways at once: wrong numbers, a date set to NULL and month
    // rows removed. It also raises Customer_Recalc, which the test later expects to find lowered.
    // The documents and movements stay untouched, as they are what the figures are rebuilt from.
    void spoil(qint64 party)
    {
        const Binds b{{QStringLiteral("c"), party}};
        db().exec(QStringLiteral("UPDATE Customers SET Customer_balance = 999, Customer_xrewsh_proodeftika = 1, Customer_VouchersCounter = 42,"
                                 " Customer_sumTziros = -3, Customer_Bonus = 8, Customer_xrewsh_dateoflast = NULL, Customer_Recalc = 1"
                                 " WHERE Customer_id = :c"),
                  b);
        db().exec(QStringLiteral("UPDATE CustomersStorages SET CustomerStorage_Customer_Balance = 5, CustomerStorage_Customer_VouchersSum = 0"
                                 " WHERE CustomerStorage_customer_id = :c"),
                  b);
        // With the month rows gone, a recalculation that merely updated existing rows would leave
        // the month lines out and fail the comparison.
        db().exec(QStringLiteral("DELETE FROM CustomersBalances WHERE CustomerBalance_Customer_id = :c"), b);
    }

    // Runs one of the two recalculation procedures for a party. A user of 0 stands for the
    // fixture's own user; another id lets a test call as somebody from a different company.
    int recalc(const QString &procedure, qint64 party, qint64 user = 0)
    {
        return db()
            .call(procedure, {{QStringLiteral("@User_id"), user ? user : f.co.user}, {QStringLiteral("@Customer_id"), party}})
            .returnValue;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Qt Test calls init before each data row, so the bonus policy is switched on again after
        // every setUp. With it on, the bonus columns take part in the comparison.
        f.db().exec(QStringLiteral("UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 10"));
    }

    void recalculationGivesBackWhatThePostingBuilt_data()
    {
        QTest::addColumn<Story>("story");
        QTest::newRow("sales in two storages and a payment next month") << Story::SalesInTwoStoragesAndPayment;
        QTest::newRow("a cancelled sale leaves no trace") << Story::CancelledSale;
        QTest::newRow("supplier purchases and a payment") << Story::SupplierPurchasesAndPayment;
    }
    // Takes the figures as posted for its yardstick and names no expected amounts: post, take the
    // text, spoil, recalculate, compare. A new story therefore needs just its postings, as long as
    // they leave a balance other than zero.
    void recalculationGivesBackWhatThePostingBuilt()
    {
        QFETCH(Story, story);
        // A payment credits the party and, unlike a document, counts nothing.
        const qint64 payment = f.kind(1, QStringLiteral("ΕΙΣ"), {{0, u'+'}, {2, u'+'}});
        // The supplier's payment raises flag 1 where the customer's payment raises flag 2, so the
        // two move opposite sides of their party's account.
        const qint64 supplierPayment = f.kind(2, QStringLiteral("ΠΛΗ"), {{0, u'+'}, {1, u'+'}});
        qint64 party = f.customer;
        // The first story makes two sales of 62 each and takes in 30, which leaves 94. The payment
        // is dated a month later so that storage 1 gets rows for two months.
        switch (story) {
        case Story::SalesInTwoStoragesAndPayment:
            sale(f.co.storage1, QStringLiteral("5"), QStringLiteral("10"));
            sale(f.co.storage2, QStringLiteral("2"), QStringLiteral("25"));
            QVERIFY(move(f.customer, payment, f.co.storage1, QStringLiteral("30"), f.date.addMonths(1)).returnValue > 0);
            break;
        case Story::CancelledSale: {
            sale(f.co.storage1, QStringLiteral("5"), QStringLiteral("10"));
            // The sale to be cancelled is 30 net, 37.20 with tax. After the cancel the posted
            // figures should hold the first sale alone, and the recalculation has to agree
            // although both documents were posted.
            const qint64 v = sale(f.co.storage1, QStringLiteral("3"), QStringLiteral("10"));
            QCOMPARE(db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), v}})
                         .returnValue,
                     1);
            break;
        }
        case Story::SupplierPurchasesAndPayment:
            // The figures below are read for this party, so it must be switched here; otherwise
            // the customer, who has no postings in this story, would be compared.
            party = f.supplier;
            QVERIFY(move(f.supplier, f.buyKind, f.co.storage1, QStringLiteral("120"), f.date).returnValue > 0);
            QVERIFY(move(f.supplier, f.buyKind, f.co.storage2, QStringLiteral("80"), f.date).returnValue > 0);
            QVERIFY(move(f.supplier, supplierPayment, f.co.storage1, QStringLiteral("50"), f.date.addMonths(1)).returnValue > 0);
            break;
        }
        const QStringList posted = figures(party);
        // Three lines are the least a posted party can show: its own, one storage and one month.
        QVERIFY(posted.size() >= 3);
        QVERIFY2(!posted.first().contains(QStringLiteral("balance=0.00 ")), qPrintable(posted.first()));

        spoil(party);
        // Shows that the spoiling took hold. If it changed nothing, the equality after the
        // recalculation would prove nothing.
        QVERIFY(figures(party) != posted);
        // One procedure covers the totals and the other the storages and months. The text from
        // figures spans both, so both must run before the comparison.
        QCOMPARE(recalc(QStringLiteral("Recalc_Customers"), party), 1);
        QCOMPARE(recalc(QStringLiteral("Recalc_CustomersBalances"), party), 1);
        QCOMPARE(figures(party), posted);
        QCOMPARE(f.count(QStringLiteral("SELECT COALESCE(Customer_Recalc, 0) FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), party}}),
                 0);
        // Run twice, nothing moves.
        QCOMPARE(recalc(QStringLiteral("Recalc_Customers"), party), 1);
        QCOMPARE(recalc(QStringLiteral("Recalc_CustomersBalances"), party), 1);
        QCOMPARE(figures(party), posted);
    }

    void grossProfitIsTurnoverLessTheCostOfTheGoods()
    {
        sale(f.co.storage1, QStringLiteral("5"), QStringLiteral("10"));
        sale(f.co.storage2, QStringLiteral("2"), QStringLiteral("25"));
        // The cost comes from the documents themselves, so the test does not depend on how the
        // fixture values its goods. The turnover is 5 x 10 plus 2 x 25, that is 100 without tax.
        const Money cost = f.money(QStringLiteral("SELECT SUM(Voucher_NetCost) FROM Vouchers WHERE voucher_Customer_ID = :c"),
                                   {{QStringLiteral("c"), f.customer}});
        QCOMPARE(recalc(QStringLiteral("Recalc_Customers"), f.customer), 1);
        QCOMPARE(f.money(QStringLiteral("SELECT Customer_miktoKerdos FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}),
                 Money(100) - cost);
    }

    void partyOfAnotherCompanyIsLeftAlone_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::newRow("totals") << QStringLiteral("Recalc_Customers");
        QTest::newRow("per storage and month") << QStringLiteral("Recalc_CustomersBalances");
    }
    void partyOfAnotherCompanyIsLeftAlone()
    {
        QFETCH(QString, procedure);
        sale(f.co.storage1, QStringLiteral("5"), QStringLiteral("10"));
        // The figures are spoiled first so that a recalculation that ran despite the refusal would
        // show. On correct figures it would change nothing and go unnoticed.
        spoil(f.customer);
        const QStringList spoiled = figures(f.customer);
        const CompanyFixture other = makeCompany(db(), QStringLiteral("Άλλη"), QStringLiteral("O"));
        QVERIFY_THROWS_EXCEPTION(DbError, recalc(procedure, f.customer, other.user));
        // An unknown party is answered with -1, whereas a party outside the user's company raises
        // DbError.
        QCOMPARE(recalc(procedure, 987654), -1);
        QCOMPARE(figures(f.customer), spoiled);
    }

    // Goes through the real form: it opens on the spoiled balance, the button recalculates, and
    // both the database and the open form must then show the posted figures.
    void recalcButtonShowsTheRecalculatedFigures()
    {
        sale(f.co.storage1, QStringLiteral("5"), QStringLiteral("10"));
        const QStringList posted = figures(f.customer);
        spoil(f.customer);
        Session session;
        session.Company_ID = int(f.co.company);
        session.User_ID = int(f.co.user);
        session.User_Shop_Id = QString::number(f.co.shop1);
        Tcustomers_edit_form form(db(), session, 1);
        form.show();
        QVERIFY(form.openCustomer(f.customer));
        // The 999 written by spoil appears as it is, so the form shows the stored balance and does
        // not work it out when it opens.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("balance"))->text().toDouble(), 999.0);
        // Widgets are found by object name. If the form renames "recalc" or "balance", findChild
        // returns null and the test crashes here instead of failing with a message.
        form.findChild<QPushButton *>(QStringLiteral("recalc"))->click();
        QCOMPARE(figures(f.customer), posted);
        QCOMPARE(Money::fromString(form.findChild<QLineEdit *>(QStringLiteral("balance"))->text()), Money(62));
        // The per-storage totals on the statistics tab.
        QCOMPARE(form.storageGrid()->model()->rowCount(), 1);
        // The one sale went through storage 1, so there is a single row, and its column 1 holds
        // the same 62 as the party's balance.
        QCOMPARE(form.storageGrid()->model()->value(0, 1).value<Money>(), Money(62));
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerRecalc)
#include "tdb_customer_recalc.moc"
