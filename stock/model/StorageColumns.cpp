#include "stock/model/StorageColumns.h"

#include "database/Database.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace kovira::stock {

void addStorageColumns(Database &db, qint64 company, const QList<StorageColumn> &storages, ResultSet &rows)
{
    const int product = rows.column(QStringLiteral("Product_id")), average = rows.column(QStringLiteral("product_ProodeftikhImport"));
    if (product < 0)
        return;
    QSet<qint64> products;
    for (const QVariantList &r : std::as_const(rows.rows))
        products.insert(r.at(product).toLongLong());
    QStringList productIds, storageIds;
    for (qint64 p : std::as_const(products))
        productIds << QString::number(p);
    for (const StorageColumn &s : storages)
        storageIds << QString::number(s.storage);
    // The company's storages among those asked, in the order asked.
    QSet<qint64> own;
    if (!storageIds.isEmpty()) {
        const ResultSet o = ResultSet::fromQuery(db.exec(
            QStringLiteral("SELECT ss.storage_id FROM ShopsStorages ss WHERE ss.storage_Company_ID = :c AND %1")
                .arg(inIdList(db.dialect(), QStringLiteral("ss.storage_id"), QStringLiteral(":s"))),
            {{QStringLiteral("c"), company}, {QStringLiteral("s"), storageIds.join(u',')}}));
        for (const QVariantList &r : o.rows)
            own.insert(r.at(0).toLongLong());
    }
    QHash<QPair<qint64, qint64>, QVariantList> stock;
    if (!productIds.isEmpty() && !own.isEmpty()) {
        QStringList ownIds;
        for (qint64 s : std::as_const(own))
            ownIds << QString::number(s);
        const ResultSet q = ResultSet::fromQuery(db.exec(
            QStringLiteral("SELECT prodStorage_product_id, prodStorage_storage_id, prodStorage_FreeQuantity, prodStorage_totalquantity,"
                           " prodstorage_blockedquantity, prodstorage_waiting FROM ProductsStorages WHERE %1 AND %2")
                .arg(inIdList(db.dialect(), QStringLiteral("prodStorage_product_id"), QStringLiteral(":p")),
                     inIdList(db.dialect(), QStringLiteral("prodStorage_storage_id"), QStringLiteral(":s"))),
            {{QStringLiteral("p"), productIds.join(u',')}, {QStringLiteral("s"), ownIds.join(u',')}}));
        for (const QVariantList &r : q.rows)
            stock.insert({r.at(0).toLongLong(), r.at(1).toLongLong()}, r.mid(2));
    }
    QList<qint64> shown;
    for (const StorageColumn &s : storages)
        if (own.contains(s.storage) && !shown.contains(s.storage)) {
            shown << s.storage;
            const QString id = QString::number(s.storage);
            rows.columns << QStringLiteral("free") + id << QStringLiteral("total") + id << QStringLiteral("blocked") + id
                         << QStringLiteral("waiting") + id << QStringLiteral("Kostos") + id;
        }
    for (QVariantList &r : rows.rows) {
        const qint64 p = r.at(product).toLongLong();
        const double avg = average >= 0 ? r.at(average).toDouble() : 0.0;
        for (qint64 s : std::as_const(shown)) {
            const auto it = stock.constFind({p, s});
            if (it == stock.constEnd()) {
                r << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
                continue;
            }
            const double total = it->at(1).toDouble();
            r << it->at(0).toDouble() << total << it->at(2).toDouble() << it->at(3).toDouble() << std::round(total * avg * 100.0) / 100.0;
        }
    }
}

} // namespace kovira::stock
