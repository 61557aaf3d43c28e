#pragma once

#include "core/model/grid/GridModel.h"
#include "database/Binds.h"
#include "reference/model/ReferenceScope.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace kovira {
class Database;
}

namespace kovira::reference {

// One editable list over one table, always inside the company: reads filter on the
// company column (and on the visible shops when the table has a shop column), writes stamp
// the company and touch only rows of the company. Rows are edited in memory and written
// by store(); deletes go through the table's delete procedure.
struct TableSpec {
    QString table;
    QString key;               // identity column
    QString companyColumn;     // empty: the table is shared by the companies
    QString shopColumn;        // empty: no shop filter
    // A parent table that carries the company for tables without one (column of this
    // table -> key of the parent, parent's company column).
    QString parentTable, parentLink, parentKey, parentCompanyColumn;
    QList<GridColumn> columns; // the key first
    QString orderBy;
    QString deleteProcedure;   // called with @User_id and deleteKeyParam
    QString deleteKeyParam;
    // Columns store() writes (empty: every column but the key); others are shown only.
    QStringList writeColumns;
    // A further condition an existing row must meet to be changed (a used approval code
    // is never rewritten).
    QString updateCondition;
    // Called after rows were written, inside the same transaction (per-shop rows).
    QString afterStoreProcedure;
    // Columns read through an SQL expression of the row (a looked-up name): lower-cased
    // field -> expression. Shown only, never written. The expressions are the program's
    // own text, never typed by a user.
    QHash<QString, QString> expressions;
    void addExpression(const GridColumn &column, const QString &sql);
};

class ScopedTable : public QObject {
    Q_OBJECT
public:
    ScopedTable(Database &db, Scope scope, TableSpec spec, QObject *parent = nullptr);

    const TableSpec &spec() const { return m_spec; }
    const Scope &scope() const { return m_scope; }
    GridTableModel *model() const { return m_model; }

    // A column held at a fixed value: the list shows only rows with it, new rows get it.
    void setFixed(const QString &column, const QVariant &value);
    QVariant fixed(const QString &column) const { return m_fixed.value(column.toLower()); }
    void clearFixed() { m_fixed.clear(); }
    // A column's header text. The model is replaced (give model() to the grid again) and
    // its rows dropped, so call it before load(); false when the caption was already that.
    bool setCaption(const QString &field, const QString &caption);
    // Starting values of new rows.
    void setDefaults(const QVariantMap &defaults) { m_defaults = defaults; }

    // Reads the rows; throws DbError.
    int load();
    bool isLoaded() const { return m_loaded; }
    int rowCount() const { return m_model->rowCount(); }
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);
    qint64 id(int row) const;

    // A new row (not yet written) with the defaults; returns its row.
    int insertRow();
    bool hasChanges() const { return !m_dirty.isEmpty(); }
    bool isNew(int row) const { return id(row) <= 0; }
    bool isDirty(int row) const { return m_dirty.contains(row); }
    // Drops the changes of one row (a new row disappears).
    void cancelRow(int row);
    // Writes every changed row in one transaction; throws DbError (nothing written).
    // Returns the number of rows written. A row that leaves a required column of the table
    // empty is refused before anything is written, the column named by its caption.
    int store();
    // The first changed row missing a required column, as the refusal names it; empty
    // when every changed row is complete.
    QString missingRequired();
    // Deletes through the delete procedure; returns its value (1 deleted). A new row is
    // simply dropped (returns 1).
    int remove(int row);

Q_SIGNALS:
    void stored();

private:
    void makeModel();
    QString scopeCondition(Binds &binds) const;
    QString selectList() const;
    bool isExpression(const QString &field) const { return m_spec.expressions.contains(field.toLower()); }
    int columnOf(const QString &field) const;

    Database &m_db;
    Scope m_scope;
    TableSpec m_spec;
    GridTableModel *m_model;
    QHash<QString, QVariant> m_fixed; // lower-cased column -> value
    QVariantMap m_defaults;
    QSet<int> m_dirty;
    bool m_loaded = false;
    QStringList m_required; // NOT NULL columns without a default, read once
    bool m_requiredRead = false;
};

} // namespace kovira::reference
