/*
 * Declares the nine procedures that read, store and delete the branches, contact persons and
 * further phones of a party, with the parameters each one takes. The definitions read these
 * parameters by name with an @ in front, so User_id here is @User_id there, and a rename has to be
 * made on both sides. A store call takes the key of an existing row, or 0 for a new one, and gives
 * the row's key back in its out parameter. Each procedure requires the acting user, from whom the
 * company check starts.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* An entry gives a parameter's name, its direction, its type and what it refers to. Those marked
   in end with a default, used when the caller leaves them out; those marked required or out have
   none. Customer_id defaults to 0 in the two branch selects but is required wherever a row is
   stored. */
KOVIRA_DECLARE_PROCEDURE(SelectBranch, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_id, required, Int, ActingUser),
                         (Customer_id, in, Int, Customer, 0),
                         (Branch_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(SelectBranchContact, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, in, Int, Customer, 0),
                         (BranchContact_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(StoreBranch, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (Branch_id, in, Int, Branch, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (New_Branch_id, out, Int, None))
KOVIRA_DECLARE_PROCEDURE(StoreBranchContact, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (BranchContact_id, in, Int, BranchContact, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (New_BranchContact_id, out, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_Branch, Company,
                         (User_id, required, Int, ActingUser),
                         (Branch_id, required, Int, Branch))
KOVIRA_DECLARE_PROCEDURE(Delete_BranchContact, Company,
                         (User_id, required, Int, ActingUser),
                         (BranchContact_id, required, Int, BranchContact))
KOVIRA_DECLARE_PROCEDURE(SelectCustomerPhones, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer))
KOVIRA_DECLARE_PROCEDURE(StoreCustomerPhone, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (CustomerPhone_id, in, Int, CustomerPhone, 0),
                         (CustomerPhone_Title, in, QString, None, QString()),
                         (CustomerPhone_Phone, in, QString, None, QString()),
                         (New_CustomerPhone_id, out, Int, None))
KOVIRA_DECLARE_PROCEDURE(DeleteCustomerPhone, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerPhone_id, required, Int, CustomerPhone))
