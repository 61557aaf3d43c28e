/*
 * Recalculates the amounts of a prescription section and moves them between the flat row of
 * columns and a Page. A typed value is read from the row into a Page, run through recalc and
 * written back. The discount drives the percentage, so a typed percentage is first turned into a
 * discount.
 */
#include "optics/model/PrescriptionMoney.h"

#include "parties/procedures/CareColumns.h"

namespace kovira::optics::money {

namespace care = parties::care;

void recalc(Page &p)
{
    p.value = p.right + p.left + p.frame;
    // A value of 0 keeps the old percentage and avoids dividing by zero; a discount of 20 on 200
    // gives 10.
    if (p.value != Money())
        p.percentage = p.discount * Money(100) / p.value;
    p.balance = p.value - p.discount - p.advance;
}

void typePercentage(Page &p, Money percentage)
{
    p.percentage = percentage;
    // Reads the value before recalc, so it must be current: 10 percent of 200 gives 20.
    p.discount = p.value * (percentage / Money(100));
    recalc(p);
}

QVariantMap newRow()
{
    QVariantMap row;
    for (const QString &s : care::moneySections())
        for (const QString &c : care::moneyAmounts(s))
            row.insert(c, QVariant::fromValue(Money()));
    return row;
}

namespace {
Money at(const QVariantMap &row, const QString &column)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return Money::fromVariant(it.value());
    return {};
}
void put(QVariantMap &row, const QString &column, Money m)
{
    // Reuses a key that differs only in case, so a column is not stored twice.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            it.value() = QVariant::fromValue(m);
            return;
        }
    row.insert(column, QVariant::fromValue(m));
}
} // namespace

Page pageOf(const QVariantMap &row, const QString &section)
{
    // The eight columns must come in the order of Page's fields.
    const QStringList c = care::moneyAmounts(section);
    return {at(row, c[0]), at(row, c[1]), at(row, c[2]), at(row, c[3]), at(row, c[4]), at(row, c[5]), at(row, c[6]), at(row, c[7])};
}

void putPage(QVariantMap &row, const QString &section, const Page &p)
{
    const QStringList c = care::moneyAmounts(section);
    const Money values[] = {p.right, p.left, p.frame, p.value, p.percentage, p.discount, p.advance, p.balance};
    for (int i = 0; i < 8; ++i)
        put(row, c[i], values[i]);
}

void typeAmount(QVariantMap &row, const QString &section, const QString &column, Money amount)
{
    Page p = pageOf(row, section);
    const QStringList c = care::moneyAmounts(section);
    // Value and percentage are null because recalc derives them; an amount typed for them is
    // ignored.
    Money *fields[] = {&p.right, &p.left, &p.frame, nullptr, nullptr, &p.discount, &p.advance};
    for (int i = 0; i < 7; ++i)
        if (fields[i] && c[i].compare(column, Qt::CaseInsensitive) == 0)
            *fields[i] = amount;
    recalc(p);
    putPage(row, section, p);
}

void typePercentage(QVariantMap &row, const QString &section, Money percentage)
{
    Page p = pageOf(row, section);
    typePercentage(p, percentage);
    putPage(row, section, p);
}

} // namespace kovira::optics::money
