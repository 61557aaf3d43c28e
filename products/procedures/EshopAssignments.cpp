/*
 * Sets web-shop attributes on a whole list of products with set-based SQL instead of a loop.
 * idsOf() turns the XML list into a comma list, the choices are checked, and the ids go into the
 * SQL as a filter, joined by the company where Products is read or written. Updates of Products
 * add stamps(), and the two single-column procedures share setColumn(). The specification
 * procedures reach the web-shop rows through pr_linkID. Checks come before the first write, and
 * the code after ctx.fail relies on it not returning.
 */
#include "products/procedures/EshopAssignments.h"

#include "core/model/grid/IdLists.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The listed ids as a checked comma list; a list that is not ids is refused.
QString idsOf(ProcContext &ctx, const char *param)
{
    bool ok = false;
    const QString ids = commaListFromIdXml(ctx.text(s(param)), &ok);
    // An empty list is refused just like an unreadable one.
    if (!ok || ids.isEmpty())
        ctx.fail(s("Μη έγκυρη λίστα προϊόντων."));
    return ids;
}

// The stamps every write of a product carries, as the card's writes do.
QString stamps(ProcContext &ctx)
{
    // The text starts with a comma, so it must follow at least one assignment in a SET clause. The
    // row version is raised from the value stored in each row.
    return s(", product_dateofchange = ") + ctx.dialect().now() + s(", product_LinkSync = 1, product_RowVersion = product_RowVersion + 1");
}

// One product column set on the company's listed products; a product already holding the
// value is not counted. Zero clears the column.
int setColumn(ProcContext &ctx, const QString &column, qint64 value)
{
    const QString ids = idsOf(ctx, "@Products_Ids");
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    // A value of 0 or below becomes a null QVariant, which selects the clearing form of the
    // statement.
    const QVariant v = value > 0 ? QVariant(value) : QVariant();
    Binds binds{{s("c"), company}, {s("ids"), ids}};
    QString changed;
    if (v.isNull()) {
        changed = column + s(" IS NOT NULL");
    } else {
        binds.add(s("v"), value);
        // In SQL, NULL <> :v is not true, so empty columns need their own test. Setting 5 on
        // products holding NULL, 5 and 7 updates two of them and returns 2.
        changed = s("(") + column + s(" IS NULL OR ") + column + s(" <> :v)");
    }
    // The column name is joined into the SQL because a bind cannot stand for a name, so callers
    // must pass a fixed column name.
    QSqlQuery &q = ctx.exec(s("UPDATE Products SET ") + column + (v.isNull() ? s(" = NULL") : s(" = :v")) + stamps(ctx)
                                + s(" WHERE product_company_id = :c AND ") + inIdList(ctx.dialect(), s("product_id"), s(":ids")) + s(" AND ")
                                + changed,
                            binds);
    return q.numRowsAffected();
}

} // namespace

// The sign of @Type picks adding or removing, and 2 or -2 brings in the tied product. Adding
// replaces whatever link a listed product has with this type, tied or not, by one new row.
KOVIRA_DEFINE_PROCEDURE(UpdateProductsTypesConnect, true, [](ProcContext &ctx) -> int {
    const QString ids = idsOf(ctx, "@Products_Ids");
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const qint64 type = ctx.integer(s("@tpID"));
    const qint64 todo = ctx.integer(s("@Type"));
    const qint64 tied = ctx.integer(s("@ForMultipleProduct_id"));
    if (todo != 1 && todo != 2 && todo != -1 && todo != -2)
        ctx.fail(s("Μη έγκυρη ενέργεια."));
    if (ctx.scalar(s("SELECT COUNT(*) FROM ProductsTypes_Ecom WHERE tpID = :t"), {{s("t"), type}}).toInt() != 1)
        ctx.fail(s("Ο τύπος δεν βρέθηκε."));
    const bool withProduct = todo == 2 || todo == -2;
    if (withProduct && tied <= 0)
        ctx.fail(s("Δεν έχετε επιλέξει προϊόν."));
    const QString own = s("product_company_id = :c AND ") + inIdList(ctx.dialect(), s("product_id"), s(":ids"));
    Binds binds{{s("c"), company}, {s("ids"), ids}, {s("t"), type}};
    if (todo < 0) {
        QString sql = s("DELETE FROM ProductsTypesConnect_Ecom WHERE prtp_tpID = :t AND prtp_prID IN (SELECT product_id FROM Products WHERE ") + own
            + s(")");
        // -1 removes the type's links whether or not they are tied; -2 adds the condition on the
        // tied product.
        if (withProduct) {
            sql += s(" AND prtp_conn_prID = :tied");
            binds.add(s("tied"), tied);
        }
        return ctx.exec(sql, binds).numRowsAffected();
    }
    // A missing start or end gets a far limit, so a link sent without dates runs from 2000 to
    // 2222.
    const QDateTime start = ctx.isNull(s("@StartDate")) ? QDateTime(QDate(2000, 1, 1), QTime(0, 0)) : ctx.param(s("@StartDate")).toDateTime();
    const QDateTime end = ctx.isNull(s("@EndDate")) ? QDateTime(QDate(2222, 1, 1), QTime(0, 0)) : ctx.param(s("@EndDate")).toDateTime();
    if (end < start)
        ctx.fail(s("Η ημερομηνία λήξης είναι πριν από την ημερομηνία έναρξης."));
    // Only the day is kept: a start at 14:30 is stored as 00:00 of that day.
    binds.add(s("d1"), QDateTime(start.date(), QTime(0, 0)));
    binds.add(s("d2"), QDateTime(end.date(), QTime(0, 0)));
    QVariant text;
    if (withProduct) {
        // The product the type ties to is named as the card's link grid names it.
        const ResultSet tiedRow = ResultSet::fromQuery(ctx.exec(s("SELECT product_code, product_title FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                                           {{s("p"), tied}, {s("c"), company}}));
        // The tied product is searched within the user's company, so another company's id fails
        // here, before the delete below.
        if (tiedRow.rowCount() != 1)
            ctx.fail(s("Το προϊόν δεν βρέθηκε."));
        text = tiedRow.value(0, s("product_code")).toString() + s(" - ") + tiedRow.value(0, s("product_title")).toString();
    }
    // An untied link stores 0 for the product and NULL for the text.
    binds.add(s("tied"), withProduct ? QVariant(tied) : QVariant(0));
    binds.add(s("txt"), text);
    // One link per product and type: an existing one takes the new period.
    ctx.exec(s("DELETE FROM ProductsTypesConnect_Ecom WHERE prtp_tpID = :t AND prtp_prID IN (SELECT product_id FROM Products WHERE ") + own + s(")"),
             {{s("c"), company}, {s("ids"), ids}, {s("t"), type}});
    // The count covers each listed product of the company, including those whose link was just
    // replaced.
    return ctx.exec(s("INSERT INTO ProductsTypesConnect_Ecom (prtp_prID, prtp_tpID, prtpStartDate, prtpExpiryDate, prtp_conn_prID, prtp_conn_ctID, prtp_Text)"
                      " SELECT product_id, :t, :d1, :d2, :tied, 0, :txt FROM Products WHERE ")
                        + own,
                    binds)
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(UpdateProductsSetProduct_avID, true,
                        [](ProcContext &ctx) -> int { return setColumn(ctx, s("product_avID"), ctx.integer(s("@avID"))); });

KOVIRA_DEFINE_PROCEDURE(UpdateProductsSetProduct_mnfID, true,
                        [](ProcContext &ctx) -> int { return setColumn(ctx, s("product_mnfID"), ctx.integer(s("@mnfID"))); });

KOVIRA_DEFINE_PROCEDURE(UpdateProductsParent, true, [](ProcContext &ctx) -> int {
    const QString ids = idsOf(ctx, "@Products_Ids");
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const qint64 todo = ctx.integer(s("@Type"));
    if (todo != 1 && todo != -1)
        ctx.fail(s("Μη έγκυρη ενέργεια."));
    // Both branches use :c and :ids; :code is added only for the branch that names it.
    Binds binds{{s("c"), company}, {s("ids"), ids}};
    // The listed products and those whose leader is one of them.
    const QString members = s("product_company_id = :c AND (") + inIdList(ctx.dialect(), s("product_id"), s(":ids"))
        + s(" OR product_parent_ecom IN (SELECT l.product_code FROM Products l WHERE l.product_company_id = :c AND ")
        + inIdList(ctx.dialect(), s("l.product_id"), s(":ids")) + s("))");
    if (todo == -1)
        return ctx.exec(s("UPDATE Products SET product_parent_ecom = NULL") + stamps(ctx) + s(" WHERE ") + members + s(" AND product_parent_ecom IS NOT NULL"),
                        binds)
            .numRowsAffected();
    // The parameter is an id, but followers store the leader's product_code, so it is translated
    // here.
    const QVariant code = ctx.scalar(s("SELECT product_code FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                     {{s("p"), ctx.integer(s("@Parent_ecom"))}, {s("c"), company}});
    // Covers an id that matches nothing, a product of another company and a leader with no code
    // for followers to store.
    if (code.isNull() || code.toString().isEmpty())
        ctx.fail(s("Δεν έχετε επιλέξει οδηγό, βάση του οποίου θα ενεργοποιηθούν τα προϊόντα."));
    binds.add(s("code"), code.toString());
    // If C and D follow listed product B, choosing A as leader updates all three and returns 3.
    // Only one step is followed: products led by C stay as they are unless listed themselves.
    return ctx.exec(s("UPDATE Products SET product_parent_ecom = :code") + stamps(ctx) + s(" WHERE ") + members
                        + s(" AND (product_parent_ecom IS NULL OR product_parent_ecom <> :code)"),
                    binds)
        .numRowsAffected();
});

// One query gathers all the counts, and the tests then run in a fixed order: -1 hides -2, which
// hides -3.
KOVIRA_DEFINE_PROCEDURE(ProductsUpdateSameSpecCheck, false, [](ProcContext &ctx) -> int {
    const QString ids = idsOf(ctx, "@Product_IDs");
    Binds binds{{s("c"), ctx.integer(s("@Company_id"))}, {s("ids"), ids}};
    // The left join keeps products without a web-shop row, so that they can be counted as
    // unsynced.
    const QString own = s(" FROM Products p LEFT JOIN ECOM_Products e ON e.pr_linkID = p.product_id WHERE p.product_company_id = :c AND ")
        + inIdList(ctx.dialect(), s("p.product_id"), s(":ids"));
    const ResultSet r = ResultSet::fromQuery(ctx.exec(s("SELECT COUNT(*) AS n, SUM(CASE WHEN e.prID IS NULL THEN 1 ELSE 0 END) AS unsynced,"
                                                   " SUM(CASE WHEN e.prID IS NOT NULL AND COALESCE(e.pr_ctID, 0) <> COALESCE(p.product_ctID, 0)"
                                                   " THEN 1 ELSE 0 END) AS moved, COUNT(DISTINCT COALESCE(p.product_ctID, 0)) AS categories,"
                                                   " MAX(COALESCE(p.product_ctID, 0)) AS category")
                                                     + own,
                                                 binds));
    // With no rows SUM gives NULL, which reads as 0, so n is tested as well: a list with none of
    // the company's products returns -1.
    if (r.value(0, s("n")).toInt() == 0 || r.value(0, s("unsynced")).toInt() > 0)
        return -1;
    if (r.value(0, s("moved")).toInt() > 0)
        return -2;
    if (r.value(0, s("categories")).toInt() != 1)
        return -3;
    // With one distinct category MAX is that category, so 5 and 5 give 5. A missing category
    // counts as 0, so 0 comes back when no product has one.
    return int(r.value(0, s("category")).toLongLong());
});

// The three writes build on each other: add the specification where it is missing, remove its
// captions in this language, insert the new value. Captions in other languages are kept.
KOVIRA_DEFINE_PROCEDURE(sp_KOVIRA_PrepareSpecWithValue, true, [](ProcContext &ctx) -> int {
    const QString ids = idsOf(ctx, "@pr_linkIDs");
    const qint64 language = ctx.integer(s("@lngID"));
    const qint64 spec = ctx.integer(s("@spID"));
    if (ctx.scalar(s("SELECT COUNT(*) FROM Ecom_Languages WHERE lngID = :l"), {{s("l"), language}}).toInt() != 1)
        ctx.fail(s("Η γλώσσα δεν βρέθηκε."));
    if (ctx.scalar(s("SELECT COUNT(*) FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), spec}}).toInt() != 1)
        ctx.fail(s("Το χαρακτηριστικό δεν βρέθηκε."));
    const QString linked = s("SELECT prID FROM ECOM_Products WHERE ") + inIdList(ctx.dialect(), s("pr_linkID"), s(":ids"));
    Binds binds{{s("ids"), ids}, {s("sp"), spec}};
    // NOT EXISTS keeps a repeated call from adding a second specification row to a product.
    ctx.exec(s("INSERT INTO ECOM_ProductsSpecs (prsp_prID, prsp_spID) SELECT prID, :sp FROM ECOM_Products WHERE ")
                 + inIdList(ctx.dialect(), s("pr_linkID"), s(":ids"))
                 + s(" AND NOT EXISTS (SELECT 1 FROM ECOM_ProductsSpecs x WHERE x.prsp_prID = ECOM_Products.prID AND x.prsp_spID = :sp)"),
             binds);
    const QString specRows = s("SELECT prspID FROM ECOM_ProductsSpecs WHERE prsp_spID = :sp AND prsp_prID IN (") + linked + s(")");
    // Removing first means a repeated call replaces the caption instead of adding another beside
    // it.
    ctx.exec(s("DELETE FROM ECOM_ProductsSpecsCaptions WHERE prspcp_lngID = :l AND prspcp_prspID IN (") + specRows + s(")"),
             {{s("ids"), ids}, {s("sp"), spec}, {s("l"), language}});
    // Rows that had the specification before the call are filled too, so the result counts
    // captions written, not specifications added.
    return ctx.exec(s("INSERT INTO ECOM_ProductsSpecsCaptions (prspcp_prspID, prspcp_lngID, prspcpValue) SELECT prspID, :l, :v FROM ECOM_ProductsSpecs"
                      " WHERE prsp_spID = :sp AND prsp_prID IN (")
                        + linked + s(")"),
                    {{s("ids"), ids}, {s("sp"), spec}, {s("l"), language}, {s("v"), ctx.text(s("@prspcpValue"))}})
        .numRowsAffected();
});

} // namespace kovira
