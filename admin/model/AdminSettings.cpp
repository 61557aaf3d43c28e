/*
 * Loads the administration keys from the settings file, reads the public key they point to and
 * checks a typed code against the stored hash.
 */
#include "admin/model/AdminSettings.h"

#include "core/model/session/Settings.h"
#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"
#include "core/procedures/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kovira {

AdminSettings AdminSettings::load()
{
    return loadFile(Workstation::path(InstallationSettings::fileName()));
}

AdminSettings AdminSettings::loadFile(const QString &path)
{
    AdminSettings s;
    IniFile ini;
    if (!QFileInfo::exists(path) || !ini.load(path))
        return s;
    s.serviceCodeHash = ini.value(u"Maintenance", u"ServiceCodeHash").trimmed();
    const QString key = ini.value(u"Update", u"PublicKeyFile").trimmed();
    // Resolved against the settings file's own folder, not the working directory; an absolute path
    // stays as it is.
    if (!key.isEmpty())
        s.publicKeyFile = QDir(QFileInfo(path).absolutePath()).absoluteFilePath(key);
    bool ok = false;
    const int retries = ini.value(u"Update", u"RenameRetries").trimmed().toInt(&ok);
    // Text that is no number keeps 5; 0 becomes 1 and 80 becomes 50.
    if (ok)
        s.renameRetries = qBound(1, retries, 50);
    return s;
}

QByteArray AdminSettings::publicKeyPem() const
{
    if (publicKeyFile.isEmpty())
        return {};
    QFile f(publicKeyFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

bool serviceCodeMatches(const QString &typed, const QString &storedHash)
{
    // Without a stored hash no code matches; overlong input is refused before any hashing.
    if (typed.isEmpty() || storedHash.isEmpty() || typed.size() > 200)
        return false;
    return PasswordHash::verify(typed, storedHash);
}

} // namespace kovira
