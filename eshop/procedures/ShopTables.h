#pragma once

#include "database/ProcedureDecl.h"

// Procedures of the web shop's own database, called on the e-shop connection. Every read
// and write of the shop's orders goes through them with its values bound.

// The main database's company the shop belongs to (its settings row); 0 when none is set.
KOVIRA_DECLARE_PROCEDURE(Ecom_ShopCompany, Shared)
// The orders, newest first, with the web customer's columns; @Top 0 lists all. The order's
// XML is not read: voucherID is the link as a number, Amount the amount in currency units.
KOVIRA_DECLARE_PROCEDURE(Ecom_OrdersList, Shared,
                         (Top, in, Int, None, 10))
// One order's XML (@OrderXML); returns 1, or 0 when there is no such order.
KOVIRA_DECLARE_PROCEDURE(Ecom_OrderXml, Shared,
                         (orderID, required, Int, None),
                         (OrderXML, out, QString, None))
// The order's link to its document: written only while the order is not taken in (null,
// 0 or a negative code), or when it holds that value already. Returns 1 when the order
// holds @voucherID afterwards, 0 when it is linked to another document or missing.
KOVIRA_DECLARE_PROCEDURE(Ecom_SetOrderLink, Shared,
                         (orderID, required, Int, None),
                         (voucherID, required, Int, None))
// The link set back to 0 after the order's document was deleted, only while it still
// names that document (@voucherID). Returns the orders changed.
KOVIRA_DECLARE_PROCEDURE(Ecom_ResetOrderLink, Shared,
                         (orderID, required, Int, None),
                         (voucherID, required, Int, None))
// The shop's languages, lngID order.
KOVIRA_DECLARE_PROCEDURE(Ecom_LanguagesList, Shared)
// The synchronisation runs, the latest first.
KOVIRA_DECLARE_PROCEDURE(Ecom_RunLog, Shared)
// Rebuilds the optimised specification texts of one language: one row per product with
// its specification values in specification order.
KOVIRA_DECLARE_PROCEDURE(sp_ECOM_Products_SpecsOptimize, Shared,
                         (lngID, required, Int, None))

namespace kovira::eshop {
// The optimised specification texts of one language written again from the value rows:
// every product's, or only `product`'s (the shop's prID) when above 0. Returns the rows written.
int rebuildOptimizedSpecs(ProcContext &ctx, qint64 language, qint64 product = 0);
} // namespace kovira::eshop
