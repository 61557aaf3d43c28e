#pragma once

#include "database/ProcedureDecl.h"

// One document stored offline, posted online in one transaction. The caller puts its lines,
// charges and serials in the scratch slot @Scratch_Key first (a slot of the upload's own, so
// the user's scratch lines stay as they are); @Header holds the local header's columns,
// @More its VouchersMores row. A key (@Workstation, @LocalStaticID) already uploaded returns
// its document (@Existing 1) and posts nothing. Related documents are named by their local
// static ids (@Sxetiko_StaticID, or @Sxetika_StaticIDs for a list), negative for a document
// made offline.
KOVIRA_DECLARE_PROCEDURE(OfflineUploadVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, required, QString, None),
                         (Workstation, required, QString, None),
                         (LocalID, required, Int, None),
                         (LocalStaticID, required, Int, None),
                         (Storage_id, required, Int, Storage),
                         (Customer_id, in, Int, Customer, 0),
                         (VoucherCode_id, required, Int, VoucherCode),
                         (Header, required, QVariantMap, Record),
                         (More, in, QVariantMap, Record, QVariant()),
                         (Sxetiko_StaticID, in, Int, None, 0),
                         (Sxetika_StaticIDs, in, QString, None, QString()),
                         (New_Voucher_id, out, Int, None),
                         (Existing, out, Bool, None),
                         (ErrorMessage, out, QString, None))

// One stand-alone customer or supplier movement stored offline, posted online once per key
// (@Workstation, @LocalID); @Sxetiko_StaticID the local static id of the document it refers to.
KOVIRA_DECLARE_PROCEDURE(OfflineUploadTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (Workstation, required, QString, None),
                         (LocalID, required, Int, None),
                         (Movement_User_id, in, Int, None, 0),
                         (Voucher_Number, in, QString, None, QString()),
                         (Sxetiko_StaticID, in, Int, None, 0),
                         (CustomerTransaction_ID, required, Int, Transaction),
                         (CustomerTransaction_ShopStorage_id, required, Int, Storage),
                         (Customer_ID, required, Int, Customer),
                         (Voucher_TotalValue, in, Double, None, 0),
                         (Voucher_Date, in, QDateTime, None, QVariant()),
                         (Voucher_NetValue, in, Double, None, 0),
                         (Voucher_VatValue, in, Double, None, 0),
                         (Voucher_Info, in, QString, None, QString()),
                         (Bank_id, in, Int, Bank, 0),
                         (BankCreditCard_id, in, Int, BankCreditCard, 0),
                         (BankCreditCardNumber, in, QString, None, QString()),
                         (Salesman_id, in, Int, Salesman, 0),
                         (LogariasmosBank_id, in, Int, None, 0),
                         (LogariasmosBankTransaction_id, in, Int, None, 0),
                         (New_id, out, Int, None),
                         (Existing, out, Bool, None),
                         (ErrorMessage, out, QString, None))

namespace kovira::exchange {

// The refusals of the two uploads (the text is in @ErrorMessage).
enum OfflineUploadCode {
    UploadRelatedMissing = -11,     // the related document is not online
    UploadRelatedListMissing = -12, // not every listed related document is online
    UploadInsertRefused = -13,      // the document insert refused
    UploadSameNumber = -14,         // a sales number the shop already has
    UploadMovementRefused = -15,    // the ledger refused the movement
};

} // namespace kovira::exchange
