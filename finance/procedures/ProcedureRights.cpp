// The rights the finance procedures need (the call layer checks them, database/ProcedureRight.h).
// The cards' and movements' refusals keep the codes their windows read for a missing right.
#include "database/ProcedureRight.h"

// Both account header procedures name the same two rights, New and Store of one form, so a change
// to one of these lines belongs on the other too.
KOVIRA_PROCEDURE_RIGHT(AccountHeader_Store, "AccountsTransactions_edit_form/New", "AccountsTransactions_edit_form/Store");
KOVIRA_PROCEDURE_RIGHT(AccountHeaderInsert, "AccountsTransactions_edit_form/New", "AccountsTransactions_edit_form/Store");
KOVIRA_PROCEDURE_RIGHT(AccountHeader_Delete, "AccountsTransactions_edit_form/Delete");
// Despite its name this one asks for a New right, while Delete_MHF asks for the Delete right of
// the same form.
KOVIRA_PROCEDURE_RIGHT(Report_MHF, "AccountsTransactions_edit_form/New");
KOVIRA_PROCEDURE_RIGHT(Delete_MHF, "AccountsTransactions_edit_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_Account, "Accounts_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_CalendarAccount, "Accounts_Calendars_edit_form/Delete");

// The number after the procedure is the code its window reads when the right is missing: -1 for
// storing and copying a bill, 0 for marking it paid or deleting it. Changing a code here means
// changing the window that reads it.
KOVIRA_PROCEDURE_RIGHT_REFUSING(StoreBill, -1, "Bills_Edit_Form/New", "Bills_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(Bills2Copy, -1, "Bills_Edit_Form/New");
KOVIRA_PROCEDURE_RIGHT_REFUSING(BillsMarkPaid, 0, "Bills_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_Bill, 0, "Bills_Edit_Form/Delete");

KOVIRA_PROCEDURE_RIGHT(CostFolder_Store, "CostsFolders_form/New", "CostsFolders_form/Store");
// Closing, setting the closed state and cancelling a close all fall under Store; closing has no
// right of its own.
KOVIRA_PROCEDURE_RIGHT(CostFolder_Close, "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_SetClosed, "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_CancelClose, "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_Delete, "CostsFolders_form/Delete");
KOVIRA_PROCEDURE_RIGHT(DeleteCostsFoldersExpensesCategories, "CostsFolders_form/Delete");
// Open to any user on the strength of the reason given. If the procedure came to write other rows,
// it would need a right here.
KOVIRA_PROCEDURE_ANY_USER(Voucher_CreateForCustomerAddDetailsTemp4CostFolder,
                          "writes only the acting user's own rows of the cost document being typed");

KOVIRA_PROCEDURE_RIGHT_REFUSING(StoreLogariasmo, -1, "Logariasmoi_Edit_Form/New", "Logariasmoi_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(StoreLogariasmoBank, -1, "Logariasmoi_Edit_Form/New", "Logariasmoi_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_Logariasmo, 0, "Logariasmoi_Edit_Form/Delete");
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_LogariasmoBank, 0, "Logariasmoi_Edit_Form/Delete");
// A movement answers -4 where the card above answers -1, so the two codes are not interchangeable.
KOVIRA_PROCEDURE_RIGHT_REFUSING(LogariasmosUpdate, -4, "LogariasmoiTransactions_edit_btn/New", "LogariasmoiTransactions_edit_btn/Store");
KOVIRA_PROCEDURE_RIGHT(UpdateLogariasmosBankTransaction, "LogariasmoiTransactions_edit_btn/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeleteLogariasmoTransaction, 0, "LogariasmoiTransactions_edit_btn/Delete");
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_LogariasmoiBanksTransactions, 0, "LogariasmoiTransactions_edit_btn/Delete");

// The four certificate procedures answer -2, the delete included, unlike the bill and Logariasmoi
// deletes above, which answer 0.
KOVIRA_PROCEDURE_RIGHT_REFUSING(GiftsCertsCreate, -2, "GiftsCerts_form/New");
KOVIRA_PROCEDURE_RIGHT_REFUSING(GiftCertUpdate, -2, "GiftsCerts_form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(GiftsCertsSetStatus, -2, "GiftsCerts_form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(GiftsCertsDelete, -2, "GiftsCerts_form/Delete");
// Publishers and statuses are deleted under the certificates' own Delete right, with no refusal
// code named.
KOVIRA_PROCEDURE_RIGHT(Delete_GiftCertPublisher, "GiftsCerts_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_GiftCertStatus, "GiftsCerts_form/Delete");

KOVIRA_PROCEDURE_ANY_USER(Shop_ZReportCounterAdvance, "the user's own shop's Z counter, advanced by the day's close every till runs");

// The recalculation window's clean-ups and sales cost: the window's own right.
KOVIRA_PROCEDURE_RIGHT(ClearFalseVouchers, "Recalc_form/Store");
KOVIRA_PROCEDURE_RIGHT(TruncateDetailsTemp, "Recalc_form/Store");
KOVIRA_PROCEDURE_RIGHT(ClearFalseCustomersTransactions, "Recalc_form/Store");
KOVIRA_PROCEDURE_RIGHT(Recalc_AllVouchersNetCosts, "Recalc_form/Store");
