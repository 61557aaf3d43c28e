/*
 * Prices the fixed discount steps from a starting price and finds that price through
 * SelectProduct, first by text and, when several products match, again by the chosen id.
 */
#include "products/model/DiscountCalculator.h"

#include "database/Database.h"
#include "products/procedures/ProductProceduresDecl.h"

namespace kovira::products {

QList<int> discountSteps() { return {15, 20, 25, 30, 35, 40, 45, 50}; }

QList<std::optional<Money>> discountResults(const std::optional<Money> &price)
{
    QList<std::optional<Money>> out;
    // Multiplies before dividing: 80 at step 15 gives 80 - 1200 / 100 = 68.
    for (int n : discountSteps())
        out << (price ? std::optional<Money>(*price - *price * n / 100) : std::nullopt);
    return out;
}

DiscountSearch searchRetailPrice(Database &db, qint64 companyId, qint64 userId, const QString &text,
                                 const std::function<qint64(const QString &text)> &pick)
{
    DiscountSearch result;
    const ResultSet found =
        proc::SelectProduct(db, {.Company_id = companyId, .User_ID = userId, .Product_ID = 0, .Product_SearchString = text, .Search_Type = 1})
            .resultSet();
    ResultSet one = found;
    if (found.rowCount() > 1) {
        const qint64 id = pick ? pick(text) : 0;
        // Without a picker the id is 0 too, so several matches then end as Cancelled.
        if (id <= 0) {
            result.outcome = DiscountSearch::Cancelled;
            return result;
        }
        one = proc::SelectProduct(db, {.Company_id = companyId, .User_ID = userId, .Product_ID = id, .Product_SearchString = QString(), .Search_Type = 0})
                  .resultSet();
    }
    // No match, or a chosen id that returns no row, leaves the initial NotFound.
    if (one.rowCount() != 1)
        return result;
    result.outcome = DiscountSearch::Found;
    result.price = Money::fromVariant(one.value(0, QStringLiteral("product_priceLianikhs")));
    return result;
}

} // namespace kovira::products
