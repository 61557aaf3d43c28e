/*
 * Builds the stock movement statistics, the financial statements over them and the salesmen's
 * turnover and commission reports. The three stock reports gather conditions and bound values in
 * one Filter, begun by baseFilter; when that returns false they answer with an empty result. The
 * detail report streams its rows, signs every movement in C++ through signStatisticsLine and may
 * fold the lines per party. The two statements instead sum per movement kind in SQL and apply the
 * kind's sign as a CASE expression to those sums. The salesmen report starts from the customers'
 * ledger and builds its conditions itself.
 */
#include "stock/procedures/SalesStatistics.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "database/SqliteRead.h"
#include "reference/procedures/Journals.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace kovira {

namespace {
// std::round takes halves away from zero, so a negated amount rounds to the exact negative of the
// positive one: 1.23456 gives 1.2346 and -1.23456 gives -1.2346. Returns therefore cancel the
// matching sales.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }
} // namespace

namespace stock {

// Turns the stored amounts of one movement into the signed figures of the side being reported. The
// sign comes from the flags of the movement's kind, not from the stored sign. Side 2 fills the
// import figures and returns without a cost; any other side fills the export figures and may go on
// to cost and profit.
StatisticsLine signStatisticsLine(int side, const StatisticsFlags &f, double quantity, double netValue, double finalPrice, double vat,
                                  int costMethod, double lastBuy, double averageBuy)
{
    StatisticsLine l;
    // These start as the stored amounts with their stored sign. A '+' value flag leaves net value,
    // final price and VAT that way, while '-' or no flag overwrites them below.
    l.quantity = quantity;
    l.netValue = netValue;
    l.finalPrice = finalPrice;
    l.vat = vat;
    // The flags work on magnitudes, so a quantity stored as -3 under a '+' flag still counts as 3
    // and a sign is never applied twice.
    const double q = std::fabs(quantity), net = std::fabs(netValue);
    if (side == 2) {
        if (f.qtyIn == u'+')
            l.importQty = q;
        else if (f.qtyIn == u'-')
            l.importQty = -q;
        // This test comes second and assigns again, so the outgoing flag decides when a kind
        // carries both. Swapping the two blocks would change the result for such kinds.
        if (f.qtyOut == u'+')
            l.importQty = -q;
        else if (f.qtyOut == u'-')
            l.importQty = q;
        // The value flag settles four figures together. Under '-' a line with net 100, VAT 24 and
        // final price 124 reports -100, -24 and -124, whatever sign was stored.
        if (f.valueIn == u'+') {
            l.importValue = net;
        } else if (f.valueIn == u'-') {
            l.importValue = -net;
            l.vat = -std::fabs(vat);
            l.netValue = -net;
            l.finalPrice = -std::fabs(finalPrice);
        } else {
            // A kind without a value flag on this side moves goods but no money, so its stored
            // amounts are cleared to keep them out of the report's value totals.
            l.importValue = l.vat = l.netValue = l.finalPrice = 0;
        }
        // Leaving here means the import side has no cost or profit, whatever cost method is
        // configured.
        return l;
    }
    // Seen from the export side the incoming flag is turned round: goods coming in lower the
    // exported quantity, so '+' with a quantity of 2 gives -2.
    if (f.qtyIn == u'+')
        l.exportQty = -q;
    else if (f.qtyIn == u'-')
        l.exportQty = q;
    // As on the import side, the outgoing flag is read last and wins over the incoming one.
    if (f.qtyOut == u'+')
        l.exportQty = q;
    else if (f.qtyOut == u'-')
        l.exportQty = -q;
    if (f.valueOut == u'+') {
        l.exportValue = net;
        // Lets the quantity follow the value for a kind that says so, replacing whatever the two
        // quantity flags set above. This has to run before the cost, which is taken from
        // exportQty.
        if (f.valueCarriesQty == u'+')
            l.exportQty = q;
    } else if (f.valueOut == u'-') {
        // A return's value is its net value with the sign of the return, so its profit is
        // negative like its quantity.
        l.exportValue = -net;
        l.vat = -std::fabs(vat);
        l.netValue = -net;
        l.finalPrice = -std::fabs(finalPrice);
    } else {
        l.importValue = l.vat = l.netValue = l.finalPrice = 0;
    }
    // Method 1 prices the signed quantity at lastBuy, method 2 at averageBuy, and any other method
    // skips the block. With 3 units at 2.5, an export value of 10 and a final price of 12.4, the
    // cost is 7.5, the profit 2.5 and the profit with VAT 4.9.
    if (costMethod == 1 || costMethod == 2) {
        const double unit = costMethod == 1 ? lastBuy : averageBuy;
        l.hasCost = true;
        l.cost = round4(l.exportQty * unit);
        l.profit = round4(l.exportValue - l.cost);
        l.profitWithVat = round4(l.finalPrice - l.cost);
        // A zero unit price or a zero quantity gives no cost to divide by, so the percentages are
        // left unset. Cost carries the line's sign: a return of net 20 costing 14 has a profit of
        // -6 and a percentage of -6 / -14, a positive 42.8571.
        if (l.cost != 0) {
            l.profitPct = round4(l.profit / l.cost * 100.0);
            l.profitWithVatPct = round4(l.profitWithVat / l.cost * 100.0);
        }
    }
    return l;
}

} // namespace stock

namespace {

// The Greek messages and names are UTF-8 literals. Reading them as Latin-1, as is done for the
// ASCII parameter names, would garble them.
QString s(const char *t) { return QString::fromUtf8(t); }

// A null parameter becomes an invalid QDate, which the callers test with isValid to leave that end
// of the period open.
QDate dateParam(ProcContext &ctx, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return ctx.isNull(n) ? QDate() : ctx.date(n);
}

// Accepts a real date as well as text. What toDate can't convert is tried again on its first ten
// characters, the year-month-day part of a timestamp. The result may still be invalid, so callers
// check it before taking the year or month.
QDate dateOf(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Gives SQL for the month as an integer from 1 to 12 on either kind of engine. SQLite's strftime
// returns text such as '03', and without the cast it would not equal the number 3 that the yearly
// statement compares with.
QString month(const Dialect &d, const QString &dateExpr)
{
    if (d.engine() == Engine::SQLite)
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(dateExpr);
    return QStringLiteral("CAST(EXTRACT(MONTH FROM CAST(%1 AS DATE)) AS INTEGER)").arg(dateExpr);
}

// Reads one setting of the user by running the SelectParameter procedure and taking its @Value1
// output. Callers treat an empty text as not set.
QString userParameter(ProcContext &ctx, qint64 user, const char *code)
{
    return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QString::fromLatin1(code)}).output(QStringLiteral("@Value1")).toString().trimmed();
}

// The conditions every statistics query shares, over st (movement), t (kind), p (product),
// v (document, left joined) and c (party, left joined).
struct Filter {
    // The conditions are joined with AND, and the length of this list also numbers the bind names
    // made by key and prefix. Conditions should therefore be appended, not removed or replaced.
    QStringList where;
    Binds binds;
    QString storages; // the report storages asked for; empty: none

    void add(const QString &cond) { where << cond; }
    void bind(const QString &name, const QVariant &v) { binds.add(name, v); }
    // An empty list would yield an empty text after WHERE. The reports call this after baseFilter
    // has returned true, by which time conditions are present.
    QString sql() const { return where.join(QStringLiteral(" AND ")); }

    // Adds an equality on an id parameter. Null and 0 both mean no restriction. As the value
    // searched for is not 0, a row whose column is null turns into 0 and is left out, as happens
    // to movements without a document when filtering by salesman.
    void key(ProcContext &ctx, const char *param, const char *column)
    {
        const QString name = QString::fromLatin1(param);
        if (ctx.isNull(name) || ctx.integer(name) == 0)
            return;
        // The name is taken from the list's length before the condition is appended, so two
        // filters can't share one. After four conditions the next key is bound as :k4 and the one
        // after it as :k5.
        const QString b = QStringLiteral("k%1").arg(where.size());
        where << QStringLiteral("COALESCE(%1, 0) = :%2").arg(QLatin1String(column), b);
        binds.add(b, ctx.integer(name));
    }
    // Restricts a text column to values starting with the given text; an empty text adds nothing.
    void prefix(const QString &text, const QString &column)
    {
        if (text.isEmpty())
            return;
        // The letter t keeps these names apart from the k names of key. The backslash declared in
        // ESCAPE is the character that makes a wildcard in the pattern literal, so it has to agree
        // with what likePrefix produces.
        const QString b = QStringLiteral("t%1").arg(where.size());
        where << QStringLiteral("COALESCE(%1, '') LIKE :%2 ESCAPE '\\'").arg(column, b);
        binds.add(b, likePrefix(text));
    }
};

// The start of every statistics query: company, journal (0 or none: 1), the report storages
// and the categories the user leaves out of stock.
bool baseFilter(ProcContext &ctx, Filter &f, qint64 &user, qint64 &company, const QString &storageParam, const char *journalParam)
{
    // user and company are set before anything can fail, so they are filled even when the function
    // returns false.
    user = ctx.integer(QStringLiteral("@User_id"));
    company = reference::userCompany(ctx, user);
    QString requested = ctx.text(storageParam).trimmed();
    // A storage of "0" means the same as no choice, so it is cleared before the report storages
    // are worked out.
    if (requested == QLatin1String("0"))
        requested.clear();
    f.storages = reference::reportStorages(ctx, user, company, requested);
    // With no storage to report on there is nothing to select. The filter is still without
    // conditions at this point, so the caller has to return its empty result instead of building a
    // query.
    if (f.storages.isEmpty())
        return false;
    const QString jp = QString::fromLatin1(journalParam);
    // A journal that is null or 0 falls back to 1, so the journal condition below applies in every
    // report that uses this filter.
    const qint64 journal = ctx.isNull(jp) || ctx.integer(jp) == 0 ? 1 : ctx.integer(jp);
    f.bind(QStringLiteral("c"), company);
    f.bind(QStringLiteral("journal"), journal);
    f.bind(QStringLiteral("storages"), f.storages);
    // The company is required of the movement and of its product. The name :c bound here is used
    // again by the customer joins and conditions of the queries, so it must stay bound even if
    // this condition changes.
    f.add(QStringLiteral("st.StorageTransaction_Company_id = :c AND p.product_company_id = :c"));
    f.add(journals::memberSql(journals::Kind::Storage, QStringLiteral("st.StorageTransaction_Transaction_ID"), QStringLiteral(":journal")));
    f.add(inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")));
    // The parameter holds a list of category ids. When it is empty no condition is added, and
    // products without a category stay in the report.
    const QString out = userParameter(ctx, user, "ProductCategoriesNotInStock");
    if (!out.isEmpty()) {
        // The setting is checked before it is used as a list, so a malformed one ends in a message
        // naming the parameter instead of a wrong selection.
        if (!IdList::isValid(out))
            ctx.fail(s("Η παράμετρος ProductCategoriesNotInStock «%1» δεν είναι κατάλογος κωδικών.").arg(out));
        // A product without a category is left out too once categories are listed.
        f.add(QStringLiteral("p.product_productcategory_id IS NOT NULL AND NOT (%1)")
                  .arg(inIdList(ctx.dialect(), QStringLiteral("p.product_productcategory_id"), QStringLiteral(":notinstock"))));
        f.bind(QStringLiteral("notinstock"), IdList::distinct(out));
    }
    return true;
}

// Either end may be missing. Both bounds use fixed bind names, so this may be called once per
// filter.
void period(Filter &f, const QDate &start, const QDate &end)
{
    if (start.isValid()) {
        f.add(QStringLiteral("st.StorageTransaction_Date >= :d1"));
        f.bind(QStringLiteral("d1"), start);
    }
    if (end.isValid()) {
        f.add(QStringLiteral("st.StorageTransaction_Date < :d2"));
        // The upper bound is the start of the next day and is exclusive, so movements with a time
        // on the last day are counted. An end of 31 March gives a date below 1 April.
        f.bind(QStringLiteral("d2"), end.addDays(1));
    }
}

// Gives a result that has its column names but no rows, for the cases where no query is run.
ResultSet emptyOf(const QStringList &columns)
{
    ResultSet r;
    r.columns = columns;
    return r;
}

// Null counts as 0, so a missing amount or flag sum adds nothing instead of needing a test at each
// use.
double num(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// ---- Report_Statistika_Storage --------------------------------------------------------

const QStringList &partyColumns()
{
    // The order is that of the values groupPerParty appends to each row, by position. A column
    // added or moved here must be added or moved there too.
    static const QStringList c = {
        QStringLiteral("StorageTransaction_Customer_ID"), QStringLiteral("Customer_Code"), QStringLiteral("Voucher_Customer_name"),
        QStringLiteral("customer_address"), QStringLiteral("customer_phone1"), QStringLiteral("customer_cellphone"),
        QStringLiteral("customer_city"), QStringLiteral("customer_district"), QStringLiteral("Customer_Sex"),
        QStringLiteral("Customer_DateOFEntry"), QStringLiteral("VoucherDetail_comments"), QStringLiteral("Voucher_info"),
        QStringLiteral("customer_smsDisable"), QStringLiteral("customer_email"), QStringLiteral("Avg_StorageTransaction_NetValue"),
        QStringLiteral("Sum_StorageTransaction_NetValue"), QStringLiteral("Avg_StorageTransaction_FinalPrice"),
        QStringLiteral("Sum_StorageTransaction_FinalPrice"), QStringLiteral("EF"), QStringLiteral("Count_DistinctDates"),
        QStringLiteral("Sum_Sales"), QStringLiteral("Bonus4SalesmanFromProduct"), QStringLiteral("voucher_vatstate_id"),
        QStringLiteral("customer_balance")};
    return c;
}

// Lists the twenty price columns for the detail query. The number is padded to two digits, giving
// product_price01 to product_price20, and the alias is quoted to keep its spelling.
QString priceColumns()
{
    QStringList c;
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("p.product_price%1 AS \"product_price%1\"").arg(i, 2, 10, QLatin1Char('0'));
    return c.join(QStringLiteral(", "));
}

// Folds the signed detail lines into groups with averages, totals, a count of distinct dates and a
// net quantity. It reads the finished detail result, so the signs and the four-decimal rounding of
// the lines are already in its input.
ResultSet groupPerParty(const ResultSet &detail, int side)
{
    ResultSet out = emptyOf(partyColumns());
    // These columns together form the group's key, and their positions are used as k.at(n) when
    // the rows are written. Comments, document info, VAT state and the line's bonus are among
    // them, so one party gets a row for each distinct combination of these.
    const QStringList keyCols = {QStringLiteral("customer_id"), QStringLiteral("customer_code"), QStringLiteral("Voucher_Customer_name"),
                                 QStringLiteral("customer_address"), QStringLiteral("customer_phone1"), QStringLiteral("customer_cellphone"),
                                 QStringLiteral("customer_city"), QStringLiteral("customer_district"), QStringLiteral("Customer_Sex"),
                                 QStringLiteral("Customer_DateOFEntry"), QStringLiteral("VoucherDetail_comments"), QStringLiteral("Voucher_info"),
                                 QStringLiteral("Bonus4SalesmanFromProduct"), QStringLiteral("voucher_vatstate_id"),
                                 QStringLiteral("customer_Balance"), QStringLiteral("customer_smsDisable"), QStringLiteral("customer_email")};
    QList<int> keys;
    for (const QString &k : keyCols)
        keys << detail.column(k);
    const int net = detail.column(QStringLiteral("StorageTransaction_NetValue")), fin = detail.column(QStringLiteral("StorageTransaction_FinalPrice")),
              in = detail.column(QStringLiteral("Import_quantity")), outq = detail.column(QStringLiteral("Export_quantity")),
              date = detail.column(QStringLiteral("StorageTransaction_Date"));
    struct Group {
        QVariantList key;
        double net = 0, fin = 0, qty = 0;
        int count = 0;
        QSet<QDate> dates;
    };
    // Groups are kept in a list in the order they first appear, and the hash only maps a key to
    // its place there. Iterating over the hash instead would return the rows in an arbitrary
    // order.
    QList<Group> groups;
    QHash<QString, int> index;
    for (const QVariantList &r : detail.rows) {
        QVariantList key;
        QString text;
        for (int k : keys) {
            key << r.at(k);
            // A null gets its own mark so it differs from an empty text, and each cell is closed
            // with a separator. Without that, the cells "ab" and "c" would make the same key as
            // "a" and "bc".
            text += (r.at(k).isNull() ? QStringLiteral("\x01") : r.at(k).toString()) + QChar(u'\x02');
        }
        auto it = index.find(text);
        if (it == index.end()) {
            it = index.insert(text, int(groups.size()));
            Group g;
            g.key = key;
            groups.append(g);
        }
        // The reference is taken after the possible append, since appending may move the list's
        // elements.
        Group &g = groups[*it];
        g.net += num(r.at(net));
        g.fin += num(r.at(fin));
        // Net movement in the direction of the report: imports less exports for side 2, exports
        // less imports otherwise. The opposite direction then lowers the quantity.
        g.qty += side == 2 ? num(r.at(in)) - num(r.at(outq)) : num(r.at(outq)) - num(r.at(in));
        ++g.count;
        // A set counts a day once however many lines it has, which is what Count_DistinctDates
        // reports.
        g.dates.insert(dateOf(r.at(date)));
    }
    for (const Group &g : groups) {
        // A group is created together with its first line, so the count here is at least 1.
        const double avgNet = round4(g.net / g.count), avgFin = round4(g.fin / g.count);
        const QVariantList &k = g.key;
        // The EF cell divides the average net value per line by the total quantity. Lines of net
        // 10 and 20 with quantities 1 and 3 give an average of 15 and an EF of 15 / 4 = 3.75. With
        // a total quantity of 0 it falls back to the average itself.
        out.rows.append({k.at(0), k.at(1), k.at(2), k.at(3), k.at(4), k.at(5), k.at(6), k.at(7), k.at(8), k.at(9), k.at(10), k.at(11),
                         k.at(15), k.at(16), avgNet, round4(g.net), avgFin, round4(g.fin),
                         g.qty != 0 ? round4(avgNet / g.qty) : avgNet, int(g.dates.size()), round4(g.qty), k.at(12), k.at(13), k.at(14)});
    }
    return out;
}

} // namespace

// Returns one row per movement, or per party when @Type is 1. The raw amounts and flags come from
// one streamed query; signs, cost, document labels and Greek date names are worked out while
// reading. The per-party form first builds the full detail, because grouping needs the computed
// columns.
KOVIRA_DEFINE_PROCEDURE(Report_Statistika_Storage, false, [](ProcContext &ctx) {
    Filter f;
    qint64 user = 0, company = 0;
    // Any value other than 2 is read as side 1, so an unexpected parameter gives the export report
    // instead of an error.
    const int side = ctx.integer(QStringLiteral("@Pwlhseis_Agores")) == 2 ? 2 : 1;
    const bool perParty = ctx.integer(QStringLiteral("@Type")) == 1;
    // Must come before the other conditions: it resolves the user's company and storages, and a
    // false return means there are no storages to query.
    if (!baseFilter(ctx, f, user, company, QStringLiteral("@ShopStorage_id"), "@CalendarStorage_id")) {
        ctx.returnRows(emptyOf(perParty ? partyColumns() : QStringList{QStringLiteral("StorageTransaction_id")}));
        return 0;
    }
    const QString method = userParameter(ctx, user, "HowToCalcCosts");
    // The user's setting is compared as text, and anything except "1" or "2" becomes 0. The cost
    // and profit columns are then null.
    const int costMethod = method == QLatin1String("1") ? 1 : method == QLatin1String("2") ? 2 : 0;
    period(f, dateParam(ctx, "@Start_Date"), dateParam(ctx, "@End_Date"));
    f.prefix(ctx.text(QStringLiteral("@Start_Product_Code")), QStringLiteral("p.product_code"));
    f.prefix(ctx.text(QStringLiteral("@Product_Title")), QStringLiteral("p.product_title"));
    f.key(ctx, "@ProductCategory_id", "p.product_productcategory_id");
    f.key(ctx, "@Manufacturer_id", "p.product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "p.product_manufacturerType_id");
    f.prefix(ctx.text(QStringLiteral("@Customer_Code")), QStringLiteral("c.Customer_Code"));
    // The salesman belongs to the document, which is left joined. Filtering by one therefore drops
    // movements that have no document.
    f.key(ctx, "@Salesman_id", "v.voucher_salesman_id");

    // A year of movements is a large result: read as it arrives, not held twice.
    QSqlQuery &q = ctx.db().execStreamed(
        QStringLiteral(
            "SELECT st.StorageTransaction_id AS \"StorageTransaction_id\", st.StorageTransaction_Date AS \"StorageTransaction_Date\","
            " st.StorageTransaction_WeekDay AS \"StorageTransaction_WeekDay\", v.voucher_time AS \"voucher_time\","
            " st.StorageTransaction_Product_ID AS \"StorageTransaction_Product_ID\", p.product_id AS \"Product_ID\","
            " p.product_code AS \"product_code\", p.product_title AS \"product_title\","
            " st.StorageTransaction_ProductDescription AS \"StorageTransaction_ProductDescription\","
            " pc.productcategory_title AS \"ProductCategory_Title\", m.manufacturer_name AS \"Manufacturer_name\","
            " mt.ManufacturerType_Title AS \"ManufacturerType_Title\", p.product_position AS \"product_position\","
            " p.Product_SupplierBarCode AS \"Product_SupplierBarCode\", p.Product_SupplierBarCode1 AS \"Product_SupplierBarCode1\","
            " p.Product_SupplierBarCode2 AS \"Product_SupplierBarCode2\", p.Product_SupplierBarCode3 AS \"Product_SupplierBarCode3\","
            " p.Product_SupplierBarCode4 AS \"Product_SupplierBarCode4\","
            " st.StorageTransaction_Voucher_ID AS voucher, vc.vouchercode_shortcut AS shortcut, v.voucher_number AS number,"
            " v.Voucher_sxetiko_id AS related, vcs.vouchercode_shortcut AS related_shortcut, vs.voucher_number AS related_number,"
            " st.StorageTransaction_info AS info, t.transaction_description AS kind_text, t.transaction_code AS \"transaction_code\","
            " st.StorageTransaction_ProductPrice AS \"StorageTransaction_ProductPrice\","
            " st.StorageTransaction_ProductDiscount AS \"StorageTransaction_ProductDiscount\","
            " st.StorageTransaction_ProductQuantity AS qty, st.StorageTransaction_NetValue AS net, st.StorageTransaction_FinalPrice AS fin,"
            " COALESCE(vd.voucherdetail_VatValue, st.StorageTransaction_FinalPrice - st.StorageTransaction_NetValue) AS vat,"
            " t.transaction_flag2 AS f2, t.transaction_flag3 AS f3, t.transaction_flag4 AS f4, t.transaction_flag5 AS f5,"
            " t.transaction_flag13 AS f13, p.product_priceLastBuy AS last_buy, p.product_ProodeftikhImport AS avg_buy,"
            " p.product_TotalQuantity AS \"Remaining\", p.product_Bonus4Salesman AS bonus,"
            " c.Customer_id AS \"customer_id\", c.Customer_Code AS \"customer_code\", v.voucher_customer_name AS \"Voucher_Customer_name\","
            " c.Customer_Lastname AS \"Customer_LastName\", c.Customer_Firstname AS \"Customer_FirstName\","
            " TRIM(COALESCE(c.Customer_Address, '') || ' ' || COALESCE(c.Customer_AddressNumber, '')) AS \"customer_address\","
            " c.Customer_Phone1 AS \"customer_phone1\", c.Customer_CellPhone AS \"customer_cellphone\", c.Customer_City AS \"customer_city\","
            " c.Customer_District AS \"customer_district\", c.Customer_Sex AS \"Customer_Sex\", c.Customer_DateOFEntry AS \"Customer_DateOFEntry\","
            " c.Customer_email AS \"customer_email\", c.Customer_smsDisable AS \"customer_smsDisable\","
            " c.Customer_EmailDisable AS \"Customer_EmailDisable\", c.Customer_ExistsInArchive AS \"Customer_ExistsInArchive\","
            " c.Customer_balance AS \"customer_Balance\", c.Customer_sumTziros AS \"customer_sumTziros\","
            " c.Customer_xrewsh_dateoflast AS \"customer_xrewsh_dateoflast\","
            " c.Customer_VoucherDefaultPrices AS \"customer_VoucherDefaultPrices\", sm.salesman_name AS \"salesman_name\","
            " v.voucher_vatstate_id AS \"voucher_vatstate_id\", v.voucher_info AS \"Voucher_info\","
            " vd.voucherdetail_comments AS \"VoucherDetail_comments\", ss.storage_title AS \"Storage_Title\","
            " pl.ProductLot_Code AS \"ProductLot_Code\", %1, p.product_priceXodrikhs AS \"product_priceXodrikhs\","
            " p.product_priceLianikhs AS \"product_priceLianikhs\", p.product_priceLastBuy AS \"Product_PriceLastBuy\","
            " p.product_ProodeftikhImport AS \"product_ProodeftikhImport\""
            " FROM StoragesTransactions st"
            " JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
            " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
            " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
            " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
            " LEFT JOIN Vouchers vs ON vs.Voucher_id = v.Voucher_sxetiko_id AND v.Voucher_sxetiko_id > 0"
            " LEFT JOIN VouchersCodes vcs ON vcs.vouchercode_id = vs.voucher_vouchercode_id"
            " LEFT JOIN VouchersDetails vd ON vd.VoucherDetail_id = st.StorageTransaction_VoucherDetail_ID"
            " LEFT JOIN Customers c ON c.Customer_id = st.StorageTransaction_Customer_ID AND c.Customer_Company_ID = :c"
            " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
            " LEFT JOIN ShopsStorages ss ON ss.storage_id = st.StorageTransaction_ShopStorage_ID"
            " LEFT JOIN productsLots pl ON pl.ProductLot_id = st.StorageTransaction_ProductLot_id"
            " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
            " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
            " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
            " WHERE %2 ORDER BY p.product_id, st.StorageTransaction_Date, st.StorageTransaction_id")
            .arg(priceColumns(), f.sql()),
        f.binds);

    // Each output row is built straight from the query: the raw columns the rules replace
    // are read and dropped, the rest kept in their order.
    const QSqlRecord rec = q.record();
    // Looks up result columns by alias once, before the loop, so a renamed alias in the query has
    // to be renamed here as well.
    const auto col = [&rec](const char *n) { return rec.indexOf(QString::fromLatin1(n)); };
    const int cVoucher = col("voucher"), cShortcut = col("shortcut"), cNumber = col("number"), cRelated = col("related"),
              cRelShort = col("related_shortcut"), cRelNumber = col("related_number"), cInfo = col("info"), cKindText = col("kind_text"),
              cQty = col("qty"), cNet = col("net"), cFin = col("fin"), cVat = col("vat"), cF2 = col("f2"), cF3 = col("f3"), cF4 = col("f4"),
              cF5 = col("f5"), cF13 = col("f13"), cLast = col("last_buy"), cAvg = col("avg_buy"), cBonus = col("bonus"),
              cDate = col("StorageTransaction_Date");
    // Ordered from January, and read with QDate::month() less 1.
    static const char *const monthNames[] = {"Ιανουάριος", "Φεβρουάριος", "Μάρτιος", "Απρίλιος", "Μάιος", "Ιούνιος",
                                             "Ιούλιος", "Αύγουστος", "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος"};
    // Starts with Monday because QDate::dayOfWeek() gives 1 for Monday and 7 for Sunday; the loop
    // below subtracts 1 from it.
    static const char *const weekdayNames[] = {"Δευτέρα", "Τρίτη", "Τετάρτη", "Πέμπτη", "Παρασκευή", "Σάββατο", "Κυριακή"};
    // Converted once: every row shares these texts.
    QVariant months[12], weekdays[7];
    for (int i = 0; i < 12; ++i)
        months[i] = s(monthNames[i]);
    for (int i = 0; i < 7; ++i)
        weekdays[i] = s(weekdayNames[i]);
    const QVariant documentText = s("Παραστατικό"), entryText = s("Εγγραφή"), noText = QString(), twoStars = QStringLiteral("**");
    ResultSet out;
    // The computed columns follow the kept ones in exactly this order. The loop fills them by
    // position, so this list and the long chain of appended values must change together.
    const QStringList added = {QStringLiteral("YearofTrans"), QStringLiteral("MonthofTrans"), QStringLiteral("Parastatiko"),
                               QStringLiteral("Sxetiko"), QStringLiteral("Type"), QStringLiteral("Aitiologia"),
                               QStringLiteral("Import_quantity"), QStringLiteral("Export_quantity"), QStringLiteral("Import_Value"),
                               QStringLiteral("Export_Value"), QStringLiteral("StorageTransaction_NetValue"),
                               QStringLiteral("StorageTransaction_FinalPrice"), QStringLiteral("VoucherDetail_VatValue"),
                               QStringLiteral("Kostos"), QStringLiteral("KatharoKerdos"), QStringLiteral("MeFPAkerdos"),
                               QStringLiteral("PosostoKatharoKerdos"), QStringLiteral("PosostoMeFPAKerdos"),
                               QStringLiteral("Bonus4SalesmanFromProduct")};
    // These serve only as input to the computed columns. Their aliases must not reach the caller,
    // and leaving them out also fixes the numbering of the kept columns.
    const QSet<int> dropped = {cVoucher, cShortcut, cNumber, cRelated, cRelShort, cRelNumber, cInfo, cKindText, cQty, cNet, cFin, cVat,
                               cF2, cF3, cF4, cF5, cF13, cLast, cAvg, cBonus};
    // Rows come in product order and a party's columns repeat on each of its lines: those
    // cells are copied from the row that read them first, so their texts are held once and
    // not converted again. Other texts equal to the previous row's are shared with it.
    enum class Source { Row, Product, Party };
    // Names are in lower case because the lookup below lowers the field name first. A column may
    // be listed only if its value depends on the product alone, since its cell is copied to the
    // product's other lines.
    static const QSet<QString> productColumns = [] {
        QSet<QString> c = {QStringLiteral("product_id"), QStringLiteral("product_code"), QStringLiteral("product_title"),
                           QStringLiteral("productcategory_title"), QStringLiteral("manufacturer_name"), QStringLiteral("manufacturertype_title"),
                           QStringLiteral("product_position"), QStringLiteral("product_supplierbarcode"), QStringLiteral("product_supplierbarcode1"),
                           QStringLiteral("product_supplierbarcode2"), QStringLiteral("product_supplierbarcode3"),
                           QStringLiteral("product_supplierbarcode4"), QStringLiteral("remaining"), QStringLiteral("product_pricexodrikhs"),
                           QStringLiteral("product_pricelianikhs"), QStringLiteral("product_pricelastbuy"), QStringLiteral("product_proodeftikhimport")};
        for (int i = 1; i <= 20; ++i)
            c << QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0'));
        return c;
    }();
    // Holds columns read from the customer record itself. Voucher_Customer_name is absent because
    // it comes from the document and can differ between two lines of the same party.
    static const QSet<QString> partyOwnColumns = {
        QStringLiteral("customer_id"), QStringLiteral("customer_code"), QStringLiteral("customer_lastname"), QStringLiteral("customer_firstname"),
        QStringLiteral("customer_address"), QStringLiteral("customer_phone1"), QStringLiteral("customer_cellphone"), QStringLiteral("customer_city"),
        QStringLiteral("customer_district"), QStringLiteral("customer_sex"), QStringLiteral("customer_dateofentry"), QStringLiteral("customer_email"),
        QStringLiteral("customer_smsdisable"), QStringLiteral("customer_emaildisable"), QStringLiteral("customer_existsinarchive"),
        QStringLiteral("customer_balance"), QStringLiteral("customer_sumtziros"), QStringLiteral("customer_xrewsh_dateoflast"),
        QStringLiteral("customer_voucherdefaultprices")};
    // kept and source run in parallel: entry k of both describes output column k. The kept columns
    // come first in an output row, which is why an earlier row can be read with the same k.
    QList<int> kept;
    QList<Source> source;
    for (int i = 0; i < rec.count(); ++i)
        if (!dropped.contains(i)) {
            kept << i;
            out.columns << rec.fieldName(i);
            const QString name = rec.fieldName(i).toLower();
            source << (productColumns.contains(name) ? Source::Product : partyOwnColumns.contains(name) ? Source::Party : Source::Row);
        }
    out.columns << added;
    const int cProduct = col("StorageTransaction_Product_ID"), cParty = col("customer_id");
    QVariant product;
    qsizetype productRow = -1; // the first row of the current product
    // Read when the product changes and reused for its following lines.
    double lastBuy = 0, averageBuy = 0, bonus = 0;
    // Row indexes are stored instead of pointers, as the row list may move its contents while it
    // grows.
    QHash<qint64, qsizetype> partyRow; // party (-1: none) → its first row
    const int weekdayCol = int(out.columns.indexOf(QStringLiteral("StorageTransaction_WeekDay")));
    const int dateCol = int(out.columns.indexOf(QStringLiteral("StorageTransaction_Date")));
    const qsizetype width = out.columns.size();
    // Some drivers, SQLite among them, report -1 because the size of a result isn't known in
    // advance. Space is reserved when a positive number is given.
    if (const int size = q.size(); size > 0)
        out.rows.reserve(size);
    // A null that still has the type double, so a cell without a cost reads as missing and not as
    // 0.
    const QVariant none(QMetaType(QMetaType::Double));
    SqliteRows r(q);
    while (r.next()) {
        // Detects the start of a product. Resetting productRow makes this line read its product
        // cells from the query instead of copying those of the previous product. The query's
        // product order makes the copying effective; another order would merely cause more reads.
        if (const QVariant p = r.value(cProduct); productRow < 0 || p != product) {
            product = p;
            productRow = -1;
            lastBuy = num(r.value(cLast));
            averageBuy = num(r.value(cAvg));
            bonus = num(r.value(cBonus));
        }
        const QVariant party = r.value(cParty);
        // Movements without a party share the key -1. Their customer cells are null alike, so they
        // may be copied from one another too.
        const qint64 partyKey = party.isNull() ? -1 : party.toLongLong();
        const auto partyAt = partyRow.constFind(partyKey);
        // These pointers hold for this pass only: appending the new row at the end of the loop may
        // move the rows they point to.
        const QVariantList *productFrom = productRow >= 0 ? &out.rows.at(productRow) : nullptr;
        const QVariantList *partyFrom = partyAt != partyRow.constEnd() ? &out.rows.at(*partyAt) : nullptr;
        const QVariantList *previous = out.rows.isEmpty() ? nullptr : &out.rows.constLast();
        // Filled by position with flags 2, 3, 4, 5 and 13 of the kind, so the order must match the
        // members of StatisticsFlags. The SQL rules of the statements refer to the same flags by
        // number.
        const stock::StatisticsFlags fl{kinds::flagSign(r.value(cF2)), kinds::flagSign(r.value(cF3)), kinds::flagSign(r.value(cF4)),
                                        kinds::flagSign(r.value(cF5)), kinds::flagSign(r.value(cF13))};
        const stock::StatisticsLine l = stock::signStatisticsLine(side, fl, num(r.value(cQty)), num(r.value(cNet)), num(r.value(cFin)),
                                                                  num(r.value(cVat)), costMethod, lastBuy, averageBuy);
        QVariantList o;
        o.reserve(width);
        for (qsizetype k = 0; k < kept.size(); ++k) {
            // A null pointer means that this is the first line of the product or party, or that
            // the column belongs to the movement. In both cases the cell is read from the query.
            const QVariantList *from = source.at(k) == Source::Product ? productFrom : source.at(k) == Source::Party ? partyFrom : nullptr;
            if (from) {
                o.emplaceBack(from->at(k));
                continue;
            }
            o.emplaceBack(previous ? r.valueOrSame(kept.at(k), previous->at(k)) : r.value(kept.at(k)));
        }
        const QDate d = dateOf(r.value(cDate));
        // Replaces the stored form with a real date, so the column has one type whatever the
        // driver returned.
        o[dateCol] = d;
        // The weekday name is derived from the date and replaces the stored value. Without a valid
        // date the stored value is left in place.
        if (weekdayCol >= 0 && d.isValid())
            o[weekdayCol] = weekdays[d.dayOfWeek() - 1];
        const QVariant number = r.value(cNumber);
        // A movement counts as a document line when it has a voucher id and that voucher was found
        // by the join with a number. Otherwise it is labelled as a plain entry and explained by
        // its own info text.
        const bool document = r.value(cVoucher).toLongLong() != 0 && !number.isNull();
        QVariant related = noText;
        // This value is tested first because the join to the related voucher accepts positive ids
        // only, so such a row has no related number to show.
        if (r.value(cRelated).toLongLong() == -999) {
            related = twoStars;
        } else if (const QVariant relNumber = r.value(cRelNumber); !relNumber.isNull()) {
            // Joins shortcut and number with a dash, so "AB" and 15 give "AB-15". Without a
            // related voucher the cell stays a null text.
            related = QString(r.value(cRelShort).toString() + u'-' + relNumber.toString());
        }
        // Nineteen values, one for each name in added and in the same order. The percentages are
        // also null when the cost is 0, since none were computed then. The bonus uses the signed
        // export quantity, so a return takes its bonus back.
        o << (d.isValid() ? QVariant(d.year()) : QVariant()) << (d.isValid() ? months[d.month() - 1] : noText)
          << (document ? QVariant(QString(r.value(cShortcut).toString() + u'-' + number.toString())) : noText) << related
          << (document ? documentText : entryText) << (document ? QVariant(r.value(cKindText).toString()) : QVariant(r.value(cInfo).toString()))
          << round4(l.importQty) << round4(l.exportQty) << round4(l.importValue) << round4(l.exportValue) << round4(l.netValue)
          << round4(l.finalPrice) << round4(l.vat) << (l.hasCost ? QVariant(l.cost) : none) << (l.hasCost ? QVariant(l.profit) : none)
          << (l.hasCost ? QVariant(l.profitWithVat) : none) << (l.hasCost && l.cost != 0 ? QVariant(l.profitPct) : none)
          << (l.hasCost && l.cost != 0 ? QVariant(l.profitWithVatPct) : none) << round4(l.exportQty * bonus);
        // The size before the append is the index this row is about to get. It has to be recorded
        // before the row is added, here and for the party below.
        if (productRow < 0)
            productRow = out.rows.size();
        if (!partyFrom)
            partyRow.insert(partyKey, out.rows.size());
        out.rows.append(std::move(o));
    }
    // Releases the streamed statement once its rows are read, before the result is handed over.
    q.finish();
    // The detail is moved out when it is itself the result, to avoid copying a large set of rows.
    ctx.returnRows(perParty ? groupPerParty(out, side) : std::move(out));
    return 0;
});

// ---- the statements -------------------------------------------------------------------

namespace {

// The sign of the first matching rule, as SQL over the kind t.
QString firstMatch(const QList<QPair<int, int>> &rules)
{
    // Writes the rules as a CASE in the order given, and the first that holds wins. The rules {2,
    // 1} and {-2, -1} become WHEN flag2 = '+' THEN 1 WHEN flag2 = '-' THEN -1 ELSE 0. A null flag
    // matches neither and gives 0.
    QString sql = QStringLiteral("CASE");
    for (const auto &r : rules)
        sql += QStringLiteral(" WHEN t.transaction_flag%1 = '%2' THEN %3").arg(std::abs(r.first)).arg(QString(QChar(r.first > 0 ? u'+' : u'-'))).arg(r.second);
    return sql + QStringLiteral(" ELSE 0 END");
}

// Signs for the theoretical value and cost, for the net value and final price, and for the
// quantity. They refer to the alias t, so a query using them must join Transactions under that
// name.
struct Signs {
    QString theoretical, value, quantity; // CASE expressions of -1, 0, 1
};

// +n: flag n is "+", -n: flag n is "-"; the second member is the sign it gives.
Signs statementSigns(int side)
{
    // The import side takes its value sign from flag 4. Flag 2 is tested before flag 3, so it
    // decides the quantity when a kind carries both.
    if (side == 2)
        return {firstMatch({{2, 1}, {-2, -1}, {3, -1}, {-3, 1}}), firstMatch({{4, 1}, {-4, -1}}),
                firstMatch({{2, 1}, {-2, -1}, {3, -1}, {-3, 1}})};
    // The export side reverses flag 2, as goods coming in lower the exports, and takes the value
    // sign from flag 5. Flag 13 stands last in the quantity rules and so counts only when flags 2
    // and 3 are both unset.
    return {firstMatch({{2, -1}, {-2, 1}, {3, 1}, {-3, -1}}), firstMatch({{5, 1}, {-5, -1}}),
            firstMatch({{2, -1}, {-2, 1}, {3, 1}, {-3, -1}, {13, 1}, {-13, -1}})};
}

// The filter of the statements (and of the yearly statements, without period and salesman).
bool statementFilter(ProcContext &ctx, Filter &f, int &side)
{
    // side is set before the base filter runs, so it holds a valid value even when false is
    // returned. User and company are needed here just to start the filter.
    qint64 user = 0, company = 0;
    side = ctx.integer(QStringLiteral("@CustomerType")) == 2 ? 2 : 1;
    if (!baseFilter(ctx, f, user, company, QStringLiteral("@ShopStorage_ID"), "@CalendarStorage_id"))
        return false;
    f.bind(QStringLiteral("side"), side);
    // Keeps the parties of the chosen type within the user's company. The condition depends on the
    // alias c, which movementJoins provides.
    f.add(QStringLiteral("c.Customer_CustomerType = :side AND c.Customer_Company_ID = :c"));
    f.key(ctx, "@Product_ID", "p.product_id");
    f.key(ctx, "@ProductCategory_id", "p.product_productcategory_id");
    f.key(ctx, "@Manufacturer_id", "p.product_manufacturer_id");
    f.key(ctx, "@ManufacturerType_id", "p.product_manufacturerType_id");
    f.key(ctx, "@Supplier_ID", "p.product_supplier_id");
    f.prefix(ctx.text(QStringLiteral("@Customer_Code")), QStringLiteral("c.Customer_Code"));
    return true;
}

const QString &movementJoins()
{
    // Customers is joined inner, so a movement without a party is not part of the statements. The
    // voucher stays a left join, and movements without a document remain with null document
    // columns.
    static const QString j = QStringLiteral(" FROM StoragesTransactions st"
                                            " JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                                            " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
                                            " JOIN Customers c ON c.Customer_id = st.StorageTransaction_Customer_ID"
                                            " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID");
    return j;
}

// The titles of a row's category, manufacturer, type and supplier: the grouped row's
// (a.category …), or with `product` the product's own columns.
QString descriptiveJoins(bool product = false)
{
    // Suppliers are read from Customers under the alias sup, apart from the party c. All four are
    // left joins, so a missing id leaves its titles null and loses no row. With product set, the
    // query must already have joined Products as p.
    return QStringLiteral(" LEFT JOIN ProductsCategories pc ON pc.productcategory_id = %1"
                          " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = %2"
                          " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = %3"
                          " LEFT JOIN Customers sup ON sup.Customer_id = %4")
        .arg(product ? QStringLiteral("p.product_productcategory_id") : QStringLiteral("a.category"),
             product ? QStringLiteral("p.product_manufacturer_id") : QStringLiteral("a.manufacturer"),
             product ? QStringLiteral("p.product_manufacturerType_id") : QStringLiteral("a.mtype"),
             product ? QStringLiteral("p.product_supplier_id") : QStringLiteral("a.supplier"));
}

// The movements of the filter summed per kind of each group: `select` names the group's
// columns ("expression AS name", aggregates allowed), `group` the expressions grouped,
// `sums` the per-kind sums ("SUM(…) AS name"). A kind's signs are then applied once to
// these sums instead of once per movement (sign × sum is the sum of the signed movements).
QString perKind(const QStringList &select, const QStringList &group, const QStringList &sums, const QString &where)
{
    // The kind is added to both the selection and the grouping, so each sum belongs to one kind.
    // If a kind with sign -1 has quantities 2 and 3, it yields 5 here and -5 once signed. This
    // holds only while a sign depends on nothing but the kind.
    return QStringLiteral("SELECT %1, st.StorageTransaction_Transaction_ID AS kind, %2%3 WHERE %4 GROUP BY %5, st.StorageTransaction_Transaction_ID")
        .arg(select.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")), movementJoins(), where, group.join(QStringLiteral(", ")));
}

// The statements' five signed sums (theo, net, fin, qty, cost) over the movements of the
// filter, per group: `select` names the group's columns ("expression AS name"), `group` the
// expressions grouped (a constant of `select` is passed through).
QString signedSums(const Signs &sg, const QStringList &select, const QStringList &group, const QString &where)
{
    // Takes the name after the last " AS " of each column and reads it from the inner query k.
    // Using the last part matters for "CAST(NULL AS INTEGER) AS category", which contains " AS "
    // twice and must give k.category.
    QStringList names;
    for (const QString &c : select)
        names << QStringLiteral("k.") + c.section(QStringLiteral(" AS "), -1).trimmed();
    const QString q = QStringLiteral("st.StorageTransaction_ProductQuantity");
    // Theoretical value and cost multiply the quantity by the product's price while the single
    // movement is still at hand; a missing price counts as 0. The signs are not applied yet.
    const QStringList sums = {QStringLiteral("SUM(%1 * COALESCE(p.product_priceLianikhs, 0)) AS theo").arg(q),
                              QStringLiteral("SUM(st.StorageTransaction_NetValue) AS net"), QStringLiteral("SUM(st.StorageTransaction_FinalPrice) AS fin"),
                              QStringLiteral("SUM(%1) AS qty").arg(q), QStringLiteral("SUM(%1 * COALESCE(p.product_ProodeftikhImport, 0)) AS cost").arg(q)};
    // The outer grouping leaves out the kind and so adds the signed sums of all kinds in a group.
    // Net value and final price share the value sign, while theoretical value and cost follow the
    // theoretical sign.
    return QStringLiteral("SELECT %1, SUM((%2) * k.theo) AS theo, SUM((%3) * k.net) AS net, SUM((%3) * k.fin) AS fin, SUM((%4) * k.qty) AS qty,"
                          " SUM((%2) * k.cost) AS cost FROM (%5) k JOIN Transactions t ON t.transaction_id = k.kind GROUP BY %1")
        .arg(names.join(QStringLiteral(", ")), sg.theoretical, sg.value, sg.quantity, perKind(select, group, sums, where));
}

// Describes one grouped form of the financial statement: what is grouped, which titles are shown
// and how the rows are sorted.
struct Layout {
    QStringList keys;  // inner grouping expressions, named k0, k1 …
    QString select;    // outer descriptive columns
    QString order;
};

} // namespace

// Returns the signed sums per product for @Type 0 and per category, supplier, manufacturer or a
// pair of these for types 1 to 5. Both forms embed the query of signedSums as a and join the
// titles afterwards, so the joins run over the groups instead of over the movements.
KOVIRA_DEFINE_PROCEDURE(Report_Statistics_StorageFinancial, false, [](ProcContext &ctx) {
    Filter f;
    int side = 1;
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    // The type is used as an index into layouts further down, so this range and that table must be
    // extended together.
    if (type < 0 || type > 5)
        ctx.fail(s("Άγνωστη κατάσταση %1.").arg(type));
    if (!statementFilter(ctx, f, side)) {
        ctx.returnRows(emptyOf({QStringLiteral("StorageTransaction_NetValue")}));
        return 0;
    }
    period(f, dateParam(ctx, "@Start_Date"), dateParam(ctx, "@End_Date"));
    // Added here and not in statementFilter because the yearly statement shares that filter and
    // has no salesman condition.
    f.key(ctx, "@Salesman_ID", "v.voucher_salesman_id");
    const bool ignoreSalesman = ctx.flag(QStringLiteral("@Ignore_Salesman"));
    const Signs sg = statementSigns(side);
    // Shared by all types, so the figures have the same names in each. They refer to a, the alias
    // both queries give to the summed rows.
    const QString figures = QStringLiteral("a.theo AS \"Theoritical_Value\", a.net AS \"StorageTransaction_NetValue\","
                                           " a.qty AS \"StorageTransaction_ProductQuantity\", a.cost AS \"Kostos\"");
    QString sql;
    if (type == 0) {
        QStringList prices;
        for (int i = 1; i <= 20; ++i)
            prices << QStringLiteral("p.product_price%1 AS \"product_price%1\"").arg(i, 2, 10, QLatin1Char('0'));
        // Movements without a document or salesman are gathered under 0. The text is used for
        // selecting and grouping alike, since a selected expression has to be among the grouped
        // ones.
        const QString salesman = QStringLiteral("COALESCE(v.voucher_salesman_id, 0)");
        QStringList group = {QStringLiteral("st.StorageTransaction_Product_ID"), QStringLiteral("st.StorageTransaction_ShopStorage_ID"),
                             QStringLiteral("v.voucher_customer_name"), QStringLiteral("c.Customer_VoucherDefaultPrices")};
        // When the salesman is ignored it leaves the grouping, and the query below selects the
        // constant 0 in its place. The salesmen's sales of a product then fall in one row,
        // provided storage, document name and price setting are equal.
        if (!ignoreSalesman)
            group << salesman;
        // The product's category, manufacturer, type and supplier are its own: read with it.
        sql = QStringLiteral(
                  "SELECT p.product_id AS \"Product_id\", p.product_code AS \"Product_Code\", p.product_title AS \"Product_Title\","
                  " p.product_typos AS \"Product_Typos\", p.product_position AS \"Product_Position\","
                  " pc.productcategory_title AS \"productcategory_title\", m.manufacturer_name AS \"Manufacturer_Name\","
                  " sup.Customer_Lastname AS \"Supplier_Lastname\", p.product_freeQuantity AS \"Product_freeQuantity\","
                  " mt.ManufacturerType_Title AS \"ManufacturerType_Title\", sm.salesman_name AS \"Salesman_Name\","
                  " ss.storage_title AS \"Storage_Title\", a.storage AS \"Storage_id\", COALESCE(p.product_ProodeftikhImport, 0) AS \"product_ProodeftikhImport\", %1,"
                  " p.Product_SupplierBarCode AS \"Product_SupplierBarCode\", p.Product_SupplierBarCode1 AS \"Product_SupplierBarCode1\","
                  " p.Product_SupplierBarCode2 AS \"Product_SupplierBarCode2\", p.Product_SupplierBarCode3 AS \"Product_SupplierBarCode3\","
                  " p.Product_SupplierBarCode4 AS \"Product_SupplierBarCode4\", a.docname AS \"voucher_customer_name\","
                  " a.prices AS \"customer_VoucherDefaultPrices\", %2, a.fin AS \"StorageTransaction_FinalPrice\""
                  " FROM (%3) a"
                  " JOIN Products p ON p.product_id = a.product%4"
                  " LEFT JOIN Salesmen sm ON sm.salesman_id = a.salesman"
                  " LEFT JOIN ShopsStorages ss ON ss.storage_id = a.storage"
                  " ORDER BY mt.ManufacturerType_Title, a.qty, p.product_code, a.storage")
                  .arg(prices.join(QStringLiteral(", ")), figures,
                       signedSums(sg,
                                  {QStringLiteral("st.StorageTransaction_Product_ID AS product"), QStringLiteral("st.StorageTransaction_ShopStorage_ID AS storage"),
                                   (ignoreSalesman ? QStringLiteral("0") : salesman) + QStringLiteral(" AS salesman"),
                                   QStringLiteral("v.voucher_customer_name AS docname"), QStringLiteral("c.Customer_VoucherDefaultPrices AS prices")},
                                  group, f.sql()),
                       descriptiveJoins(true));
    } else {
        // Indexed by the type itself. The empty first entry stands for type 0, which is handled
        // above, and keeps the other types at their own number.
        static const Layout layouts[] = {
            {},
            {{QStringLiteral("p.product_productcategory_id")}, QStringLiteral("pc.productcategory_title AS \"ProductCategory_Title\""),
             QStringLiteral("pc.productcategory_title")},
            {{QStringLiteral("p.product_supplier_id")},
             QStringLiteral("sup.Customer_Lastname AS \"Supplier_LastName\", sup.Customer_Address AS \"Supplier_Address\","
                            " sup.Customer_Phone1 AS \"Supplier_Phone1\""),
             QStringLiteral("sup.Customer_Lastname")},
            {{QStringLiteral("p.product_manufacturer_id")},
             QStringLiteral("m.manufacturer_name AS \"Manufacturer_Name\", m.manufacturer_address AS \"Manufacturer_Address\","
                            " m.manufacturer_phone1 AS \"Manufacturer_Phone1\""),
             QStringLiteral("m.manufacturer_name")},
            {{QStringLiteral("p.product_supplier_id"), QStringLiteral("p.product_productcategory_id")},
             QStringLiteral("sup.Customer_Lastname AS \"Supplier_LastName\", pc.productcategory_title AS \"ProductCategory_Title\""),
             QStringLiteral("sup.Customer_Lastname, pc.productcategory_title")},
            {{QStringLiteral("p.product_manufacturerType_id"), QStringLiteral("p.product_productcategory_id")},
             QStringLiteral("mt.ManufacturerType_Title AS \"ManufacturerType_title\", pc.productcategory_title AS \"ProductCategory_Title\","
                            " a.net - a.cost AS \"Kerdos\""),
             QStringLiteral("mt.ManufacturerType_Title, pc.productcategory_title")}};
        const Layout &l = layouts[type];
        // Every grouping key under its column name of the descriptive joins.
        static const QHash<QString, QString> alias = {{QStringLiteral("p.product_productcategory_id"), QStringLiteral("category")},
                                                      {QStringLiteral("p.product_supplier_id"), QStringLiteral("supplier")},
                                                      {QStringLiteral("p.product_manufacturer_id"), QStringLiteral("manufacturer")},
                                                      {QStringLiteral("p.product_manufacturerType_id"), QStringLiteral("mtype")}};
        // The descriptive joins read all four names, so each must exist even when the layout
        // doesn't group by it. The null placeholders are cast to integer to have the type of the
        // ids they are compared with, and they match no title.
        QStringList inner = {QStringLiteral("CAST(NULL AS INTEGER) AS category"), QStringLiteral("CAST(NULL AS INTEGER) AS supplier"),
                             QStringLiteral("CAST(NULL AS INTEGER) AS manufacturer"), QStringLiteral("CAST(NULL AS INTEGER) AS mtype")};
        QStringList group;
        for (const QString &k : l.keys) {
            const QString a = alias.value(k);
            // Puts the real column in place of its placeholder. For type 4, supplier and category
            // are replaced, while manufacturer and mtype remain null.
            for (QString &i : inner)
                if (i.endsWith(QStringLiteral(" AS ") + a))
                    i = k + QStringLiteral(" AS ") + a;
            group << k;
        }
        // The rows are grouped by id and not by title, so two categories with the same title stay
        // on separate rows.
        sql = QStringLiteral("SELECT %1, %2 FROM (%3) a%4 ORDER BY %5")
                  .arg(l.select, figures, signedSums(sg, inner, group, f.sql()), descriptiveJoins(), l.order);
    }
    ctx.returnRows(sql, f.binds);
    return 0;
});

// Returns net value and quantity for each month and for the whole range in one row per product and
// party, or per title group. The sums are made in three steps: per kind and month, then per
// product and party with the signs, then per layout.
KOVIRA_DEFINE_PROCEDURE(Report_Statistics_YearlyStorageFinancial, false, [](ProcContext &ctx) {
    Filter f;
    int side = 1;
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    if (type < 0 || type > 4)
        ctx.fail(s("Άγνωστη κατάσταση %1.").arg(type));
    const qint64 y1 = ctx.integer(QStringLiteral("@Year1")), y2 = ctx.integer(QStringLiteral("@Year2"));
    // Also guarantees that both years fit the conversion to int below and that the range isn't
    // reversed.
    if (y1 < 1900 || y2 > 9999 || y1 > y2)
        ctx.fail(s("Τα έτη %1 - %2 δεν είναι έγκυρα.").arg(y1).arg(y2));
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList figures;
    // These names are used for the empty result and must follow the aliases built in outer, so a
    // caller finds the same figures either way.
    for (const char *m : months)
        figures << QStringLiteral("NetValue_%1").arg(QLatin1String(m)) << QStringLiteral("Quantity_%1").arg(QLatin1String(m));
    figures << QStringLiteral("NetValue_Year") << QStringLiteral("Quantity_Year");
    if (!statementFilter(ctx, f, side)) {
        ctx.returnRows(emptyOf(figures));
        return 0;
    }
    // The range runs from 1 January of the first year up to, but not including, 1 January after
    // the last. The year isn't part of the grouping, so with a range of two years the January
    // column holds both Januaries.
    f.add(QStringLiteral("st.StorageTransaction_Date >= :y1 AND st.StorageTransaction_Date < :y2"));
    f.bind(QStringLiteral("y1"), QDate(int(y1), 1, 1));
    f.bind(QStringLiteral("y2"), QDate(int(y2) + 1, 1, 1));
    // The yearly quantity follows a single flag per side: flag 2 for side 2 and flag 3 otherwise.
    // A kind that has only the other quantity flag counts as 0.
    const QString qSign = side == 2 ? firstMatch({{2, 1}, {-2, -1}}) : firstMatch({{3, 1}, {-3, -1}});
    const QString vSign = side == 2 ? firstMatch({{4, 1}, {-4, -1}}) : firstMatch({{5, 1}, {-5, -1}});
    const QString mon = month(ctx.dialect(), QStringLiteral("st.StorageTransaction_Date"));
    // inner signs the per-kind sums and spreads them over the month columns; outer adds those
    // columns up for the chosen layout. The names nv_ and q_ link the two.
    QStringList inner, outer;
    for (int i = 0; i < 12; ++i) {
        const QString m = QLatin1String(months[i]);
        // A kind with value sign -1 and a net sum of 50 in month 3 puts -50 in nv_Mar and 0 in the
        // other eleven. The month number is filled in first, and the remaining two placeholders
        // afterwards.
        inner << QStringLiteral("SUM(CASE WHEN k.mon = %1 THEN (%2) * k.net ELSE 0 END) AS nv_%3").arg(i + 1).arg(vSign, m)
              << QStringLiteral("SUM(CASE WHEN k.mon = %1 THEN (%2) * k.qty ELSE 0 END) AS q_%3").arg(i + 1).arg(qSign, m);
        outer << QStringLiteral("SUM(a.nv_%1) AS \"NetValue_%1\"").arg(m) << QStringLiteral("SUM(a.q_%1) AS \"Quantity_%1\"").arg(m);
    }
    // The year figure is summed directly from the same signed values, without the month test.
    inner << QStringLiteral("SUM((%1) * k.net) AS nv_year").arg(vSign) << QStringLiteral("SUM((%1) * k.qty) AS q_year").arg(qSign);
    outer << QStringLiteral("SUM(a.nv_year) AS \"NetValue_Year\"") << QStringLiteral("SUM(a.q_year) AS \"Quantity_Year\"");
    // Per product, party, kind and month first; the signs and the month columns then work
    // on those sums.
    const QString kinds = perKind({QStringLiteral("st.StorageTransaction_Product_ID AS product"), QStringLiteral("c.Customer_Lastname AS party"),
                                   mon + QStringLiteral(" AS mon"), QStringLiteral("MIN(p.product_productcategory_id) AS category"),
                                   QStringLiteral("MIN(p.product_manufacturer_id) AS manufacturer"),
                                   QStringLiteral("MIN(p.product_manufacturerType_id) AS mtype"), QStringLiteral("MIN(p.product_supplier_id) AS supplier")},
                                  {QStringLiteral("st.StorageTransaction_Product_ID"), QStringLiteral("c.Customer_Lastname"), mon},
                                  {QStringLiteral("SUM(st.StorageTransaction_NetValue) AS net"), QStringLiteral("SUM(st.StorageTransaction_ProductQuantity) AS qty")},
                                  f.sql());
    // The parts of the outermost query that differ between types: shown titles, grouping and
    // sorting.
    struct L {
        const char *select, *group, *order;
    };
    // Indexed by type, so its five entries match the check at the top. Every title selected must
    // also be listed in the group text, as the months are aggregates. The ids come along in the
    // grouping of types 1 to 4 to keep equal titles apart.
    static const L layouts[] = {
        {"p.product_id AS \"Product_id\", p.product_code AS \"Product_Code\", p.product_title AS \"Product_Title\", p.product_typos AS \"Product_Typos\","
         " m.manufacturer_name AS \"Manufacturer_Name\", sup.Customer_Lastname AS \"Supplier_Lastname\", pc.productcategory_title AS \"ProductCategory_Title\","
         " sup.Customer_Address AS \"Supplier_Address\", sup.Customer_Phone1 AS \"Supplier_Phone1\", m.manufacturer_address AS \"Manufacturer_Address\","
         " m.manufacturer_phone1 AS \"Manufacturer_PHone1\", a.party AS \"Customer_LastName\", mt.ManufacturerType_Title AS \"ManufacturerType_Title\"",
         "p.product_id, p.product_code, p.product_title, p.product_typos, m.manufacturer_name, sup.Customer_Lastname, pc.productcategory_title,"
         " sup.Customer_Address, sup.Customer_Phone1, m.manufacturer_address, m.manufacturer_phone1, a.party, mt.ManufacturerType_Title",
         "p.product_code, p.product_id, a.party"},
        {"pc.productcategory_title AS \"ProductCategory_Title\"", "a.category, pc.productcategory_title", "pc.productcategory_title"},
        {"sup.Customer_Lastname AS \"Supplier_LastName\", sup.Customer_Address AS \"Supplier_Address\", sup.Customer_Phone1 AS \"Supplier_Phone1\"",
         "a.supplier, sup.Customer_Lastname, sup.Customer_Address, sup.Customer_Phone1", "sup.Customer_Lastname"},
        {"m.manufacturer_name AS \"Manufacturer_Name\", m.manufacturer_address AS \"Manufacturer_Address\", m.manufacturer_phone1 AS \"Manufacturer_Phone1\"",
         "a.manufacturer, m.manufacturer_name, m.manufacturer_address, m.manufacturer_phone1", "m.manufacturer_name"},
        {"mt.ManufacturerType_Title AS \"ManufacturerType_Title\", pc.productcategory_title AS \"ProductCategory_Title\", m.manufacturer_name AS \"Manufacturer_Name\"",
         "a.mtype, a.category, a.manufacturer, mt.ManufacturerType_Title, pc.productcategory_title, m.manufacturer_name",
         "mt.ManufacturerType_Title, pc.productcategory_title, m.manufacturer_name"}};
    const L &l = layouts[type];
    // Per product and party, then the layout's grouping over those rows.
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM (SELECT k.product, k.party, MIN(k.category) AS category, MIN(k.manufacturer) AS manufacturer,"
                       " MIN(k.mtype) AS mtype, MIN(k.supplier) AS supplier, %3 FROM (%4) k JOIN Transactions t ON t.transaction_id = k.kind"
                       " GROUP BY k.product, k.party) a"
                       " JOIN Products p ON p.product_id = a.product%5 GROUP BY %6 ORDER BY %7")
            .arg(QLatin1String(l.select), outer.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), kinds, descriptiveJoins(),
                 QLatin1String(l.group), QLatin1String(l.order));
    // MIN over the category and the other ids changes nothing, since a product has one of each; it
    // merely spares them from the grouping. Products is joined again for the columns of type 0.
    ctx.returnRows(sql, f.binds);
    return 0;
});

// ---- salesmen ---------------------------------------------------------------------------

KOVIRA_DEFINE_PROCEDURE(Report_SalesmenTzirosCommisions, false, [](ProcContext &ctx) {
    // Reports turnover and commission per salesman for @Type 0, per salesman and category for 1,
    // and also per manufacturer type and manufacturer for 2. Type 0 is summed from the ledger
    // alone, while the other two go through the document lines and add the quantity sold.
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    if (type < 0 || type > 2)
        ctx.fail(s("Άγνωστο επίπεδο %1.").arg(type));
    Binds b;
    // The same binds serve the ledger and the stock parts of the queries, so :c, :d1, :d2 and :cat
    // mean the same in both.
    b.add(QStringLiteral("c"), company);
    // The ledger movements of customers with a salesman of the company and a turnover kind.
    QStringList w = {QStringLiteral("ct.CustomerTransaction_Company_id = :c"), QStringLiteral("sm.salesman_Company_ID = :c"),
                     QStringLiteral("cu.Customer_CustomerType = 1"), QStringLiteral("cu.Customer_Company_ID = :c")};
    const QDate d1 = dateParam(ctx, "@Start_Date"), d2 = dateParam(ctx, "@End_Date");
    if (d1.isValid()) {
        w << QStringLiteral("ct.CustomerTransaction_Date >= :d1");
        b.add(QStringLiteral("d1"), d1);
    }
    if (d2.isValid()) {
        w << QStringLiteral("ct.CustomerTransaction_Date < :d2");
        // As in period, the end day is included by comparing with the day after it.
        b.add(QStringLiteral("d2"), d2.addDays(1));
    }
    // Null and 0 both mean that no single salesman was asked for.
    if (!ctx.isNull(QStringLiteral("@Salesman_id")) && ctx.integer(QStringLiteral("@Salesman_id")) != 0) {
        w << QStringLiteral("sm.salesman_id = :sm");
        b.add(QStringLiteral("sm"), ctx.integer(QStringLiteral("@Salesman_id")));
    }
    // A document pairs with its salesman through any of its ledger rows; turnover comes from
    // the rows of a turnover kind.
    const QStringList pairing = w;
    w << QStringLiteral("t.transaction_flag5 IN ('+', '-')");
    // Starts with a space and FROM, so it can be placed straight after a list of columns. The
    // inner join to Salesmen leaves out ledger rows without a salesman; the shop is optional.
    const QString ledger = QStringLiteral(" FROM CustomersTransactions ct"
                                          " JOIN Salesmen sm ON sm.salesman_id = ct.CustomerTransaction_Salesman_id"
                                          " JOIN Customers cu ON cu.Customer_id = ct.CustomerTransaction_Customer_ID"
                                          " JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                                          " LEFT JOIN Shops sh ON sh.shop_id = sm.salesman_shop_id");
    // The turnover condition has already limited flag 5 to '+' and '-', so the ELSE branch stands
    // for '+'.
    const QString sign = QStringLiteral("CASE WHEN t.transaction_flag5 = '-' THEN -1 ELSE 1 END");
    // Grouping is by the salesman's id, and MIN just picks the one value his other columns have.
    // The commission is a percentage of the signed turnover: 1000 at 5 gives 50, and a missing
    // percentage gives 0.
    if (type == 0) {
        ctx.returnRows(QStringLiteral("SELECT sm.salesman_id AS \"SalesMan_ID\", MIN(sh.shop_name) AS \"Shop_Name\", MIN(sm.salesman_name) AS \"SalesMan_Name\","
                                      " MIN(sm.salesman_code) AS \"Salesman_Code\", MIN(sm.salesman_phone1) AS \"SalesMan_phone1\","
                                      " MIN(sm.salesman_cellphone) AS \"SalesMan_CellPhone\", MIN(sm.SalesMan_Commission) AS \"SalesMan_Commission\","
                                      " SUM(%1 * ct.CustomerTransaction_NetValue) AS \"SUM_Tziros_SalesMan\","
                                      " SUM(%1 * ct.CustomerTransaction_NetValue) * COALESCE(MIN(sm.SalesMan_Commission), 0) / 100.0 AS \"SUM_SalesManCommision\""
                                      "%2 WHERE %3 GROUP BY sm.salesman_id ORDER BY sm.salesman_id")
                           .arg(sign, ledger, w.join(QStringLiteral(" AND "))),
                       b);
        return 0;
    }
    QStringList lw = w;
    bool byCategory = false;
    // From here on the conditions refer to p, so they go into a copy of the list that only the
    // line query uses. The ledger conditions in pairing stay free of products.
    lw << QStringLiteral("p.product_company_id = :c");
    if (!ctx.isNull(QStringLiteral("@ProductCategory_id")) && ctx.integer(QStringLiteral("@ProductCategory_id")) != 0) {
        lw << QStringLiteral("p.product_productcategory_id = :cat");
        // Bound after the type 0 query has returned, so that query isn't given a name it does not
        // mention. byCategory repeats the condition on the stock side below.
        b.add(QStringLiteral("cat"), ctx.integer(QStringLiteral("@ProductCategory_id")));
        byCategory = true;
    }
    const bool perType = type == 2;
    // Turnover from the documents' lines, per salesman, category (and type and manufacturer).
    const QString keys = perType ? QStringLiteral("sm.salesman_id, p.product_productcategory_id, p.product_manufacturerType_id, p.product_manufacturer_id")
                                 : QStringLiteral("sm.salesman_id, p.product_productcategory_id");
    // The amounts come from the document's lines, since one ledger row can cover products of
    // several categories. The sign still comes from the kind of the ledger row.
    const QString lines = QStringLiteral("SELECT %1, SUM(%2 * vd.voucherdetail_netvalue) AS tziros%3"
                                         " JOIN VouchersDetails vd ON vd.voucherdetail_voucher_id = ct.CustomerTransaction_Voucher_ID"
                                         " JOIN Products p ON p.product_id = vd.voucherdetail_product_id WHERE %4 GROUP BY %1")
                              .arg(keys, sign, ledger, lw.join(QStringLiteral(" AND ")));
    // The sold quantity: each stock line of a customer document once, under the salesman of
    // its ledger movements (a document's salesman pairs are distinct).
    QStringList qw = {QStringLiteral("st.StorageTransaction_Company_id = :c"), QStringLiteral("st.StorageTransaction_ProductExportQuantity <> 0"),
                      QStringLiteral("p.product_company_id = :c")};
    // The values of :d1 and :d2 are bound already; here the same period is applied to the date of
    // the stock movement.
    if (d1.isValid())
        qw << QStringLiteral("st.StorageTransaction_Date >= :d1");
    if (d2.isValid())
        qw << QStringLiteral("st.StorageTransaction_Date < :d2");
    if (byCategory)
        qw << QStringLiteral("p.product_productcategory_id = :cat");
    // These must be the same groups as in keys, with the salesman taken from ds, or the join of
    // quantities to turnover would not line up.
    const QString qkeys = perType ? QStringLiteral("ds.salesman, p.product_productcategory_id, p.product_manufacturerType_id, p.product_manufacturer_id")
                                  : QStringLiteral("ds.salesman, p.product_productcategory_id");
    // DISTINCT keeps a document with several ledger rows for one salesman from counting its stock
    // lines more than once. If a document is paired with two salesmen, its quantity appears under
    // both. Voucher id 0 is left out, as it stands for no document.
    const QString sold =
        QStringLiteral("SELECT %1, ROUND(SUM(st.StorageTransaction_ProductExportQuantity - st.StorageTransaction_ProductImportQuantity), 2) AS qty"
                       " FROM StoragesTransactions st JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
                       " JOIN (SELECT DISTINCT ct.CustomerTransaction_Voucher_ID AS voucher, sm.salesman_id AS salesman%2"
                       "   WHERE %3 AND ct.CustomerTransaction_Voucher_ID <> 0) ds ON ds.voucher = st.StorageTransaction_Voucher_ID"
                       " WHERE %4 GROUP BY %1")
            .arg(qkeys, ledger, pairing.join(QStringLiteral(" AND ")),
                 qw.join(QStringLiteral(" AND ")));
    // Two commissions are shown side by side: the category's own percentage, and the one agreed
    // with the salesman for that category, null if there is none. A turnover of 200 at 3 and 10
    // percent gives 6 and 20. MIN with GROUP BY reduces the agreements to one row per pair, so
    // they can't multiply the turnover. The quantity join compares through COALESCE because two
    // null categories would not match with a plain equals sign.
    if (!perType) {
        ctx.returnRows(
            QStringLiteral("SELECT sm.salesman_id AS \"SalesMan_ID\", pc.productcategory_id AS \"ProductCategory_id\","
                           " pc.productcategory_title AS \"ProductCategory_Title\", pc.productcategory_commission AS \"ProductCategory_Commission\","
                           " l.tziros AS \"SUM_Tziros_SalesMan_PerCategory\","
                           " l.tziros * COALESCE(pc.productcategory_commission, 0) / 100.0 AS \"SUM_SalesManCommision\","
                           " scc.pct AS \"SalesmanCategoryCommision_id_CommissionPercent\","
                           " CASE WHEN scc.pct IS NULL THEN NULL ELSE l.tziros * scc.pct / 100.0 END AS \"SUM_SalesManCategoryCommision\","
                           " COALESCE(q.qty, 0) AS \"SoldQuantity\", sm.salesman_name AS \"SalesMan_Name\", sh.shop_name AS \"Shop_Name\","
                           " sm.salesman_code AS \"Salesman_Code\""
                           " FROM (%1) l JOIN Salesmen sm ON sm.salesman_id = l.salesman_id"
                           " LEFT JOIN Shops sh ON sh.shop_id = sm.salesman_shop_id"
                           " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = l.product_productcategory_id"
                           " LEFT JOIN (SELECT SalesmanCategoryCommission_Salesman_id AS salesman, SalesmanCategoryCommission_Category_id AS category,"
                           "   MIN(SalesmanCategoryCommision_id_CommissionPercent) AS pct FROM SalesmenCategoriesCommissions"
                           "   GROUP BY SalesmanCategoryCommission_Salesman_id, SalesmanCategoryCommission_Category_id) scc"
                           "   ON scc.salesman = l.salesman_id AND scc.category = l.product_productcategory_id"
                           " LEFT JOIN (%2) q ON q.salesman = l.salesman_id AND COALESCE(q.product_productcategory_id, 0) = COALESCE(l.product_productcategory_id, 0)"
                           " ORDER BY sm.salesman_id, pc.productcategory_id")
                .arg(lines, sold),
            b);
        return 0;
    }
    // The percentage for a salesman and manufacturer type is taken in a subquery with LIMIT 1,
    // lowest id first, so several agreements can't duplicate a row. The amount uses the first
    // percentage above 0 and is null when none exists: a turnover of 200 at 5 gives 10. The
    // quantity is matched on category, type and manufacturer, with null treated as 0 on both
    // sides, and shows 0 when nothing matches.
    ctx.returnRows(
        QStringLiteral("SELECT l.product_productcategory_id AS \"ProductCategory_id\", sm.salesman_id AS \"SalesMan_ID\","
                       " mt.ManufacturerType_Title AS \"ManufacturerType_Title\", l.tziros AS \"SUM_Tziros_SalesMan_PerType\","
                       " m.manufacturer_name AS \"Manufacturer_Name\", l.product_manufacturerType_id AS \"ManufacturerType_id\","
                       " COALESCE(q.qty, 0) AS \"SoldQuantity\", sm.salesman_name AS \"SalesMan_Name\","
                       " pc.productcategory_title AS \"ProductCategory_Title\", sh.shop_name AS \"Shop_Name\", sm.salesman_code AS \"Salesman_Code\","
                       " (SELECT x.SalesmanManufTypesCommission_id_CommissionPercent FROM SalesmenManufTypesCommissions x"
                       "   WHERE x.SalesmanManufTypesCommission_Salesman_id = l.salesman_id"
                       "   AND x.SalesmanManufTypesCommission_ManufacturerType_id = l.product_manufacturerType_id"
                       "   ORDER BY x.SalesmanManufTypesCommission_id LIMIT 1) AS \"SalesmanManufTypesCommission_id_CommissionPercent1\","
                       " l.tziros * (SELECT x.SalesmanManufTypesCommission_id_CommissionPercent FROM SalesmenManufTypesCommissions x"
                       "   WHERE x.SalesmanManufTypesCommission_Salesman_id = l.salesman_id"
                       "   AND x.SalesmanManufTypesCommission_ManufacturerType_id = l.product_manufacturerType_id"
                       "   AND x.SalesmanManufTypesCommission_id_CommissionPercent > 0"
                       "   ORDER BY x.SalesmanManufTypesCommission_id LIMIT 1) / 100.0 AS \"SUM_SalesManManufTypesCommision\""
                       " FROM (%1) l JOIN Salesmen sm ON sm.salesman_id = l.salesman_id"
                       " LEFT JOIN Shops sh ON sh.shop_id = sm.salesman_shop_id"
                       " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = l.product_productcategory_id"
                       " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = l.product_manufacturerType_id"
                       " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = l.product_manufacturer_id"
                       " LEFT JOIN (%2) q ON q.salesman = l.salesman_id"
                       "   AND COALESCE(q.product_productcategory_id, 0) = COALESCE(l.product_productcategory_id, 0)"
                       "   AND COALESCE(q.product_manufacturerType_id, 0) = COALESCE(l.product_manufacturerType_id, 0)"
                       "   AND COALESCE(q.product_manufacturer_id, 0) = COALESCE(l.product_manufacturer_id, 0)"
                       " ORDER BY sm.salesman_id, l.product_productcategory_id, mt.ManufacturerType_Title, m.manufacturer_name")
            .arg(lines, sold),
        b);
    return 0;
});

} // namespace kovira
