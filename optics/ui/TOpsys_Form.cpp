/*
 * Takes the path of an Opsys file from a stored parameter or a file dialog, parses the file in
 * memory and hands its finished jobs to one procedure call. The parameter is read at the first
 * showing only; after that the text in the file box decides. importClick() goes through three
 * progress steps and leaves at the first failure with a message, so a file that can't be read or
 * parsed never reaches the import procedure.
 */
#include "optics/ui/TOpsys_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "optics/model/OpsysFile.h"
#include "optics/procedures/OpsysImport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
Database &mainDatabase() { return DataModule::instance()->Varnholt(); }
// A copy: a later change of the current session does not reach an open form. Without a current
// session a default one is used.
Session currentSession() { return Session::current() ? *Session::current() : Session(); }
} // namespace

TOpsys_Form::TOpsys_Form(QWidget *parent) : TOpsys_Form(mainDatabase(), currentSession(), parent) {}

// The database is kept by reference and must outlive the form; the session is copied.
TOpsys_Form::TOpsys_Form(Database &db, const Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("TOpsys_Form"));
    setWindowTitle(QStringLiteral(" Σύνδεση με Opsys"));
    auto *root = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Εισαγωγή Αρχείων Opsys"), this);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    header->setFont(f);
    root->addWidget(header);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Κατάλογος αρχείου :"), this), 0, 0);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("file1"));
    m_file->setMinimumWidth(420);
    g->addWidget(m_file, 0, 1);
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browse_btn"));
    browse->setToolTip(QStringLiteral("Επιλογή αρχείου"));
    g->addWidget(browse, 0, 2);
    auto *note = new QLabel(QStringLiteral("Parameter: DefaultOpsysDat"), this);
    note->setEnabled(false);
    g->addWidget(note, 1, 1);
    root->addLayout(g);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextVisible(false);
    // The range 0 to 1 at value 0 draws an empty bar; 0 to 0 would show a moving one before any
    // work starts.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    root->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *import = new QPushButton(QStringLiteral("Εισαγωγή"), this);
    import->setObjectName(QStringLiteral("import_btn"));
    import->setToolTip(QStringLiteral("Εισαγωγή του επιλεγμένου αρχείου"));
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(import);
    buttons->addWidget(close);
    root->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &TOpsys_Form::browseClick);
    connect(import, &QPushButton::clicked, this, &TOpsys_Form::importClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Comes last because the size hint depends on the finished layout. A hint of 600 by 150 gives
    // 600 by 180, as each side is raised to its minimum on its own.
    setFixedSize(sizeHint().expandedTo(QSize(560, 180)));
}

void TOpsys_Form::say(const QString &big, const QString &small, const QString &icon)
{
    ShowMessageBox(windowTitle(), big, small, false, false, true, icon);
}

void TOpsys_Form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Qt sends a show event at each showing; without this flag a path the user chose would be
    // overwritten by the parameter.
    if (m_shown)
        return;
    // Set before the lookup, so a failed one is not repeated, nor its message, the next time the
    // form is shown.
    m_shown = true;
    QVariant path;
    try {
        path = m_db.call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), m_session.User_ID},
                                                              {QStringLiteral("@Parameter_Code"), QStringLiteral("DefaultOpsysDat")},
                                                              {QStringLiteral("@Company_id"), m_session.Company_ID}})
                   .output(QStringLiteral("@Value1"));
    } catch (const DbError &) {
        // A database error is treated as a parameter that is not set: the user gets the same
        // message and can still choose a file.
        path = QVariant();
    }
    if (path.isNull() || path.toString().trimmed().isEmpty()) {
        say(QStringLiteral("Η παράμετρος DefaultOpsysDat δεν έχει οριστεί σωστά"),
            QStringLiteral("παρακαλώ επικοινωνείστε με τον υπέυθυνο του συστήματος."), QStringLiteral("Attention"));
        return;
    }
    m_file->setText(path.toString());
}

void TOpsys_Form::browseClick()
{
    // The dialog starts in the folder of the path in the box, so /data/opsys/jobs.dat opens
    // /data/opsys; an empty box starts at home.
    const QString start = m_file->text().trimmed().isEmpty() ? QDir::homePath() : QFileInfo(m_file->text().trimmed()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Αρχείο Opsys"), start,
                                                        QStringLiteral("Αρχεία Opsys (*.dat *.txt);;Όλα τα αρχεία (*)"));
    // A cancelled dialog returns an empty string, and the path in the box stays.
    if (!chosen.isEmpty())
        m_file->setText(QDir::toNativeSeparators(chosen));
}

bool TOpsys_Form::importClick()
{
    const QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        say(QStringLiteral("Δεν έχετε επιλέξει αρχείο."), QString(), QStringLiteral("Attention"));
        return false;
    }
    QFile file(path);
    // isFile() also turns away a folder, which exists but can't be imported.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("Δεν βρέθηκε το αρχείο του Opsys."), path, QStringLiteral("Error"));
        return false;
    }
    // The three steps are the file parsed, the job values built and the import done. Each failure
    // after this point puts the bar back to 0.
    m_progress->setRange(0, 3);
    m_progress->setValue(0);
    const optics::opsys::ReadResult read = optics::opsys::read(optics::opsys::decodeFile(file.readAll()));
    m_progress->setValue(1);
    if (!read.ok()) {
        m_progress->setValue(0);
        say(QStringLiteral("Δεν εισήχθη καμία εργασία."), read.error, QStringLiteral("Error"));
        return false;
    }
    // A file can be readable and still hold nothing to import. The number of unfinished jobs is
    // added when there are some, so the user sees why.
    if (read.jobs.isEmpty()) {
        m_progress->setValue(0);
        say(QStringLiteral("Το αρχείο δεν έχει καμία ολοκληρωμένη εργασία."),
            read.incomplete > 0 ? QStringLiteral("Ημιτελείς εργασίες (χωρίς SEGMENT99=99): %1.").arg(read.incomplete) : QString(),
            QStringLiteral("Attention"));
        return false;
    }
    // The jobs travel to the procedure as one list in a single call, not one call for each.
    QVariantList jobs;
    for (const optics::opsys::Job &job : read.jobs)
        jobs << optics::opsysJobValues(job);
    m_progress->setValue(2);
    ProcResult r;
    {
        // Override cursors form a stack, so each one set needs one restore on both ways out.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            r = proc::Opsys_ImportPrescriptions(m_db, {.User_id = m_session.User_ID, .Jobs = jobs});
        } catch (const DbError &e) {
            // Restored before the message, which would otherwise appear under the wait cursor.
            QApplication::restoreOverrideCursor();
            m_progress->setValue(0);
            say(QStringLiteral("Δεν εισήχθη καμία εργασία."), e.message(), QStringLiteral("Error"));
            return false;
        }
        QApplication::restoreOverrideCursor();
    }
    m_progress->setValue(3);
    // With five finished jobs, two of them already registered, and one unfinished, the message
    // reports 3 imported, 2 skipped and 1 unfinished.
    const int imported = r.output(QStringLiteral("@Imported")).toInt(), skipped = r.output(QStringLiteral("@Skipped")).toInt();
    QString detail = QStringLiteral("Εισήχθησαν %1, παραλείφθηκαν %2 (ήδη καταχωρημένες).").arg(imported).arg(skipped);
    if (read.incomplete > 0)
        detail += QStringLiteral(" Ημιτελείς εργασίες: %1.").arg(read.incomplete);
    say(QStringLiteral("Η εισαγωγή του αρχείου ολοκληρώθηκε με επιτυχία"), detail, QStringLiteral("Done"));
    // When all the jobs were skipped the message still reports a completed import, but the result
    // is false.
    return imported > 0;
}

KOVIRA_REGISTER_FORM(TOpsys_Form);

} // namespace kovira
