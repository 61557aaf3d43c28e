#pragma once

#include "database/ProcedureDecl.h"

// The eye-history entry's store and the default texts of its remarks. The entries hang off
// the customer (the ids are checked through it); the default texts are shared by all
// companies.

// Writes the described columns of @History (optics/procedures/HistoryColumns) for the
// customer @Customer_ID: @History_ID 0 or less inserts, with the user; otherwise updates
// that entry. Its key in @New_History_ID.
KOVIRA_DECLARE_PROCEDURE(StoreHistory, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (History_ID, in, Int, CustomerHistory, 0),
                         (History, in, QVariantMap, Record, QVariantMap()),
                         (New_History_ID, out, Int, None))

// Every default text by its key; with @Default_Only 1 only the default ones.
KOVIRA_DECLARE_PROCEDURE(SelectHistoryDefaults, Shared,
                         (User_ID, required, Int, ActingUser),
                         (Default_Only, in, Int, None, 0))
// The text of a default row: @Default_ID 0 or less appends one (not the default). Its key
// in @New_Default_ID.
KOVIRA_DECLARE_PROCEDURE(StoreHistoryDefault, Shared,
                         (User_ID, required, Int, ActingUser),
                         (Default_ID, in, Int, None, 0),
                         (Memo, in, QString, None, QString()),
                         (New_Default_ID, out, Int, None))
// Makes @Default_ID the one default (@IsDefault 1), clearing any other in the same
// transaction, or clears it (0), leaving none. 0 when there is no such row.
KOVIRA_DECLARE_PROCEDURE(SetHistoryDefault, Shared,
                         (User_ID, required, Int, ActingUser),
                         (Default_ID, required, Int, None),
                         (IsDefault, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(DeleteHistoryDefault, Shared,
                         (User_ID, required, Int, ActingUser),
                         (Default_ID, required, Int, None))
