/*
 * Shows a source model's rows unchanged and appends text columns that translate an id of the same
 * row into a name. Row numbers are the same in both models, so reads, edits and row signals pass
 * through without mapping. The source is held as a plain pointer and has to outlive this model.
 * Names arrive separately through setNames; until then the added cells are empty.
 */
#include "reference/model/catalog/NamedColumnsModel.h"

namespace kovira::reference::catalog {

// Static and fed from the parameters, because it runs for the base class before the members exist.
// The loop changes copies, so the caller's list stays as it was.
QList<GridColumn> NamedColumnsModel::allColumns(const GridTableModel *source, const QList<Named> &named)
{
    QList<GridColumn> cols = source->columns();
    for (Named n : named) {
        n.column.readOnly = true;
        n.column.type = ColumnType::Text;
        cols << n.column;
    }
    return cols;
}

NamedColumnsModel::NamedColumnsModel(GridTableModel *source, QList<Named> named, QObject *parent)
    : GridDataModel(allColumns(source, named), parent), m_source(source), m_named(std::move(named))
{
    // Both lists run parallel to m_named: the same position means the same added column.
    for (const Named &n : std::as_const(m_named)) {
        m_idColumns << source->columnIndex(n.idField);
        m_names << QHash<qint64, QString>();
    }
    // Locks and the editing state are copied once, at construction.
    for (int c = 0; c < source->columns().size(); ++c)
        if (source->isColumnLocked(c))
            setColumnLocked(c, true);
    setEditingEnabled(source->editingEnabled());
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int a, int b) { beginInsertRows({}, a, b); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int a, int b) { beginRemoveRows({}, a, b); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // Widened to the full row, since a changed id in a source column also changes the name shown
    // further right.
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        Q_EMIT dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
    });
}

void NamedColumnsModel::setNames(const QString &field, const QHash<qint64, QString> &names)
{
    for (int i = 0; i < m_named.size(); ++i)
        if (m_named.at(i).column.field.compare(field, Qt::CaseInsensitive) == 0)
            m_names[i] = names;
    // With no rows there is no valid index range to announce.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int NamedColumnsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_source->rowCount(); }

QVariant NamedColumnsModel::value(int row, int column) const
{
    const int own = m_source->columns().size();
    if (column < own)
        return m_source->value(row, column);
    // With 4 source columns, column 5 is added column 1. An id field the source lacks leaves its
    // column empty.
    const int i = column - own;
    if (i >= m_named.size() || m_idColumns.at(i) < 0)
        return {};
    const QVariant id = m_source->value(row, m_idColumns.at(i));
    if (id.isNull())
        return {};
    // An id without a known name gives an empty text.
    return m_names.at(i).value(id.toLongLong());
}

bool NamedColumnsModel::storeValue(int row, int column, const QVariant &value)
{
    if (column >= m_source->columns().size())
        return false;
    // Through the source's own edit path, so its list marks the row changed.
    const bool wasEditing = m_source->editingEnabled();
    // The source may have editing off, so it is switched on for this one write and then put back
    // as it was.
    m_source->setEditingEnabled(true);
    const bool ok = m_source->setData(m_source->index(row, column), value, Qt::EditRole);
    m_source->setEditingEnabled(wasEditing);
    return ok;
}

} // namespace kovira::reference::catalog
