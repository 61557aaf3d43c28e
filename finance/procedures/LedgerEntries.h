#pragma once

#include "database/ProcedureDecl.h"

// Keeps the monthly totals of an entry's lines: 1 adds the stored entry, -1 takes it back
// (before its lines are replaced or it is deleted). Returns 1; 0 no such entry.
KOVIRA_DECLARE_PROCEDURE(AccountHeaderInsert, Company,
                         (User_ID, required, Int, ActingUser),
                         (AccountHeader_id, required, Int, AccountHeader),
                         (Type, required, Int, None))

// Stores one entry as a whole: a new one (AccountHeader_id 0) takes its number from its
// code's counter; a stored one keeps code, storage and number and has its lines replaced.
// Lines are maps of Account_Code, Title, Xrewsh, Pistwsh (amounts as text, empty for none);
// a line without a code is dropped. Returns 1; -1 header incomplete, -2 not balanced, -3 no
// line, -4 an account code unknown or an amount not a number, -5 no such entry.
KOVIRA_DECLARE_PROCEDURE(AccountHeader_Store, Company,
                         (User_id, required, Int, ActingUser),
                         (AccountHeader_id, in, Int, AccountHeader, 0),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (ShopStorage_id, in, Int, Storage, 0),
                         (AccountHeader_Date, in, QDate, None, QDate()),
                         (AccountHeader_Title, in, QString, None, QString()),
                         (Lines, in, QVariantList, None, QVariantList()),
                         (NewAccountHeader_id, out, Int, None),
                         (AccountHeader_Number, out, Int, None),
                         (ErrorMessage, out, QString, None))

// Deletes an entry with its lines and its totals. Returns 1; -1 no such entry, -2 the entry
// has its number in a ledger journal.
KOVIRA_DECLARE_PROCEDURE(AccountHeader_Delete, Company,
                         (User_id, required, Int, ActingUser),
                         (AccountHeader_id, required, Int, AccountHeader),
                         (ErrorMessage, out, QString, None))

// The entries manager's list: the company's entries (through their code) in the user's
// visible shops, of one code, a day range (both ends, only with both) and one storage when
// given.
KOVIRA_DECLARE_PROCEDURE(AccountsHeaders_List, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (Date1, in, QDate, None, QDate()),
                         (Date2, in, QDate, None, QDate()),
                         (ShopStorage_id, in, Int, Storage, 0))
