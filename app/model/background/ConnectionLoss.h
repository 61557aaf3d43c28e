#pragma once

#include "database/Database.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QTimer;

namespace kovira::background {

// A lost connection, from the engine's own error classes: the layer's Connection kind,
// PostgreSQL SQLSTATE class 08 and the server's termination of the session (57P01-57P03),
// a client-side libpq failure on a connection whose status is bad; SQLite cannot-open and
// I/O errors, and a database file moved or removed while open. `db` (optional) lets the
// PostgreSQL connection status be read.
bool isLostConnection(const DbError &error, Engine engine, const Database *db = nullptr);

// PostgreSQL only: libpq reports the connection as bad (false on SQLite or when unknown).
bool connectionStatusBad(const Database &db);

// Reconnects the same Database object, so that every form holding it keeps working: the
// old session is dropped, a new one is opened with the given connect time-out, the
// per-connection set-up is run again and the schema is checked to be there. An SQLite
// file that is gone is not created anew. False (and *error) when it cannot.
bool reconnectInPlace(Database &db, int connectTimeoutSeconds, QString *error = nullptr);

// The main window's recovery from a lost connection: the menu goes away, a question comes
// every ten seconds, and a successful reconnection reloads what the session shares.
class ConnectionRecovery : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(bool visible)> setMenuVisible;
        std::function<bool()> askReconnect;               // true: OK
        std::function<void()> endProgram;                 // after the declined text was shown
        std::function<void(const QString &)> showMessage; // a plain message (the declined text)
        std::function<void(const QString &)> showError;   // error dialog, one OK button
        std::function<void()> closeChildWindows;          // the windows without unsaved changes
        std::function<void()> reloadRights;               // rights and hidden fields, applied to the menu
        std::function<QString()> reopenSharedLists;       // empty on success
    };

    ConnectionRecovery(Database &db, Hooks hooks, QObject *parent = nullptr);

    QTimer *ReconnectTimer1 = nullptr;
    int connectTimeoutSeconds = 3;

    // `ApplicationEvents1Exception`: a lost connection hides the menu and arms the timer
    // (true); any other error is shown (false).
    bool handleError(const DbError &error);
    void handleException(const std::exception &error);
    bool isDisconnected() const { return m_disconnected; }

public slots:
    void ReconnectTimer1Timer();
    // Rights, hidden fields and shared lists again; false (message shown) on an error.
    bool ReconnectBasicDatasets();

signals:
    void connectionLost();
    void reconnected();

private:
    Database &m_db;
    Hooks m_hooks;
    bool m_disconnected = false;
    bool m_asking = false;
};

} // namespace kovira::background
