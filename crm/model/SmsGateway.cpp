/*
 * Builds the request URLs of two SMS gateways and turns their plain-text replies into queue
 * states. A message goes through sendUrl, post and readSendReply of the same object, since each
 * gateway has its own parameter names and reply format. A shared-account send that is accepted
 * stays "Pending", and its message id then goes into deliveryUrl, whose reply deliveryStatus
 * reads. The own-account gateway settles a message from the send reply alone. Account and endpoint
 * are set at construction and only read afterwards.
 */
#include "crm/model/SmsGateway.h"

#include "core/model/util/Text.h"

#include <QUrl>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

QString smsQuery(const QList<QPair<QString, QString>> &pairs)
{
    QStringList parts;
    for (const auto &[key, value] : pairs)
        parts << key + QLatin1Char('=') + value;
    // The replacement runs over the joined string, so it reaches plain values as well as encoded
    // ones: "a+b" goes out as "a%20b".
    return parts.join(QLatin1Char('&')).replace(QLatin1Char('+'), QLatin1String("%20"));
}

net::HttpOptions smsHttpOptions(const QString &caFile)
{
    net::HttpOptions o;
    o.caFile = caFile;
    o.connectTimeoutSeconds = 10;
    o.timeoutSeconds = 30;
    o.maxReplyBytes = 64 * 1024;
    return o;
}

// Trimming keeps blanks around a configured address from failing the strict URL check or ending up
// before the "?" of a request.
SmsGateway::SmsGateway(QString endpoint, SmsAccount account, net::HttpOptions options)
    : m_endpoint(std::move(endpoint).trimmed()), m_account(std::move(account)), m_http(std::move(options))
{
}

SmsGateway::~SmsGateway() = default;

// Neither the constructor nor post calls this, so the caller has to ask before sending. Plain http
// is refused because the request carries the password in its query string.
QString SmsGateway::endpointProblem() const
{
    const QUrl url(m_endpoint, QUrl::StrictMode);
    // The host is tested separately because a URL such as "https:/path" has the right scheme but
    // names no server.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return s("Η διεύθυνση της πύλης SMS «%1» δεν είναι διεύθυνση https.").arg(m_endpoint);
    return {};
}

QString SmsGateway::masked(const QString &text) const
{
    // Replacing an empty string would insert asterisks around every character of the text.
    if (m_account.password.isEmpty())
        return text;
    QString out = text;
    const QString stars(8, QLatin1Char('*'));
    // smsQuery writes "+" as "%20", so the password "a+b" stands in a request URL as "a%20b" and
    // needs its own replacement. The fixed run of eight asterisks does not reveal the length.
    const QString inUrl = QString(m_account.password).replace(QLatin1Char('+'), QLatin1String("%20"));
    out.replace(m_account.password, stars);
    out.replace(inUrl, stars);
    out.replace(UrlEncode(m_account.password), stars);
    return out;
}

net::HttpResult SmsGateway::post(const QString &url) const
{
    return m_http.post(url, QByteArray(), {{"Accept", "*/*"}});
}

QString SharedSmsGateway::sendUrl(const SmsMessage &m) const
{
    QList<QPair<QString, QString>> q{{s("user"), m_account.user},  {s("pass"), m_account.password},
                                     {s("action"), s("send_async")}, {s("from"), m.sender},
                                     {s("to"), m.number},            {s("text"), UrlEncode(m.text)}};
    // A schedule of 5 March 2024, 14:05 is sent as "20240305" and "1405", without seconds. The
    // typesms pair goes only with an immediate message.
    if (m.scheduled) {
        q.append({s("datein_to_send"), m.scheduled->toString(s("yyyyMMdd"))});
        q.append({s("timein_to_send"), m.scheduled->toString(s("HHmm"))});
    } else {
        q.append({s("typesms"), s("sms")});
    }
    // The gateway echoes this value in its reply, and readSendReply uses it to tie the reply to
    // the queue row.
    q.append({s("option1"), QString::number(m.queueId)});
    return m_endpoint + QLatin1Char('?') + smsQuery(q);
}

// Takes the echo off the end first, then looks for the message id in what is left. "ID:
// 9876\r\noption1: 45" gives queue id 45 and message id "9876".
SharedSendReply parseSharedSendReply(const QString &reply)
{
    SharedSendReply out;
    QString r = reply;
    const QString echo = s("option1: ");
    if (const qsizetype at = r.indexOf(echo); at >= 0) {
        bool ok = false;
        // The slice starts at the blank that closes the marker. If it is not a number once
        // trimmed, queueId stays empty.
        const qint64 q = r.mid(at + echo.size() - 1, 10).trimmed().toLongLong(&ok);
        if (ok)
            out.queueId = q;
        // The echo has a colon of its own, so without this cut a reply of just "option1: 45" would
        // pass 45 off as the message id.
        r = r.left(at);
    }
    const QStringList pieces = r.split(QLatin1Char(':'));
    if (pieces.size() < 2) {
        out.smsId = s("NOSMSID");
    } else {
        QString id = pieces.at(1);
        id.remove(s("\r\n")).remove(QLatin1Char(' '));
        out.smsId = id.trimmed().isEmpty() ? s("NOSMSID") : id.trimmed();
    }
    return out;
}

SmsSendOutcome SharedSmsGateway::readSendReply(const QString &reply, qint64 queueId) const
{
    // An empty optional differs from every number, so a reply without the echo is refused too.
    const SharedSendReply r = parseSharedSendReply(reply);
    // A reply without a message id, or echoing another row, is no acceptance of this one.
    if (r.smsId == s("NOSMSID") || r.queueId != queueId)
        return {r.smsId, s("NotSend"), false};
    return {r.smsId, s("Pending"), true};
}

QString SharedSmsGateway::deliveryUrl(const QString &smsId) const
{
    return m_endpoint + QLatin1Char('?')
         + smsQuery({{s("user"), m_account.user}, {s("pass"), m_account.password}, {s("action"), s("dlr")}, {s("smsid"), smsId}});
}

QString OwnSmsGateway::sendUrl(const SmsMessage &m) const
{
    return m_endpoint + QLatin1Char('?')
         + smsQuery({{s("usrName"), m_account.user},
                     {s("usrPass"), m_account.password},
                     {s("msgLNG"), s("eng")},
                     {s("msgSenderID"), m.sender},
                     {s("gsmNumber"), m.number},
                     {s("msgtext"), UrlEncode(m.text)}});
}

// The id is whatever precedes the first "<br>": "12345<br>OK" gives "12345" and "Send". The queue
// id goes unused because this gateway's request does not carry one.
SmsSendOutcome OwnSmsGateway::readSendReply(const QString &reply, qint64) const
{
    const qsizetype at = reply.indexOf(s("<br>"));
    if (at < 0)
        return {s("Error"), s("NotSend"), false};
    const QString id = reply.left(at).trimmed();
    if (id.isEmpty())
        return {s("Error"), s("NotSend"), false};
    return {id, s("Send"), true};
}

// The state is the third comma-separated field, matched whole and case-sensitively:
// "77,x,Delivered" gives "Send". The literal state "Unknown" settles the row as "NotSend", whereas
// a state in none of the lists changes nothing.
std::optional<QString> deliveryStatus(const QString &reply)
{
    const QString r = reply.trimmed();
    if (r.startsWith(s("Err")) || r.startsWith(s("No records found")))
        return std::nullopt;
    const QStringList f = r.split(QLatin1Char(','));
    if (f.size() < 3)
        return std::nullopt;
    const QString state = f.at(2).trimmed();
    static const QStringList failed{s("Not Delivered"), s("Unknown"), s("Error"), s("Expired"), s("Failed"), s("Rejected")};
    static const QStringList delivered{s("Delivered"), s("Buffered")};
    static const QStringList waiting{s("Pending"), s("Sent")};
    if (failed.contains(state))
        return s("NotSend");
    if (delivered.contains(state))
        return s("Send");
    if (waiting.contains(state))
        return s("Pending");
    return std::nullopt;
}

} // namespace kovira::crm
