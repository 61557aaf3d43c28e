/*
 * Turns loosely typed database rows into prices by pure calculation, with no state kept between
 * calls. The column readers tolerate differing key case and missing values, and levelPrice builds
 * on them after asking levelColumn which product column a level name means. pickTier chooses one
 * candidate row by quantity, and applyPriceType turns a row's fields into a discount and a price,
 * getting level prices through a callback so that it needs no product row itself.
 */
#include "documents/procedures/pricing/PricingRules.h"

#include "reference/procedures/tables/TableRules.h"

namespace kovira::docs::pricing {

QVariant column(const QVariantMap &row, const QString &name)
{
    const auto exact = row.constFind(name);
    if (exact != row.constEnd())
        return exact.value();
    // The scan runs only when the exact spelling is absent. The map is ordered by key, so of two
    // keys differing only in case the first in that order is returned.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

Money moneyColumn(const QVariantMap &row, const QString &name)
{
    // An unreadable value becomes zero, so callers cannot tell it from a stored price of 0.
    bool ok = false;
    const Money m = Money::fromVariant(column(row, name), &ok);
    return ok ? m : Money();
}

qint64 idColumn(const QVariantMap &row, const QString &name)
{
    const QVariant v = column(row, name);
    return v.isNull() ? 0 : v.toLongLong();
}

bool flagColumn(const QVariantMap &row, const QString &name)
{
    const QVariant v = column(row, name);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool isEmptyValue(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty();
}

bool isEmptyId(const QVariant &value)
{
    return isEmptyValue(value) || value.toLongLong() == 0;
}

std::optional<QString> levelColumn(const QString &level, LevelUse use)
{
    // One table of names for the whole system; the two sides differ only in which
    // column the last and the average price read.
    const QString col = tables::defaultPriceColumn(level);
    if (col.isEmpty())
        return std::nullopt;
    // The table's "0" marks the zero level; it becomes an empty name here, which levelPrice turns
    // into a zero price without reading the row.
    if (col == QLatin1String("0"))
        return QString();
    if (col == QLatin1String("product_priceLastSale") && use == LevelUse::PurchaseLine)
        return QStringLiteral("product_priceLastBuy");
    if (col == QLatin1String("product_ProodeftikhExport") && use == LevelUse::SalesLine)
        return QStringLiteral("product_ProodeftikhImport");
    return col;
}

std::optional<Money> levelPrice(const QVariantMap &product, const QString &level, LevelUse use)
{
    const std::optional<QString> col = levelColumn(level, use);
    if (!col)
        return std::nullopt;
    if (col->isEmpty())
        return Money();
    return moneyColumn(product, *col);
}

std::optional<int> pickTier(const QList<Money> &minQuantities, Money quantity)
{
    if (minQuantities.isEmpty())
        return std::nullopt;
    bool tiered = false;
    for (const Money &m : minQuantities)
        tiered = tiered || m.isPositive();
    if (!tiered)
        return 0;
    // With minimums 0, 10, 50 and quantity 20, this ends at 10 and index 1 is returned. With
    // quantity 5 it ends at 0, and the untiered row is not used as a fallback.
    std::optional<Money> reached;
    for (const Money &m : minQuantities)
        if (m <= quantity && (!reached || m > *reached))
            reached = m;
    // A quantity below every positive tier reaches nothing (or only the untiered rows).
    if (!reached || !reached->isPositive())
        return std::nullopt;
    for (int i = 0; i < minQuantities.size(); ++i)
        if (minQuantities.at(i) == *reached)
            return i;
    return std::nullopt;
}

PriceTypeOutcome applyPriceType(int priceType, Money discount, const QString &level, const QVariant &fixedPrice,
                                const QVariant &ratioValue, const std::function<Money(const QString &level)> &priceOfLevel)
{
    PriceTypeOutcome out;
    out.discount = discount;
    bool ok = false;
    Money ratio = Money::fromVariant(ratioValue, &ok);
    // Blank text is tested as well as a failed conversion. A ratio of 0 is a real value and stays,
    // giving a price of 0.
    if (!ok || isEmptyValue(ratioValue))
        ratio = Money(1);
    if (priceType == 1) {
        if (level.trimmed().isEmpty()) {
            out.code = -2;
            return out;
        }
        out.price = RoundValue(priceOfLevel(level) * ratio, -2);
    } else if (priceType == 2) {
        const Money fixed = Money::fromVariant(fixedPrice);
        if (!fixed.isPositive()) {
            out.code = -3;
            return out;
        }
        // The ratio is applied before rounding: 9.99 × 0.85 = 8.4915 becomes 8.49.
        out.price = RoundValue(fixed * ratio, -2);
    }
    return out;
}

} // namespace kovira::docs::pricing
