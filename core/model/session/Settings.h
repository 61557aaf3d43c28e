#pragma once

#include <QString>
#include <QStringList>

namespace kovira {

// Installation settings of the workstation, kept in `kovira.ini` in the workstation
// folder (read byte for byte with IniFile; a missing file gives the defaults). They name
// logins and hosts, never passwords: PostgreSQL finds those in the user's pass file
// (PGPASSFILE / ~/.pgpass) or the environment.
//
//   [Program]     Edition=1                     (1, 2 or 3)
//   [Connection]  AdminLogin=                   login of a server that is not hosted (empty: the system user)
//                 UserRoles=1                   PostgreSQL: log in as kovira_login, then as the user's own role (0: AdminLogin)
//                 HostingDomain=.example.net    hosted servers end with it…
//                 HostedServers=db1,db2         …or are one of these (comma list)
//                 Options=                      driver options, e.g. sslmode=verify-full
//   [Eshop]       Login=webadmin                login of the e-shop database
//                 WebServer=                    the hosted web server's name
//                 WebServerLogin=               login used on that server (empty: Login)
//   [Payments]    CardGateway=TRANZILA          the card gateway's identifier a payment way carries in PaymentWay_Type
//                 RelayHost=pay.example.net     host of the card-payment relay page (https, path /payment.php); empty: no card charges
//                 Currency=1                    the currency a card charge starts with (1 NIS, 2 USD, 978 EURO, 826 GBP)
//   [RawPrinter]  Enabled=0                     1: the document print dialog offers the text printer
//                 Device=                       the text printer: a CUPS queue, "name,driver,port", file:/path or
//                                               socket://host[:9100] (empty: the CUPS default)
//                 DosGreek=1                    1: Greek in the DOS code page 737; 0: Windows-1253
//   [Courier]     Program=                      the courier's own program, started with a document's static id
//   [Sms]         SharedGateway=https://…/sms/api/smsc.asp                     the shared-account SMS gateway (https only)
//                 OwnGateway=https://…/custAPI/sendTextSMS_Single_http.cfm   the own-account SMS gateway (https only)
//                 CaFile=                       PEM file of the authorities the gateways are checked against (empty: the system's)
//   [Claims]      CompanyCode=, CountryCode=,   the fixed values of every insurance claim staged for the outside
//                 BenType=, BenHead=,           claims system (payer, treatment country, provider department's code
//                 DiagnosisCode=, DiagnosisText= and name, the diagnosis); staging stops while one is missing
class InstallationSettings {
public:
    static QString fileName() { return QStringLiteral("kovira.ini"); }
    // The settings of the workstation folder (Workstation::folder()).
    static InstallationSettings load();
    static InstallationSettings loadFile(const QString &path);

    int edition = 1;
    QString adminLogin;
    // PostgreSQL: the workstation opens as the login role and each user as his own role
    // (database/ServerRoles.h). Off (UserRoles=0): the administrator login serves every
    // user, for a maintenance workstation of the server's administrator.
    bool userRoles = true;
    QString hostingDomain;
    QStringList hostedServers;
    QString connectionOptions;
    // The central lens catalogue's own driver options: it is reached over the internet, so
    // its server's certificate is checked unless the installation says otherwise.
    QString catalogueOptions = QStringLiteral("sslmode=verify-full");
    QString eshopLogin = QStringLiteral("webadmin");
    QString eshopWebServer;
    QString eshopWebServerLogin;
    QString cardGateway = QStringLiteral("TRANZILA");
    QString cardRelayHost;
    QString cardCurrency = QStringLiteral("1");
    bool rawPrinterEnabled = false;
    QString rawPrinterDevice;
    bool rawPrinterDosGreek = true;
    QString courierProgram;
    QString smsSharedGateway;
    QString smsOwnGateway;
    QString smsCaFile;
    QString claimsCompanyCode, claimsCountryCode, claimsBenType, claimsBenHead, claimsDiagnosisCode, claimsDiagnosisText;

    // A hosted server: its name, without regard to case, ends with the hosting domain or
    // is one of the hosted server names.
    bool isHosted(const QString &server) const;
    // The login of the main connection: "USR_" + the database (upper case) on a hosted
    // server, the administrator login elsewhere.
    QString loginFor(const QString &server, const QString &databaseUpper) const;
};

} // namespace kovira
