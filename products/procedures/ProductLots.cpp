// Batches of a product: the lists of the batches editor and picker, the store and the
// delete.
#include "products/procedures/ProductLots.h"

#include "core/types/Money.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

// Lists the product's batches with their stock in one storage, which is what came in minus what
// went out: 10 in and 4 out give a Total of 6. The sum is a subquery and not a join, so a batch
// without movements in that storage is still listed, with a null Total because SUM over no rows is
// null.
KOVIRA_DEFINE_PROCEDURE(SelectProductLots, false,
                 [](ProcContext &ctx) {
                     // The index on (batch, storage) serves each batch's sum.
                     ctx.returnRows(QStringLiteral("SELECT l.ProductLot_id, l.ProductLot_Product_id, l.ProductLot_Code, l.ProductLot_DateOfExpiry,"
                                                   " l.ProductLot_info, (SELECT SUM(t.StorageTransaction_ProductImportQuantity)"
                                                   " - SUM(t.StorageTransaction_ProductExportQuantity) FROM StoragesTransactions t"
                                                   " WHERE t.StorageTransaction_ProductLot_id = l.ProductLot_id AND t.StorageTransaction_ShopStorage_ID = :s)"
                                                   " AS Total FROM productsLots l WHERE l.ProductLot_Product_id = :p ORDER BY l.ProductLot_id"),
                                    {{QStringLiteral("s"), ctx.integer(QStringLiteral("@ShopStorage_id"))},
                                     {QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_ID"))}});
                     return 1;
                 });

// Sums movements per batch and storage. It starts from the movements and not from the batches, so
// a batch that has never moved does not appear. A batch moved in two storages gives two rows.
KOVIRA_DEFINE_PROCEDURE(SelectProductLotsQuantities, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     // The visible shops come as one text of ids. It is bound as a single value
                     // and turned into rows by the dialect's id list source in the query below.
                     const QString shops = reference::userVisibleShops(ctx, user);
                     const qint64 lot = ctx.integer(QStringLiteral("@ProductLot_ID"));
                     Binds binds{{QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_ID"))},
                                 {QStringLiteral("c"), reference::userCompany(ctx, user)},
                                 {QStringLiteral("shops"), shops}};
                     QString lotCondition;
                     // A batch id of 0 or below means no filter, so the product's batches are
                     // taken together. The condition and its bind are added in the same branch
                     // because the :lot placeholder exists only when the filter does.
                     if (lot > 0) {
                         lotCondition = QStringLiteral(" AND t.StorageTransaction_ProductLot_id = :lot");
                         binds.add(QStringLiteral("lot"), lot);
                     }
                     // Movements without a batch are left out. A storage must belong to the user's
                     // company and also to a shop the user may see, so the totals can be lower
                     // than the batch's full stock. %1 takes the optional batch filter and %2 the
                     // shop list; the storage title is grouped only because it is selected.
                     ctx.returnRows(QStringLiteral("SELECT t.StorageTransaction_ProductLot_id, t.StorageTransaction_ShopStorage_ID, s.storage_title,"
                                                   " SUM(t.StorageTransaction_ProductImportQuantity) AS ImportQuantity,"
                                                   " SUM(t.StorageTransaction_ProductExportQuantity) AS ExportQuantity,"
                                                   " SUM(t.StorageTransaction_ProductImportQuantity) - SUM(t.StorageTransaction_ProductExportQuantity) AS Total,"
                                                   " SUM(t.StorageTransaction_ProductImportValue) AS ImportValue,"
                                                   " SUM(t.StorageTransaction_ProductExportValue) AS ExportValue"
                                                   " FROM StoragesTransactions t JOIN ShopsStorages s ON s.storage_ID = t.StorageTransaction_ShopStorage_ID"
                                                   " WHERE t.StorageTransaction_Product_ID = :p AND t.StorageTransaction_ProductLot_id IS NOT NULL%1"
                                                   " AND s.storage_Company_ID = :c AND s.storage_shop_id IN (SELECT id FROM %2)"
                                                   " GROUP BY t.StorageTransaction_ProductLot_id, t.StorageTransaction_ShopStorage_ID, s.storage_title"
                                                   " ORDER BY t.StorageTransaction_ProductLot_id, t.StorageTransaction_ShopStorage_ID")
                                        .arg(lotCondition, ctx.dialect().idListSource(QStringLiteral(":shops"), QStringLiteral("shoplist"))),
                                    binds);
                     return 1;
                 });

// Inserts a batch when the id is 0 or below, otherwise updates it. Results are 1 stored, -1 when
// the product or its batch is not found, and -4 when the code is blank.
KOVIRA_DEFINE_PROCEDURE(PostProductLot, true,
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@ProductLot_ID"));
                     const qint64 product = ctx.integer(QStringLiteral("@Product_ID"));
                     const QString code = ctx.text(QStringLiteral("@ProductLot_Code")).trimmed();
                     // The code was trimmed first, so one made only of spaces is refused as well.
                     if (code.isEmpty())
                         return ctx.refuse(-4);
                     // The product is checked ahead of both paths, so a missing one is answered
                     // with -1 and not with a database error from the insert.
                     if (!ctx.scalar(QStringLiteral("SELECT 1 FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), product}}).isValid())
                         return ctx.refuse(-1);
                     const QVariant expiry = ctx.param(QStringLiteral("@ProductLot_DateOfExpiry"));
                     // A missing expiry, or one that does not convert, gives an invalid QDate,
                     // which the binds below turn into null.
                     const QDate date = expiry.toDate();
                     // The null keeps the QDate type, so the parameter is still bound as a date.
                     // The code is cut to 100 characters and the info to 1000; longer text is
                     // shortened without an error.
                     Binds binds{{QStringLiteral("code"), code.left(100)},
                                 {QStringLiteral("d"), date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>())},
                                 {QStringLiteral("info"), ctx.text(QStringLiteral("@ProductLot_info")).left(1000)},
                                 {QStringLiteral("p"), product}};
                     if (id <= 0) {
                         const QVariant made = ctx.scalar(QStringLiteral("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code,"
                                                                         " ProductLot_DateOfExpiry, ProductLot_info) VALUES (:p, :code, :d, :info)"
                                                                         " RETURNING ProductLot_id"),
                                                          binds);
                         ctx.setOutput(QStringLiteral("@New_ProductLot_ID"), made.toLongLong());
                         return 1;
                     }
                     // Added only now because the insert above has no :id placeholder.
                     binds.add(QStringLiteral("id"), id);
                     // All three editable fields are replaced, so a call that leaves out the
                     // expiry clears the stored one. The product is only a condition: a batch
                     // cannot be moved to another product.
                     const ResultSet changed = ctx.select(QStringLiteral("UPDATE productsLots SET ProductLot_Code = :code, ProductLot_DateOfExpiry = :d,"
                                                                         " ProductLot_info = :info WHERE ProductLot_id = :id AND ProductLot_Product_id = :p"
                                                                         " RETURNING ProductLot_id"),
                                                          binds);
                     // No returned row means that the batch does not exist or belongs to a
                     // different product.
                     if (changed.rowCount() == 0)
                         return ctx.refuse(-1);
                     // The caller finds the batch's key in the same output whether it was made or
                     // changed.
                     ctx.setOutput(QStringLiteral("@New_ProductLot_ID"), id);
                     return 1;
                 });

// The check and the delete run in one serialisable transaction, and the movements' foreign
// key refuses a movement for a batch deleted meanwhile (and the delete of a batch that a
// movement written meanwhile names).
KOVIRA_DEFINE_PROCEDURE(DeleteProductLot, true,
                 [](ProcContext &ctx) {
                     // The three outcomes are -1 for no such batch in the user's company, 0 for a
                     // batch kept because movements name it, and 1 for a deleted one.
                     const qint64 id = ctx.integer(QStringLiteral("@ProductLot_ID"));
                     // Only a batch of a product of the user's company.
                     if (!ctx.scalar(QStringLiteral("SELECT 1 FROM productsLots l JOIN Products p ON p.product_id = l.ProductLot_Product_id"
                                                    " WHERE l.ProductLot_id = :id AND p.product_company_id = :c"),
                                     {{QStringLiteral("id"), id}, {QStringLiteral("c"), reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")))}})
                              .isValid())
                         return ctx.refuse(-1);
                     // Only the existence of a movement matters, so the search stops at the first
                     // one. A movement in any storage counts, even if the batch's stock is back to
                     // zero: 5 in and 5 out still keep the batch.
                     if (ctx.scalar(QStringLiteral("SELECT 1 FROM StoragesTransactions WHERE StorageTransaction_ProductLot_id = :id")
                                        + ctx.dialect().limit(1),
                                    {{QStringLiteral("id"), id}})
                             .isValid())
                         return 0;
                     // The key alone is enough here because the company was checked above in the
                     // same transaction; moving this statement ahead of that check would lose the
                     // ownership test.
                     ctx.exec(QStringLiteral("DELETE FROM productsLots WHERE ProductLot_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

} // namespace kovira
