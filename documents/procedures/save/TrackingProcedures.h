#pragma once

// Serial numbers and lots of the lines of a document being typed (the user's scratch rows)
// and the serials of a product that are in stock.
#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>

// Writes one serial row of the user's slot (a new one when @VoucherSN_id is 0), stamped with
// the user, the line, the document and the product. @NewVoucherSN_id: the row's id.
KOVIRA_DECLARE_PROCEDURE(VoucherSNTempPost, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (VoucherSN_id, in, LongLong, None, 0),
                         (VoucherDetail_StaticID, required, LongLong, None),
                         (Voucher_StaticID, in, LongLong, VoucherStatic, 0),
                         (Product_id, required, Int, Product),
                         (SerialNumber, in, QString, None, QString()),
                         (SNStatus_id, in, Int, None, 0),
                         (NewVoucherSN_id, out, LongLong, None, 0))
KOVIRA_DECLARE_PROCEDURE(VoucherSNTempDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (VoucherSN_id, required, LongLong, None))
// The product's serials whose latest row (by date) has a status that means in stock.
KOVIRA_DECLARE_PROCEDURE(SelectSerialsInStock, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product))

// The lot of one of the user's lines: a lot of the line's product, or none (0). -1 when the
// lot is not one of the product's.
KOVIRA_DECLARE_PROCEDURE(VoucherDetailTempSetLot, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (VoucherDetail_id, required, Int, ScratchLine),
                         (ProductLot_id, in, LongLong, None, 0))

namespace kovira::docs {

// A serial is in stock when its latest row carries one of these statuses.
const QList<int> &serialInStockStatuses();
// A document code with one of these statuses offers, for checked products, only serials in stock.
const QList<int> &serialCheckedStatuses();
// The serials in stock of the product bound as :product, one window over its rows.
QString serialsInStockSql();

} // namespace kovira::docs
