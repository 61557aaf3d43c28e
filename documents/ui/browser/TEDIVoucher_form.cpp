/*
 * Fetches a document's EDI rows, shows them in a read-only grid and offers to write them to a
 * spreadsheet. openFor() drives the whole path: it runs the procedure, builds the sheet and the
 * grid model, asks whether to export, proposes a file and calls exportTo(). The question and the
 * file choice are replaceable functions set in the constructor. The grid and m_sheet must be
 * filled first, because the proposed name comes from the sheet and the export writes what the grid
 * holds.
 */
#include "documents/ui/browser/TEDIVoucher_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridExport.h"
#include "reference/procedures/links/LinkProcedures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// Used both as the title of the save dialog and as the text of the loading panel.
const char *kExportTitle = "Εξαγωγή δεδομένων σε Excel...";
} // namespace

TEDIVoucher_form::TEDIVoucher_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("EDIVoucher_form"));
    m_baseCaption = u8(" EDI παραστατικού");
    setWindowTitle(m_baseCaption);
    DataModule *dm = DataModule::instance();
    // Without a main connection the pointer stays null. The window can still be built, and
    // openFor() then returns false before using it.
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();

    auto *root = new QVBoxLayout(this);
    auto *heading = new QLabel(u8("EDI παραστατικού"), this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    heading->setFont(big);
    root->addWidget(heading);
    auto *note = new QLabel(u8("Εμφανίζονται δεδομένα EDI για επιλεγμένο παραστατικό. Αλλαγές μπορεί να επηρεάσουν υπάρχουσες εγγραφές."), this);
    note->setWordWrap(true);
    root->addWidget(note);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("EDIGrid"));
    root->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(u8("Τα αρχεία τοποθετούνται στον φάκελο EXPORT"), this));
    bottom->addStretch();
    auto *close = new QPushButton(u8("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(close);
    root->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Counts as agreement only when the answer is Yes; closing the question any other way means no
    // export.
    askExport = [] {
        return ShowMessageBox(QString(), u8("Να προχωρήσει η εξαγωγή σε αρχείο ;"), QString(), true, true, false, QStringLiteral("Confirmation"))
            == mrYes;
    };
    // Builds the file filter from the proposal's own extension, so a proposal ending in .xlsx
    // gives "xlsx (*.xlsx)". The same extension is added when the user types a bare name. A
    // cancelled dialog returns an empty string, which openFor() takes as no export.
    chooseFile = [this](const QString &proposal) {
        const QString suffix = QFileInfo(proposal).suffix();
        QFileDialog dialog(this, u8(kExportTitle), proposal, suffix + QStringLiteral(" (*.") + suffix + u')');
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposal);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    move(10, 10);
}

void TEDIVoucher_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ModuleForm::keyPressEvent(event);
}

// Read from the session at each call and not cached, so the proposal, the grid and the export
// follow the same setting. It is empty when there is no session.
QString TEDIVoucher_form::format() const { return m_session ? m_session->XLSorXLSX : QString(); }

// Depends on m_sheet, so the name is meaningful only after openFor() has loaded a document.
QString TEDIVoucher_form::proposal() const { return docs::browser::ediProposal(m_sheet, format(), docs::browser::ediExportFolder()); }

// Returns true once the rows are on screen, whether or not the user then exports them or the
// export succeeds. False means that nothing was loaded, and in that case the grid keeps its
// earlier content.
bool TEDIVoucher_form::openFor(qint64 voucherId, qint64 ediTypeId)
{
    if (!m_db || !m_session)
        return false;
    ResultSet rows;
    try {
        const ProcResult r = proc::VoucherGet4EDI(*m_db, {.User_id = m_session->User_ID, .Voucher_ID = voucherId, .EDIVoucherType_id = ediTypeId});
        // The procedure reports success with a return value of 1; any other value is shown to the
        // user as a document that was not found.
        if (r.returnValue != 1) {
            ShowMessageBox(QString(), u8("Το παραστατικό δεν βρέθηκε."), QString(), false, false, true, QStringLiteral("Error"));
            return false;
        }
        // Success without a result set is treated as a sheet with no rows, not as an error.
        rows = r.resultSets.isEmpty() ? ResultSet() : r.resultSet(0);
    } catch (const DbError &e) {
        ShowMessageBox(QString(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return false;
    }
    m_sheet = docs::browser::ediSheet(rows);
    QList<GridColumn> columns;
    for (const QString &c : std::as_const(m_sheet.columns)) {
        // The columns are known only when the rows arrive, so the field name also serves as the
        // caption.
        GridColumn col(c, c);
        col.readOnly = true;
        columns << col;
    }
    // A second call may bring different columns, so the model is rebuilt and not refilled. On the
    // first call the pointer is null and the delete does nothing.
    delete m_model;
    m_model = new GridTableModel(columns, this);
    m_model->setRows(m_sheet.rows);
    m_grid->setModel(m_model);
    m_grid->setSpreadsheetFormat(format());
    // Widths are fitted after the model is attached, because they are measured from its contents.
    for (int c = 0; c < columns.size(); ++c)
        m_grid->view()->resizeColumnToContents(c);
    setWindowTitle(docs::browser::ediCaption(m_sheet));

    if (!askExport || !askExport())
        return true;
    // The same window must be given to show and to hide the panel, so it is kept in a variable
    // across the save dialog.
    QWidget *top = window();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowLoadingPanel(top, u8(kExportTitle));
    // The folder is made before the dialog opens, so that the proposal points to a place that
    // exists. The wait cursor is taken off before the dialog, where the user has to work with the
    // mouse.
    QDir().mkpath(docs::browser::ediExportFolder());
    QApplication::restoreOverrideCursor();
    const QString chosen = chooseFile ? chooseFile(proposal()) : QString();
    if (!chosen.isEmpty())
        exportTo(chosen);
    // Reached also when the user cancels or the export fails, so the panel does not stay up.
    HideLoadingPanel(top);
    return true;
}

bool TEDIVoucher_form::exportTo(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A partner's program reads the sheet as a plain list: captions, no summary rows.
    const ExportResult r = writeSpreadsheet(*m_grid, fileName, spreadsheetFormatFor(format()), SheetParts{true, false});
    QApplication::restoreOverrideCursor();
    // A cancelled write is not an error: it returns false without a message, while a real failure
    // shows its reason.
    if (!r.ok && !r.cancelled)
        ShowMessageBox(QString(), r.error, QString(), false, false, true, QStringLiteral("Error"));
    return r.ok;
}

KOVIRA_REGISTER_FORM(TEDIVoucher_form);

} // namespace kovira
