// The rights the administration procedures need (the call layer checks them,
// database/ProcedureRight.h): users, grants, the catalogue, parameters and the program's
// update are the administrator's.
#include "database/ProcedureRight.h"

KOVIRA_PROCEDURE_ADMINISTRATOR(StoreUser);
KOVIRA_PROCEDURE_ADMINISTRATOR(DeleteUser);
KOVIRA_PROCEDURE_ADMINISTRATOR(CopyRightsFromUser);
KOVIRA_PROCEDURE_ADMINISTRATOR(StoreUserRight);
KOVIRA_PROCEDURE_ADMINISTRATOR(StoreSecurityRight);
KOVIRA_PROCEDURE_ADMINISTRATOR(DeleteSecurityRight);
KOVIRA_PROCEDURE_ADMINISTRATOR(Delete_Security_VouchersCodes);
KOVIRA_PROCEDURE_ADMINISTRATOR(Delete_SecurityTransactions);
KOVIRA_PROCEDURE_ADMINISTRATOR(DeleteUserFormSizes);
KOVIRA_PROCEDURE_ADMINISTRATOR(CopyParametersFromUser);
KOVIRA_PROCEDURE_ADMINISTRATOR(DeleteUserParameters);
KOVIRA_PROCEDURE_ADMINISTRATOR(StoreUserParameter);
KOVIRA_PROCEDURE_ADMINISTRATOR(UpdateUsersParameters);
KOVIRA_PROCEDURE_ADMINISTRATOR(UpdateUsersParameter_Code);
KOVIRA_PROCEDURE_ADMINISTRATOR(StoreParameterValues);
// It names no acting user; a workstation installs only a file signed with the publisher's
// key, so a stored file without its signature is refused at install.
KOVIRA_PROCEDURE_ANY_USER(StoreUpdateExe, "names no user; only a file signed with the publisher's key is ever installed");
