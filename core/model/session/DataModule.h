#pragma once

#include "core/model/session/Settings.h"
#include "database/Database.h"

#include <QString>

#include <functional>
#include <memory>

namespace kovira {

class Session;

// The one shared, non-visual container of the client: the main connection `Varnholt`,
// to which every form's data is bound, its busy/done hooks, and the connections to the
// central databases (SMS log, news, products catalogue, e-shop), opened on demand.
class DataModule {
public:
    static QString busyText() { return QStringLiteral("Παρακαλώ Περιμένετε .... "); }
    static QString doneText() { return QStringLiteral("Η διαδικασία Ολοκληρώθηκε."); }

    explicit DataModule(Session &session, InstallationSettings settings = InstallationSettings::load());
    ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    // The process-wide data module (set by the program entry); null in tools and tests.
    static DataModule *instance();
    static void setInstance(DataModule *module);

    const InstallationSettings &settings() const { return m_settings; }
    Session &session() const { return m_session; }

    // The main connection; throws DbError when it cannot be opened. The previous one is
    // closed first.
    Database &openMain(const ConnectionSettings &settings);
    // Takes an open connection as the main one (tests, the reconnect path).
    Database &adoptMain(std::unique_ptr<Database> db);
    void closeMain();
    bool hasMain() const { return m_main != nullptr; }
    Database &Varnholt() const;

    // Receives the busy and done texts of the main connection (the status bar's pane),
    // and the cursor switch (true: wait cursor).
    std::function<void(const QString &)> onStatusText;
    std::function<void(bool)> onBusyCursor;
    // Opens the main connection again in place and reloads what the session shares
    // (rights, lists); the main window installs it. A restore calls it after it ended the
    // database's connections. False (and *error) when it could not.
    std::function<bool(QString *error)> reconnectMain;

    // One parameter through `SelectParameter` for the session's user.
    struct ParameterValues {
        QVariant value1, value2, value3;
    };
    ParameterValues GetParameter(const QString &code) const;

    // Central connections. They never throw: false when the server, the login or the
    // network fails (the caller shows its own message).
    bool ConnectSmsServer();
    bool ConnectNewsServer();
    bool ConnectProductsServer();
    bool ConnectEshopServer(); // connects only once; stays open until the program ends
    bool DisconnectSmsServer();
    bool DisconnectNewsServer();
    bool DisconnectProductsServer();

    Database *VorlaneSmsServer() const { return m_sms.get(); }
    Database *VorlaneNewsServer() const { return m_news.get(); }
    Database *VorlaneProductsServer() const { return m_products.get(); }
    Database *VorlaneEshopServer() const { return m_eshop.get(); }

    // Where a central connection goes, from the user's parameters (tests read it too).
    // The login is "USR_" + the database name in upper case.
    ConnectionSettings centralSettings(const QString &serverCode, const QString &databaseCode) const;
    ConnectionSettings eshopSettings() const;
    // The central lens catalogue: its own options ([Catalogue] Options), not the main
    // connection's. openCatalogue opens it read-only (the server refuses every write;
    // an SQLite file answers only reads) and throws DbError when it cannot.
    ConnectionSettings catalogueSettings() const;
    static std::unique_ptr<Database> openCatalogue(const ConnectionSettings &settings);
    // The Greek cause of a failed catalogue connection: server down, login or certificate refused.
    static QString catalogueError(const DbError &e);
    // Why the last ConnectProductsServer failed, in Greek; empty after a success.
    QString productsServerError() const { return m_productsError; }

private:
    void installHooks(Database &db);
    bool reconnect(std::unique_ptr<Database> &slot, const QString &serverCode, const QString &databaseCode);
    static bool disconnect(std::unique_ptr<Database> &slot);

    Session &m_session;
    InstallationSettings m_settings;
    std::unique_ptr<Database> m_main;
    std::unique_ptr<Database> m_sms, m_news, m_products, m_eshop;
    QString m_productsError;
};

} // namespace kovira
