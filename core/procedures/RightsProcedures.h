/*
 * Declares the procedures that deal with user rights and with a company's admin password, along
 * with LockShopsChange. Each declaration gives a procedure its name, a group and its typed
 * parameters, so the signature is fixed in one place.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* A parameter tuple reads name, direction, type, a tag for what the value identifies, and a
   default. Required parameters carry no default; the others here do: an empty QString for the in
   parameters, 0 for HasCode and Status. */
KOVIRA_DECLARE_PROCEDURE(Get_User_Rights, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_User_id, required, Int, User))
KOVIRA_DECLARE_PROCEDURE(Get_User_Rights_4Forms, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_User_id, required, Int, User),
                         (Form_name, required, QString, None))
KOVIRA_DECLARE_PROCEDURE(UpdateUserRights, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_User_id, required, Int, User))
KOVIRA_DECLARE_PROCEDURE(LockShopsChange, Shared,
                         (myIds, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(CompanyHasAdminPass, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (HasCode, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(CheckCompanyAdminPass, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (AdminPass, required, QString, None),
                         (Status, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(SetCompanyAdminPass, Administration,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (AdminPass, in, QString, None, QString()),
                         (OldAdminPass, in, QString, None, QString()))
