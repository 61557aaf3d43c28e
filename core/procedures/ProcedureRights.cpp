// The rights the session procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

KOVIRA_PROCEDURE_ANY_USER(UpdateUserRights, "only adds refused grant rows for the catalogue's items and drops those of removed items; grants nothing");
KOVIRA_PROCEDURE_ANY_USER(InsertLog, "writes only the acting user's own line of the action log");
KOVIRA_PROCEDURE_ANY_USER(SetCompanyAdminPass,
                          "its body lets an administrator of the company, or a user who types the code in force, change the code");
// A reader, declared for its secrets: each is handed only to the administrator or to a user
// holding the right of the command that sends it (secrets::secretRight, checked in the body
// since the right depends on the code asked for).
KOVIRA_PROCEDURE_ANY_USER(SelectParameterSecret, "each secret's own right is checked by its body (secrets::secretRight)");
