/*
 * Declares the procedures that delete rows of the reference tables and those that look up a
 * product's price, a group's agreement and a line's VAT state. Each entry fixes the scope, then
 * every parameter with its direction or need, its type and the kind of record it names; the bodies
 * are defined under the same names in TablesProcedures.cpp. Input travels through the parameters,
 * answers through the `out` ones and the integer result. Deletions return 1 when the row is gone
 * and 0 or -1 when refused, so callers must check the result.
 */
#pragma once

#include "database/ProcedureDecl.h"

// Names stand here without the "@" that the bodies put before them, as in User_id and "@User_id",
// so renaming a parameter means changing both places. Shared entries delete from tables whose rows
// are not checked against a company, and their ids carry None as kind; the deletions marked
// Company name the kind of record and compare its company in the body.
KOVIRA_DECLARE_PROCEDURE(DeleteCurrencies, Shared,
                         (User_id, required, Int, ActingUser),
                         (Currency_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(DeleteVouchersStates, Shared,
                         (User_id, required, Int, ActingUser),
                         (VoucherState_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(DeleteVouchersDetailsStates, Shared,
                         (User_id, required, Int, ActingUser),
                         (VoucherDetailState_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_Bank, Company,
                         (User_id, required, Int, ActingUser),
                         (Bank_id, required, Int, Bank))
KOVIRA_DECLARE_PROCEDURE(Delete_BankBranch, Company,
                         (User_id, required, Int, ActingUser),
                         (BankBranch_id, required, Int, BankBranch))
KOVIRA_DECLARE_PROCEDURE(Delete_BankCreditCard, Company,
                         (User_id, required, Int, ActingUser),
                         (BankCreditCard_id, required, Int, BankCreditCard))
KOVIRA_DECLARE_PROCEDURE(Delete_CustomerGroupAgreement, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerGroupAgreement_id, required, Int, CustomerGroupAgreement))
KOVIRA_DECLARE_PROCEDURE(Delete_CustomerGroupRestriction, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerGroupRestriction_id, required, Int, CustomerGroupRestriction))
KOVIRA_DECLARE_PROCEDURE(SelectProductDefaultPrice, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_ID, required, Int, Product),
                         (DefaultPrice, in, QString, None, QString()),
                         (tempPrice, out, Double, None))
KOVIRA_DECLARE_PROCEDURE(SelectProductInCustomersGroupsAgreements, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerGroup_id, required, Int, CustomerGroup),
                         (Product_id, required, Int, Product),
                         (Quantity, in, Double, None, 0.0),
                         (Discount, out, Double, None),
                         (Price, out, Double, None),
                         (Title, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(SelectVatStateLink, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_ID, required, Int, Company),
                         (RegimeVatState_id, required, Int, VatState),
                         (Category, required, Int, None),
                         (VatState_id, out, Int, None))

// A serial-number state, unless a stored or typed serial or a document code names it.
KOVIRA_DECLARE_PROCEDURE(DeleteSNsStatus, Shared,
                         (User_id, required, Int, ActingUser),
                         (SNStatus_id, required, Int, None))
