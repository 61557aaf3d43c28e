#pragma once

// The recalculation window's clean-ups and the cost of the sales documents, for the acting
// company. The clean-ups remove only what is stale: a document being entered or edited on
// another workstation stays (its working copy and scratch lines are younger than
// @MaxAgeMinutes). Each returns the number of rows it removed, its parts in the outputs.
#include "database/ProcedureDecl.h"

// Headers without lines and without movements, working copies (Voucher_myMode 1) locked
// longer ago than the age, with their lines, and lines whose header is gone.
KOVIRA_DECLARE_PROCEDURE(ClearFalseVouchers, Company,
                         (User_id, required, Int, ActingUser),
                         (MaxAgeMinutes, in, Int, None, 1440),
                         (Headers, out, Int, None, 0),
                         (Copies, out, Int, None, 0),
                         (Lines, out, Int, None, 0))
// The scratch lines of a workstation slot (user and slot) of the company's users whose
// newest line is older than the age.
KOVIRA_DECLARE_PROCEDURE(TruncateDetailsTemp, Company,
                         (User_id, required, Int, ActingUser),
                         (MaxAgeMinutes, in, Int, None, 1440))
// Customer and stock movements without a movement kind, whose document is gone, without a
// date, and stock movements without a storage; their parties and products flagged for
// recalculation.
KOVIRA_DECLARE_PROCEDURE(ClearFalseCustomersTransactions, Company,
                         (User_id, required, Int, ActingUser),
                         (Customers, out, Int, None, 0),
                         (Stock, out, Int, None, 0))
// The cost of every sales document of the year (document code type 1): the lines'
// quantities at their products' last purchase prices. Returns the number of documents, or
// -1 without a year.
KOVIRA_DECLARE_PROCEDURE(Recalc_AllVouchersNetCosts, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, in, Int, None, 0))
