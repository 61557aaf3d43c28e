#pragma once

#include <QObject>
#include <QString>

namespace kovira {

// Tells the open forms that rows of a table behind their lists were written (a category or
// a VAT class added in another window), so they read those lists again.
class ListChanges : public QObject {
    Q_OBJECT
public:
    static ListChanges &instance();
    // Announces a write to the table (any case).
    static void tableChanged(const QString &table);
    // True when a list read by the SQL text reads the (lower-cased) table.
    static bool reads(const QString &sql, const QString &tableLower);

Q_SIGNALS:
    // The table's name in lower case.
    void changed(const QString &tableLower);
};

} // namespace kovira
