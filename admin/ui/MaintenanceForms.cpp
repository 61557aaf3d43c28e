/*
 * Provides the maintenance screens: backing up and restoring the database, running SQL scripts,
 * and signing in to another SQL server. The forms gather paths and choices, then hand the work to
 * the admin model code and show the outcome in a message box. They share the helpers in the
 * unnamed namespace, which read the connection, the session and the stored parameters at the
 * moment of use, so a form has to cope with a null database. Handlers that start long work disable
 * their execute button first and enable it again before or after reporting.
 */
#include "admin/ui/MaintenanceForms.h"

#include "admin/model/DatabaseBackup.h"
#include "admin/model/ScriptRunner.h"
#include "admin/model/ServerSwitch.h"
#include "core/model/rights/Rights.h"
#include "admin/ui/AdminFormKit.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/SystemUtils.h"
#include "core/ui/frame/FormRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace adminkit;
namespace bk = admin::backup;

namespace {

// Built anew for each run, so it carries the session as it stands at the click. The pump lets the
// work keep the window painted and timers firing while it blocks; user input is excluded, so
// clicks and keys are not handled in the middle of a backup.
bk::Job currentJob()
{
    const Session &s = session();
    bk::Job job;
    job.userId = s.User_ID;
    job.online = s.online;
    job.password = s.SQLPassword;
    job.ownerLogin = s.SQLUsername;
    job.pump = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    return job;
}

// SQLite has no host or port, so the embedded marker stands in for them. Other engines give host
// and port, for example "dbhost:5432". TSqlLogin_form also puts this text in its server field as
// the starting value.
QString serverText(Database &d)
{
    return d.engine() == Engine::SQLite ? QString::fromLatin1(ConnectionSettings::EmbeddedMarker)
                                        : QStringLiteral("%1:%2").arg(d.settings().host).arg(d.settings().port);
}

// Server, database and user, as every maintenance form heads itself.
QWidget *connectionBox(QWidget *parent)
{
    // The labels are filled once, when the box is built, and do not follow later changes of
    // connection or user. Without a main connection the server and database rows stay blank.
    auto *box = new QWidget(parent);
    auto *form = new QFormLayout(box);
    Database *d = db();
    form->addRow(QStringLiteral("SQL Server:"), new QLabel(d ? serverText(*d) : QString(), box));
    form->addRow(QStringLiteral("Βάση Δεδομένων:"), new QLabel(d ? d->settings().database : QString(), box));
    form->addRow(QStringLiteral("Χρήστης Εφαρμογής:"), new QLabel(session().Username, box));
    return box;
}

// Opens the dialog that fits the field: a folder, a file that must exist, or a file to be written.
// The parent is also the context of the connection, so the handler is dropped when the parent is
// destroyed.
QPushButton *browseButton(QWidget *parent, QLineEdit *edit, bool folder, bool existing)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setFixedWidth(32);
    QObject::connect(b, &QPushButton::clicked, parent, [parent, edit, folder, existing] {
        // Used only by the open-file dialog: the folder of the current path, or the home folder
        // when the field is empty. For "/data/old/a.bak" it gives "/data/old".
        const QString start = edit->text().isEmpty() ? QDir::homePath() : QFileInfo(edit->text()).absolutePath();
        QString chosen;
        // The save dialog does not ask about overwriting, so picking an existing name returns it
        // as it is. Whether such a file is acceptable is settled when the backup starts.
        if (folder)
            chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral(" Επιλογή Φακέλου "), edit->text());
        else if (existing)
            chosen = QFileDialog::getOpenFileName(parent, QString(), start);
        else
            chosen = QFileDialog::getSaveFileName(parent, QString(), edit->text(), QString(), nullptr,
                                                  QFileDialog::DontConfirmOverwrite);
        // A cancelled dialog returns an empty string, and the field then keeps its old text.
        // Folders are stored with a trailing slash: choosing "/data/bak" puts "/data/bak/" in the
        // field.
        if (!chosen.isEmpty())
            edit->setText(folder ? QDir(chosen).absolutePath() + u'/' : chosen);
    });
    return b;
}

// The layout moves the edit and the button under the new row widget, so the row owns both from
// here on. The dialogs still open over the parent passed in.
QWidget *fileRow(QWidget *parent, QLineEdit *edit, bool folder, bool existing = false)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(browseButton(parent, edit, folder, existing));
    return row;
}

// A failure shows the message, then a blank line and at most the first 400 characters of the
// trimmed detail, which keeps long tool output from filling the screen. A success shows the
// message alone, and the detail is dropped.
void report(const bk::Outcome &out)
{
    if (out.ok)
        tell(out.message);
    else
        tell(out.detail.isEmpty() ? out.message : out.message + QStringLiteral("\n\n") + out.detail.trimmed().left(400),
             QStringLiteral("Attention"));
}

// Only builds the text, which names the parameter code and sends the user to the administrator;
// the caller shows it.
QString missingParameter(const QString &code)
{
    return QStringLiteral("Η παράμετρος %1 δεν έχει οριστεί σωστά\nπαρακαλώ επικοινωνείστε με τον υπέυθυνο του συστήματος.").arg(code);
}

// Gives an empty string when there is no main connection, so callers see the same result as for a
// blank parameter and need one check for both.
QString parameter(const QString &code)
{
    DataModule *dm = DataModule::instance();
    return dm && dm->hasMain() ? dm->GetParameter(code).value1.toString() : QString();
}

} // namespace

// ---------------------------------------------------------------- Tbackup_form

Tbackup_form::Tbackup_form(QWidget *parent) : ModuleForm(parent)
{
    // Only builds the widgets; the values come later from fill(), once the form is shown. The
    // object names are more than labels here, since storeClick() picks its action by the names of
    // two of the pages.
    setObjectName(QStringLiteral("backup_form"));
    setWindowTitle(QStringLiteral(" BackUp Δεδομένων"));
    auto *lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs);

    auto *simple = new QWidget(m_tabs);
    simple->setObjectName(QStringLiteral("simple_tab"));
    auto *sl = new QVBoxLayout(simple);
    sl->addWidget(new QLabel(QStringLiteral(" Backup της ενεργής Βάσης "), simple));
    sl->addWidget(connectionBox(simple));
    auto *files = new QFormLayout;
    m_file = new QLineEdit(simple);
    m_file->setObjectName(QStringLiteral("backupfileSimple"));
    files->addRow(QStringLiteral("Αρχείο Back Up:"), fileRow(simple, m_file, false));
    m_createSecond = new QCheckBox(QStringLiteral("2η θέση Back Up:"), simple);
    m_createSecond->setObjectName(QStringLiteral("CreateSecondBackup"));
    m_second = new QLineEdit(simple);
    m_second->setObjectName(QStringLiteral("backupSecondfileSimple"));
    // Matches the box, which starts unticked. The toggled signal comes only on a change, so
    // without this line the field would be open for typing until the first tick.
    m_second->setEnabled(false);
    connect(m_createSecond, &QCheckBox::toggled, m_second, &QWidget::setEnabled);
    files->addRow(m_createSecond, fileRow(simple, m_second, false));
    sl->addLayout(files);
    m_history = new QTableWidget(0, 3, simple);
    m_history->setObjectName(QStringLiteral("backupHistory_grid"));
    m_history->setHorizontalHeaderLabels({QStringLiteral("Ημ/νία"), QStringLiteral("Θέση"), QStringLiteral("Μέγεθος")});
    m_history->horizontalHeader()->setStretchLastSection(true);
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sl->addWidget(m_history, 1);
    // This page has to stay first: storeClick() recognises the single backup by tab index 0.
    m_tabs->addTab(simple, QStringLiteral("Απλό Backup"));

    auto *multi = new QWidget(m_tabs);
    multi->setObjectName(QStringLiteral("multi_tab"));
    auto *ml = new QVBoxLayout(multi);
    ml->addWidget(new QLabel(QStringLiteral(" Backup επιλεγμένων Βάσεων "), multi));
    m_databases = new QListWidget(multi);
    m_databases->setObjectName(QStringLiteral("databases_grid"));
    // Several databases can be marked at once; storeClick() collects the selected rows in list
    // order.
    m_databases->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ml->addWidget(m_databases, 1);
    auto *mf = new QFormLayout;
    m_folder = new QLineEdit(multi);
    m_folder->setObjectName(QStringLiteral("MultiBackupFile"));
    mf->addRow(QStringLiteral("Φάκελος backup :"), fileRow(multi, m_folder, true));
    ml->addLayout(mf);
    m_tabs->addTab(multi, QStringLiteral("Πολλαπλό Backup"));

    // The fiscal device's signature files and their copies, and the file viewer.
    const auto fileList = [](QWidget *owner, const char *name) {
        auto *list = new QListWidget(owner);
        list->setObjectName(QString::fromLatin1(name));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return list;
    };
    auto *fiscal = new QWidget(m_tabs);
    // storeClick() compares this name, and "old_tab" below, as text. A page renamed here alone
    // would fall through to the multiple backup branch.
    fiscal->setObjectName(QStringLiteral("fiscal_tab"));
    auto *fl = new QFormLayout(fiscal);
    m_fiscalSource = new QLabel(fiscal);
    m_fiscalSource->setObjectName(QStringLiteral("FiscalUserDataFile"));
    fl->addRow(QStringLiteral("Αρχεία σήμανσης :"), m_fiscalSource);
    m_fiscalBackup = new QLineEdit(fiscal);
    m_fiscalBackup->setObjectName(QStringLiteral("BackupFiscalUserDataFile"));
    fl->addRow(QStringLiteral("Αντίγραφα σε :"), fileRow(fiscal, m_fiscalBackup, true));
    m_fiscalFiles = fileList(fiscal, "FiscalUserDataFiles");
    fl->addRow(m_fiscalFiles);
    m_tabs->addTab(fiscal, QStringLiteral("Αρχεία Εφορίας"));

    auto *old = new QWidget(m_tabs);
    old->setObjectName(QStringLiteral("old_tab"));
    auto *ol = new QFormLayout(old);
    m_bakFolder = new QLineEdit(old);
    m_bakFolder->setObjectName(QStringLiteral("sqlBackupFilesDir"));
    ol->addRow(QStringLiteral("Φάκελος backup :"), fileRow(old, m_bakFolder, true));
    m_bakFiles = fileList(old, "sqlBackupFiles");
    ol->addRow(m_bakFiles);
    m_fiscalFolder = new QLineEdit(old);
    m_fiscalFolder->setObjectName(QStringLiteral("FiscalUserDataBackupFilesDir"));
    ol->addRow(QStringLiteral("Φάκελος αρχείων εφορίας :"), fileRow(old, m_fiscalFolder, true));
    m_fiscalBackups = fileList(old, "FiscalUserDataBackupFiles");
    ol->addRow(m_fiscalBackups);
    m_tabs->addTab(old, QStringLiteral("Συμπιεσμένα Backup και Αρχεία Εφορίας"));
    // Connected after all the lists exist, because the handlers reach them through the members. An
    // empty pattern list means that files of any name are shown, while the backup folder shows
    // *.bak only.
    connect(m_fiscalBackup, &QLineEdit::editingFinished, this, [this] { listFolder(m_fiscalFiles, m_fiscalBackup->text(), {}); });
    connect(m_bakFolder, &QLineEdit::textChanged, this, [this](const QString &f) { listFolder(m_bakFiles, f, {QStringLiteral("*.bak")}); });
    connect(m_fiscalFolder, &QLineEdit::textChanged, this, [this](const QString &f) { listFolder(m_fiscalBackups, f, {}); });

    auto *bar = new ButtonBar(this);
    m_store = bar->add(QStringLiteral("store"), QStringLiteral("Εκτέλεση"));
    connect(m_store, &QPushButton::clicked, this, &Tbackup_form::storeClick);
    lay->addLayout(bar);
}

// Fills the form on the first show only, so hiding it and showing it again keeps what the user
// typed.
void Tbackup_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_filled)
        return;
    // Set before the work is queued, so a second show event that arrives before the timer runs
    // cannot queue it twice.
    m_filled = true;
    if (session().online.trimmed() == QLatin1String("1")) {
        // The zero timer lets the show event finish before the message box opens and the form
        // closes; closing inside the event would act on a window that is still being shown. The
        // timer is bound to this form and dies with it.
        QTimer::singleShot(0, this, [this] {
            tell(bk::text::online(), QStringLiteral("Attention"));
            close();
        });
        return;
    }
    // Deferred for the same reason: fill() may open a message box about a missing parameter.
    QTimer::singleShot(0, this, [this] { fill(); });
}

// Loads the default paths, the database list and the history. Without a main connection it leaves
// the form blank.
void Tbackup_form::fill()
{
    Database *d = db();
    if (!d)
        return;
    const QString single = parameter(QStringLiteral("DefaultBackupName"));
    // DefaultBackupName governs the whole block. When it is blank the user is told, and the second
    // file, the backup folder and the .bak folder stay empty too, even if their own parameters are
    // set. The fiscal paths further down are loaded either way.
    if (single.trimmed().isEmpty()) {
        tell(missingParameter(QStringLiteral("DefaultBackupName")), QStringLiteral("Attention"));
    } else {
        m_file->setText(bk::backupFileName(single));
        const QString second = parameter(QStringLiteral("DefaultSecondBackupName"));
        // Only the name is prepared; the box stays unticked, so the second copy still has to be
        // asked for.
        if (!second.trimmed().isEmpty())
            m_second->setText(bk::backupFileName(second));
        m_folder->setText(parameter(QStringLiteral("DefaultBackupFile")));
        // The change of text triggers the listing of *.bak files, so no explicit call is needed.
        m_bakFolder->setText(m_folder->text());
    }
    m_fiscalSource->setText(parameter(QStringLiteral("DefaultFiscalUserDataFile")));
    m_fiscalBackup->setText(parameter(QStringLiteral("DefaultBackupFiscalUserDataFile")));
    m_fiscalFolder->setText(m_fiscalBackup->text());
    // setText does not emit editingFinished, the signal this list depends on, so it is filled by
    // hand. The two lists tied to textChanged have refreshed themselves by now.
    listFolder(m_fiscalFiles, m_fiscalBackup->text(), {});
    // PostgreSQL can name the databases on its server, so all but the templates are offered, in
    // oid order. For other engines the list holds just the connected database.
    if (d->engine() == Engine::PostgreSQL) {
        QSqlQuery &q = d->exec(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY oid"));
        while (q.next())
            m_databases->addItem(q.value(0).toString());
    } else {
        m_databases->addItem(d->settings().database);
    }
    loadHistory();
}

// Rebuilds the list from the folder on disk, sorted by name, without subfolders. Each row is
// display text of name, date and size, so it cannot be used as a path.
void Tbackup_form::listFolder(QListWidget *list, const QString &folder, const QStringList &patterns)
{
    list->clear();
    // The list is already cleared, so a blank folder shows nothing. Without this check QDir would
    // take an empty path as the current directory and list its files.
    if (folder.trimmed().isEmpty())
        return;
    const QDir dir(folder);
    // Sizes are in decimal megabytes: 2500000 bytes are shown as 2.50 MB.
    for (const QFileInfo &f : dir.entryInfoList(patterns, QDir::Files, QDir::Name))
        list->addItem(QStringLiteral("%1    %2    %3 MB")
                          .arg(f.fileName(), f.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                          .arg(f.size() / 1e6, 0, 'f', 2));
}

// Shows the ten latest entries, newest first. It runs on opening and after each press of the
// execute button, so the old rows are removed first.
void Tbackup_form::loadHistory()
{
    Database *d = db();
    if (!d)
        return;
    m_history->setRowCount(0);
    QSqlQuery &q = d->exec(QStringLiteral("SELECT BackupHistory_FinishDate, BackupHistory_File FROM BackupHistory"
                                          " ORDER BY BackupHistory_FinishDate DESC")
                           + d->dialect().limit(10));
    while (q.next()) {
        const int row = m_history->rowCount();
        m_history->insertRow(row);
        const QString path = q.value(1).toString();
        m_history->setItem(row, 0, new QTableWidgetItem(q.value(0).toDateTime().toString(QStringLiteral("dd/MM/yy HH:mm"))));
        m_history->setItem(row, 1, new QTableWidgetItem(path));
        // The size comes from the file as this machine sees it, not from the table. A file that
        // was moved, deleted or lies on another machine leaves the cell empty; one of 12345678
        // bytes shows 12.35 MB.
        const QFileInfo info(path);
        m_history->setItem(row, 2, new QTableWidgetItem(info.exists() ? QStringLiteral("%1 MB").arg(info.size() / 1e6, 0, 'f', 2)
                                                                      : QString()));
    }
}

// Acts on the page in view: the fiscal page only shows a message, the old files page reads its two
// folders again, the first page makes one or two backups, and the remaining page backs up the
// selected databases.
void Tbackup_form::storeClick()
{
    Database *d = db();
    if (!d)
        return;
    // The job's pump can run the event loop during a backup, so the button is disabled to rule out
    // a second start. Each branch below runs on to the end, where it is enabled again.
    m_store->setEnabled(false);
    const bk::Job job = currentJob();
    if (m_tabs->currentWidget()->objectName() == QLatin1String("fiscal_tab")) {
        // The fiscal device's files are copied by the device's own program: the form says where.
        if (m_fiscalSource->text().trimmed().isEmpty())
            tell(missingParameter(QStringLiteral("DefaultFiscalUserDataFile")), QStringLiteral("Attention"));
        else
            tell(m_fiscalBackup->text());
    } else if (m_tabs->currentWidget()->objectName() == QLatin1String("old_tab")) {
        listFolder(m_bakFiles, m_bakFolder->text(), {QStringLiteral("*.bak")});
        listFolder(m_fiscalBackups, m_fiscalFolder->text(), {});
    } else if (m_tabs->currentIndex() == 0) {
        // The result is reported before the second copy starts, so the user has to close that
        // message first. The second copy is made only if the first succeeded and its box is
        // ticked.
        const bk::Outcome first = bk::backupTo(*d, m_file->text(), job);
        report(first);
        if (first.ok && m_createSecond->isChecked()) {
            if (m_second->text().trimmed().isEmpty()) {
                // The first backup stands whatever happens here; a blank or already existing
                // second path only costs the second copy.
                tell(bk::text::badSecondData(), QStringLiteral("Attention"));
            } else if (QFileInfo::exists(m_second->text())) {
                tell(bk::text::secondFileExists(), QStringLiteral("Attention"));
            } else {
                // This is a backup of its own, not a copy of the first file, so changes made to
                // the data in between can make the two differ. On success its message is replaced,
                // to tell it from the first.
                bk::Outcome second = bk::backupTo(*d, m_second->text(), job);
                if (second.ok)
                    second.message = bk::text::secondDone();
                report(second);
            }
        }
    } else {
        // With nothing selected the list is empty and still goes to backupMany(), whose outcome is
        // reported like the others.
        QStringList names;
        for (int i = 0; i < m_databases->count(); ++i)
            if (m_databases->item(i)->isSelected())
                names << m_databases->item(i)->text();
        report(bk::backupMany(*d, names, m_folder->text(), job));
    }
    loadHistory();
    m_store->setEnabled(true);
}

// ---------------------------------------------------------------- TbackupSimple_form

TbackupSimple_form::TbackupSimple_form(QWidget *parent) : QDialog(parent)
{
    // A modal dialog for one backup ahead of an upgrade. Unlike Tbackup_form it fills its path
    // right here and has no history or second copy.
    setObjectName(QStringLiteral("backupSimple_form"));
    setWindowTitle(QStringLiteral(" BackUp Δεδομένων"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    auto *notice = new QLabel(QStringLiteral("Είναι απαραίτητο για την ασφάλεια των δεδομένων σας πριν την διαδικασία αναβάθμισης"
                                             " να έχετε αντίγραφα ασφαλείας."),
                              this);
    notice->setWordWrap(true);
    lay->addWidget(notice);
    lay->addWidget(connectionBox(this));
    auto *form = new QFormLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("backupfileSimple"));
    // A blank or unreadable parameter does not stop this dialog: it falls back to a Backup folder
    // beside the uses folder. With "/srv/app/uses" the stem lies in "/srv/app/uses/../Backup",
    // which is "/srv/app/Backup".
    const QString stem = parameter(QStringLiteral("DefaultBackupName"));
    m_file->setText(bk::backupFileName(stem.trimmed().isEmpty() ? QDir(Workstation::usesFolder()).filePath(QStringLiteral("../Backup/KOVIRA"))
                                                                : stem));
    form->addRow(QStringLiteral("Αρχείο BackUp:"), fileRow(this, m_file, false));
    lay->addLayout(form);
    m_running = new QLabel(QStringLiteral("Backup σε εξέλιξη..."), this);
    m_running->setVisible(false);
    lay->addWidget(m_running);
    // The backup blocks the click handler, so the label blinks only when the job's pump lets timer
    // events through. It changes state every 500 ms, a full cycle per second.
    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, [this] { m_running->setVisible(!m_running->isVisible()); });
    auto *buttons = new QDialogButtonBox(this);
    m_store = buttons->addButton(QStringLiteral("Εκτέλεση"), QDialogButtonBox::AcceptRole);
    m_store->setObjectName(QStringLiteral("store"));
    QPushButton *close = buttons->addButton(QStringLiteral("Κλείσιμο"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(m_store, &QPushButton::clicked, this, &TbackupSimple_form::storeClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(buttons);
}

// Runs the backup with the label blinking and decides whether the dialog may close. The job runs
// as the owner only when no user is signed in and the connection's identity has no login set.
void TbackupSimple_form::storeClick()
{
    Database *d = db();
    if (!d)
        return;
    m_store->setEnabled(false);
    // Shown before the timer starts, so the notice is there at once and not after the first 500
    // ms.
    m_running->setVisible(true);
    m_blink->start();
    bk::Job job = currentJob();
    // Offered by the upgrade before the login: the owner's connection backs up its database.
    job.asOwner = session().User_ID <= 0 && !d->identity().login;
    const bk::Outcome out = bk::backupTo(*d, m_file->text(), job);
    // Stopped before the label is hidden; a later tick would make it visible again.
    m_blink->stop();
    m_running->setVisible(false);
    m_store->setEnabled(true);
    report(out);
    // Stays open only when the file already exists, so that another name can be entered. Other
    // outcomes close it with an accepted result, failures included, so that result does not tell
    // the caller that a backup was made.
    if (out.message != bk::text::fileExists())
        accept();
}

// ---------------------------------------------------------------- Trestore_form

Trestore_form::Trestore_form(QWidget *parent) : ModuleForm(parent)
{
    // The program starts again at its login; this one ends.
    returnToLogin = [] {
        // The first argument is the program's own path, which startDetached() takes separately, so
        // only the rest are passed on. The new process is detached and outlives this one.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        QCoreApplication::exit(0);
    };
    // returnToLogin is set first and is a replaceable member, so the restart can be exchanged for
    // another action or cleared; storeClick() tests it before calling.
    setObjectName(QStringLiteral("restore_form"));
    setWindowTitle(QStringLiteral(" Επαναφορά Δεδομένων"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral(" Επαναφορά δεδομένων "), this));
    lay->addWidget(connectionBox(this));
    auto *form = new QFormLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("restorefile"));
    // The last argument asks for the open-file dialog, since a restore needs a file that is
    // already there.
    form->addRow(QStringLiteral("Αρχείο Επαναφοράς :"), fileRow(this, m_file, false, true));
    lay->addLayout(form);
    auto *warning = new QLabel(QStringLiteral("Η διαδικασία Επαναφοράς Δεδομένων δεν πρέπει σε καμία περίπτωση να γίνεται χωρίς να"
                                              " έχει προηγηθεί Backup."),
                               this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    lay->addWidget(warning);
    lay->addStretch(1);
    auto *bar = new ButtonBar(this);
    m_store = bar->add(QStringLiteral("store"), QStringLiteral("Εκτέλεση"));
    connect(m_store, &QPushButton::clicked, this, &Trestore_form::storeClick);
    lay->addLayout(bar);
}

// Replaces the contents of the connected database after one confirmation, then checks that the
// signed-in user still exists in them.
void Trestore_form::storeClick()
{
    Database *d = db();
    if (!d)
        return;
    if (m_file->text().trimmed().isEmpty()) {
        tell(bk::text::badRestoreData(), QStringLiteral("Attention"));
        return;
    }
    // The question names the target database, so the user can notice a wrong connection. Up to
    // this point nothing has been changed.
    if (!ask(bk::text::confirmRestore().arg(d->settings().database)))
        return;
    m_store->setEnabled(false);
    DataModule *dm = DataModule::instance();
    // Stays empty when there is no data module or it has no reconnect hook, and is passed on in
    // that state.
    std::function<bool(QString *)> reconnect;
    if (dm && dm->reconnectMain)
        reconnect = dm->reconnectMain;
    const bk::Outcome out = bk::restoreFrom(*d, m_file->text(), currentJob(), reconnect);
    m_store->setEnabled(true);
    report(out);
    // The session still holds the ids from before the restore, and the restored data may lack that
    // user or company. Going on would leave a session for nobody, so the program returns to its
    // login. After a failed restore the check is skipped.
    if (out.ok && !bk::sessionUserExists(*d, session().User_ID, session().Company_ID)) {
        tell(bk::sessionUserGone(), QStringLiteral("Attention"));
        if (returnToLogin)
            returnToLogin();
    }
}

// ---------------------------------------------------------------- TsqlQuery_form

TsqlQuery_form::TsqlQuery_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("sqlQuery_form"));
    setWindowTitle(QStringLiteral(" SQL Query"));
    auto *lay = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Καρτέλα Εκτέλεσης διαδικασιών στον SQL"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold"));
    lay->addWidget(heading);
    auto *head = new QFormLayout;
    Database *d = db();
    head->addRow(QStringLiteral("Server:"), new QLabel(d ? serverText(*d) : QString(), this));
    head->addRow(QStringLiteral("Database:"), new QLabel(d ? d->settings().database : QString(), this));
    head->addRow(QStringLiteral("User:"), new QLabel(session().Username, this));
    lay->addLayout(head);
    m_profiler = new QCheckBox(QStringLiteral("SQL Profiler"), this);
    m_profiler->setObjectName(QStringLiteral("Profiler"));
    // Set before the signal is connected, so opening the form with the profiler already on does
    // not ask about the old log.
    m_profiler->setChecked(session().SQL_Profiler == 1);
    connect(m_profiler, &QCheckBox::toggled, this, [](bool on) {
        Session &s = session();
        if (on) {
            const QString path = SqlProfilerPath(s.Username);
            // Refusing the deletion keeps the old file, and the profiler is switched on all the
            // same. Switching off asks nothing and leaves the file alone.
            if (QFileInfo::exists(path)
                && ask(QStringLiteral("Υπάρχει παλαιότερο αρχείο καταγραφής.\nΕπιθυμείτε διαγραφή και δημιουργία νέου ;")))
                QFile::remove(path);
        }
        s.SQL_Profiler = on ? 1 : 0;
    });
    lay->addWidget(m_profiler);

    m_tabs = new QTabWidget(this);
    auto *fileTab = new QWidget(m_tabs);
    fileTab->setObjectName(QStringLiteral("SqlFile_tab"));
    auto *fl = new QVBoxLayout(fileTab);
    auto *ff = new QFormLayout;
    m_folder = new QLineEdit(QDir::homePath(), fileTab);
    m_folder->setObjectName(QStringLiteral("file1"));
    ff->addRow(QStringLiteral("Κατάλογος αρχείων"), fileRow(fileTab, m_folder, true));
    fl->addLayout(ff);
    auto *find = new QPushButton(QStringLiteral("Εμφάνιση Αρχείων"), fileTab);
    find->setObjectName(QStringLiteral("FindFiles"));
    connect(find, &QPushButton::clicked, this, &TsqlQuery_form::listFiles);
    // Each change of the folder text lists again, typed characters included. The handler uses
    // m_files, created a few lines below, so the text must not be changed before then.
    connect(m_folder, &QLineEdit::textChanged, this, &TsqlQuery_form::listFiles);
    fl->addWidget(find);
    fl->addWidget(new QLabel(QStringLiteral(" Αρχεία προς εκτέλεση "), fileTab));
    m_files = new QListWidget(fileTab);
    m_files->setObjectName(QStringLiteral("RzFileListBox1"));
    fl->addWidget(m_files, 1);
    m_tabs->addTab(fileTab, QStringLiteral("Εκτέλεση SQL αρχείου"));
    auto *scriptTab = new QWidget(m_tabs);
    scriptTab->setObjectName(QStringLiteral("SqlQuery_tab"));
    auto *sl = new QVBoxLayout(scriptTab);
    m_memo = new QPlainTextEdit(scriptTab);
    m_memo->setObjectName(QStringLiteral("sql_memo"));
    sl->addWidget(m_memo);
    m_tabs->addTab(scriptTab, QStringLiteral("Εκτέλεση SQL Script"));
    lay->addWidget(m_tabs, 1);
    auto *bar = new ButtonBar(this);
    m_store = bar->add(QStringLiteral("store"), QStringLiteral("Εκτέλεση επιλεγμένου αρχείου"));
    connect(m_store, &QPushButton::clicked, this, &TsqlQuery_form::storeClick);
    lay->addLayout(bar);
    // The first folder was given to the edit's constructor, before the signal was connected, so
    // the first listing is made here.
    listFiles();
}

// Rows hold the folder joined with the name, and storeClick() uses that text directly as the
// script path.
void TsqlQuery_form::listFiles()
{
    m_files->clear();
    const QDir dir(m_folder->text());
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        m_files->addItem(dir.filePath(name));
}

// Runs the selected file or the typed script and then shows what was written to the output file.
void TsqlQuery_form::storeClick()
{
    Database *d = db();
    if (!d)
        return;
    QString scriptPath;
    // On the file page a script path is required; on the other page it stays empty. The memo text
    // is passed in both cases, so an empty path is what marks a typed script.
    if (m_tabs->currentIndex() == 0) {
        QListWidgetItem *item = m_files->currentItem();
        if (!item) {
            tell(QStringLiteral("Δεν έχετε επιλέξει αρχείο."), QStringLiteral("Attention"));
            return;
        }
        scriptPath = item->text();
        // The list may be older than the folder, so a file removed since then ends the run here,
        // before the old output is deleted.
        if (!QFileInfo::exists(scriptPath))
            return;
    }
    // Creates the temporary folder with its parents if needed, so the output file has somewhere to
    // go.
    QDir().mkpath(Workstation::tempFolder());
    const QString output = QDir(Workstation::tempFolder()).filePath(QStringLiteral("Output.txt"));
    // Removes the output of the previous run. Otherwise a run that writes nothing would show the
    // old text as its own; now the viewer says that the file was not found.
    QFile::remove(output);
    m_store->setEnabled(false);
    admin::runSqlQuery(*d, session().User_ID, m_memo->toPlainText(), scriptPath, output, session().SQLPassword);
    m_store->setEnabled(true);
    showOutput(output);
}

// Shows the file as UTF-8 in a modal, read-only window and returns when it is closed. The dialog
// lives on the stack and takes its child widgets with it. A file that cannot be opened gives a
// message in place of the text.
void TsqlQuery_form::showOutput(const QString &path)
{
    QDialog viewer(this);
    viewer.setObjectName(QStringLiteral("SqlOutput_viewer"));
    viewer.setWindowTitle(QFileInfo(path).fileName());
    auto *lay = new QVBoxLayout(&viewer);
    auto *text = new QPlainTextEdit(&viewer);
    text->setReadOnly(true);
    QFile f(path);
    text->setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                                   : QStringLiteral("Το αρχείο %1 δεν βρέθηκε.").arg(path));
    lay->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), &viewer);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, &viewer, &QDialog::reject);
    lay->addWidget(close, 0, Qt::AlignRight);
    viewer.resize(640, 420);
    viewer.exec();
}

// ---------------------------------------------------------------- TSqlLogin_form

TSqlLogin_form::TSqlLogin_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("SqlLogin_form"));
    setWindowTitle(QStringLiteral(" SQL Login"));
    auto *lay = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Καθορισμός Παραμέτρων SQL Login"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold"));
    lay->addWidget(heading);
    // The edits start out as children of the form; the group box layouts they are added to take
    // them over.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto *server = new QGroupBox(QStringLiteral(" Στοιχεία Σύνδεσης με νέο SQL "), this);
    auto *sf = new QFormLayout(server);
    m_server = edit("server_edit");
    m_sqlUser = edit("sqlUsername_edit");
    m_database = edit("database_edit");
    m_connection = edit("connectionString");
    // Filled only by connectClick(), with the string of the connection it has made.
    m_connection->setReadOnly(true);
    sf->addRow(QStringLiteral("SQL Server:"), m_server);
    sf->addRow(QStringLiteral("Χρήστης:"), m_sqlUser);
    sf->addRow(QStringLiteral("Βάση Δεδομένων:"), m_database);
    auto *connectBtn = new QPushButton(QStringLiteral("Σύνδεση"), server);
    connectBtn->setObjectName(QStringLiteral("cxButton2"));
    sf->addRow(QString(), connectBtn);
    sf->addRow(QStringLiteral("ConnectionString:"), m_connection);
    lay->addWidget(server);
    auto *login = new QGroupBox(QStringLiteral(" Στοιχεία Σύνδεσης με KOVIRA στον νέο SQL  "), this);
    auto *lf = new QFormLayout(login);
    m_username = edit("username_edit");
    m_password = edit("password_edit");
    m_password->setEchoMode(QLineEdit::Password);
    m_company = new QComboBox(login);
    m_company->setObjectName(QStringLiteral("company_lookup"));
    lf->addRow(QStringLiteral("Username:"), m_username);
    lf->addRow(QStringLiteral("Password:"), m_password);
    lf->addRow(QStringLiteral("Εταιρεία:"), m_company);
    auto *signIn = new QPushButton(QStringLiteral("Είσοδος"), login);
    signIn->setObjectName(QStringLiteral("cxButton1"));
    lf->addRow(QString(), signIn);
    lay->addWidget(login);
    lay->addStretch(1);
    lay->addLayout(new ButtonBar(this));
    connect(connectBtn, &QPushButton::clicked, this, &TSqlLogin_form::connectClick);
    connect(signIn, &QPushButton::clicked, this, &TSqlLogin_form::signInClick);

    if (Database *d = db()) {
        m_server->setText(serverText(*d));
        m_database->setText(d->settings().database);
    }
    m_sqlUser->setText(session().SQLUsername);
    // Exists only if there was a main connection when the form was built. Both click handlers
    // return at once without it. It is given the data module and the session it works on.
    if (DataModule *dm = DataModule::instance(); dm && dm->hasMain())
        m_switch = std::make_unique<admin::ServerSwitch>(*dm, session());
}

// Defined here, where admin::ServerSwitch is a complete type, as the unique_ptr needs in order to
// delete it.
TSqlLogin_form::~TSqlLogin_form() = default;

// First of two steps: connects to the other server and offers its companies, one of which
// signInClick() needs.
void TSqlLogin_form::connectClick()
{
    if (!m_switch)
        return;
    // Cleared before the attempt, so entries for the previous server cannot be used with the new
    // one. If connecting fails the company list stays empty, and signInClick() then does nothing.
    m_username->clear();
    m_password->clear();
    m_company->clear();
    try {
        for (const CompanyRow &c : m_switch->connectTo(m_server->text(), m_database->text(), m_sqlUser->text()))
            m_company->addItem(c.name, c.id);
        m_connection->setText(m_switch->connectionString());
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
}

// Second step: signs in to the chosen company. With an empty company list the current index is -1,
// which ends the call here.
void TSqlLogin_form::signInClick()
{
    if (!m_switch || m_company->currentIndex() < 0)
        return;
    LoginService::Outcome outcome = LoginService::Outcome::Ignored;
    try {
        outcome = m_switch->signIn(m_company->currentData().toInt(), m_username->text(), m_password->text());
    } catch (const DbError &e) {
        // After a database error the typed password stays in its field for another try; once an
        // attempt has returned an outcome it is cleared.
        tell(e.message(), QStringLiteral("Error"));
        return;
    }
    m_password->clear();
    // An empty text means that the outcome has nothing to tell, and no box appears.
    if (const QString text = admin::ServerSwitch::message(outcome); !text.isEmpty())
        tell(text, outcome == LoginService::Outcome::Accepted ? QStringLiteral("Done") : QStringLiteral("Attention"));
    if (LoginService::endsProgram(outcome)) {
        // exit() only asks the event loop to stop, so the return is needed to keep the handler
        // from going on. The exit code is 1, unlike the 0 of the restart after a restore.
        QApplication::exit(1);
        return;
    }
    if (outcome == LoginService::Outcome::Accepted) {
        // Rights, hidden fields and shared lists of the new database, as after a reconnection.
        if (DataModule *dm = DataModule::instance(); dm && dm->reconnectMain) {
            QString error;
            // A failed reconnection is reported, but the sign-in that came before it is not undone
            // here.
            if (!dm->reconnectMain(&error))
                tell(error, QStringLiteral("Error"));
        }
    }
}

KOVIRA_REGISTER_FORM(TSqlLogin_form);
KOVIRA_REGISTER_FORM(Tbackup_form);
// The only QDialog in this group; the other four derive from ModuleForm.
KOVIRA_REGISTER_FORM(TbackupSimple_form);
KOVIRA_REGISTER_FORM(Trestore_form);
KOVIRA_REGISTER_FORM(TsqlQuery_form);

} // namespace kovira
