#pragma once

#include "database/ProcedureDecl.h"

// A direct movement (one made outside documents) taken back: 1 done, -1 no such movement
// of the user's company, -2 the movement belongs to a document.
KOVIRA_DECLARE_PROCEDURE(DeleteStorageTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (StorageTransactions_identity, required, Int, StorageTransaction))
// An edited direct movement: the old one taken back and the new one stored in one unit, so
// a refused store keeps the old movement and its stock. @ReturnValue is the store's
// (1 stored); @DeleteResult the take-back's (below 0: the old movement could not be taken
// back, nothing changed).
KOVIRA_DECLARE_PROCEDURE(StorageTransactionReplace, Company,
                         (ReturnValue, inOut, Int, None, 0),
                         (DeleteResult, out, Int, None),
                         (User_id, required, Int, ActingUser),
                         (Tran2Delete_ID, required, Int, StorageTransaction),
                         (Customer_id, in, Int, Customer, 0),
                         (StorageTransaction_ID, required, Int, Transaction),
                         (Voucher_Number, in, QString, None, QString()),
                         (Voucher_Date, in, QDateTime, None, QVariant()),
                         (Voucher_info, in, QString, None, QString()),
                         (VoucherDetail_Storage_ID, required, Int, Storage),
                         (VoucherDetail_Product_ID, required, Int, Product),
                         (VoucherDetail_ProductDescription, in, QString, None, QString()),
                         (VoucherDetail_Quantity, in, Double, None, 0),
                         (VoucherDetail_Discount, in, Double, None, 0),
                         (VoucherDetail_NetValue, in, Double, None, 0),
                         (VoucherDetail_ProductPrice, in, Double, None, 0),
                         (Voucherdetail_finalPrice, in, Double, None, 0),
                         (ErrorMessage, out, QString, None))
