#include "products/procedures/ProductIndexActions.h"

#include "core/model/grid/IdLists.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// One flag column set on the listed products of the user's company; a product already
// holding the value is not counted. Every write stamps the row as the card's writes do.
int setFlag(ProcContext &ctx, const QString &column, int value)
{
    const QString ids = commaListFromParenthesised(ctx.text(s("@Product_id")));
    if (ids.isEmpty())
        ctx.fail(s("Μη έγκυρη λίστα προϊόντων."));
    Binds binds{{s("v"), value}, {s("c"), reference::userCompany(ctx, ctx.integer(s("@User_id")))}, {s("ids"), ids}};
    QSqlQuery &q = ctx.exec(s("UPDATE Products SET ") + column + s(" = :v, product_dateofchange = ") + ctx.dialect().now()
                                + s(", product_LinkSync = 1, product_RowVersion = product_RowVersion + 1"
                                    " WHERE product_company_id = :c AND product_id IN (SELECT id FROM ")
                                + ctx.dialect().idListSource(s(":ids"), s("sel")) + s(") AND ") + column + s(" <> :v"),
                            binds);
    return q.numRowsAffected();
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(SetProductNotActive, true, [](ProcContext &ctx) -> int {
    const qint64 todo = ctx.integer(s("@ToDo"));
    if (todo != 0 && todo != 1)
        ctx.fail(s("Μη έγκυρη ενέργεια."));
    return setFlag(ctx, s("Product_notActive"), int(todo));
});

KOVIRA_DEFINE_PROCEDURE(SetProductEshop, true, [](ProcContext &ctx) -> int {
    const qint64 todo = ctx.integer(s("@ToDo"));
    if (todo < 0 || todo > 3)
        ctx.fail(s("Μη έγκυρη ενέργεια."));
    // 0 and 2 switch on, 1 and 3 switch off.
    return setFlag(ctx, todo < 2 ? s("product_eshopisActive") : s("product_b2bisActive"), todo % 2 == 0 ? 1 : 0);
});

} // namespace kovira
