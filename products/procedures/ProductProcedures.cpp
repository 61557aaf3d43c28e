// The product record: `SelectProduct`, `PostProduct` (the card's one insert or update)
// and `DeleteProduct`.
#include "products/procedures/ProductProceduresDecl.h"
#include "core/procedures/LogProcedures.h"
#include "products/procedures/ProductProcedures.h"

#include "core/pick/procedures/PickPaging.h"
#include "products/procedures/ProductColumns.h"
#include "products/procedures/ProductSearch.h"
#include "reference/procedures/ReferenceScope.h"
#include "database/CompanyCheckWait.h"
#include "database/IdListMatch.h"

#include <QSet>

namespace kovira::products {

bool hasFormRight(ProcContext &ctx, qint64 userId, const QString &form, const QString &component)
{
    const QVariant n = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights ur"
                                                 " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                                 " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                                 " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = 1"
                                                 " AND r.Security_Right_Type = 2 AND LOWER(r.Security_Right_component) = LOWER(:c)"
                                                 " AND LOWER(p.Security_Right_component) = LOWER(:f)"),
                                  {{QStringLiteral("u"), userId}, {QStringLiteral("c"), component}, {QStringLiteral("f"), form}});
    return n.toLongLong() > 0;
}

namespace {

// The product's own rows in other tables: document lines, stock movements, elements,
// stock rows, batches … every column named "…_product_id" (or the element's real
// product), found in the catalogue so that tables added later count as well.
qint64 productUses(ProcContext &ctx, qint64 productId)
{
    const QList<reference::Reference> refs =
        reference::referencesTo(ctx, productId,
                                // Related products name both sides as product1/product2.
                                {QStringLiteral("product\\_id"), QStringLiteral("%\\_product\\_id"), QStringLiteral("%realproduct\\_id"),
                                 QStringLiteral("%\\_product1\\_id"), QStringLiteral("%\\_product2\\_id")},
                                {QStringLiteral("products")});
    const qint64 children = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE Product_Parent_id = :id"),
                                       {{QStringLiteral("id"), productId}})
                                .toLongLong();
    return reference::countReferences(refs) + children;
}

// The rows of a product search less the products that have a parent.
ResultSet withoutChildren(ProcContext &ctx, qint64 company, ResultSet rows)
{
    const int idColumn = rows.column(QStringLiteral("product_id"));
    if (idColumn < 0 || rows.rowCount() == 0)
        return rows;
    QList<qint64> ids;
    for (const QVariantList &r : rows.rows)
        ids << r.at(idColumn).toLongLong();
    const ResultSet children = ctx.select(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c"
                                                         " AND COALESCE(Product_Parent_id, 0) <> 0 AND %1")
                                              .arg(inIdList(ctx.dialect(), QStringLiteral("product_id"), QStringLiteral(":ids"))),
                                          {{QStringLiteral("c"), company}, {QStringLiteral("ids"), IdList::join(ids)}});
    QSet<qint64> drop;
    for (const QVariantList &r : children.rows)
        drop.insert(r.at(0).toLongLong());
    QList<QVariantList> kept;
    for (QVariantList &r : rows.rows)
        if (!drop.contains(r.at(idColumn).toLongLong()))
            kept << std::move(r);
    rows.rows = std::move(kept);
    return rows;
}

void log(ProcContext &ctx, qint64 user, const QString &text)
{
    proc::InsertLog(ctx, {.User_id = user, .Log_Description = text});
}

} // namespace

} // namespace kovira::products

namespace kovira {

using namespace products;

namespace {
// A lookup's company check goes with its search: an exact code is one statement.
[[maybe_unused]] const bool kSelectProductCheckWaits = (waitForCompanyCheck(QStringLiteral("SelectProduct")), true);
} // namespace

// @Search_Type 0: the product @Product_ID of the company (no row for -1 or another
// company's id). 1: the company's products whose code or a barcode equals the text; when
// none does, those whose code or description begins with it (case and accents aside, "*"
// standing for any characters), active ones first. Without @Page_Size at most 100 rows;
// with it the window of @Page_Size rows from row @Page_Offset (an empty text then lists
// every product). 2: as 1, without the products that have a parent.
KOVIRA_DEFINE_PROCEDURE(SelectProduct, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     // Only the user's own company is ever read: the call's company check,
                     // carried by the first select here, refuses any other.
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     const qint64 searchType = ctx.integer(QStringLiteral("@Search_Type"));
                     if (searchType != 1 && searchType != 2) {
                         const qint64 id = ctx.integer(QStringLiteral("@Product_ID"));
                         Binds binds{{QStringLiteral("id"), id}, {QStringLiteral("c"), company}};
                         const QString check = owedCheckColumns(ctx, binds);
                         ResultSet rows = ctx.select(QStringLiteral("SELECT *%1 FROM Products WHERE product_id = :id AND product_company_id = :c").arg(check),
                                                     binds);
                         if (rows.rowCount() == 1) {
                             // The posting keeps stock per storage: the card's figures are their sums.
                             const ResultSet stock = ctx.select(
                                 QStringLiteral("SELECT COALESCE(SUM(ps.prodStorage_totalquantity), 0), COALESCE(SUM(ps.prodstorage_waiting), 0),"
                                                " COALESCE(SUM(ps.prodStorage_FreeQuantity), 0), COALESCE(SUM(ps.prodstorage_blockedquantity), 0)"
                                                " FROM ProductsStorages ps JOIN ShopsStorages s ON s.storage_ID = ps.prodStorage_storage_id"
                                                " WHERE ps.prodStorage_product_id = :id AND s.storage_Company_ID = :c"),
                                 {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                             const char *const figures[] = {"product_TotalQuantity", "product_Waiting", "product_freeQuantity",
                                                            "product_blockedquantity"};
                             for (int i = 0; i < 4; ++i) {
                                 const int c = rows.column(QString::fromLatin1(figures[i]));
                                 if (c >= 0)
                                     rows.rows[0][c] = stock.rows.at(0).at(i);
                             }
                         }
                         ctx.returnRows(rows);
                         return 1;
                     }
                     QString text = ctx.text(QStringLiteral("@Product_SearchString")).trimmed();
                     if (text.size() > 500)
                         text.truncate(500);
                     const qint64 size = qMax<qint64>(0, ctx.integer(PickPaging::SizeParam));
                     const qint64 offset = size > 0 ? qMax<qint64>(0, ctx.integer(PickPaging::OffsetParam)) : 0;
                     const Dialect &d = ctx.dialect();
                     const bool paged = size > 0;
                     const ProductSearchSql storage = userDocumentStorage(d, user, company);
                     // The search's statement carries the company check while it is owed.
                     auto check = [&] {
                         ProductSearchSql columns;
                         columns.sql = owedCheckColumns(ctx, columns.binds);
                         return columns;
                     };
                     // @Search_Type 2 (the pick of a series' parent): the same search without
                     // the products that are children of another.
                     auto answer = [&](ResultSet rows) {
                         if (searchType == 2)
                             rows = withoutChildren(ctx, company, std::move(rows));
                         ctx.returnRows(std::move(rows));
                         return 1;
                     };
                     if (!paged || (!text.isEmpty() && offset == 0)) {
                         const ProductSearchSql exact = productExactSql(d, company, text, offset, size, storage, check());
                         const ResultSet rows = ctx.select(exact.sql, exact.binds);
                         if (rows.rowCount() > 0 || (text.isEmpty() && !paged))
                             return answer(rows);
                     } else if (!text.isEmpty() && hasExactProduct(ctx, company, text)) {
                         // A later page of the exact answer.
                         const ProductSearchSql exact = productExactSql(d, company, text, offset, size, storage, check());
                         return answer(ctx.select(exact.sql, exact.binds));
                     }
                     const ProductSearchSql prefix = productPrefixSql(d, company, text, offset, size, storage, check());
                     return answer(ctx.select(prefix.sql, prefix.binds));
                 });

bool products::barcodeTaken(const QString &before, const QString &after, const std::function<qint64(const QString &, const Binds &)> &count,
                  qint64 companyId, qint64 productId)
{
    if (after == before)
        return false;
    // The barcode's index serves a given barcode; an empty one is also a missing one.
    const QString match = after.isEmpty() ? QStringLiteral("(Product_BarCode IS NULL OR Product_BarCode = '')") : QStringLiteral("Product_BarCode = :b");
    Binds binds{{QStringLiteral("c"), companyId}, {QStringLiteral("id"), productId}};
    if (!after.isEmpty())
        binds.add(QStringLiteral("b"), after);
    return count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND %1 AND product_id <> :id").arg(match), binds) > 0;
}

// The card's store: inserts (@Product_id 0) or updates one product of the user's company
// from @Values (column → value). Only the card's own columns are written; the company,
// the change time, the sync mark and the row version are set here. An update must name
// the row version it read (@RowVersion). Returns a PostResult code; @New_Product_id is
// the product's id and @New_RowVersion its row version after the write.
KOVIRA_DEFINE_PROCEDURE(PostProduct, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@Product_id"));
                     const bool isNew = id <= 0;
                     if (company <= 0 || reference::userCompany(ctx, user) != company)
                         return ctx.refuse(PostResult::NotFound);
                     if (!hasFormRight(ctx, user, productFormRightsName(), QStringLiteral("Store"))
                         || (isNew && !hasFormRight(ctx, user, productFormRightsName(), QStringLiteral("New"))))
                         return ctx.refuse(PostResult::NoRight);

                     // Column names come from outside: only known columns pass, spelled as the table has them.
                     const QVariantMap given = ctx.param(QStringLiteral("@Values")).toMap();
                     QStringList names;
                     Binds binds;
                     QVariantMap stored; // canonical name → value as stored
                     for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
                         const ProductColumn *col = findProductColumn(it.key());
                         if (!col)
                             return ctx.refuse(PostResult::BadValue);
                         const bool writable = col->access == ColumnAccess::Card || (isNew && col->access == ColumnAccess::OnInsert);
                         if (!writable)
                             continue;
                         bool ok = false;
                         const QVariant v = columnValue(*col, it.value(), &ok);
                         if (!ok)
                             return ctx.refuse(PostResult::BadValue);
                         stored.insert(col->name, v);
                     }
                     if (isNew) {
                         if (!stored.contains(QStringLiteral("product_user_id")) || stored.value(QStringLiteral("product_user_id")).isNull())
                             stored.insert(QStringLiteral("product_user_id"), user);
                         if (!stored.contains(QStringLiteral("product_dateofentry")) || stored.value(QStringLiteral("product_dateofentry")).isNull())
                             stored.insert(QStringLiteral("product_dateofentry"), QDate::currentDate().toString(Qt::ISODate));
                     }

                     // What the row will hold, for the required fields and the uniqueness checks.
                     ResultSet current;
                     if (!isNew) {
                         current = ctx.select(QStringLiteral("SELECT product_code, Product_BarCode, product_title, product_productcategory_id,"
                                                             " product_measures_id, product_RowVersion FROM Products"
                                                             " WHERE product_id = :id AND product_company_id = :c"),
                                              {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                         if (current.rowCount() == 0)
                             return ctx.refuse(PostResult::RowChanged);
                         if (current.value(0, QStringLiteral("product_RowVersion")).toLongLong() != ctx.integer(QStringLiteral("@RowVersion")))
                             return ctx.refuse(PostResult::RowChanged);
                     }
                     auto after = [&](const QString &column) {
                         if (stored.contains(column))
                             return stored.value(column);
                         return isNew ? QVariant() : current.value(0, column);
                     };
                     for (const char *required : {"product_code", "product_title", "product_productcategory_id", "product_measures_id"}) {
                         const QVariant v = after(QString::fromLatin1(required));
                         if (v.isNull() || v.toString().trimmed().isEmpty())
                             return ctx.refuse(PostResult::Incomplete);
                     }
                     const QString code = after(QStringLiteral("product_code")).toString();
                     if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_code = :code"
                                                   " AND product_id <> :id"),
                                    {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}, {QStringLiteral("id"), id}})
                             .toLongLong()
                         > 0)
                         return ctx.refuse(PostResult::SameCode);
                     const QString barcodeBefore = isNew ? QString() : current.value(0, QStringLiteral("Product_BarCode")).toString();
                     if (barcodeTaken(barcodeBefore, after(QStringLiteral("Product_BarCode")).toString(),
                                      [&ctx](const QString &sql, const Binds &b) { return ctx.scalar(sql, b).toLongLong(); }, company, id))
                         return ctx.refuse(PostResult::SameBarcode);

                     names = stored.keys();
                     for (const QString &n : names)
                         binds.add(n, stored.value(n));
                     binds.add(QStringLiteral("kc"), company);
                     const QString now = ctx.dialect().now();
                     qint64 productId = id;
                     qint64 version = 0;
                     if (isNew) {
                         QStringList placeholders;
                         for (const QString &n : names)
                             placeholders << u':' + n;
                         const ResultSet made = ctx.select(
                             QStringLiteral("INSERT INTO Products (%1product_company_id, product_dateofchange, product_LinkSync, product_RowVersion)"
                                            " VALUES (%2:kc, %3, 1, 1) RETURNING product_id, product_RowVersion")
                                 .arg(names.isEmpty() ? QString() : names.join(QStringLiteral(", ")) + QStringLiteral(", "),
                                      placeholders.isEmpty() ? QString() : placeholders.join(QStringLiteral(", ")) + QStringLiteral(", "), now),
                             binds);
                         productId = made.rows.at(0).at(0).toLongLong();
                         version = made.rows.at(0).at(1).toLongLong();
                     } else {
                         QStringList sets;
                         for (const QString &n : names)
                             sets << QStringLiteral("%1 = :%1").arg(n);
                         binds.add(QStringLiteral("kid"), id);
                         binds.add(QStringLiteral("kv"), ctx.integer(QStringLiteral("@RowVersion")));
                         const ResultSet changed = ctx.select(
                             QStringLiteral("UPDATE Products SET %1product_company_id = :kc, product_dateofchange = %2, product_LinkSync = 1,"
                                            " product_RowVersion = product_RowVersion + 1"
                                            " WHERE product_id = :kid AND product_company_id = :kc AND product_RowVersion = :kv"
                                            " RETURNING product_RowVersion")
                                 .arg(sets.isEmpty() ? QString() : sets.join(QStringLiteral(", ")) + QStringLiteral(", "), now),
                             binds);
                         if (changed.rowCount() == 0)
                             return ctx.refuse(PostResult::RowChanged);
                         version = changed.rows.at(0).at(0).toLongLong();
                     }
                     ctx.setOutput(QStringLiteral("@New_Product_id"), productId);
                     ctx.setOutput(QStringLiteral("@New_RowVersion"), version);
                     return PostResult::Stored;
                 });

// Deletes a product of the user's company that nothing uses (1). A product used in
// documents, movements, elements or variants is deactivated instead (0). -1: no such
// product in the company; -3: the user may not delete products.
KOVIRA_DEFINE_PROCEDURE(DeleteProduct, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@Product_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const ResultSet row = ctx.select(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :id AND product_company_id = :c"),
                                                      {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                     if (company == 0 || row.rowCount() == 0)
                         return ctx.refuse(-1);
                     if (!hasFormRight(ctx, user, productFormRightsName(), QStringLiteral("Delete")))
                         return ctx.refuse(-3);
                     const QString code = row.rows.at(0).at(0).toString();
                     if (productUses(ctx, id) > 0) {
                         ctx.exec(QStringLiteral("UPDATE Products SET Product_notActive = 1, product_LinkSync = 1, product_dateofchange = %1,"
                                                 " product_RowVersion = product_RowVersion + 1 WHERE product_id = :id AND product_company_id = :c")
                                      .arg(ctx.dialect().now()),
                                  {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                         log(ctx, user, QStringLiteral("Απενεργοποίηση προϊόντος %1").arg(code));
                         return 0;
                     }
                     ctx.exec(QStringLiteral("DELETE FROM Products WHERE product_id = :id AND product_company_id = :c"),
                              {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                     log(ctx, user, QStringLiteral("Διαγραφή προϊόντος %1").arg(code));
                     return 1;
                 });

} // namespace kovira
