/*
 * Builds the column list and the server-side query of the mass search grid. One table of details
 * fields feeds both: the columns take their field, caption and type from it, and the query selects
 * the same fields from the joined details row. The two flags are computed in the SELECT under
 * aliases equal to their column names, so a rename has to be made in both functions. The product
 * part of the columns, the condition and the base query come from the product index.
 */
#include "eshop/model/MageMassSearch.h"

#include "database/Dialect.h"

namespace kovira::eshop {

namespace {

// One details field: its name serves as the grid column's field and, behind the "ms." prefix, as
// the item in the SELECT.
struct DetailColumn {
    const char *field;
    const char *caption;
    ColumnType type;
};

// An entry added here reaches both the columns and the query. It starts hidden unless its name is
// also put in the shown list below.
const DetailColumn kDetails[] = {
    {"detail_entity_id", "Magento ID", ColumnType::Integer},
    {"detail_attributeset_entity_id", "Σετ Χαρακτηριστικών", ColumnType::Integer},
    {"detail_visible", "Να είναι Ορατό", ColumnType::Bool},
    {"detail_categories_entities_ids", "Κατηγορίες", ColumnType::Text},
    {"detail_sync", "Συγχρονίζει", ColumnType::Bool},
    {"detail_status_id", "Κατάσταση", ColumnType::Integer},
    {"detail_stocksenario_id", "Διαχείριση Τεμαχίων", ColumnType::Integer},
    {"detail_news_from_date", "Νέο Από", ColumnType::DateTime},
    {"detail_news_to_date", "Νέο Εως", ColumnType::DateTime},
    {"detail_special_from_date", "Προσφορά Από", ColumnType::DateTime},
    {"detail_special_to_date", "Προσφορά Εως", ColumnType::DateTime},
    {"detail_sync_group_prices", "Συγχρονισμός Γκρουπ Τιμών", ColumnType::Bool},
    {"detail_sync_tier_prices", "Συγχρονισμός Τιμών/Τεμαχίων", ColumnType::Bool},
    {"detail_last_sync_product_detail_has_error", "Σφάλμα Συγχρονισμού", ColumnType::Bool},
    {"detail_last_sync_product_detail_datetime", "Τελεύταια Ημ. Συγχρ.", ColumnType::DateTime},
    {"detail_taxclass_entity_id", "Κλάση Φ.Π.Α", ColumnType::Integer},
    {"detail_availability_option_id", "Διαθεσιμότητα", ColumnType::Integer},
    {"detail_price_field", "Κανονική Τιμή", ColumnType::Text},
    {"detail_special_price_field", "Τιμή Έκπτωσης", ColumnType::Text},
    {"detail_store_price_field", "Τιμή Καταστήματος", ColumnType::Text},
    {"detail_msrp_price_field", "Τιμή Κατασκευαστή", ColumnType::Text},
};

} // namespace

QList<GridColumn> massSearchColumns()
{
    QList<GridColumn> out = products::indexColumns();
    // The product index's own columns are locked too, as this grid only reads.
    for (GridColumn &c : out)
        c.readOnly = true;
    for (const DetailColumn &dc : kDetails) {
        GridColumn c(QString::fromLatin1(dc.field), QString::fromUtf8(dc.caption), dc.type);
        c.readOnly = true;
        out << c;
    }
    for (const auto &[field, caption] : {std::pair{"ToBeSynced", "Προς Συγχρονισμό"}, std::pair{"mageSynced", "Να Συγχρονίζει"}}) {
        GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), ColumnType::Bool);
        c.readOnly = true;
        // The query's CASE gives 0 or 1 for these two even when the product has no details row, so
        // null is not a state they can have.
        c.nullable = false;
        out << c;
    }
    // Shown at first, in this order; the others wait in the column chooser.
    static const char *const shown[] = {
        "mageSynced", "detail_visible", "product_id", "detail_entity_id", "detail_taxclass_entity_id", "detail_attributeset_entity_id",
        "detail_categories_entities_ids", "detail_status_id", "detail_stocksenario_id", "detail_availability_option_id", "detail_price_field",
        "detail_special_price_field", "detail_store_price_field", "detail_msrp_price_field", "detail_news_from_date", "detail_news_to_date",
        "detail_special_from_date", "detail_special_to_date", "detail_last_sync_product_detail_datetime", "product_code", "product_title",
        "product_manufacturer_id", "product_manufacturerType_id", "product_typos", "product_supplier_id", "product_productcategory_id",
        "product_priceLianikhs", "product_priceXodrikhs", "product_TotalQuantity", "product_freeQuantity", "product_notActive", "ToBeSynced",
        "detail_sync", "detail_sync_group_prices", "detail_sync_tier_prices", "detail_last_sync_product_detail_has_error"};
    // Each name moves its first matching column from out to ordered, ignoring case. The break has
    // to follow takeAt, because the removal shifts the remaining indexes; a name without a column
    // is passed over.
    QList<GridColumn> ordered;
    for (const char *name : shown)
        for (int i = 0; i < out.size(); ++i)
            if (out.at(i).field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                ordered << out.takeAt(i);
                break;
            }
    for (GridColumn &c : out)
        c.visible = false;
    // What is left in out keeps its relative order behind the shown columns, so no column is lost,
    // only hidden.
    return ordered + out;
}

ServerModeSource massSearchSource(const Dialect &d, qint64 company, qint64 site, const products::IndexCriteria &criteria)
{
    // A copy, since the caller's criteria are const and the site has to be set on them before the
    // condition is built.
    products::IndexCriteria c = criteria;
    c.setMageSite(site);
    QVariantMap binds;
    const QString condition = c.condition(d, company, products::IndexGridMode::Server, binds);
    // The same id names the site in the join and in the criteria's sub-selects.
    binds.insert(QStringLiteral("ix_site"), site);
    QStringList items;
    for (const DetailColumn &dc : kDetails)
        items << QStringLiteral("ms.") + QLatin1String(dc.field);
    // Without a details row the ms. fields are NULL: ToBeSynced is 0, and the mageSynced test is
    // not true, so it falls to 0 as well. A row with detail_sync 1 and detail_entity_id 0 gives
    // ToBeSynced 1 but mageSynced 0.
    items << QStringLiteral("CASE WHEN ms.detail_product_id IS NULL THEN 0 ELSE 1 END AS ToBeSynced")
          << QStringLiteral("CASE WHEN ms.detail_sync = 1 AND ms.detail_entity_id > 0 THEN 1 ELSE 0 END AS mageSynced");
    ServerModeSource s = products::serverSource(d, company, condition, binds, {});
    s.columns = massSearchColumns();
    // The site is tested in the ON part of the left join. In a WHERE it would drop the products
    // without details on that site, and ToBeSynced could no longer be 0.
    s.fromSql = products::serverFromSql(items.join(QStringLiteral(", ")),
                                        QStringLiteral("LEFT JOIN Mage_productsDetails ms ON ms.detail_product_id = Products.product_id"
                                                       " AND ms.detail_site_id = :ix_site"));
    s.edit = {}; // the search only reads
    return s;
}

} // namespace kovira::eshop
