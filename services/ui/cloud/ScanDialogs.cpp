/*
 * Lets the user attach a file to a document through Google Drive, and list or remove the records
 * of attached files. The upload dialog creates its drive client on first use, connects it before
 * it is shown and keeps one upload object for the files that follow. The list dialog reads the
 * records into a grid and holds their ids beside it, so that a deletion can go from the focused
 * row to a record. Both take the database and the session from the base class, where either may be
 * null, and check them before they touch the database.
 */
#include "services/ui/cloud/ScanDialogs.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "services/procedures/CloudProcedures.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira::cloud {

namespace {

// With the parenthesis this is a call of the function; the language's own u8 prefix needs the
// quote directly after it. The literals are read as UTF-8, which the Greek texts depend on.
QString u8(const char *t) { return QString::fromUtf8(t); }

// The owner is the Qt parent and deletes the button; the layout only positions it.
QPushButton *button(QBoxLayout *l, QWidget *owner, const char *name, const char *text)
{
    auto *b = new QPushButton(u8(text), owner);
    b->setObjectName(QLatin1String(name));
    l->addWidget(b);
    return b;
}

QWidget *header(QWidget *owner, const char *title, const char *note)
{
    auto *box = new QWidget(owner);
    auto *l = new QVBoxLayout(box);
    auto *t = new QLabel(u8(title), box);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    t->setFont(f);
    auto *n = new QLabel(u8(note), box);
    n->setWordWrap(true);
    l->addWidget(t);
    l->addWidget(n);
    return box;
}

void tellError(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Error")); }

} // namespace

ScanDialogBase::ScanDialogBase(QWidget *parent) : QDialog(parent)
{
    DataModule *dm = DataModule::instance();
    // Null when there is no data module or it has no main database. The dialog can still be built
    // then, but uploading, listing and deleting return without doing anything.
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
}

// ---- upload

std::function<net::DriveSettings()> &TScanDialogShow_Form::settingsSource()
{
    // One function shared by every instance of the dialog. It has to be set before an instance
    // first calls drive(), because the client made there is kept.
    static std::function<net::DriveSettings()> source;
    return source;
}

TScanDialogShow_Form::TScanDialogShow_Form(QWidget *parent) : ScanDialogBase(parent)
{
    setObjectName(QStringLiteral("ScanDialogShow_Form"));
    setWindowTitle(u8(" Επιλογή Αρχείου"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(header(this, "  Επιλογή Αρχείου για Upload", "Παρακαλώ επιλέξτε αρχείο για upload στο Google Drive σας."));
    auto *pick = new QHBoxLayout;
    QPushButton *select = button(pick, this, "SelectFromFile", " Επιλογή αρχείου");
    pick->addStretch();
    root->addLayout(pick);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    root->addWidget(m_progress);
    root->addWidget(new QLabel(u8("Σύνδεσμος για διαμοιρασμό"), this));
    m_link = new QLineEdit(this);
    m_link->setObjectName(QStringLiteral("SharedLink_edit"));
    m_link->setReadOnly(true);
    root->addWidget(m_link);
    auto *buttons = new QHBoxLayout;
    QPushButton *clear = button(buttons, this, "ClearTokens", "Αρχικοποίηση σύνδεσης");
    buttons->addStretch();
    QPushButton *ok = button(buttons, this, "Yes_btn", "OK");
    root->addLayout(buttons);
    connect(select, &QPushButton::clicked, this, &TScanDialogShow_Form::selectFromFile);
    connect(clear, &QPushButton::clicked, this, &TScanDialogShow_Form::clearTokens);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    pickFile = [this] { return QFileDialog::getOpenFileName(this, u8(" Επιλογή αρχείου")); };
    resize(520, 240);
}

// Members are destroyed in reverse order of declaration, so m_upload goes before m_drive, the
// client it was built with.
TScanDialogShow_Form::~TScanDialogShow_Form() = default;

net::GoogleDriveClient &TScanDialogShow_Form::drive()
{
    if (!m_drive) {
        // The first source that applies wins: the function from settingsSource, then the company's
        // settings when database and session are there, then default settings. This happens once
        // per dialog, so later changes to the settings are not picked up by a dialog that already
        // has its client.
        const net::DriveSettings s = settingsSource() ? settingsSource()()
                                     : m_db && m_session ? companyDriveSettings(*m_db, m_session->User_ID, m_session->GDriveKey)
                                                         : net::DriveSettings{};
        m_drive = std::make_unique<net::GoogleDriveClient>(s);
    }
    return *m_drive;
}

int TScanDialogShow_Form::ShowMyModal()
{
    ApplyUserRights(this);
    // The consent page opens here when no valid token is stored; a refusal is told and
    // the dialog still opens, so the user may start the connection again.
    if (!drive().connect())
        tellError(u8("Δεν έγινε σύνδεση με το Google Drive.\r") + drive().lastError());
    // OK ends the dialog with 1. Closing the window or pressing Escape gives 0 from exec, which
    // the caller receives as 2.
    return exec() == 1 ? 1 : 2;
}

void TScanDialogShow_Form::clearTokens()
{
    drive().disconnect();
    // The next uploadFile builds a new upload object, so nothing it kept from the earlier
    // connection is carried over.
    m_upload.reset();
    if (!drive().connect())
        tellError(u8("Δεν έγινε σύνδεση με το Google Drive.\r") + drive().lastError());
}

void TScanDialogShow_Form::selectFromFile()
{
    const QString path = pickFile ? pickFile() : QString();
    if (path.isEmpty())
        return;
    uploadFile(path);
}

bool TScanDialogShow_Form::uploadFile(const QString &path)
{
    if (!m_db || !m_session)
        return false;
    // Built for the first file and reused for the next ones. The callback captures this, which is
    // valid for as long as the dialog owns m_upload.
    if (!m_upload) {
        m_upload = std::make_unique<VoucherScanUpload>(*m_db, drive(), m_session->User_ID);
        m_upload->onProgress = [this](qint64 position, qint64 total) {
            m_progress->setValue(total > 0 ? int(position * 100 / total) : 0);
            // The upload blocks the GUI thread, so the bar is repainted from here. User input
            // stays queued, which keeps a second click from starting another upload inside this
            // one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    m_progress->setValue(0);
    m_progress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The tree is read again for each file: another workstation may have added folders.
    const ScanOutcome o = m_upload->upload(target(), path, true);
    QApplication::restoreOverrideCursor();
    m_progress->hide();
    // After a failure the field keeps the link of the last successful upload. A message may also
    // come with a success, and is then shown as a notice instead of an error.
    if (o.ok)
        m_link->setText(o.url);
    if (!o.message.isEmpty())
        ShowMessageBox(QString(), o.message, QString(), false, false, true, o.ok ? QStringLiteral("Attention") : QStringLiteral("Error"));
    return o.ok;
}

QString TScanDialogShow_Form::sharedLink() const { return m_link->text(); }

// ---- list

TShowGdriveDialog_Form::TShowGdriveDialog_Form(QWidget *parent) : ScanDialogBase(parent)
{
    setObjectName(QStringLiteral("ShowGdriveDialog_Form"));
    setWindowTitle(u8(" Εμφάνιση Εγγράφου"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(header(this, "Παρακάτω υπάρχουν τα ανεβασμένα αρχεία που έχουν συσχετιστεί με το επιλεχθέν παραστατικό.",
                           "Παρακάτω παραθέτονται τα συνδεμένα με την επιλεγμένη κίνηση αρχεία."));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Uploads_grid"));
    GridColumn name(QStringLiteral("VoucherUpload_Filename"), u8("Όνομα Αρχείου"));
    name.width = 260;
    GridColumn link(QStringLiteral("VoucherUpload_SharedURL"), u8("URL Goole Drive"));
    link.width = 460;
    m_model = new GridTableModel({name, link}, m_grid);
    m_grid->setModel(m_model);
    root->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    QPushButton *remove = button(buttons, this, "delete_btn", "Διαγραφή");
    buttons->addStretch();
    QPushButton *ok = button(buttons, this, "Yes_btn", "OK");
    root->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &TShowGdriveDialog_Form::deleteFocused);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    resize(760, 340);
}

int TShowGdriveDialog_Form::ShowMyModal()
{
    ApplyUserRights(this);
    reopen();
    return exec() == 1 ? 1 : 2;
}

// m_ids and the model's rows are filled in the same loop and must stay parallel: entry 2 of m_ids
// belongs to the third row. The ids are cleared first, so if the select fails the old rows stay on
// screen without ids and deleteFocused does nothing with them.
void TShowGdriveDialog_Form::reopen()
{
    m_ids.clear();
    if (!m_db || !m_session)
        return;
    try {
        const ResultSet rows = proc::VouchersUploads_Select(*m_db, {.User_ID = m_session->User_ID, .StaticID = m_staticId}).resultSet(0);
        QList<QVariantList> values;
        for (int r = 0; r < rows.rowCount(); ++r) {
            m_ids << rows.value(r, QStringLiteral("VoucherUpload_id")).toLongLong();
            values << QVariantList{rows.value(r, QStringLiteral("VoucherUpload_Filename")), rows.value(r, QStringLiteral("VoucherUpload_SharedURL"))};
        }
        m_model->setRows(values);
    } catch (const DbError &e) {
        tellError(e.message());
    }
}

void TShowGdriveDialog_Form::deleteFocused()
{
    const int row = m_grid->focusedRow();
    // Covers no focused row, which is below zero, and rows without an id after a failed read.
    if (row < 0 || row >= m_ids.size() || !m_db || !m_session)
        return;
    if (ShowMessageBox(QString(), u8("Είστε σίγουρος για τη διαγραφή της εγγραφής ;\rΗ διαδικασία δεν διαγράψει το αρχείο από το Google Drive σας."),
                       QString(), true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return;
    try {
        proc::VouchersUploads_Delete(*m_db, {.User_ID = m_session->User_ID, .VoucherUpload_id = m_ids.at(row)});
    } catch (const DbError &e) {
        tellError(e.message());
    }
    // Runs after a failed deletion too, so the grid shows what the database really holds.
    reopen();
}

KOVIRA_REGISTER_FORM(TScanDialogShow_Form);
KOVIRA_REGISTER_FORM(TShowGdriveDialog_Form);

} // namespace kovira::cloud
