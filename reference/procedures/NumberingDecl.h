/*
 * Declares the parameters of Return_Code: the user, a template id, a prefix, a mode and a text
 * passed both ways.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Return_Code, Company,
                         (User_id, required, Int, ActingUser),
                         (Code_id, in, Int, Code, 0),
                         (Code_BeginWith, in, QString, None, QString()),
                         (Type, in, Int, None, 0),
                         (Code, inOut, QString, None, QString()))
