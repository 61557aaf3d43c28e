/*
 * Calculates a whole document from its lines: prices each line, adds up the totals, and moves
 * single cents of VAT between lines until their sum agrees with the document's rounded VAT.
 * RecalcDocument drives this and changes the caller's lines in place. Its totals can then be
 * mapped to header fields, converted at a currency rate, and used with the same lines to build the
 * VAT breakdown. That breakdown takes the header's net and VAT as given and adjusts itself to
 * them.
 */
#include "documents/procedures/calc/DocumentRecalc.h"

#include <algorithm>
#include <map>

namespace kovira::docs {

namespace {

// One cent in raw units, so one raw unit is a hundredth of a cent; dividing a rounded raw amount
// by this gives a whole number of cents.
const Money Cent = Money::fromRaw(100);

Money R(Money v) { return RoundValue(v, -2); }

} // namespace

// Rounds the VAT once, on the sum of the exact line values, instead of adding rounded lines. Three
// product lines with exact VAT 0.3333 add up to 0.9999, so the document VAT is 1.00, while their
// rounded values of 0.33 give 0.99; VatRemains is then -1. Blank lines are skipped, and incomplete
// ones are counted in HasNulls but still added.
VoucherTotals SumDetails(const std::vector<VoucherDetailLine> &lines, bool onValidateVatCalculate)
{
    // Both modes extract the same exact VAT from the lines; the flag only tells the caller
    // which way the cents are absorbed.
    Q_UNUSED(onValidateVatCalculate);
    VoucherTotals t;
    Money exactProducts, exactAll, levyVat, linesVat;
    for (const VoucherDetailLine &l : lines) {
        if (!l.hasProduct())
            continue;
        if (l.incomplete)
            ++t.HasNulls;
        t.Quantity += l.VoucherDetail_Quantity;
        t.DiscountValue += l.VoucherDetail_DiscountValue;
        t.ExpensesNetValue += l.VoucherDetail_Expenses;
        levyVat += l.VoucherDetail_ExpensesVatValue;
        linesVat += l.VoucherDetail_VatValue;
        exactAll += l.VoucherDetail_ProductVatValueFloat;
        if (l.VoucherDetail_IsExpense) {
            t.ExpensesNetValue += l.VoucherDetail_NetValue;
        } else {
            t.ProductsNetValue += l.VoucherDetail_NetValue;
            exactProducts += l.VoucherDetail_ProductVatValueFloat;
        }
    }
    const Money vatAll = R(exactAll);
    t.ProductsVatValue = R(exactProducts);
    // The expense share is the rounded whole minus the rounded product share, so the two parts
    // always add up to the whole. With 0.004 exact VAT on each side, the whole is 0.01, products
    // get 0.00 and expenses get 0.01.
    t.ExpensesVatValue = levyVat + (vatAll - t.ProductsVatValue);
    t.ProductsExpensesNetValue = t.ProductsNetValue + t.ExpensesNetValue;
    t.ProductsExpensesVatValue = t.ProductsVatValue + t.ExpensesVatValue;
    t.TotalValue = t.ProductsExpensesNetValue + t.ProductsExpensesVatValue;
    // The levy VAT is in both terms and cancels out. A positive result means the lines carry too
    // many cents, a negative one too few.
    t.VatRemains = int(R(linesVat - t.ProductsExpensesVatValue).raw() / Cent.raw());
    return t;
}

// Goes through the lines in order and takes at most one cent from each line that was rounded up,
// or adds one to each that was rounded down. The result is the number of cents that found no
// suitable line, 0 when all were placed.
int SpreadVatRemains(std::vector<VoucherDetailLine> &lines, int vatRemains, const LineCalcSettings &settings)
{
    int r = vatRemains;
    if (r == 0)
        return 0;
    for (VoucherDetailLine &l : lines) {
        if (!l.hasProduct())
            continue;
        const Money x = l.VoucherDetail_ProductVatValueFloat;
        // The line's rounded VAT as the line calculation gave it; for a gross line whose value
        // has fractions of a cent it may differ from x rounded, and the spread must move the
        // VAT the line actually carries.
        const Money rounded = l.VoucherDetail_ProductVatValue;
        if (x == rounded)
            continue;
        // A typed line value is the user's: the net value absorbs the cent, as in gross sales.
        const bool keepValue = settings.grossLines() || l.backward();
        Money vat;
        if (r > 0 && x < rounded) {
            vat = rounded - Cent;
            --r;
        } else if (r < 0 && x > rounded) {
            vat = rounded + Cent;
            ++r;
        } else if (r == 0) {
            if (keepValue)
                continue;
            vat = rounded;
        } else {
            continue;
        }
        l.VoucherDetail_VatValue = vat + l.VoucherDetail_ExpensesVatValue;
        // For a line with net 10.00 and VAT 2.40 that gives up a cent, a kept value means net
        // 10.01, VAT 2.39 and the final price still 12.40. Otherwise the net stays at 10.00 and
        // the final price drops to 12.39.
        if (keepValue)
            l.VoucherDetail_NetValue -= vat - rounded;
        else
            l.VoucherDetail_FinalPrice = l.VoucherDetail_NetValue + vat;
    }
    return r;
}

// Pricing must come first, because the sums read what CalcRow writes. The second sum is needed
// because the spread can change net values; its VatRemains shows the cents still unplaced.
VoucherTotals RecalcDocument(std::vector<VoucherDetailLine> &lines, const LineCalcSettings &settings)
{
    for (VoucherDetailLine &l : lines)
        if (l.hasProduct())
            CalcRow(l, settings);
    const bool flag = settings.VoucherCode_OnValidateVatCalculate;
    VoucherTotals t = SumDetails(lines, flag);
    if (t.VatRemains == 0)
        return t;
    SpreadVatRemains(lines, t.VatRemains, settings);
    return SumDetails(lines, flag);
}

VoucherHeaderTotals HeaderTotals(const std::optional<VoucherTotals> &row)
{
    VoucherHeaderTotals h;
    if (!row)
        return h;
    h.voucher_SumDetails = row->Quantity;
    h.voucher_netdiscountvalue = row->DiscountValue;
    h.voucher_expenses = row->ExpensesNetValue;
    h.voucher_expensesVatValue = row->ExpensesVatValue;
    h.voucher_ProductsNetValue = row->ProductsNetValue;
    h.voucher_ProductsVatValue = row->ProductsVatValue;
    h.voucher_netvalue = row->ProductsExpensesNetValue;
    h.voucher_vatvalue = row->ProductsExpensesVatValue;
    h.voucher_totalvalue = row->TotalValue;
    return h;
}

// A missing rate counts as 1 and leaves the amounts as they are, but a rate of 0 is used as given
// and yields zeros.
VoucherCurrencyTotals CalcCurrency(const VoucherHeaderTotals &header, std::optional<Money> Voucher_Isotimia)
{
    const Money rate = Voucher_Isotimia.value_or(Money(1));
    return {header.voucher_netvalue * rate, header.voucher_vatvalue * rate, header.voucher_totalvalue * rate};
}

// Groups net value plus levy by rate and category, then calculates VAT once per group: 10.03 at 24
// percent gives 2.4072, stored as 2.41.
std::vector<VoucherVatRow> ComputeVats(const std::vector<VoucherDetailLine> &lines, Money Voucher_NetValue, Money Voucher_VatValue)
{
    std::map<std::pair<Money, qint64>, Money> groups; // (percentage, category) → net
    for (const VoucherDetailLine &l : lines) {
        if (!l.hasProduct() || l.VoucherDetail_IsExpense)
            continue;
        groups[{R(l.VoucherDetail_VatState_Percentage), l.VoucherDetail_VatState_id}] += l.VoucherDetail_NetValue + l.VoucherDetail_Expenses;
    }
    std::vector<VoucherVatRow> rows;
    rows.reserve(groups.size());
    Money net, vat;
    for (const auto &[key, groupNet] : groups) {
        VoucherVatRow row;
        row.VoucherVat_Vatstate_Percentage = key.first;
        row.VoucherVat_VatState_id = key.second;
        row.VoucherVat_NetValue = groupNet;
        row.VoucherVat_VatValue = mulDivRound(groupNet, key.first, Money(100), 2);
        net += row.VoucherVat_NetValue;
        vat += row.VoucherVat_VatValue;
        rows.push_back(row);
    }
    // The map sorts by rate, so zero-rate groups precede positive ones and are passed over. The
    // first taxed row absorbs the whole difference from the header, including the expense lines
    // left out above: with header VAT 2.40 and rows adding up to 2.41, it loses 0.01. If no row
    // has a non-zero rate, nothing is adjusted.
    const auto first = std::find_if(rows.begin(), rows.end(), [](const VoucherVatRow &r) { return !r.VoucherVat_Vatstate_Percentage.isZero(); });
    if (first != rows.end()) {
        first->VoucherVat_NetValue += Voucher_NetValue - net;
        first->VoucherVat_VatValue += Voucher_VatValue - vat;
    }
    return rows;
}

} // namespace kovira::docs
