/*
 * Summarises a column's values for a footer and turns the outcome into text. summarise() feeds the
 * values one by one to a SummaryAccumulator, whose result() picks the total that fits the column's
 * type and kind; summaryText() then formats it. Money and integer sums are kept exactly, beside a
 * double sum that takes over when the exact one cannot be used.
 */
#include "core/model/grid/GridRows.h"

#include "core/types/Money.h"


namespace kovira {

void SummaryAccumulator::add(const QVariant &v)
{
    if (v.isNull() || !v.isValid() || m_kind == SummaryKind::None)
        return;
    ++m_count;
    switch (m_kind) {
    case SummaryKind::Sum:
    case SummaryKind::Average:
        if (m_type == ColumnType::Money) {
            bool ok = false;
            const Money m = Money::fromVariant(v, &ok);
            // A value that does not convert to Money leaves m_moneyRaw as it was. The flag stays
            // set from then on, and result() answers from m_dblSum.
            if (!ok || __builtin_add_overflow(m_moneyRaw, m.raw(), &m_moneyRaw) || m_moneyRaw < Money::MinRaw)
                m_overflow = true;
        } else if (m_type == ColumnType::Integer) {
            if (__builtin_add_overflow(m_intSum, v.toLongLong(), &m_intSum))
                m_overflow = true;
        }
        // Kept for every type: it is the fallback after an overflow and the sum behind averages of
        // types other than Money.
        m_dblSum += v.toDouble();
        break;
    case SummaryKind::Min:
    case SummaryKind::Max: {
        static const QCollator collator;
        // The first value is taken through the null test, not through c; later ties keep the value
        // already held.
        const int c = m_best.isNull() ? 0 : compareValues(m_type, v, m_best, collator);
        if (m_best.isNull() || (m_kind == SummaryKind::Min ? c < 0 : c > 0))
            m_best = v;
        break;
    }
    default:
        break;
    }
}

QVariant SummaryAccumulator::result() const
{
    switch (m_kind) {
    case SummaryKind::None:
        return QVariant();
    case SummaryKind::Count:
        return m_count;
    case SummaryKind::Min:
    case SummaryKind::Max:
        return m_best;
    case SummaryKind::Sum:
        if (m_count == 0)
            return QVariant();
        if (m_overflow)
            return m_dblSum;
        if (m_type == ColumnType::Money)
            return QVariant::fromValue(Money::fromRaw(m_moneyRaw));
        if (m_type == ColumnType::Integer)
            return m_intSum;
        return m_dblSum;
    case SummaryKind::Average:
        if (m_count == 0)
            return QVariant();
        if (m_type == ColumnType::Money && !m_overflow)
            return QVariant::fromValue(Money::fromRaw(m_moneyRaw) / m_count);
        return m_dblSum / double(m_count);
    }
    return QVariant();
}

QVariant summarise(const GridColumn &column, const QList<QVariant> &values)
{
    SummaryAccumulator acc(column.type, column.summary);
    for (const QVariant &v : values)
        acc.add(v);
    return acc.result();
}

QString summaryText(const GridColumn &column, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (column.summary == SummaryKind::Count)
        return QString::number(value.toLongLong());
    // Integers can have a fractional average (1 and 2 give 1.5), so it is formatted as a Decimal.
    if (column.summary == SummaryKind::Average && column.type != ColumnType::Money) {
        GridColumn c = column;
        c.type = ColumnType::Decimal;
        return c.displayText(value);
    }
    // An integer sum that overflowed 64 bits arrives as a double and is shown as a Decimal without
    // decimals.
    if (column.type == ColumnType::Integer && value.metaType().id() == QMetaType::Double) {
        GridColumn c = column;
        c.type = ColumnType::Decimal;
        c.decimals = 0;
        return c.displayText(value);
    }
    return column.displayText(value);
}

} // namespace kovira
