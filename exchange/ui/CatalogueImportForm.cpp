/*
 * Builds a two-tab form that imports the selected catalogue files of a folder and shows the
 * history of imported files. Set_SP must first be given a known kind: it creates the
 * CatalogueImport through which runImport, showHistory and deleteHistoryRow work, and without it
 * they do no import, query or deletion. During a run the import reports back through hooks that
 * update the file list, the labels and the progress bar. Afterwards the history is read again with
 * the filter last used, which m_allKinds remembers.
 */
#include "exchange/ui/CatalogueImportForm.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "exchange/model/CatalogueFile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace exchange;

namespace {
// Labels only: the code tells the options apart by the item pointers m_both and m_wholesale, so
// the wording can change freely.
const QString bothText = QStringLiteral("Τιμές Λιανικής - Χονδρικής");
const QString wholesaleText = QStringLiteral("Ενημέρωση μόνο σε Τιμές Χονδρικής");

// Appends a bold row that can be neither selected nor checked, since its flags are reduced to
// enabled. The list owns the item.
QListWidgetItem *heading(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    return item;
}
} // namespace

// Delegates with the shared database and the current session. Session::current() is dereferenced,
// so a session must exist before the form is created this way.
TUlvarSkeletoiImportFromFile_Form::TUlvarSkeletoiImportFromFile_Form(QWidget *parent)
    : TUlvarSkeletoiImportFromFile_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TUlvarSkeletoiImportFromFile_Form::TUlvarSkeletoiImportFromFile_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("TUlvarSkeletoiImportFromFile_Form"));
    // Kind 0 stands for no catalogue chosen; Set_SP puts the real caption.
    setWindowTitle(catalogueCaption(0));
    build();
}

TUlvarSkeletoiImportFromFile_Form::~TUlvarSkeletoiImportFromFile_Form()
{
    // The grid and its model are both deleted later, as descendants of the form. Detaching the
    // model first keeps the grid from touching it, whatever the order of deletion.
    if (m_history)
        m_history->setModel(nullptr);
}

// Runs once, from the constructor, and must finish before Set_SP, which uses m_run and
// m_historyModel without a check.
void TUlvarSkeletoiImportFromFile_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(tabs, 1);

    // ---- Εισαγωγή
    auto *importPage = new QWidget(tabs);
    importPage->setObjectName(QStringLiteral("Import_tab"));
    auto *page = new QVBoxLayout(importPage);
    auto *folderBox = new QGroupBox(QStringLiteral(" Επιλογή Καταλόγου "), importPage);
    auto *folderRow = new QHBoxLayout(folderBox);
    folderRow->addWidget(new QLabel(QStringLiteral("Κατάλογος αρχείων"), folderBox));
    m_folder = new QLineEdit(QDir::homePath(), folderBox);
    m_folder->setObjectName(QStringLiteral("Folder_edit"));
    folderRow->addWidget(m_folder, 1);
    auto *browse = new QToolButton(folderBox);
    browse->setText(QStringLiteral("…"));
    folderRow->addWidget(browse);
    auto *show = new QPushButton(QStringLiteral("Εμφάνιση Αρχείων"), folderBox);
    show->setObjectName(QStringLiteral("ShowFiles_btn"));
    folderRow->addWidget(show);
    page->addWidget(folderBox);
    // A cancelled dialog returns an empty string and leaves the folder and the list as they were.
    // The path is shown with native separators; listFiles converts them back when it reads the
    // text from the edit.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Κατάλογος αρχείων"), m_folder->text());
        if (!folder.isEmpty()) {
            m_folder->setText(QDir::toNativeSeparators(folder));
            listFiles(folder);
        }
    });
    connect(show, &QPushButton::clicked, this, [this] { listFiles(m_folder->text()); });

    auto *middle = new QHBoxLayout;
    m_files = new QTreeWidget(importPage);
    m_files->setObjectName(QStringLiteral("Files_list"));
    m_files->setHeaderLabels({QStringLiteral("Αρχείο"), QStringLiteral("Μέγεθος"), QStringLiteral("Ημερομηνία")});
    m_files->setRootIsDecorated(false);
    // Several files can be picked for one run. runImport walks the rows from the top, so files are
    // passed on in list order, not in the order they were clicked.
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    middle->addWidget(m_files, 3);
    auto *lists = new QVBoxLayout;
    m_options = new QListWidget(importPage);
    m_options->setObjectName(QStringLiteral("Options_list"));
    heading(m_options, QStringLiteral("//Πεδία προς επεξεργασία"));
    heading(m_options, QStringLiteral("//Τιμές"));
    m_both = new QListWidgetItem(bothText, m_options);
    m_both->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    m_both->setCheckState(Qt::Checked);
    m_wholesale = new QListWidgetItem(wholesaleText, m_options);
    m_wholesale->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    m_wholesale->setCheckState(Qt::Unchecked);
    // Connected after both options exist and have their first state, so optionChanged does not run
    // while they are being set up.
    connect(m_options, &QListWidget::itemChanged, this, &TUlvarSkeletoiImportFromFile_Form::optionChanged);
    lists->addWidget(m_options, 1);
    m_processed = new QListWidget(importPage);
    m_processed->setObjectName(QStringLiteral("Processed_list"));
    heading(m_processed, QStringLiteral("//Αρχεία για εισαγωγή"));
    lists->addWidget(m_processed, 1);
    middle->addLayout(lists, 2);
    page->addLayout(middle, 1);

    auto *stats = new QGroupBox(QStringLiteral(" Στατιστικά εισαγωγής "), importPage);
    auto *statsLayout = new QVBoxLayout(stats);
    m_progress = new QProgressBar(stats);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setValue(0);
    statsLayout->addWidget(m_progress);
    m_total = new QLabel(QStringLiteral("Συνολικές Εγγραφές : "), stats);
    m_done = new QLabel(QStringLiteral("Επεξεργασμένες Εγγραφές : "), stats);
    statsLayout->addWidget(m_total);
    statsLayout->addWidget(m_done);
    page->addWidget(stats);
    m_run = new QPushButton(QStringLiteral("Εκκίνηση διαδικασίας εισαγωγής επιλεγμένων αρχείων"), importPage);
    m_run->setObjectName(QStringLiteral("Run_btn"));
    connect(m_run, &QPushButton::clicked, this, [this] { runImport(); });
    page->addWidget(m_run);
    tabs->addTab(importPage, QStringLiteral("Εισαγωγή"));

    // ---- Ιστορικό
    auto *historyPage = new QWidget(tabs);
    historyPage->setObjectName(QStringLiteral("History_tab"));
    auto *hist = new QVBoxLayout(historyPage);
    m_history = new DataGrid(historyPage);
    m_history->setObjectName(QStringLiteral("History_grid"));
    // The column order is a contract: showHistory fills the rows by position, and deleteHistoryRow
    // reads the id from column 0.
    m_historyModel = new GridTableModel({GridColumn(QStringLiteral("ImportedFile_id"), QStringLiteral("Α/Α"), ColumnType::Integer),
                                         GridColumn(QStringLiteral("Security_User_username"), QStringLiteral("Χρήστης")),
                                         GridColumn(QStringLiteral("ImportedFile_path"), QStringLiteral("Αρχείο")),
                                         GridColumn(QStringLiteral("ImportedFile_dateImported"), QStringLiteral("Ημερομηνία"), ColumnType::Date)},
                                        this);
    m_history->setModel(m_historyModel);
    // Hidden from the user but still in the model, because deletion needs the id.
    m_history->setColumnVisible(QStringLiteral("ImportedFile_id"), false);
    hist->addWidget(m_history, 1);
    auto *histButtons = new QHBoxLayout;
    auto *del = new QPushButton(QStringLiteral("Διαγραφή επιλεγμένου αρχείου"), historyPage);
    del->setObjectName(QStringLiteral("DeleteHistory_btn"));
    connect(del, &QPushButton::clicked, this, [this] { deleteHistoryRow(); });
    auto *all = new QPushButton(QStringLiteral("Εμφάνιση όλων"), historyPage);
    all->setObjectName(QStringLiteral("ShowAll_btn"));
    // The wider view stays through later runs and deletions until Set_SP goes back to
    // showHistory(false).
    connect(all, &QPushButton::clicked, this, [this] { showHistory(true); });
    histButtons->addWidget(del);
    histButtons->addWidget(all);
    histButtons->addStretch();
    hist->addLayout(histButtons);
    tabs->addTab(historyPage, QStringLiteral("Ιστορικό"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(900, 640);
}

// Chooses the catalogue kind and may be called again. An unknown kind drops the earlier import and
// disables the run button, so no run can go on with the previous kind.
void TUlvarSkeletoiImportFromFile_Form::Set_SP(int kind)
{
    setWindowTitle(catalogueCaption(kind));
    if (!catalogueKind(kind)) {
        m_kind = 0;
        m_import.reset();
        m_run->setEnabled(false);
        return;
    }
    m_kind = kind;
    // The user and the company are taken from the session at this moment; a later change in the
    // session needs another Set_SP call to reach the import.
    m_import = std::make_unique<CatalogueImport>(m_db, m_session.User_ID, m_session.Company_ID, kind, cataloguePassphrase());
    m_run->setEnabled(true);
    showHistory(false);
}

// Only a check clears the other option. Unchecking returns early, so both may be off, which
// runImport reads as CataloguePrices::None. A heading matches neither pointer and gives no other
// item.
void TUlvarSkeletoiImportFromFile_Form::optionChanged(QListWidgetItem *item)
{
    // The two price options exclude each other.
    if (item->checkState() != Qt::Checked)
        return;
    QListWidgetItem *other = item == m_both ? m_wholesale : item == m_wholesale ? m_both : nullptr;
    if (other && other->checkState() == Qt::Checked) {
        // Keeps the change below from calling this handler again. Only the widget's own signals
        // are blocked; the model still notifies the view, so the box is redrawn.
        const QSignalBlocker block(m_options);
        other->setCheckState(Qt::Unchecked);
    }
}

// Lists the files directly in the folder, of any extension and without subfolders, by name
// regardless of case. A folder that does not exist gives an empty list and no message.
void TUlvarSkeletoiImportFromFile_Form::listFiles(const QString &folder)
{
    m_files->clear();
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    const QFileInfoList entries = QDir(QDir::fromNativeSeparators(folder)).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        auto *item = new QTreeWidgetItem(m_files, {fi.fileName(), greek.toString(fi.size()), fi.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"))});
        // runImport takes the path from here, not from the folder edit, whose text may have
        // changed since the files were listed.
        item->setData(0, Qt::UserRole, fi.absoluteFilePath());
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Splits a message into a main line and its details: "A", "B" and "C" on three lines become the
// title "A" and the detail "B" and "C". Text of a single line goes out whole with an empty detail.
void TUlvarSkeletoiImportFromFile_Form::tell(const QString &text)
{
    const QString lines = messageLines(text);
    const qsizetype nl = lines.indexOf(u'\n');
    ShowMessageBox(windowTitle(), nl < 0 ? lines : lines.left(nl), nl < 0 ? QString() : lines.mid(nl + 1).trimmed(), false, false, true,
                   QStringLiteral("Attention"));
}

void TUlvarSkeletoiImportFromFile_Form::runImport()
{
    // The button is enabled from build until the first Set_SP, so a click can arrive with no
    // import yet.
    if (!m_import)
        return;
    QStringList paths;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        if (m_files->topLevelItem(i)->isSelected())
            paths << m_files->topLevelItem(i)->data(0, Qt::UserRole).toString();
    // Must be off before the run starts, because the progress hook processes events while the
    // import is still working.
    m_run->setEnabled(false);
    m_processed->clear();
    // Clearing removed the heading too. It has to return as row 0, since filesDone counts the
    // files from row 1.
    heading(m_processed, QStringLiteral("//Αρχεία για εισαγωγή"));
    // Both is tested first; with neither option checked the run gets None.
    CataloguePrices prices = m_both->checkState() == Qt::Checked         ? CataloguePrices::Both
                             : m_wholesale->checkState() == Qt::Checked ? CataloguePrices::WholesaleOnly
                                                                        : CataloguePrices::None;
    CatalogueRunHooks hooks;
    hooks.message = [this](const QString &t) { tell(t); };
    // Starts each file with an unchecked row and with the counts of the previous file cleared.
    hooks.fileStarted = [this](const QString &name) {
        auto *item = new QListWidgetItem(name, m_processed);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_total->setText(QStringLiteral("Συνολικές Εγγραφές : "));
        m_done->setText(QStringLiteral("Επεξεργασμένες Εγγραφές : "));
        m_progress->setValue(0);
    };
    hooks.total = [this](int total) {
        m_total->setText(QStringLiteral("Συνολικές Εγγραφές : ") + QString::number(total));
        // A progress bar whose minimum and maximum are both 0 shows a busy animation, so an empty
        // file gets maximum 1. The progress hook then sets value 1, a full bar; 50 of 200 records
        // shows 25%.
        m_progress->setMaximum(qMax(1, total));
    };
    hooks.progress = [this](int done, int total) {
        m_done->setText(QStringLiteral("Επεξεργασμένες Εγγραφές : ") + QString::number(done));
        m_progress->setValue(total > 0 ? done : 1);
        // Only repaints: the run button is off and typing waits for the run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Checks the rows of all started files together, when the import calls this hook, not one by
    // one as they end.
    hooks.filesDone = [this] {
        for (int i = 1; i < m_processed->count(); ++i)
            m_processed->item(i)->setCheckState(Qt::Checked);
    };
    // Lets the import change the price option and show it in the list. Signals are blocked so that
    // optionChanged does not act between the two settings; None clears both.
    hooks.pricesChanged = [this](CataloguePrices p) {
        const QSignalBlocker block(m_options);
        m_both->setCheckState(p == CataloguePrices::Both ? Qt::Checked : Qt::Unchecked);
        m_wholesale->setCheckState(p == CataloguePrices::WholesaleOnly ? Qt::Checked : Qt::Unchecked);
    };
    const CatalogueRunResult r = m_import->run(paths, prices, hooks);
    // Rows may have been added to the history even when the run did not complete, so either sign
    // is enough to read it again.
    if (r.historyRows > 0 || r.completed)
        showHistory(m_allKinds);
    m_run->setEnabled(true);
}

// The choice is remembered even when there is no import to query yet.
void TUlvarSkeletoiImportFromFile_Form::showHistory(bool allKinds)
{
    m_allKinds = allKinds;
    if (!m_import)
        return;
    QList<QVariantList> rows;
    // The order must follow the columns given to m_historyModel in build: id, user, path, date.
    for (const CatalogueImport::HistoryRow &h : m_import->history(allKinds))
        rows << QVariantList{h.id, h.user, h.path, h.date};
    m_historyModel->setRows(rows);
}

void TUlvarSkeletoiImportFromFile_Form::deleteHistoryRow()
{
    const int row = m_history->focusedRow();
    // Covers a missing import, no focused row and a row number beyond the loaded rows.
    if (!m_import || row < 0 || row >= m_historyModel->rowCount())
        return;
    if (ShowMessageBox(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του ιστορικού ;"), QString(), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return;
    QString why;
    // On failure the reason is shown and the method goes on, so the grid is reloaded either way
    // and shows what the history now holds.
    if (!m_import->deleteHistory(m_historyModel->value(row, 0).toLongLong(), &why))
        tell(why);
    showHistory(m_allKinds);
}

KOVIRA_REGISTER_FORM(TUlvarSkeletoiImportFromFile_Form);

} // namespace kovira
