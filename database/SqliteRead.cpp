/*
 * Reads a result by stepping the SQLite statement beneath the Qt query. The driver hands over row
 * 0, which it has already fetched; from row 1 on, next() steps the statement itself and the cells
 * are read from it. Without a usable statement handle, every row and cell goes through the query.
 * The Qt query does not see the direct steps, so its own position stays at row 0.
 */
#include "database/SqliteRead.h"

#include "database/DbError.h"

#include <QByteArray>
#include <QSqlResult>
#include <QString>
#include <QAnyStringView>
#include <QUtf8StringView>

#include <sqlite3.h>

#include <cstring>

namespace kovira {

SqliteRows::SqliteRows(QSqlQuery &query) : m_query(query)
{
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    const QSql::NumericalPrecisionPolicy policy = query.numericalPrecisionPolicy();
    // The type name is checked before the cast below, as other drivers return handles of other
    // types.
    if (handle.isValid() && std::strcmp(handle.typeName(), "sqlite3_stmt*") == 0
        && (policy == QSql::LowPrecisionDouble || policy == QSql::HighPrecision)) {
        // The variant holds the pointer itself, so its data is a pointer to that pointer.
        m_stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
        m_columns = m_stmt ? sqlite3_column_count(m_stmt) : 0;
    }
}

bool SqliteRows::next()
{
    if (m_done)
        return false; // stepping again would start the statement over
    if (!m_stmt || m_row < 0) {
        // The first row (and every row on another engine) is the driver's to hand over.
        m_done = !m_query.next();
        // From -1 to 0 on the first row; with a statement, the next call then steps directly.
        m_row += m_done ? 0 : 1;
        return !m_done;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        ++m_row;
        return true;
    }
    m_done = true;
    // Anything but the end of the rows is an error, thrown so that a broken read does not pass for
    // a shorter result.
    if (rc != SQLITE_DONE) {
        sqlite3 *db = sqlite3_db_handle(m_stmt);
        throw DbError(DbError::Kind::Statement, QString::fromUtf8(sqlite3_errmsg(db)), 0, QString::number(sqlite3_extended_errcode(db)));
    }
    return false;
}

QVariant SqliteRows::value(int column) const
{
    if (fromDriver(column))
        return m_query.value(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        // A typed null: the variant is valid and isNull() is true.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default: {
        // The text is fetched before its byte count, since fetching may convert it to UTF-8 and
        // change the count.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text ? text : "", sqlite3_column_bytes(m_stmt, column)));
    }
    }
}

bool SqliteRows::sameText(int column, const QVariant &text) const
{
    if (text.typeId() != QMetaType::QString || text.isNull())
        return false;
    if (fromDriver(column)) {
        const QVariant v = m_query.value(column);
        return v.typeId() == QMetaType::QString && !v.isNull() && v == text;
    }
    // The stored type decides: an integer 5 does not equal the text "5".
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return false;
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const QUtf8StringView bytes(utf8 ? utf8 : "", sqlite3_column_bytes(m_stmt, column));
    // The cast relies on the QString type check at the top.
    return QAnyStringView::equal(*static_cast<const QString *>(text.constData()), bytes);
}

QVariant SqliteRows::valueOrSame(int column, const QVariant &earlier) const
{
    if (fromDriver(column)) {
        QVariant v = m_query.value(column);
        if (v.typeId() == QMetaType::QString && !v.isNull() && earlier.typeId() == QMetaType::QString && !earlier.isNull() && v == earlier)
            return earlier;
        return v;
    }
    // For three rows with the same name, passing the previous value each time keeps one string
    // instead of three.
    return sameText(column, earlier) ? earlier : value(column);
}

} // namespace kovira
