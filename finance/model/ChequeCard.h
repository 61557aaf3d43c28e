#pragma once

// The cheque card without widgets: the total with interest, the four party kinds of each
// side, the values a store writes, the copy of the user's last cheque, and the hand-over
// of a stored cheque to a customer or supplier movement.
#include "core/types/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kovira {
class Database;
}

namespace kovira::finance {

namespace cheque {
inline QString us() { return QStringLiteral("Εμάς"); }
inline QString third() { return QStringLiteral("Τρίτο"); }
// The kind lists' items, in list order.
QStringList partyItems();
QString noChequeText();        // delete without a cheque
QString deleteQuestion();
QString deletedText();
QString deleteRefusedText(int code);
QString noIssuerText();        // the hand-over without an issuer
QString noRecipientText();     // the hand-over of a cheque no party of ours issued
// The notes of the cheque's reminder ("Υπενθύμισε μου").
QString reminderText(const QString &bank, const QDate &expiry, const QString &issuer, const QString &receiver, const QString &amount);
} // namespace cheque

// The item chosen in a side's kind list; None: no item.
enum class PartyItem { None = -1, Us = 0, Customer = 1, Supplier = 2, Third = 3 };

// The side's kind the pickers go by: 1 customer, 2 supplier, 0 otherwise.
int sideKind(PartyItem item);

// What a change of the chosen item does to the side's code and name edits.
struct PartyEdits {
    bool readOnly = false;
    bool enabled = true;
    bool greyed = false; // the inactive-border colour
    QString text;        // both edits' text ("" clears them)
};
// `card`: the cheque card, whose "Εμάς" edits are also disabled; the register keeps them enabled.
PartyEdits partyEdits(PartyItem item, bool card);

// One side of a cheque as the card holds it.
struct PartySide {
    PartyItem item = PartyItem::None;
    qint64 rememberedId = 0; // the party last picked in the window
    QString code;
    QString name;
};

// value + value × interest / 100; interest 0 or empty: the value itself.
Money chequeTotal(const QVariant &value, const QVariant &interestPercent);

// The row's values with the card's stamps: each side's code and name from its edits and,
// when a kind is chosen, its remembered party id.
QVariantMap storeValues(QVariantMap row, const PartySide &issuer, const PartySide &taker);

// The columns a new cheque copies from the user's latest one (those not null there).
QStringList lastValuesColumns();
QVariantMap lastValuesCopy(const QVariantMap &latest);

// The party type of a side for the hand-over: 3 for "Εμάς"; the remembered party's type
// when one was picked; else the type of the company's party whose code is exactly `code`;
// 0 when none.
int partyTypeFor(Database &db, qint64 company, qint64 rememberedId, const QString &code);

// What the movement entry receives, or the message that stops it.
struct HandOver {
    QString message;    // shown, nothing opened
    int partyType = 0;  // 1 customer, 2 supplier; 0 with no message: nothing happens
    QString searchText; // the party's stored code
    Money net, vat, sum;
    QString number;
    QString info;
    bool opens() const { return partyType == 1 || partyType == 2; }
};
HandOver chequeHandOver(const QVariantMap &bill, int issuerType, int takerType, const QString &issuerCodeText,
                        const QString &issuerNameText, const QString &takerNameText, const QString &bankTitle);

} // namespace kovira::finance

namespace kovira {
struct ResultSet;
}

namespace kovira::finance {
// Row `row` of a SelectBill result by the card's column spelling (engines differ in the
// case of the names they return), dates as days; empty when there is no such row.
QVariantMap billRow(const ResultSet &rows, int row = 0);
} // namespace kovira::finance
