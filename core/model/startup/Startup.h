#pragma once

#include "database/Database.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace kovira {

class DataModule;
class Session;

// The running program's version, "major.minor.release.build".
QString programVersion();

// The version texts of the start-up.
namespace VersionText {
// "14.0.0.85" -> "1400": the first four characters once the first three dots are gone.
QString exeVersion(const QString &fullVersion);
// "14.0.0.85" -> "85", "14.0.0.5" -> "5", "14.0.0.123" -> "23".
QString exeBuild(const QString &fullVersion);
// An Update_Version with its first three dots removed ("14.0.0" -> "1400").
QString sqlVersion(const QString &updateVersion);
// "1400" -> "14.00"
QString display(const QString &exeVersion);
// What the program writes into Updates when it upgrades a database ("14.0.0").
QString updateVersionOf(const QString &fullVersion);
} // namespace VersionText

// The edition's title (application title and the login's App_Name); empty for others.
QString editionTitle(int programId);

// The single-instance lock (`MysampleAppMutex`): a lock file in the user's runtime folder,
// released when the process ends (a crashed holder's lock is taken over).
class SingleInstance {
public:
    static QString lockName() { return QStringLiteral("MysampleAppMutex"); }
    explicit SingleInstance(const QString &folder = {});
    ~SingleInstance();
    // True when this process holds the lock; otherwise `askAnother` decides whether
    // another copy runs anyway.
    bool acquire(const std::function<bool()> &askAnother);
    bool holdsLock() const;
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The database upgrade that the start-up offers when the database is older than the
// program: a copy of an embedded database first, then the schema scripts, then the
// program's version as the active row of Updates.
class DatabaseUpgrade {
public:
    DatabaseUpgrade(Database &db, QString oldVersion, QString newVersion, QString fullVersion);
    QString oldVersion() const { return m_old; } // four digits, as `oldVersion`
    QString newVersion() const { return m_new; } // four digits, as `NewVersion`
    // False (with the reason) when this program cannot bring the database up to date.
    bool canUpgrade(QString *why = nullptr) const;
    // progress(done, total) after each step. Throws DbError; nothing is half applied
    // (each script is one transaction) and an embedded database was copied first.
    void run(const std::function<void(int, int)> &progress = {});
    QString backupPath() const { return m_backup; }
    Database &database() const { return m_db; }
    bool done() const { return m_done; }

    // Makes `updateVersion` the active row of Updates (one transaction).
    static void recordVersion(Database &db, const QString &updateVersion, const QString &info);

    // The steps an upgrade runs after the scripts (the parameter and rights rows of every
    // company, the users' rows, the old fiscal years), each recorded when done so a second
    // run changes nothing; the administration area installs them. They return what they did,
    // one line each.
    using FollowUp = std::function<QStringList(Database &db, const QString &fromVersion, const QString &toVersion)>;
    static void setFollowUp(FollowUp steps);
    static QStringList runFollowUp(Database &db, const QString &fromVersion, const QString &toVersion);

    // What the last run did, one line per script and step (the form keeps it in a file).
    QStringList log() const { return m_log; }
    // The session's `online`: "0" stores the program in the database after the upgrade.
    QString online;

private:
    Database &m_db;
    QString m_old, m_new, m_full, m_backup;
    QStringList m_log;
    bool m_done = false;
};

// What the start-up asks and tells the user. The program answers with real dialogs; each
// call is modal.
class StartupPrompts {
public:
    virtual ~StartupPrompts() = default;
    // The platform's confirmation dialog, Yes and No.
    virtual bool confirm(const QString &text) = 0;
    // A plain message.
    virtual void tell(const QString &text) = 0;
    // The system's message box (ShowMessageBox); returns the modal result.
    virtual int messageBox(const QString &caption, const QString &bigText, const QString &smallText, bool yes, bool no,
                           bool cont, const QString &icon) = 0;
    // The database upgrade form, modal.
    virtual void upgradeDatabase(DatabaseUpgrade &upgrade) = 0;
    // The download updater of a newer program.
    virtual void programUpdate() = 0;
    // The modal login; returns GOOD_LOGIN.
    virtual bool login() = 0;
};

// The start-up of the main window's first show, without widgets: the connection from
// sql.dat (or the local database of Offline.ini), the versions, the fiscal year and the
// login. Every stop shows its text through the prompts and makes run() return false.
class StartupSequence {
public:
    enum class Stop {
        None,
        NoConnectionFile,
        NoOfflineSettings,
        DeclinedLocal,
        LocalFailed,
        ActiveUpdates,
        VersionMismatch,
        LoginFailed,
        SetupFailed,
    };
    enum class Result { Stopped, Running, PendingUpload };

    StartupSequence(DataModule &data, Session &session, StartupPrompts &prompts);
    ~StartupSequence();

    // The program's full version; tests set others.
    QString fullVersion = programVersion();
    // The edition chosen by the installation.
    int edition = 1;

    Result run();
    Stop stop() const { return m_stop; }

    // The steps, in order (run() calls them; tests call them one by one).
    bool connect();            // connection file, main connection, offline fallback
    // An empty database gets what kovira-setup gives one (schema, demo company) instead of
    // an upgrade; the administrator's password is shown once.
    bool prepareEmptyDatabase();
    void readSystemParameters(); // "OnLine", "Update_BUILD"
    bool checkVersions();      // versions, upgrade or update, fiscal year, mismatch stop
    void ensureFiscalPeriod(int year);
    bool login();
    // After the login: online work entered offline still waits for upload.
    bool pendingOfflineWork() const;

    // Offline mode: the probe of the online database. Interval 0 = never probed.
    int onlineCheckIntervalMs() const { return m_probeIntervalMs; }
    // True once the online database answers (the user was told to restart).
    bool probeOnline();
    const ConnectionSettings &onlineSettings() const { return m_online; }

    // Offer of a synchronisation when the last one is older than allowed (online only).
    // Returns true when the user asked for it.
    bool checkLastSync(const QDate &today = QDate::currentDate());

    // The close question of the main window.
    bool confirmClose();

    static QString text(Stop stop);

private:
    bool fail(Stop stop, const QString &text);
    void openChecked(const ConnectionSettings &settings);

    DataModule &m_data;
    Session &m_session;
    StartupPrompts &m_prompts;
    Stop m_stop = Stop::None;
    ConnectionSettings m_online;
    int m_probeIntervalMs = 0;
    std::unique_ptr<Database> m_probe;
};

} // namespace kovira
