/*
 * Runs a stored SELECT and serves its whole result to Qt views as a read-only table. Nothing is
 * read on construction or by setSql(); rows and column names appear with reopen(), which replaces
 * both together inside a model reset. Name lookups go through column(), which ignores case.
 */
#include "core/pick/model/LookupDataset.h"

#include "database/Database.h"
#include "database/Procedure.h"

namespace kovira {

LookupDataset::LookupDataset(Database *db, QString sql, Binds binds, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_sql(std::move(sql)), m_binds(std::move(binds))
{
}

// With no database, reopen() only marks the dataset open and leaves the given columns and the
// empty row list alone.
LookupDataset *LookupDataset::empty(const QStringList &columns, QObject *parent)
{
    auto *d = new LookupDataset(nullptr, QString(), {}, parent);
    d->m_columns = columns;
    return d;
}

void LookupDataset::reopen()
{
    if (!m_db) {
        m_open = true;
        return;
    }
    // The query runs before beginResetModel(), so an exception leaves the old rows in place and no
    // reset half done.
    ResultSet rows = ResultSet::fromQuery(m_db->exec(m_sql, m_binds));
    beginResetModel();
    m_columns = std::move(rows.columns);
    m_rows = std::move(rows.rows);
    m_open = true;
    endResetModel();
}

int LookupDataset::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int LookupDataset::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant LookupDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    // value() gives an invalid QVariant when a row holds fewer cells than there are columns.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row()).value(index.column());
    return {};
}

QVariant LookupDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

int LookupDataset::column(const QString &name) const
{
    // With duplicate names the first column wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant LookupDataset::value(int row, const QString &columnName) const
{
    const int c = column(columnName);
    if (c < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(c);
}

} // namespace kovira
