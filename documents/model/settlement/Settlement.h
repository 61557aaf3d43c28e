#pragma once

// The settlement window of one stored document, without widgets: the document's figures
// read once, its payment lines (stored as they are typed) with the instalment rules and the
// remaining balance, its gift certificates, the history of its payments, the store in its
// order and the card charge of a line through the gateway.
#include "core/model/rights/DateLock.h"
#include "core/types/Money.h"
#include "documents/model/settlement/CardGateway.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kovira {

class Database;
class Session;

namespace settlement {

struct PaymentLine {
    qint64 id = 0;
    QDate date;
    qint64 paymentWay = 0, bank = 0, card = 0;
    QString cardNumber; // last four digits
    int dose = 1;
    Money doseValue, sumValue;
    QString info;
    bool apiExecuted = false;
};

struct GiftLine {
    qint64 id = 0, giftId = 0;
    QString code, title, status, publisher;
    QDate start, end, date;
    Money value;
};

struct HistoryRow {
    qint64 id = 0;
    QDate date;
    QString kind, bank, card, info;
    Money value;
};

struct Choice {
    qint64 id = 0;
    QString title;
    QString type; // payment ways: PaymentWay_type
};

struct DocumentFigures {
    QString text, customerName;
    Money oldBalance, newBalance, customerBalance, bonus;
    Money total, paid, open;
    Money approval, deductable, customerPayable;
    bool giftCerts = false;
};

// How the window talks to the user while storing and charging.
struct SettlementPrompts {
    std::function<void(const QString &)> tell;
    std::function<bool(const QString &)> ask; // Yes/No
    DateLockDialogs dateLock;
};

// The payment way type whose lines are charged through the card gateway.
QString gatewayPaymentWayType();

class SettlementModel {
public:
    SettlementModel(Database &db, const Session &session);

    // Static id first: the lines and the history are read by it.
    void setVoucherStaticId(qint64 staticId) { m_staticId = staticId; }
    void setVoucherId(qint64 voucherId); // loads
    qint64 voucherId() const { return m_voucherId; }
    qint64 voucherStaticId() const { return m_staticId; }

    const DocumentFigures &figures() const { return m_doc; }
    // Editable while something is open; history mode when fully paid.
    bool editable() const { return m_editable; }
    bool gatewayEnabled() const { return !m_terminal.isEmpty(); }
    QString terminalName() const { return m_terminal; }
    bool terminalPasswordSet() const { return m_passwordSet; }

    const QList<Choice> &paymentWays() const { return m_ways; }
    const QList<Choice> &banks() const { return m_banks; }
    QString cardTitle(qint64 card) const;
    bool isGatewayWay(qint64 paymentWay) const;

    const QList<PaymentLine> &lines() const { return m_lines; }
    const QList<GiftLine> &gifts() const { return m_gifts; }
    const QList<HistoryRow> &history() const { return m_history; }
    void reloadHistory();

    Money linesTotal() const;
    Money remaining() const { return m_doc.open - linesTotal(); }

    // A line dated today, 1 movement of what is still open, with `paymentWay` (0: the first).
    int newLine(qint64 paymentWay = 0);
    // The instalment rules; each returns a message for the user, empty when none.
    QString setDose(int row, int dose);
    QString setDoseValue(int row, Money value);
    QString setTotal(int row, Money value);
    void setDate(int row, const QDate &date);
    void setPaymentWay(int row, qint64 way);
    void setBank(int row, qint64 bank);
    void setCard(int row, qint64 card);
    void setCardNumber(int row, const QString &number);
    void setInfo(int row, const QString &info);
    void deleteLine(int row);

    // The certificate of a typed code: a message, empty when it was added.
    QString addGift(const QString &code);
    void deleteGift(int row);

    // Store: both settlements in order. True when either reached its procedure (the window
    // then closes with 1).
    bool store(const SettlementPrompts &prompts);

    // Charges the line through `gateway`; the password is read right before the request.
    // True when the line was marked charged.
    bool pay(int row, CardCharge charge, CardGateway &gateway, const SettlementPrompts &prompts, const QString &relayUrl);

private:
    void storeLine(int row);
    void reloadLines();
    void reloadGifts();
    void resetLine(int row);
    bool settlePayments(const SettlementPrompts &p);
    bool settleGifts(const SettlementPrompts &p);
    QString parameter(const QString &code) const;

    Database &m_db;
    const Session &m_session;
    qint64 m_voucherId = 0, m_staticId = 0;
    DocumentFigures m_doc;
    bool m_editable = false;
    QString m_terminal;
    bool m_passwordSet = false;
    QList<Choice> m_ways, m_banks;
    QList<PaymentLine> m_lines;
    QList<GiftLine> m_gifts;
    QList<HistoryRow> m_history;
};

} // namespace settlement
} // namespace kovira
