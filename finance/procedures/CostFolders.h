#pragma once

#include "database/ProcedureDecl.h"

// Import cost folders. Every folder belongs to a company through its document code (family
// 1282) and its storage; a closed folder has its cost document's static id.

// Stores one folder as a whole: a new one (CostFolder_id 0) takes its number from the
// code's counter; a stored one keeps code, storage, number and recording date. The rows
// (maps, amounts as text) are matched by their id: updated, inserted, and stored rows
// missing from the list deleted; incomplete rows are dropped first. The closed flag and
// the cost document change only by closing and cancelling. Returns 1; -1 incomplete, -2 a
// document or category unknown or of another company, -3 an amount not a number, -5 no
// such folder.
KOVIRA_DECLARE_PROCEDURE(CostFolder_Store, Company,
                         (User_id, required, Int, ActingUser),
                         (CostFolder_id, in, Int, CostFolder, 0),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (ShopStorage_id, in, Int, Storage, 0),
                         (CostFolder_Date, in, QDate, None, QDate()),
                         (CostFolder_Title, in, QString, None, QString()),
                         (CostFolder_Account_id, in, Int, None, 0),
                         (CostFolder_CloseAccount_id, in, Int, None, 0),
                         (CostFolder_CloseDate, in, QDate, None, QDate()),
                         (Purchases, in, QVariantList, None, QVariantList()),
                         (Expenses, in, QVariantList, None, QVariantList()),
                         (NewCostFolder_id, out, Int, None),
                         (CostFolder_number, out, Int, None),
                         (ErrorMessage, out, QString, None))

// Deletes an open folder with its rows. Returns 1; -1 no such folder, -2 closed.
KOVIRA_DECLARE_PROCEDURE(CostFolder_Delete, Company,
                         (User_id, required, Int, ActingUser),
                         (CostFolder_id, required, Int, CostFolder),
                         (ErrorMessage, out, QString, None))

// Starts the closing of a stored folder: keeps the closing date and account, checks the
// folder and makes its cost document (the one supplier of its stored purchases, the code's
// cost document code, the closing date) with the purchases' lines valued by the factor of
// the stored rows. Returns 1 with @NewVoucher_ID; -1 closed, -2 no cost document code,
// -3 no closing date, -4 not exactly one supplier, -5 the net sum is 0, -6 no such folder.
KOVIRA_DECLARE_PROCEDURE(CostFolder_Close, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (CostFolder_id, required, Int, CostFolder),
                         (CostFolder_CloseDate, in, QDate, None, QDate()),
                         (CostFolder_CloseAccount_id, in, Int, None, 0),
                         (NewVoucher_ID, out, Int, None),
                         (Factor, out, QString, None),
                         (ErrorMessage, out, QString, None))

// The cost document was stored: the folder becomes closed with its static id. Returns 1;
// -1 already closed, -2 the document is not one of the folder's cost code in the company,
// -6 no such folder.
KOVIRA_DECLARE_PROCEDURE(CostFolder_SetClosed, Company,
                         (User_id, required, Int, ActingUser),
                         (CostFolder_id, required, Int, CostFolder),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (ErrorMessage, out, QString, None))

// Cancels the closing in one transaction: Voucher_Cancel and Voucher_Delete of the cost
// document, then the folder open again; a refusal of either leaves everything as it was.
// Returns 1; -1 not closed, -2 the cancel failed, -3 the delete failed, -6 no such folder.
KOVIRA_DECLARE_PROCEDURE(CostFolder_CancelClose, Company,
                         (User_id, required, Int, ActingUser),
                         (CostFolder_id, required, Int, CostFolder),
                         (ErrorMessage, out, QString, None))

// Adds the lines of the purchase document with that static id to the scratch lines of the
// cost document, each value multiplied by the factor (a decimal text). Returns 1; -1 the
// documents are not the company's.
KOVIRA_DECLARE_PROCEDURE(Voucher_CreateForCustomerAddDetailsTemp4CostFolder, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (NewVoucher_ID, required, Int, Voucher),
                         (CostFolder2Cost_Voucher_StaticID, required, Int, VoucherStatic),
                         (factor, required, QString, None))

// One folder: result sets header, purchases (by id), expenses (by id).
KOVIRA_DECLARE_PROCEDURE(CostFolder_Select, Company,
                         (User_id, required, Int, ActingUser),
                         (CostFolder_id, required, Int, CostFolder))

// The folders list: the company's folders (through their code) in the user's visible
// shops, of one code, a day range (both ends, only with both) and one storage when given.
KOVIRA_DECLARE_PROCEDURE(CostsFolders_List, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (Date1, in, QDate, None, QDate()),
                         (Date2, in, QDate, None, QDate()),
                         (ShopStorage_id, in, Int, Storage, 0))

// Deletes an expense category unless a folder's expense names it. Returns 1; 0 in use or
// missing.
KOVIRA_DECLARE_PROCEDURE(DeleteCostsFoldersExpensesCategories, Shared,
                         (User_id, required, Int, ActingUser),
                         (CostFolderExpenseCategory_id, required, Int, None))
