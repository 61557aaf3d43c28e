/*
 * Takes the row locks that posting, cancelling and deleting share. lockVersions collects the
 * parties and products behind a set of stored versions, hands them to lockPartiesAndProducts, and
 * locks the versions' own rows last. On SQLite both return at once.
 */
#include "documents/procedures/posting/PostingLocks.h"

#include "database/Procedure.h"

#include <algorithm>

namespace kovira::posting {

namespace {

// ":<prefix>0, :<prefix>1, …" bound to `ids` in `binds`: each name once per statement.
QString idList(const QList<qint64> &ids, const QString &prefix, Binds &binds)
{
    // Lists that share one Binds need different prefixes, or their names would collide. Ids 5 and
    // 9 with prefix "ls" give ":ls0, :ls1".
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString name = prefix + QString::number(i);
        marks << u':' + name;
        binds.add(name, ids.at(i));
    }
    return marks.join(QStringLiteral(", "));
}

// A null string marks a balance that was not found, which keeps it apart from the invalid result
// that SQLite gets.
QVariant nullIfMissing(const QVariant &v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); }

} // namespace

QVariant lockPartiesAndProducts(ProcContext &ctx, const QList<qint64> &parties, const QString &products, const Binds &binds)
{
    if (ctx.engine() == Engine::SQLite)
        return {};
    // Ids of 0 or below stand for no party and are dropped, as are repeats: 7, 0, 3, 7 becomes 3,
    // 7.
    QList<qint64> sorted;
    for (qint64 p : parties)
        if (p > 0 && !sorted.contains(p))
            sorted << p;
    std::sort(sorted.begin(), sorted.end());
    // Taken from the caller's order, before sorting: for 7, 3 the locks go 3 then 7, but the
    // balance returned is that of 7.
    const qint64 first = parties.isEmpty() ? 0 : parties.first();
    if (sorted.size() == 1 && !products.isEmpty()) {
        // The rows come in product order and each locks the party (first, then only again by
        // this transaction) and its product.
        Binds b = binds;
        // Added to a copy, because the separate product statement further down runs with the
        // caller's binds and has no such parameter.
        b.add(QStringLiteral("lock_party"), sorted.first());
        const ResultSet locked = ctx.select(QStringLiteral("SELECT c.Customer_balance, p.product_id FROM Customers c CROSS JOIN Products p"
                                                           " WHERE c.Customer_id = :lock_party AND p.product_id IN (")
                                                + products + QStringLiteral(") ORDER BY p.product_id FOR UPDATE OF c FOR NO KEY UPDATE OF p"),
                                            b);
        // No rows means that the party is missing or that the subquery found no product. The join
        // has then locked nothing, so the party still has to be locked by the statements below.
        if (locked.rowCount() > 0)
            return nullIfMissing(locked.rows.at(0).at(0));
    }
    // Several parties, no products or a party without its row: the two locks apart.
    QVariant balance;
    if (!sorted.isEmpty()) {
        Binds b;
        const ResultSet locked = ctx.select(QStringLiteral("SELECT Customer_id, Customer_balance FROM Customers WHERE Customer_id IN (")
                                                + idList(sorted, QStringLiteral("lock_party"), b)
                                                + QStringLiteral(") ORDER BY Customer_id FOR UPDATE"),
                                            b);
        for (const QVariantList &r : locked.rows)
            if (r.at(0).toLongLong() == first)
                balance = r.at(1);
    }
    // Run only for its locks. NO KEY UPDATE still blocks other writers of the product row but lets
    // foreign key checks against it go on.
    if (!products.isEmpty())
        ctx.select(QStringLiteral("SELECT p.product_id FROM Products p WHERE p.product_id IN (") + products
                       + QStringLiteral(") ORDER BY p.product_id FOR NO KEY UPDATE"),
                   binds);
    return nullIfMissing(balance);
}

void lockVersions(ProcContext &ctx, const QList<qint64> &versions, const QList<qint64> &alsoParties, qint64 slotUser, const QString &slotKey)
{
    // An empty list would also produce "IN ()", which PostgreSQL rejects.
    if (ctx.engine() == Engine::SQLite || versions.isEmpty())
        return;
    Binds read;
    QList<qint64> parties;
    const ResultSet owners = ctx.select(QStringLiteral("SELECT DISTINCT voucher_Customer_ID FROM Vouchers WHERE Voucher_id IN (")
                                            + idList(versions, QStringLiteral("lv"), read) + u')',
                                        read);
    for (const QVariantList &r : owners.rows)
        parties << r.at(0).toLongLong();
    parties << alsoParties;
    // The version ids are bound twice, as ls and ld, since each name may occur once per statement.
    // The stock movements are read besides the lines so that a product found in only one of the
    // two is locked too.
    Binds b;
    QString products = QStringLiteral("SELECT StorageTransaction_Product_ID FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID IN (%1)"
                                      " UNION SELECT voucherdetail_product_id FROM VouchersDetails WHERE voucherdetail_voucher_id IN (%2)")
                           .arg(idList(versions, QStringLiteral("ls"), b), idList(versions, QStringLiteral("ld"), b));
    if (slotUser > 0) {
        products += QStringLiteral(" UNION SELECT voucherdetail_product_id FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :lock_u"
                                   " AND voucherdetail_session = :lock_k");
        b.add(QStringLiteral("lock_u"), slotUser);
        b.add(QStringLiteral("lock_k"), slotKey);
    }
    lockPartiesAndProducts(ctx, parties, products, b);
    QList<qint64> rows = versions;
    std::sort(rows.begin(), rows.end());
    Binds h;
    // Comes after the parties and products to keep the shared order. A caller that reads the
    // version after this wait sees, at READ COMMITTED, a cancellation committed meanwhile.
    ctx.select(QStringLiteral("SELECT Voucher_id FROM Vouchers WHERE Voucher_id IN (") + idList(rows, QStringLiteral("lh"), h)
                   + QStringLiteral(") ORDER BY Voucher_id FOR UPDATE"),
               h);
}

} // namespace kovira::posting
