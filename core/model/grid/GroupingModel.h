#pragma once

// Groups the rows of an ordinary grid by one or more columns: a tree whose inner rows
// are the groups ("Πελάτης : Παπαδόπουλος (12)") and whose leaves are the rows of the
// sorted and filtered grid. Built again whenever those rows change; cheap (one pass
// with a hash per level) next to what the view costs.

#include "core/model/grid/GridProxy.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace kovira {

class GroupingModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Level {
        int column;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    explicit GroupingModel(GridFilterProxy *rows, QObject *parent = nullptr);

    void setLevels(const QList<Level> &levels);
    QList<Level> levels() const { return m_levels; }

    bool isGroup(const QModelIndex &index) const;
    // A leaf's row in the filtered rows (the proxy), or -1 for a group row.
    int proxyRow(const QModelIndex &index) const;
    QModelIndex indexOfProxyRow(int proxyRow, int column = 0) const;
    // Group rows: their level (0 outermost), value, number of rows and caption.
    int groupLevel(const QModelIndex &index) const;
    QVariant groupValue(const QModelIndex &index) const;
    int groupRowCount(const QModelIndex &index) const;
    QString groupText(const QModelIndex &index) const;
    // A key naming the group by its values from the outermost level (keeps expansion
    // across rebuilds).
    QString groupKey(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Node {
        Node *parent = nullptr;
        int row = 0;   // position among the parent's children
        int level = -1; // -1 for the root
        QVariant value;
        QString key;
        int count = 0; // data rows below
        std::vector<Node *> groups; // child groups (inner levels)
        QList<int> leaves;          // proxy rows (innermost level)
    };

    void rebuild();
    void build();
    Node *nodeOf(const QModelIndex &parentIndex) const;
    void onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles);

    GridFilterProxy *m_rows;
    QList<Level> m_levels;
    std::vector<std::unique_ptr<Node>> m_nodes;
    Node m_root;
    // proxy row -> (parent node, position) of its leaf
    std::vector<std::pair<Node *, int>> m_leafOf;
};

} // namespace kovira
