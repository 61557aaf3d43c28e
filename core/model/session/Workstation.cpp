#include "core/model/session/Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kovira {

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString Workstation::folder()
{
    if (!overridden().isEmpty())
        return overridden();
    const QString env = qEnvironmentVariable("KOVIRA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral("sql.dat"))))
        return exeDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Workstation::path(const QString &relative) { return QDir(folder()).filePath(relative); }

QString Workstation::usesFolder()
{
    const QString p = path(QStringLiteral("Uses"));
    QDir().mkpath(p);
    return p;
}

QString Workstation::tempFolder()
{
    const QString p = path(QStringLiteral("Temp"));
    QDir().mkpath(p);
    return p;
}

void Workstation::setFolder(const QString &folder) { overridden() = folder; }

} // namespace kovira
