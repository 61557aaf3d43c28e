/*
 * Declares the call by which one stock movement is posted, for a document line or on its own; its
 * definition reads the values by name into a StockMovement and passes that to
 * stock::postCalledMovement.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* Only the user, the kind, the storage and the product must be given; the other inputs fall back
   to the default in their row. A Voucher_ID left at 0 marks a movement without a document, which
   the orphan clean-up passes over. The definition asks for parameters by text, such as
   @VoucherDetail_ProductLot_id, so a parameter renamed here must be renamed there too. */
KOVIRA_DECLARE_PROCEDURE(VoucherStorageUpdate, Company,
                         (ReturnValue, inOut, Int, None, 0),
                         (User_id, required, Int, ActingUser),
                         (Cancel, in, Bool, None, false),
                         (Customer_id, in, Int, Customer, 0),
                         (StorageTransaction_ID, required, Int, StorageTransaction),
                         (Voucher_ID, in, Int, Voucher, 0),
                         (Voucher_Number, in, QString, None, QString()),
                         (Voucher_Date, in, QDateTime, None, QVariant()),
                         (Voucher_info, in, QString, None, QString()),
                         (VoucherDetail_ID, in, Int, VoucherLine, 0),
                         (VoucherDetail_Storage_ID, required, Int, Storage),
                         (VoucherDetail_Product_ID, required, Int, Product),
                         (VoucherDetail_ProductDescription, in, QString, None, QString()),
                         (VoucherDetail_Quantity, in, Double, None, 0),
                         (VoucherDetail_Discount, in, Double, None, 0),
                         (VoucherDetail_NetValue, in, Double, None, 0),
                         (VoucherDetail_ProductPrice, in, Double, None, 0),
                         (Voucherdetail_vatstate_percentage, in, Double, None, 0),
                         (Voucherdetail_finalPrice, in, Double, None, 0),
                         (DoNotWriteTransaction, in, Bool, None, false),
                         (voucherdetail_ConvertedQ, in, Double, None, 0),
                         (VoucherDetail_ProductLot_id, in, Int, None, 0),
                         (ErrorMessage, out, QString, None))
