// The rights the web-shop procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// A web order becomes a sales document, and its deletion deletes one.
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_InsertOrder, "Sales_Vouchers_View_btn/New");
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_DeleteOrderVoucher, "Sales_Vouchers_View_btn/Delete");

// A synchronisation run and its lock.
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_RunOpen, "Rovud_Update_form/Store");
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_RunClose, "Rovud_Update_form/Store");
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_Unlock, "Rovud_Update_form/Store");

// On the web shop's own database, which the shop's login reaches and no user of this one.
KOVIRA_PROCEDURE_ANY_USER(Ecom_SetOrderLink, "the web shop's database: an order's link to the document its take-in made");
KOVIRA_PROCEDURE_ANY_USER(Ecom_ResetOrderLink, "the web shop's database: the link of an order whose document was deleted");
KOVIRA_PROCEDURE_ANY_USER(sp_ECOM_Products_SpecsOptimize, "the web shop's database: a table rebuilt from its own specification rows");

// The Magento mirror: the administrator's tables and whole-shop runs, one product's details.
KOVIRA_PROCEDURE_RIGHT(Mage_Sync_Products, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_Sync_WhenQueueEmpty, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_Sync_DataFromMagento, "MageTables_form/Store", "MageDetailTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreAttributeSet, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreCategory, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreAvailability, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreCustomerGroup, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreGroupCategoryPrice, "MageTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_Sync_Product, "MageDetailTables_form/Store", "Products_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_Sync_ProductClearLastActionData, "MageDetailTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreProductDetail, "MageDetailTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreGroupPrice, "MageDetailTables_form/Store");
KOVIRA_PROCEDURE_ANY_USER(Mage_Init_ProductsDetails, "adds only the default details rows of a product of the user's own company, for opening its details");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreTierPrice, "MageDetailTables_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_DeleteTierPrice, "MageDetailTables_form/Delete");

// Replication between the sites: the attribute mappings and the copy to the slaves.
KOVIRA_PROCEDURE_RIGHT(Mage_StoreAttributeSync, "MageAttributesReplicate_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreSlaveAttributeMap, "MageAttributesReplicate_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_StoreSlaveAttributeSetMap, "MageAttributesReplicate_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_AutoMapAttributes, "MageAttributesReplicate_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_AutoMapAttributeSets, "MageAttributesReplicate_form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_Sync_ProductsToSlaves, "MageAttributesReplicate_form/Store");

// The e-shop details of many products at once (the mass dialogs).
KOVIRA_PROCEDURE_RIGHT(Mage_Init_MultipleProductsDetails, "MageDetailsMassInsert_Form/Store");
KOVIRA_PROCEDURE_RIGHT(Mage_Update_MultipleProductsDetails, "MageDetailsMassUpdate_Form/Store");

// The own web shop's category tree and the products' category.
KOVIRA_PROCEDURE_ANY_USER(ProductsCategories_Ecom_FixTree, "recomputes only the tree's derived columns (levels, id chains, paths, last-level flags) from the parents");
KOVIRA_PROCEDURE_RIGHT(ProductsCategories_Ecom_Insert, "ROvud_ProductsCategories_form/New");
KOVIRA_PROCEDURE_RIGHT(ProductsCategories_Ecom_Store, "ROvud_ProductsCategories_form/Store");
KOVIRA_PROCEDURE_RIGHT(ProductsCategories_Ecom_Move, "ROvud_ProductsCategories_form/Store");
KOVIRA_PROCEDURE_RIGHT(DeleteProductCategory_Ecom, "ROvud_ProductsCategories_form/Delete");
KOVIRA_PROCEDURE_RIGHT(UpdateProductsSetProduct_ctID, "ROvud_ProductsCategories_Select_form/Store", "Products_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(DeleteProductAvailability_Ecom, "ROvud_ProductsAvailabilities_form/Delete");

// The own web shop's specifications and the products' values in the shop's database.
KOVIRA_PROCEDURE_RIGHT(DeleteEcom_Specs, "ROvud_Specs_form/Delete");
KOVIRA_PROCEDURE_ANY_USER(sp_KOVIRA_PrepareSpecs, "the web shop's database: adds only the empty value rows of a product's own specifications");
KOVIRA_PROCEDURE_ANY_USER(Ecom_ProductsSpecValue_Store, "the web shop's database: one value of a product's specification");
KOVIRA_PROCEDURE_ANY_USER(sp_ECOM_FixSpecValueForOneProduct, "the web shop's database: a product's text rebuilt from its own value rows");
KOVIRA_PROCEDURE_ANY_USER(Ecom_SpecDistinctValues, "the web shop's database: reads the values a specification has");

// The web shop's coupons, on its own database.
KOVIRA_PROCEDURE_ANY_USER(Ecom_StoreCoupon, "the web shop's database: one coupon, checked before it is written");
KOVIRA_PROCEDURE_ANY_USER(sp_KOVIRA_DeleteCoupons, "the web shop's database: one coupon and its texts");
KOVIRA_PROCEDURE_ANY_USER(sp_KOVIRA_InsertCouponsFromSelected, "the web shop's database: a copy of one coupon under a new code");
