#pragma once

#include "database/ProcedureDecl.h"

// Batches of a product. `SelectProductLots`: the product's batches, each with `Total`, its
// remaining quantity in @ShopStorage_id (NULL when the batch has no movement there).
KOVIRA_DECLARE_PROCEDURE(SelectProductLots, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_ID, required, Int, Product),
                         (ShopStorage_id, in, Int, Storage, 0))
// Incoming, outgoing, remaining quantity and the values per batch and storage of a product
// (one batch when @ProductLot_ID is above 0), over the storages of the shops the user may
// see, ordered by batch and storage.
KOVIRA_DECLARE_PROCEDURE(SelectProductLotsQuantities, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_ID, required, Int, Product),
                         (ProductLot_ID, in, Int, None, 0))
// Inserts (@ProductLot_ID 0) or updates one batch of a product: 1 stored, -1 no such
// batch or product, -4 no code.
KOVIRA_DECLARE_PROCEDURE(PostProductLot, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductLot_ID, in, Int, None, 0),
                         (Product_ID, required, Int, Product),
                         (ProductLot_Code, in, QString, None, QString()),
                         (ProductLot_DateOfExpiry, in, QDateTime, None, QVariant()),
                         (ProductLot_info, in, QString, None, QString()),
                         (New_ProductLot_ID, out, Int, None, 0))
// 1 deleted; 0 the batch has movements and stays; -1 no such batch.
KOVIRA_DECLARE_PROCEDURE(DeleteProductLot, Company,
                         (User_ID, required, Int, ActingUser),
                         (ProductLot_ID, required, Int, None))
