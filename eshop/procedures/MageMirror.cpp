/*
 * Maintains the Mage_ tables, which hold per-site settings, product details and prices, and queues
 * actions for the connector in Mage_Import_Actions. The store procedures check their input and
 * write rows without queueing anything; the sync procedures add their actions through queue(), and
 * Mage_Sync_WhenQueueEmpty stands in front of two of them. Procedures given a product first test
 * that it belongs to the acting user's company. Price columns, category lists and site-bound ids
 * go through the helpers at the top, which the mass procedures use too. A store update that
 * matches no row is refused with MageNoRow.
 */
#include "eshop/procedures/MageMirror.h"

#include "database/Procedure.h"
#include "eshop/procedures/SiteParameters.h"
#include "eshop/procedures/SyncActions.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kovira {

namespace eshop {

// Gives 22 names, the two named columns and twenty numbered ones, built on the first call and
// shared afterwards.
const QStringList &magePriceFields()
{
    static const QStringList all = [] {
        QStringList l{QStringLiteral("product_priceLianikhs"), QStringLiteral("product_priceXodrikhs")};
        // The number is padded to two digits with a zero: 1 gives product_price01 and 20 gives
        // product_price20.
        for (int i = 1; i <= 20; ++i)
            l << QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return all;
}

// Empty passes because it means that no column is chosen. Case is ignored, so "PRODUCT_PRICE01"
// passes, but spaces are not trimmed and " product_price01" fails; a caller that wants to allow
// them must trim first.
bool isMagePriceField(const QString &field) { return field.isEmpty() || magePriceFields().contains(field, Qt::CaseInsensitive); }

bool isCategoryList(const QString &list)
{
    // "3,14,15" matches, while "3,,14", "3, 14" and "3," do not. A list over 1000 characters is
    // refused even when well formed, and an empty one passes as no categories.
    static const QRegularExpression ids(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    return list.isEmpty() || (list.size() <= 1000 && ids.match(list).hasMatch());
}

// Tells whether the id is one of the site's rows in the given table. The table and column names go
// into the SQL text, since names cannot be bound, so pass literals from the code and never a
// parameter's value; the site and the id are bound.
bool siteRowExists(ProcContext &ctx, const char *table, const char *site, const char *key, qint64 siteId, const QVariant &id)
{
    // Null means nothing was chosen, which is allowed, so optional ids can be passed without a
    // test at the caller. The site itself is not checked in that case.
    if (id.isNull())
        return true;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :s AND %3 = :k").arg(QLatin1String(table), QLatin1String(site), QLatin1String(key));
    return ctx.scalar(sql, {{QStringLiteral("s"), siteId}, {QStringLiteral("k"), id}}).toInt() > 0;
}

namespace {

// Used for the count through queuedActions. The statements in queue() spell the table name out
// again, so a change of name has to be made in both places.
const QString kQueue = QStringLiteral("Mage_Import_Actions");
const QString kSingleChoice = QStringLiteral("Μόνο μία επιλογή μπορεί να είναι ενεργή!");

// One row of the queue before it is written. The callers fill it by position, as type, product,
// code, eshopId, data, site, so changing the order of the fields would put values in the wrong
// columns. A field given as {} is an invalid QVariant and is meant as NULL.
struct Action {
    QString type;
    QVariant product, code, eshopId, data, site;
};

// Queues one action for the connector; 0 when the database keeps no queue.
qint64 queue(ProcContext &ctx, const Action &a)
{
    // A negative count is taken to mean that no queue is kept. The insert is then not tried, and
    // callers see 0 where they would get an action's id.
    if (queuedActions(ctx.db(), kQueue) < 0)
        return 0;
    ctx.exec(QStringLiteral("INSERT INTO Mage_Import_Actions (actionType, action_erpID, action_erpCode, action_eshopID, actionData, action_site_id, actionCreated)"
                            " VALUES (:t, :p, :c, :e, :d, :s, :n)"),
             {{QStringLiteral("t"), a.type}, {QStringLiteral("p"), a.product}, {QStringLiteral("c"), a.code}, {QStringLiteral("e"), a.eshopId},
              {QStringLiteral("d"), a.data}, {QStringLiteral("s"), a.site}, {QStringLiteral("n"), QDateTime::currentDateTime()}});
    return ctx.scalar(QStringLiteral("SELECT MAX(actionID) FROM Mage_Import_Actions")).toLongLong();
}

// Keeps null apart from 0: a price that is not set is stored as NULL, a price of 0 as 0.
QVariant nullable(ProcContext &ctx, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return ctx.isNull(n) ? QVariant() : ctx.param(n);
}

// Turns empty text into NULL. Unlike the helper of the same name in the mass procedures it does
// not trim, so a text of spaces stays a value.
QVariant text(ProcContext &ctx, const char *name)
{
    const QString v = ctx.text(QString::fromLatin1(name));
    return v.isEmpty() ? QVariant() : QVariant(v);
}

// A single-choice flag checked after the write: more than one ticked row of the site fails.
void checkSingle(ProcContext &ctx, const char *table, const char *site, const char *flag, qint64 siteId)
{
    // Run after the update, so the new value is in the count: ticking one row while another of the
    // same site is still ticked gives 2 and fails. The old choice has to be unticked first. None
    // or one ticked is accepted, and a null flag counts as not ticked.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :s AND COALESCE(%3, 0) <> 0")
                            .arg(QLatin1String(table), QLatin1String(site), QLatin1String(flag));
    if (ctx.scalar(sql, {{QStringLiteral("s"), siteId}}).toInt() > 1)
        ctx.fail(kSingleChoice);
}

// The product's code, read among the acting company's products; empty when it is not one.
QString productCode(ProcContext &ctx, qint64 user, qint64 product)
{
    return ctx.scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :p AND product_company_id = :c"),
                      {{QStringLiteral("p"), product}, {QStringLiteral("c"), reference::userCompany(ctx, user)}})
        .toString();
}

// The test of membership. productCode cannot stand in for it, because it gives empty text both for
// a product of another company and for one that has no code.
bool productOfCompany(ProcContext &ctx, qint64 user, qint64 product)
{
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :p AND product_company_id = :c"),
                      {{QStringLiteral("p"), product}, {QStringLiteral("c"), reference::userCompany(ctx, user)}})
               .toInt()
           > 0;
}

} // namespace
} // namespace eshop

using namespace eshop;

KOVIRA_DEFINE_PROCEDURE(Mage_Sync_Products, true, [](ProcContext &ctx) -> int {
    // The action carries its type alone; product, code, shop id, data and site stay empty. The
    // result is the action's id, or 0 when no queue is kept.
    return int(queue(ctx, {QStringLiteral("SyncProducts"), {}, {}, {}, {}, {}}));
});

KOVIRA_DEFINE_PROCEDURE(Mage_Sync_DataFromMagento, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 direction = ctx.integer(QStringLiteral("@sync_from_kovira_to_magento"));
    // Accepts -1, 0 and 1; the number is passed on to the connector as text in the action's data.
    if (direction < -1 || direction > 1)
        return ctx.refuse(MageBadValue);
    const QString ids = ctx.text(QStringLiteral("@product_ids")).trimmed();
    // Product and code start empty and stay so when no product is named, which queues the action
    // without a product.
    Action a{QStringLiteral("DataFromMagento"), {}, {}, {}, QString::number(direction), {}};
    if (!ids.isEmpty()) {
        bool ok = false;
        // In spite of the plural name the text may hold one id: "42" is accepted, while "42,43"
        // does not convert as a whole and is refused with MageBadValue.
        const qint64 product = ids.toLongLong(&ok);
        if (!ok || product <= 0)
            return ctx.refuse(MageBadValue);
        // The text names a product too: only the acting company's own.
        if (!productOfCompany(ctx, user, product))
            ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
        a.product = product;
        // Read after the company test, so the code queued is that of the company's own product.
        a.code = productCode(ctx, user, product);
    }
    return int(queue(ctx, a));
});

// Queues one action for each site on which the product is set to sync and returns how many were
// queued. The company test comes before anything is read from the product's details.
KOVIRA_DEFINE_PROCEDURE(Mage_Sync_Product, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 product = ctx.integer(QStringLiteral("@param_product_id"));
    if (!productOfCompany(ctx, user, product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    // The code as the product has it, whatever the caller passed.
    const QString code = productCode(ctx, user, product);
    // A caller may ask for another type of action; blank text falls back to SyncProduct. The type
    // is not compared with any list here.
    QString type = ctx.text(QStringLiteral("@param_actionType")).trimmed();
    if (type.isEmpty())
        type = QStringLiteral("SyncProduct");
    // A null detail_sync counts as off. Rows made by Mage_Init_ProductsDetails have it at 0, so a
    // product newly set up queues nothing until its sync is turned on.
    const ResultSet sites = ctx.select(QStringLiteral("SELECT detail_site_id, detail_entity_id FROM Mage_productsDetails"
                                                      " WHERE detail_product_id = :p AND COALESCE(detail_sync, 0) <> 0 ORDER BY detail_site_id"),
                                       {{QStringLiteral("p"), product}});
    int queued = 0;
    for (int i = 0; i < sites.rowCount(); ++i) {
        const QVariant entity = sites.value(i, QStringLiteral("detail_entity_id"));
        // Counts real inserts: a product synced on sites 1 and 3 but not on 2 returns 2, and
        // without a queue the same call returns 0. The shop's id for the product is sent where the
        // row has one, else NULL.
        if (queue(ctx, {type, product, code, entity.isNull() ? QVariant() : entity, {}, sites.value(i, QStringLiteral("detail_site_id"))}) > 0)
            ++queued;
    }
    return queued;
});

KOVIRA_DEFINE_PROCEDURE(Mage_Sync_ProductClearLastActionData, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 product = ctx.integer(QStringLiteral("@param_product_id"));
    if (!productOfCompany(ctx, user, product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    // Wipes the remembered data and the error flag of three kinds of sync: details, group prices
    // and tier prices. No site is named, so the product's rows on every site are cleared together.
    ctx.exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_last_sync_product_detail_action_data = NULL, detail_last_sync_product_detail_has_error = 0,"
                            " detail_last_sync_group_prices_action_data = NULL, detail_last_sync_group_prices_has_error = 0,"
                            " detail_last_sync_tier_prices_action_data = NULL, detail_last_sync_tier_prices_has_error = 0"
                            " WHERE detail_product_id = :p"),
             {{QStringLiteral("p"), product}});
    // The result of queue() is not looked at, so the procedure returns 1 even when no queue is
    // kept: the rows above are cleared either way.
    queue(ctx, {QStringLiteral("ClearLastActionData"), product, productCode(ctx, user, product), {}, {}, {}});
    return 1;
});

// Gives the product a details row on every site where it has none, filled from that site's
// defaults, and returns the rows added. Rows that exist are left alone, so it can run each time a
// product is opened.
KOVIRA_DEFINE_PROCEDURE(Mage_Init_ProductsDetails, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 product = ctx.integer(QStringLiteral("@Product_Id"));
    if (!productOfCompany(ctx, user, product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    // Reads the sites still lacking a row, each with its parameters. A product on sites 1 and 2 of
    // three yields site 3 alone.
    const ResultSet sites = ctx.select(QStringLiteral("SELECT s.site_id, s.site_parameters FROM Mage_Sites s WHERE NOT EXISTS"
                                                      " (SELECT 1 FROM Mage_productsDetails d WHERE d.detail_product_id = :p AND d.detail_site_id = s.site_id)"
                                                      " ORDER BY s.site_id"),
                                       {{QStringLiteral("p"), product}});
    // Adds up the rows really inserted. One stopped by ON CONFLICT adds 0, so the result can be
    // lower than the number of sites read.
    int added = 0;
    for (int i = 0; i < sites.rowCount(); ++i) {
        const qint64 site = sites.value(i, QStringLiteral("site_id")).toLongLong();
        // Defaults come from two sources. Status, stock scenario, price columns and the two price
        // sync switches are taken from the site's parameters, where an id of 0 means not set and
        // is stored as NULL; set, tax class, availability and categories come from flagged rows of
        // the site's own tables.
        const SiteDefaults d = siteDefaults(sites.value(i, QStringLiteral("site_parameters")).toString());
        const Binds s{{QStringLiteral("s"), site}};
        // MIN always gives one row: the lowest id when several sets are flagged, NULL when none
        // is. The tax class and availability below are read the same way.
        const QVariant set = ctx.scalar(QStringLiteral("SELECT MIN(attributeset_entity_id) FROM Mage_AttributesSets WHERE attributeset_site_id = :s"
                                                       " AND COALESCE(attributeset_is_default, 0) <> 0"),
                                        s);
        const QVariant tax = ctx.scalar(QStringLiteral("SELECT MIN(taxclass_entity_id) FROM Mage_TaxClasses WHERE taxclass_site_id = :s AND COALESCE(taxclass_is_default, 0) <> 0"), s);
        // The option flagged as out of stock is the one used, so a new row does not offer the
        // product as available before someone changes it.
        const QVariant availability = ctx.scalar(QStringLiteral("SELECT MIN(availability_option_id) FROM Mage_Availabilities WHERE availability_site_id = :s"
                                                                " AND COALESCE(availability_is_outofstock, 0) <> 0"),
                                                 s);
        // Any number of categories may be default, so they are all kept. Ids 4, 9 and 12 become
        // "4,9,12", without spaces, the form isCategoryList accepts; no default category gives
        // NULL.
        QStringList categories;
        const ResultSet cats = ctx.select(QStringLiteral("SELECT category_entity_id FROM Mage_Categories WHERE category_site_id = :s AND COALESCE(category_is_default, 0) <> 0"
                                                         " ORDER BY category_entity_id"),
                                          s);
        for (int c = 0; c < cats.rowCount(); ++c)
            categories << QString::number(cats.value(c, QStringLiteral("category_entity_id")).toLongLong());
        // An unknown column name in the site's parameters becomes NULL. One bad default therefore
        // does not stop the row from being added, and the unknown name is not stored.
        auto field = [](const QString &f) { return f.isEmpty() || !isMagePriceField(f) ? QVariant() : QVariant(f); };
        // A second opening at the same moment finds the row there and adds nothing.
        added += ctx.exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_visible, detail_sync, detail_attributeset_entity_id,"
                                         " detail_taxclass_entity_id, detail_categories_entities_ids, detail_status_id, detail_stocksenario_id, detail_availability_option_id,"
                                         " detail_price_field, detail_special_price_field, detail_store_price_field, detail_msrp_price_field,"
                                         " detail_sync_group_prices, detail_sync_tier_prices, detail_last_sync_product_detail_has_error,"
                                         " detail_last_sync_group_prices_has_error, detail_last_sync_tier_prices_has_error)"
                                         " VALUES (:p, :s, 0, 0, :set, :tax, :cat, :st, :sc, :av, :f1, :f2, :f3, :f4, :g, :t, 0, 0, 0) ON CONFLICT DO NOTHING"),
                          {{QStringLiteral("p"), product},
                           {QStringLiteral("s"), site},
                           {QStringLiteral("set"), set},
                           {QStringLiteral("tax"), tax},
                           {QStringLiteral("cat"), categories.isEmpty() ? QVariant() : QVariant(categories.join(QLatin1Char(',')))},
                           {QStringLiteral("st"), d.statusId ? QVariant(d.statusId) : QVariant()},
                           {QStringLiteral("sc"), d.stockScenarioId ? QVariant(d.stockScenarioId) : QVariant()},
                           {QStringLiteral("av"), availability},
                           {QStringLiteral("f1"), field(d.priceField)},
                           {QStringLiteral("f2"), field(d.specialPriceField)},
                           {QStringLiteral("f3"), field(d.storePriceField)},
                           {QStringLiteral("f4"), field(d.msrpPriceField)},
                           {QStringLiteral("g"), d.syncGroupPrices ? 1 : 0},
                           {QStringLiteral("t"), d.syncTierPrices ? 1 : 0}})
                     .numRowsAffected();
    }
    return added;
});

// Runs one of two sync procedures when nothing is waiting in the queue. Otherwise it returns
// MageQueueWaiting and leaves the number of waiting actions in @Queued.
KOVIRA_DEFINE_PROCEDURE(Mage_Sync_WhenQueueEmpty, true, [](ProcContext &ctx) -> int {
    const QString action = ctx.text(QStringLiteral("@Action"));
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // Counted in the same transaction as the action's own insert into the queue: of two
    // workstations pressing at once the engine lets one through, the other counts its row.
    const int queued = queuedActions(ctx.db(), kQueue);
    // Set before the decision, so the caller gets the number whether or not the action runs. A
    // negative number, where no queue is kept, passes the test below; the action then runs, and
    // its own call of queue() returns 0.
    ctx.setOutput(QStringLiteral("@Queued"), queued);
    if (queued > 0)
        return MageQueueWaiting;
    // ctx.call runs a procedure by its name, so the text from the caller is compared with fixed
    // names before it is used. Any other text reaches the refusal at the end.
    if (action == QLatin1String("Mage_Sync_Products"))
        return ctx.call(action, {{QStringLiteral("@User_id"), user}}).returnValue;
    // @product_ids is passed empty whatever the caller gave, so this way in queues an action for
    // no particular product. The direction is checked by the called procedure.
    if (action == QLatin1String("Mage_Sync_DataFromMagento"))
        return ctx.call(action, {{QStringLiteral("@User_id"), user},
                                 {QStringLiteral("@sync_from_kovira_to_magento"), ctx.integer(QStringLiteral("@sync_from_kovira_to_magento"))},
                                 {QStringLiteral("@product_ids"), QString()}})
            .returnValue;
    return ctx.refuse(MageBadValue);
});

// Ticks or unticks one attribute set as its site's default. Mage_Init_ProductsDetails reads this
// flag when it fills new rows.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreAttributeSet, true, [](ProcContext &ctx) -> int {
    const qint64 site = ctx.integer(QStringLiteral("@Site_id"));
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_AttributesSets SET attributeset_is_default = :v WHERE attributeset_site_id = :s AND attributeset_entity_id = :e"),
                           {{QStringLiteral("v"), ctx.integer(QStringLiteral("@is_default")) ? 1 : 0}, {QStringLiteral("s"), site},
                            {QStringLiteral("e"), ctx.integer(QStringLiteral("@Entity_id"))}})
                      .numRowsAffected();
    // Refused before the single-choice check, since without a changed row there is nothing new to
    // count.
    if (n == 0)
        return ctx.refuse(MageNoRow);
    // Must follow the update, because it counts the flags as they now stand.
    checkSingle(ctx, "Mage_AttributesSets", "attributeset_site_id", "attributeset_is_default", site);
    return n;
});

// No single-choice check here, unlike the attribute sets: a site may have several default
// categories, and Mage_Init_ProductsDetails joins them into one list.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreCategory, true, [](ProcContext &ctx) -> int {
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_Categories SET category_is_default = :v WHERE category_site_id = :s AND category_entity_id = :e"),
                           {{QStringLiteral("v"), ctx.integer(QStringLiteral("@is_default")) ? 1 : 0}, {QStringLiteral("s"), ctx.integer(QStringLiteral("@Site_id"))},
                            {QStringLiteral("e"), ctx.integer(QStringLiteral("@Entity_id"))}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

// Stores the flags of one availability and can change its option id as well. The row is found by
// the old id and given the new one: @Option_id 7 with @New_option_id 9 turns 7 into 9. To change
// the flags alone, pass the same id in both.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreAvailability, true, [](ProcContext &ctx) -> int {
    const qint64 site = ctx.integer(QStringLiteral("@Site_id"));
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_Availabilities SET availability_option_id = :n, availability_is_instock = :i, availability_is_outofstock = :o"
                                          " WHERE availability_site_id = :s AND availability_option_id = :e"),
                           {{QStringLiteral("n"), ctx.integer(QStringLiteral("@New_option_id"))},
                            {QStringLiteral("i"), ctx.integer(QStringLiteral("@is_instock")) ? 1 : 0},
                            {QStringLiteral("o"), ctx.integer(QStringLiteral("@is_outofstock")) ? 1 : 0},
                            {QStringLiteral("s"), site},
                            {QStringLiteral("e"), ctx.integer(QStringLiteral("@Option_id"))}})
                      .numRowsAffected();
    if (n == 0)
        return ctx.refuse(MageNoRow);
    // The two flags are counted apart, so a site can have one option for in stock and another for
    // out of stock, but not two for either.
    checkSingle(ctx, "Mage_Availabilities", "availability_site_id", "availability_is_instock", site);
    checkSingle(ctx, "Mage_Availabilities", "availability_site_id", "availability_is_outofstock", site);
    return n;
});

KOVIRA_DEFINE_PROCEDURE(Mage_StoreCustomerGroup, true, [](ProcContext &ctx) -> int {
    // Checked before the write, so an unknown column name leaves the group untouched. The text is
    // compared untrimmed, in the same form as it is stored below.
    if (!isMagePriceField(ctx.text(QStringLiteral("@price_field"))))
        return ctx.refuse(MageBadValue);
    // The three values are replaced together. A percentage left null or an empty price column is
    // stored as NULL and does not keep the old value, so the caller must pass all three.
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_CustomersGroups SET customergroup_vat_percent = :v, customergroup_price_field = :f, customergroup_price_percent = :p"
                                          " WHERE customergroup_site_id = :s AND customergroup_entity_id = :e"),
                           {{QStringLiteral("v"), nullable(ctx, "@vat_percent")},
                            {QStringLiteral("f"), text(ctx, "@price_field")},
                            {QStringLiteral("p"), nullable(ctx, "@price_percent")},
                            {QStringLiteral("s"), ctx.integer(QStringLiteral("@Site_id"))},
                            {QStringLiteral("e"), ctx.integer(QStringLiteral("@Entity_id"))}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

// Stores a customer group's price rule for one product category. Site, group and category together
// name the row; the rule must be there already, since nothing is inserted and a miss is refused
// with MageNoRow.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreGroupCategoryPrice, true, [](ProcContext &ctx) -> int {
    if (!isMagePriceField(ctx.text(QStringLiteral("@price_field"))))
        return ctx.refuse(MageBadValue);
    // A rule can be switched off with @active 0 and still keep its column and percentages,
    // provided the caller passes them again; left null, they are emptied.
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_CustomersGroupsPricesByCategories SET customergroupprice_active = :a, customergroupprice_price_field = :f,"
                                          " customergroupprice_vat_percent = :v, customergroupprice_price_percent = :p"
                                          " WHERE customergroupprice_customergroup_site_id = :s AND customergroupprice_customergroup_entity_id = :g"
                                          " AND customergroupprice_productcategory_id = :c"),
                           {{QStringLiteral("a"), ctx.integer(QStringLiteral("@active")) ? 1 : 0},
                            {QStringLiteral("f"), text(ctx, "@price_field")},
                            {QStringLiteral("v"), nullable(ctx, "@vat_percent")},
                            {QStringLiteral("p"), nullable(ctx, "@price_percent")},
                            {QStringLiteral("s"), ctx.integer(QStringLiteral("@Site_id"))},
                            {QStringLiteral("g"), ctx.integer(QStringLiteral("@Group_id"))},
                            {QStringLiteral("c"), ctx.integer(QStringLiteral("@ProductCategory_id"))}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

// Replaces the details of one product on one site. A null parameter empties its column here,
// whereas Mage_Update_MultipleProductsDetails keeps the stored value, so the caller must send
// every field, changed or not.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreProductDetail, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
    const qint64 site = ctx.integer(QStringLiteral("@Site_id"));
    if (!productOfCompany(ctx, user, product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    const QString categories = ctx.text(QStringLiteral("@categories_entities_ids"));
    // One unknown name among the four refuses the whole row, before anything is written.
    for (const char *f : {"@price_field", "@special_price_field", "@store_price_field", "@msrp_price_field"})
        if (!isMagePriceField(ctx.text(QString::fromLatin1(f))))
            return ctx.refuse(MageBadValue);
    // Ids are tested against the same site as the row being stored, because an attribute set, tax
    // class or availability belongs to one site. An id that exists for site 1 alone is refused for
    // site 2; a null id passes.
    if (!isCategoryList(categories) || !siteRowExists(ctx, "Mage_AttributesSets", "attributeset_site_id", "attributeset_entity_id", site, nullable(ctx, "@attributeset_entity_id"))
        || !siteRowExists(ctx, "Mage_TaxClasses", "taxclass_site_id", "taxclass_entity_id", site, nullable(ctx, "@taxclass_entity_id"))
        || !siteRowExists(ctx, "Mage_Availabilities", "availability_site_id", "availability_option_id", site, nullable(ctx, "@availability_option_id")))
        return ctx.refuse(MageBadValue);
    // Product and site find the row. It must exist from one of the Init procedures, as no row is
    // created here.
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_visible = :vis, detail_sync = :sync, detail_attributeset_entity_id = :set,"
                                          " detail_taxclass_entity_id = :tax, detail_categories_entities_ids = :cat, detail_status_id = :st, detail_stocksenario_id = :sc,"
                                          " detail_availability_option_id = :av, detail_price_field = :f1, detail_special_price_field = :f2, detail_store_price_field = :f3,"
                                          " detail_msrp_price_field = :f4, detail_news_from_date = :nf, detail_news_to_date = :nt, detail_special_from_date = :sf,"
                                          " detail_special_to_date = :stt, detail_sync_group_prices = :g, detail_sync_tier_prices = :t"
                                          " WHERE detail_product_id = :p AND detail_site_id = :s"),
                           {{QStringLiteral("vis"), ctx.integer(QStringLiteral("@visible")) ? 1 : 0},
                            {QStringLiteral("sync"), ctx.integer(QStringLiteral("@sync")) ? 1 : 0},
                            {QStringLiteral("set"), nullable(ctx, "@attributeset_entity_id")},
                            {QStringLiteral("tax"), nullable(ctx, "@taxclass_entity_id")},
                            {QStringLiteral("cat"), categories.isEmpty() ? QVariant() : QVariant(categories)},
                            {QStringLiteral("st"), nullable(ctx, "@status_id")},
                            {QStringLiteral("sc"), nullable(ctx, "@stocksenario_id")},
                            {QStringLiteral("av"), nullable(ctx, "@availability_option_id")},
                            {QStringLiteral("f1"), text(ctx, "@price_field")},
                            {QStringLiteral("f2"), text(ctx, "@special_price_field")},
                            {QStringLiteral("f3"), text(ctx, "@store_price_field")},
                            {QStringLiteral("f4"), text(ctx, "@msrp_price_field")},
                            {QStringLiteral("nf"), nullable(ctx, "@news_from_date")},
                            {QStringLiteral("nt"), nullable(ctx, "@news_to_date")},
                            {QStringLiteral("sf"), nullable(ctx, "@special_from_date")},
                            {QStringLiteral("stt"), nullable(ctx, "@special_to_date")},
                            {QStringLiteral("g"), ctx.integer(QStringLiteral("@sync_group_prices")) ? 1 : 0},
                            {QStringLiteral("t"), ctx.integer(QStringLiteral("@sync_tier_prices")) ? 1 : 0},
                            {QStringLiteral("p"), product},
                            {QStringLiteral("s"), site}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

KOVIRA_DEFINE_PROCEDURE(Mage_StoreGroupPrice, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
    if (!productOfCompany(ctx, user, product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    // Shared by the lookup and the update: :p and :s mean the same product and site in both
    // statements.
    const Binds key{{QStringLiteral("p"), product}, {QStringLiteral("s"), ctx.integer(QStringLiteral("@Site_id"))}};
    // A price for a site the product is not on is not kept.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_product_id = :p AND detail_site_id = :s"), key).toInt() == 0)
        return ctx.refuse(MageNoRow);
    // Extends a copy of the key with the group and the new values, so the update cannot aim at
    // another product or site than the one just looked up.
    Binds b = key;
    b.add(QStringLiteral("g"), ctx.integer(QStringLiteral("@Group_id")));
    b.add(QStringLiteral("a"), ctx.integer(QStringLiteral("@isactive")) ? 1 : 0);
    b.add(QStringLiteral("m"), ctx.integer(QStringLiteral("@ismanual")) ? 1 : 0);
    b.add(QStringLiteral("v"), nullable(ctx, "@price"));
    // Changes a price row that exists for the product, site and group; a group without one is
    // refused with MageNoRow. A null @price is stored as NULL, which differs from a price of 0.
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_GroupsPrices SET groupprice_isactive = :a, groupprice_ismanual = :m, groupprice_price = :v"
                                          " WHERE groupprice_product_id = :p AND groupprice_site_id = :s AND groupprice_customergroup_entity_id = :g"),
                           b)
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

// Adds a tier price when @Tier_id is 0 or less and changes the named one otherwise. Both ways
// return the tier's id, and both pass the same checks first.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreTierPrice, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
    const qint64 site = ctx.integer(QStringLiteral("@Site_id"));
    if (!productOfCompany(ctx, user, product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    // The product must have a details row on the site, the same condition as for a group price.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_product_id = :p AND detail_site_id = :s"),
                   {{QStringLiteral("p"), product}, {QStringLiteral("s"), site}})
            .toInt()
        == 0)
        return ctx.refuse(MageNoRow);
    // Both groups are optional and a null one passes. One that is given must be a customer group
    // of this site.
    const QVariant group = nullable(ctx, "@Group_id"), from = nullable(ctx, "@from_group_id");
    if (!siteRowExists(ctx, "Mage_CustomersGroups", "customergroup_site_id", "customergroup_entity_id", site, group)
        || !siteRowExists(ctx, "Mage_CustomersGroups", "customergroup_site_id", "customergroup_entity_id", site, from))
        return ctx.refuse(MageBadValue);
    // Serves the insert and the update alike. The tier's id is added later, for the update alone,
    // because the insert text has no placeholder for it.
    Binds b{{QStringLiteral("p"), product},
            {QStringLiteral("s"), site},
            {QStringLiteral("g"), group},
            {QStringLiteral("a"), ctx.integer(QStringLiteral("@isactive")) ? 1 : 0},
            {QStringLiteral("m"), ctx.integer(QStringLiteral("@ismanual")) ? 1 : 0},
            {QStringLiteral("v"), nullable(ctx, "@price")},
            {QStringLiteral("q"), nullable(ctx, "@qtyabove")},
            {QStringLiteral("f"), from}};
    const qint64 id = ctx.integer(QStringLiteral("@Tier_id"));
    if (id <= 0) {
        ctx.exec(QStringLiteral("INSERT INTO Mage_TierPrices (tierprice_product_id, tierprice_site_id, tierprice_customergroup_entity_id, tierprice_isactive,"
                                " tierprice_ismanual, tierprice_price, tierprice_qtyabove, tierprice_from_customergroup_entity_id) VALUES (:p, :s, :g, :a, :m, :v, :q, :f)"),
                 b);
        return int(ctx.scalar(QStringLiteral("SELECT MAX(tierprice_id) FROM Mage_TierPrices WHERE tierprice_product_id = :p"), {{QStringLiteral("p"), product}}).toLongLong());
    }
    b.add(QStringLiteral("id"), id);
    // Product and site stand in WHERE and not among the values set, so a tier cannot be moved to
    // another product or site. Tier 12 of product 5 sent with product 6 matches nothing and is
    // refused with MageNoRow.
    const int n = ctx.exec(QStringLiteral("UPDATE Mage_TierPrices SET tierprice_customergroup_entity_id = :g, tierprice_isactive = :a, tierprice_ismanual = :m,"
                                          " tierprice_price = :v, tierprice_qtyabove = :q, tierprice_from_customergroup_entity_id = :f"
                                          " WHERE tierprice_id = :id AND tierprice_product_id = :p AND tierprice_site_id = :s"),
                           b)
                      .numRowsAffected();
    // Returns the id and not the row count, so the caller gets the same kind of answer as after an
    // insert.
    return n == 0 ? ctx.refuse(MageNoRow) : int(id);
});

KOVIRA_DEFINE_PROCEDURE(Mage_DeleteTierPrice, true, [](ProcContext &ctx) -> int {
    const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
    // The company test covers the product alone; the delete below then ties the tier to that
    // product.
    if (!productOfCompany(ctx, ctx.integer(QStringLiteral("@User_id")), product))
        ctx.fail(QStringLiteral("Το προϊόν δεν ανήκει στην εταιρεία σας."));
    // A tier id of another product deletes nothing. The result is the number of rows deleted, so a
    // tier that is already gone gives 0 and not the MageNoRow refusal of the store procedures.
    return ctx.exec(QStringLiteral("DELETE FROM Mage_TierPrices WHERE tierprice_id = :id AND tierprice_product_id = :p"),
                    {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Tier_id"))}, {QStringLiteral("p"), product}})
        .numRowsAffected();
});

} // namespace kovira
