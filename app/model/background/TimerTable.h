#pragma once

#include <QList>
#include <QString>

namespace kovira::background {

// The main window's timers as data: who starts each, how often it fires, who re-arms it
// and what it starts. BackgroundServices creates the ones it owns from this table.
struct TimerSpec {
    enum class Start { Creation, Login, Poll, ConnectionLost, OfflineStart };
    enum class Owner { MainWindow, BackgroundServices, ConnectionRecovery };
    const char *name;
    int intervalMs; // as defined; 0 = set by whoever starts it
    Start startedBy;
    bool repeating;     // false: the handler disables it before its work
    const char *rearm;  // who enables it again
    const char *starts; // what its handler does
    Owner owner;
};

const QList<TimerSpec> &mainWindowTimers();
const TimerSpec *findTimer(const QString &name);

} // namespace kovira::background
