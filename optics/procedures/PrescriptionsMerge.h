#pragma once

#include "database/ProcedureDecl.h"

// Gathers the prescriptions of several customers under one of them, in one transaction.
// @Customers_id is "(id,id,…)" of at least two customers of the acting user's company; the
// main customer is the oldest of them (lowest id). The others' prescriptions (with their
// images, sunglasses, extras and contact-lens history, which hang on the prescription),
// eye history and hearing tests move to it; their customer records stay as they are.
// A log row names the move. Returns 1 with @MainCustomer_id; refuses with nothing moved:
// 0 no company, -2 a list that is not whole ids, -3 fewer than two customers, -4 a customer
// that is not the company's.
KOVIRA_DECLARE_PROCEDURE(CustomersPrescriptions2OneCustomer, Company,
                         (User_id, required, Int, ActingUser),
                         (Customers_id, required, QString, None),
                         (MainCustomer_id, inOut, Int, None, 0))

namespace kovira::optics {

enum MergeRefusal { MergeNotIds = -2, MergeTooFew = -3, MergeOtherCompany = -4 };

// The Greek message of a refusal code of the merge.
QString prescriptionsMergeMessage(int code);

} // namespace kovira::optics
