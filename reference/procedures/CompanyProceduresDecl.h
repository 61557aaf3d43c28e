#pragma once

#include "database/ProcedureDecl.h"

// SaveCompany also takes every column of the card by its name (@company_name …).
KOVIRA_DECLARE_PROCEDURE(SaveCompany, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_ID, inOut, Int, Company, 0),
                         (AdminPassChange, in, Int, None, 0),
                         (AdminPass, in, QString, None, QString()),
                         (OldAdminPass, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(SelectCompany, Company,
                         (User_ID, required, Int, ActingUser),
                         (Company_ID, in, Int, Company, -1),
                         (Company_SearchString, in, QString, None, QString()),
                         (Search_Type, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(DeleteCompany, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company))
KOVIRA_DECLARE_PROCEDURE(Delete_CompanyAccount, Company,
                         (User_id, required, Int, ActingUser),
                         (CompanyAccount_id, required, Int, CompanyAccount))
KOVIRA_DECLARE_PROCEDURE(Delete_CompanyUnlockDiscount, Company,
                         (User_id, required, Int, ActingUser),
                         (CompanyUnlockDiscount_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_CompanyUnlockVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (CompanyUnlockVoucher_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(NewCompanyUnlockCode, Company,
                         (User_id, required, Int, ActingUser),
                         (Kind, in, Int, None, 1),
                         (Pass, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(CompaniesUnlockDiscounts_Check, Company,
                         (CompanyUnlockDiscount_Pass, required, QString, None),
                         (CompanyUnlockDiscount_Date, in, QDateTime, None, QVariant(QMetaType(QMetaType::QDateTime))),
                         (CompanyUnlockDiscount_User_id, required, Int, ActingUser),
                         (CompanyUnlockDiscount_Voucher, in, QString, None, QString()),
                         (CompanyUnlockDiscount_Shopstorage_Id, in, Int, Storage, 0),
                         (CompanyUnlockDiscount_Customer_id, in, Int, Customer, QVariant(QMetaType(QMetaType::Int))),
                         (Company_id, in, Int, Company, 0),
                         (CompanyUnlockDiscount_maxDiscount, out, QString, None))
KOVIRA_DECLARE_PROCEDURE(CompaniesUnlockVouchers_Check, Company,
                         (CompanyUnlockVoucher_Pass, required, QString, None),
                         (CompanyUnlockVoucher_Date, in, QDateTime, None, QVariant(QMetaType(QMetaType::QDateTime))),
                         (CompanyUnlockVoucher_User_id, required, Int, ActingUser),
                         (CompanyUnlockVoucher_Voucher, in, QString, None, QString()),
                         (CompanyUnlockVoucher_Shopstorage_Id, in, Int, Storage, 0),
                         (CompanyUnlockVoucher_Customer_id, in, Int, Customer, QVariant(QMetaType(QMetaType::Int))),
                         (Company_id, in, Int, Company, 0))
