// Orders: one statement per call. Deliverability is a running sum of what is owed per
// product, in line order, against the product's total and waiting stock, so earlier lines
// take the stock first; it runs over a narrow row of the filtered lines. The lines kept then
// get their display columns, the stock of the chosen storage and the sums of their
// product's central storages (listed once per call).
#include "documents/procedures/orders/OrdersProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace kovira {

namespace {

// UTF-8 matters here because the filter labels passed through it are Greek.
QString s(const char *t) { return QString::fromUtf8(t); }

// Eighteen digits at most always fit a signed 64-bit integer, so toLongLong in idFilter cannot
// overflow. Signs, blanks and decimals do not match.
bool isKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("^\\d{1,18}$"));
    return key.match(text).hasMatch();
}

// An id filter: nullopt for empty or "%" (any value); anything else must be a key.
std::optional<qint64> idFilter(ProcContext &ctx, const char *param, const char *label)
{
    const QString text = ctx.text(s(param)).trimmed();
    // "0" also means no filter, so a caller that sends a zero id for "none chosen" gets every
    // value.
    if (text.isEmpty() || text == QLatin1String("%") || text == QLatin1String("0"))
        return std::nullopt;
    // Both texts go into one arg call, so a "%2" typed into the filter is shown as typed and not
    // replaced by the label.
    if (!isKey(text))
        ctx.fail(QStringLiteral("Μη έγκυρη τιμή «%1» στο φίλτρο «%2».").arg(text, s(label)));
    return text.toLongLong();
}

// Reduces a date argument to its calendar day: 5 March 14:30 becomes 5 March. A missing or
// unreadable value gives the fallback, so Orders always has two real days to bind.
QDate dayOr(ProcContext &ctx, const char *param, QDate fallback)
{
    const QVariant v = ctx.param(s(param));
    if (v.isNull() || !v.isValid())
        return fallback;
    const QDate d = v.toDateTime().isValid() ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : fallback;
}

// A bound of a lens range: 0 or NULL is the open end.
double bound(ProcContext &ctx, const char *param, double open)
{
    if (ctx.isNull(s(param)))
        return open;
    // With a start of 0 and an end of 2.5, the caller's range becomes -99999 to 2.5.
    const double v = ctx.real(s(param));
    return v == 0.0 ? open : v;
}

// Each name serves both as a column of the prescription and as the name of the output column, and
// the array order is the output order.
const char *const kPrescription[] = {
    "customerperscription_sphere_makran_r", "customerperscription_cylinder_makran_r", "customerperscription_axis_makran_r",
    "customerperscription_dec_makran_r", "customerperscription_pd_makran_r", "customerperscription_sphere_makran_l",
    "customerperscription_cylinder_makran_l", "customerperscription_axis_makran_l", "customerperscription_dec_makran_l",
    "customerperscription_pd_makran_l", "customerperscription_sphere_plhsion_r", "customerperscription_cylinder_plhsion_r",
    "customerperscription_axis_plhsion_r", "customerperscription_dec_plhsion_r", "customerperscription_pd_plhsion_r",
    "customerperscription_sphere_plhsion_l", "customerperscription_cylinder_plhsion_l", "customerperscription_axis_plhsion_l",
    "customerperscription_dec_plhsion_l", "customerperscription_pd_plhsion_l", "customerprescription_sphere_polyestiaka_r",
    "customerprescription_Cylinder_polyestiaka_r", "customerprescription_Axis_polyestiaka_r", "customerprescription_Dec_polyestiaka_r",
    "customerprescription_Pd_polyestiaka_r", "customerprescription_Pd_polyestiaka_r1", "customerprescription_polyestiaka_AD",
    "customerprescription_sphere_polyestiaka_l", "customerprescription_Cylinder_polyestiaka_l", "customerprescription_Axis_polyestiaka_l",
    "customerprescription_Dec_polyestiaka_l", "customerprescription_Pd_polyestiaka_l", "customerprescription_Pd_polyestiaka_l1",
    "customerprescription_polyestiaka_AD_l", "customerprescription_makran_memo", "customerprescription_plhsion_memo",
    "customerprescription_polyestiaka_memo"};

// The prescription columns of a customer-order row, from the prescription the document was
// made from (`pr`, joined by the caller).
QString prescriptionColumns()
{
    // The columns are read through a LEFT JOIN, so an order made without a prescription has NULL
    // in all of them.
    QStringList out;
    for (const char *name : kPrescription)
        out << s("pr.%1 AS %1").arg(s(name));
    return out.join(s(", "));
}

// Expects the outer query to call its rows `o` and to carry voucher_CreatedFromPrescription_id.
// That is why lineColumns selects this column although outputNames keeps it from the caller.
const char kPrescriptionJoin[] = " LEFT JOIN CustomersPrescriptions pr ON pr.CustomerPrescription_id = o.voucher_CreatedFromPrescription_id";

// The columns of a line, as the CTE names them.
QString lineColumns(const Dialect &d)
{
    // The numbers are cast to text because they are joined to codes with `||` below.
    const QString number = d.castText(s("v.voucher_number"));
    const QString related = d.castText(s("rv.voucher_number"));
    // outputNames reads the column names back from this text, so each item must end in " AS name",
    // with AS in capitals, or in "alias.column". Commas outside parentheses may only separate
    // items. A new column added here reaches the caller of Orders and bareOrdersSql without
    // further change.
    QStringList c;
    c << s("v.voucher_date, v.Voucher_id AS voucher_id, v.Voucher_StaticID AS voucher_StaticID, v.voucher_EnvelopeNumber,"
           " l.voucherdetail_voucher_id, v.voucher_shopstorage_id, v.voucher_syndeomeno, v.voucher_info, v.voucher_vouchercode_id,"
           " v.voucher_CreatedFromPrescription_id");
    // Each part falls back to an empty text, because a NULL on either side of `||` would make the
    // whole value NULL. Shortcut "AB" and number 15 give "AB-15"; without a shortcut it is "-15".
    c << s("COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '') AS Parastatiko").arg(number);
    // Shows the related document's number when the document has one, otherwise its own, after the
    // code of the shop that owns the storage.
    c << s("COALESCE(sh.shop_code, '') || '-' || COALESCE(CASE WHEN COALESCE(v.Voucher_sxetiko_id, 0) > 0 THEN %1 ELSE %2 END, '')"
           " AS Reference")
             .arg(related, number);
    // A scalar subquery with MAX gives one title however many VouchersAdds rows the document has;
    // a join would repeat the line for each of them.
    c << s("(SELECT MAX(i.Insurance_Title) FROM VouchersAdds va JOIN Insurances i ON i.Insurance_id = va.VoucherAdd_Insurance_id"
           " WHERE va.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID) AS Insurance_title");
    c << s("sm.salesman_code AS Salesman_code, sm.salesman_name AS Salesman_Name");
    // Ypoloipo is what the line still owes: quantity 5 with 2 converted leaves 3. The stock
    // figures and WeHave work from this value. It can go below zero when more was converted than
    // ordered.
    c << s("l.voucherdetail_productdescription, l.voucherdetail_productcode, l.voucherdetail_quantity,"
           " COALESCE(l.voucherdetail_convertedQ, 0) AS voucherdetail_convertedQ,"
           " l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) AS Ypoloipo,"
           " l.voucherdetail_netvalue, l.voucherdetail_finalPrice, l.voucherdetail_discountvalue, l.voucherdetail_product_id,"
           " l.voucherdetail_productprice, l.VoucherDetail_id AS voucherdetail_id, l.VoucherDetail_StaticID AS voucherdetail_StaticID");
    // The inner joins to Customers and Products in kDisplayJoins match those of the `owed` step,
    // so widening a line does not lose it.
    c << s("c.Customer_id, c.Customer_Lastname AS customer_lastname, c.customer_tameio_id, c.Customer_Code AS customer_code,"
           " c.customer_category, c.Customer_Firstname AS customer_firstname, c.Customer_AFM AS customer_afm,"
           " c.Customer_Address AS customer_address, c.Customer_District AS customer_district, c.Customer_City AS customer_city,"
           " c.Customer_Zipcode AS customer_zipcode, c.Customer_contact AS customer_contact, c.Customer_Phone1 AS customer_phone1,"
           " c.Customer_Phone2 AS customer_phone2, c.Customer_CellPhone AS customer_cellphone, c.Customer_email AS customer_email,"
           " c.Customer_Fax AS customer_fax, c.Customer_balance AS customer_balance, c.Customer_sumTziros AS customer_sumTziros");
    c << s("p.product_id AS Product_ID, p.product_code, p.product_typos, p.product_Waiting, p.product_freeQuantity,"
           " p.product_blockedquantity, p.product_TotalQuantity, p.product_dateLastImport, p.product_dateLastExport,"
           " p.product_priceLastBuy, p.product_priceLastSale, p.product_position, p.Product_BarCode, p.Product_SupplierBarCode,"
           " p.product_fakoi_ADD, p.product_fakoi_sphere, p.product_fakoi_cylinder, p.product_fakoi_diametros, p.product_fakoi_moires,"
           " p.product_fakoiEpafhs_Add, p.product_fakoiEpafhs_AddText, p.product_fakoiEpafhs_water, p.product_fakoiEpafhs_paxos,"
           " p.product_fakoiEpafhs_diametros, p.product_fakoiEpafhs_moires, p.product_fakoiEpafhs_megethos,"
           " p.product_fakoiEpafhs_sphere, p.product_fakoiEpafhs_cylinder, p.product_fakoiEpafhs_kabylothta,"
           " col.fakoiEpafhs_Color_title, p.product_skeletoi_modello, p.product_skeletoi_color, p.product_skeletoi_megethos,"
           " p.product_skeletoi_megethosbraxion, p.product_hliou_modello, p.product_hliou_color, p.product_hliou_megethos,"
           " p.product_hliou_megethosbraxion");
    c << s("m.manufacturer_name, mt.ManufacturerType_Title, mt.ManufacturerType_Category, pc.productcategory_title");
    // The product's supplier comes from the same Customers table as the document's party, so its
    // columns carry the suffix _1 to keep the names apart within the CTE.
    c << s("s1.Customer_id AS Customer_ID_1, s1.Customer_Lastname AS customer_lastname_1, s1.Customer_Code AS customer_code_1");
    // These show the line's latest state change, taken as the one with the highest id.
    // kDisplayJoins picks that single row by MAX, so a line with several changes stays one row,
    // and one without any has NULLs here.
    c << s("su.Security_User_username AS Security_User_Username, lc.VoucherdetailStateChange_RealDate,"
           " lst.VoucherdetailState_Title AS VoucherDetailState_Title,"
           " lc.VoucherdetailStateChange_Description AS VoucherdetailStateChange_description");
    c << s("COALESCE(p.product_Waiting, 0) + COALESCE(p.product_freeQuantity, 0) AS AnamPlusFree");
    // Must stay the same sum as StockForOrders in the `owed` step: there it decides which lines
    // are kept, here it decides WeCanDeliver. It is a working column and outputNames leaves it
    // out.
    c << s("COALESCE(p.product_TotalQuantity, 0) + COALESCE(p.product_Waiting, 0) AS StockForOrders");
    return c.join(s(", "));
}

// What a line's columns join besides its document and line.
const char kDisplayJoins[] =
    " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
    " JOIN Products p ON p.product_id = l.voucherdetail_product_id"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN ShopsStorages vs ON vs.storage_ID = v.voucher_shopstorage_id"
    " LEFT JOIN Shops sh ON sh.shop_id = vs.storage_shop_id"
    " LEFT JOIN Vouchers rv ON rv.Voucher_id = v.Voucher_sxetiko_id"
    " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
    " LEFT JOIN ProductsFakoiEpafhs_Color col ON col.fakoiEpafhs_Color_id = p.product_fakoiEpafhs_color_id"
    " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
    " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.Product_ManufacturerType_id"
    " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
    " LEFT JOIN Customers s1 ON s1.Customer_id = p.product_supplier_id"
    " LEFT JOIN VouchersDetailsStatesChanges lc ON lc.VoucherdetailStateChange_id = (SELECT MAX(x.VoucherdetailStateChange_id)"
    " FROM VouchersDetailsStatesChanges x WHERE x.VoucherdetailStateChange_VoucherDetail_StaticID = l.VoucherDetail_StaticID)"
    " LEFT JOIN Security_Users su ON su.Security_User_id = lc.VoucherdetailStateChange_User_id"
    " LEFT JOIN VouchersDetailsStates lst ON lst.VoucherdetailState_id = lc.VoucherdetailStateChange_VoucherDetailState_id";

// The stock columns and the availability figures over the CTE `o`, its chosen storage
// `my` and the central sums of the line (cs_*).
QString stockColumns(bool customers, bool storage)
{
    // Without a chosen storage there is nothing to join: its figures are NULL, its free quantity 0.
    QString out = storage ? s("my.prodstorage_waiting AS myStorage_waiting, my.prodstorage_blockedquantity AS myStorage_blocked,"
                              " my.prodStorage_totalquantity AS myStorage_total, my.prodStorage_FreeQuantity AS myStorage_free,")
                          : s("NULL AS myStorage_waiting, NULL AS myStorage_blocked, NULL AS myStorage_total, NULL AS myStorage_free,");
    // WeHave tells where the owed quantity can come from: 0 nothing is owed, 1 the chosen
    // storage's free stock covers it, 2 the central storages' free stock does, 3 neither does
    // alone. The order of the cases matters, as the chosen storage wins when both could. Owed 5
    // with 3 free in the chosen storage and 8 in the central ones gives 2. Without a chosen
    // storage its free stock counts as 0, so an owed line gets 2 or 3.
    out += s(
                    "CAST(COALESCE(o.cs_waiting, 0) AS NUMERIC(18,2)) AS centralStorage_waiting,"
                    " CAST(COALESCE(o.cs_blocked, 0) AS NUMERIC(18,2)) AS centralStorage_blocked,"
                    " CAST(COALESCE(o.cs_total, 0) AS NUMERIC(18,2)) AS centralStorage_total,"
                    " CAST(COALESCE(o.cs_free, 0) AS NUMERIC(18,2)) AS centralStorage_free,"
                    " CASE WHEN o.Ypoloipo <= 0 THEN 0 WHEN o.Ypoloipo <= %1 THEN 1"
                    " WHEN o.Ypoloipo <= COALESCE(o.cs_free, 0) THEN 2 ELSE 3 END AS WeHave")
               .arg(storage ? s("COALESCE(my.prodStorage_FreeQuantity, 0)") : s("0"));
    // RunningOwed includes the line itself and the earlier lines of the same product. With stock
    // 10 and lines owing 4, 5 and 3, the sums are 4, 9 and 12, giving 1, 1 and 0. A line that does
    // not fit still counts, so a fourth owing 1 stands at 13 and also gets 0. Supplier orders have
    // no running sum and always get 0.
    out += customers ? s(", CASE WHEN o.Ypoloipo <= 0 THEN 1 WHEN o.RunningOwed <= o.StockForOrders THEN 1 ELSE 0 END AS WeCanDeliver")
                     : s(", 0 AS WeCanDeliver");
    return out;
}

// The names the caller sees, in order: every CTE column but the two working ones.
QStringList outputNames(const Dialect &d, bool customers)
{
    QStringList names;
    // Names are taken from the column text itself, so the final SELECT cannot fall out of step
    // with the CTE.
    const QString cols = lineColumns(d);
    // Each "expr AS name" or "alias.column" item ends in its name.
    int depth = 0;
    QString item;
    auto flush = [&] {
        QString t = item.trimmed();
        item.clear();
        if (t.isEmpty())
            return;
        // The last " AS " is used because an expression may hold others inside it, such as a cast.
        // "COALESCE(a, '') AS X" gives X, and "p.product_code" gives product_code.
        const qsizetype as = t.lastIndexOf(QLatin1String(" AS "));
        QString name = as >= 0 ? t.mid(as + 4) : t.mid(t.lastIndexOf(u'.') + 1);
        // StockForOrders and voucher_CreatedFromPrescription_id are still needed inside the query,
        // by WeCanDeliver and by the prescription join, so they stay in the CTE and are only
        // withheld from the caller.
        if (name != QLatin1String("StockForOrders") && name != QLatin1String("voucher_vouchercode_id")
            && name != QLatin1String("voucher_CreatedFromPrescription_id"))
            names << name.trimmed();
    };
    // Only a comma at depth 0 ends an item; those inside COALESCE or a subquery belong to the
    // expression. The separating comma itself is dropped.
    for (QChar ch : cols) {
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        if (ch == u',' && depth == 0)
            flush();
        else
            item += ch;
    }
    // The last item has no comma after it, so it must be flushed here or it would be lost.
    flush();
    Q_UNUSED(customers)
    return names;
}

// The four sums over the central storages of a line's product (the bound list :central),
// joined to `lines` as `cs`: on PostgreSQL one probe per line (LATERAL), on SQLite one
// grouped pass over the central stock.
QString centralJoin(const Dialect &d)
{
    // A product with no central stock rows gets NULL sums on both paths: SUM over no rows is NULL
    // in the LATERAL form, and the grouped form finds no row to join. stockColumns turns these
    // into 0.
    const QString sums = s("SUM(ps.prodstorage_waiting) AS cs_waiting, SUM(ps.prodstorage_blockedquantity) AS cs_blocked,"
                           " SUM(ps.prodStorage_totalquantity) AS cs_total, SUM(ps.prodStorage_FreeQuantity) AS cs_free");
    const QString central = inIdList(d, s("ps.prodStorage_storage_id"), s(":central"));
    // The subquery refers to `lines` by name, so the FROM of the caller must use that name. Having
    // no GROUP BY it returns exactly one row per line.
    if (d.engine() == Engine::PostgreSQL)
        return s(" LEFT JOIN LATERAL (SELECT ") + sums + s(" FROM ProductsStorages ps WHERE ps.prodStorage_product_id = lines.voucherdetail_product_id AND ")
            + central + s(") cs ON TRUE");
    // Grouping by product leaves at most one row to match each line, so the join cannot multiply
    // the order lines.
    return s(" LEFT JOIN (SELECT ps.prodStorage_product_id AS product_id, ") + sums + s(" FROM ProductsStorages ps WHERE ") + central
        + s(" GROUP BY ps.prodStorage_product_id) cs ON cs.product_id = lines.voucherdetail_product_id");
}

} // namespace

namespace docs::orders {

// Turns the codes set in the user's order parameter into the ids of the company's voucher codes,
// as a comma list ready to bind. Type 2 reads the buying parameter and any other type the sales
// one; the type also has to match vouchercode_Type. The result is empty when the parameter holds
// no code or none of its codes is found.
QString orderCodeIds(ProcContext &ctx, qint64 user, qint64 company, int type)
{
    const QString parameter = type == 2 ? s("DefaultBuysOrderVoucherCode_code") : s("DefaultSalesOrderVoucherCode_code");
    const QString list = ctx.call(s("SelectParameter"), {{s("@User_id"), user}, {s("@Parameter_Code"), parameter}}).output(s("@Value1")).toString();
    QSet<QString> codes;
    // Blank parts and repeats drop out: "A1, A2,,A1" leaves A1 and A2.
    for (const QString &c : list.split(u',', Qt::SkipEmptyParts))
        if (const QString t = c.trimmed(); !t.isEmpty())
            codes.insert(t);
    // With no code configured there is nothing to look up, so the query is skipped and the empty
    // list goes back.
    if (codes.isEmpty())
        return {};
    const ResultSet r = ctx.select(s("SELECT vouchercode_id, vouchercode_code FROM VouchersCodes WHERE vouchercode_company_id = :c"
                                     " AND vouchercode_Type = :t"),
                                   {{s("c"), company}, {s("t"), type}});
    QStringList ids;
    // Codes are compared here after trimming both sides, so padding in the table or the parameter
    // does not matter, but upper and lower case do.
    for (const QVariantList &row : r.rows)
        if (codes.contains(row.at(1).toString().trimmed()))
            ids << QString::number(row.at(0).toLongLong());
    return ids.join(u',');
}


// Covers customer orders without a chosen storage. The `?` placeholders are positional, in the
// order of the text: the company, one voucher code id, then the list of central storages. It
// shares lineColumns, outputNames and stockColumns with Orders, so its columns follow those of the
// procedure. With problemsOnly it keeps the same lines as @Products_That 1; the running sum is
// computed before that filter, so dropped lines still use up stock.
QString bareOrdersSql(const Dialect &d, bool problemsOnly)
{
    QStringList out;
    // The prefix keeps the names unambiguous beside the prescription table joined to `o`.
    for (const QString &name : outputNames(d, true))
        out << s("o.") + name;
    // Written by hand for the call with no filters: the running sum over the narrow row, the
    // kept lines widened, and the central storages' stock summed once per product.
    return s("WITH owed AS (SELECT l.VoucherDetail_id AS line_id, l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) AS Ypoloipo,"
             " COALESCE(p.product_TotalQuantity, 0) + COALESCE(p.product_Waiting, 0) AS StockForOrders,"
             " SUM(CASE WHEN l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) > 0"
             " THEN l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) ELSE 0 END)"
             " OVER (PARTITION BY l.voucherdetail_product_id ORDER BY l.VoucherDetail_id ROWS UNBOUNDED PRECEDING) AS RunningOwed"
             " FROM Vouchers v JOIN VouchersDetails l ON l.voucherdetail_voucher_id = v.Voucher_id"
             " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID JOIN Products p ON p.product_id = l.voucherdetail_product_id"
             " WHERE v.Voucher_Company_ID = ? AND c.Customer_CustomerType = 1 AND COALESCE(v.Voucher_myMode, 0) = 0"
             " AND v.voucher_vouchercode_id = ? AND c.Customer_Code IS NOT NULL),"
             " o AS (SELECT ")
        + lineColumns(d) + s(", owed.RunningOwed, cs.cs_waiting, cs.cs_blocked, cs.cs_total, cs.cs_free")
        + s(" FROM owed JOIN VouchersDetails l ON l.VoucherDetail_id = owed.line_id JOIN Vouchers v ON v.Voucher_id = l.voucherdetail_voucher_id")
        + QLatin1String(kDisplayJoins)
        + s(" LEFT JOIN (SELECT ps.prodStorage_product_id AS product_id, SUM(ps.prodstorage_waiting) AS cs_waiting,"
            " SUM(ps.prodstorage_blockedquantity) AS cs_blocked, SUM(ps.prodStorage_totalquantity) AS cs_total,"
            " SUM(ps.prodStorage_FreeQuantity) AS cs_free FROM ProductsStorages ps WHERE ")
        + inIdList(d, s("ps.prodStorage_storage_id"), s("?")) + s(" GROUP BY ps.prodStorage_product_id) cs ON cs.product_id = l.voucherdetail_product_id")
        + (problemsOnly ? s(" WHERE NOT (owed.Ypoloipo <= 0 OR owed.RunningOwed <= owed.StockForOrders)") : QString())
        + s(") SELECT ") + out.join(s(", ")) + s(", ") + stockColumns(true, false) + s(", ") + prescriptionColumns()
        + s(" FROM o") + QLatin1String(kPrescriptionJoin) + s(" ORDER BY o.voucher_date, o.voucherdetail_id");
}

} // namespace docs::orders

// Collects conditions and their binds, then builds one statement in steps: `owed` filters the
// lines and sums what is owed, `lines` keeps the wanted ones and adds display columns, `stocked`
// adds the central sums, and the last SELECT adds the figures. The filters apply before the
// running sum, so it counts only lines that pass them: narrowing the dates or the storage can turn
// a line from undeliverable to deliverable.
KOVIRA_DEFINE_PROCEDURE(Orders, false, [](ProcContext &ctx) -> int {
    const Dialect &d = ctx.dialect();
    const qint64 user = ctx.integer(s("@User_id"));
    // The company comes from the acting user and limits the documents, the voucher codes and the
    // central storages alike.
    const qint64 company = reference::userCompany(ctx, user);
    // Any value other than 2 is treated as customer orders. The same number serves as the trader
    // type and as the voucher code type in orderCodeIds.
    const int side = ctx.integer(s("@CustomerType")) == 2 ? 2 : 1;
    const bool customers = side == 1;
    Binds b;
    QStringList where;
    b.add(s("c"), company);
    b.add(s("side"), side);
    where << s("v.Voucher_Company_ID = :c") << s("c.Customer_CustomerType = :side") << s("COALESCE(v.Voucher_myMode, 0) = 0");
    b.add(s("codes"), docs::orders::orderCodeIds(ctx, user, company, side));
    where << inIdList(d, s("v.voucher_vouchercode_id"), s(":codes"));

    // Each optional filter adds its condition and its bind together, so the statement never has a
    // placeholder without a value, nor a bind it does not use.
    if (const auto id = idFilter(ctx, "@Manufacturer_id", "Κατασκευαστής")) {
        b.add(s("man"), *id);
        where << s("p.product_manufacturer_id = :man");
    }
    if (const auto id = idFilter(ctx, "@Product_Category_ID", "Κατηγορία Προϊόντων")) {
        b.add(s("cat"), *id);
        where << s("p.product_productcategory_id = :cat");
    }
    // This is the supplier of the product on the line, not the party of the document, so it works
    // for both sides.
    if (const auto id = idFilter(ctx, "@Supplier_ID", "Προμηθευτής")) {
        b.add(s("sup"), *id);
        where << s("p.product_supplier_id = :sup");
    }
    if (const auto id = idFilter(ctx, "@Doctor_id", "Γιατροί - Οπτομέτρες")) {
        b.add(s("doc"), *id);
        where << s("c.Customer_Doctor_id = :doc");
    }
    // Kept in a variable because the storage is used again below: it narrows the documents here,
    // and later selects the stock row and the form of stockColumns.
    const auto storage = idFilter(ctx, "@ShopStorage_ID", "Αποθηκευτικός Χώρος");
    if (storage) {
        b.add(s("st"), *storage);
        where << s("v.voucher_shopstorage_id = :st");
    }
    // A trader without a code never passes, whatever the prefix; without a prefix the folded
    // comparison is left out (it matches every code and costs a fold per line).
    where << s("c.Customer_Code IS NOT NULL");
    if (const QString prefix = ctx.text(s("@Customer_code")).trimmed(); !prefix.isEmpty()) {
        // Column and pattern go through the same fold, so both sides are compared in the same
        // form. The ESCAPE clause makes the backslash the escape character of the pattern.
        b.add(s("code"), likePrefix(prefix));
        where << s("%1 LIKE %2 ESCAPE '\\'").arg(d.fold(s("c.Customer_Code")), d.fold(s(":code")));
    }

    // Lens ranges: an open end is -99999 / 99999; with both ends open a product without the
    // value passes (ordinary goods keep their lines). Spelled as IS NULL OR on the column so
    // the planner estimates it from the column's statistics: a COALESCE gets a blind guess,
    // three of them estimate one line, and PostgreSQL then nests loops over every line.
    auto range = [&](const QStringList &columns, const char *from, const char *to, const QString &key) {
        // One given end is enough to close the range. With only an end of 2.5, a product whose
        // column is NULL fails BETWEEN and its line drops out, while with no ends given it stays.
        const double lo = bound(ctx, from, -99999.0), hi = bound(ctx, to, 99999.0);
        const bool open = lo == -99999.0 && hi == 99999.0;
        // The key makes the placeholder names distinct for each range, such as :sphlo and :sphhi.
        // Both are bound even for an open range, as its condition still mentions them.
        b.add(key + s("lo"), lo);
        b.add(key + s("hi"), hi);
        // Several columns are joined with OR, and the group is put in parentheses because the
        // conditions are later joined with AND.
        QStringList any;
        for (const QString &col : columns)
            any << (open ? s("(%1 IS NULL OR %1 BETWEEN :%2lo AND :%2hi)") : s("%1 BETWEEN :%2lo AND :%2hi")).arg(col, key);
        where << u'(' + any.join(s(" OR ")) + u')';
    };
    range({s("p.product_fakoi_sphere")}, "@Start_Sphere", "@End_Sphere", s("sph"));
    range({s("p.product_fakoi_cylinder")}, "@Start_Cylinder", "@End_Cylinder", s("cyl"));
    // A product has to match in only one of the two columns.
    range({s("p.product_fakoi_diametros"), s("p.product_fakoiEpafhs_diametros")}, "@Start_Diametros", "@End_Diametros", s("dia"));

    // Dates: the document's day; for customer orders also a state change on one of the days.
    const QDate from = dayOr(ctx, "@Date1", QDate(1900, 1, 1));
    // Moving to the next day and comparing with `<` takes in the whole last day: with @Date2 of 5
    // March, a document of 5 March 23:59 passes and one of 6 March 00:00 does not.
    const QDate toNext = dayOr(ctx, "@Date2", QDate(2222, 1, 1)).addDays(1);
    b.add(s("d1"), from);
    b.add(s("d2"), toNext);
    QString dates = s("(v.voucher_date >= :d1 AND v.voucher_date < :d2)");
    // The test is on the line, not the document: a line of an older order is kept if one of its
    // own state changes falls in the range, while other lines of that order may drop out. EXISTS
    // keeps the line single however many changes match.
    if (customers) {
        // The state change time is compared with midnight date-times over the same half-open span
        // as the document date.
        b.add(s("sd1"), QDateTime(from, QTime(0, 0)));
        b.add(s("sd2"), QDateTime(toNext, QTime(0, 0)));
        dates = s("(%1 OR EXISTS (SELECT 1 FROM VouchersDetailsStatesChanges sc WHERE sc.VoucherdetailStateChange_VoucherDetail_StaticID"
                  " = l.VoucherDetail_StaticID AND sc.VoucherdetailStateChange_RealDate >= :sd1 AND sc.VoucherdetailStateChange_RealDate < :sd2))")
                    .arg(dates);
    }
    where << dates;

    // Supplier orders need no deliverability, so a constant stands in and the sort behind the
    // window is avoided.
    QString running = s("0");
    // A line converted beyond its quantity counts as 0, not as a negative: quantity 5 with 7
    // converted must not give 2 back to later lines. The order is by line id, while the result is
    // sorted by document date, so RunningOwed need not rise from one displayed row to the next.
    if (customers)
        running = s("SUM(CASE WHEN l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) > 0"
                    " THEN l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) ELSE 0 END)"
                    " OVER (PARTITION BY l.voucherdetail_product_id ORDER BY l.VoucherDetail_id ROWS UNBOUNDED PRECEDING)");
    // Both the shop and the storage must belong to the company. If no shop is central the list is
    // empty.
    QStringList centralIds;
    for (const QVariantList &row : ctx.select(s("SELECT st.storage_ID FROM ShopsStorages st JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
                                                " WHERE sh.shop_isCentral = 1 AND sh.shop_company_id = :c AND st.storage_Company_ID = :c2"),
                                              {{s("c"), company}, {s("c2"), company}})
                                       .rows)
        centralIds << QString::number(row.at(0).toLongLong());
    // The ids are bound as one comma text, read by inIdList inside centralJoin.
    b.add(s("central"), centralIds.join(u','));
    QStringList out;
    for (const QString &name : outputNames(d, customers))
        out << s("o.") + name;
    // The running sum needs every filtered line but only a few of its values: it runs over a
    // narrow row, and the lines kept are widened with their display columns afterwards.
    const int that = customers ? int(ctx.integer(s("@Products_That"))) : 0;
    // Value 1 keeps the lines that cannot be delivered, the exact opposite of WeCanDeliver in
    // stockColumns, so the two conditions must change together. Value 2 keeps the lines still
    // owed, and any other value keeps all. With stock 10 and lines owing 4, 5 and 3, value 1
    // leaves only the third. The condition is applied after `owed`, so it does not alter the sums.
    // For supplier orders it is not used.
    QString kept;
    if (that == 1)
        kept = s(" WHERE NOT (owed.Ypoloipo <= 0 OR owed.RunningOwed <= owed.StockForOrders)");
    else if (that == 2)
        kept = s(" WHERE owed.Ypoloipo > 0");
    // RunningOwed is added to the columns of lineColumns because stockColumns needs it;
    // outputNames does not list it, nor the cs_ sums, so the caller does not see them as columns
    // of their own.
    QString select = s("WITH owed AS (SELECT l.VoucherDetail_id AS line_id,"
                       " l.voucherdetail_quantity - COALESCE(l.voucherdetail_convertedQ, 0) AS Ypoloipo,"
                       " COALESCE(p.product_TotalQuantity, 0) + COALESCE(p.product_Waiting, 0) AS StockForOrders, ")
        + running + s(" AS RunningOwed FROM Vouchers v JOIN VouchersDetails l ON l.voucherdetail_voucher_id = v.Voucher_id"
                      " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID JOIN Products p ON p.product_id = l.voucherdetail_product_id"
                      " WHERE ")
        + where.join(s(" AND ")) + s("), lines AS (SELECT ") + lineColumns(d) + s(", owed.RunningOwed")
        + s(" FROM owed JOIN VouchersDetails l ON l.VoucherDetail_id = owed.line_id JOIN Vouchers v ON v.Voucher_id = l.voucherdetail_voucher_id")
        + QLatin1String(kDisplayJoins)
        + kept + s("), stocked AS (SELECT lines.*, cs.cs_waiting, cs.cs_blocked, cs.cs_total, cs.cs_free FROM lines") + centralJoin(d)
        + s(") SELECT ") + out.join(s(", ")) + s(", ")
        + stockColumns(customers, bool(storage));
    // The prescription columns and their join below depend on the same flag, as `pr` exists only
    // when both are added.
    if (customers)
        select += s(", ") + prescriptionColumns();
    // The alias `o` is what stockColumns, kPrescriptionJoin and the output names refer to.
    select += s(" FROM stocked o");
    if (customers)
        select += QLatin1String(kPrescriptionJoin);
    // Must follow the same condition as the flag given to stockColumns, which names `my` only when
    // a storage is chosen. The LEFT JOIN keeps lines whose product has no row in that storage;
    // their myStorage figures are then NULL.
    if (storage) {
        b.add(s("my"), *storage);
        select += s(" LEFT JOIN ProductsStorages my ON my.prodStorage_product_id = o.voucherdetail_product_id AND my.prodStorage_storage_id = :my");
    }
    // The line id settles the order among lines of the same date and time, so repeated calls list
    // them alike.
    select += s(" ORDER BY o.voucher_date, o.voucherdetail_id");
    ctx.returnRows(select, b);
    return 1;
});

} // namespace kovira
