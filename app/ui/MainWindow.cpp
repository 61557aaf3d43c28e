/*
 * Builds the main window, runs the start-up once it is first shown and connects the logged-in
 * session to the menu, the forms and the background work. showEvent() queues FormShow(), which
 * runs the StartupSequence and passes its result to afterLogin(); that builds the menu, loads the
 * user's context, opens the first windows and starts the background services. The rights, form
 * frame, editor limits, launchers and openers belong to the window but are published through
 * process-wide pointers, which the destructor withdraws. Many stored callbacks capture the window,
 * so they must not outlive it.
 */
#include "documents/ui/launch/EntryFormOpener.h"
#include "app/ui/MainWindow.h"

#include "app/model/startup/AfterLogin.h"

#include "app/ui/StartupWidgets.h"
#include "app/ui/UpdaterLauncher.h"
#include "app/ui/TrayIcons.h"
#include "app/model/commands/VoucherCodeLists.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormFrame.h"
#include "core/pick/ui/Lookups.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/Login.h"
#include "core/model/limits/EditorLimits.h"
#include "app/ui/background/BackgroundServices.h"
#include "services/ui/banner/BannerImage.h"
#include "services/ui/cloud/GDriveSync.h"
#include "core/model/session/ScratchSlot.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "core/ui/frame/PartyTasks.h"
#include "core/ui/frame/ReportForm.h"
#include "documents/model/session/EntryFormLock.h"
#include "core/model/session/Session.h"
#include "core/pick/model/SharedLookups.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/login/LoginForm.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

namespace kovira {

namespace {
// The parent owns the label. The name becomes its object name, by which findChild() can reach it.
QLabel *pane(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("QLabel { background: #87CEEB; color: white; font-weight: bold; padding: 0 6px; }"));
    return label;
}
} // namespace

// Builds only the frame, the panes and the timers; what depends on the user stays null until
// loadUserContext(). The login window may be null: the title then comes from editionTitle(), and
// the tray icon's index and the start boards are skipped.
MainWindow::MainWindow(DataModule &data, Session &session, TLogin_Form *login, QWidget *parent)
    : QMainWindow(parent), m_data(data), m_session(session), m_login(login)
{
    setObjectName(QStringLiteral("TMain_Form"));
    setWindowTitle(QStringLiteral("Kovira"));
    Session::setCurrent(&m_session);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    main_toolbar = addToolBar(QStringLiteral("main_toolbar"));
    main_toolbar->setObjectName(QStringLiteral("main_toolbar"));
    m_menu = new MainMenu(this, m_mdi, &m_session);

    FormWindows::setMdiArea(m_mdi);
    Reminder = new QSystemTrayIcon(tray::designIcon(), this);
    Reminder->setObjectName(QStringLiteral("Reminder"));
    Reminder->setToolTip(QStringLiteral("Kovira"));

    QStatusBar *bar = statusBar();
    // The notices live in the status bar: on the MDI area they would be drawn over the forms.
    Offline_lbl = new QLabel(QStringLiteral("Συνδεδεμένος στην τοπική βάση δεδομένων."), bar);
    Offline_lbl->setObjectName(QStringLiteral("Offline_lbl"));
    Offline_lbl->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; padding: 0 6px; }"));
    Offline_lbl->hide();
    Up2ChangeDate_lbl = new QLabel(bar);
    Up2ChangeDate_lbl->setObjectName(QStringLiteral("Up2ChangeDate_lbl"));
    Up2ChangeDate_lbl->hide();
    version_lbl = new QLabel(bar);
    version_lbl->setObjectName(QStringLiteral("version_lbl"));
    bar->setObjectName(QStringLiteral("BottomStatusBar"));
    bar->setFixedHeight(19 + 4);
    RzProgressStatus1 = new QProgressBar(bar);
    RzProgressStatus1->setObjectName(QStringLiteral("RzProgressStatus1"));
    RzProgressStatus1->setMaximumWidth(120);
    RzProgressStatus1->hide();
    RzStatusPane2 = pane(bar, "RzStatusPane2");
    SyncPane = pane(bar, "SyncPane");
    RzStatusPane3 = pane(bar, "RzStatusPane3");
    RzStatusPane1 = pane(bar, "RzStatusPane1");
    RzClockStatus1 = pane(bar, "RzClockStatus1");
    bar->addWidget(RzProgressStatus1);
    // The stretch of 1 here and on RzStatusPane3 makes these two share the free width, while the
    // other widgets keep their own size.
    bar->addWidget(RzStatusPane2, 1);
    bar->addWidget(SyncPane);
    bar->addWidget(RzStatusPane3, 1);
    bar->addWidget(Offline_lbl);
    // Permanent widgets sit at the right end and stay visible during a temporary status bar
    // message, which may hide those added with addWidget().
    bar->addPermanentWidget(Up2ChangeDate_lbl);
    bar->addPermanentWidget(version_lbl);
    bar->addPermanentWidget(RzStatusPane1);
    bar->addPermanentWidget(RzClockStatus1);
    BannerImage = new banner::BannerImage(this, &m_session);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    // The timer runs freely and is not restarted by a new text, so 5 s is the longest a text
    // stays: one set 4 s after a tick is cleared 1 s later.
    connect(Timer1, &QTimer::timeout, this, [this] { RzStatusPane2->clear(); });
    Timer1->start();
    auto *clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("RzClockStatus1Timer"));
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, &MainWindow::RzClockStatus1TimerExpired);
    clock->start();
    // Only created here. afterLogin() gives it an interval and starts it, and only for an offline
    // session.
    CheckOnlineDBAvailability = new QTimer(this);
    CheckOnlineDBAvailability->setObjectName(QStringLiteral("CheckOnlineDBAvailability"));
    connect(CheckOnlineDBAvailability, &QTimer::timeout, this, &MainWindow::CheckOnlineDBAvailabilityTimer);

    // The data module is not owned by the window and keeps these two callbacks, so the destructor
    // has to reset them before the panes are gone.
    m_data.onStatusText = [this](const QString &text) { RzStatusPane2->setText(text); };
    m_data.onBusyCursor = [this](bool busy) {
        if (busy)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    };
    // Fills the clock now; otherwise it would stay blank until the first tick a second later.
    RzClockStatus1TimerExpired();
    resize(1200, 800);
}

// The body runs before the unique_ptr members and the child widgets are destroyed, so each shared
// pointer is withdrawn while its object still exists. Each is compared first, so that an object
// another owner has installed since is left in place.
MainWindow::~MainWindow()
{
    if (FormWindows::mdiArea() == m_mdi)
        FormWindows::setMdiArea(nullptr);
    if (FormFrame::current() == m_frame.get())
        FormFrame::setCurrent(nullptr);
    if (EditorLimits::current() == m_limits.get())
        EditorLimits::setCurrent(nullptr);
    if (UserRights::current() == m_rights.get())
        UserRights::setCurrent(nullptr);
    m_data.onStatusText = nullptr;
    m_data.onBusyCursor = nullptr;
    if (docs::DocumentLaunchers::instance() == m_launchers.get())
        docs::DocumentLaunchers::setInstance(nullptr);
    if (docs::SharedOpeners::instance() == m_openers.get())
        docs::SharedOpeners::setInstance(nullptr);
    // These hold functions that capture this window and are cleared without a comparison; left in
    // place, they would call into a destroyed object.
    PartyTasks::installed() = {};
    ReportForm::documentViewer() = nullptr;
    docs::EntryFormLock::setSink(nullptr);
    if (Session::current() == &m_session)
        Session::setCurrent(nullptr);
}

// An empty title leaves the current one standing. The menu is built here, so this has to run
// before loadUserContext() sets launchers, preset sources and rights on it.
bool MainWindow::SetProgram_ID(int Prog_ID)
{
    m_session.Program_ID = Prog_ID;
    const QString title = m_login ? m_login->App_Name : editionTitle(Prog_ID);
    if (!title.isEmpty())
        setWindowTitle(title);
    m_menu->build(Prog_ID);
    return true;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window is shown again after being hidden, but the start-up may run only once.
    if (!m_shown) {
        m_shown = true;
        // With a delay of 0 the start-up runs from the event loop, after this event has been
        // handled, so its modal dialogs do not open inside the show event.
        QTimer::singleShot(0, this, &MainWindow::FormShow);
    }
}

// The sequence is given the prompts by reference. The header declares m_prompts before m_startup,
// so the sequence is destroyed first; keep that order.
void MainWindow::FormShow()
{
    m_prompts = std::make_unique<WidgetPrompts>(this, m_login);
    m_startup = std::make_unique<StartupSequence>(m_data, m_session, *m_prompts);
    StartupSequence::Result result = StartupSequence::Result::Stopped;
    try {
        result = m_startup->run();
    } catch (const std::exception &e) {
        // A failing query of the start-up: shown, and the program ends.
        const auto *db = dynamic_cast<const DbError *>(&e);
        // A DbError carries its own message; any other standard exception gives what(), read as
        // UTF-8. Either way the result is Stopped and afterLogin() reports false.
        errorDialog(this, db ? db->message() : QString::fromUtf8(e.what()));
        result = StartupSequence::Result::Stopped;
    }
    afterLogin(result);
}

// When stopped, only the signal is sent: no menu is built, no user context is loaded, and
// m_running stays false, so the window closes without a question. The other results share the
// set-up and differ only in what is opened first.
void MainWindow::afterLogin(StartupSequence::Result result)
{
    if (result == StartupSequence::Result::Stopped) {
        emit startupFinished(false);
        return;
    }
    SetProgram_ID(m_session.Program_ID);
    version_lbl->setText(QStringLiteral("Τρέχουσα Έκδοση : ") + m_session.tmpEXE_Version + QStringLiteral(" Build:")
                         + m_session.EXE_BUILD);
    version_lbl->adjustSize();
    if (m_session.Offline) {
        Offline_lbl->show();
        // An interval of 0 or less leaves the probe switched off.
        if (m_startup->onlineCheckIntervalMs() > 0) {
            CheckOnlineDBAvailability->setInterval(m_startup->onlineCheckIntervalMs());
            CheckOnlineDBAvailability->start();
        }
    }
    if (m_session.Company_Up2ChangeDateActive) {
        Up2ChangeDate_lbl->setText(QStringLiteral("Κινήσεις μετά από : ")
                                   + m_session.Company_Up2ChangeDate.date().toString(QStringLiteral("dd/MM/yyyy")));
        Up2ChangeDate_lbl->adjustSize();
        Up2ChangeDate_lbl->show();
    }
    RzStatusPane3->setText(m_session.shopsText());
    if (m_login)
        tray::applyIndex(*Reminder, m_login->service().trayIconIndex());
    if (QSystemTrayIcon::isSystemTrayAvailable())
        Reminder->show();
    // Called directly so that the company and user text appears at once, not at the next tick.
    RzClockStatus1TimerExpired();
    // From here on closeEvent() asks before closing.
    m_running = true;
    // Must come before the menu clicks below: the forms they open may need the rights, the form
    // frame and the launchers this creates.
    loadUserContext();
    if (result == StartupSequence::Result::PendingUpload) {
        // Only the upload of the work entered offline is offered.
        main_toolbar->hide();
        m_menu->setBarsVisible(false);
        m_menu->click(QStringLiteral("OfflineOnlineSyncTransactions_btn"));
    } else {
        BannerImage->showCached();
        // A refresh that is due opens the refresh of the local copy.
        if (!m_session.Offline && m_startup->checkLastSync())
            m_menu->click(QStringLiteral("OfflineOnlineSync_btn"));
        // Not reached with work still to upload, where the toolbar and the menu bars are hidden.
        openBoardsAtStart();
    }
    startBackground();
    emit startupFinished(true);
}

void MainWindow::openBoardsAtStart()
{
    if (!m_login)
        return;
    // The boards the user's parameters ask for, when their menu items are shown to the user.
    const startup::BoardsAtStart boards = startup::boardsAtStart(m_login->service().parameters(),
                                                                 [this](const QString &item) { return m_menu->isShown(item); });
    // Stored before the clicks, so the session already has the period when the order board opens.
    // A null Value2 leaves the session's value as it was.
    if (boards.refreshOrdersFrequency)
        m_session.RefreshOrdersFrequency = *boards.refreshOrdersFrequency;
    for (const QString &item : boards.items)
        m_menu->click(item);
}

// The order is a chain: the form frame takes the rights, the openers take the launchers, and the
// menu gets its rights last. A DbError in the rights, the order code or the limits is shown and
// the login goes on with what is there, so the pointers set here are not null afterwards.
void MainWindow::loadUserContext()
{
    Database &db = m_data.Varnholt();
    m_session.ScratchKey = ScratchSlot::acquire();
    // Created outside the try, so the form frame and the menu below have an object to work with
    // even when loading throws.
    m_rights = std::make_unique<UserRights>();
    try {
        LoadUserRights(db, m_session, *m_rights);
    } catch (const DbError &e) {
        errorDialog(this, e.message());
    }
    UserRights::setCurrent(m_rights.get());
    try {
        m_session.OrderVoucherCode_id = startup::orderVoucherCodeId(db, m_session.Company_ID);
    } catch (const DbError &e) {
        // The same value as when no sales order code is found.
        m_session.OrderVoucherCode_id = 0;
        errorDialog(this, e.message());
    }
    m_frame = std::make_unique<FormFrame>(&db, &m_session, m_rights.get());
    FormFrame::setCurrent(m_frame.get());
    try {
        m_limits = std::make_unique<EditorLimits>(EditorLimits::read(db));
    } catch (const DbError &e) {
        // Editors then only lack their column's limits; the database still checks.
        m_limits = std::make_unique<EditorLimits>();
        errorDialog(this, e.message());
    }
    EditorLimits::setCurrent(m_limits.get());
    m_lookups = std::make_unique<MainLookups>(db, m_session);
    m_sharedLists = std::make_unique<SharedLookups>(db, m_session);
    // An empty text means success. A problem is shown but does not stop the login.
    if (const QString problem = m_sharedLists->openAll(); !problem.isEmpty())
        errorDialog(this, problem);

    // The launchers and the shared openers get the same context, so both open their windows in
    // this MDI area.
    launch::OpenContext open;
    open.mdi = m_mdi;
    open.mainWindow = this;
    m_launchers = std::make_unique<docs::DocumentLaunchers>(db, m_session, open.prompts());
    // The entry form is attached before the launchers are published, so code that finds them
    // through instance() gets them complete. The openers below likewise receive the launchers
    // before they are published.
    docs::attachEntryForm(*m_launchers, db, m_session, open);
    docs::DocumentLaunchers::setInstance(m_launchers.get());
    m_openers = std::make_unique<docs::SharedOpeners>(db, m_session, open);
    m_openers->setDocumentLaunchers(m_launchers.get());
    docs::SharedOpeners::setInstance(m_openers.get());
    m_menu->setLauncher(QStringLiteral("SalesRetail"), [this] { m_launchers->SalesRetailLauncher(); });
    // What the party cards open through the launchers and the shared openers.
    PartyTasks &tasks = PartyTasks::installed();
    tasks.transactions = [this](int id, const QString &code, const QString &name) { m_openers->OpenCustomerTransactions(id, code, name); };
    tasks.voucherCard = [this](int id) { m_openers->OpenCustomerVoucherCard(id); };
    tasks.newMovement = [this](int id, int type) { m_openers->OpenDirectCustomerTransaction(id, type); };
    tasks.newDocument = [this](int id, int type) { m_launchers->NewVoucherForCustomer(id, type); };
    tasks.supplierTransactions = [this](int id, const QString &code, const QString &name) { m_openers->OpenSupplierTransactions(id, code, name); };
    tasks.supplierVoucherCard = [this](int id) { m_openers->OpenSupplierVoucherCard(id); };
    // A negative number of months means no period: -1 makes a plain reminder, 3 one in three
    // months, and 0 still counts as a period.
    tasks.newReminder = [this](int id, int months) {
        if (months >= 0)
            m_openers->NewCustomerReminderInMonths(id, m_session.User_ID, months);
        else
            m_openers->NewCustomerReminder(id, m_session.User_ID);
    };
    m_openers->menuItemShown = [this](const QString &item) { return m_menu->isShown(item); };
    // The document of a report's row, in the entry form's view state.
    ReportForm::documentViewer() = [this](qint64 voucher, int side, QWidget *sender) { m_launchers->ShowVoucher(int(voucher), side, sender); };
    // The ledger windows, from the menus and the toolbar without a party.
    const bool movements = FormRegistry::global().has(QStringLiteral("TCustomersTransactions_edit_form"));
    const bool statements = FormRegistry::global().has(QStringLiteral("TReport_CustomerVouchers_Form"));
    // Without the registered form an empty launcher is set instead of one that would have no
    // window to open. One check serves the customer and the supplier command alike, and the id 0
    // with empty texts stands for no party.
    m_menu->setLauncher(QStringLiteral("OpenCustomerTransactions"),
                        movements ? MainMenu::Launcher([this] { m_openers->OpenCustomerTransactions(0, {}, {}); }) : MainMenu::Launcher());
    m_menu->setLauncher(QStringLiteral("OpenSupplierTransactions"),
                        movements ? MainMenu::Launcher([this] { m_openers->OpenSupplierTransactions(0, {}, {}); }) : MainMenu::Launcher());
    m_menu->setLauncher(QStringLiteral("OpenCustomerVoucherCard"),
                        statements ? MainMenu::Launcher([this] { m_openers->OpenCustomerVoucherCard(0); }) : MainMenu::Launcher());
    m_menu->setLauncher(QStringLiteral("OpenSupplierVoucherCard"),
                        statements ? MainMenu::Launcher([this] { m_openers->OpenSupplierVoucherCard(0); }) : MainMenu::Launcher());
    // The background services do not exist yet, as startBackground() runs later; the pointer is
    // therefore tested at the click, not here.
    m_menu->setLauncher(QStringLiteral("News"), [this] {
        if (m_background)
            m_background->CheckNewsTimerTimer();
    });
    // The program's update from the update server ("Kovira Updates", the navigation's "Update").
    m_menu->setLauncher(QStringLiteral("ShowUpdater"), [this] { ShowUpdater(this); });
    // The entry form's one-open-document lock drives the three new-document commands.
    docs::EntryFormLock::setSink([this](bool enabled) { m_menu->setNewDocumentCommandsEnabled(enabled); });
    SetupHelpFile(this);

    // The sources are functions, so parameters and voucher codes are read when the menu asks for
    // them, with the company and user the session has at that moment.
    menu::PresetSources sources;
    sources.mainWindow = this;
    sources.userParameter = [this](const QString &code) { return m_data.GetParameter(code).value1.toString(); };
    sources.voucherCodes = [this](int type) {
        return menu::allowedVoucherCodes(m_data.Varnholt(), m_session.Company_ID, m_session.User_ID, type);
    };
    sources.pendingVoucherCodes = [this] { return menu::pendingVoucherCodes(m_data.Varnholt(), m_session.Company_ID); };
    m_menu->setPresetSources(sources);
    // Follows the launchers and the preset sources, and refreshEnabled() follows it, so the
    // enabled state is worked out from the finished menu.
    const QString problem = m_menu->applyRights(m_rights->Get_User_Rights);
    if (!problem.isEmpty())
        errorDialog(this, problem);
    m_menu->refreshEnabled();
}

// The services and the Drive sync are created on the first call only; loggedIn() is called every
// time. Both objects get this window as parent.
void MainWindow::startBackground()
{
    if (!m_background) {
        background::BackgroundHooks hooks;
        hooks.window = this;
        hooks.mdi = m_mdi;
        hooks.db = &m_data.Varnholt();
        hooks.session = &m_session;
        hooks.setMenuVisible = [this](bool visible) {
            main_toolbar->setVisible(visible);
            m_menu->setBarsVisible(visible);
        };
        // Loads into the existing UserRights object, because the form frame and
        // UserRights::current() hold its address; a new object would leave them pointing at the
        // old one. A DbError is not caught here and passes to the caller.
        hooks.reloadRights = [this] {
            LoadUserRights(m_data.Varnholt(), m_session, *m_rights);
            m_menu->applyRights(m_rights->Get_User_Rights);
            m_menu->refreshEnabled();
        };
        hooks.reopenSharedLists = [this] { return m_sharedLists ? m_sharedLists->openAll() : QString(); };
        hooks.newsSettings = [this] {
            return m_data.centralSettings(QStringLiteral("VorlaneNewsServer"), QStringLiteral("VorlaneNewsDatabase"));
        };
        hooks.loginVisible = [this] { return m_login && m_login->isVisible(); };
        hooks.downloadBanner = [this] { BannerImage->DownloadImageBanner(); };
        // Created before the services start, because the syncGDrive hook goes through m_gdrive.
        m_gdrive = new cloud::GDriveSync(m_data.Varnholt(), m_session, this);
        m_gdrive->syncPane = SyncPane;
        m_gdrive->progress = RzProgressStatus1;
        hooks.syncGDrive = [this] { m_gdrive->syncGDriveClick(); };
        m_background = background::BackgroundServices::start(std::move(hooks), this);
        // Set only after start(), as it needs m_background. A missing SyncTimer gives null and the
        // new interval is then ignored.
        m_gdrive->setTimerInterval = [this](int ms) {
            if (QTimer *t = m_background->timer(QStringLiteral("SyncTimer")))
                t->setInterval(ms);
        };
    }
    m_background->loggedIn();
}

void MainWindow::CheckOnlineDBAvailabilityTimer()
{
    if (m_startup && m_startup->probeOnline()) {
        CheckOnlineDBAvailability->stop();
        // 300000 ms are 5 minutes. Setting the interval of a stopped timer does not start it, so
        // this counts only if it is started again.
        CheckOnlineDBAvailability->setInterval(300000);
    }
}

void MainWindow::RzClockStatus1TimerExpired()
{
    RzClockStatus1->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // Before a good login the session has no company or user to show, so the pane is left alone.
    if (m_session.GOOD_LOGIN)
        RzStatusPane1->setText(m_session.statusText());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Asks only once the start-up has succeeded; a refusal ignores the event and the window stays
    // open.
    if (m_running && m_startup && !m_startup->confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Keeps the session's size limits in step with the window: at 1200 by 800 they are 1050 and
    // 730.
    m_session.MaxWidth = width() - 150;
    m_session.MaxHeight = height() - 70;
}

} // namespace kovira
