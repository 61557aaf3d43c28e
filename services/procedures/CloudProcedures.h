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
// The files recorded against a document (its static id) of the user's company, in the
// order they were added.
KOVIRA_DECLARE_PROCEDURE(VouchersUploads_Select, Company,
                         (User_ID, required, Int, ActingUser),
                         (StaticID, required, Int, None))
// Removes one record (the file stays on the drive); 0 when it is not of the user's company.
KOVIRA_DECLARE_PROCEDURE(VouchersUploads_Delete, Company,
                         (User_ID, required, Int, ActingUser),
                         (VoucherUpload_id, required, Int, None))
