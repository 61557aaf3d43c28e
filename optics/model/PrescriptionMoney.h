#pragma once

#include "core/types/Money.h"

#include <QString>
#include <QVariantMap>

// The money page of a prescription section: the total of its three prices, the discount
// (the amount is the master value, the percentage follows it) and the balance. One row
// of CustomersPrescriptionsEconomics holds the six sections; a section's columns are
// parties::care::moneyAmounts().
namespace kovira::optics::money {

struct Page {
    Money right, left, frame; // frame: the cleaning solution for contact lenses
    Money value, percentage, discount, advance, balance;
};

// value = the three prices; percentage = discount × 100 / value unless the value is 0 (then
// it stays); balance = value − discount − advance.
void recalc(Page &page);
// A typed percentage: the discount becomes value × percentage / 100, then recalc.
void typePercentage(Page &page, Money percentage);

// A new money row: every amount of the six sections 0, the texts empty.
QVariantMap newRow();
Page pageOf(const QVariantMap &row, const QString &section);
void putPage(QVariantMap &row, const QString &section, const Page &page);
// A typed amount (a price, the discount or the advance) of a section's column, then the
// section's recalculation; the other sections are untouched.
void typeAmount(QVariantMap &row, const QString &section, const QString &column, Money amount);
void typePercentage(QVariantMap &row, const QString &section, Money percentage);

} // namespace kovira::optics::money
