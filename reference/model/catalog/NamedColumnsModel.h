#pragma once

// A list's rows with the names behind its id columns: the rows and their editing stay in
// the source model (so the list's store sees every typed cell); each added column shows
// the name of the id in another column of the same row (a shop's name, a category's
// title).
#include "core/model/grid/GridModel.h"

#include <QHash>

namespace kovira::reference::catalog {

class NamedColumnsModel : public GridDataModel {
    Q_OBJECT
public:
    struct Named {
        QString idField;   // the source column holding the id
        GridColumn column; // the added, read-only column
    };

    NamedColumnsModel(GridTableModel *source, QList<Named> named, QObject *parent = nullptr);

    GridTableModel *source() const { return m_source; }
    // The names of one added column (id -> text).
    void setNames(const QString &field, const QHash<qint64, QString> &names);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant value(int row, int column) const override;

protected:
    bool storeValue(int row, int column, const QVariant &value) override;

private:
    static QList<GridColumn> allColumns(const GridTableModel *source, const QList<Named> &named);

    GridTableModel *m_source;
    QList<Named> m_named;
    QList<int> m_idColumns; // source column of each added column
    QList<QHash<qint64, QString>> m_names;
};

} // namespace kovira::reference::catalog
