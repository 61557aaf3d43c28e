/*
 * Shows a flat server-mode model as a two-level tree. One GROUP BY statement supplies the top
 * level, and the rows of a group come from a ServerModeModel that groupRows() builds when they are
 * first asked for. A reset or layout change of the flat model, like a new grouping column, leads
 * to reload(), which discards groups and child models and reads the groups again. An index with
 * internalId 0 is a group row; a row inside group g carries g + 1. Reading cells through const
 * methods still opens and drops child models and moves the usage clock, which is why those members
 * are mutable.
 */
#include "core/model/grid/ServerGroupingModel.h"

#include "core/model/grid/GridRows.h"
#include "database/Database.h"

#include <QFont>
#include <QSqlQuery>

namespace kovira {

namespace {

// Travels in the same Binds as the names ServerModeModel makes itself (gq_c0, gq_q, gq_k and so
// on), so it must stay different from them.
const QString kGroupBind = QStringLiteral("gq_group");

// The empty text for None never reaches the SQL, since readGroups() skips such columns first.
QString aggregate(SummaryKind kind, const QString &field)
{
    switch (kind) {
    case SummaryKind::Sum: return QStringLiteral("SUM(%1)").arg(field);
    case SummaryKind::Count: return QStringLiteral("COUNT(%1)").arg(field);
    case SummaryKind::Average: return QStringLiteral("AVG(%1)").arg(field);
    case SummaryKind::Min: return QStringLiteral("MIN(%1)").arg(field);
    case SummaryKind::Max: return QStringLiteral("MAX(%1)").arg(field);
    case SummaryKind::None: break;
    }
    return {};
}

} // namespace

ServerGroupingModel::ServerGroupingModel(ServerModeModel *flat, QObject *parent) : QAbstractItemModel(parent), m_flat(flat)
{
    // The groups follow the grid's filter and sort.
    connect(m_flat, &QAbstractItemModel::modelReset, this, &ServerGroupingModel::reload);
    // A sort of the flat model arrives as layoutChanged. Child models copy the sort when they are
    // built, so they have to be rebuilt.
    connect(m_flat, &QAbstractItemModel::layoutChanged, this, &ServerGroupingModel::reload);
}

ServerGroupingModel::~ServerGroupingModel() = default;

void ServerGroupingModel::setGroupColumn(int column, Qt::SortOrder order)
{
    // Columns from baseColumnCount() on are the attached ones, which are not in the FROM item, so
    // grouping by them falls back to no grouping.
    if (column >= m_flat->baseColumnCount())
        column = -1;
    m_column = column;
    m_order = order;
    reload();
}

void ServerGroupingModel::reload()
{
    // The models are dropped before the groups are cleared so that their statement counts are
    // carried over first.
    beginResetModel();
    dropGroupModels();
    m_groups.clear();
    m_lastError.clear();
    if (m_column >= 0)
        readGroups();
    endResetModel();
}

void ServerGroupingModel::dropGroupModels()
{
    for (Group &g : m_groups)
        if (g.rows) {
            m_droppedQueries += g.rows->queriesRun();
            g.rows.reset();
        }
}

// Needs m_column >= 0 and an empty m_groups. The result columns are the group value at 0, COUNT(*)
// at 1 and the summaries from 2 on, in the order of summaryColumns.
void ServerGroupingModel::readGroups()
{
    const GridColumn &gc = m_flat->column(m_column);
    QStringList select{gc.field, QStringLiteral("COUNT(*)")};
    QList<int> summaryColumns;
    for (int c = 0; c < m_flat->columnCount(); ++c) {
        const GridColumn &col = m_flat->column(c);
        if (col.summary == SummaryKind::None)
            continue;
        select << aggregate(col.summary, col.field);
        summaryColumns << c;
    }
    const QString dir = m_order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    Binds binds;
    // Nulls first going up, last going down, on both engines.
    const QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_flat->source().fromItem()
        + m_flat->filterSql(binds) + QStringLiteral(" GROUP BY ") + gc.field + QStringLiteral(" ORDER BY CASE WHEN ") + gc.field
        + QStringLiteral(" IS NULL THEN 0 ELSE 1 END") + dir + QStringLiteral(", ") + gc.field + dir;
    try {
        // Counted before the call, so a statement that fails is counted too.
        ++m_ownQueries;
        QSqlQuery &q = m_flat->database().exec(sql, binds);
        while (q.next()) {
            Group g;
            g.value = q.value(0);
            g.count = q.value(1).toLongLong();
            for (qsizetype i = 0; i < summaryColumns.size(); ++i) {
                const GridColumn &col = m_flat->column(summaryColumns.at(i));
                const QVariant raw = q.value(int(i) + 2);
                QVariant v;
                // Counts become 64-bit integers and averages doubles, while a Money average goes
                // through the column's normalise() like the other aggregates.
                if (col.summary == SummaryKind::Count)
                    v = raw.toLongLong();
                else if (col.summary == SummaryKind::Average && col.type != ColumnType::Money)
                    v = raw.isNull() ? QVariant() : QVariant(raw.toDouble());
                else
                    v = col.normalise(raw);
                g.summaries.insert(summaryColumns.at(i), v);
            }
            m_groups.push_back(std::move(g));
        }
        q.finish();
    } catch (const DbError &e) {
        // A failure halfway through leaves no partial list. The signal goes out while reload()
        // still has the model reset open.
        m_groups.clear();
        m_lastError = e.message();
        Q_EMIT fetchFailed(m_lastError);
    }
}

int ServerGroupingModel::groupOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    // A row inside group 2 has internalId 3, and 3 - 1 gives 2 again; the range check turns an
    // index from before a reload into -1 when its group no longer exists.
    const int g = index.internalId() == 0 ? index.row() : int(index.internalId()) - 1;
    return g >= 0 && g < groupCount() ? g : -1;
}

QVariant ServerGroupingModel::groupValue(int group) const
{
    return group >= 0 && group < groupCount() ? m_flat->column(m_column).normalise(m_groups[group].value) : QVariant();
}

int ServerGroupingModel::groupRowCount(int group) const
{
    // Qt counts rows in int, so a larger group is cut off at the int maximum.
    return group >= 0 && group < groupCount() ? int(qMin<qint64>(m_groups[group].count, std::numeric_limits<int>::max())) : 0;
}

QVariant ServerGroupingModel::groupSummary(int group, int column) const
{
    return group >= 0 && group < groupCount() ? m_groups[group].summaries.value(column) : QVariant();
}

QString ServerGroupingModel::groupText(int group) const
{
    if (group < 0 || group >= groupCount())
        return {};
    const GridColumn &c = m_flat->column(m_column);
    // The three texts are put in by one arg() call, so a "%2" inside a title or value is not taken
    // for a placeholder.
    return QStringLiteral("%1 : %2 (%3)").arg(c.title(), c.displayText(groupValue(group)), QString::number(m_groups[group].count));
}

QString ServerGroupingModel::groupKey(int group) const
{
    if (group < 0 || group >= groupCount())
        return {};
    const QVariant &v = m_groups[group].value;
    // The control character keeps the null group apart from groups whose text is empty or "null".
    return v.isNull() ? QStringLiteral("\x01null") : v.toString();
}

// The group owns the returned model. A later call for another group may evict it and a reload
// destroys it, so callers should not keep the pointer.
ServerModeModel *ServerGroupingModel::groupRows(int group) const
{
    if (group < 0 || group >= groupCount())
        return nullptr;
    const Group &g = m_groups[group];
    g.used = ++m_clock;
    if (g.rows)
        return g.rows.get();

    // Keep the models of the groups last looked at only.
    int open = 0;
    // The group asked for has no model at this point, so it cannot be picked for eviction. With a
    // limit of 16 and 16 open, the one with the smallest used stamp goes.
    const Group *oldest = nullptr;
    for (const Group &other : m_groups)
        if (other.rows) {
            ++open;
            if (!oldest || other.used < oldest->used)
                oldest = &other;
        }
    if (open >= m_maxOpen && oldest) {
        m_droppedQueries += oldest->rows->queriesRun();
        oldest->rows.reset();
    }

    // A copy, so the flat model's own source stays as it is.
    ServerModeSource source = m_flat->source();
    const QString field = m_flat->column(m_column).field;
    // "= NULL" matches nothing in SQL, so the null group needs IS NULL and no bind.
    const QString inGroup = g.value.isNull() ? field + QStringLiteral(" IS NULL") : field + QStringLiteral(" = :") + kGroupBind;
    // The brackets keep an OR in the source's condition from escaping the group: "a = 1 OR b = 2"
    // becomes "(a = 1 OR b = 2) AND City = :gq_group".
    source.condition = source.condition.trimmed().isEmpty() ? inGroup : u'(' + source.condition + QStringLiteral(") AND ") + inGroup;
    if (!g.value.isNull())
        source.binds.insert(kGroupBind, g.value);
    auto rows = std::make_unique<ServerModeModel>(m_flat->database(), source);
    rows->setWindowSize(m_flat->windowSize());
    rows->setConditions(m_flat->conditions());
    rows->setQuickFilter(m_flat->quickFilter());
    rows->sort(m_flat->sortColumn(), m_flat->sortOrder());
    // Comes after the setters above because they go through resetCache(), which sets the row count
    // back to unknown.
    rows->setKnownRowCount(g.count);
    connect(rows.get(), &ServerModeModel::fetchFailed, this, &ServerGroupingModel::fetchFailed);
    g.rows = std::move(rows);
    return g.rows.get();
}

int ServerGroupingModel::openGroupModels() const
{
    int n = 0;
    for (const Group &g : m_groups)
        n += g.rows ? 1 : 0;
    return n;
}

qint64 ServerGroupingModel::queriesRun() const
{
    // Statements of evicted models stay in the sum through m_droppedQueries, so the total does not
    // fall when a model is dropped.
    qint64 n = m_ownQueries + m_droppedQueries;
    for (const Group &g : m_groups)
        if (g.rows)
            n += g.rows->queriesRun();
    return n;
}

QVariant ServerGroupingModel::leafValue(const QModelIndex &index, int column) const
{
    if (!index.isValid() || isGroup(index))
        return {};
    ServerModeModel *rows = groupRows(groupOf(index));
    return rows ? rows->value(index.row(), column) : QVariant();
}

QModelIndex ServerGroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < groupCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (!isGroup(parent) || parent.column() != 0 || row >= groupRowCount(parent.row()))
        return {};
    // Rows of group 0 carry 1, which leaves 0 free to mark the group rows themselves.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ServerGroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || isGroup(child))
        return {};
    // Parents are given in column 0, the one column under which index() and rowCount() accept
    // children.
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int ServerGroupingModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return groupCount();
    if (!isGroup(parent) || parent.column() != 0)
        return 0;
    // The group's count came with the groups: expanding it reads no COUNT.
    return groupRowCount(parent.row());
}

int ServerGroupingModel::columnCount(const QModelIndex &) const { return m_flat->columnCount(); }

bool ServerGroupingModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant ServerGroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isGroup(index)) {
        const int g = index.row();
        switch (role) {
        case Qt::DisplayRole: return index.column() == 0 ? groupText(g) : QVariant();
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        case Qt::ToolTipRole: {
            QStringList sums;
            for (auto it = m_groups[g].summaries.constBegin(); it != m_groups[g].summaries.constEnd(); ++it)
                sums << m_flat->column(it.key()).title() + QStringLiteral(": ") + summaryText(m_flat->column(it.key()), it.value());
            // Without summary columns an invalid value is returned, so no empty tooltip appears.
            return sums.isEmpty() ? QVariant() : QVariant(sums.join(u'\n'));
        }
        default: return {};
        }
    }
    // Each cell read goes through groupRows() and renews the group's stamp, so groups being
    // painted are the last to be evicted.
    ServerModeModel *rows = groupRows(groupOf(index));
    return rows ? rows->data(rows->index(index.row(), index.column()), role) : QVariant();
}

QVariant ServerGroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_flat->headerData(section, orientation, role);
}

Qt::ItemFlags ServerGroupingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    ServerModeModel *rows = groupRows(groupOf(index));
    // Tells views not to ask for children of a row inside a group.
    return (rows ? rows->flags(rows->index(index.row(), index.column())) : Qt::ItemIsEnabled) | Qt::ItemNeverHasChildren;
}

// m_order is set first because the flat model's layoutChanged already triggers a reload. The
// reload at the end covers the case where the flat model has this column and order already and
// returns without a signal.
void ServerGroupingModel::sort(int column, Qt::SortOrder order)
{
    // Clicking the grouping column orders the groups; the rows inside follow the grid's sort.
    if (column == m_column)
        m_order = order;
    m_flat->sort(column, order); // reloads through layoutChanged
    if (column == m_column)
        reload();
}

} // namespace kovira
