#pragma once

// A column of a grid: the field it is bound to, how its values look and how they sum.
// Models keep values in their native types (qint64, double, Money, QDate, QDateTime,
// bool, QString); the text the user sees comes from displayText().

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace kovira {

enum class ColumnType { Text, Integer, Decimal, Money, Date, DateTime, Bool };
enum class SummaryKind { None, Sum, Count, Average, Min, Max };

struct GridColumn {
    QString field;   // the bound field name, as the database names it
    QString caption; // header text; the field name when empty
    ColumnType type = ColumnType::Text;
    int decimals = 2;                       // Decimal and Money: decimals shown
    SummaryKind summary = SummaryKind::None; // footer summary
    bool searchable = true;                 // the quick filter looks in it (Text and Integer)
    bool nullable = true;                   // server mode pages by key only over NOT NULL sort columns
    bool readOnly = false;                  // never typed into, whatever the edit mode
    int width = 100;                        // design width in pixels
    bool visible = true;                    // design visibility
    // An Integer column of codes shown (and quick-filtered) by their titles; a code without
    // a title shows as itself.
    QList<std::pair<qint64, QString>> codeTitles;

    GridColumn() = default;
    GridColumn(QString f, QString c, ColumnType t = ColumnType::Text) : field(std::move(f)), caption(std::move(c)), type(t) {}

    QString title() const { return caption.isEmpty() ? field : caption; }
    bool isNumeric() const { return type == ColumnType::Integer || type == ColumnType::Decimal || type == ColumnType::Money; }
    // Numbers align right; codes shown by their titles read as text.
    bool alignsRight() const { return isNumeric() && codeTitles.isEmpty(); }
    // Whether the quick filter looks at this column at all.
    bool isQuickFiltered() const { return searchable && (type == ColumnType::Text || type == ColumnType::Integer); }

    // A value as read from a database (ISO text dates on SQLite, NUMERIC text on
    // PostgreSQL, 0/1 booleans) in the column's native type; null stays null.
    QVariant normalise(const QVariant &raw) const;
    // The text shown in a cell: numbers with grouping only for Decimal and Money,
    // integers as plain digits (ids and codes), dates day/month/year.
    QString displayText(const QVariant &value, const QLocale &locale = QLocale()) const;
    // Text of a value for the quick filter: what the user reads, without grouping.
    QString filterText(const QVariant &value) const;

private:
    QString codeText(const QVariant &value) const;
};

// Orders two native values of a column: nulls first, texts by the collator.
int compareValues(ColumnType type, const QVariant &a, const QVariant &b, const QCollator &collator);

// Field names are identifiers: letters, digits and '_' (they reach SQL as names).
bool isValidFieldName(const QString &name);

// Index of the column bound to field (compared without regard to case: engines fold
// unquoted names), or -1.
int findColumn(const QList<GridColumn> &columns, const QString &field);

} // namespace kovira
