#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kovira {
class Session;
}

namespace kovira::parties {

// Where and as whom the tax registry's VAT-number service is called. The address, the
// service namespace and the CA file are settings of the workstation (kovira.ini, section
// [TaxRegistry]: Endpoint, Namespace, CAFile, TimeoutSeconds); the user name and password
// are the installation's parameters GSISUsername (copied into the session) and
// GSISPassword (read from the server for the call only). The password is never logged or
// shown.
struct TaxRegistrySettings {
    static QString defaultEndpoint() { return QStringLiteral("https://www1.gsis.gr/webtax2/wsgsis/RgWsPublic/RgWsPublicPort"); }
    static QString defaultNamespace() { return QStringLiteral("http://gr/gsis/rgwspublic/RgWsPublic.wsdl"); }

    QString endpoint = defaultEndpoint();
    QString serviceNamespace = defaultNamespace();
    QString caFile; // empty: the system's trusted authorities
    int timeoutSeconds = 30;
    QString username;
    QString password;

    // The session's credentials and the workstation's kovira.ini (iniPath empty: the
    // workstation folder's).
    static TaxRegistrySettings load(const Session &session, const QString &iniPath = QString());
    // False for an empty user name or the placeholder "xxxxxxx".
    bool configured() const;
};

// Network, TLS, HTTP and reply-shape failures of the lookup; no list is returned.
class TaxRegistryError : public std::runtime_error {
public:
    explicit TaxRegistryError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The SOAP 1.1 request for one tax number (UTF-8, the registry's template, values escaped).
QByteArray buildAfmRequest(const TaxRegistrySettings &settings, const QString &afm);

// The reply as the cards read it: 16 lines of the basic record in the template's order,
// errorDescr and errorCode, then description and code of each activity. Elements are
// found by name, so a missing or reordered element does not move the others; an activity
// without description still gives its two lines. Throws TaxRegistryError for a reply
// that is not the service's answer.
QStringList parseAfmReply(const QByteArray &reply);

// The registry behind the cards.
class TaxRegistryClient {
public:
    virtual ~TaxRegistryClient() = default;
    // The flattened reply for the tax number; throws TaxRegistryError.
    virtual QStringList lookup(const QString &afm) = 0;
};

// The real client: HTTPS POST through libcurl, certificates verified.
class CurlTaxRegistryClient : public TaxRegistryClient {
public:
    explicit CurlTaxRegistryClient(TaxRegistrySettings settings) : m_settings(std::move(settings)) {}
    QStringList lookup(const QString &afm) override;

private:
    TaxRegistrySettings m_settings;
};

// The shared routine of the cards.
QStringList LookupAfmAtGsis(TaxRegistryClient &client, const QString &afm);

// Positions of the flattened reply.
namespace AfmReply {
enum : int {
    Afm = 0, StopDate, PostalAddressNo, DoyDescr, Doy, Onomasia, LegalStatusDescr, RegistDate, DeactivationFlag,
    DeactivationFlagDescr, PostalAddress, FirmFlagDescr, CommerTitle, PostalAreaDescription, INiFlagDescr, PostalZipCode,
    ErrorDescr, ErrorCode, FirstActivity
};
}

} // namespace kovira::parties
