/*
 * Runs two search windows, for the movements of money accounts and of bank accounts, on a shared
 * frame that owns the tabs, the grid, the print menu and the rights. A search passes from
 * readValues through condition and source, which the subclasses supply, into a ServerModeModel
 * that the grid shows. Row commands take the key of the focused row, and a completed edit or
 * delete leads to the same search being run again. The database and the session may be null: the
 * window is still built, but searches, lookups and row commands return without doing anything.
 */
#include "finance/ui/MovementsManager.h"

#include "core/model/grid/ServerModeModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/procedures/MoneyAccounts.h"
#include "finance/procedures/MoneyMovements.h"
#include "finance/ui/AccountCards.h"
#include "finance/ui/EntryWidgets.h"
#include "finance/ui/TDirectLogariasmosBankTransaction_Form.h"
#include "finance/ui/TDirectLogariasmosTransaction_Form.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reports/model/ReportDocument.h"
#include "reports/ui/ReportPrinter.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using finance::entry::u8;

namespace {
// Appends the button to the layout, so the order of calls is the order on screen. The object name
// matters as much as the text, because other code finds buttons by it.
QPushButton *button(QWidget *parent, QBoxLayout *l, const char *name, const char *text)
{
    auto *b = new QPushButton(u8(text), parent);
    b->setObjectName(QLatin1String(name));
    l->addWidget(b);
    return b;
}

// Lays out one lookup row: label in column 0, box across columns 1 and 2, button in column 3. The
// button is returned unconnected, and the caller decides what it looks up.
QToolButton *picker(QGridLayout *g, int row, QWidget *label, QLineEdit *e, const char *name)
{
    auto *b = new QToolButton(e->parentWidget());
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("…"));
    g->addWidget(label, row, 0);
    g->addWidget(e, row, 1, 1, 2);
    g->addWidget(b, row, 3);
    return b;
}

// The grid layout is installed on the box at once, which dayPair and numberPair depend on: they
// take the parent of their editors from the layout's parentWidget().
std::pair<QGroupBox *, QGridLayout *> group(QWidget *parent, const char *title)
{
    auto *box = new QGroupBox(u8(title), parent);
    return {box, new QGridLayout(box)};
}
} // namespace

// ---- the frame ------------------------------------------------------------------------

MovementsManagerForm::MovementsManagerForm(Database *db, Session *session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session) {}

// The grid is a child widget and is deleted by the QWidget base destructor, after the m_model
// member has already gone. Detaching here keeps the grid from holding a destroyed model in
// between.
MovementsManagerForm::~MovementsManagerForm()
{
    if (m_grid)
        m_grid->setModel(nullptr);
}

// Must be called from the constructor of the concrete class. It leads through build to
// buildFilters, which the frame does not define, and virtual calls reach a subclass only once its
// own constructor is running. The message functions are set before build, because filling the
// lookup lists can already report a database error through tell.
void MovementsManagerForm::init(const QString &objectName, const QString &caption, const char *heading1, const char *heading2)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    tell = [this](const QString &t) { ShowMessageBox(windowTitle(), windowTitle().trimmed(), t, false, false, true, QStringLiteral("Next")); };
    // Only mrYes counts as consent; any other result of the message box is a no.
    dialogs.confirm = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Attention")) == mrYes; };
    // Looks tell up at the time of the call, so replacing tell later also redirects the messages
    // that come through dialogs.
    dialogs.tell = [this](const QString &t) { tell(t); };
    dialogs.dateLock = standardDateLockDialogs(this);
    build(heading1, heading2);
    if (m_db && m_session)
        loadRights();
    move(0, 0);
    // Only the opening state has today as first day. clearFilters sets the no-filter date instead,
    // so clearing the criteria does not bring this state back.
    if (auto *d = qobject_cast<QDateEdit *>(control(QStringLiteral("TransactionDate1"))))
        d->setDate(QDate::currentDate());
    m_pages->setCurrentIndex(0);
    // The first tab is already current here, so currentChanged does not fire and the results have
    // to be locked explicitly.
    setResultsEnabled(false);
}

// Tries the editors registered by line, combo and the pair helpers first, then any child widget
// with that object name. Returns null when neither has it, so callers that use the result
// unchecked rely on the name existing.
QWidget *MovementsManagerForm::control(const QString &name) const
{
    if (QWidget *w = m_controls.value(name))
        return w;
    return findChild<QWidget *>(name);
}

// Registers the box under its object name. text and clearFilters look only in m_controls, so an
// edit created without this helper or numberPair would be neither read nor cleared by them.
// Repeating a name replaces the earlier entry.
QLineEdit *MovementsManagerForm::line(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    m_controls.insert(e->objectName(), e);
    return e;
}

// Registered like the edits made by line, which is what lets comboId and clearFilters find it.
QComboBox *MovementsManagerForm::combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    m_controls.insert(c->objectName(), c);
    return c;
}

// The layout must already sit on a widget, since that widget becomes the parent of both editors.
// readDaysAndAmounts finds the pair by name, so the names have to be a common stem followed by 1
// and 2, such as RealDate1 and RealDate2.
QPair<QDateEdit *, QDateEdit *> MovementsManagerForm::dayPair(QGridLayout *g, int row, const char *n1, const char *n2, const char *caption)
{
    QWidget *parent = g->parentWidget();
    QDateEdit *a = criteria::dateEdit(parent, QLatin1String(n1)), *b = criteria::dateEdit(parent, QLatin1String(n2));
    criteria::pairDayEditors(a, b);
    m_controls.insert(a->objectName(), a);
    m_controls.insert(b->objectName(), b);
    criteria::addPairRow(g, row, new QLabel(u8(caption), parent), a, b);
    return {a, b};
}

// Works like dayPair, but for typed numbers. The names TotalValue1 and TotalValue2 are the ones
// readDaysAndAmounts and clearFilters expect.
QPair<QLineEdit *, QLineEdit *> MovementsManagerForm::numberPair(QGridLayout *g, int row, const char *n1, const char *n2, const char *caption)
{
    QWidget *parent = g->parentWidget();
    const auto [a, b] = criteria::numberEditors(parent, QLatin1String(n1), QLatin1String(n2));
    m_controls.insert(a->objectName(), a);
    m_controls.insert(b->objectName(), b);
    criteria::addPairRow(g, row, new QLabel(u8(caption), parent), a, b);
    return {a, b};
}

// Builds the storage filter with a blank first row whose id is null, then the storages of the
// shops the user may see. Without a database or session the box stays empty. A database error is
// reported and the box is returned with whatever was added before it.
QComboBox *MovementsManagerForm::storageLookup(QWidget *parent)
{
    QComboBox *box = combo(parent, "storage");
    if (!m_db || !m_session)
        return box;
    try {
        box->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::storagesOfShops(*m_db, m_session->Company_ID, m_session->User_Shops2See_Ids))
            box->addItem(title, id);
        // The blank row shifts the positions by one: with storages 4 and 7 listed and 7 as the
        // session's own, findData gives 2. When the own storage is not listed it gives -1 and the
        // blank row is chosen.
        const int own = box->findData(qint64(m_session->ShopStorageForVouchers));
        box->setCurrentIndex(own >= 0 ? own : 0);
        // clearFilters tests the same flag, so a locked choice is not reset by clearing the
        // criteria. The two conditions have to stay in step.
        box->setEnabled(m_session->LockStorages != 1);
    } catch (const DbError &e) {
        tell(e.message());
    }
    return box;
}

// Adds the two day ranges and the amount range that both windows share. The result is an error
// text, empty when the amounts were accepted; refresh_btnClick shows it and stops the search.
// Subclasses return it as the result of their own readValues so that it is not lost.
QString MovementsManagerForm::readDaysAndAmounts(criteria::Values &v) const
{
    for (const char *d : {"TransactionDate", "RealDate"}) {
        const QString a = QLatin1String(d) + u'1', b = QLatin1String(d) + u'2';
        v.setDays(a, criteria::dateOf(control(a)), criteria::dateOf(control(b)));
    }
    return v.setNumbers(QStringLiteral("TotalValue1"), u8("Σύνολο Αξίας"), text("TotalValue1"), text("TotalValue2"));
}

// A name that is not registered, or that belongs to another kind of control, gives an empty
// string, so a misspelt name looks just like an unfilled filter.
QString MovementsManagerForm::text(const char *name) const
{
    auto *e = qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(name)));
    return e ? e->text() : QString();
}

// Gives the id stored with the chosen row, not its text. A blank first row and an unknown name
// both give a null value.
QVariant MovementsManagerForm::comboId(const char *name) const
{
    auto *c = qobject_cast<QComboBox *>(m_controls.value(QLatin1String(name)));
    return c ? c->currentData() : QVariant();
}

// The names in lines may be edits or combo boxes: edits are emptied, combo boxes go back to their
// first row. Days and amounts are always reset. Ids remembered by a subclass are not touched here
// and must be cleared by its resetFilters.
void MovementsManagerForm::clearFilters(const QStringList &lines, bool storageToo)
{
    // Leaving the results page fires currentChanged, which locks that page until the next search.
    m_pages->setCurrentIndex(0);
    for (const QString &n : lines)
        if (auto *e = qobject_cast<QLineEdit *>(m_controls.value(n)))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(m_controls.value(n)))
            c->setCurrentIndex(0);
    // A date editor has no empty state, so a special date stands for no restriction.
    for (const char *n : {"TransactionDate1", "TransactionDate2", "RealDate1", "RealDate2"})
        if (auto *d = qobject_cast<QDateEdit *>(m_controls.value(QLatin1String(n))))
            d->setDate(criteria::noFilterDate());
    for (const char *n : {"TotalValue1", "TotalValue2"})
        if (auto *e = qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(n))))
            e->clear();
    // Without a session no lock can apply, so the storage is reset then too.
    if (storageToo && (!m_session || m_session->LockStorages != 1))
        if (auto *c = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("storage"))))
            c->setCurrentIndex(0);
}

// Creates the whole window in an order that matters: the print menu and the tabs must exist before
// buildFilters fills the first page, and the grid must exist before its signals are connected.
void MovementsManagerForm::build(const char *heading1, const char *heading2)
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(finance::entry::heading(this, heading1, heading2));
    auto *bar = new QHBoxLayout;
    QPushButton *excel = button(this, bar, "dxBarButton7", "Εξαγωγή Πίνακα σε Excel");
    auto *prints = new QToolButton(this);
    prints->setObjectName(QStringLiteral("dxBarSubItem1"));
    prints->setText(u8("Εκτυπώσεις"));
    prints->setPopupMode(QToolButton::InstantPopup);
    // Created before buildFilters runs, because the subclass adds its reports to this menu through
    // addPrint.
    m_prints = new QMenu(prints);
    prints->setMenu(m_prints);
    // Stays hidden unless a report is added; addPrint makes it visible.
    prints->setVisible(false);
    bar->addWidget(prints);
    QPushButton *printGrid = button(this, bar, "dxBarButton10", "Εκτύπωση Αποτελεσμάτων");
    bar->addStretch();
    root->addLayout(bar);
    // These follow the results tab: setResultsEnabled switches them together with it, so exporting
    // and printing are possible only after a search.
    m_resultButtons = {excel, prints, printGrid};

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filtersPage = new QWidget;
    filtersPage->setObjectName(QStringLiteral("Filtra_tab"));
    auto *resultsPage = new QWidget;
    resultsPage->setObjectName(QStringLiteral("results_tab"));
    m_pages->addTab(filtersPage, u8("Φίλτρα"));
    m_pages->addTab(resultsPage, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);
    buildFilters(filtersPage);

    auto *rl = new QVBoxLayout(resultsPage);
    m_grid = new DataGrid(resultsPage);
    if (m_session)
        m_grid->setUserName(m_session->Username);
    // Removes the grid's own handler for the right click, so that only the row menu below opens
    // and not two menus in turn.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = rowMenu()) {
            menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
            // The menu is a child of the form, so without this each right click would leave
            // another menu alive until the form closes.
            menu->deleteLater();
        }
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        // The row count is tested first because staleRowCheck goes to the database, and viewing is
        // pointless for a row that has been deleted meanwhile.
        if (m_model && m_model->rowCount() > 0 && staleRowCheck())
            viewFocused();
    });
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(resultsPage);
    m_count->setObjectName(QStringLiteral("RzPanel1"));
    rl->addWidget(m_count);

    auto *buttons = new QHBoxLayout;
    QPushButton *refresh = button(this, buttons, "refresh_btn", "Αναζήτηση");
    refresh->setToolTip(u8("Εμφάνιση αποτελεσμάτων"));
    QPushButton *clear = button(this, buttons, "new", "Καθαρισμός Κριτηρίων");
    // Never shown to the user. refresh_btnClick clicks it from code to pass on to showResults.
    QPushButton *after = button(this, buttons, "AfterThreadCompleted_btn", "");
    after->setVisible(false);
    buttons->addStretch();
    QPushButton *close = button(this, buttons, "close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    connect(refresh, &QPushButton::clicked, this, &MovementsManagerForm::refresh_btnClick);
    connect(after, &QPushButton::clicked, this, &MovementsManagerForm::showResults);
    connect(clear, &QPushButton::clicked, this, &MovementsManagerForm::newClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    // Going back to the filters locks the results, since the criteria may now be changed and no
    // longer match the rows. Only showResults unlocks them, after a new search.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            setResultsEnabled(false);
    });
    resize(1100, 720);
}

// Both rights are switched off before loading, so a database error leaves the window without edit
// or delete rather than with earlier values.
void MovementsManagerForm::loadRights()
{
    Security_Delete = Security_Store = false;
    try {
        FormRights rights;
        rights.apply(LoadFormRights(*m_db, m_session->User_ID, finance::movementsRightsForm()));
        Security_Delete = rights.Security_Delete;
        Security_Store = rights.Security_Store;
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Worked out afresh on each call, so a change of the session's Offline state counts from the next
// menu or command on. Commands ask again when they run instead of relying on what the menu showed.
finance::RowActions MovementsManagerForm::actions() const { return finance::rowActions(Security_Delete, Security_Store, m_session && m_session->Offline); }

void MovementsManagerForm::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(1, on);
    for (QWidget *b : std::as_const(m_resultButtons))
        b->setEnabled(on);
}

// Reads the criteria, builds a new model beside the current one and swaps it in only once it has
// rows. An unacceptable amount stops before anything is changed, and a database error raised
// before the swap leaves the earlier rows in the grid. It also serves as the reload after an edit,
// a delete or a vanished row, so it uses the criteria as they stand at that moment.
void MovementsManagerForm::refresh_btnClick()
{
    if (!m_db || !m_session)
        return;
    criteria::Values values;
    if (const QString bad = readValues(values); !bad.isEmpty()) {
        tell(bad);
        return;
    }
    try {
        QVariantMap binds;
        // Must come before source, because it fills the bind values that belong to the condition
        // text. The two are only valid together.
        Transaction_SearchString = condition(values, binds);
        auto model = std::make_unique<ServerModeModel>(*m_db, source(Transaction_SearchString, binds));
        // Connected before the first rowCount, so a fetch that fails from then on is reported.
        connect(model.get(), &ServerModeModel::fetchFailed, this, [this](const QString &m) { tell(m); });
        if (model->rowCount() == 0) {
            // The grid lets go of the old model before it is destroyed. With m_model empty, the
            // next search that finds rows counts as a first one and sets up the columns again.
            m_grid->setModel(nullptr);
            m_model.reset();
            m_pages->setCurrentIndex(0);
            tell(finance::noRowsMessage());
            return;
        }
        const bool first = !m_model;
        // The grid must take the new model before the assignment to m_model destroys the old one;
        // in the other order it would point to a deleted model for a moment.
        m_grid->setModel(model.get());
        m_model = std::move(model);
        // Columns are arranged only when there was no model before. A repeated search skips this,
        // so it does not undo what the user has moved or hidden since.
        if (first) {
            const QStringList shown = shownColumns();
            for (const QString &f : m_grid->fields())
                m_grid->setColumnVisible(f, shown.contains(f, Qt::CaseInsensitive));
            // Going upwards settles the places from the left: the first field goes to 0, the
            // second to 1, and a later move to a higher place does not disturb those already set.
            for (int i = 0; i < shown.size(); ++i)
                m_grid->moveColumn(shown.at(i), i);
            // Comes after the default columns so that it works on the grid as they leave it.
            // closeEvent makes the matching call with the same file and section.
            StoreRestoreServerModeGridLayout(2, tableLayoutFile(m_session->Username), m_grid, layoutSection());
        }
        // A hidden button can still be clicked from code, and the connected slot runs before click
        // returns, so showResults sees the model just set.
        findChild<QPushButton *>(QStringLiteral("AfterThreadCompleted_btn"))->click();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Unlocks the results page before switching to it, and counts the rows of the model rather than
// those on screen. Without a model the count reads 0.
void MovementsManagerForm::showResults()
{
    setResultsEnabled(true);
    m_pages->setCurrentIndex(1);
    m_count->setText(u8(" Αποτελέσματα :  ") + QString::number(m_model ? m_model->rowCount() : 0));
}

// Clears criteria only. The model stays, though the switch to the filters page makes its rows
// unreachable until the next search.
void MovementsManagerForm::newClick() { resetFilters(); }

// Gives an invalid value when no row is focused or no search has found anything. toLongLong turns
// that into 0, which the callers treat as no row.
QVariant MovementsManagerForm::focused(const QString &field) const
{
    const int r = m_grid->focusedRow();
    return r >= 0 && m_model ? m_grid->value(r, field) : QVariant();
}

// Confirms in the database that the focused row still exists, since another user may have deleted
// it after the search. Returns false silently when nothing is focused; for a vanished row it tells
// the user and searches again.
bool MovementsManagerForm::staleRowCheck()
{
    if (!m_db || !m_session || m_grid->focusedRow() < 0)
        return false;
    if (rowExists(focused(keyField()).toLongLong()))
        return true;
    tell(finance::staleRowMessage());
    // This may replace or drop the model, so after a false result a caller must not go on using
    // the focused row.
    refresh_btnClick();
    return false;
}

// Returns a menu that the caller has to dispose of, or null when there are no rows, the row has
// vanished or the subclass offered no action. Each call builds a new menu, so the enabled states
// follow the row and the rights of the moment.
QMenu *MovementsManagerForm::rowMenu()
{
    if (!m_model || m_model->rowCount() == 0 || !staleRowCheck())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    fillRowMenu(menu, focused(keyField()).toLongLong());
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

// The form is the context of the connection, so the action's function, which usually captures the
// form, cannot run after the form is gone.
void MovementsManagerForm::addAction(QMenu *menu, const char *name, const char *text, bool enabled, const std::function<void()> &run)
{
    QAction *a = menu->addAction(u8(text));
    a->setObjectName(QLatin1String(name));
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, run);
}

// Adds a report to the print menu and reveals the button that holds it. The report kind is
// captured by value, since the parameter is gone by the time the action is triggered.
void MovementsManagerForm::addPrint(const char *name, const char *text, finance::MovementsPrint which)
{
    QAction *a = m_prints->addAction(u8(text));
    a->setObjectName(QLatin1String(name));
    m_prints->parentWidget()->setVisible(true);
    connect(a, &QAction::triggered, this, [this, which] {
        QString error;
        auto doc = printDocument(which, &error);
        // No document and no error text means there was nothing to print from, such as no model,
        // and is passed over silently. A database error arrives here as a text.
        if (!doc) {
            if (!error.isEmpty())
                tell(error);
            return;
        }
        // The results cannot change under the print.
        m_grid->setEnabled(false);
        report::showPreview(*doc, this);
        m_grid->setEnabled(true);
    });
}

// Prints from the source of the model in the grid, so the report follows the search that was run
// and not criteria edited afterwards. The caller owns the document. Database errors are turned
// into a text in error, which keeps exceptions out of the menu action.
std::unique_ptr<report::ReportDocument> MovementsManagerForm::printDocument(finance::MovementsPrint which, QString *error)
{
    if (!m_db || !m_session || !m_model)
        return nullptr;
    try {
        return finance::movementsPrint(*m_db, which, m_model->source(), m_session->Company_Name, error);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
}

// Runs a command of the main window by its object name, so that a new movement opens exactly as it
// does from there. A command that is hidden or disabled there is not run from here either, and a
// missing one is ignored.
void MovementsManagerForm::clickMainCommand(const QString &name)
{
    QMainWindow *main = nullptr;
    // Does not stop at the first match, so with nested main windows the outermost one is used.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            main = m;
    if (!main)
        return;
    // A button is preferred. When it is missing, hidden or disabled, an action of the same name
    // gets its chance.
    if (auto *b = main->findChild<QAbstractButton *>(name); b && b->isVisible() && b->isEnabled())
        b->click();
    else if (auto *a = main->findChild<QAction *>(name); a && a->isVisible() && a->isEnabled())
        a->trigger();
}

void MovementsManagerForm::closeEvent(QCloseEvent *event)
{
    // Done before the base class handles the closing. After a last search that found nothing there
    // is no model, and the layout is left as it was.
    if (m_session && m_model)
        StoreRestoreServerModeGridLayout(1, tableLayoutFile(m_session->Username), m_grid, layoutSection());
    ModuleForm::closeEvent(event);
}

// ---- money movements ------------------------------------------------------------------

TLogariasmoiTransactions_edit_form::TLogariasmoiTransactions_edit_form(QWidget *parent)
    : MovementsManagerForm(DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr,
                           Session::current(), parent)
{
    // The database pointer is null when the data module has no main database, and the session may
    // be null as well; init then skips the rights and the lists that need them.
    init(QStringLiteral("LogariasmoiTransactions_edit_form"), u8(" Διαχείριση Κινήσεων Λογαριασμών"), "Διαχείριση Κινήσεων", "Λογαριασμών");
}

// Keeps the addresses only, so the database and the session must outlive the window.
TLogariasmoiTransactions_edit_form::TLogariasmoiTransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : MovementsManagerForm(&db, &session, parent)
{
    init(QStringLiteral("LogariasmoiTransactions_edit_form"), u8(" Διαχείριση Κινήσεων Λογαριασμών"), "Διαχείριση Κινήσεων", "Λογαριασμών");
}

// Fills the filter page and sets the two lookup functions. The object names are part of the
// contract: readValues, resetFilters and the lookups fetch these editors by name, so renaming one
// here silently drops its filter.
void TLogariasmoiTransactions_edit_form::buildFilters(QWidget *page)
{
    // Both functions use the database and session pointers without testing them; accountLookup and
    // kindLookup make that test before calling. Being members, they can be replaced by something
    // that needs no dialog.
    pickAccount = [this](const QString &t, const QString &year) { return MainLookups(*m_db, *m_session).LogariasmoiDialog(t, year); };
    pickKind = [this](const QString &t) { return MainLookups(*m_db, *m_session).TransactionLogariasmoiCodesDialog(t); };
    addPrint("dxBarButton5", "Αναλυτική Κατάσταση", finance::MovementsPrint::MoneyAnalytic);
    addPrint("dxBarButton11", "Ανά Κατηγορία", finance::MovementsPrint::MoneyByCategory);
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    auto [accountBox, ag] = group(page, " Στοιχεία Λογαριασμού");
    QLineEdit *code = line(accountBox, "code_edit");
    QLineEdit *name = line(accountBox, "name_edit");
    QLineEdit *description = line(accountBox, "description_edit");
    QToolButton *codeBtn = picker(ag, 0, new QLabel(u8("Κωδ. Λογαριασμού :"), accountBox), code, "code_btn");
    QToolButton *nameBtn = picker(ag, 1, new QLabel(u8("Τίτλος :"), accountBox), name, "name_btn");
    QToolButton *descBtn = picker(ag, 2, new QLabel(u8("Περιγραφή :"), accountBox), description, "description_btn");
    QComboBox *category = combo(accountBox, "Category");
    ag->addWidget(new QLabel(u8("Κατηγορία :"), accountBox), 3, 0);
    ag->addWidget(category, 3, 1, 1, 3);
    left->addWidget(accountBox);
    auto [moneyBox, mg] = group(page, " Οικονομικά");
    numberPair(mg, 0, "TotalValue1", "TotalValue2", "Σύνολο Αξίας :");
    left->addWidget(moneyBox);
    left->addStretch();

    auto [moveBox, tg] = group(page, " Στοιχεία Κίνησης");
    QLineEdit *kind = line(moveBox, "transaction");
    QToolButton *kindBtn = picker(tg, 0, new QLabel(u8("Κίνησης :"), moveBox), kind, "transaction_btn");
    dayPair(tg, 1, "TransactionDate1", "TransactionDate2", "Ημερομηνία :");
    dayPair(tg, 2, "RealDate1", "RealDate2", "Πραγμ. Ημερομηνία :");
    right->addWidget(moveBox);
    auto [storeBox, sg] = group(page, " Χώροι Αποθήκευσης");
    sg->addWidget(new QLabel(u8("Αποθ. Χώρος :"), storeBox), 0, 0);
    sg->addWidget(storageLookup(storeBox), 0, 1, 1, 3);
    right->addWidget(storeBox);
    right->addStretch();

    // Filling the categories needs only the database, unlike the storages, which also need the
    // session.
    if (m_db) {
        try {
            finance::entry::fillCategories(category, *m_db);
        } catch (const DbError &e) {
            tell(e.message());
        }
    }
    // Enter searches for what was typed, while the button passes * in its place. The widget
    // pointers are captured by value because the local variables end with this method.
    connect(code, &QLineEdit::returnPressed, this, [=, this] { accountLookup(code, code->text()); });
    connect(codeBtn, &QToolButton::clicked, this, [=, this] { accountLookup(code, QStringLiteral("*")); });
    connect(name, &QLineEdit::returnPressed, this, [=, this] { accountLookup(name, name->text()); });
    connect(nameBtn, &QToolButton::clicked, this, [=, this] { accountLookup(name, QStringLiteral("*")); });
    connect(description, &QLineEdit::returnPressed, this, [=, this] { accountLookup(description, description->text()); });
    connect(descBtn, &QToolButton::clicked, this, [=, this] { accountLookup(description, QStringLiteral("*")); });
    connect(kind, &QLineEdit::returnPressed, this, [=, this] { kindLookup(kind->text()); });
    connect(kindBtn, &QToolButton::clicked, this, [this] { kindLookup(QStringLiteral("*")); });
}

// Lets the user pick an account and then reads it from the database. Cancelling, or an account
// that cannot be read, leaves the boxes and the remembered id as they were, so id and texts keep
// describing the same account.
void TLogariasmoiTransactions_edit_form::accountLookup(QLineEdit *box, const QString &typed)
{
    if (!m_db || !m_session || !pickAccount)
        return;
    const int id = pickAccount(typed, QStringLiteral("2000"));
    if (id <= 0)
        return;
    const QVariantMap row = finance::moneyAccount(*m_db, *m_session, id);
    if (row.isEmpty())
        return;
    var_logariasmos_id = id;
    qobject_cast<QLineEdit *>(control(QStringLiteral("code_edit")))->setText(row.value(QStringLiteral("logariasmos_code")).toString());
    qobject_cast<QLineEdit *>(control(QStringLiteral("name_edit")))->setText(row.value(QStringLiteral("logariasmos_title")).toString());
    // A pick from the code box leaves the description as it is; a pick from the title or
    // description box replaces it too.
    if (box->objectName() != u"code_edit")
        qobject_cast<QLineEdit *>(control(QStringLiteral("description_edit")))->setText(row.value(QStringLiteral("logariasmos_description")).toString());
    // Moves on to the next box to fill: after the code the title, after the other two the kind of
    // movement. Picking from description_edit therefore ends in transaction.
    control(box->objectName() == u"code_edit" ? QStringLiteral("name_edit") : QStringLiteral("transaction"))->setFocus();
}

// Follows the same pattern as accountLookup: the id is remembered only after the kind was found
// for this company, and a cancelled pick changes nothing.
void TLogariasmoiTransactions_edit_form::kindLookup(const QString &typed)
{
    if (!m_db || !m_session || !pickKind)
        return;
    const int id = pickKind(typed);
    if (id <= 0)
        return;
    const QVariantMap k = finance::moneyKind(*m_db, m_session->Company_ID, id);
    if (k.isEmpty())
        return;
    var_transaction_id = id;
    qobject_cast<QLineEdit *>(control(QStringLiteral("transaction")))->setText(k.value(QStringLiteral("transaction_code")).toString());
}

// The remembered ids are what is searched for, not the typed texts, so a filter on account or kind
// takes effect only through the lookups.
QString TLogariasmoiTransactions_edit_form::readValues(criteria::Values &v) const
{
    // A chosen account and kind count only with their boxes filled.
    if (!text("code_edit").trimmed().isEmpty())
        v.setId(QStringLiteral("var_logariasmos_id"), var_logariasmos_id);
    if (!text("transaction").trimmed().isEmpty())
        v.setId(QStringLiteral("var_transaction_id"), var_transaction_id);
    v.setId(QStringLiteral("Category"), comboId("Category"));
    v.setId(QStringLiteral("storage"), comboId("storage"));
    return readDaysAndAmounts(v);
}

// Uses the database and the session unchecked; refresh_btnClick has tested both before it gets
// here.
QString TLogariasmoiTransactions_edit_form::condition(const criteria::Values &values, QVariantMap &binds) const
{
    return finance::moneyMovementsCondition(m_db->dialect(), values, *m_session, binds);
}

ServerModeSource TLogariasmoiTransactions_edit_form::source(const QString &condition, const QVariantMap &binds) const
{
    return finance::moneyMovementsSource(condition, binds);
}

// Asks within the session's company, so the key alone is not enough for a row to count as
// existing.
bool TLogariasmoiTransactions_edit_form::rowExists(qint64 id) const { return finance::moneyMovementExists(*m_db, m_session->Company_ID, id); }

void TLogariasmoiTransactions_edit_form::resetFilters()
{
    // The description and the category stay.
    clearFilters({QStringLiteral("code_edit"), QStringLiteral("name_edit"), QStringLiteral("transaction")}, true);
    // Dropped together with the texts. Otherwise typing into an emptied box would bring the old id
    // back into the search, because readValues only tests that the box is filled.
    var_logariasmos_id = var_transaction_id = 0;
}

// Viewing needs just a valid key, while editing and deleting depend on the rights. The functions
// read the focused row when they run, so the row must still be focused then.
void TLogariasmoiTransactions_edit_form::fillRowMenu(QMenu *menu, qint64 id)
{
    const finance::RowActions a = actions();
    addAction(menu, "dxBarButton12", "Καρτέλα Λογαριασμού", true, [this] {
        auto *card = new TLogariasmoi_edit_form(*m_db, *m_session);
        // Opens the account the movement belongs to, taken from its own column; the row's key is
        // that of the movement and would open the wrong card.
        card->openAccount(int(focused(QStringLiteral("LogariasmosTransaction_Logariasmos_ID")).toLongLong()));
        FormWindows::showInArea(card, this);
    });
    addAction(menu, "dxBarButton13", "Νέα Κίνηση", true, [this] { clickMainCommand(QStringLiteral("DirectLogariasmosTransaction_btn")); });
    addAction(menu, "dxBarButton14", "Προβολή Κίνησης", id > 0, [this] { openFocused(false); });
    addAction(menu, "edit_btn", "Επεξεργασία Κίνησης", a.edit, [this] { openFocused(true); });
    addAction(menu, "delete_btn", "Διαγραφή Κίνησης", a.remove, [this] { deleteFocused(); });
}

// Opens the movement for viewing or editing and returns its window, or null when nothing was
// opened. The edit right is tested here again, so a caller that does not come through the menu is
// held to it too.
QWidget *TLogariasmoiTransactions_edit_form::openFocused(bool edit)
{
    const qint64 id = focused(keyField()).toLongLong();
    if (id <= 0 || !m_db || !m_session || (edit && !actions().edit))
        return nullptr;
    auto *form = new TDirectLogariasmosTransaction_Form(*m_db, *m_session);
    // A movement that cannot be loaded is treated as deleted meanwhile: the unused window is
    // discarded, the user is told and the list is searched again.
    if (!form->loadMovement(id, edit)) {
        delete form;
        tell(finance::staleRowMessage());
        refresh_btnClick();
        return nullptr;
    }
    FormWindows::showInArea(form, this);
    // A change read back once its window closes.
    if (edit)
        connect(form, &QObject::destroyed, this, [this] {
            // With no results held any more there is nothing to bring up to date, so closing the
            // editor does not start a search. If this window goes first, the connection ends with
            // it.
            if (resultModel())
                refresh_btnClick();
        });
    return form;
}

// Passes the key, storage and date of the row as the grid shows them, along with the dialogs for
// questions and the date lock. The list is searched again only when the deletion reports success,
// so a refusal leaves it as it is.
void TLogariasmoiTransactions_edit_form::deleteFocused()
{
    if (!m_db || !m_session || !actions().remove)
        return;
    const finance::ManagedRow row{focused(keyField()).toLongLong(), focused(QStringLiteral("LogariasmosTransaction_ShopStorage_id")).toLongLong(),
                                  ledger::toDate(focused(QStringLiteral("LogariasmosTransaction_Date")))};
    try {
        if (finance::deleteMoneyMovement(*m_db, *m_session, row, dialogs))
            refresh_btnClick();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// ---- bank movements -------------------------------------------------------------------

TLogariasmoiBanksTransactions_edit_form::TLogariasmoiBanksTransactions_edit_form(QWidget *parent)
    : MovementsManagerForm(DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr,
                           Session::current(), parent)
{
    init(QStringLiteral("LogariasmoiBanksTransactions_edit_form"), u8(" Διαχείριση Κινήσεων Τραπεζικών Λογαριασμών"), "Διαχείριση Κινήσεων", "Τραπεζικών Λογαριασμών");
}

// As with the money window, only addresses are kept, so both objects must outlive this one.
TLogariasmoiBanksTransactions_edit_form::TLogariasmoiBanksTransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : MovementsManagerForm(&db, &session, parent)
{
    init(QStringLiteral("LogariasmoiBanksTransactions_edit_form"), u8(" Διαχείριση Κινήσεων Τραπεζικών Λογαριασμών"), "Διαχείριση Κινήσεων", "Τραπεζικών Λογαριασμών");
}

// Differs from the money window in having a bank list in place of title and category, and no kind
// of movement. The names are again what readValues, resetFilters and accountLookup go by.
void TLogariasmoiBanksTransactions_edit_form::buildFilters(QWidget *page)
{
    pickAccount = [this](const QString &t) { return MainLookups(*m_db, *m_session).LogariasmoiBanksDialog(t); };
    addPrint("dxBarButton15", "Αναλυτική Κατάσταση", finance::MovementsPrint::BankAnalytic);
    addPrint("dxBarButton16", "Ανά Αριθμό Λογαριασμού", finance::MovementsPrint::BankByNumber);
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    auto [accountBox, ag] = group(page, " Στοιχεία Τραπεζικού Λογαριασμού");
    QLineEdit *code = line(accountBox, "code_edit");
    QToolButton *codeBtn = picker(ag, 0, new QLabel(u8("Κωδ. Λογαριασμού :"), accountBox), code, "code_btn");
    QComboBox *bank = combo(accountBox, "bankName_edit");
    ag->addWidget(new QLabel(u8("Όνομα Τράπεζας :"), accountBox), 1, 0);
    ag->addWidget(bank, 1, 1, 1, 3);
    QLineEdit *description = line(accountBox, "description_edit");
    QToolButton *descBtn = picker(ag, 2, new QLabel(u8("Περιγραφή :"), accountBox), description, "description_btn");
    left->addWidget(accountBox);
    auto [moneyBox, mg] = group(page, " Οικονομικά");
    numberPair(mg, 0, "TotalValue1", "TotalValue2", "Σύνολο Αξίας :");
    left->addWidget(moneyBox);
    left->addStretch();
    auto [moveBox, tg] = group(page, " Στοιχεία Κίνησης");
    dayPair(tg, 0, "TransactionDate1", "TransactionDate2", "Ημερομηνία :");
    dayPair(tg, 1, "RealDate1", "RealDate2", "Πραγμ. Ημερομηνία :");
    right->addWidget(moveBox);
    auto [storeBox, sg] = group(page, " Χώροι Αποθήκευσης");
    sg->addWidget(new QLabel(u8("Αποθ. Χώρος :"), storeBox), 0, 0);
    sg->addWidget(storageLookup(storeBox), 0, 1, 1, 3);
    right->addWidget(storeBox);
    right->addStretch();
    if (m_db && m_session) {
        try {
            // The blank row comes first because clearFilters and accountLookup fall back to index
            // 0 to mean no bank.
            bank->addItem(QString(), QVariant());
            for (const auto &[id, title] : lists::banks(*m_db, m_session->Company_ID))
                bank->addItem(title, id);
        } catch (const DbError &e) {
            tell(e.message());
        }
    }
    // The flag tells accountLookup which box started it, and so where the focus goes afterwards.
    connect(code, &QLineEdit::returnPressed, this, [=, this] { accountLookup(code, true, code->text()); });
    connect(codeBtn, &QToolButton::clicked, this, [=, this] { accountLookup(code, true, QStringLiteral("*")); });
    connect(description, &QLineEdit::returnPressed, this, [=, this] { accountLookup(description, false, description->text()); });
    connect(descBtn, &QToolButton::clicked, this, [=, this] { accountLookup(description, false, QStringLiteral("*")); });
}

// Picks an account, reads it through the procedure and fills code, bank and description, whichever
// box was used. From the code box the focus moves to the bank list; from the description it stays
// there.
void TLogariasmoiBanksTransactions_edit_form::accountLookup(QLineEdit *box, bool fromCode, const QString &typed)
{
    if (!m_db || !m_session || !pickAccount)
        return;
    const int id = pickAccount(typed);
    if (id <= 0)
        return;
    const ProcResult r = proc::SelectLogariasmoBank(*m_db, {.Company_ID = m_session->Company_ID, .User_ID = m_session->User_ID,
                                                           .LogariasmosBank_ID = id, .LogariasmosBank_SearchString = QString(), .Search_Type = 0});
    // The account is gone or not available to this user or company. Returning before the id is set
    // keeps the earlier choice whole.
    if (r.resultSets.isEmpty() || r.resultSet().rowCount() < 1)
        return;
    const ResultSet &rs = r.resultSet();
    var_logariasmos_id = id;
    qobject_cast<QLineEdit *>(control(QStringLiteral("code_edit")))->setText(rs.value(0, QStringLiteral("LogariasmosBank_Code")).toString());
    auto *bank = qobject_cast<QComboBox *>(control(QStringLiteral("bankName_edit")));
    // A bank that is not in the list gives -1, and the blank row is chosen instead.
    const int b = bank->findData(rs.value(0, QStringLiteral("LogariasmosBank_Bank_id")).toLongLong());
    bank->setCurrentIndex(b >= 0 ? b : 0);
    qobject_cast<QLineEdit *>(control(QStringLiteral("description_edit")))->setText(rs.value(0, QStringLiteral("LogariasmosBank_Description")).toString());
    (fromCode ? static_cast<QWidget *>(bank) : box)->setFocus();
}

// The account counts while either of its boxes is filled. As a lookup writes both, emptying only
// the code after picking an account with a description keeps the filter; both must be empty to
// drop it.
QString TLogariasmoiBanksTransactions_edit_form::readValues(criteria::Values &v) const
{
    if (!text("code_edit").trimmed().isEmpty() || !text("description_edit").trimmed().isEmpty())
        v.setId(QStringLiteral("var_logariasmos_id"), var_logariasmos_id);
    v.setId(QStringLiteral("bankName_edit"), comboId("bankName_edit"));
    v.setId(QStringLiteral("storage"), comboId("storage"));
    return readDaysAndAmounts(v);
}

QString TLogariasmoiBanksTransactions_edit_form::condition(const criteria::Values &values, QVariantMap &binds) const
{
    return finance::bankMovementsCondition(m_db->dialect(), values, *m_session, binds);
}

ServerModeSource TLogariasmoiBanksTransactions_edit_form::source(const QString &condition, const QVariantMap &binds) const
{
    return finance::bankMovementsSource(condition, binds);
}

bool TLogariasmoiBanksTransactions_edit_form::rowExists(qint64 id) const { return finance::bankMovementExists(*m_db, m_session->Company_ID, id); }

void TLogariasmoiBanksTransactions_edit_form::resetFilters()
{
    // The bank list goes through the combo box branch of clearFilters and returns to its blank
    // row.
    clearFilters({QStringLiteral("code_edit"), QStringLiteral("bankName_edit"), QStringLiteral("description_edit")}, true);
    var_logariasmos_id = 0;
}

// Offers the same commands as the money window, under partly different names. Editing can still be
// refused after the click, because the owner of a movement is looked up only in openFocused.
void TLogariasmoiBanksTransactions_edit_form::fillRowMenu(QMenu *menu, qint64 id)
{
    const finance::RowActions a = actions();
    addAction(menu, "dxBarButton12", "Καρτέλα Τραπεζικού Λογαριασμού", true, [this] {
        auto *card = new TLogariasmoiBanks_edit_form(*m_db, *m_session);
        card->openAccount(int(focused(QStringLiteral("LogariasmosBankTransaction_LogariasmosBank_id")).toLongLong()));
        FormWindows::showInArea(card, this);
    });
    addAction(menu, "add_new", "Νέα Κίνηση", true, [this] { clickMainCommand(QStringLiteral("DirectLogariasmosBankTransaction_btn")); });
    addAction(menu, "dxBarButton14", "Προβολή Κίνησης", id > 0, [this] { openFocused(false); });
    addAction(menu, "edit_btn", "Επεξεργασία Κίνησης", a.edit, [this] { openFocused(true); });
    addAction(menu, "delete_btn", "Διαγραφή Κίνησης", a.remove, [this] { deleteFocused(); });
}

// Reuses the entry window for both viewing and editing, and adapts it after loading. Returns null
// when the key is missing, the right is lacking, the change is refused or the movement is gone.
QWidget *TLogariasmoiBanksTransactions_edit_form::openFocused(bool edit)
{
    const qint64 id = focused(keyField()).toLongLong();
    if (id <= 0 || !m_db || !m_session)
        return nullptr;
    if (edit) {
        if (!actions().edit)
            return nullptr;
        // Asked only for editing, so any movement can still be viewed. An empty text means the
        // change is allowed; otherwise the reason is shown and no window is created.
        if (const QString refusal = finance::bankChangeRefusal(finance::bankMovementOwner(*m_db, id)); !refusal.isEmpty()) {
            tell(refusal);
            return nullptr;
        }
    }
    auto *form = new TDirectLogariasmosBankTransaction_Form(*m_db, *m_session);
    form->Set_LogariasmosBankTransaction_id(int(id));
    // The setter returns nothing that is used here, so success is judged by reading the id back: a
    // different id means the movement was not loaded.
    if (form->Get_LogariasmosBankTransaction_id() != id) {
        delete form;
        tell(finance::staleRowMessage());
        refresh_btnClick();
        return nullptr;
    }
    form->setWindowTitle(u8(" Προβολή Εγγραφής "));
    // The result is used without a test, so the entry window must keep buttons named refresh_btn
    // and store_btn.
    form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->hide();
    // Viewing blocks the inputs and removes the way to store, so the same window cannot change the
    // movement.
    if (!edit) {
        form->inputPanel()->setEnabled(false);
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->hide();
    }
    if (auto *d = form->findChild<QWidget *>(QStringLiteral("date_edit")))
        d->setEnabled(!m_session->TransactionLockDate);
    // Only ever narrows: a storage box the entry window has already disabled stays disabled even
    // when the session sets no lock.
    if (auto *s = form->findChild<QWidget *>(QStringLiteral("shopstorage")))
        s->setEnabled(s->isEnabled() && !m_session->TransactionLockStorage);
    FormWindows::showInArea(form, this);
    // A change read back once its window closes.
    if (edit)
        connect(form, &QObject::destroyed, this, [this] {
            // As in the money window, a search follows only while there are results to bring up to
            // date.
            if (resultModel())
                refresh_btnClick();
        });
    return form;
}

// Works like the deletion of money movements, with the bank table's own storage and date columns.
// Nothing is reloaded when the user declines or the deletion is refused, and a database error is
// shown instead of leaving the slot.
void TLogariasmoiBanksTransactions_edit_form::deleteFocused()
{
    if (!m_db || !m_session || !actions().remove)
        return;
    const finance::ManagedRow row{focused(keyField()).toLongLong(), focused(QStringLiteral("LogariasmosBankTransaction_Storage_id")).toLongLong(),
                                  ledger::toDate(focused(QStringLiteral("LogariasmosBankTransaction_Date")))};
    try {
        if (finance::deleteBankMovement(*m_db, *m_session, row, dialogs))
            refresh_btnClick();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

KOVIRA_REGISTER_FORM(TLogariasmoiTransactions_edit_form);
KOVIRA_REGISTER_FORM(TLogariasmoiBanksTransactions_edit_form);

} // namespace kovira
