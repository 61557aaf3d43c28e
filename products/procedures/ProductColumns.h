#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kovira::products {

enum class ColumnKind { Integer, Text, LongText, Money, Percent, Decimal2, Decimal8, Quantity, Flag, Date, DateTime };

// Who writes a column: the card's editors, the card once when the product is created,
// the store itself (company, change time, sync mark), or only the database's stock and
// statistics procedures.
enum class ColumnAccess { Card, OnInsert, ByStore, ByDatabase };

struct ProductColumn {
    QString name; // as the card writes it; compared without regard to case
    ColumnKind kind;
    ColumnAccess access;
    int length; // text columns: the most characters stored; 0 otherwise
};

// Every column of `Products` except the key and the row version, in table order.
const QList<ProductColumn> &productColumns();
// The column of that name (any case), or nullptr.
const ProductColumn *findProductColumn(const QString &name);
// The canonical spelling of a column name, or an empty string when it is none.
QString canonicalProductColumn(const QString &name);

// The value as the column stores it: empty text, a blank number or a blank date become
// NULL, flags 0/1, numbers from text with "." or "," as decimal separator. *ok false when
// the value does not fit the column (too long, not a number, not a date).
QVariant columnValue(const ProductColumn &column, const QVariant &value, bool *ok = nullptr);

} // namespace kovira::products
