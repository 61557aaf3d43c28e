/*
 * Reads the workstation's ini file into an InstallationSettings object and decides from it which
 * login a server gets. Loading starts from the member defaults and overwrites them key by key, so
 * a caller gets a complete object even when nothing could be read. loginFor() asks isHosted(),
 * which compares lower-case text and therefore relies on loadFile() having lower-cased the domain
 * and the server names.
 */
#include "core/model/session/Settings.h"

#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"

#include <QFileInfo>

namespace kovira {

InstallationSettings InstallationSettings::load() { return loadFile(Workstation::path(fileName())); }

InstallationSettings InstallationSettings::loadFile(const QString &path)
{
    InstallationSettings s;
    if (!QFileInfo::exists(path))
        return s;
    IniFile ini;
    if (!ini.load(path))
        return s;
    bool ok = false;
    // Text that is not a number clears ok, and a number outside 1 to 3 fails the range test, so
    // Edition=4 leaves the default 1.
    const int edition = ini.value(u"Program", u"Edition").toInt(&ok);
    if (ok && edition >= 1 && edition <= 3)
        s.edition = edition;
    s.adminLogin = ini.value(u"Connection", u"AdminLogin");
    // Only "0" turns the roles off; another text, such as "no", leaves them on. The raw printer's
    // Enabled works the other way round and needs exactly "1".
    s.userRoles = ini.value(u"Connection", u"UserRoles", QStringLiteral("1")).trimmed() != QLatin1String("0");
    s.hostingDomain = ini.value(u"Connection", u"HostingDomain").trimmed().toLower();
    for (const QString &name : ini.value(u"Connection", u"HostedServers").split(u',', Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops "" but keeps a blank between commas, hence this test: "DB1, ,db2"
        // gives db1 and db2.
        if (!name.trimmed().isEmpty())
            s.hostedServers << name.trimmed().toLower();
    }
    s.connectionOptions = ini.value(u"Connection", u"Options");
    s.catalogueOptions = ini.value(u"Catalogue", u"Options", s.catalogueOptions);
    s.eshopLogin = ini.value(u"Eshop", u"Login", s.eshopLogin);
    s.eshopWebServer = ini.value(u"Eshop", u"WebServer");
    s.eshopWebServerLogin = ini.value(u"Eshop", u"WebServerLogin");
    if (const QString gateway = ini.value(u"Payments", u"CardGateway").trimmed(); !gateway.isEmpty())
        s.cardGateway = gateway;
    s.cardRelayHost = ini.value(u"Payments", u"RelayHost").trimmed();
    if (const QString currency = ini.value(u"Payments", u"Currency").trimmed(); !currency.isEmpty())
        s.cardCurrency = currency;
    s.rawPrinterEnabled = ini.value(u"RawPrinter", u"Enabled").trimmed() == QLatin1String("1");
    s.rawPrinterDevice = ini.value(u"RawPrinter", u"Device").trimmed();
    s.rawPrinterDosGreek = ini.value(u"RawPrinter", u"DosGreek", QStringLiteral("1")).trimmed() != QLatin1String("0");
    s.courierProgram = ini.value(u"Courier", u"Program").trimmed();
    s.smsSharedGateway = ini.value(u"Sms", u"SharedGateway").trimmed();
    s.smsOwnGateway = ini.value(u"Sms", u"OwnGateway").trimmed();
    s.smsCaFile = ini.value(u"Sms", u"CaFile").trimmed();
    s.claimsCompanyCode = ini.value(u"Claims", u"CompanyCode").trimmed();
    s.claimsCountryCode = ini.value(u"Claims", u"CountryCode").trimmed();
    s.claimsBenType = ini.value(u"Claims", u"BenType").trimmed();
    s.claimsBenHead = ini.value(u"Claims", u"BenHead").trimmed();
    s.claimsDiagnosisCode = ini.value(u"Claims", u"DiagnosisCode").trimmed();
    s.claimsDiagnosisText = ini.value(u"Claims", u"DiagnosisText").trimmed();
    return s;
}

bool InstallationSettings::isHosted(const QString &server) const
{
    const QString name = server.trimmed().toLower();
    if (name.isEmpty())
        return false;
    // A name may carry a port ("db1:5433"): the host decides.
    const QString host = name.section(u':', 0, 0);
    // The empty domain is ruled out first, because every string ends with an empty one.
    if (!hostingDomain.isEmpty() && (name.endsWith(hostingDomain) || host.endsWith(hostingDomain)))
        return true;
    return hostedServers.contains(name) || hostedServers.contains(host);
}

// databaseUpper is used as it comes, so the caller must upper-case it: "SHOP" gives "USR_SHOP" on
// a hosted server.
QString InstallationSettings::loginFor(const QString &server, const QString &databaseUpper) const
{
    return isHosted(server) ? QStringLiteral("USR_") + databaseUpper : adminLogin;
}

} // namespace kovira
