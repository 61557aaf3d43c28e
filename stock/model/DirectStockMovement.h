#pragma once

// The entry of one stock movement outside documents: the net value, the product, party
// and kind rows the window shows, the checks of a store in their order and the store,
// new or replacing an edited movement.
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

namespace kovira::stock {

struct StockMovementInput {
    qint64 productId = 0;       // var_product_id
    QString productDescription; // name_edit
    qint64 kindId = 0;          // var_transaction_id
    QString kindCode;           // the kind field's text
    qint64 partyId = 0;         // the party row; 0 none
    qint64 storageId = 0;       // 0: none chosen
    QDate date;
    QString number;             // Voucher_Number
    QString info;
    QString quantity, price, discount; // as typed
    qint64 editedId = 0;        // Tran2Delete_ID when editing, else 0
};

enum class StockStep { None, DateGuard, Product, Kind, Party, Lots, Storage, Quantity };

struct StockMovementDialogs {
    std::function<void(const QString &)> tell;
    DateLockDialogs dateLock;
};

struct StockStoreOutcome {
    int returnValue = 0; // the procedure's @ReturnValue; 0 or less failed
    QString message;     // to show; empty for none
    bool close = false;  // stored: the window closes
};

class DirectStockMovement {
public:
    DirectStockMovement(Database &db, const Session &session);

    // A number as typed ("1.234,56", "12,5", "12.5"); nullopt when empty or not a number.
    static std::optional<Money> parseNumber(const QString &text);
    // quantity × price less discount % of it; nullopt when quantity or price is empty.
    static std::optional<Money> netValue(const QString &quantity, const QString &price, const QString &discount);
    // Two decimals with the Greek comma; empty for nullopt.
    static QString numberText(std::optional<Money> value);

    // The product of the company as the window shows it (lower-cased columns; empty when none).
    QVariantMap product(qint64 id) const;
    // A party of the kind (1 customer, 2 supplier) of the company; empty when none.
    QVariantMap party(qint64 id, int customerType) const;
    // The kind of type 3 of the company: code and description; empty when none.
    QVariantMap kind(qint64 id) const;
    // The price VoucherSalePriceDefault takes from the product row: retail (1), wholesale
    // (2), progressive export (4); nullopt for any other value.
    std::optional<Money> defaultPrice(const QVariantMap &productRow) const;
    // Whether StorageTransactionStayOpen keeps a fresh window open after a store.
    bool stayOpen() const;

    // The posting-date guard and the checks in their order; the first that fails tells its
    // message and returns its step.
    StockStep check(const StockMovementInput &in, const StockMovementDialogs &dialogs) const;
    // Writes the movement (after check); an edit replaces the old one in the same unit.
    StockStoreOutcome store(const StockMovementInput &in) const;

    static QString noProductMessage();
    static QString noKindMessage();
    static QString noPartyMessage();
    static QString lotsMessage();
    static QString noStorageMessage();
    static QString noQuantityMessage();
    static QString storeFailedMessage();
    static QString deleteFailedMessage();
    static QString storedMessage();

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::stock
