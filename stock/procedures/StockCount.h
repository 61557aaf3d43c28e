#pragma once

// The users' scanned-barcode lists and the per-user stock count of one storage: the
// count is prepared from the storage's stock rows, counted by scans, typed quantities and
// barcode lists, compared with the storage's live quantities, and corrected row by row.
#include "database/ProcedureDecl.h"

// `Quantity` pieces of the product into the user's list (one row each; none for 0 or
// less). Returns the number of the user's rows.
KOVIRA_DECLARE_PROCEDURE(InsertBarcodes, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Quantity, in, Int, None, 1))
// @Type 1: the one row @Barcode_id of the user; @Type 0: every row of the user. Returns
// the rows deleted.
KOVIRA_DECLARE_PROCEDURE(Delete_Barcodes, Company,
                         (User_ID, required, Int, ActingUser),
                         (Barcode_id, in, Int, None, 0),
                         (Type, in, Int, None, 1))

// A new count: the user's rows of every storage go and one row is added for every stock
// row of the storage whose product passes the filters (0 or empty: any); lot-tracked
// products never. @Type 1 keeps only stock rows whose quantity is not zero. Refuses (-1,
// nothing deleted) a storage that is not one of the user's report storages, (-2) a
// category list that is not digits and commas. Returns one row: the rows inserted.
KOVIRA_DECLARE_PROCEDURE(Report_RealProductsApografh, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Product_description, in, QString, None, QString()),
                         (Category_ID, in, QString, None, QString()),
                         (Storage_ID, required, Int, Storage),
                         (Supplier_id, in, Int, Customer, 0),
                         (Manufacturer_id, in, Int, Manufacturer, 0),
                         (ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (SortString, in, QString, None, QString()),
                         (Type, in, Int, None, 0))
// One counted piece: 0 counted, 1 the product has no row in the user's count of the storage.
KOVIRA_DECLARE_PROCEDURE(Update_TempRealApografh, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Storage_id, required, Int, Storage))
// The counted quantity typed into the grid (a decimal in "." or "," form); 1 stored, 0 no
// such row, -1 not a number.
KOVIRA_DECLARE_PROCEDURE(Update_TempRealApografhQuantity, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Storage_id, required, Int, Storage),
                         (Quantity, in, QString, None, QString()))
// Adds @BarcodesUser_id's unused barcode rows, one piece each, to the user's count of the
// storage and marks the rows it added as used in the same transaction; rows of products
// outside the count stay unused. Returns the pieces added.
KOVIRA_DECLARE_PROCEDURE(UpdateTempRealApografhFromBarcodes, Company,
                         (User_id, required, Int, ActingUser),
                         (BarcodesUser_id, required, Int, User),
                         (Storage_ID, required, Int, Storage))
// Gap, outcome and its text on every row of the user's count, against the storage's live
// quantity: diafora = counted − live; Check 1 fewer counted, −1 more, 0 equal.
KOVIRA_DECLARE_PROCEDURE(Check_TempRealApografh, Company,
                         (User_id, required, Int, ActingUser))
// Keeps only the user's rows whose product is in @Product_Ids (digits and commas; -2 when
// not); an empty list deletes nothing. Returns the rows deleted.
KOVIRA_DECLARE_PROCEDURE(Delete_TempRealApografh, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_Ids, in, QString, None, QString()))
// The correction of one row: the gap as one stock movement (VoucherStorageUpdate, the
// outgoing kind for a shortage, the incoming for a surplus, the gap's size as quantity,
// no value) and the row's TransactionStatus set to its answer, in one transaction. A row
// marked −1 or without a gap is left (returns 0); else 1 or −1.
KOVIRA_DECLARE_PROCEDURE(TempRealApografhCorrect, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Storage_id, required, Int, Storage),
                         (Customer_id, required, Int, Customer),
                         (ImportTransaction_id, required, Int, Transaction),
                         (ExportTransaction_id, required, Int, Transaction),
                         (Voucher_Date, in, QDateTime, None, QVariant()))
// Marks one row's TransactionStatus (the correction's answer when its call failed, also
// for a product or storage the company no longer holds: the row is the user's own).
KOVIRA_DECLARE_PROCEDURE(Set_TempRealApografhStatus, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, None),
                         (Storage_id, required, Int, None),
                         (Status, in, Int, None, 0))
