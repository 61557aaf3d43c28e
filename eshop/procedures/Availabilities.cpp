/*
 * Deletes one availability option of the web shop, but first counts the products that use it and
 * refuses with -1 when there are any.
 */
#include "eshop/procedures/Availabilities.h"

namespace kovira {

KOVIRA_DEFINE_PROCEDURE(DeleteProductAvailability_Ecom, true, [](ProcContext &ctx) -> int {
    const Binds av{{QStringLiteral("av"), ctx.integer(QStringLiteral("@avID"))}};
    // Every company's products: the options are theirs together.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_avID = :av"), av).toLongLong() > 0)
        return -1;
    return ctx.exec(QStringLiteral("DELETE FROM ProductsAvailabilities_Ecom WHERE avID = :av"), av).numRowsAffected() == 1 ? 1 : 0;
});

} // namespace kovira
