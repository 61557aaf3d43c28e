// The rights the service procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// The files a document sends: a change of the document.
KOVIRA_PROCEDURE_RIGHT(InsertVouchersUploads, "Sales_Vouchers_View_btn/Store", "Buys_Vouchers_View_btn/Store");
KOVIRA_PROCEDURE_RIGHT(VouchersUploads_Delete, "Sales_Vouchers_View_btn/Store", "Buys_Vouchers_View_btn/Store");
