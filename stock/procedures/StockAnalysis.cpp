/*
 * Answers stock and voucher reports with SELECT statements: shortages, movement balances, profit,
 * products that did not move, monthly outflow, pending voucher lines, serial numbers and lots.
 * Each report first resolves the user to a company and limits its rows to it; those that work by
 * storage also narrow the storages to the ones the user may report on. Optional parameters become
 * pieces of WHERE text with their bind values, collected side by side, and are then set into a
 * numbered SQL template. The shortage and profit reports go on to compute further columns in Money
 * from the fetched rows.
 */
#include "stock/procedures/StockAnalysis.h"

#include "database/IdListMatch.h"
#include "reference/procedures/Journals.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"
#include "stock/procedures/StockLevels.h"

#include <QHash>
#include <QSqlQuery>

namespace kovira {

namespace {

// The product filters a report shares, over a product aliased `p`.
struct ProductFilter {
    // Conditions that sql() joins with AND. Their count also names the binds of key(), so taking
    // an entry out midway could give two conditions the same bind name.
    QStringList where;
    // Holds the binds of the whole statement, not just those of the filter: the reports add
    // company, storages and dates here and pass it on with the SQL.
    Binds binds;

    // An equality with a key (null: any); a product without one counts as 0.
    void key(ProcContext &ctx, const char *param, const char *column)
    {
        const QString name = QString::fromLatin1(param);
        if (ctx.isNull(name))
            return;
        // The name comes from the number of conditions so far, read before this one is appended,
        // which keeps it unique within the filter. After a single code condition the first key
        // becomes :k_1 and the next :k_2. Conditions that a report appends straight to `where`
        // move the number on too.
        const QString bind = QStringLiteral("k_") + QString::number(where.size());
        where << QStringLiteral("COALESCE(p.%1, 0) = :%2").arg(QLatin1String(column), bind);
        // Passing 0 is therefore a real filter: category 0 lists the products whose category is
        // null or 0, while null leaves the category open.
        binds.add(bind, ctx.integer(name));
    }
    // The code begins with what was typed (every character literal).
    void codePrefix(ProcContext &ctx, const char *param)
    {
        const QString code = ctx.text(QString::fromLatin1(param));
        if (code.isEmpty())
            return;
        where << QStringLiteral("p.product_code LIKE :code_prefix ESCAPE '\\'");
        // The ESCAPE clause must name the character that likePrefix escapes with, so neither can
        // change alone. The bind name is fixed, which allows one code prefix per filter.
        binds.add(QStringLiteral("code_prefix"), likePrefix(code));
    }
    // The code between the two (an empty end: the start, so one code is one product).
    void codeRange(ProcContext &ctx, const char *startParam, const char *endParam)
    {
        const QString start = ctx.text(QString::fromLatin1(startParam));
        QString end = ctx.text(QString::fromLatin1(endParam));
        if (start.isEmpty() && end.isEmpty())
            return;
        // Codes compare as text with both ends included. A1 to A9 takes in A10 but leaves out A95,
        // which sorts after A9. A start of A10 with no end becomes A10 to A10.
        if (end.isEmpty())
            end = start;
        where << QStringLiteral("p.product_code >= :code_from AND p.product_code <= :code_to");
        binds.add(QStringLiteral("code_from"), start);
        binds.add(QStringLiteral("code_to"), end);
    }
    // The text opens with AND, so it has to be inserted after an existing condition. Without
    // filters it is empty and the statement stays valid.
    QString sql() const { return where.isEmpty() ? QString() : QStringLiteral(" AND ") + where.join(QStringLiteral(" AND ")); }
};

// The descriptive joins every row of these reports carries.
const QString &productJoins()
{
    // LEFT JOIN keeps a product whose category, manufacturer, type or supplier is missing; its
    // titles come back null. The aliases pc, m, mt and sup are used by the select lists and by the
    // shortage sort, so they cannot be renamed here alone.
    static const QString j = QStringLiteral(" LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                            " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                            " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                                            " LEFT JOIN Customers sup ON sup.Customer_id = p.product_supplier_id");
    return j;
}

// A null parameter becomes an invalid QDate, which stands for "no date". Callers have to test
// isValid() before they bind it or add days to it.
QDate dateParam(ProcContext &ctx, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return ctx.isNull(n) ? QDate() : ctx.date(n);
}

// The report storages of the user limited to the one asked for (none: all of them).
QString oneStorage(ProcContext &ctx, qint64 user, qint64 company, const char *param)
{
    const QString n = QString::fromLatin1(param);
    // Null, zero and negative ids are passed on as an empty text, which asks for the user's whole
    // set of report storages. When the returned list is empty there is nothing to report on, and
    // the callers answer with an empty result.
    const qint64 storage = ctx.isNull(n) ? 0 : ctx.integer(n);
    return reference::reportStorages(ctx, user, company, storage > 0 ? QString::number(storage) : QString());
}

// Gives the column names without rows; with an empty list the result has neither.
// Report_NotMovedStorage also uses it as the frame that it fills with rows.
ResultSet emptyOf(const QStringList &columns)
{
    ResultSet r;
    r.columns = columns;
    return r;
}

} // namespace

namespace stock {

// The names that @SortString of Report_ProductsLack accepts. The report looks them up in lower
// case, so a name added here also needs its lower-case key in `sortSql`, or the report refuses it.
const QStringList &shortageSortColumns()
{
    static const QStringList c{QStringLiteral("Product_ProductCategory_id"), QStringLiteral("product_code"), QStringLiteral("product_title"),
                               QStringLiteral("customer_lastname"),          QStringLiteral("productcategory_title"),
                               QStringLiteral("product_freeQuantity"),       QStringLiteral("Lack"),
                               QStringLiteral("LackToOrder")};
    return c;
}

} // namespace stock

// Lists the products that stock::shortSql counts as short, overall or for one storage. The
// quantities and limits are SQL expressions from stock::levels, so the select list, the filter and
// the sort work from the same definitions. The size of each gap is worked out after the query.
KOVIRA_DEFINE_PROCEDURE(Report_ProductsLack, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const bool perStorage = !ctx.isNull(QStringLiteral("@ShopStorage_id")) && ctx.integer(QStringLiteral("@ShopStorage_id")) > 0;
    // `lv` holds SQL fragments, not numbers. It must be built from the same `perStorage` that
    // decides below whether lv_storage is bound, since that bind is not named in this statement's
    // own text and serves the fragments.
    const stock::Levels lv = stock::levels(perStorage);
    // The sort column is a name from the fixed list, never text put into the statement.
    const QString sortAsked = ctx.text(QStringLiteral("@SortString")).trimmed();
    // Lack and LackToOrder are added to the rows after the query has run, so the database cannot
    // sort by those names and gets the expressions instead. Free stock of 3 against a limit of 10
    // sorts as 7, and the order is ascending.
    const QHash<QString, QString> sortSql{{QStringLiteral("product_productcategory_id"), QStringLiteral("p.product_productcategory_id")},
                                          {QStringLiteral("product_code"), QStringLiteral("p.product_code")},
                                          {QStringLiteral("product_title"), QStringLiteral("p.product_title")},
                                          {QStringLiteral("customer_lastname"), QStringLiteral("sup.customer_lastname")},
                                          {QStringLiteral("productcategory_title"), QStringLiteral("pc.productcategory_title")},
                                          {QStringLiteral("product_freequantity"), lv.free},
                                          {QStringLiteral("lack"), QStringLiteral("ABS(%1 - %2)").arg(lv.free, lv.safety)},
                                          {QStringLiteral("lacktoorder"), QStringLiteral("ABS(%1 - %2)").arg(lv.free, lv.order)}};
    // A name without an entry yields an empty text, which is what the check below refuses; no name
    // at all falls back to the category. This `order` is the sort expression, while `lv.order` is
    // the order limit.
    const QString order = sortSql.value(sortAsked.isEmpty() ? QStringLiteral("product_productcategory_id") : sortAsked.toLower());
    if (order.isEmpty())
        ctx.fail(QStringLiteral("Η ταξινόμηση «%1» δεν είναι στήλη της κατάστασης ελλείψεων.").arg(sortAsked));

    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    if (perStorage) {
        // Only a storage the user may see in reports.
        const QString storages = oneStorage(ctx, user, company, "@ShopStorage_id");
        // A storage that was asked for but is not open to the user ends in an empty answer. It
        // must not fall through to the overall levels, which would show stock the user did not ask
        // about.
        if (storages.isEmpty()) {
            ctx.returnRows(emptyOf({}));
            return 0;
        }
        // oneStorage was given a positive id, so the list is narrowed to that storage and its
        // first entry is the one to bind.
        f.binds.add(QStringLiteral("lv_storage"), IdList::split(storages).first());
    }
    f.codePrefix(ctx, "@Start_Product_Code");
    if (const QString title = ctx.text(QStringLiteral("@Start_Product_description")); !title.isEmpty()) {
        // fold() goes around both the column and the bind, so that the two sides are compared in
        // the same form; folding one side alone would miss matching titles. The pattern is a
        // prefix, so the title has to begin with the typed text.
        f.where << QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(ctx.dialect().fold(QStringLiteral("p.product_title")),
                                                                ctx.dialect().fold(QStringLiteral(":title_prefix")));
        f.binds.add(QStringLiteral("title_prefix"), likePrefix(title));
    }
    f.key(ctx, "@Category_ID", "product_productcategory_id");
    f.key(ctx, "@Supplier_id", "product_supplier_id");
    f.key(ctx, "@Manufacturer_id", "product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "product_manufacturerType_id");
    // The code and the id after the chosen column give rows with equal sort values a fixed order.
    // The placeholders are filled by one arg() call, in a single pass, so a percent sign with a
    // digit inside an inserted fragment is not taken for a placeholder; chained calls would lose
    // that.
    ResultSet rs = ctx.select(
        QStringLiteral("SELECT p.product_id AS \"Product_id\", p.product_code, p.product_title AS \"Product_title\","
                       " sup.customer_lastname AS \"customer_lastName\", pc.productcategory_title AS \"ProductCategory_Title\","
                       " p.product_productcategory_id AS \"Product_ProductCategory_id\","
                       " %1 AS \"product_freeQuantity\", %2 AS \"product_TotalQuantity\", %3 AS \"product_Waiting\","
                       " %4 AS \"product_blockedquantity\", %5 AS \"Product_SecurityLimit\", %6 AS \"Product_OrderLimit\","
                       " p.product_priceXodrikhs AS \"Product_PriceXodrikhs\", p.product_priceLianikhs AS \"Product_priceLianikhs\","
                       " ms.measure_title AS \"Measure_title\", m.manufacturer_name, mt.ManufacturerType_Title AS \"ManufacturerType_Title\","
                       " p.product_priceLastBuy AS \"Product_PriceLastBuy\", p.product_ProodeftikhImport AS \"Product_ProodeftikhImport\","
                       " p.Product_SupplierBarCode AS \"Product_SupplierBarcode\", p.Product_BarCode AS \"Product_Barcode\""
                       " FROM Products p%7%8 LEFT JOIN measures ms ON ms.measure_id = p.product_measures_id"
                       " WHERE p.product_company_id = :c AND %9%10 ORDER BY %11, p.product_code, p.product_id")
            .arg(lv.free, lv.total, lv.waiting, lv.blocked, lv.safety, lv.order, lv.joins, productJoins(), stock::shortSql(lv), f.sql(), order),
        f.binds);
    // The positions are found by the aliases of the select list, so renaming one of those aliases
    // means changing it here as well.
    const int free = rs.column(QStringLiteral("product_freeQuantity"));
    const int safety = rs.column(QStringLiteral("Product_SecurityLimit"));
    const int reorder = rs.column(QStringLiteral("Product_OrderLimit"));
    // The headings and the two values appended to each row below must keep the same order. The
    // same free quantity is measured first against the safety limit, then against the order limit.
    // Both go at the end, so the positions read above stay valid.
    rs.columns << QStringLiteral("Lack") << QStringLiteral("LackToOrder");
    for (QVariantList &r : rs.rows) {
        const Money q = Money::fromVariant(r.at(free));
        r << stock::lackOf(q, Money::fromVariant(r.at(safety))).toVariant() << stock::lackOf(q, Money::fromVariant(r.at(reorder))).toVariant();
    }
    ctx.returnRows(std::move(rs));
    return 0;
});

namespace {

// The period's bounds as CASE conditions on a movement aliased `st` (empty: no bound).
QString since(const QDate &d, const QString &bind, Binds &binds)
{
    // A condition that is always true, rather than an empty text, lets callers put AND around the
    // result without checking it. No bind is added in this case, because the statement then has no
    // such placeholder.
    if (!d.isValid())
        return QStringLiteral("1 = 1");
    binds.add(bind, d);
    return QStringLiteral("st.StorageTransaction_Date >= :") + bind;
}
QString until(const QDate &d, const QString &bind, Binds &binds)
{
    if (!d.isValid())
        return QStringLiteral("1 = 1");
    // The bound is the day after, compared with `<`, so a movement at any hour of the last day
    // still counts: an end of 31 March becomes "before 1 April".
    binds.add(bind, d.addDays(1));
    return QStringLiteral("st.StorageTransaction_Date < :") + bind;
}

// Reads the aliases that productJoins() sets up, so the two belong in the same statement.
// Report_IsozygioStorageProfit copies this block unchanged to the front of its rows.
const QString &productColumns()
{
    static const QString c = QStringLiteral(
        "p.product_id AS \"StorageTransaction_Product_ID\", p.product_code, p.product_title, p.product_productcategory_id,"
        " pc.productcategory_title, p.product_supplier_id, sup.customer_lastname, p.product_manufacturer_id, m.manufacturer_name,"
        " p.product_manufacturerType_id AS \"Product_ManufacturerType_id\", mt.ManufacturerType_Title AS \"ManufacturerType_title\","
        " p.product_priceLianikhs, p.product_priceXodrikhs");
    return c;
}

} // namespace

// Shows, per product, what entered and left the storages in the period, next to the running totals
// up to its end. A product that last moved before the start still gets a row, with zeros for the
// period; one with no movement up to the end date gets none.
KOVIRA_DEFINE_PROCEDURE(Report_IsozygioStorage, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString storages = oneStorage(ctx, user, company, "@ShopStorage_id");
    if (storages.isEmpty()) {
        ctx.returnRows(emptyOf({}));
        return 0;
    }
    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    f.binds.add(QStringLiteral("storages"), storages);
    // The start goes inside the CASE of the period sums and the end goes into WHERE. With a start
    // of 1 February, 10 in during January, then 5 in and 3 out during February give ImportQ 5,
    // ExportQ 3, running totals 15 and 3, and RemaingGrouped 12. A start in WHERE would lose the
    // 10 from January.
    const QString from = since(dateParam(ctx, "@Start_Date"), QStringLiteral("from_day"), f.binds);
    const QString to = until(dateParam(ctx, "@End_Date"), QStringLiteral("to_next"), f.binds);
    f.codePrefix(ctx, "@Start_Product_Code");
    f.key(ctx, "@ProductCategory_id", "product_productcategory_id");
    f.key(ctx, "@Supplier_id", "product_supplier_id");
    f.key(ctx, "@Manufacturer_id", "product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "product_manufacturerType_id");
    // The direction of a movement is decided by its transaction kind, joined as `t`, not by the
    // sign of the quantity. As that join is an inner one, a movement without a matching kind is
    // left out of the sums.
    const QString enters = kinds::stockEntersSql(QStringLiteral("t")), leaves = kinds::stockLeavesSql(QStringLiteral("t"));
    const QString q = QStringLiteral("st.StorageTransaction_ProductQuantity");
    // The outer WHERE has no condition of its own; `1 = 1` is there because the filter text begins
    // with AND. The product filters act on the grouped rows, through the joined Products.
    ctx.returnRows(
        QStringLiteral("SELECT %1, a.ImportQ AS \"ImportQ\", a.ExportQ AS \"ExportQ\", a.PImportQ AS \"Proodeftika_ImportQ\","
                       " a.PExportQ AS \"Proodeftika_ExportQ\", a.PImportQ - a.PExportQ AS \"RemaingGrouped\""
                       " FROM (SELECT st.StorageTransaction_Product_ID AS product,"
                       "   SUM(CASE WHEN %2 AND %4 THEN %6 ELSE 0 END) AS ImportQ, SUM(CASE WHEN %3 AND %4 THEN %6 ELSE 0 END) AS ExportQ,"
                       "   SUM(CASE WHEN %2 THEN %6 ELSE 0 END) AS PImportQ, SUM(CASE WHEN %3 THEN %6 ELSE 0 END) AS PExportQ"
                       "   FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                       "   WHERE st.StorageTransaction_Company_id = :c AND %5 AND %7"
                       "   GROUP BY st.StorageTransaction_Product_ID) a"
                       " JOIN Products p ON p.product_id = a.product AND p.product_company_id = :c%8"
                       " WHERE 1 = 1%9 ORDER BY p.product_code, p.product_id")
            .arg(productColumns(), enters, leaves, from, to, q,
                 inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")), productJoins(), f.sql()),
        f.binds);
    return 0;
});

// Compares the sales of each product with what it cost to buy. One grouped query gathers
// conditional sums, and the averages and ratios are computed afterwards, where a zero divisor can
// be handled. Sales and purchases are picked by journal, but the balance by the stock flags of the
// transaction kind. A movement that enters stock outside the purchase journal therefore raises
// RemaingGrouped and not ImportQ.
KOVIRA_DEFINE_PROCEDURE(Report_IsozygioStorageProfit, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString storages = oneStorage(ctx, user, company, "@ShopStorage_ID");
    if (storages.isEmpty()) {
        ctx.returnRows(emptyOf({}));
        return 0;
    }
    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    f.binds.add(QStringLiteral("storages"), storages);
    f.binds.add(QStringLiteral("sales"), ctx.integer(QStringLiteral("@SalesCalendarStorage_ID")));
    f.binds.add(QStringLiteral("buys"), ctx.integer(QStringLiteral("@BuysCalendarStorage_ID")));
    const QString from = since(dateParam(ctx, "@Start_Date"), QStringLiteral("from_day"), f.binds);
    const QString to = until(dateParam(ctx, "@End_Date"), QStringLiteral("to_next"), f.binds);
    // The cost period only when asked for; otherwise every purchase up to the end.
    const bool ownCost = ctx.flag(QStringLiteral("@CalcImport"));
    // When the cost period is asked for but one of its dates is missing, that side stays open.
    const QString costFrom = ownCost ? since(dateParam(ctx, "@Import_Start_Date"), QStringLiteral("cost_from"), f.binds) : QStringLiteral("1 = 1");
    // Without a separate cost period the text of `to` is used again, together with its bind
    // to_next, so no second bind is needed.
    const QString costTo = ownCost ? until(dateParam(ctx, "@Import_End_Date"), QStringLiteral("cost_next"), f.binds) : to;
    f.codePrefix(ctx, "@Start_Product_Code");
    f.key(ctx, "@ProductCategory_id", "product_productcategory_id");
    f.key(ctx, "@Supplier_ID", "product_supplier_id");
    f.key(ctx, "@Manufacturer_id", "product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "product_manufacturerType_id");
    const QString kind = QStringLiteral("st.StorageTransaction_Transaction_ID");
    // A movement is a sale or a purchase when its transaction kind belongs to the journal asked
    // for. The placeholder names given here must match the `sales` and `buys` binds added above.
    const QString sale = journals::memberSql(journals::Kind::Storage, kind, QStringLiteral(":sales"));
    const QString buy = journals::memberSql(journals::Kind::Storage, kind, QStringLiteral(":buys"));
    const QString q = QStringLiteral("st.StorageTransaction_ProductQuantity"), v = QStringLiteral("st.StorageTransaction_NetValue");
    const QString enters = kinds::stockEntersSql(QStringLiteral("t")), leaves = kinds::stockLeavesSql(QStringLiteral("t"));
    // The statement is built in two halves, each filled by its own arg() call before they are
    // joined, so the numbers start again at %1 in the second half. Sums with a P in front leave
    // out the start date and run from the first movement to the end of the period. The column
    // order matters, as the rows are read by position.
    QString sql = QStringLiteral(
        "SELECT %1, a.SalesQ, a.SalesV, a.PSalesQ, a.BuysQ, a.PBuysQ, a.CostQ, a.CostV, a.LastSale, a.LastBuy, a.Balance"
        " FROM (SELECT st.StorageTransaction_Product_ID AS product,"
        "   SUM(CASE WHEN %2 AND %3 AND %4 THEN %5 ELSE 0 END) AS SalesQ, SUM(CASE WHEN %2 AND %3 AND %4 THEN %6 ELSE 0 END) AS SalesV,"
        "   SUM(CASE WHEN %2 AND %4 THEN %5 ELSE 0 END) AS PSalesQ,"
        "   SUM(CASE WHEN %7 AND %3 AND %4 THEN %5 ELSE 0 END) AS BuysQ, SUM(CASE WHEN %7 AND %4 THEN %5 ELSE 0 END) AS PBuysQ,"
        "   SUM(CASE WHEN %7 AND %8 AND %9 THEN %5 ELSE 0 END) AS CostQ, SUM(CASE WHEN %7 AND %8 AND %9 THEN %6 ELSE 0 END) AS CostV,"
        "   MAX(CASE WHEN %2 AND %4 THEN st.StorageTransaction_Date END) AS LastSale,"
        "   MAX(CASE WHEN %7 AND %4 THEN st.StorageTransaction_Date END) AS LastBuy,")
                      .arg(productColumns(), sale, from, to, q, v, buy, costFrom, costTo);
    // The end date is not in WHERE, unlike in Report_IsozygioStorage, because a separate cost
    // period may reach past it; each sum therefore carries its own bound. Moves counts the sales
    // and purchases up to the end, and products with neither are dropped even if they have a
    // balance.
    sql += QStringLiteral(
        "   SUM(CASE WHEN %1 AND %3 THEN %4 ELSE 0 END) - SUM(CASE WHEN %2 AND %3 THEN %4 ELSE 0 END) AS Balance,"
        "   SUM(CASE WHEN (%5 OR %6) AND %3 THEN 1 ELSE 0 END) AS Moves"
        "   FROM StoragesTransactions st LEFT JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
        "   WHERE st.StorageTransaction_Company_id = :c AND %7"
        "   GROUP BY st.StorageTransaction_Product_ID) a"
        " JOIN Products p ON p.product_id = a.product AND p.product_company_id = :c%8"
        " WHERE a.Moves > 0%9 ORDER BY p.product_code, p.product_id")
               .arg(enters, leaves, to, q, sale, buy, inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")),
                    productJoins(), f.sql());
    const ResultSet rs = ctx.select(sql, f.binds);
    ResultSet out;
    // Ten computed columns follow the product block, from SalesQ at 0 to Balance at 9. Counting
    // from the end lets productColumns() change its length freely, but a column added to the sums
    // needs this number and the positions below adjusted.
    const int fixed = int(rs.columns.size()) - 10;
    out.columns = rs.columns.mid(0, fixed);
    // The headings must stay in the order in which the loop appends the values. Sales go out as
    // ExportQ and purchases as ImportQ, while product_ProodeftikhExport and
    // product_ProodeftikhImport carry the average sale price and the average cost of a unit.
    out.columns << QStringLiteral("ExportQ") << QStringLiteral("Proodeftika_ExportQ") << QStringLiteral("ImportQ") << QStringLiteral("Proodeftika_ImportQ")
                << QStringLiteral("product_ProodeftikhExport") << QStringLiteral("product_ProodeftikhImport") << QStringLiteral("product_MiktoKerdos")
                << QStringLiteral("Kerdos") << QStringLiteral("product_MiktoKerdosPercent") << QStringLiteral("product_Markup")
                << QStringLiteral("product_dateLastExport") << QStringLiteral("product_dateLastImport") << QStringLiteral("RemaingGrouped");
    out.rows.reserve(rs.rows.size());
    const Money hundred(100);
    for (const QVariantList &r : rs.rows) {
        const auto m = [&](int i) { return Money::fromVariant(r.at(fixed + i)); };
        const Money salesQ = m(0), salesV = m(1), costQ = m(5), costV = m(6);
        // With 10 sold for 150 and 20 bought for 200, the average sale is 15, the average cost 10,
        // the profit per unit 5 and the total profit 50. The percentage on the sale price is 5 *
        // 100 / 15 = 33.33 and the markup on cost is 50.
        const Money avgSale = salesQ.isZero() ? Money() : salesV / salesQ;
        const Money avgCost = costQ.isZero() ? Money() : costV / costQ;
        // Without sales the unit profit is set to 0; subtracting the cost from an average of 0
        // would show a loss on goods that were not sold. Without purchases in the cost period the
        // cost is 0, and the whole sale price counts as profit.
        const Money perUnit = salesQ.isZero() ? Money() : avgSale - avgCost;
        QVariantList row = r.mid(0, fixed);
        // A ratio with a zero divisor is null, not 0, so it cannot be read as a real percentage.
        // The markup is also null without sales, where the unit profit of 0 is just a filler.
        // Positions 7 and 8 are dates and are copied as they came, null when there was no sale or
        // purchase, because m() would turn them into Money.
        row << salesQ.toVariant() << m(2).toVariant() << m(3).toVariant() << m(4).toVariant() << avgSale.toVariant() << avgCost.toVariant()
            << perUnit.toVariant() << (perUnit * salesQ).toVariant()
            << (avgSale.isZero() ? QVariant() : (perUnit * hundred / avgSale).round(2).toVariant())
            << (avgCost.isZero() || salesQ.isZero() ? QVariant() : (perUnit * hundred / avgCost).round(2).toVariant()) << r.at(fixed + 7)
            << r.at(fixed + 8) << m(9).toVariant();
        out.rows << std::move(row);
    }
    ctx.returnRows(std::move(out));
    return 0;
});

// Lists the products without a movement in the chosen storages during the period. Movements in
// both directions count, as the transaction kind is not tested; one in a storage outside the list
// does not keep a product off the report.
KOVIRA_DEFINE_PROCEDURE(Report_NotMovedStorage, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // The parameter is a text handed over whole, so oneStorage, which reads a number, does not fit
    // here.
    const QString storages = reference::reportStorages(ctx, user, company, ctx.text(QStringLiteral("@Storage_id")));
    if (storages.isEmpty()) {
        ctx.returnRows(emptyOf({}));
        return 0;
    }
    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    f.binds.add(QStringLiteral("storages"), storages);
    const QDate start = dateParam(ctx, "@Start_Date");
    // The statement names :from_day directly, so a value is bound even when no start is given.
    // With this fallback, a product that last moved in 1999 is still listed.
    f.binds.add(QStringLiteral("from_day"), start.isValid() ? start : QDate(2000, 1, 1));
    const QString to = until(dateParam(ctx, "@End_Date"), QStringLiteral("to_next"), f.binds);
    f.codeRange(ctx, "@Start_Product_Code", "@End_Product_Code");
    f.key(ctx, "@ProductCategory_id", "product_productcategory_id");
    f.key(ctx, "@Manufacturer_id", "product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "product_manufacturerType_id");
    // False and null both leave the filter out; false does not ask for products without stock. The
    // quantity tested is the one kept on the product, not a sum over the chosen storages.
    if (!ctx.isNull(QStringLiteral("@Product_Availability")) && ctx.flag(QStringLiteral("@Product_Availability")))
        f.where << QStringLiteral("COALESCE(p.product_freeQuantity, 0) > 0");
    // The titles of the company's categories, manufacturers and their types, read once: a
    // join per product would cost the engine a probe per row for three short lists.
    auto titles = [&](const QString &sql) {
        // The first column of the query is the key and the second the title. The query is finished
        // before returning, so the three lists are closed before the long product query is opened.
        QHash<qint64, QVariant> out;
        QSqlQuery &q = ctx.exec(sql, {{QStringLiteral("c"), company}});
        while (q.next())
            out.insert(q.value(0).toLongLong(), q.value(1));
        q.finish();
        return out;
    };
    const QHash<qint64, QVariant> categories =
        titles(QStringLiteral("SELECT productcategory_id, productcategory_title FROM ProductsCategories WHERE productCategory_Company_ID = :c"));
    const QHash<qint64, QVariant> manufacturers =
        titles(QStringLiteral("SELECT manufacturer_id, manufacturer_name FROM ProductsManufacturers WHERE manufacturer_company_id = :c"));
    // The company of a type is found through its manufacturer, hence the join.
    const QHash<qint64, QVariant> types = titles(QStringLiteral("SELECT mt.ManufacturerType_id, mt.ManufacturerType_Title FROM ProductsManufacturersTypes mt"
                                                                " JOIN ProductsManufacturers m ON m.manufacturer_id = mt.ManufacturerType_ProductManufacturer_id"
                                                                " WHERE m.manufacturer_company_id = :c"));
    // The anti-join: one probe per product of the index on product, storage and date.
    QSqlQuery &q = ctx.exec(QStringLiteral("SELECT p.product_id, p.product_code, p.product_title, p.product_productcategory_id, p.product_manufacturerType_id,"
                                           " p.product_manufacturer_id, p.product_priceLianikhs, p.product_priceXodrikhs, p.product_dateLastImport,"
                                           " p.product_dateLastExport, p.product_TotalQuantity, p.product_freeQuantity, p.Product_BarCode"
                                           " FROM Products p"
                                           " WHERE p.product_company_id = :c%1"
                                           " AND NOT EXISTS (SELECT 1 FROM StoragesTransactions st WHERE st.StorageTransaction_Product_ID = p.product_id"
                                           "   AND %2 AND st.StorageTransaction_Date >= :from_day AND %3)"
                                           " ORDER BY p.product_code, p.product_id")
                                .arg(f.sql(), inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")), to),
                            f.binds);
    ResultSet out = emptyOf({QStringLiteral("Product_ID"), QStringLiteral("product_code"), QStringLiteral("product_title"),
                             QStringLiteral("productcategory_title"), QStringLiteral("ManufacturerType_Title"), QStringLiteral("manufacturer_name"),
                             QStringLiteral("product_priceLianikhs"), QStringLiteral("product_priceXodrikhs"), QStringLiteral("product_dateLastImport"),
                             QStringLiteral("product_dateLastExport"), QStringLiteral("product_TotalQuantity"), QStringLiteral("product_freeQuantity"),
                             QStringLiteral("Product_BarCode")});
    // QSqlQuery::size() gives -1 when the driver cannot report the number of rows; the list then
    // simply grows as rows arrive.
    if (const int size = q.size(); size > 0)
        out.rows.reserve(size);
    const QVariant none;
    // Does for one row what a LEFT JOIN would: a null or unknown id gives a null title and the
    // product stays in the report. It reads the current row of `q`, so it has to be called inside
    // the loop, after next().
    auto title = [&](const QHash<qint64, QVariant> &of, int column) {
        const QVariant key = q.value(column);
        if (key.isNull())
            return none;
        const auto it = of.constFind(key.toLongLong());
        return it == of.constEnd() ? none : *it;
    };
    while (q.next())
        out.rows.append(QVariantList{q.value(0), q.value(1), q.value(2), title(categories, 3), title(types, 4), title(manufacturers, 5), q.value(6),
                                     q.value(7), q.value(8), q.value(9), q.value(10), q.value(11), q.value(12)});
    q.finish();
    ctx.returnRows(std::move(out));
    return 0;
});

// Spreads the quantity that left the storages in one year over twelve month columns. The sums are
// LEFT JOINed to the products, so a product of the code range without movements is still listed,
// with zeros.
KOVIRA_DEFINE_PROCEDURE(Report_MonthlyMovementStorage, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 year = ctx.integer(QStringLiteral("@Year"));
    // The year is checked while it is still a qint64, before int(year) narrows it for QDate
    // further down.
    if (year < 1900 || year > 9999)
        ctx.fail(QStringLiteral("Το έτος %1 δεν είναι έγκυρο.").arg(year));
    const QString storages = reference::reportStorages(ctx, user, company, QString());
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    // With no storage to report on, the list becomes "0", an id that oneStorage does not count as
    // a storage. The report still runs and lists the products, where the other storage reports
    // return an empty result.
    f.binds.add(QStringLiteral("storages"), storages.isEmpty() ? QStringLiteral("0") : storages);
    f.codeRange(ctx, "@Start_Product_Code", "@End_Product_Code");
    const QString q = QStringLiteral("st.StorageTransaction_ProductQuantity");
    QStringList sums, shown;
    for (int i = 0; i < 12; ++i) {
        // Month i runs from :m(i) up to but not including :m(i+1). For 2024, Feb lies between m1 =
        // 1 February and m2 = 1 March, so 29 February is counted without a special case.
        const QString a = QStringLiteral("m%1").arg(i), b = QStringLiteral("m%1").arg(i + 1);
        sums << QStringLiteral("SUM(CASE WHEN st.StorageTransaction_Date >= :%1 AND st.StorageTransaction_Date < :%2 THEN %3 ELSE 0 END) AS %4")
                    .arg(a, b, q, QLatin1String(months[i]));
        // COALESCE turns the missing sums of a product without movements into 0. The inner and
        // outer lists take their names from the same array, so they cannot drift apart.
        shown << QStringLiteral("COALESCE(a.%1, 0) AS \"%1\"").arg(QLatin1String(months[i]));
    }
    // Twelve months need thirteen bounds, hence `<=`. The last one, m12, is 1 January of the
    // following year and closes both December and the date range of the whole query.
    for (int i = 0; i <= 12; ++i)
        f.binds.add(QStringLiteral("m%1").arg(i), QDate(int(year), 1, 1).addMonths(i));
    // Every product of the range, with the quantity leaving the storages month by month.
    ctx.returnRows(QStringLiteral("SELECT p.product_id AS \"Product_id\", p.product_code AS \"Product_Code\", p.product_title AS \"Product_Title\", %1"
                                  " FROM Products p LEFT JOIN (SELECT st.StorageTransaction_Product_ID AS product, %2"
                                  "   FROM StoragesTransactions st JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                                  "   WHERE st.StorageTransaction_Company_id = :c AND %3 AND %4"
                                  "   AND st.StorageTransaction_Date >= :m0 AND st.StorageTransaction_Date < :m12"
                                  "   GROUP BY st.StorageTransaction_Product_ID) a ON a.product = p.product_id"
                                  " WHERE p.product_company_id = :c%5 ORDER BY p.product_code, p.product_id")
                       .arg(shown.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")),
                            inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")),
                            kinds::stockLeavesSql(QStringLiteral("t")), f.sql()),
                   f.binds);
    return 0;
});

// Lists the voucher lines that still have a quantity left to convert, on uncancelled vouchers
// whose code is marked as pending. The conditions on vouchers are collected in the same
// ProductFilter as those on products, since the statement joins both.
KOVIRA_DEFINE_PROCEDURE(Report_PendingVouchers, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString codes = ctx.text(QStringLiteral("@VoucherCodes_String")).trimmed();
    if (!IdList::isValid(codes))
        ctx.fail(QStringLiteral("Ο κατάλογος παραστατικών «%1» δεν είναι έγκυρος.").arg(codes));
    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    // Just the value 2 selects type 2; whatever else is sent counts as 1.
    f.binds.add(QStringLiteral("side"), ctx.integer(QStringLiteral("@CustomerType")) == 2 ? 2 : 1);
    if (!codes.isEmpty()) {
        f.where << inIdList(ctx.dialect(), QStringLiteral("vc.vouchercode_id"), QStringLiteral(":codes"));
        f.binds.add(QStringLiteral("codes"), IdList::distinct(codes));
    }
    if (const QString party = ctx.text(QStringLiteral("@Customer_Code")).trimmed(); !party.isEmpty()) {
        f.where << QStringLiteral("v.voucher_customer_code = :party");
        f.binds.add(QStringLiteral("party"), party);
    }
    if (const QDate d = dateParam(ctx, "@Start_Date"); d.isValid()) {
        f.where << QStringLiteral("v.voucher_date >= :from_day");
        f.binds.add(QStringLiteral("from_day"), d);
    }
    if (const QDate d = dateParam(ctx, "@End_Date"); d.isValid()) {
        f.where << QStringLiteral("v.voucher_date < :to_next");
        f.binds.add(QStringLiteral("to_next"), d.addDays(1));
    }
    // Products is LEFT JOINed here, so a line without a product has null keys, which key() counts
    // as 0. Filtering by category 5 drops such lines, while filtering by 0 or not at all keeps
    // them.
    f.key(ctx, "@Product_Category_ID", "product_productcategory_id");
    f.key(ctx, "@Supplier_ID", "product_supplier_id");
    f.key(ctx, "@Manufacturer_ID", "product_manufacturer_id");
    // The customer id after the name keeps the vouchers of two customers with the same name from
    // mixing. The line id at the end fixes the order within a voucher.
    const QString order = ctx.integer(QStringLiteral("@Sort")) == 2
                              ? QStringLiteral("v.voucher_customer_name, v.voucher_Customer_ID, v.voucher_date, v.Voucher_id, vd.VoucherDetail_id")
                              : QStringLiteral("v.voucher_date, v.Voucher_id, vd.VoucherDetail_id");
    // A quantity of 10 with 4 converted leaves 6; with 10 converted it leaves 0, and the `> 0`
    // test drops the line. The text is used both as a column and in front of that test, which
    // works without brackets because minus binds tighter than the comparison.
    const QString remaining = QStringLiteral("vd.voucherdetail_quantity - COALESCE(vd.voucherdetail_convertedQ, 0)");
    ctx.returnRows(
        QStringLiteral("SELECT vd.VoucherDetail_id AS \"voucherdetail_id\", v.Voucher_id AS \"Voucher_ID\", v.voucher_date,"
                       " %1 AS \"Parastatiko\", m.manufacturer_name AS \"Manufacturer_name\", mt.ManufacturerType_Title AS \"ManufacturerType_title\","
                       " vd.voucherdetail_productcode, vd.voucherdetail_productdescription, vd.voucherdetail_quantity,"
                       " COALESCE(vd.voucherdetail_convertedQ, 0) AS \"voucherdetail_convertedQ\", %2 AS \"Ypolipo_Quantity\","
                       " v.voucher_customer_name, v.voucher_customer_code, v.voucher_Customer_ID AS \"customer_id\","
                       " p.product_code, p.product_title"
                       " FROM VouchersCodes vc"
                       " JOIN Vouchers v ON v.voucher_vouchercode_id = vc.vouchercode_id AND v.Voucher_Company_ID = :c"
                       " JOIN VouchersDetails vd ON vd.voucherdetail_voucher_id = v.Voucher_id"
                       " LEFT JOIN Products p ON p.product_id = vd.voucherdetail_product_id"
                       " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                       " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                       " WHERE vc.vouchercode_company_id = :c AND COALESCE(vc.VoucherCode_Pending, 0) = 1 AND vc.vouchercode_Type = :side"
                       " AND COALESCE(v.Voucher_Canceled, 0) = 0 AND %2 > 0%3"
                       " ORDER BY %4")
            .arg(ctx.dialect().concat({QStringLiteral("COALESCE(vc.vouchercode_shortcut, '')"), QStringLiteral("'-'"),
                                       ctx.dialect().castText(QStringLiteral("v.voucher_number"))}),
                 remaining, f.sql(), order),
        f.binds);
    return 0;
});

namespace stock {

// Unlike likePrefix, it adds no wildcard of its own: A12 is compared with the whole serial, while
// A12% finds the serials that begin with it.
QString serialPattern(const QString &typed)
{
    // The escape character itself is the only one made literal: "%" and "_" stay wildcards.
    QString out = typed;
    // A doubled escape character stands for itself. Left single, it would make a typed wildcard
    // after it literal. QString::replace does not look again at what it has inserted, so each one
    // is doubled once.
    out.replace(LikeEscapeChar, QString(LikeEscapeChar) + LikeEscapeChar);
    return out;
}

} // namespace stock

// Lists serial numbers with the voucher they belong to. The voucher is found by its static id and
// must have a Voucher_myMode other than 1; a null mode fails that test as well. The voucher line,
// customer, status and user are LEFT JOINed, so a serial number stays in the list when one of them
// is missing.
KOVIRA_DEFINE_PROCEDURE(Report_SNs, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QDate from = dateParam(ctx, "@Date1"), to = dateParam(ctx, "@Date2");
    // Missing dates are replaced by distant ones, so the statement keeps the same two bounds in
    // each case. They are tested against the date of the voucher, although the rows show and sort
    // by the date of the serial number itself.
    Binds binds{{QStringLiteral("c"), company},
                {QStringLiteral("from_day"), from.isValid() ? from : QDate(1900, 1, 1)},
                {QStringLiteral("to_next"), to.isValid() ? to.addDays(1) : QDate(2222, 1, 2)}};
    QStringList where;
    // An id of zero or below leaves the condition out, here and for the customer.
    if (const qint64 product = ctx.integer(QStringLiteral("@Product_id")); product > 0) {
        where << QStringLiteral("sn.VoucherSN_Product_id = :product");
        binds.add(QStringLiteral("product"), product);
    }
    if (const qint64 party = ctx.integer(QStringLiteral("@Customer_id")); party > 0) {
        where << QStringLiteral("v.voucher_Customer_ID = :party");
        binds.add(QStringLiteral("party"), party);
    }
    if (const QString serial = ctx.text(QStringLiteral("@Serial")); !serial.isEmpty()) {
        where << QStringLiteral("sn.VoucherSN_SerialNumber LIKE :serial ESCAPE '\\'");
        binds.add(QStringLiteral("serial"), stock::serialPattern(serial));
    }
    const Dialect &d = ctx.dialect();
    // `st` is the status table in this statement, not a stock movement, so since() and until()
    // cannot supply its period conditions. TRIM removes the space that remains when the last or
    // first name is missing.
    ctx.returnRows(
        QStringLiteral("SELECT sn.VoucherSN_id AS \"VoucherSN_id\", sn.VoucherSN_SerialNumber AS \"VoucherSN_SerialNumber\","
                       " sn.VoucherSN_Date AS \"VoucherSN_Date\", %1 AS \"Parastatiko\", c.Customer_CustomerType AS \"Customer_CustomerType\","
                       " CASE c.Customer_CustomerType WHEN 1 THEN 'Πώληση' WHEN 2 THEN 'Αγορά' ELSE '' END AS \"Type\","
                       " TRIM(%2) AS \"Customer_Name\", st.SNStatus_Title AS \"SNStatus_Title\","
                       " vd.voucherdetail_productcode, vd.voucherdetail_productdescription, u.Security_User_username AS \"Security_User_username\","
                       " v.voucher_Customer_ID AS \"Customer_id\", v.Voucher_id AS \"Voucher_id\""
                       " FROM VouchersSNs sn"
                       " JOIN Vouchers v ON v.Voucher_StaticID = sn.VoucherSN_Voucher_StaticID AND v.Voucher_myMode <> 1 AND v.Voucher_Company_ID = :c"
                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                       " LEFT JOIN VouchersDetails vd ON vd.voucherdetail_voucher_id = v.Voucher_id AND vd.VoucherDetail_StaticID = sn.VoucherSN_VoucherDetail_StaticID"
                       " LEFT JOIN SNsStatus st ON st.SNStatus_id = sn.VoucherSN_SNStatus_id"
                       " LEFT JOIN Security_Users u ON u.Security_User_id = sn.VoucherSN_user_id"
                       " WHERE v.voucher_date >= :from_day AND v.voucher_date < :to_next%3"
                       " ORDER BY sn.VoucherSN_SerialNumber, sn.VoucherSN_Date, sn.VoucherSN_id")
            .arg(d.concat({QStringLiteral("COALESCE(vc.vouchercode_shortcut, '')"), QStringLiteral("'-'"), d.castText(QStringLiteral("v.voucher_number"))}),
                 d.concat({QStringLiteral("COALESCE(c.Customer_Lastname, '')"), QStringLiteral("' '"), QStringLiteral("COALESCE(c.Customer_Firstname, '')")}),
                 where.isEmpty() ? QString() : QStringLiteral(" AND ") + where.join(QStringLiteral(" AND "))),
        binds);
    return 0;
});

// Sums what came in and went out for each lot in each storage, so a lot kept in two storages gives
// two rows. The quantities cover its whole movement history, because the dates limit the expiry
// and not the movements. A lot whose totals cancel out is still listed, with a Total of 0.
KOVIRA_DEFINE_PROCEDURE(Report_Lots, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString storages = oneStorage(ctx, user, company, "@ShopStorage_id");
    if (storages.isEmpty()) {
        ctx.returnRows(emptyOf({}));
        return 0;
    }
    const QDate from = dateParam(ctx, "@Start_Date"), to = dateParam(ctx, "@End_Date");
    ProductFilter f;
    f.binds.add(QStringLiteral("c"), company);
    f.binds.add(QStringLiteral("storages"), storages);
    // The period is bound by hand because since() and until() test the movement date, while this
    // report tests the expiry date. The end is again the following day, compared with `<`.
    f.binds.add(QStringLiteral("from_day"), from.isValid() ? from : QDate(1900, 1, 1));
    f.binds.add(QStringLiteral("to_next"), to.isValid() ? to.addDays(1) : QDate(2222, 1, 2));
    // A lot without an expiry date is compared as if it expired on 1 January 2000, though its row
    // still shows null. With no start date the bound of 1900 lets it through; a start of 1 January
    // 2024 leaves it out.
    f.binds.add(QStringLiteral("no_expiry"), QDate(2000, 1, 1));
    if (const qint64 product = ctx.integer(QStringLiteral("@Product_id")); product > 0) {
        f.where << QStringLiteral("p.product_id = :product");
        f.binds.add(QStringLiteral("product"), product);
    }
    f.key(ctx, "@ProductCategory_id", "product_productcategory_id");
    f.key(ctx, "@Manufacturer_id", "product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "product_manufacturerType_id");
    ctx.returnRows(
        QStringLiteral("SELECT a.storage AS \"Storage_id\", s.storage_title, l.ProductLot_id, l.ProductLot_Product_id, l.ProductLot_Code,"
                       " l.ProductLot_DateOfExpiry, l.ProductLot_info, p.product_id AS \"Product_id\", p.product_code AS \"Product_code\","
                       " p.Product_BarCode AS \"Product_barcode\", p.product_title AS \"Product_title\", pc.productcategory_title,"
                       " m.manufacturer_name, mt.ManufacturerType_Title AS \"ManufacturerType_Title\","
                       " a.ImportQ AS \"ImportQ\", a.ExportQ AS \"ExportQ\", a.ImportQ - a.ExportQ AS \"Total\""
                       " FROM (SELECT st.StorageTransaction_ShopStorage_ID AS storage, st.StorageTransaction_ProductLot_id AS lot,"
                       "   SUM(st.StorageTransaction_ProductImportQuantity) AS ImportQ, SUM(st.StorageTransaction_ProductExportQuantity) AS ExportQ"
                       "   FROM StoragesTransactions st"
                       "   WHERE st.StorageTransaction_Company_id = :c AND st.StorageTransaction_ProductLot_id IS NOT NULL AND %1"
                       "   GROUP BY st.StorageTransaction_ShopStorage_ID, st.StorageTransaction_ProductLot_id) a"
                       " JOIN productsLots l ON l.ProductLot_id = a.lot"
                       " JOIN Products p ON p.product_id = l.ProductLot_Product_id AND p.product_company_id = :c%2"
                       " JOIN ShopsStorages s ON s.storage_ID = a.storage"
                       " WHERE COALESCE(l.ProductLot_DateOfExpiry, :no_expiry) >= :from_day AND COALESCE(l.ProductLot_DateOfExpiry, :no_expiry) < :to_next%3"
                       " ORDER BY s.storage_title, p.product_code, l.ProductLot_DateOfExpiry, l.ProductLot_Code")
            .arg(inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")), productJoins(), f.sql()),
        f.binds);
    return 0;
});

} // namespace kovira
