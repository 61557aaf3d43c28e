// The product tools' procedures: variants, limits, the point-of-sale tree and the yearly
// cost recalculation.
#include "products/procedures/ProductTools.h"
#include "products/procedures/ProductProceduresDecl.h"

#include "core/types/Money.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace kovira {

namespace {

// Builds a QString from a UTF-8 literal, for the fixed SQL text and column names below.
QString s(const char *text) { return QString::fromUtf8(text); }

// The title of one value of a characteristic of the company, of basic kind `kind`.
QVariant charValueTitle(ProcContext &ctx, qint64 company, qint64 value, int kind)
{
    // The join to Chars is what ties the value to its company and basic kind. An id from another
    // company, or a size id passed where a colour is expected, finds no row.
    const ResultSet r = ctx.select(s("SELECT d.CharDetail_Title FROM CharsDetails d JOIN Chars c ON c.char_id = d.CharDetail_char_id"
                                     " WHERE d.CharDetail_id = :d AND c.Char_Company_ID = :c AND c.Char_CharBasic_id = :k"),
                                   {{QStringLiteral("d"), value}, {QStringLiteral("c"), company}, {QStringLiteral("k"), kind}});
    // An invalid QVariant means "no such value", which callers test with isValid().
    if (r.rowCount() == 0)
        return {};
    // A stored NULL title becomes an empty but valid string, so a value that exists without a
    // title is not mistaken for a missing one.
    return r.rows.at(0).at(0).isNull() ? QVariant(QString()) : r.rows.at(0).at(0);
}

// A code for a new child: the user's product numbering, else the parent's code as a
// prefix; never one the company already has.
std::optional<QString> childCode(ProcContext &ctx, qint64 company, qint64 user, const QString &parentCode)
{
    // The setting is stored as text. A missing row, an empty value or something that is not a
    // number converts to 0, which sends the loop below straight to the parent's code.
    const qint64 codeId = ctx.scalar(s("SELECT Security_UserParameter_Value1 FROM Security_UsersParameters"
                                       " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = 'CodeForNewProduct'"),
                                     {{QStringLiteral("u"), user}})
                              .toString()
                              .trimmed()
                              .toLongLong();
    // A drawn code can already belong to a product, for instance one typed by hand, so taken codes
    // are passed over and another is asked for. The bound keeps a long run of taken codes from
    // looping without end.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::optional<QString> code = codeId > 0 ? reference::takeCode(ctx, company, user, codeId, QString()) : std::nullopt;
        // The prefix is tried when the user has no numbering set and also when that numbering gave
        // nothing. A parent with a blank code offers no prefix, so `code` then stays empty.
        if (!code && !parentCode.trimmed().isEmpty())
            code = reference::takeCode(ctx, company, user, 0, parentCode.trimmed());
        // With no code from either source, or an empty one, another attempt is not made; the
        // caller gets nullopt and creates no child.
        if (!code || code->isEmpty())
            return std::nullopt;
        // The check covers this company alone, so the same code may exist in another company. The
        // first code without a product is the result.
        if (!ctx.scalar(s("SELECT 1 FROM Products WHERE product_company_id = :c AND product_code = :code"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("code"), *code}})
                 .isValid())
            return code;
    }
    // All the attempts hit codes in use. The caller treats this the same as having no numbering at
    // all.
    return std::nullopt;
}

// What a child takes from its parent: the classification and the prices.
const char *const inheritedColumns[] = {
    "product_typos", "product_productcategory_id", "product_measures_id", "product_supplier_id", "product_manufacturer_id",
    "product_manufacturerType_id", "product_manufacturerTypeModel_id", "product_vatstate_id", "product_pricelist_id",
    "product_priceLianikhs", "product_priceXodrikhs", "product_markupLianikhs", "product_markupXodrikhs", "product_discount",
    "product_discount_buys", "product_IsExpense", "product_measuresSecond_id", "product_measuresSecond2First", "product_glAgorwn",
    "product_glPwlhsewn", "product_expense_id", "product_eisfora", "product_price01", "product_price02", "product_price03",
    "product_price04", "product_price05", "product_price06", "product_price07", "product_price08", "product_price09",
    "product_price10", "product_price11", "product_price12", "product_price13", "product_price14", "product_price15",
    "product_price16", "product_price17", "product_price18", "product_price19", "product_price20"};

} // namespace

// Makes one variant of a parent product for a colour and size pair. The result is 1 when the child
// was created, 0 when the pair already has one, -1 when the company, parent, colour or size does
// not fit, and -4 when no code could be found. The checks run first, so a code is drawn only for a
// child that is about to be inserted.
KOVIRA_DEFINE_PROCEDURE(Chars2Products, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const qint64 parent = ctx.integer(QStringLiteral("@Parent_id"));
                     const qint64 colour = ctx.integer(QStringLiteral("@Product_CharDetail1_id"));
                     const qint64 size = ctx.integer(QStringLiteral("@Product_CharDetail2_id"));
                     // Finding the parent under the user's company is also the ownership check;
                     // the later statements look it up by id alone and lean on this one.
                     const ResultSet row = ctx.select(s("SELECT product_code, product_title FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                                      {{QStringLiteral("p"), parent}, {QStringLiteral("c"), company}});
                     if (company <= 0 || row.rowCount() == 0)
                         return ctx.refuse(-1);
                     // Kind 1 must be the colour and kind 2 the size. The two ids swapped round
                     // give invalid titles and end in the refusal below.
                     const QVariant colourTitle = charValueTitle(ctx, company, colour, 1);
                     const QVariant sizeTitle = charValueTitle(ctx, company, size, 2);
                     if (!colourTitle.isValid() || !sizeTitle.isValid())
                         return ctx.refuse(-1);
                     // These three values identify a variant. The same set serves the existence
                     // check and, extended with more values, the insert.
                     const Binds pair{{QStringLiteral("p"), parent}, {QStringLiteral("c1"), colour}, {QStringLiteral("c2"), size}};
                     // An existing variant ends the call here, before childCode takes a number
                     // from the numbering.
                     if (ctx.scalar(s("SELECT 1 FROM Products WHERE Product_Parent_id = :p AND product_CharDetail1_id = :c1"
                                      " AND product_CharDetail2_id = :c2"),
                                    pair)
                             .isValid())
                         return 0;
                     const std::optional<QString> code = childCode(ctx, company, user, row.rows.at(0).at(0).toString());
                     if (!code)
                         return ctx.refuse(-4);
                     // The three-argument arg() replaces all markers in one pass, so a "%2" inside
                     // a product title stays as it is. simplified() removes the gap an empty title
                     // leaves: "Frame", "Red" and "" give "Frame Red". The result is cut to 500
                     // characters.
                     const QString title = QStringLiteral("%1 %2 %3")
                                               .arg(row.rows.at(0).at(1).toString(), colourTitle.toString(), sizeTitle.toString())
                                               .simplified()
                                               .left(500);
                     QStringList copied;
                     for (const char *c : inheritedColumns)
                         copied << QString::fromLatin1(c);
                     // One string fills both the insert's column list and its select list, so the
                     // copied columns line up by construction. A column added to
                     // `inheritedColumns` is copied without touching the statement.
                     const QString columns = copied.join(QStringLiteral(", "));
                     Binds binds = pair;
                     binds.add(QStringLiteral("c"), company);
                     binds.add(QStringLiteral("code"), *code);
                     binds.add(QStringLiteral("title"), title);
                     binds.add(QStringLiteral("u"), user);
                     // The unique index on the triple: a child made meanwhile makes this insert nothing.
                     const ResultSet made = ctx.select(
                         QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, Product_Parent_id,"
                                        " product_CharDetail1_id, product_CharDetail2_id, product_user_id, product_dateofentry,"
                                        " product_dateofchange, product_LinkSync, product_RowVersion, %1)"
                                        " SELECT :c, :code, :title, :p, :c1, :c2, :u, %2, %3, 1, 1, %1 FROM Products WHERE product_id = :p"
                                        " ON CONFLICT (Product_Parent_id, product_CharDetail1_id, product_CharDetail2_id)"
                                        " WHERE Product_Parent_id IS NOT NULL AND product_CharDetail1_id IS NOT NULL"
                                        " AND product_CharDetail2_id IS NOT NULL DO NOTHING RETURNING product_id")
                             .arg(columns, ctx.dialect().today(), ctx.dialect().now()),
                         binds);
                     // No returned id means the conflict clause skipped the row because another
                     // call made the same variant after the check above. The result is 0 as in
                     // that check, but it goes through refuse() since a code has been taken by
                     // now.
                     if (made.rowCount() == 0)
                         return ctx.refuse(0);
                     return 1;
                 });

// Each child goes through `DeleteProduct`, so a child in use is deactivated exactly as the
// card's delete would; the parent itself stays.
KOVIRA_DEFINE_PROCEDURE(DeleteProduct_Parent_id, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const qint64 parent = ctx.integer(QStringLiteral("@Parent_id"));
                     // Top-level products carry no positive parent id, so a zero or negative id is
                     // turned away before it can select anything.
                     if (company <= 0 || parent <= 0)
                         return ctx.refuse(-1);
                     // The ids are read in full before the first deletion, so the loop works on a
                     // fixed list while the rows change.
                     const ResultSet children = ctx.select(s("SELECT product_id FROM Products WHERE Product_Parent_id = :p"
                                                             " AND product_company_id = :c ORDER BY product_id"),
                                                           {{QStringLiteral("p"), parent}, {QStringLiteral("c"), company}});
                     int deleted = 0;
                     for (const QVariantList &child : children.rows) {
                         const ProcResult r = proc::DeleteProduct(ctx, {.User_id = user, .Product_id = child.at(0).toLongLong()});
                         if (r.returnValue == -3)
                             return ctx.refuse(-3); // no right to delete products: nothing changes
                         // Only results of 1 are counted. Another result, apart from -3, skips
                         // that child and the loop goes on, so the number returned can be lower
                         // than the number of children.
                         if (r.returnValue == 1)
                             ++deleted;
                     }
                     return deleted;
                 });

KOVIRA_DEFINE_PROCEDURE(SetProductLimits, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
                     const qint64 todo = ctx.integer(QStringLiteral("@ToDo"));
                     if (todo != 0 && todo != 1)
                         return ctx.refuse(-2);
                     if (!ctx.scalar(s("SELECT 1 FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                     {{QStringLiteral("p"), product}, {QStringLiteral("c"), company}})
                              .isValid())
                         return ctx.refuse(-1);
                     // Only the parameter that belongs to the chosen limit is read; the other one
                     // is ignored. The value is kept to two decimals.
                     const Money value = ctx.money(todo == 0 ? QStringLiteral("@newSecurityLimit") : QStringLiteral("@newOrderLimit")).round(2);
                     // NULL, zero and negative ids all mean "no particular storage" and lead to
                     // the product-wide limit.
                     const qint64 storage = ctx.isNull(QStringLiteral("@storage_id")) ? 0 : ctx.integer(QStringLiteral("@storage_id"));
                     if (storage <= 0) {
                         // The column name is one of two fixed literals and can be put into the
                         // text with arg(); the value itself is bound. The change date, sync mark
                         // and row version move together with the limit, so the write shows as a
                         // change of the product.
                         ctx.exec(QStringLiteral("UPDATE Products SET %1 = :v, product_dateofchange = %2, product_LinkSync = 1,"
                                                 " product_RowVersion = product_RowVersion + 1 WHERE product_id = :p AND product_company_id = :c")
                                      .arg(todo == 0 ? s("product_securityLimit") : s("product_OrderLimit"), ctx.dialect().now()),
                                  {{QStringLiteral("v"), value.toVariant()}, {QStringLiteral("p"), product}, {QStringLiteral("c"), company}});
                         return 1;
                     }
                     // ProductsLimits is written by product and storage id without a company, so
                     // the storage's ownership has to be settled here.
                     if (!ctx.scalar(s("SELECT 1 FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                                     {{QStringLiteral("s"), storage}, {QStringLiteral("c"), company}})
                              .isValid())
                         return ctx.refuse(-1);
                     const QString column = todo == 0 ? s("ProductLimit_SecurityLimit") : s("ProductLimit_OrderLimit");
                     // The conflict clause needs a unique index on product and storage. Only the
                     // chosen column is updated, so the other limit survives: a row with security
                     // 5 and order 10, given a new order limit of 12, ends as 5 and 12. A new row
                     // leaves the other limit at the column's default.
                     ctx.exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id, %1) VALUES (:p, :s, :v)"
                                             " ON CONFLICT (ProductLimit_Product_ID, ProductLimit_Storage_id) DO UPDATE SET %1 = excluded.%1")
                                  .arg(column),
                              {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}, {QStringLiteral("v"), value.toVariant()}});
                     return 1;
                 });

// Removes a node of the user's point-of-sale tree with all that hangs below it. The tree is loaded
// once and walked in memory, then deleted with one statement. Returns 1 when the node was found
// and 0 when it is not among the user's nodes.
KOVIRA_DEFINE_PROCEDURE(DeleteProductPos, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 node = ctx.integer(QStringLiteral("@ProductPos_ID"));
                     const ResultSet rows = ctx.select(s("SELECT ProductPos_id, ProductPos_Parent_id FROM ProductsPos WHERE ProductPos_User_id = :u"),
                                                       {{QStringLiteral("u"), user}});
                     // Parent id to child ids. Rows with a NULL parent gather under key 0.
                     QMultiHash<qint64, qint64> childrenOf;
                     bool found = false;
                     for (const QVariantList &r : rows.rows) {
                         childrenOf.insert(r.at(1).toLongLong(), r.at(0).toLongLong());
                         // Only this user's rows are loaded, so a node of another user stays
                         // unfound and nothing is deleted.
                         found = found || r.at(0).toLongLong() == node;
                     }
                     if (!found)
                         return 0;
                     // The node and its subtree; a cycle in stored rows cannot loop here.
                     QList<qint64> doomed{node};
                     QSet<qint64> seen{node};
                     // `doomed` is both the queue and the result: it grows while the index moves
                     // along it. For node 5 with children 6 and 7, and 8 under 6, it goes from 5
                     // to 5, 6 and 7 in some order, then gains 8. An index is used because
                     // appending would invalidate iterators.
                     for (int i = 0; i < doomed.size(); ++i)
                         for (qint64 child : childrenOf.values(doomed.at(i)))
                             if (!seen.contains(child)) {
                                 seen.insert(child);
                                 doomed << child;
                             }
                     // The ids travel as one joined value, so the statement has the same two
                     // placeholders for a subtree of any size.
                     ctx.exec(QStringLiteral("DELETE FROM ProductsPos WHERE ProductPos_User_id = :u AND %1")
                                  .arg(inIdList(ctx.dialect(), QStringLiteral("ProductPos_id"), QStringLiteral(":ids"))),
                              {{QStringLiteral("u"), user}, {QStringLiteral("ids"), IdList::join(doomed)}});
                     return 1;
                 });

// Every node is copied with its parent remapped to the copy's id, parents first, so each
// user's tree has the shape of the source. Nodes whose parent is not in the tree become
// top-level nodes of the copy.
KOVIRA_DEFINE_PROCEDURE(UpdateUsersSetProductPos, true,
                 [](ProcContext &ctx) {
                     // The calling user's tree is the source. It replaces the trees of the
                     // company's other users, and the result is the number of those users.
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     if (company <= 0)
                         return ctx.refuse(-1);
                     const ResultSet source = ctx.select(s("SELECT ProductPos_id, ProductPos_Parent_id, ProductPos_Title, ProductPos_Glyph,"
                                                           " ProductPos_visible, ProductPos_order, ProductPos_ImageIndex, ProductPos_KoviraProduct_id,"
                                                           " ProductPos_KoviraProduct_Title FROM ProductsPos WHERE ProductPos_User_id = :u"
                                                           " ORDER BY ProductPos_id"),
                                                         {{QStringLiteral("u"), user}});
                     // The set must be complete before roots are told from children, since a
                     // parent can have a higher id than its child.
                     QSet<qint64> ids;
                     QMultiHash<qint64, int> childrenOf;
                     for (const QVariantList &r : source.rows)
                         ids.insert(r.at(0).toLongLong());
                     QList<int> roots;
                     for (int i = 0; i < source.rowCount(); ++i) {
                         const qint64 p = source.rows.at(i).at(1).toLongLong();
                         // A row that names itself as parent counts as a root; under its own key
                         // it would not be reached from any root. Children are kept as row indexes
                         // into `source`, not as ids.
                         if (ids.contains(p) && p != source.rows.at(i).at(0).toLongLong())
                             childrenOf.insert(p, i);
                         else
                             roots << i;
                     }
                     // Parents before children, roots in their stored order.
                     QList<int> order = roots;
                     // Take row 0 as id 10 at the top, row 1 as id 11 under 12, and row 2 as id 12
                     // under 10. The order becomes 0, 2, 1, so 12 is copied before 11 although its
                     // id is higher.
                     for (int i = 0; i < order.size(); ++i) {
                         QList<int> kids = childrenOf.values(source.rows.at(order.at(i)).at(0).toLongLong());
                         // QMultiHash hands back values with the latest inserted first. Sorting
                         // the row indexes restores id order among siblings, so the copies get
                         // their ids in the same sequence.
                         std::sort(kids.begin(), kids.end());
                         order << kids;
                     }
                     // Leaving out the calling user matters: the loop below begins by deleting the
                     // target's tree.
                     const ResultSet targets = ctx.select(s("SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :c"
                                                            " AND Security_User_id <> :u ORDER BY Security_User_id"),
                                                          {{QStringLiteral("c"), company}, {QStringLiteral("u"), user}});
                     const QString insert = s("INSERT INTO ProductsPos (ProductPos_Parent_id, ProductPos_User_id, ProductPos_Title, ProductPos_Glyph,"
                                              " ProductPos_visible, ProductPos_order, ProductPos_ImageIndex, ProductPos_KoviraProduct_id,"
                                              " ProductPos_KoviraProduct_Title) VALUES (:p, :u, :t, :g, :v, :o, :i, :k, :kt) RETURNING ProductPos_id");
                     for (const QVariantList &target : targets.rows) {
                         const qint64 t = target.at(0).toLongLong();
                         // The old tree goes entirely, without merging. When the source is empty
                         // the targets end up empty too.
                         ctx.exec(s("DELETE FROM ProductsPos WHERE ProductPos_User_id = :u"), {{QStringLiteral("u"), t}});
                         // Source id to new id, started afresh for each target so that one user's
                         // nodes cannot point into another user's tree.
                         QHash<qint64, qint64> copyOf;
                         for (int i : order) {
                             const QVariantList &r = source.rows.at(i);
                             const qint64 parent = r.at(1).toLongLong();
                             // The parent's copy is already in the map because `order` puts
                             // parents first. If source node 10 became 51, node 12 under 10 is
                             // stored with parent 51. A parent that was not copied gives -1, which
                             // marks a top-level node.
                             const ResultSet made = ctx.select(insert, {{QStringLiteral("p"), copyOf.value(parent, -1)},
                                                                        {QStringLiteral("u"), t},
                                                                        {QStringLiteral("t"), r.at(2)},
                                                                        {QStringLiteral("g"), r.at(3)},
                                                                        {QStringLiteral("v"), r.at(4)},
                                                                        {QStringLiteral("o"), r.at(5)},
                                                                        {QStringLiteral("i"), r.at(6)},
                                                                        {QStringLiteral("k"), r.at(7)},
                                                                        {QStringLiteral("kt"), r.at(8)}});
                             copyOf.insert(r.at(0).toLongLong(), made.rows.at(0).at(0).toLongLong());
                         }
                     }
                     return int(targets.rowCount());
                 });

// Rebuilds the company's product costs for one year: average purchase price less the discounts of
// the matching active rules. It reads purchases and rules, totals the quantity behind each rule,
// replaces the year's cost rows and marks the rules that matched. Returns the number of products
// costed, or -1 when the company or year is not acceptable or no unlocked fiscal period exists for
// the year.
KOVIRA_DEFINE_PROCEDURE(Recalc_AllProductsCosts, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const qint64 year = ctx.integer(QStringLiteral("@Year"));
                     // The range check runs before the query and keeps the year fit for the QDate
                     // below. A NULL lock flag counts as unlocked.
                     if (company <= 0 || year < 1900 || year > 9999
                         || !ctx.scalar(s("SELECT 1 FROM FiscalPeriods WHERE FiscalPeriod_Year = :y AND COALESCE(FiscalPeriod_ProductsLocked, 0) = 0"),
                                        {{QStringLiteral("y"), year}})
                                 .isValid())
                         return ctx.refuse(-1);
                     // The period is half open: for 2024 it runs from 2024-01-01 up to but not
                     // including 2025-01-01, so movements with a time on 31 December are still
                     // counted.
                     const QDate from(int(year), 1, 1);
                     // Purchases of the year per product: the import movements in every storage of the company.
                     const ResultSet bought = ctx.select(
                         s("SELECT p.product_id, COALESCE(p.product_productcategory_id, 0), COALESCE(p.product_manufacturer_id, 0),"
                           " COALESCE(p.product_manufacturerType_id, 0), SUM(t.StorageTransaction_ProductImportQuantity),"
                           " SUM(t.StorageTransaction_ProductImportValue)"
                           " FROM Products p JOIN StoragesTransactions t ON t.StorageTransaction_Product_ID = p.product_id"
                           " WHERE p.product_company_id = :c AND t.StorageTransaction_Company_id = :c"
                           " AND t.StorageTransaction_ProductImportQuantity > 0 AND t.StorageTransaction_Date >= :from AND t.StorageTransaction_Date < :to"
                           " GROUP BY p.product_id, p.product_productcategory_id, p.product_manufacturer_id, p.product_manufacturerType_id"
                           " ORDER BY p.product_id"),
                         {{QStringLiteral("c"), company}, {QStringLiteral("from"), from}, {QStringLiteral("to"), from.addYears(1)}});
                     // `quantity` and `used` are working values filled by the matching pass below,
                     // not columns of the rule. An id of 0 means the rule does not name that
                     // property.
                     struct Rule {
                         qint64 id, category, manufacturer, type;
                         Money percentage, value, quantity;
                         bool used = false;
                     };
                     QList<Rule> rules;
                     const ResultSet ruleRows = ctx.select(
                         s("SELECT ProductCostDiscount_id, COALESCE(ProductCostDiscount_ProductCategory_id, 0), COALESCE(ProductCostDiscount_Manufacturer_id, 0),"
                           " COALESCE(ProductCostDiscount_ManufacturerType_id, 0), ProductCostDiscount_DiscountPercentage, ProductCostDiscount_DiscountValue"
                           " FROM ProductsCostsDiscounts WHERE ProductCostDiscount_isActive = 1 AND TRIM(ProductCostDiscount_Year) = :y"
                           " ORDER BY ProductCostDiscount_id"),
                         {{QStringLiteral("y"), QString::number(year)}});
                     for (const QVariantList &r : ruleRows.rows)
                         rules << Rule{r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toLongLong(), r.at(3).toLongLong(),
                                       Money::fromVariant(r.at(4)), Money::fromVariant(r.at(5)), Money()};
                     // A rule names one to three of category, manufacturer and type and matches a
                     // product that has every one it names; a rule naming none matches nothing.
                     auto matches = [](const Rule &rule, const QVariantList &p) {
                         if (rule.category <= 0 && rule.manufacturer <= 0 && rule.type <= 0)
                             return false;
                         // The indexes 1 to 3 follow the select list of `bought`. A rule with
                         // category 3, no manufacturer and type 7 matches a product of category 3
                         // and type 7 from any manufacturer.
                         return (rule.category <= 0 || rule.category == p.at(1).toLongLong())
                                && (rule.manufacturer <= 0 || rule.manufacturer == p.at(2).toLongLong())
                                && (rule.type <= 0 || rule.type == p.at(3).toLongLong());
                     };
                     // This pass has to finish before costing starts, because a rule's amount is
                     // divided by the quantity of all its products together. Only products bought
                     // in the year take part.
                     for (Rule &rule : rules)
                         for (const QVariantList &p : bought.rows)
                             if (matches(rule, p)) {
                                 rule.quantity += Money::fromVariant(p.at(4));
                                 rule.used = true;
                             }
                     // Clearing the year first lets the calculation be repeated without doubling
                     // rows, and drops the costs of products that no longer have purchases in it.
                     ctx.exec(s("DELETE FROM ProductsCosts WHERE ProductCost_Company_id = :c AND ProductCost_Year = :y"),
                              {{QStringLiteral("c"), company}, {QStringLiteral("y"), year}});
                     const QString insert = s("INSERT INTO ProductsCosts (ProductCost_Company_id, ProductCost_Product_id, ProductCost_Year,"
                                              " ProductCost_AveragePrice, ProductCost_Discount, ProductCost_Cost, ProductCost_Import,"
                                              " ProductCost_YearAveragePurchase, ProductCost_CalcDate)"
                                              " VALUES (:c, :p, :y, :avg, :d, :cost, :q, :cost2, %1)")
                                               .arg(ctx.dialect().now());
                     int costed = 0;
                     for (const QVariantList &p : bought.rows) {
                         const Money quantity = Money::fromVariant(p.at(4));
                         // Guards the division that follows.
                         if (!quantity.isPositive())
                             continue;
                         // Ten pieces bought for 250 average 25. A 10 percent rule takes 2.5, and
                         // an amount of 100 over a rule quantity of 40 takes another 2.5, leaving
                         // a cost of 20.
                         const Money average = (Money::fromVariant(p.at(5)) / quantity).round(4);
                         Money discount;
                         // Matching rules add up, and each percentage applies to the full average,
                         // not to what earlier rules left: 10 and 5 percent on 20 give 2 + 1 = 3.
                         // The order of the rules therefore does not change the result.
                         for (const Rule &rule : rules) {
                             if (!matches(rule, p))
                                 continue;
                             discount += (average * rule.percentage / Money(100)).round(4);
                             // An amount is shared over the quantity the rule's products were bought in.
                             if (rule.quantity.isPositive())
                                 discount += (rule.value / rule.quantity).round(4);
                         }
                         Money cost = average - discount;
                         // Discounts larger than the average stop at a cost of zero.
                         if (cost.isNegative())
                             cost = Money();
                         // The discount is stored as average minus cost, so the three figures
                         // agree after the stop at zero: an average of 4 with discounts of 5 is
                         // written as discount 4 and cost 0. The year's average purchase column
                         // receives the same net cost.
                         ctx.exec(insert, {{QStringLiteral("c"), company},
                                           {QStringLiteral("p"), p.at(0).toLongLong()},
                                           {QStringLiteral("y"), year},
                                           {QStringLiteral("avg"), average.toVariant()},
                                           {QStringLiteral("d"), (average - cost).toVariant()},
                                           {QStringLiteral("cost"), cost.toVariant()},
                                           {QStringLiteral("q"), quantity.toVariant()},
                                           {QStringLiteral("cost2"), cost.toVariant()}});
                         ++costed;
                     }
                     QList<qint64> used;
                     for (const Rule &rule : rules)
                         if (rule.used)
                             used << rule.id;
                     // A rule is marked when it matched at least one purchased product, even if
                     // its discount came to zero. With no such rule the update is skipped, so no
                     // empty id list is sent.
                     if (!used.isEmpty())
                         ctx.exec(QStringLiteral("UPDATE ProductsCostsDiscounts SET ProductCostDiscount_isUsed = 1 WHERE %1")
                                      .arg(inIdList(ctx.dialect(), QStringLiteral("ProductCostDiscount_id"), QStringLiteral(":ids"))),
                                  {{QStringLiteral("ids"), IdList::join(used)}});
                     return costed;
                 });

} // namespace kovira
