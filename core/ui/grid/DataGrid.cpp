/*
 * Joins a tree view, a movable header, a quick filter box and a summary footer into one grid over
 * a GridDataModel. In client mode rows pass from the model through the filter proxy and, when
 * grouped, the grouping model; in server mode the view shows the model itself or the server
 * grouping model, and filters go to the model. rebuildChain chooses which of these the view shows.
 * Header, proxy and model changes mark the cached summaries stale, and the footer asks for them
 * again when it paints. Expanded groups are remembered by key, because model resets make the view
 * forget them.
 */
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/ColumnChooser.h"

#include "core/model/grid/GridProxy.h"
#include "core/ui/grid/GridCells.h"
#include "core/ui/grid/GridDelegate.h"
#include "core/ui/grid/GridServices.h"
#include "core/model/grid/GroupingModel.h"
#include "core/model/grid/ServerGroupingModel.h"
#include "core/model/grid/ServerModeModel.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

// ---- GridView --------------------------------------------------------------------

GridView::GridView(QWidget *parent) : QTreeView(parent) {}

// Finds the next visible cell as the user sees the columns, and goes on to the next displayed row
// only when wrapFocusToNextRow is set. An invalid index means there is nowhere to go.
QModelIndex GridView::nextCell(const QModelIndex &current) const
{
    if (!current.isValid() || !model())
        return QModelIndex();
    const QHeaderView *h = header();
    // Moved columns make visual and logical order differ, so the walk is over visual positions.
    // With logical columns shown as 0, 2, 1, the cell after column 2 is column 1.
    for (int v = h->visualIndex(current.column()) + 1; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return current.siblingAtColumn(logical);
    }
    if (!wrapFocusToNextRow)
        return QModelIndex();
    // indexBelow follows the displayed tree, so the row reached may be a group caption or lie in
    // another group.
    const QModelIndex below = indexBelow(current);
    if (!below.isValid())
        return QModelIndex();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return below.siblingAtColumn(logical);
    }
    return QModelIndex();
}

// Mirror of GridView::nextCell: left within the row, then, if wrapping is on, the last visible
// cell of the row above.
QModelIndex previousGridCell(const GridView *view, const QModelIndex &current)
{
    if (!current.isValid() || !view->model())
        return QModelIndex();
    const QHeaderView *h = view->header();
    for (int v = h->visualIndex(current.column()) - 1; v >= 0; --v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return current.siblingAtColumn(logical);
    }
    if (!view->wrapFocusToNextRow)
        return QModelIndex();
    const QModelIndex above = view->indexAbove(current);
    if (!above.isValid())
        return QModelIndex();
    for (int v = h->count() - 1; v >= 0; --v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return above.siblingAtColumn(logical);
    }
    return QModelIndex();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Esc outside a cell's editing is the form's (it closes on it).
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
        // An ignored key event goes on to the parent widget, which is how the form gets to see it.
        event->ignore();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && enterMovesToNextCell && state() != QAbstractItemView::EditingState) {
        const QModelIndex next = nextCell(currentIndex());
        // With row selection, a step inside the same row leaves the selection alone, so several
        // selected rows survive it. A step to another row selects that whole row; with cell
        // selection, just the new cell is selected.
        if (next.isValid())
            selectionModel()->setCurrentIndex(next, selectionBehavior() == SelectRows && next.row() == currentIndex().row()
                                                        && next.parent() == currentIndex().parent()
                                                    ? QItemSelectionModel::NoUpdate
                                                    : QItemSelectionModel::ClearAndSelect
                                                        | (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                             : QItemSelectionModel::NoUpdate));
        // Enter is consumed even when there is no next cell, so it does not reach the form from
        // the last one.
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool GridView::focusNextPrevChild(bool next)
{
    // Cells that can be typed into are walked with Tab, as the quick edit asks for.
    const bool inCells = tabFocusesCells || editTriggers() != QAbstractItemView::NoEditTriggers;
    // Returning true tells Qt that Tab was used here. At the first or last cell no neighbour is
    // found, and the base call then moves the focus as usual, so the user can tab out of the grid.
    if (inCells && currentIndex().isValid()) {
        const QModelIndex n = next ? nextCell(currentIndex()) : previousGridCell(this, currentIndex());
        if (n.isValid()) {
            setCurrentIndex(n);
            return true;
        }
    }
    return QTreeView::focusNextPrevChild(next);
}

namespace {
// The first and last visible sections in visual order, as logical indexes (-1: none).
std::pair<int, int> visibleEnds(const QHeaderView *h)
{
    int first = -1, last = -1;
    // Visual order 2, 0, 1 with column 2 hidden gives first 0 and last 1.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        last = logical;
    }
    return {first, last};
}
} // namespace

void GridView::updateGeometries()
{
    QTreeView::updateGeometries();
    // The branch of a group stays clickable when the grid's first column is hidden.
    const int first = visibleEnds(header()).first;
    // With no visible column first is -1, and the tree position is left as it was.
    if (first >= 0 && first != treePosition())
        setTreePosition(first);
}

// The area of a group's branch in the first visible column, used by mousePressEvent to detect
// clicks. It is empty when column 0 is itself the first visible one, since the view then handles
// the branch, and for rows without children.
QRect GridView::branchRect(const QModelIndex &index) const
{
    const int first = visibleEnds(header()).first;
    if (first <= 0 || !index.isValid() || !model()->hasChildren(index.siblingAtColumn(0)))
        return QRect();
    // Depth counts one for root decoration and one per ancestor. A top-level group has depth 1 and
    // its branch starts at the column's left edge; a group inside it has depth 2 and starts one
    // indentation further in.
    int depth = rootIsDecorated() ? 1 : 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    if (depth == 0)
        return QRect();
    const QRect row = visualRect(index.siblingAtColumn(first));
    const int left = columnViewportPosition(first);
    return QRect(left + indentation() * (depth - 1), row.y(), indentation(), row.height());
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // The view finds a group's branch only in the first column; with that one hidden the
    // branch drawn at the first visible column opens and closes the group.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && branchRect(at).contains(event->position().toPoint())) {
        // Children hang under column 0, so that index is the one to expand or collapse even though
        // the column is hidden.
        const QModelIndex group = at.siblingAtColumn(0);
        setExpanded(group, !isExpanded(group));
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void GridView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QHeaderView *h = header();
    const auto [first, last] = visibleEnds(h);
    const int lastLogical = h->logicalIndex(h->count() - 1);
    // The base drawing is right for rows that are not spanned, and for spanned ones when both the
    // first logical column and the last column in visual order are visible.
    if (first < 0 || !isFirstColumnSpanned(index.row(), index.parent()) || (first == 0 && last == lastLogical)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A spanned row (a group's caption) is drawn by the view from the first column to the
    // last: with either hidden it would show nothing. It spans the visible ones instead.
    const int left = columnViewportPosition(first);
    const int right = columnViewportPosition(last) + h->sectionSize(last);
    int depth = rootIsDecorated() ? 1 : 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    // The indent is capped at the visible width, so the caption's rectangle cannot get a negative
    // width in narrow columns.
    const int indent = qMin(indentation() * depth, right - left);
    const QModelIndex cell = index.siblingAtColumn(first);
    QStyleOptionViewItem opt = option;
    // The row is painted through the delegate directly, so the selected and focused states must be
    // set by hand.
    if (selectionModel() && selectionModel()->isSelected(cell))
        opt.state |= QStyle::State_Selected;
    if (currentIndex().row() == index.row() && currentIndex().parent() == index.parent() && hasFocus())
        opt.state |= QStyle::State_HasFocus;
    // The base drawRow is bypassed, so the branches are drawn here. With indentation 20 and depth
    // 2 they take 40 pixels and the caption starts right after them.
    if (indent > 0)
        drawBranches(painter, QRect(left, option.rect.y(), indent, option.rect.height()), index);
    // The caption gets all the visible columns' width after the indent, not just that of the first
    // cell.
    opt.rect = QRect(left + indent, option.rect.y(), right - left - indent, option.rect.height());
    itemDelegateForIndex(cell)->paint(painter, opt, cell);
}

// ---- GridHeader ------------------------------------------------------------------

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    // Lets a column dragged from the chooser be dropped here; the drag and drop handlers below
    // look for its mime type.
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Remembers which logical column the left button went down on, for the release to judge; other
    // buttons store -1, which rules out dragging off.
    m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    // Cleared before anything else, so one press can drag off at most one column.
    m_pressed = -1;
    const QPoint p = event->position().toPoint();
    // A release counts as off the header when it is more than one header height above or below it.
    // With a height of 24, y must be under -24 or over 48, so a slightly shaky reorder does not
    // remove the column.
    const bool off = p.y() < -height() || p.y() > 2 * height();
    if (pressed >= 0 && off && chooserOpen && chooserOpen()) {
        // Dragged into the chooser (or anywhere off the header): the column goes.
        QHeaderView::mouseReleaseEvent(event);
        // Emitted after the base class has handled the release, so the header has finished its own
        // section move before the column is hidden.
        Q_EMIT sectionDraggedOff(pressed);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(DataGrid::ColumnMime)))
        event->acceptProposedAction();
    else
        QHeaderView::dragEnterEvent(event);
}

void GridHeader::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(DataGrid::ColumnMime)))
        event->acceptProposedAction();
    else
        QHeaderView::dragMoveEvent(event);
}

void GridHeader::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(DataGrid::ColumnMime))) {
        QHeaderView::dropEvent(event);
        return;
    }
    // The header sits in the view and the view in the grid, hence two parents up. Under another
    // kind of parent the drop is left unaccepted.
    auto *grid = qobject_cast<DataGrid *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (!grid)
        return;
    const QString field = QString::fromUtf8(event->mimeData()->data(QLatin1String(DataGrid::ColumnMime)));
    // The position is read before the column is shown, because showing it shifts the sections
    // after it.
    const int at = visualIndexAt(event->position().toPoint().x());
    grid->setColumnVisible(field, true);
    // A drop past the last section gives -1; the column is then shown where it already stands in
    // the order.
    if (at >= 0)
        grid->moveColumn(field, at);
    event->acceptProposedAction();
}

// ---- GridFooter ------------------------------------------------------------------

GridFooter::GridFooter(DataGrid *grid, QHeaderView *header) : QWidget(grid), m_grid(grid), m_header(header)
{
    // The footer paints its texts at the header's section positions, so it must repaint when
    // sections are resized, moved or laid out anew.
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

QSize GridFooter::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawLine(rect().topLeft(), rect().topRight());
    p.setPen(palette().windowText().color());
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // Subtracting the header's scroll offset keeps each text under its column. With the header at
    // 0 and scrolled by 120, a section at position 200 is drawn from x 80, plus the 3 pixel
    // margin.
    const int xOffset = m_header->geometry().left() - m_header->offset();
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        const QString text = m_grid->footerText(logical);
        if (text.isEmpty())
            continue;
        // Three pixels are kept free on each side, so a 100 pixel column leaves 94 for the text.
        const QRect r(xOffset + m_header->sectionPosition(logical) + 3, 0, m_header->sectionSize(logical) - 6, height());
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

// ---- DataGrid --------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_quickEdit = new QLineEdit(this);
    m_quickEdit->setObjectName(QStringLiteral("QuickFilter"));
    m_quickEdit->setPlaceholderText(QStringLiteral("Αναζήτηση…"));
    m_quickEdit->setClearButtonEnabled(true);

    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_header = new GridHeader(m_view);
    m_view->setHeader(m_header);
    // Lets the header ask whether the chooser is open; without an open chooser, a column dragged
    // off the header is not hidden.
    m_header->chooserOpen = [this] { return isColumnChooserOpen(); };
    // The flat view shows no branch space; rebuildChain turns the decoration on when a grouping
    // model is shown.
    m_view->setRootIsDecorated(false);
    // Lets the view take one row height for all rows instead of measuring each, which matters with
    // many rows.
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSortingEnabled(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setItemDelegate(new GridDelegate(m_view));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Section -1 means no sort column, so the grid starts without an indicator.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);

    m_footer = new GridFooter(this, m_header);
    m_footer->setObjectName(QStringLiteral("GridFooter"));
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_quickEdit);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_proxy = new GridFilterProxy(this);
    // Grouping works on top of the filter proxy, so groups contain only rows that pass the filter.
    m_grouping = new GroupingModel(m_proxy, this);

    auto *typing = new QTimer(this);
    // Each keystroke restarts the timer, so the filter is applied once, 250 ms after the last
    // change, and not for every letter.
    typing->setSingleShot(true);
    typing->setInterval(250);
    connect(m_quickEdit, &QLineEdit::textChanged, typing, qOverload<>(&QTimer::start));
    connect(typing, &QTimer::timeout, this, [this] { setQuickFilter(m_quickEdit->text()); });

    // Records the sort for sortField, sortOrder and grouping, whether it came from a header click
    // or from applySort.
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        m_sortColumn = section;
        m_sortOrder = order;
        m_summaryValid = false;
        Q_EMIT layoutEdited();
    });
    connect(m_header, &GridHeader::sectionDraggedOff, this, [this](int logical) {
        // The header section may have no model column behind it, so the index is checked before
        // column() is called.
        if (m_model && logical >= 0 && logical < m_model->columnCount())
            setColumnVisible(m_model->column(logical).field, false);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { Q_EMIT layoutEdited(); });
    connect(m_header, &QWidget::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &DataGrid::showCellMenu);
    // Keeps the keys of open groups in step with the user's clicks, so restoreExpansion can open
    // the same groups after a reset.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (m_view->model() == m_grouping)
            m_expanded.insert(m_grouping->groupKey(i));
        else if (m_serverGrouping && m_view->model() == m_serverGrouping)
            m_expanded.insert(m_serverGrouping->groupKey(i.row()));
    });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (m_view->model() == m_grouping)
            m_expanded.remove(m_grouping->groupKey(i));
        else if (m_serverGrouping && m_view->model() == m_serverGrouping)
            m_expanded.remove(m_serverGrouping->groupKey(i.row()));
    });
    // Marks the summaries stale and asks for a repaint, nothing more. The sums are computed when
    // summaryValue is next asked, so a burst of changes does not add up the rows each time.
    auto invalidate = [this] {
        m_summaryValid = false;
        m_footer->update();
    };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, invalidate);
}

DataGrid::~DataGrid() = default;

bool DataGrid::isServerMode() const { return m_model && m_model->isServerMode(); }

// The cast relies on isServerMode() being true for ServerModeModel objects alone; a new model kind
// must not report it.
ServerModeModel *DataGrid::serverModel() const { return isServerMode() ? static_cast<ServerModeModel *>(m_model) : nullptr; }

void DataGrid::setModel(GridDataModel *model)
{
    // The old model's signals must no longer reach this grid once it is replaced.
    if (m_model && m_model != model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // These are column numbers of the previous model and would point at the wrong columns in the
    // new one.
    m_groupColumns.clear();
    if (m_serverGrouping) {
        // The view may still show it: detach first.
        if (m_view->model() == m_serverGrouping)
            m_view->setModel(nullptr);
        delete m_serverGrouping;
        m_serverGrouping = nullptr;
    }
    // Keys of open groups, like the sort column below, belong to the old model's data.
    m_expanded.clear();
    m_sortColumn = -1;
    m_summaryValid = false;
    if (model && model->isServerMode()) {
        // In server mode the model filters its own rows, so the proxy is left empty.
        m_proxy->setGridModel(nullptr);
        auto invalidate = [this] {
            m_summaryValid = false;
            m_footer->update();
        };
        // The proxy has no rows to report on here, so the summaries are invalidated by the model's
        // own signals.
        connect(model, &QAbstractItemModel::modelReset, this, invalidate);
        connect(model, &QAbstractItemModel::dataChanged, this, invalidate);
        m_serverGrouping = new ServerGroupingModel(static_cast<ServerModeModel *>(model), this);
    } else {
        m_proxy->setGridModel(model);
    }
    // Must come before the widths and visibility below: the header has no sections for the new
    // columns until the view shows the model.
    rebuildChain();
    if (model) {
        for (int c = 0; c < model->columnCount(); ++c) {
            m_header->resizeSection(c, model->column(c).width);
            m_header->setSectionHidden(c, !model->column(c).visible);
        }
    }
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_footer->setVisible(hasSummaries());
    // The loop above sets visibility from the model alone and may have shown a denied column, so
    // the denied ones are hidden again.
    reapplyHiddenFields();
    // Editing is a setting of the model, so a new one has to be switched off again.
    if (m_readOnlyOffline)
        setEditing(false);
    refreshChooser();
}

// Puts the right model in the view for the current mode and grouping. It reads m_groupColumns and
// m_serverGrouping, so callers update those first.
void DataGrid::rebuildChain()
{
    // Changing the view's model resets its header; widths, order, hidden sections and sort
    // indicator are carried over through the saved state.
    const QByteArray state = m_view->model() ? m_header->saveState() : QByteArray();
    // Dropped here and made again below, so that at most one connection exists however often the
    // chain is rebuilt, and it is newer than those the view makes in setModel.
    disconnect(m_grouping, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    if (m_serverGrouping)
        disconnect(m_serverGrouping, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    QAbstractItemModel *target = nullptr;
    if (!m_model)
        target = nullptr;
    else if (m_model->isServerMode())
        target = m_groupColumns.isEmpty() ? static_cast<QAbstractItemModel *>(m_model) : m_serverGrouping;
    else if (!m_groupColumns.isEmpty())
        target = m_grouping;
    else
        target = m_proxy;
    if (m_view->model() != target) {
        m_view->setModel(target);
        if (!state.isEmpty()) {
            m_header->restoreState(state);
            // The restored state may have been saved while a field now denied was still visible.
            for (const QString &f : std::as_const(m_deniedFields))
                if (columnOf(f) >= 0)
                    m_header->setSectionHidden(columnOf(f), true);
        }
        // setModel gives the view a new selection model, so the focus signal has to be connected
        // to it each time.
        if (QItemSelectionModel *sm = m_view->selectionModel())
            connect(sm, &QItemSelectionModel::currentChanged, this,
                    [this](const QModelIndex &current) { Q_EMIT focusedRowChanged(modelRowOf(current)); });
    }
    // Branches make sense only where there are groups, so the flat models get no decoration.
    m_view->setRootIsDecorated(target == m_grouping || (target && target == m_serverGrouping));
    // After the view's own reset handler, which forgets what was expanded.
    if (target == m_grouping)
        connect(m_grouping, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    else if (target && target == m_serverGrouping)
        connect(m_serverGrouping, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    // The grouping model may have been filled before the view got it, so there is no reset to wait
    // for: captions are spanned and groups opened now.
    if (target && (target == m_grouping || target == m_serverGrouping))
        restoreExpansion();
}

// Opens again the groups whose keys are in m_expanded and makes each caption span its row, since
// the view loses both when its model is reset.
void DataGrid::restoreExpansion()
{
    if (m_serverGrouping && m_view->model() == m_serverGrouping) {
        // Expanding emits signals that write to m_expanded. The copy protects the set, and putting
        // it back also keeps keys of groups that a filter hides at the moment, so they open again
        // when they return.
        const QSet<QString> keep = m_expanded;
        for (int g = 0; g < m_serverGrouping->groupCount(); ++g) {
            m_view->setFirstColumnSpanned(g, QModelIndex(), true);
            if (keep.contains(m_serverGrouping->groupKey(g)))
                m_view->expand(m_serverGrouping->index(g, 0));
        }
        m_expanded = keep;
        return;
    }
    if (m_view->model() != m_grouping)
        return;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_grouping->rowCount(parent); ++r) {
            const QModelIndex i = m_grouping->index(r, 0, parent);
            if (!m_grouping->isGroup(i))
                continue;
            m_view->setFirstColumnSpanned(r, parent, true);
            if (m_expanded.contains(m_grouping->groupKey(i)))
                m_view->expand(i);
            // Inner groups are visited even under a collapsed parent, so they are spanned and open
            // correctly once the parent is expanded.
            walk(i);
        }
    };
    const QSet<QString> keep = m_expanded;
    walk(QModelIndex());
    m_expanded = keep;
}

int DataGrid::columnOf(const QString &field) const { return m_model ? m_model->columnIndex(field) : -1; }

QStringList DataGrid::fields() const
{
    QStringList out;
    if (m_model)
        for (const GridColumn &c : m_model->columns())
            out << c.field;
    return out;
}

// Denies a field to the user: its column is hidden, it is left out of the chooser, and
// setColumnVisible refuses to show it. The field is stored by name, so the denial also holds for
// models set later.
void DataGrid::hideDataField(const QString &field)
{
    if (!isDataFieldHidden(field))
        m_deniedFields << field;
    // Group captions show the field's values, so hiding the column alone would not be enough;
    // grouping by it is dropped too.
    if (groupFields().contains(field, Qt::CaseInsensitive)) {
        QStringList keep = groupFields();
        keep.removeIf([&](const QString &f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
        setGroupFields(keep);
    }
    reapplyHiddenFields();
    refreshChooser();
}

void DataGrid::reapplyHiddenFields()
{
    bool changed = false;
    // Denied fields the current model does not have are skipped, but stay in the list for a later
    // model that has them.
    for (const QString &f : std::as_const(m_deniedFields)) {
        const int c = columnOf(f);
        if (c >= 0 && !m_header->isSectionHidden(c)) {
            m_header->setSectionHidden(c, true);
            changed = true;
        }
    }
    if (changed) {
        refreshChooser();
        m_footer->update();
    }
}

void DataGrid::setReadOnlyOffline()
{
    // Turning editing off is accepted whatever the flag says; once the flag is set,
    // setEditing(true) returns without effect.
    setEditing(false);
    m_readOnlyOffline = true;
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int c = columnOf(field);
    // An unknown field or a column already in the wanted state returns here, so layoutEdited is
    // emitted only for real changes.
    if (c < 0 || m_header->isSectionHidden(c) == !visible)
        return;
    // Tested with the model's own spelling of the field, not the caller's.
    if (visible && isDataFieldHidden(m_model->column(c).field))
        return;
    m_header->setSectionHidden(c, !visible);
    // Read after the section is shown, because a hidden section reports size 0. A column left
    // narrower than 10 pixels would be hard to see or grab, so it gets its model width.
    if (visible && m_header->sectionSize(c) < 10)
        m_header->resizeSection(c, m_model->column(c).width);
    refreshChooser();
    m_footer->update();
    Q_EMIT layoutEdited();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int c = columnOf(field);
    return c >= 0 && !m_header->isSectionHidden(c);
}

QStringList DataGrid::visibleFields() const
{
    QStringList out;
    if (!m_model)
        return out;
    // The fields come out from left to right as shown, not in model order.
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical))
            out << m_model->column(logical).field;
    }
    return out;
}

int DataGrid::visualIndex(const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 ? -1 : m_header->visualIndex(c);
}

void DataGrid::moveColumn(const QString &field, int to)
{
    const int c = columnOf(field);
    if (c < 0 || to < 0 || to >= m_header->count())
        return;
    // moveSection takes visual positions for both arguments, so the column is translated first.
    // Hidden sections count too: position 2 may be the second column the user sees.
    m_header->moveSection(m_header->visualIndex(c), to);
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    const int c = columnOf(field);
    if (c >= 0 && width > 0)
        m_header->resizeSection(c, width);
}

int DataGrid::columnWidth(const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 ? 0 : m_header->sectionSize(c);
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    // An empty field clears the sort, while a field the model does not have leaves the current
    // sort as it is.
    const int c = field.isEmpty() ? -1 : columnOf(field);
    if (!field.isEmpty() && c < 0)
        return;
    applySort(c, order);
}

void DataGrid::applySort(int column, Qt::SortOrder order)
{
    m_header->setSortIndicator(column, order);
    // An indicator already there does not signal: sort anyway.
    if (m_view->model())
        m_view->model()->sort(column, order);
    // Stored here as well, since the sortIndicatorChanged handler does not run when the indicator
    // was already in place.
    m_sortColumn = column;
    m_sortOrder = order;
}

QString DataGrid::sortField() const
{
    return m_model && m_sortColumn >= 0 && m_sortColumn < m_model->columnCount() ? m_model->column(m_sortColumn).field : QString();
}

Qt::SortOrder DataGrid::sortOrder() const { return m_sortOrder; }

// Sets the grouping, outermost field first; an empty list removes it. Both modes first store the
// columns and set up their grouping model, then rebuild the chain and report the layout change.
void DataGrid::setGroupFields(const QStringList &list)
{
    if (!m_model)
        return;
    QList<int> cols;
    for (const QString &f : list) {
        const int c = columnOf(f);
        // Unknown and denied fields are dropped, and a repeated one counts once, so the list may
        // end up shorter or empty.
        if (c >= 0 && !cols.contains(c) && !isDataFieldHidden(f))
            cols << c;
    }
    if (isServerMode() && cols.size() > 1)
        cols = cols.mid(0, 1); // one GROUP BY level
    // The same grouping again would only close the user's open groups.
    if (cols == m_groupColumns)
        return;
    if (isServerMode()) {
        m_groupColumns = cols;
        m_expanded.clear();
        // Grouping by the sorted column keeps its direction, so a descending sort gives descending
        // groups; otherwise groups ascend. Column -1 means no grouping.
        m_serverGrouping->setGroupColumn(cols.isEmpty() ? -1 : cols.first(),
                                         !cols.isEmpty() && cols.first() == m_sortColumn ? m_sortOrder : Qt::AscendingOrder);
        rebuildChain();
        Q_EMIT layoutEdited();
        return;
    }
    m_groupColumns = cols;
    QList<GroupingModel::Level> levels;
    for (int c : std::as_const(cols))
        levels << GroupingModel::Level{c, c == m_sortColumn ? m_sortOrder : Qt::AscendingOrder};
    // Keys from the old levels do not fit the new groups.
    m_expanded.clear();
    m_grouping->setLevels(levels);
    rebuildChain();
    Q_EMIT layoutEdited();
}

QStringList DataGrid::groupFields() const
{
    QStringList out;
    // No model check is needed: setModel empties the group columns and setGroupFields adds none
    // without a model.
    for (int c : m_groupColumns)
        out << m_model->column(c).field;
    return out;
}

void DataGrid::setGroupExpanded(const QVariant &value, bool expanded)
{
    if (m_serverGrouping && m_view->model() == m_serverGrouping) {
        // Nulls are tested separately, because two null variants of different types need not
        // compare equal. The first group that matches is changed and the search ends.
        for (int g = 0; g < m_serverGrouping->groupCount(); ++g)
            if (m_serverGrouping->groupValue(g) == value || (value.isNull() && m_serverGrouping->groupValue(g).isNull())) {
                m_view->setExpanded(m_serverGrouping->index(g, 0), expanded);
                return;
            }
        return;
    }
    if (m_view->model() != m_grouping)
        return;
    // Looks at the top level alone; groups nested inside others are not searched for the value.
    for (int r = 0; r < m_grouping->rowCount(); ++r) {
        const QModelIndex i = m_grouping->index(r, 0);
        if (m_grouping->isGroup(i) && (m_grouping->groupValue(i) == value || (value.isNull() && m_grouping->groupValue(i).isNull()))) {
            m_view->setExpanded(i, expanded);
            return;
        }
    }
}

void DataGrid::expandAll()
{
    if (m_serverGrouping && m_view->model() == m_serverGrouping) {
        // The keys are recorded by hand, so the set is complete without relying on the view to
        // signal each group it opens.
        for (int g = 0; g < m_serverGrouping->groupCount(); ++g)
            m_expanded.insert(m_serverGrouping->groupKey(g));
        m_view->expandAll();
        return;
    }
    if (m_view->model() != m_grouping)
        return;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_grouping->rowCount(parent); ++r) {
            const QModelIndex i = m_grouping->index(r, 0, parent);
            if (m_grouping->isGroup(i)) {
                m_expanded.insert(m_grouping->groupKey(i));
                walk(i);
            }
        }
    };
    walk(QModelIndex());
    m_view->expandAll();
}

void DataGrid::collapseAll()
{
    // Cleared directly for the same reason: a later reset must not open the groups again.
    m_expanded.clear();
    m_view->collapseAll();
}

void DataGrid::setQuickFilter(const QString &text)
{
    if (m_quickEdit->text() != text) {
        // Without the block, textChanged would start the typing timer and the same filter would be
        // applied again 250 ms later.
        const QSignalBlocker block(m_quickEdit);
        m_quickEdit->setText(text);
    }
    if (ServerModeModel *s = serverModel())
        s->setQuickFilter(text);
    else
        m_proxy->setQuickFilter(text);
    // The set of rows changes with the filter, so sums over the old rows must not be reused.
    m_summaryValid = false;
    m_footer->update();
    Q_EMIT filterChanged();
}

QString DataGrid::quickFilter() const
{
    if (ServerModeModel *s = serverModel())
        return s->quickFilter();
    return m_proxy->quickFilter();
}

void DataGrid::setConditions(const QList<FilterCondition> &conditions)
{
    if (ServerModeModel *s = serverModel())
        s->setConditions(conditions);
    else
        m_proxy->setConditions(conditions);
    m_summaryValid = false;
    m_footer->update();
    Q_EMIT filterChanged();
}

QList<FilterCondition> DataGrid::conditions() const
{
    if (ServerModeModel *s = serverModel())
        return s->conditions();
    return m_proxy->conditions();
}

void DataGrid::clearFilter()
{
    // Each of the two calls emits filterChanged, so a listener is told twice.
    setConditions({});
    setQuickFilter(QString());
}

int DataGrid::filteredRowCount() const
{
    if (!m_model)
        return 0;
    // A server mode model takes the filter itself, so its own row count is already the filtered
    // one. Group captions are not counted in either mode.
    return isServerMode() ? m_model->rowCount() : m_proxy->rowCount();
}

bool DataGrid::hasSummaries() const
{
    if (!m_model)
        return false;
    for (const GridColumn &c : m_model->columns())
        if (c.summary != SummaryKind::None)
            return true;
    return false;
}

// The column's summary over the filtered rows, or an invalid value when it has none. Server mode
// asks the model; otherwise the result is worked out once per column and cached until the rows
// change.
QVariant DataGrid::summaryValue(const QString &field) const
{
    const int c = columnOf(field);
    if (c < 0 || m_model->column(c).summary == SummaryKind::None)
        return QVariant();
    if (ServerModeModel *s = serverModel())
        return s->summary(c);
    // One flag covers all columns. The first request after a change empties the whole cache, and
    // each column is then filled in as it is asked for, so later repaints cost only a lookup.
    if (!m_summaryValid) {
        m_summaryCache.clear();
        m_summaryValid = true;
    }
    auto it = m_summaryCache.constFind(c);
    if (it != m_summaryCache.constEnd())
        return *it;
    QList<QVariant> values;
    const int n = m_proxy->rowCount();
    values.reserve(n);
    // Proxy rows are mapped back to model rows, so the filter decides which rows count while
    // summand reads from the model.
    for (int r = 0; r < n; ++r)
        values << m_model->summand(m_proxy->mapToSource(m_proxy->index(r, c)).row(), c);
    const QVariant v = summarise(m_model->column(c), values);
    m_summaryCache.insert(c, v);
    return v;
}

QString DataGrid::footerText(int logicalColumn) const
{
    if (!m_model || logicalColumn < 0 || logicalColumn >= m_model->columnCount())
        return QString();
    const GridColumn &c = m_model->column(logicalColumn);
    if (c.summary == SummaryKind::None)
        return QString();
    return summaryText(c, summaryValue(c.field));
}

void DataGrid::setEditing(bool on)
{
    // Only switching on is refused; switching off must keep working, as setModel and
    // setReadOnlyOffline use it.
    if (on && m_readOnlyOffline)
        return;
    if (m_model)
        m_model->setEditingEnabled(on);
    m_view->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Cells are selected singly while editing and rows as a whole otherwise. GridView's Enter
    // handling reads this setting, and its Tab handling reads the edit triggers above.
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

bool DataGrid::isEditing() const { return m_model && m_model->editingEnabled(); }

void DataGrid::setColumnLocked(const QString &field, bool locked)
{
    const int c = columnOf(field);
    if (c >= 0)
        m_model->setColumnLocked(c, locked);
}

bool DataGrid::isColumnLocked(const QString &field) const
{
    const int c = columnOf(field);
    return c >= 0 && m_model->isColumnLocked(c);
}

// Follows a model row forwards through the proxy and, when grouped, the grouping model to the
// index the view uses. modelRowOf is the way back.
QModelIndex DataGrid::viewIndexOfRow(int modelRow, int column) const
{
    if (!m_model || modelRow < 0 || modelRow >= m_model->rowCount())
        return QModelIndex();
    if (isServerMode())
        return m_model->index(modelRow, column);
    const QModelIndex p = m_proxy->mapFromSource(m_model->index(modelRow, column));
    // The row exists but the filter hides it, so there is nothing in the view to point at.
    if (!p.isValid())
        return QModelIndex();
    if (m_view->model() == m_grouping)
        return m_grouping->indexOfProxyRow(p.row(), column);
    return p;
}

// Translates an index from the view, or from the proxy, to a row of the model. It returns -1 for
// anything that is not a single model row, and callers test for that.
int DataGrid::modelRowOf(const QModelIndex &i) const
{
    if (!i.isValid() || !m_model)
        return -1;
    if (i.model() == m_model)
        return i.row();
    QModelIndex p = i;
    if (i.model() == m_grouping) {
        const int r = m_grouping->proxyRow(i);
        // A group caption stands for many rows and so has none of its own.
        if (r < 0)
            return -1;
        p = m_proxy->index(r, 0);
    }
    // This also catches indexes of the server grouping model, whose rows have no model row number;
    // focusedValue reads those separately.
    if (p.model() != m_proxy)
        return -1;
    return m_proxy->mapToSource(p.siblingAtColumn(0)).row();
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    // With cell selection, one row can lie in several ranges: cells 0 and 2 of row 5 give two
    // ranges but a single entry here. Captions map to -1 and drop out.
    QSet<int> seen;
    const QItemSelectionModel *sm = m_view->selectionModel();
    if (!sm)
        return rows;
    for (const QItemSelectionRange &range : sm->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int row = modelRowOf(range.model()->index(r, 0, range.parent()));
            if (row >= 0 && !seen.contains(row)) {
                seen.insert(row);
                rows << row;
            }
        }
    }
    return rows;
}

void DataGrid::selectRows(const QList<int> &modelRows)
{
    QItemSelectionModel *sm = m_view->selectionModel();
    if (!sm)
        return;
    // Clears the selection but leaves the current cell, so the focused row does not move.
    sm->clearSelection();
    for (int row : modelRows) {
        const QModelIndex i = viewIndexOfRow(row);
        // Rows hidden by the filter have no index and are passed over.
        if (i.isValid())
            sm->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void DataGrid::selectAll() { m_view->selectAll(); }

int DataGrid::focusedRow() const { return modelRowOf(m_view->currentIndex()); }

void DataGrid::setFocusedRow(int modelRow)
{
    // With no current cell the column is -1, so column 0 is taken; otherwise the focus stays in
    // its column.
    const QModelIndex i = viewIndexOfRow(modelRow, qMax(0, m_view->currentIndex().column()));
    // NoUpdate moves the focus without touching the selected rows.
    if (i.isValid() && m_view->selectionModel())
        m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

void DataGrid::focusNewRow(int modelRow)
{
    const QModelIndex i = viewIndexOfRow(modelRow, qMax(0, m_view->currentIndex().column()));
    if (!i.isValid() || !m_view->selectionModel())
        return;
    // Unlike setFocusedRow, this also makes the row the only selected one, scrolls to it and gives
    // the view the keyboard.
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(i);
    m_view->setFocus(Qt::OtherFocusReason);
    m_view->viewport()->update();
}

// The model rows that pass the filter, in the order the grid arranges them. moveFocusDown depends
// on that order.
QList<int> DataGrid::filteredModelRows() const
{
    QList<int> rows;
    if (!m_model)
        return rows;
    if (isServerMode()) {
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows << r;
        return rows;
    }
    if (m_view->model() == m_grouping) {
        // Walks the grouping model and not the view, so rows inside collapsed groups are included
        // too.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < m_grouping->rowCount(parent); ++r) {
                const QModelIndex i = m_grouping->index(r, 0, parent);
                if (m_grouping->isGroup(i))
                    walk(i);
                else
                    rows << modelRowOf(i);
            }
        };
        walk(QModelIndex());
        return rows;
    }
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        rows << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
    return rows;
}

void DataGrid::moveFocusDown(int n)
{
    if (!m_model || n <= 0)
        return;
    const int current = focusedRow();
    if (isServerMode()) {
        const int last = m_model->rowCount() - 1;
        // With no focused row the count starts at the first: n 1 gives row 0. From row 4, n 3
        // gives row 7, or the last row if that comes sooner.
        if (last >= 0)
            setFocusedRow(qMin(last, qMax(0, current) + (current < 0 ? n - 1 : n)));
        return;
    }
    const QList<int> order = filteredModelRows();
    if (order.isEmpty())
        return;
    // Steps are taken in displayed order, not by model row number. For the order 7, 2, 9 with 2
    // focused, n 5 stops at the end, on row 9. A focused caption is not in the list and counts as
    // no focus.
    const qsizetype at = order.indexOf(current);
    const qsizetype to = at < 0 ? qMin<qsizetype>(n - 1, order.size() - 1) : qMin<qsizetype>(at + n, order.size() - 1);
    setFocusedRow(order.at(to));
}

QVariant DataGrid::value(int modelRow, const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 ? QVariant() : m_model->value(modelRow, c);
}

QVariant DataGrid::focusedValue(const QString &field) const
{
    const int c = columnOf(field);
    const QModelIndex i = m_view->currentIndex();
    if (c < 0 || !i.isValid())
        return QVariant();
    // A row inside a server group cannot be turned into a model row, so its value comes from the
    // grouping model.
    if (m_serverGrouping && i.model() == m_serverGrouping)
        return m_serverGrouping->leafValue(i, c);
    const int row = modelRowOf(i);
    return row < 0 ? QVariant() : m_model->value(row, c);
}

QString DataGrid::displayText(int modelRow, const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 ? QString() : m_model->column(c).displayText(m_model->value(modelRow, c));
}

// ---- column chooser --------------------------------------------------------------

QDialog *DataGrid::columnChooser()
{
    // Built on first use and kept afterwards, so reopening it finds the same dialog. The grid is
    // its parent, which is why the callbacks may capture this.
    if (!m_chooser) {
        auto *chooser = new ColumnChooser(
            this,
            [this] {
                QList<ColumnChooser::Column> hidden;
                for (int c = 0; m_model && c < m_model->columnCount(); ++c)
                    if (m_header->isSectionHidden(c) && !isDataFieldHidden(m_model->column(c).field))
                        hidden << ColumnChooser::Column{m_model->column(c).field, m_model->column(c).title()};
                return hidden;
            },
            [this](const QString &field) { setColumnVisible(field, true); });
        // The list and tabs are borrowed from the chooser, which owns them.
        m_hiddenList = chooser->hiddenList();
        m_chooserTabs = chooser->findChild<QTabWidget *>();
        m_chooser = chooser;
    }
    return m_chooser;
}

bool DataGrid::isColumnChooserOpen() const { return m_chooser && m_chooser->isVisible(); }

QListWidget *DataGrid::hiddenColumnsList()
{
    // Called for its side effect: the list exists once the chooser has been built.
    columnChooser();
    return m_hiddenList;
}

void DataGrid::refreshChooser()
{
    // Nothing to do before the chooser is first built, as it fills its own list on creation. The
    // cast holds because columnChooser() stores a ColumnChooser here.
    if (auto *chooser = static_cast<ColumnChooser *>(m_chooser.data()))
        chooser->refresh();
}

// ---- menus -----------------------------------------------------------------------

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    if (!m_model)
        return;
    const int c = m_header->logicalIndexAt(pos);
    QMenu menu(this);
    // Right of the last column there is no section, so the sort, group and hide entries are left
    // out and the rest is still offered.
    if (c >= 0) {
        const QString field = m_model->column(c).field;
        menu.addAction(QStringLiteral("Αύξουσα ταξινόμηση"), this, [this, c] { applySort(c, Qt::AscendingOrder); });
        menu.addAction(QStringLiteral("Φθίνουσα ταξινόμηση"), this, [this, c] { applySort(c, Qt::DescendingOrder); });
        menu.addAction(QStringLiteral("Χωρίς ταξινόμηση"), this, [this] { applySort(-1, Qt::AscendingOrder); });
        menu.addSeparator();
        // Client grouping adds this column as a further inner level; the server model has one
        // level, so there the column replaces the current one.
        if (!isServerMode())
            menu.addAction(QStringLiteral("Ομαδοποίηση με αυτή τη στήλη"), this, [this, field] { setGroupFields(groupFields() << field); });
        else
            menu.addAction(QStringLiteral("Ομαδοποίηση με αυτή τη στήλη"), this, [this, field] { setGroupFields({field}); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Απόκρυψη στήλης"), this, [this, field] { setColumnVisible(field, false); });
    }
    if (isGrouped()) {
        menu.addAction(QStringLiteral("Κατάργηση ομαδοποίησης"), this, [this] { setGroupFields({}); });
        menu.addAction(QStringLiteral("Ανάπτυξη όλων"), this, &DataGrid::expandAll);
        menu.addAction(QStringLiteral("Σύμπτυξη όλων"), this, &DataGrid::collapseAll);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Διαμόρφωση Στηλών"), this, [this] { ShowColumnCustomization(this); });
    // exec returns once the menu closes, so the menu can live on the stack.
    menu.exec(m_header->mapToGlobal(pos));
}

void DataGrid::showCellMenu(const QPoint &pos)
{
    if (!m_model)
        return;
    const QModelIndex at = m_view->indexAt(pos);
    const int row = modelRowOf(at);
    QMenu menu(this);
    // A caption or empty space gives -1, and there is then no cell value to filter by.
    if (row >= 0) {
        const GridColumn &c = m_model->column(at.column());
        const QVariant v = m_model->value(row, at.column());
        menu.addAction(QStringLiteral("Φίλτρο με αυτή την τιμή"), this, [this, c, v] {
            // The new condition joins those already set, so repeated use narrows the rows step by
            // step. A null cell asks for IsNull, since it has no value to compare with.
            QList<FilterCondition> list = conditions();
            list << FilterCondition{c.field, v.isNull() ? FilterOp::IsNull : FilterOp::Equals, v};
            setConditions(list);
        });
    }
    menu.addAction(QStringLiteral("Κατάργηση φίλτρων"), this, &DataGrid::clearFilter);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Εξαγωγή σε MS Excel"), this, [this] { ExportGridToExcel(this); });
    menu.addAction(QStringLiteral("Εκτύπωση"), this, [this] { PrintGrid(this, window()->windowTitle()); });
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

// ---- output ----------------------------------------------------------------------

QList<GridColumn> DataGrid::outputColumns() const
{
    QList<GridColumn> out;
    if (!m_model)
        return out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        GridColumn c = m_model->column(logical);
        // The copy takes the width the user sees, so output follows the screen and the model's
        // column stays unchanged.
        c.width = m_header->sectionSize(logical);
        out << c;
    }
    return out;
}

// The number of rows forEachOutputRow delivers when it is not stopped, so the two must change
// together. In one level, 10 rows in 3 groups with a summary give 10 + 3 + 1 = 14.
qint64 DataGrid::outputRowCount() const
{
    if (!m_model)
        return 0;
    qint64 n = hasSummaries() ? 1 : 0;
    if (isServerMode())
        return n + m_model->rowCount() + (m_groupColumns.isEmpty() ? 0 : m_serverGrouping->groupCount());
    if (m_groupColumns.isEmpty())
        return n + m_proxy->rowCount();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = m_grouping->rowCount(parent);
        // Counts captions and data rows of this level alike; the loop then adds what lies inside
        // each group.
        n += rows;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m_grouping->index(r, 0, parent);
            if (m_grouping->isGroup(i))
                walk(i);
        }
    };
    walk(QModelIndex());
    return n;
}

// Hands the output to fn row by row: captions, data and a closing summary. As soon as fn returns
// false nothing more is sent, and the result is false; true means that every row was delivered.
bool DataGrid::forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const
{
    if (!m_model)
        return true;
    // Visible columns in visual order, the same order as outputColumns, so values line up with its
    // headings.
    QList<int> cols;
    for (int v = 0; v < m_header->count(); ++v)
        if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
            cols << m_header->logicalIndex(v);
    const int levels = int(m_groupColumns.size());
    // Reads from the given value list when there is one, and otherwise from the model by row.
    // Server rows arrive as complete lists, so their row number is passed as -1 and not used.
    auto dataRow = [&](int modelRow, const QVariantList *all) {
        GridOutputRow row;
        row.kind = GridOutputRow::Data;
        // Data lies one level below the innermost caption: 0 without grouping, 2 with two group
        // fields.
        row.level = levels;
        row.values.reserve(cols.size());
        for (int c : std::as_const(cols))
            row.values << (all ? all->value(c) : m_model->value(modelRow, c));
        return fn(row);
    };
    bool go = true;
    if (isServerMode() && !m_groupColumns.isEmpty()) {
        // Every group with all its rows, collapsed or not.
        for (int g = 0; go && g < m_serverGrouping->groupCount(); ++g) {
            GridOutputRow head;
            head.kind = GridOutputRow::Group;
            head.level = 0;
            head.text = m_serverGrouping->groupText(g);
            go = fn(head);
            // The answer is both stored in go and returned, so a refusal ends this group's rows as
            // well as the loop over groups.
            if (go)
                m_serverGrouping->groupRows(g)->forEachRow([&](int, const QVariantList &values) { return go = dataRow(-1, &values); });
        }
    } else if (ServerModeModel *s = serverModel()) {
        s->forEachRow([&](int, const QVariantList &values) { return go = dataRow(-1, &values); });
    } else if (m_groupColumns.isEmpty()) {
        for (int r = 0; go && r < m_proxy->rowCount(); ++r)
            go = dataRow(m_proxy->mapToSource(m_proxy->index(r, 0)).row(), nullptr);
    } else {
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            // go is shared by all depths of the recursion, so a refusal deep inside ends the outer
            // loops too.
            for (int r = 0; go && r < m_grouping->rowCount(parent); ++r) {
                const QModelIndex i = m_grouping->index(r, 0, parent);
                if (m_grouping->isGroup(i)) {
                    GridOutputRow g;
                    g.kind = GridOutputRow::Group;
                    g.level = m_grouping->groupLevel(i);
                    g.text = m_grouping->groupText(i);
                    go = fn(g);
                    if (go)
                        walk(i);
                } else {
                    go = dataRow(modelRowOf(i), nullptr);
                }
            }
        };
        walk(QModelIndex());
    }
    // The summary follows the data and is skipped when fn has already stopped the output.
    if (go && hasSummaries()) {
        GridOutputRow sum;
        sum.kind = GridOutputRow::Summary;
        // Columns without a summary add an invalid value, which keeps the others under their own
        // columns.
        for (int c : std::as_const(cols))
            sum.values << summaryValue(m_model->column(c).field);
        go = fn(sum);
    }
    return go;
}

} // namespace kovira
