#pragma once

// The stock warning of a quantity put on a document line or a prescription: asks the
// database whether the quantity takes the storage's free stock below zero, below the
// reorder level or below the safety level, and warns for each the user switched on. It
// never refuses: the quantity stays as typed.

#include <QLocale>
#include <QString>
#include <QVariant>

#include <functional>

namespace kovira {

class Database;
class Session;

// What the procedure answered.
struct FreeQuantityAnswer {
    int free = -1;     // -1: below zero
    int order = -2;    // -2: below the reorder level
    int security = -3; // -3: below the safety level
    QVariant freeQuantity, orderLimit, securityLimit; // of the row it returns (null without one)
};

struct StockWarning {
    QString caption, bigText, smallText;
    bool operator==(const StockWarning &o) const
    {
        return caption == o.caption && bigText == o.bigText && smallText == o.smallText;
    }
};

class StockCheck {
public:
    static constexpr const char *Procedure = "Vouchers_FreeQuantityCheck";

    StockCheck(Database &db, const Session &session) : m_db(db), m_session(session) {}

    // Asks the procedure and shows the warnings in order. A database error propagates; no box shows then.
    void CheckFreeQuantity(int ProductId, int ShopStorageId, double Quantity);

    // The procedure's answer for the line (the quantity goes as a whole number, rounded half
    // away from zero, as the parameter is declared).
    FreeQuantityAnswer ask(int productId, int shopStorageId, double quantity);
    // The boxes for an answer under the session's switches, in the order they show.
    static QList<StockWarning> warnings(const Session &session, const FreeQuantityAnswer &answer, double quantity,
                                        const QLocale &locale = QLocale());

    // Where the boxes go: the system message box with "Συνέχεια" and the "Error" picture.
    std::function<void(const StockWarning &)> show;
    // The procedure asked (another one in tests).
    QString procedure = QString::fromLatin1(Procedure);

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira
