#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(Vouchers4GDrive, Company,
                         (User_ID, required, Int, ActingUser),
                         (Company_ID, in, Int, Company, 0),
                         (Vouchercode_Shortcut, required, QString, None),
                         (Voucher_Number, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(GetVoucherByStaticID, Company,
                         (User_ID, required, Int, ActingUser),
                         (StaticID, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(InsertVouchersUploads, Company,
                         (User_ID, required, Int, ActingUser),
                         (StaticID, required, Int, None),
                         (Filename, required, QString, None),
                         (URL, in, QString, None, QString()))
