// The rights the sheet imports' procedures need (the call layer checks them,
// database/ProcedureRight.h). The stores they call check the cards' own rights as well.
#include "database/ProcedureRight.h"

KOVIRA_PROCEDURE_RIGHT(ExchangeLookupInsert, "TCustomersXLS_form/Store", "TDrasmereProductsXLS_form/Store", "TUlvarProductsXLS_form/Store");
KOVIRA_PROCEDURE_RIGHT(ExchangeInsertProduct, "TDrasmereProductsXLS_form/Store", "TUlvarProductsXLS_form/Store");
KOVIRA_PROCEDURE_RIGHT(ExchangeCustomerTransaction, "TCustomersXLSCreateTransactions_form/Store");
// The supplier catalogue lines register their rights with their procedures (CatalogueLines.cpp);
// their price step, called alone, is a change of the product's prices.
KOVIRA_PROCEDURE_RIGHT(SetProductPrices, "Products_Edit_Form/Store");
// The history of the supplier catalogue files.
KOVIRA_PROCEDURE_RIGHT(Insert_ImportedFiles, "TUlvarSkeletoiImportFromFile_Form/Store");
KOVIRA_PROCEDURE_RIGHT(Delete_ImportedFiles, "TUlvarSkeletoiImportFromFile_Form/Delete");

// The upload of offline work.
KOVIRA_PROCEDURE_RIGHT(OfflineUploadVoucher, "TOfflineOnlineSyncVouchers_form/Store");
KOVIRA_PROCEDURE_RIGHT(OfflineUploadTransaction, "TOfflineOnlineSyncVouchers_form/Store");
