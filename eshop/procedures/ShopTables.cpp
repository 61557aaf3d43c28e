/*
 * Runs the SQL of the shop database's procedures: reading orders, languages and the run log,
 * setting and clearing an order's link to a document, and rebuilding the joined specification
 * texts. The two link procedures carry their condition in the UPDATE itself, so the row's state at
 * that moment decides whether the write takes. rebuildOptimizedSpecs is a plain function taking
 * the context, so another procedure can run it for one product, while
 * sp_ECOM_Products_SpecsOptimize runs it for a whole language.
 */
#include "eshop/procedures/ShopTables.h"

#include "database/Procedure.h"

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

KOVIRA_DEFINE_PROCEDURE(Ecom_ShopCompany, false, [](ProcContext &ctx) -> int {
    return int(ctx.scalar(s("SELECT set_Company_linkID FROM ECOM_Settings WHERE setID = 1")).toLongLong());
});

KOVIRA_DEFINE_PROCEDURE(Ecom_OrdersList, false, [](ProcContext &ctx) -> int {
    const qint64 top = ctx.integer(s("@Top"));
    // The left join keeps an order whose customer row is missing, with the customer columns null.
    // orderAmount is multiplied by 0.01, so 1250 is returned as an Amount of 12.50. A negative
    // @Top adds no limit, just like 0.
    ctx.returnRows(s("SELECT o.orderID, o.order_custID, o.orderRef, o.order_voucherID, o.orderAmount, o.orderRunning, o.orderValid, o.orderResults,"
                     " o.orderCreatedDate, o.orderModifiedDate, o.orderShop, o.orderCurrency, c.cust_linkCode, c.custFirstName, c.custLastName,"
                     " COALESCE(o.order_voucherID, 0) AS voucherID, o.orderAmount * 0.01 AS Amount"
                     " FROM ECOM_Orders o LEFT JOIN Ecom_Customers c ON c.custID = o.order_custID ORDER BY o.orderID DESC")
                   + (top > 0 ? ctx.dialect().limit(top) : QString()));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_OrderXml, false, [](ProcContext &ctx) -> int {
    const ResultSet r = ctx.select(s("SELECT orderXMLData FROM ECOM_Orders WHERE orderID = :o"), {{s("o"), ctx.integer(s("@orderID"))}});
    // An order whose XML is null still returns 1, with empty text. The return value, not the text,
    // tells it from a missing order.
    if (r.rowCount() == 0)
        return 0;
    ctx.setOutput(s("@OrderXML"), r.rows.at(0).at(0).toString());
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_SetOrderLink, true, [](ProcContext &ctx) -> int {
    const Binds b{{s("v"), ctx.integer(s("@voucherID"))}, {s("o"), ctx.integer(s("@orderID"))}, {s("v2"), ctx.integer(s("@voucherID"))}};
    // An order holding 0 or -3 takes voucher 57; one holding 41 stays as it is. An order that
    // already holds 57 passes the condition again, and only its modified date moves.
    ctx.exec(s("UPDATE ECOM_Orders SET order_voucherID = :v, orderModifiedDate = ") + ctx.dialect().now()
                 + s(" WHERE orderID = :o AND (order_voucherID IS NULL OR order_voucherID <= 0 OR order_voucherID = :v2)"),
             b);
    // The answer comes from the row as it now stands, so repeating a successful call returns 1
    // again, while an order linked elsewhere fails the comparison.
    return ctx.scalar(s("SELECT COUNT(*) FROM ECOM_Orders WHERE orderID = :o AND order_voucherID = :v"),
                      {{s("o"), ctx.integer(s("@orderID"))}, {s("v"), ctx.integer(s("@voucherID"))}})
                   .toInt() == 1
               ? 1
               : 0;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_ResetOrderLink, true, [](ProcContext &ctx) -> int {
    // If the order was linked to 60 in the meantime, a reset for 57 matches nothing and returns 0.
    // The 0 written here is one of the values Ecom_SetOrderLink accepts as free, so the order can
    // be linked again.
    return ctx.exec(s("UPDATE ECOM_Orders SET order_voucherID = 0, orderModifiedDate = ") + ctx.dialect().now()
                        + s(" WHERE orderID = :o AND order_voucherID = :v"),
                    {{s("o"), ctx.integer(s("@orderID"))}, {s("v"), ctx.integer(s("@voucherID"))}})
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(Ecom_LanguagesList, false, [](ProcContext &ctx) -> int {
    ctx.returnRows(s("SELECT lngID, lngTitle FROM Ecom_Languages ORDER BY lngID"));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_RunLog, false, [](ProcContext &ctx) -> int {
    ctx.returnRows(s("SELECT ID, StoredProcedure, StartDatetime, FinishDatetime FROM ECOM_KOVIRA_TO_ZONVEX ORDER BY ID DESC"));
    return 1;
});

namespace eshop {

// Old rows are deleted before the values are read, so a product whose values are all empty ends
// with no row rather than a stale one. A product of 0 or below means the whole language.
int rebuildOptimizedSpecs(ProcContext &ctx, qint64 language, qint64 product)
{
    // Shared by the DELETE and the SELECT; :p is added only when the SQL of both names it.
    Binds binds{{s("l"), language}};
    QString one;
    if (product > 0) {
        one = s(" AND p.prsp_prID = :p");
        binds.add(s("p"), product);
        ctx.exec(s("DELETE FROM ECOM_ProductsSpecsOptimized WHERE pso_lngID = :l AND pso_prID = :p"), binds);
    } else {
        ctx.exec(s("DELETE FROM ECOM_ProductsSpecsOptimized WHERE pso_lngID = :l"), binds);
    }
    // Read in order and joined here: string aggregation keeps no order alike on both engines.
    const ResultSet rows = ctx.select(s("SELECT p.prsp_prID, c.prspcpValue FROM ECOM_ProductsSpecs p JOIN ECOM_ProductsSpecsCaptions c"
                                        " ON c.prspcp_prspID = p.prspID AND c.prspcp_lngID = :l LEFT JOIN ECOM_Specs sp ON sp.spID = p.prsp_spID"
                                        " WHERE c.prspcpValue IS NOT NULL AND c.prspcpValue <> ''")
                                          + one + s(" ORDER BY p.prsp_prID, sp.spSort, p.prsp_spID"),
                                      binds);
    int written = 0;
    // The outer loop has no step of its own: the inner one moves i past all rows of one product.
    // Products 7, 7, 9 give two rows written. This relies on the sort by prsp_prID; unsorted rows
    // would give a product several rows.
    for (int i = 0; i < rows.rowCount();) {
        const qint64 id = rows.rows.at(i).at(0).toLongLong();
        QStringList values;
        for (; i < rows.rowCount() && rows.rows.at(i).at(0).toLongLong() == id; ++i)
            values << rows.rows.at(i).at(1).toString();
        // The text is cut to 4000 characters after joining, so a long list can end in the middle
        // of a value.
        ctx.exec(s("INSERT INTO ECOM_ProductsSpecsOptimized (pso_prID, pso_lngID, psoValues) VALUES (:p, :l, :v)"),
                 {{s("p"), id}, {s("l"), language}, {s("v"), values.join(s(", ")).left(4000)}});
        ++written;
    }
    return written;
}

} // namespace eshop

KOVIRA_DEFINE_PROCEDURE(sp_ECOM_Products_SpecsOptimize, true, [](ProcContext &ctx) -> int {
    const qint64 language = ctx.integer(s("@lngID"));
    // Checked before the rebuild, so an unknown language is refused with nothing deleted.
    if (ctx.scalar(s("SELECT COUNT(*) FROM Ecom_Languages WHERE lngID = :l"), {{s("l"), language}}).toInt() != 1)
        return ctx.refuse(-1);
    return eshop::rebuildOptimizedSpecs(ctx, language, 0);
});

} // namespace kovira
