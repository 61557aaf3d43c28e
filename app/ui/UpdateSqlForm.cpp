/*
 * Runs a database upgrade from a modal dialog. The first showing opens the backup form; after that
 * the update button lets DatabaseUpgrade do the work on this thread while a callback moves the
 * progress bar. On success the running program may be stored in the database, the log goes to a
 * file and the dialog accepts. A DbError from the run also writes the log, but the dialog stays
 * open and can then only be closed.
 */
#include "app/ui/UpdateSqlForm.h"

#include "admin/model/ProgramUpdate.h"
#include "core/model/session/Workstation.h"
#include "core/model/startup/Startup.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

// Keeps a reference to upgrade, so the caller's object must outlive the dialog. The versions are
// read once for display and nothing is changed in the database here.
TUpdateSQL_Form::TUpdateSQL_Form(DatabaseUpgrade &upgrade, QWidget *parent) : QDialog(parent), m_upgrade(upgrade)
{
    setObjectName(QStringLiteral("TUpdateSQL_Form"));
    setWindowTitle(QStringLiteral(" Αναβάθμιση Βάσης Δεδομένων"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    oldVersion = new QLineEdit(upgrade.oldVersion(), this);
    oldVersion->setObjectName(QStringLiteral("oldVersion"));
    oldVersion->setReadOnly(true);
    NewVersion = new QLineEdit(upgrade.newVersion(), this);
    NewVersion->setObjectName(QStringLiteral("NewVersion"));
    NewVersion->setReadOnly(true);
    form->addRow(QStringLiteral("Έκδοση βάσης δεδομένων :"), oldVersion);
    form->addRow(QStringLiteral("Νέα έκδοση :"), NewVersion);
    layout->addLayout(form);
    auto *steps = new QHBoxLayout;
    const auto step = [this, steps](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAttribute(Qt::WA_TransparentForMouseEvents); // it reports, the user does not tick it
        // Without this the box could still be reached with Tab and ticked with Space.
        box->setFocusPolicy(Qt::NoFocus);
        steps->addWidget(box);
        return box;
    };
    m_backup = step("Backup_chk", QStringLiteral("BackUp"));
    m_schema = step("Update_SQL_chk", QStringLiteral("SQL Schema"));
    m_parameters = step("parameters_chk", QStringLiteral("SQL Parameters"));
    m_scripts = step("Scripts_chk", QStringLiteral("SQL Scripts"));
    m_storeExe = step("StoreExe_chk", QStringLiteral("Αποθ. EXE"));
    layout->addLayout(steps);
    m_running = new QLabel(QStringLiteral("Αναβάθμιση σε εξέλιξη..."), this);
    m_running->setObjectName(QStringLiteral("UpdateLabel"));
    m_running->setVisible(false);
    layout->addWidget(m_running);
    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    // The label is shown for half a second and hidden for half a second as long as the timer runs.
    connect(m_blink, &QTimer::timeout, this, [this] { m_running->setVisible(!m_running->isVisible()); });
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    m_update = new QPushButton(QStringLiteral("Αναβάθμιση"), this);
    m_update->setObjectName(QStringLiteral("Update_btn"));
    m_close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch();
    buttons->addWidget(m_update);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_update, &QPushButton::clicked, this, &TUpdateSQL_Form::Update_btnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 180);
}

// When canUpgrade refuses, its reason is shown and the form stays as it was, so the user can try
// again.
void TUpdateSQL_Form::Update_btnClick()
{
    QString why;
    if (!m_upgrade.canUpgrade(&why)) {
        messageDialog(this, why);
        return;
    }
    // Input held back during the run is delivered afterwards; with both buttons off, a click made
    // meanwhile starts nothing.
    m_update->setEnabled(false);
    m_close->setEnabled(false);
    m_running->setVisible(true);
    m_blink->start();
    m_backup->setChecked(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Used on success and on DbError, so that timer, label and cursor are reset together. Qt
    // stacks override cursors, so the one set above needs exactly one restore.
    const auto stopBlinking = [this] {
        m_blink->stop();
        m_running->setVisible(false);
        QApplication::restoreOverrideCursor();
    };
    try {
        m_upgrade.run([this](int done, int total) {
            m_progress->setMaximum(total);
            m_progress->setValue(done);
            // The run occupies this thread, so the bar and the blinking label are repainted only
            // through this call. User input is excluded, or a key or click could act on the form
            // between two steps.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError &e) {
        // Comes before the error box, which would otherwise open under the wait cursor.
        stopBlinking();
        // The log up to the failure is kept, with the error as its last line.
        keepOutput(m_upgrade.log() << QStringLiteral("ERROR: ") + e.message());
        errorDialog(this, QStringLiteral("Η αναβάθμιση της βάσης δεδομένων απέτυχε.\n") + e.message());
        // The update button stays disabled: another attempt needs a new dialog.
        m_close->setEnabled(true);
        return;
    }
    m_schema->setChecked(true);
    m_parameters->setChecked(true);
    m_scripts->setChecked(true);
    QStringList lines = m_upgrade.log();
    // Workstations that take new versions from the database find this program there.
    if (m_upgrade.online.trimmed() == QLatin1String("0")) {
        const QString exe = QCoreApplication::applicationFilePath();
        ProgramUpdate store(m_upgrade.database(), exe, {});
        // The upgrade is already done at this point, so a failed store is reported and logged but
        // does not stop the form from accepting.
        const bool stored = store.store(exe) == ProgramUpdate::Result::Stored;
        m_storeExe->setChecked(stored);
        lines << QStringLiteral("StoreExeInDatabase %1: %2").arg(exe, stored ? QStringLiteral("ok") : ProgramUpdate::storeErrorText());
        if (!stored)
            errorDialog(this, ProgramUpdate::storeErrorText());
    }
    keepOutput(lines);
    stopBlinking();
    messageDialog(this, QStringLiteral("Η Διαδικασία Ολοκληρώθηκε επιτυχώς !"));
    accept();
}

// m_offered limits the backup offer to the first showing; a form hidden and shown again does not
// ask twice.
void TUpdateSQL_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_offered)
        return;
    m_offered = true;
    // A backup is offered before anything changes.
    m_update->setEnabled(false);
    // The zero timer lets this show event finish first, so the backup dialog opens over a form
    // that is already on its way to the screen. The update button is enabled once that dialog has
    // closed, or at once when the registry gives no form.
    QTimer::singleShot(0, this, [this] {
        if (QWidget *w = FormRegistry::global().create(QStringLiteral("TbackupSimple_form"), this)) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->exec();
            // exec() has returned by now. A form that is no QDialog is deleted without having been
            // shown.
            delete w;
        }
        m_update->setEnabled(true);
    });
}

QString TUpdateSQL_Form::outputFile() { return Workstation::path(QStringLiteral("UpdateScripts/UpdateOutput.txt")); }

// Replaces the file of an earlier run: a heading with the time and both versions, then one line
// per entry. QSaveFile writes to a temporary file, so the earlier content stays until commit()
// succeeds. If the file cannot be opened, nothing is written and nobody is told.
void TUpdateSQL_Form::keepOutput(const QStringList &lines) const
{
    QDir().mkpath(QFileInfo(outputFile()).absolutePath());
    QSaveFile out(outputFile());
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QStringLiteral("%1 %2 -> %3\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate), m_upgrade.oldVersion(),
                                                   m_upgrade.newVersion()).toUtf8());
    for (const QString &line : lines)
        out.write(line.toUtf8() + '\n');
    out.commit();
}

} // namespace kovira
