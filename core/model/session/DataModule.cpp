/*
 * Owns the program's database connections: the main one and those to the SMS, news, product
 * catalogue and e-shop databases. The main connection must be open first, because the others read
 * their server and database names from parameters stored in it. Settings are built from those
 * parameters and the installation's options, given a time-out and then opened. The connect methods
 * report failure as false, while asking for a main connection that is not open throws.
 */
#include "core/model/session/DataModule.h"

#include "core/model/session/Session.h"
#include "core/model/session/SqlTrace.h"
#include "core/model/session/Workstation.h"
#include "database/Procedure.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kovira {

namespace {
DataModule *g_instance = nullptr;

// The connection time-out of every connection of the data module.
ConnectionSettings withTimeout(ConnectionSettings s, int seconds)
{
    // An empty option text becomes "connect_timeout=5" and "sslmode=require" becomes
    // "sslmode=require;connect_timeout=5" for five seconds; a time-out already given stays.
    if (s.engine == Engine::PostgreSQL && !s.options.contains(QLatin1String("connect_timeout")))
        s.options += (s.options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=%1").arg(seconds);
    return s;
}
} // namespace

DataModule::DataModule(Session &session, InstallationSettings settings) : m_session(session), m_settings(std::move(settings)) {}

DataModule::~DataModule()
{
    // Another module may have been registered since, and its pointer must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

DataModule *DataModule::instance() { return g_instance; }
void DataModule::setInstance(DataModule *module) { g_instance = module; }

Database &DataModule::openMain(const ConnectionSettings &settings)
{
    // The old connection goes first, so if opening throws there is no main connection at all.
    closeMain();
    return adoptMain(Database::open(withTimeout(settings, 5)));
}

Database &DataModule::adoptMain(std::unique_ptr<Database> db)
{
    // Takes ownership of db, which must not be null. The returned reference holds until the main
    // connection is closed or replaced.
    m_main = std::move(db);
    installHooks(*m_main);
    return *m_main;
}

void DataModule::closeMain() { m_main.reset(); }

Database &DataModule::Varnholt() const
{
    if (!m_main)
        throw DbError(DbError::Kind::Connection, QStringLiteral("Η σύνδεση με τη βάση δεδομένων δεν είναι ανοιχτή."));
    return *m_main;
}

void DataModule::installHooks(Database &db)
{
    // The callbacks are looked up when a statement runs, not now, so they may be set or changed
    // after the connection is opened.
    db.onBusy = [this] {
        if (onBusyCursor)
            onBusyCursor(true);
        if (onStatusText)
            onStatusText(busyText());
    };
    db.onDone = [this] {
        if (onBusyCursor)
            onBusyCursor(false);
        if (onStatusText)
            onStatusText(doneText());
    };
    installSqlTrace(db, m_session);
}

DataModule::ParameterValues DataModule::GetParameter(const QString &code) const
{
    // Goes through the main connection, so it throws DbError when that is closed.
    const ProcResult r = Varnholt().call(QStringLiteral("SelectParameter"),
                                         {{QStringLiteral("@User_id"), m_session.User_ID},
                                          {QStringLiteral("@Parameter_Code"), code},
                                          {QStringLiteral("@Company_id"), m_session.Company_ID}});
    return {r.output(QStringLiteral("@Value1")), r.output(QStringLiteral("@Value2")), r.output(QStringLiteral("@Value3"))};
}

ConnectionSettings DataModule::centralSettings(const QString &serverCode, const QString &databaseCode) const
{
    const QString server = GetParameter(serverCode).value1.toString();
    const QString database = GetParameter(databaseCode).value1.toString();
    // The database keeps its spelling: PostgreSQL names and file names are case-sensitive.
    ConnectionSettings s = ConnectionSettings::fromLines(server, database, Workstation::folder());
    // The login comes from the database name: "shop" gives the user USR_SHOP, while the database
    // is still opened as "shop".
    s.user = QStringLiteral("USR_") + database.toUpper();
    // The installation's options replace the whole text, so the time-out is added after them.
    if (!m_settings.connectionOptions.isEmpty())
        s.options = m_settings.connectionOptions;
    return withTimeout(s, 5);
}

ConnectionSettings DataModule::eshopSettings() const
{
    const QString server = GetParameter(QStringLiteral("VorlaneEshopServer")).value1.toString();
    const QString database = GetParameter(QStringLiteral("VorlaneEshopDatabase")).value1.toString();
    ConnectionSettings s = ConnectionSettings::fromLines(server, database, Workstation::folder());
    // Server names are compared without regard to case or outer blanks. An unset web server never
    // matches, and a match without a login of its own still uses the general e-shop login.
    const bool webServer = !m_settings.eshopWebServer.isEmpty()
                           && server.trimmed().toLower() == m_settings.eshopWebServer.trimmed().toLower();
    s.user = webServer && !m_settings.eshopWebServerLogin.isEmpty() ? m_settings.eshopWebServerLogin : m_settings.eshopLogin;
    if (!m_settings.connectionOptions.isEmpty())
        s.options = m_settings.connectionOptions;
    return withTimeout(s, 5);
}

bool DataModule::reconnect(std::unique_ptr<Database> &slot, const QString &serverCode, const QString &databaseCode)
{
    // The old connection is closed before the new one is tried, so a failed attempt does not leave
    // the former one in use.
    slot.reset();
    try {
        slot = Database::open(centralSettings(serverCode, databaseCode));
        return slot->isOpen();
    } catch (const std::exception &) {
        slot.reset();
        return false;
    }
}

// Dropping a connection that is not there is no error, so the answer is true in either case.
bool DataModule::disconnect(std::unique_ptr<Database> &slot)
{
    slot.reset();
    return true;
}

bool DataModule::ConnectSmsServer()
{
    return reconnect(m_sms, QStringLiteral("VorlaneSmsServer"), QStringLiteral("VorlaneSmsDatabase"));
}

bool DataModule::ConnectNewsServer()
{
    return reconnect(m_news, QStringLiteral("VorlaneNewsServer"), QStringLiteral("VorlaneNewsDatabase"));
}

ConnectionSettings DataModule::catalogueSettings() const
{
    ConnectionSettings s = centralSettings(QStringLiteral("VorlaneProductsServer"), QStringLiteral("VorlaneProductsDatabase"));
    // This also discards the time-out centralSettings added, hence the second withTimeout. Empty
    // catalogue options stay empty here, and openCatalogue then refuses a PostgreSQL catalogue for
    // want of an sslmode.
    s.options = m_settings.catalogueOptions;
    return withTimeout(s, 5);
}

namespace {
// A catalogue reached without checking its server's certificate could be anyone's.
bool verifiesServer(const QString &options)
{
    // The key must start the text or follow a semicolon or blank, and the whole value is captured:
    // "connect_timeout=5;sslmode=verify-full" passes, "sslmode=require" does not.
    static const QRegularExpression mode(QStringLiteral("(?:^|[;\\s])sslmode\\s*=\\s*([A-Za-z-]+)"));
    const QRegularExpressionMatch m = mode.match(options);
    return m.hasMatch() && (m.captured(1) == QLatin1String("verify-full") || m.captured(1) == QLatin1String("verify-ca"));
}

QString catalogueCause(const QString &text)
{
    // The order decides when a text fits both groups: certificate words win over login words.
    // openCatalogue's own sslmode error lands in the first group, its missing-file error normally
    // in the last.
    const QString t = text.toLower();
    if (t.contains(QLatin1String("certificate")) || t.contains(QLatin1String("sslmode")) || t.contains(QLatin1String("ssl error"))
        || t.contains(QLatin1String("alert")))
        return QString::fromUtf8("Το πιστοποιητικό του Vorlane Server δεν έγινε δεκτό.");
    if (t.contains(QLatin1String("password")) || t.contains(QLatin1String("authentication")) || t.contains(QLatin1String("role \""))
        || t.contains(QLatin1String("pg_hba")) || t.contains(QLatin1String("permission denied")))
        return QString::fromUtf8("Ο Vorlane Server δεν δέχτηκε τα στοιχεία σύνδεσης.");
    return QString::fromUtf8("Ο Vorlane Server δεν απαντά.");
}
} // namespace

std::unique_ptr<Database> DataModule::openCatalogue(const ConnectionSettings &settings)
{
    // Tested before opening, so no login is sent to a server whose certificate would go unchecked.
    if (settings.engine == Engine::PostgreSQL && !verifiesServer(settings.options))
        throw DbError(DbError::Kind::Connection, QStringLiteral("sslmode: the catalogue needs verify-full or verify-ca"));
    // Opening a missing SQLite file would create an empty catalogue.
    if (settings.engine == Engine::SQLite && !QFileInfo::exists(settings.database))
        throw DbError(DbError::Kind::Connection, QStringLiteral("no catalogue file %1").arg(settings.database));
    std::unique_ptr<Database> db = Database::open(settings);
    // Each engine has its own setting that makes the session read-only by default; it belongs to
    // the connection and must be set again on each new one.
    if (settings.engine == Engine::PostgreSQL)
        db->exec(QStringLiteral("SET default_transaction_read_only = on"));
    else
        db->exec(QStringLiteral("PRAGMA query_only = 1"));
    return db;
}

QString DataModule::catalogueError(const DbError &e) { return catalogueCause(e.message()); }

bool DataModule::ConnectProductsServer()
{
    m_products.reset();
    // Cleared along with the connection, so an error text found later belongs to the latest
    // attempt.
    m_productsError.clear();
    try {
        m_products = openCatalogue(catalogueSettings());
        return true;
    } catch (const DbError &e) {
        m_productsError = catalogueError(e);
    } catch (const std::exception &) {
        // Such an error brings no text to sort, so the user gets the general "does not answer"
        // message.
        m_productsError = catalogueCause(QString());
    }
    m_products.reset();
    return false;
}

bool DataModule::ConnectEshopServer()
{
    // An open e-shop connection is used again, unlike the SMS, news and catalogue ones, which are
    // opened anew at each call.
    if (m_eshop && m_eshop->isOpen())
        return true;
    try {
        m_eshop = Database::open(eshopSettings());
        return m_eshop->isOpen();
    } catch (const std::exception &) {
        m_eshop.reset();
        return false;
    }
}

bool DataModule::DisconnectSmsServer() { return disconnect(m_sms); }
bool DataModule::DisconnectNewsServer() { return disconnect(m_news); }
// The last catalogue error text stays after this; the next ConnectProductsServer clears it.
bool DataModule::DisconnectProductsServer() { return disconnect(m_products); }

} // namespace kovira
