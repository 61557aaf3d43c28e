/*
 * Builds the SQL behind an editable list of one table's rows and keeps the list's unsaved edits.
 * load() fills the grid model through a SELECT made from the TableSpec, edits collect row numbers
 * in m_dirty, and store() turns those rows into INSERTs or UPDATEs in one transaction.
 * scopeCondition() serves reading, rereading and updating alike, so a row that could not be loaded
 * cannot be updated either. Rows are known by their position in the model, so whatever removes a
 * row must also renumber m_dirty. A row without a positive key counts as new, which decides
 * between INSERT and UPDATE and between a plain drop and the delete procedure.
 */
#include "reference/model/ScopedTable.h"

#include "core/model/lists/ListChanges.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QSqlQuery>

#include <algorithm>

namespace kovira::reference {

ScopedTable::ScopedTable(Database &db, Scope scope, TableSpec spec, QObject *parent)
    : QObject(parent), m_db(db), m_scope(std::move(scope)), m_spec(std::move(spec)), m_model(nullptr)
{
    // Field names are pasted into the SQL text as they are, since a column name cannot be bound as
    // a value.
    for (const GridColumn &c : m_spec.columns)
        Q_ASSERT(isValidFieldName(c.field));
    makeModel();
}

void ScopedTable::makeModel()
{
    m_model = new GridTableModel(m_spec.columns, this);
    m_model->setEditingEnabled(!m_scope.offline);
    // The key identifies the row in store(), cancelRow() and remove(), so the user must not be
    // able to type over it.
    if (int k = columnOf(m_spec.key); k >= 0)
        m_model->setColumnLocked(k, true);
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &, const QVariant &) { m_dirty.insert(row); });
}

bool ScopedTable::setCaption(const QString &field, const QString &caption)
{
    const int c = columnOf(field);
    if (c < 0 || m_spec.columns[c].caption == caption)
        return false;
    m_spec.columns[c].caption = caption;
    const bool editing = m_model->editingEnabled();
    // A grid may still hold the old model until it is given the new one.
    GridTableModel *old = m_model;
    // Without this, an edit in the old model would mark a row number of the new one as changed.
    disconnect(old, nullptr, this, nullptr);
    old->deleteLater();
    makeModel();
    // makeModel() sets editing from the scope alone, so the state the previous model had is put
    // back.
    m_model->setEditingEnabled(editing);
    m_dirty.clear();
    m_loaded = false;
    return true;
}

void TableSpec::addExpression(const GridColumn &column, const QString &sql)
{
    GridColumn c = column;
    c.readOnly = true;
    columns << c;
    // The key is lower-cased because selectList() and isExpression() look it up that way.
    expressions.insert(c.field.toLower(), sql);
}

int ScopedTable::columnOf(const QString &field) const { return m_model->columnIndex(field); }

// Keeps the order of m_spec.columns, which cancelRow() relies on when it reads results by
// position. A plain field gives "name", one with an expression gives "(expression) AS name".
QString ScopedTable::selectList() const
{
    QStringList cols;
    for (const GridColumn &c : m_spec.columns) {
        const QString expr = m_spec.expressions.value(c.field.toLower());
        cols << (expr.isEmpty() ? c.field : u'(' + expr + QStringLiteral(") AS ") + c.field);
    }
    return cols.join(QStringLiteral(", "));
}

// Takes effect at the next load(); rows already in the model stay as they are. store() writes the
// fixed value over whatever the cell holds.
void ScopedTable::setFixed(const QString &column, const QVariant &value)
{
    Q_ASSERT(isValidFieldName(column));
    m_fixed.insert(column.toLower(), value);
}

// Returns the WHERE text and adds its values to `binds`, so both must go into the same statement.
// With a company column and one fixed column the result reads "company = :scope_company AND column
// = :fixed_0". It is never empty, so callers can append " AND ..." to it directly.
QString ScopedTable::scopeCondition(Binds &binds) const
{
    QStringList where;
    if (!m_spec.companyColumn.isEmpty()) {
        where << m_spec.companyColumn + QStringLiteral(" = :scope_company");
        binds.add(QStringLiteral("scope_company"), m_scope.companyId);
    }
    if (!m_spec.parentTable.isEmpty()) {
        where << QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4 = :scope_parent_company)")
                     .arg(m_spec.parentLink, m_spec.parentKey, m_spec.parentTable, m_spec.parentCompanyColumn);
        binds.add(QStringLiteral("scope_parent_company"), m_scope.companyId);
    }
    if (!m_spec.shopColumn.isEmpty()) {
        // No visible shops must mean no rows; leaving the condition out would show the rows of
        // every shop.
        if (m_scope.visibleShops.isEmpty()) {
            where << QStringLiteral("1 = 0");
        } else {
            where << m_spec.shopColumn + QStringLiteral(" IN (SELECT id FROM ") + m_db.dialect().idListSource(QStringLiteral(":scope_shops"))
                         + u')';
            binds.add(QStringLiteral("scope_shops"), m_scope.visibleShops);
        }
    }
    int n = 0;
    // The hash has no set order, but each name is bound in the same pass that writes it, so
    // fixed_0 and its value stay together.
    for (auto it = m_fixed.constBegin(); it != m_fixed.constEnd(); ++it) {
        const QString name = QStringLiteral("fixed_%1").arg(n++);
        where << it.key() + QStringLiteral(" = :") + name;
        binds.add(name, it.value());
    }
    return where.isEmpty() ? QStringLiteral("1 = 1") : where.join(QStringLiteral(" AND "));
}

int ScopedTable::load()
{
    Binds binds;
    const QString where = scopeCondition(binds);
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                 .arg(selectList(), m_spec.table, where,
                                      m_spec.orderBy.isEmpty() ? m_spec.key : m_spec.orderBy),
                             binds);
    const int n = m_model->load(q);
    // Unsaved edits are dropped only after the read went through; the old row numbers mean nothing
    // for the new rows.
    m_dirty.clear();
    m_loaded = true;
    return n;
}

QVariant ScopedTable::value(int row, const QString &field) const
{
    const int c = columnOf(field);
    // An unknown column or a row outside the list gives an invalid QVariant, which id() turns into
    // 0.
    return c < 0 || row < 0 || row >= m_model->rowCount() ? QVariant() : m_model->value(row, c);
}

void ScopedTable::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = columnOf(field);
    if (c < 0 || row < 0 || row >= m_model->rowCount())
        return;
    m_model->setValue(row, c, value);
    m_dirty.insert(row);
}

qint64 ScopedTable::id(int row) const
{
    const QVariant v = value(row, m_spec.key);
    return v.isNull() ? 0 : v.toLongLong();
}

// The new row is marked changed at once, so store() writes it even if nobody types in it. A fixed
// value wins over a default for the same column.
int ScopedTable::insertRow()
{
    QVariantList row;
    for (const GridColumn &c : m_spec.columns) {
        QVariant v = m_defaults.value(c.field);
        if (auto it = m_fixed.constFind(c.field.toLower()); it != m_fixed.constEnd())
            v = *it;
        row << v;
    }
    m_model->appendRow(row);
    const int r = m_model->rowCount() - 1;
    m_dirty.insert(r);
    return r;
}

void ScopedTable::cancelRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (isNew(row)) {
        m_model->removeRows(row, 1);
        // Rows below the removed one move up by one. With 2, 5 and 7 changed, cancelling row 5
        // leaves 2 and 6.
        QSet<int> shifted;
        for (int d : std::as_const(m_dirty))
            if (d != row)
                shifted.insert(d > row ? d - 1 : d);
        m_dirty = shifted;
        return;
    }
    // Reread the stored values of the row.
    m_dirty.remove(row);
    Binds binds;
    const QString where = scopeCondition(binds);
    binds.add(QStringLiteral("row_id"), id(row));
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 = :row_id").arg(selectList(), m_spec.table, where, m_spec.key),
                             binds);
    if (q.next())
        for (int c = 0; c < m_spec.columns.size(); ++c)
            m_model->setValue(row, c, m_spec.columns.at(c).normalise(q.value(c)));
    q.finish();
}

QString ScopedTable::missingRequired()
{
    if (!m_requiredRead) {
        // From the catalogue, so the rule is the table's own on both engines.
        const bool sqlite = m_db.engine() == Engine::SQLite;
        QSqlQuery &q = m_db.exec(sqlite ? QStringLiteral("SELECT name FROM pragma_table_info(:t) WHERE \"notnull\" = 1 AND dflt_value IS NULL AND pk = 0")
                                        : QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema()"
                                                         " AND lower(table_name) = lower(:t) AND is_nullable = 'NO' AND column_default IS NULL"),
                                 {{QStringLiteral("t"), m_spec.table}});
        while (q.next())
            m_required << q.value(0).toString();
        q.finish();
        m_requiredRead = true;
    }
    // Sorted because a set has no order; the refusal then names the topmost incomplete row.
    QList<int> rows = m_dirty.values();
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // The key, the company and fixed columns are passed over, since the database or store()
        // supplies them.
        for (const QString &column : std::as_const(m_required)) {
            if (column.compare(m_spec.key, Qt::CaseInsensitive) == 0 || column.compare(m_spec.companyColumn, Qt::CaseInsensitive) == 0
                || m_fixed.contains(column.toLower()))
                continue;
            const int c = columnOf(column);
            const QVariant v = c >= 0 ? m_model->value(row, c) : QVariant();
            // Text of blanks alone counts as empty, while 0 and false count as filled.
            if (!v.isNull() && !(v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()))
                continue;
            const QString caption = c >= 0 ? m_spec.columns.at(c).title().trimmed() : column;
            // Rows count from 0 in the model and from 1 for the user, so row 4 is reported as 5. A
            // new row is described without a number.
            return isNew(row) ? QStringLiteral("Συμπληρώστε «%1» στη νέα γραμμή: χωρίς αυτό η γραμμή δεν αποθηκεύεται.").arg(caption)
                              : QStringLiteral("Συμπληρώστε «%1» στη γραμμή %2: χωρίς αυτό η γραμμή δεν αποθηκεύεται.").arg(caption).arg(row + 1);
        }
    }
    return {};
}

int ScopedTable::store()
{
    if (m_dirty.isEmpty())
        return 0;
    // Checked ahead of the transaction, so an incomplete row stops the whole store with a message
    // naming the column.
    if (const QString missing = missingRequired(); !missing.isEmpty())
        throw DbError(DbError::Kind::Procedure, missing);
    QList<int> rows = m_dirty.values();
    std::sort(rows.begin(), rows.end());
    QHash<int, qint64> newIds;
    m_db.transaction(Database::Mode::Write, [&] {
        // Starts empty on each run of the body, so no ids from an earlier attempt could remain.
        newIds.clear();
        for (int row : rows) {
            Binds binds;
            QStringList cols, values, sets;
            for (int c = 0; c < m_spec.columns.size(); ++c) {
                const GridColumn &col = m_spec.columns.at(c);
                // These never come from the cells: the key is the database's, the company is
                // stamped from the scope, and an expression has no column to write to.
                if (col.field.compare(m_spec.key, Qt::CaseInsensitive) == 0 || col.field.compare(m_spec.companyColumn, Qt::CaseInsensitive) == 0
                    || isExpression(col.field))
                    continue;
                // When writeColumns is given, other columns are shown only, but a fixed column is
                // still written so a new row lands in the list it was added to.
                if (!m_spec.writeColumns.isEmpty() && !m_spec.writeColumns.contains(col.field, Qt::CaseInsensitive)
                    && !m_fixed.contains(col.field.toLower()))
                    continue;
                QVariant v = m_model->value(row, c);
                if (auto it = m_fixed.constFind(col.field.toLower()); it != m_fixed.constEnd())
                    v = *it;
                if (col.type == ColumnType::Bool && !v.isNull())
                    v = v.toBool() ? 1 : 0;
                const QString name = QStringLiteral("v%1").arg(c);
                if (isNew(row) && v.isNull())
                    continue; // the column's default applies
                if (!isNew(row) && v.isNull() && col.type == ColumnType::Bool)
                    v = 0; // an emptied flag counts as off
                // The three lists grow together: cols and values serve the INSERT, sets serves the
                // UPDATE. Column 3 is bound as :v3 in either case.
                cols << col.field;
                values << u':' + name;
                sets << col.field + QStringLiteral(" = :") + name;
                binds.add(name, v);
            }
            // A child row is written only under a parent of the company.
            if (!m_spec.parentTable.isEmpty()) {
                // The parent about to be written is checked here; for an existing row,
                // scopeCondition() also checks the parent it is stored under. A parent that is not
                // found is refused like one of another company.
                QVariant parent = m_model->value(row, columnOf(m_spec.parentLink));
                if (auto it = m_fixed.constFind(m_spec.parentLink.toLower()); it != m_fixed.constEnd())
                    parent = *it;
                const QVariant owner = m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :p").arg(m_spec.parentCompanyColumn, m_spec.parentTable, m_spec.parentKey),
                                                   {{QStringLiteral("p"), parent}});
                if (!owner.isValid() || owner.toLongLong() != m_scope.companyId)
                    throw DbError(DbError::Kind::Procedure, QStringLiteral("Η εγγραφή δεν ανήκει στην εταιρία."));
            }
            if (isNew(row)) {
                if (!m_spec.companyColumn.isEmpty()) {
                    cols << m_spec.companyColumn;
                    values << QStringLiteral(":stamp_company");
                    binds.add(QStringLiteral("stamp_company"), m_scope.companyId);
                }
                // With nothing filled in and no company to stamp there are no columns to list, so
                // the row is made from the table's defaults. Both forms return the new key.
                const QString insert = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(m_spec.table, m_spec.key)
                                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                                            .arg(m_spec.table, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), m_spec.key);
                newIds.insert(row, m_db.scalar(insert, binds).toLongLong());
            } else {
                // Tested against the stored row, not the edited cells. Its bind names start with
                // scope_ or fixed_, so they do not collide with the v names already in `binds`.
                QString cond = scopeCondition(binds);
                if (!m_spec.updateCondition.isEmpty())
                    cond += QStringLiteral(" AND (") + m_spec.updateCondition + u')';
                binds.add(QStringLiteral("row_id"), id(row));
                QSqlQuery &q = m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :row_id AND %4")
                                             .arg(m_spec.table, sets.join(QStringLiteral(", ")), m_spec.key, cond),
                                         binds);
                // No affected row means it is gone, has left the scope or fails updateCondition.
                // The exception ends the transaction, so the other rows are not written either.
                if (q.numRowsAffected() != 1)
                    throw DbError(DbError::Kind::Procedure, QStringLiteral("Η εγγραφή δεν ανήκει στην εταιρία ή δεν μπορεί πλέον να αλλάξει."));
            }
        }
        if (!m_spec.afterStoreProcedure.isEmpty())
            m_db.call(m_spec.afterStoreProcedure, {{QStringLiteral("@User_ID"), m_scope.userId}});
    });
    // Ids reach the model only once the transaction has succeeded. After a failure the new rows
    // still have no key and stay marked as changed, so store() can be called again.
    for (auto it = newIds.constBegin(); it != newIds.constEnd(); ++it)
        m_model->setValue(it.key(), columnOf(m_spec.key), it.value());
    if (!m_spec.companyColumn.isEmpty())
        if (int c = columnOf(m_spec.companyColumn); c >= 0)
            for (int row : rows)
                m_model->setValue(row, c, m_scope.companyId);
    m_dirty.clear();
    // Sent after the marks are cleared, so a listener already finds hasChanges() false.
    Q_EMIT stored();
    ListChanges::tableChanged(m_spec.table);
    return int(rows.size());
}

// A new row never reached the database, so it is dropped without calling the procedure.
int ScopedTable::remove(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return 0;
    if (isNew(row)) {
        cancelRow(row);
        return 1;
    }
    const int rv = m_db.call(m_spec.deleteProcedure, {{QStringLiteral("@User_id"), m_scope.userId}, {m_spec.deleteKeyParam, id(row)}}).returnValue;
    // Any other value leaves the row and its edits in place and is handed to the caller. After a
    // delete, unsaved edits of the other rows survive under their shifted numbers.
    if (rv == 1) {
        m_model->removeRows(row, 1);
        QSet<int> shifted;
        for (int d : std::as_const(m_dirty))
            if (d != row)
                shifted.insert(d > row ? d - 1 : d);
        m_dirty = shifted;
        ListChanges::tableChanged(m_spec.table);
    }
    return rv;
}

} // namespace kovira::reference
