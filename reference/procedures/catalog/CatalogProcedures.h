/*
 * Declares the delete procedures for manufacturers, their types, salesmen, commissions, employees
 * and employee transactions. Each takes the acting user first and then the key of the one row to
 * remove, both as required integers. The names and their order repeat the parameter lists in
 * CatalogProcedures.cpp, which write them with a leading `@`.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* A result of 1 means deleted and 0 refused; Delete_Salesman also answers -1 when the salesman is
   still referenced. */
KOVIRA_DECLARE_PROCEDURE(Delete_ProductManufacturer, Company,
                         (User_id, required, Int, ActingUser),
                         (ProductManufacturer_id, required, Int, Manufacturer))
KOVIRA_DECLARE_PROCEDURE(Delete_ProductManufacturerType, Company,
                         (User_id, required, Int, ActingUser),
                         (ProductManufacturerType_id, required, Int, ManufacturerType))
KOVIRA_DECLARE_PROCEDURE(Delete_Salesman, Company,
                         (User_id, required, Int, ActingUser),
                         (Salesman_id, required, Int, Salesman))
KOVIRA_DECLARE_PROCEDURE(Delete_SalesmanCategoryCommission, Company,
                         (User_id, required, Int, ActingUser),
                         (SalesmanCategoryCommission_id, required, Int, SalesmanCategoryCommission))
KOVIRA_DECLARE_PROCEDURE(Delete_SalesmanManufTypesCommission, Company,
                         (User_id, required, Int, ActingUser),
                         (SalesmanManufTypesCommission_id, required, Int, SalesmanManufTypesCommission))
KOVIRA_DECLARE_PROCEDURE(Delete_Employee, Company,
                         (User_id, required, Int, ActingUser),
                         (Employee_id, required, Int, Employee))
KOVIRA_DECLARE_PROCEDURE(Delete_EmployeesTransactions, Company,
                         (User_id, required, Int, ActingUser),
                         (EmployeeTransaction_id, required, Int, EmployeeTransaction))
