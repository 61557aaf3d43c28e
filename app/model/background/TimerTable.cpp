/*
 * Holds the main window's timers as one constant table and finds an entry by name. The table is
 * built on the first call and lives until the program ends, so the reference and the pointers
 * handed out stay valid. Nothing here creates or starts a timer.
 */
#include "app/model/background/TimerTable.h"

namespace kovira::background {

const QList<TimerSpec> &mainWindowTimers()
{
    using S = TimerSpec::Start;
    using O = TimerSpec::Owner;
    // Rows are filled by position, so a field inserted in the middle of TimerSpec means changing
    // every row. The rearm and starts texts are descriptions only. The login timers have rising
    // intervals, from 20 to 150 seconds, so their first checks do not fall together.
    static const QList<TimerSpec> table = {
        {"Timer1", 5000, S::Creation, true, "", "clears the busy/done pane", O::MainWindow},
        {"RzClockStatus1Timer", 1000, S::Creation, true, "", "clock, company, user and server pane", O::MainWindow},
        {"CheckInternetConnection", 20000, S::Login, false, "the ping answer (60000)", "aligns the labels, TCheckInternetConnectionThread",
         O::BackgroundServices},
        {"CheckBannersTimer", 25000, S::Login, false, "", "DownloadImageBanner", O::BackgroundServices},
        {"CheckNewsTimer", 70000, S::Login, false, "", "TCheckNewsThread", O::BackgroundServices},
        {"CheckExpiredBills", 100000, S::Login, false, "", "CheckUnpaidChecks", O::BackgroundServices},
        {"CheckBirthdays", 150000, S::Login, false, "", "TBirthdayCheckThread", O::BackgroundServices},
        {"CheckRemindersTimer", 0, S::Poll, true, "PollReminders (CheckReminders minutes)", "PollReminders", O::BackgroundServices},
        {"CheckMessagesTimer", 0, S::Poll, true, "PollMessages (CheckMessages minutes)", "PollMessages", O::BackgroundServices},
        {"PingDataBaseTimer", 600000, S::Creation, true, "", "TPingQueryThread", O::BackgroundServices},
        {"SyncTimer", 50000, S::Creation, false, "its handler (GDriveSyncRate minutes)", "syncGDrive", O::BackgroundServices},
        {"ReconnectTimer1", 10000, S::ConnectionLost, false, "a failed reconnection", "ReconnectTimer1Timer", O::ConnectionRecovery},
        {"CheckOnlineDBAvailability", 10000, S::OfflineStart, true, "", "probe of the online database", O::MainWindow},
    };
    return table;
}

// The match is exact and case-sensitive; an unknown name gives null, which the caller must test.
const TimerSpec *findTimer(const QString &name)
{
    for (const TimerSpec &t : mainWindowTimers())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

} // namespace kovira::background
