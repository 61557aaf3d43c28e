/*
 * Drives the main window's background work. The constructor makes the timers from a table, binds
 * them to slots and connects the polls, the cheque notice and the recovery to dialogs and forms;
 * loggedIn then starts the timers that wait for a login and polls once straight away. A slot works
 * on the main thread through guarded, calls a hook, or starts a worker whose signals come back to
 * this object. Database, session and windows are held by pointer and used throughout, so they must
 * outlive this object.
 */
#include "app/ui/background/BackgroundServices.h"

#include "app/model/background/BackgroundRules.h"
#include "app/model/background/TimerTable.h"
#include "app/model/background/Workers.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Login.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/dialogs/StartupDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

namespace kovira::background {

// The new object belongs to parent; with a null parent the caller has to delete it.
BackgroundServices *BackgroundServices::start(BackgroundHooks hooks, QObject *parent)
{
    return new BackgroundServices(std::move(hooks), parent);
}

// db and session are dereferenced at once, so both hooks must be set; window and mdi may be null.
// The timers have to exist first, because the bindings and the polls below look them up.
BackgroundServices::BackgroundServices(BackgroundHooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("BackgroundServices"));
    Database &db = *m_hooks.db;
    Session &session = *m_hooks.session;
    for (const TimerSpec &spec : mainWindowTimers()) {
        // Rows of the table with another owner get no timer here.
        if (spec.owner != TimerSpec::Owner::BackgroundServices)
            continue;
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(spec.name));
        t->setInterval(spec.intervalMs);
        t->setSingleShot(!spec.repeating);
        // The name from the table is the key under which bind, loggedIn and the slots find the
        // timer again. A name that is not in the map gives a null pointer, so a renamed row has to
        // be followed in all of them.
        m_timers.insert(t->objectName(), t);
    }
    auto bind = [this](const char *name, void (BackgroundServices::*slot)()) {
        connect(m_timers.value(QString::fromLatin1(name)), &QTimer::timeout, this, slot);
    };
    bind("CheckInternetConnection", &BackgroundServices::CheckInternetConnectionTimer);
    bind("CheckBannersTimer", &BackgroundServices::CheckBannersTimerTimer);
    bind("CheckNewsTimer", &BackgroundServices::CheckNewsTimerTimer);
    bind("CheckExpiredBills", &BackgroundServices::CheckExpiredBillsTimer);
    bind("CheckBirthdays", &BackgroundServices::CheckBirthdaysTimer);
    bind("CheckRemindersTimer", &BackgroundServices::CheckRemindersTimerTimer);
    bind("CheckMessagesTimer", &BackgroundServices::CheckMessagesTimerTimer);
    bind("PingDataBaseTimer", &BackgroundServices::PingDataBaseTimerTimer);
    bind("SyncTimer", &BackgroundServices::SyncTimerTimer);

    if (m_hooks.window) {
        auto *main = qobject_cast<QMainWindow *>(m_hooks.window);
        // In a QMainWindow the status bar places the label. Any other window gets a free label at
        // 10, 70, and without a window internet_lbl stays null, which is why its users test it.
        if (main) {
            internet_lbl = new QLabel(main->statusBar());
            main->statusBar()->addPermanentWidget(internet_lbl);
        } else {
            internet_lbl = new QLabel(m_hooks.mdi ? static_cast<QWidget *>(m_hooks.mdi) : m_hooks.window);
            internet_lbl->move(10, 70);
        }
        internet_lbl->setObjectName(QStringLiteral("internet_lbl"));
    }

    BackgroundPolls::Hooks polls;
    polls.openReminder = [this](qint64 id, const QPoint &pos) { openReminder(id, pos); };
    polls.openMessage = [this](qint64 id, const QPoint &pos) { openMessage(id, pos); };
    polls.reminderShown = [this](qint64 id) { return reminderShown(id); };
    polls.beep = [] { QApplication::beep(); };
    polls.askBackup = [](int days) {
        return ShowMessageBox(texts::backupCaption(), texts::backupBig(), texts::backupSmall(days), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    polls.openBackup = m_hooks.openBackup;
    // This class never starts the reminder and message timers itself; it hands them to the polls
    // and only answers their timeouts.
    m_polls = std::make_unique<BackgroundPolls>(db, session, polls, m_timers.value(QStringLiteral("CheckRemindersTimer")),
                                                m_timers.value(QStringLiteral("CheckMessagesTimer")));

    ChequeNotice::Hooks cheques;
    cheques.inform = [this](const QString &text) { messageDialog(m_hooks.window, text); };
    cheques.ask = [this](const QString &text) { return confirmDialog(m_hooks.window, text); };
    cheques.openSearch = [this](const QDate &from, const QDate &to) {
        QWidget *form = FormRegistry::global().create(QStringLiteral("TBillsAdvSearch_form"), m_hooks.mdi);
        if (!form)
            return;
        // The search criteria travel as properties and are set before the form is shown. The
        // registry returns a plain QWidget, so the form's class need not be known here.
        form->setProperty("start_dateOfExpiry", from);
        form->setProperty("end_dateOfExpiry", to);
        form->setProperty("issuedBy", 0);
        form->setProperty("billstate_id", 0);
        if (m_hooks.mdi)
            m_hooks.mdi->addSubWindow(form);
        form->show();
    };
    m_cheques = std::make_unique<ChequeNotice>(db, session, cheques);

    ConnectionRecovery::Hooks rec;
    rec.setMenuVisible = m_hooks.setMenuVisible;
    rec.askReconnect = [this] {
        return MessageDlgCaptions(texts::reconnectQuestion(), QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, {})
               == mrOk;
    };
    rec.showMessage = [this](const QString &text) { messageDialog(m_hooks.window, text); };
    // Without a hook the program leaves the event loop with exit code 1.
    rec.endProgram = m_hooks.endProgram ? m_hooks.endProgram : [] { QApplication::exit(1); };
    rec.showError = [this](const QString &text) { errorDialog(m_hooks.window, text); };
    rec.closeChildWindows = [this] {
        if (!m_hooks.mdi)
            return;
        // A window with unsaved changes stays open: the connection object is the same, so
        // its work can still be stored once the server is back.
        for (QMdiSubWindow *sub : m_hooks.mdi->subWindowList()) {
            // The mark for unsaved changes may sit on the subwindow or on the form inside it, so
            // both are asked.
            QWidget *w = sub->widget();
            if (sub->isWindowModified() || (w && w->isWindowModified()))
                continue;
            sub->close();
        }
    };
    rec.reloadRights = m_hooks.reloadRights;
    rec.reopenSharedLists = m_hooks.reopenSharedLists;
    m_recovery = new ConnectionRecovery(db, rec, this);
    // Gives DataModule the same way back that the recovery uses. ReconnectBasicDatasets runs only
    // once reconnectInPlace has succeeded, and the result is true only when both have.
    if (DataModule *dm = DataModule::instance())
        dm->reconnectMain = [this, &db](QString *error) {
            return reconnectInPlace(db, m_recovery->connectTimeoutSeconds, error) && m_recovery->ReconnectBasicDatasets();
        };

    // Periodic from the creation of the window.
    m_timers.value(QStringLiteral("PingDataBaseTimer"))->start();
    m_timers.value(QStringLiteral("SyncTimer"))->start();
}

BackgroundServices::~BackgroundServices() = default;

void BackgroundServices::loggedIn()
{
    for (const char *name : {"CheckInternetConnection", "CheckBannersTimer", "CheckNewsTimer", "CheckExpiredBills", "CheckBirthdays"}) {
        QTimer *t = m_timers.value(QString::fromLatin1(name));
        // The interval is taken from the table again because a check may have changed it:
        // CheckInternetConnection runs at 60000 ms after its first answer. A second login in the
        // same run thus starts with the same delays as the first.
        t->setInterval(findTimer(QString::fromLatin1(name))->intervalMs);
        t->start();
    }
    // Each check has its own guard, so a database error in one does not keep the next from
    // running.
    guarded([this] { m_polls->PollReminders(); });
    guarded([this] { m_polls->PollMessages(); });
    guarded([this] { m_polls->CheckLastBackup(); });
}

void BackgroundServices::handleException(const std::exception &error) { m_recovery->handleException(error); }

// A DbError may mean a lost connection and goes to the recovery, while a ParameterError is only
// shown. Exceptions of other types leave this method. The body is cut off where it threw, so it
// must not leave half-done state behind.
void BackgroundServices::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const DbError &e) {
        m_recovery->handleError(e);
    } catch (const ParameterError &e) {
        errorDialog(m_hooks.window, e.message());
    }
}

void BackgroundServices::alignLabels()
{
    if (!m_hooks.window)
        return;
    const int width = m_hooks.window->width();
    for (const char *name : {"version_lbl", "Up2ChangeDate_lbl", "internet_lbl"}) {
        // The status bar places its own notices.
        auto *label = m_hooks.window->findChild<QLabel *>(QString::fromLatin1(name));
        // Puts the label's right edge 50 pixels inside the window's: with a window 1000 wide and a
        // label 120 wide, x becomes 830. The height on the form is kept.
        if (label && !qobject_cast<QStatusBar *>(label->parentWidget()))
            label->move(width - label->width() - 50, label->y());
    }
}

// The timer is stopped here and started again only when an answer arrives, so it cannot launch a
// second check while one is under way. A wrong host or a failure leaves it stopped and sets
// m_pingStopped; a later loggedIn starts the timer once more, but the check then ends at that
// flag.
void BackgroundServices::CheckInternetConnectionTimer()
{
    QTimer *timer = m_timers.value(QStringLiteral("CheckInternetConnection"));
    timer->stop();
    alignLabels();
    // An empty host means the workstation checks nothing.
    if (m_pingStopped || m_hooks.session->DefaultPingCheck.trimmed().isEmpty())
        return;
    auto *worker = new TCheckInternetConnectionThread(m_hooks.session->DefaultPingCheck, m_hooks.ping);
    connect(worker, &TCheckInternetConnectionThread::answered, this, [this, timer](bool reply, qint64 ms) {
        // CheckNewsTimerTimer reads this flag and skips the news while it is false.
        m_hooks.session->InternetConnection = reply;
        if (internet_lbl) {
            internet_lbl->setText(internetText(reply, ms));
            internet_lbl->adjustSize();
        }
        // From the first answer on the check repeats every minute, counted from the answer and not
        // from the start of the check.
        timer->setInterval(60000);
        timer->start();
        emit internetChecked(reply);
    });
    connect(worker, &TCheckInternetConnectionThread::invalidHost, this, [this] {
        m_pingStopped = true; // the parameter is wrong: no more checks in this run
        messageDialog(m_hooks.window, texts::badPingHost());
    });
    connect(worker, &TCheckInternetConnectionThread::failed, this, [this](const QString &cls, const QString &msg) {
        m_pingStopped = true;
        MessageDlgCaptions(cls + QStringLiteral(" -peos- ") + msg, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel, {});
    });
    startWorker(worker);
}

// Makes one attempt per login: the timer is stopped and not started again here, so a check skipped
// by the conditions below is not made up for until loggedIn runs again.
void BackgroundServices::CheckNewsTimerTimer()
{
    m_timers.value(QStringLiteral("CheckNewsTimer"))->stop();
    Session &s = *m_hooks.session;
    if (!s.InternetConnection || s.Program_ID != 2 || (m_hooks.loginVisible && m_hooks.loginVisible()) || !m_hooks.newsSettings)
        return;
    ConnectionSettings news;
    // The hook runs on the main thread and may raise a DbError; the recovery takes it and no
    // worker is started.
    try {
        news = m_hooks.newsSettings();
    } catch (const DbError &e) {
        m_recovery->handleError(e);
        return;
    }
    // The worker gets connection settings and not the Database object, because a Qt SQL connection
    // may only be used in the thread that created it. The birthday and ping workers are given
    // settings for the same reason.
    auto *worker = new TCheckNewsThread(m_hooks.db->settings(), news, s.User_ID);
    connect(worker, &TCheckNewsThread::connectionFailed, this, [this] { messageDialog(m_hooks.window, texts::newsFailed()); });
    connect(worker, &TCheckNewsThread::newsCount, this, [this](qint64 count) {
        // Emitted for each count that arrives, 0 included; the question to the user follows from 1
        // upwards.
        emit newsCounted(count);
        if (count <= 0)
            return;
        if (ShowMessageBox(texts::newsCaption(count), texts::newsBig(), texts::newsSmall(), true, true, false, QStringLiteral("Attention"))
            != mrYes)
            return;
        if (QWidget *form = FormRegistry::global().create(QStringLiteral("Tnews_form"), m_hooks.mdi)) {
            if (m_hooks.mdi)
                m_hooks.mdi->addSubWindow(form);
            form->show();
        }
    });
    startWorker(worker);
}

void BackgroundServices::CheckExpiredBillsTimer()
{
    m_timers.value(QStringLiteral("CheckExpiredBills"))->stop();
    guarded([this] { m_cheques->CheckExpiredBills(); });
}

void BackgroundServices::CheckBirthdaysTimer()
{
    m_timers.value(QStringLiteral("CheckBirthdays"))->stop();
    const Session &s = *m_hooks.session;
    auto *worker = new TBirthdayCheckThread(m_hooks.db->settings(), s.Company_ID, s.User_ID,
                                            RegionalFormats::program().shortDateFormat);
    connect(worker, &TBirthdayCheckThread::birthdayCount, this, &BackgroundServices::showBirthdays);
    startWorker(worker);
}

// Runs on the main thread, as it opens windows. A count of 0 gets a short message; otherwise the
// notice form is shown, or a question when the registry has no such form.
void BackgroundServices::showBirthdays(qint64 count)
{
    emit birthdaysCounted(count);
    if (count == 0) {
        messageDialog(m_hooks.window, texts::noBirthdays());
        return;
    }
    // A tool window over the main window, centred on it.
    QWidget *form = FormRegistry::global().create(QStringLiteral("TBirthdayDialogShow_Form"), m_hooks.window);
    if (!form) {
        // Until customer communication brings its notice window, its question in a message
        // box: yes opens the customer index on today's birthdays, the search left to the user.
        if (ShowMessageBox(QStringLiteral(" Γενέθλια Πελατών"), birthdayNoticeText(count), QString(), true, true, false, QStringLiteral("Attention"))
            != mrYes)
            return;
        if (QWidget *index = FormRegistry::global().create(QStringLiteral("TcustomersAdvSearch_form"), m_hooks.mdi)) {
            // The date is handed over before the form is shown, and the search is not started from
            // here.
            QMetaObject::invokeMethod(index, "presetBirthday", Q_ARG(QDate, QDate::currentDate()));
            if (m_hooks.mdi)
                m_hooks.mdi->addSubWindow(index);
            index->show();
        }
        return;
    }
    // The method is found by its name at run time. A changed name or argument type in the form
    // still compiles here, but the call then fails and the count does not arrive.
    QMetaObject::invokeMethod(form, "setCount", Q_ARG(qint64, count));
    // Half the form's size is taken off the window's centre: a centre of 800, 450 and a form of
    // 400 by 200 give 600, 350.
    if (m_hooks.window)
        form->move(m_hooks.window->geometry().center() - QPoint(form->width() / 2, form->height() / 2));
    form->show();
}

void BackgroundServices::PingDataBaseTimerTimer() { startWorker(new TPingQueryThread(m_hooks.db->settings())); }

void BackgroundServices::SyncTimerTimer()
{
    QTimer *timer = m_timers.value(QStringLiteral("SyncTimer"));
    timer->stop();
    // The rate is in minutes: 5 becomes 300000 ms. It is read at each tick, so a changed rate
    // counts from the next round on.
    timer->setInterval(m_hooks.session->GDriveSyncRate * 60000);
    if (m_hooks.syncGDrive)
        m_hooks.syncGDrive();
    // 0: no further upload in this run (a Qt timer of 0 would fire at once, again and again).
    if (timer->interval() > 0)
        timer->start();
}

// Runs once per login, as only loggedIn starts this timer.
void BackgroundServices::CheckBannersTimerTimer()
{
    m_timers.value(QStringLiteral("CheckBannersTimer"))->stop();
    if (m_hooks.downloadBanner)
        m_hooks.downloadBanner();
}

void BackgroundServices::CheckRemindersTimerTimer() { guarded([this] { m_polls->PollReminders(); }); }

void BackgroundServices::CheckMessagesTimerTimer() { guarded([this] { m_polls->PollMessages(); }); }

// The pop-ups are customer communication's, made through the registry and told their id;
// each keeps its own size and cascades from the area's top left.
void BackgroundServices::showPopup(QWidget *form, const QPoint &pos)
{
    // Inside the area the subwindow is what moves and the form merely fills it, so pos is applied
    // to the subwindow. Without an area, or when none comes back, the form itself is placed.
    QMdiSubWindow *sub = m_hooks.mdi ? FormWindows::showInArea(form, m_hooks.mdi) : nullptr;
    QWidget *shown = sub ? static_cast<QWidget *>(sub) : form;
    shown->move(pos);
    shown->show();
}

void BackgroundServices::openReminder(qint64 id, const QPoint &pos)
{
    QWidget *form = FormRegistry::global().create(QStringLiteral("TReminderShow_form"));
    if (!form)
        return;
    // Deletion on close turns the QPointer in m_reminderPopups null, and reminderShown relies on
    // that to see that the pop-up is gone.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(form, "openReminder", Q_ARG(qint64, id));
    m_reminderPopups.insert(id, form);
    showPopup(form, pos);
}

// Lets the polls ask whether a reminder is still on screen before opening it again. An id never
// shown and one whose pop-up was closed both give a null pointer; the stale entry is dropped on
// the way.
bool BackgroundServices::reminderShown(qint64 id)
{
    const QPointer<QWidget> form = m_reminderPopups.value(id);
    if (form) // freed when it closes
        return true;
    m_reminderPopups.remove(id);
    return false;
}

// Message pop-ups are not recorded as the reminders are, so each call opens a new window.
void BackgroundServices::openMessage(qint64 id, const QPoint &pos)
{
    QWidget *form = FormRegistry::global().create(QStringLiteral("TMessageShow_form"));
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(form, "openMessage", Q_ARG(qint64, id));
    showPopup(form, pos);
}

} // namespace kovira::background
