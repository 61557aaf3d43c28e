// The monthly stock valuation; the rules are in docs/stock.md.
#include "stock/procedures/StockValuation.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace kovira::stock {

// Returns a unit price, not an amount: the average price of the quantity still in stock. Layers
// are used up from the front of the list, so the caller's order picks the method: oldest first
// gives FIFO, newest first gives LIFO. With layers of 10 at 2 and 5 at 4 and a closing of 8, 7
// units leave the first layer, 3 at 2 and 5 at 4 remain, and 26 / 8 gives 3.25.
Money layeredValue(const QList<ValuationLayer> &layers, Money closing)
{
    Money total;
    for (const ValuationLayer &l : layers)
        total += l.quantity;
    // The quantity that has to leave the layers for the rest to match the closing. When the
    // closing is equal to or above the layers' total this is zero or negative, nothing is taken,
    // and the whole list is averaged.
    Money excess = total - closing;
    Money left, value, allValue;
    for (const ValuationLayer &l : layers) {
        // Summed before anything is taken from the layer, so the average of the full list is still
        // at hand when no quantity remains.
        allValue += l.quantity * l.unit;
        Money q = l.quantity;
        if (excess > Money()) {
            // Takes the whole layer while the excess covers it, otherwise just the rest of the
            // excess; the layers after that stay whole.
            const Money taken = excess < q ? excess : q;
            q -= taken;
            excess -= taken;
        }
        left += q;
        value += q * l.unit;
    }
    // An average that rounds to 0.00 is not returned here. It ends in the zero at the bottom,
    // because the second case needs an empty remainder.
    if (!left.isZero() && !(value / left).round(2).isZero())
        return (value / left).round(2);
    // Nothing remains, as with a closing of zero, but there were layers: their overall average
    // still gives a price. The layers 10 at 2 and 5 at 4 give 40 / 15, rounded to 2.67.
    if (left.isZero() && !total.isZero())
        return (allValue / total).round(2);
    // Zero covers an empty list as well as layers without a price. The values procedure tests for
    // it before it falls back on the opening row's price.
    return Money();
}

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }
// The sign expression is built for the alias k, so a statement that uses it must join Transactions
// under that name.
QString sgn(int flag) { return kinds::flagSignSql(flag, QStringLiteral("k")); }

// The checked parameters of one call, filled by start and then passed on as const. After start the
// company is above 0 and the year lies within 1900 to 9998; kinds stays empty for the procedures
// that do not ask for it.
struct Run {
    qint64 company = 0;
    qint64 product = 0; // 0: every product of the company
    int year = 0;
    QSet<int> kinds;    // price kinds of @Type
};

// The price kinds of a comma list; an item that is not 0-3 is ignored.
QSet<int> priceKinds(const QString &type)
{
    QSet<int> out;
    // Spaces around an item are trimmed and duplicates collapse in the set: "2, 0,x,7,2" gives 2
    // and 0. Empty text gives an empty set, which start refuses.
    for (const QString &item : type.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = item.trimmed().toInt(&ok);
        if (ok && k >= 0 && k <= 3)
            out.insert(k);
    }
    return out;
}

// Common opening of the procedures that write valuations: it reads and checks the parameters
// before any of them changes a row. A caller that passes withProduct as false works on the whole
// company.
Run start(ProcContext &ctx, bool withKinds, bool withProduct)
{
    // Each statement of a month runs once over a known set of rows: compiling it on the
    // server (JIT) costs more than it saves.
    if (ctx.engine() == Engine::PostgreSQL)
        ctx.exec(QStringLiteral("SET LOCAL jit = off"));
    // The company comes from the user and not from a parameter, and it is the scope that the later
    // statements filter on.
    Run r;
    r.company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    r.year = int(ctx.integer(QStringLiteral("@Year")));
    if (r.company <= 0)
        ctx.fail(u8("Ο χρήστης δεν ανήκει σε εταιρία."));
    // The upper limit leaves room for the following year, which the closing writes as an opening:
    // 9998 + 1 is still a four-digit year, and year * 100 + month keeps its YYYYMM form.
    if (r.year < 1900 || r.year > 9998)
        ctx.fail(u8("Επιλέξτε έτος."));
    // The numbers choose what the values procedure computes: 0 last prices, 1 year averages, 2
    // LIFO, 3 FIFO.
    if (withKinds) {
        r.kinds = priceKinds(ctx.text(QStringLiteral("@Type")));
        if (r.kinds.isEmpty())
            ctx.fail(u8("Επιλέξτε τιμές προς υπολογισμό!"));
    }
    r.product = withProduct ? ctx.integer(QStringLiteral("@Product_id")) : 0;
    return r;
}

// The binds must agree with the text from productsOf: :p is bound under the same condition, a
// product above 0, under which that text names it. Statements add their further names to the
// returned copy.
Binds runBinds(const Run &r)
{
    Binds b{{QStringLiteral("c"), r.company}, {QStringLiteral("y"), r.year}};
    if (r.product > 0)
        b.add(QStringLiteral("p"), r.product);
    return b;
}

// The products of the run, over Products aliased `pr`.
QString productsOf(const Run &r)
{
    // Even with a single product the company condition stays, so a product id of another company
    // matches nothing.
    return r.product > 0 ? QStringLiteral("pr.product_company_id = :c AND pr.product_id = :p") : QStringLiteral("pr.product_company_id = :c");
}
// The valuation and balance statements reach the company through this subquery on Products. Its
// text names :c, and :p for a single product, so the statement has to start from runBinds.
QString inProducts(const Run &r, const QString &column)
{
    return QStringLiteral("%1 IN (SELECT pr.product_id FROM Products pr WHERE %2)").arg(column, productsOf(r));
}

// Month rows 0-13 for every fiscal year of the company that lacks them.
void ensureMonths(ProcContext &ctx, qint64 company)
{
    // Crosses the years of FiscalPeriods with the fourteen month numbers and inserts the pairs the
    // company lacks, so a repeated call adds nothing. New rows start with both flags at 0, which
    // the checks below read as not yet valued.
    ctx.exec(QStringLiteral("INSERT INTO FiscalPeriodsMonths (FiscalPeriodMonth_Company_id, FiscalPeriodMonth_Year, FiscalPeriodMonth_Month,"
                            " FiscalPeriodMonth_Valuation, FiscalPeriodMonth_ValuationValues)"
                            " SELECT :c, f.FiscalPeriod_Year, m.n, 0, 0 FROM FiscalPeriods f CROSS JOIN"
                            " (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5"
                            " UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10"
                            " UNION ALL SELECT 11 UNION ALL SELECT 12 UNION ALL SELECT 13) m"
                            " WHERE NOT EXISTS (SELECT 1 FROM FiscalPeriodsMonths x WHERE x.FiscalPeriodMonth_Company_id = :c2"
                            " AND x.FiscalPeriodMonth_Year = f.FiscalPeriod_Year AND x.FiscalPeriodMonth_Month = m.n)"),
             {{QStringLiteral("c"), company}, {QStringLiteral("c2"), company}});
}

// Sets the flag on existing rows only, so ensureMonths has to come first in the same flow. The
// column name and the month list are pasted into the SQL as text; callers pass literals or a
// formatted number, never user input.
void markMonths(ProcContext &ctx, const Run &r, const QString &column, const QString &months)
{
    ctx.exec(QStringLiteral("UPDATE FiscalPeriodsMonths SET %1 = 1 WHERE FiscalPeriodMonth_Company_id = :c AND FiscalPeriodMonth_Year = :y"
                            " AND FiscalPeriodMonth_Month IN (%2)")
                 .arg(column, months),
             {{QStringLiteral("c"), r.company}, {QStringLiteral("y"), r.year}});
}

const char *const kEarlierYears = "Υπάρχουν προηγούμενες χρονιές που δεν έχουν υπολογιστεί.";

// Years must be completed in order, because a year opens with the closing of the one before. One
// month row with either flag at 0 is enough to refuse, so an earlier year with movements needs its
// twelve months valued and then its prices, both for the whole company.
void refuseUnvaluedEarlierYears(ProcContext &ctx, const Run &r)
{
    // The count below looks at existing month rows, so a year whose rows were not created yet
    // would go unnoticed without this call.
    ensureMonths(ctx, r.company);
    // The years are the companies' common calendar: an earlier year counts for a company
    // only when it has stock movements in it.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM FiscalPeriodsMonths m WHERE m.FiscalPeriodMonth_Company_id = :c AND m.FiscalPeriodMonth_Year < :y"
                                  " AND (m.FiscalPeriodMonth_Valuation = 0 OR m.FiscalPeriodMonth_ValuationValues = 0)"
                                  " AND EXISTS (SELECT 1 FROM StoragesTransactions s WHERE s.StorageTransaction_Company_id = :c2"
                                  " AND s.StorageTransaction_Year = m.FiscalPeriodMonth_Year)"),
                   {{QStringLiteral("c"), r.company}, {QStringLiteral("y"), r.year}, {QStringLiteral("c2"), r.company}})
            .toInt()
        > 0)
        ctx.fail(u8(kEarlierYears));
}

// The key of a valuation row; the other columns are written as `values` names them.
void upsertRows(ProcContext &ctx, const QString &select, const Binds &binds)
{
    // These names serve both the INSERT list and the update list, so their order is also the order
    // in which a select must deliver the seven sums. A select gives company, product, storage,
    // year and month, then these, then seven prices from StandardCost to ExportYearAVerage, then
    // the calculation date: twenty columns matched by position.
    static const QStringList columns{QStringLiteral("ProductValuation_TotalQTY"),      QStringLiteral("ProductValuation_ImportQTY"),
                                     QStringLiteral("ProductValuation_ExportQTY"),     QStringLiteral("ProductValuation_ImportTimolQTY"),
                                     QStringLiteral("ProductValuation_ExportTimolQTY"), QStringLiteral("ProductValuation_ImportVALUE"),
                                     QStringLiteral("ProductValuation_ExportVALUE")};
    QStringList set;
    for (const QString &c : columns)
        set << QStringLiteral("%1 = excluded.%1").arg(c);
    // The prices are overwritten along with the quantities. Valuing a month again therefore resets
    // the prices of the rows it writes, and the values procedure has to run after it.
    for (const char *price : {"StandardCost", "ImportLast", "ImportYearAverage", "LIFO", "FIFO", "ExportLast", "ExportYearAVerage"})
        set << QStringLiteral("ProductValuation_%1 = excluded.ProductValuation_%1").arg(QLatin1String(price));
    set << QStringLiteral("ProductValuation_CalcDate = excluded.ProductValuation_CalcDate")
        << QStringLiteral("ProductValuation_Company_id = excluded.ProductValuation_Company_id");
    // The arg call binds to the first literal alone; the select is appended afterwards, so a
    // percent sign in it is not taken for a placeholder. On an existing product, storage, year and
    // month the row is updated in place and keeps its id.
    ctx.exec(QStringLiteral("INSERT INTO ProductsValuations (ProductValuation_Company_id, ProductValuation_Product_id, ProductValuation_ShopStorage_id,"
                            " ProductValuation_Year, ProductValuation_Month, %1, ProductValuation_StandardCost, ProductValuation_ImportLast,"
                            " ProductValuation_ImportYearAverage, ProductValuation_LIFO, ProductValuation_FIFO, ProductValuation_ExportLast,"
                            " ProductValuation_ExportYearAVerage, ProductValuation_CalcDate) ")
                 .arg(columns.join(QStringLiteral(", ")))
                 + select
                 + QStringLiteral(" ON CONFLICT (ProductValuation_Product_id, ProductValuation_ShopStorage_id, ProductValuation_Year,"
                                  " ProductValuation_Month) DO UPDATE SET ")
                 + set.join(QStringLiteral(", ")),
             binds);
}

// The products valued in the year: those with rows in it and those with balances in it.
QString yearProducts(const Run &r)
{
    // UNION drops duplicates, so a product with both rows and balances appears once. The text
    // needs the names from addYearBinds in addition to those from runBinds.
    return QStringLiteral("SELECT v.ProductValuation_Product_id AS pid FROM ProductsValuations v WHERE v.ProductValuation_Year = :yl1 AND %1"
                          " UNION SELECT b.ProductBalance_Product_id FROM ProductsBalances b WHERE b.ProductBalance_YearMonth BETWEEN :yl2 AND :yl3"
                          " AND %2")
        .arg(inProducts(r, QStringLiteral("v.ProductValuation_Product_id")), inProducts(r, QStringLiteral("b.ProductBalance_Product_id")));
}
// Balances are keyed by YYYYMM, so the year becomes a range: 2024 gives 202401 to 202412. The
// separate names keep clear of the :y and :ym that the surrounding statements use.
void addYearBinds(Binds &b, int year)
{
    b.add(QStringLiteral("yl1"), year);
    b.add(QStringLiteral("yl2"), year * 100 + 1);
    b.add(QStringLiteral("yl3"), year * 100 + 12);
}

// Writes one row per product and storage that moved in the month. Month 12 goes further and builds
// the year's closing, the next year's opening and the shop group rows from the stored months, so
// months 1 to 11 have to be in place before it. Prices are left empty or zero here; the values
// procedure fills them on the closing, opening and group rows.
void valueMonth(ProcContext &ctx, const Run &r, int month)
{
    Binds b = runBinds(r);
    // Month 1 starts the year afresh. Rows of months 1 to 14 go, while the opening in month 0
    // stays, since the previous year wrote it. The other months only insert or update, so a row
    // whose movements have since disappeared stays until month 1 is run again.
    if (month == 1)
        ctx.exec(QStringLiteral("DELETE FROM ProductsValuations WHERE ProductValuation_Year = :y AND ProductValuation_Month > 0 AND ")
                     + inProducts(r, QStringLiteral("ProductValuation_Product_id")),
                 b);
    b.add(QStringLiteral("m"), month);
    // The stock is the sum of the balances of all months up to this one, earlier years included,
    // so for March 2024 the limit is 202403.
    b.add(QStringLiteral("ym"), r.year * 100 + month);
    b.add(QStringLiteral("now"), QDateTime::currentDateTime());
    // The two measures of the select: quantities are signed by the quantity flags and net values
    // by the value flags of the movement's kind. A transfer of 5 that counts as an import of 5 has
    // the same 5 subtracted by the CASE, and so adds 0 to the imports.
    const QString q = QStringLiteral("s.StorageTransaction_ProductQuantity"), net = QStringLiteral("s.StorageTransaction_NetValue");
    // Per storage: the month's movements by their kinds' flags, transfers between storages
    // taken out of the imports and exports; the stock at the month's end from the balances.
    upsertRows(ctx,
               QStringLiteral("SELECT :c, s.StorageTransaction_Product_ID, s.StorageTransaction_ShopStorage_ID, :y, :m,"
                              " COALESCE((SELECT SUM(pb.ProductBalance_Quantity) FROM ProductsBalances pb WHERE pb.ProductBalance_Product_id ="
                              " s.StorageTransaction_Product_ID AND pb.ProductBalance_Storage_id = s.StorageTransaction_ShopStorage_ID"
                              " AND pb.ProductBalance_YearMonth <= :ym), 0),"
                              " SUM(%1 * %3) - SUM(CASE WHEN %9 = 1 THEN %1 ELSE 0 END),"
                              " SUM(%1 * %4) - SUM(CASE WHEN %9 = -1 THEN %1 ELSE 0 END),"
                              " SUM(%1 * %5), SUM(%1 * %6), SUM(%2 * %7), SUM(%2 * %8),"
                              " NULL, NULL, NULL, NULL, NULL, NULL, NULL, :now"
                              " FROM StoragesTransactions s LEFT JOIN Transactions k ON k.transaction_id = s.StorageTransaction_Transaction_ID"
                              " WHERE s.StorageTransaction_Company_id = :c AND s.StorageTransaction_Year = :y AND s.StorageTransaction_Month = :m%10"
                              " GROUP BY s.StorageTransaction_Product_ID, s.StorageTransaction_ShopStorage_ID")
                   .arg(q, net, sgn(kinds::QuantityIn), sgn(kinds::QuantityOut), sgn(9), sgn(10), sgn(kinds::ValueIn), sgn(kinds::ValueOut),
                        sgn(14), r.product > 0 ? QStringLiteral(" AND s.StorageTransaction_Product_ID = :p") : QString()),
               b);
    // A month is done when every product of the company is valued in it.
    if (r.product <= 0)
        markMonths(ctx, r, QStringLiteral("FiscalPeriodMonth_Valuation"), QString::number(month));
    // The rest needs the stored rows of the whole year, so earlier months stop here.
    if (month != 12)
        return;

    // The closing over all storages: the stock at the year's end and the year's sums.
    Binds c = runBinds(r);
    addYearBinds(c, r.year);
    c.add(QStringLiteral("end"), r.year * 100 + 12);
    c.add(QStringLiteral("now"), QDateTime::currentDateTime());
    // Shared by the closing and the group rows. COALESCE matters for the closing: a product that
    // has balances but no monthly rows comes out of the LEFT JOIN with NULL sums, which become 0.
    const QString sums = QStringLiteral("COALESCE(SUM(v.ProductValuation_ImportQTY), 0), COALESCE(SUM(v.ProductValuation_ExportQTY), 0),"
                                        " COALESCE(SUM(v.ProductValuation_ImportTimolQTY), 0), COALESCE(SUM(v.ProductValuation_ExportTimolQTY), 0),"
                                        " COALESCE(SUM(v.ProductValuation_ImportVALUE), 0), COALESCE(SUM(v.ProductValuation_ExportVALUE), 0)");
    // The storage column carries three kinds of key: above 0 a real storage, 0 all storages
    // together, below 0 a shop group with its sign turned. Summing only months 1 to 12 with a
    // storage above 0 keeps the opening and the totals from being counted again.
    upsertRows(ctx,
               QStringLiteral("SELECT :c, l.pid, 0, :y, 13,"
                              " COALESCE((SELECT SUM(pb.ProductBalance_Quantity) FROM ProductsBalances pb WHERE pb.ProductBalance_Product_id = l.pid"
                              " AND pb.ProductBalance_YearMonth <= :end), 0), %1, 0, 0, 0, 0, 0, 0, 0, :now"
                              " FROM (%2) l LEFT JOIN ProductsValuations v ON v.ProductValuation_Product_id = l.pid AND v.ProductValuation_Year = :y"
                              " AND v.ProductValuation_Month BETWEEN 1 AND 12 AND v.ProductValuation_ShopStorage_id > 0"
                              " WHERE 1 = 1 GROUP BY l.pid")
                   .arg(sums, yearProducts(r)),
               c);
    // The next year opens with this closing.
    Binds n = runBinds(r);
    n.add(QStringLiteral("next"), r.year + 1);
    // Copies the closing as it stands, with the prices just set to zero, into month 0 of the next
    // year. The values procedure later updates both rows together, so a new run of month 12 leaves
    // the next opening without prices until then.
    upsertRows(ctx,
               QStringLiteral("SELECT v.ProductValuation_Company_id, v.ProductValuation_Product_id, 0, :next, 0, v.ProductValuation_TotalQTY,"
                              " v.ProductValuation_ImportQTY, v.ProductValuation_ExportQTY, v.ProductValuation_ImportTimolQTY,"
                              " v.ProductValuation_ExportTimolQTY, v.ProductValuation_ImportVALUE, v.ProductValuation_ExportVALUE,"
                              " v.ProductValuation_StandardCost, v.ProductValuation_ImportLast, v.ProductValuation_ImportYearAverage,"
                              " v.ProductValuation_LIFO, v.ProductValuation_FIFO, v.ProductValuation_ExportLast, v.ProductValuation_ExportYearAVerage,"
                              " v.ProductValuation_CalcDate FROM ProductsValuations v WHERE v.ProductValuation_Year = :y"
                              " AND v.ProductValuation_ShopStorage_id = 0 AND v.ProductValuation_Month = 13 AND ")
                   + inProducts(r, QStringLiteral("v.ProductValuation_Product_id")),
               n);
    // A shop group's year: the sums of its shops' storages, its stock at the year's end.
    Binds g = runBinds(r);
    g.add(QStringLiteral("end"), r.year * 100 + 12);
    g.add(QStringLiteral("now"), QDateTime::currentDateTime());
    // Month 14 holds the groups, with the negated group id as storage, so group 7 is stored under
    // -7. The sums come from the monthly rows, but the stock is read from the balances of all
    // storages of the group, including those without a movement in the year.
    upsertRows(ctx,
               QStringLiteral("SELECT :c, v.ProductValuation_Product_id, -sh.shop_ShopGroup_id, :y, 14,"
                              " COALESCE((SELECT SUM(pb.ProductBalance_Quantity) FROM ProductsBalances pb JOIN ShopsStorages gs ON"
                              " gs.storage_ID = pb.ProductBalance_Storage_id JOIN Shops gsh ON gsh.shop_id = gs.storage_shop_id"
                              " WHERE pb.ProductBalance_Product_id = v.ProductValuation_Product_id AND gsh.shop_ShopGroup_id = sh.shop_ShopGroup_id"
                              " AND gsh.shop_company_id = :c2 AND pb.ProductBalance_YearMonth <= :end), 0), %1, 0, 0, 0, 0, 0, 0, 0, :now"
                              " FROM ProductsValuations v JOIN ShopsStorages st ON st.storage_ID = v.ProductValuation_ShopStorage_id"
                              " JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
                              " WHERE v.ProductValuation_Year = :y AND v.ProductValuation_Month BETWEEN 1 AND 12 AND sh.shop_ShopGroup_id IS NOT NULL"
                              " AND sh.shop_company_id = :c3 AND %2 GROUP BY v.ProductValuation_Product_id, sh.shop_ShopGroup_id")
                   .arg(sums, inProducts(r, QStringLiteral("v.ProductValuation_Product_id"))),
               [&] {
                   // Copies the common binds and adds the company under the two further names that
                   // this select uses.
                   Binds x = g;
                   x.add(QStringLiteral("c2"), r.company);
                   x.add(QStringLiteral("c3"), r.company);
                   return x;
               }());
    // Completes the year's flags: months 1 to 11 were marked by their own runs, and the opening
    // and closing have no run of their own. The group month 14 has no row in FiscalPeriodsMonths
    // and needs no mark.
    if (r.product <= 0)
        markMonths(ctx, r, QStringLiteral("FiscalPeriodMonth_Valuation"), QStringLiteral("0, 12, 13"));
}

} // namespace
} // namespace kovira::stock

using namespace kovira;
using namespace kovira::stock;

// Returns the state of the months of one year, but it also writes: missing month rows are created
// first, so a year that has just been added to the calendar already shows its fourteen rows with
// both flags at 0.
KOVIRA_DEFINE_PROCEDURE(Select_FiscalPeriodsMonths, true, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // A user without a company gets the result code -1 here, where the recalculations fail with a
    // message.
    if (company <= 0)
        return ctx.refuse(-1);
    ensureMonths(ctx, company);
    ctx.returnRows(QStringLiteral("SELECT FiscalPeriodMonth_Year, FiscalPeriodMonth_Month, FiscalPeriodMonth_Valuation, FiscalPeriodMonth_ValuationValues"
                                  " FROM FiscalPeriodsMonths WHERE FiscalPeriodMonth_Company_id = :c AND FiscalPeriodMonth_Year = :y"
                                  " ORDER BY FiscalPeriodMonth_Month"),
                   {{QStringLiteral("c"), company}, {QStringLiteral("y"), ctx.integer(QStringLiteral("@Year"))}});
    return 1;
});

// Quantities of one month, for the company or for one product. The checks on the month and on the
// earlier years come before valueMonth, because with month 1 that begins by deleting rows.
KOVIRA_DEFINE_PROCEDURE(Recalc_ProductsValuations, true, [](ProcContext &ctx) {
    const Run r = start(ctx, true, true);
    const int month = int(ctx.integer(QStringLiteral("@Month")));
    if (month < 1 || month > 12)
        ctx.fail(QString::fromUtf8("Ο μήνας πρέπει να είναι από 1 έως 12."));
    // This holds for a single product too: the flags are kept per company, and only runs over the
    // whole company set them.
    refuseUnvaluedEarlierYears(ctx, r);
    valueMonth(ctx, r, month);
    return 1;
});

// Works on the whole company, as start is told to read neither price kinds nor a product. It gives
// an opening to products that did not get one from a closing of the previous year.
KOVIRA_DEFINE_PROCEDURE(Recalc_ProductsValuationsTransferNotMoved, true, [](ProcContext &ctx) {
    const Run r = start(ctx, false, false);
    Binds b = runBinds(r);
    b.add(QStringLiteral("prev"), r.year - 1);
    b.add(QStringLiteral("prev2"), r.year - 1);
    b.add(QStringLiteral("now"), QDateTime::currentDateTime());
    // The previous year's opening carried on where that opening was its only row.
    upsertRows(ctx,
               QStringLiteral("SELECT :c, v.ProductValuation_Product_id, 0, :y, 0, v.ProductValuation_TotalQTY, v.ProductValuation_ImportQTY,"
                              " v.ProductValuation_ExportQTY, v.ProductValuation_ImportTimolQTY, v.ProductValuation_ExportTimolQTY,"
                              " v.ProductValuation_ImportVALUE, v.ProductValuation_ExportVALUE, v.ProductValuation_StandardCost,"
                              " v.ProductValuation_ImportLast, v.ProductValuation_ImportYearAverage, v.ProductValuation_LIFO, v.ProductValuation_FIFO,"
                              " v.ProductValuation_ExportLast, v.ProductValuation_ExportYearAVerage, :now FROM ProductsValuations v"
                              " WHERE v.ProductValuation_Year = :prev AND v.ProductValuation_ShopStorage_id = 0 AND v.ProductValuation_Month = 0"
                              " AND NOT EXISTS (SELECT 1 FROM ProductsValuations o WHERE o.ProductValuation_Product_id = v.ProductValuation_Product_id"
                              " AND o.ProductValuation_Year = :prev2 AND o.ProductValuation_id <> v.ProductValuation_id) AND ")
                   + inProducts(r, QStringLiteral("v.ProductValuation_Product_id")),
               b);
    // Balances in the year and no row in it: zero opening and closing rows.
    for (const int month : {0, 13}) {
        Binds z = runBinds(r);
        addYearBinds(z, r.year);
        z.add(QStringLiteral("m"), month);
        z.add(QStringLiteral("y2"), r.year);
        z.add(QStringLiteral("now"), QDateTime::currentDateTime());
        upsertRows(ctx,
                   QStringLiteral("SELECT :c, l.pid, 0, :y, :m, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, :now FROM (%1) l"
                                  " WHERE NOT EXISTS (SELECT 1 FROM ProductsValuations o WHERE o.ProductValuation_Product_id = l.pid"
                                  " AND o.ProductValuation_Year = :y2 AND (o.ProductValuation_Month <> 13 OR o.ProductValuation_ShopStorage_id <> 0))")
                       .arg(yearProducts(r)),
                   z);
    }
    return 1;
});

namespace {

// Net value / quantity of the latest invoiced movement of a side (flag 9 or 10 "+",
// quantity above 0) per product, over the storages `storages` names (empty: all).
QHash<qint64, Money> lastPrices(ProcContext &ctx, const Run &r, int flag, const QString &yearCondition, const QString &storages)
{
    QHash<qint64, Money> out;
    // Rows arrive by product, then date, then id, so each insert into the hash replaces the price
    // of an older movement. Of two movements on the same date the one with the higher id wins.
    Binds b = runBinds(r);
    QSqlQuery &q = ctx.exec(QStringLiteral("SELECT s.StorageTransaction_Product_ID, s.StorageTransaction_NetValue, s.StorageTransaction_ProductQuantity"
                                           " FROM StoragesTransactions s JOIN Transactions k ON k.transaction_id = s.StorageTransaction_Transaction_ID"
                                           " WHERE s.StorageTransaction_Company_id = :c AND %1 AND s.StorageTransaction_ProductQuantity > 0 %2 %3%4"
                                           " ORDER BY s.StorageTransaction_Product_ID, s.StorageTransaction_Date, s.StorageTransaction_id")
                                .arg(kinds::flagIsSql(flag, u'+', QStringLiteral("k")), yearCondition, storages,
                                     r.product > 0 ? QStringLiteral(" AND s.StorageTransaction_Product_ID = :p") : QString()),
                            b);
    while (q.next()) {
        // The price is the net value per unit, left unrounded: a net value of 100 for 8 units
        // gives 12.5.
        const Money qty = Money::fromVariant(q.value(2));
        if (!qty.isZero())
            out.insert(q.value(0).toLongLong(), Money::fromVariant(q.value(1)) / qty); // the latest one stays
    }
    q.finish();
    return out;
}

// An empty price becomes a typed null, so the column is written as NULL and stays distinct from a
// computed price of 0.
QVariant money(const std::optional<Money> &m) { return m ? m->toVariant() : QVariant(QMetaType::fromType<double>()); }

} // namespace

// Second stage, after the quantities of the whole year. It collects the year's figures per
// product, derives the chosen prices and writes them to the closing and to the next opening, then
// does the same for the shop groups on their own rows. Prices that @Type leaves out are written as
// NULL over earlier ones, except the groups' LIFO and FIFO, which are 0, so one run has to name
// all the prices wanted.
KOVIRA_DEFINE_PROCEDURE(Recalc_ProductsValuationsValues, true, [](ProcContext &ctx) {
    const Run r = start(ctx, true, true);
    // Uses the same numbers as the price kinds. The chosen one should also be in @Type: with @Type
    // "1" and standard cost 0 no last price is computed, and the standard cost is written as NULL.
    const int standard = int(ctx.integer(QStringLiteral("@StandardCost")));
    if (standard < 0 || standard > 3)
        ctx.fail(QString::fromUtf8("Επιλέξτε αξία απογραφής - Standard Cost."));
    ensureMonths(ctx, r.company);
    // Each month row of the year must carry the quantity flag, even when only one product is asked
    // for, because the averages and the closing rest on all twelve months.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM FiscalPeriodsMonths WHERE FiscalPeriodMonth_Company_id = :c AND FiscalPeriodMonth_Year = :y"
                                  " AND FiscalPeriodMonth_Valuation = 0"),
                   {{QStringLiteral("c"), r.company}, {QStringLiteral("y"), r.year}})
            .toInt()
        > 0)
        ctx.fail(QString::fromUtf8("Για το επιλεγμένο έτος υπάρχουν εγγραφές που δεν έχουν υπολογιστεί."));

    const QString inYear = QStringLiteral("AND s.StorageTransaction_Year = %1").arg(r.year);
    // The year's rows of every product: opening (0), closing (13) and the sums for the averages.
    struct Figures {
        // Optional values tell a missing opening row, or a price that is NULL in it, from a real
        // zero. An absent opening adds no layer, while one without a cost enters as a layer at
        // price 0.
        std::optional<Money> openQty, openCost, openImportLast, openExportLast, openLifo, openFifo;
        // The in and out sums feed only the averages; the closing quantity decides how much of the
        // layers remains.
        Money closing, closingImportValue, inValue, inQty, outValue, outQty;
        bool hasClosing = false;
        QList<ValuationLayer> imports;
    };
    QHash<qint64, Figures> products;
    {
        Binds b = runBinds(r);
        // A storage of 0 or above leaves out the group rows, which are priced separately further
        // down.
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT v.ProductValuation_Product_id, v.ProductValuation_ShopStorage_id, v.ProductValuation_Month,"
                                               " v.ProductValuation_TotalQTY, v.ProductValuation_StandardCost, v.ProductValuation_ImportLast,"
                                               " v.ProductValuation_ExportLast, v.ProductValuation_LIFO, v.ProductValuation_FIFO,"
                                               " v.ProductValuation_ImportVALUE, v.ProductValuation_ImportTimolQTY, v.ProductValuation_ExportVALUE,"
                                               " v.ProductValuation_ExportTimolQTY FROM ProductsValuations v WHERE v.ProductValuation_Year = :y"
                                               " AND v.ProductValuation_Month BETWEEN 0 AND 13 AND v.ProductValuation_ShopStorage_id >= 0 AND ")
                                    + inProducts(r, QStringLiteral("v.ProductValuation_Product_id")),
                                b);
        auto opt = [](const QVariant &v) { return v.isNull() ? std::optional<Money>() : std::optional<Money>(Money::fromVariant(v)); };
        while (q.next()) {
            Figures &f = products[q.value(0).toLongLong()];
            const qint64 storage = q.value(1).toLongLong();
            const int month = q.value(2).toInt();
            // There is no continue here on purpose of the averages: the opening row goes on to the
            // sums below, whereas the closing row stops, as it already contains the months.
            if (storage == 0 && month == 0) {
                f.openQty = Money::fromVariant(q.value(3));
                f.openCost = opt(q.value(4));
                f.openImportLast = opt(q.value(5));
                f.openExportLast = opt(q.value(6));
                f.openLifo = opt(q.value(7));
                f.openFifo = opt(q.value(8));
            }
            if (storage == 0 && month == 13) {
                f.hasClosing = true;
                f.closing = Money::fromVariant(q.value(3));
                f.closingImportValue = Money::fromVariant(q.value(9));
                continue;
            }
            // The averages run over months 0 to 12: the opening and the storages' months.
            if (month <= 12 && (month == 0 ? storage == 0 : storage > 0)) {
                f.inValue += Money::fromVariant(q.value(9));
                f.inQty += Money::fromVariant(q.value(10));
                f.outValue += Money::fromVariant(q.value(11));
                f.outQty += Money::fromVariant(q.value(12));
            }
        }
        q.finish();
    }
    // The movements are read one by one only when LIFO or FIFO is asked for; the other prices do
    // not need them as layers.
    const bool layered = r.kinds.contains(2) || r.kinds.contains(3);
    if (layered) {
        Binds b = runBinds(r);
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT s.StorageTransaction_Product_ID, s.StorageTransaction_ProductQuantity, s.StorageTransaction_NetValue"
                                               " FROM StoragesTransactions s JOIN Transactions k ON k.transaction_id = s.StorageTransaction_Transaction_ID"
                                               " WHERE s.StorageTransaction_Company_id = :c AND s.StorageTransaction_Year = :y AND %1"
                                               " AND s.StorageTransaction_ProductQuantity > 0%2"
                                               " ORDER BY s.StorageTransaction_Product_ID, s.StorageTransaction_Date, s.StorageTransaction_id")
                                    .arg(kinds::flagIsSql(9, u'+', QStringLiteral("k")),
                                         r.product > 0 ? QStringLiteral(" AND s.StorageTransaction_Product_ID = :p") : QString()),
                                b);
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // Tested first because the index operator would add an entry for a product that has no
            // valuation row in the year.
            if (!products.contains(id))
                continue;
            const Money qty = Money::fromVariant(q.value(1));
            // The division is covered by the condition on quantities above 0 in the query. The
            // unit price is rounded before it enters the layer, so 100 for 3 units counts as
            // 33.33. Layers are appended oldest first.
            products[id].imports << ValuationLayer{qty, (Money::fromVariant(q.value(2)) / qty).round(2)};
        }
        q.finish();
    }
    const QHash<qint64, Money> lastIn = r.kinds.contains(0) ? lastPrices(ctx, r, 9, inYear, QString()) : QHash<qint64, Money>();
    const QHash<qint64, Money> lastOut = r.kinds.contains(0) ? lastPrices(ctx, r, 10, inYear, QString()) : QHash<qint64, Money>();

    // One statement updates two rows, the closing of the year and the opening of the next, so that
    // the next year's fallbacks and opening layer see the same prices. It updates only and creates
    // neither row.
    const QString write = QStringLiteral("UPDATE ProductsValuations SET ProductValuation_ImportLast = :il, ProductValuation_ExportLast = :el,"
                                         " ProductValuation_ImportYearAverage = :ia, ProductValuation_ExportYearAVerage = :ea,"
                                         " ProductValuation_LIFO = :li, ProductValuation_FIFO = :fi, ProductValuation_StandardCost = :sc,"
                                         " ProductValuation_CalcDate = :now WHERE ProductValuation_Product_id = :p AND ProductValuation_ShopStorage_id = 0"
                                         " AND ((ProductValuation_Year = :y AND ProductValuation_Month = 13)"
                                         " OR (ProductValuation_Year = :next AND ProductValuation_Month = 0))");
    for (auto it = products.constBegin(); it != products.constEnd(); ++it) {
        const Figures &f = it.value();
        // Without a closing there is no quantity to value and no row to write to, as for a product
        // that has only an opening.
        if (!f.hasClosing)
            continue;
        std::optional<Money> il, el, ia, ea, li, fi;
        if (r.kinds.contains(0)) {
            // Without an invoiced movement in the year the last price carries on from the opening,
            // and is 0 when the opening has none.
            il = lastIn.contains(it.key()) ? lastIn.value(it.key()) : f.openImportLast.value_or(Money());
            el = lastOut.contains(it.key()) ? lastOut.value(it.key()) : f.openExportLast.value_or(Money());
        }
        if (r.kinds.contains(1)) {
            // With no quantity there is no average, and the column becomes NULL instead of 0.
            if (!f.inQty.isZero())
                ia = (f.inValue / f.inQty).round(2);
            if (!f.outQty.isZero())
                ea = (f.outValue / f.outQty).round(2);
        }
        for (const int kind : {2, 3}) {
            if (!r.kinds.contains(kind))
                continue;
            // A copy for each method, since LIFO reverses the list and FIFO must still find it
            // oldest first.
            QList<ValuationLayer> layers = f.imports;
            const ValuationLayer opening{f.openQty.value_or(Money()), f.openCost.value_or(Money())};
            // The opening is the oldest stock, so it goes last for LIFO and first for FIFO. With
            // an opening of 10 at 2, an import of 5 at 4 and a closing of 8, LIFO uses up the 5
            // and then 2 of the opening and gives 2.00; FIFO uses 7 of the opening and gives 3.25.
            if (kind == 2) {
                std::reverse(layers.begin(), layers.end());
                if (f.openQty)
                    layers << opening;
            } else if (f.openQty) {
                layers.prepend(opening);
            }
            Money value = layeredValue(layers, f.closing);
            // The opening's own price for the method is used only when the layers gave nothing and
            // the year brought in no import value. A zero in a year with import value stays zero.
            if (value.isZero() && f.closingImportValue.isZero())
                value = (kind == 2 ? f.openLifo : f.openFifo).value_or(Money());
            (kind == 2 ? li : fi) = value;
        }
        // Picks from the prices computed just above, so it is empty when the chosen one is.
        const std::optional<Money> sc = standard == 0 ? il : standard == 1 ? ia : standard == 2 ? li : fi;
        ctx.exec(write, {{QStringLiteral("il"), money(il)},
                         {QStringLiteral("el"), money(el)},
                         {QStringLiteral("ia"), money(ia)},
                         {QStringLiteral("ea"), money(ea)},
                         {QStringLiteral("li"), money(li)},
                         {QStringLiteral("fi"), money(fi)},
                         {QStringLiteral("sc"), money(sc)},
                         {QStringLiteral("now"), QDateTime::currentDateTime()},
                         {QStringLiteral("p"), it.key()},
                         {QStringLiteral("y"), r.year},
                         {QStringLiteral("next"), r.year + 1}});
    }

    // The shop groups: last prices from their storages (the year's latest invoiced movement,
    // else the latest of any year), averages from their year rows; no LIFO or FIFO.
    QHash<qint64, QList<qint64>> groupStorages;
    {
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT sh.shop_ShopGroup_id, st.storage_ID FROM ShopsStorages st JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
                                               " WHERE sh.shop_company_id = :c AND sh.shop_ShopGroup_id IS NOT NULL"),
                                {{QStringLiteral("c"), r.company}});
        while (q.next())
            groupStorages[q.value(0).toLongLong()] << q.value(1).toLongLong();
        q.finish();
    }
    for (auto g = groupStorages.constBegin(); g != groupStorages.constEnd(); ++g) {
        QStringList ids;
        // A group enters the hash only together with a storage, so the list inside IN is never
        // empty.
        for (const qint64 s : g.value())
            ids << QString::number(s);
        const QString storages = QStringLiteral("AND s.StorageTransaction_ShopStorage_ID IN (%1)").arg(ids.join(u','));
        // The prices are read once per group for all its products, over the year and again without
        // a year condition for the fallback.
        QHash<qint64, Money> gin, gout, ginAny, goutAny;
        if (r.kinds.contains(0)) {
            gin = lastPrices(ctx, r, 9, inYear, storages);
            gout = lastPrices(ctx, r, 10, inYear, storages);
            ginAny = lastPrices(ctx, r, 9, QString(), storages);
            goutAny = lastPrices(ctx, r, 10, QString(), storages);
        }
        Binds b = runBinds(r);
        // Matches the negated group id under which valueMonth stored the row.
        b.add(QStringLiteral("g"), -g.key());
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT v.ProductValuation_id, v.ProductValuation_Product_id, v.ProductValuation_ImportVALUE,"
                                               " v.ProductValuation_ImportTimolQTY, v.ProductValuation_ExportVALUE, v.ProductValuation_ExportTimolQTY"
                                               " FROM ProductsValuations v WHERE v.ProductValuation_Year = :y AND v.ProductValuation_Month = 14"
                                               " AND v.ProductValuation_ShopStorage_id = :g AND ")
                                    + inProducts(r, QStringLiteral("v.ProductValuation_Product_id")),
                                b);
        // The rows are collected before the loop, which runs its updates through the same ctx that
        // handed out the reference q.
        const ResultSet rows = ResultSet::fromQuery(q);
        for (const QVariantList &row : rows.rows) {
            const qint64 product = row.at(1).toLongLong();
            std::optional<Money> il, el, ia, ea;
            if (r.kinds.contains(0)) {
                // When no year has a price for the product, the lookup returns a default Money, so
                // the group's last price is 0 and not NULL.
                il = gin.contains(product) ? gin.value(product) : ginAny.value(product);
                el = gout.contains(product) ? gout.value(product) : goutAny.value(product);
            }
            if (r.kinds.contains(1)) {
                const Money iq = Money::fromVariant(row.at(3)), oq = Money::fromVariant(row.at(5));
                if (!iq.isZero())
                    ia = (Money::fromVariant(row.at(2)) / iq).round(2);
                if (!oq.isZero())
                    ea = (Money::fromVariant(row.at(4)) / oq).round(2);
            }
            // Groups have no layers, so a standard cost of LIFO or FIFO is written as 0.
            const std::optional<Money> sc = standard == 0 ? il : standard == 1 ? ia : std::optional<Money>(Money());
            ctx.exec(QStringLiteral("UPDATE ProductsValuations SET ProductValuation_ImportLast = :il, ProductValuation_ExportLast = :el,"
                                    " ProductValuation_ImportYearAverage = :ia, ProductValuation_ExportYearAVerage = :ea, ProductValuation_LIFO = 0,"
                                    " ProductValuation_FIFO = 0, ProductValuation_StandardCost = :sc, ProductValuation_CalcDate = :now"
                                    " WHERE ProductValuation_id = :id"),
                     {{QStringLiteral("il"), money(il)},
                      {QStringLiteral("el"), money(el)},
                      {QStringLiteral("ia"), money(ia)},
                      {QStringLiteral("ea"), money(ea)},
                      {QStringLiteral("sc"), money(sc)},
                      {QStringLiteral("now"), QDateTime::currentDateTime()},
                      {QStringLiteral("id"), row.at(0)}});
        }
    }
    // Only a run over the whole company may set this flag; together with the quantity flag it
    // opens the following year to refuseUnvaluedEarlierYears.
    if (r.product <= 0)
        markMonths(ctx, r, QStringLiteral("FiscalPeriodMonth_ValuationValues"), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13"));
    return 1;
});

// Removes the whole year, the opening included, unlike the month 1 run, which keeps it. That
// opening is written by month 12 of the previous year or by the carry-over procedure, not by the
// year's own months.
KOVIRA_DEFINE_PROCEDURE(Delete_ProductsValuations, true, [](ProcContext &ctx) {
    const Run r = start(ctx, false, false);
    ctx.exec(QStringLiteral("DELETE FROM ProductsValuations WHERE ProductValuation_Year = :y AND ")
                 + inProducts(r, QStringLiteral("ProductValuation_Product_id")),
             runBinds(r));
    // Both flags go back to 0 with the rows. If the company had movements in this year, later
    // years are then refused until it has been valued and priced again.
    ctx.exec(QStringLiteral("UPDATE FiscalPeriodsMonths SET FiscalPeriodMonth_Valuation = 0, FiscalPeriodMonth_ValuationValues = 0"
                            " WHERE FiscalPeriodMonth_Company_id = :c AND FiscalPeriodMonth_Year = :y"),
             {{QStringLiteral("c"), r.company}, {QStringLiteral("y"), r.year}});
    return 1;
});
