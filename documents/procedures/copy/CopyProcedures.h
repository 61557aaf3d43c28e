/*
 * Declares the signatures of the calls that copy stored documents, create one for a customer, or
 * launch such a copy for editing. Every parameter names its direction, its type and the kind of
 * record it refers to, followed by a default where the caller may leave it out. The duplicate and
 * create calls hand the new document's id back through an inOut parameter, while the launch calls
 * return theirs as a plain output. Scratch_Key, where present, travels with User_id: in the line
 * imports that pair selects one set of scratch lines.
 */
#pragma once

#include "database/ProcedureDecl.h"

/* Type takes the DuplicateType values of DocumentCopy.h: 0 for a new document from the current
   one, 1 for a working copy, 2 for a conversion. NewVoucher_id starts at 0 and is inOut, so it is
   both handed in and read back. Voucher_MultipleDuplicate has the same shape but takes its sources
   as text, because it names several ids. Voucher_MultipleEdit differs in needing New_Voucher_ID
   from the caller, so the new header must exist before it is called, and it carries RowNumber in
   and out. VoucherLaunch_NewFromOld gives both Voucher_id and Voucher_IDs a default, so a caller
   can fill in just the one it has. */
KOVIRA_DECLARE_PROCEDURE(Voucher_Duplicate, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (Type, required, Int, None),
                         (NewVoucher_id, inOut, Int, Voucher, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_MultipleDuplicate, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, QString, Voucher),
                         (Type, required, Int, None),
                         (NewVoucher_id, inOut, Int, Voucher, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_MultipleEdit, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, QString, Voucher),
                         (New_Voucher_ID, required, Int, Voucher),
                         (Type, required, Int, None),
                         (RowNumber, inOut, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_CreateForCustomer, Company,
                         (Company_ID, required, Int, Company),
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Customer_id, required, Int, Customer),
                         (Type, required, Int, None),
                         (voucher_date, in, QDateTime, None),
                         (Voucher_Vouchercode_ID, in, Int, VoucherCode, 0),
                         (ShopStorage_id, in, Int, Storage, 0),
                         (Voucher_ID, inOut, Int, Voucher, 0))
KOVIRA_DECLARE_PROCEDURE(Voucher_CreateForCustomerAddDetailsTemp, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (NewVoucher_ID, required, Int, Voucher),
                         (SxetikoVoucher_id, required, Int, Voucher),
                         (VoucherDetail_id, required, Int, VoucherLine))
KOVIRA_DECLARE_PROCEDURE(TableSelectedItems2ColumnsXML, Shared,
                         (Ids, required, QString, None))
KOVIRA_DECLARE_PROCEDURE(VoucherLaunch_Edit, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (BreakLock, in, Int, None, 0),
                         (Offline, in, Int, None, 0),
                         (NewVoucher_id, out, Int, None, 0),
                         (RowNumber, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(VoucherLaunch_ConvertOne, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (BreakLock, in, Int, None, 0),
                         (NewVoucher_id, out, Int, None, 0),
                         (RowNumber, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(VoucherLaunch_ConvertMultiple, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_IDs, required, QString, VoucherList),
                         (BreakLock, in, Int, None, 0),
                         (NewVoucher_id, out, Int, None, 0),
                         (RowNumber, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(VoucherLaunch_NewFromOld, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, in, Int, Voucher, 0),
                         (Voucher_IDs, in, QString, VoucherList, QString()),
                         (Customer_Type, required, Int, None),
                         (NewVoucher_id, out, Int, None, 0),
                         (RowNumber, out, Int, None, 0),
                         (PartyCleared, out, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(VoucherLaunch_FillVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (Ids, required, QString, None),
                         (Added, out, Int, None, 0))
