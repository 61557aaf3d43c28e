#pragma once

// Parameters that hold passwords and keys of outside services. Ordinary reads (the
// session's parameter table, one parameter, the administration list) show them masked;
// only SelectParameterSecret, called right before the outgoing call that needs the clear
// value, returns it. A mask sent back by the administration list keeps the stored value.
#include "database/Procedure.h"
#include "database/SecretCodes.h"

#include <QStringList>

namespace kovira::secrets {

inline QString mask() { return QStringLiteral("••••••••"); }

inline QVariant masked(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? value : QVariant(mask());
}

// Masks the value columns of the rows whose code column names a secret parameter.
inline void maskRows(ResultSet &rows, const QString &codeColumn, const QStringList &valueColumns)
{
    const int code = rows.column(codeColumn);
    if (code < 0)
        return;
    QList<int> values;
    for (const QString &v : valueColumns)
        if (const int c = rows.column(v); c >= 0)
            values << c;
    for (QVariantList &row : rows.rows)
        if (isSecretParameter(row.at(code).toString()))
            for (int c : std::as_const(values))
                row[c] = masked(row.at(c));
}

} // namespace kovira::secrets
