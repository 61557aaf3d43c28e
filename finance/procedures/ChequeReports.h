#pragma once

#include "database/ProcedureDecl.h"

// The cheques of one party (issued by it or given to it), by due date.
KOVIRA_DECLARE_PROCEDURE(Report_Bills_Customer, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (End_Customer_Code, in, QString, None, QString()),
                         (Customer_LastName, in, QString, None, QString()),
                         (Start_dateOfExpiry, in, QDateTime, None, QVariant()),
                         (End_dateOfExpiry, in, QDateTime, None, QVariant()),
                         (CustomerType, in, Int, None, 1))
// Documents with a balance still open whose expected payment day falls in the period.
KOVIRA_DECLARE_PROCEDURE(Report_PaymentDay, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_Type, in, Int, None, 1),
                         (Start_Customer_Code, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()))
// Credit movements of customers who belong to an insurance fund, per fund.
KOVIRA_DECLARE_PROCEDURE(Report_CustomersDiatactics, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Customer_code, in, QString, None, QString()),
                         (Tameio_id, in, QString, None, QVariant()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()))
