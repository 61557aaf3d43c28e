#pragma once

// What runs on the server once a document is stored, and the reads and writes of the
// entry form's side dialogs (previous prices, bonus slip, extra shipping data).
#include "database/ProcedureDecl.h"

// Marks each listed source document as Voucher_SetSxetikoUsed marks one; the list is the
// header's voucher_sxetika_id ("(12,15)" or "12,15").
KOVIRA_DECLARE_PROCEDURE(Voucher_SetSxetikaUsed, Company,
                         (User_id, required, Int, ActingUser),
                         (id, required, QString, VoucherList))
// Stores the document's total written out in Greek words (Voucher_TotalInWords).
KOVIRA_DECLARE_PROCEDURE(Voucher_SetTotalInWords, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
// The marks after a store, in one transaction: the source documents as used, the
// take-over of `OldStaticID` (a document opened to take another over), the workflow-state
// row and the total in words. An edit (`Edited` 1) marks the sources and the total only.
KOVIRA_DECLARE_PROCEDURE(Voucher_AfterStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (OldStaticID, in, Int, VoucherStatic, 0),
                         (Edited, in, Int, None, 0))
// The product's earlier sale lines in the company's stored documents, to `Customer_ID` or,
// with `AnyCustomer` 1, to every customer; newest first.
KOVIRA_DECLARE_PROCEDURE(PricesSold, Company,
                         (User_ID, required, Int, ActingUser),
                         (Company_ID, in, Int, Company, 0),
                         (Customer_ID, in, Int, Customer, 0),
                         (AnyCustomer, in, Int, None, 0),
                         (Product_ID, required, Int, Product))
// One row: Parastatiko, Voucher_TotalValue, Customer_Bonus, CustomerTransaction_BonusValue,
// oldBonus (the customer's bonus before this document).
KOVIRA_DECLARE_PROCEDURE(BonusPrint, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic))
// The document's VouchersMores row with Parastatiko, created empty when it has none.
KOVIRA_DECLARE_PROCEDURE(VoucherMore, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic))
// Writes the edited values (VoucherMore_* columns) to the document's row.
KOVIRA_DECLARE_PROCEDURE(VoucherMore_Store, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (Values, required, QVariantMap, Record))

// The user switch after a store: the user of the company named `Username` whose secret code
// is `SecretPass` (kept as a salted slow hash, so the name finds the one row to check)
// becomes the user of the document's current version, and the switch is logged. 1 and
// `Switched_User_id` on success; -1 (nothing written) when no active user of the company
// has that name and secret code.
KOVIRA_DECLARE_PROCEDURE(UpdateVoucherFromSecretPass, Company,
                         (User_id, required, Int, ActingUser),
                         (Username, required, QString, None),
                         (SecretPass, required, QString, None),
                         (Voucher_id, required, Int, VoucherStatic),
                         (Switched_User_id, out, Int, None))

namespace kovira::docs::followup {

// The columns of VouchersMores the extra-data dialog edits, in the dialog's order.
const QStringList &moreColumns();
// "(12, 15)" → "12,15"; empty when nothing is listed.
QString plainIdList(const QString &sxetika);

} // namespace kovira::docs::followup

// The SMS reminder after a store: the user's SMS queue becomes the one party, in one
// transaction (a party of another company is refused by the scope check). The rows queued.
KOVIRA_DECLARE_PROCEDURE(Sms2SendReplace, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_id, required, Int, Customer))
