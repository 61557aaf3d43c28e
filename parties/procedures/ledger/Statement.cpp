// Report_CustomerVouchers: the party's statement.
//
// The period rows are numbered and summed by window functions in one fixed order (date,
// entry time, id). The movements before the start date with the same filters give, in two
// more statements, the carried-forward row: the last of them and their totals. Its balance is
// added to every period row here, exactly, and the money columns leave as Money, so both
// engines return the same figures.
#include "parties/procedures/ledger/Statement.h"

#include "core/types/Money.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace kovira {

namespace {

// Decodes literals as UTF-8, which the Greek texts of this file depend on.
QString s(const char *t) { return QString::fromUtf8(t); }

// Accepts 1 to 18 digits and nothing else: no sign, no blank, no empty text. Eighteen digits
// always fit a qint64, so a text that passes converts without overflow.
bool isKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("^\\d{1,18}$"));
    return key.match(text).hasMatch();
}

// Reads a date parameter and drops its time of day. Null, invalid and unreadable values all give
// the fallback, so the caller works with a valid date throughout and has no empty case to handle.
QDate dateParam(ProcContext &ctx, const char *name, QDate fallback)
{
    const QVariant v = ctx.param(s(name));
    if (v.isNull() || !v.isValid())
        return fallback;
    const QDate d = v.toDateTime().isValid() ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : fallback;
}

// These bounds stand for "no limit". The first also decides whether there is anything to carry
// forward: a start date left empty becomes this day, and the opening part is then skipped.
const QDate kFirstDay(1900, 1, 1);
const QDate kLastDay(2150, 1, 1);

// The filters both parts share; the dates are bound as :d1 and :d2 (exclusive).
struct Filter {
    // The conditions are joined with AND, so one that contains an OR must bring its own
    // parentheses. The binds hold a value for each placeholder except :d1 and :d2, which each
    // statement adds to its own copy.
    QStringList where;
    Binds binds;
};

// Builds the conditions that the opening row, its totals and the period have in common, so that
// the carried balance and the listed rows count the same kinds of movement. The totals are read
// without the title joins, so a condition may name only the aliases t, c and v; one on vc, x, st
// or dy would break that statement.
Filter filterOf(ProcContext &ctx, qint64 company, qint64 user)
{
    const Dialect &d = ctx.dialect();
    Filter f;
    f.binds.add(s("company"), company);
    f.binds.add(s("company2"), company);
    f.binds.add(s("party"), ctx.integer(s("@Customer_id")));
    f.binds.add(s("user"), user);
    f.binds.add(s("user2"), user);
    f.where << s("t.CustomerTransaction_Company_id = :company") << s("c.Customer_Company_ID = :company2")
            << s("t.CustomerTransaction_Customer_ID = :party") << s("t.CustomerTransaction_Date >= :d1")
            << s("t.CustomerTransaction_Date < :d2")
            << s("(t.CustomerTransaction_XrewshValue <> 0 OR t.CustomerTransaction_PistwshValue <> 0)")
            // The user's barred codes and kinds as lists the engine reads once and probes per
            // movement (a correlated NOT EXISTS starts a scan per movement).
            << s("(v.voucher_vouchercode_id IS NULL OR v.voucher_vouchercode_id NOT IN (SELECT b.Security_VoucherCode_VoucherCode_id"
                 " FROM Security_VouchersCodes b WHERE b.Security_VoucherCode_User_id = :user))")
            << s("t.CustomerTransaction_Transaction_ID NOT IN (SELECT bt.SecurityTransaction_Transaction_id"
                 " FROM SecurityTransactions bt WHERE bt.SecurityTransaction_User_id = :user2)");
    // Only an empty text means any storage. "0" is a filter like any other number and lists the
    // movements of storage 0.
    const QString storage = ctx.text(s("@ShopStorage_id")).trimmed();
    if (!storage.isEmpty()) {
        if (storage.size() > 10 || !isKey(storage))
            ctx.fail(QStringLiteral("Μη έγκυρος αποθηκευτικός χώρος «%1».").arg(storage));
        f.binds.add(s("storage"), storage.toLongLong());
        f.where << s("t.CustomerTransaction_ShopStorage_id = :storage");
    }
    // Trailing commas are dropped first, so "12,15,," becomes "12,15" and a text of commas alone
    // sets no filter. Blanks around an item and empty items in between are passed over; an item
    // that is not a plain number is reported through ctx.fail.
    QString codes = ctx.text(s("@VoucherCodes_String")).trimmed();
    while (codes.endsWith(u','))
        codes.chop(1);
    if (!codes.isEmpty()) {
        QStringList ids;
        for (const QString &item : codes.split(u','))
            if (const QString t = item.trimmed(); !t.isEmpty()) {
                if (!isKey(t))
                    ctx.fail(QStringLiteral("Μη έγκυρη λίστα τύπων παραστατικών."));
                ids << t;
            }
        // The ids travel as one bound list and not as SQL text. A movement without document has no
        // type to compare, hence the COALESCE test that lets it through.
        f.binds.add(s("codes"), IdList::distinct(ids.join(u',')));
        f.where << s("(COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 OR v.voucher_vouchercode_id IN (SELECT id FROM %1))")
                       .arg(d.idListSource(s(":codes")));
    }
    return f;
}

// The tables the filters read (all the totals need), and the titles a listed row shows.
const char *kFilterFrom = " FROM CustomersTransactions t"
                          " JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
                          " LEFT JOIN Vouchers v ON v.Voucher_id = t.CustomerTransaction_Voucher_ID";
// These are left joins, so a movement whose document type, kind, storage or tax office is missing
// is still listed, with empty titles.
const char *kTitleJoins = " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                          " LEFT JOIN Transactions x ON x.transaction_id = t.CustomerTransaction_Transaction_ID"
                          " LEFT JOIN ShopsStorages st ON st.storage_ID = t.CustomerTransaction_ShopStorage_id"
                          " LEFT JOIN Doy dy ON dy.doy_id = c.Customer_doy_id";
QString fromAll() { return QLatin1String(kFilterFrom) + QLatin1String(kTitleJoins); }

// A missing time sorts as empty text, before any entered time of that day. The id settles ties,
// which gives each movement one fixed place and makes the running sums repeatable.
const char *kOrder = "t.CustomerTransaction_Date, COALESCE(t.CustomerTransaction_time, ''), t.CustomerTransaction_id";
// Must stay the exact reverse of kOrder, term by term: its first row is taken as the last movement
// before the period.
const char *kOrderDesc = "t.CustomerTransaction_Date DESC, COALESCE(t.CustomerTransaction_time, '') DESC, t.CustomerTransaction_id DESC";
// The side a movement was posted on, or the party's present one where the movement holds none.
// Side 2 counts its balance as credit minus debit, any other as debit minus credit.
const char *kSide = "COALESCE(t.CustomerTransaction_CustomerType, c.Customer_CustomerType)";

// The statement's columns of one movement, before the running figures.
QString rowColumns(const Dialect &d)
{
    // The number is cast to text because it is joined to the type's shortcut with ||: shortcut "A"
    // and number 15 give "A-15". In the same column list, net, VAT and total change sign when the
    // debit or credit is negative, and the discount is a percentage of the net before discount:
    // net 80 with discount 20 gives 20 * 100 / 100 = 20.00. It is NULL without a document or when
    // that base is 0, which avoids a division by zero.
    const QString number = d.castText(s("v.voucher_number"));
    return s("t.CustomerTransaction_id, COALESCE(t.CustomerTransaction_Voucher_ID, 0) AS Voucher_id, t.CustomerTransaction_Date,"
             " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN COALESCE(t.CustomerTransaction_VoucherNumber, '0')"
             " ELSE COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '') END AS Parastatiko,"
             " x.transaction_description, vc.vouchercode_description AS VoucherCode_Description, vc.vouchercode_code AS VoucherCode_Code,"
             " CASE WHEN t.CustomerTransaction_XrewshValue < 0 OR t.CustomerTransaction_PistwshValue < 0"
             " THEN -t.CustomerTransaction_NetValue ELSE t.CustomerTransaction_NetValue END AS CustomerTransaction_NetValue,"
             " CASE WHEN t.CustomerTransaction_XrewshValue < 0 OR t.CustomerTransaction_PistwshValue < 0"
             " THEN -t.CustomerTransaction_VatValue ELSE t.CustomerTransaction_VatValue END AS CustomerTransaction_VatValue,"
             " CASE WHEN t.CustomerTransaction_XrewshValue < 0 OR t.CustomerTransaction_PistwshValue < 0"
             " THEN -t.CustomerTransaction_TotalValue ELSE t.CustomerTransaction_TotalValue END AS CustomerTransaction_TotalValue,"
             " t.CustomerTransaction_XrewshValue AS XrewshValue, t.CustomerTransaction_PistwshValue AS PistwshValue,"
             " c.Customer_balance AS customer_balance,"
             " CASE WHEN v.Voucher_id IS NULL OR t.CustomerTransaction_NetValue + COALESCE(v.voucher_netdiscountvalue, 0) = 0 THEN NULL"
             " ELSE ROUND(COALESCE(v.voucher_netdiscountvalue, 0) * 100.0 / (t.CustomerTransaction_NetValue + COALESCE(v.voucher_netdiscountvalue, 0)), 2)"
             " END AS CalculatedDiscountPerc,"
             " SUBSTR(t.CustomerTransaction_Info, 1, 999) AS CustomerTransaction_info, SUBSTR(v.voucher_info, 1, 999) AS Voucher_info,"
             " st.storage_title AS Storage_Title, dy.doy_title, COALESCE(v.voucher_offline, 0) AS Voucher_offline,"
             " t.CustomerTransaction_Offline, v.voucher_customer_address, %2 AS customertransaction_customerType")
        .arg(number, QLatin1String(kSide));
}

// The columns turned into Money before the rows leave. They are looked up by name, so an alias
// changed in the SQL has to be changed here too, or its values go out as the engine delivered
// them.
const QStringList &moneyColumns()
{
    static const QStringList c{s("CustomerTransaction_NetValue"), s("CustomerTransaction_VatValue"), s("CustomerTransaction_TotalValue"),
                               s("XrewshValue"), s("PistwshValue"), s("Proodeftika_Xrewsh"), s("Proodeftika_Pistwsh"), s("Remaining_Grouped"),
                               s("Balance"), s("customer_balance"), s("CalculatedDiscountPerc")};
    return c;
}

const char *kLineColumns = "l.voucherdetail_productcode, l.voucherdetail_productdescription, l.voucherdetail_productprice,"
                           " l.voucherdetail_quantity, l.voucherdetail_netvalue, l.voucherdetail_VatValue, l.voucherdetail_finalPrice,"
                           " l.voucherdetail_discountpercentage, l.voucherdetail_discountpercentage1, l.voucherdetail_discountvalue,"
                           " l.voucherdetail_convertedQ, l.voucherdetail_vatstate_percentage, l.voucherdetail_comments,"
                           " l.VoucherDetail_id AS voucherdetail_id, m.measure_title, pl.ProductLot_Code";

} // namespace

namespace ledger {
QString carriedForwardText() { return s("ΕΚ ΜΕΤΑΦΟΡΑΣ"); }
} // namespace ledger

// Runs in three steps: the earlier movements give the carried balance, one statement reads the
// period, and the loops below add the carried balance and complete the balance columns. The
// company comes from the user and not from a parameter, and both the movement and the party must
// belong to it.
KOVIRA_DEFINE_PROCEDURE(Report_CustomerVouchers, false, [](ProcContext &ctx) -> int {
    const Dialect &d = ctx.dialect();
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const bool analysis = ctx.integer(s("@VouchersDetailsAnalysis")) == 1;
    const QDate start = dateParam(ctx, "@Start_date", kFirstDay);
    const QDate end = dateParam(ctx, "@End_date", kLastDay);
    const Filter f = filterOf(ctx, company, user);
    const QString where = s(" WHERE ") + f.where.join(QStringLiteral(" AND "));

    // The carried-forward row: the earlier movements' totals and the last of them.
    bool opening = false;
    QVariantList openingRow;
    Money carried;
    ResultSet earlier;
    Money earlierD, earlierC;
    // The earlier part runs from the first day up to, but not including, the start date, so a
    // movement on the start date itself belongs to the period and is not counted twice.
    if (start > kFirstDay) {
        Binds b = f.binds;
        b.add(s("d1"), kFirstDay);
        b.add(s("d2"), start);
        // The last earlier movement from the end of the (party, date) index, the totals in
        // one plain pass over the earlier movements.
        earlier = ctx.select(s("SELECT t.CustomerTransaction_id, t.CustomerTransaction_Date, %1 AS side, c.Customer_balance, st.storage_title,"
                               " dy.doy_title")
                                 .arg(QLatin1String(kSide))
                                 + fromAll() + where + s(" ORDER BY ") + QLatin1String(kOrderDesc) + u' ' + d.limit(1),
                             b);
        // When no earlier movement passes the filters there is no opening row and the carried
        // balance stays 0. Otherwise the totals cover at least the row just found.
        opening = earlier.rowCount() == 1;
        if (opening) {
            const ResultSet totals =
                ctx.select(s("SELECT SUM(t.CustomerTransaction_XrewshValue), SUM(t.CustomerTransaction_PistwshValue)") + QLatin1String(kFilterFrom) + where, b);
            earlierD = Money::fromVariant(totals.rows.at(0).at(0));
            earlierC = Money::fromVariant(totals.rows.at(0).at(1));
        }
    }

    Binds b = f.binds;
    b.add(s("d1"), start);
    // :d2 is exclusive, so the day after the end date is bound. An end of 31 March becomes "before
    // 1 April" and keeps the movements of the 31st whatever their time.
    b.add(s("d2"), end.addDays(1));
    // The statement for the analysis. Numbers and running sums are worked out per movement in p,
    // before the document lines are joined; after the join each amount would be added once per
    // line. q turns the sums into a balance by the row's side, and r copies the last balance to
    // each row. With a debit of 100 and then a credit of 30, Remaining_Grouped is 100 and 70, and
    // Balance is 70 on both.
    const QString period = s("WITH p AS (SELECT %1, %2 AS side, ROW_NUMBER() OVER w AS RowNumber,"
                             " SUM(t.CustomerTransaction_XrewshValue) OVER w AS Proodeftika_Xrewsh,"
                             " SUM(t.CustomerTransaction_PistwshValue) OVER w AS Proodeftika_Pistwsh")
                               .arg(rowColumns(d), QLatin1String(kSide))
                           + fromAll() + where
                           + s(" WINDOW w AS (ORDER BY %1 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)),"
                               " q AS (SELECT p.*, CASE WHEN p.side = 2 THEN p.Proodeftika_Pistwsh - p.Proodeftika_Xrewsh"
                               " ELSE p.Proodeftika_Xrewsh - p.Proodeftika_Pistwsh END AS Remaining_Grouped FROM p),"
                               " r AS (SELECT q.*, %2 AS Balance FROM q)")
                                 .arg(QLatin1String(kOrder), s("FIRST_VALUE(q.Remaining_Grouped) OVER (ORDER BY q.RowNumber DESC"
                                                               " ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)"));
    // Without the analysis one statement and one sort, the window's: should an engine return
    // the rows otherwise, they are put in RowNumber order below. The balance columns are
    // worked out there from the running sums with the row's sign, where the carried-forward
    // figure is added anyway (as a CASE over four more window sums they cost the engine more
    // than reading the row).
    const QString plain = s("SELECT %1, ROW_NUMBER() OVER w AS RowNumber,"
                            " SUM(t.CustomerTransaction_XrewshValue) OVER w AS Proodeftika_Xrewsh,"
                            " SUM(t.CustomerTransaction_PistwshValue) OVER w AS Proodeftika_Pistwsh,"
                            " NULL AS Remaining_Grouped, NULL AS Balance")
                              .arg(rowColumns(d))
                          + fromAll() + where
                          + s(" WINDOW w AS (ORDER BY %1 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)").arg(QLatin1String(kOrder));
    // The inner join leaves out movements without a document or without lines, yet their amounts
    // are already in the running figures of the rows that follow. A document with three lines
    // gives three rows with equal movement columns.
    const QString sql = analysis ? period + s(" SELECT r.*, ") + QLatin1String(kLineColumns)
                                       + s(" FROM r JOIN VouchersDetails l ON l.voucherdetail_voucher_id = r.Voucher_id"
                                           " LEFT JOIN Measures m ON m.measure_id = l.voucherdetail_measures_id"
                                           " LEFT JOIN productsLots pl ON pl.ProductLot_id = l.voucherdetail_productLot_id"
                                           " WHERE r.Voucher_id > 0 ORDER BY r.RowNumber, l.VoucherDetail_id")
                                 : plain;
    ResultSet rows = ctx.select(sql, b);

    // Positions are taken once, from the result's own columns. Only the analysis has a "side"
    // column; the plain statement yields a negative position for it, and its rows take their side
    // from customertransaction_customerType.
    const int remaining = rows.column(s("Remaining_Grouped"));
    const int balance = rows.column(s("Balance"));
    const int side = rows.column(s("side"));
    QList<int> money;
    for (const QString &c : moneyColumns())
        money << rows.column(c);
    if (opening) {
        const QVariantList &l = earlier.rows.at(0);
        const Money D = earlierD, C = earlierC;
        // The side of the last earlier movement sets the sign for the whole carried balance:
        // debits of 500 and credits of 200 carry 300, or -300 when that side is 2.
        carried = l.at(2).toInt() == 2 ? C - D : D - C;
        // As wide as the rows it will stand before. Columns that are not set stay null, and set
        // passes over a name the current statement does not have.
        openingRow = QVariantList(rows.columns.size());
        auto set = [&](const char *column, const QVariant &value) {
            const int i = rows.column(s(column));
            if (i >= 0)
                openingRow[i] = value;
        };
        const QString text = ledger::carriedForwardText();
        set("CustomerTransaction_id", l.at(0));
        set("CustomerTransaction_Date", l.at(1));
        set("Voucher_id", 0);
        set("RowNumber", 0);
        set("side", l.at(2));
        set("customertransaction_customerType", l.at(2));
        set("Parastatiko", s("-"));
        set("transaction_description", text);
        set("VoucherCode_Description", text);
        set("CustomerTransaction_info", text);
        // The opening row shows no movement of its own, so its amounts are 0. The earlier totals
        // appear in its running columns only; the running debit and credit of the period rows
        // start afresh, and just the balances take in what was carried.
        for (const char *zero : {"CustomerTransaction_NetValue", "CustomerTransaction_VatValue", "CustomerTransaction_TotalValue", "XrewshValue",
                                 "PistwshValue", "CalculatedDiscountPerc"})
            set(zero, Money().toVariant());
        set("Proodeftika_Xrewsh", D.toVariant());
        set("Proodeftika_Pistwsh", C.toVariant());
        set("Remaining_Grouped", carried.toVariant());
        set("customer_balance", l.at(3));
        set("Storage_Title", l.at(4));
        set("doy_title", l.at(5));
        set("Voucher_offline", 0);
        set("CustomerTransaction_Offline", 0);
    }
    if (!analysis) {
        // The statement's order is the window's.
        const int number = rows.column(s("RowNumber"));
        // The rows are in order when row i has the number i + 1; the check stops at the first that
        // does not, and only then are they sorted. The order matters beyond display, because the
        // last row supplies the Balance of all.
        bool ordered = true;
        for (qsizetype i = 0; ordered && i < rows.rows.size(); ++i)
            ordered = rows.rows.at(i).at(number).toLongLong() == i + 1;
        if (!ordered)
            std::sort(rows.rows.begin(), rows.rows.end(),
                      [number](const QVariantList &a, const QVariantList &b) { return a.at(number).toLongLong() < b.at(number).toLongLong(); });
    }
    const int runningD = rows.column(s("Proodeftika_Xrewsh"));
    const int runningC = rows.column(s("Proodeftika_Pistwsh"));
    const int rowSide = rows.column(s("customertransaction_customerType"));
    for (QVariantList &row : rows.rows) {
        // Nulls are left null, so a discount that could not be worked out does not turn into 0.
        for (int i : money)
            if (i >= 0 && !row.at(i).isNull())
                row[i] = Money::fromVariant(row.at(i)).toVariant();
        if (analysis) {
            // Here the engine has already worked out both balances for the period alone, so each
            // needs the carried figure added once: 70 in the period with 300 carried gives 370.
            row[remaining] = (Money::fromVariant(row.at(remaining)) + carried).toVariant();
            row[balance] = (Money::fromVariant(row.at(balance)) + carried).toVariant();
        } else {
            const Money D = Money::fromVariant(row.at(runningD)), C = Money::fromVariant(row.at(runningC));
            // The same figure from the running sums: debit 100, credit 30 and 300 carried give
            // 370, or -70 plus the carried figure on side 2.
            row[remaining] = ((row.at(rowSide).toInt() == 2 ? C - D : D - C) + carried).toVariant();
        }
    }
    if (!analysis && !rows.rows.isEmpty()) {
        // The last row's balance already includes what was carried, so it is copied to each row
        // without adding it again.
        const QVariant last = rows.rows.last().at(remaining);
        for (QVariantList &row : rows.rows)
            row[balance] = last;
    }
    // The balance of the last row listed: the opening row's when the period is empty. With
    // the analysis the period's own last row decides, listed or not.
    if (opening && !analysis) {
        const QVariant last = rows.rows.isEmpty() ? QVariant(carried.toVariant()) : rows.rows.last().at(balance);
        openingRow[balance] = last;
        // This row was built after the period's statement and missed the loop that converts the
        // money columns, so the one raw figure it took from the earlier movement is converted
        // here.
        if (const int i = rows.column(s("customer_balance")); i >= 0)
            openingRow[i] = Money::fromVariant(openingRow.at(i)).toVariant();
        // Goes in only now: the order check expects the first row to be number 1, and the opening
        // row has number 0.
        rows.rows.prepend(openingRow);
    }
    // The helper column is removed last and from headings and rows alike. Removing it shifts the
    // columns behind it, so none of the positions looked up above may be used after this point.
    if (side >= 0) {
        rows.columns.removeAt(side);
        for (QVariantList &row : rows.rows)
            row.removeAt(side);
    }
    ctx.returnRows(rows);
    return 1;
});

} // namespace kovira
