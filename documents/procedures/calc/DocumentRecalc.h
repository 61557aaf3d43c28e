#pragma once

// Recalculation of a whole document: every line priced again, the totals summed, and the
// cents by which the lines' rounded VAT misses the document's VAT spread over single
// lines. Pure functions over the lines; the procedures and the entry form share them.

#include "documents/procedures/calc/LineCalc.h"

#include <optional>
#include <vector>

namespace kovira::docs {

// The one row of `Voucher_SumDetailsTemp`.
struct VoucherTotals {
    Money Quantity;                 // sum of the product lines' quantities
    Money DiscountValue;
    Money ExpensesNetValue;         // levies, and the net of expense lines
    Money ExpensesVatValue;
    Money ProductsNetValue;
    Money ProductsVatValue;
    Money ProductsExpensesNetValue; // the document's net value
    Money ProductsExpensesVatValue; // the document's VAT
    Money TotalValue;
    int HasNulls = 0;               // product lines with computed values missing
    int VatRemains = 0;             // cents the lines' VAT exceeds (+) or misses (−) the document's VAT
};

// The header's totals, as the sum result fills them (no row: all 0).
struct VoucherHeaderTotals {
    Money voucher_SumDetails;
    Money voucher_netdiscountvalue;
    Money voucher_expenses;
    Money voucher_expensesVatValue;
    Money voucher_ProductsNetValue;
    Money voucher_ProductsVatValue;
    Money voucher_netvalue;
    Money voucher_vatvalue;
    Money voucher_totalvalue;
};

// The header's totals in the document's currency.
struct VoucherCurrencyTotals {
    Money voucher_CurrencyNetvalue;
    Money voucher_CurrencyVatvalue;
    Money voucher_CurrencyTotalvalue;
};

// One row of `VouchersVats`, the VAT analysis of a stored document.
struct VoucherVatRow {
    qint64 VoucherVat_VatState_id = 0;
    Money VoucherVat_Vatstate_Percentage; // at two decimals
    Money VoucherVat_NetValue;
    Money VoucherVat_VatValue;
    int VoucherVat_VatState_BasicType = 0; // filled from `Vatstates` by the caller
};

// Sums the product lines (blank lines are left out). The document's VAT is the exact VAT
// of all lines rounded once, so that the lines' rounded VAT can always be brought to it one
// cent per line; the same in both modes of `VoucherCode_OnValidateVatCalculate`.
VoucherTotals SumDetails(const std::vector<VoucherDetailLine> &lines, bool onValidateVatCalculate);

// Moves `vatRemains` cents, one per line, onto lines whose VAT was rounded the other way.
// Where a line keeps its value (gross sales, and lines whose value the user typed) its net
// value takes the opposite cent; elsewhere the line value follows. Returns the cents that no
// line could take.
int SpreadVatRemains(std::vector<VoucherDetailLine> &lines, int vatRemains, const LineCalcSettings &settings);

// The whole recalculation: every product line priced, summed, the VAT cents spread and the
// totals summed again. Returns the final totals (VatRemains is what could not be spread).
VoucherTotals RecalcDocument(std::vector<VoucherDetailLine> &lines, const LineCalcSettings &settings);

VoucherHeaderTotals HeaderTotals(const std::optional<VoucherTotals> &row);

// Totals × the exchange rate, not rounded; an empty rate converts at 1.
VoucherCurrencyTotals CalcCurrency(const VoucherHeaderTotals &header, std::optional<Money> Voucher_Isotimia);

// The VAT analysis of a stored document: its lines other than expense lines grouped by VAT
// percentage (at two decimals) and VAT category, ordered by percentage and category; each
// group's net is its lines' net plus their levies, its VAT that net × percentage rounded to
// cents. The first group with a percentage other than 0 takes whatever the groups' net and
// VAT miss the header's; when every group has percentage 0 nothing is corrected.
std::vector<VoucherVatRow> ComputeVats(const std::vector<VoucherDetailLine> &lines, Money Voucher_NetValue, Money Voucher_VatValue);

} // namespace kovira::docs
