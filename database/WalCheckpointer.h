#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace kovira {

// Checkpoints of an embedded database in WAL mode, kept out of the writers' commits. A
// commit that leaves the WAL past `SoftPages` wakes a thread of the process that copies it
// back into the database file (PASSIVE, on a connection of its own, so nobody waits for its
// syncs); a commit that finds it past `HardPages` (the thread cannot keep up, or is held
// off by long readers) checkpoints itself, so the WAL file has a bound. Committed
// transactions are in the WAL whatever the checkpoints do: a crashed program loses none.
class WalCheckpointer {
public:
    static constexpr int SoftPages = 1000;  // SQLite's own automatic checkpoint point
    static constexpr int HardPages = 16000; // about 64 MB of WAL at 4 KiB pages

    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Takes over the automatic checkpoints of writer connection `db` on `file`. The
    // returned object serves every connection of the process to that file and ends with
    // the last of them (keep it until the connection is closed).
    static std::shared_ptr<WalCheckpointer> attach(sqlite3 *db, const QString &file);

    // Checkpoints the thread has run, and the object serving `file` while a connection
    // to it is open (tests).
    qint64 checkpoints() const;
    static std::shared_ptr<WalCheckpointer> serving(const QString &file);

private:
    struct State;
    explicit WalCheckpointer(const QString &file);
    void wake();
    static int onCommit(void *self, sqlite3 *db, const char *name, int pages);
    std::unique_ptr<State> d;
};

} // namespace kovira
