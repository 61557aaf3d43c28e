/*
 * Turns the flat rows of the filter proxy into a tree of groups, and hands cell reads and edits
 * back to that proxy. build() places each proxy row under a chain of nodes, one per level, then
 * sorts and numbers the groups. An index stores its parent's node in internalPointer(), not its
 * own; nodeOf(), isGroup() and proxyRow() all decode it that way, with rows below groups.size()
 * being groups. A rebuild frees the nodes, so it runs inside a model reset, which makes views drop
 * their old indexes.
 */
#include "core/model/grid/GroupingModel.h"

#include <QFont>
#include <QDate>
#include <QHash>

#include <algorithm>

namespace kovira {

namespace {
QString keyOf(const QVariant &v)
{
    // Null gets a key that starts with a control character, so it does not fall into one group
    // with the text "null".
    if (v.isNull() || !v.isValid())
        return QStringLiteral("\x01null");
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}
} // namespace

GroupingModel::GroupingModel(GridFilterProxy *rows, QObject *parent) : QAbstractItemModel(parent), m_rows(rows)
{
    auto reset = [this] { rebuild(); };
    connect(m_rows, &QAbstractItemModel::modelReset, this, reset);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, reset);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, reset);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(m_rows, &QAbstractItemModel::rowsMoved, this, reset);
    connect(m_rows, &QAbstractItemModel::dataChanged, this, &GroupingModel::onSourceDataChanged);
    build();
}

void GroupingModel::setLevels(const QList<Level> &levels)
{
    m_levels.clear();
    // build() passes these columns straight to the grid model, so a level outside the column range
    // is dropped here.
    for (const Level &l : levels)
        if (l.column >= 0 && l.column < m_rows->columnCount())
            m_levels << l;
    rebuild();
}

void GroupingModel::rebuild()
{
    beginResetModel();
    build();
    endResetModel();
}

void GroupingModel::build()
{
    m_nodes.clear();
    m_root.groups.clear();
    m_root.leaves.clear();
    m_root.count = 0;
    const int n = m_rows->rowCount();
    // Sized before the early return below: without a grid model, indexOfProxyRow() then finds a
    // null node and returns an invalid index.
    m_leafOf.assign(size_t(n), {nullptr, -1});
    GridDataModel *model = m_rows->gridModel();
    if (!model)
        return;

    QHash<Node *, QHash<QString, Node *>> lookup;
    for (int r = 0; r < n; ++r) {
        Node *node = &m_root;
        ++node->count;
        // Values are read by source row, while the leaves keep the proxy row. If only source rows
        // 4 and 7 pass the filter, in that order, r is 0 and 1 but the values come from 4 and 7.
        const int src = m_rows->mapToSource(m_rows->index(r, 0)).row();
        for (qsizetype l = 0; l < m_levels.size(); ++l) {
            const QVariant v = model->value(src, m_levels.at(l).column);
            const QString k = keyOf(v);
            auto &children = lookup[node];
            Node *child = children.value(k);
            if (!child) {
                // Each node is allocated on its own, so its address holds while m_nodes grows;
                // parent links, group lists and indexes all point at it.
                m_nodes.push_back(std::make_unique<Node>());
                child = m_nodes.back().get();
                child->parent = node;
                child->level = int(l);
                child->value = v;
                // The path of keys from the outermost level, joined by U+001F: "Athens" and then 1
                // May 2024 give "Athens", the separator, "2024-05-01".
                child->key = (node->key.isEmpty() ? QString() : node->key + QChar(0x1f)) + k;
                children.insert(k, child);
                node->groups.push_back(child);
            }
            node = child;
            ++node->count;
        }
        // Rows hang on the innermost node, or on the root when there are no levels, so a node has
        // groups or leaves, not both.
        node->leaves << r;
    }
    // Groups in the order of their values (per level), rows inside in the grid's order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Node *> stack{&m_root};
    while (!stack.empty()) {
        Node *node = stack.back();
        stack.pop_back();
        if (!node->groups.empty()) {
            // The root has level -1, so its groups are sorted by m_levels[0], and the groups
            // inside a level 0 node by m_levels[1].
            const Level &lv = m_levels.at(node->level + 1);
            const ColumnType type = model->column(lv.column).type;
            // Groups with different keys whose values compare equal stay in the order their first
            // rows appeared.
            std::stable_sort(node->groups.begin(), node->groups.end(), [&](Node *a, Node *b) {
                const int c = compareValues(type, a->value, b->value, collator);
                return lv.order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            for (size_t i = 0; i < node->groups.size(); ++i) {
                // Set only after the sort, because parent() builds a group's index from this
                // position.
                node->groups[i]->row = int(i);
                stack.push_back(node->groups[i]);
            }
        }
        // The inverse of leaves: it lets indexOfProxyRow() find a row's place in the tree without
        // a search.
        for (qsizetype i = 0; i < node->leaves.size(); ++i)
            m_leafOf[size_t(node->leaves.at(i))] = {node, int(i)};
    }
}

GroupingModel::Node *GroupingModel::nodeOf(const QModelIndex &parentIndex) const
{
    if (!parentIndex.isValid())
        return const_cast<Node *>(&m_root);
    auto *parentNode = static_cast<Node *>(parentIndex.internalPointer());
    if (parentIndex.row() < int(parentNode->groups.size()))
        return parentNode->groups[size_t(parentIndex.row())];
    return nullptr; // a leaf
}

bool GroupingModel::isGroup(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return false;
    auto *p = static_cast<Node *>(index.internalPointer());
    return index.row() < int(p->groups.size());
}

int GroupingModel::proxyRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || isGroup(index))
        return -1;
    auto *p = static_cast<Node *>(index.internalPointer());
    return p->leaves.value(index.row() - int(p->groups.size()), -1);
}

QModelIndex GroupingModel::indexOfProxyRow(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_leafOf.size() || !m_leafOf[size_t(row)].first)
        return QModelIndex();
    const auto &[node, pos] = m_leafOf[size_t(row)];
    return createIndex(int(node->groups.size()) + pos, column, node);
}

int GroupingModel::groupLevel(const QModelIndex &index) const
{
    const Node *n = isGroup(index) ? nodeOf(index) : nullptr;
    return n ? n->level : -1;
}

QVariant GroupingModel::groupValue(const QModelIndex &index) const
{
    const Node *n = isGroup(index) ? nodeOf(index) : nullptr;
    return n ? n->value : QVariant();
}

int GroupingModel::groupRowCount(const QModelIndex &index) const
{
    const Node *n = isGroup(index) ? nodeOf(index) : nullptr;
    return n ? n->count : 0;
}

QString GroupingModel::groupKey(const QModelIndex &index) const
{
    const Node *n = isGroup(index) ? nodeOf(index) : nullptr;
    return n ? n->key : QString();
}

QString GroupingModel::groupText(const QModelIndex &index) const
{
    const Node *n = isGroup(index) ? nodeOf(index) : nullptr;
    GridDataModel *model = m_rows->gridModel();
    if (!n || !model)
        return QString();
    const GridColumn &c = model->column(m_levels.at(n->level).column);
    // This form of arg() fills all three places in one pass, so a "%2" inside a title or value is
    // not replaced in turn.
    return QStringLiteral("%1 : %2 (%3)").arg(c.title(), c.displayText(n->value), QString::number(n->count));
}

QModelIndex GroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    Node *p = nodeOf(parent);
    // Children belong to column 0 only, and rowCount() keeps the same rule.
    if (!p || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    if (row >= int(p->groups.size()) + int(p->leaves.size()))
        return QModelIndex();
    return createIndex(row, column, p);
}

QModelIndex GroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    auto *p = static_cast<Node *>(child.internalPointer());
    if (p == &m_root)
        return QModelIndex();
    // p is the parent group itself, so its index carries p->parent, which is &m_root for a level 0
    // group.
    return createIndex(p->row, 0, p->parent);
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *p = nodeOf(parent);
    return p ? int(p->groups.size()) + int(p->leaves.size()) : 0;
}

int GroupingModel::columnCount(const QModelIndex &) const { return m_rows->columnCount(); }

bool GroupingModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant GroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (isGroup(index)) {
        if (role == Qt::DisplayRole)
            return groupText(index);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    }
    const int r = proxyRow(index);
    return r < 0 ? QVariant() : m_rows->index(r, index.column()).data(role);
}

bool GroupingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // If the edit comes back as dataChanged on a grouped column, the tree is rebuilt and index is
    // no longer valid after this call.
    const int r = proxyRow(index);
    return r >= 0 && m_rows->setData(m_rows->index(r, index.column()), value, role);
}

QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_rows->headerData(section, orientation, role);
}

Qt::ItemFlags GroupingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int r = proxyRow(index);
    return r < 0 ? Qt::NoItemFlags : m_rows->index(r, index.column()).flags() | Qt::ItemNeverHasChildren;
}

void GroupingModel::sort(int column, Qt::SortOrder order)
{
    // Sorting on a grouped column also reorders its groups. build() reads the order, so the
    // rebuild() below applies it whether or not the proxy reports a layout change.
    for (Level &l : m_levels)
        if (l.column == column)
            l.order = order;
    m_rows->sort(column, order);
    rebuild();
}

void GroupingModel::onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles)
{
    // A new value in a grouped column can move a row to another group, so the whole tree is built
    // again.
    for (const Level &l : std::as_const(m_levels))
        if (l.column >= tl.column() && l.column <= br.column()) {
            rebuild();
            return;
        }
    // Sent row by row, because one dataChanged range must lie under a single parent and
    // neighbouring proxy rows may sit in different groups.
    for (int r = tl.row(); r <= br.row(); ++r) {
        const QModelIndex a = indexOfProxyRow(r, tl.column());
        if (a.isValid())
            Q_EMIT dataChanged(a, a.siblingAtColumn(br.column()), roles);
    }
}

} // namespace kovira
