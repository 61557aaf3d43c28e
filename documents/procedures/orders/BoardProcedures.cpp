// The order board reads one shop's open orders in two statements per refresh (the orders
// of all three stages, then their lines); every value is bound and the code and shop lists
// go in as bound id lists.
#include "documents/procedures/orders/BoardProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "documents/procedures/orders/OrdersProcedures.h"
#include "parties/procedures/PartyMessages.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace kovira {

namespace {

// Decodes a literal as UTF-8, which the Greek texts in the statements and messages need.
QString s(const char *t) { return QString::fromUtf8(t); }

// Reads a date parameter as a whole day: a null, missing or unreadable value gives the fallback,
// so the caller can bind the result without checking it.
QDate dayOr(ProcContext &ctx, const char *param, QDate fallback)
{
    const QVariant v = ctx.param(s(param));
    if (v.isNull() || !v.isValid())
        return fallback;
    // A value carrying a time is cut to its day, so the range bounds start at midnight.
    const QDate d = v.toDateTime().isValid() ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : fallback;
}

// The columns of an order row, in the board's order, then its stage.
QString orderColumns(const Dialect &d)
{
    // In SQL, joining text with NULL gives NULL, so a missing number becomes empty text here;
    // otherwise the whole Parastatiko and Reference texts would be lost.
    const QString number = s("COALESCE(%1, '')").arg(d.castText(s("v.voucher_number")));
    // Both engines count the weekday from 0 for Sunday to 6 for Saturday, which the CASE for
    // Voucher_WeekDay below relies on.
    const QString dow = d.engine() == Engine::SQLite ? s("CAST(strftime('%w', v.voucher_date) AS INTEGER)") : s("CAST(EXTRACT(DOW FROM v.voucher_date) AS INTEGER)");
    QStringList c;
    // Ypoloipo is the total less the paid amount with NULL taken as 0: a total of 120 with 50 paid
    // gives 70, and with nothing recorded as paid it gives 120.
    c << s("v.Voucher_id, v.voucher_Customer_ID AS Customer_id, v.voucher_date AS Voucher_Date, v.voucher_dateofdelivery AS Voucher_DateOfDelivery,"
           " v.voucher_customer_name AS Voucher_Customer_Name, v.voucher_SumDetails AS Voucher_SumDetails, v.voucher_totalvalue AS Voucher_TotalValue,"
           " vc.vouchercode_code AS VoucherCode_Code,"
           " COALESCE(v.voucher_totalvalue, 0) - COALESCE(v.Voucher_TotalValuePaid, 0) AS Ypoloipo,"
           " sm.salesman_name AS Salesman_Name, v.voucher_time AS Voucher_time, v.Voucher_TotalValuePaid");
    c << s("COALESCE(vc.vouchercode_shortcut, '') || '-' || %1 AS Parastatiko").arg(number);
    c << s("CASE %1 WHEN 0 THEN 'Κυριακή' WHEN 1 THEN 'Δευτέρα' WHEN 2 THEN 'Τρίτη' WHEN 3 THEN 'Τετάρτη' WHEN 4 THEN 'Πέμπτη'"
           " WHEN 5 THEN 'Παρασκευή' WHEN 6 THEN 'Σάββατο' END AS Voucher_WeekDay")
             .arg(dow);
    c << s("%1 AS No_Days_OLD").arg(d.daysBetween(s("v.voucher_date"), d.today()));
    c << s("v.Voucher_StaticID, vm.VoucherMore_Memo, vm.VoucherMore_SMSCheck");
    // An order without a delivery date has no lateness, so the column stays NULL instead of
    // holding a number.
    c << s("CASE WHEN v.voucher_dateofdelivery IS NULL THEN NULL ELSE %1 END AS Days_Late").arg(d.daysBetween(s("v.voucher_dateofdelivery"), d.today()));
    c << s("v.voucher_EnvelopeNumber, v.voucher_shopstorage_id AS Voucher_ShopStorage_id, c.Customer_Code, c.Customer_CellPhone,"
           " v.voucher_offline AS Voucher_Offline, v.voucher_info AS Voucher_info, sw.shipmentways_title, pw.paymentway_title,"
           " vst.VoucherState_Title, v.voucher_voucherstate_id AS Voucher_VoucherState_id");
    c << s("COALESCE(sh.shop_code, '') || '-' || %1 AS Reference").arg(number);
    // A NULL stage reads as 0 here, as in the stage filter and in UpdateVoucher_order4main; the
    // three must agree or an order would be shown in one stage and moved from another.
    c << s("ins.Insurance_Title, COALESCE(v.voucher_order4main, 0) AS voucher_order4main");
    return c.join(s(", "));
}

// Starts with a comma because it is appended straight after orderColumns; each line row therefore
// repeats the columns of its order.
const char kLineColumns[] =
    ", l.voucherdetail_voucher_id AS VoucherDetail_Voucher_id, l.VoucherDetail_id, l.voucherdetail_productdescription,"
    " l.voucherdetail_productprice, l.voucherdetail_quantity, l.voucherdetail_discountpercentage, l.voucherdetail_discountvalue,"
    " l.voucherdetail_finalPrice AS VoucherDetail_finalPrice, pm.manufacturer_name AS Manufacturer_name,"
    " l.voucherdetail_convertedQ AS VoucherDetail_Convertedq, p.product_position AS Product_Position, sup.Customer_Lastname AS Suppliers_LastName";

// An order needs its storage and its customer to be listed, while the other tables are left joins,
// so a missing salesman or payment way only leaves its columns NULL. VouchersMores is narrowed to
// the row with the lowest id, so several rows for one static id do not repeat the order.
const char kOrderJoins[] =
    " FROM Vouchers v"
    " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
    " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
    " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
    " LEFT JOIN VouchersMores vm ON vm.VoucherMore_id = (SELECT MIN(x.VoucherMore_id) FROM VouchersMores x"
    " WHERE x.VoucherMore_Voucher_StaticID = v.Voucher_StaticID)"
    " LEFT JOIN ShipmentWays sw ON sw.shipmentway_id = v.voucher_shipmentway_id"
    " LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
    " LEFT JOIN VouchersStates vst ON vst.VoucherState_id = v.voucher_voucherstate_id"
    " LEFT JOIN VouchersAdds va ON va.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID"
    " LEFT JOIN Insurances ins ON ins.Insurance_id = va.VoucherAdd_Insurance_id";

// Must follow kOrderJoins, since it refers to v. An order without lines gives no row here, but a
// line without a known product is kept with NULL product columns.
const char kLineJoins[] =
    " JOIN VouchersDetails l ON l.voucherdetail_voucher_id = v.Voucher_id"
    " LEFT JOIN Products p ON p.product_id = l.voucherdetail_product_id"
    " LEFT JOIN ProductsManufacturers pm ON pm.manufacturer_id = p.product_manufacturer_id"
    " LEFT JOIN Customers sup ON sup.Customer_id = p.product_supplier_id";

// The conditions every board read shares; `:codes` and `:shops` are the bound lists.
QString baseWhere(const Dialect &d)
{
    // The day range is half open: :d1 is included and :d2 is not, so :d2 has to be the day after
    // the last one wanted. COALESCE lets orders with a NULL mode or status through, which a plain
    // comparison would drop.
    return s(" WHERE v.Voucher_Company_ID = :c AND %1 AND c.Customer_CustomerType = 1 AND COALESCE(v.Voucher_myMode, 0) = 0"
             " AND COALESCE(v.voucher_VoucherStatus_id, 0) <> 3 AND v.voucher_date >= :d1 AND v.voucher_date < :d2 AND %2")
        .arg(inIdList(d, s("v.voucher_vouchercode_id"), s(":codes")), inIdList(d, s("st.storage_shop_id"), s(":shops")));
}

// The shops the user may see ("1" when the user names none), as a valid comma list.
QString visibleShops(ProcContext &ctx, qint64 user)
{
    // The stored list may have spaces and parentheses: "(1, 2)" becomes "1,2". Text that is still
    // no valid id list after that gives an empty string and never reaches the statement.
    const QVariant v = ctx.scalar(s("SELECT Security_User_Shops2See_Ids FROM Security_Users WHERE Security_User_id = :u"), {{s("u"), user}});
    QString list = v.isNull() ? s("1") : v.toString();
    list.remove(u' ');
    list.remove(u'(');
    list.remove(u')');
    return IdList::isValid(list) ? list : QString();
}

} // namespace

namespace docs::board {

// The orders read without the optional filters. Whoever runs it binds :c, :codes, :shops, :d1 and
// :d2.
QString bareOrdersSql(const Dialect &d)
{
    return s("SELECT ") + orderColumns(d) + QLatin1String(kOrderJoins) + baseWhere(d) + s(" ORDER BY v.voucher_date, v.voucher_time");
}

// The lines counterpart of bareOrdersSql, with the same conditions and binds; the sort keeps the
// lines of an order together.
QString bareLinesSql(const Dialect &d)
{
    return s("SELECT ") + orderColumns(d) + QLatin1String(kLineColumns) + QLatin1String(kOrderJoins) + QLatin1String(kLineJoins) + baseWhere(d)
        + s(" ORDER BY l.voucherdetail_voucher_id, l.VoucherDetail_id");
}

} // namespace docs::board

// With @Type 1 it returns the order lines, with any other value the orders. Both are built from
// the same pieces and conditions so that the lines match the listed orders. Each optional filter
// adds its condition and its bind together, and the return value is 1 however many rows are found.
KOVIRA_DEFINE_PROCEDURE(Vouchers_CustomerOrdersView4Main, false, [](ProcContext &ctx) -> int {
    const Dialect &d = ctx.dialect();
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const bool lines = ctx.integer(s("@Type")) == 1;
    Binds b;
    b.add(s("c"), company);
    b.add(s("codes"), docs::orders::orderCodeIds(ctx, user, company, 1));
    const qint64 shop = ctx.integer(s("@Shop_ID"));
    b.add(s("shops"), shop > 0 ? QString::number(shop) : visibleShops(ctx, user));
    b.add(s("d1"), dayOr(ctx, "@Date1", QDate(1900, 1, 1)));
    // One day is added because the condition is "before :d2": with @Date2 5 March the bound is 6
    // March, so an order of 5 March at 18:30 is still included.
    b.add(s("d2"), dayOr(ctx, "@Date2", QDate(2222, 1, 1)).addDays(1));
    // baseWhere comes last because the filters below are appended to it with AND.
    QString sql = s("SELECT ") + orderColumns(d) + (lines ? QLatin1String(kLineColumns) : QLatin1String()) + QLatin1String(kOrderJoins)
        + (lines ? QLatin1String(kLineJoins) : QLatin1String()) + baseWhere(d);

    if (const qint64 customer = ctx.integer(s("@Customer_ID")); customer > 0) {
        sql += s(" AND v.voucher_Customer_ID = :cust");
        b.add(s("cust"), customer);
    }
    // The stage is read as text because 0 is a real stage: "0" lists only the first stage, while
    // empty text lists every stage.
    const QString stage = ctx.text(s("@voucher_order4main")).trimmed();
    if (!stage.isEmpty()) {
        bool ok = false;
        const int n = stage.toInt(&ok);
        if (!ok)
            ctx.fail(s("Μη έγκυρο στάδιο παραγγελίας «%1».").arg(stage));
        sql += s(" AND COALESCE(v.voucher_order4main, 0) = :stage");
        b.add(s("stage"), n);
    }
    // The lines are never narrowed by the product: a listed order shows all of them.
    if (const qint64 product = ctx.integer(s("@Product_ID")); product != 0 && !lines) {
        // EXISTS instead of a join keeps one row per order even when the product is on several of
        // its lines.
        sql += s(" AND EXISTS (SELECT 1 FROM VouchersDetails fp WHERE fp.voucherdetail_voucher_id = v.Voucher_id AND fp.voucherdetail_product_id = :prod)");
        b.add(s("prod"), product);
    }
    // This filter applies to the lines as well, but it picks orders: an order with one product of
    // the category returns its other lines too.
    if (const qint64 category = ctx.integer(s("@Product_Category_ID")); category != 0) {
        sql += s(" AND EXISTS (SELECT 1 FROM VouchersDetails fc JOIN Products fcp ON fcp.product_id = fc.voucherdetail_product_id"
                 " WHERE fc.voucherdetail_voucher_id = v.Voucher_id AND fcp.product_productcategory_id = :cat)");
        b.add(s("cat"), category);
    }
    // The id settles the order of rows with the same date and time, so they do not change places
    // between refreshes.
    sql += lines ? s(" ORDER BY l.voucherdetail_voucher_id, l.VoucherDetail_id") : s(" ORDER BY v.voucher_date, v.voucher_time, v.Voucher_id");
    ctx.returnRows(sql, b);
    return 1;
});

// Moves the selected orders one stage forward (@Type 0) or back (@Type 1), within 0 to 2. Orders
// already at the end are left alone and not counted: with stages 1 and 2 and @Type 0, the first
// becomes 2, the second stays, and the result is 1. Any other type or an empty list changes
// nothing and returns 0.
KOVIRA_DEFINE_PROCEDURE(UpdateVoucher_order4main, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const int type = ctx.integer(s("@Type"));
    if (type != 0 && type != 1)
        return 0;
    // Spaces are removed first, so that "5, 6" is read as "5,6" and repeated ids are found
    // whatever their spacing.
    const QString list = IdList::distinct(ctx.text(s("@Voucher_ids")).remove(u' '));
    if (list.isEmpty())
        return 0;
    if (!IdList::isValid(list))
        ctx.fail(s("Μη έγκυρη λίστα παραστατικών."));
    // One statement for the whole selection: a failure on any order moves none.
    const QString sql = type == 0 ? s("UPDATE Vouchers SET voucher_order4main = COALESCE(voucher_order4main, 0) + 1 WHERE Voucher_Company_ID = :c"
                                      " AND COALESCE(voucher_order4main, 0) < 2 AND %1")
                                  : s("UPDATE Vouchers SET voucher_order4main = COALESCE(voucher_order4main, 0) - 1 WHERE Voucher_Company_ID = :c"
                                      " AND COALESCE(voucher_order4main, 0) > 0 AND %1");
    // The company condition leaves another company's orders untouched even when their ids are in
    // the list.
    return ctx.exec(sql.arg(inIdList(ctx.dialect(), s("Voucher_id"), s(":ids"))), {{s("c"), company}, {s("ids"), list}}).numRowsAffected();
});

// Flags the selected orders in VouchersMores and then hands their customers to Sms2SendInsert in
// one call. It returns the orders newly flagged, while @Queued holds what Sms2SendInsert returned;
// the two can differ, since three orders of one customer count as three flagged but pass one
// customer on.
KOVIRA_DEFINE_PROCEDURE(VoucherMore_SMSCheck, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // Set before anything else so that each early return leaves it at 0.
    ctx.setOutput(s("@Queued"), 0);
    const QString list = IdList::distinct(ctx.text(s("@Voucher_ids")).remove(u' '));
    if (list.isEmpty())
        return 0;
    if (!IdList::isValid(list))
        ctx.fail(s("Μη έγκυρη λίστα παραστατικών."));
    QList<qint64> customers;
    QSet<qint64> seenStatic;
    int flagged = 0;
    for (qint64 id : IdList::split(list)) {
        // One read gives the static id, the customer and whether the order is already flagged; an
        // id of another company gives no row and is skipped.
        const ResultSet r = ctx.select(s("SELECT v.Voucher_StaticID, v.voucher_Customer_ID,"
                                         " (SELECT COUNT(*) FROM VouchersMores m WHERE m.VoucherMore_Voucher_StaticID = v.Voucher_StaticID"
                                         " AND m.VoucherMore_SMSCheck = 1)"
                                         " FROM Vouchers v WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :c"),
                                       {{s("v"), id}, {s("c"), company}});
        if (r.rows.isEmpty() || r.rows.first().at(0).isNull())
            continue;
        const qint64 staticId = r.rows.first().at(0).toLongLong();
        // Passing over flagged orders means that a repeated call does not queue the customer again
        // for them. seenStatic does the same for two ids in the list that share a static id.
        if (r.rows.first().at(2).toLongLong() > 0 || seenStatic.contains(staticId))
            continue;
        seenStatic.insert(staticId);
        // Has to run before the UPDATE, which changes existing rows only and would flag nothing
        // for a static id without a row.
        proc::VoucherMore(ctx, {.User_ID = user, .Voucher_StaticID = staticId});
        // Sets every row of the static id, so the one row the board reads, the lowest id, carries
        // the flag too.
        ctx.exec(s("UPDATE VouchersMores SET VoucherMore_SMSCheck = 1 WHERE VoucherMore_Voucher_StaticID = :s"), {{s("s"), staticId}});
        ++flagged;
        // An order without a customer stays flagged and counted but adds nobody to the list, and a
        // customer with several orders is added once.
        if (const qint64 customer = r.rows.first().at(1).toLongLong(); customer > 0 && !customers.contains(customer))
            customers << customer;
    }
    // Without customers there is nothing to queue, so @Queued keeps its 0.
    if (flagged == 0 || customers.isEmpty())
        return flagged;
    // The values are integers, so they need no XML escaping.
    QString xml = QString::fromLatin1(IdList::XmlHeader);
    for (qint64 customer : customers)
        xml += s("<REC ID=\"%1\" />").arg(customer);
    xml += QString::fromLatin1(IdList::XmlFooter);
    ctx.setOutput(s("@Queued"), proc::Sms2SendInsert(ctx, {.User_id = user, .Company_id = company, .Customer_id = xml}).returnValue);
    return flagged;
});

} // namespace kovira
