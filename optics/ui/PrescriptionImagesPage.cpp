/*
 * Lists the image rows of the form's open prescription in a grid and passes the user's scans,
 * imports, openings and deletions to the image store. The grid is a copy of what the store holds:
 * reload() rebuilds it when the page is shown and after a scan, an import or a delete. Scanner
 * work goes through runOnWorker(), which raises m_busy, runs the slow part on a thread and comes
 * back to the window's thread for the rest. A scan or an import begins with storeFirst(), because
 * images are filed under the id of a stored prescription. m_filling marks the time when reload()
 * itself writes the rows, so that these are not taken for typing.
 */
#include "optics/ui/PrescriptionImagesPage.h"

#include "core/model/grid/GridModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "optics/model/PrescriptionImageScanner.h"
#include "optics/ui/PrescriptionPrintMenu.h"
#include "optics/ui/Tprescription_edit_form.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

namespace kovira::optics {

using namespace images;

namespace {

const QString kId = QStringLiteral("CustomerPrescriptionImage_id");
const QString kLocation = QStringLiteral("CustomerPrescriptionImage_Location");
const QString kInfo = QStringLiteral("CustomerPrescriptionImage_Info");

// Tries three readings in turn: the variant's own conversion, the first 19 characters as an ISO
// date and time, the first 10 as a date. From 2024-03-05T10:20:30.1234567 the second keeps
// 2024-03-05T10:20:30 and the third 2024-03-05. A value none of them can read gives an invalid
// QDate.
QDate dateOf(const QVariant &v)
{
    QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().left(19), Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// The form is the Qt parent and so deletes the page. The scanner is held by shared_ptr because the
// worker's lambdas take their own copy of it, which may outlive the page.
PrescriptionImagesPage::PrescriptionImagesPage(Tprescription_edit_form *form, Database &db, Session &session)
    : QWidget(form), m_form(form), m_store(std::make_unique<PrescriptionImageStore>(db, session)),
      m_scanner(std::make_shared<SaneScanner>())
{
    setObjectName(QStringLiteral("ImagesPage"));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Makes one toolbar button and adds it to m_buttons, the list setBusy() goes through. A button
    // made outside this lambda would stay enabled during a scan.
    auto button = [&](const char *name, const QString &caption, void (PrescriptionImagesPage::*run)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default; without this, Enter could press one of them
        // while the user is typing elsewhere.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, run);
        bar->addWidget(b);
        m_buttons << b;
        return b;
    };
    button("FillList", QStringLiteral("1. Φόρτωση Scanners"), &PrescriptionImagesPage::fillList);
    m_sources = new QComboBox(this);
    m_sources->setObjectName(QStringLiteral("SourceList"));
    m_sources->setMinimumContentsLength(24);
    m_sources->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(m_sources);
    button("capture", QStringLiteral("2. Νέα Σάρωση"), &PrescriptionImagesPage::scan);
    button("FileImport", QStringLiteral("Από αρχείο"), &PrescriptionImagesPage::importFile);
    bar->addSpacing(16);
    button("launch", QStringLiteral("Άνοιγμα"), &PrescriptionImagesPage::openSelected);
    button("delete_btn", QStringLiteral("Διαγραφή"), &PrescriptionImagesPage::deleteSelected);
    bar->addStretch(1);
    v->addLayout(bar);

    // The order id, location, remark is relied on by position: reload() builds its rows in it, and
    // value(row, 0) and value(row, 1) read the id and the location.
    GridColumn id(kId, QStringLiteral("id"), ColumnType::Integer);
    id.visible = false;
    id.readOnly = true;
    GridColumn location(kLocation, QStringLiteral("Τοποθεσία"));
    location.readOnly = true; // only scans and imports set it
    location.width = 320;
    GridColumn info(kInfo, QStringLiteral("Παρατηρήσεις"));
    info.width = 420;
    m_model = new GridTableModel({id, location, info}, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("CustomersPrescriptionsImages_grid"));
    m_grid->quickFilterEdit()->hide();
    m_grid->setModel(m_model);
    m_grid->setColumnVisible(kId, false);
    // The grid as a whole is editable; since id and location are read-only, the remark is the one
    // column that takes typing.
    m_grid->setEditing(true);
    v->addWidget(m_grid, 1);
    // A remark is written as soon as it is typed.
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &value) {
        // Rows written by reload() are no edits, and only the remark has a place to be saved.
        if (m_filling || field.compare(kInfo, Qt::CaseInsensitive) != 0)
            return;
        // The image's own id comes from column 0, the hidden one.
        if (!m_store->setInfo(m_form->record().id(), m_model->value(row, 0).toLongLong(), value.toString())) {
            say(m_store->message());
            // Puts the stored remark back in place of the refused one. It is queued because the
            // model is still inside its cellEdited signal, and replacing its rows there would pull
            // them from under the caller.
            QMetaObject::invokeMethod(this, &PrescriptionImagesPage::reload, Qt::QueuedConnection);
        }
    });
}

PrescriptionImagesPage::~PrescriptionImagesPage() = default;

void PrescriptionImagesPage::say(const QString &text) const
{
    ShowMessageBox(QStringLiteral(" Συνταγή"), text, QString(), false, false, true, QStringLiteral("Information"));
}

// Reads the rows at each showing, since the form may have moved to another prescription while the
// tab was hidden.
void PrescriptionImagesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void PrescriptionImagesPage::reload()
{
    m_filling = true;
    QList<QVariantList> rows;
    // A record that is still new has no stored id to list by, so the grid is simply emptied.
    if (!m_form->record().isNew())
        for (const ImageRow &r : m_store->list(m_form->record().id()))
            rows << QVariantList{r.id, r.location, r.info};
    m_model->setRows(rows);
    m_filling = false;
}

// Call it after storeFirst(): before that a new prescription has no stored id to file images
// under.
ImageTarget PrescriptionImagesPage::target() const
{
    const PrescriptionRecord &r = m_form->record();
    return {r.id(), r.value(QStringLiteral("customer_code")).toString(), dateOf(r.value(QStringLiteral("customerprescription_date")))};
}

bool PrescriptionImagesPage::storeFirst()
{
    if (!storePrescription(m_form))
        return false;
    reload();
    return true;
}

// The first selected row counts, then the focused one. An index outside the model's rows becomes
// -1, so callers need to test only for a negative row.
int PrescriptionImagesPage::selectedRow() const
{
    const QList<int> rows = m_grid->selectedRows();
    const int row = rows.isEmpty() ? m_grid->focusedRow() : rows.first();
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

// The disabled widgets stop clicks; the flag also stops fillList(), scan(), importFile() and
// deleteSelected() when they are called from code.
void PrescriptionImagesPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *b : std::as_const(m_buttons))
        b->setEnabled(!busy);
    m_sources->setEnabled(!busy);
}

void PrescriptionImagesPage::runOnWorker(const QString &label, std::function<void()> work, std::function<void()> done)
{
    setBusy(true);
    // The range 0 to 0 makes the bar a moving one without a percentage, as the length of the work
    // is not known.
    m_progress = new QProgressDialog(label, QString(), 0, 0, this);
    m_progress->setObjectName(QStringLiteral("ScanProgress"));
    m_progress->setWindowTitle(QStringLiteral(" Συνταγή"));
    m_progress->setCancelButton(nullptr);
    m_progress->setWindowModality(Qt::WindowModal);
    // Qt otherwise waits some seconds before it shows a progress dialog.
    m_progress->setMinimumDuration(0);
    m_progress->setMinimumWidth(360);
    m_progress->setAutoClose(false);
    m_progress->show();
    // The thread is not the page's: a page closed meanwhile leaves it to finish and go.
    QThread *thread = QThread::create(std::move(work));
    // The thread has no parent, so it deletes itself once it has finished.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the page as context this runs on the page's thread, and is dropped if the page has been
    // destroyed by then.
    connect(thread, &QThread::finished, this, [this, done = std::move(done)] {
        // Hidden now: a message shown by `done` runs its own loop, where a deferred delete waits.
        m_progress->hide();
        m_progress->deleteLater();
        // Cleared before `done` runs, so code reached from there must test the pointer.
        m_progress = nullptr;
        setBusy(false);
        done();
    });
    thread->start();
}

void PrescriptionImagesPage::fillList()
{
    if (m_busy)
        return;
    struct Found {
        QStringList devices;
        QString error;
    };
    // Shared by both lambdas. The worker writes it and the window reads it only after the thread
    // has finished, so no lock is needed.
    auto found = std::make_shared<Found>();
    auto scanner = m_scanner;
    runOnWorker(QStringLiteral("Αναζήτηση σαρωτών…"), [scanner, found] { found->devices = scanner->devices(&found->error); },
                [this, found] {
                    m_sources->clear();
                    m_sources->addItems(found->devices);
                    if (found->devices.isEmpty())
                        say(found->error.isEmpty() ? QStringLiteral("Δεν βρέθηκε σαρωτής.") : found->error);
                });
}

void PrescriptionImagesPage::scan()
{
    if (m_busy)
        return;
    const QString device = m_sources->currentText();
    if (device.trimmed().isEmpty()) {
        say(noSourceMessage());
        return;
    }
    // Stored before the scanner starts, so a refused Store costs the user no scanned pages.
    if (!storeFirst())
        return;
    struct Outcome {
        bool ok = true;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto scanner = m_scanner;
    // Pages are filed on the window's thread as they come; the first failure is kept.
    auto *relay = new QObject;
    // Becomes null when the page is destroyed, which a raw pointer in the queued calls could not
    // tell.
    QPointer<PrescriptionImagesPage> page(this);
    auto saved = std::make_shared<QStringList>();
    auto failed = std::make_shared<QString>();
    // Copied here on the window's thread, so the callback never has to read the form's record.
    const ImageTarget t = target();
    // Only posts the page to the relay, which lives on the window's thread. The image is captured
    // by value, so it stays valid after the callback returns.
    auto onPage = [relay, page, saved, failed, t](const QImage &image) {
        QMetaObject::invokeMethod(relay, [page, saved, failed, t, image] {
            // After the first failure the later pages are dropped. If the second of three pages
            // fails, `saved` holds the first, the third is skipped, the second's message is shown
            // and the first page opens.
            if (!page || !failed->isEmpty())
                return;
            QString location;
            if (page->m_store->savePage(t, image, &location)) {
                *saved << location;
                // Null when the page is delivered by sendPostedEvents() below, because
                // runOnWorker() has put the progress window away by then.
                if (page->m_progress)
                    page->m_progress->setLabelText(QStringLiteral("Σάρωση… σελίδες: %1").arg(saved->size()));
            } else
                *failed = page->m_store->message();
        }, Qt::QueuedConnection);
    };
    runOnWorker(QStringLiteral("Σάρωση…"), [scanner, device, onPage, outcome] { outcome->ok = scanner->acquire(device, onPage, 0, &outcome->error); },
                [this, relay, saved, failed, outcome] {
                    // The pages queued before the end are filed first.
                    QCoreApplication::sendPostedEvents(relay);
                    // Deleted only after its events were sent: deleting a QObject discards the
                    // events still waiting for it.
                    delete relay;
                    reload();
                    // A page that could not be filed is reported before a scanner error, and only
                    // one of the two is shown.
                    if (!failed->isEmpty())
                        say(*failed);
                    else if (!outcome->ok)
                        say(outcome->error);
                    // The last page filed opens, as "Άνοιγμα" would.
                    if (!saved->isEmpty() && !m_store->open(saved->last()))
                        say(m_store->message());
                });
}

void PrescriptionImagesPage::importFile()
{
    // The prescription is stored before the dialog opens, so it stays stored even if no file is
    // chosen.
    if (m_busy || !storeFirst())
        return;
    QFileDialog dlg(this, QStringLiteral("Άνοιγμα"), QDir::homePath());
    dlg.setObjectName(QStringLiteral("OpenDialog"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    QString location;
    if (!m_store->importFile(target(), dlg.selectedFiles().constFirst(), &location)) {
        say(m_store->message());
        return;
    }
    reload();
    m_grid->setFocusedRow(m_model->rowCount() - 1);
    if (!m_store->open(location))
        say(m_store->message());
}

void PrescriptionImagesPage::openSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!m_store->open(m_model->value(row, 1).toString()))
        say(m_store->message());
}

void PrescriptionImagesPage::deleteSelected()
{
    const int row = selectedRow();
    if (m_busy || row < 0)
        return;
    // Any answer but Yes, closing the box included, leaves the image as it is.
    if (ShowMessageBox(QStringLiteral(" Συνταγή"), QStringLiteral("Είστε σίγουρος για τη διαγραφή του αρχείου;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    // The row's id and location go together, and the grid is reloaded only after the store has
    // accepted the removal.
    if (!m_store->remove(m_model->value(row, 0).toLongLong(), m_model->value(row, 1).toString())) {
        say(m_store->message());
        return;
    }
    reload();
    say(QStringLiteral("Η Διαγραφή ολοκληρώθηκε."));
}

// Without a database or a session no tab is added. addTab() hands the page over to the tab widget.
void installPrescriptionImages(Tprescription_edit_form *form, Database *db, Session *session)
{
    if (!db || !session)
        return;
    form->tabs()->addTab(new PrescriptionImagesPage(form, *db, *session), QStringLiteral("Εικόνες"));
}

} // namespace kovira::optics
