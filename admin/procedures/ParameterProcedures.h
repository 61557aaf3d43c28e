/*
 * Declares the procedures that list, store, copy and delete the parameter values of a company and
 * its users. Each entry gives a parameter's name, whether the caller must supply it, its type and
 * the kind of record its id refers to, with None where it is no such id. Some optional ones end in
 * a default, such as 0 for ShowHidden. User_id leads every declaration as the acting user, and
 * ProcedureRights.cpp sets who may call the procedures that change data.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* Company_id may be left out here and then defaults to 0, while StoreParameterValues and
   DeleteUserParameters require it. */
KOVIRA_DECLARE_PROCEDURE(UpdateUsersParameters, Administration,
                         (User_id, required, Int, ActingUser),
                         (Type, required, Int, None),
                         (Acting_User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0))
KOVIRA_DECLARE_PROCEDURE(DeleteUserParameters, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Security_User_id, in, Int, User, 0))
KOVIRA_DECLARE_PROCEDURE(UpdateUsersParameter_Code, Administration,
                         (User_id, required, Int, ActingUser),
                         (Parameter_Code, required, QString, None),
                         (Company_id, required, Int, Company))
KOVIRA_DECLARE_PROCEDURE(CopyParametersFromUser, Administration,
                         (User_id, required, Int, ActingUser),
                         (Selected_User_id, required, Int, User),
                         (CopyFrom_User_id, required, Int, User))
KOVIRA_DECLARE_PROCEDURE(StoreUserParameter, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_UserParameter_id, required, Int, UserParameter),
                         (Value1, in, QString, None),
                         (Value2, in, QString, None),
                         (Value3, in, QString, None))
KOVIRA_DECLARE_PROCEDURE(SelectParameters, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Program_ID, required, Int, None),
                         (ShowHidden, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(StoreParameterValues, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Parameter_id, required, Int, Parameter),
                         (Value1, in, QString, None),
                         (Value2, in, QString, None),
                         (Value3, in, QString, None),
                         (PushToUsers, in, Int, None, 0))
