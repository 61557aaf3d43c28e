/*
 * Declares the parameters of CustomersByDayMonth; Day and Month default to 0, meaning any.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(CustomersByDayMonth, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_id, in, Int, ActingUser, 0),
                         (Day, in, Int, None, 0),
                         (Month, in, Int, None, 0))
