/*
 * Carries out actions on the parties selected in a search: setting their active flag, and filling,
 * editing and printing a queue of address labels. An action on a list first parses it, then
 * narrows it by one shared condition on company and visible shops, so other ids drop out without
 * an error. The label procedures work on the queue of the acting user's shop. Viewing and printing
 * read it through the same query, so they start from the same rows in the same order.
 */
#include "parties/procedures/CustomerIndexActions.h"

#include "core/model/grid/IdLists.h"
#include "database/Dialect.h"
#include "parties/procedures/LabelQueues.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The parties of the list that the user may act on: the user's company, the visible shops.
QString ownPartiesCondition(ProcContext &ctx, qint64 user, const QString &ids, Binds &binds)
{
    const Dialect &d = ctx.dialect();
    const QString shops = reference::userVisibleShops(ctx, user);
    // The names c, ids and shops are taken here, so a caller's own binds need other names.
    binds.add(s("c"), reference::userCompany(ctx, user));
    binds.add(s("ids"), ids);
    QString sql = s("Customer_Company_ID = :c AND Customer_id IN (SELECT id FROM ") + d.idListSource(s(":ids"), s("sel")) + u')';
    // With no visible shop, or a shop list that fails the check, the condition matches no row
    // instead of dropping the shop limit.
    if (shops.isEmpty() || !IdList::isValid(shops))
        return sql + s(" AND 1 = 0");
    binds.add(s("shops"), shops);
    // A party whose shop is NULL never satisfies this IN, so it is left out.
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
    // This adds to the same binds that hold v, so it must run before the statement does.
    const QString where = ownPartiesCondition(ctx, ctx.integer(s("@User_id")), ids, binds);
    // Only rows whose flag differs count as changed.
    QSqlQuery &q = ctx.exec(s("UPDATE Customers SET Customer_NotActive = :v WHERE ") + where
                                + s(" AND (Customer_NotActive IS NULL OR Customer_NotActive <> :v)"),
                            binds);
    return q.numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(CustomersLabelsInsert, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const auto items = labels::itemsFromXml(ctx.text(s("@Customer_id")));
    if (!items)
        ctx.fail(s("Μη έγκυρη λίστα πελατών."));
    if (items->isEmpty())
        return 0;
    QList<qint64> list;
    for (const labels::QueuedItem &i : *items)
        list << i.id;
    Binds binds;
    // Repeats are removed for the check only: items 12, 12 and 15 are checked as 12 and 15, while
    // insertRows still gets all three beside the allowed ids.
    const QString where = ownPartiesCondition(ctx, user, IdList::distinct(IdList::join(list)), binds);
    QSet<qint64> allowed;
    for (const QVariantList &r : ctx.select(s("SELECT Customer_id FROM Customers WHERE ") + where, binds).rows)
        allowed.insert(r.at(0).toLongLong());
    return labels::insertRows(ctx, labels::customerQueue(), reference::userShop(ctx, user), *items, allowed);
});

namespace {

// The columns an address label prints, read from the party of each queue row.
const char *const kLabelColumns = "q.CustomerLabel_ID, q.CustomerLabel_Customer_ID, q.CustomerLabel_Quantity, c.Customer_Code,"
                                  " c.customer_lastname, c.customer_firstname, c.customer_address, c.customer_district,"
                                  " c.customer_zipcode, c.customer_city, c.Customer_Phone1, c.Customer_CellPhone";

ResultSet shopQueue(ProcContext &ctx)
{
    const qint64 user = ctx.integer(s("@User_id"));
    Binds b{{s("c"), reference::userCompany(ctx, user)}};
    const QString shop = labels::shopRows(labels::customerQueue(), s("q"), reference::userShop(ctx, user), b);
    // The inner join drops a queue row whose party no longer exists.
    return ctx.select(s("SELECT ") + s(kLabelColumns)
                          + s(" FROM CustomersLabels q JOIN Customers c ON c.Customer_id = q.CustomerLabel_Customer_ID"
                              " WHERE c.Customer_Company_ID = :c AND ")
                          + shop + s(" ORDER BY q.CustomerLabel_ID"),
                      b);
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(CustomersLabels_Queue, false, [](ProcContext &ctx) -> int {
    ctx.returnRows(shopQueue(ctx));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Update_CustomersLabels, true, [](ProcContext &ctx) -> int {
    const qint64 quantity = ctx.integer(s("@Quantity"));
    // Both 0 and the maximum itself pass; a value outside them is refused before the queue is
    // touched.
    if (quantity < 0 || quantity > labels::kMaxLabelsPerRow)
        return ctx.refuse(-1);
    const qint64 user = ctx.integer(s("@User_id"));
    return labels::setQuantity(ctx, labels::customerQueue(), reference::userShop(ctx, user), ctx.integer(s("@CustomerLabel_id")), quantity) ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(Delete_CustomersLabels, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    return labels::deleteRow(ctx, labels::customerQueue(), reference::userShop(ctx, user), ctx.integer(s("@CustomerLabel_id"))) ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(CustomersLabels2Print, false, [](ProcContext &ctx) -> int {
    const ResultSet queued = shopQueue(ctx);
    // The quantity is found by its column name, so it must stay in kLabelColumns. With @Offset 2
    // and quantities 3 and 1, the result is 2 empty rows and then 4 labels.
    ctx.returnRows(labels::expand(queued, queued.column(s("CustomerLabel_Quantity")), ctx.integer(s("@Offset"))));
    return 1;
});

} // namespace kovira
