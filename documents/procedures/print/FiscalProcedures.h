#pragma once

#include "database/ProcedureDecl.h"

#include <QString>

// The fiscal signature a device gave a stored document.
KOVIRA_DECLARE_PROCEDURE(VoucherUpdate_FHM_Code, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ID, required, Int, Voucher),
                         (FHM_Code, required, QString, None))
// The document as the command text of the user's cash register (ADHME_Type): one row,
// one column TxtOutput. @Type 1 is a sale.
KOVIRA_DECLARE_PROCEDURE(VoucherGet4ADHMEPrint, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ID, required, Int, Voucher),
                         (Type, in, Int, None, 1))

namespace kovira::print {

// The register formats of ADHME_Type.
enum class RegisterFormat { Casio = 1, Ics = 2, SuperCash = 3, FText = 4 };

// A numeric(18,2) amount as the register reads it: "2.00", "-0.50", whatever the locale.
QString registerNumber(const QVariant &value);
// A text cut or padded to `width` bytes of its Windows-1253 form (left: spaces after).
QString registerField(const QString &text, int width, bool left);

} // namespace kovira::print
