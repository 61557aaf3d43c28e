#pragma once

#include "database/ProcedureDecl.h"

// One missing value of a lookup column added to its table (the Foreigns row of @MasterTable
// and @Field), in the acting company, under @Parent_id when the list is kept per parent.
KOVIRA_DECLARE_PROCEDURE(ExchangeLookupInsert, Company,
                         (User_id, required, Int, ActingUser),
                         (MasterTable, required, QString, None),
                         (Field, required, QString, None),
                         (Value, required, QString, None),
                         (Parent_id, in, Int, None, 0),
                         (New_id, out, Int, None))
// A new product of a sheet row: the code and the barcode taken from the user's numberings
// when asked, then the product's store, in one transaction (a refusal takes no number).
KOVIRA_DECLARE_PROCEDURE(ExchangeInsertProduct, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Values, required, QVariantMap, Record),
                         (TakeCode, in, Bool, None, false),
                         (TakeBarcode, in, Bool, None, false),
                         (New_Product_id, out, Int, None),
                         (Product_Code, out, QString, None),
                         (Product_BarCode, out, QString, None))
// A customer movement of a sheet row: its number taken from the kind's or the storage's
// shop counter, then the movement posted, in one transaction.
KOVIRA_DECLARE_PROCEDURE(ExchangeCustomerTransaction, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (CustomerTransaction_ID, required, Int, Transaction),
                         (ShopStorage_id, required, Int, Storage),
                         (SxetikoVoucher_ID, in, Int, VoucherStatic, 0),
                         (Voucher_Date, in, QDateTime, None, QVariant()),
                         (Voucher_NetValue, in, Double, None, 0),
                         (Voucher_VatValue, in, Double, None, 0),
                         (Voucher_Info, in, QString, None, QString()),
                         (OneNumbering, in, Bool, None, false),
                         (CustomerTransaction_id, out, Int, None),
                         (Number, out, QString, None),
                         (ErrorMessage, out, QString, None))

namespace kovira::exchange {
// The refusals of the exchange procedures.
inline constexpr int LookupRefused = -1;    // no such lookup row, or a list that is never added to
inline constexpr int LookupParentRefused = -2; // the parent is not the company's
inline constexpr int NoNumbering = -20;     // the numbering gave no code
} // namespace kovira::exchange
