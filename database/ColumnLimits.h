#pragma once

// What a column holds, taken from the schema scripts as PostgreSQL declares it, so the
// layer refuses on SQLite what PostgreSQL refuses and both refuse it with one message:
// texts longer than their column, invalid dates, integers out of range, amounts beyond
// what the column keeps exactly, text that is not a number in a number column, NUL in
// any text. Checked before a value is bound.
#include "database/DbError.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovira {

struct ColumnLimit {
    enum class Kind { Any, Text, Int16, Int32, Int64, Decimal, Date, DateTime };
    Kind kind = Kind::Any;
    int length = 0;        // Text: characters
    int integerDigits = 0; // Decimal: digits before the point kept exactly on both engines
    QString column;        // for the message
};

class ColumnLimits {
public:
    // The limits of every table of the schema scripts (parsed once).
    static const ColumnLimits &schema();
    // Parses CREATE TABLE and ALTER TABLE … ADD COLUMN statements of a script text.
    void addScript(const QString &text);

    std::optional<ColumnLimit> find(const QString &table, const QString &column) const;
    // The column of that name in whichever table has it (the widest text when several do,
    // nothing when their kinds differ).
    std::optional<ColumnLimit> findAnywhere(const QString &column) const;
    // The columns of a table that name a row of another table (REFERENCES), lower-cased.
    QStringList references(const QString &table) const;
    // A date, or a date and time, written as both engines read it ("2026-01-05 10:00").
    static bool isDateText(const QString &text);

    // The columns a statement writes from a bare placeholder (":name" → limit), for
    // INSERT INTO t (…) VALUES (…) and UPDATE t SET c = :p, …; other statements map none.
    QHash<QString, ColumnLimit> placeholderColumns(const QString &sql) const;

    // nullopt when the value fits, else the refusal (one text on both engines).
    static std::optional<DbError> check(const QVariant &value, const ColumnLimit &limit);
    // NUL in a bound text, whatever its column.
    static std::optional<DbError> checkText(const QVariant &value, const QString &name);

    // The texts of the refusals.
    static QString tooLongText(const QString &column, int length);
    static QString invalidDateText(const QString &column, const QString &value);
    static QString outOfRangeText(const QString &column, const QString &value);
    static QString notANumberText(const QString &column, const QString &value);
    static QString amountTooLargeText(const QString &column, const QString &value);
    static QString nulText(const QString &column);

private:
    void addByName(const QString &column, const ColumnLimit &limit);

    QHash<QString, QHash<QString, ColumnLimit>> m_tables; // lower-cased names
    QHash<QString, std::optional<ColumnLimit>> m_byName;  // lower-cased column names
    QHash<QString, QStringList> m_references;             // lower-cased table names
};

} // namespace kovira
