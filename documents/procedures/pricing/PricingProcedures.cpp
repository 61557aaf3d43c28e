// The database side of pricing a document line: the product lookup for lines
// (`SelectProduct4Voucher`), the VAT state a line takes (`Voucher_GetVatstatePercentage`),
// the customer's own agreements (`SelectProductInAgreements`) and the price policies
// (`Voucher_ProductBPs`, `Voucher_ProductBPsAll`). The group agreements and the price of a
// named level are the reference tables' `SelectProductInCustomersGroupsAgreements` and
// `SelectProductDefaultPrice`, called here by name.
#include "documents/procedures/pricing/PricingProcedures.h"
#include "reference/procedures/tables/TablesProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/Money.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "documents/procedures/pricing/PricingRules.h"
#include "reference/procedures/ReferenceScope.h"

using namespace kovira;
using namespace kovira::docs::pricing;

namespace {

// Every SQL text and parameter name below goes through this helper, which decodes the literal as
// UTF-8 into a new QString on each call.
QString s(const char *text) { return QString::fromUtf8(text); }

// Runs SelectParameter for the user and hands back its @Value1 as plain text. The procedure's
// return code is not looked at, so a setting without a value comes out as an empty string; callers
// trim and parse the text and must cope with that.
QString userParameter(ProcContext &ctx, qint64 user, const QString &code)
{
    const ProcResult p = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code});
    return p.output(s("@Value1")).toString();
}

// The references of a product that agreements, price policies and VAT rules are matched against. A
// NULL column is read as 0, so 0 means "not set" throughout the matching code.
struct ProductKeys {
    qint64 company = 0;
    qint64 category = 0;
    qint64 manufacturer = 0;
    qint64 type = 0;
    qint64 bp = 0;
};

// An empty optional means there is no such product, which callers must tell apart from a product
// whose references are all 0. The company is returned but not checked here: each caller compares
// it with the company it works for, or takes it as that company.
std::optional<ProductKeys> productKeys(ProcContext &ctx, qint64 product)
{
    const ResultSet rs = ctx.select(s("SELECT product_company_id, product_productcategory_id, product_manufacturer_id,"
                                      " product_manufacturerType_id, product_BP_id FROM Products WHERE product_id = :id"),
                                    {{s("id"), product}});
    if (rs.rowCount() == 0)
        return std::nullopt;
    const QVariantList &r = rs.rows.at(0);
    // The values are taken by position, so the order of the SELECT list and of the fields in
    // ProductKeys must stay the same.
    return ProductKeys{r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toLongLong(), r.at(3).toLongLong(), r.at(4).toLongLong()};
}

// Company of a customer or a customer group; 0 when there is none.
qint64 customerCompany(ProcContext &ctx, qint64 customer)
{
    return ctx.scalar(s("SELECT Customer_Company_ID FROM Customers WHERE Customer_id = :id"), {{s("id"), customer}}).toLongLong();
}

qint64 groupCompany(ProcContext &ctx, qint64 group)
{
    return ctx.scalar(s("SELECT CustomerGroup_company_id FROM CustomersGroups WHERE CustomerGroup_id = :id"), {{s("id"), group}}).toLongLong();
}

// What a price lookup found. The meaning of a positive code depends on who filled it:
// customerAgreement sets 1 for any row that fits, while productBPs sets 1 for a policy, 2 for a
// group agreement and 3 for the customer's agreement.
struct Lookup {
    int code = 0;
    Money discount;
    Money price;
    QString title;
};

// The customer's own agreement for the product: the row for the product itself, else the
// most particular row whose category, manufacturer and type (each when set) all fit it.
Lookup customerAgreement(ProcContext &ctx, qint64 customer, qint64 product, const ProductKeys &keys)
{
    Lookup out;
    // All of the customer's rows are read and scored in code rather than filtered in SQL. The
    // order by id matters, because between equal scores the earlier row is kept.
    const ResultSet rows = ctx.select(s("SELECT CustomerAgreement_Product_id, CustomerAgreement_ProductCategory_id,"
                                        " CustomerAgreement_Manufacturer_id, CustomerAgreement_ManufacturerType_id,"
                                        " CustomerAgreement_Discount, CustomerAgreement_Price FROM CustomersAgreements"
                                        " WHERE CustomerAgreement_Customer_id = :c ORDER BY CustomerAgreement_id"),
                                      {{s("c"), customer}});
    int best = -1;
    int bestScore = -1;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QVariantList &r = rows.rows.at(i);
        const qint64 p = r.at(0).toLongLong(), c = r.at(1).toLongLong(), m = r.at(2).toLongLong(), t = r.at(3).toLongLong();
        int score = -1;
        // A row that names a product is judged by that product alone: 100 when it is this one,
        // otherwise out, even if its category or manufacturer would fit. A row with neither a
        // product nor any of the three references keeps -1 and is never chosen.
        if (p != 0) {
            score = p == product ? 100 : -1;
        } else if (c != 0 || m != 0 || t != 0) {
            // A reference left at 0 in the row fits any product, but one that is set must be
            // equal. One that differs rules the whole row out.
            const bool fits = (c == 0 || c == keys.category) && (m == 0 || m == keys.manufacturer) && (t == 0 || t == keys.type);
            if (fits)
                score = (t != 0 ? 4 : 0) + (m != 0 ? 2 : 0) + (c != 0 ? 1 : 0);
        }
        // The strict comparison does two things: a row scored -1 never replaces the starting
        // value, and of two rows with the same score the one with the lower id stays.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best < 0)
        return out;
    out.discount = Money::fromVariant(rows.rows.at(best).at(4)).round(2);
    out.price = Money::fromVariant(rows.rows.at(best).at(5)).round(2);
    // The code says that a row fits, not that it gives anything: it is 1 even when discount and
    // price are both 0. productBPs therefore tests the amounts and not this code.
    out.code = 1;
    return out;
}

// The product's pricing category: its own, else the first category row for its category,
// manufacturer and type, then category and manufacturer, then the category alone.
qint64 pricingCategory(ProcContext &ctx, const ProductKeys &keys)
{
    // A category set on the product itself is returned at once, so the rows of BPs are not
    // searched, and not even checked for that id.
    if (keys.bp != 0)
        return keys.bp;
    // COALESCE makes a NULL reference equal to 0. Every step keeps the product's category as a
    // condition, so a row without a category is found only for a product without one.
    const QString base = s("SELECT BP_id FROM BPs WHERE COALESCE(BP_ProductCategory_id, 0) = :c");
    // The steps run from the most to the least particular, and each asks for 0 in the references
    // it leaves out. For category 7, manufacturer 3, type 5 they look for (7, 3, 5), then (7, 3,
    // 0), then (7, 0, 0). A row (7, 3, 6) is for another type and is found by none of them.
    const QList<std::pair<QString, Binds>> steps{
        {base + s(" AND COALESCE(BP_Manufacturer_id, 0) = :m AND COALESCE(BP_ManufacturerType_id, 0) = :t ORDER BY BP_id"),
         {{s("c"), keys.category}, {s("m"), keys.manufacturer}, {s("t"), keys.type}}},
        {base + s(" AND COALESCE(BP_Manufacturer_id, 0) = :m AND COALESCE(BP_ManufacturerType_id, 0) = 0 ORDER BY BP_id"),
         {{s("c"), keys.category}, {s("m"), keys.manufacturer}}},
        {base + s(" AND COALESCE(BP_Manufacturer_id, 0) = 0 AND COALESCE(BP_ManufacturerType_id, 0) = 0 ORDER BY BP_id"),
         {{s("c"), keys.category}}}};
    for (const auto &[sql, binds] : steps) {
        // With the ORDER BY BP_id of each step, the limit of one row makes the lowest id win among
        // duplicates. The first step that finds a row ends the search.
        const QVariant id = ctx.scalar(sql + ctx.dialect().limit(1), binds);
        if (id.isValid() && !id.isNull())
            return id.toLongLong();
    }
    return 0;
}

// Passes on the @User_id of the procedure that is running, so it belongs in procedures that have a
// parameter with exactly that name. The price is returned as the procedure gives it, without
// rounding.
Money namedLevelPrice(ProcContext &ctx, qint64 product, const QString &level)
{
    const ProcResult r = proc::SelectProductDefaultPrice(ctx, {.User_id = ctx.param(s("@User_id")), .Product_ID = product, .DefaultPrice = level});
    return Money::fromVariant(r.output(s("@tempPrice")));
}

// `Voucher_ProductBPs` for a customer group already known to be the company's (0: none).
Lookup productBPs(ProcContext &ctx, qint64 company, qint64 customer, qint64 group, qint64 product, Money quantity, const QString &title)
{
    Lookup out;
    out.title = title;
    const std::optional<ProductKeys> keys = productKeys(ctx, product);
    // A product that is unknown or belongs to another company ends the lookup with code 0 and the
    // title that was passed in.
    if (!keys || keys->company != company)
        return out;
    // A customer of another company is treated as no customer. The lookup goes on, so the group's
    // agreement or policy can still give a price, and only step 4 is skipped.
    if (customer != 0 && customerCompany(ctx, customer) != company)
        customer = 0;

    // 1. The group's agreements come first.
    if (group != 0
        && ctx.scalar(s("SELECT COUNT(*) FROM CustomersGroupsAgreements WHERE CustomerGroupAgreement_CustomerGroup_id = :g"), {{s("g"), group}})
                   .toLongLong()
               > 0) {
        // Reached only when the group has at least one agreement; the count before it saves the
        // nested procedure call for groups that have none.
        const ProcResult a = proc::SelectProductInCustomersGroupsAgreements(ctx, {.User_id = ctx.param(s("@User_id")), .CustomerGroup_id = group, .Product_id = product, .Quantity = quantity.toDouble()});
        const Money d = Money::fromVariant(a.output(s("@Discount")));
        const Money p = Money::fromVariant(a.output(s("@Price")));
        const QString t = a.output(s("@Title")).toString();
        // Only positive amounts are taken over, so whatever else the agreement lookup returns
        // leaves discount and price at 0 for the steps that follow.
        if (d.isPositive())
            out.discount = d;
        if (p.isPositive())
            out.price = p;
        // The title is taken even when neither amount is positive. It then stays in the result
        // through the later steps, whichever of them supplies the price.
        if (!t.isEmpty())
            out.title = t;
        // One positive amount is enough for the group's agreement to win. The return here is what
        // keeps the policy and the customer's own agreement from replacing it.
        if (out.discount.isPositive() || out.price.isPositive()) {
            out.code = 2;
            return out;
        }
    }

    // 2, 3. The policy line of the product's pricing category for the group.
    const qint64 bp = group != 0 ? pricingCategory(ctx, *keys) : 0;
    if (bp != 0) {
        // The lines of one pricing category and group are its quantity tiers. They are read by id,
        // and pickTier chooses among them by their minimum quantity.
        const ResultSet rows = ctx.select(s("SELECT BPDiscount_PriceType, BPDiscount_DefaultPrice, BPDiscount_Price, BPDiscount_Ratio,"
                                            " BPDiscount_discount, BPDiscount_MinQuantity FROM BpsDiscounts"
                                            " WHERE BPDiscount_BP_id = :bp AND BPDiscount_CustomerGroup_id = :g ORDER BY BPDiscount_id"),
                                          {{s("bp"), bp}, {s("g"), group}});
        // Having no lines at all differs from being below every tier: here the lookup simply goes
        // on to the customer's own agreement.
        if (rows.rowCount() > 0) {
            // The list is filled in row order, one entry for each row, because the index that
            // pickTier returns is used below to address the rows themselves.
            QList<Money> minimums;
            for (const QVariantList &r : rows.rows)
                minimums << Money::fromVariant(r.at(5));
            const std::optional<int> row = pickTier(minimums, quantity);
            // Below every quantity tier nothing applies, not even the customer's own agreement.
            if (!row)
                return out;
            const QVariantList &r = rows.rows.at(*row);
            // The fixed price and the ratio are handed over as raw values, so a NULL reaches
            // applyPriceType as NULL and not as 0. The named level is passed as a function, so its
            // price is looked up only if applyPriceType calls it.
            const PriceTypeOutcome o = applyPriceType(r.at(0).toInt(), Money::fromVariant(r.at(4)).round(2), r.at(1).toString(), r.at(2), r.at(3),
                                                      [&](const QString &level) { return namedLevelPrice(ctx, product, level); });
            // A negative code is a refusal of the policy line. It goes back to the caller at once,
            // with discount and price still 0, and the customer's own agreement is not tried.
            if (o.code < 0) {
                out.code = o.code;
                return out;
            }
            // These amounts are provisional: step 4 may still replace them, which is why no code
            // is set yet.
            out.discount = o.discount;
            out.price = o.price;
        }
    }

    // 4. The customer's own agreement wins over the policy.
    if (customer != 0) {
        const Lookup c = customerAgreement(ctx, customer, product, *keys);
        // A row that fits but has no positive amount counts as no agreement, and the policy's
        // amounts stay.
        if (c.discount.isPositive() || c.price.isPositive()) {
            // Both amounts are replaced together and never mixed with the policy's. With a policy
            // discount of 10 and an agreement of price 5 and discount 0, the result is price 5 and
            // discount 0.
            out.discount = c.discount;
            out.price = c.price;
            out.code = 3;
            return out;
        }
    }
    // A policy whose discount and price are both 0 is reported like no policy at all, with code 0.
    out.code = (out.discount.isPositive() || out.price.isPositive()) ? 1 : 0;
    return out;
}

// Writes the amounts and the title only. The code is not an output, so the calling procedure has
// to return it itself.
void setLookupOutputs(ProcContext &ctx, const Lookup &l)
{
    ctx.setOutput(s("@Discount"), l.discount.toVariant());
    ctx.setOutput(s("@Price"), l.price.toVariant());
    ctx.setOutput(s("@Title"), l.title);
}

// The select list shared by both searches of SelectProduct4Voucher. The prefixes p, m, t and c are
// the table aliases set in productFrom, so the two functions must change together; the quoted
// aliases fix the exact spelling of the column names in the result.
QString productColumns()
{
    QString prices;
    // The number is padded to two digits, as the columns are named: 3 gives product_price03 and 20
    // gives product_price20. The single arg call fills both the column and its alias.
    for (int i = 1; i <= 20; ++i)
        prices += QStringLiteral(", p.product_price%1 AS \"product_price%1\"").arg(i, 2, 10, QLatin1Char('0'));
    return s("p.product_id AS \"Product_ID\", p.product_code AS \"product_Code\", p.product_measures_id AS \"Product_Measures_ID\","
             " p.product_title AS \"product_title\", p.product_typos AS \"product_typos\","
             " p.product_productcategory_id AS \"product_productCategory_id\", m.manufacturer_name AS \"manufacturer_name\","
             " t.ManufacturerType_Title AS \"manufacturertype_title\", c.productcategory_title AS \"productcategory_title\","
             " p.product_priceLianikhs AS \"Product_PriceLianikhs\", p.product_priceXodrikhs AS \"Product_PriceXodrikhs\","
             " p.product_priceLastSale AS \"product_priceLastSale\", p.product_priceLastBuy AS \"product_priceLastBuy\","
             " p.product_discount AS \"Product_Discount\", p.product_discount_buys AS \"Product_Discount_Buys\","
             " p.product_freeQuantity AS \"product_freequantity\", p.product_blockedquantity AS \"product_blockedquantity\","
             " p.product_Waiting AS \"product_waiting\", p.product_securityLimit AS \"product_securitylimit\","
             " p.product_OrderLimit AS \"product_orderlimit\", p.product_ProodeftikhImport AS \"product_ProodeftikhImport\","
             " p.product_ProodeftikhExport AS \"product_ProodeftikhExport\", p.product_manufacturer_id AS \"product_manufacturer_id\","
             " p.product_manufacturerType_id AS \"product_manufacturerType_id\", p.product_supplier_id AS \"Product_supplier_id\"")
        + prices
        + s(", p.Product_Reminder AS \"product_reminder\", p.product_IsExpense AS \"product_IsExpense\","
            " p.product_eisfora AS \"product_Eisfora\", p.Product_BarCode AS \"product_barcode\"");
}

QString productFrom()
{
    // The joins are LEFT joins so that a product without a manufacturer, type or category still
    // appears, with NULL in place of the names.
    return s(" FROM Products p LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
             " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
             " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id");
}

} // namespace

// Products for a document line. @Search_Type 0: the product @Product_ID; 1: at most 100
// active products whose title, code or supplier barcode begins with the text or whose
// barcode equals it (a leading or trailing "*" makes every "*" a wildcard; other wildcard
// characters are literal), with the free quantity in the user's document storage. Only
// products of the acting user's company are read.
KOVIRA_DEFINE_PROCEDURE(SelectProduct4Voucher, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(s("@User_ID"));
                     qint64 company = ctx.integer(s("@Company_id"));
                     // A company that is not the acting user's is replaced by -1 instead of being
                     // refused. The query still runs and the caller gets the usual columns, just
                     // without products.
                     if (company <= 0 || reference::userCompany(ctx, user) != company)
                         company = -1;
                     const qint64 searchType = ctx.integer(s("@Search_Type"));
                     if (searchType == 0) {
                         // The lookup by id does not test Product_notActive, unlike the text
                         // search, so an inactive product is still found this way.
                         ctx.returnRows(s("SELECT ") + productColumns() + productFrom() + s(" WHERE p.product_id = :id AND p.product_company_id = :c"),
                                        {{s("id"), ctx.integer(s("@Product_ID"))}, {s("c"), company}});
                         return 1;
                     }
                     // Any other search type succeeds without returning a row set.
                     if (searchType != 1)
                         return 1;
                     QString text = ctx.text(s("@Product_SearchString"));
                     if (text.size() > 500)
                         text.truncate(500);
                     // Escaping has to come before the replacement of "*", or the "%" put in for
                     // it would be escaped too. The text "50%*" becomes "50\%" followed by a
                     // wildcard, while "a*b" has no "*" at either end and keeps it as a literal
                     // character.
                     QString pattern = likeEscape(text);
                     if (text.startsWith(u'*') || text.endsWith(u'*'))
                         pattern.replace(u'*', u'%');
                     // Only the exact value 1, apart from surrounding blanks, extends the search
                     // to the supplier barcodes 1 to 4.
                     const bool allBarcodes = userParameter(ctx, user, s("VoucherSearchProducts_useAllBarcodes")).trimmed() == QLatin1String("1");
                     bool storageOk = false;
                     // A setting that is empty or not a number leaves storageOk false. The storage
                     // is then bound as -1 and the search still runs, only without a free
                     // quantity.
                     const qint64 storage = userParameter(ctx, user, s("ShopStorageForVouchers")).trimmed().toLongLong(&storageOk);
                     const Dialect &d = ctx.dialect();
                     // Column and pattern are folded in the same way, so the two sides compare
                     // alike. The parenthesis opened here is closed after the optional barcode
                     // conditions; without it, their OR would escape the company and active
                     // filters.
                     QString where = s(" WHERE p.product_company_id = :c AND COALESCE(p.Product_notActive, 0) = 0 AND (")
                         + d.fold(s("p.product_title")) + s(" LIKE ") + d.fold(s(":p1")) + s(" ESCAPE '\\' OR ")
                         + d.fold(s("p.product_code")) + s(" LIKE ") + d.fold(s(":p2")) + s(" ESCAPE '\\' OR ")
                         + d.fold(s("p.Product_SupplierBarCode")) + s(" LIKE ") + d.fold(s(":p3")) + s(" ESCAPE '\\' OR ")
                         + d.fold(s("p.Product_BarCode")) + s(" LIKE ") + d.fold(s(":e1")) + s(" ESCAPE '\\'");
                     // The three "begins with" conditions get a "%" at the end. The barcode gets
                     // the bare pattern, so it must match as a whole unless the user typed
                     // wildcards.
                     Binds binds{{s("st"), storageOk ? storage : -1},
                                 {s("c"), company},
                                 {s("p1"), pattern + u'%'},
                                 {s("p2"), pattern + u'%'},
                                 {s("p3"), pattern + u'%'},
                                 {s("e1"), pattern}};
                     if (allBarcodes) {
                         where += s(" OR p.Product_SupplierBarCode1 = :b1 OR p.Product_SupplierBarCode2 = :b2"
                                    " OR p.Product_SupplierBarCode3 = :b3 OR p.Product_SupplierBarCode4 = :b4");
                         // These barcodes are compared with the text as typed, neither folded nor
                         // escaped, so a "*" in it is an ordinary character here.
                         for (const char *b : {"b1", "b2", "b3", "b4"})
                             binds.add(s(b), text);
                     }
                     where += u')';
                     // The subquery adds up the product's rows in the one storage and gives NULL
                     // when there are none. Because of the order by id, a search with more than
                     // 100 hits returns the products with the lowest ids.
                     ctx.returnRows(s("SELECT ") + productColumns()
                                        + s(", (SELECT SUM(ps.prodStorage_FreeQuantity) FROM ProductsStorages ps WHERE ps.prodStorage_product_id = p.product_id"
                                            " AND ps.prodStorage_storage_id = :st) AS \"prodStorage_FreeQuantity\"")
                                        + productFrom() + where + s(" ORDER BY p.product_id") + d.limit(100),
                                    binds);
                     return 1;
                 });

// The VAT state of a product line under the document's regime (a VAT state of the
// company: the regime's class is its vatstate_type; a regime state of category 10 is the
// exempt regime). The product category's VAT category, replaced by the document code's
// link for that category unless the customer is outside those rules; the customer's own
// exemption article first; exempt regime or category: category 10. A category's own VAT
// state overrides the result. Outputs start as 0 / false; returns 1.
KOVIRA_DEFINE_PROCEDURE(Voucher_GetVatstatePercentage, false,
                 [](ProcContext &ctx) {
                     // The outputs are set before anything is read, so the early return for an
                     // unknown product leaves them defined.
                     ctx.setOutput(s("@Vatstate_id"), 0);
                     ctx.setOutput(s("@Percentage"), Money().toVariant());
                     ctx.setOutput(s("@VatExclude_id"), 0);
                     ctx.setOutput(s("@UseOfVoucherCodesConnectToCategories"), false);
                     const std::optional<ProductKeys> keys = productKeys(ctx, ctx.integer(s("@Product_id")));
                     if (!keys)
                         return 1;
                     // The company comes from the product, not from a user. The category,
                     // customer, document code and VAT states are all read under it, so a row of
                     // another company counts as not found.
                     const qint64 company = keys->company;
                     const ResultSet cat = ctx.select(s("SELECT productcategory_VatstateBasicType, ProductCategory_VatState_ID FROM ProductsCategories"
                                                        " WHERE productcategory_id = :id AND productCategory_Company_ID = :c"),
                                                      {{s("id"), keys->category}, {s("c"), company}});
                     // The optional has two different "nothing" values: 0 is a VAT category that
                     // is still searched for, while an empty one, which only a link can set, means
                     // that no search is made.
                     std::optional<qint64> basic = cat.rowCount() ? cat.rows.at(0).at(0).toLongLong() : 0;
                     // The category's own VAT state is read now but applied only at the end, after
                     // the regime has been worked out.
                     const qint64 forced = cat.rowCount() ? cat.rows.at(0).at(1).toLongLong() : 0;

                     bool noVatDiscount = false;
                     qint64 customerExclude = 0;
                     const ResultSet cust = ctx.select(s("SELECT Customer_noVatDiscount, Customer_vatexclude_id FROM Customers"
                                                         " WHERE Customer_id = :id AND Customer_Company_ID = :c"),
                                                       {{s("id"), ctx.integer(s("@Customer_id"))}, {s("c"), company}});
                     if (cust.rowCount()) {
                         noVatDiscount = cust.rows.at(0).at(0).toInt() != 0;
                         customerExclude = cust.rows.at(0).at(1).toLongLong();
                     }

                     qint64 exclude = 0;
                     const qint64 code = ctx.integer(s("@VoucherCode_id"));
                     // A customer with Customer_noVatDiscount set skips the link altogether, so
                     // both its VAT category and its exemption article are left out.
                     if (code > 0 && !noVatDiscount) {
                         const ResultSet links = ctx.select(
                             s("SELECT l.VoucherCodesConnectProductCategories_VatstateBasicType, l.VoucherCodesConnectProductCategories_VatExclude_id"
                               " FROM VouchersCodesConnectProductCategories l JOIN VouchersCodes v ON v.vouchercode_id = l.VoucherCodesConnectProductCategories_VoucherCode_id"
                               " WHERE l.VoucherCodesConnectProductCategories_VoucherCode_id = :code"
                               " AND l.VoucherCodesConnectProductCategories_ProductCategory_id = :cat AND v.vouchercode_company_id = :c"),
                             {{s("code"), code}, {s("cat"), keys->category}, {s("c"), company}});
                         // The link counts only when there is exactly one. With two for the same
                         // document code and category, neither is used and the product category's
                         // own VAT category stays.
                         if (links.rowCount() == 1) {
                             const QVariant b = links.rows.at(0).at(0);
                             // A link without a VAT category finds no VAT state.
                             basic = b.isNull() || b.toString().isEmpty() ? std::nullopt : std::optional<qint64>(b.toLongLong());
                             exclude = links.rows.at(0).at(1).toLongLong();
                             ctx.setOutput(s("@UseOfVoucherCodesConnectToCategories"), true);
                         }
                     }
                     // This applies to every customer with an article, also one that skipped the
                     // link above. It changes only the article reported, not the VAT state.
                     if (customerExclude > 0)
                         exclude = customerExclude;
                     ctx.setOutput(s("@VatExclude_id"), exclude);

                     const ResultSet regime = ctx.select(s("SELECT vatstate_type, vatstate_basictype FROM Vatstates"
                                                           " WHERE vatstate_id = :id AND Vatstate_Company_ID = :c"),
                                                         {{s("id"), ctx.integer(s("@VatstateKathestws"))}, {s("c"), company}});
                     qint64 state = 0;
                     // When the regime is not found in the company, or has no type, no state is
                     // searched for and it stays 0 unless the category has its own.
                     if (regime.rowCount() && !regime.rows.at(0).at(0).isNull()) {
                         const bool exemptRegime = regime.rows.at(0).at(1).toLongLong() == 10;
                         // This test comes before the check for an empty category, so under an
                         // exempt regime even a link without a VAT category ends up with category
                         // 10.
                         if (exemptRegime || (basic && *basic == 10))
                             basic = 10;
                         if (basic)
                             state = ctx.scalar(s("SELECT MIN(vatstate_id) FROM Vatstates WHERE Vatstate_Company_ID = :c AND vatstate_type = :t"
                                                  " AND vatstate_basictype = :b"),
                                                {{s("c"), company}, {s("t"), regime.rows.at(0).at(0).toLongLong()}, {s("b"), *basic}})
                                         .toLongLong();
                     }
                     // The override comes after everything else, so it holds under an exempt
                     // regime and without any regime as well.
                     if (forced != 0)
                         state = forced;
                     // Read only now, so that the percentage belongs to the state that is returned
                     // and not to one the override has replaced.
                     const QVariant pct = ctx.scalar(s("SELECT vatstate_percentage FROM Vatstates WHERE vatstate_id = :id AND Vatstate_Company_ID = :c"),
                                                     {{s("id"), state}, {s("c"), company}});
                     ctx.setOutput(s("@Vatstate_id"), state);
                     ctx.setOutput(s("@Percentage"), Money::fromVariant(pct).round(2).toVariant());
                     return 1;
                 });

// The customer's own agreement for a product (CustomersAgreements): its discount and
// price, both 0 when there is none. Returns 1 when a row applies, else 0.
KOVIRA_DEFINE_PROCEDURE(SelectProductInAgreements, false,
                 [](ProcContext &ctx) {
                     ctx.setOutput(s("@Discount"), Money().toVariant());
                     ctx.setOutput(s("@Price"), Money().toVariant());
                     const qint64 customer = ctx.integer(s("@Customer_id"));
                     const qint64 product = ctx.integer(s("@Product_id"));
                     const std::optional<ProductKeys> keys = productKeys(ctx, product);
                     // An unknown product, or a customer of a different company than the
                     // product's, gives 0 with both outputs at 0. No user is involved in this
                     // check.
                     if (!keys || customerCompany(ctx, customer) != keys->company)
                         return 0;
                     const Lookup l = customerAgreement(ctx, customer, product, *keys);
                     ctx.setOutput(s("@Discount"), l.discount.toVariant());
                     ctx.setOutput(s("@Price"), l.price.toVariant());
                     return l.code;
                 });

// Group agreements, price policies and the customer's agreement for one line. Returns 2
// (group agreement), 3 (customer agreement), 1 (policy), 0 (nothing applies) or the
// refusal of a policy line (-2 price level missing, -3 no fixed price). Only the acting
// user's company's product, customer and group are read.
KOVIRA_DEFINE_PROCEDURE(Voucher_ProductBPs, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
                     qint64 group = ctx.integer(s("@CustomerGroup_id"));
                     // A group of another company is dropped rather than refused, so the
                     // customer's own agreement can still give a price.
                     if (group != 0 && groupCompany(ctx, group) != company)
                         group = 0;
                     Lookup l;
                     if (company != 0)
                         l = productBPs(ctx, company, ctx.integer(s("@Customer_id")), group, ctx.integer(s("@Product_id")),
                                        ctx.money(s("@Quantity")).round(2), QString());
                     // The outputs are written for every result. Without a company, or after a
                     // refusal, discount and price are 0.
                     setLookupOutputs(ctx, l);
                     return l.code;
                 });

// For every customer group of the company (by group id): the group, the product and what
// the policy lookup gives (0, 0, '' when nothing applies or the lookup refuses). With
// @Product_id 0 and a user, the same for the product of every scratch line of (@User_id,
// @Scratch_Key) with the line's quantity; otherwise the quantity is @Quantity.
KOVIRA_DEFINE_PROCEDURE(Voucher_ProductBPsAll, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 product = ctx.integer(s("@Product_id"));
                     // Without a user the company stays 0 here and is taken from the product
                     // below.
                     qint64 company = user != 0 ? reference::userCompany(ctx, user) : 0;
                     // One product to be priced. The line is 0 when the product came from
                     // @Product_id and not from a scratch line.
                     struct Item {
                         qint64 line;
                         qint64 product;
                         Money quantity;
                     };
                     QList<Item> items;
                     if (product != 0) {
                         const std::optional<ProductKeys> keys = productKeys(ctx, product);
                         // With a user, the product must belong to the user's company; without
                         // one, the product itself decides the company whose groups are listed. A
                         // product that fails the test leaves the list empty.
                         if (keys && (user == 0 || keys->company == company)) {
                             company = keys->company;
                             items << Item{0, product, ctx.money(s("@Quantity")).round(2)};
                         }
                     } else if (user != 0) {
                         // Two lines with the same product stay two items, since their quantities
                         // may reach different tiers. The products' company is not checked here:
                         // productBPs does that and gives code 0 for a foreign one.
                         const ResultSet lines = ctx.select(s("SELECT VoucherDetail_id, voucherdetail_product_id, voucherdetail_quantity FROM VouchersDetailsTemp"
                                                              " WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                                              " AND voucherdetail_product_id > 0 ORDER BY VoucherDetail_id"),
                                                            {{s("u"), user}, {s("k"), ctx.text(s("@Scratch_Key"))}});
                         for (const QVariantList &r : lines.rows)
                             items << Item{r.at(0).toLongLong(), r.at(1).toLongLong(), Money::fromVariant(r.at(2)).round(2)};
                     }
                     ResultSet out;
                     // The columns are named before any row is added, so the caller gets the same
                     // shape of result even when there is nothing to price.
                     out.columns = QStringList{s("CustomerGroup_id"), s("Product_id"), s("Discount"), s("Price"), s("Title"), s("VoucherDetail_id")};
                     if (company != 0 && !items.isEmpty()) {
                         const ResultSet groups = ctx.select(s("SELECT CustomerGroup_id FROM CustomersGroups WHERE CustomerGroup_company_id = :c ORDER BY CustomerGroup_id"),
                                                             {{s("c"), company}});
                         const qint64 customer = ctx.integer(s("@Customer_id"));
                         for (const Item &item : items)
                             for (const QVariantList &g : groups.rows) {
                                 // Each item is priced once for each group, so 3 lines and 4
                                 // groups give 12 rows. The customer is the same in all of them,
                                 // so the customer's own agreement can show up under several
                                 // groups.
                                 Lookup l = productBPs(ctx, company, customer, g.at(0).toLongLong(), item.product, item.quantity, QString());
                                 // Resetting the whole lookup also drops a title that a group's
                                 // agreement left behind without giving an amount.
                                 if (l.code <= 0)
                                     l = Lookup{};
                                 // The line id is repeated in each row so that rows for the same
                                 // product on different lines can be told apart.
                                 out.rows << QVariantList{g.at(0).toLongLong(), item.product, l.discount.toVariant(), l.price.toVariant(), l.title, item.line};
                             }
                     }
                     ctx.returnRows(out);
                     return 1;
                 });

// Finds the price in the newest storage transaction of the product in a document of this customer
// that is not cancelled. Returns 1 with @Price set, or 0 without touching @Price.
KOVIRA_DEFINE_PROCEDURE(Voucher_SetLastPrice, false, [](ProcContext &ctx) -> int {
    const qint64 company = kovira::reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
    // The company is required of both the transaction and its document. The newest date comes
    // first, and the higher id decides between transactions of the same date. A @Customer_Type
    // other than 2 is searched as 1.
    const QVariant price = ctx.scalar(QStringLiteral("SELECT t.StorageTransaction_ProductPrice FROM StoragesTransactions t"
                                                     " JOIN Vouchers v ON v.Voucher_id = t.StorageTransaction_Voucher_ID"
                                                     " JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                                     " WHERE t.StorageTransaction_Company_id = :c AND v.Voucher_Company_ID = :c2"
                                                     " AND t.StorageTransaction_Product_ID = :p AND v.voucher_Customer_ID = :cu"
                                                     " AND vc.vouchercode_Type = :t AND v.Voucher_myMode = 0 AND COALESCE(v.Voucher_Canceled, 0) <> 1"
                                                     " ORDER BY t.StorageTransaction_Date DESC, t.StorageTransaction_id DESC ")
                                          + ctx.dialect().limit(1),
                                      {{QStringLiteral("c"), company},
                                       {QStringLiteral("c2"), company},
                                       {QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_ID"))},
                                       {QStringLiteral("cu"), ctx.integer(QStringLiteral("@Customer_ID"))},
                                       {QStringLiteral("t"), ctx.integer(QStringLiteral("@Customer_Type")) == 2 ? 2 : 1}});
    // Only the newest transaction is read, so when its price is NULL the answer is 0, even if an
    // older one has a price.
    if (!price.isValid() || price.isNull())
        return 0;
    // Given as text with four decimals, unlike the discounts and prices of the lookups above,
    // which are passed on as Money values.
    ctx.setOutput(QStringLiteral("@Price"), Money::fromVariant(price).toString(4));
    return 1;
});
