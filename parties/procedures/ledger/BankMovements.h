#pragma once

// Movements of the company's bank accounts. InsertLogariasmosBankTransaction is the one
// writer of LogariasmoiBanksTransactions: the ledger posting and the settlement book their
// bank movements through it.
#include "database/ProcedureDecl.h"

// Books one movement of @LogariasmosBank_id dated the day of @CreationDate, with the
// server's time as real date. A transfer (@Logariasmo2Transfer above 0) first books the
// absolute value into the receiving account, then minus it into @LogariasmosBank_id,
// linked to the receiving row. @LogariasmosBankTransaction_id: the row of
// @LogariasmosBank_id.
KOVIRA_DECLARE_PROCEDURE(InsertLogariasmosBankTransaction, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_id, required, Int, ActingUser),
                         (Storage_id, in, Int, Storage, 0),
                         (Total_Value, in, QString, None, QString()),
                         (LogariasmosBank_id, required, Int, BankAccount),
                         (CreationDate, in, QDateTime, None, QVariant()),
                         (CreationTime, in, QString, None, QString()),
                         (Comment, in, QString, None, QString()),
                         (Logariasmo2Transfer, in, Int, BankAccount, 0),
                         (CreatedFromCustomerTransaction_id, in, Int, CustomerMovement, 0),
                         (LogariasmosBankTransaction_id, out, Int, None))
