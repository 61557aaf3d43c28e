#pragma once

#include "database/Dialect.h"

#include <QString>

namespace kovira {

// "column is one of the comma list bound as param" (the list passed IdList::isValid), in
// the shape each planner filters fastest: on PostgreSQL a comparison with an array, which
// needs no join and can be an index condition; on SQLite a sub-select of the list.
inline QString inIdList(const Dialect &d, const QString &column, const QString &param)
{
    if (d.engine() == Engine::SQLite)
        return QStringLiteral("%1 IN (SELECT id FROM %2)").arg(column, d.idListSource(param));
    return QStringLiteral("%1 = ANY (CAST(string_to_array(NULLIF(%2, ''), ',') AS BIGINT[]))").arg(column, param);
}

} // namespace kovira
