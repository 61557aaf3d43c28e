#include "documents/ui/entry/VoucherDetailGrid.h"

#include "documents/model/pricing/LineEntryRules.h"
#include "documents/ui/entry/VoucherLinesModel.h"

#include <iterator>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QStyle>

namespace kovira::docs {

VoucherLinesDelegate::VoucherLinesDelegate(VoucherDetailGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *VoucherLinesDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == VoucherLinesModel::Measure && m_grid->linesModel()) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("Measure_editor"));
        for (const auto &m : m_grid->linesModel()->measures())
            box->addItem(m.second, m.first);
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
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toLongLong()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void VoucherLinesDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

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
    setItemDelegate(new VoucherLinesDelegate(this));
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // F2–F5: buttons 1 to 4 of the product-code column, also while a cell is in edit.
    const Qt::Key keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (int i = 0; i < 4; ++i) {
        auto *key = new QShortcut(QKeySequence(keys[i]), this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, i] { emit codeButtonClicked(i + 1); });
    }
}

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

int VoucherDetailGrid::entryRow() const
{
    if (!m_model || m_model->rowCount() == 0)
        return -1;
    const int row = currentIndex().isValid() ? currentIndex().row() : m_model->lastDetailRecord() - 1;
    return std::clamp(pricing::focusedRow(row + 1, m_model->lastDetailRecord()) - 1, 0, m_model->rowCount() - 1);
}

void VoucherDetailGrid::afterProductPlaced()
{
    const QModelIndex at = currentIndex();
    if (!moveAfterEdit(at, false) && at.isValid())
        setCurrentIndex(at);
}

void VoucherDetailGrid::setLinesModel(VoucherLinesModel *model)
{
    m_model = model;
    setModel(model);
    for (int c = VoucherLinesModel::VisibleColumnCount; c < VoucherLinesModel::ColumnCount; ++c)
        setColumnHidden(c, true);
    reapplyHiddenFields();
}

QString VoucherDetailGrid::columnField(int column)
{
    static const char *const fields[] = {"voucherdetail_productcode", "voucherdetail_productdescription", "voucherdetail_measures_id",
                                         "voucherdetail_quantity", "voucherdetail_productprice", "voucherdetail_discountpercentage",
                                         "voucherdetail_netvalue", "voucherdetail_vatvalue", "voucherdetail_finalprice",
                                         "voucherdetail_discountpercentage1"};
    static_assert(std::size(fields) == VoucherLinesModel::ColumnCount);
    return column >= 0 && column < VoucherLinesModel::ColumnCount ? QString::fromLatin1(fields[column]) : QString();
}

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
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool VoucherDetailGrid::cellTakesInput(int row, int column) const
{
    return m_model && !isColumnHidden(column) && (m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable);
}

void VoucherDetailGrid::goTo(int row, int column)
{
    if (!m_model)
        return;
    if (row >= m_model->rowCount() && needMoreLines)
        needMoreLines();
    row = std::clamp(row, 0, std::max(0, m_model->rowCount() - 1));
    const QModelIndex target = m_model->index(row, column);
    if (!target.isValid())
        return;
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
    if (state() != EditingState && currentIndex().isValid() && cellTakesInput(currentIndex().row(), VoucherLinesModel::Code))
        edit(currentIndex());
}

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
    const pricing::GridCell next = pricing::nextCellOnEnter({cur.row(), cur.column()}, VoucherLinesModel::VisibleColumnCount, goToNextLineOnEnter,
                                                           [&](int c) { return cellTakesInput(cur.row(), c); });
    goTo(next.row, next.column);
}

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
    const QPersistentModelIndex at = currentIndex();
    QPointer<QWidget> guard(editor);
    m_enterCommit = true;
    if (m_model)
        m_model->resetLastEdit();
    commitData(editor);
    if (guard)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_enterCommit = false;
    if (!moveAfterEdit(at, true))
        enterPressed();
}

void VoucherDetailGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_inCurrentChanged || m_enterCommit || !m_model) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    const VoucherLinesModel::EditResult result = m_model->lastEdit();
    const bool moves = result == VoucherLinesModel::EditResult::Merged || (result == VoucherLinesModel::EditResult::Filled && goToNextLineOnEnter);
    if (!moves) {
        m_model->resetLastEdit();
        QTableView::closeEditor(editor, hint);
        return;
    }
    const QModelIndex at = currentIndex();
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
    m_inCurrentChanged = true;
    QTableView::currentChanged(current, previous);
    m_inCurrentChanged = false;
    if (m_adjusting || !doFocusedRecordChanged || !m_model || !current.isValid())
        return;
    if (previous.isValid() && previous.row() == current.row())
        return;
    // Product lines stay together at the top: no line below the first free one.
    const int row = std::clamp(pricing::focusedRow(current.row() + 1, m_model->lastDetailRecord()) - 1, 0, m_model->rowCount() - 1);
    const QModelIndex target = m_model->index(row, VoucherLinesModel::Code);
    if (target != current) {
        m_adjusting = true;
        setCurrentIndex(target);
        m_adjusting = false;
    } else if (state() != EditingState && cellTakesInput(row, VoucherLinesModel::Code)) {
        edit(target);
    }
}

} // namespace kovira::docs
