/*
 * Defines the synchronisation actions and keeps the record of their runs. Each action pairs a
 * select on the main database with a shop table, its key columns and its value columns.
 * Kovira_Ecom_RunOpen looks an action up and inserts a run without an end, Kovira_Ecom_SourceRows
 * returns the rows of the action's select, and Kovira_Ecom_RunClose or Kovira_Ecom_Unlock sets the
 * end. That end is what lets the company open its next run, so a run left open blocks the actions
 * that follow.
 */
#include "eshop/procedures/SyncActions.h"

#include "core/model/lists/CompanyLists.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

namespace kovira {

namespace eshop {

// Stands outside the unnamed namespace because the header declares it for other files too.
QString s(const char *t) { return QString::fromUtf8(t); }

namespace {
QStringList l(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromUtf8(n);
    return out;
}
// A product the web shop or the B2B site shows.
const char *const kWebProduct = " FROM Products WHERE product_company_id = :c AND COALESCE(Product_notActive, 0) = 0"
                                " AND (COALESCE(product_eshopisActive, 0) = 1 OR COALESCE(product_b2bisActive, 0) = 1)";
} // namespace

// The list is built on the first call and lives as long as the program, so the pointers syncAction
// hands out stay valid. They point into this list and must not be deleted.
const QList<SyncAction> &syncActions()
{
    // Each select list has to give the keys first and then the columns, equal in number and order:
    // t.prtp_prID, t.prtp_tpID and the two dates fill prtp_pr_linkID, prtp_tpID, prtpStartDate and
    // prtpExpiryDate. Kovira_Ecom_Products sends a constant 1 for prActive and
    // Kovira_Ecom_ProductsDelete a 0, so a product shown again becomes active with the next
    // product run. Prices and deactivations are updateOnly, as they carry too few columns to make
    // a product row. The quotes in "ctID" are part of the stored key name.
    static const QList<SyncAction> all{
        {s("Kovira_Ecom_ProductsTypes"), s("SELECT tpID, tpTitle, tpCode FROM ProductsTypes_Ecom ORDER BY tpID"), s("ECOM_ProductsTypes"),
         l({"tpID"}), l({"tpTitle", "tpCode"})},
        {s("Kovira_Ecom_ProductsTypesConnect"),
         s("SELECT t.prtp_prID, t.prtp_tpID, t.prtpStartDate, t.prtpExpiryDate FROM ProductsTypesConnect_Ecom t"
           " JOIN Products p ON p.product_id = t.prtp_prID WHERE p.product_company_id = :c ORDER BY t.prtp_prID, t.prtp_tpID"),
         s("ECOM_ProductsTypesConnect"), l({"prtp_pr_linkID", "prtp_tpID"}), l({"prtpStartDate", "prtpExpiryDate"})},
        // The passwords are kept here only as the hash the shop verifies against.
        {s("Kovira_Ecom_Customers"),
         s("SELECT Customer_id, Customer_Code, Customer_Firstname, Customer_Lastname, Customer_email, Customer_eshopUsername,"
           " Customer_eshopPassword, Customer_b2bUsername, Customer_b2bPassword, COALESCE(Customer_eshopisActive, 0), COALESCE(Customer_b2bisActive, 0)"
           " FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1"
           " AND (COALESCE(Customer_eshopisActive, 0) = 1 OR COALESCE(Customer_b2bisActive, 0) = 1) ORDER BY Customer_id"),
         s("Ecom_Customers"), l({"cust_linkID"}),
         l({"cust_linkCode", "custFirstName", "custLastName", "custEmail", "custUsername", "custPassword", "custB2BUsername", "custB2BPassword",
            "custB2E", "custB2B"})},
        {s("Kovira_Ecom_Countries"),
         s("SELECT country_id, country_title, country_code, country_sort, COALESCE(country_eshopisActive, 0), COALESCE(country_b2bisActive, 0)"
           " FROM Countries ORDER BY country_id"),
         s("ECOM_Countries"), l({"cn_linkID"}), l({"cnTitle", "cnCode", "cnSort", "cnB2E", "cnB2B"})},
        {s("Kovira_Ecom_ProductsCategories"),
         s("SELECT \"ctID\", ctTitle, ctTreeIDs, ctParentID, ctSort, ctB2E, ctB2B FROM ProductsCategories_ECOM ORDER BY \"ctID\""),
         s("ECOM_Categories"), l({"\"ctID\""}), l({"ctTitle", "ctTreeIDs", "ctParentID", "ctSort", "ctB2E", "ctB2B"})},
        {s("Kovira_Ecom_Products"),
         s("SELECT product_id, product_code, product_title, product_ctID, product_measures_id, product_mnfID, product_avID, product_priceLianikhs,"
           " COALESCE(product_eshopisActive, 0), COALESCE(product_b2bisActive, 0), 1")
             + QString::fromLatin1(kWebProduct) + s(" ORDER BY product_id"),
         s("ECOM_Products"), l({"pr_linkID"}),
         l({"prCode", "prTitle", "pr_ctID", "pr_msID", "pr_mnfID", "pr_avID", "prPrice", "prB2E", "prB2B", "prActive"}), false, true},
        {s("Kovira_Ecom_ProductsManufacturers"), s("SELECT mnfID, mnfCode, mnfTitle, mnfSort, mnfB2E, mnfB2B FROM ProductsManufacturers_ecom ORDER BY mnfID"),
         s("ECOM_Manufacturers"), l({"mnfID"}), l({"mnfCode", "mnfTitle", "mnfSort", "mnfB2E", "mnfB2B"})},
        {s("Kovira_Ecom_ProductsPrices"), s("SELECT product_id, product_priceLianikhs") + QString::fromLatin1(kWebProduct) + s(" ORDER BY product_id"),
         s("ECOM_Products"), l({"pr_linkID"}), l({"prPrice"}), true},
        {s("Kovira_Ecom_ProductsMeasures"), s("SELECT measure_id, measure_title FROM Measures WHERE measure_Company_ID = :c ORDER BY measure_id"),
         s("ECOM_Measures"), l({"ms_linkID"}), l({"msTitle"})},
        {s("Kovira_Ecom_Specs"), s("SELECT spID, sp_ctID, spCode, spCustom, spB2E, spB2B, spSort, spSearch FROM ECOM_Specs ORDER BY spID"), s("ECOM_Specs"),
         l({"spID"}), l({"sp_ctID", "spCode", "spCustom", "spB2E", "spB2B", "spSort", "spSearch"})},
        // The company's products the shops no longer show are deactivated there.
        {s("Kovira_Ecom_ProductsDelete"),
         s("SELECT product_id, 0 FROM Products WHERE product_company_id = :c AND (COALESCE(Product_notActive, 0) = 1"
           " OR (COALESCE(product_eshopisActive, 0) = 0 AND COALESCE(product_b2bisActive, 0) = 0)) ORDER BY product_id"),
         s("ECOM_Products"), l({"pr_linkID"}), l({"prActive"}), true},
        {s("Kovira_Ecom_ProductsAvailabilities"),
         s("SELECT avID, avTitle, avCode, avSort, avB2E, avB2B FROM ProductsAvailabilities_Ecom ORDER BY avID"), s("ECOM_Availabilities"),
         l({"avID"}), l({"avTitle", "avCode", "avSort", "avB2E", "avB2B"})},
    };
    return all;
}

int queuedActions(Database &db, const QString &table)
{
    // The test has to come first, since counting a table that does not exist would be a failing
    // statement.
    if (!lists::tableExists(db, table))
        return -1;
    // The name is one of this code's own tables, never outside input.
    return db.scalar(s("SELECT COUNT(*) FROM ") + table).toInt();
}

const SyncAction *syncAction(const QString &procedure)
{
    // Names are compared without regard to case. The result is null for an unknown name, so
    // callers must test it before use.
    for (const SyncAction &a : syncActions())
        if (a.procedure.compare(procedure, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

} // namespace eshop

using namespace eshop;
using eshop::s;

KOVIRA_DEFINE_PROCEDURE(Kovira_Ecom_RunOpen, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    // The run belongs to the company found for the acting user, and so do the end and the rows in
    // the procedures below.
    const qint64 company = reference::userCompany(ctx, user);
    const SyncAction *action = syncAction(ctx.text(s("@Action")));
    if (!action)
        ctx.fail(s("Άγνωστη διαδικασία συγχρονισμού."));
    // This comes before the insert, so a refused run leaves no row behind. A count of 3 sets
    // @Queued and refuses, 0 sets it and goes on, and -1 (no queue table) goes on with @Queued
    // left unset. @CheckQueue alone decides here; the action's own checkQueue is not consulted.
    if (ctx.integer(s("@CheckQueue")) != 0) {
        const int queued = queuedActions(ctx.db(), s("Quillmart_Import_Actions"));
        if (queued >= 0)
            ctx.setOutput(s("@Queued"), queued);
        if (queued > 0)
            return SyncQueueWaiting;
    }
    // The partial unique index over the runs without an end lets one in per company.
    const int opened = ctx.exec(s("INSERT INTO KoviraToEcom (KoviraToEcom_Company_ID, KoviraToEcom_Procedure, KoviraToEcom_User_ID, KoviraToEcom_Start)"
                                  " VALUES (:c, :p, :u, :t) ON CONFLICT DO NOTHING"),
                                {{s("c"), company}, {s("p"), action->procedure}, {s("u"), user}, {s("t"), QDateTime::currentDateTime()}})
                           .numRowsAffected();
    // ON CONFLICT DO NOTHING turns a clash with the index into zero inserted rows. Test and insert
    // are thus one statement, and two callers at the same moment cannot both open a run.
    if (opened != 1)
        return SyncRunOpen;
    // The new id is found as the company's one run without an end. This depends on the same index:
    // with two open runs the query could return the wrong one.
    return int(ctx.scalar(s("SELECT KoviraToEcom_id FROM KoviraToEcom WHERE KoviraToEcom_Company_ID = :c AND KoviraToEcom_End IS NULL"),
                          {{s("c"), company}})
                   .toLongLong());
});

KOVIRA_DEFINE_PROCEDURE(Kovira_Ecom_RunClose, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // Asking for a missing end keeps the first end time: a second close changes nothing and
    // returns 0. The company condition keeps a run id of another company from being closed here.
    return ctx.exec(s("UPDATE KoviraToEcom SET KoviraToEcom_End = :t WHERE KoviraToEcom_id = :r AND KoviraToEcom_Company_ID = :c"
                      " AND KoviraToEcom_End IS NULL"),
                    {{s("t"), QDateTime::currentDateTime()}, {s("r"), ctx.integer(s("@Run_id"))}, {s("c"), company}})
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(Kovira_Ecom_Unlock, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // Takes no run id, so it also ends a run whose id was lost, for example when the program
    // stopped before closing it. A later Kovira_Ecom_RunClose for that run then returns 0.
    return ctx.exec(s("UPDATE KoviraToEcom SET KoviraToEcom_End = :t WHERE KoviraToEcom_Company_ID = :c AND KoviraToEcom_End IS NULL"),
                    {{s("t"), QDateTime::currentDateTime()}, {s("c"), company}})
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(Kovira_Ecom_SourceRows, false, [](ProcContext &ctx) -> int {
    // An unknown action returns 0 without rows here, where Kovira_Ecom_RunOpen fails with a
    // message. No open run is looked for either, so opening one first is up to the caller.
    const SyncAction *action = syncAction(ctx.text(s("@Action")));
    if (!action)
        return 0;
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    Binds b;
    // Lists common to all companies, such as the countries, have no :c in their select, so it is
    // bound only where it occurs. The test is a plain text search: a source with another parameter
    // starting with :c, say :ct, would pass it as well.
    if (action->source.contains(QLatin1String(":c")))
        b.add(s("c"), company);
    ctx.returnRows(action->source, b);
    return 1;
});

} // namespace kovira
