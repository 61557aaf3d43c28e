#pragma once

// The charge kinds (one list every company of the database shares) and the VAT of a
// document charge line.
#include "database/ProcedureDecl.h"

// Writes one charge kind: @Charge_id 0 inserts (needs "New"), else changes the kind (needs
// "Store"). Title, way of calculation and VAT state are required. 1 and @New_Charge_id;
// 0 no right; -1 a required field empty; -2 no such kind.
KOVIRA_DECLARE_PROCEDURE(StoreCharge, Shared,
                         (User_id, required, Int, ActingUser),
                         (Charge_id, in, Int, None, 0),
                         (Charge_Title, in, QString, None, QString()),
                         (Charge_CalculationWay_id, in, Int, None, QVariant()),
                         (Charge_VatState_id, in, Int, None, QVariant()),
                         (Charge_Tziros, in, Bool, None, false),
                         (Charge_BuyGL, in, QString, None, QString()),
                         (Charge_SellGL, in, QString, None, QString()),
                         (Charge_BuyGL_Vat, in, QString, None, QString()),
                         (Charge_SellGL_Vat, in, QString, None, QString()),
                         (Offline, in, Bool, None, false),
                         (New_Charge_id, out, Int, None, 0))
// 1 deleted; 0 the kind is named by a document charge (stored or being entered) and stays;
// -1 no "Delete" right or offline.
KOVIRA_DECLARE_PROCEDURE(Delete_Charge, Shared,
                         (User_id, required, Int, ActingUser),
                         (Charge_id, required, Int, None),
                         (Offline, in, Bool, None, false))
// The VAT percentage of the charge kind's VAT state in @Percentage (0 when it has none).
KOVIRA_DECLARE_PROCEDURE(VoucherCharge_GetVatstatePercentage, Shared,
                         (Charge_id, required, Int, None),
                         (Percentage, inOut, Double, None, 0.0))

namespace kovira::docs {

// The rights key of the charges card.
QString chargesRightsForm();

} // namespace kovira::docs
