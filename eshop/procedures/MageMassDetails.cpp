/*
 * Creates or changes the e-shop details of many products on one site, with a single SQL statement
 * for each call. Both procedures run checkMass first and go on only when it returns 0. valueBinds
 * then adds the shared values to the binds particular to the call, so the placeholders in both
 * statements must keep the names it uses. A null value differs between the two: the insert stores
 * it as NULL, the update leaves the column as it was.
 */
#include "eshop/procedures/MageMassDetails.h"

#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "eshop/procedures/MageMirror.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace eshop {
namespace {

// UTF-8 matters here because the failure message is Greek; read as Latin-1 it would be garbled.
QString s(const char *text) { return QString::fromUtf8(text); }

// Takes the name with its @. A null parameter becomes an invalid QVariant, to be bound as NULL;
// other values keep their type, so ids and dates can share this helper.
QVariant nullable(ProcContext &ctx, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return ctx.isNull(n) ? QVariant() : ctx.param(n);
}

// Blank text becomes NULL. In the update COALESCE then keeps the stored text, so the mass update
// can replace a category list or price column but cannot empty it.
QVariant text(ProcContext &ctx, const char *name)
{
    const QString v = ctx.text(QString::fromLatin1(name)).trimmed();
    return v.isEmpty() ? QVariant() : QVariant(v);
}

// The values both calls write, bound by the same names: tax class, categories, status, stock
// scenario, availability, the four price columns and the four dates.
Binds valueBinds(ProcContext &ctx, Binds b)
{
    b.add(s("tax"), nullable(ctx, "@Taxclass_entity_id"));
    b.add(s("cat"), text(ctx, "@Categories_entities_ids"));
    b.add(s("st"), nullable(ctx, "@Status_id"));
    b.add(s("sc"), nullable(ctx, "@Stocksenario_id"));
    b.add(s("av"), nullable(ctx, "@Availability_option_id"));
    b.add(s("f1"), text(ctx, "@Price_field"));
    b.add(s("f2"), text(ctx, "@Special_price_field"));
    b.add(s("f3"), text(ctx, "@Store_price_field"));
    b.add(s("f4"), text(ctx, "@Msrp_price_field"));
    b.add(s("nf"), nullable(ctx, "@News_from"));
    b.add(s("nt"), nullable(ctx, "@News_to"));
    b.add(s("sf"), nullable(ctx, "@Special_from"));
    // Named stt because st already carries the status.
    b.add(s("stt"), nullable(ctx, "@Special_to"));
    return b;
}

// The checks both calls share: the list is ids, all of the company's products; the values fit
// the columns and the site. 0 when they pass, else the refusal code.
int checkMass(ProcContext &ctx, const char *siteParam, bool withSet)
{
    // An empty selection is refused, not treated as a call with nothing to do.
    const QString list = ctx.text(s("@Product_Ids")).trimmed();
    if (list.isEmpty() || !IdList::isValid(list))
        return MageBadValue;
    // Repeated ids must go before the counts are compared: "5,5,7" becomes two ids, and IN finds
    // at most two products. Counting three ids against two rows would reject a good list.
    const QString ids = IdList::distinct(list);
    const int mine = ctx.scalar(s("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_id IN (SELECT id FROM %1)")
                                    .arg(ctx.dialect().idListSource(s(":ids"))),
                                {{s("c"), reference::userCompany(ctx, ctx.integer(s("@User_ID")))}, {s("ids"), ids}})
                         .toInt();
    // An id of another company, or of no product, makes the count fall short. No return follows
    // fail, so the code below relies on it ending the call.
    if (mine != IdList::split(ids).size())
        ctx.fail(s("Η λίστα περιέχει προϊόντα που δεν ανήκουν στην εταιρεία σας. Δεν έγινε καμία αλλαγή."));
    for (const char *f : {"@Price_field", "@Special_price_field", "@Store_price_field", "@Msrp_price_field"})
        if (!isMagePriceField(ctx.text(QString::fromLatin1(f)).trimmed()))
            return MageBadValue;
    // The two procedures spell the parameter differently, @Site_ID and @Site_id, so the caller
    // passes the name.
    const qint64 site = ctx.integer(QString::fromLatin1(siteParam));
    // Needed on its own: siteRowExists lets a null id pass, so with no set, tax class or
    // availability given an unknown site would go unnoticed.
    if (ctx.scalar(s("SELECT COUNT(*) FROM Mage_Sites WHERE site_id = :s"), {{s("s"), site}}).toInt() == 0)
        return MageBadValue;
    // withSet is tested first because the update has no @AttributeSet_Entity_id parameter to read.
    if (!isCategoryList(ctx.text(s("@Categories_entities_ids")).trimmed())
        || (withSet && !siteRowExists(ctx, "Mage_AttributesSets", "attributeset_site_id", "attributeset_entity_id", site, nullable(ctx, "@AttributeSet_Entity_id")))
        || !siteRowExists(ctx, "Mage_TaxClasses", "taxclass_site_id", "taxclass_entity_id", site, nullable(ctx, "@Taxclass_entity_id"))
        || !siteRowExists(ctx, "Mage_Availabilities", "availability_site_id", "availability_option_id", site, nullable(ctx, "@Availability_option_id")))
        return MageBadValue;
    return 0;
}

} // namespace
} // namespace eshop

using namespace eshop;

KOVIRA_DEFINE_PROCEDURE(Mage_Init_MultipleProductsDetails, true, [](ProcContext &ctx) -> int {
    if (const int bad = checkMass(ctx, "@Site_ID", true))
        return ctx.refuse(bad);
    const Dialect &d = ctx.dialect();
    // New rows start visible and synced, while Mage_Init_ProductsDetails starts them with both at
    // 0. NOT EXISTS passes over products that have a row for the site, so calling again with the
    // same list adds nothing. The site is bound as site and site2, which leaves each placeholder
    // used once.
    return ctx
        .exec(s("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_sync, detail_visible, detail_attributeset_entity_id,"
                " detail_taxclass_entity_id, detail_categories_entities_ids, detail_status_id, detail_stocksenario_id, detail_availability_option_id,"
                " detail_price_field, detail_special_price_field, detail_store_price_field, detail_msrp_price_field, detail_news_from_date,"
                " detail_news_to_date, detail_special_from_date, detail_special_to_date)"
                " SELECT p.product_id, :site, 1, 1, :set, :tax, :cat, :st, :sc, :av, :f1, :f2, :f3, :f4, :nf, :nt, :sf, :stt FROM Products p"
                " WHERE p.product_company_id = :c AND %1"
                " AND NOT EXISTS (SELECT 1 FROM Mage_productsDetails x WHERE x.detail_product_id = p.product_id AND x.detail_site_id = :site2)")
                  .arg(inIdList(d, s("p.product_id"), s(":ids"))),
              valueBinds(ctx, {{s("site"), ctx.integer(s("@Site_ID"))},
               {s("set"), nullable(ctx, "@AttributeSet_Entity_id")},
               {s("c"), reference::userCompany(ctx, ctx.integer(s("@User_ID")))},
               {s("ids"), IdList::distinct(ctx.text(s("@Product_Ids")).trimmed())},
               {s("site2"), ctx.integer(s("@Site_ID"))}}))
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(Mage_Update_MultipleProductsDetails, true, [](ProcContext &ctx) -> int {
    // Must come before the update, whose WHERE names the site and the ids but no company.
    if (const int bad = checkMass(ctx, "@Site_id", false))
        return ctx.refuse(bad);
    const Dialect &d = ctx.dialect();
    // Three states: null stays null and keeps the column, 0 gives 0, and any other number gives 1.
    auto flag = [&](const char *name) { return ctx.isNull(QString::fromLatin1(name)) ? QVariant() : QVariant(ctx.integer(QString::fromLatin1(name)) ? 1 : 0); };
    // A date: emptied by its clear flag, else the value given, else as it was.
    auto date = [](const char *column, const char *clear, const char *value) {
        // For the first date this gives "detail_news_from_date = CASE WHEN :cnf = 1 THEN NULL ELSE
        // COALESCE(:nf, detail_news_from_date) END". The clear flag wins even when a date is
        // passed with it.
        return s("%1 = CASE WHEN :%2 = 1 THEN NULL ELSE COALESCE(:%3, %1) END").arg(QLatin1String(column), QLatin1String(clear), QLatin1String(value));
    };
    // COALESCE keeps the stored value where the bind is null: a null :tax leaves tax class 4 at 4,
    // a :tax of 7 makes it 7.
    const QString sql = s("UPDATE Mage_productsDetails SET detail_visible = COALESCE(:vis, detail_visible), detail_sync = COALESCE(:sync, detail_sync),"
                          " detail_taxclass_entity_id = COALESCE(:tax, detail_taxclass_entity_id),"
                          " detail_categories_entities_ids = COALESCE(:cat, detail_categories_entities_ids),"
                          " detail_status_id = COALESCE(:st, detail_status_id), detail_stocksenario_id = COALESCE(:sc, detail_stocksenario_id),"
                          " detail_availability_option_id = COALESCE(:av, detail_availability_option_id),"
                          " detail_price_field = COALESCE(:f1, detail_price_field), detail_special_price_field = COALESCE(:f2, detail_special_price_field),"
                          " detail_store_price_field = COALESCE(:f3, detail_store_price_field), detail_msrp_price_field = COALESCE(:f4, detail_msrp_price_field), ")
                        + QStringList{date("detail_news_from_date", "cnf", "nf"), date("detail_news_to_date", "cnt", "nt"),
                                      date("detail_special_from_date", "csf", "sf"), date("detail_special_to_date", "cst", "stt")}
                              .join(s(", "))
                        + s(" WHERE detail_site_id = :site AND ") + inIdList(d, s("detail_product_id"), s(":ids"));
    // Listed products without a row for the site are neither changed nor counted: ten ids of which
    // seven have rows return 7.
    return ctx
        .exec(sql, valueBinds(ctx, {{s("vis"), flag("@Visible")},
                    {s("sync"), flag("@Sync")},
                    {s("cnf"), ctx.integer(s("@News_from_clear")) ? 1 : 0},
                    {s("cnt"), ctx.integer(s("@News_to_clear")) ? 1 : 0},
                    {s("csf"), ctx.integer(s("@Special_from_clear")) ? 1 : 0},
                    {s("cst"), ctx.integer(s("@Special_to_clear")) ? 1 : 0},
                    {s("site"), ctx.integer(s("@Site_id"))},
                    {s("ids"), IdList::distinct(ctx.text(s("@Product_Ids")).trimmed())}}))
        .numRowsAffected();
});

} // namespace kovira
