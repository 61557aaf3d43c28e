/*
 * Turns movement-kind flags into SQL conditions and into C++ tests, so that queries and code judge
 * a flag alike. The stock rule exists in both forms, which must change together.
 */
#include "reference/procedures/KindFlags.h"

#include <QVariant>

namespace kovira::kinds {

QString flagColumn(int n, const QString &alias)
{
    Q_ASSERT(n >= 0 && n < FlagCount);
    return (alias.isEmpty() ? QString() : alias + u'.') + QStringLiteral("transaction_flag") + QString::number(n);
}

QString flagSignSql(int n, const QString &alias)
{
    const QString c = flagColumn(n, alias);
    // A NULL flag matches neither comparison and falls to ELSE, giving 0.
    return QStringLiteral("(CASE WHEN %1 = '+' THEN 1 WHEN %1 = '-' THEN -1 ELSE 0 END)").arg(c);
}

QString flagIsSql(int n, QChar sign, const QString &alias)
{
    Q_ASSERT(sign == u'+' || sign == u'-');
    return QStringLiteral("%1 = '%2'").arg(flagColumn(n, alias), QString(sign));
}

// With in "-" and out empty, only stockLeaves is true; with "+" in both, both are true.
bool stockEnters(QChar in, QChar out) { return in == u'+' || out == u'-'; }
bool stockLeaves(QChar in, QChar out) { return out == u'+' || in == u'-'; }

QString stockEntersSql(const QString &alias)
{
    return QStringLiteral("(%1 OR %2)").arg(flagIsSql(QuantityIn, u'+', alias), flagIsSql(QuantityOut, u'-', alias));
}

QString stockLeavesSql(const QString &alias)
{
    return QStringLiteral("(%1 OR %2)").arg(flagIsSql(QuantityOut, u'+', alias), flagIsSql(QuantityIn, u'-', alias));
}

QChar flagSign(const QVariant &value)
{
    const QString s = value.toString().trimmed();
    // Other text, including "+-", gives the null QChar.
    return s == QLatin1String("+") || s == QLatin1String("-") ? s.at(0) : QChar();
}

} // namespace kovira::kinds
