#pragma once

#include "database/ProcedureDecl.h"

// What the customer card prints: the personal and economic sheets, the letters merged with
// the customer (the same row), the customer's address label, the label of a product sold with
// its serial number, and a contract with its products. Each reads the user's company only.
KOVIRA_DECLARE_PROCEDURE(Customer_PersonalPrint, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer))
KOVIRA_DECLARE_PROCEDURE(Customer_EconomicsPrint, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer))
KOVIRA_DECLARE_PROCEDURE(Customer_LabelPrint, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (Labels_Offset, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(CustomerProduct_LabelPrint, Company,
                         (User_ID, required, Int, ActingUser),
                         (CustomerProduct_id, required, Int, CustomerProduct),
                         (Labels_Offset, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(CustomersContracts2Print, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerContract_id, required, Int, CustomerContract))
KOVIRA_DECLARE_PROCEDURE(CustomersProducts2Print, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerProduct_Customer_ID, required, Int, Customer),
                         (CustomerProduct_Contract_Number, in, QString, None, QString()),
                         (CustomerProduct_Product_id, in, Int, None, 0))

namespace kovira::parties {
// The most blank labels a sheet can leave before the first printed one.
constexpr int kMaxLabelsOffset = 1000;
}
