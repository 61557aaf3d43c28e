#pragma once

// The server-mode grid model: a large table shown without loading it. It counts the
// rows that pass the user's filter and fetches one window of rows at a time, ordered
// by the user's sort column with the key as tie-breaker. Moving on from a window held
// in the cache pages by key ("after the last row seen"), which an index on
// (sort column, key) answers directly; a jump into the middle pages by OFFSET. The
// user's sort and filter reach SQL only as names of the model's own columns and bound
// values; the table, key and column names are checked as identifiers.

#include "core/model/grid/GridModel.h"
#include "database/Binds.h"

#include <QHash>
#include <QVariantMap>

#include <functional>

namespace kovira {

class Database;
class DbError;
class Dialect;

// Where in-grid edits go: one UPDATE of `table` by the row's key and the fixed scope,
// with the code's stamps set beside the edited column, and nothing read back.
struct GridEditTarget {
    QString table;    // empty: the grid is not written
    QString keyField;
    QString scope;    // fixed condition written by the code, ":name" bindings in binds
    QVariantMap binds;
    QStringList stamps; // "column = expression", written by the code
    QStringList columns; // the columns an edit may write
};
// UPDATE target.table SET field = :value[, stamps] WHERE key = :key AND (scope). Returns
// the rows changed; throws std::invalid_argument for a column the target does not list
// and DbError for the engine's refusal.
int writeGridCell(Database &db, const GridEditTarget &target, const QString &field, const QVariant &key, const QVariant &value);

// The folded B-tree indexes of a table under the company policy. On a user's PostgreSQL
// role the policy keeps a folded range out of them (the role would read and fold every row
// of its company), so a prefix on one of these columns takes its candidates from the
// index's function (ServerRoles::foldRangeIds).
struct FoldedIndexes {
    QString table;       // as the functions name it ("Products")
    QString keyField;    // the table's id, as the statement names it
    QString companyKey;  // the binding of the company the rows are kept to
    QStringList columns; // the columns a "C" ordered kfold() index folds
    // Whether `column` (qualified or not) is one of them.
    bool covers(const QString &column) const;
};

struct ServerModeSource {
    QString table;    // table or view
    QString keyField; // unique, NOT NULL, indexed: the tie-breaker of every order
    QList<GridColumn> columns;
    // A fixed condition written by the code (company and shop scope …) with ":name"
    // bindings in binds; never built from user text.
    QString condition;
    QVariantMap binds;
    // A FROM item written by the code (a derived table with computed columns) read in
    // place of `table`; empty for the table itself.
    QString fromSql;
    // Columns read after each window by one statement over the window's keys (stock per
    // storage …), shown after `columns` and neither sorted, filtered, grouped nor summed
    // by the server. attachedSql selects the key, then one value per attached column;
    // ":gq_keys" is the comma list of the window's keys (Dialect::idListSource), its
    // other bindings in attachedBinds.
    QList<GridColumn> attached;
    QString attachedSql;
    QVariantMap attachedBinds;
    // In-grid edits (empty table: kept in the grid only, for the form to write).
    GridEditTarget edit;
    // The folded indexes the grid's prefix filters take their candidates from (none: the
    // filters' own conditions alone).
    FoldedIndexes folded;

    QString fromItem() const { return fromSql.isEmpty() ? table : fromSql; }
};

// A filter value prepared for LIKE: the pattern and whether it needs " ESCAPE '\'".
struct PreparedPattern {
    QString value;
    bool escaped = false;
};

// How a pattern comparison reads the user's "%" and "_":
// - Literal: contains, begins with and ends with match every "%" and "_" as typed;
// - Typed (the customer searches): with the default wildcards a typed "%" or "_" keeps
//   its wildcard meaning in every pattern comparison, as in a plain LIKE.
// Under both, "\", "[" and "]" match themselves.
enum class PatternRules { Literal, Typed };

// A folded text expression beginning with `literal` (already folded) as a range its
// folded index answers: "expr >= :key_lo AND expr < :key_hi", in byte order on
// PostgreSQL (its folded indexes are "C"), the two bounds put in binds. Empty for an
// empty literal.
QString foldedPrefixRange(const Dialect &dialect, const QString &foldedExpr, const QString &literal, const QString &key, QVariantMap &binds);
// On PostgreSQL, for a folded `column` that `indexes` covers: "keyField = ANY(ids of the
// range) AND ", the ids of the rows whose folded column begins with `literal` (already
// folded), its bounds bound as foldedPrefixRange binds them under `key`. Empty for another
// column, an empty literal or on SQLite (whose file has no policy).
QString foldedRangeCandidates(const Dialect &dialect, const FoldedIndexes &indexes, const QString &column, const QString &literal,
                              const QString &key, QVariantMap &binds);

class ServerModeModel : public GridDataModel {
    Q_OBJECT
public:
    // Throws std::invalid_argument when a table, key or column name is not an identifier.
    ServerModeModel(Database &db, ServerModeSource source, QObject *parent = nullptr);

    bool isServerMode() const override { return true; }
    const ServerModeSource &source() const { return m_source; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant value(int row, int column) const override;
    // A row whose window could not be read says so in every cell (and its tooltip gives
    // the reason), rather than passing for an empty row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Whether the row's window failed to read; it is read again after refresh(), a sort or
    // a filter change.
    bool rowFailed(int row) const;
    // The text of every cell of such a row.
    static QString failedRowText();
    // The key of a row (fetches its window when needed).
    QVariant keyAt(int row) const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setQuickFilter(const QString &text);
    QString quickFilter() const { return m_quick; }
    // Conditions on unknown fields are dropped.
    void setConditions(const QList<FilterCondition> &conditions);
    QList<FilterCondition> conditions() const { return m_conditions; }
    // The wildcards of Like and NotLike conditions (defaults "%" and "_").
    void setWildcards(QChar anyRun, QChar oneChar);

    // The value of a pattern comparison as LIKE takes it: "\", "[" and "]" escaped; for
    // Like and NotLike the filter's own wildcards turned into "%" and "_" (a literal "%"
    // or "_" escaped when the filter uses other wildcards); for Contains, NotContains,
    // StartsWith and EndsWith every "%" and "_" literal and "%" put around, after or
    // before the text. Other comparisons pass unchanged.
    static PreparedPattern preparePattern(FilterOp op, const QString &value, QChar anyRun = u'%', QChar oneChar = u'_');
    // The same under the given rules. Typed: "\" doubled, then "[" and "]" escaped; a
    // filter wildcard other than "%" (or "_") makes a typed "%" (or "_") literal and
    // becomes "%" (or "_"); then "%" around, after or before the text for contains,
    // begins with and ends with. Escaped (one ESCAPE clause) only when a "\" is in it.
    static PreparedPattern preparePattern(FilterOp op, const QString &value, PatternRules rules, QChar anyRun = u'%', QChar oneChar = u'_');
    // The rules of the grid's own pattern filters (Literal by default).
    void setPatternRules(PatternRules rules);
    PatternRules patternRules() const { return m_rules; }
    // The columns of the source itself (the attached ones follow them).
    int baseColumnCount() const { return int(m_source.columns.size()); }
    bool isAttachedColumn(int column) const { return column >= baseColumnCount(); }
    // Forgets every fetched row and counts again (after the table changed).
    void refresh();

    // The column's footer summary over the rows that pass the filter (one query for all
    // summary columns, kept until the next change).
    QVariant summary(int column) const;

    // Every row that passes the filter, in the grid's order, read in batches by key:
    // fn(row, values in column order) returns false to stop. Returns the rows visited.
    qint64 forEachRow(const std::function<bool(int row, const QVariantList &values)> &fn, int batch = 2000) const;

    // The number of rows is already known (a group's count read with its group): no
    // COUNT is run until the next change.
    void setKnownRowCount(qint64 rows) { m_count = qMax<qint64>(0, rows); }
    // The SQL of the rows that pass the filter: " WHERE …" (empty for none), with its binds.
    QString filterSql(Binds &binds) const { return whereClause(binds); }
    // The connection the rows are read on.
    Database &database() const { return m_db; }

    void setWindowSize(int rows);
    int windowSize() const { return m_windowSize; }
    void setMaxCachedWindows(int windows) { m_maxWindows = qMax(2, windows); }

    // For tests and benchmarks: statements run, and how the last window was fetched.
    qint64 queriesRun() const { return m_queries; }
    bool lastFetchByKey() const { return m_lastByKey; }
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // A fetch failed (the connection went away …); the rows read so far stay shown.
    void fetchFailed(const QString &message) const;

protected:
    bool storeValue(int row, int column, const QVariant &value) override;

private:
    struct Window {
        QList<QVariantList> rows; // native values, then the key, then the raw sort value
        quint64 used = 0;
        bool failed = false;
    };
    void failed(const DbError &e) const;
    QString selectList() const;
    QString sortExpr() const;
    QString whereClause(Binds &binds, const QString &extra = {}) const;
    QString orderBy(bool reversed) const;
    bool canPageByKey() const;
    // Rows after (or before) row in the grid's order, by its sort value and key.
    QString keysetCondition(const QVariantList &row, bool before, Binds &binds) const;
    QVariant sortBindValue(const QVariant &raw) const;
    const Window *window(int w) const;
    QList<QVariantList> fetch(const QString &extraCondition, const Binds &extraBinds, bool reversed, qint64 limit,
                              qint64 offset) const;
    void resetCache();
    void attach(QList<QVariantList> &rows) const;

    Database &m_db;
    ServerModeSource m_source;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_quick;
    QList<FilterCondition> m_conditions;
    QList<int> m_conditionColumns;

    int m_windowSize = 200;
    int m_maxWindows = 32;
    mutable qint64 m_count = -1;
    mutable QHash<int, Window> m_windows;
    mutable quint64 m_clock = 0;
    mutable QHash<int, QVariant> m_summaries;
    mutable bool m_summariesValid = false;
    mutable qint64 m_queries = 0;
    mutable bool m_lastByKey = false;
    mutable QString m_lastError;
    QChar m_anyRun = u'%';
    QChar m_oneChar = u'_';
    PatternRules m_rules = PatternRules::Literal;
};

} // namespace kovira
