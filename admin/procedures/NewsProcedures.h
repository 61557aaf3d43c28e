/*
 * Declares the procedure that records a user's last seen news item.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(MarkNewsSeen, Company,
                         (User_id, required, Int, ActingUser),
                         (New_id, required, Int, None))
