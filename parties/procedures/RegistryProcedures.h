/*
 * Declares the call interface of two procedures that find or add a tax office or profession by its
 * registry code; Kind picks the table, 1 when omitted, and the row's key comes back in an out
 * parameter.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(FindRegistryCode, Company,
                         (User_id, required, Int, ActingUser),
                         (Kind, in, Int, None, 1),
                         (Code, in, QString, None, QString()),
                         (Found_id, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(InsertRegistryCode, Company,
                         (User_id, required, Int, ActingUser),
                         (Kind, in, Int, None, 1),
                         (Name, in, QString, None, QString()),
                         (Code, in, QString, None, QString()),
                         (New_id, out, Int, None, 0))
