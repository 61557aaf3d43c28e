#pragma once

// Movements of money accounts and of the company's bank accounts. A money movement writes
// its row, the account's totals and, with a bank account chosen, that account's movement
// in one transaction; its totals are always the sums of its movements. Bank movements are
// written through InsertLogariasmosBankTransaction, changed and deleted here; a transfer is
// a pair (the paying row names the receiving row) that changes and goes as one.
#include "database/ProcedureDecl.h"

// Stores a movement of @Logariasmos_id of kind @LogariasmosTransaction_ID (a money-account
// kind, type 4) and, with @LogariasmosBank_id and not @DoNotWriteTransaction, the bank
// account's movement signed by the kind (flag 5 "-" money out). @Tran2Delete_ID above 0:
// the movement it replaces, removed with its bank movement in the same transaction, so a
// failed store keeps the old one. @ReturnValue 1 stored; below 0 a MoneyMovementOutcome,
// nothing written.
KOVIRA_DECLARE_PROCEDURE(LogariasmosUpdate, Company,
                         (ReturnValue, inOut, Int, None, 0),
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Logariasmos_id, required, Int, MoneyAccount),
                         (LogariasmosTransaction_ID, required, Int, Transaction),
                         (LogariasmosTransaction_Date, in, QDateTime, None, QVariant()),
                         (LogariasmosTransaction_info, in, QString, None, QString()),
                         (LogariasmosTransaction_Title, in, QString, None, QString()),
                         (LogariasmosTransaction_TotalValue, in, QString, None, QString()),
                         (LogariasmosTransaction_ShopStorage_id, in, Int, Storage, 0),
                         (DoNotWriteTransaction, in, Bool, None, false),
                         (LogariasmosBank_id, in, Int, BankAccount, 0),
                         (LogariasmosBankTransaction_id, in, Int, BankMovement, 0),
                         (Tran2Delete_ID, in, Int, MoneyMovement, 0),
                         (LogariasmosTransaction_New_id, out, Int, None))
// Deletes a money movement with its bank movement and takes it out of the account's
// totals. 1 deleted; 0 no "Delete" right; MoneyMovementMissing.
KOVIRA_DECLARE_PROCEDURE(DeleteLogariasmoTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (LogariasmosTransaction_id, required, Int, MoneyMovement))
// Changes a bank movement as the entry window holds it. A transfer account keeps the
// receiving row in step (added when a transfer account is chosen, removed when it is
// cleared); money always leaves @LogariasmosBank_id. 1 changed; below 0 a BankMovementOutcome.
KOVIRA_DECLARE_PROCEDURE(UpdateLogariasmosBankTransaction, Company,
                         (LogariasmosBankTransaction_id, required, Int, BankMovement),
                         (Company_id, in, Int, Company, 0),
                         (User_id, required, Int, ActingUser),
                         (Storage_id, in, Int, Storage, 0),
                         (Total_Value, in, QString, None, QString()),
                         (LogariasmosBank_id, required, Int, BankAccount),
                         (CreationDate, in, QDateTime, None, QVariant()),
                         (CreationTime, in, QString, None, QString()),
                         (Comment, in, QString, None, QString()),
                         (Logariasmo2Transfer, in, Int, BankAccount, 0))
// Deletes a bank movement that no other movement owns; the paying side of a transfer goes
// with its receiving side. 1 deleted; 0 no "Delete" right; below 0 a BankMovementOutcome.
KOVIRA_DECLARE_PROCEDURE(Delete_LogariasmoiBanksTransactions, Company,
                         (User_id, required, Int, ActingUser),
                         (LogariasmosBankTransaction_id, required, Int, BankMovement))

namespace kovira::finance {

// The rights item of both movements managers.
QString movementsRightsForm();

enum MoneyMovementOutcome {
    MoneyMovementMissing = -1,  // the movement to change or delete is not there
    MoneyMovementBadKind = -2,  // not a money-account kind of the company
    MoneyMovementBadValue = -3, // no value, or 0
    MoneyMovementNoRight = -4,  // no "Store" right
};

enum BankMovementOutcome {
    BankMovementNoRight = 0,
    BankMovementMissing = -1,
    BankMovementOfMoneyMovement = -2, // made by a money-account movement
    BankMovementOfPartyMovement = -3, // made by a customer or supplier movement
    BankMovementReceivingSide = -4,   // the receiving side of a transfer
    BankMovementBadValue = -5,
};

// Which movement owns a bank movement, as the manager's link tests and both procedures
// read it: 0 none, else BankMovementOfMoneyMovement, …OfPartyMovement or …ReceivingSide.
int bankMovementOwner(Database &db, qint64 bankMovementId);

} // namespace kovira::finance
