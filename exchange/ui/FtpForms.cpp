/*
 * Shows a remote FTP folder in a list and passes the user's clicks to the window's own FtpBrowser,
 * which does the network work and reports back through hooks for log lines, progress and errors. A
 * window builds its widgets in the constructor and starts connecting after its first show. From
 * then on an action reads the current list entry and, for a transfer, turns the buttons off until
 * it ends. Transfers block the window, so the progress hook pumps events to keep the abort button
 * working.
 */
#include "exchange/ui/FtpForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/procedures/SecretParameters.h"
#include "core/ui/frame/FormRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace exchange;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// Appends to the layout, so the order of calls is the order on screen. The object name matters:
// TFtpForm::eventFilter finds two of its buttons by it.
QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const char *caption)
{
    auto *b = new QPushButton(s(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}
} // namespace

// ---- TFileExistsDialog -------------------------------------------------------------------

TFileExistsDialog::TFileExistsDialog(const QString &fileName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFileExistsDialog"));
    setWindowTitle(s("Το αρχείο που επιλέξατε υπάρχει"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("File already exists %1").arg(fileName), this);
    text->setObjectName(QStringLiteral("Message_label"));
    layout->addWidget(text);
    auto *row = new QHBoxLayout;
    // The outer lambda is used only inside the constructor, so it may capture by reference. The
    // click handler runs later and therefore copies the result; done() makes that number exec()'s
    // return value.
    auto add = [&](const char *name, const char *caption, int result) {
        QPushButton *b = button(this, row, name, caption);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    add("Replace_btn", "Αντικατάσταση", mrYes)->setDefault(true);
    add("Resume_btn", "Συνέχεια", mrNo);
    add("Cancel_btn", "Ακύρωση", mrCancel);
    layout->addLayout(row);
}

// Esc and the title bar's close box make exec() return QDialog::Rejected, 0, which is none of the
// three answers, so whatever is not replace or resume becomes mrCancel. Callers cast the number
// straight to FtpExists, so the mr constants and that enum have to agree.
int TFileExistsDialog::ShowFileDialog(const QString &fileName, QWidget *parent)
{
    TFileExistsDialog dialog(fileName, parent ? parent->window() : nullptr);
    const int r = dialog.exec();
    return r == mrYes || r == mrNo ? r : mrCancel;
}

// ---- the common part ---------------------------------------------------------------------

FtpWindow::FtpWindow(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    // The hooks may capture this because the window owns the browser. They exist before
    // buildCommon has made the log and the bar, hence the null tests.
    FtpBrowser::Hooks hooks;
    hooks.log = [this](const QString &line) {
        if (m_log)
            m_log->appendPlainText(line);
    };
    hooks.progress = [this](qint64 done, qint64 total) {
        if (!m_progress)
            return;
        // Per mille: a file's bytes pass what the bar's whole numbers hold.
        m_progress->setRange(0, 1000);
        // 3,000,000,000 of 4,000,000,000 bytes gives 750, the product being worked out in qint64.
        // qBound holds the bar at full if more bytes come than were announced, and a total of zero
        // or less shows 0 instead of dividing by it.
        m_progress->setValue(total > 0 ? int(qBound(qint64(0), done * 1000 / total, qint64(1000))) : 0);
        // The transfer blocks the window but for this: repaints and the abort button.
        QCoreApplication::processEvents();
    };
    hooks.error = [this](const QString &text) { tell(text, QStringLiteral("Error")); };
    m_browser = std::make_unique<FtpBrowser>(hooks);
}

// Makes the shared widgets but puts them in no layout: a subclass's build() must call this first
// and then place them. The titles become accessible names, not visible text.
void FtpWindow::buildCommon(const QString &logTitle, const QString &listTitle)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Files_list"));
    m_list->setAccessibleName(listTitle);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Log_memo"));
    m_log->setReadOnly(true);
    m_log->setAccessibleName(logTitle);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
}

// Actions on one entry use the current item, not the selection, though several rows can be
// selected. An empty string means there is no current item.
QString FtpWindow::focusedEntry() const
{
    QListWidgetItem *item = m_list ? m_list->currentItem() : nullptr;
    return item ? item->text() : QString();
}

void FtpWindow::focusEntry(const QString &entry)
{
    const QList<QListWidgetItem *> found = m_list->findItems(entry, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
}

// clear() drops the current item, so its name is read first and looked up again after filling. An
// entry that has been deleted or renamed is not found, and focusEntry then changes nothing.
void FtpWindow::showEntries()
{
    const QString focused = focusedEntry();
    m_list->clear();
    m_list->addItems(m_browser->entries());
    if (!focused.isEmpty())
        focusEntry(focused);
}

// The abort button is left out of m_transferOff, since it must stay usable while the others are
// off. Calls do not nest: one busy(false) turns the buttons on again whatever went before.
void FtpWindow::busy(bool on)
{
    for (QPushButton *b : std::as_const(m_transferOff))
        b->setEnabled(!on);
}

void FtpWindow::tell(const QString &text, const QString &icon)
{
    ShowMessageBox(windowTitle(), text, QString(), false, false, true, icon);
}

// Qt sends a show event again after a hide, so the flag limits the connecting to the first show.
// The timer is bound to this, so a window destroyed before it fires gets no call.
void FtpWindow::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the first paint: the connection may take a while.
    QTimer::singleShot(0, this, [this] { shown(); });
}

// ---- the catalogue download windows --------------------------------------------------------

TUlvarProductsImportFiles_Form::TUlvarProductsImportFiles_Form(QWidget *parent)
    : TUlvarProductsImportFiles_Form(DataModule::instance()->Varnholt(), *Session::current(), FtpParameterSet::ulvar(), parent)
{
}

// m_set is a reference and is read at each connect, so the caller's set has to outlive the window.
TUlvarProductsImportFiles_Form::TUlvarProductsImportFiles_Form(Database &db, Session &session, const FtpParameterSet &set, QWidget *parent)
    : FtpWindow(db, session, parent), m_set(set)
{
    setObjectName(QStringLiteral("TUlvarProductsImportFiles_Form"));
    build();
    updateCaption();
}

// Disconnects while the log widget still exists: Qt deletes child widgets in the base QWidget
// destructor, after this body, so a line logged on disconnecting still has somewhere to go.
TUlvarProductsImportFiles_Form::~TUlvarProductsImportFiles_Form() { m_browser->disconnect(); }

void TUlvarProductsImportFiles_Form::build()
{
    buildCommon(s(" Ιστορικό "), QString());
    auto *layout = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 3);
    auto *logBox = new QGroupBox(s(" Ιστορικό "), this);
    auto *logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(m_log);
    middle->addWidget(logBox, 2);
    layout->addLayout(middle, 1);
    layout->addWidget(m_progress);
    auto *row = new QHBoxLayout;
    QPushButton *up = button(this, row, "Up_btn", "Πάνω");
    QPushButton *save = button(this, row, "Save_btn", "Αποθήκευση");
    QPushButton *saveAll = button(this, row, "SaveAll_btn", "Αποθ. Όλων");
    QPushButton *abort = button(this, row, "Abort_btn", "Ακύρωση");
    row->addStretch();
    QPushButton *close = button(this, row, "close_btn", "Κλείσιμο");
    layout->addLayout(row);
    m_transferOff = {up, save, saveAll, close};
    connect(up, &QPushButton::clicked, this, [this] { goUp(); });
    // The entry is tested before the dialog opens, so no path is asked for when there is nothing
    // to save. This window has no resume question, so the file dialog keeps its own overwrite
    // warning.
    connect(save, &QPushButton::clicked, this, [this] {
        const QString entry = focusedEntry();
        if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry))
            return;
        const QString path = QFileDialog::getSaveFileName(this, s("Αποθήκευση"), QDir::home().filePath(ftpLocalName(entry)));
        if (!path.isEmpty())
            saveFocused(path);
    });
    connect(saveAll, &QPushButton::clicked, this, [this] {
        if (!m_browser->connected())
            return;
        // The selection is for the eye: saveAllTo hands the browser a folder and no list of
        // entries.
        m_list->selectAll();
        const QString folder = QFileDialog::getExistingDirectory(this, s(" Επιλογή Φακέλου "), QDir::homePath());
        if (!folder.isEmpty())
            saveAllTo(folder);
    });
    connect(abort, &QPushButton::clicked, this, [this] { abortTransfer(); });
    // Disconnects at once instead of leaving it to the destructor, which may run later than the
    // close.
    connect(close, &QPushButton::clicked, this, [this] {
        disconnectServer();
        this->close();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_list->setCurrentItem(item);
        openFocused();
    });
    resize(760, 480);
}

void TUlvarProductsImportFiles_Form::updateCaption()
{
    setWindowTitle(m_browser->connected() ? s("Σύνδεση για αρχεία αυτόματων εισαγωγών - Συνδεδεμένοι")
                                          : s("Σύνδεση για αρχεία αυτόματων εισαγωγών"));
}

void TUlvarProductsImportFiles_Form::shown() { connectServer(); }

// Reads the parameters anew for the session's user, then connects and goes to the root. The list
// is filled only when both steps succeed, while the caption follows connected() whichever of them
// failed.
void TUlvarProductsImportFiles_Form::connectServer()
{
    if (m_browser->connected()) {
        tell(s("Είστε συνδεδεμένοι. Πατήστε αποσύνδεση για να τερματιστεί η επικοινωνία."), QStringLiteral("Attention"));
        return;
    }
    const FtpParameters p = readFtpParameters(m_db, m_session.User_ID, m_set);
    if (!p.error.isEmpty()) {
        tell(p.error, QStringLiteral("Error"));
        return;
    }
    if (m_browser->connect(p.settings) && m_browser->goTo(QStringLiteral("/")))
        showEntries();
    updateCaption();
}

// Jumps from /a/b straight to /, unlike TFtpForm::goUp, which climbs one folder. At the root
// nothing is requested.
void TUlvarProductsImportFiles_Form::goUp()
{
    if (m_browser->connected() && m_browser->folder() != u"/" && m_browser->toRoot())
        showEntries();
}

void TUlvarProductsImportFiles_Form::openFocused()
{
    if (m_browser->openEntry(focusedEntry()))
        showEntries();
}

// Repeats the click handler's tests because it is public and can be called without it. The bar is
// zeroed because it may still show the end of an earlier transfer. A failure gets no message here;
// errors come through the browser's hook.
bool TUlvarProductsImportFiles_Form::saveFocused(const QString &localPath)
{
    const QString entry = focusedEntry();
    if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry))
        return false;
    busy(true);
    m_progress->setValue(0);
    const bool saved = m_browser->save(entry, localPath);
    busy(false);
    if (saved)
        tell(FtpMessages::done(), QStringLiteral("Done"));
    return saved;
}

// The count and the message are separate: if saveAll returns 3 and sets failed, the caller gets 3
// and no Done message appears.
int TUlvarProductsImportFiles_Form::saveAllTo(const QString &localFolder)
{
    if (!m_browser->connected())
        return 0;
    busy(true);
    bool failed = false;
    const int saved = m_browser->saveAll(localFolder, &failed);
    busy(false);
    if (!failed)
        tell(FtpMessages::done(), QStringLiteral("Done"));
    return saved;
}

void TUlvarProductsImportFiles_Form::disconnectServer()
{
    m_browser->disconnect();
    m_list->clear();
    updateCaption();
}

// Dereferences both the data module and the current session, so the two must exist before the
// window is made.
TBrimsarProductsImportFiles_Form::TBrimsarProductsImportFiles_Form(QWidget *parent)
    : TBrimsarProductsImportFiles_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TBrimsarProductsImportFiles_Form::TBrimsarProductsImportFiles_Form(Database &db, Session &session, QWidget *parent)
    : TUlvarProductsImportFiles_Form(db, session, FtpParameterSet::brimsar(), parent)
{
    // The base constructor has already set its own name, and this later call replaces it.
    setObjectName(QStringLiteral("TBrimsarProductsImportFiles_Form"));
}

// ---- TFtpForm ------------------------------------------------------------------------------

TFtpForm::TFtpForm(QWidget *parent) : TFtpForm(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TFtpForm::TFtpForm(Database &db, Session &session, QWidget *parent) : FtpWindow(db, session, parent)
{
    setObjectName(QStringLiteral("TFtpForm"));
    setWindowTitle(QStringLiteral(" Kovira Ftp "));
    build();
}

TFtpForm::~TFtpForm() { m_browser->disconnect(); }

void TFtpForm::build()
{
    buildCommon(QStringLiteral(" Log "), s(" Περιεχόμενα "));
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QGroupBox(s(" Στοιχεία Σύνδεσης"), this);
    auto *form = new QFormLayout(panel);
    // The fields show values and take no input. Host, user and password are not read back:
    // connectServer takes those from m_parameters and uses just the port and start folder fields.
    auto field = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(s(label), e);
        return e;
    };
    m_host = field("Host_edit", "IP/Host :");
    m_user = field("User_edit", "User :");
    m_password = field("Password_edit", "Password :");
    m_password->setEchoMode(QLineEdit::Password);
    m_port = field("Port_edit", "Port");
    m_port->setText(QStringLiteral("21"));
    m_startDir = field("StartDir_edit", "Start Dir :");
    auto *passive = new QCheckBox(QStringLiteral("Passive Mode"), panel);
    passive->setObjectName(QStringLiteral("Passive_check"));
    passive->setEnabled(false);
    auto *ascii = new QCheckBox(QStringLiteral("Ascii Mode"), panel);
    ascii->setObjectName(QStringLiteral("Ascii_check"));
    ascii->setEnabled(false);
    auto *modes = new QHBoxLayout;
    modes->addWidget(passive);
    modes->addWidget(ascii);
    modes->addStretch();
    form->addRow(modes);
    layout->addWidget(panel);

    auto *middle = new QHBoxLayout;
    auto *listBox = new QGroupBox(s(" Περιεχόμενα "), this);
    (new QVBoxLayout(listBox))->addWidget(m_list);
    middle->addWidget(listBox, 3);
    auto *logBox = new QGroupBox(QStringLiteral(" Log "), this);
    (new QVBoxLayout(logBox))->addWidget(m_log);
    middle->addWidget(logBox, 2);
    layout->addLayout(middle, 1);
    layout->addWidget(m_progress);

    auto *row = new QHBoxLayout;
    QPushButton *up = button(this, row, "btnGoUp", "Επάνω");
    QPushButton *download = button(this, row, "btnDownload", "Κατέβασμα...");
    QPushButton *upload = button(this, row, "btnMultipleUpload", "Ανέβασμα");
    QPushButton *mkdir = button(this, row, "btnMakeDir", "Νέος φάκελος");
    QPushButton *rmdir = button(this, row, "btnRemoveDir", "Διαγρ. Φακέλου");
    QPushButton *del = button(this, row, "btnDeleteFile", "Διαγραφή");
    QPushButton *rename = button(this, row, "btnRename", "Μετονομασία...");
    QPushButton *abort = button(this, row, "btnAbort", "Ακύρωση");
    row->addStretch();
    QPushButton *close = button(this, row, "close_btn", "Κλείσιμο");
    layout->addLayout(row);
    m_transferOff = {up, download, upload, mkdir, rmdir, del, rename, close};

    connect(up, &QPushButton::clicked, this, [this] { goUp(); });
    connect(download, &QPushButton::clicked, this, [this] {
        const QString entry = focusedEntry();
        if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry))
            return;
        // The file dialog's overwrite warning is off because downloadFocused gives the browser its
        // own question, which also offers to resume; with both, the user could be asked twice.
        const QString path = QFileDialog::getSaveFileName(this, s("Κατέβασμα"), QDir::home().filePath(ftpLocalName(entry)), QString(), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            downloadFocused(path);
    });
    connect(upload, &QPushButton::clicked, this, [this] {
        if (!m_browser->connected())
            return;
        const QStringList files = QFileDialog::getOpenFileNames(this, s("Ανέβασμα"), QDir::homePath());
        if (files.isEmpty())
            tell(QStringLiteral("Done"), QStringLiteral("Done"));
        else
            uploadFiles(files);
    });
    connect(mkdir, &QPushButton::clicked, this, [this] {
        if (!m_browser->connected())
            return;
        bool ok = false;
        const QString name = QInputDialog::getText(this, s("Όνομα νέου φακέλου"), s("Επιλέξτε: "), QLineEdit::Normal, QString(), &ok);
        if (ok)
            makeFolder(name);
    });
    connect(rmdir, &QPushButton::clicked, this, [this] { removeFocusedFolder(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteFocusedFile(); });
    connect(rename, &QPushButton::clicked, this, [this] {
        const QString entry = focusedEntry();
        if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry))
            return;
        bool ok = false;
        const QString name = QInputDialog::getText(this, s("Μετονομασία"), s("Επιλέξτε: "), QLineEdit::Normal, entry, &ok);
        if (ok)
            renameFocused(name);
    });
    connect(abort, &QPushButton::clicked, this, [this] {
        if (m_browser->connected())
            abortTransfer();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_list->setCurrentItem(item);
        openFocused();
    });
    m_list->installEventFilter(this);
    resize(860, 560);
}

// Returning true keeps the list from handling the key as well. Delete and F2 go through their
// buttons because click() does nothing on a disabled button, so these keys are off during a
// transfer too. The names looked up must match those given in build().
bool TFtpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace) {
            goUp();
            return true;
        }
        if (key == Qt::Key_Delete) {
            findChild<QPushButton *>(QStringLiteral("btnDeleteFile"))->click();
            return true;
        }
        if (key == Qt::Key_F2) {
            findChild<QPushButton *>(QStringLiteral("btnRename"))->click();
            return true;
        }
    }
    return FtpWindow::eventFilter(watched, event);
}

// The opening title stays until a first connect has succeeded; from then on the title follows the
// connection and does not return to it.
void TFtpForm::updateCaption()
{
    if (!m_everConnected)
        setWindowTitle(QStringLiteral(" Kovira Ftp "));
    else
        setWindowTitle(m_browser->connected() ? QStringLiteral("Ftp Clinet - Connected") : QStringLiteral("Ftp Clinet"));
}

// The parameters must be loaded first, as connectServer uses the copy in m_parameters. A load
// error has been shown by then, and a server of "-" is passed over without a message.
void TFtpForm::shown()
{
    loadParameters();
    if (m_parameters.error.isEmpty() && m_parameters.settings.server != u"-")
        connectServer();
}

// The result is kept as a member, so a later connectServer uses it without reading the database
// again. The fields are filled even when there is an error, before its message comes up.
void TFtpForm::loadParameters()
{
    m_parameters = readFtpParameters(m_db, m_session.User_ID, FtpParameterSet::eshop());
    m_host->setText(m_parameters.settings.server);
    m_user->setText(m_parameters.settings.user);
    // The panel shows that a password is set, never the password.
    m_password->setText(secrets::masked(m_parameters.settings.password).toString());
    if (!m_parameters.error.isEmpty())
        tell(m_parameters.error, QStringLiteral("Error"));
}

void TFtpForm::connectServer()
{
    if (m_browser->connected()) {
        tell(QStringLiteral("You are already connected. Please click Logout to disconnect."), QStringLiteral("Attention"));
        return;
    }
    if (m_parameters.settings.server.isEmpty() || m_parameters.settings.server == u"-")
        return;
    FtpSettings settings = m_parameters.settings;
    settings.port = m_port->text().toInt(); // 21, the panel's fixed port
    if (m_browser->connect(settings)) {
        // Set on the connect alone, so the caption changes even if the start folder cannot be
        // opened.
        m_everConnected = true;
        // On the first connect the field is empty and takes the server's entry path, say /shop;
        // later connects find it filled and go back to that same folder.
        if (m_startDir->text().isEmpty())
            m_startDir->setText(m_browser->client()->entryPath());
        if (m_startDir->text().startsWith(u'/') && m_browser->goTo(m_startDir->text()))
            showEntries();
    }
    updateCaption();
}

// Goes from /a/b to /a. Whether there is a parent to go to is left to toParent, and the list is
// redrawn only if it returns true.
void TFtpForm::goUp()
{
    if (m_browser->toParent())
        showEntries();
}

void TFtpForm::openFocused()
{
    if (m_browser->openEntry(focusedEntry()))
        showEntries();
}

// The callback puts the file-exists question to the user from inside the browser's work, with the
// buttons already off. The list is not redrawn, because a download does not change the remote
// folder.
bool TFtpForm::downloadFocused(const QString &localPath)
{
    const QString entry = focusedEntry();
    if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry))
        return false;
    busy(true);
    const bool done = m_browser->download(entry, localPath, [this](const QString &name) { return FtpExists(TFileExistsDialog::ShowFileDialog(name, this)); });
    busy(false);
    if (done)
        tell(QStringLiteral("Done"), QStringLiteral("Done"));
    return done;
}

// The list is redrawn after a failure too, since some of the files may have gone up before it.
bool TFtpForm::uploadFiles(const QStringList &files)
{
    if (!m_browser->connected())
        return false;
    busy(true);
    const bool done = m_browser->upload(files, [this](const QString &name) { return FtpExists(TFileExistsDialog::ShowFileDialog(name, this)); });
    busy(false);
    showEntries();
    if (done)
        tell(QStringLiteral("Done"), QStringLiteral("Done"));
    return done;
}

bool TFtpForm::makeFolder(const QString &name)
{
    if (!m_browser->connected() || name.trimmed().isEmpty())
        return false;
    const bool made = m_browser->makeFolder(name);
    showEntries();
    return made;
}

// Takes folder entries only, the reverse of deleteFocusedFile. The entry is read once, before the
// question, so the name confirmed and the name removed are the same.
bool TFtpForm::removeFocusedFolder()
{
    const QString entry = focusedEntry();
    if (!m_browser->connected() || !FtpBrowser::isFolderEntry(entry))
        return false;
    if (ShowMessageBox(windowTitle(), s("Επιθυμείτε την οριστική διαγραφή του :") + entry + QStringLiteral(" ?"), QString(), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return false;
    const bool removed = m_browser->removeFolder(entry);
    showEntries();
    return removed;
}

// With several rows selected just the current one is deleted, which is the one the question names.
// An answer other than mrYes leaves it alone.
bool TFtpForm::deleteFocusedFile()
{
    const QString entry = focusedEntry();
    if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry))
        return false;
    if (ShowMessageBox(windowTitle(), s("Επιθυμείτε την οριστική διαγραφή του :") + entry + QStringLiteral(" ?"), QString(), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return false;
    const bool removed = m_browser->removeFile(entry);
    showEntries();
    return removed;
}

// Blank and unchanged names are refused before the server is asked. showEntries looks for the
// focused entry by its old name, so it does not move the focus to the new one.
bool TFtpForm::renameFocused(const QString &newName)
{
    const QString entry = focusedEntry();
    if (!m_browser->connected() || entry.isEmpty() || FtpBrowser::isFolderEntry(entry) || newName.trimmed().isEmpty() || newName == entry)
        return false;
    const bool renamed = m_browser->rename(entry, newName);
    showEntries();
    return renamed;
}

KOVIRA_REGISTER_FORM(TUlvarProductsImportFiles_Form);
KOVIRA_REGISTER_FORM(TBrimsarProductsImportFiles_Form);
KOVIRA_REGISTER_FORM(TFtpForm);

} // namespace kovira
