/*
 * Declares typed parameter lists for procedures that serve product lookup and line pricing, so
 * that values are passed and read by name. An entry gives a parameter's name, its direction, its
 * value type, the kind of record it refers to and, unless it is required, a default. Results come
 * back through the out and inOut entries; an inOut entry also carries the caller's starting value
 * in, so it must be set before the call if the default will not do. The acting user is required
 * throughout except in Voucher_ProductBPsAll, where it defaults to 0.
 */
#pragma once

#include "database/ProcedureDecl.h"

// The company and the user must be given, while the product may be named by id or by search text.
// Both of those have defaults, 0 and an empty text, so the declaration accepts a call with
// neither, and a definition has to allow for that. Search_Type likewise falls back to 0 when left
// out.
KOVIRA_DECLARE_PROCEDURE(SelectProduct4Voucher, Company,
                         (Company_id, required, Int, Company),
                         (User_ID, required, Int, ActingUser),
                         (Product_ID, in, Int, Product, 0),
                         (Product_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_GetVatstatePercentage, Company,
                         (User_id, required, Int, ActingUser),
                         (VatstateKathestws, in, Int, VatState, 0),
                         (Customer_id, in, Int, Customer, 0),
                         (Product_id, required, Int, Product),
                         (VoucherCode_id, in, Int, VoucherCode, 0),
                         (Vatstate_id, inOut, Int, VatState, 0),
                         (Percentage, inOut, Double, None, 0.0),
                         (VatExclude_id, out, Int, None, 0),
                         (UseOfVoucherCodesConnectToCategories, out, Bool, None, false))
KOVIRA_DECLARE_PROCEDURE(SelectProductInAgreements, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (Product_id, required, Int, Product),
                         (Discount, out, Double, None, 0.0),
                         (Price, out, Double, None, 0.0))
// The party's last price for the product: the unit price of the newest line of the side's
// stored documents (1 sales, 2 purchases) to `Customer_ID`, current versions and not
// cancelled. 1 with `Price` set; 0 and `Price` unchanged when the party never had it.
KOVIRA_DECLARE_PROCEDURE(Voucher_SetLastPrice, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (Product_ID, required, Int, Product),
                         (Customer_Type, in, Int, None, 1),
                         (Price, inOut, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(Voucher_ProductBPs, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, in, Int, Customer, 0),
                         (CustomerGroup_id, in, Int, CustomerGroup, 0),
                         (Product_id, required, Int, Product),
                         (Quantity, in, Double, None, 0.0),
                         (Discount, out, Double, None, 0.0),
                         (Price, out, Double, None, 0.0),
                         (Title, inOut, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(Voucher_ProductBPsAll, Company,
                         (Customer_id, in, Int, Customer, 0),
                         (Product_id, in, Int, Product, 0),
                         (Quantity, in, Double, None, 1.0),
                         (User_id, in, Int, ActingUser, 0),
                         (Scratch_Key, in, QString, None, QString()))
