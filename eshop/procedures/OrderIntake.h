#pragma once

#include "database/ProcedureDecl.h"

// Web orders taken in as sales documents, on the main database. @Company_id is the company
// the web shop belongs to (its settings row): another company than the acting user's is
// refused before anything runs.

// One web order (@Order_id, its XML in @OrderXML, layout in docs/eshop.md) becomes one sales
// document of code @VoucherCode_id in storage @Storage_id. In one transaction: the order's
// key row first (unique per company and order), then the document through the document
// insert. Returns the document's static id; for an order taken in already, the static id
// of its document, creating nothing. Otherwise a code of OrderIntakeCode, nothing kept.
KOVIRA_DECLARE_PROCEDURE(Kovira_Ecom_InsertOrder, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Order_id, required, Int, None),
                         (OrderXML, required, QString, None),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (Storage_id, in, Int, Storage, 0))
// The document web order @Order_id became (static id @StaticID): its version in force is
// cancelled and deleted and the order's key row removed, all or nothing. Returns 1, or a
// code of OrderIntakeCode.
KOVIRA_DECLARE_PROCEDURE(Kovira_Ecom_DeleteOrderVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Order_id, required, Int, None),
                         (StaticID, required, Int, None))

namespace kovira::eshop {

// What the take-in and the delete return when no document was made or deleted.
enum OrderIntakeCode {
    OrderMalformed = -1,       // the XML is not an order of the documented layout
    OrderCustomerUnknown = -2, // no customer of the company has the order's customer code
    OrderNotConfigured = -3,   // no sales document code or storage set for web orders: retry once set
    OrderProductUnknown = -4,  // a line names a product code the company does not have
    OrderOtherOrder = -5,      // the XML is of another order than the one taken in
    OrderInsertRefused = -6,   // the document insert refused the document
    OrderDocumentGone = -7,    // delete: no document of the company carries the static id
    OrderCancelFailed = -101,  // delete: the cancel refused
    OrderDeleteFailed = -102,  // delete: the delete refused
};

} // namespace kovira::eshop
