#pragma once

// Pure rules of line pricing, shared by the pricing procedures and the entry form's
// pricing model: which product price a price-level name means, which quantity tier of
// an agreement or policy applies, and how a price type turns a row into a price.

#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kovira::docs::pricing {

// A column of a product row by name, whatever case the engine gave it (null when missing).
QVariant column(const QVariantMap &row, const QString &name);
Money moneyColumn(const QVariantMap &row, const QString &name);
qint64 idColumn(const QVariantMap &row, const QString &name); // null → 0
bool flagColumn(const QVariantMap &row, const QString &name);
// Null, an empty text, or (for ids) 0: the column says nothing.
bool isEmptyValue(const QVariant &value);
bool isEmptyId(const QVariant &value);

// Who reads a price level: a sales line, a purchase line, or `SelectProductDefaultPrice`
// (the name alone; "Τελ.Τιμή" is the last sale price, "Μέση τιμή" the running average of
// the sales side column product_ProodeftikhExport).
enum class LevelUse { SalesLine, PurchaseLine, NamedLevel };

// The product column a price-level name reads (the names of `SelectProductDefaultPrice`):
// "" for the zero level, nullopt for a name that is not a level ("Τιμή21" included).
std::optional<QString> levelColumn(const QString &level, LevelUse use);

// The price of `level` for the product row; nullopt when the name is not a level.
std::optional<Money> levelPrice(const QVariantMap &product, const QString &level, LevelUse use);

// Quantity tiers of the candidate rows (their minimum quantities, null = 0), in the
// rows' order. Returns the index of the row that applies, or nullopt when the quantity
// lies below every tier. Rows without any tier: the first row. Only rows exactly at the
// tier reached (largest minimum not above the quantity) can apply; the first of them wins.
std::optional<int> pickTier(const QList<Money> &minQuantities, Money quantity);

// The outcome of one agreement or policy row under its price type.
struct PriceTypeOutcome {
    int code = 1;   // 1 applied; -2 no price level named; -3 no positive fixed price
    Money discount;
    Money price;    // 0: the row gives no price
};
// priceType 0/null: discount only; 1: the product's price of `level` × ratio; 2: the
// row's `fixedPrice` × ratio. A null ratio counts as 1. The price is kept to cents.
PriceTypeOutcome applyPriceType(int priceType, Money discount, const QString &level, const QVariant &fixedPrice,
                                const QVariant &ratio, const std::function<Money(const QString &level)> &priceOfLevel);

} // namespace kovira::docs::pricing
