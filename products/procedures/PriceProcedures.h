#pragma once

// Price changes of one product: `SetProductPricesAdvanced` (the mass price runs and the
// card's calculation use it) and `SetProductPriceCalc` (the card's calculation from the
// markups as one call).
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QString>
#include <QVariantMap>

KOVIRA_DECLARE_PROCEDURE(SetProductPricesAdvanced, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (newMarkupLianikhs, in, Double, None, QVariant()),
                         (newMarkupXodrikhs, in, Double, None, QVariant()),
                         (newPriceLianikhs, in, Double, None, QVariant()),
                         (newPriceXodrikhs, in, Double, None, QVariant()),
                         (newPlusPriceLianikhs, in, Double, None, QVariant()),
                         (newPlusPriceXodrikhs, in, Double, None, QVariant()),
                         (StartPrice, in, Int, None, 0),
                         (EndPrice, in, Int, None, 0),
                         (Percentage, in, Double, None, QVariant()),
                         (Type, required, Int, None),
                         (RoundTo, in, Int, None, -1),
                         (ToDo, in, Int, None, 0))
// The retail price from the wholesale price and the markups (entry 0, then calculation 0
// rounded to units). Returns 1, or 0 when the stored retail markup is not above zero
// (nothing changed).
KOVIRA_DECLARE_PROCEDURE(SetProductPriceCalc, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product))

namespace kovira::products {

// The price columns a change reads, by the names below.
struct PriceRow {
    QVariant retail, wholesale, markupRetail, markupWholesale; // Money or null
    QVariant levels[20];
    QVariant value(const QString &column) const; // null for a column not above
};

// The arguments of one change, as `SetProductPricesAdvanced` takes them (null: not given).
struct PriceChange {
    int type = 0;
    int toDo = 0;
    int roundTo = -1;
    QVariant newMarkupRetail, newMarkupWholesale, newPriceRetail, newPriceWholesale;
    QVariant plusRetail, plusWholesale;
    int startPrice = 0, endPrice = 0;
    QVariant percentage;
};

// The column of price level 1..20 ("product_price01" …), from the fixed list only.
QString priceLevelColumn(int level);

// One column a change writes: a value of the call's (Value), another column or 0 (Copy), the
// column raised by its markup column (Markup), the column plus a signed amount (Shift), or
// a percentage of another column, the column kept when that is null (Percent); rounded to
// `roundTo` decimals where the kind rounds (-1: not).
struct PriceOp {
    enum Kind { Value, Copy, Markup, Shift, Percent } kind;
    QString target, source, markup; // columns, from the fixed lists only
    QVariant amount;                // Money: the value, the signed amount or the percentage
    int roundTo = -1;
};

// What one change writes; empty when the type and operation change no price.
QList<PriceOp> priceOps(const PriceChange &change);

// The columns one change writes and their new values (Money, or null where a null price
// stays null), computed from `row` on Money.
QVariantMap priceAssignments(const PriceRow &row, const PriceChange &change);

// The same value as SQL over the product's own row (NUMERIC), its amount bound as `amountBind`.
QString priceExpression(const PriceOp &op, const QString &amountBind);

} // namespace kovira::products
