/*
 * Runs the window for designing journals: a JournalDesign holds a table of headers and a table of
 * lines, and two grids show them side by side. The grids stay hidden and without models until
 * setCalendarType gets a known sort; it then builds the design, moves both grids onto that sort's
 * tab page and calls refresh. After that followCursor keeps the lines in step with the journal
 * under the cursor, storing pending changes before it switches. m_shownRow records whose lines are
 * on show, so a focus signal for that same row does nothing.
 */
#include "reference/ui/TCalendars_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// The data module and the current session must both exist before this constructor runs.
TCalendars_edit_form::TCalendars_edit_form(QWidget *parent)
    : TCalendars_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TCalendars_edit_form::TCalendars_edit_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("Calendars_edit_form"));
    setProperty("formClass", QStringLiteral("TCalendars_edit_form"));
    // Closing the window also deletes it, so a caller must not use its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8(" Σχεδιασμός Ημερολογίων"));
    // Sorts 1, 2 and 4 have their own dialog; 3 and any other number end in the storage codes. The
    // lambda is only the starting value and can be replaced after construction.
    pickKind = [this](int type, const QString &text) {
        MainLookups l(m_db, m_session);
        switch (type) {
        case 1: return l.TransactionCustomersCodesDialog(text);
        case 2: return l.TransactionSuppliersCodesDialog(text);
        case 4: return l.TransactionLogariasmoiCodesDialog(text);
        default: return l.TransactionStorageCodesDialog(text);
        }
    };
    ask = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Question")) == mrYes; };

    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    // Each kind gets a page with an empty horizontal layout. The object name matters:
    // setCalendarType later finds the page through k.tab and puts the one pair of grids there.
    for (const journals::KindInfo &k : journals::allKinds()) {
        auto *page = new QWidget(m_tabs);
        page->setObjectName(k.tab);
        new QHBoxLayout(page);
        m_tabs->addTab(page, k.title);
    }
    root->addWidget(m_tabs, 1);
    m_journals = new DataGrid(this);
    m_journals->setObjectName(QStringLiteral("Calendars_grid"));
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("CalendarsDetails_grid"));
    for (DataGrid *g : {m_journals, m_lines}) {
        // Mouse and context-menu events of a scrolling view arrive at its viewport, so the filter
        // has to be installed there and not on the grid.
        g->view()->viewport()->installEventFilter(this);
        g->hide();
    }

    m_journalMenu = new QMenu(this);
    m_journalMenu->addAction(u8("Νέο Ημερολόγιο"), this, &TCalendars_edit_form::newJournal);
    m_journalMenu->addAction(u8("Διαγραφή Ημερολογίου"), this, &TCalendars_edit_form::deleteJournal);
    m_journalMenu->addAction(u8("Ακύρωση Αλλαγών"), this, &TCalendars_edit_form::cancelJournal);
    m_lineMenu = new QMenu(this);
    m_lineMenu->addAction(u8("Προσθήκη Κίνησης"), this, &TCalendars_edit_form::addLine);
    m_lineMenu->addAction(u8("Διαγραφή Κίνησης"), this, &TCalendars_edit_form::deleteLine);
    m_lineMenu->addAction(u8("Ακύρωση Αλλαγών"), this, &TCalendars_edit_form::cancelLine);

    auto *bar = new ButtonBar(this);
    QPushButton *refresh = bar->add(QStringLiteral("refresh_btn"), u8("Ανανέωση"));
    QPushButton *save = bar->addStore(QStringLiteral("store_btn"));
    m_close = bar->closeButton();
    root->addLayout(bar);
    connect(refresh, &QPushButton::clicked, this, &TCalendars_edit_form::refresh);
    connect(save, &QPushButton::clicked, this, &TCalendars_edit_form::store);
    connect(m_journals, &DataGrid::focusedRowChanged, this, [this](int) { followCursor(); });
    installEventFilter(this);
}

// Members are destroyed after this body but before the QWidget base deletes its children. Without
// the explicit deletes the grids would outlive m_design and the models it holds.
TCalendars_edit_form::~TCalendars_edit_form()
{
    // The grids show the design's models: they go first.
    delete m_journals;
    delete m_lines;
}

void TCalendars_edit_form::applyPresets() { setCalendarType(property("CalendarType").toInt()); }

// An unknown sort or the one already chosen changes nothing, so setting the same value twice does
// not read the journals again.
void TCalendars_edit_form::setCalendarType(int type)
{
    const journals::KindInfo *k = journals::kindInfo(type);
    if (!k || type == m_type)
        return;
    m_type = type;
    m_design = std::make_unique<reference::JournalDesign>(m_db, reference::Scope::fromSession(m_session), k->kind);
    QWidget *page = m_tabs->findChild<QWidget *>(k->tab);
    // Adding a grid to the page's layout also makes the page its parent. The order counts:
    // journals become item 0 and lines item 1, and the stretches 2 and 3 below give them about two
    // and three fifths of the width.
    page->layout()->addWidget(m_journals);
    page->layout()->addWidget(m_lines);
    static_cast<QHBoxLayout *>(page->layout())->setStretch(0, 2);
    static_cast<QHBoxLayout *>(page->layout())->setStretch(1, 3);
    m_journals->show();
    m_lines->show();
    const int shown = m_tabs->indexOf(page);
    m_tabs->setCurrentIndex(shown);
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabVisible(i, i == shown);
    setWindowTitle(k->caption);
    m_journals->setModel(m_design->headers().model());
    m_lines->setModel(m_design->lines().model());
    m_journals->setEditing(!m_session.Offline);
    // Lines can be edited in place only for sorts with hasSign; for the others they can still be
    // added and deleted through the menu.
    m_lines->setEditing(!m_session.Offline && k->hasSign);
    refresh();
}

void TCalendars_edit_form::refresh()
{
    if (!m_design)
        return;
    try {
        m_design->load();
        // Set before the focus moves to row 0, so that followCursor, called by the focus signal,
        // finds row == m_shownRow and returns. The value -1 stands for an empty list.
        m_shownRow = m_design->headers().rowCount() > 0 ? 0 : -1;
        if (m_shownRow >= 0)
            m_journals->setFocusedRow(0);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void TCalendars_edit_form::followCursor()
{
    if (!m_design)
        return;
    const int row = m_journals->focusedRow();
    if (row < 0 || row == m_shownRow)
        return;
    // If a store throws, m_shownRow keeps its old value and the lines are not switched, so the
    // next cursor move tries the store again.
    try {
        // Moving off a journal stores its pending change, as leaving a row does.
        if (m_design->headers().hasChanges())
            m_design->headers().store();
        if (m_design->lines().hasChanges())
            m_design->lines().store();
        m_shownRow = row;
        m_design->showLinesOf(row);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Headers go before lines, because a line belongs to a journal. The result is also a gate:
// newJournal and addLine stop when it is false, which happens on a DbError or when no sort is
// chosen.
bool TCalendars_edit_form::store()
{
    if (!m_design)
        return false;
    try {
        m_design->headers().store();
        m_design->lines().store();
        m_design->showLinesOf(currentJournalRow());
        return true;
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
}

void TCalendars_edit_form::newJournal()
{
    if (!m_design || m_session.Offline)
        return;
    // What was typed before is stored first, as leaving its row would; the new row waits
    // for its title.
    if (m_design->headers().hasChanges() && !store())
        return;
    const int row = m_design->headers().insertRow();
    // Recorded before the focus moves. If insertRow returns 3, the focus signal finds 3 in
    // m_shownRow and followCursor leaves at once; otherwise it would try to store the row before
    // its title is typed.
    m_shownRow = row;
    m_design->showLinesOf(row);
    m_journals->setFocusedRow(row);
}

void TCalendars_edit_form::deleteJournal()
{
    if (!m_design)
        return;
    const int row = currentJournalRow();
    if (row < 0)
        return;
    reference::ScopedTable &h = m_design->headers();
    // A new or edited journal is only cancelled, without a question. A stored journal with no
    // pending change is deleted after a Yes.
    if (h.isNew(row) || h.isDirty(row)) {
        h.cancelRow(row);
        // No grid row is -2, so followCursor gets past its same-row test. Cancelling edits in row
        // 2 leaves the cursor on 2, and its lines are still shown afresh.
        m_shownRow = -2;
        followCursor();
        return;
    }
    if (!ask(m_design->info().deleteQuestion))
        return;
    try {
        m_design->removeJournal(row);
        m_shownRow = m_design->headers().rowCount() > 0 ? 0 : -1;
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void TCalendars_edit_form::cancelJournal()
{
    if (m_design && currentJournalRow() >= 0)
        m_design->headers().cancelRow(currentJournalRow());
}

// The result is negative when neither the grid nor m_shownRow has a journal; deleteJournal and
// cancelJournal test for that before using it.
int TCalendars_edit_form::currentJournalRow() const
{
    const int row = m_journals->focusedRow();
    return row >= 0 ? row : m_shownRow;
}

void TCalendars_edit_form::addLine()
{
    if (!m_design || m_session.Offline)
        return;
    // A journal being typed is stored first, so the line has a journal to belong to.
    if (m_design->headers().hasChanges() && !store())
        return;
    // With no positive journal id there is nothing to attach a line to, so the picker is not even
    // opened.
    if (m_design->shownJournal() <= 0)
        return;
    const int picked = pickKind(m_design->info().transactionType, QStringLiteral("*"));
    if (picked <= 0)
        return;
    try {
        m_design->addLine(picked);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Follows the same two-way rule as deleteJournal. Removing a stored line that has been edited
// therefore takes two calls: the first cancels the edits, the second asks and deletes.
void TCalendars_edit_form::deleteLine()
{
    if (!m_design)
        return;
    const int row = m_lines->focusedRow();
    if (row < 0)
        return;
    reference::ScopedTable &l = m_design->lines();
    if (l.isNew(row) || l.isDirty(row)) {
        l.cancelRow(row);
        return;
    }
    if (!ask(u8("Είστε σίγουρος για τη διαγραφή της κίνησης;")))
        return;
    try {
        m_design->removeLine(row);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void TCalendars_edit_form::cancelLine()
{
    if (m_design && m_lines->focusedRow() >= 0)
        m_design->lines().cancelRow(m_lines->focusedRow());
}

void TCalendars_edit_form::showError(const QString &text) { ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Error")); }

bool TCalendars_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    // Escape goes through the close button, so it takes the same path as a click on it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && watched == this) {
        m_close->click();
        return true;
    }
    // The lists' own menus are the journal and line menus here.
    if (event->type() == QEvent::ContextMenu && (watched == m_journals->view()->viewport() || watched == m_lines->view()->viewport()))
        return true;
    // Returning true keeps the press from the view, so the click does not move the cursor: the
    // menu commands work on the row that was focused before it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (watched == m_journals->view()->viewport()) {
            m_journalMenu->popup(at);
            return true;
        }
        if (watched == m_lines->view()->viewport()) {
            m_lineMenu->popup(at);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

KOVIRA_REGISTER_FORM(TCalendars_edit_form);

} // namespace kovira
