#pragma once

// The checks that keep the books equal to the active documents: a cancelled document is
// never posted or re-posted, and a purchase code may refuse a supplier's invoice stored
// twice (same supplier, number and date).
#include "database/Procedure.h"

namespace kovira::posting {

inline QString alreadyCancelledText() { return QStringLiteral("Το συγκεκριμένο παραστατικό είναι ακυρωμένο ήδη."); }
inline QString cancelledMeanwhileText() { return QStringLiteral("Το παραστατικό ακυρώθηκε στο μεταξύ. Η αλλαγή δεν αποθηκεύτηκε."); }
inline QString sameSupplierInvoiceText()
{
    return QStringLiteral("Υπάρχει καταχωρημένο παραστατικό του επιλεγμένου προμηθευτή με ίδια αρίθμιση και ημερομηνία.");
}

inline bool sameSupplierInvoiceRefused(ProcContext &ctx, qint64 codeId)
{
    return ctx.scalar(QStringLiteral("SELECT VoucherCode_RefuseSameSupplierVoucher FROM VouchersCodes WHERE vouchercode_id = :c"),
                      {{QStringLiteral("c"), codeId}})
               .toInt()
        == 1;
}

// An active purchase of the company from the supplier with the number and the date, other
// than the document itself (any version of `staticId`).
inline bool sameSupplierInvoiceExists(ProcContext &ctx, qint64 company, qint64 supplier, const QVariant &number, const QVariant &date,
                                      qint64 staticId)
{
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers v JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id"
                                     " WHERE v.Voucher_Company_ID = :co AND v.voucher_Customer_ID = :s AND v.voucher_number = :n"
                                     " AND v.voucher_date = :d AND c.vouchercode_Type = 2 AND COALESCE(v.Voucher_Canceled, 0) = 0"
                                     " AND COALESCE(v.Voucher_myMode, 0) = 0 AND COALESCE(v.Voucher_StaticID, v.Voucher_id) <> :st"
                                     " AND EXISTS (SELECT 1 FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id)"),
                      {{QStringLiteral("co"), company}, {QStringLiteral("s"), supplier}, {QStringLiteral("n"), number},
                       {QStringLiteral("d"), date}, {QStringLiteral("st"), staticId}})
               .toLongLong()
        > 0;
}

} // namespace kovira::posting
