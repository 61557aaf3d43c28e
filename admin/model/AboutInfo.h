#pragma once

#include <QString>

namespace kovira {

class Database;

// What the about window shows: the active version row of Updates and the free memory.
struct AboutInfo {
    enum class State { One, None, Several };
    State state = State::None;
    QString version;
    QString date; // day/month/year as the field shows it

    static AboutInfo read(Database &db);
    static QString severalText() { return QStringLiteral("Υπάρχουν παραπάνω από μία ενεργοποιημένες ενημερώσεις."); }
    // Free and total physical memory in MiB (from /proc/meminfo); 0 when unknown.
    static qint64 availableMemoryMiB();
    static qint64 totalMemoryMiB();
};

} // namespace kovira
