/*
 * Widens an already read result set by five cells per storage, changing its rows in place. The
 * product ids come from the rows and the storages are filtered by company; then one query fills a
 * flat array of quantities, from which the cells are appended row by row. Column names and cells
 * both follow the order of `shown`, and that shared order is what keeps a value under its own
 * heading.
 */
#include "stock/model/StorageColumns.h"

#include "database/Database.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <vector>

#include <cmath>

namespace kovira::stock {

void addStorageColumns(Database &db, qint64 company, const QList<StorageColumn> &storages, ResultSet &rows)
{
    const int product = rows.column(QStringLiteral("Product_id")), average = rows.column(QStringLiteral("product_ProodeftikhImport"));
    // Without a product column nothing can be matched, so the result stays as it was. A missing
    // average price does not stop the work: it counts as 0 further down, and so does the cost.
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
    QList<qint64> shown;
    QHash<qint64, int> slot; // storage → its place among the shown ones
    // Repeats are dropped here. If 7, 3, 7 are asked and the company owns both, `shown` is 7, 3
    // with slots 0 and 1; a second pass for 7 would add its five columns twice.
    for (const StorageColumn &s : storages)
        if (own.contains(s.storage) && !slot.contains(s.storage)) {
            slot.insert(s.storage, int(shown.size()));
            shown << s.storage;
            const QString id = QString::number(s.storage);
            rows.columns << QStringLiteral("free") + id << QStringLiteral("total") + id << QStringLiteral("blocked") + id
                         << QStringLiteral("waiting") + id << QStringLiteral("Kostos") + id;
        }
    // Each product's four quantities per shown storage, read once as numbers: a product's
    // cells start at its offset in `cells`.
    struct Cell {
        double free = 0, total = 0, blocked = 0, waiting = 0;
        // Tells a stored row whose quantities are all zero from no row at all, which must give
        // empty cells.
        bool present = false;
    };
    // One block of `shown.size()` cells per product that has a row. With three storages shown, the
    // second product met starts at 3 and its storage in slot 2 is cell 5.
    std::vector<Cell> cells;
    QHash<qint64, qsizetype> offset;
    if (!productIds.isEmpty() && !shown.isEmpty()) {
        QStringList ownIds;
        for (qint64 s : std::as_const(shown))
            ownIds << QString::number(s);
        QSqlQuery &q = db.exec(
            QStringLiteral("SELECT prodStorage_product_id, prodStorage_storage_id, prodStorage_FreeQuantity, prodStorage_totalquantity,"
                           " prodstorage_blockedquantity, prodstorage_waiting FROM ProductsStorages WHERE %1 AND %2")
                .arg(inIdList(db.dialect(), QStringLiteral("prodStorage_product_id"), QStringLiteral(":p")),
                     inIdList(db.dialect(), QStringLiteral("prodStorage_storage_id"), QStringLiteral(":s"))),
            {{QStringLiteral("p"), productIds.join(u',')}, {QStringLiteral("s"), ownIds.join(u',')}});
        while (q.next()) {
            auto at = offset.find(q.value(0).toLongLong());
            if (at == offset.end()) {
                // The offset is the size before the resize, so it points at the first of the new
                // cells.
                at = offset.insert(q.value(0).toLongLong(), qsizetype(cells.size()));
                cells.resize(cells.size() + size_t(shown.size()));
            }
            // `slot.value` gives 0 for an unknown storage, so the query must stay limited to the
            // shown ones, or foreign quantities would land in the first storage's cell.
            Cell &c = cells[size_t(*at + slot.value(q.value(1).toLongLong()))];
            c = {q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble(), true};
        }
        q.finish();
    }
    const QVariant none;
    for (QVariantList &r : rows.rows) {
        const auto at = offset.constFind(r.at(product).toLongLong());
        const double avg = average >= 0 ? r.at(average).toDouble() : 0.0;
        r.reserve(r.size() + 5 * shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // The end test must come first, since `*at` is read only for a product that was found.
            // Five empty values keep the later storages aligned.
            if (at == offset.constEnd() || !cells[size_t(*at + i)].present) {
                r << none << none << none << none << none;
                continue;
            }
            const Cell &c = cells[size_t(*at + i)];
            // A total of 3 at an average of 1.333 makes 3.999, then 399.9, rounded to 400, so the
            // cost is 4.00.
            r << c.free << c.total << c.blocked << c.waiting << std::round(c.total * avg * 100.0) / 100.0;
        }
    }
}

} // namespace kovira::stock
