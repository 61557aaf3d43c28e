// The rights the administration procedures need (the call layer checks them,
// database/ProcedureRight.h): users, grants, the catalogue, parameters and the program's
// update are the administrator's. A refusal gives the callers the body's code for it
// (3, "Δεν έχετε πρόσβαση σε αυτή την λειτουργία."; 7 for the user's store).
#include "database/ProcedureRight.h"

KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(StoreUser, 7);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(DeleteUser, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(CopyRightsFromUser, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(StoreUserRight, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(StoreSecurityRight, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(DeleteSecurityRight, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(Delete_Security_VouchersCodes, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(Delete_SecurityTransactions, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(DeleteUserFormSizes, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(CopyParametersFromUser, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(DeleteUserParameters, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(StoreUserParameter, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(UpdateUsersParameters, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(UpdateUsersParameter_Code, 3);
KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(StoreParameterValues, 3);
// It names no acting user; a workstation installs only a file signed with the publisher's
// key, so a stored file without its signature is refused at install.
KOVIRA_PROCEDURE_ANY_USER(StoreUpdateExe, "names no user; only a file signed with the publisher's key is ever installed");
// A user marks only his own row.
KOVIRA_PROCEDURE_ANY_USER(MarkNewsSeen, "changes only the acting user's own last seen news item");
