/*
 * Works out one document line in integer arithmetic on Money's raw units. CalcRow sets the
 * document discount first, then picks gross or net pricing from the settings and goes forward from
 * the price or backward from the line value; the levy's VAT comes last and joins the line's VAT.
 * The percentage steps go through divRound, which rounds once, at the end. ResetProductValues only
 * prepares a line, so CalcRow has to follow it.
 */
#include "documents/procedures/calc/LineCalc.h"

#include <stdexcept>

namespace kovira::docs {

namespace {

// A product of two raw amounts can pass 64 bits before the division brings it back, so
// intermediates are 128 bits wide.
__extension__ typedef __int128 Wide;

// num / den in Money's raw units, rounded half away from zero to a multiple of `step`.
Money divRound(Wide num, Wide den, qint64 step)
{
    if (den == 0)
        throw std::domain_error("division by zero");
    // The sign is set aside and put back at the end, so −0.005 rounds to −0.01 just as 0.005
    // rounds to 0.01, and one range test serves both signs.
    const bool negative = (num < 0) != (den < 0);
    const Wide n = num < 0 ? -num : num;
    // Taking the step into the divisor makes this a single rounding. For 10 × 24 / 124 to cents, q
    // is 194 and raw 19400, that is 1.94.
    const Wide d = (den < 0 ? -den : den) * step;
    const Wide q = (2 * n + d) / (2 * d);
    const Wide raw = q * step;
    if (raw > Money::MaxRaw)
        throw std::overflow_error("Money out of range");
    return Money::fromRaw(qint64(negative ? -raw : raw));
}

qint64 stepFor(int decimals)
{
    // With Money's four decimals, 2 gives a step of 100 raw units and 4 gives 1.
    qint64 step = 1;
    for (int i = decimals; i < Money::Decimals; ++i)
        step *= 10;
    return step;
}

const Money Hundred(100);

Money R(Money v) { return RoundValue(v, -2); }

// x × 100 / (100 + V): the value without VAT.
Money withoutVat(Money gross, Money vat, int decimals) { return mulDivRound(gross, Hundred, Hundred + vat, decimals); }
// x × V / (100 + V): the VAT a gross value holds.
Money vatIn(Money gross, Money vat, int decimals) { return mulDivRound(gross, vat, Hundred + vat, decimals); }

// The line discount that, with the document discount applied after it, turns `base` into
// `value`: 100 − 100 · value / ((1 − d2/100) · base). 0 where that is undefined.
Money backwardDiscount(Money base, Money value, Money d2)
{
    // With base 100, d2 10 and value 81 the part is 10000 × 81 / (90 × 100) = 90, so the line
    // discount is 10: 100 less 10 % is 90, less 10 % is 81. The factor 10^12 below is that 10000
    // carried into raw units.
    const Wide rest = Wide(Hundred.raw() - d2.raw()); // (100 − d2), raw
    if (base.isZero() || rest == 0)
        return Money();
    const Money part = divRound(Wide(1'000'000'000'000LL) * value.raw(), rest * base.raw(), 1);
    return Hundred - part;
}

} // namespace

Money mulDivRound(Money a, Money b, Money c, int decimals)
{
    if (c.isZero())
        throw std::domain_error("division by zero");
    return divRound(Wide(a.raw()) * b.raw(), Wide(c.raw()), stepFor(decimals));
}

void CalcRow(VoucherDetailLine &line, const LineCalcSettings &settings)
{
    const Money P = line.VoucherDetail_ProductPrice;
    const Money Q = line.VoucherDetail_Quantity;
    const Money V = line.VoucherDetail_VatState_Percentage;

    // Returns carry no document discount.
    line.VoucherDetail_DiscountPercentage1 = P.isNegative() ? Money() : settings.voucher_discount;
    // Copied before the backward branches overwrite the line's percentage; d2 is the value
    // assigned just above.
    const Money d1 = line.VoucherDetail_DiscountPercentage;
    const Money d2 = line.VoucherDetail_DiscountPercentage1;

    if (settings.VoucherCustomer_Type != 1 && settings.VoucherCustomer_Type != 2)
        return;
    // A VAT rate of −100 % has no meaning; the line is then taken as carrying no VAT.
    const bool vatUsable = !(Hundred + V).isZero();
    const Money vat = vatUsable ? V : Money();

    if (settings.grossLines()) {
        const Money G = Q * P;
        if (line.backward()) {
            // A reference, so the limit is written into the line itself: a value above the
            // undiscounted amount, or below 0, becomes that amount.
            Money &FP = line.VoucherDetail_FinalPrice;
            if (FP > G || FP.isNegative())
                FP = G;
            line.VoucherDetail_DiscountPercentage = backwardDiscount(G, FP, d2);
            line.VoucherDetail_DiscountValue = G - FP;
        } else {
            // The document discount applies to what the line discount leaves. 2 × 62 with 10 % and
            // 5 %: 12.40, then 5.58 of 111.60, leaving 106.02.
            const Money L = mulDivRound(d1, G, Hundred, 2);
            const Money D = mulDivRound(d2, G - L, Hundred, 2);
            line.VoucherDetail_DiscountValue = L + D;
            line.VoucherDetail_FinalPrice = G - line.VoucherDetail_DiscountValue;
        }
        const Money FP = line.VoucherDetail_FinalPrice;
        // The VAT is the remainder, so net and VAT add up to the line value: 106.02 at 24 % gives
        // 85.50 and 20.52.
        line.VoucherDetail_NetValue = withoutVat(FP, vat, 2);
        line.VoucherDetail_ProductVatValue = R(FP - line.VoucherDetail_NetValue);
        line.VoucherDetail_ProductVatValueFloat = vatIn(FP, vat, 4);
    } else {
        const Money N = Q * P;
        const Money T = mulDivRound(N, Hundred + vat, Hundred, 2);
        if (line.backward()) {
            Money &FP = line.VoucherDetail_FinalPrice;
            if (FP > T || FP.isNegative())
                FP = T;
            line.VoucherDetail_ProductVatValue = vatIn(FP, vat, 2);
            line.VoucherDetail_ProductVatValueFloat = vatIn(FP, vat, 4);
            line.VoucherDetail_NetValue = FP - line.VoucherDetail_ProductVatValue;
            line.VoucherDetail_DiscountValue = N - line.VoucherDetail_NetValue;
            line.VoucherDetail_DiscountPercentage = backwardDiscount(N, line.VoucherDetail_NetValue, d2);
        } else {
            const Money L = mulDivRound(d1, N, Hundred, 2);
            const Money D = mulDivRound(d2, N - L, Hundred, 2);
            line.VoucherDetail_DiscountValue = L + D;
            // The net is derived again from the rounded line value, which keeps net + VAT equal to
            // it.
            const Money FP = mulDivRound(N - line.VoucherDetail_DiscountValue, Hundred + vat, Hundred, 2);
            line.VoucherDetail_FinalPrice = FP;
            line.VoucherDetail_NetValue = withoutVat(FP, vat, 2);
            line.VoucherDetail_ProductVatValue = R(FP - line.VoucherDetail_NetValue);
            line.VoucherDetail_ProductVatValueFloat = vatIn(FP, vat, 4);
        }
    }

    // The levy is not part of the line value; the totals add it.
    line.VoucherDetail_ExpensesVatValue = Money();
    line.VoucherDetail_ExpensesVatValueFloat = Money();
    if (settings.VoucherCode_Eisfora && line.Product_Eisfora) {
        line.VoucherDetail_Expenses = *line.Product_Eisfora * Q;
        // The unrounded field takes the cents, and falls back on four decimals only when the cents
        // are 0: a levy of 0.01 at 24 % gives 0.00 and 0.0024.
        const Money g = mulDivRound(line.VoucherDetail_Expenses, vat, Hundred, 4);
        const Money h = mulDivRound(line.VoucherDetail_Expenses, vat, Hundred, 2);
        line.VoucherDetail_ExpensesVatValue = h;
        line.VoucherDetail_ExpensesVatValueFloat = h.isZero() ? g : h;
    }
    line.VoucherDetail_VatValue = line.VoucherDetail_ProductVatValue + line.VoucherDetail_ExpensesVatValue;
    line.incomplete = false;
}

void ResetProductValues(VoucherDetailLine &line, const ChosenProduct &product, const LineCalcSettings &settings)
{
    line.VoucherDetail_Product_id = product.Product_ID;
    line.VoucherDetail_Measures_id = product.Product_Measures_ID;
    line.Product_Eisfora = product.product_Eisfora;
    line.VoucherDetail_Quantity = Money(1);
    line.VoucherDetail_DiscountValue = Money();
    line.VoucherDetail_DiscountPercentage = Money();
    // Reads the price already in the line, so a new price must be set before this call.
    line.VoucherDetail_DiscountPercentage1 = line.VoucherDetail_ProductPrice.isNegative() ? Money() : settings.voucher_discount;
    line.VoucherDetail_NetValue = Money();
    line.VoucherDetail_FinalPrice = Money();
    line.VoucherDetail_Expenses = Money();
    line.VoucherDetail_CalcFrom.clear();
}

} // namespace kovira::docs
