#pragma once

#include "database/ProcedureDecl.h"

// The chart of accounts and the ledger journals are shared by every company.
KOVIRA_DECLARE_PROCEDURE(Delete_Account, Shared,
                         (User_id, required, Int, ActingUser),
                         (Account_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_CalendarAccount, Shared,
                         (User_id, required, Int, ActingUser),
                         (CalendarAccount_id, required, Int, None))
