#pragma once

// Grouping of a server-mode grid by one column: one GROUP BY over the rows that pass the
// user's filter gives the groups with their counts and the summaries of the summary
// columns; the rows of a group are read only when it is expanded, one window at a time,
// by a server-mode model of their own (the grid's filter and sort plus "column = value").
// The models of the groups last looked at are kept; the others are dropped and read again
// when needed, so memory does not grow with the number of groups opened.

#include "core/model/grid/ServerModeModel.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace kovira {

class ServerGroupingModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // flat: the grid's model, whose source, filter and sort the groups follow.
    explicit ServerGroupingModel(ServerModeModel *flat, QObject *parent = nullptr);
    ~ServerGroupingModel() override;

    // The grouping column (-1: none) and the order of the groups.
    void setGroupColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int groupColumn() const { return m_column; }
    Qt::SortOrder groupOrder() const { return m_order; }
    // Reads the groups again (after the filter or the sort changed).
    void reload();

    int groupCount() const { return int(m_groups.size()); }
    bool isGroup(const QModelIndex &index) const { return index.isValid() && index.internalId() == 0; }
    // The group a row belongs to (the group row itself, or a row inside it); -1 for none.
    int groupOf(const QModelIndex &index) const;
    QVariant groupValue(int group) const;
    int groupRowCount(int group) const;
    // A summary column's value over the group's rows (null when the column has none).
    QVariant groupSummary(int group, int column) const;
    // "Πόλη : Αθήνα (12)", as the ordinary grid's groups read.
    QString groupText(int group) const;
    QString groupKey(int group) const;
    // The model of a group's rows (made when first needed).
    ServerModeModel *groupRows(int group) const;
    // A row's value inside its group (native type).
    QVariant leafValue(const QModelIndex &index, int column) const;
    // Models of groups kept at most.
    void setMaxOpenGroups(int groups) { m_maxOpen = qMax(1, groups); }
    int openGroupModels() const;

    // Statements run by the grouping (tests and benchmarks): the GROUP BY queries and
    // those of the groups' rows.
    qint64 queriesRun() const;
    QString lastError() const { return m_lastError; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    void fetchFailed(const QString &message) const;

private:
    struct Group {
        QVariant value;
        qint64 count = 0;
        QHash<int, QVariant> summaries;
        mutable std::unique_ptr<ServerModeModel> rows;
        mutable quint64 used = 0;
    };
    void readGroups();
    void dropGroupModels();

    ServerModeModel *m_flat;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::vector<Group> m_groups;
    int m_maxOpen = 16;
    mutable quint64 m_clock = 0;
    mutable qint64 m_ownQueries = 0;
    mutable qint64 m_droppedQueries = 0;
    QString m_lastError;
};

} // namespace kovira
