#pragma once

#include "database/ProcedureDecl.h"

// Web-shop attributes set on many products at once. @Products_Ids is the XML id list of the
// selected products; each procedure changes the acting user's company's products only
// (other ids are left alone and not counted) and returns how many products changed. A
// list that is not such a list is refused with nothing written.

// The e-shop type of the listed products over a period. @Type 1 links the type, 2 links it
// tied to @ForMultipleProduct_id, -1 removes the link, -2 removes the link tied to that
// product. A type tied to a product needs one of the company's products.
KOVIRA_DECLARE_PROCEDURE(UpdateProductsTypesConnect, Company,
                         (User_ID, required, Int, ActingUser),
                         (Products_Ids, required, QString, None),
                         (ForMultipleProduct_id, in, Int, Product, 0),
                         (tpID, required, Int, None),
                         (StartDate, in, QDateTime, None, QVariant()),
                         (EndDate, in, QDateTime, None, QVariant()),
                         (Type, in, Int, None, 1))
// The availability (0 clears it).
KOVIRA_DECLARE_PROCEDURE(UpdateProductsSetProduct_avID, Company,
                         (User_ID, required, Int, ActingUser),
                         (Products_Ids, required, QString, None),
                         (avID, in, Int, None, 0))
// The web-shop manufacturer (0 clears it).
KOVIRA_DECLARE_PROCEDURE(UpdateProductsSetProduct_mnfID, Company,
                         (User_ID, required, Int, ActingUser),
                         (Products_Ids, required, QString, None),
                         (mnfID, in, Int, None, 0))
// The group leader: @Type 1 makes @Parent_ecom the leader of the listed products, -1 takes
// them out of their group. Products that followed a listed product as their leader move
// with it, so the count may exceed the list.
KOVIRA_DECLARE_PROCEDURE(UpdateProductsParent, Company,
                         (User_ID, required, Int, ActingUser),
                         (Products_Ids, required, QString, None),
                         (Parent_ecom, in, Int, Product, 0),
                         (Type, in, Int, None, 1))
// Whether the listed products can take one specification together: -1 one of them was
// never synchronised with the web shop, -2 one's category here differs from the web shop's,
// -3 they are of different categories; else the category they share.
KOVIRA_DECLARE_PROCEDURE(ProductsUpdateSameSpecCheck, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Product_IDs, required, QString, None))
// On the web shop's database: the listed products (by their id here) take the
// specification with this value in one language. Returns how many products it reached.
KOVIRA_DECLARE_PROCEDURE(sp_KOVIRA_PrepareSpecWithValue, Shared,
                         (pr_linkIDs, required, QString, None),
                         (lngID, required, Int, None),
                         (spID, required, Int, None),
                         (prspcpValue, in, QString, None, QString()))
