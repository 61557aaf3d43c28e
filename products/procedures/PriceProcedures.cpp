// One product's prices changed by position of a fixed table of operations, on Money.
#include "products/procedures/PriceProcedures.h"

#include "database/ColumnLimits.h"
#include "database/CompanyCheckWait.h"
#include "database/DbError.h"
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

Money rounded(Money m, int roundTo) { return roundTo < 0 ? m : m.round(qMin(roundTo, 4)); }

} // namespace

QString priceLevelColumn(int level)
{
    static const char *const names[20] = {"product_price01", "product_price02", "product_price03", "product_price04", "product_price05",
                                          "product_price06", "product_price07", "product_price08", "product_price09", "product_price10",
                                          "product_price11", "product_price12", "product_price13", "product_price14", "product_price15",
                                          "product_price16", "product_price17", "product_price18", "product_price19", "product_price20"};
    return level >= 1 && level <= 20 ? QLatin1String(names[level - 1]) : QString();
}

QList<PriceOp> priceOps(const PriceChange &c)
{
    QList<PriceOp> ops;
    const int p = c.toDo;
    const QString retail = QLatin1String(kRetail), wholesale = QLatin1String(kWholesale);
    auto value = [&](const QString &target, const QVariant &v) { ops << PriceOp{PriceOp::Value, target, {}, {}, money(orZero(v)), -1}; };
    auto copy = [&](const QString &target, const QString &source) { ops << PriceOp{PriceOp::Copy, target, source, {}, {}, -1}; };
    auto shift = [&](const QString &target, const QVariant &amount, int sign, int roundTo) {
        ops << PriceOp{PriceOp::Shift, target, target, {}, money(orZero(amount) * sign), roundTo};
    };
    if (c.type == 1) {
        // Entries never round; a missing new value is written as 0.
        if (p == 0)
            copy(retail, wholesale);
        else if (p == 1)
            copy(wholesale, retail);
        else if (p == 2)
            value(retail, c.newPriceRetail);
        else if (p == 3)
            value(wholesale, c.newPriceWholesale);
        else if (p == 4)
            value(QLatin1String(kMarkupRetail), c.newMarkupRetail);
        else if (p == 5)
            value(QLatin1String(kMarkupWholesale), c.newMarkupWholesale);
        else if (p >= 6 && p <= 25)
            value(priceLevelColumn(p - 5), c.newPriceRetail);
        else if (p >= 26 && p <= 45)
            copy(priceLevelColumn(p - 25), retail);
        else if (p >= 46 && p <= 65)
            copy(priceLevelColumn(p - 45), wholesale);
        else if (p == 66)
            value(QStringLiteral("product_discount"), c.newPriceRetail);
        else if (p == 67)
            value(QStringLiteral("product_discount_buys"), c.newPriceRetail);
    } else if (c.type == 2) {
        if (p == 0) {
            ops << PriceOp{PriceOp::Markup, retail, retail, QLatin1String(kMarkupRetail), {}, c.roundTo}
                << PriceOp{PriceOp::Markup, wholesale, wholesale, QLatin1String(kMarkupWholesale), {}, c.roundTo};
        } else if (p == 1 || p == 2) {
            const int sign = p == 1 ? 1 : -1;
            shift(retail, c.plusRetail, sign, c.roundTo);
            shift(wholesale, c.plusWholesale, sign, c.roundTo);
        } else if (p >= 3 && p <= 22) {
            shift(priceLevelColumn(p - 2), c.plusRetail, 1, -1);
        } else if (p >= 23 && p <= 42) {
            shift(priceLevelColumn(p - 22), c.plusRetail, -1, -1);
        }
    } else if (c.type == 3) {
        if (c.startPrice >= 0 && c.startPrice <= 21 && c.endPrice >= 0 && c.endPrice <= 21)
            ops << PriceOp{PriceOp::Percent, percentageColumn(c.endPrice), percentageColumn(c.startPrice), {}, money(orZero(c.percentage)),
                           c.roundTo};
    }
    return ops;
}

QVariantMap priceAssignments(const PriceRow &row, const PriceChange &c)
{
    QVariantMap out;
    for (const PriceOp &op : priceOps(c)) {
        const QVariant source = op.source.isEmpty() ? QVariant() : row.value(op.source);
        switch (op.kind) {
        case PriceOp::Value:
            out.insert(op.target, op.amount);
            break;
        case PriceOp::Copy:
            out.insert(op.target, money(orZero(source)));
            break;
        case PriceOp::Markup: {
            // The price raised by its own markup, held at cents; rounded only where the markup is above zero.
            const Money markup = orZero(row.value(op.markup)), price = orZero(source);
            const Money raised = (price + price * markup / 100).round(2);
            out.insert(op.target, money(markup.isPositive() ? rounded(raised, op.roundTo) : raised));
            break;
        }
        case PriceOp::Shift:
            // A null price stays null.
            out.insert(op.target, source.isNull() || !source.isValid() ? QVariant() : money(rounded(orZero(source) + orZero(op.amount), op.roundTo)));
            break;
        case PriceOp::Percent:
            // An empty source level leaves the destination as it was rather than emptying it.
            if (source.isValid() && !source.isNull())
                out.insert(op.target, money(rounded(orZero(source) * orZero(op.amount) / 100, op.roundTo)));
            break;
        }
    }
    return out;
}

QString priceExpression(const PriceOp &op, const QString &amountBind)
{
    // NUMERIC arithmetic with Money's own steps: a product or a quotient rounded half away
    // from zero to four decimals (ROUND on NUMERIC rounds halves away from zero; × 0.01 is
    // exact where ÷ 100 would round at the engine's own scale first).
    auto round = [](const QString &x, int roundTo) { return roundTo < 0 ? x : QStringLiteral("ROUND(%1, %2)").arg(x).arg(qMin(roundTo, 4)); };
    const QString amount = QStringLiteral("CAST(:%1 AS NUMERIC)").arg(amountBind);
    switch (op.kind) {
    case PriceOp::Value:
        return amount;
    case PriceOp::Copy:
        return QStringLiteral("COALESCE(%1, 0)").arg(op.source);
    case PriceOp::Markup: {
        const QString price = QStringLiteral("COALESCE(%1, 0)").arg(op.source), markup = QStringLiteral("COALESCE(%1, 0)").arg(op.markup);
        const QString raised = QStringLiteral("ROUND(%1 + ROUND(ROUND(%1 * %2, 4) * 0.01, 4), 2)").arg(price, markup);
        return QStringLiteral("CASE WHEN %1 > 0 THEN %2 ELSE %3 END").arg(markup, round(raised, op.roundTo), raised);
    }
    case PriceOp::Shift:
        return round(QStringLiteral("%1 + %2").arg(op.source, amount), op.roundTo);
    case PriceOp::Percent:
        return QStringLiteral("COALESCE(%1, %2)").arg(round(QStringLiteral("ROUND(ROUND(%1 * %2, 4) * 0.01, 4)").arg(op.source, amount), op.roundTo), op.target);
    }
    return {};
}

QVariant PriceRow::value(const QString &column) const
{
    if (column == QLatin1String(kRetail))
        return retail;
    if (column == QLatin1String(kWholesale))
        return wholesale;
    if (column == QLatin1String(kMarkupRetail))
        return markupRetail;
    if (column == QLatin1String(kMarkupWholesale))
        return markupWholesale;
    for (int level = 1; level <= 20; ++level)
        if (column == priceLevelColumn(level))
            return levels[level - 1];
    return {};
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
    const QString outOfRange = QStringLiteral("Η νέα τιμή του προϊόντος βγαίνει εκτός ορίων.");
    QList<PriceOp> ops;
    try {
        ops = priceOps(change);
    } catch (const std::exception &) {
        ctx.fail(outOfRange);
    }
    const QStringList stamps{QStringLiteral("product_dateofchange = ") + ctx.dialect().now(), QStringLiteral("product_LinkSync = 1"),
                             QStringLiteral("product_RowVersion = product_RowVersion + 1")};
    const std::optional<qint64> acting = ctx.db().actingCompany(user);

    if (ctx.dialect().engine() == Engine::PostgreSQL) {
        // One statement: the UPDATE computes the prices over the row in exact NUMERIC, and its
        // WHERE keeps it to the acting user's company, so it carries the call's company check.
        QStringList sets, computed, fits;
        Binds binds{{QStringLiteral("id"), id}}, readBinds{{QStringLiteral("id"), id}};
        for (qsizetype n = 0; n < ops.size(); ++n) {
            const PriceOp &op = ops.at(n);
            const QString key = QStringLiteral("v%1").arg(n), guardKey = QStringLiteral("g%1").arg(n);
            computed << priceExpression(op, key);
            sets << op.target + QStringLiteral(" = ") + computed.constLast();
            // A new price must fit its column as both engines keep it: the row is then left
            // as it is, and the refusal below says which.
            if (const auto limit = ColumnLimits::schema().find(QStringLiteral("Products"), op.target); limit && limit->kind == ColumnLimit::Kind::Decimal)
                fits << QStringLiteral("COALESCE(ABS(%1), 0) < 1e%2").arg(priceExpression(op, guardKey)).arg(limit->integerDigits);
            if (op.kind != PriceOp::Copy && op.kind != PriceOp::Markup) {
                binds.add(key, op.amount);
                binds.add(guardKey, op.amount);
                readBinds.add(key, op.amount);
            }
        }
        QString company = QStringLiteral(":c");
        if (acting) {
            binds.add(QStringLiteral("c"), *acting);
            readBinds.add(QStringLiteral("c"), *acting);
        } else {
            company = QStringLiteral("(SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u)");
            binds.add(QStringLiteral("u"), user);
            readBinds.add(QStringLiteral("u"), user);
        }
        const QString where = QStringLiteral(" WHERE product_id = :id AND product_company_id = ") + company;
        const QString check = owedCheckColumns(ctx, binds);
        try {
            const ResultSet done = ctx.writeCarryingCheck(QStringLiteral("UPDATE Products SET ") + (sets + stamps).join(QStringLiteral(", ")) + where
                                                              + (fits.isEmpty() ? QString() : QStringLiteral(" AND ") + fits.join(QStringLiteral(" AND ")))
                                                              + QStringLiteral(" RETURNING product_id") + check,
                                                          binds);
            if (done.rowCount() == 1)
                return 1;
        } catch (const DbError &e) {
            if (e.sqlState() == QLatin1String("22003"))
                ctx.fail(outOfRange);
            throw;
        }
        // No row changed: none of the company's (another company's is refused when the call
        // ends), or a new price that does not fit.
        if (!computed.isEmpty()) {
            const ResultSet row = ctx.select(QStringLiteral("SELECT ") + computed.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products") + where, readBinds);
            for (qsizetype n = 0; row.rowCount() == 1 && n < ops.size(); ++n)
                if (const auto limit = ColumnLimits::schema().find(QStringLiteral("Products"), ops.at(n).target))
                    if (auto bad = ColumnLimits::check(row.rows.at(0).at(n), *limit))
                        throw *bad;
        }
        return 0;
    }

    // SQLite keeps prices as binary doubles: the row is read and computed on Money.
    const qint64 company = acting ? *acting : reference::userCompany(ctx, user);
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
    QVariantMap assign;
    try {
        assign = priceAssignments(row, change);
    } catch (const std::exception &) {
        ctx.fail(outOfRange);
    }
    QStringList sets;
    Binds binds{{QStringLiteral("id"), id}, {QStringLiteral("c"), company}};
    int n = 0;
    for (auto it = assign.constBegin(); it != assign.constEnd(); ++it) {
        const QString key = QStringLiteral("v%1").arg(n++);
        sets << it.key() + QStringLiteral(" = :") + key;
        binds.add(key, it.value().isNull() ? QVariant(QMetaType::fromType<double>()) : it.value());
    }
    ctx.exec(QStringLiteral("UPDATE Products SET ") + (sets + stamps).join(QStringLiteral(", "))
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
