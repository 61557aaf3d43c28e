/*
 * Builds the card of one product: its movements in the chosen storages and journal, in date order,
 * each with its own in and out figures and the running balance and totals. The product, the
 * storage titles and the kinds are read first and kept in memory, and the movement rows are
 * completed from them. With a start date, the earlier movements are summed into the running totals
 * and shown as one carried-forward row. The movements of the period are then added one by one, so
 * the sums must be in place before the first is read.
 */
#include "stock/procedures/StockReports.h"

#include "reference/procedures/Journals.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"
#include "database/IdListMatch.h"

#include <QHash>
#include <QSqlQuery>

namespace kovira {

namespace {

// Turns a UTF-8 literal into a QString; used for the Greek labels of the card.
QString s(const char *t) { return QString::fromUtf8(t); }

// The columns of a card row, in order; the computed ones last.
const QStringList &cardColumns()
{
    // The order is a contract with cardRow, which fills the 34 values by position, and with the
    // carried-forward row, which overwrites some of them by index. A column added or moved here
    // needs the same change in both places.
    static const QStringList c{
        QStringLiteral("storage_title"), QStringLiteral("manufacturer_name"), QStringLiteral("ManufacturerType_Title"),
        QStringLiteral("productcategory_title"), QStringLiteral("product_code"), QStringLiteral("product_title"),
        QStringLiteral("StorageTransaction_Date"), QStringLiteral("StorageTransaction_id"), QStringLiteral("transaction_code"),
        QStringLiteral("StorageTransaction_ProductPrice"), QStringLiteral("StorageTransaction_ProductDiscount"),
        QStringLiteral("StorageTransaction_Transaction_id"), QStringLiteral("Transaction_Flag2"), QStringLiteral("Transaction_Flag3"),
        QStringLiteral("StorageTransaction_ProductQuantity"), QStringLiteral("StorageTransaction_NetValue"), QStringLiteral("Product_id"),
        QStringLiteral("StorageTransaction_ProductImportQuantity"), QStringLiteral("StorageTransaction_ProductExportQuantity"),
        QStringLiteral("StorageTransaction_ProductImportValue"), QStringLiteral("StorageTransaction_ProductExportValue"),
        QStringLiteral("Voucher_Customer_Name"), QStringLiteral("Parastatiko"), QStringLiteral("Type"), QStringLiteral("Aitiologia"),
        QStringLiteral("Import_quantity"), QStringLiteral("Export_quantity"), QStringLiteral("Import_Value"), QStringLiteral("Export_Value"),
        QStringLiteral("Remaining"), QStringLiteral("Proodeftika_Import_Quantity"), QStringLiteral("Proodeftika_Export_Quantity"),
        QStringLiteral("Proodeftika_Import_Value"), QStringLiteral("Proodeftika_Export_Value")};
    return c;
}

// Serves both for the sides of a single movement and for the sums so far. The balance is kept only
// in the running one; a movement's own `remaining` stays zero.
struct Totals {
    Money inQ, outQ, inV, outV, remaining;
};

} // namespace

// The card goes back through returnRows and the return value is 0 in either case, so a caller
// tells an empty card by its rows and not by the value.
KOVIRA_DEFINE_PROCEDURE(Report_AnalytikoStorage, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString storages = reference::reportStorages(ctx, user, company, ctx.text(QStringLiteral("@ShopStorage_id")));
    // A missing date stays an invalid QDate, which the code below tests: no start means no
    // carried-forward row and a card from the first movement, no end means no upper limit.
    const QDate start = ctx.isNull(QStringLiteral("@Start_Date")) ? QDate() : ctx.date(QStringLiteral("@Start_Date"));
    const QDate end = ctx.isNull(QStringLiteral("@End_Date")) ? QDate() : ctx.date(QStringLiteral("@End_Date"));
    ResultSet out;
    out.columns = cardColumns();
    const qint64 productId = ctx.integer(QStringLiteral("@Product_id"));
    // With no storage to report on, the product is not read at all and the empty result leads to
    // the empty card below. The left joins keep a product that has no category, manufacturer or
    // manufacturer type.
    const ResultSet product = storages.isEmpty()
        ? ResultSet()
        : ctx.select(QStringLiteral("SELECT m.manufacturer_name, mt.ManufacturerType_Title, pc.productcategory_title, p.product_code,"
                                    " p.product_title FROM Products p"
                                    " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                    " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                    " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                                    " WHERE p.product_id = :p"),
                     {{QStringLiteral("p"), productId}});
    // No product, or no storage, still gives a result with the column names, only without rows.
    if (product.rowCount() != 1) {
        ctx.returnRows(out);
        return 0;
    }
    const QVariantList &p = product.rows.at(0);
    const qint64 journal = ctx.integer(QStringLiteral("@CalendarStorage_id"));

    // The storages' titles and the journal's kinds, read once: every movement read below is
    // in one of those storages under one of those kinds.
    QHash<qint64, QVariant> storageTitles;
    {
        // The titles double as the list of storages that exist: a movement whose storage is not in
        // this hash is left off the card.
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT storage_id, storage_title FROM ShopsStorages WHERE %1")
                                    .arg(inIdList(ctx.dialect(), QStringLiteral("storage_id"), QStringLiteral(":ids"))),
                                {{QStringLiteral("ids"), storages}});
        while (q.next())
            storageTitles.insert(q.value(0).toLongLong(), q.value(1));
        q.finish();
    }
    // Keeps the two flags as stored, for the card's own columns, beside the sides worked out from
    // them, so the signs are read once per kind and not once per movement.
    struct Kind {
        QVariant code, in, out, description;
        bool enters = false, leaves = false;
    };
    QHash<qint64, Kind> kindsOf;
    {
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT t.transaction_id, t.transaction_code, %1, %2, t.transaction_description FROM Transactions t WHERE %3")
                                    .arg(kinds::flagColumn(kinds::QuantityIn, QStringLiteral("t")), kinds::flagColumn(kinds::QuantityOut, QStringLiteral("t")),
                                         journals::memberSql(journals::Kind::Storage, QStringLiteral("t.transaction_id"), QStringLiteral(":journal"))),
                                {{QStringLiteral("journal"), journal}});
        while (q.next()) {
            Kind k{q.value(1), q.value(2), q.value(3), q.value(4)};
            const QChar in = kinds::flagSign(k.in), outFlag = kinds::flagSign(k.out);
            // Each side is decided from both signs together, so the two flags cannot be judged
            // apart.
            k.enters = kinds::stockEnters(in, outFlag);
            k.leaves = kinds::stockLeaves(in, outFlag);
            kindsOf.insert(q.value(0).toLongLong(), k);
        }
        q.finish();
    }

    Binds binds{{QStringLiteral("p"), productId},
                {QStringLiteral("c"), company},
                {QStringLiteral("journal"), journal},
                {QStringLiteral("storages"), storages}};
    QString period;
    // The limit is the day after the end, exclusive: an end of 31 January reads everything before
    // 1 February, so a movement stored with a time of day on the 31st is still in. The value is
    // bound only when the condition that names it is added.
    if (end.isValid()) {
        period = QStringLiteral(" AND st.StorageTransaction_Date < :to_next");
        binds.add(QStringLiteral("to_next"), end.addDays(1));
    }
    // Either name may be null; COALESCE keeps the other one, and the TRIM in the select removes
    // the space left over.
    const QString party = ctx.dialect().concat({QStringLiteral("COALESCE(c.Customer_Lastname, '')"), QStringLiteral("' '"),
                                                QStringLiteral("COALESCE(c.Customer_Firstname, '')")});
    // The movements carry only their own columns: the product's, its storages' and its
    // kinds' are read once each above, not with every movement. The movements before the
    // start are summed by the engine per kind; only the last of them is read, for the
    // carried-forward row's place.
    const QString condition = QStringLiteral(" WHERE st.StorageTransaction_Product_ID = :p AND st.StorageTransaction_Company_id = :c"
                                             " AND %1 AND %2%3")
                                  .arg(inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")),
                                       journals::memberSql(journals::Kind::Storage, QStringLiteral("st.StorageTransaction_Transaction_ID"), QStringLiteral(":journal")),
                                       period);
    // cardRow reads these columns by position, so their order must not change alone: 4 is the
    // kind, 5 and 6 the quantity and value, 15 the document, 17 the storage. The left joins keep a
    // movement without a document, and also one whose document row is gone; both come back with a
    // null Voucher_id.
    const QString select =
        QStringLiteral("SELECT st.StorageTransaction_Date, st.StorageTransaction_id, st.StorageTransaction_ProductPrice,"
                       " st.StorageTransaction_ProductDiscount, st.StorageTransaction_Transaction_ID, st.StorageTransaction_ProductQuantity,"
                       " st.StorageTransaction_NetValue, st.StorageTransaction_Product_ID,"
                       " st.StorageTransaction_ProductImportQuantity, st.StorageTransaction_ProductExportQuantity,"
                       " st.StorageTransaction_ProductImportValue, st.StorageTransaction_ProductExportValue,"
                       " CASE WHEN v.Voucher_id IS NULL THEN '' ELSE TRIM(%1) END, vc.vouchercode_shortcut, v.voucher_number,"
                       " v.Voucher_id, st.StorageTransaction_info, st.StorageTransaction_ShopStorage_ID"
                       " FROM StoragesTransactions st"
                       " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID")
            .arg(party)
        + condition;

    static const QString document = s("Παραστατικό"), entry = s("Εγγραφή");
    // Stands in for a kind that is not in the hash: empty code and flags, and neither side moves.
    static const Kind noKind;
    // One movement of the query's current row as a card row, built in one go: storage, the
    // product's five, date, id, kind code, price, discount, kind, its two flags, quantity,
    // value, product, the four import and export figures, party, document, its sort, the
    // reason, its own figures, the balance and the running totals. `own` gets its sides;
    // `run` adds them unless `carried` (the movement is already in the earlier sums).
    Totals run;
    auto cardRow = [&](const QSqlQuery &q, const Kind &k, const QVariant &title, Totals &own, bool carried) {
        // The date may arrive as a QDate or as another type, depending on the driver; otherwise
        // its first ten characters are read as an ISO date, so 2024-03-05 10:15:00 gives
        // 2024-03-05.
        const QVariant dateValue = q.value(0);
        const QDate date = dateValue.metaType().id() == QMetaType::QDate ? dateValue.toDate()
                                                                          : QDate::fromString(dateValue.toString().left(10), Qt::ISODate);
        // A movement without a kind (-1) counts on neither side.
        const QVariant kindId = q.value(4);
        const bool counted = kindId.toLongLong() != -1;
        const QVariant quantity = q.value(5), value = q.value(6);
        const Money qm = Money::fromVariant(quantity), vm = Money::fromVariant(value);
        // Cleared first because the caller reuses the same object for each movement; without this
        // an outgoing movement would show the incoming figures of the one before.
        own = Totals();
        // The sides are tested apart, so a kind that both enters and leaves fills both and leaves
        // the balance unchanged.
        if (counted && k.enters) {
            own.inQ = qm;
            own.inV = vm;
        }
        if (counted && k.leaves) {
            own.outQ = qm;
            own.outV = vm;
        }
        // The totals are moved before the row is built, so the row shows the balance after its own
        // movement: from 12, an entry of 5 shows 17 and then an exit of 3 shows 14.
        if (!carried) {
            run.inQ += own.inQ;
            run.outQ += own.outQ;
            run.inV += own.inV;
            run.outV += own.outV;
            run.remaining += own.inQ - own.outQ;
        }
        // The joined document id decides the row's look. With a document, the row shows its short
        // code and number joined by a hyphen and the kind's description as the reason; without
        // one, the number is empty and the reason is the movement's own info text.
        const QVariant voucher = q.value(15);
        const bool isDocument = !voucher.isNull();
        return QVariantList{title, p.at(0), p.at(1), p.at(2), p.at(3), p.at(4), date, q.value(1), k.code, q.value(2), q.value(3), kindId,
                            k.in, k.out, quantity, value, q.value(7), q.value(8), q.value(9), q.value(10), q.value(11), q.value(12),
                            isDocument ? QVariant(q.value(13).toString() + u'-' + q.value(14).toString()) : QVariant(QString()),
                            isDocument ? document : entry, isDocument ? k.description : q.value(16), own.inQ.toVariant(), own.outQ.toVariant(),
                            own.inV.toVariant(), own.outV.toVariant(), run.remaining.toVariant(), run.inQ.toVariant(), run.outQ.toVariant(),
                            run.inV.toVariant(), run.outV.toVariant()};
    };
    // Returns a reference into the hash, which holds because kindsOf is not changed once it has
    // been read.
    auto kindOf = [&](const QSqlQuery &q) -> const Kind & {
        const auto k = kindsOf.constFind(q.value(4).toLongLong());
        return k == kindsOf.constEnd() ? noKind : *k;
    };

    QVariantList carriedRow;
    // :from is bound only here, as the statements name it only when there is a start date.
    if (start.isValid()) {
        binds.add(QStringLiteral("from"), start);
        // The earlier movements only add up (the engine's sums per kind).
        QSqlQuery &sums = ctx.exec(QStringLiteral("SELECT st.StorageTransaction_Transaction_ID, SUM(st.StorageTransaction_ProductQuantity),"
                                                  " SUM(st.StorageTransaction_NetValue) FROM StoragesTransactions st"
                                                  " JOIN ShopsStorages ss ON ss.storage_ID = st.StorageTransaction_ShopStorage_ID")
                                       + condition + QStringLiteral(" AND st.StorageTransaction_Date < :from GROUP BY st.StorageTransaction_Transaction_ID"),
                                   binds);
        // These sums stand in for reading each earlier movement. They follow the same rules as
        // cardRow: the join drops movements in storages without a row, and kinds not in the hash
        // count on neither side.
        while (sums.next()) {
            const qint64 kindId = sums.value(0).toLongLong();
            const auto kind = kindsOf.constFind(kindId);
            if (kindId == -1 || kind == kindsOf.constEnd())
                continue; // a movement without a kind counts on neither side
            const Money q = Money::fromVariant(sums.value(1)), v = Money::fromVariant(sums.value(2));
            // With 40 in under one kind and 15 out under another, the totals become 40 and 15 and
            // the balance 25, which is where the period starts.
            if (kind->enters) {
                run.inQ += q;
                run.inV += v;
                run.remaining += q;
            }
            if (kind->leaves) {
                run.outQ += q;
                run.outV += v;
                run.remaining -= q;
            }
        }
        sums.finish();
        // The last earlier movement becomes the carried-forward row: its place, the totals
        // before the period, its own figures emptied.
        QSqlQuery &last = ctx.exec(select + QStringLiteral(" AND st.StorageTransaction_Date < :from"
                                                           " ORDER BY st.StorageTransaction_Date DESC, st.StorageTransaction_id DESC LIMIT 1"),
                                   binds);
        // No earlier movement means no carried-forward row, and the card starts from zero totals.
        if (last.next()) {
            const auto title = storageTitles.constFind(last.value(17).toLongLong());
            if (title != storageTitles.constEnd()) {
                Totals own;
                // Passed as carried because the sums above already hold this movement; adding it
                // again would turn a balance of 25 that includes its 5 into 30.
                carriedRow = cardRow(last, kindOf(last), *title, own, true);
                const QString mark = s("ΕΚ ΜΕΤΑΦΟΡΑΣ");
                const QVariant zero = Money().toVariant();
                // The indexes follow cardColumns: kind code, price, discount, quantity, value, the
                // four stored import and export figures and the row's own four. The columns from
                // 29 on are left alone, since the balance and running totals are what this row is
                // for.
                for (int i : {8, 9, 10, 14, 15, 17, 18, 19, 20, 25, 26, 27, 28})
                    carriedRow[i] = i == 8 ? QVariant(QStringLiteral("0")) : zero;
                // The customer name is emptied, and the document, its type and the reason all show
                // the carried-forward label instead of the last movement's details.
                carriedRow[21] = QString();
                carriedRow[22] = mark;
                carriedRow[23] = mark;
                carriedRow[24] = mark;
            }
        }
        last.finish();
    }
    if (!carriedRow.isEmpty())
        out.rows << std::move(carriedRow);
    // Starts at the start date itself, where the earlier sums stop just before it, so each
    // movement is counted on one side only. The order by date and then id is what gives the
    // running balance its meaning, and it matches the order by which the last earlier movement was
    // picked.
    QSqlQuery &moves = ctx.exec(select + (start.isValid() ? QStringLiteral(" AND st.StorageTransaction_Date >= :from") : QString())
                                    + QStringLiteral(" ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id"),
                                binds);
    // QSqlQuery::size() is -1 when the driver cannot tell the number of rows, so space is reserved
    // only for a positive size.
    if (const int size = moves.size(); size > 0)
        out.rows.reserve(out.rows.size() + size);
    Totals own;
    // The storage is checked before cardRow is called, because that call also moves the running
    // totals; a skipped movement must not change the balance of the rows after it.
    while (moves.next()) {
        const auto title = storageTitles.constFind(moves.value(17).toLongLong());
        if (title == storageTitles.constEnd())
            continue; // as an inner join with the storages
        out.rows << cardRow(moves, kindOf(moves), *title, own, false);
    }
    moves.finish();
    ctx.returnRows(std::move(out));
    return 0;
});

} // namespace kovira
