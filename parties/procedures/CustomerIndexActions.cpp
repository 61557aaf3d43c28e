#include "parties/procedures/CustomerIndexActions.h"

#include "core/model/grid/IdLists.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The parties of the list that the user may act on: the user's company, the visible shops.
QString ownPartiesCondition(ProcContext &ctx, qint64 user, const QString &ids, Binds &binds)
{
    const Dialect &d = ctx.dialect();
    const QString shops = reference::userVisibleShops(ctx, user);
    binds.add(s("c"), reference::userCompany(ctx, user));
    binds.add(s("ids"), ids);
    QString sql = s("Customer_Company_ID = :c AND Customer_id IN (SELECT id FROM ") + d.idListSource(s(":ids"), s("sel")) + u')';
    if (shops.isEmpty() || !IdList::isValid(shops))
        return sql + s(" AND 1 = 0");
    binds.add(s("shops"), shops);
    return sql + s(" AND Customer_Shop_id IN (SELECT id FROM ") + d.idListSource(s(":shops"), s("vis")) + u')';
}

} // namespace

namespace parties {

QString idsOfParenthesisedList(const QString &list) { return commaListFromParenthesised(list); }

} // namespace parties

KOVIRA_DEFINE_PROCEDURE(SetCustomerNotActive, true, [](ProcContext &ctx) -> int {
    const QString ids = parties::idsOfParenthesisedList(ctx.text(s("@Customer_id")));
    if (ids.isEmpty())
        ctx.fail(s("Μη έγκυρη λίστα πελατών."));
    const qint64 todo = ctx.integer(s("@ToDo"));
    if (todo != 0 && todo != 1)
        ctx.fail(s("Μη έγκυρη ενέργεια."));
    Binds binds{{s("v"), todo}};
    const QString where = ownPartiesCondition(ctx, ctx.integer(s("@User_id")), ids, binds);
    // Only rows whose flag differs count as changed.
    QSqlQuery &q = ctx.exec(s("UPDATE Customers SET Customer_NotActive = :v WHERE ") + where
                                + s(" AND (Customer_NotActive IS NULL OR Customer_NotActive <> :v)"),
                            binds);
    return q.numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(CustomersLabelsInsert, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const auto list = IdList::idsFromXml(ctx.text(s("@Customer_id")));
    if (!list)
        ctx.fail(s("Μη έγκυρη λίστα πελατών."));
    if (list->isEmpty())
        return 0;
    const QString ids = IdList::join(*list);
    const qint64 shop = reference::userShop(ctx, user);
    Binds binds{{s("sh"), shop > 0 ? QVariant(shop) : QVariant(QMetaType(QMetaType::LongLong))}};
    const QString where = ownPartiesCondition(ctx, user, ids, binds);
    QSqlQuery &q = ctx.exec(s("INSERT INTO CustomersLabels (CustomerLabel_Customer_ID, CustomerLabel_Quantity, CustomerLabel_Shop_ID)"
                              " SELECT Customer_id, 1, :sh FROM Customers WHERE ")
                                + where + s(" ORDER BY Customer_id"),
                            binds);
    return q.numRowsAffected();
});

} // namespace kovira
