#pragma once

#include "core/types/Money.h"
#include "database/Procedure.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>

namespace kovira {
class WriteBatch;
}

namespace kovira::ledger {

// One movement of a customer's or supplier's account, as VoucherCustomerUpdate takes it.
struct LedgerMovement {
    qint64 userId = 0;
    bool cancel = false;
    qint64 voucherId = 0; // 0: a movement without document
    QString voucherNumber;
    qint64 sxetikoVoucherId = 0; // static id of the related document
    qint64 kindId = 0;           // Transactions row (type 1 or 2)
    qint64 storageId = 0;
    qint64 customerId = 0;
    Money total, net, vat;
    QDate date;
    QString info;
    qint64 bankId = 0, creditCardId = 0;
    QString creditCardNumber;
    qint64 salesmanId = 0;
    bool doNotWriteTransaction = false;
    qint64 giftCertId = 0;
    qint64 bankAccountId = 0;            // LogariasmosBank_id
    qint64 bankAccountTransactionId = 0; // LogariasmosBankTransaction_id
    bool offline = false;
    // The document was written in this transaction and has no charges: its number is
    // voucherNumber, and it has no earlier movement or charge to read.
    bool freshDocument = false;
    // With `cancel`: the stored movement without document being taken back. Its bonus and
    // its bank-account movement (bankAccountTransactionId) go with it.
    qint64 reversedTransactionId = 0;
    // The party, storage, kind and bonus policy as partyColumns() reads them, when the
    // caller read them with its own row; empty: postMovement reads them.
    QVariantList partyRow;
    // The caller holds the party's row lock: the figures and the movement row are written
    // together (one statement on PostgreSQL).
    bool partyLocked = false;
    // With partyLocked: the figures and the movement row join this batch, which the caller
    // runs, and *balanceChange is what they add to the party's balance. postMovement then
    // returns 1 (no row id) unless it had to write them itself.
    WriteBatch *batch = nullptr;
    Money *balanceChange = nullptr;
};

// The select list postMovement reads of the party (alias `party`), the movement's storage
// (`storage`), kind (`kind`) and the party's company (`company`), for a caller that reads
// them with its own row into LedgerMovement::partyRow. Its columns are named <prefix>0….
QString partyColumns(const QString &party, const QString &storage, const QString &kind, const QString &company,
                     const QString &prefix = QStringLiteral("lp"));
constexpr int kPartyColumns = 30;

// Applies the kind's sixteen flags inside the caller's transaction. Returns -1 when the
// movement cannot be posted (unknown party, kind or storage, or of another company),
// -46 when the movement row could not be written, -48 when its gift certificate is not open
// or not valid on the movement's date (*message set for each), the new
// CustomerTransaction_id when a row was written, else 1. On a failure the caller must
// undo what was written (refuse).
// *rowId (when given) is the movement row written, 0 when none was.
qint64 postMovement(ProcContext &ctx, const LedgerMovement &m, QString *message, qint64 *rowId = nullptr);

// The loyalty bonus a movement earns by the company's policy; -1 (bonus 0) when it earns
// nothing because it has no document and no positive net value.
int customerBonus(ProcContext &ctx, qint64 companyId, qint64 customerId, qint64 voucherId, const QDate &date, Money net,
                  Money total, Money *bonus);

// Whether a customer code is a wholesale customer's: its beginning matches the wholesale
// prefix (without regard to case) and not the retail one, which is tested first; an empty
// prefix matches every code.
bool isWholesaleCode(const QString &code, const QString &retailPrefix, const QString &wholesalePrefix);

// A date from a parameter or column (QDate, QDateTime or ISO text).
QDate toDate(const QVariant &value);
// The time of day of a column (QTime, QDateTime or text "HH:mm[:ss]" / ISO date-time);
// midnight when there is none.
QTime toTime(const QVariant &value);

} // namespace kovira::ledger
