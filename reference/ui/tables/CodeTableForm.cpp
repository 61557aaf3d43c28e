/*
 * Builds one editing window for many small tables: a class name picks a CodeTableMember, and that
 * entry decides the columns, header, memos, row commands, placement and layout section. The
 * constructor creates the CodeTable, wires the widgets to its model in build() and loads the rows
 * last. Grid and memo boxes edit the same rows, which stay in the CodeTable until they are stored.
 * Storing goes through storeOrSay(), whether the button, a change of row or a row command asks for
 * it. The grid layout is restored on the first show and saved on close. The classes at the end
 * only pass on their own names.
 */
#include "reference/ui/tables/CodeTableForm.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "reference/model/ReferenceScope.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace reference::tables;

// Needs a current session, since the pointer is dereferenced at once. The other constructor takes
// database and session from its caller instead.
CodeTableForm::CodeTableForm(const QString &formClass, QWidget *parent)
    : CodeTableForm(formClass, DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The class name must have an entry in the code tables, because everything below reads from it.
// The order counts: build() needs m_table for its columns and model, and load() comes last so that
// the grid and memos are already connected when rows arrive. A failed load is reported and the
// window stays, without having to be constructed again.
CodeTableForm::CodeTableForm(const QString &formClass, Database &db, const Session &session, QWidget *parent) : ModuleForm(parent)
{
    const CodeTableMember *member = codeTableMember(formClass);
    Q_ASSERT(member);
    // The member classes declare no Q_OBJECT, so their meta object names CodeTableForm for all of
    // them; this property carries the member's own name.
    setProperty("formClass", member->formClass);
    // Drops the leading T: "Tdoys_form" gets the object name "doys_form".
    setObjectName(member->formClass.mid(1));
    setWindowTitle(member->caption);
    m_table = new CodeTable(db, reference::Scope::fromSession(session), *member, this);
    build();
    try {
        m_table->load();
    } catch (const DbError &e) {
        ShowMessageBox(member->caption, e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
}

void CodeTableForm::build()
{
    const CodeTableMember &m = m_table->member();
    auto *layout = new QVBoxLayout(this);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("header_panel"));
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("#header_panel { background: white; }"));
    auto *bandLayout = new QVBoxLayout(band);
    auto *title = new QLabel(m.heading.isEmpty() ? m.caption.trimmed() : m.heading, band);
    title->setObjectName(QStringLiteral("title_lbl"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *info = new QLabel(m.header(), band);
    info->setObjectName(QStringLiteral("info_lbl"));
    bandLayout->addWidget(title);
    bandLayout->addWidget(info);
    // Only the countries table gets the extra help text, found by table name whatever its case.
    if (m.table.compare(QLatin1String("Countries"), Qt::CaseInsensitive) == 0) {
        auto *help = new QLabel(smsRuleHelp(), band);
        help->setObjectName(QStringLiteral("smshelp_lbl"));
        help->setWordWrap(true);
        bandLayout->addWidget(help);
    }
    layout->addWidget(band);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_table->model());
    // Offline the grid is read-only; addMemo() applies the same condition to the memo boxes.
    m_grid->setEditing(!m_table->rows()->scope().offline);
    // Lookup columns show and offer their texts, not the stored values.
    auto *lookups = new reference::LookupDelegate(m_grid->view());
    // One try covers the whole loop: if reading the choices of one column fails, the columns after
    // it get no items either. The error is shown and the window is still built.
    try {
        for (const CodeColumn &c : m.columns)
            if (c.kind == EditorKind::Lookup)
                lookups->setItems(c.field, m_table->choices(c));
    } catch (const DbError &e) {
        ShowMessageBox(m.caption, e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
    m_grid->view()->setItemDelegate(lookups);
    if (m.enterMovesToNextCell) {
        m_grid->view()->enterMovesToNextCell = true;
        m_grid->view()->wrapFocusToNextRow = true;
    }
    layout->addWidget(m_grid, 1);
    if (!m.rowCommands.isEmpty()) {
        m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        // Removes the grid's own handler for this signal; otherwise a right click would be
        // answered twice, by the grid and by the menu below.
        disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
        connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            QMenu menu;
            const int row = m_grid->focusedRow();
            for (const CodeTableMember::RowCommand &c : m_table->member().rowCommands) {
                QAction *a = menu.addAction(c.caption);
                // A command needs the key of a stored row, so it is greyed out with no focused
                // row, on a row still new, and when no form is registered under its class name.
                a->setEnabled(row >= 0 && row < m_table->rowCount() && !m_table->rows()->isNew(row) && FormRegistry::global().has(c.formClass));
                // The command and the row number are captured by value, so the action does not
                // depend on the loop variable or on a later change of focus.
                connect(a, &QAction::triggered, this, [this, c, row] { runRowCommand(c, row); });
            }
            menu.exec(m_grid->view()->viewport()->mapToGlobal(pos));
        });
    }
    for (const CodeColumn &c : m.columns)
        if (c.kind == EditorKind::Memo)
            addMemo(layout, c);
    // Leaving a changed row stores it, as pressing "Αποθήκευση" would.
    if (auto *sel = m_grid->view()->selectionModel())
        connect(sel, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &now, const QModelIndex &before) {
            if (before.isValid() && now.row() != before.row() && m_table->hasChanges())
                storeOrSay();
        });

    auto *bar = new ButtonBar(this);
    connect(bar->addNew(QStringLiteral("add_new"), m.newCaption), &QPushButton::clicked, this, &CodeTableForm::add_newClick);
    connect(bar->addDelete(QStringLiteral("delete_btn")), &QPushButton::clicked, this, &CodeTableForm::delete_btnClick);
    connect(bar->addStore(QStringLiteral("store_btn")), &QPushButton::clicked, this, &CodeTableForm::store_btnClick);
    if (m.exportGrid)
        bar->addExport(QStringLiteral("dxBarButton7"), m_grid);
    layout->addLayout(bar);

    // Runs after all widgets are created, since the filter reaches only the children that exist
    // now; cell editors opened later are not watched.
    if (m.arrowKeys)
        for (QWidget *w : findChildren<QWidget *>())
            w->installEventFilter(this);
}

// Ties a text box to one field of the focused row, in both directions. The box is refilled when
// the focus moves to another row and when the model is reset; typing goes straight into the
// table's row and is written to the database only by a later store.
void CodeTableForm::addMemo(QVBoxLayout *layout, const CodeColumn &column)
{
    auto *box = new QGroupBox(column.memoCaption.isEmpty() ? column.caption : column.memoCaption, this);
    auto *boxLayout = new QVBoxLayout(box);
    auto *memo = new QPlainTextEdit(box);
    memo->setObjectName(column.field + QStringLiteral("_memo"));
    memo->setReadOnly(m_table->rows()->scope().offline);
    boxLayout->addWidget(memo);
    layout->addWidget(box);
    const QString field = column.field;
    // The memo shows the focused row's value and writes what is typed back into it.
    const auto show = [this, memo, field] {
        const int row = m_grid->focusedRow();
        // Without the blocker, filling the box would emit textChanged and write the shown text
        // back as if the user had typed it.
        const QSignalBlocker quiet(memo);
        memo->setPlainText(row >= 0 && row < m_table->rowCount() ? m_table->value(row, field).toString() : QString());
        // With no focused row, as in an empty table, the box is blank and disabled.
        memo->setEnabled(row >= 0 && row < m_table->rowCount());
    };
    connect(m_grid, &DataGrid::focusedRowChanged, memo, show);
    connect(m_table->model(), &QAbstractItemModel::modelReset, memo, show);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
        const int row = m_grid->focusedRow();
        // Writes only a real difference, so that a text equal to the held value does not count as
        // an edit of the row.
        if (row >= 0 && row < m_table->rowCount() && m_table->value(row, field).toString() != memo->toPlainText())
            m_table->setValue(row, field, memo->toPlainText());
    });
    // Fills the box once by hand, because no signal has arrived yet.
    show();
}

// Adds the row to the table and focuses it. For members where Enter moves through the cells, it
// also looks for the starting cell.
void CodeTableForm::add_newClick()
{
    const int row = m_table->insertRow();
    m_grid->focusNewRow(row);
    if (m_table->member().enterMovesToNextCell) {
        // The new row starts at its first cell to fill, ready for typing: the focus leaves
        // the button (else Enter would press it again).
        GridView *view = m_grid->view();
        const QModelIndex at = view->currentIndex();
        const QHeaderView *h = view->header();
        QModelIndex first;
        // Walks the columns in the order seen on screen, not in model order, as the user may have
        // moved them. The first visible cell is kept as a fallback and the first visible editable
        // one wins: with column 0 hidden, 1 read-only and 2 editable, first becomes column 1, then
        // column 2, and the loop ends.
        for (int v = 0; at.isValid() && v < h->count(); ++v) {
            const QModelIndex cell = at.siblingAtColumn(h->logicalIndex(v));
            if (h->isSectionHidden(h->logicalIndex(v)))
                continue;
            if (!first.isValid())
                first = cell;
            if (cell.flags() & Qt::ItemIsEditable) {
                first = cell;
                break;
            }
        }
        view->setFocus();
        if (first.isValid())
            view->setCurrentIndex(first);
    }
}

// An empty text from store() means success. The result tells callers whether they may go on;
// runRowCommand() stops on false.
bool CodeTableForm::storeOrSay()
{
    const QString problem = m_table->store();
    if (problem.isEmpty())
        return true;
    ShowMessageBox(m_table->member().caption.trimmed(), problem, QString(), false, false, true, QStringLiteral("Error"));
    return false;
}

void CodeTableForm::store_btnClick() { storeOrSay(); }

// Opens another form for the key of one row. Pending changes are stored first, and a failed store
// cancels the command, so the other form does not start from rows the database lacks.
void CodeTableForm::runRowCommand(const CodeTableMember::RowCommand &command, int row)
{
    if (m_table->hasChanges() && !storeOrSay())
        return;
    // Checked again although the menu did so already, since the store in between may have altered
    // the rows.
    if (row < 0 || row >= m_table->rowCount() || m_table->rows()->isNew(row))
        return;
    const int key = int(m_table->id(row));
    std::unique_ptr<QWidget> form(FormRegistry::global().create(command.formClass, nullptr));
    if (!form)
        return;
    // The unique_ptr owns the form, so closing it must not delete it as well.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Slots are called by name, the ones taking 0 first and the one taking the row's key last. For
    // key 7 and one zero slot, the form receives 0 and then 7.
    for (const QString &slot : command.zeroSlots)
        QMetaObject::invokeMethod(form.get(), slot.toLatin1().constData(), Q_ARG(int, 0));
    QMetaObject::invokeMethod(form.get(), command.keySlot.toLatin1().constData(), Q_ARG(int, key));
    auto *dialog = qobject_cast<QDialog *>(form.get());
    // A form that is no dialog outlives this method: it gives up the unique_ptr and deletes itself
    // on close. The list is not reloaded in this case, as show() returns at once.
    if (!dialog) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form.release()->show();
        return;
    }
    dialog->exec();
    try {
        m_table->load();
        // The dialog may have changed the list. If it shrank from 5 rows to 3, old row 4 becomes
        // row 2; an empty list gives -1.
        m_grid->setFocusedRow(qMin(row, m_table->rowCount() - 1));
    } catch (const DbError &e) {
        ShowMessageBox(m_table->member().caption, e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
}

void CodeTableForm::delete_btnClick()
{
    const int row = m_grid->focusedRow();
    if (row < 0 || row >= m_table->rowCount())
        return;
    const CodeTableMember &m = m_table->member();
    // Rows with fixed ids are refused without a message. A new row is exempt, since it is not
    // stored yet and its id says nothing.
    if (!m_table->rows()->isNew(row) && m.fixedIds.contains(m_table->id(row)))
        return;
    // A member without a question deletes at once.
    if (!m.question.isEmpty()
        && ShowMessageBox(m.caption.trimmed(), m.question, QString(), true, true, false, QStringLiteral("Attention")) != mrYes)
        return;
    // The message can accompany success as well as failure, so out.deleted picks the icon; an
    // empty message shows nothing.
    const CodeTable::DeleteOutcome out = m_table->remove(row);
    if (!out.message.isEmpty())
        ShowMessageBox(m.caption.trimmed(), out.message, QString(), false, false, true,
                       out.deleted ? QStringLiteral("Done") : QStringLiteral("Error"));
}

// Uses the current session, not the one given to the constructor, because layouts are kept per
// user name. Without a section, session or user name nothing is saved or restored.
void CodeTableForm::layouts(int mode)
{
    const CodeTableMember &m = m_table->member();
    const Session *s = Session::current();
    if (m.layoutSection.isEmpty() || !s || s->Username.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(s->Username), m_grid, m.layoutSection);
    // The restored layout must not have the last word on hidden columns, so the grid applies its
    // hidden fields again.
    if (mode == 2)
        m_grid->reapplyHiddenFields();
}

void CodeTableForm::closeEvent(QCloseEvent *event)
{
    layouts(1);
    ModuleForm::closeEvent(event);
}

// Layout and position are set on the first show only; hiding and showing the window again keeps
// what the user has arranged since.
void CodeTableForm::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (!m_placed)
        layouts(2);
    if (!m_placed) {
        m_placed = true;
        place();
    }
}

// Centring uses the parent's size: a 400 by 300 form in a 1000 by 700 parent goes to (300, 200).
// Without a parent, a centred form stays where it is.
void CodeTableForm::place()
{
    const CodeTableMember &m = m_table->member();
    QWidget *host = parentWidget();
    if (m.placement == Placement::At) {
        move(m.position);
    } else if (m.placement == Placement::Centred && host) {
        move((host->width() - width()) / 2, (host->height() - height()) / 2);
    }
}

// Down acts as Tab and Up as Shift+Tab. Returning true swallows the key, so in members with
// arrowKeys it no longer moves the row in the grid or the cursor in a memo.
bool CodeTableForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// The members, each under its own class name.
#define KOVIRA_CODE_TABLE_FORM(Class)                                                                                  \
    class Class : public CodeTableForm {                                                                               \
    public:                                                                                                            \
        explicit Class(QWidget *parent = nullptr) : CodeTableForm(QStringLiteral(#Class), parent) {}                   \
    };                                                                                                                 \
    KOVIRA_REGISTER_FORM(Class)

// The class name itself is the lookup key, passed on as text, so each name here needs an entry of
// exactly that name among the code tables. Renaming a class means renaming its entry and each row
// command that opens it.
KOVIRA_CODE_TABLE_FORM(Tshipmentways_form);
KOVIRA_CODE_TABLE_FORM(Tmeasures_form);
KOVIRA_CODE_TABLE_FORM(TVatStates_form);
KOVIRA_CODE_TABLE_FORM(Tpricelists_form);
KOVIRA_CODE_TABLE_FORM(TExpenses_form);
KOVIRA_CODE_TABLE_FORM(TCurrencies_form);
KOVIRA_CODE_TABLE_FORM(Ttameia_form);
KOVIRA_CODE_TABLE_FORM(Tjobs_form);
KOVIRA_CODE_TABLE_FORM(Tdoctors_form);
KOVIRA_CODE_TABLE_FORM(Tcountries_form);
KOVIRA_CODE_TABLE_FORM(Tdoys_form);
KOVIRA_CODE_TABLE_FORM(TCustomersWorksTypes_form);
KOVIRA_CODE_TABLE_FORM(TCustomersContractsTypes_form);
KOVIRA_CODE_TABLE_FORM(Trelationships_form);
KOVIRA_CODE_TABLE_FORM(Twhymoves_form);
KOVIRA_CODE_TABLE_FORM(TBills_WhereIs_form);
KOVIRA_CODE_TABLE_FORM(TBills_Types_form);
KOVIRA_CODE_TABLE_FORM(TLogariasmoiCategories_form);
KOVIRA_CODE_TABLE_FORM(TCostsFoldersExpensesCategories_form);
KOVIRA_CODE_TABLE_FORM(Tgeocodes_form);
KOVIRA_CODE_TABLE_FORM(TVouchersStates_form);
KOVIRA_CODE_TABLE_FORM(TVouchersDetailsStates_form);
KOVIRA_CODE_TABLE_FORM(TVouchersInfos_form);
KOVIRA_CODE_TABLE_FORM(TGiftsCertsStatus_form);
KOVIRA_CODE_TABLE_FORM(TGiftsCertsPublishers_form);
KOVIRA_CODE_TABLE_FORM(TEDIVouchersTypes_form);
KOVIRA_CODE_TABLE_FORM(TBonusLevelsPerReceipt_form);
KOVIRA_CODE_TABLE_FORM(TBonusLevelsPerTziros_form);
KOVIRA_CODE_TABLE_FORM(TEmployeesGroups_form);
KOVIRA_CODE_TABLE_FORM(Tpaymentways_form);
KOVIRA_CODE_TABLE_FORM(TBillingPolicy_form);
KOVIRA_CODE_TABLE_FORM(TBillingPolicyDiscount_form);
KOVIRA_CODE_TABLE_FORM(TSNsStatus_form);
KOVIRA_CODE_TABLE_FORM(TSmsStored_form);
KOVIRA_CODE_TABLE_FORM(TSmsTextFields_form);
KOVIRA_CODE_TABLE_FORM(TSmsTextFieldsReplace_form);
KOVIRA_CODE_TABLE_FORM(TEmailTextFields_form);
KOVIRA_CODE_TABLE_FORM(TEmailStored_form);
KOVIRA_CODE_TABLE_FORM(TCrmCat1_form);
KOVIRA_CODE_TABLE_FORM(TCrmCat2_form);
KOVIRA_CODE_TABLE_FORM(TCrmCat3_form);
KOVIRA_CODE_TABLE_FORM(TCrmCat4_form);
KOVIRA_CODE_TABLE_FORM(TCrmAppsTypes_form);
KOVIRA_CODE_TABLE_FORM(TCustomerCommentsTypes_form);
KOVIRA_CODE_TABLE_FORM(TCustomerCommentsVersions_form);
KOVIRA_CODE_TABLE_FORM(TPrescriptionsFroms_form);

} // namespace kovira
