/*
 * Edits the serial-number rows and the lot of a line in a user's scratch tables, and lists the
 * serials of a product that are in stock. The changes match rows on user id and scratch key
 * together, so a row id from another slot finds nothing. The stock list is read from VouchersSNs,
 * not from the scratch rows, through a query assembled from the in-stock status list.
 */
#include "documents/procedures/save/TrackingProcedures.h"
#include "database/Dialect.h"
#include "database/Procedure.h"

#include <QSqlQuery>

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

namespace docs {

const QList<int> &serialInStockStatuses()
{
    // Built on the first call and shared by reference afterwards; serialsInStockSql writes these
    // ids into its query, so a change here changes the stock list.
    static const QList<int> ids{2, 4, 5, 6, 9, 12};
    return ids;
}

const QList<int> &serialCheckedStatuses()
{
    // Statuses 5 and 9 are in both lists, so neither list can be derived as the complement of the
    // other.
    static const QList<int> ids{3, 5, 7, 8, 9, 10, 11};
    return ids;
}

QString serialsInStockSql()
{
    QStringList in;
    // The ids come from the constant list, not from a caller, and end up in the text as IN
    // (2,4,5,6,9,12).
    for (int id : serialInStockStatuses())
        in << QString::number(id);
    // The status test must stay outside the window. A serial with status 2 and later 3 ranks its 3
    // row first and drops out; filtering inside would rank the old 2 row first and still list it.
    // On equal dates the higher id wins.
    return s("SELECT x.VoucherSN_SerialNumber FROM (SELECT n.VoucherSN_SerialNumber, n.VoucherSN_SNStatus_id,"
             " ROW_NUMBER() OVER (PARTITION BY n.VoucherSN_SerialNumber ORDER BY n.VoucherSN_Date DESC, n.VoucherSN_id DESC) AS latest"
             " FROM VouchersSNs n WHERE n.VoucherSN_Product_id = :product) x"
             " WHERE x.latest = 1 AND x.VoucherSN_SNStatus_id IN (")
        + in.join(u',') + s(") ORDER BY x.VoucherSN_SerialNumber");
}

} // namespace docs

KOVIRA_DEFINE_PROCEDURE(VoucherSNTempPost, true, [](ProcContext &ctx) -> int {
    const QString serial = ctx.text(s("@SerialNumber")).trimmed();
    // Measured after trimming, so outer spaces do not count towards the 200 characters.
    if (serial.size() > 200)
        return ctx.refuse(-1);
    // An empty serial and a status of 0 or less are bound as NULL, so a row can be stored before
    // its serial is known.
    Binds b{{s("user"), ctx.integer(s("@User_id"))},
            {s("key"), ctx.text(s("@Scratch_Key"))},
            {s("line"), ctx.integer(s("@VoucherDetail_StaticID"))},
            {s("static"), ctx.integer(s("@Voucher_StaticID"))},
            {s("product"), ctx.integer(s("@Product_id"))},
            {s("serial"), serial.isEmpty() ? QVariant() : QVariant(serial)},
            {s("status"), ctx.integer(s("@SNStatus_id")) > 0 ? QVariant(ctx.integer(s("@SNStatus_id"))) : QVariant()}};
    qint64 id = ctx.integer(s("@VoucherSN_id"));
    if (id > 0) {
        // Added in this branch alone, as the INSERT has no :id placeholder.
        b.add(s("id"), id);
        const QSqlQuery &q = ctx.exec(s("UPDATE VouchersSNsTemp SET VoucherSN_VoucherDetail_StaticID = :line, VoucherSN_Voucher_StaticID = :static,"
                                        " VoucherSN_Product_id = :product, VoucherSN_SerialNumber = :serial, VoucherSN_SNStatus_id = :status"
                                        " WHERE VoucherSN_id = :id AND VoucherSN_user_id = :user AND VoucherSN_session = :key"),
                                      b);
        // Zero rows means the id does not exist or belongs to another user or slot; both give -2.
        if (q.numRowsAffected() != 1)
            return ctx.refuse(-2);
    } else {
        // The dialect supplies the clause that makes the INSERT give back its generated id.
        id = ctx.scalar(s("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID,"
                          " VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id) VALUES (:user, :key, :line, :static, :product, :serial, :status)")
                            + ctx.dialect().returning(s("VoucherSN_id")),
                        b)
                 .toLongLong();
    }
    ctx.setOutput(s("@NewVoucherSN_id"), id);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(VoucherSNTempDelete, true, [](ProcContext &ctx) -> int {
    // The row count is not looked at, so deleting a row that is already gone also returns 1.
    ctx.exec(s("DELETE FROM VouchersSNsTemp WHERE VoucherSN_id = :id AND VoucherSN_user_id = :user AND VoucherSN_session = :key"),
             {{s("id"), ctx.integer(s("@VoucherSN_id"))}, {s("user"), ctx.integer(s("@User_id"))}, {s("key"), ctx.text(s("@Scratch_Key"))}});
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(SelectSerialsInStock, false, [](ProcContext &ctx) -> int {
    ctx.returnRows(docs::serialsInStockSql(), {{s("product"), ctx.integer(s("@Product_id"))}});
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(VoucherDetailTempSetLot, true, [](ProcContext &ctx) -> int {
    const Binds owner{{s("user"), ctx.integer(s("@User_id"))}, {s("key"), ctx.text(s("@Scratch_Key"))}, {s("line"), ctx.integer(s("@VoucherDetail_id"))}};
    const qint64 lot = ctx.integer(s("@ProductLot_id"));
    if (lot > 0) {
        Binds b = owner;
        b.add(s("lot"), lot);
        // One join checks two things: the line is in this slot and the lot belongs to the line's
        // product. Either failing gives a count of 0, hence -1.
        const int ofProduct = ctx.scalar(s("SELECT COUNT(*) FROM VouchersDetailsTemp d JOIN productsLots l ON l.ProductLot_id = :lot"
                                           " AND l.ProductLot_Product_id = d.voucherdetail_product_id"
                                           " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key AND d.VoucherDetail_id = :line"),
                                         b)
                                   .toInt();
        if (ofProduct != 1)
            return ctx.refuse(-1);
    }
    Binds b = owner;
    // No lot is stored as NULL rather than 0.
    b.add(s("lot"), lot > 0 ? QVariant(lot) : QVariant());
    ctx.exec(s("UPDATE VouchersDetailsTemp SET voucherdetail_productLot_id = :lot"
               " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key AND VoucherDetail_id = :line"),
             b);
    return 1;
});

} // namespace kovira
