// Pricing of one line: the worked cases of the line calculation, both directions, gross
// and net lines, the levy and the guards against a zero base.
#include "documents/procedures/calc/LineCalc.h"

#include <QTest>

using namespace kovira;
using namespace kovira::docs;

namespace {

// Stops the whole run on a literal that does not parse. Otherwise a typing error in a test's
// numbers could pass as some other amount and make a wrong expectation look right.
Money m(const char *text)
{
    bool ok = false;
    const Money v = Money::fromString(QString::fromLatin1(text), &ok);
    if (!ok)
        qFatal("bad money literal %s", text);
    return v;
}

// The four combinations of party and code flag the calculation is tried with. The table keeps them
// in an int column, which settingsFor reads back.
enum Kind { GrossSale, NetSale, Purchase, PurchaseOnFlaggedCode };

// Only the two purchase kinds get party type 2. The flag is set for the gross sale and for the
// flagged purchase, so comparing the two purchase kinds shows whether the flag matters when
// buying.
LineCalcSettings settingsFor(int kind, const char *documentDiscount)
{
    LineCalcSettings s;
    s.VoucherCustomer_Type = (kind == Purchase || kind == PurchaseOnFlaggedCode) ? 2 : 1;
    s.VoucherCode_OnValidateVatCalculate = kind == GrossSale || kind == PurchaseOnFlaggedCode;
    s.voucher_discount = m(documentDiscount);
    return s;
}

// What is not set here keeps the struct's default, so the line is calculated forward and has no
// levy until a test sets those fields itself.
VoucherDetailLine lineOf(const char *price, const char *quantity, const char *discount, const char *vat)
{
    VoucherDetailLine l;
    l.VoucherDetail_Product_id = 1;
    l.VoucherDetail_ProductPrice = m(price);
    l.VoucherDetail_Quantity = m(quantity);
    l.VoucherDetail_DiscountPercentage = m(discount);
    l.VoucherDetail_VatState_Percentage = m(vat);
    return l;
}

} // namespace

class TestLineCalc : public QObject {
    Q_OBJECT

private slots:
    void pricesLine_data();
    void pricesLine();
    void forwardReproducesTypedNetValue();
    void levy_data();
    void levy();
    void otherPartyTypeOnlySetsSecondDiscount();
    void documentDiscountReachesLineOnlyWhenRecalculated();
    void resetForChosenProduct();
    void mulDivRoundIsExact_data();
    void mulDivRoundIsExact();
};

void TestLineCalc::pricesLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("d1");
    QTest::addColumn<QString>("docDiscount");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("typed");  // empty: forward
    QTest::addColumn<QString>("discountPct"); // line discount after the calculation
    QTest::addColumn<QString>("d2");
    QTest::addColumn<QString>("discountValue");
    QTest::addColumn<QString>("finalPrice");
    QTest::addColumn<QString>("netValue");
    QTest::addColumn<QString>("vatValue");
    QTest::addColumn<QString>("vatFloat");

    // Takes the values in the order of the columns and turns the literals into QString, since a
    // value streamed into a row must have its column's type. The arguments are nearly all texts,
    // so the compiler will not notice two of them swapped.
    auto row = [](const char *name, int kind, const char *p, const char *q, const char *d1, const char *dd, const char *v, const char *typed,
                  const char *dp, const char *d2, const char *dv, const char *fp, const char *nv, const char *vv, const char *vf) {
        QTest::newRow(name) << kind << QString::fromLatin1(p) << QString::fromLatin1(q) << QString::fromLatin1(d1) << QString::fromLatin1(dd)
                            << QString::fromLatin1(v) << QString::fromLatin1(typed) << QString::fromLatin1(dp) << QString::fromLatin1(d2)
                            << QString::fromLatin1(dv) << QString::fromLatin1(fp) << QString::fromLatin1(nv) << QString::fromLatin1(vv)
                            << QString::fromLatin1(vf);
    };
    // L 3.00, D 1.35: each discount rounded before the next; the gross value stays unrounded.
    row("gross sale, line and document discount", GrossSale, "10.00", "3", "10", "5", "24", "", "10", "5", "4.35", "25.65", "20.69", "4.96",
        "4.9645");
    // Line value R(27 × 1.24).
    row("net purchase, line discount", Purchase, "10.00", "3", "10", "0", "24", "", "10", "0", "3.00", "33.48", "27.00", "6.48", "6.48");
    // Same numbers as the row before, although the flag is set: for party type 2 the price is
    // taken as net. Read as gross, the line value would be 27.00 and not 33.48.
    row("purchase on a code flagged gross is still net", PurchaseOnFlaggedCode, "10.00", "3", "10", "0", "24", "", "10", "0", "3.00",
        "33.48", "27.00", "6.48", "6.48");
    // 5 % of 30.00 is 1.50, leaving 28.50 net, and VAT of 6.84 goes on top for 35.34.
    row("net sale, document discount only", NetSale, "10.00", "3", "0", "5", "24", "", "0", "5", "1.50", "35.34", "28.50", "6.84", "6.84");
    // 40.00 is more than the 30.00 the line costs without discount, so no discount could produce
    // it. The typed value is dropped, the earlier 7 % is cleared as well, and the line returns to
    // its full value.
    row("gross typed above the undiscounted value", GrossSale, "10.00", "3", "7", "0", "24", "40.00", "0", "0", "0", "30.00", "24.19",
        "5.81", "5.8065");
    row("gross typed negative", GrossSale, "10.00", "3", "7", "0", "24", "-5", "0", "0", "0", "30.00", "24.19", "5.81", "5.8065");
    // The limit for a net line includes VAT: 30.00 × 1.24 = 37.20. That is also the value the line
    // falls back to.
    row("net typed above the undiscounted value", NetSale, "10.00", "3", "7", "0", "24", "50.00", "0", "0", "0", "37.20", "30.00", "7.20",
        "7.20");
    row("net typed negative", Purchase, "10.00", "3", "7", "0", "24", "-1", "0", "0", "0", "37.20", "30.00", "7.20", "7.20");
    // The line discount that, with 10 % after it, gives back 24.19 net.
    row("net typed under a document discount", NetSale, "10.00", "3", "0", "10", "24", "30.00", "10.4074", "10", "5.81", "30.00", "24.19",
        "5.81", "5.8065");
    // Works backward through the document discount first: 24.30 / 0.90 = 27.00, which is 10 %
    // below 30.00. The two discounts then come to 3.00 and 2.70, together 5.70.
    row("gross typed under a document discount", GrossSale, "10.00", "3", "0", "10", "24", "24.30", "10", "10", "5.70", "24.30", "19.60",
        "4.70", "4.7032");
    // The document discount applies to positive prices only. The line's own copy of it is set to
    // 0, so the return is credited at its full -12.40.
    row("negative price clears the document discount", NetSale, "-10.00", "1", "0", "5", "24", "", "0", "0", "0", "-12.40", "-10.00",
        "-2.40", "-2.40");
    row("gross return clears the document discount", GrossSale, "-12.40", "1", "0", "5", "24", "", "0", "0", "0", "-12.40", "-10.00",
        "-2.40", "-2.40");
    // With a price of 0 there is no base to work a discount out from, and dividing by it must be
    // avoided. The typed 5 is given up and every result is 0.
    row("backward on a zero base does not fail", GrossSale, "0", "3", "0", "0", "24", "5", "0", "0", "0", "0", "0", "0", "0");
    // The same guard reached through the quantity: the price is 10, but the base is price times
    // quantity.
    row("backward net on a zero base does not fail", NetSale, "10", "0", "0", "0", "24", "5", "0", "0", "0", "0", "0", "0", "0");
    // Going back through a 100 % discount would divide by zero. The typed 5.00 is kept instead,
    // the line discount goes from 3 to 0, and the discount value is simply 10.00 less the net
    // 4.03.
    row("backward under a 100 % document discount keeps the value", NetSale, "10", "1", "3", "100", "24", "5", "0", "100", "5.97", "5.00",
        "4.03", "0.97", "0.9677");
    // 12.5 % of 0.0396 is 0.00495: rounded once to 0.00, never through 0.0050 to 0.01.
    row("discount rounded once, from the exact product", GrossSale, "0.12", "0.33", "12.5", "0", "24", "", "12.5", "0", "0", "0.0396",
        "0.03", "0.01", "0.0077");
    // 7.37 × 0.5 is 3.685 and stays so in the line value. Net is 3.685 / 1.10 = 3.35, and the VAT
    // of 0.335 is rounded to 0.34 only in the rounded field.
    row("fractional quantity keeps the gross value unrounded", GrossSale, "7.37", "0.5", "0", "0", "10", "", "0", "0", "0", "3.685", "3.35",
        "0.34", "0.335");
    row("zero VAT", NetSale, "9.99", "2", "0", "0", "0", "", "0", "0", "0", "19.98", "19.98", "0", "0");
}

// A typed value goes into the final price, and CalcFrom tells CalcRow to work backward from it.
// CalcRow changes the line in place, so the same fields carry the input and later the result.
void TestLineCalc::pricesLine()
{
    QFETCH(int, kind);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, d1);
    QFETCH(QString, docDiscount);
    QFETCH(QString, vat);
    QFETCH(QString, typed);
    // The byte arrays are temporaries that live until the end of this statement. The pointers are
    // valid during the call, where lineOf parses them, and must not be kept for later.
    VoucherDetailLine l = lineOf(price.toLatin1().constData(), quantity.toLatin1().constData(), d1.toLatin1().constData(),
                                 vat.toLatin1().constData());
    if (!typed.isEmpty()) {
        l.VoucherDetail_CalcFrom = QStringLiteral("1");
        l.VoucherDetail_FinalPrice = m(typed.toLatin1().constData());
    }
    CalcRow(l, settingsFor(kind, docDiscount.toLatin1().constData()));

    QFETCH(QString, discountPct);
    QFETCH(QString, d2);
    QFETCH(QString, discountValue);
    QFETCH(QString, finalPrice);
    QFETCH(QString, netValue);
    QFETCH(QString, vatValue);
    QFETCH(QString, vatFloat);
    QCOMPARE(l.VoucherDetail_DiscountPercentage, Money::fromString(discountPct));
    QCOMPARE(l.VoucherDetail_DiscountPercentage1, Money::fromString(d2));
    QCOMPARE(l.VoucherDetail_DiscountValue, Money::fromString(discountValue));
    QCOMPARE(l.VoucherDetail_FinalPrice, Money::fromString(finalPrice));
    QCOMPARE(l.VoucherDetail_NetValue, Money::fromString(netValue));
    QCOMPARE(l.VoucherDetail_ProductVatValue, Money::fromString(vatValue));
    QCOMPARE(l.VoucherDetail_ProductVatValueFloat, Money::fromString(vatFloat));
    QCOMPARE(l.VoucherDetail_VatValue, Money::fromString(vatValue)); // no levy: the line's VAT is the goods' VAT
    QVERIFY(!l.incomplete);
}

void TestLineCalc::forwardReproducesTypedNetValue()
{
    // Net and gross lines under a document discount: computing backward from a typed value
    // and then forward from the discount it gave yields the typed value again (to the cent).
    for (int kind : {NetSale, GrossSale, Purchase}) {
        // None of these exceeds the undiscounted value, 30.00 for the gross line and 37.20 for the
        // net ones. A higher amount would be dropped, and there would be no typed value to give
        // back.
        for (const char *typed : {"30.00", "27.13", "11.11", "0.99"}) {
            VoucherDetailLine l = lineOf("10.00", "3", "0", "24");
            l.VoucherDetail_CalcFrom = QStringLiteral("1");
            l.VoucherDetail_FinalPrice = m(typed);
            const LineCalcSettings s = settingsFor(kind, "10");
            CalcRow(l, s);
            // Copied before the second calculation, which overwrites both fields.
            const Money value = l.VoucherDetail_FinalPrice;
            const Money net = l.VoucherDetail_NetValue;
            // With CalcFrom empty the next call runs forward, and its input is the line discount
            // the backward run has just stored. Because that percentage is rounded, the result is
            // compared within a tolerance and not for equality.
            l.VoucherDetail_CalcFrom.clear();
            CalcRow(l, s);
            QVERIFY2((l.VoucherDetail_FinalPrice - value).abs() <= Money::fromRaw(100),
                     qPrintable(QStringLiteral("kind %1 typed %2 gave %3").arg(kind).arg(QLatin1String(typed), l.VoucherDetail_FinalPrice.toString(4))));
            QVERIFY((l.VoucherDetail_NetValue - net).abs() <= Money::fromRaw(100));
        }
    }
}

// In the first row the goods are 2 × 1.00 with VAT 0.48, the levy is 2 × 0.50 = 1.00 with VAT
// 0.24, and the line's VAT is 0.72. The levy applies only when both the code and the product have
// one. If either is missing, the expenses stay as they were but their VAT becomes 0.
void TestLineCalc::levy_data()
{
    QTest::addColumn<bool>("codeLevy");
    QTest::addColumn<QString>("levy"); // empty: the product has none
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("expenses");
    QTest::addColumn<QString>("levyVat");
    QTest::addColumn<QString>("levyVatFloat");
    QTest::addColumn<QString>("lineVat");

    // Line: net sale, price 1.00, VAT 24 % (goods VAT 0.24 per unit).
    QTest::newRow("levy with VAT") << true << "0.50" << "2" << "1.00" << "0.24" << "0.24" << "0.72";
    // 24 % of 0.01 is 0.0024. The rounded field drops it, the exact field keeps it, and the line's
    // VAT is the goods' 0.24 alone.
    QTest::newRow("levy VAT rounding to 0 keeps the exact VAT") << true << "0.01" << "1" << "0.01" << "0" << "0.0024" << "0.24";
    QTest::newRow("product without levy keeps the line's expenses") << true << "" << "1" << "7.00" << "0" << "0" << "0.24";
    QTest::newRow("code without levy keeps the line's expenses") << false << "0.50" << "1" << "7.00" << "0" << "0" << "0.24";
}

void TestLineCalc::levy()
{
    QFETCH(bool, codeLevy);
    QFETCH(QString, levy);
    QFETCH(QString, quantity);
    VoucherDetailLine l = lineOf("1.00", quantity.toLatin1().constData(), "0", "24");
    l.VoucherDetail_Expenses = m("7.00"); // what the line held before
    // Leftovers that no row expects back: the two VAT fields must be overwritten in every case,
    // unlike the expenses set above.
    l.VoucherDetail_ExpensesVatValue = m("9.99");
    l.VoucherDetail_ExpensesVatValueFloat = m("9.99");
    if (!levy.isEmpty())
        l.Product_Eisfora = Money::fromString(levy);
    LineCalcSettings s = settingsFor(NetSale, "0");
    s.VoucherCode_Eisfora = codeLevy;
    CalcRow(l, s);
    QFETCH(QString, expenses);
    QFETCH(QString, levyVat);
    QFETCH(QString, levyVatFloat);
    QFETCH(QString, lineVat);
    QCOMPARE(l.VoucherDetail_Expenses, Money::fromString(expenses));
    QCOMPARE(l.VoucherDetail_ExpensesVatValue, Money::fromString(levyVat));
    QCOMPARE(l.VoucherDetail_ExpensesVatValueFloat, Money::fromString(levyVatFloat));
    QCOMPARE(l.VoucherDetail_VatValue, Money::fromString(lineVat));
    // The levy is never part of the line value.
    QCOMPARE(l.VoucherDetail_FinalPrice, l.VoucherDetail_NetValue + l.VoucherDetail_ProductVatValue);
}

// For a party type other than 1 or 2 CalcRow copies the document discount to the line and stops.
// The net and final values are ones no calculation of this line would give, so any attempt to
// price it shows up.
void TestLineCalc::otherPartyTypeOnlySetsSecondDiscount()
{
    VoucherDetailLine l = lineOf("10", "1", "0", "24");
    l.VoucherDetail_NetValue = m("1.23");
    l.VoucherDetail_FinalPrice = m("4.56");
    LineCalcSettings s = settingsFor(NetSale, "5");
    s.VoucherCustomer_Type = 3;
    CalcRow(l, s);
    QCOMPARE(l.VoucherDetail_DiscountPercentage1, m("5"));
    QCOMPARE(l.VoucherDetail_NetValue, m("1.23"));
    QCOMPARE(l.VoucherDetail_FinalPrice, m("4.56"));
}

void TestLineCalc::documentDiscountReachesLineOnlyWhenRecalculated()
{
    VoucherDetailLine l = lineOf("10", "1", "0", "24");
    CalcRow(l, settingsFor(NetSale, "0"));
    QCOMPARE(l.VoucherDetail_FinalPrice, m("12.40"));
    CalcRow(l, settingsFor(NetSale, "50"));
    QCOMPARE(l.VoucherDetail_DiscountPercentage1, m("50"));
    QCOMPARE(l.VoucherDetail_FinalPrice, m("6.20"));
}

void TestLineCalc::resetForChosenProduct()
{
    VoucherDetailLine l = lineOf("-3", "7", "15", "24");
    l.VoucherDetail_CalcFrom = QStringLiteral("1");
    l.VoucherDetail_NetValue = m("1");
    l.VoucherDetail_FinalPrice = m("2");
    l.VoucherDetail_DiscountValue = m("3");
    l.VoucherDetail_Expenses = m("4");
    // Takes over the product, its measure and its levy, sets the quantity to 1 and clears the old
    // amounts. The price is not part of the chosen product and stays at -3, which decides the
    // second discount below.
    ResetProductValues(l, ChosenProduct{42, 7, m("0.10")}, settingsFor(NetSale, "5"));
    QCOMPARE(l.VoucherDetail_Product_id, qint64(42));
    QCOMPARE(l.VoucherDetail_Measures_id, qint64(7));
    QCOMPARE(l.VoucherDetail_Quantity, Money(1));
    QCOMPARE(l.VoucherDetail_DiscountPercentage, Money());
    QCOMPARE(l.VoucherDetail_DiscountPercentage1, Money()); // the current price is negative
    QCOMPARE(l.VoucherDetail_DiscountValue, Money());
    QCOMPARE(l.VoucherDetail_NetValue, Money());
    QCOMPARE(l.VoucherDetail_FinalPrice, Money());
    QCOMPARE(l.VoucherDetail_Expenses, Money());
    QVERIFY(!l.backward());
    QCOMPARE(l.Product_Eisfora.value_or(Money()), m("0.10"));

    // The sign of the price is read during the reset, so it has to be set before the call. With a
    // positive price the line gets the document's 5 %.
    l.VoucherDetail_ProductPrice = m("3");
    // A product without a levy must clear the 0.10 the previous product left behind, or the line
    // would go on charging it.
    ResetProductValues(l, ChosenProduct{43, 7, std::nullopt}, settingsFor(NetSale, "5"));
    QCOMPARE(l.VoucherDetail_DiscountPercentage1, m("5"));
    QVERIFY(!l.Product_Eisfora);
}

// The function gives a × b / c rounded to the stated decimals, with halves going away from zero on
// both sides. For example 25.65 × 100 / 124 is 20.6855, so 20.69.
void TestLineCalc::mulDivRoundIsExact_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half cent rounds away from zero") << "0.01" << "0.5" << "1" << 2 << "0.01";
    QTest::newRow("negative half cent") << "-0.01" << "0.5" << "1" << 2 << "-0.01";
    // The exact product is 0.00495. Rounded to four decimals first it would become 0.0050 and then
    // 0.01, so this row fails if the value is rounded twice.
    QTest::newRow("just below half a cent") << "0.0099" << "0.5" << "1" << 2 << "0";
    QTest::newRow("division by 1.24") << "25.65" << "100" << "124" << 2 << "20.69";
    QTest::newRow("four decimals") << "25.65" << "24" << "124" << 4 << "4.9645";
    // The sign may come from the divisor as well, and the result still has to be rounded by its
    // size.
    QTest::newRow("negative divisor") << "1" << "1" << "-3" << 4 << "-0.3333";
}

void TestLineCalc::mulDivRoundIsExact()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(mulDivRound(Money::fromString(a), Money::fromString(b), Money::fromString(c), decimals), Money::fromString(expected));
}

// Starts the tests with a QCoreApplication, so no display is needed. The include after it brings
// in the generated meta-object code, which a Q_OBJECT class defined in a source file needs.
QTEST_GUILESS_MAIN(TestLineCalc)
#include "tst_linecalc.moc"
