/*
 * Declares the parameter lists through which StoreCustomer and DeleteCustomer are called. Each
 * "in" entry ends with the default for a caller that leaves it out, while the "required" and "out"
 * entries carry none.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* With Customer_id left at 0 the call stores a new record. StoreRecord set to false leaves the
   record alone and writes just the rows in Branches and Contacts. Refusal_Field names the column
   when a required field is missing. */
KOVIRA_DECLARE_PROCEDURE(StoreCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Customer_id, in, Int, Customer, 0),
                         (Customer_CustomerType, in, Int, None, 1),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (OldCode, in, QString, None, QString()),
                         (OldAFM, in, QString, None, QString()),
                         (TakeCode, in, Bool, None, false),
                         (TemporaryCode, in, QString, None, QString()),
                         (CodeForNewCustomer, in, Int, None, 0),
                         (UniqueAFMEnforced, in, Int, None, 0),
                         (UniqueAFMEnforcedPerShopGroup, in, Int, None, 0),
                         (NewCustomerRequiredFields, in, QString, None, QString()),
                         (StoreRecord, in, Bool, None, true),
                         (Branches, in, QVariantList, None, QVariantList()),
                         (Contacts, in, QVariantList, None, QVariantList()),
                         (New_Customer_id, out, Int, None),
                         (Customer_Code, out, QString, None),
                         (Refusal_Field, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(DeleteCustomer, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer))
