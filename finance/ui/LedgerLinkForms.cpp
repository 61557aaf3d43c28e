/*
 * Builds the text file that passes accounts, ledger entries or revenue book entries on to another
 * accounting program. One form class serves three kinds, and the kind decides the criteria, the
 * grid columns, the stored procedure and the file name. Viewing runs the procedure, fills the grid
 * and keeps each row's ready-made line of text; exporting writes those kept lines and does not
 * query again. An export is therefore refused until a view has succeeded. The three registered
 * classes at the end use the main database and the current session by default.
 */
#include "finance/ui/LedgerLinkForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "database/DbError.h"
#include "finance/model/LedgerLinkFile.h"
#include "finance/procedures/LedgerLink.h"
#include "stock/ui/ReportColumns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {
using namespace finance;

namespace {

// The Greek literals are UTF-8 bytes, so they are converted explicitly instead of through a
// Latin-1 wrapper, which would garble them.
QString u8(const char *t) { return QString::fromUtf8(t); }
using stockui::col;

// Used twice, for the grid model and for picking the fields in refresh_btnClick(), so cell order
// and headings cannot drift apart. The general ledger case breaks out to the return below the
// switch, which leaves no path without a result.
QList<GridColumn> columnsOf(LedgerLinkForm::Kind kind)
{
    switch (kind) {
    case LedgerLinkForm::Kind::Accounts:
        return {col("LINE", "LINE")};
    case LedgerLinkForm::Kind::RevenueBooks:
        return {col("Row_Counter", "A/A", ColumnType::Integer),
                col("CustomerTransaction_id", "", ColumnType::Integer, false),
                col("GLCode", "Κωδ. Λογιστικής"),
                col("Customer_GLCode", "Κωδ. Συναλλασομένου"),
                col("Transaction_accCode", "ΚΚΛ"),
                col("Name", "ΑΙΤΙΟΛΟΓΙΑ"),
                col("VoucherNumber", "Παραστατικό"),
                col("date", "Ημερ/νία", ColumnType::Date),
                col("CustomerTransaction_NetValue", "Καθ.Αξία", ColumnType::Money, true, SummaryKind::Sum)};
    case LedgerLinkForm::Kind::GeneralLedger:
        break;
    }
    return {col("counter", "Α.Α.", ColumnType::Integer),
            col("date", "Ημ/νια", ColumnType::Date),
            col("VoucherNumber", "Παραστατικό"),
            col("GLCode", "Λογαριασμός ΓΛ"),
            col("Transaction_accCode", "ΚΚ"),
            col("Name", "Επωνυμία"),
            col("Xrewsh", "Χρέωση", ColumnType::Money, true, SummaryKind::Sum),
            col("Pistwsh", "Πίστωση", ColumnType::Money, true, SummaryKind::Sum)};
}

} // namespace

LedgerLinkForm::LedgerLinkForm(Kind kind, Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_kind(kind), m_db(db), m_session(session), m_rows(columnsOf(kind))
{
    const bool accounts = kind == Kind::Accounts;
    // Closing the window deletes it, so it must be created with new, and a pointer kept elsewhere
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(accounts ? u8("GLExportCustomers_form") : kind == Kind::GeneralLedger ? u8("GLExport_form") : u8("GLExportEsodaEksoda_form"));
    setWindowTitle(accounts ? u8(" Σύνδεση Λογαριασμών") : kind == Kind::GeneralLedger ? u8(" Σύνδεση με ΓΛ") : u8(" Σύνδεση με Έσοδα/Εξοδα"));
    // The click handlers report and ask for the folder only through these two callables, so either
    // can be replaced without touching the handlers.
    tell = [](const QString &text) { ShowMessageBox(u8("Σύνδεση"), text, QString(), false, false, true, u8("Attention")); };
    chooseFolder = [this] {
        QFileDialog dlg(this, u8(" Επιλογή Φακέλου "));
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        // A dismissed dialog gives an empty string, which exportClick() takes as no folder chosen.
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().constFirst() : QString();
    };
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(u8("Καρτέλα δημιουργίας αρχείου σύνδεσης"), this));
    auto *box = new QGroupBox(accounts ? u8(" Κριτήρια ") : u8(" Εύρος  "), this);
    auto *form = new QFormLayout(box);
    m_type = new QComboBox(box);
    m_type->setObjectName(u8("GlExportType"));
    // The date boxes and the storage chooser are created only for the two kinds that have a
    // period. Code that uses them must rule out Kind::Accounts first.
    if (!accounts) {
        m_start = newDateBox(box, u8("Start_date"));
        m_end = newDateBox(box, u8("End_Date"));
        auto *period = new QHBoxLayout;
        period->addWidget(m_start);
        period->addWidget(new QLabel(u8("έως"), box));
        period->addWidget(m_end);
        form->addRow(u8("Ημερομηνία : "), period);
        // Keeps the period in order by moving the other end. With 1 to 31 March shown, a start of
        // 5 April moves the end to 5 April. If that triggers the second handler, it finds equal
        // dates and stops. Nothing happens while either box is unfilled.
        connect(m_start, &QDateEdit::dateChanged, this, [this] {
            if (boxDate(m_start).isValid() && boxDate(m_end).isValid() && boxDate(m_end) < boxDate(m_start))
                setBoxDate(m_end, boxDate(m_start));
        });
        connect(m_end, &QDateEdit::dateChanged, this, [this] {
            if (boxDate(m_start).isValid() && boxDate(m_end).isValid() && boxDate(m_start) > boxDate(m_end))
                setBoxDate(m_start, boxDate(m_end));
        });
        if (kind == Kind::GeneralLedger) {
            m_software = new QComboBox(box);
            m_software->setObjectName(u8("GLSoftware"));
            for (int i = 1; i <= 5; ++i)
                m_software->addItem(u8("Τύπος %1").arg(i));
            form->addRow(u8("Κατάσταση :"), m_software);
        }
        m_storage = new QComboBox(box);
        m_storage->setObjectName(u8("storage"));
        // The entry without an id means no particular storage and is left out when the session
        // locks the user to storages.
        if (m_session.LockStorages != 1)
            m_storage->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2See_Ids))
            m_storage->addItem(title, id);
        // When the session's preset storage is not in the list, findData gives -1 and the first
        // entry is taken.
        const int preset = m_storage->findData(m_session.ShopStorageForVouchers);
        m_storage->setCurrentIndex(preset >= 0 ? preset : 0);
        form->addRow(u8("Αποθηκευτικός Χώρος :"), m_storage);
        // The order of the entries matters, because the procedures receive the index plus one: 1
        // for sales, 2 for purchases.
        m_type->addItems({u8("ΠΩΛΗΣΕΩΝ"), u8("ΑΓΟΡΩΝ")});
        m_type->setCurrentIndex(0);
    } else {
        // Here too the position is the value sent: customers go out as 1, suppliers as 2. The
        // suppliers entry is preselected.
        m_type->addItems({u8("ΠΕΛΑΤΕΣ"), u8("ΠΡΟΜΗΘΕΥΤΕΣ")});
        m_type->setCurrentIndex(1);
    }
    form->addRow(u8("Εγγραφές :"), m_type);
    root->addWidget(box);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u8("GLExportGrid"));
    m_grid->setModel(&m_rows);
    root->addWidget(m_grid, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u8("ProgressBar"));
    m_progress->setValue(0);
    root->addWidget(m_progress);
    auto *bottom = new QHBoxLayout;
    m_exportTo = new QComboBox(this);
    m_exportTo->setObjectName(u8("ExportTo"));
    // The text of the chosen entry is handed to linkCodepage(), so changing these words also
    // changes what that lookup receives.
    m_exportTo->addItems({u8("DOS"), u8("WINDOWS")});
    bottom->addWidget(m_exportTo);
    // Appends each button to the bottom row as it is created, so the order of the calls below is
    // the order on screen, with the stretch falling after the export button.
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(u8(text), this);
        b->setObjectName(QLatin1String(name));
        bottom->addWidget(b);
        return b;
    };
    connect(button("export", "Εξαγωγή σε αρχείο ASCII"), &QPushButton::clicked, this, &LedgerLinkForm::exportClick);
    bottom->addStretch();
    connect(button("refresh_btn", "Προβολή"), &QPushButton::clicked, this, &LedgerLinkForm::refresh_btnClick);
    // Offered only where date boxes exist, since newClick() writes to them without checking the
    // kind.
    if (!accounts)
        connect(button("new", "Καθαρισμός Κριτηρίων"), &QPushButton::clicked, this, &LedgerLinkForm::newClick);
    connect(button("close_btn", "Κλείσιμο"), &QPushButton::clicked, this, &QWidget::close);
    root->addLayout(bottom);
}

QString LedgerLinkForm::fileName() const
{
    switch (m_kind) {
    case Kind::Accounts:
        // Accounts have no period, so the name depends only on the chosen entry; the other two
        // kinds build theirs from both dates.
        return m_type->currentIndex() == 0 ? u8("GLExportCustomers.txt") : u8("GLExportSuppliers.txt");
    case Kind::RevenueBooks:
        return datedLinkFileName(u8("GLExportEsodaEksoda"), boxDate(m_start), boxDate(m_end));
    case Kind::GeneralLedger:
        break;
    }
    return datedLinkFileName(u8("GLExport"), boxDate(m_start), boxDate(m_end));
}

void LedgerLinkForm::newClick()
{
    // A null date counts as unfilled, so the next view is refused until both are entered. Clearing
    // one box does not move the other, because the date handlers skip invalid dates. The choosers
    // and the rows already shown stay as they are.
    setBoxDate(m_start, QDate());
    setBoxDate(m_end, QDate());
}

void LedgerLinkForm::refresh_btnClick()
{
    ProcResult r;
    try {
        if (m_kind == Kind::Accounts) {
            if (m_type->currentText().isEmpty()) {
                tell(u8("Δεν επιλέξει Εγγραφές."));
                return;
            }
            r = proc::GLExportCustomers(m_db, {.User_ID = m_session.User_ID, .CustomerType = m_type->currentIndex() + 1});
        } else {
            if (!boxDate(m_start).isValid() || !boxDate(m_end).isValid()) {
                tell(u8("Δεν έχετε συμπληρώσει ημερομηνίες."));
                return;
            }
            // The entry without an id converts to 0, as does an empty chooser.
            const qint64 storage = m_storage->currentData().toLongLong();
            if (m_kind == Kind::GeneralLedger)
                r = proc::GLExport(m_db, {.User_ID = m_session.User_ID,
                                          .Storage_id = storage,
                                          .StartDate = boxDate(m_start),
                                          .EndDate = boxDate(m_end),
                                          .Type = m_type->currentIndex() + 1,
                                          .GLSoftware = m_software->currentIndex()});
            else
                r = proc::GLExportEsodaEksoda(m_db, {.User_ID = m_session.User_ID,
                                                     .Storage_id = storage,
                                                     .StartDate = boxDate(m_start),
                                                     .EndDate = boxDate(m_end),
                                                     .Type = m_type->currentIndex() + 1});
        }
    } catch (const DbError &e) {
        // Leaves before anything is replaced, so the rows and lines of the previous view survive a
        // failed query.
        tell(e.message());
        return;
    }
    // If the procedure returns no result set, value(0) yields an empty one instead of failing, and
    // the grid is simply emptied.
    const ResultSet rows = r.resultSets.value(0);
    const QList<GridColumn> columns = columnsOf(m_kind);
    QList<QVariantList> values;
    m_lines.clear();
    // The file text comes from this column and not from the grid's cells. Both lists are filled in
    // the same pass, so line i of the file belongs to row i of the grid.
    const int line = rows.column(u8("Line"));
    for (int i = 0; i < rows.rowCount(); ++i) {
        QVariantList v;
        for (const GridColumn &c : columns)
            v << rows.value(i, c.field);
        values << v;
        m_lines << rows.rows.at(i).value(line).toString();
    }
    m_rows.setRows(values);
    // A view that finds no rows counts as well; after the first success the flag stays set.
    m_viewed = true;
}

void LedgerLinkForm::exportClick()
{
    if (!m_viewed) {
        tell(u8("Επιλέξτε προβολή για να δείτε τα δεδομένα πριν προχωρήσετε στην εξαγωγή."));
        return;
    }
    m_progress->setRange(0, qMax(1, int(m_lines.size())));
    m_progress->setValue(0);
    const QString folder = chooseFolder();
    if (folder.isEmpty()) {
        tell(u8("Δεν επιλέξατε φάκελο."));
        return;
    }
    QString error;
    // The callback moves the bar while the file is being written. On failure the reason arrives in
    // error, and the bar stays at the last reported step.
    if (!writeLinkFile(folder, fileName(), m_lines, linkCodepage(m_exportTo->currentText()), [this](int n) { m_progress->setValue(n); }, nullptr,
                       &error)) {
        tell(error);
        return;
    }
    tell(u8("Η δημιουργία του αρχείου ολοκληρώθηκε με επιτυχία"));
}

// The constructors that take only a parent dereference the current session, so a login must have
// set one before any of these windows is opened this way.
TGLExport_form::TGLExport_form(QWidget *parent) : TGLExport_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}
TGLExportCustomers_form::TGLExportCustomers_form(QWidget *parent)
    : TGLExportCustomers_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
TGLExportEsodaEksoda_form::TGLExportEsodaEksoda_form(QWidget *parent)
    : TGLExportEsodaEksoda_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

KOVIRA_REGISTER_FORM(TGLExport_form);
KOVIRA_REGISTER_FORM(TGLExportCustomers_form);
KOVIRA_REGISTER_FORM(TGLExportEsodaEksoda_form);

} // namespace kovira
