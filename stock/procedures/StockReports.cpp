#include "stock/procedures/StockReports.h"

#include "reference/procedures/Journals.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"
#include "database/IdListMatch.h"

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
    Binds binds{{QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))},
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
    const ResultSet rows = ctx.select(
        QStringLiteral("SELECT ss.storage_title, m.manufacturer_name, mt.ManufacturerType_Title, pc.productcategory_title, p.product_code,"
                       " p.product_title, st.StorageTransaction_Date, st.StorageTransaction_id, t.transaction_code,"
                       " st.StorageTransaction_ProductPrice, st.StorageTransaction_ProductDiscount, st.StorageTransaction_Transaction_ID,"
                       " %1, %2, st.StorageTransaction_ProductQuantity, st.StorageTransaction_NetValue, st.StorageTransaction_Product_ID,"
                       " st.StorageTransaction_ProductImportQuantity, st.StorageTransaction_ProductExportQuantity,"
                       " st.StorageTransaction_ProductImportValue, st.StorageTransaction_ProductExportValue,"
                       " CASE WHEN v.Voucher_id IS NULL THEN '' ELSE TRIM(%3) END, vc.vouchercode_shortcut, v.voucher_number,"
                       " v.Voucher_id, st.StorageTransaction_info, t.transaction_description"
                       " FROM StoragesTransactions st"
                       " JOIN ShopsStorages ss ON ss.storage_id = st.StorageTransaction_ShopStorage_ID"
                       " JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
                       " LEFT JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                       " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                       " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                       " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                       " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                       " WHERE st.StorageTransaction_Product_ID = :p AND st.StorageTransaction_Company_id = :c"
                       " AND %4"
                       " AND %5%6"
                       " ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id")
            .arg(kinds::flagColumn(kinds::QuantityIn, QStringLiteral("t")), kinds::flagColumn(kinds::QuantityOut, QStringLiteral("t")), party,
                 inIdList(ctx.dialect(), QStringLiteral("st.StorageTransaction_ShopStorage_ID"), QStringLiteral(":storages")),
                 journals::memberSql(journals::Kind::Storage, QStringLiteral("st.StorageTransaction_Transaction_ID"), QStringLiteral(":journal")),
                 period),
        binds);

    Totals run;
    bool carried = false;
    QVariantList carriedRow;
    QList<QVariantList> periodRows;
    for (const QVariantList &r : rows.rows) {
        const QDate date = r.at(6).toDate().isValid() ? r.at(6).toDate() : QDate::fromString(r.at(6).toString().left(10), Qt::ISODate);
        const QChar in = kinds::flagSign(r.at(12)), outFlag = kinds::flagSign(r.at(13));
        // A movement without a kind (-1) counts on neither side.
        const bool noKind = r.at(11).toLongLong() == -1;
        const Money q = Money::fromVariant(r.at(14)), v = Money::fromVariant(r.at(15));
        const Money inQ = !noKind && kinds::stockEnters(in, outFlag) ? q : Money();
        const Money inV = !noKind && kinds::stockEnters(in, outFlag) ? v : Money();
        const Money outQ = !noKind && kinds::stockLeaves(in, outFlag) ? q : Money();
        const Money outV = !noKind && kinds::stockLeaves(in, outFlag) ? v : Money();
        run.inQ += inQ;
        run.outQ += outQ;
        run.inV += inV;
        run.outV += outV;
        run.remaining += inQ - outQ;
        const bool document = !r.at(24).isNull();
        QVariantList row = r.mid(0, 21);
        row[6] = date;
        row << r.at(21)
            << (document ? r.at(22).toString() + u'-' + r.at(23).toString() : QString())
            << (document ? s("Παραστατικό") : s("Εγγραφή")) << (document ? r.at(26) : r.at(25));
        row << inQ.toVariant() << outQ.toVariant() << inV.toVariant() << outV.toVariant() << run.remaining.toVariant() << run.inQ.toVariant()
            << run.outQ.toVariant() << run.inV.toVariant() << run.outV.toVariant();
        if (start.isValid() && date < start) {
            carried = true;
            carriedRow = row;
        } else {
            periodRows << row;
        }
    }
    if (carried) {
        const QString mark = s("ΕΚ ΜΕΤΑΦΟΡΑΣ");
        const QVariant zero = Money().toVariant();
        // The last earlier movement's place and totals, its own figures emptied.
        for (int i : {8, 9, 10, 14, 15, 17, 18, 19, 20, 25, 26, 27, 28})
            carriedRow[i] = i == 8 ? QVariant(QStringLiteral("0")) : zero;
        carriedRow[21] = QString();
        carriedRow[22] = mark;
        carriedRow[23] = mark;
        carriedRow[24] = mark;
        out.rows << carriedRow;
    }
    out.rows << periodRows;
    ctx.returnRows(out);
    return 0;
});

} // namespace kovira
