#pragma once

// Sorting and filtering of an ordinary (in-memory) grid: the quick filter and the
// column conditions, applied with the same rules the server mode turns into SQL.

#include "core/model/grid/GridModel.h"

#include <QCollator>
#include <QSortFilterProxyModel>

namespace kovira {

class GridFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridFilterProxy(QObject *parent = nullptr);

    void setGridModel(GridDataModel *model);
    GridDataModel *gridModel() const { return m_model; }

    void setQuickFilter(const QString &text);
    QString quickFilter() const { return m_quick; }
    // Conditions on unknown fields are dropped.
    void setConditions(const QList<FilterCondition> &conditions);
    QList<FilterCondition> conditions() const { return m_conditions; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    GridDataModel *m_model = nullptr;
    QString m_quick, m_quickFolded;
    QList<FilterCondition> m_conditions;
    QList<int> m_conditionColumns;
    QCollator m_collator;
};

} // namespace kovira
