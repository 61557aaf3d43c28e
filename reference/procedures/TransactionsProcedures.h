/*
 * Declares the parameters of the movement-kind procedures: two deletions, the completion of
 * per-shop counter rows and the taking of a number. Number is output only, OneNumbering defaults
 * to 0, and the update's User_ID may be left out, which its body reads as every company.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(DeleteTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (Transaction_id, required, Int, Transaction))
KOVIRA_DECLARE_PROCEDURE(DeleteTransactionAccount, Company,
                         (User_id, required, Int, ActingUser),
                         (TransactionAccount_id, required, Int, TransactionAccount))
KOVIRA_DECLARE_PROCEDURE(TransactionsShops_Update, Company,
                         (User_ID, in, Int, ActingUser, 0))
KOVIRA_DECLARE_PROCEDURE(TransactionsShops_TakeNumber, Company,
                         (User_id, required, Int, ActingUser),
                         (Transaction_id, required, Int, Transaction),
                         (Shop_id, required, Int, Shop),
                         (OneNumbering, in, Int, None, 0),
                         (Number, out, Int, None))
