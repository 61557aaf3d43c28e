/*
 * Declares the recalculation procedures for one party and for a whole company, plus one select
 * that takes a party. All of them are declared with `Company` and require the acting user; those
 * for one party also require its id.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Recalc_Customers, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer))
KOVIRA_DECLARE_PROCEDURE(Recalc_CustomersBalances, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer))
// The same two rebuilds for every party of the acting company, in one pass each.
KOVIRA_DECLARE_PROCEDURE(Recalc_AllCustomersTransactions, Company,
                         (User_id, required, Int, ActingUser))
KOVIRA_DECLARE_PROCEDURE(Recalc_AllCustomersBalances, Company,
                         (User_id, required, Int, ActingUser))
KOVIRA_DECLARE_PROCEDURE(SelectCustomerStorages, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer))
