// The rights the finance procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

KOVIRA_PROCEDURE_RIGHT(AccountHeader_Store, "AccountsTransactions_edit_form/New", "AccountsTransactions_edit_form/Store");
KOVIRA_PROCEDURE_RIGHT(AccountHeaderInsert, "AccountsTransactions_edit_form/New", "AccountsTransactions_edit_form/Store");
KOVIRA_PROCEDURE_RIGHT(AccountHeader_Delete, "AccountsTransactions_edit_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Report_MHF, "AccountsTransactions_edit_form/New");
KOVIRA_PROCEDURE_RIGHT(Delete_MHF, "AccountsTransactions_edit_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_Account, "Accounts_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_CalendarAccount, "Accounts_Calendars_edit_form/Delete");

KOVIRA_PROCEDURE_RIGHT(StoreBill, "Bills_Edit_Form/New", "Bills_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(Bills2Copy, "Bills_Edit_Form/New");
KOVIRA_PROCEDURE_RIGHT(BillsMarkPaid, "Bills_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(Delete_Bill, "Bills_Edit_Form/Delete");

KOVIRA_PROCEDURE_RIGHT(CostFolder_Store, "CostsFolders_form/New", "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_Close, "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_SetClosed, "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_CancelClose, "CostsFolders_form/Store");
KOVIRA_PROCEDURE_RIGHT(CostFolder_Delete, "CostsFolders_form/Delete");
KOVIRA_PROCEDURE_RIGHT(DeleteCostsFoldersExpensesCategories, "CostsFolders_form/Delete");
KOVIRA_PROCEDURE_ANY_USER(Voucher_CreateForCustomerAddDetailsTemp4CostFolder,
                          "writes only the acting user's own rows of the cost document being typed");

KOVIRA_PROCEDURE_RIGHT(StoreLogariasmo, "Logariasmoi_Edit_Form/New", "Logariasmoi_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(StoreLogariasmoBank, "Logariasmoi_Edit_Form/New", "Logariasmoi_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT(Delete_Logariasmo, "Logariasmoi_Edit_Form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_LogariasmoBank, "Logariasmoi_Edit_Form/Delete");
KOVIRA_PROCEDURE_RIGHT(LogariasmosUpdate, "LogariasmoiTransactions_edit_btn/New", "LogariasmoiTransactions_edit_btn/Store");
KOVIRA_PROCEDURE_RIGHT(UpdateLogariasmosBankTransaction, "LogariasmoiTransactions_edit_btn/Store");
KOVIRA_PROCEDURE_RIGHT(DeleteLogariasmoTransaction, "LogariasmoiTransactions_edit_btn/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_LogariasmoiBanksTransactions, "LogariasmoiTransactions_edit_btn/Delete");

KOVIRA_PROCEDURE_RIGHT(GiftsCertsCreate, "GiftsCerts_form/New");
KOVIRA_PROCEDURE_RIGHT(GiftCertUpdate, "GiftsCerts_form/Store");
KOVIRA_PROCEDURE_RIGHT(GiftsCertsSetStatus, "GiftsCerts_form/Store");
KOVIRA_PROCEDURE_RIGHT(GiftsCertsDelete, "GiftsCerts_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_GiftCertPublisher, "GiftsCerts_form/Delete");
KOVIRA_PROCEDURE_RIGHT(Delete_GiftCertStatus, "GiftsCerts_form/Delete");

KOVIRA_PROCEDURE_ANY_USER(Shop_ZReportCounterAdvance, "the user's own shop's Z counter, advanced by the day's close every till runs");
