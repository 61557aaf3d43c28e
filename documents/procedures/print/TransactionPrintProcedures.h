#pragma once

// The print data of one party ledger movement.
#include "database/ProcedureDecl.h"

// One row: the movement with its party, kind, documents, storage, salesman and bank, and
// Parastatiko, SxetikoParastatiko, Type, storage_title, customertransaction_time (H:M:S:ms),
// job_title, TotalInWords_GR / _EN and the kind's template in the storage's shop
// (TransactionShop_RTM).
KOVIRA_DECLARE_PROCEDURE(SelectTransaction4Print, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerTransaction_id, required, Int, CustomerMovement))
