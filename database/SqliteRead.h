#pragma once

#include <QSqlQuery>
#include <QVariant>

struct sqlite3_stmt;

namespace kovira {

// The rows of a large result, read once from first to last. On SQLite they come straight
// from the engine instead of through the Qt driver, which converts every column of every
// row into its own cache before value() copies it again: a reader that takes most cells
// from an earlier row (a product's, a party's) then pays only for the cells it reads. The
// values have the types the driver gives them (INTEGER qlonglong, REAL double, TEXT
// QString, BLOB QByteArray, NULL a null QString). On another engine, or with a precision
// policy that turns reals into integers, the rows are read through the query itself.
//
// `query` is the one Database::exec (or execStreamed) just ran, before its first next():
// the layer has bound, checked and traced it as any other statement.
class SqliteRows {
public:
    explicit SqliteRows(QSqlQuery &query);
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    bool next();
    QVariant value(int column) const;
    // Whether the column holds a text equal to `text` (a QString variant), compared
    // without converting it.
    bool sameText(int column, const QVariant &text) const;
    // The column's value, or `earlier` itself (sharing its text) when the column holds the
    // same text: one read of the cell on either path.
    QVariant valueOrSame(int column, const QVariant &earlier) const;

    bool direct() const { return m_stmt != nullptr; }

private:
    QSqlQuery &m_query;
    sqlite3_stmt *m_stmt = nullptr;
    int m_columns = 0;
    qint64 m_row = -1; // the driver has already stepped to row 0 when it ran the statement: it hands that one over
    bool m_done = false;

    bool fromDriver(int column) const { return !m_stmt || m_row == 0 || column < 0 || column >= m_columns; }
};

} // namespace kovira
