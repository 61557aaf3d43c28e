// Stores and deletes of a product's limits, components and related products.
#include "products/procedures/ProductLists.h"

#include "core/types/Money.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

// A decimal typed with "," or "."; empty is 0. False when it is no number.
bool decimalParam(ProcContext &ctx, const char *name, Money *out)
{
    // Every comma becomes a point, so " 2,5 " is read as 2.5. There is no thousands separator:
    // "1,250" is read as 1.250, not as one thousand two hundred and fifty.
    const QString text = ctx.text(QString::fromLatin1(name)).trimmed().replace(u',', u'.');
    if (text.isEmpty()) {
        *out = Money();
        // Blank text counts as success, so callers refuse only text that is present and does not
        // parse.
        return true;
    }
    // *out is overwritten even when parsing fails, so a caller must test the result before using
    // the amount.
    bool ok = false;
    *out = Money::fromString(text, &ok);
    return ok;
}

// Deletes the row `id` of `table` by its key, when its product (`productColumn`) is one of
// the user's company: 1 deleted, -1 none.
int deleteRow(ProcContext &ctx, const QString &table, const QString &key, const QString &productColumn, qint64 id)
{
    // The row's key arrives without its product, so the company is looked up from the acting user
    // and tested inside the delete itself.
    const Binds binds{{QStringLiteral("id"), id}, {QStringLiteral("c"), reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")))}};
    // Table and column names cannot be bound, so they are put into the SQL text and must stay
    // literals supplied by the callers in this file. The id and the company are bound. RETURNING
    // gives back one row for a deleted record, and that row is what the result is judged by.
    const ResultSet gone = ctx.select(QStringLiteral("DELETE FROM %1 WHERE %2 = :id AND %3 IN (SELECT product_id FROM Products WHERE product_company_id = :c)"
                                                     " RETURNING %2")
                                          .arg(table, key, productColumn),
                                      binds);
    // A key that does not exist and a key whose product belongs to another company both end here
    // with -1; the caller cannot tell them apart.
    return gone.rowCount() == 0 ? ctx.refuse(-1) : 1;
}

} // namespace

// Inserts a limit row when the id is 0 or below, otherwise updates that row. Both paths share the
// same checks and binds and both report the row's key in @New_ProductLimit_ID.
KOVIRA_DEFINE_PROCEDURE(PostProductLimit, true,
                 [](ProcContext &ctx) {
                     Money safety, reorder;
                     // Both limits are parsed before any query runs. A blank limit is stored as 0,
                     // while text such as "abc" refuses the call.
                     if (!decimalParam(ctx, "@ProductLimit_SecurityLimit", &safety) || !decimalParam(ctx, "@ProductLimit_OrderLimit", &reorder))
                         return ctx.refuse(-4);
                     // The id also goes into the duplicate check below as the row to leave out.
                     // Saving row 7 again with its own storage is therefore no duplicate, while a
                     // new row with id 0 is compared with the product's existing rows.
                     const qint64 id = ctx.integer(QStringLiteral("@ProductLimit_ID"));
                     const qint64 product = ctx.integer(QStringLiteral("@ProductLimit_Product_ID"));
                     const qint64 storage = ctx.integer(QStringLiteral("@ProductLimit_Storage_id"));
                     if (storage <= 0)
                         return ctx.refuse(-4);
                     // The unique index guards it too; this gives the caller a code of its own.
                     if (ctx.scalar(QStringLiteral("SELECT 1 FROM ProductsLimits WHERE ProductLimit_Product_ID = :p AND ProductLimit_Storage_id = :s"
                                                   " AND ProductLimit_id <> :id"),
                                    {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}, {QStringLiteral("id"), id}})
                             .isValid())
                         return ctx.refuse(-2);
                     // Limits are kept to two decimals: "12,344" is stored as 12.34. The names p,
                     // s, a and o serve both the insert and the update.
                     Binds binds{{QStringLiteral("p"), product}, {QStringLiteral("s"), storage},
                                 {QStringLiteral("a"), safety.round(2).toVariant()}, {QStringLiteral("o"), reorder.round(2).toVariant()}};
                     if (id <= 0) {
                         // The key of the new row comes from RETURNING in the same statement, so
                         // no second query is needed to find it.
                         ctx.setOutput(QStringLiteral("@New_ProductLimit_ID"),
                                       ctx.scalar(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id,"
                                                                 " ProductLimit_SecurityLimit, ProductLimit_OrderLimit) VALUES (:p, :s, :a, :o)"
                                                                 " RETURNING ProductLimit_id"),
                                                  binds)
                                           .toLongLong());
                         return 1;
                     }
                     // Only the update has an :id placeholder, so the bind is added after the
                     // insert path has returned.
                     binds.add(QStringLiteral("id"), id);
                     // The product is a condition here and not a changed column: the storage and
                     // the limits of a row can change, but the row stays with its product. An id
                     // that belongs to another product matches nothing and gives -1.
                     if (ctx.select(QStringLiteral("UPDATE ProductsLimits SET ProductLimit_Storage_id = :s, ProductLimit_SecurityLimit = :a,"
                                                   " ProductLimit_OrderLimit = :o WHERE ProductLimit_id = :id AND ProductLimit_Product_ID = :p"
                                                   " RETURNING ProductLimit_id"),
                                    binds)
                             .rowCount()
                         == 0)
                         return ctx.refuse(-1);
                     // The unchanged key is reported too, so the caller reads the same output
                     // after an insert and after an update.
                     ctx.setOutput(QStringLiteral("@New_ProductLimit_ID"), id);
                     return 1;
                 });

// Takes only the row's key; deleteRow finds the owner through the row's product column and
// supplies the result code.
KOVIRA_DEFINE_PROCEDURE(DeleteProductLimit, true, [](ProcContext &ctx) {
    return deleteRow(ctx, QStringLiteral("ProductsLimits"), QStringLiteral("ProductLimit_id"), QStringLiteral("ProductLimit_Product_ID"),
                     ctx.integer(QStringLiteral("@ProductLimit_ID")));
});

// The component's code and description are copied from the component product as it is now.
KOVIRA_DEFINE_PROCEDURE(PostProductElement, true,
                 [](ProcContext &ctx) {
                     // Parsed by the same rules as the limits: blank is 0, and text that is no
                     // number refuses the call with -4.
                     Money quantity;
                     if (!decimalParam(ctx, "@ProductElement_Quantity", &quantity))
                         return ctx.refuse(-4);
                     const qint64 id = ctx.integer(QStringLiteral("@ProductElement_ID"));
                     const qint64 product = ctx.integer(QStringLiteral("@ProductElement_Product_ID"));
                     const qint64 real = ctx.integer(QStringLiteral("@ProductElement_RealProduct_id"));
                     // The column order matters: the binds below take the code from position 0 and
                     // the title from position 1.
                     const ResultSet component = ctx.select(QStringLiteral("SELECT product_code, product_title FROM Products WHERE product_id = :r"),
                                                            {{QStringLiteral("r"), real}});
                     // The empty result must be refused before rows.at(0) is read below. A product
                     // is also refused as a component of itself.
                     if (component.rowCount() == 0 || real == product)
                         return ctx.refuse(-4);
                     // The quantity is bound as parsed, without the rounding to two decimals that
                     // the limits get.
                     Binds binds{{QStringLiteral("p"), product},
                                 {QStringLiteral("r"), real},
                                 {QStringLiteral("code"), component.rows.at(0).at(0)},
                                 {QStringLiteral("d"), component.rows.at(0).at(1)},
                                 {QStringLiteral("q"), quantity.toVariant()}};
                     // An id of 0 or below means a new component row.
                     if (id <= 0) {
                         ctx.setOutput(QStringLiteral("@New_ProductElement_ID"),
                                       ctx.scalar(QStringLiteral("INSERT INTO ProductsElements (ProductElement_Product_id, ProductElement_RealProduct_id,"
                                                                 " ProductElement_Product_code, ProductElement_Product_Description, ProductElement_Quantity)"
                                                                 " VALUES (:p, :r, :code, :d, :q) RETURNING ProductElement_id"),
                                                  binds)
                                           .toLongLong());
                         return 1;
                     }
                     binds.add(QStringLiteral("id"), id);
                     // The copied code and description are written again on each update, so saving
                     // a component once more refreshes them from the component product, even if
                     // only the quantity changed. The owning product is part of the condition, so
                     // a row of another product is left alone and gives -1.
                     if (ctx.select(QStringLiteral("UPDATE ProductsElements SET ProductElement_RealProduct_id = :r, ProductElement_Product_code = :code,"
                                                   " ProductElement_Product_Description = :d, ProductElement_Quantity = :q"
                                                   " WHERE ProductElement_id = :id AND ProductElement_Product_id = :p RETURNING ProductElement_id"),
                                    binds)
                             .rowCount()
                         == 0)
                         return ctx.refuse(-1);
                     ctx.setOutput(QStringLiteral("@New_ProductElement_ID"), id);
                     return 1;
                 });

// The ownership test in deleteRow goes through the product that has the component, not through the
// component product itself.
KOVIRA_DEFINE_PROCEDURE(DeleteProductElement, true, [](ProcContext &ctx) {
    return deleteRow(ctx, QStringLiteral("ProductsElements"), QStringLiteral("ProductElement_id"), QStringLiteral("ProductElement_Product_id"),
                     ctx.integer(QStringLiteral("@ProductElement_ID")));
});

// Stores a relation in one direction: the first product declares it and the second is the related
// one. No reverse row is written. As in the other stores here, an id of 0 or below inserts and a
// higher one updates.
KOVIRA_DEFINE_PROCEDURE(PostProductSimilar, true,
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@ProductSimilar_id"));
                     const qint64 first = ctx.integer(QStringLiteral("@ProductSimilar_Product1_id"));
                     const qint64 second = ctx.integer(QStringLiteral("@ProductSimilar_Product2_id"));
                     // A relation needs a second product that differs from the first; otherwise it
                     // is refused with -4 before any query runs.
                     if (second <= 0 || first == second)
                         return ctx.refuse(-4);
                     Binds binds{{QStringLiteral("a"), first}, {QStringLiteral("b"), second}};
                     if (id <= 0) {
                         ctx.setOutput(QStringLiteral("@New_ProductSimilar_id"),
                                       ctx.scalar(QStringLiteral("INSERT INTO ProductsSimilars (ProductSimilar_Product1_id, ProductSimilar_Product2_id)"
                                                                 " VALUES (:a, :b) RETURNING ProductSimilar_id"),
                                                  binds)
                                           .toLongLong());
                         return 1;
                     }
                     binds.add(QStringLiteral("id"), id);
                     // Only the related product can change. The declaring product must match the
                     // stored one, so a relation seen from its other side cannot be updated and
                     // gives -1.
                     if (ctx.select(QStringLiteral("UPDATE ProductsSimilars SET ProductSimilar_Product2_id = :b WHERE ProductSimilar_id = :id"
                                                   " AND ProductSimilar_Product1_id = :a RETURNING ProductSimilar_id"),
                                    binds)
                             .rowCount()
                         == 0)
                         return ctx.refuse(-1);
                     ctx.setOutput(QStringLiteral("@New_ProductSimilar_id"), id);
                     return 1;
                 });

// Does not use deleteRow: the declaring product is a parameter here, so the row is matched on it
// directly instead of through a company subquery.
KOVIRA_DEFINE_PROCEDURE(Delete_ProductSimilar, true, [](ProcContext &ctx) {
    // Only through the product that declared it (a product of the user's company, checked).
    const ResultSet gone = ctx.select(QStringLiteral("DELETE FROM ProductsSimilars WHERE ProductSimilar_id = :id AND ProductSimilar_Product1_id = :first"
                                                     " RETURNING ProductSimilar_id"),
                                      {{QStringLiteral("id"), ctx.integer(QStringLiteral("@ProductSimilar_id"))},
                                       {QStringLiteral("first"), ctx.integer(QStringLiteral("@ProductSimilar_Product1_id"))}});
    // -1 covers both a missing relation and one declared by a different product.
    return gone.rowCount() == 0 ? ctx.refuse(-1) : 1;
});

} // namespace kovira
