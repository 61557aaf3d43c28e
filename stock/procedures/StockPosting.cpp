/*
 * Posts stock movements and takes them back, keeping four records in step: the product's own
 * figures, its stock row in a storage, the balance of the month and the movement rows. A single
 * movement is checked, split into in and out sides by the flags of its kind, and applied by
 * moveStock; a whole document is posted or reversed by set-based statements collected in a
 * WriteBatch. The sides are stored on the movement row, so a reversal negates what was posted
 * instead of working it out again. One posting takes several statements, and the records agree
 * only when all of them take effect.
 */
#include "stock/procedures/StockPosting.h"
#include "core/procedures/WriteBatch.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/KindFlags.h"

namespace kovira::stock {

namespace {

// The SET list that moves a product's balance, free quantity and incoming and outgoing sums
// by the given expressions.
QString productFigures(const QString &delta, const QString &inQ, const QString &outQ, const QString &inV, const QString &outV)
{
    // Total and free quantity move by the same delta, while the in and out sums each take their
    // own side. COALESCE lets a column that is still NULL start from 0. The arguments are SQL
    // text, so the same list serves bound values (":d") and the columns of a grouped subquery
    // ("m.dq").
    return QStringLiteral("product_TotalQuantity = COALESCE(product_TotalQuantity, 0) + %1,"
                          " product_freeQuantity = COALESCE(product_freeQuantity, 0) + %1,"
                          " product_SumImport = COALESCE(product_SumImport, 0) + %2, product_SumExport = COALESCE(product_SumExport, 0) + %3,"
                          " product_ValueImport = COALESCE(product_ValueImport, 0) + %4, product_ValueExport = COALESCE(product_ValueExport, 0) + %5")
        .arg(delta, inQ, outQ, inV, outV);
}

// The upserts' DO UPDATE lists: each figure grows by the row that was refused.
QString addsExcluded(const QString &table, const QStringList &columns)
{
    // For the table ProductsStorages and the column prodStorage_ImportValue this gives
    // "prodStorage_ImportValue = ProductsStorages.prodStorage_ImportValue +
    // excluded.prodStorage_ImportValue".
    QStringList sets;
    // The old value is qualified with the table name because a bare column name in DO UPDATE could
    // mean the stored row or the excluded one.
    for (const QString &c : columns)
        sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, table);
    return sets.join(QStringLiteral(", "));
}

// These columns must match the figures in the insert lists of the ProductsBalances upserts below.
// A figure added to an insert but not here would be stored when the month's row is created and
// then ignored by each later posting to that row.
const QString kBalanceAdds = addsExcluded(QStringLiteral("ProductsBalances"),
                                          {QStringLiteral("ProductBalance_Quantity"), QStringLiteral("ProductBalance_ImportQuantity"),
                                           QStringLiteral("ProductBalance_ExportQuantity"), QStringLiteral("ProductBalance_ImportValue"),
                                           QStringLiteral("ProductBalance_ExportValue"), QStringLiteral("ProductBalance_BlockedQuantity"),
                                           QStringLiteral("ProductBalance_Waiting")});
// The same pairing with the ProductsStorages inserts applies here. Blocked and announced
// quantities are not in this list: the postings below carry them to the monthly balance and leave
// the stock row's own columns for them alone.
const QString kStockAdds = addsExcluded(QStringLiteral("ProductsStorages"),
                                        {QStringLiteral("prodStorage_totalquantity"), QStringLiteral("prodStorage_FreeQuantity"),
                                         QStringLiteral("prodStorage_ImportQuantity"), QStringLiteral("prodStorage_ExportQuantity"),
                                         QStringLiteral("prodStorage_ImportValue"), QStringLiteral("prodStorage_ExportValue")});

// The signed quantity a movement of the kind blocks (flag 7) and announces (flag 6).
struct Reserved {
    // Both are already multiplied by the sign of their flag: a quantity of 5 with signs 1 and 0
    // gives blocked 5 and waiting 0.
    Money blocked, waiting;
    // Lets a cancellation pass the opposite of what the posting reserved.
    Reserved operator-() const { return {-blocked, -waiting}; }
};
// The signs of flags 7 and 6 of a kind (0 when empty or no such kind).
QPair<int, int> reserveSigns(ProcContext &ctx, qint64 kindId)
{
    // The signs are worked out in SQL by the same flagSignSql that the reversal queries use, so a
    // posting and its reversal read the flags by one rule. The empty alias fits a query that names
    // only the Transactions table.
    const ResultSet r = ctx.select(QStringLiteral("SELECT %1, %2 FROM Transactions WHERE transaction_id = :k")
                                       .arg(kinds::flagSignSql(7, QString()), kinds::flagSignSql(6, QString())),
                                   {{QStringLiteral("k"), kindId}});
    if (r.rowCount() != 1)
        return {0, 0};
    return {r.rows.at(0).at(0).toInt(), r.rows.at(0).at(1).toInt()};
}
// The reserved quantities of a movement row, read beside its stock sides (alias `t` joined).
const QString kReservedRow = QStringLiteral("StorageTransaction_ProductQuantity * %1, StorageTransaction_ProductQuantity * %2")
                                 .arg(kinds::flagSignSql(7, QStringLiteral("t")), kinds::flagSignSql(6, QStringLiteral("t")));
// A left join, so that a movement whose kind row no longer exists is still found and its stored
// sides can still be taken back.
const QString kKindJoin = QStringLiteral(" LEFT JOIN Transactions t ON t.transaction_id = StorageTransaction_Transaction_ID");

// Moves the stock row of (product, storage) and its monthly balance (key year × 100 +
// month) by the given sides, creating them when missing.
void moveStock(ProcContext &ctx, qint64 company, qint64 product, qint64 storage, int yearMonth, Money inQ, Money outQ, Money inV, Money outV,
               Reserved reserved = {})
{
    // Only the net change reaches the total and free quantities. An issue of 3 has inQ 0 and outQ
    // 3, so delta is -3 and the export sum grows by 3; a movement with 3 on both sides has delta
    // 0, yet both sums grow. Taking back a receipt of 3 passes inQ -3, which lowers the import sum
    // again instead of raising the export sum.
    const Money delta = inQ - outQ;
    // The four sides, bound alike in the three statements.
    Binds sides{{QStringLiteral("p"), product},
                {QStringLiteral("iq"), inQ.toVariant()},
                {QStringLiteral("oq"), outQ.toVariant()},
                {QStringLiteral("iv"), inV.toVariant()},
                {QStringLiteral("ov"), outV.toVariant()}};
    // The product's own figures first: every posting takes the product row before its stock
    // rows, so two postings of one product never wait on each other crosswise.
    Binds figures = sides;
    // The figures are a copy taken before company and storage are added to the sides, so each of
    // the three statements is given just the names that occur in it.
    figures.add(QStringLiteral("d"), delta.toVariant());
    ctx.exec(QStringLiteral("UPDATE Products SET %1 WHERE product_id = :p")
                 .arg(productFigures(QStringLiteral(":d"), QStringLiteral(":iq"), QStringLiteral(":oq"), QStringLiteral(":iv"), QStringLiteral(":ov"))),
             figures);
    sides.add(QStringLiteral("c"), company);
    sides.add(QStringLiteral("s"), storage);
    Binds month = sides;
    month.add(QStringLiteral("ym"), yearMonth);
    month.add(QStringLiteral("d"), delta.toVariant());
    month.add(QStringLiteral("bq"), reserved.blocked.toVariant());
    month.add(QStringLiteral("wq"), reserved.waiting.toVariant());
    // A month without a row starts from this movement alone: nothing is carried over from the
    // month before, so a row holds the changes of its month and not a running balance. The
    // conflict target needs a unique key on product, storage and month.
    ctx.exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                            " ProductBalance_YearMonth, ProductBalance_Quantity, ProductBalance_ImportQuantity, ProductBalance_ExportQuantity,"
                            " ProductBalance_ImportValue, ProductBalance_ExportValue, ProductBalance_BlockedQuantity, ProductBalance_Waiting)"
                            " VALUES (:c, :p, :s, :ym, :d, :iq, :oq, :iv, :ov, :bq, :wq)"
                            " ON CONFLICT (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth) DO UPDATE SET"
                            " ") + kBalanceAdds,
             month);
    sides.add(QStringLiteral("d1"), delta.toVariant());
    sides.add(QStringLiteral("d2"), delta.toVariant());
    // The first movement of a product in a storage creates the row with its own figures, so an
    // issue of 3 without an earlier row leaves total and free at -3. Later movements are added
    // through the conflict branch, which needs a unique key on product and storage.
    ctx.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                            " prodStorage_totalquantity, prodStorage_FreeQuantity, prodStorage_ImportQuantity, prodStorage_ExportQuantity,"
                            " prodStorage_ImportValue, prodStorage_ExportValue) VALUES (:c, :p, :s, :d1, :d2, :iq, :oq, :iv, :ov)"
                            " ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET"
                            " ") + kStockAdds,
             sides);
}

// 15 March 2024 gives 2024 * 100 + 3 = 202403, so the keys sort by time and each month has one
// key.
int yearMonth(const QDate &d) { return d.year() * 100 + d.month(); }
// Builds the key from the year and month stored on a movement row, so that a reversal lands in the
// month that was posted and not in the current one.
int yearMonth(const QVariant &year, const QVariant &month) { return year.toInt() * 100 + month.toInt(); }

} // namespace

// Reads the kind's row and leaves the decision to kindFromRow. Returns false when the id has no
// row or the kind has another type than the accepted one. The blocked and waiting signs are not
// filled here; reserveSigns reads those.
bool readKind(ProcContext &ctx, qint64 kindId, StockKind *kind)
{
    // The order of the four columns is the order of kindFromRow's arguments, so the two must
    // change together.
    const ResultSet k = ctx.select(QStringLiteral("SELECT Transaction_Company_ID, transaction_type, %1, %2 FROM Transactions WHERE transaction_id = :k")
                                       .arg(kinds::flagColumn(kinds::QuantityIn), kinds::flagColumn(kinds::QuantityOut)),
                                   {{QStringLiteral("k"), kindId}});
    if (k.rowCount() != 1)
        return false;
    const QVariantList &r = k.rows.at(0);
    return kindFromRow(r.at(0), r.at(1), r.at(2), r.at(3), kind);
}

// The same test and conversion for a caller that has already read the columns. On false, nothing
// in *kind has been changed.
bool kindFromRow(const QVariant &company, const QVariant &type, const QVariant &flag2, const QVariant &flag3, StockKind *kind)
{
    // Only type 3 is accepted; postMovement reports any other type as not being a stock movement.
    // A NULL type converts to 0 and is refused as well.
    if (type.toInt() != 3)
        return false;
    kind->companyId = company.toLongLong();
    kind->in = kinds::flagSign(flag2);
    kind->out = kinds::flagSign(flag3);
    return true;
}

// Posts or cancels one movement and returns 1, or -1 with a text in *message. Every refusal comes
// before the first write, so -1 means that no stock was moved here. A caller posting many
// movements of one kind can pass `known` and `storageChecked` to save the two queries, but then it
// answers for both being right.
int postMovement(ProcContext &ctx, const StockMovement &m, QString *message, const StockKind *known, bool storageChecked)
{
    // The message pointer may be null; the result is -1 either way.
    auto failed = [&](const QString &text) {
        if (message)
            *message = text;
        return -1;
    };
    StockKind kind;
    if (known)
        kind = *known;
    else if (!readKind(ctx, m.kindId, &kind))
        return failed(QStringLiteral("Η κίνηση %1 δεν είναι κίνηση αποθήκης.").arg(m.kindId));
    // The storage must belong to the company of the kind, because that company is the one written
    // on the stock, balance and movement rows. A storage id that does not exist is refused with
    // the same message.
    if (!storageChecked) {
        const QVariant storageCompany = ctx.scalar(QStringLiteral("SELECT storage_Company_ID FROM ShopsStorages WHERE storage_ID = :s"),
                                                   {{QStringLiteral("s"), m.storageId}});
        if (!storageCompany.isValid() || storageCompany.toLongLong() != kind.companyId)
            return failed(QStringLiteral("Ο αποθηκευτικός χώρος %1 δεν ανήκει στην εταιρία της κίνησης.").arg(m.storageId));
    }
    // Checked even when the kind and the storage were vouched for by the caller.
    if (m.productId <= 0)
        return failed(QStringLiteral("Η κίνηση αποθήκης χρειάζεται προϊόν."));

    // A cancellation first looks for the movement rows that the line wrote. Without a line id
    // there is nothing to look for: the insert below stores a line id of 0 as NULL, which an
    // equality test never matches.
    if (m.cancel && m.voucherDetailId != 0) {
        // The rows must agree in document, line, kind, storage and product, so a line that was
        // posted with another product or storage is not touched. The columns are read by position
        // below: 0 is the id, 1 to 4 are the sides, 5 and 6 the year and month, 7 and 8 the
        // blocked and waiting quantities.
        const ResultSet rows = ctx.select(QStringLiteral("SELECT StorageTransaction_id, StorageTransaction_ProductImportQuantity,"
                                                         " StorageTransaction_ProductExportQuantity, StorageTransaction_ProductImportValue,"
                                                         " StorageTransaction_ProductExportValue, StorageTransaction_Year, StorageTransaction_Month, ")
                                                         + kReservedRow + QStringLiteral(" FROM StoragesTransactions") + kKindJoin
                                                         + QStringLiteral(" WHERE StorageTransaction_Voucher_ID = :v AND StorageTransaction_VoucherDetail_ID = :d"
                                                         " AND StorageTransaction_Transaction_ID = :k AND StorageTransaction_ShopStorage_ID = :s"
                                                         " AND StorageTransaction_Product_ID = :p"),
                                          {{QStringLiteral("v"), m.voucherId},
                                           {QStringLiteral("d"), m.voucherDetailId},
                                           {QStringLiteral("k"), m.kindId},
                                           {QStringLiteral("s"), m.storageId},
                                           {QStringLiteral("p"), m.productId}});
        // When rows are found, they alone decide what is moved back; the quantity, value and date
        // in `m` are not used.
        if (rows.rowCount() > 0) {
            for (const QVariantList &r : rows.rows) {
                // The stored sides are negated: a row with import quantity 10 and export 0 gives
                // delta -10, and the import sum drops by 10. The blocked and waiting parts are not
                // stored on the row, so they come from its quantity and the signs the kind has
                // now.
                moveStock(ctx, kind.companyId, m.productId, m.storageId, yearMonth(r.at(5), r.at(6)), -Money::fromVariant(r.at(1)),
                          -Money::fromVariant(r.at(2)), -Money::fromVariant(r.at(3)), -Money::fromVariant(r.at(4)),
                          {-Money::fromVariant(r.at(7)), -Money::fromVariant(r.at(8))});
                // The row goes together with its effect on the stock, so the movements that remain
                // still add up to the figures.
                ctx.exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE StorageTransaction_id = :id"), {{QStringLiteral("id"), r.at(0)}});
            }
            return 1;
        }
    }

    const Money q = m.quantity;
    const Money v = m.netValue;
    Money inQ, outQ, inV, outV;
    // The two tests are made separately, so a kind can fill one side, both or neither. With both
    // sides filled the balance stays as it was while the in and out sums grow; with neither, only
    // the blocked and waiting quantities can change.
    if (kinds::stockEnters(kind.in, kind.out)) {
        inQ = q;
        inV = v;
    }
    if (kinds::stockLeaves(kind.in, kind.out)) {
        outQ = q;
        outV = v;
    }
    // A missing date means today. The same date sets the month of the balance and the year, month
    // and weekday of the movement row, so a later reversal by the stored year and month finds the
    // balance that was changed here.
    const QDate date = m.date.isValid() ? m.date : QDate::currentDate();
    const QPair<int, int> signs = reserveSigns(ctx, m.kindId);
    // A quantity of 5 under a kind with signs 1 and -1 gives blocked 5 and waiting -5. These go to
    // the month's balance only.
    const Reserved reserved{q * Money(signs.first), q * Money(signs.second)};
    // Reached for a cancellation without a line id or without matching rows. The amounts then come
    // from the call, and the month from its date: cancelling a receipt of 4 passes inQ -4.
    if (m.cancel) {
        // Without rows to take back the stock moves the other way and nothing is written.
        moveStock(ctx, kind.companyId, m.productId, m.storageId, yearMonth(date), -inQ, -outQ, -inV, -outV, -reserved);
        return 1;
    }
    moveStock(ctx, kind.companyId, m.productId, m.storageId, yearMonth(date), inQ, outQ, inV, outV, reserved);
    // The figures have moved by now, but no row records it. Such a movement cannot be found by
    // reverseVoucher; a cancellation through this method takes it back by the opposite movement
    // above.
    if (m.doNotWriteTransaction)
        return 1;
    // Keeps the quantity as given and also its split into sides, since the reversals read the
    // sides and not the kind's in and out flags. StorageTransaction_Date is the movement's own
    // date, while StorageTransaction_RealDate is the database clock at the time of writing.
    // Descriptions, numbers and notes that are too long are cut to 400, 50 and 1000 characters
    // instead of failing. A line or lot id of 0 is stored as NULL, but the document id is stored
    // as it is, so 0 stays the mark of a direct movement.
    ctx.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Year,"
                            " StorageTransaction_Month, StorageTransaction_WeekDay, StorageTransaction_Transaction_ID, StorageTransaction_Product_ID,"
                            " StorageTransaction_ProductDescription, StorageTransaction_ProductQuantity, StorageTransaction_ProductPrice,"
                            " StorageTransaction_ProductDiscount, StorageTransaction_NetValue, StorageTransaction_FinalPrice,"
                            " StorageTransaction_Vatstate_Percentage, StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID,"
                            " StorageTransaction_Voucher_ID, StorageTransaction_VoucherDetail_ID, StorageTransaction_VoucherNumber,"
                            " StorageTransaction_info, StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity,"
                            " StorageTransaction_ProductImportValue, StorageTransaction_ProductExportValue, StorageTransaction_ProductLot_id,"
                            " StorageTransaction_ConvertedQ, StorageTransaction_RealDate, StorageTransaction_User_id)"
                            " VALUES (:co, :d, :y, :mo, :wd, :k, :p, :pd, :q, :pr, :disc, :net, :fin, :vat, :s, :cu, :v, :vd, :n, :info,"
                            " :iq, :oq, :iv, :ov, :lot, :cq, %1, :u)")
                 .arg(ctx.dialect().now()),
             {{QStringLiteral("co"), kind.companyId},
              {QStringLiteral("d"), date},
              {QStringLiteral("y"), date.year()},
              {QStringLiteral("mo"), date.month()},
              {QStringLiteral("wd"), date.dayOfWeek()},
              {QStringLiteral("k"), m.kindId},
              {QStringLiteral("p"), m.productId},
              {QStringLiteral("pd"), m.productDescription.left(400)},
              {QStringLiteral("q"), q.toVariant()},
              {QStringLiteral("pr"), m.price.toVariant()},
              {QStringLiteral("disc"), m.discount.toVariant()},
              {QStringLiteral("net"), v.toVariant()},
              {QStringLiteral("fin"), m.finalPrice.toVariant()},
              {QStringLiteral("vat"), m.vatPercentage.toVariant()},
              {QStringLiteral("s"), m.storageId},
              {QStringLiteral("cu"), m.customerId},
              {QStringLiteral("v"), m.voucherId},
              {QStringLiteral("vd"), m.voucherDetailId == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(m.voucherDetailId)},
              {QStringLiteral("n"), m.voucherNumber.left(50)},
              {QStringLiteral("info"), m.info.left(1000)},
              {QStringLiteral("iq"), inQ.toVariant()},
              {QStringLiteral("oq"), outQ.toVariant()},
              {QStringLiteral("iv"), inV.toVariant()},
              {QStringLiteral("ov"), outV.toVariant()},
              {QStringLiteral("lot"), m.lotId == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(m.lotId)},
              {QStringLiteral("cq"), m.convertedQ.toVariant()},
              {QStringLiteral("u"), m.userId}});
    return 1;
}

// Posts the lines of a stored document with SQL over VouchersDetails instead of one postMovement
// call per line. `doc` supplies only what the lines share: document, storage, kind, customer,
// date, number, note and user; products, quantities and prices come from the lines, which must be
// stored before the statements run. Nothing is checked here, so the kind and the storage must have
// been verified by the caller, and every line goes to the one storage in `doc`.
void postDocumentLines(ProcContext &ctx, const StockMovement &doc, const StockKind &kind, WriteBatch *batch)
{
    // Used only when the caller passes no batch.
    WriteBatch own;
    WriteBatch &writes = batch ? *batch : own;
    // The sides of postMovement, per line: q and v in or out by the kind's flags.
    const QString q = QStringLiteral("COALESCE(d.voucherdetail_quantity, 0)");
    // These are pieces of SQL text, not values; the alias d in them is VouchersDetails in each of
    // the statements below.
    const QString v = QStringLiteral("COALESCE(d.voucherdetail_netvalue, 0)");
    const QString zero = QStringLiteral("0");
    // The flags belong to the kind, so the direction is the same for the whole document and can be
    // settled once, outside the SQL.
    const bool in = kinds::stockEnters(kind.in, kind.out);
    const bool out = kinds::stockLeaves(kind.in, kind.out);
    const QString inQ = in ? q : zero, outQ = out ? q : zero, inV = in ? v : zero, outV = out ? v : zero;
    // The text of in minus out: equal sides cancel to "0", an incoming kind gives the quantity
    // itself, and an outgoing one gives "-COALESCE(d.voucherdetail_quantity, 0)", so a line of 3
    // counts as -3.
    const QString delta = in == out ? zero : in ? q : QStringLiteral("-") + q;
    const Binds keys{{QStringLiteral("c"), kind.companyId}, {QStringLiteral("s"), doc.storageId}, {QStringLiteral("v"), doc.voucherId}};
    // The products' own figures, one row per product of the document (each named once here).
    writes.add(QStringLiteral("UPDATE Products SET %1 FROM (SELECT d.voucherdetail_product_id AS pid, SUM(%2) AS dq, SUM(%3) AS iq, SUM(%4) AS oq,"
                            " SUM(%5) AS iv, SUM(%6) AS ov FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = :v"
                            " GROUP BY d.voucherdetail_product_id) m WHERE Products.product_id = m.pid")
                 .arg(productFigures(QStringLiteral("m.dq"), QStringLiteral("m.iq"), QStringLiteral("m.oq"), QStringLiteral("m.iv"), QStringLiteral("m.ov")),
                      delta, inQ, outQ, inV, outV),
             {{QStringLiteral("v"), doc.voucherId}});
    writes.add((QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                            " prodStorage_totalquantity, prodStorage_FreeQuantity, prodStorage_ImportQuantity, prodStorage_ExportQuantity,"
                            " prodStorage_ImportValue, prodStorage_ExportValue)"
                            " SELECT :c, d.voucherdetail_product_id, :s, %1, %1, %2, %3, %4, %5 FROM VouchersDetails d"
                            " WHERE d.voucherdetail_voucher_id = :v ORDER BY d.voucherdetail_product_id"
                            " ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET"
                            " ") + kStockAdds)
                 .arg(delta, inQ, outQ, inV, outV),
             keys);
    // The same fallback as in postMovement, so the month's balance and the movement rows below
    // share one date.
    const QDate date = doc.date.isValid() ? doc.date : QDate::currentDate();
    // The month's balance, one row per product of the document.
    const QPair<int, int> signs = kind.reserveRead ? qMakePair(kind.blockedSign, kind.waitingSign) : reserveSigns(ctx, doc.kindId);
    // The blocked and waiting parts are the summed quantity times the kind's signs: lines of 2 and
    // 3 pieces with signs 1 and 0 add 5 blocked and 0 waiting. The signs come from the kind when
    // reserveRead says they are filled in; otherwise reserveSigns queries them at once, even if
    // the batch runs later.
    writes.add((QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                            " ProductBalance_YearMonth, ProductBalance_Quantity, ProductBalance_ImportQuantity, ProductBalance_ExportQuantity,"
                            " ProductBalance_ImportValue, ProductBalance_ExportValue, ProductBalance_BlockedQuantity, ProductBalance_Waiting)"
                            " SELECT :c, d.voucherdetail_product_id, :s, :ym, SUM(%1), SUM(%2), SUM(%3), SUM(%4), SUM(%5), SUM(%6) * %7,"
                            " SUM(%6) * %8 FROM VouchersDetails d"
                            " WHERE d.voucherdetail_voucher_id = :v GROUP BY d.voucherdetail_product_id ORDER BY d.voucherdetail_product_id"
                            " ON CONFLICT (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth) DO UPDATE SET"
                            " ") + kBalanceAdds)
                 .arg(delta, inQ, outQ, inV, outV, q, QString::number(signs.first), QString::number(signs.second)),
             {{QStringLiteral("c"), kind.companyId}, {QStringLiteral("s"), doc.storageId}, {QStringLiteral("ym"), yearMonth(date)},
              {QStringLiteral("v"), doc.voucherId}});
    // One movement row per document line, in line order, carrying the line's id; a later
    // postMovement cancellation uses that id to find the row. The sides are the same expressions
    // as in the statements above, so the rows add up to what the figures moved by. A lot of 0 or
    // NULL is stored as NULL, as postMovement does.
    writes.add(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Year,"
                            " StorageTransaction_Month, StorageTransaction_WeekDay, StorageTransaction_Transaction_ID, StorageTransaction_Product_ID,"
                            " StorageTransaction_ProductDescription, StorageTransaction_ProductQuantity, StorageTransaction_ProductPrice,"
                            " StorageTransaction_ProductDiscount, StorageTransaction_NetValue, StorageTransaction_FinalPrice,"
                            " StorageTransaction_Vatstate_Percentage, StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID,"
                            " StorageTransaction_Voucher_ID, StorageTransaction_VoucherDetail_ID, StorageTransaction_VoucherNumber,"
                            " StorageTransaction_info, StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity,"
                            " StorageTransaction_ProductImportValue, StorageTransaction_ProductExportValue, StorageTransaction_ProductLot_id,"
                            " StorageTransaction_ConvertedQ, StorageTransaction_RealDate, StorageTransaction_User_id)"
                            " SELECT :co, :d, :y, :mo, :wd, :k, d.voucherdetail_product_id, d.voucherdetail_productdescription, %1,"
                            " COALESCE(d.voucherdetail_productprice, 0), COALESCE(d.voucherdetail_discountpercentage, 0), %2,"
                            " COALESCE(d.voucherdetail_finalPrice, 0), COALESCE(d.voucherdetail_vatstate_percentage, 0), :s, :cu, :v,"
                            " d.VoucherDetail_id, :n, :info, %3, %4, %5, %6, NULLIF(COALESCE(d.voucherdetail_productLot_id, 0), 0),"
                            " COALESCE(d.voucherdetail_convertedQ, 0), %7, :u FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = :v2"
                            " ORDER BY d.VoucherDetail_id")
                 .arg(q, v, inQ, outQ, inV, outV, ctx.dialect().now()),
             {{QStringLiteral("co"), kind.companyId},
              {QStringLiteral("d"), date},
              {QStringLiteral("y"), date.year()},
              {QStringLiteral("mo"), date.month()},
              {QStringLiteral("wd"), date.dayOfWeek()},
              {QStringLiteral("k"), doc.kindId},
              {QStringLiteral("s"), doc.storageId},
              {QStringLiteral("cu"), doc.customerId},
              {QStringLiteral("v"), doc.voucherId},
              {QStringLiteral("n"), doc.voucherNumber.left(50)},
              {QStringLiteral("info"), doc.info.left(1000)},
              {QStringLiteral("u"), doc.userId},
              {QStringLiteral("v2"), doc.voucherId}});
    // With a caller's batch the statements are only queued, and nothing is posted until the caller
    // runs it.
    if (!batch)
        own.run(ctx);
}

// Takes back the movements of a document, whatever their kind, storage or month, and deletes their
// rows. Works from the movement rows and not from the document's lines, so lines edited after the
// posting do not change what is moved back. A document without movements gives empty sums and
// changes nothing.
int reverseVoucher(ProcContext &ctx, qint64 voucherId)
{
    // Without this stop a 0 would match the direct movements of every company and reverse them
    // all.
    if (voucherId <= 0)
        return 0; // 0 marks the direct movements, which belong to no document
    // Set-based, in one statement on PostgreSQL (the rows of the document are read as they
    // were before it): the products' figures, then the stock rows and the month balances of
    // each product and storage, moved back by the sums of the document's movements, and the
    // movements deleted. The products are locked already (the caller's lock order), and they
    // cover these rows.
    const QString rows = QStringLiteral(" FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v");
    // Two import quantities of 2 and 3 give -5. NULL sides count as 0, and the sum is rounded to
    // four decimals before it is negated.
    auto back = [](const char *column) { return QStringLiteral("-ROUND(SUM(COALESCE(StorageTransaction_%1, 0)), 4)").arg(QLatin1String(column)); };
    // Import minus export with the sign turned: a received 10 gives -10, an issued 4 gives 4 back
    // to the stock.
    const QString delta = QStringLiteral("-ROUND(SUM(COALESCE(StorageTransaction_ProductImportQuantity, 0) - COALESCE(StorageTransaction_ProductExportQuantity, 0)), 4)");
    // The short names dq, iq, oq, iv and ov are what the outer part of the next three statements
    // refers to, so a rename here has to be made there too.
    const QString sides = QStringLiteral("%1 AS dq, %2 AS iq, %3 AS oq, %4 AS iv, %5 AS ov")
                              .arg(delta, back("ProductImportQuantity"), back("ProductExportQuantity"), back("ProductImportValue"),
                                   back("ProductExportValue"));
    const Binds v{{QStringLiteral("v"), voucherId}};
    WriteBatch writes;
    // Grouped by product alone, since UPDATE ... FROM applies just one joined row to each product.
    // A product moved in two storages must therefore arrive as a single sum.
    writes.add(QStringLiteral("UPDATE Products SET %1 FROM (SELECT StorageTransaction_Product_ID AS pid, %2%3 GROUP BY StorageTransaction_Product_ID) m"
                              " WHERE Products.product_id = m.pid")
                   .arg(productFigures(QStringLiteral("m.dq"), QStringLiteral("m.iq"), QStringLiteral("m.oq"), QStringLiteral("m.iv"), QStringLiteral("m.ov")),
                        sides, rows),
               v);
    // Grouped by storage as well, because a document's movements may lie in several. The company
    // is not part of the grouping, so MIN picks it. "WHERE true" separates the select from ON
    // CONFLICT; a parser such as SQLite's could otherwise read ON as a join condition.
    writes.add(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                              " prodStorage_totalquantity, prodStorage_FreeQuantity, prodStorage_ImportQuantity, prodStorage_ExportQuantity,"
                              " prodStorage_ImportValue, prodStorage_ExportValue)"
                              " SELECT c, p, s, dq, dq, iq, oq, iv, ov FROM (SELECT MIN(StorageTransaction_Company_id) AS c, StorageTransaction_Product_ID AS p,"
                              " StorageTransaction_ShopStorage_ID AS s, %1%2 GROUP BY StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID) m"
                              " WHERE true ORDER BY p, s ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET ")
                       .arg(sides, rows)
                   + kStockAdds,
               v);
    // Year and month join the grouping, so each month gets back exactly what was posted to it:
    // movements dated in March and April correct 202403 and 202404 separately. The blocked and
    // waiting sums use the movement's quantity and its own kind's signs, since one document may
    // hold movements of different kinds.
    writes.add(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                              " ProductBalance_YearMonth, ProductBalance_Quantity, ProductBalance_ImportQuantity, ProductBalance_ExportQuantity,"
                              " ProductBalance_ImportValue, ProductBalance_ExportValue, ProductBalance_BlockedQuantity, ProductBalance_Waiting)"
                              " SELECT c, p, s, ym, dq, iq, oq, iv, ov, bq, wq FROM (SELECT MIN(StorageTransaction_Company_id) AS c,"
                              " StorageTransaction_Product_ID AS p, StorageTransaction_ShopStorage_ID AS s,"
                              " StorageTransaction_Year * 100 + StorageTransaction_Month AS ym, %1,"
                              " -ROUND(SUM(COALESCE(StorageTransaction_ProductQuantity * %2, 0)), 4) AS bq,"
                              " -ROUND(SUM(COALESCE(StorageTransaction_ProductQuantity * %3, 0)), 4) AS wq"
                              " FROM StoragesTransactions%4 WHERE StorageTransaction_Voucher_ID = :v GROUP BY StorageTransaction_Product_ID,"
                              " StorageTransaction_ShopStorage_ID, StorageTransaction_Year, StorageTransaction_Month) m"
                              " WHERE true ORDER BY p, s, ym ON CONFLICT (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth)"
                              " DO UPDATE SET ")
                       .arg(sides, kinds::flagSignSql(7, QStringLiteral("t")), kinds::flagSignSql(6, QStringLiteral("t")), kKindJoin)
                   + kBalanceAdds,
               v);
    // Must stay the last statement: the three before it sum these rows, and run one after another
    // they would find nothing once the rows were gone.
    writes.add(QStringLiteral("DELETE") + rows, v);
    return writes.run(ctx).numRowsAffected();
}

// Removes one movement that belongs to no document and moves its stock back. Returns 1 when
// removed, -1 when the company has no such movement, and -2 when the movement came from a
// document, in which case nothing is changed.
int removeDirectMovement(ProcContext &ctx, qint64 companyId, qint64 movementId)
{
    // The company is part of the search, so another company's movement id looks the same as one
    // that does not exist. The positions used below are 0 product, 1 storage, 2 to 5 the sides, 6
    // the document, 7 and 8 the year and month, 9 and 10 the blocked and waiting quantities.
    const ResultSet rows = ctx.select(QStringLiteral("SELECT StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID,"
                                                     " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity,"
                                                     " StorageTransaction_ProductImportValue, StorageTransaction_ProductExportValue,"
                                                     " COALESCE(StorageTransaction_Voucher_ID, 0), StorageTransaction_Year, StorageTransaction_Month, ")
                                          + kReservedRow + QStringLiteral(" FROM StoragesTransactions") + kKindJoin
                                          + QStringLiteral(" WHERE StorageTransaction_id = :id AND StorageTransaction_Company_id = :c"),
                                      {{QStringLiteral("id"), movementId}, {QStringLiteral("c"), companyId}});
    if (rows.rowCount() != 1)
        return -1;
    const QVariantList &r = rows.rows.at(0);
    // A document's movement has to go through the document; removing it alone would leave the
    // document's lines without their effect on the stock.
    if (r.at(6).toLongLong() != 0)
        return -2;
    // As in a cancellation, the stored sides go in negated and the stored month is corrected, even
    // if that month is long past.
    moveStock(ctx, companyId, r.at(0).toLongLong(), r.at(1).toLongLong(), yearMonth(r.at(7), r.at(8)), -Money::fromVariant(r.at(2)),
              -Money::fromVariant(r.at(3)), -Money::fromVariant(r.at(4)), -Money::fromVariant(r.at(5)),
              {-Money::fromVariant(r.at(9)), -Money::fromVariant(r.at(10))});
    ctx.exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE StorageTransaction_id = :id"), {{QStringLiteral("id"), movementId}});
    return 1;
}

// Collects a movement from the parameters of the running procedure. The fields not set here, among
// them the document and line ids, the lot and the cancel mark, keep the defaults of StockMovement;
// a caller that needs them sets them afterwards.
StockMovement movementFromCall(ProcContext &ctx)
{
    StockMovement m;
    m.userId = ctx.integer(QStringLiteral("@User_id"));
    m.customerId = ctx.integer(QStringLiteral("@Customer_id"));
    // Despite the parameter's name this is the id of the movement's kind in Transactions, not of a
    // row in StoragesTransactions.
    m.kindId = ctx.integer(QStringLiteral("@StorageTransaction_ID"));
    m.voucherNumber = ctx.text(QStringLiteral("@Voucher_Number"));
    // If this gives no valid date, postMovement uses today.
    m.date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
    m.info = ctx.text(QStringLiteral("@Voucher_info"));
    m.storageId = ctx.integer(QStringLiteral("@VoucherDetail_Storage_ID"));
    m.productId = ctx.integer(QStringLiteral("@VoucherDetail_Product_ID"));
    m.productDescription = ctx.text(QStringLiteral("@VoucherDetail_ProductDescription"));
    m.quantity = ctx.money(QStringLiteral("@VoucherDetail_Quantity"));
    m.discount = ctx.money(QStringLiteral("@VoucherDetail_Discount"));
    m.netValue = ctx.money(QStringLiteral("@VoucherDetail_NetValue"));
    m.price = ctx.money(QStringLiteral("@VoucherDetail_ProductPrice"));
    m.finalPrice = ctx.money(QStringLiteral("@Voucherdetail_finalPrice"));
    return m;
}

// Posts a movement on behalf of a procedure and hands the outcome back through its output
// parameters. No known kind is passed, so postMovement reads and checks the kind itself.
int postCalledMovement(ProcContext &ctx, const StockMovement &m)
{
    QString message;
    const int rv = postMovement(ctx, m, &message);
    // Set before the result is tested, so the caller's output parameter carries both outcomes.
    ctx.setOutput(QStringLiteral("@ReturnValue"), rv);
    // A refusal also puts the reason into @ErrorMessage and ends through ctx.refuse, so the output
    // has to be complete before that call.
    if (rv <= 0) {
        ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
        return ctx.refuse(rv);
    }
    return rv;
}

} // namespace kovira::stock
