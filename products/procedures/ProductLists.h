#pragma once

#include "database/ProcedureDecl.h"

// The lists of a product that its card edits: stock limits per storage, components and
// related products. The stores return 1 (stored) or below 0 (-1 no such row of the
// product, -2 a second limit row for the product and storage, -4 a value missing); the
// deletes 1 (deleted) or -1 (no such row).
KOVIRA_DECLARE_PROCEDURE(PostProductLimit, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductLimit_ID, in, Int, None, 0),
                         (ProductLimit_Product_ID, required, Int, Product),
                         (ProductLimit_Storage_id, required, Int, Storage),
                         (ProductLimit_SecurityLimit, in, QString, None, QString()),
                         (ProductLimit_OrderLimit, in, QString, None, QString()),
                         (New_ProductLimit_ID, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(DeleteProductLimit, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductLimit_ID, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(PostProductElement, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductElement_ID, in, Int, None, 0),
                         (ProductElement_Product_ID, required, Int, Product),
                         (ProductElement_RealProduct_id, required, Int, Product),
                         (ProductElement_Quantity, in, QString, None, QString()),
                         (New_ProductElement_ID, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(DeleteProductElement, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductElement_ID, required, Int, None))
// A relation is changed or deleted only through the product that declared it
// (@ProductSimilar_Product1_id).
KOVIRA_DECLARE_PROCEDURE(PostProductSimilar, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductSimilar_id, in, Int, None, 0),
                         (ProductSimilar_Product1_id, required, Int, Product),
                         (ProductSimilar_Product2_id, required, Int, Product),
                         (New_ProductSimilar_id, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(Delete_ProductSimilar, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductSimilar_id, required, Int, None),
                         (ProductSimilar_Product1_id, required, Int, Product))
