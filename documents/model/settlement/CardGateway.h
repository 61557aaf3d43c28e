#pragma once

// Charging a payment line to a card through the gateway's relay page. The request goes
// as an HTTPS POST with the fields percent-encoded in its body (never in the address);
// the reply's digits are the gateway's response code. Only an approval marks a line
// charged; what the user is shown of the request has its secrets masked.
#include "core/types/Money.h"
#include "services/model/net/HttpClient.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace kovira::settlement {

struct CardCharge {
    QString supplier;          // terminal name
    QString password;          // terminal password: sent, never shown or logged
    QString tranmode = QStringLiteral("A");
    QString cardNumber;
    QString expMonth, expYear; // "01".."12", two-digit year
    QString cvv;               // optional
    QString holderId;          // optional
    Money sum;
    QString currency = QStringLiteral("1");
    QString creditType = QStringLiteral("1"); // "8": instalments
    int npay = 0;
    Money fpay, spay;

    bool instalments() const { return creditType == QLatin1String("8"); }
    // The fields the gateway needs, all typed.
    bool complete() const;
    // The amount charged: for instalments npay × spay + fpay, else the sum.
    Money amount() const;
    // The request's fields in their order.
    QList<QPair<QString, QString>> fields() const;
    // The request as shown to the user: password and security code as asterisks, the card
    // number as its last four digits.
    QString shown(const QString &relayUrl) const;
};

// The amount as the gateway reads it: two decimals, a point, no grouping ("1234.50").
QString amountText(Money value);

struct ResponseCode {
    const char *code;
    const char *text;
};
// The gateway's 171 response codes in their order.
const QList<ResponseCode> &responseCodes();
// The text of a code; empty when the code is not among them.
QString responseText(const QString &code);
// The decimal digits of a reply body, in order.
QString replyDigits(const QByteArray &body);

struct GatewayReply {
    bool transferred = false; // a reply came
    QString error;            // the transport's error when none came
    QString code;             // the reply's digits
    QString text;             // the code's text; empty when unknown

    bool known() const { return !text.isEmpty(); }
    bool approved() const { return code == QLatin1String("000"); }
    // "000 - Transaction approved", or the not-found text with the digits.
    QString outcome() const;
};

// The note kept in the line's remarks: the response, the time, the masked request.
QString responseNote(const GatewayReply &reply, const QString &shownRequest, const QDateTime &at);

// A gateway that charges a card.
class CardGateway {
public:
    virtual ~CardGateway() = default;
    virtual GatewayReply charge(const CardCharge &charge) = 0;
};

// The relay page at `relayUrl` (https only, its certificate verified).
class RelayCardGateway : public CardGateway {
public:
    explicit RelayCardGateway(QString relayUrl, net::HttpOptions options = {});
    GatewayReply charge(const CardCharge &charge) override;
    const QString &relayUrl() const { return m_url; }

private:
    QString m_url;
    net::HttpOptions m_options;
};

} // namespace kovira::settlement
