// The rights the party procedures need (the call layer checks them, database/ProcedureRight.h).
// A party procedure serves customers and suppliers: either card's grant lets it run, and
// the body narrows it to the party's side where it matters.
#include "database/ProcedureRight.h"

// A refused store gives StoreNoRight (-7), a refused delete 0, as the bodies do.
#define PARTY_WRITE(NAME)                                                                                                \
    KOVIRA_PROCEDURE_RIGHT_REFUSING(NAME, -7, "Customers_Edit_Form/New", "Customers_Edit_Form/Store", "Suppliers_Edit_Form/New",     \
                           "Suppliers_Edit_Form/Store")
#define PARTY_RIGHT(NAME, ACTION) KOVIRA_PROCEDURE_RIGHT(NAME, "Customers_Edit_Form/" ACTION, "Suppliers_Edit_Form/" ACTION)
// The customer card's care records (optical and hearing): a change of the card.
#define CARE_RIGHT(NAME) KOVIRA_PROCEDURE_RIGHT(NAME, "Customers_Edit_Form/Store")
#define MOVEMENT_RIGHT(NAME, ACTION)                                                                                     \
    KOVIRA_PROCEDURE_RIGHT(NAME, "CustomersTransactions_Edit_Form/" ACTION, "SuppliersTransactions_edit_Form/" ACTION,   \
                           "CustomersTransactions_edit_btn/" ACTION, "SuppliersTransactions_edit_btn/" ACTION)

PARTY_WRITE(StoreCustomer);
PARTY_WRITE(StoreCustomerListRow);
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeleteCustomer, 0, "Customers_Edit_Form/Delete", "Suppliers_Edit_Form/Delete");
PARTY_RIGHT(SetCustomerNotActive, "Store");
PARTY_RIGHT(StoreBranch, "Store");
PARTY_RIGHT(Delete_Branch, "Store");
PARTY_RIGHT(StoreBranchContact, "Store");
PARTY_RIGHT(Delete_BranchContact, "Store");
PARTY_RIGHT(StoreCustomerPhone, "Store");
PARTY_RIGHT(DeleteCustomerPhone, "Store");
PARTY_RIGHT(InsertRegistryCode, "Store");
// The customer card's lists.
PARTY_RIGHT(Delete_CustomerAgreement, "Store");
PARTY_RIGHT(Delete_CustomerCall, "Store");
PARTY_RIGHT(Delete_CustomerComment, "Store");
PARTY_RIGHT(Delete_CustomerContract, "Store");
PARTY_RIGHT(Delete_CustomerFile, "Store");
PARTY_RIGHT(Delete_CustomerProduct, "Store");
PARTY_RIGHT(Delete_CustomerRelative, "Store");
PARTY_RIGHT(Delete_CustomerWork, "Store");
CARE_RIGHT(DeleteCustomerTest);
CARE_RIGHT(DeleteHearing);
CARE_RIGHT(DeleteHistory);
CARE_RIGHT(DeleteMeasurement);
CARE_RIGHT(DeletePointTest);
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeletePrescription, -1, "Tprescription_edit_form/Delete");
CARE_RIGHT(DeletePressure);
// The hearing test's writes are changes of the customer's card, as its deletes are.
CARE_RIGHT(CreateHearing);
CARE_RIGHT(StoreHearing);
CARE_RIGHT(StoreHearingPoint);
CARE_RIGHT(CustomerMeasurementFromOld);
KOVIRA_PROCEDURE_RIGHT_REFUSING(CustomerPrescriptionFromOld, -1, "Tprescription_edit_form/New");
CARE_RIGHT(MeasurementToPrescription);

KOVIRA_PROCEDURE_RIGHT(CustomerTransactionStore, "CustomersTransactions_Edit_Form/New", "CustomersTransactions_Edit_Form/Store",
                       "SuppliersTransactions_edit_Form/New", "SuppliersTransactions_edit_Form/Store",
                       "CustomersTransactions_edit_btn/Store", "SuppliersTransactions_edit_btn/Store");
MOVEMENT_RIGHT(DeleteCustomerTransaction, "Delete");
MOVEMENT_RIGHT(Vouchers2Pay, "Store");
KOVIRA_PROCEDURE_RIGHT(InsertLogariasmosBankTransaction, "LogariasmoiTransactions_edit_btn/New", "LogariasmoiTransactions_edit_btn/Store");

KOVIRA_PROCEDURE_ADMINISTRATOR(Recalc_Customers);
KOVIRA_PROCEDURE_ADMINISTRATOR(Recalc_CustomersBalances);
// The recalculation window's company-wide rebuilds: the window's own right.
KOVIRA_PROCEDURE_RIGHT(Recalc_AllCustomersTransactions, "Recalc_form/Store");
KOVIRA_PROCEDURE_RIGHT(Recalc_AllCustomersBalances, "Recalc_form/Store");

KOVIRA_PROCEDURE_ANY_USER(CustomersLabelsInsert, "the address-label print queue of the user's own shop; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(Update_CustomersLabels, "the address-label print queue of the user's own shop; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(Delete_CustomersLabels, "the address-label print queue of the user's own shop; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(Sms2SendInsert, "the acting user's own SMS queue; sends nothing");
KOVIRA_PROCEDURE_ANY_USER(CreateMessage, "an internal message from the acting user to a user of the same company");
