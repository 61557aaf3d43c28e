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
};

} // namespace kovira
