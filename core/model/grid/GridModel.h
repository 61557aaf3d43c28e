#pragma once

// The models a grid shows. GridDataModel is the common base: fixed columns (GridColumn),
// values in native types, display texts formatted by the column, and the edit policy of
// quick edit (editing on or off, computed columns locked). GridTableModel keeps its rows
// in memory (the ordinary grid); ServerModeModel (ServerModeModel.h) pages a large table.

#include "core/model/grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QVariant>

class QSqlQuery;

namespace kovira {

struct ResultSet;

enum class FilterOp {
    Equals,
    NotEquals,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Contains,
    StartsWith,
    IsNull,
    NotNull,
    // The user's own pattern with the filter's wildcards (ServerModeModel::setWildcards).
    Like,
    NotLike,
    NotContains,
    EndsWith,
};
// The comparisons whose value is a text pattern (prepared by ServerModeModel::preparePattern).
bool isPatternOp(FilterOp op);

// One condition of the user's filter on one column.
struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Equals;
    QVariant value;
    // The same rule the server-mode SQL applies: texts compared folded (Greek case and
    // accents ignored), other types by value; a null value matches only IsNull. Like and
    // NotLike take "%" and "_" as their wildcards.
    bool matches(const GridColumn &column, const QVariant &value) const;
};

// True when the folded display text of a searchable column holds the folded text.
bool quickFilterMatches(const GridColumn &column, const QVariant &value, const QString &foldedText);

class GridDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // headerData(section, Horizontal, FieldRole): the bound field name.
    static constexpr int FieldRole = Qt::UserRole + 1;

    explicit GridDataModel(QList<GridColumn> columns, QObject *parent = nullptr);

    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    // The column bound to field (any case), or -1.
    int columnIndex(const QString &field) const { return findColumn(m_columns, field); }
    virtual bool isServerMode() const { return false; }
    // A header text that depends on what the form shows (the page of a list).
    void setColumnCaption(int column, const QString &caption);

    // The native value of a cell (null for a null field).
    virtual QVariant value(int row, int column) const = 0;
    // What a row adds to its column's footer summary (null adds nothing): the cell's value
    // unless the model signs or leaves out some rows.
    virtual QVariant summand(int row, int column) const { return value(row, column); }

    // Quick edit: cells accept typing only while editing is on, and never in a locked
    // or read-only column.
    void setEditingEnabled(bool on);
    bool editingEnabled() const { return m_editing; }
    void setColumnLocked(int column, bool locked);
    bool isColumnLocked(int column) const { return m_locked.contains(column); }
    bool isCellEditable(int column) const;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // A value typed in quick edit; the form writes it to the database.
    void cellEdited(int row, const QString &field, const QVariant &value);
    // A typed value the column cannot hold (a word in a number column) or that could not
    // be written; the cell keeps its value.
    void cellRefused(int row, const QString &field, const QVariant &typed, const QString &reason);

protected:
    // Keeps an edited value; false refuses it.
    virtual bool storeValue(int row, int column, const QVariant &value);

private:
    QList<GridColumn> m_columns;
    QSet<int> m_locked;
    bool m_editing = false;
};

// Rows kept in memory, filled from a query or by the caller.
class GridTableModel : public GridDataModel {
    Q_OBJECT
public:
    explicit GridTableModel(QList<GridColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant value(int row, int column) const override;

    // Every row of the query; result fields are matched to columns by name (any case),
    // columns without a field stay null. Returns the number of rows read.
    int load(QSqlQuery &query);
    // Rows of values in column order (normalised to the columns' types).
    void setRows(const QList<QVariantList> &rows);
    // The rows of a procedure's result set, its columns matched to the grid's by name (any
    // case); grid columns the set lacks stay null.
    void loadResult(const ResultSet &rows);
    void appendRow(const QVariantList &row);
    void setValue(int row, int column, const QVariant &value);
    void clear();
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

protected:
    bool storeValue(int row, int column, const QVariant &value) override;

private:
    QVariantList normalised(const QVariantList &row) const;
    QList<QVariantList> m_rows;
};

} // namespace kovira
