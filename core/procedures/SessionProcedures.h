/*
 * Declares the procedures that check a login and read a user's parameters, either one by one, as a
 * whole table, or as the clear values of a secret one.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* The bodies fetch these parameters by name with an @ in front, such as @Company_ID, so a rename
   must be made in both places. Company_id defaults to 0, which selects the user's own company. */
KOVIRA_DECLARE_PROCEDURE(UserAuthentication, Administration,
                         (Company_ID, required, Int, Company),
                         (Security_User_Username, required, QString, None),
                         (Security_User_Password, required, QString, None),
                         (Status, inOut, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(SelectParameter, Administration,
                         (User_id, required, Int, ActingUser),
                         (Parameter_Code, required, QString, None),
                         (Company_id, in, Int, Company, 0),
                         (Value1, out, QString, None),
                         (Value2, out, QString, None),
                         (Value3, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(UserParameterTable, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0))
KOVIRA_DECLARE_PROCEDURE(SelectParameterSecret, Company,
                         (User_id, required, Int, ActingUser),
                         (Parameter_Code, required, QString, None),
                         (Value1, out, QString, None),
                         (Value2, out, QString, None),
                         (Value3, out, QString, None))
