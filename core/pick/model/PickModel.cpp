/*
 * Turns the carriage-return separated name and value lists of a pick into typed procedure
 * parameters, then runs the procedure and serves its rows to a grid. pickParams needs the declared
 * parameters of the procedure, and its result goes to the PickModel constructor. open() reads the
 * first window and maps grid columns to result columns; fetchMore() appends further windows
 * through the same readWindow(). The rows already held give the offset of the next window, so they
 * must only grow at the end while the model is open.
 */
#include "core/pick/model/PickModel.h"

#include "database/Procedure.h"
#include "core/pick/procedures/PickPaging.h"

#include <QDate>
#include <QLocale>

namespace kovira {

QStringList splitPickList(const QString &text)
{
    // Splitting an empty text would give one empty piece, which would count as a nameless
    // parameter. "a\r\rb" gives three pieces, the middle one empty, so positions in the two lists
    // stay aligned.
    if (text.isEmpty())
        return {};
    return text.split(QChar(13), Qt::KeepEmptyParts);
}

QDate parsePickDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QLocale().toDate(t, QLocale::ShortFormat);
    // The fixed formats are tried only while no valid date has been found, so the user's locale
    // wins for ambiguous text. If nothing fits, the result is an invalid date, which the caller
    // has to test.
    for (const QString &format : {QStringLiteral("d/M/yyyy"), QStringLiteral("d/M/yy"), QStringLiteral("yyyy-MM-dd")}) {
        if (d.isValid())
            break;
        d = QDate::fromString(t, format);
    }
    return d;
}

namespace {

const ParamSpec *declared(const Procedure &proc, const QString &name)
{
    // Names match with or without the leading @. The returned pointer points into proc.params and
    // is good only as long as that list is unchanged.
    const QString key = name.startsWith(u'@') ? name : u'@' + name;
    for (const ParamSpec &p : proc.params)
        if (p.name.compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QVariant readValue(const ParamSpec &p, const QString &text)
{
    switch (p.type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        // Base 10 only: " 42 " gives 42, while "0x10", "1.5" and an empty text are refused.
        // 3000000000 is refused for an Int but accepted for a LongLong.
        const qint64 v = text.trimmed().toLongLong(&ok, 10);
        if (!ok || (p.type == QMetaType::Int && (v < INT_MIN || v > INT_MAX)))
            throw PickError(QStringLiteral("Η τιμή «%1» της παραμέτρου %2 δεν είναι ακέραιος").arg(text, p.name));
        return p.type == QMetaType::Int ? QVariant(int(v)) : QVariant(v);
    }
    case QMetaType::QString:
        return text;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDate d = parsePickDate(text);
        if (!d.isValid())
            throw PickError(QStringLiteral("Η τιμή «%1» της παραμέτρου %2 δεν είναι ημερομηνία").arg(text, p.name));
        return p.type == QMetaType::QDate ? QVariant(d) : QVariant(QDateTime(d, QTime(0, 0)));
    }
    default:
        return {}; // other types keep their value
    }
}

} // namespace

Params pickParams(const Procedure &proc, int companyId, int userId, const QString &names, const QString &values)
{
    Params params;
    auto set = [&](const ParamSpec &p, const QVariant &v) { params.insert(p.name, v); };
    if (const ParamSpec *p = declared(proc, QStringLiteral("@Company_ID")))
        set(*p, companyId);
    if (const ParamSpec *p = declared(proc, QStringLiteral("@User_ID")))
        set(*p, userId);

    const QStringList nameList = splitPickList(names);
    const QStringList valueList = splitPickList(values);
    // A name without a value at its position throws, but an empty piece counts as a value: it is
    // passed on for a string and refused for a number or a date.
    for (int i = 0; i < nameList.size(); ++i) {
        const ParamSpec *p = declared(proc, nameList.at(i).trimmed());
        if (!p)
            throw PickError(QStringLiteral("Η διαδικασία %1 δεν έχει παράμετρο %2").arg(proc.name, nameList.at(i)));
        if (i >= valueList.size())
            throw PickError(QStringLiteral("Λείπει η τιμή της παραμέτρου %1").arg(p->name));
        const QVariant v = readValue(*p, valueList.at(i));
        // An invalid variant means readValue does not convert this type, so the parameter is not
        // set from the text.
        if (v.isValid())
            set(*p, v);
    }
    return params;
}

PickModel::PickModel(Database &db, const QString &procedure, Params params, QList<GridColumn> columns, QObject *parent)
    : GridDataModel(std::move(columns), parent), m_db(db), m_params(std::move(params))
{
    const Procedure *proc = ProcedureRegistry::global().find(procedure);
    if (!proc)
        throw DbError(DbError::Kind::UnknownProcedure, QStringLiteral("Άγνωστη διαδικασία %1").arg(procedure));
    m_procedure = proc->name;
    m_paged = PickPaging::isPaged(*proc);
}

void PickModel::open()
{
    // The old rows go before the call, because readWindow takes its offset from m_rows and the
    // first window must start at 0.
    beginResetModel();
    m_rows.clear();
    m_resultColumns.clear();
    m_columnMap.clear();
    m_open = false;
    m_atEnd = true;
    try {
        m_rows = readWindow(true);
    } catch (...) {
        // The reset has to be ended on failure too, or attached views would stay in the middle of
        // it. The model is left empty and closed, so canFetchMore() is false.
        endResetModel();
        throw;
    }
    m_open = true;
    endResetModel();
}

void PickModel::close()
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    m_atEnd = true;
    endResetModel();
}

QList<QVariantList> PickModel::readWindow(bool first)
{
    Params params = m_params;
    if (m_paged) {
        params.insert(PickPaging::OffsetParam, int(m_rows.size()));
        params.insert(PickPaging::SizeParam, m_pageSize);
    }
    const ProcResult result = m_db.call(m_procedure, params);
    ++m_fetches;
    ResultSet rs;
    if (!result.resultSets.isEmpty())
        rs = result.resultSets.first();
    if (first) {
        m_resultColumns = rs.columns;
        for (const GridColumn &c : columns()) {
            int found = -1;
            for (int i = 0; i < m_resultColumns.size(); ++i)
                if (m_resultColumns.at(i).compare(c.field, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            m_columnMap << found;
        }
    }
    // With a page of 200 and 450 rows, the offsets are 0, 200 and 400, and the last window of 50
    // ends the paging. With exactly 400 rows, a third, empty window is needed to find the end.
    m_atEnd = !m_paged || rs.rowCount() < m_pageSize;
    return std::move(rs.rows);
}

int PickModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PickModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columnMap.size())
        return {};
    const int source = m_columnMap.at(column);
    if (source < 0 || source >= m_rows.at(row).size())
        return {};
    // The grid gets the value normalised by its column, whereas fieldValue() returns it as the
    // procedure delivered it.
    return GridDataModel::column(column).normalise(m_rows.at(row).at(source));
}

bool PickModel::hasField(const QString &field) const
{
    for (const QString &c : m_resultColumns)
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant PickModel::fieldValue(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    for (int i = 0; i < m_resultColumns.size(); ++i)
        if (m_resultColumns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i < m_rows.at(row).size() ? m_rows.at(row).at(i) : QVariant();
    return {};
}

bool PickModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_open && !m_atEnd; }

void PickModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QVariantList> added;
    try {
        // The window is read before beginInsertRows, so a failed call leaves no insertion half
        // done.
        added = readWindow(false);
    } catch (const DbError &e) {
        m_atEnd = true; // the rows read so far stay shown
        Q_EMIT fetchFailed(e.message());
        return;
    }
    if (added.isEmpty())
        return;
    const int before = int(m_rows.size());
    // The last index is inclusive: 200 rows held and 50 added announce 200 to 249. An empty window
    // has no such range, hence the return above.
    beginInsertRows({}, before, before + int(added.size()) - 1);
    m_rows += added;
    endInsertRows();
}

} // namespace kovira
