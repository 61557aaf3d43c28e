#pragma once

// The company's banks with their branches and cards, and the customers' and suppliers'
// accounts at them. Branches, cards and accounts carry the company through their bank.
#include "reference/model/ScopedTable.h"

#include <QList>
#include <QPair>

namespace kovira::reference::tables {

TableSpec banksSpec();            // Banks of the company, deleted through Delete_Bank
TableSpec bankBranchesSpec();     // BanksBranches of one bank (fix BankBranch_bank_id)
TableSpec bankCreditCardsSpec();  // BanksCreditCards of one bank (fix BankCreditCard_bank_id)
TableSpec bankAccountsSpec();     // BanksAccounts at the company's banks

// The company's banks for the account list's drop-down: (bank_id, bank_title).
QList<QPair<qint64, QString>> companyBanks(Database &db, qint64 company);

} // namespace kovira::reference::tables
