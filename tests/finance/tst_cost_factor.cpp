// The cost folder's factor and its row rules: exact decimals shown with six places, no
// factor on a net sum of 0, incomplete rows dropped wherever they stand.
#include "finance/procedures/CostFolderRules.h"

#include <QTest>

using namespace kovira;
using namespace kovira::finance;

namespace {

Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }

// A null pointer leaves the amount unset, which is not the same as "0": calcDetails() drops a
// purchase without a currency value, while a 0 counts as a value.
FolderPurchase purchase(qint64 staticId, const char *net, const char *currency)
{
    FolderPurchase p;
    p.staticId = staticId;
    p.date = QDate(2026, 3, 1);
    p.parastatiko = QStringLiteral("ΤΔΑ-%1").arg(staticId);
    p.supplier = QStringLiteral("Προμηθευτής");
    if (net)
        p.net = m(net);
    if (currency)
        p.currencyNet = m(currency);
    return p;
}

// Category 0 means none chosen. As with purchases, a null pointer leaves net or VAT unset.
FolderExpense expense(const char *title, qint64 category, const char *net, const char *vat)
{
    FolderExpense e;
    e.title = QString::fromUtf8(title);
    e.date = QDate(2026, 3, 2);
    e.categoryId = category;
    if (net)
        e.net = m(net);
    if (vat)
        e.vat = m(vat);
    return e;
}

} // namespace

class CostFactorTest : public QObject {
    Q_OBJECT

private slots:
    void factor_data()
    {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expenses");
        QTest::addColumn<QString>("shown"); // empty: no factor
        QTest::addColumn<QString>("applied"); // 100.00 valued with the factor
        // The factor is (currency + expenses) / net: (1100 + 150) / 1000 = 1.25, and 100.00 valued
        // with it gives 125.0000.
        QTest::newRow("1000, 1100 and 150") << "1000.00" << "1100.00" << "150.00" << "1.250000" << "125.0000";
        // 2 / 3 = 0.66666…, so the sixth place rounds up to 7.
        QTest::newRow("a third, rounded up at the sixth place") << "3.00" << "2.00" << "0.00" << "0.666667" << "66.6667";
        QTest::newRow("no currency values") << "1000.00" << "0.00" << "150.00" << "0.150000" << "15.0000";
        QTest::newRow("exact past six places") << "7.00" << "1.00" << "0.00" << "0.142857" << "14.2857";
        QTest::newRow("net 0") << "0.00" << "1100.00" << "150.00" << "" << "";
        // (-220 + 30) / -200 = 0.95: the two minus signs cancel, and a negative net must not be
        // treated like a net of 0.
        QTest::newRow("credit notes: a negative net") << "-200.00" << "-220.00" << "30.00" << "0.950000" << "95.0000";
    }
    void factor()
    {
        QFETCH(QString, net);
        QFETCH(QString, currency);
        QFETCH(QString, expenses);
        QFETCH(QString, shown);
        QFETCH(QString, applied);
        // The arguments go in as currency, expenses, net, not in the order of the table's columns.
        // They share one type, so the compiler would not notice a swap.
        const std::optional<CostFactor> f = CostFactor::of(Money::fromString(currency), Money::fromString(expenses), Money::fromString(net));
        QCOMPARE(f.has_value(), !shown.isEmpty());
        // For the net 0 row the missing factor is the whole result; going on would dereference an
        // empty optional.
        if (!f)
            return;
        QCOMPARE(f->toString(6), shown);
        QCOMPARE(f->apply(Money::fromString(QStringLiteral("100.00"))).toString(4), applied);
    }

    // The sums of the grids as the window computes them before a store or a closing.
    void calcDetailsDropsIncompleteRows()
    {
        FolderPurchase typedDateOnly;
        typedDateOnly.date = QDate(2026, 3, 1); // a date typed, no document picked
        // Dropped are the first row, which has no document, and 12, which has no currency value.
        // That leaves 11 and 13: net 600 + 400 = 1000, currency 700 + 400 = 1100.
        QList<FolderPurchase> purchases{typedDateOnly, purchase(11, "600.00", "700.00"), purchase(12, "400.00", nullptr),
                                        purchase(13, "400.00", "400.00")};
        // The row without a category and the one without a title go, so their 999.00 and 5.00 must
        // not reach the sum: 100 + 50 = 150.
        QList<FolderExpense> expenses{expense("Ναύλος", 1, "100.00", nullptr), expense("Χωρίς κατηγορία", 0, "999.00", "1.00"),
                                      expense("Τελωνείο", 2, "50.00", "12.00"), expense("", 2, "5.00", nullptr)};
        // Removes the incomplete rows from the caller's own lists as well as summing, which is why
        // the lists are not const and their sizes are checked afterwards.
        const FolderSums s = calcDetails(purchases, expenses);
        QCOMPARE(purchases.size(), 2);
        QCOMPARE(purchases.at(0).staticId, 11);
        QCOMPARE(purchases.at(1).staticId, 13);
        QCOMPARE(expenses.size(), 2); // the one without VAT stays
        QCOMPARE(expenses.at(0).title, QStringLiteral("Ναύλος"));
        QCOMPARE(s.net, m("1000.00"));
        QCOMPARE(s.currencyNet, m("1100.00"));
        QCOMPARE(s.expenses, m("150.00"));
        QVERIFY(s.factor);
        // (1100 + 150) / 1000, from the rows that were kept.
        QCOMPARE(s.factor->toString(6), QStringLiteral("1.250000"));
    }

    // The rows travel to the store procedure as maps and come back the same.
    void rowsRoundTrip()
    {
        // Four decimals, to show that the trip through maps does not round to cents.
        const QList<FolderPurchase> p{purchase(5, "12.3456", "0")};
        bool ok = false;
        const QList<FolderPurchase> back = purchasesFromVariant(purchasesToVariant(p), &ok);
        QVERIFY(ok);
        QCOMPARE(back.size(), 1);
        QCOMPARE(*back.at(0).net, m("12.3456"));
        QCOMPARE(back.at(0).parastatiko, p.at(0).parastatiko);
        const QList<FolderExpense> e{expense("Ναύλος", 3, "10", nullptr)};
        const QList<FolderExpense> eb = expensesFromVariant(expensesToVariant(e), &ok);
        QVERIFY(ok);
        // A VAT that was not entered has to come back unset, not as 0.
        QVERIFY(!eb.at(0).vat);
        QVariantList bad = expensesToVariant(e);
        // toMap() returns a copy, so the changed row must be written back into the list to take
        // effect.
        QVariantMap row = bad.at(0).toMap();
        row.insert(QStringLiteral("NetValue"), QStringLiteral("δέκα"));
        bad[0] = row;
        // The flag is still true from the call before, so the conversion itself must clear it when
        // an amount is not a number.
        expensesFromVariant(bad, &ok);
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(CostFactorTest)
#include "tst_cost_factor.moc"
