/*
 * Turns Qt's table view into an entry grid for voucher lines, with its own cell editors and its
 * own rules for where focus goes after an edit. The delegate builds the editors and sends Enter to
 * commitWithEnter; edits that end in other ways arrive through closeEditor. Both read the result
 * the model recorded for the last edit, and moveAfterEdit turns it into a move, a reopened cell or
 * nothing. Flags mark a commit or cell change in progress, so that one step does not trigger a
 * second move. The same class decides which columns are shown and hands rows out in that order.
 */
#include "documents/ui/entry/VoucherDetailGrid.h"

#include "core/ui/grid/ColumnChooser.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/ui/entry/VoucherLinesModel.h"

#include <iterator>

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QToolButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QStyle>

namespace kovira::docs {

VoucherLinesDelegate::VoucherLinesDelegate(VoucherDetailGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Lookup columns get a combo box and Lot a composite widget. The rest use Qt's default editor, to
// which the Code column adds a trailing button.
QWidget *VoucherLinesDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (VoucherLinesModel::isLookup(index.column()) && m_grid->linesModel()) {
        auto *box = new QComboBox(parent);
        const int column = index.column();
        box->setObjectName(column == VoucherLinesModel::Measure    ? QStringLiteral("Measure_editor")
                           : column == VoucherLinesModel::VatState ? QStringLiteral("VatState_editor")
                                                                   : QStringLiteral("VatExclude_editor"));
        // The blank entry carries 0, so choosing it writes 0 to the cell. It must stay first,
        // because setEditorData falls back to index 0 for this column.
        if (column == VoucherLinesModel::VatExclude)
            box->addItem(QString(), 0); // no article
        for (const auto &m : m_grid->linesModel()->lookup(column))
            box->addItem(m.second, m.first);
        return box;
    }
    if (index.column() == VoucherLinesModel::Lot) {
        // The lot's code, read-only, with the column's two buttons. Queued, so the editor
        // is not closed from inside its own click.
        auto *box = new QWidget(parent);
        box->setObjectName(QStringLiteral("Lot_editor"));
        box->setAutoFillBackground(true);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        auto *code = new QLineEdit(box);
        code->setObjectName(QStringLiteral("Lot_code"));
        code->setReadOnly(true);
        code->setFrame(false);
        l->addWidget(code, 1);
        QPointer<VoucherDetailGrid> grid(m_grid);
        // The row is fixed when the editor is created, so the signal names the line that was being
        // edited even if the current cell has moved by the time the queued call runs.
        const int row = index.row();
        for (int b = 0; b < 2; ++b) {
            auto *button = new QToolButton(box);
            button->setObjectName(b == 0 ? QStringLiteral("LotButton0") : QStringLiteral("LotButton1"));
            button->setText(b == 0 ? QStringLiteral("Lot") : QStringLiteral("Del"));
            // A button that took focus would pull it from the code field, and the delegate treats
            // lost focus as the end of the edit.
            button->setFocusPolicy(Qt::NoFocus);
            l->addWidget(button);
            connect(button, &QToolButton::clicked, m_grid, [grid, row, b] {
                QMetaObject::invokeMethod(grid, [grid, row, b] { if (grid) emit grid->lotButtonClicked(row, b); }, Qt::QueuedConnection);
            });
        }
        // Focus given to the container lands in the code field, since the plain container has no
        // input of its own.
        box->setFocusProxy(code);
        return box;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && index.column() == VoucherLinesModel::Code) {
        // The cell's own button: the product list. Queued, so the editor is not closed
        // from inside its own action.
        QAction *pick = line->addAction(line->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        pick->setObjectName(QStringLiteral("ProductCodeButton0"));
        QPointer<VoucherDetailGrid> grid(m_grid);
        connect(pick, &QAction::triggered, m_grid, [grid] {
            QMetaObject::invokeMethod(grid, [grid] { if (grid) emit grid->codeButtonClicked(0); }, Qt::QueuedConnection);
        });
    }
    return editor;
}

void VoucherLinesDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The lot editor is a plain QWidget, so it is recognised by object name, and before the base
    // class sees it.
    if (editor->objectName() == QLatin1String("Lot_editor")) {
        if (auto *code = editor->findChild<QLineEdit *>())
            code->setText(index.data().toString());
        return;
    }
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // findData gives -1 for a value that is not in the list. VatExclude then shows its blank
        // entry (max(-1, 0) = 0), while the other lookups stay at -1 with nothing selected.
        box->setCurrentIndex(std::max(box->findData(index.data(Qt::EditRole).toLongLong()), index.column() == VoucherLinesModel::VatExclude ? 0 : -1));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void VoucherLinesDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (editor->objectName() == QLatin1String("Lot_editor"))
        return; // the buttons write the lot
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // With nothing selected the model is left alone, so a stored value that the lookup does
        // not contain survives opening and closing the cell.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Enter is taken before the base delegate can queue its own commit and close. The grid has to do
// both at once, because it picks the next cell from the result.
bool VoucherLinesDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && object->isWidgetType()) {
            m_grid->commitWithEnter(static_cast<QWidget *>(object));
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

VoucherDetailGrid::VoucherDetailGrid(QWidget *parent) : QTableView(parent)
{
    // The grids' header: columns move, and while the chooser is open they go to it and
    // come back from it.
    m_header = new GridHeader(this);
    m_header->setSortIndicatorShown(false);
    m_header->setSectionsClickable(false);
    m_header->setContextMenuPolicy(Qt::DefaultContextMenu);
    setHorizontalHeader(m_header);
    m_header->chooserOpen = [this] { return isColumnChooserOpen(); };
    // The drop is handled in this class's eventFilter, which compares the watched object with
    // m_header's viewport, so m_header must be set first.
    m_header->viewport()->installEventFilter(this); // a column dropped from the chooser
    connect(m_header, &GridHeader::sectionDraggedOff, this, [this](int logical) {
        setColumnHidden(logical, true);
        if (m_chooser)
            m_chooser->refresh();
    });
    setItemDelegate(new VoucherLinesDelegate(this));
    // These triggers include the change of current cell, so moving to an editable cell in a
    // visible grid opens its editor. goTo relies on this.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // F2–F5: buttons 1 to 4 of the product-code column, also while a cell is in edit.
    const Qt::Key keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    // The signal carries i + 1, so F2 sends 1 and F5 sends 4. Number 0 belongs to the button
    // inside the code editor.
    for (int i = 0; i < 4; ++i) {
        auto *key = new QShortcut(QKeySequence(keys[i]), this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, i] { emit codeButtonClicked(i + 1); });
    }
}

// Closes the current cell's editor without committing what was typed. Does nothing when no cell is
// in edit.
void VoucherDetailGrid::cancelEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        m_enterCommit = true; // no move: nothing was committed
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        m_enterCommit = false;
    }
}

// Zero-based row that entry applies to, or -1 without a model or lines. The pricing rule counts
// lines from 1, hence the + 1 and - 1: with no current cell and lastDetailRecord() at 4, row
// starts as 3 and is passed as 4. The early return also keeps the clamp's upper bound from falling
// below 0.
int VoucherDetailGrid::entryRow() const
{
    if (!m_model || m_model->rowCount() == 0)
        return -1;
    const int row = currentIndex().isValid() ? currentIndex().row() : m_model->lastDetailRecord() - 1;
    return std::clamp(pricing::focusedRow(row + 1, m_model->lastDetailRecord()) - 1, 0, m_model->rowCount() - 1);
}

// Follows the same rules as an edit that ended without Enter, using the result the model holds. If
// they call for no move, the cell that was current is set again.
void VoucherDetailGrid::afterProductPlaced()
{
    const QModelIndex at = currentIndex();
    if (!moveAfterEdit(at, false) && at.isValid())
        setCurrentIndex(at);
}

// Columns are hidden after setModel because the header ignores sections it does not have yet.
// Fields hidden before a model was set therefore take effect here.
void VoucherDetailGrid::setLinesModel(VoucherLinesModel *model)
{
    m_model = model;
    setModel(model);
    for (int c = VoucherLinesModel::VisibleColumnCount; c < VoucherLinesModel::ColumnCount; ++c)
        setColumnHidden(c, true);
    reapplyHiddenFields();
}

QString VoucherDetailGrid::columnField(int column) { return VoucherLinesModel::gridColumn(column).field; }

// Created on first use. The first callback lists hidden columns but leaves out those barred by
// hideDataField, so the user cannot bring them back; the second shows a column where it already
// stands, as -1 means no move.
ColumnChooser *VoucherDetailGrid::columnChooser()
{
    if (!m_chooser)
        m_chooser = new ColumnChooser(
            this,
            [this] {
                QList<ColumnChooser::Column> hidden;
                for (int c = 0; c < VoucherLinesModel::ColumnCount; ++c)
                    if (isColumnHidden(c) && !isDataFieldHidden(columnField(c)))
                        hidden << ColumnChooser::Column{columnField(c), VoucherLinesModel::gridColumn(c).title()};
                return hidden;
            },
            [this](const QString &field) { showField(field, -1); });
    return m_chooser;
}

// Field names match without regard to case. A negative visualIndex leaves the column in place,
// which is also what happens when a drop lands past the last section, where visualIndexAt returns
// -1.
void VoucherDetailGrid::showField(const QString &field, int visualIndex)
{
    for (int c = 0; c < VoucherLinesModel::ColumnCount; ++c)
        if (columnField(c).compare(field, Qt::CaseInsensitive) == 0) {
            showLineColumn(c);
            if (visualIndex >= 0)
                m_header->moveSection(m_header->visualIndex(c), visualIndex);
        }
}

bool VoucherDetailGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The drop's payload is the column's field name in UTF-8. Other events and other formats go on
    // to the base class.
    if (watched == m_header->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData()->hasFormat(QLatin1String(DataGrid::ColumnMime))) {
            showField(QString::fromUtf8(drop->mimeData()->data(QLatin1String(DataGrid::ColumnMime))),
                      m_header->visualIndexAt(drop->position().toPoint().x()));
            drop->acceptProposedAction();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

bool VoucherDetailGrid::isColumnChooserOpen() const { return m_chooser && m_chooser->isVisible(); }

void VoucherDetailGrid::showLineColumn(int column)
{
    if (column < 0 || column >= VoucherLinesModel::ColumnCount || isDataFieldHidden(columnField(column)))
        return;
    setColumnHidden(column, false);
    // Width is read after the column is shown, because a hidden section reports 0 and a width the
    // user had set would be replaced by 100.
    if (columnWidth(column) < 40)
        setColumnWidth(column, 100);
    if (m_chooser)
        m_chooser->refresh();
}

// Walks the header by visual position and returns logical indexes, so the result follows the order
// the user dragged the columns into.
QList<int> VoucherDetailGrid::shownColumns() const
{
    QList<int> out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!isColumnHidden(logical) && !isDataFieldHidden(columnField(logical)))
            out << logical;
    }
    return out;
}

// Uses shownColumns just as forEachOutputRow does, so the n-th column here describes the n-th
// value of each row. Widths are those on screen.
QList<GridColumn> VoucherDetailGrid::outputColumns() const
{
    QList<GridColumn> out;
    for (int c : shownColumns()) {
        GridColumn col = VoucherLinesModel::gridColumn(c);
        col.width = columnWidth(c);
        out << col;
    }
    return out;
}

// lastDetailRecord() is used as the one-based number of the first free line, so a value of 4 means
// 3 product lines.
qint64 VoucherDetailGrid::outputRowCount() const { return m_model ? m_model->lastDetailRecord() - 1 : 0; }

// Returns false only when fn stops the walk by returning false; a missing model counts as a
// completed, empty walk.
bool VoucherDetailGrid::forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const
{
    if (!m_model)
        return true;
    const QList<int> columns = shownColumns();
    // The product lines; the free lines below them carry nothing.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->nativeValue(r, VoucherLinesModel::Code).isNull())
            continue;
        GridOutputRow row;
        for (int c : columns)
            row.values << m_model->nativeValue(r, c);
        if (!fn(row))
            return false;
    }
    return true;
}

// The name is remembered as well as applied, so the column stays hidden when a model is set later,
// and showLineColumn refuses to show it.
void VoucherDetailGrid::hideDataField(const QString &field)
{
    if (!isDataFieldHidden(field))
        m_hiddenFields << field;
    reapplyHiddenFields();
}

void VoucherDetailGrid::reapplyHiddenFields()
{
    for (int c = 0; c < VoucherLinesModel::ColumnCount; ++c)
        if (isDataFieldHidden(columnField(c)))
            setColumnHidden(c, true);
}

void VoucherDetailGrid::setReadOnlyOffline()
{
    if (m_model)
        m_model->readOnly = true;
    // Triggers cover only edits started by the user or by a move; explicit edit() calls bypass
    // them, and goTo checks the model's item flags before making one.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Hidden columns count as taking no input, so Enter passes over them even where the model would
// allow editing.
bool VoucherDetailGrid::cellTakesInput(int row, int column) const
{
    return m_model && !isColumnHidden(column) && (m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable);
}

void VoucherDetailGrid::goTo(int row, int column)
{
    if (!m_model)
        return;
    // The callback gets a chance to add lines first. If it adds none, the clamp holds the move on
    // the last line: with 10 lines, a request for row 10 ends on row 9.
    if (row >= m_model->rowCount() && needMoreLines)
        needMoreLines();
    row = std::clamp(row, 0, std::max(0, m_model->rowCount() - 1));
    const QModelIndex target = m_model->index(row, column);
    if (!target.isValid())
        return;
    // Setting the same index again raises no change of current cell, so the editor would not open
    // by itself.
    if (target == currentIndex()) {
        if (state() != EditingState && cellTakesInput(row, column))
            edit(target);
        return;
    }
    setCurrentIndex(target);
}

void VoucherDetailGrid::focusCodeCell(int row)
{
    goTo(row, VoucherLinesModel::Code);
    // Covers the case where the move did not open an editor.
    if (state() != EditingState && currentIndex().isValid() && cellTakesInput(currentIndex().row(), VoucherLinesModel::Code))
        edit(currentIndex());
}

// Asks for the same column one line down; when doFocusedRecordChanged is set, currentChanged then
// takes the new line to its Code cell.
void VoucherDetailGrid::MoveToNextRow()
{
    if (goToNextLineOnEnter && currentIndex().isValid())
        goTo(currentIndex().row() + 1, currentIndex().column());
}

void VoucherDetailGrid::enterPressed()
{
    const QModelIndex cur = currentIndex();
    if (!m_model || !cur.isValid()) {
        focusCodeCell(0);
        return;
    }
    // The callback tests cells of the current row only, so it says nothing about what the
    // following line accepts.
    const pricing::GridCell next = pricing::nextCellOnEnter({cur.row(), cur.column()}, VoucherLinesModel::VisibleColumnCount, goToNextLineOnEnter,
                                                           [&](int c) { return cellTakesInput(cur.row(), c); });
    goTo(next.row, next.column);
}

// Returns true when focus has been dealt with and the caller must not move again, false when the
// caller's own move applies. The result is cleared as it is read, so one edit cannot cause two
// moves.
bool VoucherDetailGrid::moveAfterEdit(const QModelIndex &edited, bool viaEnter)
{
    if (!m_model)
        return false;
    const VoucherLinesModel::EditResult result = m_model->lastEdit();
    m_model->resetLastEdit();
    switch (result) {
    case VoucherLinesModel::EditResult::Refused:
    case VoucherLinesModel::EditResult::Cancelled:
        if (!viaEnter)
            return false;
        // The cell stays in edit with what was typed.
        if (edited.isValid()) {
            edit(edited);
            if (auto *line = qobject_cast<QLineEdit *>(indexWidget(edited)); line && edited.column() == VoucherLinesModel::Code)
                line->setText(m_model->lastTyped());
        }
        return true;
    case VoucherLinesModel::EditResult::Merged:
        // A merge sends entry to the first free line: lastDetailRecord() at 4 gives row 3.
        focusCodeCell(m_model->lastDetailRecord() - 1);
        return true;
    case VoucherLinesModel::EditResult::Filled:
        if (!goToNextLineOnEnter)
            return false;
        MoveToNextRow();
        return true;
    default:
        return false;
    }
}

void VoucherDetailGrid::commitWithEnter(QWidget *editor)
{
    // The commit can change the model's rows or delete the editor, so the cell is held by a
    // persistent index and the editor by a guarded pointer.
    const QPersistentModelIndex at = currentIndex();
    QPointer<QWidget> guard(editor);
    m_enterCommit = true;
    // Clears the previous result, so an editor that writes nothing, such as the lot editor, is not
    // judged by an older edit.
    if (m_model)
        m_model->resetLastEdit();
    commitData(editor);
    // The editor is closed before moveAfterEdit, which may have to reopen the same cell after a
    // refused value.
    if (guard)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_enterCommit = false;
    if (!moveAfterEdit(at, true))
        enterPressed();
}

void VoucherDetailGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Plain closing applies while another method is in charge of the move: commitWithEnter or
    // cancelEdit, or a change of current cell that already has its destination.
    if (m_inCurrentChanged || m_enterCommit || !m_model) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    const VoucherLinesModel::EditResult result = m_model->lastEdit();
    // Must match the cases where moveAfterEdit returns true without Enter; otherwise the hint is
    // dropped and no move replaces it.
    const bool moves = result == VoucherLinesModel::EditResult::Merged || (result == VoucherLinesModel::EditResult::Filled && goToNextLineOnEnter);
    if (!moves) {
        m_model->resetLastEdit();
        QTableView::closeEditor(editor, hint);
        return;
    }
    const QModelIndex at = currentIndex();
    // The hint is dropped because Tab's step to the next cell would compete with the move made
    // below.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    moveAfterEdit(at, false);
}

void VoucherDetailGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        enterPressed();
        event->accept();
        return;
    }
    // Esc outside a cell's editing is the form's: it closes the document form.
    if (event->key() == Qt::Key_Escape && state() != EditingState) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void VoucherDetailGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base call commits and closes the previous cell's editor. The flag makes closeEditor
    // leave focus alone, so the cell the user chose is not overridden.
    m_inCurrentChanged = true;
    QTableView::currentChanged(current, previous);
    m_inCurrentChanged = false;
    if (m_adjusting || !doFocusedRecordChanged || !m_model || !current.isValid())
        return;
    // Moves within a line are left as they are; only a change of line goes to the Code cell.
    if (previous.isValid() && previous.row() == current.row())
        return;
    // Product lines stay together at the top: no line below the first free one.
    const int row = std::clamp(pricing::focusedRow(current.row() + 1, m_model->lastDetailRecord()) - 1, 0, m_model->rowCount() - 1);
    const QModelIndex target = m_model->index(row, VoucherLinesModel::Code);
    if (target != current) {
        // setCurrentIndex re-enters this method, and the flag ends that inner call before it
        // adjusts again.
        m_adjusting = true;
        setCurrentIndex(target);
        m_adjusting = false;
    } else if (state() != EditingState && cellTakesInput(row, VoucherLinesModel::Code)) {
        edit(target);
    }
}

} // namespace kovira::docs
