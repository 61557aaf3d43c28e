/*
 * Declares the parameters of `SelectCustomer`. By their defaults, a call without a Search_Type
 * reads one party by id, and a search without a Page_Size gets no page window.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(SelectCustomer, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, in, Int, ActingUser, 0),
                         (Customer_ID, in, Int, Customer, 0),
                         (Customer_Type, in, Int, None, 1),
                         (Customer_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0),
                         (Page_Offset, in, Int, None, 0),
                         (Page_Size, in, Int, None, 0))
