/*
 * Answers the stock balance reports: quantities, prices and values per product or per product and
 * storage, and products grouped into price bands. Each procedure first calls
 * BalanceQuery::prepare, which settles the company, the storages, the product filters and the
 * binds that the later SQL pieces refer to by name. Two sources of quantities follow: one report
 * sums stored monthly balances, the other two share movementQuery, which sums dated movements and
 * takes off converted order quantities. The select is put together from text fragments that rely
 * on the same table aliases (`p` for the product) and binds (`:c`, `:storages`), so renaming one
 * affects several functions. The band report reads its rows back and groups them in C++ with
 * stock::priceBands.
 */
#include "stock/procedures/StockBalances.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kovira {

namespace stock {

// Must stay a list of names that balanceOrder knows, since it is parsed by the same loop as a
// typed sort.
QString defaultBalanceSort() { return QStringLiteral("Product_Manufacturer_id, Product_ManufacturerType_id, Product_ProductCategory_id"); }

// Turns a comma list of column names into the text of an ORDER BY. The result is pasted into the
// select and cannot be bound, so only the mapped texts reach the SQL, not what was typed. Names
// match whatever their case or surrounding spaces; " Product_Code , product_title" gives
// "product_code", "product_title", both quoted.
QString balanceOrder(const QString &sortString, bool *ok)
{
    // Names the callers may order by; each maps to an output column of the final select.
    static const QHash<QString, QString> known{
        {QStringLiteral("product_manufacturer_id"), QStringLiteral("\"Product_Manufacturer_id\"")},
        {QStringLiteral("product_manufacturertype_id"), QStringLiteral("\"Product_ManufacturerType_id\"")},
        {QStringLiteral("product_productcategory_id"), QStringLiteral("\"Product_ProductCategory_id\"")},
        {QStringLiteral("product_code"), QStringLiteral("\"product_code\"")},
        {QStringLiteral("product_title"), QStringLiteral("\"product_title\"")},
        {QStringLiteral("productcategory_title"), QStringLiteral("\"productcategory_title\"")},
        {QStringLiteral("manufacturer_name"), QStringLiteral("\"manufacturer_name\"")},
        {QStringLiteral("customer_lastname"), QStringLiteral("\"customer_lastname\"")}};
    *ok = true;
    const QString asked = sortString.trimmed().isEmpty() ? defaultBalanceSort() : sortString;
    QStringList order;
    for (const QString &part : asked.split(u',')) {
        const QString name = part.trimmed().toLower();
        const QString sql = known.value(name);
        // An unknown name refuses the whole list and is not skipped. A direction ("product_code
        // desc") or an empty part from a trailing comma also ends here.
        if (sql.isEmpty()) {
            *ok = false;
            return QString();
        }
        order << sql;
    }
    return order.join(QStringLiteral(", "));
}

// Splits each group's items into bands by one pass over the sorted list. For prices 10.00, 10.50,
// 11.00 and 11.01 the first band opens at 10.00 with the ceiling 11.00 and takes three items;
// 11.01 opens band 2. The ceiling is measured from the opening price and does not move with the
// later ones, so a band cannot creep upwards.
QList<PriceBand> priceBands(QList<BandItem> items)
{
    // The pass below compares an item with the last band alone, so a group's items must be
    // adjacent and in rising price order. The stable sort keeps items of equal group and price in
    // the order they came.
    std::stable_sort(items.begin(), items.end(), [](const BandItem &a, const BandItem &b) {
        return a.group != b.group ? a.group < b.group : a.price < b.price;
    });
    QList<PriceBand> bands;
    for (const BandItem &item : std::as_const(items)) {
        PriceBand *band = bands.isEmpty() ? nullptr : &bands.last();
        // The band's ceiling is its opening price plus 10 %.
        const bool fits = band && band->group == item.group && item.price <= band->priceFrom + (band->priceFrom * Money(10) / Money(100));
        if (!fits) {
            PriceBand b;
            b.group = item.group;
            // Numbers restart at 1 with each group. The previous band is read here, before the
            // append below, because appending can move the list's elements and leave `band`
            // dangling.
            b.number = band && band->group == item.group ? band->number + 1 : 1;
            b.priceFrom = item.price;
            bands << b;
            // Points again at the stored copy, so the totals below go into the list and not into
            // the local `b`.
            band = &bands.last();
        }
        // Prices rise within a band, so the latest item's price is the highest so far.
        band->priceTo = item.price;
        band->quantity += item.quantity;
        band->value += item.price * item.quantity;
    }
    // The average is weighted by quantity: 2 pieces at 10.00 and 1 at 11.00 make a value of 31.00
    // over 3, or 10.33. The value itself is not recomputed from the rounded average. A band whose
    // quantities cancel out gets a zero average in place of a division by zero.
    for (PriceBand &b : bands)
        b.averagePrice = b.quantity.isZero() ? Money() : (b.value / b.quantity).round(2);
    return bands;
}

// Gives both ends as year × 100 + month, which sorts like the date and is compared with
// ProductBalance_YearMonth, both ends included. March 2024 with no end gives 202403 to 222212.
MonthRange monthRange(int startYear, int startMonth, int endYear, int endMonth)
{
    const int sy = startYear > 0 ? startYear : 2000, ey = endYear > 0 ? endYear : 2222;
    // Year and month fall back separately: a start month of 5 without a year becomes 200005, and a
    // month outside 1 to 12 counts as not given.
    const int sm = startMonth >= 1 && startMonth <= 12 ? startMonth : 1;
    // An empty end month runs to the end of the end year.
    const int em = endMonth >= 1 && endMonth <= 12 ? endMonth : 12;
    return {sy * 100 + sm, ey * 100 + em};
}

} // namespace stock

namespace {

// For names and SQL pieces in plain Latin letters. Greek text does not fit Latin-1, which is why
// the messages use QStringLiteral.
QString l(const char *t) { return QString::fromLatin1(t); }

// The parts both balance procedures share: the acting company, the storages, the product
// filters, the order and the per-user parameters.
struct BalanceQuery {
    // Filled by prepare; the functions below read them and must not run before it.
    qint64 user = 0, company = 0;
    QString storages; // validated; empty: no storage
    QStringList where; // over products `p`
    Binds binds;
    // Stays empty when prepare is called without a sort, so such a query must not append an ORDER
    // BY.
    QString order;

    // Returns false when no storage is left to report on. The binds and filters are incomplete
    // then, so the caller has to answer with an empty result and build no select.
    bool prepare(ProcContext &ctx, bool withSort)
    {
        user = ctx.integer(QStringLiteral("@User_id"));
        company = reference::userCompany(ctx, user);
        // Bound once as `:c` and reused by every fragment that limits a table to the company.
        binds.add(QStringLiteral("c"), company);
        if (withSort) {
            bool ok = false;
            order = stock::balanceOrder(ctx.text(QStringLiteral("@SortString")), &ok);
            if (!ok)
                ctx.fail(QStringLiteral("Η ταξινόμηση «%1» δεν είναι ταξινόμηση της κατάστασης υπολοίπων.").arg(ctx.text(QStringLiteral("@SortString"))));
        }
        // A blank storage or a lone "%" leaves the list empty, which means no storage and not all
        // of them. Anything else goes through reportStorages with the user and company.
        const QString asked = ctx.text(QStringLiteral("@Storage_ID")).trimmed();
        if (!asked.isEmpty() && asked != l("%"))
            storages = reference::reportStorages(ctx, user, company, asked);
        if (storages.isEmpty())
            return false;
        binds.add(QStringLiteral("storages"), storages);
        // Each filter adds its condition and its bind together; a filter left out adds neither, so
        // the select and the binds stay in step.
        prefix(ctx, "@Start_Product_Code", "p.product_code", "code_prefix");
        prefix(ctx, "@Start_Product_description", "p.product_title", "title_prefix");
        key(ctx, "@Category_ID", "p.product_productcategory_id");
        key(ctx, "@Supplier_id", "p.product_supplier_id");
        key(ctx, "@Manufacturer_id", "p.product_manufacturer_id");
        key(ctx, "@ManufacturerType_id", "p.product_manufacturerType_id");
        // The user's own list of categories to leave out of the stock reports. Spaces are removed
        // before the check, so "3, 7" is read as "3,7".
        const QString hidden = userParameter(ctx, QStringLiteral("ProductCategoriesNotInStock")).remove(u' ');
        if (!hidden.isEmpty()) {
            if (!IdList::isValid(hidden))
                ctx.fail(QStringLiteral("Η παράμετρος ProductCategoriesNotInStock «%1» δεν είναι κατάλογος κωδικών κατηγοριών.").arg(hidden));
            where << QStringLiteral("NOT %1").arg(inIdList(ctx.dialect(), QStringLiteral("COALESCE(p.product_productcategory_id, 0)"), QStringLiteral(":hidden_categories")));
            // The condition above turns a missing category into 0. Without that, the negated test
            // could come out NULL for a product with no category, and WHERE would drop the product
            // although nobody hid it.
            binds.add(QStringLiteral("hidden_categories"), hidden);
        }
        return true;
    }
    // Reads a parameter of the acting user by running SelectParameter and taking its @Value1
    // output, trimmed. Callers treat an empty text as a parameter that is not set.
    QString userParameter(ProcContext &ctx, const QString &code)
    {
        return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code, .Company_id = {}, .Value1 = {}, .Value2 = {}, .Value3 = {}})
            .output(QStringLiteral("@Value1"))
            .toString()
            .trimmed();
    }
    void prefix(ProcContext &ctx, const char *param, const char *column, const char *bind)
    {
        const QString typed = ctx.text(QString::fromLatin1(param));
        // An empty text means no filter. The text is not trimmed here, so a typed space is part of
        // the prefix.
        if (typed.isEmpty())
            return;
        where << QStringLiteral("%1 LIKE :%2 ESCAPE '\\'").arg(l(column), l(bind));
        // The pattern from likePrefix belongs with the ESCAPE clause above, which makes the
        // backslash the escape character; change one and the other has to follow.
        binds.add(l(bind), likePrefix(typed));
    }
    // An equality with a key (null or empty: any); a product without one counts as 0.
    void key(ProcContext &ctx, const char *param, const char *column)
    {
        // Asking for key 0 finds the products that have none, whereas a null or blank parameter
        // adds no condition.
        const QString name = l(param);
        if (ctx.isNull(name) || ctx.text(name).trimmed().isEmpty())
            return;
        // The number of conditions so far makes the bind name unique: after both prefixes the
        // first key is k_2, the next k_3. It has to be taken before the condition is appended, so
        // that text and bind use the same name.
        const QString bind = QStringLiteral("k_%1").arg(where.size());
        where << QStringLiteral("COALESCE(%1, 0) = :%2").arg(l(column), bind);
        binds.add(bind, ctx.integer(name));
    }
    // Begins with AND, so it has to follow an existing condition; the selects provide "WHERE 1 =
    // 1" for it and for typeFilter.
    QString filters() const { return where.isEmpty() ? QString() : QStringLiteral(" AND ") + where.join(QStringLiteral(" AND ")); }
};

// The document codes of a family named in a comma list parameter, as a validated id list.
QString orderCodes(ProcContext &ctx, BalanceQuery &q, const QString &parameter, int family)
{
    // The parameter holds typed document codes, while the selects need ids. A set makes repeated
    // codes harmless and gives a direct lookup for each row below.
    QSet<QString> codes;
    for (const QString &c : q.userParameter(ctx, parameter).split(u',', Qt::SkipEmptyParts))
        codes.insert(c.trimmed());
    // A list such as "A, ,B" leaves an empty entry after trimming, which would otherwise match
    // document codes whose own text is blank.
    codes.remove(QString());
    if (codes.isEmpty())
        return QString();
    // The company's codes of the family are read and compared here, trimmed on both sides and
    // sensitive to case. A code in the parameter that the company does not have is simply not
    // found.
    const ResultSet rows = ctx.select(QStringLiteral("SELECT vouchercode_id, vouchercode_code FROM VouchersCodes WHERE vouchercode_company_id = :c"
                                                     " AND vouchercode_Type = :t"),
                                      {{QStringLiteral("c"), q.company}, {QStringLiteral("t"), family}});
    QList<qint64> ids;
    for (const QVariantList &r : rows.rows)
        if (codes.contains(r.at(1).toString().trimmed()))
            ids << r.at(0).toLongLong();
    return IdList::join(ids);
}

// The descriptive columns every row carries, over `p` and the joins of productJoins().
QString descriptiveColumns()
{
    // The quoted aliases are the names balanceOrder sorts by, so an alias changed here has to
    // change there too.
    QStringList c{QStringLiteral("p.product_id AS \"product_id\""),
                  QStringLiteral("p.product_code AS \"product_code\""),
                  QStringLiteral("p.product_title AS \"product_title\""),
                  QStringLiteral("sup.customer_lastname AS \"customer_lastname\""),
                  QStringLiteral("pc.productcategory_title AS \"productcategory_title\""),
                  QStringLiteral("m.manufacturer_name AS \"manufacturer_name\""),
                  QStringLiteral("mt.ManufacturerType_Title AS \"ManufacturerType_Title\""),
                  QStringLiteral("me.measure_title AS \"measure_title\""),
                  QStringLiteral("p.product_priceLianikhs AS \"product_priceLianikhs\""),
                  QStringLiteral("p.product_priceXodrikhs AS \"product_priceXodrikhs\"")};
    for (const char *f : {"product_skeletoi_eidos_id", "product_skeletoi_aylh_id", "product_skeletoi_category_id", "product_hliou_eidos_id",
                          "product_hliou_aYlh_id", "product_hliou_category_id", "product_dateLastImport", "product_discount", "product_discount_buys"})
        c << QStringLiteral("p.%1 AS \"%1\"").arg(l(f));
    // These three repeat the keys with 0 for a missing one, so products without a manufacturer,
    // type or category sort together and do not depend on where the database puts NULLs.
    c << QStringLiteral("COALESCE(p.product_manufacturer_id, 0) AS \"Product_Manufacturer_id\"")
      << QStringLiteral("COALESCE(p.product_manufacturerType_id, 0) AS \"Product_ManufacturerType_id\"")
      << QStringLiteral("COALESCE(p.product_productcategory_id, 0) AS \"Product_ProductCategory_id\"")
      << QStringLiteral("vs.vatstate_percentage AS \"vatstate_percentage\"") << QStringLiteral("p.product_position AS \"product_position\"");
    // The number is padded to two digits: product_price01 to product_price20. The same marker
    // stands twice in the text, so column and alias always get the same number.
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("p.product_price%1 AS \"product_price%1\"").arg(i, 2, 10, QLatin1Char('0'));
    c << QStringLiteral("p.Product_SupplierBarCode AS \"product_SupplierBarcode\"") << QStringLiteral("p.Product_BarCode AS \"product_Barcode\"");
    for (int i = 2; i <= 4; ++i)
        c << QStringLiteral("p.product_freefield%1 AS \"product_freefield%1\"").arg(i);
    // The column family changes name at 5, from freefield to freeTextfield, hence the two loops.
    for (int i = 5; i <= 11; ++i)
        c << QStringLiteral("p.product_freeTextfield%1 AS \"product_freeTextfield%1\"").arg(i);
    return c.join(QStringLiteral(", "));
}

QString perStorageSalesColumns()
{
    // Added where rows are per storage. The values come from the product, so they repeat on each
    // of its storages' rows.
    return QStringLiteral("p.product_priceLastSale AS \"product_PriceLastSale\", p.product_securityLimit AS \"product_securityLimit\","
                          " p.product_dateLastExport AS \"product_DateLastExport\", p.product_markupLianikhs AS \"Product_MarkupLianikhs\","
                          " p.product_markupXodrikhs AS \"Product_MarkupXodrikhs\"");
}

const QString &productJoins()
{
    // Left joins, so a product with no category, manufacturer, supplier, measure or VAT state
    // keeps its row with empty texts. The joins follow `p` in the select and refer to it.
    static const QString j = QStringLiteral(" LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                            " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                            " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                                            " LEFT JOIN Customers sup ON sup.Customer_id = p.product_supplier_id"
                                            " LEFT JOIN Measures me ON me.measure_id = p.product_measures_id"
                                            " LEFT JOIN Vatstates vs ON vs.vatstate_id = p.product_vatstate_id");
    return j;
}

// The cost-rules average per product of the company: Σ quantity × cost / Σ quantity.
QString costRulesJoin()
{
    // For 10 pieces at 2.00 and 30 at 4.00 the cost is (20 + 120) / 40 = 3.50. Products whose
    // quantities sum to 0 are dropped, since the division has no result for them; through the left
    // join their cost is then NULL and costRules falls back to the product's price.
    return QStringLiteral(" LEFT JOIN (SELECT ProductCost_Product_id AS pid, SUM(ProductCost_Import * ProductCost_YearAveragePurchase)"
                          " / SUM(ProductCost_Import) AS cost FROM ProductsCosts WHERE ProductCost_Company_id = :c"
                          " GROUP BY ProductCost_Product_id HAVING SUM(ProductCost_Import) <> 0) cr ON cr.pid = p.product_id");
}

// The prices the values use: the average and the last purchase price by the options.
struct Prices {
    // SQL expressions, not amounts. By default they are the product's own columns and need no
    // extra join; an expression that reads another table must bring that table along in `joins`.
    QString average = QStringLiteral("p.product_ProodeftikhImport");
    QString last = QStringLiteral("p.product_priceLastBuy");
    QString joins;
};

// Replaces the average price with the cost-rules average when asked. The last purchase price stays
// as it is.
Prices costRules(ProcContext &ctx, BalanceQuery &q, bool use)
{
    Prices pr;
    // One row is enough to know that the company has costs. With none, the join is left out and
    // the plain product average is used.
    if (use && ctx.scalar(QStringLiteral("SELECT 1 FROM ProductsCosts WHERE ProductCost_Company_id = :c"), {{QStringLiteral("c"), q.company}}).isValid()) {
        pr.joins = costRulesJoin();
        // Decided product by product: a missing or zero cost falls back to the product's own
        // average.
        pr.average = QStringLiteral("(CASE WHEN COALESCE(cr.cost, 0) <> 0 THEN cr.cost ELSE p.product_ProodeftikhImport END)");
    }
    return pr;
}

// The quantity columns, the values and the closing of a balance select.
QString valueColumns(const Prices &pr, const QString &total)
{
    // The price is rounded before it is multiplied: 10 pieces at 1.234 are worth 12.30, not 12.34,
    // so the value agrees with a price shown to two decimals. The price column itself is left
    // unrounded, and a missing price gives a value of 0.
    return QStringLiteral("%1 AS \"product_ProodeftikhImport\", %2 AS \"product_priceLastBuy\","
                          " COALESCE(ROUND(%1, 2), 0) * %3 AS \"synolikh_aksia\", COALESCE(ROUND(%2, 2), 0) * %3 AS \"PriceLastBuy_synolikh_aksia\"")
        .arg(pr.average, pr.last, total);
}

// Keeps positive (0), negative (1) or non-zero (2) totals; another type keeps every row, zero
// balances included. `total` is an SQL expression repeated in the WHERE, because the select's
// alias cannot be relied on there.
QString typeFilter(int type, const QString &total)
{
    switch (type) {
    case 0: return QStringLiteral(" AND %1 > 0").arg(total);
    case 1: return QStringLiteral(" AND %1 < 0").arg(total);
    case 2: return QStringLiteral(" AND %1 <> 0").arg(total);
    default: return QString();
    }
}

} // namespace

// Sums the monthly balance rows in a subselect `b`, then joins products and prices to it. A
// product appears only if it has a balance row in the chosen months and storages.
KOVIRA_DEFINE_PROCEDURE(Report_ProductsYpolipa_UseBalances, false, [](ProcContext &ctx) {
    BalanceQuery q;
    const bool grouped = ctx.integer(QStringLiteral("@GroupQuantities")) == 1;
    // The caller still gets a result with named columns, just without rows.
    if (!q.prepare(ctx, true)) {
        ResultSet empty;
        empty.columns = QStringList{QStringLiteral("product_id"), QStringLiteral("ProductBalance_totalquantity")};
        ctx.returnRows(empty);
        return 0;
    }
    // The total is the sum of the rows of these months only. With +10 in January and −3 in
    // February, a range that starts in February shows −3 and not 7.
    const stock::MonthRange range = stock::monthRange(int(ctx.integer(QStringLiteral("@StartYear"))), int(ctx.integer(QStringLiteral("@StartMonth"))),
                                                      int(ctx.integer(QStringLiteral("@EndYear"))), int(ctx.integer(QStringLiteral("@EndMonth"))));
    q.binds.add(QStringLiteral("ym_from"), range.from);
    q.binds.add(QStringLiteral("ym_to"), range.to);

    Prices pr;
    if (ctx.integer(QStringLiteral("@UseValuations")) == 1) {
        // One stored valuation per product: the row's own storage first, then the
        // company-wide row, then the lowest storage key; −1 when the month has none.
        const int kind = int(ctx.integer(QStringLiteral("@ValuationValue")));
        // The position in this list is the value of @ValuationValue, so the order must not change.
        static const char *const columns[] = {"ProductValuation_ImportLast", "ProductValuation_ImportYearAverage", "ProductValuation_LIFO",
                                              "ProductValuation_FIFO"};
        // The name goes into the SQL as text, so it is picked from the fixed list; the clamp keeps
        // the index inside the array, 9 giving the last column.
        const QString column = l(columns[std::clamp(kind, 0, 3)]);
        // A grouped row covers several storages and its subselect has no `sid` to refer to, so it
        // looks for the company-wide row straight away.
        const QString own = grouped ? QStringLiteral("0") : QStringLiteral("b.sid");
        // Filled in two steps: the first arg puts the column in %1 and leaves %2 open, and each
        // use below then puts its storage condition there.
        const QString one = QStringLiteral("(SELECT v.%1 FROM ProductsValuations v WHERE v.ProductValuation_Product_id = p.product_id"
                                           " AND v.ProductValuation_Company_id = :c AND v.ProductValuation_Year = :vy AND v.ProductValuation_Month = :vm"
                                           " AND %2)")
                                .arg(column);
        // COALESCE takes the first lookup that is not NULL, so a row that exists without a figure
        // also passes on to the next. The last lookup can meet several storages and needs its
        // order and limit to return one value.
        const QString lookup = QStringLiteral("COALESCE(%1, %2, %3, -1)")
                                   .arg(one.arg(QStringLiteral("v.ProductValuation_ShopStorage_id = ") + own),
                                        one.arg(QStringLiteral("v.ProductValuation_ShopStorage_id = 0")),
                                        one.arg(QStringLiteral("v.ProductValuation_ShopStorage_id > 0 ORDER BY v.ProductValuation_ShopStorage_id")
                                                + ctx.dialect().limit(1)));
        q.binds.add(QStringLiteral("vy"), ctx.integer(QStringLiteral("@ValuationYear")));
        q.binds.add(QStringLiteral("vm"), ctx.integer(QStringLiteral("@ValuationMonth")));
        // Kind 0 fills the last purchase price, kinds 1 to 3 the average. The other price is the
        // constant 0, so its value column is 0 too.
        pr.average = kind == 0 ? QStringLiteral("0") : lookup;
        pr.last = kind == 0 ? lookup : QStringLiteral("0");
    } else {
        pr = costRules(ctx, q, ctx.integer(QStringLiteral("@UseProductsCosts")) == 1);
    }

    const QString storageIn = inIdList(ctx.dialect(), QStringLiteral("ProductBalance_Storage_id"), QStringLiteral(":storages"));
    // The grouping must list the same keys the subselect returns: `sid` is both selected and
    // grouped by, or neither.
    const QString keys = grouped ? QStringLiteral("ProductBalance_Product_id") : QStringLiteral("ProductBalance_Product_id, ProductBalance_Storage_id");
    // Everything is added up here, before any join, so the joins of the outer select cannot
    // multiply the quantities.
    const QString sums = QStringLiteral("SELECT ProductBalance_Product_id AS pid%1, SUM(ProductBalance_Quantity) AS tq,"
                                        " SUM(ProductBalance_BlockedQuantity) AS bq, SUM(ProductBalance_Waiting) AS wq FROM ProductsBalances"
                                        " WHERE ProductBalance_Company_id = :c AND %2 AND ProductBalance_YearMonth >= :ym_from"
                                        " AND ProductBalance_YearMonth <= :ym_to GROUP BY %3")
                             .arg(grouped ? QString() : QStringLiteral(", ProductBalance_Storage_id AS sid"), storageIn, keys);
    const QString lens = QStringLiteral("p.product_fakoi_sphere AS \"Product_Fakoi_Sphere\", p.product_fakoi_cylinder AS \"Product_Fakoi_Cylinder\","
                                        " p.product_fakoiEpafhs_sphere AS \"Product_FakoiEpafhs_Sphere\","
                                        " p.product_fakoiEpafhs_cylinder AS \"Product_FakoiEpafhs_Cylinder\"");
    const QString storageColumns = grouped ? QString()
                                           : QStringLiteral("st.storage_title AS \"storage_title\", b.sid AS \"storage_id\", %1, ").arg(perStorageSalesColumns());
    const QString storageJoin = grouped ? QString() : QStringLiteral(" LEFT JOIN ShopsStorages st ON st.storage_id = b.sid");
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    // The inner join to Products also holds the company. Free quantity is the total less the
    // blocked; the waiting quantity is shown but not counted. Product and storage ids close the
    // order, so rows with equal sort values keep a fixed sequence.
    ctx.returnRows(QStringLiteral("SELECT %1%2, %3, b.tq AS \"ProductBalance_totalquantity\", b.bq AS \"ProductBalance_blockedQuantity\","
                                  " b.wq AS \"ProductBalance_Waiting\", b.tq - b.bq AS \"ProductBalance_FreeQuantity\", %4"
                                  " FROM (%5) b JOIN Products p ON p.product_id = b.pid AND p.product_company_id = :c%6%7%8"
                                  " WHERE 1 = 1%9%10 ORDER BY %11, \"product_id\"%12")
                       .arg(storageColumns, descriptiveColumns(), lens, valueColumns(pr, QStringLiteral("b.tq")), sums, storageJoin, productJoins(),
                            pr.joins, q.filters(), typeFilter(type, QStringLiteral("b.tq")), q.order,
                            grouped ? QString() : QStringLiteral(", \"storage_id\"")),
                   q.binds);
    return 0;
});

namespace {

// The movement figures per product (and storage) of Report_ProductsYpolipa as one select,
// for that procedure and for the price bands.
struct MovementQuery {
    QString sql;
    Binds binds;
};

// Builds the select without running it. It also adds its dates and order lists to `q.binds`, so it
// is meant to be called once for each prepared BalanceQuery. With `forBands` it returns seven
// columns and no order; otherwise the full report.
MovementQuery movementQuery(ProcContext &ctx, BalanceQuery &q, bool grouped, int type, bool useCosts, bool withSecondPeriod, bool forBands)
{
    // A null parameter gives an invalid date, which the lines below take as not given.
    auto day = [&](const char *name) { return ctx.isNull(l(name)) ? QDate() : ctx.date(l(name)); };
    const QDate from = day("@StartDate").isValid() ? day("@StartDate") : QDate(1990, 1, 1);
    const QDate to = day("@EndDate").isValid() ? day("@EndDate") : QDate(2222, 1, 1);
    Binds &b = q.binds;
    b.add(QStringLiteral("d_from"), from);
    // The upper bound is the start of the next day and is excluded, so movements at any hour of
    // the end date count: an end of 31/1 becomes "before 1/2".
    b.add(QStringLiteral("d_next"), to.addDays(1));
    const QString st = QStringLiteral("st.StorageTransaction_ProductQuantity");
    // SQL expressions over the transaction `t` that multiply each quantity: flag 2 feeds the
    // imports, 3 the exports, 7 the blocked and 6 the expected quantity.
    const QString s2 = kinds::flagSignSql(2, QStringLiteral("t")), s3 = kinds::flagSignSql(3, QStringLiteral("t")),
                  s6 = kinds::flagSignSql(6, QStringLiteral("t")), s7 = kinds::flagSignSql(7, QStringLiteral("t"));
    const QString inFirst = QStringLiteral("st.StorageTransaction_Date >= :d_from AND st.StorageTransaction_Date < :d_next");
    QString imports = QStringLiteral("SUM(CASE WHEN %1 THEN %2 * %3 ELSE 0 END)").arg(inFirst, st, s2);
    QString exports = QStringLiteral("SUM(CASE WHEN %1 THEN %2 * %3 ELSE 0 END)").arg(inFirst, st, s3);
    QString dateRange = QStringLiteral("st.StorageTransaction_Date >= :d_from AND st.StorageTransaction_Date < :d_next");
    const QDate newFrom = withSecondPeriod ? day("@NewStartDate") : QDate(), newTo = withSecondPeriod ? day("@NewEndDate") : QDate();
    // Both dates are needed; one alone is ignored. With imports 100 and exports 30 in the first
    // period and 5 and 8 in the second, imports become 95, exports 38 and the total 57.
    if (newFrom.isValid() && newTo.isValid()) {
        // The second period's sales come off: its net exports add to the exports and its
        // net imports come off the imports.
        b.add(QStringLiteral("n_from"), newFrom);
        b.add(QStringLiteral("n_next"), newTo.addDays(1));
        const QString inSecond = QStringLiteral("st.StorageTransaction_Date >= :n_from AND st.StorageTransaction_Date < :n_next");
        imports += QStringLiteral(" - SUM(CASE WHEN %1 THEN %2 * %3 ELSE 0 END)").arg(inSecond, st, s2);
        exports += QStringLiteral(" + SUM(CASE WHEN %1 THEN %2 * %3 ELSE 0 END)").arg(inSecond, st, s3);
        // The WHERE must let in the second period's rows too, or its sums would miss them. The
        // CASE in each sum then decides which period a row counts for; a row inside both counts in
        // both.
        dateRange = QStringLiteral("((%1) OR (%2))").arg(dateRange, inSecond);
    }
    // Blocked and expected quantities look at the first period alone, even when a second is given.
    const QString blocked = QStringLiteral("SUM(CASE WHEN %1 THEN %2 * %3 ELSE 0 END)").arg(inFirst, st, s7);
    const QString expected = QStringLiteral("SUM(CASE WHEN %1 THEN %2 * %3 ELSE 0 END)").arg(inFirst, st, s6);
    const QString sid = grouped ? QString() : QStringLiteral(", st.StorageTransaction_ShopStorage_ID AS sid");
    const QString movements = QStringLiteral("SELECT st.StorageTransaction_Product_ID AS pid%1, %2 AS iq, %3 AS eq, %4 AS bq, %5 AS wq"
                                             " FROM StoragesTransactions st LEFT JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                                             " WHERE %9 = :c AND %6 AND %7"
                                             " GROUP BY st.StorageTransaction_Product_ID%8")
                                  .arg(sid, imports, exports, blocked, expected,
                                       inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")),
                                       dateRange, grouped ? QString() : QStringLiteral(", st.StorageTransaction_ShopStorage_ID"),
                                       // SQLite would read every movement of the company through its date
                                       // index; kept off it, it reads the listed storages' by theirs.
                                       ctx.dialect().engine() == Engine::SQLite ? QStringLiteral("+st.StorageTransaction_Company_id")
                                                                                : QStringLiteral("st.StorageTransaction_Company_id"));
    // Delivered orders of the period: the converted quantities of the order lines.
    const QString salesOrders = orderCodes(ctx, q, QStringLiteral("DefaultSalesOrderVoucherCode_code"), 1);
    const QString buyOrders = orderCodes(ctx, q, QStringLiteral("DefaultBuysOrderVoucherCode_code"), 2);
    // Both names appear in the select whether or not codes are set, so both are always bound, with
    // "0" in place of an empty list.
    b.add(QStringLiteral("sales_orders"), salesOrders.isEmpty() ? QStringLiteral("0") : salesOrders);
    b.add(QStringLiteral("buy_orders"), buyOrders.isEmpty() ? QStringLiteral("0") : buyOrders);
    const QString orderSid = grouped ? QString() : QStringLiteral(", v.voucher_shopstorage_id AS sid");
    // Takes documents dated in the first period, in the listed storages, not cancelled and of
    // either order family. One pass serves both sides: each CASE adds the lines of its own family,
    // and the OR keeps out the other documents.
    const QString orders = QStringLiteral("SELECT d.voucherdetail_product_id AS pid%1,"
                                          " SUM(CASE WHEN %2 THEN d.voucherdetail_convertedQ ELSE 0 END) AS sold,"
                                          " SUM(CASE WHEN %3 THEN d.voucherdetail_convertedQ ELSE 0 END) AS bought"
                                          " FROM Vouchers v JOIN VouchersDetails d ON d.voucherdetail_voucher_id = v.Voucher_id"
                                          " WHERE v.Voucher_Company_ID = :c AND v.Voucher_myMode = 0 AND COALESCE(v.Voucher_Canceled, 0) = 0"
                                          " AND v.voucher_date >= :d_from AND v.voucher_date < :d_next AND %4 AND (%2 OR %3)"
                                          " AND COALESCE(d.voucherdetail_convertedQ, 0) <> 0"
                                          " GROUP BY d.voucherdetail_product_id%5")
                               .arg(orderSid, inIdList(ctx.dialect(), QStringLiteral("v.voucher_vouchercode_id"), QStringLiteral(":sales_orders")),
                                    inIdList(ctx.dialect(), QStringLiteral("v.voucher_vouchercode_id"), QStringLiteral(":buy_orders")),
                                    inIdList(ctx.dialect(), QStringLiteral("v.voucher_shopstorage_id"), QStringLiteral(":storages")),
                                    grouped ? QString() : QStringLiteral(", v.voucher_shopstorage_id"));
    // The candidates: the stock rows of the listed storages (grouped: their products).
    const QString stockIn = inIdList(ctx.dialect(), QStringLiteral("ps.prodStorage_storage_id"), QStringLiteral(":storages"));
    // These rows decide what can appear. A product with a stock row but no movement shows with 0
    // if the type allows it; one with movements but no stock row does not show. Grouped, DISTINCT
    // is needed because a product stocked in three storages would otherwise give three equal rows.
    const QString candidates = grouped ? QStringLiteral("SELECT DISTINCT ps.prodStorage_product_id AS pid FROM ProductsStorages ps WHERE %1").arg(stockIn)
                                       : QStringLiteral("SELECT ps.prodStorage_product_id AS pid, ps.prodStorage_storage_id AS sid FROM ProductsStorages ps WHERE %1")
                                             .arg(stockIn);
    // Joined on the same keys the subselects group by, so each candidate meets at most one row
    // from each.
    const QString on = grouped ? QStringLiteral("mv.pid = c.pid") : QStringLiteral("mv.pid = c.pid AND mv.sid = c.sid");
    const QString onOrders = grouped ? QStringLiteral("o.pid = c.pid") : QStringLiteral("o.pid = c.pid AND o.sid = c.sid");
    // The brackets matter, as the expression is multiplied by a price and subtracted elsewhere. A
    // candidate without movements has NULL from the left join, read as 0.
    const QString total = QStringLiteral("(COALESCE(mv.iq, 0) - COALESCE(mv.eq, 0))");
    // What the orders have already converted no longer blocks stock: 10 blocked with 4 converted
    // leaves 6. The expected quantity below is reduced by purchase orders in the same way.
    const QString blockedQ = QStringLiteral("(COALESCE(mv.bq, 0) - COALESCE(o.sold, 0))");
    const QString expectedQ = QStringLiteral("(COALESCE(mv.wq, 0) - COALESCE(o.bought, 0))");
    const Prices pr = costRules(ctx, q, useCosts);
    QString columns;
    if (forBands) {
        // The band report reads these columns by position, so their order is fixed: four texts
        // after the product id, then price and quantity. The price is rounded here, before the
        // bands compare it.
        columns = QStringLiteral("p.product_id AS \"product_id\", pc.productcategory_title AS \"productCategory_title\","
                                 " p.product_skeletoi_aylh_id AS \"product_skeletoi_aylh_id\", p.product_hliou_aYlh_id AS \"product_hliou_aylh_id\","
                                 " me.measure_title AS \"measure_title\", COALESCE(ROUND(p.product_priceLastBuy, 2), 0) AS price, %1 AS qty")
                      .arg(total);
    } else {
        const QString storageColumns = grouped ? QString()
                                               : QStringLiteral("st.storage_title AS \"storage_title\", c.sid AS \"prodStorage_Storage_id\", %1, ")
                                                     .arg(perStorageSalesColumns());
        columns = QStringLiteral("%1c.pid AS \"ProdStorage_Product_id\", %2, %3 AS \"prodstorage_totalquantity\", %4 AS \"prodStorage_blockedQuantity\","
                                 " %5 AS \"prodStorage_Waiting\", %3 - %4 AS \"prodStorage_FreeQuantity\", %6")
                      .arg(storageColumns, descriptiveColumns(), total, blockedQ, expectedQ, valueColumns(pr, total));
    }
    const QString storageJoin = grouped ? QString() : QStringLiteral(" LEFT JOIN ShopsStorages st ON st.storage_id = c.sid");
    QString sql = QStringLiteral("SELECT %1 FROM (%2) c JOIN Products p ON p.product_id = c.pid AND p.product_company_id = :c"
                                 " LEFT JOIN (%3) mv ON %4 LEFT JOIN (%5) o ON %6%7%8%9 WHERE 1 = 1%10%11")
                      .arg(columns, candidates, movements, on, orders, onOrders, storageJoin, productJoins(), pr.joins, q.filters(),
                           typeFilter(type, total));
    // The band query has an empty `order`, which would leave a comma right after ORDER BY;
    // priceBands sorts its items anyway.
    if (!forBands)
        sql += QStringLiteral(" ORDER BY %1, \"product_id\"%2").arg(q.order, grouped ? QString() : QStringLiteral(", \"prodStorage_Storage_id\""));
    return {sql, q.binds};
}

} // namespace

// Works from dated movements, so unlike the monthly balances it can start and end on any day and
// take off a second period.
KOVIRA_DEFINE_PROCEDURE(Report_ProductsYpolipa, false, [](ProcContext &ctx) {
    BalanceQuery q;
    if (!q.prepare(ctx, true)) {
        ResultSet empty;
        empty.columns = QStringList{QStringLiteral("product_id"), QStringLiteral("prodstorage_totalquantity")};
        ctx.returnRows(empty);
        return 0;
    }
    const MovementQuery m = movementQuery(ctx, q, ctx.integer(QStringLiteral("@GroupQuantities")) == 1, int(ctx.integer(QStringLiteral("@Type"))),
                                          ctx.integer(QStringLiteral("@UseProductsCosts")) == 1, true, false);
    ctx.returnRows(m.sql, m.binds);
    return 0;
});

// Runs the movement select grouped over the storages, turns each product into a BandItem and
// writes one row per band.
KOVIRA_DEFINE_PROCEDURE(Report_ProductsYpolipa10percent, false, [](ProcContext &ctx) {
    BalanceQuery q;
    ResultSet out;
    // Row values are matched to these names by position, so the list built at the end has to keep
    // this order.
    out.columns = QStringList{QStringLiteral("grouping"),      QStringLiteral("productCategory_title"),     QStringLiteral("product_skeletoi_aylh_id"),
                              QStringLiteral("product_hliou_aylh_id"), QStringLiteral("measure_title"),   QStringLiteral("PriceFrom"),
                              QStringLiteral("PriceTo"),       QStringLiteral("prodStorage_TotalQuantity"), QStringLiteral("avg_priceLastBuy"),
                              QStringLiteral("Synolikh_aksia")};
    if (!q.prepare(ctx, false)) {
        ctx.returnRows(out);
        return 0;
    }
    // Type 0 keeps products with a positive total only, so the quantities in a band cannot cancel
    // out. Costs and the second period are switched off.
    const MovementQuery m = movementQuery(ctx, q, true, 0, false, false, true);
    const ResultSet rows = ctx.select(m.sql, m.binds);
    // The group key names its parts; its texts are kept to show them on the band's row.
    QHash<QString, QVariantList> groupTexts;
    QList<stock::BandItem> items;
    for (const QVariantList &r : rows.rows) {
        const QVariantList texts{r.at(1), r.at(2), r.at(3), r.at(4)};
        QStringList parts;
        for (const QVariant &t : texts)
            parts << t.toString();
        // The separator keeps different parts from joining into the same key: "AB" and "C" must
        // not equal "A" and "BC". An empty and a null text do give the same key.
        const QString group = parts.join(QChar(0x1f));
        groupTexts.insert(group, texts);
        items << stock::BandItem{group, Money::fromVariant(r.at(5)), Money::fromVariant(r.at(6))};
    }
    // Bands arrive ordered by group key and then by rising price, and the rows are returned in
    // that order.
    for (const stock::PriceBand &band : stock::priceBands(items)) {
        const QVariantList texts = groupTexts.value(band.group);
        QStringList key;
        for (const QVariant &t : texts)
            key << t.toString();
        // The label is made of the group's texts and the band number, such as "A / 1 / 2 / pcs
        // #2"; an empty part leaves its place blank between the slashes.
        out.rows << QVariantList{key.join(QStringLiteral(" / ")) + QStringLiteral(" #%1").arg(band.number),
                                 texts.value(0),
                                 texts.value(1),
                                 texts.value(2),
                                 texts.value(3),
                                 band.priceFrom.toVariant(),
                                 band.priceTo.toVariant(),
                                 band.quantity.toVariant(),
                                 band.averagePrice.toVariant(),
                                 band.value.toVariant()};
    }
    ctx.returnRows(out);
    return 0;
});

} // namespace kovira
