#pragma once

#include <QString>

namespace kovira {

// The workstation folder holds sql.dat, Offline.ini, Uses/, Temp/ and RTMs/: the
// executable's folder when it holds sql.dat, else the user's data folder. The
// environment variable KOVIRA_HOME, when set, names it outright.
class Workstation {
public:
    static QString folder();
    static QString path(const QString &relative);
    static QString sqlDatPath() { return path(QStringLiteral("sql.dat")); }
    static QString offlineIniPath() { return path(QStringLiteral("Offline.ini")); }
    static QString usesFolder();
    static QString tempFolder();
    // For tests and tools that work on a folder of their own.
    static void setFolder(const QString &folder);

    // Creates the folder, its subfolders and sql.dat (the embedded database kovira.db)
    // where missing: folders 0700 and files 0600 whatever the umask, since they hold the
    // database and the tokens. What exists is left as it is. False with *error when a part
    // cannot be made.
    static bool prepare(QString *error = nullptr);
    // Creates a missing folder and its missing parents, each readable by the owner only.
    static bool makePrivateFolder(const QString &path);
    // Creates a missing file empty and readable by the owner only; an existing one is kept.
    static bool makePrivateFile(const QString &path);
};

} // namespace kovira
