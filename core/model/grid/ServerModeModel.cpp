/*
 * Serves a database table to a grid one window of rows at a time. Setters change the filter, sort
 * or window size and empty the affected cache; rowCount(), window() and summary() fill it again on
 * demand, from const methods through mutable members. whereClause() builds the filter for the
 * count, row and summary statements alike, so the three agree. value(), data() and keyAt() go
 * through window(), which continues by key from a cached neighbour when it can and uses OFFSET
 * otherwise. Database errors in these reads end in failed(), and the failed state is kept so that
 * repainting does not repeat the statement.
 */
#include "core/model/grid/ServerModeModel.h"
#include "database/GreekFold.h"

#include "core/types/Money.h"
#include "database/Database.h"
#include "database/ServerRoles.h"

#include <QSqlQuery>

#include <stdexcept>

namespace kovira {

namespace {

// The SQL text is ESCAPE with a single backslash, the character preparePattern() writes before
// literal specials.
const QString kEscape = QStringLiteral(" ESCAPE '\\'");

// Decides which sort columns keysetCondition() may use as a cursor; the other types are paged by
// OFFSET.
bool pageableType(ColumnType t)
{
    // Exact types only: a REAL read back as text may not bind back to the same value.
    return t == ColumnType::Text || t == ColumnType::Integer || t == ColumnType::Date || t == ColumnType::DateTime
        || t == ColumnType::Bool;
}

// Attached columns go after the source's own, so an index below baseColumnCount() is also the
// position in the select list. They take no part in the main statement, hence no summary and no
// editing.
QList<GridColumn> shownColumns(const ServerModeSource &s)
{
    QList<GridColumn> all = s.columns;
    for (GridColumn c : s.attached) {
        c.summary = SummaryKind::None;
        c.readOnly = true;
        all << c;
    }
    return all;
}

// U+10FFFF is the highest code point, so this serves as an exclusive upper bound in code-point
// order: for "ab" the range holds "ab" and "abz" but not "ac".
QString upperOf(const QString &literal) { return literal + QString::fromUcs4(U"\U0010FFFF"); }

// The candidates' condition of foldedRangeCandidates, its bounds left to the caller.
QString candidatesOf(const Dialect &d, const FoldedIndexes &indexes, const QString &column, const QString &literal, const QString &key)
{
    // An empty result means no index range applies, and the caller then relies on its plain
    // condition.
    if (d.engine() != Engine::PostgreSQL || literal.isEmpty() || !indexes.covers(column))
        return {};
    // Ends in " AND " so that it can be put directly in front of the condition it narrows. The
    // column goes in without its table qualifier.
    return QStringLiteral("%1 = ANY(%2) AND ")
        .arg(indexes.keyField, ServerRoles::foldRangeIds(indexes.table, column.mid(column.lastIndexOf(u'.') + 1), indexes.companyKey, key));
}

// The text a LIKE pattern (as preparePattern makes it) begins with before its first
// wildcard, its escapes undone.
QString literalPrefix(const QString &pattern)
{
    // "ab\_c%d" gives "ab_c", and "%ab%" gives an empty text because it starts with a wildcard.
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' || c == u'_')
            break;
        if (c == u'\\' && i + 1 < pattern.size())
            out += pattern.at(++i);
        else
            out += c;
    }
    return out;
}

} // namespace

// Accepts a qualified name: for "c.Name" the part after the last dot, "Name", is looked up.
bool FoldedIndexes::covers(const QString &column) const
{
    const QString bare = column.mid(column.lastIndexOf(u'.') + 1);
    return !table.isEmpty() && isValidFieldName(bare) && columns.contains(bare, Qt::CaseInsensitive);
}

// Returns the number of rows changed. Table, key and column names are pasted into the SQL and so
// must pass isValidFieldName(), while the value and the key are bound.
int writeGridCell(Database &db, const GridEditTarget &t, const QString &field, const QVariant &key, const QVariant &value)
{
    if (!isValidFieldName(t.table) || !isValidFieldName(t.keyField))
        throw std::invalid_argument("grid edit: table or key is not an identifier");
    // The field has to be in the target's own list, and it is the list's spelling that enters the
    // statement, not the caller's.
    qsizetype at = -1;
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        if (t.columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0 || !isValidFieldName(t.columns.at(at)))
        throw std::invalid_argument("grid edit: the column is not editable");
    Binds binds(t.binds);
    binds.add(QStringLiteral("ge_value"), value);
    binds.add(QStringLiteral("ge_key"), key);
    QStringList sets{t.columns.at(at) + QStringLiteral(" = :ge_value")};
    sets << t.stamps;
    QString sql = QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
        + t.keyField + QStringLiteral(" = :ge_key");
    // Bracketed so that an OR inside the scope cannot widen the update beyond the key. A row
    // outside the scope gives 0 changed rows, which storeValue() reports as a failure.
    if (!t.scope.trimmed().isEmpty())
        sql += QStringLiteral(" AND (") + t.scope + u')';
    QSqlQuery &q = db.exec(sql, binds);
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

// The literal is bound as given, so the caller must fold it the way foldedExpr is folded. With key
// "p" the text reads "expr >= :p_lo AND expr < :p_hi"; an empty literal gives no condition and no
// binds.
QString foldedPrefixRange(const Dialect &d, const QString &foldedExpr, const QString &literal, const QString &key, QVariantMap &binds)
{
    if (literal.isEmpty())
        return QString();
    const QString ordered = codepointOrder(d, foldedExpr);
    binds.insert(key + QStringLiteral("_lo"), literal);
    binds.insert(key + QStringLiteral("_hi"), upperOf(literal));
    return QStringLiteral("%1 >= :%2_lo AND %1 < :%2_hi").arg(ordered, key);
}

QString foldedRangeCandidates(const Dialect &d, const FoldedIndexes &indexes, const QString &column, const QString &literal,
                              const QString &key, QVariantMap &binds)
{
    const QString cond = candidatesOf(d, indexes, column, literal, key);
    // The bounds are added only along with the condition, so no bind is left without its
    // placeholder.
    if (!cond.isEmpty()) {
        binds.insert(key + QStringLiteral("_lo"), literal);
        binds.insert(key + QStringLiteral("_hi"), upperOf(literal));
    }
    return cond;
}

PreparedPattern ServerModeModel::preparePattern(FilterOp op, const QString &value, QChar anyRun, QChar oneChar)
{
    return preparePattern(op, value, PatternRules::Literal, anyRun, oneChar);
}

// Turns typed text into a LIKE pattern. Contains with "50%" under the Literal rules gives "%50\%%"
// and escaped true; Like with "a*b" and * as anyRun gives "a%b" and escaped false. Operators that
// take no pattern get the value back unchanged.
PreparedPattern ServerModeModel::preparePattern(FilterOp op, const QString &value, PatternRules rules, QChar anyRun, QChar oneChar)
{
    if (!isPatternOp(op))
        return {value, false};
    QString v;
    v.reserve(value.size() + 4);
    // Whether the typed text carries the filter's wildcards: always under the typed rules,
    // else only in the user's own LIKE.
    const bool wild = rules == PatternRules::Typed || op == FilterOp::Like || op == FilterOp::NotLike;
    for (QChar c : value) {
        // Tested before the wildcards, so a backslash or square bracket is taken literally under
        // both rule sets.
        if (c == u'\\' || c == u'[' || c == u']') {
            v += u'\\';
            v += c;
        } else if (c == u'%') {
            // A typed % stays a wildcard only when % is itself the chosen character. With *
            // chosen, % is an ordinary character and is escaped.
            if (wild && anyRun == u'%')
                v += c;
            else
                v += QStringLiteral("\\%");
        } else if (c == u'_') {
            if (wild && oneChar == u'_')
                v += c;
            else
                v += QStringLiteral("\\_");
        } else if (wild && c == anyRun) {
            v += u'%';
        } else if (wild && c == oneChar) {
            v += u'_';
        } else {
            v += c;
        }
    }
    // The outer wildcards are added after the escaping, otherwise they would be escaped along with
    // the text.
    switch (op) {
    case FilterOp::Contains:
    case FilterOp::NotContains: v = u'%' + v + u'%'; break;
    case FilterOp::StartsWith: v += u'%'; break;
    case FilterOp::EndsWith: v.prepend(u'%'); break;
    default: break;
    }
    // Backslashes enter the pattern only as part of an escape, so finding one is an exact test for
    // needing the ESCAPE clause.
    return {v, v.contains(u'\\')};
}

void ServerModeModel::setPatternRules(PatternRules rules)
{
    beginResetModel();
    m_rules = rules;
    resetCache();
    endResetModel();
}

// The base class is initialised before m_source, so shownColumns() reads source before it is moved
// from.
ServerModeModel::ServerModeModel(Database &db, ServerModeSource source, QObject *parent)
    : GridDataModel(shownColumns(source), parent), m_db(db), m_source(std::move(source))
{
    // One qualifier is allowed: "schema.table" passes and "a.b.c" is refused. The names go into
    // the SQL as text, which is why they are checked here once.
    const QStringList parts = m_source.table.split(u'.');
    for (const QString &p : parts)
        if (!isValidFieldName(p) || parts.size() > 2)
            throw std::invalid_argument("server-mode grid: table name is not an identifier");
    if (!isValidFieldName(m_source.keyField))
        throw std::invalid_argument("server-mode grid: key field is not an identifier");
    for (const GridColumn &c : columns())
        if (!isValidFieldName(c.field))
            throw std::invalid_argument("server-mode grid: column name is not an identifier");
    // attach() binds the window's keys under this name, so the attached statement must use it.
    if (!m_source.attached.isEmpty() && !m_source.attachedSql.contains(QStringLiteral(":gq_keys")))
        throw std::invalid_argument("server-mode grid: attached columns are read by the window's keys");
}

void ServerModeModel::setWildcards(QChar anyRun, QChar oneChar)
{
    beginResetModel();
    m_anyRun = anyRun;
    m_oneChar = oneChar;
    resetCache();
    endResetModel();
}

// Sends no signal, so callers put it inside a model reset. -1 stands for a count not yet read,
// since 0 is a valid count.
void ServerModeModel::resetCache()
{
    m_count = -1;
    m_windows.clear();
    m_summaries.clear();
    m_summariesValid = false;
}

void ServerModeModel::refresh()
{
    beginResetModel();
    resetCache();
    m_lastError.clear();
    endResetModel();
}

void ServerModeModel::setWindowSize(int rows)
{
    beginResetModel();
    // 5 becomes 10 and 1000000 becomes 100000. Cached windows are numbered by row / m_windowSize,
    // so they mean nothing after a change of size.
    m_windowSize = qBound(10, rows, 100000);
    resetCache();
    endResetModel();
}

void ServerModeModel::sort(int column, Qt::SortOrder order)
{
    // Attached columns are read after the main statement, so the database cannot order by them.
    if (column >= baseColumnCount())
        return;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows have no identity across orders here: persistent indexes go to the same row number.
    m_sortColumn = column < 0 ? -1 : column;
    m_sortOrder = order;
    // Only the windows go: a new order changes neither the row count nor the summaries.
    m_windows.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ServerModeModel::setQuickFilter(const QString &text)
{
    const QString t = text.trimmed();
    if (t == m_quick)
        return;
    beginResetModel();
    m_quick = t;
    resetCache();
    endResetModel();
}

void ServerModeModel::setConditions(const QList<FilterCondition> &conditions)
{
    beginResetModel();
    m_conditions.clear();
    m_conditionColumns.clear();
    for (const FilterCondition &c : conditions) {
        const int col = columnIndex(c.field);
        // Conditions on unknown or attached columns are dropped without a message, since the main
        // statement cannot test them.
        if (col < 0 || isAttachedColumn(col))
            continue;
        m_conditions << c;
        // Kept in step with m_conditions; whereClause() pairs the two lists by position.
        m_conditionColumns << col;
    }
    resetCache();
    endResetModel();
}

// The select list, ORDER BY and keysetCondition() all use this one expression. If they differed,
// the cursor value would not match the order of the rows.
QString ServerModeModel::sortExpr() const
{
    if (m_sortColumn < 0)
        return m_source.keyField;
    const GridColumn &c = column(m_sortColumn);
    // Text in code-point order on both engines: the folded indexes serve the order and
    // the rows come as SQLite would list them, whatever the server's locale.
    return c.type == ColumnType::Text ? codepointOrder(m_db.dialect(), m_db.dialect().fold(c.field)) : c.field;
}

QString ServerModeModel::selectList() const
{
    QStringList cols;
    for (const GridColumn &c : m_source.columns)
        cols << c.field;
    // The key comes at position baseColumnCount() and the sort expression right after it; fetch()
    // reads them by these positions.
    cols << m_source.keyField << sortExpr();
    return cols.join(QStringLiteral(", "));
}

// Joins the source's condition, the column conditions, the quick filter and extra with AND, and
// adds their values to binds. Values of extra must be in binds already.
QString ServerModeModel::whereClause(Binds &binds, const QString &extra) const
{
    for (auto it = m_source.binds.constBegin(); it != m_source.binds.constEnd(); ++it)
        binds.add(it.key(), it.value());
    QStringList parts;
    if (!m_source.condition.trimmed().isEmpty())
        parts << u'(' + m_source.condition + u')';
    const Dialect &d = m_db.dialect();
    for (qsizetype i = 0; i < m_conditions.size(); ++i) {
        const FilterCondition &f = m_conditions.at(i);
        const GridColumn &c = column(m_conditionColumns.at(i));
        // Numbered by condition and not by column, so two conditions on one column, such as a from
        // and a to, keep separate values.
        const QString b = QStringLiteral(":gq_c%1").arg(i);
        const bool text = c.type == ColumnType::Text;
        const QString lhs = text ? d.fold(c.field) : c.field;
        const QString rhs = text ? d.fold(b) : b;
        auto cmp = [](FilterOp op) {
            switch (op) {
            case FilterOp::NotEquals: return QStringLiteral("<>");
            case FilterOp::Less: return QStringLiteral("<");
            case FilterOp::LessOrEqual: return QStringLiteral("<=");
            case FilterOp::Greater: return QStringLiteral(">");
            case FilterOp::GreaterOrEqual: return QStringLiteral(">=");
            default: return QStringLiteral("=");
            }
        };
        switch (f.op) {
        case FilterOp::IsNull:
            parts << c.field + QStringLiteral(" IS NULL");
            break;
        case FilterOp::NotNull:
            parts << c.field + QStringLiteral(" IS NOT NULL");
            break;
        case FilterOp::Contains:
        case FilterOp::NotContains:
        case FilterOp::StartsWith:
        case FilterOp::EndsWith:
        case FilterOp::Like:
        case FilterOp::NotLike: {
            // Other types are matched as text: the value is normalised, written in the column's
            // filter form and compared with the cast column.
            const QString typed = text ? f.value.toString() : c.filterText(c.normalise(f.value));
            const PreparedPattern p = preparePattern(f.op, typed, m_rules, m_anyRun, m_oneChar);
            binds.add(b, p.value);
            const bool negated = f.op == FilterOp::NotContains || f.op == FilterOp::NotLike;
            // A begins-with on a folded index: its rows from the index's range.
            QString candidates;
            // A negated pattern wants the rows outside the range, so the index range cannot serve
            // it.
            if (text && !negated) {
                // Folded because the range is looked up in folded text. Contains and ends-with
                // patterns begin with % and so give an empty literal and no candidates.
                const QString literal = greekFold(literalPrefix(p.value));
                candidates = candidatesOf(d, m_source.folded, c.field, literal, b.mid(1));
                if (!candidates.isEmpty()) {
                    binds.add(b.mid(1) + QStringLiteral("_lo"), literal);
                    binds.add(b.mid(1) + QStringLiteral("_hi"), upperOf(literal));
                }
            }
            // The candidates only narrow the search; the LIKE after them still decides each row.
            parts << candidates + (negated ? QStringLiteral("NOT ") : QString()) + (text ? lhs : d.castText(c.field)) + QStringLiteral(" LIKE ")
                    + (text ? rhs : b) + (p.escaped ? kEscape : QString());
            break;
        }
        default: {
            const QVariant v = text ? QVariant(f.value.toString()) : c.normalise(f.value);
            if (v.isNull()) {
                parts << QStringLiteral("1 = 0"); // as the grid's own filter: nothing equals an unreadable value
                break;
            }
            binds.add(b, v);
            parts << lhs + u' ' + cmp(f.op) + u' ' + rhs;
        }
        }
    }
    if (!m_quick.isEmpty()) {
        QStringList any;
        // One value serves all columns of a kind, and it is bound only if some column used its
        // placeholder.
        bool textBound = false, digitsBound = false;
        for (const GridColumn &c : m_source.columns) {
            if (!c.isQuickFiltered())
                continue;
            if (c.type == ColumnType::Text) {
                any << d.fold(c.field) + QStringLiteral(" LIKE ") + d.fold(QStringLiteral(":gq_q")) + kEscape;
                textBound = true;
            } else {
                any << d.castText(c.field) + QStringLiteral(" LIKE :gq_qd") + kEscape;
                digitsBound = true;
            }
        }
        if (textBound)
            binds.add(QStringLiteral("gq_q"), likeContains(m_quick));
        if (digitsBound)
            binds.add(QStringLiteral("gq_qd"), likeContains(m_quick));
        // With no searchable column a quick filter matches no rows, instead of being ignored and
        // showing all of them.
        parts << (any.isEmpty() ? QStringLiteral("1 = 0") : u'(' + any.join(QStringLiteral(" OR ")) + u')');
    }
    if (!extra.isEmpty())
        parts << extra;
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString ServerModeModel::orderBy(bool reversed) const
{
    // Reading backwards flips the chosen order: descending and reversed gives ASC.
    const bool asc = (m_sortOrder == Qt::AscendingOrder) != reversed;
    const QString dir = asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    if (m_sortColumn < 0)
        return QStringLiteral(" ORDER BY ") + m_source.keyField + dir;
    // The key breaks ties between equal sort values, and it runs in the same direction because
    // keysetCondition() compares both with one operator.
    return QStringLiteral(" ORDER BY ") + sortExpr() + dir + QStringLiteral(", ") + m_source.keyField + dir;
}

// Expects a row as fetch() builds it, with the key at columnCount() and the raw sort value after
// it. Keeps the rows strictly after it in display order, or strictly before it when before is set.
QString ServerModeModel::keysetCondition(const QVariantList &row, bool before, Binds &binds) const
{
    const int n = columnCount();
    const bool up = (m_sortOrder == Qt::AscendingOrder) != before;
    const QString op = up ? QStringLiteral(" > ") : QStringLiteral(" < ");
    binds.add(QStringLiteral("gq_k"), row.at(n));
    if (m_sortColumn < 0)
        return m_source.keyField + op + QStringLiteral(":gq_k");
    binds.add(QStringLiteral("gq_s"), sortBindValue(row.at(n + 1)));
    const QString s = sortExpr();
    if (m_db.engine() == Engine::PostgreSQL)
        return u'(' + s + QStringLiteral(", ") + m_source.keyField + u')' + op + QStringLiteral("(:gq_s, :gq_k)");
    // SQLite does not range-scan an expression index on a row value: spell it out with
    // a bound that it does.
    return s + (up ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + QStringLiteral(":gq_s AND (") + s + op + QStringLiteral(":gq_s OR ")
        + m_source.keyField + op + QStringLiteral(":gq_k)");
}

bool ServerModeModel::canPageByKey() const
{
    if (m_sortColumn < 0)
        return true;
    const GridColumn &c = column(m_sortColumn);
    // A comparison with NULL is never true, so rows with a null sort value would vanish between
    // pages.
    return !c.nullable && pageableType(c.type);
}

// Integer and Bool cursors are bound as 64-bit integers, whatever type the driver returned.
QVariant ServerModeModel::sortBindValue(const QVariant &raw) const
{
    if (m_sortColumn < 0)
        return raw;
    switch (column(m_sortColumn).type) {
    case ColumnType::Integer:
    case ColumnType::Bool:
        return raw.toLongLong();
    default:
        return raw;
    }
}

int ServerModeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_count < 0) {
        // Set before the query, so a failed count stays 0 and is not tried again on each call
        // until resetCache().
        m_count = 0;
        try {
            Binds binds;
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_source.fromItem() + whereClause(binds);
            ++m_queries;
            m_count = qMin<qint64>(m_db.scalar(sql, binds).toLongLong(), std::numeric_limits<int>::max());
        } catch (const DbError &e) {
            failed(e);
        }
    }
    return int(m_count);
}

// Each row returned has columnCount() + 2 values: the base columns normalised, empty places for
// the attached ones, then the raw key and raw sort value. A DbError passes to the caller.
QList<QVariantList> ServerModeModel::fetch(const QString &extraCondition, const Binds &extraBinds, bool reversed, qint64 limit,
                                           qint64 offset) const
{
    Binds binds = extraBinds;
    QString sql = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + m_source.fromItem() + whereClause(binds, extraCondition)
        + orderBy(reversed) + QStringLiteral(" LIMIT :gq_n");
    binds.add(QStringLiteral("gq_n"), limit);
    if (offset > 0) {
        sql += QStringLiteral(" OFFSET :gq_o");
        binds.add(QStringLiteral("gq_o"), offset);
    }
    ++m_queries;
    QSqlQuery &q = m_db.exec(sql, binds);
    QList<QVariantList> rows;
    const int n = columnCount();
    const int base = baseColumnCount();
    while (q.next()) {
        QVariantList r;
        r.reserve(n + 2);
        for (int c = 0; c < base; ++c)
            r << column(c).normalise(q.value(c));
        for (int c = base; c < n; ++c)
            r << QVariant();
        // Left as the driver gave them, because they go back to the database as cursor and key
        // values.
        r << q.value(base) << q.value(base + 1);
        rows << std::move(r);
    }
    q.finish();
    // A reversed read takes the rows nearest the cursor first. Before row 101 with a limit of 50
    // it gets 100 down to 51, and turning them round restores 51 to 100.
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    attach(rows);
    return rows;
}

// Fills the attached columns with one statement for the whole batch, matching its rows by integer
// key, so they may come back in any order.
void ServerModeModel::attach(QList<QVariantList> &rows) const
{
    if (m_source.attached.isEmpty() || rows.isEmpty())
        return;
    const int n = columnCount();
    const int base = baseColumnCount();
    QList<qint64> keys;
    QHash<qint64, int> at;
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 k = rows.at(i).at(n).toLongLong();
        keys << k;
        at.insert(k, i);
    }
    Binds binds(m_source.attachedBinds);
    binds.add(QStringLiteral("gq_keys"), IdList::join(keys));
    ++m_queries;
    QSqlQuery &q = m_db.exec(m_source.attachedSql, binds);
    while (q.next()) {
        const auto it = at.constFind(q.value(0).toLongLong());
        if (it == at.constEnd())
            continue;
        QVariantList &r = rows[*it];
        // The statement gives the key first and the attached columns after it: with 5 base
        // columns, column 5 reads result field 1. Rows it does not return keep their nulls.
        for (int c = base; c < n; ++c)
            r[c] = column(c).normalise(q.value(c - base + 1));
    }
    q.finish();
}

// The pointer leads into the cache, and a later call may evict that window, so use it before
// asking for another.
const ServerModeModel::Window *ServerModeModel::window(int w) const
{
    auto it = m_windows.find(w);
    if (it != m_windows.end()) {
        it->used = ++m_clock;
        return &*it;
    }
    Window win;
    try {
        const bool byKey = canPageByKey();
        auto after = [&](const QVariantList &row, bool before) {
            Binds b;
            const QString cond = keysetCondition(row, before, b);
            return std::make_pair(cond, b);
        };
        const auto prev = m_windows.constFind(w - 1);
        const auto next = m_windows.constFind(w + 1);
        // The previous window must be full, so that its last row is the one just before this
        // window. With 100 rows a window, the rows after 299, the last of window 2, are window 3.
        // A failed window has no rows and so serves neither side.
        if (byKey && prev != m_windows.constEnd() && prev->rows.size() == m_windowSize) {
            const auto [cond, b] = after(prev->rows.constLast(), false);
            win.rows = fetch(cond, b, false, m_windowSize, 0);
            m_lastByKey = true;
        } else if (byKey && next != m_windows.constEnd() && !next->rows.isEmpty()) {
            // Scrolling up: reads backwards from the first row of the following window, and
            // fetch() puts the rows in display order.
            const auto [cond, b] = after(next->rows.constFirst(), true);
            win.rows = fetch(cond, b, true, m_windowSize, 0);
            m_lastByKey = true;
        } else {
            // Used for a jump with no usable neighbour. The product is taken in 64 bits because
            // row offsets can outgrow int.
            win.rows = fetch(QString(), Binds(), false, m_windowSize, qint64(w) * m_windowSize);
            m_lastByKey = false;
        }
    } catch (const DbError &e) {
        // Kept as failed, so that painting its rows does not run the statement again per cell.
        win.rows.clear();
        win.failed = true;
        failed(e);
    }
    win.used = ++m_clock;
    // Makes room before the insert, so the new window cannot be the one removed.
    if (m_windows.size() >= m_maxWindows) {
        auto oldest = m_windows.begin();
        for (auto i = m_windows.begin(); i != m_windows.end(); ++i)
            if (i->used < oldest->used)
                oldest = i;
        m_windows.erase(oldest);
    }
    return &*m_windows.insert(w, std::move(win));
}

QVariant ServerModeModel::value(int row, int col) const
{
    if (row < 0 || col < 0 || col >= columnCount() || row >= rowCount())
        return QVariant();
    const Window *win = window(row / m_windowSize);
    const int at = row % m_windowSize;
    // A window can hold fewer rows than the count promised, after a failed read or when rows have
    // gone since the count; those cells are null.
    return win && at < win->rows.size() ? win->rows.at(at).at(col) : QVariant();
}

void ServerModeModel::failed(const DbError &e) const
{
    m_lastError = QStringLiteral("Δεν ήταν δυνατή η ανάγνωση των γραμμών του πίνακα: ") + e.message();
    Q_EMIT fetchFailed(m_lastError);
}

QString ServerModeModel::failedRowText() { return QStringLiteral("Σφάλμα ανάγνωσης"); }

bool ServerModeModel::rowFailed(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const Window *win = window(row / m_windowSize);
    return win && win->failed;
}

QVariant ServerModeModel::data(const QModelIndex &index, int role) const
{
    // The error text fills each cell of a failed row, and the full message goes into the tooltip.
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && rowFailed(index.row()))
        return role == Qt::DisplayRole ? failedRowText() : m_lastError;
    return GridDataModel::data(index, role);
}

QVariant ServerModeModel::keyAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return QVariant();
    const Window *win = window(row / m_windowSize);
    const int at = row % m_windowSize;
    return win && at < win->rows.size() ? win->rows.at(at).at(columnCount()) : QVariant();
}

// Changes a row only if its window is cached and never loads one. With an edit table set, the
// database is written first, and the cached value follows only if exactly one row changed.
bool ServerModeModel::storeValue(int row, int col, const QVariant &v)
{
    auto it = m_windows.find(row / m_windowSize);
    const int at = row % m_windowSize;
    if (it == m_windows.end() || at >= it->rows.size() || isAttachedColumn(col))
        return false;
    if (!m_source.edit.table.isEmpty()) {
        try {
            if (writeGridCell(m_db, m_source.edit, column(col).field, it->rows.at(at).at(columnCount()), v) != 1) {
                m_lastError = QStringLiteral("no row");
                return false;
            }
        } catch (const DbError &e) {
            m_lastError = e.message();
            return false;
        } catch (const std::invalid_argument &) {
            m_lastError = QStringLiteral("not editable");
            return false;
        }
    }
    it->rows[at][col] = v;
    // The count and the windows are kept, so an edited row holds its place until the rows are read
    // again, even if it no longer fits the filter or sort.
    m_summariesValid = false;
    return true;
}

// Reads the values of all summary columns with one statement on first use. The check below also
// ensures there is at least one aggregate to select, as attached columns have no summary.
QVariant ServerModeModel::summary(int col) const
{
    if (col < 0 || col >= columnCount() || column(col).summary == SummaryKind::None)
        return QVariant();
    if (!m_summariesValid) {
        m_summaries.clear();
        // Set before the query, so a failure leaves the summaries null and is not repeated on each
        // call.
        m_summariesValid = true;
        QStringList aggs;
        QList<int> cols;
        for (int c = 0; c < baseColumnCount(); ++c) {
            const GridColumn &gc = column(c);
            QString f;
            switch (gc.summary) {
            case SummaryKind::None: continue;
            case SummaryKind::Sum: f = QStringLiteral("SUM(%1)"); break;
            case SummaryKind::Count: f = QStringLiteral("COUNT(%1)"); break;
            case SummaryKind::Average: f = QStringLiteral("AVG(%1)"); break;
            case SummaryKind::Min: f = QStringLiteral("MIN(%1)"); break;
            case SummaryKind::Max: f = QStringLiteral("MAX(%1)"); break;
            }
            aggs << f.arg(gc.field);
            cols << c;
        }
        try {
            Binds binds;
            const QString sql = QStringLiteral("SELECT ") + aggs.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_source.fromItem() + whereClause(binds);
            ++m_queries;
            QSqlQuery &q = m_db.exec(sql, binds);
            if (q.next()) {
                for (qsizetype i = 0; i < cols.size(); ++i) {
                    const GridColumn &gc = column(cols.at(i));
                    const QVariant raw = q.value(int(i));
                    QVariant v;
                    // The same conversions as in ServerGroupingModel::readGroups(), so a group's
                    // summary and the grid's total have the same type.
                    if (gc.summary == SummaryKind::Count)
                        v = raw.toLongLong();
                    else if (gc.summary == SummaryKind::Average && gc.type != ColumnType::Money)
                        v = raw.isNull() ? QVariant() : QVariant(raw.toDouble());
                    else
                        v = gc.normalise(raw);
                    m_summaries.insert(cols.at(i), v);
                }
            }
            q.finish();
        } catch (const DbError &e) {
            failed(e);
        }
    }
    return m_summaries.value(col);
}

// Passes the rows to fn in display order and returns how many it accepted; the row on which fn
// returns false is not counted. Reads past the window cache, so an export does not push out the
// windows on screen.
qint64 ServerModeModel::forEachRow(const std::function<bool(int, const QVariantList &)> &fn, int batch) const
{
    qint64 visited = 0;
    const int n = columnCount();
    const bool byKey = canPageByKey();
    batch = qMax(10, batch);
    // One read transaction: the rows come from one snapshot, however long the export.
    m_db.transaction(Database::Mode::Read, [&] {
        QVariantList last;
        for (;;) {
            QList<QVariantList> rows;
            if (byKey && !last.isEmpty()) {
                Binds b;
                const QString cond = keysetCondition(last, false, b);
                rows = fetch(cond, b, false, batch, 0);
            } else {
                // The first batch by key starts at 0; without a usable key the number of rows
                // visited is the offset.
                rows = fetch(QString(), Binds(), false, batch, byKey ? 0 : visited);
            }
            for (QVariantList &r : rows) {
                // Cuts off the key and sort value at the end, which are for paging only.
                const QVariantList values = r.mid(0, n);
                if (!fn(int(visited), values))
                    return;
                ++visited;
            }
            // A short batch is the last one. With 200 rows and a batch of 100, a third read comes
            // back empty and ends the loop.
            if (rows.size() < batch)
                return;
            // Keeps the full row, because keysetCondition() needs the two extra values that fn
            // does not get.
            last = rows.constLast();
        }
    });
    return visited;
}

} // namespace kovira
