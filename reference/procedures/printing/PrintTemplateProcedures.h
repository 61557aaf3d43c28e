/*
 * Declares the two print template deletions; their parameters must stay in step with the ParamSpec
 * lists in PrintTemplateProcedures.cpp.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Delete_PrintTemplate, Shared,
                         (User_id, required, Int, ActingUser),
                         (Template_ID, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_PrintTemplateDetail, Shared,
                         (User_id, required, Int, ActingUser),
                         (TemplateDetail_ID, required, Int, None))
