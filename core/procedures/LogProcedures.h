/*
 * Declares InsertLog, which takes a user and a description and outputs the new key.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(InsertLog, Company,
                         (User_id, required, Int, ActingUser),
                         (Log_Description, required, QString, None),
                         (Log_id, out, LongLong, None))
