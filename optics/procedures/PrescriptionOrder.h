#pragma once

#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>

// A stored prescription turned into a sales document ("Συνταγή -> Παραστατικό"): a header for
// the prescription's customer, linked to it (voucher_CreatedFromPrescription_id), dated today
// with the user's default retail code and @ShopStorage_id (the session's storage for
// documents), and the chosen products of the sections in use as the user's scratch lines of
// @Scratch_Key under it. Nothing is marked: the prescription counts as converted when the
// document is saved (VoucherStoreNew). Refused, writing nothing: @Company_ID not the user's,
// a prescription of no customer of the user's company (0), a right missing (-1).
KOVIRA_DECLARE_PROCEDURE(Transform_Prescription2Order, Company,
                         (Company_ID, required, Int, Company),
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Prescription_id, required, Int, CustomerPrescription),
                         (ShopStorage_id, in, Int, Storage, 0),
                         (Voucher_ID, inOut, Int, Voucher, 0))

// The saved documents made from a prescription of the user's company: @Voucher_ID the
// newest (0 none), @Count how many. Working headers of unsaved drafts do not count.
KOVIRA_DECLARE_PROCEDURE(SelectPrescriptionVoucher, Company,
                         (User_ID, required, Int, ActingUser),
                         (Prescription_ID, required, Int, CustomerPrescription),
                         (Voucher_ID, out, Int, None, 0),
                         (Count, out, Int, None, 0))

namespace kovira::optics {

// One line the conversion makes: the chosen product of a section, its agreed price and the
// section's discount percentage (the money page's), quantity 1.
struct OrderLine {
    QString section;
    QString item; // "right", "left", "frame" or "solution"
    QString productColumn, priceColumn;
};
// The lines a prescription can give, in order: per section (makran, mesaia, plhsion,
// polyestiaka, fakoi, sun) the right lens, the left lens and the first frame (the cleaning
// solution for contact lenses), each priced by its money-page amount.
const QList<OrderLine> &orderLines();

} // namespace kovira::optics
