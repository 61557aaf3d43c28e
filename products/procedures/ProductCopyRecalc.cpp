// The card's copy and recalculation of a product.
#include "products/procedures/ProductCopyRecalc.h"
#include "core/procedures/SessionProcedures.h"

#include "products/procedures/ProductColumns.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

using namespace products;

KOVIRA_DEFINE_PROCEDURE(Products2Copy, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 source = ctx.integer(QStringLiteral("@CopyFrom_Product_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const QVariant sourceCode = ctx.scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :id AND product_company_id = :c"),
                                                            {{QStringLiteral("id"), source}, {QStringLiteral("c"), company}});
                     if (!sourceCode.isValid())
                         return ctx.refuse(0);
                     const qint64 numbering = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QStringLiteral("CodeForNewProduct")})
                                                  .output(QStringLiteral("@Value1"))
                                                  .toString()
                                                  .trimmed()
                                                  .toLongLong();
                     const QString prefix = numbering > 0 ? QString() : reference::codePrefix(sourceCode.toString(), true);
                     // A counter behind codes typed by hand gives used codes: the next ones are taken.
                     QString code;
                     for (int tries = 0; tries < 50 && code.isEmpty(); ++tries) {
                         const std::optional<QString> taken = reference::takeCode(ctx, company, user, numbering, prefix);
                         if (!taken)
                             return ctx.refuse(0);
                         if (!ctx.scalar(QStringLiteral("SELECT 1 FROM Products WHERE product_company_id = :c AND product_code = :code"),
                                         {{QStringLiteral("c"), company}, {QStringLiteral("code"), *taken}})
                                  .isValid())
                             code = *taken;
                     }
                     if (code.isEmpty())
                         return ctx.refuse(0);
                     // The card's own columns; code, barcode, user and dates are the copy's.
                     QStringList columns;
                     for (const ProductColumn &c : productColumns()) {
                         if (c.access != ColumnAccess::Card && c.access != ColumnAccess::OnInsert)
                             continue;
                         const QString n = c.name.toLower();
                         if (n == QLatin1String("product_code") || n == QLatin1String("product_barcode") || n == QLatin1String("product_user_id")
                             || n == QLatin1String("product_dateofentry"))
                             continue;
                         columns << c.name;
                     }
                     const QString list = columns.join(QStringLiteral(", "));
                     const QString now = ctx.dialect().now();
                     const QVariant made = ctx.scalar(QStringLiteral("INSERT INTO Products (%1, product_code, Product_BarCode, product_user_id,"
                                                                     " product_dateofentry, product_company_id, product_dateofchange, product_LinkSync,"
                                                                     " product_RowVersion) SELECT %1, :code, NULL, :u, :today, product_company_id, %2, 1, 1"
                                                                     " FROM Products WHERE product_id = :id AND product_company_id = :c RETURNING product_id")
                                                          .arg(list, now),
                                                      {{QStringLiteral("code"), code},
                                                       {QStringLiteral("u"), user},
                                                       {QStringLiteral("today"), QDate::currentDate()},
                                                       {QStringLiteral("id"), source},
                                                       {QStringLiteral("c"), company}});
                     ctx.setOutput(QStringLiteral("@NewProduct_id"), made.toLongLong());
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(Recalc_Products, true,
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@Product_id"));
                     const Binds p{{QStringLiteral("p"), id}};
                     // The product row first, as the postings take it, then its stock rows.
                     ctx.exec(QStringLiteral("UPDATE Products SET product_Recalc = product_Recalc WHERE product_id = :p"), p);
                     // Stock per storage: the sides from the movements; the blocked quantity is kept.
                     ctx.exec(QStringLiteral("UPDATE ProductsStorages SET prodStorage_ImportQuantity = 0, prodStorage_ExportQuantity = 0,"
                                             " prodStorage_ImportValue = 0, prodStorage_ExportValue = 0, prodStorage_totalquantity = 0,"
                                             " prodStorage_FreeQuantity = -prodstorage_blockedquantity WHERE prodStorage_product_id = :p"),
                              p);
                     ctx.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                             " prodStorage_totalquantity, prodStorage_FreeQuantity, prodStorage_ImportQuantity, prodStorage_ExportQuantity,"
                                             " prodStorage_ImportValue, prodStorage_ExportValue)"
                                             " SELECT MIN(t.StorageTransaction_Company_id), t.StorageTransaction_Product_ID, t.StorageTransaction_ShopStorage_ID,"
                                             " SUM(t.StorageTransaction_ProductImportQuantity) - SUM(t.StorageTransaction_ProductExportQuantity),"
                                             " SUM(t.StorageTransaction_ProductImportQuantity) - SUM(t.StorageTransaction_ProductExportQuantity),"
                                             " SUM(t.StorageTransaction_ProductImportQuantity), SUM(t.StorageTransaction_ProductExportQuantity),"
                                             " SUM(t.StorageTransaction_ProductImportValue), SUM(t.StorageTransaction_ProductExportValue)"
                                             " FROM StoragesTransactions t WHERE t.StorageTransaction_Product_ID = :p"
                                             " GROUP BY t.StorageTransaction_Product_ID, t.StorageTransaction_ShopStorage_ID"
                                             " ORDER BY t.StorageTransaction_ShopStorage_ID"
                                             " ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET"
                                             " prodStorage_totalquantity = excluded.prodStorage_totalquantity,"
                                             " prodStorage_FreeQuantity = excluded.prodStorage_FreeQuantity - ProductsStorages.prodstorage_blockedquantity,"
                                             " prodStorage_ImportQuantity = excluded.prodStorage_ImportQuantity,"
                                             " prodStorage_ExportQuantity = excluded.prodStorage_ExportQuantity,"
                                             " prodStorage_ImportValue = excluded.prodStorage_ImportValue,"
                                             " prodStorage_ExportValue = excluded.prodStorage_ExportValue"),
                              p);
                     const ResultSet sums = ctx.select(QStringLiteral("SELECT COALESCE(SUM(StorageTransaction_ProductImportQuantity), 0),"
                                                                      " COALESCE(SUM(StorageTransaction_ProductExportQuantity), 0),"
                                                                      " COALESCE(SUM(StorageTransaction_ProductImportValue), 0),"
                                                                      " COALESCE(SUM(StorageTransaction_ProductExportValue), 0)"
                                                                      " FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"),
                                                       p);
                     const Money inQ = Money::fromVariant(sums.rows.at(0).at(0)), outQ = Money::fromVariant(sums.rows.at(0).at(1));
                     const Money inV = Money::fromVariant(sums.rows.at(0).at(2)), outV = Money::fromVariant(sums.rows.at(0).at(3));
                     const QVariant blocked = ctx.scalar(QStringLiteral("SELECT COALESCE(SUM(prodstorage_blockedquantity), 0) FROM ProductsStorages"
                                                                        " WHERE prodStorage_product_id = :p"),
                                                         p);
                     // The last movement of each side gives its date and price.
                     auto last = [&](const QString &side) {
                         return ctx.select(QStringLiteral("SELECT StorageTransaction_Date, StorageTransaction_ProductPrice FROM StoragesTransactions"
                                                          " WHERE StorageTransaction_Product_ID = :p AND %1 > 0"
                                                          " ORDER BY StorageTransaction_Date DESC, StorageTransaction_id DESC")
                                               .arg(side)
                                               + ctx.dialect().limit(1),
                                           p);
                     };
                     const ResultSet lastIn = last(QStringLiteral("StorageTransaction_ProductImportQuantity"));
                     const ResultSet lastOut = last(QStringLiteral("StorageTransaction_ProductExportQuantity"));
                     auto average = [](const Money &value, const Money &quantity) {
                         return quantity.isZero() ? QVariant(0) : (value / quantity).toVariant();
                     };
                     const QVariant noDate(QMetaType::fromType<QDate>());
                     ctx.exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = :t, product_freeQuantity = :f, product_SumImport = :iq,"
                                             " product_SumExport = :oq, product_ValueImport = :iv, product_ValueExport = :ov,"
                                             " product_ProodeftikhImport = :ai, product_ProodeftikhExport = :ao,"
                                             " product_dateLastImport = COALESCE(:di, product_dateLastImport),"
                                             " product_priceLastBuy = COALESCE(:pi, product_priceLastBuy),"
                                             " product_dateLastExport = COALESCE(:do, product_dateLastExport),"
                                             " product_priceLastSale = COALESCE(:po, product_priceLastSale), Product_Recalc = 0"
                                             " WHERE product_id = :p"),
                              {{QStringLiteral("t"), (inQ - outQ).toVariant()},
                               {QStringLiteral("f"), (inQ - outQ - Money::fromVariant(blocked)).toVariant()},
                               {QStringLiteral("iq"), inQ.toVariant()},
                               {QStringLiteral("oq"), outQ.toVariant()},
                               {QStringLiteral("iv"), inV.toVariant()},
                               {QStringLiteral("ov"), outV.toVariant()},
                               {QStringLiteral("ai"), average(inV, inQ)},
                               {QStringLiteral("ao"), average(outV, outQ)},
                               {QStringLiteral("di"), lastIn.rowCount() ? lastIn.rows.at(0).at(0) : noDate},
                               {QStringLiteral("pi"), lastIn.rowCount() ? lastIn.rows.at(0).at(1) : QVariant(QMetaType::fromType<double>())},
                               {QStringLiteral("do"), lastOut.rowCount() ? lastOut.rows.at(0).at(0) : noDate},
                               {QStringLiteral("po"), lastOut.rowCount() ? lastOut.rows.at(0).at(1) : QVariant(QMetaType::fromType<double>())},
                               {QStringLiteral("p"), id}});
                     return 1;
                 });

} // namespace kovira
