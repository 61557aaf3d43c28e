#pragma once

// Movements of a customer's or supplier's account entered on their own (not from a
// document): store and edit, delete, and the links of a settlement to the documents it pays.
#include "database/ProcedureDecl.h"

// A new movement (Tran2Delete_ID 0) or the edit of a stored one, in one transaction. A new
// movement advances both of the kind's counters and draws its number from the kind's own
// (OneNumbering 1, the user's OneNumberingForCustomersTransactions) or the shop's; with
// NumberProposed that number is stored, else the typed Voucher_Number. An edit takes the old movement back and writes
// the new one; a failed write keeps the old. Returns 1 (@NewCustomerTransaction_id 0 when
// the kind writes no ledger row), or a refusal with nothing written: -1 party, kind or
// storage unusable, -43 the edited movement is missing or belongs to a document, -45 an
// amount is not a number, -46 the row could not be written, -47 the related document is
// not the party's.
KOVIRA_DECLARE_PROCEDURE(CustomerTransactionStore, Company,
                         (ReturnValue, inOut, Int, None, 0),
                         (User_id, required, Int, ActingUser),
                         (Tran2Delete_ID, in, Int, CustomerMovement, 0),
                         (Voucher_Number, in, QString, None, QString()),
                         (NumberProposed, in, Bool, None, false),
                         (OneNumbering, in, Int, None, 0),
                         (SxetikoVoucher_ID, in, Int, VoucherStatic, 0),
                         (CustomerTransaction_ID, required, Int, Transaction),
                         (CustomerTransaction_ShopStorage_id, required, Int, Storage),
                         (Customer_ID, required, Int, Customer),
                         (Voucher_TotalValue, in, QString, None, QString()),
                         (Voucher_Date, in, QDateTime, None, QVariant()),
                         (Voucher_NetValue, in, QString, None, QString()),
                         (Voucher_VatValue, in, QString, None, QString()),
                         (Voucher_Info, in, QString, None, QString()),
                         (Bank_id, in, Int, Bank, 0),
                         (BankCreditCard_id, in, Int, BankCreditCard, 0),
                         (BankCreditCardNumber, in, QString, None, QString()),
                         (Salesman_id, in, Int, Salesman, 0),
                         (LogariasmosBank_id, in, Int, BankAccount, 0),
                         (Offline, in, Bool, None, false),
                         (NewCustomerTransaction_id, out, Int, None),
                         (Number, out, QString, None),
                         (ErrorMessage, out, QString, None))

// Removes a movement without document and takes back everything its posting wrote.
// Returns 1; -1 no such movement, -2 a document's movement (cancel the document instead).
KOVIRA_DECLARE_PROCEDURE(DeleteCustomerTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerTransactions_identity, required, Int, CustomerMovement))

// Makes the movement's links exactly `Links` (document Voucher_StaticID → amount, as text)
// and each document's paid value follow: a link adds only what it has not added yet, a
// removed one takes back what it gave. Returns 1; -1 no such movement, -2 the amounts
// exceed the movement's value, -3 an amount is not a number or below 0, -4 a document is
// not an open document of the party.
KOVIRA_DECLARE_PROCEDURE(Vouchers2Pay, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher2Pay_CustomerTransaction_id, required, Int, CustomerMovement),
                         (Links, required, QVariantMap, None),
                         (ErrorMessage, out, QString, None))
