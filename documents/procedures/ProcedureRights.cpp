// The rights the document procedures need (the call layer checks them, database/ProcedureRight.h).
// A document procedure serves both sides, so either side's grant lets it run.
#include "database/ProcedureRight.h"

// Adjacent string literals are joined when compiled, so ACTION must be a literal: with "New" the
// pair is "Sales_Vouchers_View_btn/New" and "Buys_Vouchers_View_btn/New".
#define DOC_RIGHT(NAME, ACTION) KOVIRA_PROCEDURE_RIGHT(NAME, "Sales_Vouchers_View_btn/" ACTION, "Buys_Vouchers_View_btn/" ACTION)
// What issuing or changing a document does after its store, or while it is being entered.
#define DOC_WRITE(NAME)                                                                                                  \
    KOVIRA_PROCEDURE_RIGHT(NAME, "Sales_Vouchers_View_btn/New", "Buys_Vouchers_View_btn/New", "Sales_Vouchers_View_btn/Store", \
                           "Buys_Vouchers_View_btn/Store")
// All users of this macro share one reason text, so a procedure belongs here only while that
// sentence is true of it. One that begins to write stored documents or another user's rows needs a
// right instead.
#define SCRATCH(NAME) KOVIRA_PROCEDURE_ANY_USER(NAME, "writes only the acting user's own rows of the document being typed; nothing is posted until the document is stored")

// This group lists the New action alone, so a grant for Store does not open it.
DOC_RIGHT(VoucherStoreNew, "New");
DOC_RIGHT(Voucher_Duplicate, "New");
DOC_RIGHT(Voucher_MultipleDuplicate, "New");
DOC_RIGHT(VoucherLaunch_ConvertOne, "New");
DOC_RIGHT(VoucherLaunch_ConvertMultiple, "New");
DOC_RIGHT(Voucher_CreateForCustomer, "New");
// The reverse of the group above: Store is asked for and New is not enough.
DOC_RIGHT(VoucherStoreEdit, "Store");
DOC_RIGHT(Voucher_Edit, "Store");
DOC_RIGHT(Voucher_MultipleEdit, "Store");
DOC_RIGHT(VoucherRepost, "Store");
DOC_RIGHT(Voucher_DeleteForEditVoucher, "Store");
DOC_RIGHT(Voucher_Unlock, "Store");
DOC_RIGHT(VoucherCustomerUpdate, "Store");
DOC_RIGHT(UpdateVoucher_order4main, "Store");
DOC_RIGHT(UpdateVouchers_VouchersStates, "Store");
DOC_RIGHT(UpdateVouchersDetails_VouchersDetailsStates, "Store");
DOC_RIGHT(Voucher_Delete, "Delete");
// Asks for the same Delete grant as Voucher_Delete, which its body runs after Voucher_Cancel; the
// further conditions on the document and its date are tested in that body.
DOC_RIGHT(Voucher_DeleteFromBrowser, "Delete");
DOC_RIGHT(Voucher_DeleteSxetikaCustomersTransactions, "Delete");
DOC_RIGHT(Voucher_Cancel, "Cancel");
// FhmNoRight, as the body refuses it.
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_VoucherFHM, -30, "Sales_Vouchers_View_btn/Delete_VoucherFHM", "Buys_Vouchers_View_btn/Delete_VoucherFHM");

// Both issuing a document and changing one lead here, so New or Store on either side is enough.
// With only one of the two listed, a user holding the other could store a document but not run the
// steps that follow it.
DOC_WRITE(VoucherInsert);
DOC_WRITE(Voucher_AfterStore);
DOC_WRITE(VoucherUpdate_FHM_Code);
DOC_WRITE(Voucher_SetTotalInWords);
DOC_WRITE(Voucher_SetSxetikaUsed);
DOC_WRITE(Voucher_SetSxetikoUsed);
DOC_WRITE(Voucher_RecalcConvertedQuantity);
DOC_WRITE(Voucher_RecalcTotalValuePaid);
DOC_WRITE(Voucher_ComputeVats);
DOC_WRITE(VoucherCreateTransactions);
DOC_WRITE(VoucherCreateTransactionsGiftsCerts);
DOC_WRITE(VoucherCreateInsuranceTransaction);
DOC_WRITE(VoucherCreateGiftCertInsert);
DOC_WRITE(Delete_VoucherCreateGiftCert);
DOC_WRITE(VoucherAddsStore);
DOC_WRITE(VoucherMore);
DOC_WRITE(VoucherMore_Store);
DOC_WRITE(VoucherMore_SMSCheck);

// The payment lines of a document: the settlement window's own right, or the document's.
#define PAYMENT_RIGHT(NAME)                                                                                              \
    KOVIRA_PROCEDURE_RIGHT(NAME, "Sales_Vouchers_View_btn/Sales_VoucherCreateTranscations",                            \
                           "Buys_Vouchers_View_btn/Buys_VoucherCreateTranscations", "Sales_Vouchers_View_btn/New",      \
                           "Buys_Vouchers_View_btn/New", "Sales_Vouchers_View_btn/Store", "Buys_Vouchers_View_btn/Store")
// The last four grants are the ones DOC_WRITE lists, so a user who may issue or change documents
// can also store and delete payment lines without the settlement window's own grant.
PAYMENT_RIGHT(VoucherCreateTransactionStore);
PAYMENT_RIGHT(VoucherCreateTransactionDelete);

// The number is the result of a refused call: 0 for the store, -1 for the delete. Changing it
// changes what a caller without the grant gets back.
KOVIRA_PROCEDURE_RIGHT_REFUSING(StoreCharge, 0, "Charges_Edit_Form/New", "Charges_Edit_Form/Store");
KOVIRA_PROCEDURE_RIGHT_REFUSING(Delete_Charge, -1, "Charges_Edit_Form/Delete");
// The spreadsheet import creates the products it does not find.
KOVIRA_PROCEDURE_RIGHT(Custom_PelvaneVoucherImport, "Products_Edit_Form/New");
// Has the same grant as the import above, so a user who passes one step is not refused at the
// other.
KOVIRA_PROCEDURE_RIGHT(Custom_PelvaneVoucherImportLines, "Products_Edit_Form/New");
// The product matrix creates the products of its rows.
KOVIRA_PROCEDURE_RIGHT(VouchersProductsToDetailsTemp, "Products_Edit_Form/New");

// No grant is asked for while a document is being typed; the rights come in with VoucherStoreNew
// and VoucherStoreEdit, which need New and Store.
SCRATCH(VoucherAddDetailsTemp);
SCRATCH(VoucherClearAddsTemp);
SCRATCH(VoucherClearChargesTemp);
SCRATCH(VoucherClearDetailsTemp);
SCRATCH(VoucherClearDetailsTempByUser);
SCRATCH(VoucherClearSNsTemp);
SCRATCH(VoucherClearToZeroDetailsTemp);
SCRATCH(VoucherClearToZeroOneDetailsTemp);
SCRATCH(VoucherDeleteOneDetailsTemp);
SCRATCH(VoucherDetailTempSetLot);
SCRATCH(VoucherSNTempDelete);
SCRATCH(VoucherSNTempPost);
SCRATCH(Voucher_NoDupsDetailsTemp);
SCRATCH(Voucher_RecalcDetailsTemp);
SCRATCH(VouchersDetailsTempBarcodes);
SCRATCH(VouchersDetailsTempImportProductsToVouchers);
SCRATCH(VouchersProductsAdd);
SCRATCH(VouchersProductsClear);
SCRATCH(Voucher_CreateForCustomerAddDetailsTemp);
SCRATCH(IncreaseProductQuantity);
SCRATCH(InsertImportProductToVoucher);
SCRATCH(UpdateImportProductToVoucher);
SCRATCH(DeleteImportProductsToVouchers);
SCRATCH(SelectProductsAndQuantitiesForImportToVoucher);
SCRATCH(VoucherLaunch_Edit);
SCRATCH(VoucherLaunch_FillVoucher);
SCRATCH(VoucherLaunch_NewFromOld);

// These entries carry a reason in place of a grant. When one of the procedures starts to write
// something more, check its reason again.
KOVIRA_PROCEDURE_ANY_USER(VoucherGet4Print, "prints a document the user may see; writes only the print marks");
KOVIRA_PROCEDURE_ANY_USER(Voucher_SetIsPrinted, "marks that a document was printed");
// Decided by a code checked at run time, which a list of the acting user's grants cannot express.
KOVIRA_PROCEDURE_ANY_USER(UpdateVoucherFromSecretPass, "the switch is authorised by the named user's own secret code, and logged");
KOVIRA_PROCEDURE_ANY_USER(CheckSupervisorCode, "checks a typed code; writes only the count of wrong attempts");
// The label queue is bound to a shop and window, whereas the scratch rows above are bound to the
// acting user. The six label procedures give the same reason and should change together.
KOVIRA_PROCEDURE_ANY_USER(LabelsClear, "the label print queue of the user's own shop and window; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(LabelsInsert, "the label print queue of the user's own shop and window; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(LabelsInsertFromVoucher, "the label print queue of the user's own shop and window; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(LabelsQueueProduct, "the label print queue of the user's own shop and window; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(Update_Labels, "the label print queue of the user's own shop and window; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(Delete_Labels, "the label print queue of the user's own shop and window; posts nothing");
KOVIRA_PROCEDURE_ANY_USER(Sms2SendReplace, "the acting user's own SMS queue; sends nothing");
