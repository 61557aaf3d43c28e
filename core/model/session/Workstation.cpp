/*
 * Settles which folder the program works in and builds what is missing there, readable by its
 * owner alone. folder() looks the place up again on each call, so every path made through path()
 * follows a later setFolder or a change of KOVIRA_HOME. prepare() goes from the root to its
 * subfolders and then to sql.dat, and stops at the first part that cannot be made.
 */
#include "core/model/session/Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kovira {

namespace {
QString &overridden()
{
    // Built on first use, so setFolder and folder share one value whatever the order of static
    // initialisation.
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
    // The executable's folder wins only if sql.dat is already there; on a new installation the
    // search falls through to the user's data folder, where prepare() then writes one.
    if (!exeDir.isEmpty() && QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral("sql.dat"))))
        return exeDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Workstation::path(const QString &relative) { return QDir(folder()).filePath(relative); }

QString Workstation::usesFolder()
{
    const QString p = path(QStringLiteral("Uses"));
    makePrivateFolder(p);
    return p;
}

QString Workstation::tempFolder()
{
    const QString p = path(QStringLiteral("Temp"));
    makePrivateFolder(p);
    return p;
}

void Workstation::setFolder(const QString &folder) { overridden() = folder; }

namespace {
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnly | QFileDevice::ExeOwner;
} // namespace

bool Workstation::makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // The recursion ends at the nearest ancestor that exists, or at the root, which is its own
    // parent. With only /a present, /a/b/c makes /a/b first.
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    // mkdir with permissions applies them as given, not through the umask.
    return QDir().mkdir(clean, ownerOnlyFolder) || QFileInfo(clean).isDir();
}

bool Workstation::makePrivateFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile f(path);
    // NewOnly refuses a file that appeared after the check above, so its content is not truncated;
    // the second exists() then counts it as success.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return QFileInfo::exists(path);
    // The open narrows the mode only as far as the umask allows; set it outright.
    return f.setPermissions(ownerOnly);
}

bool Workstation::prepare(QString *error)
{
    const QString root = folder();
    auto failed = [&](const QString &what) {
        if (error)
            *error = QStringLiteral("Δεν είναι δυνατή η δημιουργία του %1.").arg(what);
        return false;
    };
    if (!makePrivateFolder(root))
        return failed(root);
    for (const char *sub : {"Uses", "Temp", "RTMs"})
        if (!makePrivateFolder(QDir(root).filePath(QString::fromLatin1(sub))))
            return failed(QDir(root).filePath(QString::fromLatin1(sub)));
    const QString sqlDat = sqlDatPath();
    if (!QFileInfo::exists(sqlDat)) {
        if (!makePrivateFile(sqlDat))
            return failed(sqlDat);
        // The file exists by now with its narrow mode, so opening it again for the text does not
        // widen it.
        QFile f(sqlDat);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text) || f.write("(embedded)\nkovira.db\n") < 0)
            return failed(sqlDat);
    }
    return true;
}

} // namespace kovira
