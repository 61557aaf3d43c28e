// Recalculation of a whole document: the totals, the VAT cents spread over lines, the
// currency amounts and the VAT analysis; totals equal the lines to the cent on random
// documents of 1, 10 and 1,000 lines.
#include "documents/procedures/calc/DocumentRecalc.h"

#include <QTest>

#include <random>

using namespace kovira;
using namespace kovira::docs;

namespace {

// Amounts are written as text and parsed by Money, so no binary floating-point literal can blur a
// value such as 0.335 that sits exactly on a half cent.
Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }
// Money's raw unit is a ten-thousandth: raw 100 is 0.01 and raw 33 would be 0.0033. The random
// amounts below are multiplied by 100 for the same reason.
const Money Cent = Money::fromRaw(100);

// The gross argument is just one input to the gross or net choice. The purchase rows pass gross =
// true with party 2, so a test that depends on the outcome asks grossLines() instead of looking at
// its own flag.
LineCalcSettings settings(bool gross, int party = 1, const char *discount = "0")
{
    LineCalcSettings s;
    s.VoucherCustomer_Type = party;
    s.VoucherCode_OnValidateVatCalculate = gross;
    s.VoucherCode_Eisfora = true;
    s.voucher_discount = m(discount);
    return s;
}

// A line already priced: exact VAT x, rounded VAT, net and value.
VoucherDetailLine priced(const char *net, const char *vat, const char *exactVat, const char *vatPct = "10")
{
    // Skips the line calculation, so a test can set the rounded and the exact VAT apart: net 3.35
    // with VAT 0.34 gives a value of 3.69, while the exact 0.335 stays in
    // VoucherDetail_ProductVatValueFloat. The spread needs that gap to tell which way a line was
    // rounded.
    VoucherDetailLine l;
    l.VoucherDetail_Product_id = 1;
    l.VoucherDetail_Quantity = Money(1);
    l.VoucherDetail_VatState_Percentage = m(vatPct);
    l.VoucherDetail_NetValue = m(net);
    l.VoucherDetail_ProductVatValue = m(vat);
    l.VoucherDetail_VatValue = m(vat);
    l.VoucherDetail_ProductVatValueFloat = m(exactVat);
    l.VoucherDetail_FinalPrice = l.VoucherDetail_NetValue + l.VoucherDetail_VatValue;
    return l;
}

bool sameLine(const VoucherDetailLine &a, const VoucherDetailLine &b)
{
    // The comparison is exact, with no tolerance: a drift of one ten-thousandth in the unrounded
    // VAT between two recalculations already counts as a change.
    return a.VoucherDetail_DiscountPercentage == b.VoucherDetail_DiscountPercentage
        && a.VoucherDetail_DiscountValue == b.VoucherDetail_DiscountValue && a.VoucherDetail_NetValue == b.VoucherDetail_NetValue
        && a.VoucherDetail_FinalPrice == b.VoucherDetail_FinalPrice && a.VoucherDetail_VatValue == b.VoucherDetail_VatValue
        && a.VoucherDetail_ProductVatValueFloat == b.VoucherDetail_ProductVatValueFloat && a.VoucherDetail_Expenses == b.VoucherDetail_Expenses;
}

// A random document: prices in cents (some returns), fractional quantities, discounts,
// four VAT rates, typed line values, levies, expense lines and blank lines between.
std::vector<VoucherDetailLine> randomDocument(std::mt19937 &rng, int count)
{
    // All draws come from one generator, so adding, removing or moving a draw changes every later
    // line of each seed's document. The standard leaves the distribution's algorithm to the
    // library, so a seed may give another document on another toolchain.
    std::uniform_int_distribution<int> cents(1, 99999), qty(1, 5000), pick(0, 99);
    const char *rates[] = {"0", "6", "13", "24"};
    const char *discounts[] = {"0", "5", "10", "12.5", "33.33"};
    std::vector<VoucherDetailLine> lines;
    int id = 0;
    // Blank lines count towards the requested size, so a document can have fewer product lines
    // than count, and a one-line document may have none.
    while (int(lines.size()) < count) {
        VoucherDetailLine l;
        l.VoucherDetail_id = ++id;
        if (pick(rng) < 5) { // a blank line in between
            lines.push_back(l);
            continue;
        }
        l.VoucherDetail_Product_id = id;
        // Prices run from 0.01 to 999.99, and about one in twenty is negative. A negative price
        // makes the rounding and the cent spread work below zero too.
        l.VoucherDetail_ProductPrice = Money::fromRaw(qint64(cents(rng)) * 100 * (pick(rng) < 5 ? -1 : 1));
        l.VoucherDetail_Quantity = Money::fromRaw(qint64(qty(rng)) * 100); // 0.01 … 50.00
        l.VoucherDetail_DiscountPercentage = m(discounts[pick(rng) % 5]);
        l.VoucherDetail_VatState_Percentage = m(rates[pick(rng) % 4]);
        l.VoucherDetail_VatState_id = pick(rng) % 4 + 1;
        l.VoucherDetail_IsExpense = pick(rng) < 3;
        // The levy is a multiple of 0.0037, up to 99 × 37 = 3663 raw, or 0.3663. Most of these are
        // not whole cents, so the levy's rounding is exercised as well. A draw of 0 gives no levy.
        if (pick(rng) < 10)
            l.Product_Eisfora = Money::fromRaw(qint64(pick(rng)) * 37);
        // "1" marks the line value as typed, so the calculation has to work back from
        // VoucherDetail_FinalPrice. The typed value is positive even where the drawn price was
        // negative.
        if (pick(rng) < 15) {
            l.VoucherDetail_CalcFrom = QStringLiteral("1");
            l.VoucherDetail_FinalPrice = Money::fromRaw(qint64(cents(rng)) * 100);
        }
        // Every product line starts flagged, so the later check that HasNulls is 0 proves that the
        // recalculation reached each of them.
        l.incomplete = true; // never priced
        lines.push_back(l);
    }
    return lines;
}

// A second, plain addition of the lines, kept apart from SumDetails so that the totals are not
// checked against their own code.
struct LineSums {
    Money net, levy, vat, value;
};

LineSums sumLines(const std::vector<VoucherDetailLine> &lines)
{
    LineSums s;
    for (const VoucherDetailLine &l : lines) {
        if (!l.hasProduct())
            continue;
        // VoucherDetail_VatValue already contains the levy's VAT, so that VAT is not added to vat
        // again. VoucherDetail_FinalPrice leaves out the levy and its VAT, so both are added to
        // value.
        s.net += l.VoucherDetail_NetValue;
        s.levy += l.VoucherDetail_Expenses;
        s.vat += l.VoucherDetail_VatValue;
        s.value += l.VoucherDetail_FinalPrice + l.VoucherDetail_Expenses + l.VoucherDetail_ExpensesVatValue;
    }
    return s;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of its _data partner. The
// tests share no members: each builds its own lines, so they can run alone or in any order.
class TestRecalc : public QObject {
    Q_OBJECT

private slots:
    void spreadsVatCents_data();
    void spreadsVatCents();
    void threeLinesOfHalfCentVatThroughTheLineCalculation();
    void remainderBeyondTheLinesIsLeft();
    void spreadKeepsTypedLineValue();
    void spreadKeepsLevyVat();
    void noProductLinesGiveZeroTotals();
    void incompleteLinesAreCounted();
    void totalsEqualTheLines_data();
    void totalsEqualTheLines();
    void currency_data();
    void currency();
    void vatAnalysis_data();
    void vatAnalysis();
};

void TestRecalc::spreadsVatCents_data()
{
    QTest::addColumn<bool>("gross");
    QTest::newRow("gross sale: the net absorbs the cent") << true;
    QTest::newRow("net lines: the line value follows") << false;
}

void TestRecalc::spreadsVatCents()
{
    // Three lines of 0.335 VAT each, rounded to 0.34: the document's VAT is 1.01.
    QFETCH(bool, gross);
    // The exact VAT adds up to 3 × 0.335 = 1.005, which rounds to 1.01, while the rounded lines
    // add up to 1.02. The blank fourth line checks that lines without a product disturb neither
    // the sum nor the spread.
    std::vector<VoucherDetailLine> lines{priced("3.35", "0.34", "0.335"), priced("3.35", "0.34", "0.335"), priced("3.35", "0.34", "0.335"),
                                         VoucherDetailLine{}};
    const VoucherTotals before = SumDetails(lines, gross);
    QCOMPARE(before.ProductsVatValue, m("1.01"));
    QCOMPARE(before.VatRemains, 1);
    // A positive remainder means the lines hold too many cents, and the spread takes them off. The
    // result is the number of cents it could not place, so 0 means all were placed.
    QCOMPARE(SpreadVatRemains(lines, before.VatRemains, settings(gross)), 0);
    QCOMPARE(lines[0].VoucherDetail_VatValue, m("0.33"));
    QCOMPARE(lines[1].VoucherDetail_VatValue, m("0.34"));
    QCOMPARE(lines[2].VoucherDetail_VatValue, m("0.34"));
    // Line VAT drops from 0.34 to 0.33. With gross lines the value 3.69 must hold, so the net
    // rises to 3.36; with net lines the net 3.35 must hold, so the value falls to 3.68.
    if (gross) {
        QCOMPARE(lines[0].VoucherDetail_NetValue, m("3.36"));
        QCOMPARE(lines[0].VoucherDetail_FinalPrice, m("3.69"));
    } else {
        QCOMPARE(lines[0].VoucherDetail_NetValue, m("3.35"));
        QCOMPARE(lines[0].VoucherDetail_FinalPrice, m("3.68"));
    }
    // Summing the changed lines again must find nothing left to spread: 0.33 + 0.34 + 0.34 = 1.01.
    // The net is 3.36 + 3.35 + 3.35 = 10.06 for gross lines and 3 × 3.35 = 10.05 for net lines.
    const VoucherTotals after = SumDetails(lines, gross);
    QCOMPARE(after.VatRemains, 0);
    QCOMPARE(after.ProductsExpensesVatValue, m("1.01"));
    QCOMPARE(after.ProductsNetValue, gross ? m("10.06") : m("10.05"));
}

void TestRecalc::threeLinesOfHalfCentVatThroughTheLineCalculation()
{
    // Gross sale of half a unit at 7.37, VAT 10 %: line value 3.685, exact VAT 0.335.
    std::vector<VoucherDetailLine> lines(3);
    for (VoucherDetailLine &l : lines) {
        l.VoucherDetail_Product_id = 5;
        l.VoucherDetail_ProductPrice = m("7.37");
        l.VoucherDetail_Quantity = m("0.5");
        l.VoucherDetail_VatState_Percentage = m("10");
    }
    // The line value keeps its half cent, so the three values add up to 11.055. The document total
    // is instead the net plus the VAT, 10.06 + 1.01 = 11.07.
    const VoucherTotals t = RecalcDocument(lines, settings(true));
    QCOMPARE(t.VatRemains, 0);
    QCOMPARE(t.ProductsVatValue, m("1.01"));
    QCOMPARE(lines[0].VoucherDetail_VatValue, m("0.33"));
    QCOMPARE(lines[0].VoucherDetail_NetValue, m("3.36"));
    QCOMPARE(lines[0].VoucherDetail_FinalPrice, m("3.685"));
    QCOMPARE(t.ProductsNetValue, m("10.06"));
    QCOMPARE(t.TotalValue, m("11.07"));

    // A second recalculation changes nothing.
    const std::vector<VoucherDetailLine> once = lines;
    const VoucherTotals again = RecalcDocument(lines, settings(true));
    QCOMPARE(again.TotalValue, t.TotalValue);
    for (size_t i = 0; i < lines.size(); ++i)
        QVERIFY(sameLine(lines[i], once[i]));
}

void TestRecalc::remainderBeyondTheLinesIsLeft()
{
    // Only one line was rounded up; asked for three cents, it gives one and keeps one cent at most.
    std::vector<VoucherDetailLine> lines{priced("3.35", "0.34", "0.335"), priced("1.00", "0.10", "0.1")};
    // The first line can give up a cent because 0.34 lies above its exact 0.335. The second is
    // exact at 0.10 and gives none, so two of the three cents come back.
    QCOMPARE(SpreadVatRemains(lines, 3, settings(false)), 2);
    QCOMPARE(lines[0].VoucherDetail_VatValue, m("0.33"));
    QCOMPARE(lines[1].VoucherDetail_VatValue, m("0.10"));
    // A line rounded up never takes a cent.
    std::vector<VoucherDetailLine> other{priced("3.35", "0.34", "0.335")};
    // A negative remainder asks for a cent to be added. The one line is already above its exact
    // VAT, so the request comes back unplaced with its sign kept.
    QCOMPARE(SpreadVatRemains(other, -1, settings(false)), -1);
    QCOMPARE(other[0].VoucherDetail_VatValue, m("0.34"));
}

void TestRecalc::spreadKeepsTypedLineValue()
{
    // A net line whose value the user typed keeps it: its net takes the cent.
    std::vector<VoucherDetailLine> lines{priced("3.35", "0.34", "0.335")};
    lines[0].VoucherDetail_CalcFrom = QStringLiteral("1");
    // Although the settings are for net lines, the typed value makes this line behave like a gross
    // one: 3.69 − 0.33 = 3.36.
    QCOMPARE(SpreadVatRemains(lines, 1, settings(false)), 0);
    QCOMPARE(lines[0].VoucherDetail_FinalPrice, m("3.69"));
    QCOMPARE(lines[0].VoucherDetail_NetValue, m("3.36"));
    QCOMPARE(lines[0].VoucherDetail_VatValue, m("0.33"));
}

void TestRecalc::spreadKeepsLevyVat()
{
    std::vector<VoucherDetailLine> lines{priced("3.35", "0.34", "0.335")};
    lines[0].VoucherDetail_Expenses = m("1.00");
    lines[0].VoucherDetail_ExpensesVatValue = m("0.10");
    // The line's VAT is 0.34 for the product plus 0.10 for the levy. The cent must come off the
    // product's part, giving 0.33 + 0.10 = 0.43, and the line value becomes 3.35 + 0.33 = 3.68.
    lines[0].VoucherDetail_VatValue = m("0.44");
    QCOMPARE(SpreadVatRemains(lines, 1, settings(false)), 0);
    QCOMPARE(lines[0].VoucherDetail_VatValue, m("0.43"));
    QCOMPARE(lines[0].VoucherDetail_FinalPrice, m("3.68")); // the levy stays out of the line value
}

void TestRecalc::noProductLinesGiveZeroTotals()
{
    std::vector<VoucherDetailLine> lines(4);
    lines[1].VoucherDetail_NetValue = m("5"); // a blank line's leftovers never count
    const VoucherTotals t = RecalcDocument(lines, settings(false));
    QCOMPARE(t.TotalValue, Money());
    QCOMPARE(t.Quantity, Money());
    QCOMPARE(t.VatRemains, 0);
    const VoucherHeaderTotals h = HeaderTotals(t);
    QCOMPARE(h.voucher_totalvalue, Money());
    // A document without any totals gives a header of zeros, the same as one whose lines are all
    // blank.
    const VoucherHeaderTotals none = HeaderTotals(std::nullopt);
    QCOMPARE(none.voucher_netvalue, Money());
    QCOMPARE(none.voucher_SumDetails, Money());
}

void TestRecalc::incompleteLinesAreCounted()
{
    std::vector<VoucherDetailLine> lines{priced("1", "0.10", "0.1"), priced("2", "0.20", "0.2")};
    lines[1].incomplete = true;
    // SumDetails just counts the flagged lines; pricing them in RecalcDocument is what clears the
    // flag.
    QCOMPARE(SumDetails(lines, false).HasNulls, 1);
    RecalcDocument(lines, settings(false));
    QCOMPARE(SumDetails(lines, false).HasNulls, 0);
}

void TestRecalc::totalsEqualTheLines_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("gross");
    QTest::addColumn<int>("party");
    QTest::addColumn<unsigned>("seed");
    // Three sizes, three seeds and three kinds of document make 27 rows. The seed is part of the
    // row name, so a failing document can be built again.
    for (int n : {1, 10, 1000}) {
        for (unsigned seed : {7u, 2024u, 31337u}) {
            QTest::addRow("%d lines, gross sale, seed %u", n, seed) << n << true << 1 << seed;
            QTest::addRow("%d lines, net sale, seed %u", n, seed) << n << false << 1 << seed;
            QTest::addRow("%d lines, purchase, seed %u", n, seed) << n << true << 2 << seed;
        }
    }
}

void TestRecalc::totalsEqualTheLines()
{
    QFETCH(int, lineCount);
    QFETCH(bool, gross);
    QFETCH(int, party);
    QFETCH(unsigned, seed);
    std::mt19937 rng(seed);
    std::vector<VoucherDetailLine> lines = randomDocument(rng, lineCount);
    // The odd seeds 7 and 31337 add a document discount of 5 on top of the lines' own discounts;
    // 2024 runs without one.
    const LineCalcSettings s = settings(gross, party, seed % 2 ? "5" : "0");
    const VoucherTotals t = RecalcDocument(lines, s);

    QCOMPARE(t.VatRemains, 0);
    QCOMPARE(t.HasNulls, 0);
    const LineSums sums = sumLines(lines);
    const VoucherHeaderTotals h = HeaderTotals(t);
    // The header's net includes the levies. Together with the check against productNet below, this
    // fixes what voucher_expenses holds: the net of the expense lines plus all levies.
    QCOMPARE(h.voucher_netvalue, sums.net + sums.levy);
    QCOMPARE(h.voucher_vatvalue, sums.vat);
    QCOMPARE(h.voucher_totalvalue, h.voucher_netvalue + h.voucher_vatvalue);
    QCOMPARE(h.voucher_netvalue, h.voucher_ProductsNetValue + h.voucher_expenses);
    QCOMPARE(h.voucher_vatvalue, h.voucher_ProductsVatValue + h.voucher_expensesVatValue);
    // The insert's check: product lines other than expense lines, plus the header's expenses.
    Money productNet;
    for (const VoucherDetailLine &l : lines)
        if (l.hasProduct() && !l.VoucherDetail_IsExpense)
            productNet += l.VoucherDetail_NetValue;
    QCOMPARE(h.voucher_netvalue, productNet + h.voucher_expenses);
    // Gross lines are left out because their values may carry fractions of a cent, such as 3.685,
    // and then need not add up to the rounded net plus VAT.
    if (!s.grossLines()) // net lines: each line's value is its net plus its VAT
        QCOMPARE(h.voucher_totalvalue, sums.value);

    for (const VoucherDetailLine &l : lines) {
        if (!l.hasProduct())
            continue;
        // One cent at most moved per line.
        QVERIFY((l.VoucherDetail_VatValue - l.VoucherDetail_ProductVatValue - l.VoucherDetail_ExpensesVatValue).abs() <= Cent);
        // A stored net or VAT that rounding would still change would let the lines shown to the
        // user differ from the totals, so both must already be rounded.
        QCOMPARE(RoundValue(l.VoucherDetail_NetValue), l.VoucherDetail_NetValue);
        QCOMPARE(RoundValue(l.VoucherDetail_VatValue), l.VoucherDetail_VatValue);
    }

    // Idempotent once the cents are spread.
    const std::vector<VoucherDetailLine> once = lines;
    const VoucherTotals again = RecalcDocument(lines, s);
    QCOMPARE(again.TotalValue, t.TotalValue);
    QCOMPARE(again.ProductsNetValue, t.ProductsNetValue);
    for (size_t i = 0; i < lines.size(); ++i)
        QVERIFY2(sameLine(lines[i], once[i]), qPrintable(QStringLiteral("line %1 changed").arg(i)));
}

void TestRecalc::currency_data()
{
    QTest::addColumn<QString>("rate"); // empty: no rate typed
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("total");
    QTest::newRow("empty rate converts at 1") << "" << "100.00" << "24.00" << "124.00";
    // 24 × 1.0853 = 26.0472 and 124 × 1.0853 = 134.5772 keep all four decimals, so the converted
    // net and VAT still add up to the converted total.
    QTest::newRow("rate not rounded to cents") << "1.0853" << "108.53" << "26.0472" << "134.5772";
}

void TestRecalc::currency()
{
    QFETCH(QString, rate);
    VoucherHeaderTotals h;
    h.voucher_netvalue = m("100");
    h.voucher_vatvalue = m("24");
    h.voucher_totalvalue = m("124");
    // An empty rate is passed as a missing value instead of being parsed, which keeps "no rate
    // typed" distinct from a rate of zero.
    const VoucherCurrencyTotals c = CalcCurrency(h, rate.isEmpty() ? std::nullopt : std::optional<Money>(Money::fromString(rate)));
    QFETCH(QString, net);
    QFETCH(QString, vat);
    QFETCH(QString, total);
    QCOMPARE(c.voucher_CurrencyNetvalue, Money::fromString(net));
    QCOMPARE(c.voucher_CurrencyVatvalue, Money::fromString(vat));
    QCOMPARE(c.voucher_CurrencyTotalvalue, Money::fromString(total));
}

void TestRecalc::vatAnalysis_data()
{
    QTest::addColumn<QString>("headerNet");
    QTest::addColumn<QString>("headerVat");
    QTest::addColumn<QStringList>("expected"); // "pct/category net vat" per group, in order
    // At 24 %, 150 + 50 = 200 gives 48.00; at 13 %, 100 plus the levy of 10 gives 14.30. The 13 %
    // group comes first although its line was added later, and in the next row it is the one that
    // takes the difference.
    QTest::newRow("groups match the header") << "310.00" << "62.30" << QStringList{"13/2 110.00 14.30", "24/1 200.00 48.00"};
    // The header carries a cent more of VAT (the lines' spread) and 0.50 of net (an expense line).
    QTest::newRow("first taxed group takes the difference")
        << "310.50" << "62.31" << QStringList{"13/2 110.50 14.31", "24/1 200.00 48.00"};
}

void TestRecalc::vatAnalysis()
{
    std::vector<VoucherDetailLine> lines;
    auto add = [&](const char *net, const char *pct, qint64 category, bool expense = false, const char *levy = "0") {
        VoucherDetailLine l;
        l.VoucherDetail_Product_id = 1;
        l.VoucherDetail_NetValue = m(net);
        l.VoucherDetail_VatState_Percentage = m(pct);
        l.VoucherDetail_VatState_id = category;
        l.VoucherDetail_IsExpense = expense;
        l.VoucherDetail_Expenses = m(levy);
        lines.push_back(l);
    };
    add("150.00", "24", 1);
    // Written with four decimals, the rate must still fall into the same group as "24": groups go
    // by the number, not by its text.
    add("50.00", "24.0000", 1);
    add("100.00", "13", 2, false, "10.00"); // a levy counts in its line's group
    add("77.00", "24", 1, true);           // expense lines stay out
    lines.push_back(VoucherDetailLine{});  // blank
    QFETCH(QString, headerNet);
    QFETCH(QString, headerVat);
    QFETCH(QStringList, expected);
    // The difference is added to net and VAT separately, and the VAT is not worked out again:
    // 110.50 at 13 % would be 14.365, yet the expected VAT is 14.30 + 0.01 = 14.31.
    const std::vector<VoucherVatRow> rows = ComputeVats(lines, Money::fromString(headerNet), Money::fromString(headerVat));
    QStringList got;
    for (const VoucherVatRow &r : rows)
        got << QStringLiteral("%1/%2 %3 %4")
                   .arg(r.VoucherVat_Vatstate_Percentage.toString(0))
                   .arg(r.VoucherVat_VatState_id)
                   .arg(r.VoucherVat_NetValue.toString(2), r.VoucherVat_VatValue.toString(2));
    QCOMPARE(got, expected);

    // Every group untaxed: nothing is corrected.
    std::vector<VoucherDetailLine> untaxed{lines[0]};
    untaxed[0].VoucherDetail_VatState_Percentage = Money();
    // The header amounts are far from the line's 150 and 0 on purpose: with no taxed group to take
    // the difference, the row must keep its own figures.
    const std::vector<VoucherVatRow> zero = ComputeVats(untaxed, m("999"), m("5"));
    QCOMPARE(int(zero.size()), 1);
    QCOMPARE(zero[0].VoucherVat_NetValue, m("150"));
    QCOMPARE(zero[0].VoucherVat_VatValue, Money());
}

// The calculation needs no window, so the guiless main is enough. The moc file is included after
// it because a Q_OBJECT class declared in a .cpp needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestRecalc)
#include "tst_recalc.moc"
