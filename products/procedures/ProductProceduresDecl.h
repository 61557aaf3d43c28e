/*
 * Declares the calls that read, store and delete a product, tied together by the row version: the
 * `product_RowVersion` read by `SelectProduct` goes back as @RowVersion on an update, and
 * @New_RowVersion serves the next one.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* @Page_Offset counts only with a positive @Page_Size: 100 and 50 give rows 101 to 150. Any
   @Search_Type but 1 or 2 reads by @Product_ID. */
KOVIRA_DECLARE_PROCEDURE(SelectProduct, Company,
                         (Company_id, required, Int, Company),
                         (User_ID, required, Int, ActingUser),
                         (Product_ID, in, Int, Product, -1),
                         (Product_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0),
                         (Page_Offset, in, Int, None, 0),
                         (Page_Size, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(PostProduct, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Product_id, in, Int, Product, 0),
                         (RowVersion, in, Int, None, 0),
                         (Values, required, QVariantMap, Record),
                         (New_Product_id, out, Int, None, 0),
                         (New_RowVersion, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(DeleteProduct, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product))
