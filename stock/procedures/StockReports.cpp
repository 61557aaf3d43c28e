#include "stock/procedures/StockReports.h"

#include "reference/procedures/Journals.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"
#include "database/IdListMatch.h"

#include <QHash>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The columns of a card row, in order; the computed ones last.
const QStringList &cardColumns()
{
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

struct Totals {
    Money inQ, outQ, inV, outV, remaining;
};

} // namespace

KOVIRA_DEFINE_PROCEDURE(Report_AnalytikoStorage, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString storages = reference::reportStorages(ctx, user, company, ctx.text(QStringLiteral("@ShopStorage_id")));
    const QDate start = ctx.isNull(QStringLiteral("@Start_Date")) ? QDate() : ctx.date(QStringLiteral("@Start_Date"));
    const QDate end = ctx.isNull(QStringLiteral("@End_Date")) ? QDate() : ctx.date(QStringLiteral("@End_Date"));
    ResultSet out;
    out.columns = cardColumns();
    if (storages.isEmpty()) {
        ctx.returnRows(out);
        return 0;
    }
    // The earlier movements are read with the period's, in one pass: they make the
    // carried-forward row.
    const qint64 productId = ctx.integer(QStringLiteral("@Product_id"));
    Binds binds{{QStringLiteral("p"), productId},
                {QStringLiteral("c"), company},
                {QStringLiteral("journal"), ctx.integer(QStringLiteral("@CalendarStorage_id"))},
                {QStringLiteral("storages"), storages}};
    QString period;
    if (end.isValid()) {
        period = QStringLiteral(" AND st.StorageTransaction_Date < :to_next");
        binds.add(QStringLiteral("to_next"), end.addDays(1));
    }
    const QString party = ctx.dialect().concat({QStringLiteral("COALESCE(c.Customer_Lastname, '')"), QStringLiteral("' '"),
                                                QStringLiteral("COALESCE(c.Customer_Firstname, '')")});
    // The movements carry only their own columns: the product's, its storages' and its
    // kinds' are read once each below, not with every movement. The movements before the
    // start are summed by the engine per kind; only the last of them is read, for the
    // carried-forward row's place.
    const QString condition = QStringLiteral(" WHERE st.StorageTransaction_Product_ID = :p AND st.StorageTransaction_Company_id = :c"
                                             " AND %1 AND %2%3")
                                  .arg(inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")),
                                       journals::memberSql(journals::Kind::Storage, QStringLiteral("st.StorageTransaction_Transaction_ID"), QStringLiteral(":journal")),
                                       period);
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
    ResultSet moves;
    ResultSet earlierSums; // kind, quantity, value of the movements before the start
    if (start.isValid()) {
        binds.add(QStringLiteral("from"), start);
        moves = ctx.select(select + QStringLiteral(" AND st.StorageTransaction_Date < :from"
                                                   " ORDER BY st.StorageTransaction_Date DESC, st.StorageTransaction_id DESC LIMIT 1"),
                           binds);
        earlierSums = ctx.select(QStringLiteral("SELECT st.StorageTransaction_Transaction_ID, SUM(st.StorageTransaction_ProductQuantity),"
                                                " SUM(st.StorageTransaction_NetValue) FROM StoragesTransactions st"
                                                " JOIN ShopsStorages ss ON ss.storage_ID = st.StorageTransaction_ShopStorage_ID")
                                     + condition
                                     + QStringLiteral(" AND st.StorageTransaction_Date < :from GROUP BY st.StorageTransaction_Transaction_ID"),
                                 binds);
        moves.rows += ctx.select(select + QStringLiteral(" AND st.StorageTransaction_Date >= :from ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id"),
                                 binds)
                          .rows;
    } else {
        moves = ctx.select(select + QStringLiteral(" ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id"), binds);
    }
    const ResultSet product = ctx.select(QStringLiteral("SELECT m.manufacturer_name, mt.ManufacturerType_Title, pc.productcategory_title, p.product_code,"
                                                        " p.product_title FROM Products p"
                                                        " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                                        " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                                        " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                                                        " WHERE p.product_id = :p"),
                                         {{QStringLiteral("p"), productId}});
    QHash<qint64, QVariant> storageTitles;
    QHash<qint64, QVariantList> kindColumns; // code, in flag, out flag, description
    if ((!moves.rows.isEmpty() || !earlierSums.rows.isEmpty()) && product.rowCount() == 1) {
        QList<qint64> storageIds, kindIds;
        for (const QVariantList &m : moves.rows) {
            if (const qint64 k = m.at(4).toLongLong(); !kindIds.contains(k))
                kindIds << k;
            if (const qint64 st = m.at(17).toLongLong(); !storageIds.contains(st))
                storageIds << st;
        }
        for (const QVariantList &g : earlierSums.rows)
            if (const qint64 k = g.at(0).toLongLong(); !kindIds.contains(k))
                kindIds << k;
        for (const QVariantList &r : ctx.select(QStringLiteral("SELECT storage_id, storage_title FROM ShopsStorages WHERE %1")
                                                    .arg(inIdList(ctx.dialect(), QStringLiteral("storage_id"), QStringLiteral(":ids"))),
                                                {{QStringLiteral("ids"), IdList::join(storageIds)}})
                                         .rows)
            storageTitles.insert(r.at(0).toLongLong(), r.at(1));
        for (const QVariantList &r : ctx.select(QStringLiteral("SELECT t.transaction_id, t.transaction_code, %1, %2, t.transaction_description FROM Transactions t"
                                                               " WHERE %3")
                                                    .arg(kinds::flagColumn(kinds::QuantityIn, QStringLiteral("t")),
                                                         kinds::flagColumn(kinds::QuantityOut, QStringLiteral("t")),
                                                         inIdList(ctx.dialect(), QStringLiteral("t.transaction_id"), QStringLiteral(":ids"))),
                                                {{QStringLiteral("ids"), IdList::join(kindIds)}})
                                         .rows)
            kindColumns.insert(r.at(0).toLongLong(), r.mid(1));
    }
    // Each movement in the card's own columns: storage, the product's five, date, id, kind
    // code, price, discount, kind, its two flags, quantity, value, product, the four import
    // and export figures, party, code, number, document, notes, kind description.
    ResultSet rows;
    if (product.rowCount() == 1) {
        const QVariantList &p = product.rows.at(0);
        const QVariantList noKind{QVariant(), QVariant(), QVariant(), QVariant()};
        rows.rows.reserve(moves.rows.size());
        for (const QVariantList &m : moves.rows) {
            const auto title = storageTitles.constFind(m.at(17).toLongLong());
            if (title == storageTitles.constEnd())
                continue; // as an inner join with the storages
            const auto kind = kindColumns.constFind(m.at(4).toLongLong());
            const QVariantList &k = kind == kindColumns.constEnd() ? noKind : *kind;
            QVariantList r;
            r.reserve(int(cardColumns().size()));
            r << *title << p.at(0) << p.at(1) << p.at(2) << p.at(3) << p.at(4) << m.at(0) << m.at(1) << k.at(0) << m.at(2) << m.at(3) << m.at(4)
              << k.at(1) << k.at(2) << m.at(5) << m.at(6) << m.at(7) << m.at(8) << m.at(9) << m.at(10) << m.at(11) << m.at(12) << m.at(13)
              << m.at(14) << m.at(15) << m.at(16) << k.at(3);
            rows.rows << std::move(r);
        }
    }

    static const QString document = s("Παραστατικό"), entry = s("Εγγραφή");
    // A card row in place of the movement's own: its first 21 columns, then the party, the
    // document, its sort, the reason and the figures.
    auto cardRow = [&](QVariantList &r, const QDate &date, const Totals &own, const Totals &run) {
        const bool isDocument = !r.at(24).isNull();
        QVariant party = r.at(21);
        const QString number = isDocument ? r.at(22).toString() + u'-' + r.at(23).toString() : QString();
        QVariant reason = isDocument ? r.at(26) : r.at(25);
        r.resize(21);
        r.reserve(int(cardColumns().size()));
        r[6] = date;
        r << std::move(party) << number << (isDocument ? document : entry) << std::move(reason);
        r << own.inQ.toVariant() << own.outQ.toVariant() << own.inV.toVariant() << own.outV.toVariant() << run.remaining.toVariant() << run.inQ.toVariant()
          << run.outQ.toVariant() << run.inV.toVariant() << run.outV.toVariant();
    };
    Totals run;
    // The earlier movements only add up (the engine's sums per kind): the last of them
    // becomes the carried-forward row.
    for (const QVariantList &g : earlierSums.rows) {
        const qint64 kindId = g.at(0).toLongLong();
        if (kindId == -1)
            continue; // a movement without a kind counts on neither side
        const auto kind = kindColumns.constFind(kindId);
        if (kind == kindColumns.constEnd())
            continue;
        const QChar in = kinds::flagSign(kind->at(1)), outFlag = kinds::flagSign(kind->at(2));
        const Money q = Money::fromVariant(g.at(1)), v = Money::fromVariant(g.at(2));
        if (kinds::stockEnters(in, outFlag)) {
            run.inQ += q;
            run.inV += v;
            run.remaining += q;
        }
        if (kinds::stockLeaves(in, outFlag)) {
            run.outQ += q;
            run.outV += v;
            run.remaining -= q;
        }
    }
    int lastEarlier = -1;
    Totals lastEarlierOwn, lastEarlierRun;
    QDate lastEarlierDate;
    out.rows.reserve(rows.rows.size());
    for (int i = 0; i < rows.rows.size(); ++i) {
        QVariantList &r = rows.rows[i];
        const QDate date = r.at(6).toDate().isValid() ? r.at(6).toDate() : QDate::fromString(r.at(6).toString().left(10), Qt::ISODate);
        const QChar in = kinds::flagSign(r.at(12)), outFlag = kinds::flagSign(r.at(13));
        // A movement without a kind (-1) counts on neither side.
        const bool noKind = r.at(11).toLongLong() == -1;
        const Money q = Money::fromVariant(r.at(14)), v = Money::fromVariant(r.at(15));
        Totals own;
        own.inQ = !noKind && kinds::stockEnters(in, outFlag) ? q : Money();
        own.inV = !noKind && kinds::stockEnters(in, outFlag) ? v : Money();
        own.outQ = !noKind && kinds::stockLeaves(in, outFlag) ? q : Money();
        own.outV = !noKind && kinds::stockLeaves(in, outFlag) ? v : Money();
        if (start.isValid() && date < start) {
            // Already in the sums.
            lastEarlier = i;
            lastEarlierOwn = own;
            lastEarlierRun = run;
            lastEarlierDate = date;
            continue;
        }
        run.inQ += own.inQ;
        run.outQ += own.outQ;
        run.inV += own.inV;
        run.outV += own.outV;
        run.remaining += own.inQ - own.outQ;
        cardRow(r, date, own, run);
        out.rows << std::move(r);
    }
    if (lastEarlier >= 0) {
        QVariantList carriedRow = std::move(rows.rows[lastEarlier]);
        cardRow(carriedRow, lastEarlierDate, lastEarlierOwn, lastEarlierRun);
        const QString mark = s("ΕΚ ΜΕΤΑΦΟΡΑΣ");
        const QVariant zero = Money().toVariant();
        // The last earlier movement's place and totals, its own figures emptied.
        for (int i : {8, 9, 10, 14, 15, 17, 18, 19, 20, 25, 26, 27, 28})
            carriedRow[i] = i == 8 ? QVariant(QStringLiteral("0")) : zero;
        carriedRow[21] = QString();
        carriedRow[22] = mark;
        carriedRow[23] = mark;
        carriedRow[24] = mark;
        out.rows.prepend(std::move(carriedRow));
    }
    ctx.returnRows(std::move(out));
    return 0;
});

} // namespace kovira
