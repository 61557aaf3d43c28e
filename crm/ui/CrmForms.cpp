/*
 * Supplies the parts that several CRM windows share: opening registered forms, moving focus by
 * keyboard, the results tab with its tools and menu, messages, the list of assigned users and a
 * list-and-entry frame by year. The functions that build widgets put them under the caller's form
 * and return pointers in a struct, so Qt's parent ownership frees them. Signals not connected here
 * are left to the caller. AssigneeGrid keeps the chosen users in its cell widgets and reads them
 * back from there.
 */
#include "crm/ui/CrmForms.h"

#include "core/model/grid/GridModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "crm/model/CrmSearch.h"
#include "database/DbError.h"
#include "parties/procedures/PartyMessages.h"
#include "core/ui/widgets/DateBox.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace kovira::crm {

// The form is created without a parent and deletes itself on close, so the caller's pointer is
// good only until then. Null means the registry created nothing.
QWidget *openForm(const QString &formClass, QWidget *opener)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form)
        return nullptr;
    form->setAttribute(Qt::WA_DeleteOnClose);
    FormWindows::showInArea(form, opener);
    return form;
}

namespace {
// The next (or previous) control of the form that takes Tab focus, from w; false when none.
bool walkFocus(QWidget *form, QWidget *w, bool forward)
{
    // The focus chain is a ring, so meeting w again means the others were tried. From A, with B
    // disabled and C enabled, going forward skips B and lands on C.
    for (QWidget *n = forward ? w->nextInFocusChain() : w->previousInFocusChain(); n && n != w;
         n = forward ? n->nextInFocusChain() : n->previousInFocusChain()) {
        if (form->isAncestorOf(n) && n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus)) {
            n->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
} // namespace

// For use in an event filter, where true means the key is used up. Down and Up change fields even
// from a combo box. Arrows on the form itself, on a widget outside the Tab order, or with no field
// to go to are passed on.
bool popupKey(QWidget *form, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        form->close();
        return true;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && watched != form) {
        QWidget *w = qobject_cast<QWidget *>(watched);
        if (!w || (w->focusPolicy() & Qt::TabFocus) == 0)
            return false;
        return walkFocus(form, w, key == Qt::Key_Down);
    }
    return false;
}

// The connections end with window, but the lambdas hold a bare grid pointer, so the grid must live
// as long. The print title is read at the click.
void connectGridTools(QWidget *window, DataGrid *grid, QPushButton *excel, QPushButton *print, QPushButton *columns)
{
    QObject::connect(excel, &QPushButton::clicked, window, [grid] { ExportGridToExcel(grid); });
    QObject::connect(print, &QPushButton::clicked, window, [window, grid] { PrintGrid(grid, window->windowTitle().trimmed()); });
    QObject::connect(columns, &QPushButton::clicked, window, [grid] { ShowColumnCustomization(grid); });
}

// The page is appended, so the caller fixes its index by adding its own tabs first. With editing
// off, a double click is free to open the row's record.
SearchResultsPage searchResultsPage(QWidget *form, QTabWidget *pages, const QList<GridColumn> &columns)
{
    SearchResultsPage r;
    auto *page = new QWidget(pages);
    auto *rl = new QVBoxLayout(page);
    r.model = new GridTableModel(columns, form);
    r.grid = new DataGrid(page);
    r.grid->setObjectName(QStringLiteral("Results_grid"));
    r.grid->setModel(r.model);
    r.grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    r.grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rl->addWidget(r.grid, 1);
    r.status = new QLabel(page);
    r.status->setObjectName(QStringLiteral("Status_lbl"));
    rl->addWidget(r.status);
    pages->addTab(page, QStringLiteral("Αποτελέσματα"));
    return r;
}

SearchButtons searchButtons(QWidget *form, QVBoxLayout *layout)
{
    SearchButtons b;
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto button = [&](QPushButton *&out, const QString &caption, const char *name) {
        out = new QPushButton(caption, form);
        out->setObjectName(QString::fromLatin1(name));
        row->addWidget(out);
    };
    button(b.search, QStringLiteral("Προβολή"), "Search_btn");
    button(b.clear, QStringLiteral("Καθαρισμός Κριτηρίων"), "Clear_btn");
    button(b.close, QStringLiteral("Κλείσιμο"), "Close_btn");
    layout->addLayout(row);
    QObject::connect(b.close, &QPushButton::clicked, form, &QWidget::close);
    return b;
}

void resultsMenu(QWidget *form, DataGrid *grid, const std::function<void(QMenu &)> &fill)
{
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Handlers that the grid itself connected to this signal are dropped first, as they would
    // otherwise run besides the one below.
    QObject::disconnect(grid->view(), &QWidget::customContextMenuRequested, grid, nullptr);
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, form, [form, grid, fill](const QPoint &pos) {
        QMenu menu(form);
        menu.setObjectName(QStringLiteral("Results_popup"));
        fill(menu);
        // The view is a scroll area, so pos arrives in viewport coordinates and has to be mapped
        // through the viewport.
        menu.exec(grid->view()->viewport()->mapToGlobal(pos));
    });
}

// The layout file goes by user name, so nothing happens without one. After mode 2 the hidden
// fields are applied again, since the layout could have shown them.
void searchLayout(int mode, const Session &session, DataGrid *grid, const QString &section)
{
    if (session.Username.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(session.Username), grid, section);
    if (mode == 2)
        grid->reapplyHiddenFields();
}

// True only after the insert went through, which the caller takes as leave to open the SMS window.
// A declined question or a selection without ids returns false without a message.
bool queueSelectedForSms(Database &db, const Session &session, DataGrid *grid)
{
    if (ShowMessageBox(texts::smsQueueCaption(), texts::smsQueueQuestion(), texts::smsQueueNote(), true, true, false, QStringLiteral("Attention")) != mrYes)
        return false;
    QString xml;
    if (!SelectedDistinctIdsAsXml(grid, QStringLiteral("Customer_id"), xml))
        return false;
    try {
        proc::Sms2SendInsert(db, {.User_id = session.User_ID, .Company_id = session.Company_ID, .Customer_id = xml, .Skipped = {}});
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
    return true;
}

void tell(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention")); }

bool askYesNo(const QString &caption, const QString &text)
{
    return ShowMessageBox(caption, text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
}


AssigneeGrid::AssigneeGrid(QWidget *parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Χρήστης"), QStringLiteral("Ειδοποιήθηκε")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    verticalHeader()->hide();
}

// The rows are read out before the rebuild because setAssignees clears them. Chosen users and
// check marks survive, but a row with no user chosen is lost, as assignees skips it.
void AssigneeGrid::setUsers(const QList<QPair<qint64, QString>> &users)
{
    const QList<Assignee> rows = assignees();
    m_users = users;
    setAssignees(rows);
}

// With userId 0 findData normally gives -1, which leaves the box without a choice. An unknown
// positive id is added under its number: with three users and id 42 the box gets a fourth entry
// and at becomes 3.
void AssigneeGrid::addRow(qint64 userId, bool notified)
{
    const int row = rowCount();
    insertRow(row);
    auto *box = new QComboBox(this);
    for (const auto &[id, name] : std::as_const(m_users))
        box->addItem(name, id);
    int at = box->findData(userId);
    if (at < 0 && userId > 0) {
        box->addItem(QString::number(userId), userId); // not among the company's users: the store refuses it
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
    setCellWidget(row, 0, box);
    auto *flag = new QTableWidgetItem;
    flag->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    flag->setCheckState(notified ? Qt::Checked : Qt::Unchecked);
    setItem(row, 1, flag);
}

void AssigneeGrid::setAssignees(const QList<Assignee> &rows)
{
    setRowCount(0);
    for (const Assignee &a : rows)
        addRow(a.userId, a.notified);
}

// A row without a choice converts to 0 and is skipped, so a newly inserted row counts only once a
// user is picked. A user chosen in two rows appears twice.
QList<Assignee> AssigneeGrid::assignees() const
{
    QList<Assignee> out;
    for (int r = 0; r < rowCount(); ++r) {
        const auto *box = qobject_cast<QComboBox *>(cellWidget(r, 0));
        const qint64 id = box ? box->currentData().toLongLong() : 0;
        if (id > 0)
            out.append({id, item(r, 1) && item(r, 1)->checkState() == Qt::Checked});
    }
    return out;
}

AssigneeBox assigneeBox(QWidget *parent, const QString &title)
{
    AssigneeBox b;
    b.box = new QGroupBox(title, parent);
    auto *wl = new QVBoxLayout(b.box);
    auto *nav = new QHBoxLayout;
    b.insert = new QToolButton(b.box);
    b.insert->setObjectName(QStringLiteral("userInsert"));
    b.insert->setText(QStringLiteral("+"));
    b.insert->setToolTip(QStringLiteral("Νέος χρήστης"));
    b.remove = new QToolButton(b.box);
    b.remove->setObjectName(QStringLiteral("userDelete"));
    b.remove->setText(QStringLiteral("−"));
    b.remove->setToolTip(QStringLiteral("Διαγραφή χρήστη"));
    nav->addWidget(b.insert);
    nav->addWidget(b.remove);
    nav->addStretch(1);
    wl->addLayout(nav);
    b.grid = new AssigneeGrid(b.box);
    b.grid->setObjectName(QStringLiteral("users"));
    wl->addWidget(b.grid, 1);
    AssigneeGrid *grid = b.grid;
    QObject::connect(b.insert, &QToolButton::clicked, grid, [grid] {
        grid->addRow(0, false);
        grid->setCurrentCell(grid->rowCount() - 1, 0);
    });
    QObject::connect(b.remove, &QToolButton::clicked, grid, [grid] {
        if (grid->currentRow() >= 0)
            grid->removeRow(grid->currentRow());
    });
    return b;
}

// The year box comes back on its first item, 2000, so the caller has to set the year, and also
// fills listButtons and the rest of entry.
YearListFrame yearListFrame(QWidget *form, ButtonBar *bar, const QList<GridColumn> &columns, const QString &entryTitle)
{
    YearListFrame f;
    auto *layout = new QVBoxLayout(form);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Έτος :"), form));
    f.year = new QComboBox(form);
    f.year->setObjectName(QStringLiteral("Year"));
    f.year->setEditable(true);
    const int thisYear = QDate::currentDate().year();
    // The list reaches next year but at least 2020: in 2015 it ends at 2020, in 2030 at 2031.
    // Other years can be typed.
    for (int y = 2000; y <= qMax(2020, thisYear + 1); ++y)
        f.year->addItem(QString::number(y));
    yearRow->addWidget(f.year);
    yearRow->addStretch(1);
    layout->addLayout(bar);
    layout->addLayout(yearRow);

    f.pages = new QTabWidget(form);
    f.pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(f.pages, 1);

    f.listPage = new QWidget(f.pages);
    f.listPage->setObjectName(QStringLiteral("ImportedFiles_tab"));
    auto *ll = new QVBoxLayout(f.listPage);
    f.list = new DataGrid(f.listPage);
    f.list->setObjectName(QStringLiteral("list"));
    f.model = new GridTableModel(columns, form);
    f.list->setModel(f.model);
    ll->addWidget(f.list, 1);
    f.listButtons = new QHBoxLayout;
    ll->addLayout(f.listButtons);
    f.pages->addTab(f.listPage, QStringLiteral("Ιστορικό"));

    f.entryPage = new QWidget(f.pages);
    f.entryPage->setObjectName(QStringLiteral("Import_tab"));
    f.entry = new QGridLayout(f.entryPage);
    f.entry->addWidget(new QLabel(QStringLiteral("Ημερομηνία Δημιουργίας :"), f.entryPage), 0, 0);
    f.date = new DateTimeBox(f.entryPage);
    f.date->setObjectName(QStringLiteral("date_edit"));
    f.date->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    f.date->setCalendarPopup(true);
    f.entry->addWidget(f.date, 0, 1);
    f.pages->addTab(f.entryPage, entryTitle);
    return f;
}

// The box spans rows 0 to rows - 1 beside the fields. With rows 5 the spare height goes to row 4,
// which keeps the upper fields together. rows must be at least 1.
AssigneeBox entryAssignees(const YearListFrame &frame, const QString &title, int rows)
{
    const AssigneeBox box = assigneeBox(frame.entryPage, title);
    frame.entry->addWidget(box.box, 0, 2, rows, 1);
    frame.entry->setColumnStretch(1, 1);
    frame.entry->setColumnStretch(2, 1);
    frame.entry->setRowStretch(rows - 1, 1);
    return box;
}

// Blocking the signals keeps a year set from code from setting off the box's change handlers. In
// an editable box this changes the text, not the current index.
void setYearQuietly(QComboBox *year, int value)
{
    const QSignalBlocker block(year);
    year->setCurrentText(QString::number(value));
}

// Reads the text because a typed year need not match the current index. Text that is empty or not
// a number gives 0.
int yearOf(const QComboBox *year) { return year->currentText().trimmed().toInt(); }

// Unlike popupKey this acts only on line edits, ignores Escape, and uses up the arrow even when
// there is no other field to go to.
bool arrowWalksFields(QWidget *form, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (!edit || (key != Qt::Key_Down && key != Qt::Key_Up))
        return false;
    walkFocus(form, edit, key == Qt::Key_Down);
    return true;
}

} // namespace kovira::crm
