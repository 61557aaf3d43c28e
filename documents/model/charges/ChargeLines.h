#pragma once

// The document charges the user is entering: rows of the scratch table VouchersChargesTemp
// of this window (user and scratch key). A typed net or final value sets the other two from
// the charge kind's VAT percentage; every change is written at once, so closing keeps the
// lines as storing does.
#include "core/types/Money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kovira {
class Database;
}

namespace kovira::docs {

struct ChargeAmounts {
    Money net, vat, final;
    bool operator==(const ChargeAmounts &) const = default;
};

// Net typed: VAT = net × p ÷ 100 to cents, final = net + VAT, net to cents.
ChargeAmounts chargeFromNet(Money net, Money percentage);
// Final typed: net = final ÷ (1 + p ÷ 100) to cents, VAT = final − net.
ChargeAmounts chargeFromFinal(Money final, Money percentage);

// "Δεν επιτρέπονται αρνητικές αξίες στις επιβαρύνσεις."
QString negativeChargeText();
// "Είστε σίγουρος για τη διαγραφή ;"
QString deleteChargeQuestion();

struct ChargeLine {
    qint64 id = 0;
    qint64 chargeId = 0; // 0: no kind chosen yet
    ChargeAmounts amounts;
};

class ChargeLines {
public:
    ChargeLines(Database &db, qint64 userId, const QString &scratchKey);

    // Set_Voucher_StaticID: remembers the id and reads the lines.
    void setStaticId(qint64 staticId);
    qint64 staticId() const { return m_staticId; }
    void load();

    const QList<ChargeLine> &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    // The charge kinds by title (id, title).
    QList<QPair<qint64, QString>> kinds() const;

    int insert();                        // the new line's row
    void setKind(int row, qint64 chargeId); // amounts back to 0
    // The typed text of a net or final value: empty sets all three to 0; a negative value
    // or a text that is no number is refused (the line keeps its amounts) and the message
    // returned; else empty.
    QString typeNet(int row, const QString &typed);
    QString typeFinal(int row, const QString &typed);
    void remove(int row);
    // Lines without a kind are deleted; the number of lines left.
    int removeEmpty();
    // Store: 1 when lines are left (the dialog closes), 0 (it stays open).
    int store();
    // Close: 2, the lines without a kind removed.
    int close();

    ChargeAmounts sums() const;
    Money percentage(qint64 chargeId) const;

private:
    QString typed(int row, const QString &text, bool fromNet);
    void write(int row);

    Database &m_db;
    qint64 m_user;
    QString m_key;
    qint64 m_staticId = 0;
    QList<ChargeLine> m_lines;
};

// The sums of the charges of this window's scratch table, for the document's totals.
ChargeAmounts scratchChargeSums(Database &db, qint64 userId, const QString &scratchKey);

} // namespace kovira::docs
