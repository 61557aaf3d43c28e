#pragma once

// A stored document's settlement: the payment lines and gift certificates typed in the
// settlement window, posted as ledger movements of the document's party.
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QString>

namespace kovira::settlement {

// What is kept of a card number: its last four digits, nothing else.
QString cardTail(const QString &typed);

// A line's instalments fall this many days apart.
constexpr int kDaysBetweenInstalments = 30;

} // namespace kovira::settlement

// Posts the document's payment lines, one movement per instalment 30 days apart, each
// capped at the open balance read again inside the call, and deletes the lines. Returns 1
// and @Resta (the line totals less what the document has now been paid); -1 when a line
// has no payment way (nothing written, every line kept); -2 when a movement cannot be
// posted (@ErrorMessage, nothing written, lines kept).
KOVIRA_DECLARE_PROCEDURE(VoucherCreateTransactions, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (Resta, out, QString, None),
                         (ErrorMessage, out, QString, None))

// Posts the gift certificates entered against the document and redeems them; any refusal
// raises its text and undoes the whole call.
KOVIRA_DECLARE_PROCEDURE(VoucherCreateTransactionsGiftsCerts, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))

// Removes one certificate line of a document.
KOVIRA_DECLARE_PROCEDURE(Delete_VoucherCreateGiftCert, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCreateGiftCert_id, required, Int, GiftCertLine))

// The ledger movements whose related document is the static id, oldest first.
KOVIRA_DECLARE_PROCEDURE(VoucherCreateTransactions_History, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerTransaction_sxetikoVoucher_ID, required, Int, VoucherStatic))

// Writes one payment line (a new one when the id is 0); the card number keeps its last four
// digits. @NewVoucherCreateTransaction_id: the line's id.
KOVIRA_DECLARE_PROCEDURE(VoucherCreateTransactionStore, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCreateTransaction_id, in, Int, SettlementLine, 0),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (Date, in, QDateTime, None, QVariant()),
                         (PaymentWay_ID, in, Int, PaymentWay, 0),
                         (Bank_ID, in, Int, Bank, 0),
                         (BankCreditCard_ID, in, Int, BankCreditCard, 0),
                         (BankCreditCardNumber, in, QString, None, QString()),
                         (Dose, in, Int, None, 1),
                         (DoseValue, in, QString, None, QString()),
                         (SumValue, in, QString, None, QString()),
                         (Info, in, QString, None, QString()),
                         (PaymentAPIExecuted, in, Bool, None, false),
                         (NewVoucherCreateTransaction_id, out, Int, None))

KOVIRA_DECLARE_PROCEDURE(VoucherCreateTransactionDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherCreateTransaction_id, required, Int, SettlementLine))

// Enters the certificate of the code against the document, dated today. Returns 1; -1 no
// single certificate has the code, -2 it is already among the document's lines, -3 it is
// not open for redemption (status 1).
KOVIRA_DECLARE_PROCEDURE(VoucherCreateGiftCertInsert, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher),
                         (GiftCert_Code, required, QString, None))
