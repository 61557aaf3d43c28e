/*
 * Declares the database procedures behind user administration: finding, saving and deleting users,
 * and reading, granting and copying their rights. Each parameter is a tuple of name, direction,
 * type, role tag and, for some, a default; a required one carries no default, so the caller has to
 * supply it. Every procedure takes the acting user as a required Int tagged ActingUser, separate
 * from the user being worked on, who is tagged User where present. Keep the two apart when adding
 * a procedure, since both are plain Ints and the type cannot catch a swap. The spelling varies
 * between User_ID and User_id.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* The default of Security_User_ID differs by procedure: -1 here, 0 in StoreUser, where it is also
   inOut and so carries a value back through the same parameter. StoreSecurityRight instead takes
   Security_Right_id as plain input, default 0, and hands a value back in a separate LongLong,
   New_id, wider than the Int ids around it. In StoreUser the fields beyond acting user and company
   are optional: Security_User_active defaults to 1, the numeric ids to 0 and the texts to an empty
   QString, while Security_User_image, a QByteArray, names no default. The two shop lists travel as
   one QString each, tagged ShopList. */
KOVIRA_DECLARE_PROCEDURE(SelectUser, Administration,
                         (Company_ID, required, Int, Company),
                         (User_ID, required, Int, ActingUser),
                         (Security_User_ID, in, Int, User, -1),
                         (Security_User_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(StoreUser, Administration,
                         (User_ID, required, Int, ActingUser),
                         (Company_ID, required, Int, Company),
                         (Security_User_ID, inOut, Int, User, 0),
                         (Security_User_username, in, QString, None, QString()),
                         (Security_User_password, in, QString, None, QString()),
                         (Security_User_secretpass, in, QString, None, QString()),
                         (Security_User_usergroup_id, in, Int, UserGroup, 0),
                         (Security_User_shop_id, in, Int, Shop, 0),
                         (Security_User_active, in, Int, None, 1),
                         (Security_User_lastname, in, QString, None, QString()),
                         (Security_User_firstname, in, QString, None, QString()),
                         (Security_User_address, in, QString, None, QString()),
                         (Security_User_city, in, QString, None, QString()),
                         (Security_User_zipcode, in, QString, None, QString()),
                         (Security_User_district, in, QString, None, QString()),
                         (Security_User_phone1, in, QString, None, QString()),
                         (Security_User_cellphone, in, QString, None, QString()),
                         (Security_User_fax, in, QString, None, QString()),
                         (Security_User_email, in, QString, None, QString()),
                         (Security_User_LastNew_id, in, QString, None, QString()),
                         (Security_User_info, in, QString, None, QString()),
                         (Security_User_image, in, QByteArray, None),
                         (Security_User_Shops2See_Ids, in, QString, ShopList, QString()),
                         (Security_User_Shops2SeeReports_Ids, in, QString, ShopList, QString()),
                         (Security_User_HiddenDataFields, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(DeleteUser, Administration,
                         (User_ID, required, Int, ActingUser),
                         (Security_User_ID, required, Int, User))
KOVIRA_DECLARE_PROCEDURE(CopyRightsFromUser, Administration,
                         (User_id, required, Int, ActingUser),
                         (Selected_User_id, required, Int, User),
                         (CopyFrom_User_id, required, Int, User))
KOVIRA_DECLARE_PROCEDURE(StoreUserRight, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_User_id, required, Int, User),
                         (Security_Right_id, required, Int, None),
                         (Value, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(SelectUserRightsTree, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_User_id, required, Int, User),
                         (Program_ID, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_Security_VouchersCodes, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_VoucherCode_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_SecurityTransactions, Administration,
                         (User_id, required, Int, ActingUser),
                         (SecurityTransaction_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(DeleteUserFormSizes, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_User_id, required, Int, User))
KOVIRA_DECLARE_PROCEDURE(StoreSecurityRight, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_Right_id, in, Int, None, 0),
                         (Security_Right_title, required, QString, None),
                         (New_id, out, LongLong, None))
KOVIRA_DECLARE_PROCEDURE(DeleteSecurityRight, Administration,
                         (User_id, required, Int, ActingUser),
                         (Security_Right_id, required, Int, None))
