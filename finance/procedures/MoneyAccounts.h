#pragma once

#include "database/ProcedureDecl.h"
#include "finance/procedures/MasterRecord.h"

// A money account of the company with its category and, for calendar year @Date (an
// integer; 0 the current year) and storage @ShopStorage_ID (empty: every storage), the
// debit and credit of each month and of the year. @Search_Type 0: the account
// @Logariasmos_ID (none for -1); 1: the accounts of the user's visible shops whose code,
// title or description holds the text (all for an empty text), by code.
KOVIRA_DECLARE_PROCEDURE(SelectLogariasmo, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (Logariasmos_ID, in, Int, MoneyAccount, -1),
                         (Logariasmos_SearchString, in, QString, None, QString()),
                         (Date, in, Int, None, 0),
                         (ShopStorage_ID, in, QString, Storage, QString()),
                         (Search_Type, in, Int, None, 0),
                         (Page_Offset, in, Int, None, 0),
                         (Page_Size, in, Int, None, 0))
// A bank account of the company with its bank's title. @Search_Type 0: the account
// @LogariasmosBank_ID (none for -1); 1: the accounts whose code, description, holder,
// IBAN, number or bank holds the text (all for an empty text), by code.
KOVIRA_DECLARE_PROCEDURE(SelectLogariasmoBank, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (LogariasmosBank_ID, in, Int, BankAccount, -1),
                         (LogariasmosBank_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0),
                         (Page_Offset, in, Int, None, 0),
                         (Page_Size, in, Int, None, 0))
// The ten most recently recorded movements of a bank account in the user's visible shops,
// with their storage's title; @Balance: the sum of all its movements, in every shop.
KOVIRA_DECLARE_PROCEDURE(SelectLogariasmoBankLast, Company,
                         (User_ID, required, Int, ActingUser),
                         (LogariasmosBank_ID, required, Int, BankAccount),
                         (Balance, out, Double, None))
// The cards' stores: @Values by column; a new account (id 0) showing @Proposed_Code takes
// its code from template @Code_id here. 1 stored; below 0 a MasterOutcome (or
// AccountBankForeign), nothing written.
KOVIRA_DECLARE_PROCEDURE(StoreLogariasmo, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Logariasmos_id, in, Int, MoneyAccount, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (Proposed_Code, in, QString, None, QString()),
                         (Code_id, in, Int, Code, 0),
                         (New_id, out, Int, None),
                         (Stored_Code, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(StoreLogariasmoBank, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (LogariasmosBank_id, in, Int, BankAccount, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (Proposed_Code, in, QString, None, QString()),
                         (Code_id, in, Int, Code, 0),
                         (New_id, out, Int, None),
                         (Stored_Code, out, QString, None))
// 1 deleted; 0 no "Delete" right; -1 not an account of the user's company; -2 the account
// has movements; -3 (bank accounts) a shop names it as its default.
KOVIRA_DECLARE_PROCEDURE(Delete_Logariasmo, Company,
                         (User_id, required, Int, ActingUser),
                         (Logariasmos_id, required, Int, MoneyAccount))
KOVIRA_DECLARE_PROCEDURE(Delete_LogariasmoBank, Company,
                         (User_id, required, Int, ActingUser),
                         (LogariasmosBank_id, required, Int, BankAccount))

namespace kovira::finance {

// The rights key of both account cards.
QString accountsRightsForm();
const MasterTable &moneyAccountTable();
const MasterTable &bankAccountTable();

// A chosen bank or category that is not the company's (or does not exist).
inline constexpr int AccountLinkRefused = -5;

// A money movement debits its account when its kind's flag 5 is "-" (money out) and
// credits it otherwise: the condition over the kind's alias `kind`.
QString debitCondition(const QString &kind);

// The refusal of a delete (empty for 1).
QString accountDeleteText(int outcome, bool bank);

// The month columns of SelectLogariasmo, January first: debit, then credit.
QStringList monthDebitColumns();
QStringList monthCreditColumns();

} // namespace kovira::finance
