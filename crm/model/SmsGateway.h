#pragma once

// The two HTTP SMS gateways: the shared-account one (scheduling, echo of the queue row,
// delivery reports) and the own-account one. One POST per message with an empty body and
// every value in the query string; the text percent-encoded, then every "+" of the URL
// written as "%20". Passwords never leave this class unmasked except in the request.

#include "services/model/net/HttpClient.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace kovira::crm {

struct SmsAccount {
    QString user;
    QString password;
};

struct SmsMessage {
    QString text; // personalised
    QString number; // final
    QString sender;
    qint64 queueId = 0;
    std::optional<QDateTime> scheduled; // shared-account gateway only
};

// How the reply to one send leaves its queue row.
struct SmsSendOutcome {
    QString smsId;
    QString status;        // "Pending" (waits for its delivery report), "Send" or "NotSend"
    bool accepted = false; // the gateway took this row's message (a central record is due)
};

class SmsGateway {
public:
    SmsGateway(QString endpoint, SmsAccount account, net::HttpOptions options);
    virtual ~SmsGateway();

    // The request URL of one message, password in clear.
    virtual QString sendUrl(const SmsMessage &message) const = 0;
    // Reads the reply to the message of queue row `queueId`.
    virtual SmsSendOutcome readSendReply(const QString &reply, qint64 queueId) const = 0;
    virtual bool schedules() const = 0;

    // Empty when the endpoint is an https URL, else the Greek message that refuses it.
    QString endpointProblem() const;
    // Text with the password (as stored and as written in a URL) replaced by asterisks.
    QString masked(const QString &text) const;
    // One attempt: POST, empty body, Accept "*/*".
    net::HttpResult post(const QString &url) const;

    const QString &endpoint() const { return m_endpoint; }

protected:
    QString m_endpoint;
    SmsAccount m_account;
    net::HttpClient m_http;
};

class SharedSmsGateway final : public SmsGateway {
public:
    using SmsGateway::SmsGateway;
    QString sendUrl(const SmsMessage &message) const override;
    SmsSendOutcome readSendReply(const QString &reply, qint64 queueId) const override;
    bool schedules() const override { return true; }
    // The delivery-report request of one message id.
    QString deliveryUrl(const QString &smsId) const;
};

class OwnSmsGateway final : public SmsGateway {
public:
    using SmsGateway::SmsGateway;
    QString sendUrl(const SmsMessage &message) const override;
    SmsSendOutcome readSendReply(const QString &reply, qint64 queueId) const override;
    bool schedules() const override { return false; }
};

// The client settings both gateways are reached with: a reply longer than a gateway's
// answers ever are (64 KB) is refused, and a request waits at most 30 seconds.
net::HttpOptions smsHttpOptions(const QString &caFile = {});

// The parts of a shared-account send reply: the echoed queue id (nullopt without one)
// and the message id ("NOSMSID" when the reply has no second ":" piece).
struct SharedSendReply {
    std::optional<qint64> queueId;
    QString smsId;
};
SharedSendReply parseSharedSendReply(const QString &reply);

// The state a delivery reply gives its row: "Send", "NotSend" or "Pending"; nullopt when
// it leaves the row as it is (an unknown state, an "Err…" or "No records found" reply, or
// one that cannot be split: the message has not been settled).
std::optional<QString> deliveryStatus(const QString &reply);

// The query string of key/value pairs as the gateways take it: values as given, then
// every "+" as "%20".
QString smsQuery(const QList<QPair<QString, QString>> &pairs);

} // namespace kovira::crm
