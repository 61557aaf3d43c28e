// The rights the optics procedures need (the call layer checks them, database/ProcedureRight.h).
// The bodies check the same rights and keep their own refusal codes, which the layer returns.
#include "database/ProcedureRight.h"

#define INSURER_STORE(NAME, CODE) KOVIRA_PROCEDURE_RIGHT_REFUSING(NAME, CODE, "Insurances_edit_form/Store")

INSURER_STORE(Store_Insurance, 6);
INSURER_STORE(Store_InsuranceChild, 0);
INSURER_STORE(Import_InsuranceShops, 0);
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_Insurance, -1, "Insurances_edit_form/Delete");
// A child row's delete is a change of the insurer's card.
INSURER_STORE(Delete_InsuranceContact, 0);
INSURER_STORE(Delete_InsurancePolicies, -1);
INSURER_STORE(Delete_InsurancePoliciesClass, 0);
INSURER_STORE(Delete_InsuranceSub, 0);
INSURER_STORE(Delete_InsuranceContract, 0);
INSURER_STORE(Delete_InsuranceBranchCode, 0);
INSURER_STORE(Delete_InsuranceDispatchedDocument, 0);

// A new prescription needs New as well; the body checks that one.
KOVIRA_PROCEDURE_RIGHT_REFUSING(StorePrescription, -1, "Tprescription_edit_form/Store");
// The contact-lens history is part of the prescription.
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeletePrescriptionClHistory, 0, "Tprescription_edit_form/Store");

// The price-list editors: a new row needs New as well; the body checks that one.
KOVIRA_PROCEDURE_RIGHT_REFUSING(StoreGlsRow, -1, "GlsPrices_form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeleteGlsRow, -1, "GlsPrices_form/Delete");
KOVIRA_PROCEDURE_RIGHT_REFUSING(PasteGlsOffers, -1, "GlsPrices_form/New");
// Extras are part of the prescription.
KOVIRA_PROCEDURE_RIGHT_REFUSING(CustomersPrescriptionsStoreGlsAdds, -1, "Tprescription_edit_form/Store");

// The eye history and its default texts are changes of the customer's care records.
#define HISTORY_RIGHT(NAME) KOVIRA_PROCEDURE_RIGHT(NAME, "Customers_Edit_Form/Store")
HISTORY_RIGHT(StoreHistory);
HISTORY_RIGHT(StoreHistoryDefault);
HISTORY_RIGHT(SetHistoryDefault);
HISTORY_RIGHT(DeleteHistoryDefault);

// The lens a chooser takes is part of the prescription.
KOVIRA_PROCEDURE_RIGHT_REFUSING(Prescription_ProductManipulation, -1, "Tprescription_edit_form/Store");

// The repair of the diagnosis texts rewrites every prescription of the company.
KOVIRA_PROCEDURE_RIGHT(CreateDiagnwsh, "Tprescription_edit_form/CreateDiagnwsh");
// Images are part of the prescription.
KOVIRA_PROCEDURE_RIGHT_REFUSING(StorePrescriptionImage, -1, "Tprescription_edit_form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(DeletePrescriptionImage, -1, "Tprescription_edit_form/Store");
// The insurance documents list: staging and corrections of claims are its Store, a claim's
// delete its Delete.
KOVIRA_PROCEDURE_RIGHT(DHS_FillTablesWithOneVoucher, "Vouchers_ViewInsurances_Form/Store");
KOVIRA_PROCEDURE_RIGHT(DHS_StageBatch, "Vouchers_ViewInsurances_Form/Store");
KOVIRA_PROCEDURE_RIGHT(DHS_CorrectClaim, "Vouchers_ViewInsurances_Form/Store");
KOVIRA_PROCEDURE_RIGHT(DHS_DeleteOneVoucher, "Vouchers_ViewInsurances_Form/Delete");
KOVIRA_PROCEDURE_RIGHT(DHS_DeleteClaimRow, "Vouchers_ViewInsurances_Form/Delete");
// A prescription turned into a sales document makes a new sales document.
KOVIRA_PROCEDURE_RIGHT_REFUSING(Transform_Prescription2Order, -1, "Sales_Vouchers_View_btn/New");
// The Opsys import files new prescriptions (and, for jobs no customer matches, new customers).
KOVIRA_PROCEDURE_RIGHT(Opsys_ImportPrescriptions, "Tprescription_edit_form/New");
// Gathering several customers' prescriptions under one is the overview's Merge.
KOVIRA_PROCEDURE_RIGHT(CustomersPrescriptions2OneCustomer, "Tprescription_view_form/Merge");
