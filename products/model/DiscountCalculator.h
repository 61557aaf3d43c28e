#pragma once

// The quick discount calculator: a starting price less 15, 20 … 50 percent, and the
// starting price from a product search.

#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::products {

// 15, 20, 25, 30, 35, 40, 45, 50.
QList<int> discountSteps();
// Each step's price (price − price × N / 100) on Money; all empty for an empty price.
QList<std::optional<Money>> discountResults(const std::optional<Money> &price);

struct DiscountSearch {
    enum Outcome { NotFound, Found, Cancelled } outcome = NotFound;
    Money price; // the product's retail price when found
};
// `SelectProduct` by text; several matches go to `pick` (the chosen id, 0 for none).
DiscountSearch searchRetailPrice(Database &db, qint64 companyId, qint64 userId, const QString &text,
                                 const std::function<qint64(const QString &text)> &pick);

} // namespace kovira::products
