/*
 * Carries table-write notices over one shared signal, and tests by regular expression whether a
 * list's SQL reads the table named.
 */
#include "core/model/lists/ListChanges.h"

#include <QRegularExpression>

namespace kovira {

ListChanges &ListChanges::instance()
{
    static ListChanges changes;
    return changes;
}

void ListChanges::tableChanged(const QString &table)
{
    if (!table.isEmpty())
        Q_EMIT instance().changed(table.toLower());
}

bool ListChanges::reads(const QString &sql, const QString &tableLower)
{
    if (tableLower.isEmpty())
        return false;
    // The closing word boundary keeps "product" from matching "FROM products"; escaping makes the
    // name literal text.
    const QRegularExpression word(QStringLiteral("\\b(from|join)\\s+\"?") + QRegularExpression::escape(tableLower) + QStringLiteral("\\b"),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(sql).hasMatch();
}

} // namespace kovira
