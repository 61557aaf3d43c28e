#pragma once

// E-mail: a message as the program sends it (a plain-text and an HTML alternative, the
// HTML's pictures as related parts, files as attachments, UTF-8 throughout, headers in
// RFC 2047 words) and its sending over SMTP with the user's mail settings. Nothing is
// written to disk and the password never leaves the sender but to the server, over TLS.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::crm {

// How the connection is secured: with TLS on, port 25 starts in clear and upgrades with
// STARTTLS, any other port starts TLS at once; with TLS off, none.
enum class MailTls { None, StartTls, Immediate };
MailTls mailTlsMode(bool tlsOn, int port);

struct MailSettings {
    QString server;
    int port = 25;
    QString user;
    QString password;
    QString from;
    bool tls = false;
    MailTls security = MailTls::None; // by the rule of mailTlsMode() for the settings read
    QString caFile;          // PEM file of the authorities to trust; empty: the system's
    int timeoutSeconds = 60; // per network operation
};

// The user's mail settings (Mail_SMTPserver, Mail_Port, Mail_User, Mail_From, Mail_SSLTLS
// "1" on; the password through the secret reader). The Greek refusal of a port that is not
// a whole number in `problem`.
MailSettings readMailSettings(Database &db, qint64 userId, QString *problem = nullptr);

// A picture of the HTML as the message carries it, named image<n>.<ext>: JPEG, PNG and GIF
// keep their bytes, any other picture Qt reads is converted to JPEG. nullopt when the bytes
// are no picture.
struct MailPicture {
    QString name;
    QByteArray data;
    QByteArray contentType;
};
std::optional<MailPicture> mailPicture(const QByteArray &data, int number);

struct MailMessage {
    QString from;       // "address" or "Name <address>"
    QStringList to, cc, bcc;
    QString replyTo;
    QString subject;
    QString text;       // the plain-text alternative
    QString html;       // may name pictures by their names (src="image0.jpg"); empty: a plain-text mail
    QList<MailPicture> pictures;
    QStringList attachments; // file paths
};

// The addresses of a typed list: one per line or separated by "," or ";", blanks trimmed.
QStringList mailAddresses(const QString &text);
// The bare address of "Name <address>" (or the text itself).
QString mailAddressOf(const QString &text);
// A header text as RFC 2047 encoded words in UTF-8 when it is not plain ASCII.
QByteArray encodedHeaderText(const QString &text);

struct MailSource {
    QByteArray data;     // the message as it goes over the wire (CRLF lines)
    QString problem;     // why it could not be built (an attachment not read), else empty
};
// Builds the message; attachments are read here, before any connection. A level holding one
// part is not made: no pictures, no related level; no attachments, no mixed level.
MailSource buildMailSource(const MailMessage &message);

// Sends one message; empty on acceptance, else the Greek reason (nothing was delivered).
class MailSender {
public:
    virtual ~MailSender();
    virtual QString send(const MailMessage &message) = 0;
};

class SmtpMailSender final : public MailSender {
public:
    explicit SmtpMailSender(MailSettings settings);
    QString send(const MailMessage &message) override;
    // Called with bytes sent and the total; returning false stops the sending.
    std::function<bool(qint64 sent, qint64 total)> progress;
    const MailSettings &settings() const { return m_settings; }

private:
    MailSettings m_settings;
};

} // namespace kovira::crm
