#pragma once

// The entry of one customer or supplier movement outside documents: the number proposed
// for a kind, the checks of a store in their order, the store and its follow-up.
#include "core/model/rights/DateLock.h"
#include "core/types/Money.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::parties {

// What the movement form holds when it stores.
struct MovementInput {
    int customerType = 1;      // 1 customer, 2 supplier
    qint64 partyId = 0;        // the loaded party; 0 none
    qint64 kindId = 0;         // var_transaction_id
    QString kindCode;          // the kind box's text
    qint64 storageId = 0;      // 0: none chosen
    qint64 salesmanId = 0;     // 0: none chosen
    QString number;            // Voucher_Number as typed or proposed
    QString proposedNumber;    // the last proposal shown; empty when none
    QString relatedText;       // sxetiko_voucher
    QString info;
    QDate date;
    QString net, vat;          // as typed, Greek comma or point
    qint64 bankAccountId = 0, bankId = 0, cardId = 0;
    QString cardNumber;
    qint64 editedId = 0;       // Tran2Delete_ID when editing, else 0
};

enum class MovementStep { None, Salesman, Amount, LockedYear, DateLock, Party, Kind, RelatedDocument };

struct MovementDialogs {
    std::function<void(const QString &)> tell;
    DateLockDialogs dateLock;
};

struct MovementOutcome {
    bool ok = false;
    qint64 id = 0;       // the movement written; 0 when the kind writes no ledger row
    QString number;      // the number stored
    QString message;     // why it failed
    bool print = false;  // the kind prints (Transaction_canprint)
    bool settles = false; // the kind settles documents (flag 8 "+" or "-"): the link dialog follows
};

class DirectMovement {
public:
    DirectMovement(Database &db, const Session &session);

    // An amount as typed ("1.234,56", "12,5", "12.5"); nullopt when it is not a number.
    static std::optional<Money> parseAmount(const QString &text);
    // Shown with the Greek comma and two decimals.
    static QString amountText(Money value);
    // net + vat; an empty or unreadable vat counts as 0, an unreadable net as 0.
    static Money sum(const QString &net, const QString &vat);

    // The next number of the kind, read without advancing a counter: the kind's own counter
    // with one numbering, else the shop's of the storage; "1" when there is no counter row.
    // Empty when no kind or storage is chosen.
    QString proposeNumber(qint64 kindId, qint64 storageId) const;

    // The checks in their order; the first that fails tells its message and returns its step.
    MovementStep check(const MovementInput &in, const MovementDialogs &dialogs) const;
    // Writes the movement (after check); marks Offline.ini when offline. The outcome's message
    // is the Greek text to show when it failed.
    MovementOutcome store(const MovementInput &in) const;

    // A party's row for the form: code, names, salesman, archive flag and figures (empty
    // when it is not a party of that type in the session's company).
    QVariantMap party(qint64 id, int customerType) const;
    // A kind of the party type in the session's company: transaction_code and
    // transaction_description (empty when it is not one).
    QVariantMap kind(qint64 id, int customerType) const;
    // voucher_totalvalue − Voucher_totalValuePaid of a document of the company (0 when none).
    Money unpaid(qint64 staticId) const;
    // Whether the user's parameter keeps a fresh form open after a store.
    bool stayOpen(int customerType) const;

    static QString noSalesmanMessage();
    static QString noAmountMessage();
    static QString lockedYearMessage();
    static QString noPartyMessage(int customerType);
    static QString noKindMessage();
    static QString badRelatedMessage();
    static QString noStorageMessage();
    static QString noRowMessage();

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::parties
