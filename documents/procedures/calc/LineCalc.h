#pragma once

// Pricing of one document line (`CalcRow`): discounts, net value, VAT of the goods and of
// the per-unit levy, line value, forward from the price or backward from a typed line
// value. Pure functions on Money: the entry form and the database procedures share them.

#include "core/types/Money.h"

#include <QString>

#include <optional>

namespace kovira::docs {

// What the line calculation reads outside the line: the header's document discount and the
// chosen document code's flags.
struct LineCalcSettings {
    int VoucherCustomer_Type = 1;                    // 1 sales, 2 purchases; any other: only the second discount is set
    bool VoucherCode_OnValidateVatCalculate = false; // sales: unit prices include VAT (gross lines)
    bool VoucherCode_Eisfora = false;                // the code's products carry a per-unit levy
    Money voucher_discount;                          // document discount percentage

    // Unit prices include VAT: a sale on a code with the flag. Purchases are always net.
    bool grossLines() const { return VoucherCustomer_Type == 1 && VoucherCode_OnValidateVatCalculate; }
};

// One line of `VouchersDetailsTemp` / `VouchersDetails`, as far as pricing and totals go.
struct VoucherDetailLine {
    qint64 VoucherDetail_id = 0;
    qint64 VoucherDetail_Product_id = 0; // 0: a blank line
    qint64 VoucherDetail_Measures_id = 0;
    qint64 VoucherDetail_VatState_id = 0;
    bool VoucherDetail_IsExpense = false;

    // Read.
    Money VoucherDetail_Quantity;
    Money VoucherDetail_ProductPrice;
    Money VoucherDetail_DiscountPercentage;  // line discount (d1); written when computing backward
    Money VoucherDetail_VatState_Percentage;
    QString VoucherDetail_CalcFrom;          // empty (null): forward; set: backward from FinalPrice
    std::optional<Money> Product_Eisfora;    // the product's levy per unit; empty: none

    // Written.
    Money VoucherDetail_DiscountPercentage1; // the document discount as applied to this line (d2)
    Money VoucherDetail_DiscountValue;
    Money VoucherDetail_NetValue;
    Money VoucherDetail_FinalPrice;          // line value; read when computing backward
    Money VoucherDetail_ProductVatValue;     // VAT of the goods, cents
    Money VoucherDetail_ProductVatValueFloat; // the same before rounding (four decimals)
    Money VoucherDetail_Expenses;            // levy × quantity
    Money VoucherDetail_ExpensesVatValue;
    Money VoucherDetail_ExpensesVatValueFloat;
    Money VoucherDetail_VatValue;            // goods VAT + levy VAT: the line's VAT as shown and saved

    // Some computed column was empty when the line was read; CalcRow completes it.
    bool incomplete = false;

    bool hasProduct() const { return VoucherDetail_Product_id > 0; }
    bool backward() const { return !VoucherDetail_CalcFrom.isEmpty(); }
};

// The product just chosen for a line.
struct ChosenProduct {
    qint64 Product_ID = 0;
    qint64 Product_Measures_ID = 0;
    std::optional<Money> product_Eisfora;
};

// Prices the line in place. A backward line whose base (quantity × price) is 0, or under a
// 100 % document discount, keeps its value and gets a 0 % line discount instead of failing.
void CalcRow(VoucherDetailLine &line, const LineCalcSettings &settings);

// Prepares the line for a newly chosen product: quantity 1, no discounts or values, the
// document discount as second discount (none for a negative price), computed forward.
void ResetProductValues(VoucherDetailLine &line, const ChosenProduct &product, const LineCalcSettings &settings);

// Exact helpers (no intermediate rounding): round(a × b / c) to `decimals` (2 = cents,
// 4 = Money's own precision), half away from zero. c must not be 0.
Money mulDivRound(Money a, Money b, Money c, int decimals);

} // namespace kovira::docs
