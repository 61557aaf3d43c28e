/*
 * Filters and sorts a grid's rows by values read straight from the grid model with source row
 * numbers, not through data(). setGridModel() has to come before setConditions(), which resolves
 * each field to a column number against that model. A change of filter ends in invalidateFilter(),
 * which makes Qt run filterAcceptsRow() over the rows again.
 */
#include "core/model/grid/GridProxy.h"

#include "database/GreekFold.h"

namespace kovira {

GridFilterProxy::GridFilterProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(Qt::EditRole);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // With numeric mode off, digits compare as characters: the text "10" sorts before "2".
    m_collator.setNumericMode(false);
}

void GridFilterProxy::setGridModel(GridDataModel *model)
{
    m_model = model;
    setSourceModel(model);
    setConditions(m_conditions);
}

void GridFilterProxy::setQuickFilter(const QString &text)
{
    const QString t = text.trimmed();
    if (t == m_quick)
        return;
    m_quick = t;
    // Folded once here, so that filterAcceptsRow() need not fold the search text for each cell.
    m_quickFolded = greekFold(t);
    invalidateFilter();
}

void GridFilterProxy::setConditions(const QList<FilterCondition> &conditions)
{
    m_conditions.clear();
    m_conditionColumns.clear();
    for (const FilterCondition &c : conditions) {
        const int col = m_model ? m_model->columnIndex(c.field) : -1;
        if (col < 0)
            continue;
        m_conditions << c;
        // Grows in step with m_conditions: entry i is the column of condition i, as
        // filterAcceptsRow() expects.
        m_conditionColumns << col;
    }
    invalidateFilter();
}

// A row must meet every condition and then, if a quick filter is set, match it in at least one
// column.
bool GridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_model || sourceParent.isValid())
        return true;
    for (qsizetype i = 0; i < m_conditions.size(); ++i) {
        const int col = m_conditionColumns.at(i);
        if (!m_conditions.at(i).matches(m_model->column(col), m_model->value(sourceRow, col)))
            return false;
    }
    if (m_quickFolded.isEmpty())
        return true;
    for (int col = 0; col < m_model->columnCount(); ++col)
        if (quickFilterMatches(m_model->column(col), m_model->value(sourceRow, col), m_quickFolded))
            return true;
    return false;
}

bool GridFilterProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!m_model)
        return QSortFilterProxyModel::lessThan(left, right);
    const int col = left.column();
    const int c = compareValues(m_model->column(col).type, m_model->value(left.row(), col), m_model->value(right.row(), col), m_collator);
    if (c != 0)
        return c < 0;
    return left.row() < right.row(); // stable: equal values keep the source order
}

} // namespace kovira
