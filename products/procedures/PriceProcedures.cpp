// One product's prices changed by position of a fixed table of operations, on Money.
#include "products/procedures/PriceProcedures.h"

#include "database/CompanyCheckWait.h"
#include "database/Dialect.h"
#include "database/Isolation.h"
#include "reference/procedures/ReferenceScope.h"

#include <stdexcept>

namespace kovira::products {

namespace {

// The company the layer's check already found for the user, else read.
qint64 companyOf(ProcContext &ctx, qint64 user)
{
    if (const std::optional<qint64> c = ctx.db().actingCompany(user))
        return *c;
    return reference::userCompany(ctx, user);
}

const char *const kRetail = "product_priceLianikhs";
const char *const kWholesale = "product_priceXodrikhs";
const char *const kMarkupRetail = "product_markupLianikhs";
const char *const kMarkupWholesale = "product_markupXodrikhs";

Money orZero(const QVariant &v) { return Money::fromVariant(v); }
QVariant money(Money m) { return m.toVariant(); }

// Positions of the percentage change's two lists: 0 retail, 1 wholesale, 2..21 levels 1..20.
QString percentageColumn(int position)
{
    if (position == 0)
        return QLatin1String(kRetail);
    if (position == 1)
        return QLatin1String(kWholesale);
    return priceLevelColumn(position - 1);
}

QVariant rowValue(const PriceRow &row, int position)
{
    if (position == 0)
        return row.retail;
    if (position == 1)
        return row.wholesale;
    if (position >= 2 && position <= 21)
        return row.levels[position - 2];
    return {};
}

Money rounded(Money m, int roundTo) { return roundTo < 0 ? m : m.round(qMin(roundTo, 4)); }

// A price plus (or minus) an amount: a null price stays null, a null amount counts as 0.
QVariant shifted(const QVariant &price, const QVariant &amount, int sign, int roundTo)
{
    if (price.isNull() || !price.isValid())
        return QVariant();
    return money(rounded(orZero(price) + orZero(amount) * sign, roundTo));
}

} // namespace

QString priceLevelColumn(int level)
{
    static const char *const names[20] = {"product_price01", "product_price02", "product_price03", "product_price04", "product_price05",
                                          "product_price06", "product_price07", "product_price08", "product_price09", "product_price10",
                                          "product_price11", "product_price12", "product_price13", "product_price14", "product_price15",
                                          "product_price16", "product_price17", "product_price18", "product_price19", "product_price20"};
    return level >= 1 && level <= 20 ? QLatin1String(names[level - 1]) : QString();
}

QVariantMap priceAssignments(const PriceRow &row, const PriceChange &c)
{
    QVariantMap out;
    const int p = c.toDo;
    if (c.type == 1) {
        // Entries never round; a missing new value is written as 0.
        if (p == 0)
            out.insert(QLatin1String(kRetail), money(orZero(row.wholesale)));
        else if (p == 1)
            out.insert(QLatin1String(kWholesale), money(orZero(row.retail)));
        else if (p == 2)
            out.insert(QLatin1String(kRetail), money(orZero(c.newPriceRetail)));
        else if (p == 3)
            out.insert(QLatin1String(kWholesale), money(orZero(c.newPriceWholesale)));
        else if (p == 4)
            out.insert(QLatin1String(kMarkupRetail), money(orZero(c.newMarkupRetail)));
        else if (p == 5)
            out.insert(QLatin1String(kMarkupWholesale), money(orZero(c.newMarkupWholesale)));
        else if (p >= 6 && p <= 25)
            out.insert(priceLevelColumn(p - 5), money(orZero(c.newPriceRetail)));
        else if (p >= 26 && p <= 45)
            out.insert(priceLevelColumn(p - 25), money(orZero(row.retail)));
        else if (p >= 46 && p <= 65)
            out.insert(priceLevelColumn(p - 45), money(orZero(row.wholesale)));
        else if (p == 66)
            out.insert(QStringLiteral("product_discount"), money(orZero(c.newPriceRetail)));
        else if (p == 67)
            out.insert(QStringLiteral("product_discount_buys"), money(orZero(c.newPriceRetail)));
    } else if (c.type == 2) {
        const int roundTo = c.roundTo;
        if (p == 0) {
            // Each price raised by its own markup, held at cents; rounded only where the markup is above zero.
            const Money mr = orZero(row.markupRetail), mw = orZero(row.markupWholesale);
            const Money r = orZero(row.retail), w = orZero(row.wholesale);
            const Money nr = (r + r * mr / 100).round(2), nw = (w + w * mw / 100).round(2);
            out.insert(QLatin1String(kRetail), money(mr.isPositive() ? rounded(nr, roundTo) : nr));
            out.insert(QLatin1String(kWholesale), money(mw.isPositive() ? rounded(nw, roundTo) : nw));
        } else if (p == 1 || p == 2) {
            const int sign = p == 1 ? 1 : -1;
            out.insert(QLatin1String(kRetail), shifted(row.retail, c.plusRetail, sign, roundTo));
            out.insert(QLatin1String(kWholesale), shifted(row.wholesale, c.plusWholesale, sign, roundTo));
        } else if (p >= 3 && p <= 22) {
            out.insert(priceLevelColumn(p - 2), shifted(row.levels[p - 3], c.plusRetail, 1, -1));
        } else if (p >= 23 && p <= 42) {
            out.insert(priceLevelColumn(p - 22), shifted(row.levels[p - 23], c.plusRetail, -1, -1));
        }
    } else if (c.type == 3) {
        const bool valid = c.startPrice >= 0 && c.startPrice <= 21 && c.endPrice >= 0 && c.endPrice <= 21;
        const QVariant source = valid ? rowValue(row, c.startPrice) : QVariant();
        // An empty source level leaves the destination as it was rather than emptying it.
        if (valid && source.isValid() && !source.isNull())
            out.insert(percentageColumn(c.endPrice), money(rounded(orZero(source) * orZero(c.percentage) / 100, c.roundTo)));
    }
    return out;
}

} // namespace kovira::products

namespace kovira {

using namespace products;

// Changes only the row of @Product_id in the acting user's company; the change date and
// the synchronisation mark are stamped whatever the operation. Returns 1, or 0 when the
// company has no such product.
KOVIRA_DEFINE_PROCEDURE(SetProductPricesAdvanced, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 id = ctx.integer(QStringLiteral("@Product_id"));
    const qint64 company = companyOf(ctx, user);
    static const QString prices = [] {
        QStringList columns{QLatin1String(kRetail), QLatin1String(kWholesale), QLatin1String(kMarkupRetail), QLatin1String(kMarkupWholesale)};
        for (int level = 1; level <= 20; ++level)
            columns << priceLevelColumn(level);
        return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    }();
    // The price row carries the call's company check: another company's product finds no
    // row here, and the check then refuses it before the call returns.
    Binds priceBinds{{QStringLiteral("id"), id}, {QStringLiteral("c"), company}};
    const QString check = owedCheckColumns(ctx, priceBinds);
    const ResultSet rows = ctx.select(prices + check + QStringLiteral(" FROM Products WHERE product_id = :id AND product_company_id = :c"), priceBinds);
    if (rows.rowCount() != 1)
        return 0;
    // By position: the select list above is fixed, and a lookup by name per column costs
    // more than the read itself in a long run.
    const QVariantList &values = rows.rows.at(0);
    auto read = [&](int column) {
        const QVariant &v = values.at(column);
        return v.isNull() ? QVariant() : money(Money::fromVariant(v));
    };
    PriceRow row;
    row.retail = read(0);
    row.wholesale = read(1);
    row.markupRetail = read(2);
    row.markupWholesale = read(3);
    for (int level = 1; level <= 20; ++level)
        row.levels[level - 1] = read(3 + level);
    PriceChange change;
    change.type = int(ctx.integer(QStringLiteral("@Type")));
    change.toDo = int(ctx.integer(QStringLiteral("@ToDo")));
    const int roundTo = int(ctx.integer(QStringLiteral("@RoundTo")));
    change.roundTo = roundTo < 0 ? -1 : roundTo;
    change.newMarkupRetail = ctx.param(QStringLiteral("@newMarkupLianikhs"));
    change.newMarkupWholesale = ctx.param(QStringLiteral("@newMarkupXodrikhs"));
    change.newPriceRetail = ctx.param(QStringLiteral("@newPriceLianikhs"));
    change.newPriceWholesale = ctx.param(QStringLiteral("@newPriceXodrikhs"));
    change.plusRetail = ctx.param(QStringLiteral("@newPlusPriceLianikhs"));
    change.plusWholesale = ctx.param(QStringLiteral("@newPlusPriceXodrikhs"));
    change.startPrice = int(ctx.integer(QStringLiteral("@StartPrice")));
    change.endPrice = int(ctx.integer(QStringLiteral("@EndPrice")));
    change.percentage = ctx.param(QStringLiteral("@Percentage"));
    for (const QString &p : {QStringLiteral("@newMarkupLianikhs"), QStringLiteral("@newMarkupXodrikhs"), QStringLiteral("@newPriceLianikhs"),
                             QStringLiteral("@newPriceXodrikhs"), QStringLiteral("@newPlusPriceLianikhs"),
                             QStringLiteral("@newPlusPriceXodrikhs"), QStringLiteral("@Percentage")}) {
        bool ok = true;
        Money::fromVariant(ctx.param(p), &ok);
        if (!ok)
            ctx.fail(QStringLiteral("Η τιμή της παραμέτρου %1 δεν είναι αριθμός.").arg(p));
    }
    QVariantMap assign;
    try {
        assign = priceAssignments(row, change);
    } catch (const std::exception &) {
        ctx.fail(QStringLiteral("Η νέα τιμή του προϊόντος βγαίνει εκτός ορίων."));
    }
    QStringList sets;
    Binds binds{{QStringLiteral("id"), id}, {QStringLiteral("c"), company}};
    int n = 0;
    for (auto it = assign.constBegin(); it != assign.constEnd(); ++it) {
        const QString key = QStringLiteral("v%1").arg(n++);
        sets << it.key() + QStringLiteral(" = :") + key;
        binds.add(key, it.value().isNull() ? QVariant(QMetaType::fromType<double>()) : it.value());
    }
    sets << QStringLiteral("product_dateofchange = ") + ctx.dialect().now() << QStringLiteral("product_LinkSync = 1")
         << QStringLiteral("product_RowVersion = product_RowVersion + 1");
    ctx.exec(QStringLiteral("UPDATE Products SET ") + sets.join(QStringLiteral(", "))
                 + QStringLiteral(" WHERE product_id = :id AND product_company_id = :c"),
             binds);
    return 1;
});

namespace {
[[maybe_unused]] const bool kPriceCheckWaits = (waitForCompanyCheck(QStringLiteral("SetProductPricesAdvanced")), true);
// Its one write is the UPDATE that ends it: a mass run's calls need no savepoint each.
[[maybe_unused]] const bool kPriceJoinsBare = (joinWithoutSavepoint(QStringLiteral("SetProductPricesAdvanced")), true);
} // namespace

KOVIRA_DEFINE_PROCEDURE(SetProductPriceCalc, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 id = ctx.integer(QStringLiteral("@Product_id"));
    const QVariant markup = ctx.scalar(QStringLiteral("SELECT product_markupLianikhs FROM Products WHERE product_id = :id AND product_company_id = :c"),
                                       {{QStringLiteral("id"), id}, {QStringLiteral("c"), companyOf(ctx, user)}});
    if (!Money::fromVariant(markup).isPositive())
        return 0;
    proc::SetProductPricesAdvanced(ctx, {.User_id = user, .Product_id = id, .Type = 1, .RoundTo = -1, .ToDo = 0});
    proc::SetProductPricesAdvanced(ctx, {.User_id = user, .Product_id = id, .Type = 2, .RoundTo = 0, .ToDo = 0});
    return 1;
});

} // namespace kovira
