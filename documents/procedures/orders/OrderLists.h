#pragma once

// The order lists of chosen documents: their product lines grouped by the products'
// supplier or manufacturer, for a message to each. @Voucher_ids is a comma list of
// document ids.
#include "database/ProcedureDecl.h"

// One row per supplier of the lines' products (customer_id, customer_lastname,
// customer_email), by name; the products without a known supplier last as customer_id 0,
// the name "Null" and no e-mail.
KOVIRA_DECLARE_PROCEDURE(GetDistinctSuppliersFromVouchers, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_ids, required, QString, VoucherList))
// The lines whose product comes from supplier @Customer_ID (0: from none known), by the
// document's party, the document and the line.
KOVIRA_DECLARE_PROCEDURE(GetSuppliersVouchersDetails, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_IDs, required, QString, VoucherList),
                         (Customer_ID, in, Int, Customer, 0))
// The same by the products' manufacturer (manufacturer_id, manufacturer_name,
// manufacturer_email).
KOVIRA_DECLARE_PROCEDURE(GetDistinctManufacturersFromVouchers, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_ids, required, QString, VoucherList))
KOVIRA_DECLARE_PROCEDURE(GetManufacturersVouchersDetails, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_IDs, required, QString, VoucherList),
                         (Manufacturer_ID, in, Int, Manufacturer, 0))
