// The rights the stock procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// Gives the six count procedures below one shared reason text. The correction itself is not among
// them: it needs a form right.
#define COUNT_ROWS(NAME) KOVIRA_PROCEDURE_ANY_USER(NAME, "the acting user's own stock-count rows; stock changes only by the correction")

KOVIRA_PROCEDURE_RIGHT(VoucherStorageUpdate, "StoragesTransactions_Edit_Form/New", "StoragesTransactions_Edit_Form/Store");
// The replace also takes the old movement back, yet it names only the Store right, not Delete.
KOVIRA_PROCEDURE_RIGHT(StorageTransactionReplace, "StoragesTransactions_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(DeleteStorageTransaction, "StoragesTransactions_Edit_Form/Delete");
KOVIRA_PROCEDURE_RIGHT(TempRealApografhCorrect, "RealProductsApografh_form/Store");
KOVIRA_PROCEDURE_RIGHT(Set_TempRealApografhStatus, "RealProductsApografh_form/Store");
// `TransferReceptions::refresh` runs this before listing, so even viewing the receptions needs the
// Store right.
KOVIRA_PROCEDURE_RIGHT(VouchersTransfers_Prepare, "Transfers_form/Store");
KOVIRA_PROCEDURE_RIGHT(VouchersTransfers_Store, "Transfers_form/Store");

// Not to be confused with `Recalc_AllProductsBalances` further down, which goes by the
// recalculation window's right instead of asking for an administrator.
KOVIRA_PROCEDURE_ADMINISTRATOR(Recalc_ProductsBalances);
KOVIRA_PROCEDURE_ADMINISTRATOR(ClearOrphanMovements);

COUNT_ROWS(Report_RealProductsApografh);
COUNT_ROWS(Check_TempRealApografh);
COUNT_ROWS(Delete_TempRealApografh);
COUNT_ROWS(Update_TempRealApografh);
COUNT_ROWS(Update_TempRealApografhQuantity);
COUNT_ROWS(UpdateTempRealApografhFromBarcodes);
// Written out without `COUNT_ROWS` because the reason differs: these rows are scanned barcodes,
// not counts.
KOVIRA_PROCEDURE_ANY_USER(InsertBarcodes, "the acting user's own list of scanned barcodes");
KOVIRA_PROCEDURE_ANY_USER(Delete_Barcodes, "the acting user's own list of scanned barcodes");

// The recalculation window's rebuilds, valuation and fiscal years: the window's own right.
#define RECALC_RIGHT(NAME) KOVIRA_PROCEDURE_RIGHT(NAME, "Recalc_form/Store")
RECALC_RIGHT(Recalc_AllProductsBalances);
RECALC_RIGHT(Recalc_AllStoragesTransactions);
RECALC_RIGHT(Recalc_AllProductsOnlyRatios);
RECALC_RIGHT(CreateFiscalPeriods);
RECALC_RIGHT(StoreFiscalPeriodLocks);
// Named as a select, but it is held to the same Store right as the procedures around it.
RECALC_RIGHT(Select_FiscalPeriodsMonths);
RECALC_RIGHT(Recalc_ProductsValuations);
RECALC_RIGHT(Recalc_ProductsValuationsTransferNotMoved);
RECALC_RIGHT(Recalc_ProductsValuationsValues);
RECALC_RIGHT(Delete_ProductsValuations);
