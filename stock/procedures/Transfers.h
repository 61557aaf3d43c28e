#pragma once

// The receptions of transfer documents (VouchersTransfers): the transfer documents sent to
// a storage of the company in a year (their code names a transfer movement), each with at
// most one reception row, kept unique on the document.
#include "database/ProcedureDecl.h"

// Inserts an open reception row for every such document of the storage and year that has
// none; two preparations at once still make one row per document.
KOVIRA_DECLARE_PROCEDURE(VouchersTransfers_Prepare, Company,
                         (User_id, required, Int, ActingUser),
                         (ShopStorage2Transfer_id, required, Int, Storage),
                         (Year, required, Int, None))

// The transfer documents of the storage and year with their reception (@Type 1 open,
// 2 closed, 3 all), in date and time order.
KOVIRA_DECLARE_PROCEDURE(VouchersTransfers_List, Company,
                         (User_id, required, Int, ActingUser),
                         (ShopStorage2Transfer_id, required, Int, Storage),
                         (Year, required, Int, None),
                         (Type, in, Int, None, 1))

// Writes a document's reception with the acting user as the receiver; 1 written, 0 no
// reception row for the document.
KOVIRA_DECLARE_PROCEDURE(VouchersTransfers_Store, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (VoucherTransfer_Date, in, QDateTime, None, QVariant()),
                         (VoucherTransfer_Comments, in, QString, None, QString()),
                         (VoucherTransfer_UserCheckedSignature, in, QString, None, QString()),
                         (VoucherTransfer_Confirmed, in, Bool, None, false))
