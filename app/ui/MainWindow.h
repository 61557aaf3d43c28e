#pragma once

#include "core/model/startup/Startup.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QMdiArea;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;
class QToolBar;

namespace kovira {

namespace background {
class BackgroundServices;
} // namespace background
namespace banner {
class BannerImage;
} // namespace banner
namespace cloud {
class GDriveSync;
} // namespace cloud
namespace docs {
class DocumentLaunchers;
class SharedOpeners;
} // namespace docs

class EditorLimits;
class DataModule;
class FormFrame;
class MainLookups;
class MainMenu;
class Session;
class SharedLookups;
class UserRights;
class TLogin_Form;
class WidgetPrompts;

// The main window `TMain_Form`: the MDI area, the bottom bar and, on its first show, the
// start-up sequence. It owns nothing of the session's logic; StartupSequence decides.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(DataModule &data, Session &session, TLogin_Form *login, QWidget *parent = nullptr);
    ~MainWindow() override;
    QMdiArea *mdiArea() const { return m_mdi; }
    Session &session() const { return m_session; }
    DataModule &dataModule() const { return m_data; }
    StartupSequence *startup() const { return m_startup.get(); }
    MainMenu *mainMenu() const { return m_menu; }
    // The typed lookup dialogs every form picks records through; null before login.
    MainLookups *lookups() const { return m_lookups.get(); }
    // The shared lookup lists of the session's company; null before login.
    SharedLookups *sharedLists() const { return m_sharedLists.get(); }
    // The one way every form opens documents and transactions; null before login.
    docs::DocumentLaunchers *documentLaunchers() const { return m_launchers.get(); }
    docs::SharedOpeners *sharedOpeners() const { return m_openers.get(); }
    // Timers, workers and the connection-loss recovery; null before login.
    background::BackgroundServices *background() const { return m_background; }
    // Stores the edition and shows its title; always true.
    bool SetProgram_ID(int Prog_ID);

    QLabel *RzStatusPane1 = nullptr; // company, user and server
    QLabel *RzStatusPane2 = nullptr; // busy / done
    QLabel *RzStatusPane3 = nullptr; // shops
    QLabel *SyncPane = nullptr;
    banner::BannerImage *BannerImage = nullptr;
    cloud::GDriveSync *m_gdrive = nullptr;
    QLabel *RzClockStatus1 = nullptr;
    QProgressBar *RzProgressStatus1 = nullptr;
    QLabel *Offline_lbl = nullptr;
    QLabel *version_lbl = nullptr;
    QLabel *Up2ChangeDate_lbl = nullptr;
    QToolBar *main_toolbar = nullptr;
    QTimer *Timer1 = nullptr;                    // clears the busy/done pane every 5 s
    QTimer *CheckOnlineDBAvailability = nullptr; // offline: probes the online database
    QSystemTrayIcon *Reminder = nullptr;         // the tray icon; balloons of the forms go to it

signals:
    // The start-up ended: ok false means the program ends.
    void startupFinished(bool ok);

public slots:
    void FormShow();
    void CheckOnlineDBAvailabilityTimer();
    void RzClockStatus1TimerExpired();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void afterLogin(StartupSequence::Result result);
    void openBoardsAtStart();
    // Rights, hidden fields and the form frame of the logged-in user; the menu follows them.
    void loadUserContext();
    void startBackground();

    DataModule &m_data;
    Session &m_session;
    TLogin_Form *m_login;
    QMdiArea *m_mdi = nullptr;
    std::unique_ptr<WidgetPrompts> m_prompts;
    std::unique_ptr<StartupSequence> m_startup;
    std::unique_ptr<UserRights> m_rights;
    std::unique_ptr<FormFrame> m_frame;
    std::unique_ptr<EditorLimits> m_limits;
    std::unique_ptr<MainLookups> m_lookups;
    std::unique_ptr<SharedLookups> m_sharedLists;
    std::unique_ptr<docs::DocumentLaunchers> m_launchers;
    std::unique_ptr<docs::SharedOpeners> m_openers;
    background::BackgroundServices *m_background = nullptr; // a child of the window
    MainMenu *m_menu = nullptr;
    bool m_shown = false;
    bool m_running = false;
};

} // namespace kovira
