// The rights the reference procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// Builds the right as one "form/action" string from adjacent literals, so FORM and ACTION must be
// string literals: FORM_RIGHT(DeleteShop, "shops_form", "Delete") registers "shops_form/Delete".
#define FORM_RIGHT(NAME, FORM, ACTION) KOVIRA_PROCEDURE_RIGHT(NAME, FORM "/" ACTION)

// A company's card refuses with 3, as the body does for a missing right.
KOVIRA_PROCEDURE_RIGHT_REFUSING(SaveCompany, 3, "Companies_edit_form/New", "Companies_edit_form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeleteCompany, 3, "Companies_edit_form/Delete");
// Removing either kind of unlock row asks for Store on the company form, not Delete, so whoever
// may save the card may also remove these rows.
FORM_RIGHT(Delete_CompanyUnlockDiscount, "Companies_edit_form", "Store");
FORM_RIGHT(Delete_CompanyUnlockVoucher, "Companies_edit_form", "Store");
FORM_RIGHT(DeleteShop, "shops_form", "Delete");
FORM_RIGHT(DeleteShopGroup, "shopsGroups_form", "Delete");
FORM_RIGHT(DeleteShopStorage, "storages_form", "Delete");
FORM_RIGHT(DeleteTransaction, "transactions_edit_form", "Delete");
// A ledger line has no right of its own: it is deleted under the same right as the whole movement
// kind.
FORM_RIGHT(DeleteTransactionAccount, "transactions_edit_form", "Delete");
FORM_RIGHT(Delete_Bank, "banks_form", "Delete");
FORM_RIGHT(Delete_BankBranch, "banks_form", "Delete");
FORM_RIGHT(Delete_BankCreditCard, "banks_form", "Delete");
FORM_RIGHT(Delete_CompanyAccount, "BanksAccounts_form", "Delete");
FORM_RIGHT(Delete_CustomerGroupAgreement, "customersGroupsAgreements_form", "Delete");
FORM_RIGHT(Delete_CustomerGroupRestriction, "customersGroupsRestrictions_form", "Delete");
FORM_RIGHT(Delete_EDIVoucher, "EDIVouchers_form", "Delete");
FORM_RIGHT(Delete_Employee, "Employees_Form", "Delete");
FORM_RIGHT(Delete_EmployeesTransactions, "Employees_Form", "Delete");
FORM_RIGHT(Delete_PrintTemplate, "print_templates_form", "Delete");
FORM_RIGHT(Delete_PrintTemplateDetail, "print_template_details_form", "Delete");
FORM_RIGHT(Delete_ProductManufacturer, "manufacturers_form", "Delete");
FORM_RIGHT(Delete_ProductManufacturerType, "manufacturers_form", "Delete");
FORM_RIGHT(Delete_Salesman, "Salesmen_Edit_Form", "Delete");
// Both commission deletions ask for Store, as a change to the salesman's card, while
// Delete_Salesman above asks for Delete.
FORM_RIGHT(Delete_SalesmanCategoryCommission, "Salesmen_Edit_Form", "Store");
FORM_RIGHT(Delete_SalesmanManufTypesCommission, "Salesmen_Edit_Form", "Store");
FORM_RIGHT(Delete_VoucherCode, "VouchersDesign_Form", "Delete");
FORM_RIGHT(Delete_VoucherCodeConnection, "VouchersCodesConnect_Form", "Delete");
FORM_RIGHT(Delete_VoucherCodesConnectionProductCategories, "VouchersCodesConnectProductCategories_Form", "Delete");
// These four lookup tables share one right, so granting Tables_form/Delete opens all of them.
FORM_RIGHT(DeleteCurrencies, "Tables_form", "Delete");
FORM_RIGHT(DeleteSNsStatus, "Tables_form", "Delete");
FORM_RIGHT(DeleteVouchersStates, "Tables_form", "Delete");
FORM_RIGHT(DeleteVouchersDetailsStates, "Tables_form", "Delete");
// The text is the reason why no form right is asked. The body still does its own check: a user id
// above 0 that resolves to no company is refused.
KOVIRA_PROCEDURE_ANY_USER(VoucherCodesShops_Update, "only adds the missing per-shop counter rows (after a shop or code is stored, and at set-up); changes no number");
KOVIRA_PROCEDURE_ANY_USER(TransactionsShops_Update, "only adds the missing per-shop counter rows of the movement kinds; changes no number");

KOVIRA_PROCEDURE_ANY_USER(Return_Code, "draws the next code of a numbering, as every card that creates a row does");
KOVIRA_PROCEDURE_ANY_USER(VoucherCodesShops_TakeNumber, "takes the next number of a counter, as issuing does; changes nothing else");
KOVIRA_PROCEDURE_ANY_USER(TransactionsShops_TakeNumber, "takes the next number of a counter, as issuing does; changes nothing else");
// Two things in the body make this reason hold: the shop is read from the user's own row, and the
// UPDATE touches a counter only when it is below the new number.
KOVIRA_PROCEDURE_ANY_USER(VoucherCodesShops_MoveNumber, "offline work: the user's own shop's counter moves forward only");
KOVIRA_PROCEDURE_ANY_USER(CompaniesUnlockDiscounts_Check, "checks a typed unlock code; writes only its use");
KOVIRA_PROCEDURE_ANY_USER(CompaniesUnlockVouchers_Check, "checks a typed unlock code; writes only its use");
