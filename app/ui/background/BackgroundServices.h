#pragma once

#include "app/model/background/BackgroundPolls.h"
#include "app/model/background/ChequeNotice.h"
#include "app/model/background/ConnectionLoss.h"
#include "app/model/background/Reachability.h"
#include "database/Database.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QTimer;
class QWidget;

namespace kovira {
class Session;
} // namespace kovira

namespace kovira::background {

// What the background work needs of the main window, without knowing it.
struct BackgroundHooks {
    QWidget *window = nullptr; // parent of dialogs; its width places the information labels
    QMdiArea *mdi = nullptr;   // the pop-ups open here; its children are closed after a reconnection
    Database *db = nullptr;    // the main connection (reconnected in place)
    Session *session = nullptr;
    std::function<void(bool)> setMenuVisible;   // main_toolbar and the menu bars
    std::function<void()> reloadRights;         // Get_User_Rights and hidden fields, applied to the menu
    std::function<QString()> reopenSharedLists; // the shared lookup lists; empty on success
    std::function<ConnectionSettings()> newsSettings; // the news database (DataModule::centralSettings)
    std::function<bool()> loginVisible;
    std::function<void()> syncGDrive;     // cloud upload (hidden button syncGDrive)
    std::function<void()> downloadBanner; // banner (hidden button DownloadImageBanner)
    std::function<void()> openBackup;     // Tbackup_form
    std::function<void()> endProgram;     // default: QApplication::exit(1)
    PingOptions ping;                     // the reachability check's settings
};

// The periodic and delayed work of the main window: its timers, the workers, the polls
// and the connection-loss recovery. start() at the window's creation, loggedIn() after a
// successful login.
class BackgroundServices : public QObject {
    Q_OBJECT
public:
    static BackgroundServices *start(BackgroundHooks hooks, QObject *parent);
    ~BackgroundServices() override;

    void loggedIn();
    // The application-wide error handler (ApplicationEvents1Exception).
    void handleException(const std::exception &error);

    QTimer *timer(const QString &name) const { return m_timers.value(name); }
    ConnectionRecovery *recovery() const { return m_recovery; }
    BackgroundPolls &polls() { return *m_polls; }
    ChequeNotice &cheques() { return *m_cheques; }
    QLabel *internet_lbl = nullptr;

    // The birthday notice on the main thread.
    void showBirthdays(qint64 count);

public slots:
    void CheckInternetConnectionTimer();
    void CheckNewsTimerTimer();
    void CheckExpiredBillsTimer();
    void CheckBirthdaysTimer();
    void PingDataBaseTimerTimer();
    void SyncTimerTimer();
    void CheckBannersTimerTimer();
    void CheckRemindersTimerTimer();
    void CheckMessagesTimerTimer();

signals:
    void internetChecked(bool reply);
    void birthdaysCounted(qint64 count);
    void newsCounted(qint64 count);

private:
    explicit BackgroundServices(BackgroundHooks hooks, QObject *parent);
    void alignLabels();
    void openReminder(qint64 id, const QPoint &pos);
    void openMessage(qint64 id, const QPoint &pos);
    void showPopup(QWidget *form, const QPoint &pos);
    // A pop-up of the reminder is open already.
    bool reminderShown(qint64 id);
    // Runs a main-thread check; its database error goes to the recovery.
    void guarded(const std::function<void()> &body);

    BackgroundHooks m_hooks;
    QHash<QString, QTimer *> m_timers;
    ConnectionRecovery *m_recovery = nullptr;
    std::unique_ptr<BackgroundPolls> m_polls;
    std::unique_ptr<ChequeNotice> m_cheques;
    bool m_pingStopped = false;
    QHash<qint64, QPointer<QWidget>> m_reminderPopups;
};

} // namespace kovira::background
