/*
 * Converts raw database values into a column's native type and from there into the text shown, the
 * text filtered on and a sort order. Values pass through normalise() first; displayText(),
 * filterText() and compareValues() then work on its results. An empty QVariant stands for null
 * throughout: input that cannot be read as a number, Money or date becomes null instead of raising
 * an error. The name helpers at the end serve code that matches columns to result fields.
 */
#include "core/model/grid/GridColumn.h"

#include "core/model/session/Login.h"
#include "core/model/util/Numbers.h"
#include "core/types/Money.h"
#include "database/GreekFold.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace kovira {

namespace {

// Text counts by its first ten characters, so 2024-03-05 14:30:00 gives 2024-03-05; text that does
// not parse gives an invalid date, which normalise() turns into null.
QDate dateFrom(const QVariant &raw)
{
    if (raw.metaType().id() == QMetaType::QDate)
        return raw.toDate();
    if (raw.metaType().id() == QMetaType::QDateTime)
        return raw.toDateTime().date();
    const QString s = raw.toString();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

QDateTime dateTimeFrom(const QVariant &raw)
{
    if (raw.metaType().id() == QMetaType::QDateTime)
        return raw.toDateTime();
    if (raw.metaType().id() == QMetaType::QDate)
        return raw.toDate().startOfDay();
    QString s = raw.toString();
    // SQL text puts a space between date and time where ISO has a T: 2024-03-05 14:30:00 is parsed
    // as 2024-03-05T14:30:00.
    s.replace(u' ', u'T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

} // namespace

QVariant GridColumn::normalise(const QVariant &raw) const
{
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (type) {
    case ColumnType::Text:
        return raw.metaType().id() == QMetaType::QString ? raw : QVariant(raw.toString());
    case ColumnType::Integer: {
        bool ok = false;
        const qint64 v = raw.toLongLong(&ok);
        if (ok)
            return QVariant(v);
        // Text with a fraction fails the integer conversion and is cut toward zero here: 12.7
        // becomes 12 and -12.7 becomes -12.
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(qint64(d)) : QVariant();
    }
    case ColumnType::Decimal: {
        if (raw.metaType() == QMetaType::fromType<Money>())
            return raw.value<Money>().toDouble();
        bool ok = false;
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ColumnType::Money: {
        bool ok = false;
        const Money m = Money::fromVariant(raw, &ok);
        return ok ? QVariant::fromValue(m) : QVariant();
    }
    case ColumnType::Date: {
        const QDate d = dateFrom(raw);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnType::DateTime: {
        const QDateTime dt = dateTimeFrom(raw);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnType::Bool: {
        if (raw.metaType().id() == QMetaType::QString) {
            // The letter f is PostgreSQL's text for false, which QVariant::toBool() would take as
            // true. Text outside this list counts as true.
            const QString s = raw.toString().trimmed().toLower();
            return QVariant(!(s.isEmpty() || s == u"0" || s == u"false" || s == u"f"));
        }
        return QVariant(raw.toBool());
    }
    }
    return raw;
}

QString GridColumn::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (type) {
    case ColumnType::Text:
        return value.toString();
    case ColumnType::Integer:
        return codeText(value);
    case ColumnType::Decimal:
        // Decimals are held between 0 and 10, so a setting of -1 shows none and 12 shows ten.
        return groupedNumber(QString::number(value.toDouble(), 'f', qBound(0, decimals, 10)), locale);
    case ColumnType::Money: {
        const Money m = value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>() : Money::fromVariant(value);
        return moneyText(m, decimals, locale);
    }
    case ColumnType::Date:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ColumnType::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case ColumnType::Bool:
        return value.toBool() ? QStringLiteral("Ναι") : QStringLiteral("Όχι");
    }
    return value.toString();
}

QString GridColumn::filterText(const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (type == ColumnType::Integer)
        return codeText(value);
    return value.toString();
}

// Callers have ruled out null, which would otherwise read as code 0. If a code is listed twice,
// the first title wins.
QString GridColumn::codeText(const QVariant &value) const
{
    const qint64 code = value.toLongLong();
    for (const auto &[c, title] : codeTitles)
        if (c == code)
            return title;
    return QString::number(code);
}

int compareValues(ColumnType type, const QVariant &a, const QVariant &b, const QCollator &collator)
{
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case ColumnType::Text: {
        // Folded first, as the server-mode grid sorts: case and accents do not order.
        const QString sa = a.toString(), sb = b.toString();
        const int c = collator.compare(greekFold(sa), greekFold(sb));
        // Texts that differ only in case or accents tie after folding; comparing the originals
        // then gives them a fixed order.
        return c != 0 ? c : collator.compare(sa, sb);
    }
    case ColumnType::Integer:
        return cmp(a.toLongLong(), b.toLongLong());
    case ColumnType::Decimal:
        return cmp(a.toDouble(), b.toDouble());
    case ColumnType::Money:
        return cmp(Money::fromVariant(a).raw(), Money::fromVariant(b).raw());
    case ColumnType::Date:
        return cmp(a.toDate(), b.toDate());
    case ColumnType::DateTime:
        return cmp(a.toDateTime(), b.toDateTime());
    case ColumnType::Bool:
        return cmp(int(a.toBool()), int(b.toBool()));
    }
    return 0;
}

bool isValidFieldName(const QString &name)
{
    // One letter or underscore and up to 127 further characters: A1 passes, while 1A and an empty
    // name fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return re.match(name).hasMatch();
}

int findColumn(const QList<GridColumn> &columns, const QString &field)
{
    // The first match wins when two columns share a field.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace kovira
