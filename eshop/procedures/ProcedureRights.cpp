// The rights the web-shop procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// A web order becomes a sales document, and its deletion deletes one.
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_InsertOrder, "Sales_Vouchers_View_btn/New");
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_DeleteOrderVoucher, "Sales_Vouchers_View_btn/Delete");

// A synchronisation run and its lock.
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_RunOpen, "Rovud_Update_form/Store");
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_RunClose, "Rovud_Update_form/Store");
KOVIRA_PROCEDURE_RIGHT(Kovira_Ecom_Unlock, "Rovud_Update_form/Store");

// On the web shop's own database, which the shop's login reaches and no user of this one.
KOVIRA_PROCEDURE_ANY_USER(Ecom_SetOrderLink, "the web shop's database: an order's link to the document its take-in made");
KOVIRA_PROCEDURE_ANY_USER(Ecom_ResetOrderLink, "the web shop's database: the link of an order whose document was deleted");
KOVIRA_PROCEDURE_ANY_USER(sp_ECOM_Products_SpecsOptimize, "the web shop's database: a table rebuilt from its own specification rows");
