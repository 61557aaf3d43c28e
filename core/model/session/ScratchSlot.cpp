#include "core/model/session/ScratchSlot.h"

#include "core/model/session/Workstation.h"

#include <QDir>
#include <QLockFile>
#include <QCoreApplication>
#include <QSysInfo>

#include <memory>

namespace kovira {

namespace {
std::unique_ptr<QLockFile> g_lock;
QString g_key;
} // namespace

QString ScratchSlot::acquire()
{
    if (!g_key.isEmpty())
        return g_key;
    const QString folder = Workstation::usesFolder();
    QDir().mkpath(folder);
    for (int slot = 0; slot < 64; ++slot) {
        auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("scratch-%1.lock").arg(slot)));
        lock->setStaleLockTime(0); // a lock is stale only when its process is gone
        if (lock->tryLock(0)) {
            g_lock = std::move(lock);
            g_key = QStringLiteral("%1/%2").arg(QSysInfo::machineHostName()).arg(slot);
            return g_key;
        }
    }
    // Every slot taken: fall back to a key of this process alone.
    g_key = QStringLiteral("%1/p%2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
    return g_key;
}

void ScratchSlot::release()
{
    g_lock.reset();
    g_key.clear();
}

} // namespace kovira
