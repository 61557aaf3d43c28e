#include "database/WalCheckpointer.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kovira {

struct WalCheckpointer::State {
    QString file;
    mutable std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
    bool pending = false;
    qint64 done = 0;
    std::thread thread;
};

namespace {

std::mutex registryMutex;
QHash<QString, std::weak_ptr<WalCheckpointer>> &registry()
{
    static QHash<QString, std::weak_ptr<WalCheckpointer>> all; // by canonical file path
    return all;
}

// Opens the checkpoint connection and its WAL (a connection opens the WAL with its first read).
sqlite3 *openFor(const QString &file)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
        || sqlite3_exec(h, "PRAGMA synchronous=NORMAL; SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    return h;
}

} // namespace

WalCheckpointer::WalCheckpointer(const QString &file) : d(std::make_unique<State>())
{
    d->file = file;
    d->thread = std::thread([s = d.get()] {
        sqlite3 *h = nullptr;
        std::unique_lock lock(s->mutex);
        for (;;) {
            s->cv.wait(lock, [s] { return s->stop || s->pending; });
            if (s->stop)
                break;
            s->pending = false;
            lock.unlock();
            if (!h)
                h = openFor(s->file);
            int log = 0, copied = 0;
            const bool ran = h && sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK;
            lock.lock();
            if (ran)
                ++s->done;
            // A reader still on old frames keeps part of the WAL: let a few commits pass
            // before the next try instead of trying again after each one.
            if (!ran || copied < log)
                s->cv.wait_for(lock, std::chrono::milliseconds(50), [s] { return s->stop; });
        }
        lock.unlock();
        sqlite3_close(h);
    });
}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stop = true;
    }
    d->cv.notify_one();
    d->thread.join();
}

std::shared_ptr<WalCheckpointer> WalCheckpointer::attach(sqlite3 *db, const QString &file)
{
    const QString key = QFileInfo(file).canonicalFilePath();
    if (key.isEmpty())
        return nullptr;
    std::shared_ptr<WalCheckpointer> c;
    {
        std::lock_guard lock(registryMutex);
        c = registry().value(key).lock();
        if (!c) {
            c.reset(new WalCheckpointer(key));
            registry().insert(key, c);
        }
    }
    // Replaces SQLite's automatic checkpoint on this connection (it is a commit hook too).
    sqlite3_wal_hook(db, &WalCheckpointer::onCommit, c.get());
    // A WAL that grew to the bound is cut back when it starts over.
    sqlite3_exec(db, "PRAGMA journal_size_limit=8388608", nullptr, nullptr, nullptr);
    return c;
}

std::shared_ptr<WalCheckpointer> WalCheckpointer::serving(const QString &file)
{
    std::lock_guard lock(registryMutex);
    return registry().value(QFileInfo(file).canonicalFilePath()).lock();
}

qint64 WalCheckpointer::checkpoints() const
{
    std::lock_guard lock(d->mutex);
    return d->done;
}

void WalCheckpointer::wake()
{
    {
        std::lock_guard lock(d->mutex);
        if (d->pending)
            return;
        d->pending = true;
    }
    d->cv.notify_one();
}

int WalCheckpointer::onCommit(void *self, sqlite3 *db, const char *name, int pages)
{
    if (pages >= HardPages)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= SoftPages)
        static_cast<WalCheckpointer *>(self)->wake();
    return SQLITE_OK;
}

} // namespace kovira
