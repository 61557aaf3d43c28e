/*
 * Each procedure turns a list of document ids into one SELECT whose shape depends on a Grouping, a
 * set of table, column and parameter names for the party. The distinct lists return one row per
 * party, and the detail procedures return the lines of one party. Both take their FROM and WHERE
 * from linesFrom, so a party in the first list has lines in the second for the same documents and
 * user. The id 0 links the two as well: the first returns it for products without a known party,
 * and the second reads it as a request for those lines.
 */
#include "documents/procedures/orders/OrderLists.h"

#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The two groupings differ only in the product column and the table of the party.
struct Grouping {
    // Compared with `key` in the join of linesFrom. These names are spliced into the SQL text
    // rather than bound, so they must stay fixed identifiers.
    const char *productColumn; // of Products p
    const char *table, *key, *name, *email, *companyColumn;
    const char *idOut, *nameOut, *emailOut;
    // Read by details only; it names the argument that carries the chosen party's id.
    const char *groupParam;
};

const Grouping bySupplier{"product_supplier_id", "Customers", "Customer_id", "Customer_Lastname", "Customer_email",
                          "Customer_Company_ID", "customer_id", "customer_lastname", "customer_email", "@Customer_ID"};
const Grouping byManufacturer{"product_manufacturer_id", "ProductsManufacturers", "manufacturer_id", "manufacturer_name", "manufacturer_email",
                              "manufacturer_company_id", "manufacturer_id", "manufacturer_name", "manufacturer_email", "@Manufacturer_ID"};

// The list as bound: blanks removed; an invalid list (the scope check lets only digits and
// commas through) keeps nothing.
QString boundList(ProcContext &ctx, const QString &param)
{
    QString list = ctx.text(param).remove(u' ');
    return IdList::isValid(list) ? list : QString();
}

// The product lines of the listed documents of the company, with the group's row joined
// when the product names one of the company's.
QString linesFrom(const Dialect &d, const Grouping &g, const QString &joins = QString())
{
    // The company test on the party sits in the ON clause: in the WHERE it would drop the lines
    // whose product has no party, or one of another company, instead of leaving g NULL. Extra
    // joins go in before the WHERE and may use v, vd, p and g. The text ends inside the WHERE, so
    // a caller can append further AND conditions.
    return s(" FROM Vouchers v JOIN VouchersDetails vd ON vd.voucherdetail_voucher_id = v.Voucher_id"
             " JOIN Products p ON p.product_id = vd.voucherdetail_product_id"
             " LEFT JOIN %1 g ON g.%2 = p.%3 AND g.%4 = :c2")
               .arg(QLatin1String(g.table), QLatin1String(g.key), QLatin1String(g.productColumn), QLatin1String(g.companyColumn))
           + joins
           + s(" WHERE v.Voucher_Company_ID = :c AND vd.voucherdetail_IsExpense = 0 AND ")
           + inIdList(d, s("v.Voucher_id"), s(":ids"));
}

int distinctList(ProcContext &ctx, const char *idsParam, const Grouping &g)
{
    const Dialect &d = ctx.dialect();
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const QString ids = boundList(ctx, QString::fromLatin1(idsParam));
    // Grouping puts all lines without a party into one row, since GROUP BY treats NULLs as equal.
    // Three lines, two from party 7 and one from none, give two rows: 7, then 0 with the name
    // "Null". The leading CASE in the ORDER BY keeps that row last whatever the engine's own NULL
    // order.
    ctx.returnRows(s("SELECT COALESCE(g.%1, 0) AS %4, CASE WHEN g.%1 IS NULL THEN 'Null' ELSE g.%2 END AS %5,"
                     " CASE WHEN g.%1 IS NULL THEN NULL ELSE g.%3 END AS %6")
                           .arg(QLatin1String(g.key), QLatin1String(g.name), QLatin1String(g.email), QLatin1String(g.idOut),
                                QLatin1String(g.nameOut), QLatin1String(g.emailOut))
                       + linesFrom(d, g)
                       + s(" GROUP BY g.%1, g.%2, g.%3 ORDER BY CASE WHEN g.%1 IS NULL THEN 1 ELSE 0 END, g.%2, g.%1")
                             .arg(QLatin1String(g.key), QLatin1String(g.name), QLatin1String(g.email)),
                   {{s("c"), company}, {s("c2"), company}, {s("ids"), ids}});
    return 1;
}

int details(ProcContext &ctx, const Grouping &g)
{
    const Dialect &d = ctx.dialect();
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const QString ids = boundList(ctx, s("@Voucher_IDs"));
    const qint64 group = ctx.integer(QString::fromLatin1(g.groupParam));
    Binds binds{{s("c"), company}, {s("c2"), company}, {s("ids"), ids}};
    QString which;
    // Zero or a negative id selects the lines without a party, found by the NULL key the LEFT JOIN
    // leaves. `:g` is bound only here because the other branch has no such placeholder.
    if (group > 0) {
        which = s(" AND g.%1 = :g").arg(QLatin1String(g.key));
        binds.add(s("g"), group);
    } else {
        which = s(" AND g.%1 IS NULL").arg(QLatin1String(g.key));
    }
    // The manufacturer is joined again as pm because g is the supplier in one of the two
    // groupings. The added joins are LEFT, so a line with no type, measure or code still appears.
    // The line's own measure wins over the product's. Sxetiko joins the code's shortcut and the
    // number, as in "AB-15", with an empty part for a missing one.
    ctx.returnRows(s("SELECT v.voucher_customer_name AS Voucher_Customer_name, p.product_code AS Product_Code,"
                     " p.Product_BarCode AS Product_BarCode, p.product_title AS Product_Title, pm.manufacturer_name AS Manufacturer_Name,"
                     " pmt.ManufacturerType_Title AS ManufacturerType_Title, m.measure_title AS Measure_Title,"
                     " vd.voucherdetail_quantity AS VoucherDetail_Quantity, ")
                       + d.concat({s("COALESCE(vc.vouchercode_shortcut, '')"), s("'-'"), s("COALESCE(") + d.castText(s("v.voucher_number")) + s(", '')")})
                       + s(" AS Sxetiko")
                       + linesFrom(d, g,
                                   s(" LEFT JOIN ProductsManufacturers pm ON pm.manufacturer_id = p.product_manufacturer_id"
                                     " LEFT JOIN ProductsManufacturersTypes pmt ON pmt.ManufacturerType_id = p.product_manufacturerType_id"
                                     " LEFT JOIN Measures m ON m.measure_id = COALESCE(vd.voucherdetail_measures_id, p.product_measures_id)"
                                     " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"))
                       + which
                       + s(" ORDER BY v.voucher_customer_name, v.voucher_date, v.Voucher_id, vd.VoucherDetail_id"),
                   binds);
    return 1;
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(GetDistinctSuppliersFromVouchers, false,
                        [](ProcContext &ctx) { return distinctList(ctx, "@Voucher_ids", bySupplier); });
KOVIRA_DEFINE_PROCEDURE(GetSuppliersVouchersDetails, false, [](ProcContext &ctx) { return details(ctx, bySupplier); });
KOVIRA_DEFINE_PROCEDURE(GetDistinctManufacturersFromVouchers, false,
                        [](ProcContext &ctx) { return distinctList(ctx, "@Voucher_ids", byManufacturer); });
KOVIRA_DEFINE_PROCEDURE(GetManufacturersVouchersDetails, false, [](ProcContext &ctx) { return details(ctx, byManufacturer); });

} // namespace kovira
