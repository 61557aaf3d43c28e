/*
 * Asks the tax registry's SOAP service about one tax number (AFM) and returns the answer as a flat
 * list of strings. lookup() builds the envelope from the settings, posts it over HTTPS with
 * libcurl and passes the body of a 200 reply to the parser. One shared field list fixes both the
 * elements named in the request and the positions in the result. Transport failures and malformed
 * replies throw TaxRegistryError, while an error reported inside a well-formed reply comes back as
 * two entries of the list. The settings are loaded without the password, which the caller must
 * fill in before the lookup.
 */
#include "parties/model/TaxRegistry.h"

#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"

#include <QDir>
#include <QXmlStreamReader>

#include <curl/curl.h>

#include <memory>

namespace kovira::parties {

namespace {

// The order is part of the result's format: these 16 names take positions 0 to 15 of the list
// parseAfmReply() returns, so onomasia is at 5. Inserting or moving a name shifts what callers
// read by position.
const QStringList &basicFields()
{
    static const QStringList f{QStringLiteral("afm"),           QStringLiteral("stopDate"),
                               QStringLiteral("postalAddressNo"), QStringLiteral("doyDescr"),
                               QStringLiteral("doy"),           QStringLiteral("onomasia"),
                               QStringLiteral("legalStatusDescr"), QStringLiteral("registDate"),
                               QStringLiteral("deactivationFlag"), QStringLiteral("deactivationFlagDescr"),
                               QStringLiteral("postalAddress"), QStringLiteral("firmFlagDescr"),
                               QStringLiteral("commerTitle"),   QStringLiteral("postalAreaDescription"),
                               QStringLiteral("INiFlagDescr"),  QStringLiteral("postalZipCode")};
    return f;
}

// The HTML escapes for <, >, & and the double quote are also predefined in XML, so the result fits
// element text and double-quoted attributes. The apostrophe is not escaped, so it must not go into
// a single-quoted attribute.
QString xmlText(const QString &s) { return s.toHtmlEscaped(); }

} // namespace

TaxRegistrySettings TaxRegistrySettings::load(const Session &session, const QString &iniPath)
{
    TaxRegistrySettings s;
    s.username = session.GSISUsername; // the password is read by the caller, right before the call
    IniFile ini;
    const QString path = iniPath.isEmpty() ? QDir(Workstation::folder()).filePath(QStringLiteral("kovira.ini")) : iniPath;
    // Without a readable file the defaults of the settings stay in force, as they do for a missing
    // endpoint, namespace or timeout.
    if (ini.load(path)) {
        const QString section = QStringLiteral("TaxRegistry");
        s.endpoint = ini.value(section, u"Endpoint", s.endpoint);
        s.serviceNamespace = ini.value(section, u"Namespace", s.serviceNamespace);
        s.caFile = ini.value(section, u"CAFile");
        s.timeoutSeconds = ini.value(section, u"TimeoutSeconds", QString::number(s.timeoutSeconds)).toInt();
        // toInt() gives 0 for text that is not a number, so "abc", "0" and "-5" all end as 30
        // seconds. This also keeps 0 from reaching libcurl, where it means no time limit.
        if (s.timeoutSeconds <= 0)
            s.timeoutSeconds = 30;
    }
    return s;
}

bool TaxRegistrySettings::configured() const
{
    // Only the username is tested. The password is not, because load() leaves it to the caller.
    return !username.isEmpty() && username != QLatin1String("xxxxxxx");
}

QByteArray buildAfmRequest(const TaxRegistrySettings &settings, const QString &afm)
{
    QStringList l;
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The prefix ns declared here is also used inside the xsi:type values further down, so the two
    // must change together.
    l << QStringLiteral(" <env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns=\"%1\""
                        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                        " xmlns:ns1=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">")
             .arg(xmlText(settings.serviceNamespace));
    l << QStringLiteral(" <env:Header>") << QStringLiteral(" <ns1:Security>") << QStringLiteral(" <ns1:UsernameToken>");
    // Each value is filled into a literal of its own with a single arg() call, so a "%1" within a
    // username or password is kept as typed. Escaping turns a password such as a&b into a&amp;b,
    // which the service reads back as a&b.
    l << QStringLiteral(" <ns1:Username>%1</ns1:Username>").arg(xmlText(settings.username));
    l << QStringLiteral(" <ns1:Password>%1</ns1:Password>").arg(xmlText(settings.password));
    l << QStringLiteral(" </ns1:UsernameToken>") << QStringLiteral(" </ns1:Security>") << QStringLiteral(" </env:Header>");
    l << QStringLiteral(" <env:Body>") << QStringLiteral(" <ns:rgWsPublicAfmMethod>");
    l << QStringLiteral(" <RgWsPublicInputRt_in xsi:type=\"ns:RgWsPublicInputRtUser\">");
    l << QStringLiteral(" <ns:afmCalledBy/>");
    l << QStringLiteral(" <ns:afmCalledFor>%1</ns:afmCalledFor>").arg(xmlText(afm));
    l << QStringLiteral(" </RgWsPublicInputRt_in>");
    l << QStringLiteral(" <RgWsPublicBasicRt_out xsi:type=\"ns:RgWsPublicBasicRtUser\">");
    // The output parameters are sent too, with each basic field marked as nil.
    for (const QString &f : basicFields())
        l << QStringLiteral(" <ns:%1 xsi:nil=\"true\"/>").arg(f);
    l << QStringLiteral(" </RgWsPublicBasicRt_out>");
    l << QStringLiteral("  <arrayOfRgWsPublicFirmActRt_out xsi:type=\"ns:RgWsPublicFirmActRtUserArray\"/>");
    l << QStringLiteral(" <pCallSeqId_out xsi:type=\"xsd:decimal\">0</pCallSeqId_out>");
    l << QStringLiteral(" <pErrorRec_out xsi:type=\"ns:GenWsErrorRtUser\">");
    l << QStringLiteral(" <ns:errorDescr xsi:nil=\"true\"/>") << QStringLiteral(" <ns:errorCode xsi:nil=\"true\"/>");
    l << QStringLiteral(" </pErrorRec_out>") << QStringLiteral(" </ns:rgWsPublicAfmMethod>") << QStringLiteral(" </env:Body>");
    l << QStringLiteral(" </env:Envelope>");
    return (l.join(u'\n') + u'\n').toUtf8();
}

// Walks the reply once, with `where` telling which block the reader is in, so a field is filed by
// its block. Names are compared without their prefix, so the service may choose any prefixes.
QStringList parseAfmReply(const QByteArray &reply)
{
    QXmlStreamReader x(reply);
    QHash<QString, QString> basic, error;
    QList<QPair<QString, QString>> activities;
    bool sawBody = false, sawBasic = false, sawError = false;
    enum class In { None, Basic, Error, Item } where = In::None;
    QPair<QString, QString> item;
    // depth counts the open elements so that a Fault is recognised only as a direct child of Body:
    // with Envelope at 1 and Body at 2, it must be at 3.
    int depthBody = -1, depth = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString name = x.name().toString();
            if (name == QLatin1String("Body"))
                sawBody = true, depthBody = depth;
            else if (name == QLatin1String("Fault") && depth == depthBody + 1)
                throw TaxRegistryError(QStringLiteral("Σφάλμα της υπηρεσίας μητρώου."));
            else if (name == QLatin1String("RgWsPublicBasicRt_out"))
                where = In::Basic, sawBasic = true;
            else if (name == QLatin1String("pErrorRec_out"))
                where = In::Error, sawError = true;
            else if (name == QLatin1String("RgWsPublicFirmActRtUser") || (name == QLatin1String("item") && where == In::None))
                where = In::Item, item = {};
            else if (where == In::Basic || where == In::Error || where == In::Item) {
                // The nil attribute has to be read first, because readElementText() moves the
                // reader on to the end element.
                const bool nil = x.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"))
                                 == QLatin1String("true");
                const QString text = x.readElementText(QXmlStreamReader::SkipChildElements);
                --depth; // readElementText consumed the end element
                if (x.hasError())
                    break;
                const QString value = nil ? QString() : text;
                // A field that occurs twice keeps its last value. Error texts are trimmed, basic
                // fields are not. Of an activity only the description and code are kept.
                if (where == In::Basic)
                    basic.insert(name, value);
                else if (where == In::Error)
                    error.insert(name, value.trimmed());
                else if (name == QLatin1String("firmActDescr"))
                    item.first = value;
                else if (name == QLatin1String("firmActCode"))
                    item.second = value;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = x.name().toString();
            if (name == QLatin1String("RgWsPublicBasicRt_out") || name == QLatin1String("pErrorRec_out"))
                where = In::None;
            else if (where == In::Item && (name == QLatin1String("RgWsPublicFirmActRtUser") || name == QLatin1String("item"))) {
                // Whichever of the two end tags comes first closes the activity. If one element
                // wraps the other, the outer end tag finds `where` already at None and adds no
                // second entry.
                activities << item;
                where = In::None;
            }
            --depth;
        }
    }
    // Tested before the missing blocks, so a reply cut short is reported as unreadable and not as
    // one of the wrong form.
    if (x.hasError())
        throw TaxRegistryError(QStringLiteral("Μη αναγνώσιμη απάντηση του μητρώου: %1").arg(x.errorString()));
    // The error block must be present even when it reports nothing. When it does report something
    // nothing is thrown, so callers have to look at the error entries themselves.
    if (!sawBody || !sawBasic || !sawError)
        throw TaxRegistryError(QStringLiteral("Η απάντηση του μητρώου δεν έχει την αναμενόμενη μορφή."));
    QStringList out;
    // A field the reply lacks becomes an empty string, which keeps the positions fixed: errorDescr
    // is at 16, errorCode at 17, and from 18 on each activity adds its description and code. Two
    // activities give 22 entries.
    for (const QString &f : basicFields())
        out << basic.value(f);
    out << error.value(QStringLiteral("errorDescr")) << error.value(QStringLiteral("errorCode"));
    for (const auto &a : activities)
        out << a.first << a.second;
    return out;
}

namespace {

// libcurl may deliver the body in several pieces, so each is appended. Returning a number other
// than the bytes received would make it abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

QStringList CurlTaxRegistryClient::lookup(const QString &afm)
{
    // A static local is initialised once, even with several threads calling, and here before the
    // first handle is created.
    static CurlGlobal global;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw TaxRegistryError(QStringLiteral("Δεν ήταν δυνατή η σύνδεση με το μητρώο."));
    // libcurl does not copy the POST data, so body must stay alive and unchanged until the
    // transfer is over. The reply and error buffers are likewise written to during it.
    const QByteArray body = buildAfmRequest(m_settings, afm);
    const QByteArray url = m_settings.endpoint.toUtf8();
    const QByteArray ca = m_settings.caFile.toLocal8Bit();
    QByteArray reply;
    char error[CURL_ERROR_SIZE] = {0};
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, "SOAPAction: \"\"");
    headers = curl_slist_append(headers, "Accept: */*");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https"); // credentials travel only over TLS
    // The certificate chain is checked, and the value 2 also requires the certificate to match the
    // host name. TLS 1.2 below is the minimum, so newer versions can still be negotiated.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // Without a CA file libcurl keeps its default certificate store.
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    // curl_easy_setopt() is variadic and reads a long for numeric options, hence the casts and the
    // L suffixes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_settings.timeoutSeconds));
    // The limit above covers the whole call, connecting included: with 10 seconds there the call
    // ends after 10, not 15.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    // Keeps libcurl from using signals for its timeouts, which is needed when other threads are
    // running.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(c);
    // The error buffer was zeroed, so an empty one means libcurl wrote no detail and its general
    // text for the code is used.
    if (rc != CURLE_OK)
        throw TaxRegistryError(QStringLiteral("Αποτυχία επικοινωνίας με το μητρώο: %1")
                                   .arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc))));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // libcurl counts an HTTP error status as a completed transfer, so it is tested here. Redirects
    // are not followed and end here as well. A SOAP fault sent with status 500 is therefore
    // reported by its status, and the parser sees only faults sent with 200.
    if (status != 200)
        throw TaxRegistryError(QStringLiteral("Το μητρώο απάντησε με κωδικό HTTP %1.").arg(status));
    return parseAfmReply(reply);
}

// Goes through the TaxRegistryClient interface, so the caller decides which client answers.
QStringList LookupAfmAtGsis(TaxRegistryClient &client, const QString &afm) { return client.lookup(afm); }

} // namespace kovira::parties
