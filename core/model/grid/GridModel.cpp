/*
 * Supplies the filter tests for grid values and the table models that show and edit them.
 * GridDataModel does the work common to grids: it gets cells through value(), turns them into text
 * through GridColumn, and on an edit checks and converts the input before passing it to
 * storeValue(). GridTableModel backs this with rows held in memory. Its rows hold normalised
 * values, one per column, and the loading paths keep to that because writes index a row by column
 * directly. An edit reports back through cellEdited when stored, or cellRefused when the value
 * cannot be used.
 */
#include "core/model/grid/GridModel.h"

#include "core/model/grid/GridRoles.h"

#include "core/types/Money.h"
#include "database/GreekFold.h"
#include "database/Procedure.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kovira {

// These operators work on text even for columns that are not Text, so matches() sends them down
// its text branch.
bool isPatternOp(FilterOp op)
{
    return op == FilterOp::Like || op == FilterOp::NotLike || op == FilterOp::Contains || op == FilterOp::NotContains
        || op == FilterOp::StartsWith || op == FilterOp::EndsWith;
}

namespace {

// A LIKE pattern ('\' escaping) over a whole text, as the engines match it.
bool likeMatches(QStringView pattern, QStringView text)
{
    // starP is the pattern position just after the last % and starT the text position where that %
    // stops; on a mismatch the % takes one character more and matching resumes from there. For %ab
    // on aab, b fails against the second a, starT moves from 0 to 1, and ab then matches the rest.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern.at(p);
            if (c == u'%') {
                starP = ++p;
                starT = t;
                continue;
            }
            // An escaped character matches only itself, so \% needs a percent sign in the text; a
            // mismatch goes to the retry below. A backslash that ends the pattern is compared as
            // an ordinary character.
            if (c == u'\\' && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == u'_' || c == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // The text is used up, so what is left of the pattern may only be % signs, which match an
    // empty rest: ab% fits ab, ab_ does not.
    while (p < pattern.size() && pattern.at(p) == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace

bool FilterCondition::matches(const GridColumn &column, const QVariant &v) const
{
    const bool isNull = v.isNull() || !v.isValid();
    if (op == FilterOp::IsNull)
        return isNull;
    if (op == FilterOp::NotNull)
        return !isNull;
    // As in SQL, a null cell meets no comparison, the negated ones included: NotEquals and
    // NotContains are false for it too.
    if (isNull)
        return false;
    const QVariant want = column.normalise(value);
    if (column.type == ColumnType::Text || isPatternOp(op)) {
        const QString a = greekFold(column.type == ColumnType::Text ? v.toString() : column.filterText(v));
        const QString b = greekFold(column.type == ColumnType::Text ? value.toString() : column.filterText(want));
        switch (op) {
        case FilterOp::Contains: return a.contains(b);
        case FilterOp::NotContains: return !a.contains(b);
        case FilterOp::StartsWith: return a.startsWith(b);
        case FilterOp::EndsWith: return a.endsWith(b);
        case FilterOp::Like: return likeMatches(b, a);
        case FilterOp::NotLike: return !likeMatches(b, a);
        default: break;
        }
        const int c = a.compare(b);
        switch (op) {
        case FilterOp::Equals: return c == 0;
        case FilterOp::NotEquals: return c != 0;
        case FilterOp::Less: return c < 0;
        case FilterOp::LessOrEqual: return c <= 0;
        case FilterOp::Greater: return c > 0;
        case FilterOp::GreaterOrEqual: return c >= 0;
        default: return false;
        }
    }
    // A filter value that does not convert, such as abc for a number column, matches no row here,
    // even with NotEquals.
    if (want.isNull())
        return false;
    // Text columns were answered above and the other types do not use the collator; it only fills
    // the parameter.
    static const QCollator collator;
    const int c = compareValues(column.type, v, want, collator);
    switch (op) {
    case FilterOp::Equals: return c == 0;
    case FilterOp::NotEquals: return c != 0;
    case FilterOp::Less: return c < 0;
    case FilterOp::LessOrEqual: return c <= 0;
    case FilterOp::Greater: return c > 0;
    case FilterOp::GreaterOrEqual: return c >= 0;
    default: return false;
    }
}

// foldedText must have gone through greekFold() already, since only the cell is folded here. An
// empty one matches every non-null value of a column the quick filter covers.
bool quickFilterMatches(const GridColumn &column, const QVariant &value, const QString &foldedText)
{
    if (!column.isQuickFiltered() || value.isNull())
        return false;
    return greekFold(column.filterText(value)).contains(foldedText);
}

// ---- GridDataModel ---------------------------------------------------------------

GridDataModel::GridDataModel(QList<GridColumn> columns, QObject *parent) : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void GridDataModel::setEditingEnabled(bool on)
{
    if (m_editing == on)
        return;
    m_editing = on;
    // Editability shows in flags(), so all cells are announced as changed to make views ask again.
    // An empty model has no corner cells to name.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

void GridDataModel::setColumnLocked(int column, bool locked)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Locks are kept by column position and apart from the column's readOnly, so unlocking does
    // not open a readOnly column.
    if (locked)
        m_locked.insert(column);
    else
        m_locked.remove(column);
}

bool GridDataModel::isCellEditable(int column) const
{
    return m_editing && column >= 0 && column < m_columns.size() && !m_columns.at(column).readOnly && !m_locked.contains(column);
}

int GridDataModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant GridDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return c.displayText(value(index.row(), index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment((c.alignsRight() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

void GridDataModel::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).caption == caption)
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QVariant GridDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title();
    if (role == FieldRole)
        return m_columns.at(section).field;
    if (role == GridTypeRole)
        return int(m_columns.at(section).type);
    return QVariant();
}

Qt::ItemFlags GridDataModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isCellEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridDataModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !isCellEditable(index.column()))
        return false;
    const GridColumn &c = m_columns.at(index.column());
    QVariant v = value;
    // Taken before v is converted: only non-blank text can be refused as unreadable, while blank
    // text in a number or date column clears the cell to null.
    const bool typed = v.metaType().id() == QMetaType::QString && !v.toString().trimmed().isEmpty();
    if (c.type == ColumnType::Decimal || c.type == ColumnType::Money) {
        // Typed numbers may use either separator.
        if (v.metaType().id() == QMetaType::QString) {
            bool ok = false;
            const Money m = Money::fromString(v.toString(), &ok);
            if (!ok && typed) {
                Q_EMIT cellRefused(index.row(), c.field, value, QStringLiteral("number"));
                return false;
            }
            v = v.toString().trimmed().isEmpty() ? QVariant() : (c.type == ColumnType::Decimal ? QVariant(m.toDouble()) : QVariant::fromValue(m));
        }
    }
    v = c.normalise(v);
    // A word typed into a number or date column would otherwise be stored as empty.
    if (typed && v.isNull()) {
        Q_EMIT cellRefused(index.row(), c.field, value, c.isNumeric() ? QStringLiteral("number") : QStringLiteral("value"));
        return false;
    }
    // The base storeValue() refuses, so a model that does not override it reports "write" for an
    // edit that gets this far.
    if (!storeValue(index.row(), index.column(), v)) {
        Q_EMIT cellRefused(index.row(), c.field, value, QStringLiteral("write"));
        return false;
    }
    // The value is stored before either signal goes out, so a directly connected slot reads the
    // new cell. cellEdited carries the converted value, cellRefused the one typed.
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    Q_EMIT cellEdited(index.row(), c.field, v);
    return true;
}

bool GridDataModel::storeValue(int, int, const QVariant &) { return false; }

// ---- GridTableModel --------------------------------------------------------------

GridTableModel::GridTableModel(QList<GridColumn> columns, QObject *parent) : GridDataModel(std::move(columns), parent) {}

int GridTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant GridTableModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows.at(row).value(column);
}

// Fits the row to the columns: missing values at the end become null and extra ones are dropped.
// setValue() and storeValue() rely on this length when they write by index.
QVariantList GridTableModel::normalised(const QVariantList &row) const
{
    QVariantList out;
    out.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        out << column(c).normalise(row.value(c));
    return out;
}

int GridTableModel::load(QSqlQuery &query)
{
    beginResetModel();
    m_rows.clear();
    const QSqlRecord rec = query.record();
    // -1 marks a column with no field in the result; its cells stay null. With two fields of one
    // name the first is taken.
    QList<int> fieldOf(columnCount(), -1);
    for (int c = 0; c < columnCount(); ++c)
        for (int f = 0; f < rec.count(); ++f)
            if (rec.fieldName(f).compare(column(c).field, Qt::CaseInsensitive) == 0) {
                fieldOf[c] = f;
                break;
            }
    while (query.next()) {
        QVariantList row;
        row.reserve(columnCount());
        for (int c = 0; c < columnCount(); ++c)
            row << (fieldOf[c] < 0 ? QVariant() : column(c).normalise(query.value(fieldOf[c])));
        m_rows << row;
    }
    query.finish();
    endResetModel();
    return int(m_rows.size());
}

void GridTableModel::loadResult(const ResultSet &rows)
{
    QList<int> from;
    for (const GridColumn &c : columns())
        from << rows.column(c.field);
    QList<QVariantList> mapped;
    mapped.reserve(rows.rowCount());
    // Values are only rearranged here; setRows() normalises them.
    for (const QVariantList &raw : rows.rows) {
        QVariantList row;
        row.reserve(from.size());
        for (int source : from)
            row << (source >= 0 && source < raw.size() ? raw.at(source) : QVariant());
        mapped << row;
    }
    setRows(mapped);
}

void GridTableModel::setRows(const QList<QVariantList> &rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QVariantList &r : rows)
        m_rows << normalised(r);
    endResetModel();
}

void GridTableModel::appendRow(const QVariantList &row)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows << normalised(row);
    endInsertRows();
}

// Writes a cell from code: it ignores the editing switch and the locks, and tells views through
// dataChanged but sends no cellEdited.
void GridTableModel::setValue(int row, int col, const QVariant &v)
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= columnCount())
        return;
    m_rows[row][col] = column(col).normalise(v);
    Q_EMIT dataChanged(index(row, col), index(row, col), {Qt::DisplayRole, Qt::EditRole});
}

void GridTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool GridTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // All or nothing: a range that reaches past the end removes no row.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

// setData() calls this with a checked column and a normalised value, and sends the signals itself,
// so none go out here.
bool GridTableModel::storeValue(int row, int col, const QVariant &v)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    m_rows[row][col] = v;
    return true;
}

} // namespace kovira
