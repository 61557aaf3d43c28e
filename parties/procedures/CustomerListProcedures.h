#pragma once

#include "database/ProcedureDecl.h"

// The customer card's lists (parties/procedures/PartyListDescs.h): one reader and one
// writer for every list of the generic procedures, and one delete per list.
KOVIRA_DECLARE_PROCEDURE(SelectCustomerList, Company,
                         (User_id, required, Int, ActingUser),
                         (List, required, QString, None),
                         (Customer_id, required, Int, Customer),
                         (Date_From, in, QDate, None, QVariant()),
                         (Date_To, in, QDate, None, QVariant()),
                         (Year, in, Int, None, 0))
// Every list the card opens with, in one call: one result set per entry of @Lists, in its
// order; each entry a map of List and, for a list with a date, Date_From, Date_To and Year.
KOVIRA_DECLARE_PROCEDURE(SelectCustomerLists, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, Int, Customer),
                         (Lists, required, QVariantList, None))
KOVIRA_DECLARE_PROCEDURE(StoreCustomerListRow, Company,
                         (User_id, required, Int, ActingUser),
                         (List, required, QString, None),
                         (Customer_id, required, Int, Customer),
                         (Row_id, in, Int, None, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (Generate, in, Int, None, 0),
                         (New_Row_id, out, Int, None),
                         (Generated, out, QString, None))
#define KOVIRA_DECLARE_LIST_DELETE(NAME, KIND)                                                                         \
    KOVIRA_DECLARE_PROCEDURE(Delete_##NAME, Company, (User_id, required, Int, ActingUser), (NAME##_id, required, Int, KIND))
KOVIRA_DECLARE_LIST_DELETE(CustomerContract, CustomerContract)
KOVIRA_DECLARE_LIST_DELETE(CustomerProduct, CustomerProduct)
KOVIRA_DECLARE_LIST_DELETE(CustomerWork, CustomerWork)
KOVIRA_DECLARE_LIST_DELETE(CustomerComment, CustomerComment)
KOVIRA_DECLARE_LIST_DELETE(CustomerCall, CustomerCall)
KOVIRA_DECLARE_LIST_DELETE(CustomerFile, CustomerFile)
KOVIRA_DECLARE_LIST_DELETE(CustomerAgreement, CustomerAgreement)
KOVIRA_DECLARE_LIST_DELETE(CustomerRelative, CustomerRelative)
#undef KOVIRA_DECLARE_LIST_DELETE
