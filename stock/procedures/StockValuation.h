#pragma once

// The monthly stock valuation of a year, for the acting company: quantities and values per
// storage and month from the movements by their kinds' flags, the year's closing, the next
// year's opening and the shop groups' totals, then the prices (last, yearly average, LIFO,
// FIFO) and the inventory price. @Product_id 0 values every product of the company at once.
// @Type lists the price kinds: "0" last prices, "1" yearly averages, "2" LIFO, "3" FIFO.
// The progress of a year is kept per company in FiscalPeriodsMonths.
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QList>

// The year's month rows of the company (0 opening … 13 closing), made for every fiscal
// year that lacks them.
KOVIRA_DECLARE_PROCEDURE(Select_FiscalPeriodsMonths, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None))
// One month of the year; month 12 also writes the closing, the next year's opening and the
// group rows. Refused while an earlier year is not fully valued.
KOVIRA_DECLARE_PROCEDURE(Recalc_ProductsValuations, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None),
                         (Month, required, Int, None),
                         (Product_id, in, Int, Product, 0),
                         (Type, in, QString, None, QStringLiteral("0,1")))
// The products without movements carried into the year: their opening copied from the
// previous year, and zero opening and closing rows for products with balances but no rows.
KOVIRA_DECLARE_PROCEDURE(Recalc_ProductsValuationsTransferNotMoved, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None))
// The prices of the year into its closing row, the next year's opening and the group rows.
// Refused while a month of the year is not valued.
KOVIRA_DECLARE_PROCEDURE(Recalc_ProductsValuationsValues, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None),
                         (Product_id, in, Int, Product, 0),
                         (StandardCost, in, Int, None, 0),
                         (Type, in, QString, None, QStringLiteral("0,1")))
// The company's valuation rows of the year deleted and its months reset.
KOVIRA_DECLARE_PROCEDURE(Delete_ProductsValuations, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None))

namespace kovira::stock {

// One layer of stock at a unit value, in the order the method consumes them.
struct ValuationLayer {
    Money quantity;
    Money unit;
};
// LIFO or FIFO value of the closing stock: the excess over `closing` taken out of the
// layers in order, the rest valued at their units (2 decimals); with nothing left, the
// quantity-weighted average of all layers.
Money layeredValue(const QList<ValuationLayer> &layers, Money closing);

} // namespace kovira::stock
