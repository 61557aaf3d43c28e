#pragma once

#include "database/Binds.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kovira {

class Database;

// The rows behind a lookup list: one SELECT with bound values, kept in memory and read
// again on reopen(). The objectName is the list source's name shown by a refresh.
class LookupDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    LookupDataset(Database *db, QString sql, Binds binds = {}, QObject *parent = nullptr);
    // A dataset that is never read (for example a scope that allows no rows): always empty.
    static LookupDataset *empty(const QStringList &columns, QObject *parent = nullptr);

    // Changes the statement; the rows are read at the next reopen().
    void setSql(const QString &sql, const Binds &binds = {})
    {
        m_sql = sql;
        m_binds = binds;
    }

    // Reads the rows again; throws DbError when the database fails (the rows stay as they were).
    void reopen();
    bool isOpen() const { return m_open; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column index by name (case-insensitive), or -1.
    int column(const QString &name) const;
    QVariant value(int row, const QString &column) const;
    const QStringList &columns() const { return m_columns; }

private:
    Database *m_db;
    QString m_sql;
    Binds m_binds;
    QStringList m_columns;
    QList<QVariantList> m_rows;
    bool m_open = false;
};

} // namespace kovira
