#pragma once

// The refresh of the local copy from the online database: every table with one integer key
// is brought in line with its online rows, the online side winning. The local database is
// the SQLite file of Offline.ini; the online one the main connection.

#include "database/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kovira::exchange {

struct OfflineSettings;

struct RefreshTable {
    QString name;        // the local spelling
    QString key;         // its one integer key
    QStringList columns; // the columns both sides have, key first
    QString onlineName;  // the same as the online catalogue spells them
    QStringList onlineColumns;
    QDateTime started, ended;
    QString result;      // "" before the run, "Done" or the error
    qint64 deleted = 0, updated = 0;
};

class OfflineRefresh {
public:
    enum class Refusal { None, VersionMismatch, PendingWork };

    OfflineRefresh(Database &online, Database &local);

    // The local copy named by the settings; throws DbError when it cannot be opened.
    static std::unique_ptr<Database> openLocal(const OfflineSettings &settings);

    // The schema version each side shows (its active Updates row, else its latest script).
    static QString versionText(Database &db);
    // Work stored offline that waits for upload: a set upload mark in the file, or a local
    // document or movement still marked offline.
    static bool pendingWork(Database &local, const QString &iniPath);

    // Why the refresh may not run: the two databases must carry the same schema scripts,
    // and a refresh would delete what waits for upload.
    Refusal check(const QString &iniPath);
    static QString text(Refusal refusal);

    // The tables to refresh, by name: one integer key on both sides, less DoNotSyncTables
    // and the tables that describe the local database itself.
    QList<RefreshTable> tables();

    // One table in one local transaction: the rows gone online deleted, those that differ
    // written; both sides read in key order, so memory stays flat. False (with the result
    // set) when the table stayed as it was.
    bool refresh(RefreshTable &table);

    // Every table in turn; progress(index) before and after each. The date of a clean run
    // goes into `iniPath`. Returns the number of tables that failed.
    int run(QList<RefreshTable> &list, const QString &iniPath, const std::function<void(int)> &progress = {});

    // Tables the refresh never touches (the local database's own identity and schema).
    static QStringList ownTables();

private:
    Database &m_online;
    Database &m_local;
};

} // namespace kovira::exchange
