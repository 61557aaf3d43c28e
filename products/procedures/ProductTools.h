#pragma once

// The product tools: variants of a parent, stock limits in bulk, the point-of-sale tree
// and the yearly cost recalculation. The rules are in docs/product-tools.md.
#include "database/ProcedureDecl.h"

// Creates the child of @Parent_id for one colour and size value: 1 created; 0 the pair
// already has a child (or one was made meanwhile); -1 no such parent or value. The child
// takes the parent's stored classification and prices; the seven classification ids are
// accepted for the caller's sake and not used.
KOVIRA_DECLARE_PROCEDURE(Chars2Products, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Parent_id, required, Int, Product),
                         (Category_id, in, Int, Category, 0),
                         (Supplier_id, in, Int, Customer, 0),
                         (Manufacturer_id, in, Int, Manufacturer, 0),
                         (ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (ManufacturerTypeModel_id, in, Int, None, 0),
                         (Measures_id, in, Int, None, 0),
                         (Vatstate_id, in, Int, VatState, 0),
                         (Product_CharDetail1_id, required, Int, None),
                         (Product_CharDetail2_id, required, Int, None))
// Deletes the children of @Parent_id that nothing uses and deactivates the others;
// returns how many it deleted.
KOVIRA_DECLARE_PROCEDURE(DeleteProduct_Parent_id, Company,
                         (User_id, required, Int, ActingUser),
                         (Parent_id, required, Int, Product))
// Writes one limit of a product: @ToDo 0 the safety limit, 1 the reorder limit; at
// product level without @storage_id, else in that storage (the row made when missing).
// 1 written; -1 no such product or storage; -2 no such action.
KOVIRA_DECLARE_PROCEDURE(SetProductLimits, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (newSecurityLimit, in, Double, None, 0),
                         (newOrderLimit, in, Double, None, 0),
                         (storage_id, in, Int, Storage, QVariant()),
                         (ToDo, required, Int, None))
// Deletes a node of the user's tree with everything under it: 1 deleted, 0 no such node.
KOVIRA_DECLARE_PROCEDURE(DeleteProductPos, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductPos_ID, required, Int, None))
// Gives every user of the user's company a copy of the user's tree in place of their own;
// returns how many trees it replaced.
KOVIRA_DECLARE_PROCEDURE(UpdateUsersSetProductPos, Company,
                         (User_id, required, Int, ActingUser))
// The acquisition cost of every product of the company for an open year: the weighted
// average purchase price less the active credit rules that match it, which are then
// marked used. Returns the number of products costed; -1 the year is not open.
KOVIRA_DECLARE_PROCEDURE(Recalc_AllProductsCosts, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None))
