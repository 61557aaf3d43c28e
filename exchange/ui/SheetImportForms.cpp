/*
 * Feeds customers, customer transactions or products from a spreadsheet into the database, with
 * one form whose Kind picks the import class, the caption and an extra button. The form owns the
 * sheet, the import works on that same sheet, and the grid shows its model, so a cell mended in
 * the grid is there for the next run. During a run the import calls back through ImportPrompts for
 * questions, messages and progress. Whenever the sheet replaces its model, the grid has to take
 * the new one.
 */
#include "exchange/ui/SheetImportForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/sheet/SheetHelpers.h"
#include "exchange/model/CustomerImport.h"
#include "exchange/model/ProductImport.h"
#include "exchange/model/TransactionImport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace exchange;

namespace {

// Both product kinds fall to the default and share one caption. A kind added later would get it
// too unless it has its own case.
QString captionOf(SheetImportForm::Kind kind)
{
    switch (kind) {
    case SheetImportForm::Kind::Customers: return QStringLiteral(" Ενημερώσεις Πελατών");
    case SheetImportForm::Kind::Transactions: return QStringLiteral(" Ενημερώσεις Κινήσεων Πελατών");
    default: return QStringLiteral(" Ενημερώσεις Αποθήκης");
    }
}

// The first line becomes the heading of the box and the rest its body: "A\nB\nC" gives "A" above
// "B\nC". Text without a line break is all heading.
void tell(const QString &caption, const QString &text, const QString &icon = QStringLiteral("Attention"))
{
    const QString lines = messageLines(text);
    const qsizetype nl = lines.indexOf(u'\n');
    ShowMessageBox(caption, nl < 0 ? lines : lines.left(nl), nl < 0 ? QString() : lines.mid(nl + 1).trimmed(), false, false, true, icon);
}

} // namespace

// Takes the database and the session of the running program. Both must exist already, as they are
// dereferenced here.
SheetImportForm::SheetImportForm(Kind kind, QWidget *parent)
    : SheetImportForm(kind, DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The database and the session are kept for the form's whole life and must outlive it. The sheet
// is created before the body runs because each import is built on it.
SheetImportForm::SheetImportForm(Kind kind, Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_kind(kind), m_db(db), m_session(session), m_sheet(std::make_unique<ImportSheet>())
{
    setWindowTitle(captionOf(kind));
    const QString caption = captionOf(kind);
    ImportEnv env{&m_db, m_session.User_ID, m_session.Company_ID, m_session.VatStateForVouchers,
                  m_session.OneNumberingForCustomersTransactions == 1};
    // These callbacks are used long after the constructor has returned, so they hold the caption
    // by value. The progress callback reaches m_progress, which build creates further down, so an
    // import must not report progress while it is being constructed.
    ImportPrompts prompts;
    prompts.confirmRun = [caption] {
        return ShowMessageBox(QStringLiteral(" Ενημέρωση βάσης"), QStringLiteral("Επιθυμείτε να προχωρήσει η ενημέρωση;"),
                              QStringLiteral("Παρακαλούμε δημιουργήστε αντίγραφο ασφαλείας πριν την ενημέρωση!"), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    prompts.addValue = [caption](const QString &value) {
        return ShowMessageBox(caption, QStringLiteral("Η τιμή: «%1»").arg(value),
                              QStringLiteral("δεν βρήκε ανταπόκριση στις υπάρχουσες, θα θέλατε να την καταχωρήσετε;"), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    prompts.message = [caption](const QString &text) { tell(caption, text); };
    prompts.pickManufacturer = [this] { return qint64(MainLookups(m_db, m_session).ManufacturersXLDialog()); };
    prompts.progress = [this](int done, int total) {
        // A maximum of 0 would turn the bar into a busy indicator, so an empty total counts as 1.
        // The value is capped as well: 12 done of 10 shows as 10.
        m_progress->setMaximum(qMax(1, total));
        m_progress->setValue(qMin(done, qMax(1, total)));
        // The sheet repaints as its rows are written; typing waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Both product kinds use the same class and differ only in the edition handed to it.
    switch (kind) {
    case Kind::Customers: m_import = std::make_unique<CustomerImport>(*m_sheet, env, prompts); break;
    case Kind::Transactions: m_import = std::make_unique<TransactionImport>(*m_sheet, env, prompts); break;
    case Kind::ProductsGeneral: m_import = std::make_unique<ProductImport>(*m_sheet, env, prompts, ProductImport::Edition::General); break;
    case Kind::ProductsOptical: m_import = std::make_unique<ProductImport>(*m_sheet, env, prompts, ProductImport::Edition::Optical); break;
    }
    build();
    // The sheet has a model before this connection exists, so the first one is taken by hand. The
    // lists are filled last, as they need the widgets from build and the columns of the import.
    connect(m_sheet.get(), &ImportSheet::modelReplaced, this, [this] { takeModel(); });
    takeModel();
    fillCheckLists();
}

// Members are destroyed before the base class deletes the child widgets, so without this step the
// grid would still be pointing at the model when the sheet goes.
SheetImportForm::~SheetImportForm()
{
    // The grid lets go of the model before the sheet that owns it goes.
    if (m_grid)
        m_grid->setModel(nullptr);
}

void SheetImportForm::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *tools = new ButtonBar(this, ButtonBar::Close::None);
    connect(tools->add(QStringLiteral("dxBarButton6"), QStringLiteral("Άνοιγμα Excel")), &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Άνοιγμα Excel"), QString(),
                                                          QStringLiteral("Microsoft Excel (*.xlsx);;Microsoft Excel (*.xls)"));
        if (!path.isEmpty())
            openFile(path);
        BestFitSpreadSheetColumns(m_grid);
    });
    connect(tools->add(QStringLiteral("dxBarButton7"), QStringLiteral("Εξαγωγή Πίνακα σε Excel")), &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Εξαγωγή Πίνακα σε Excel"), QString(),
                                                          QStringLiteral("Spreadsheet files (*.xlsx)"));
        if (!path.isEmpty())
            saveFile(path);
    });
    // Only the customer import can create codes. createCodes checks the type of the import again
    // before it uses it.
    if (m_kind == Kind::Customers)
        connect(tools->add(QStringLiteral("CreateCustomerCodes"), QStringLiteral("Δημιουργία Στήλης Κωδικών Πελατών")), &QPushButton::clicked, this,
                [this] { createCodes(); });
    tools->addStretch();
    layout->addLayout(tools);

    auto *middle = new QHBoxLayout;
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SpreadSheet"));
    middle->addWidget(m_grid, 1);
    auto *lists = new QVBoxLayout;
    // Makes one titled list and hands back the inner widget, which its box owns. The object name
    // also decides the height: CheckListBox gets a stretch of 3 against 1 for the other list.
    auto list = [&](const QString &title, const QString &name) {
        auto *box = new QGroupBox(title, this);
        auto *inner = new QVBoxLayout(box);
        auto *w = new QListWidget(box);
        w->setObjectName(name);
        w->setSelectionMode(QAbstractItemView::NoSelection);
        inner->addWidget(w);
        lists->addWidget(box, name == QLatin1String("CheckListBox") ? 3 : 1);
        return w;
    };
    m_update = list(QStringLiteral("Πεδία για Ενημέρωση"), QStringLiteral("CheckListBox"));
    m_insert = list(QStringLiteral("Πεδία για Εισαγωγή"), QStringLiteral("InsertCheckListBox"));
    auto *side = new QWidget(this);
    side->setLayout(lists);
    side->setFixedWidth(260);
    middle->addWidget(side);
    layout->addLayout(middle, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto *bar = new ButtonBar(this);
    connect(bar->add(QStringLiteral("add_new"), QStringLiteral("Ενημέρωση")), &QPushButton::clicked, this, [this] { runImport(); });
    connect(bar->add(QStringLiteral("new"), QStringLiteral("Καθαρισμός")), &QPushButton::clicked, this, [this] { clearSheet(); });
    layout->addLayout(bar);
    resize(1100, 650);
}

// Runs once at construction and again at every modelReplaced, so editing and column widths are set
// anew for each model.
void SheetImportForm::takeModel()
{
    m_grid->setModel(m_sheet->model());
    m_grid->setEditing(true); // the user may mend a cell before running again
    BestFitSpreadSheetColumns(m_grid);
}

// Rebuilds both lists from the import's column names with nothing ticked. clearSheet relies on
// this to wipe the ticks of the last run.
void SheetImportForm::fillCheckLists()
{
    auto fill = [](QListWidget *w, const QStringList &names) {
        w->clear();
        for (const QString &n : names) {
            auto *item = new QListWidgetItem(n, w);
            item->setFlags(Qt::ItemIsEnabled); // read-only: a run ticks them
            item->setCheckState(Qt::Unchecked);
        }
    };
    fill(m_update, m_import->allowedColumns());
    fill(m_insert, m_import->insertColumns());
}

// The item text is lowered before the lookup, so ticked() has to hold lower-case names: an item
// "Customer_Code" is sought as "customer_code". Items not found are unticked, which removes marks
// from an earlier run.
void SheetImportForm::tick()
{
    for (QListWidget *w : {m_update, m_insert})
        for (int i = 0; i < w->count(); ++i) {
            QListWidgetItem *item = w->item(i);
            item->setCheckState(m_import->ticked().contains(item->text().toLower()) ? Qt::Checked : Qt::Unchecked);
        }
}

// On failure the error is shown and the window title keeps its former text. The new model reaches
// the grid through modelReplaced, not from here.
bool SheetImportForm::openFile(const QString &path)
{
    QString error;
    if (!m_sheet->load(path, &error)) {
        tell(captionOf(m_kind), error, QStringLiteral("Error"));
        return false;
    }
    setWindowTitle(captionOf(m_kind) + QStringLiteral(" - ") + QFileInfo(path).fileName());
    return true;
}

bool SheetImportForm::saveFile(const QString &path)
{
    // The colours of a run keep only in xlsx.
    const QFileInfo info(path);
    // Only the last suffix is replaced: "list.v2.xls" becomes "list.v2.xlsx", and a bare "list"
    // becomes "list.xlsx". The title below shows this path and not the one that was asked for.
    const QString target = info.dir().filePath(info.completeBaseName() + QStringLiteral(".xlsx"));
    QString error;
    if (!m_sheet->save(target, &error)) {
        tell(captionOf(m_kind), error, QStringLiteral("Error"));
        return false;
    }
    setWindowTitle(target);
    return true;
}

// The run finishes before this method goes on, with the progress callback keeping the window
// painted. Ticks and column widths are brought up to date before any message box, so the user sees
// the outcome behind it.
void SheetImportForm::runImport()
{
    m_progress->setValue(0);
    const RunOutcome out = m_import->run();
    tick();
    BestFitSpreadSheetColumns(m_grid);
    switch (out.end) {
    // Nothing is said for these two ends. The remaining ones show either the import's message or,
    // after a completed run, its summary.
    case RunEnd::Declined:
    case RunEnd::Empty: break;
    case RunEnd::Held:
    case RunEnd::Stopped: tell(captionOf(m_kind), out.message); break;
    case RunEnd::Completed: tell(captionOf(m_kind), out.summary(), QStringLiteral("Done")); break;
    }
}

// The lists are refilled and the bar reset along with the sheet, so that no trace of the last run
// stays beside an empty grid.
void SheetImportForm::clearSheet()
{
    m_sheet->clear();
    fillCheckLists();
    m_progress->setValue(0);
    BestFitSpreadSheetColumns(m_grid);
}

// Adds a column of customer codes to the sheet, after making sure that there is none and that the
// user agrees.
void SheetImportForm::createCodes()
{
    auto *customers = dynamic_cast<CustomerImport *>(m_import.get());
    if (!customers)
        return;
    // headerColumn gives a column position, and 0 is a valid one, so the test is for zero or more.
    // An existing column is left as it is.
    if (m_sheet->headerColumn(QStringLiteral("customer_code")) >= 0) {
        tell(captionOf(m_kind), QStringLiteral("Υπάρχει ήδη στήλη Κωδικών Πελατών"));
        return;
    }
    if (ShowMessageBox(captionOf(m_kind), QStringLiteral("Είστε σίγουροι πως θέλετε να δημιουργήσετε στήλη κωδικών;"), QString(), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return;
    // The CodeForNewCustomer parameter of this user decides the numbering. A value that is not a
    // whole number converts to 0.
    const qint64 numbering =
        proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("CodeForNewCustomer"), .Company_id = {}, .Value1 = {},
                                     .Value2 = {}, .Value3 = {}})
            .output(QStringLiteral("@Value1"))
            .toLongLong();
    QString message;
    // The message is shown only when the column could not be made; on success the new column in
    // the grid is the answer.
    if (!customers->createCodeColumn(numbering, &message))
        tell(captionOf(m_kind), message);
}

KOVIRA_REGISTER_FORM(TCustomersXLS_form);
KOVIRA_REGISTER_FORM(TCustomersXLSCreateTransactions_form);
KOVIRA_REGISTER_FORM(TDrasmereProductsXLS_form);
KOVIRA_REGISTER_FORM(TUlvarProductsXLS_form);

} // namespace kovira
