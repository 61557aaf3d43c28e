#pragma once

#include "database/ProcedureDecl.h"

#include <QString>
#include <QStringList>

// The Magento mirror on the main database. The outside connector carries data between the
// mirror and Magento; the client asks for its work by queuing actions in
// Mage_Import_Actions (the contract is in docs/eshop.md). The mirror's tables have no
// company column: every product they name is checked among the acting user's company's.

// The changed products of every site are to be sent. Returns the queued action's id, 0
// without a queue table.
KOVIRA_DECLARE_PROCEDURE(Mage_Sync_Products, Shared,
                         (User_id, required, Int, ActingUser))
// Read the sites' data back from Magento: -1 sets and categories, 0 also the new-product
// and offer dates, 1 the same and then every product (or @product_ids alone) sent back.
// @product_ids: empty for all, or one product's id as decimal text.
KOVIRA_DECLARE_PROCEDURE(Mage_Sync_DataFromMagento, Company,
                         (User_id, required, Int, ActingUser),
                         (sync_from_kovira_to_magento, required, Int, None),
                         (product_ids, in, QString, None, QString()))
// One product to every site whose details ask for it: one action per such site. Returns
// the number of actions queued.
KOVIRA_DECLARE_PROCEDURE(Mage_Sync_Product, Company,
                         (User_id, required, Int, ActingUser),
                         (param_product_id, required, Int, Product),
                         (param_product_code, in, QString, None, QString()),
                         (param_actionType, in, QString, None, QString()))
// The product's recorded last synchronisations cleared (data and error flags), and the
// connector told to drop what it keeps of them.
KOVIRA_DECLARE_PROCEDURE(Mage_Sync_ProductClearLastActionData, Company,
                         (User_id, required, Int, ActingUser),
                         (param_product_id, required, Int, Product))
// One details row per site for the product, from the site's defaults; rows already there
// stay as they are. Returns the rows added.
KOVIRA_DECLARE_PROCEDURE(Mage_Init_ProductsDetails, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_Id, required, Int, Product))
// A whole-shop synchronisation behind the queue guard, in one transaction so that two
// workstations cannot both pass it: @Action is Mage_Sync_Products or
// Mage_Sync_DataFromMagento. Refused with MageQueueWaiting (the count in @Queued) while
// the queue holds rows; otherwise returns what the action returned.
KOVIRA_DECLARE_PROCEDURE(Mage_Sync_WhenQueueEmpty, Shared,
                         (User_id, required, Int, ActingUser),
                         (Action, required, QString, None),
                         (sync_from_kovira_to_magento, in, Int, None, 0),
                         (Queued, out, Int, None, 0))

// The site-level rows the administrator edits. The single-choice flags are checked again
// after the write: a second ticked row of the site fails the store.
KOVIRA_DECLARE_PROCEDURE(Mage_StoreAttributeSet, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Entity_id, required, Int, None),
                         (is_default, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Mage_StoreCategory, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Entity_id, required, Int, None),
                         (is_default, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Mage_StoreAvailability, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Option_id, required, Int, None),
                         (New_option_id, required, Int, None),
                         (is_instock, required, Int, None),
                         (is_outofstock, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Mage_StoreCustomerGroup, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Entity_id, required, Int, None),
                         (vat_percent, in, Double, None, QVariant()),
                         (price_field, in, QString, None, QString()),
                         (price_percent, in, Double, None, QVariant()))
// A by-category override of a group's rule: edited, never added (refused with MageNoRow).
KOVIRA_DECLARE_PROCEDURE(Mage_StoreGroupCategoryPrice, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Group_id, required, Int, None),
                         (ProductCategory_id, required, Int, None),
                         (active, required, Int, None),
                         (price_field, in, QString, None, QString()),
                         (vat_percent, in, Double, None, QVariant()),
                         (price_percent, in, Double, None, QVariant()))

// The product's details on one site, as the details form edits them. Refused with
// MageNoRow when the product has no details on the site, MageBadValue for a value the
// columns cannot hold (a category list that is not ids and commas, an unknown price
// column, a set, tax class or availability of another site).
KOVIRA_DECLARE_PROCEDURE(Mage_StoreProductDetail, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Site_id, required, Int, None),
                         (visible, in, Int, None, 0),
                         (sync, in, Int, None, 0),
                         (attributeset_entity_id, in, Int, None, QVariant()),
                         (taxclass_entity_id, in, Int, None, QVariant()),
                         (categories_entities_ids, in, QString, None, QString()),
                         (status_id, in, Int, None, QVariant()),
                         (stocksenario_id, in, Int, None, QVariant()),
                         (availability_option_id, in, Int, None, QVariant()),
                         (price_field, in, QString, None, QString()),
                         (special_price_field, in, QString, None, QString()),
                         (store_price_field, in, QString, None, QString()),
                         (msrp_price_field, in, QString, None, QString()),
                         (news_from_date, in, QDateTime, None, QVariant()),
                         (news_to_date, in, QDateTime, None, QVariant()),
                         (special_from_date, in, QDateTime, None, QVariant()),
                         (special_to_date, in, QDateTime, None, QVariant()),
                         (sync_group_prices, in, Int, None, 0),
                         (sync_tier_prices, in, Int, None, 0))
// One group price of the product on a site: edited, never added (MageNoRow).
KOVIRA_DECLARE_PROCEDURE(Mage_StoreGroupPrice, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Site_id, required, Int, None),
                         (Group_id, required, Int, None),
                         (isactive, in, Int, None, 0),
                         (ismanual, in, Int, None, 0),
                         (price, in, Double, None, QVariant()))

namespace kovira::eshop {

enum MageCode {
    MageQueueWaiting = -2, // the queue still holds actions
    MageNoRow = -3,        // no such row to edit
    MageBadValue = -4,     // a value the columns cannot hold
};

// The values of a price-column setting: retail, wholesale, price 01 … 20.
const QStringList &magePriceFields();
bool isMagePriceField(const QString &field); // empty reads as no column
// A category list as stored: ids joined by single commas, no spaces; empty is none.
bool isCategoryList(const QString &list);
// A row of the site's reference table (a table and columns of this code's own) that @id
// names; a null @id names none and passes.
bool siteRowExists(ProcContext &ctx, const char *table, const char *site, const char *key, qint64 siteId, const QVariant &id);

} // namespace kovira::eshop

// A quantity price of the product on a site: @Tier_id 0 adds one. Both groups must be the
// site's (MageBadValue); a site the product is not on refuses (MageNoRow). Returns the id.
KOVIRA_DECLARE_PROCEDURE(Mage_StoreTierPrice, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Site_id, required, Int, None),
                         (Tier_id, in, Int, None, 0),
                         (Group_id, in, Int, None, QVariant()),
                         (isactive, in, Int, None, 0),
                         (ismanual, in, Int, None, 0),
                         (price, in, Double, None, QVariant()),
                         (qtyabove, in, Double, None, QVariant()),
                         (from_group_id, in, Int, None, QVariant()))
// Deletes one quantity price of the product. Returns the rows deleted.
KOVIRA_DECLARE_PROCEDURE(Mage_DeleteTierPrice, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Tier_id, required, Int, None))
