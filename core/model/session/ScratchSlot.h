#pragma once

#include <QString>

namespace kovira {

// The key of this program window's scratch rows (document lines being entered):
// "<host>/<slot>", the slot being the lowest number whose lock file in Uses/ this
// process could take. A second window of the same user on the same workstation gets
// another slot; a program that ended abruptly leaves its slot free for the next start,
// which then finds the unfinished lines.
class ScratchSlot {
public:
    // Takes (once per process) and returns the key; kept until the process ends.
    static QString acquire();
    // Frees the slot now (tests).
    static void release();
};

} // namespace kovira
