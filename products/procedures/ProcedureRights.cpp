// The rights the product procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

#define PRODUCT_WRITE(NAME) KOVIRA_PROCEDURE_RIGHT(NAME, "Products_Edit_Form/New", "Products_Edit_Form/Store")
#define PRODUCT_RIGHT(NAME, ACTION) KOVIRA_PROCEDURE_RIGHT(NAME, "Products_Edit_Form/" ACTION)

PRODUCT_WRITE(PostProduct);
PRODUCT_WRITE(PostProductElement);
PRODUCT_WRITE(PostProductLimit);
PRODUCT_WRITE(PostProductLot);
PRODUCT_WRITE(PostProductSimilar);
PRODUCT_WRITE(Voucher_ProductManipulation);
PRODUCT_RIGHT(Products2Copy, "New");
PRODUCT_RIGHT(Chars2Products, "New");
// A refused delete gives NoRight (-3), as the bodies do.
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeleteProduct, -3, "Products_Edit_Form/Delete");
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeleteProduct_Parent_id, -3, "Products_Edit_Form/Delete");
// The card's lists and the mass changes of the product lists.
PRODUCT_RIGHT(DeleteProductElement, "Store");
PRODUCT_RIGHT(DeleteProductLimit, "Store");
PRODUCT_RIGHT(DeleteProductLot, "Store");
PRODUCT_RIGHT(Delete_ProductSimilar, "Store");
PRODUCT_RIGHT(SetProductEshop, "Store");
PRODUCT_RIGHT(SetProductLimits, "Store");
PRODUCT_RIGHT(SetProductNotActive, "Store");
PRODUCT_RIGHT(SetProductPriceCalc, "Store");
PRODUCT_RIGHT(SetProductPricesAdvanced, "Store");
PRODUCT_RIGHT(StoreProductsDescriptions, "Store");
PRODUCT_RIGHT(UpdateProductsParent, "Store");
PRODUCT_RIGHT(UpdateProductsSetProduct_avID, "Store");
PRODUCT_RIGHT(UpdateProductsSetProduct_mnfID, "Store");
PRODUCT_RIGHT(UpdateProductsTypesConnect, "Store");

// Computing figures again over the whole company is a maintenance task.
KOVIRA_PROCEDURE_ADMINISTRATOR(Recalc_Products);
KOVIRA_PROCEDURE_ADMINISTRATOR(Recalc_AllProductsCosts);
KOVIRA_PROCEDURE_ADMINISTRATOR(UpdateUsersSetProductPos);
KOVIRA_PROCEDURE_ANY_USER(DeleteProductPos, "a node of the acting user's own tree of quick products");
KOVIRA_PROCEDURE_ANY_USER(sp_KOVIRA_PrepareSpecWithValue,
                          "runs on the web shop's own database, which holds no users of the program; it names no user");
