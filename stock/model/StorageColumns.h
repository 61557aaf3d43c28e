#pragma once

// The per-storage columns of the per-product statements: for every storage asked, the
// product's free, total, blocked and expected quantities there and the total cost of its
// stock, read by one query over ProductsStorages for all the rows and built anew each run.
#include "database/Procedure.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kovira {
class Database;
}

namespace kovira::stock {

struct StorageColumn {
    qint64 storage = 0;
    QString title;
};

// Adds "free<id>", "total<id>", "blocked<id>", "waiting<id>" and "Kostos<id>" (total ×
// the row's average purchase price, rounded to two decimals) per storage, in the given
// order, to rows carrying "Product_id" and "product_ProodeftikhImport". Storages that are
// not the company's are skipped; a product without a row for a storage keeps its cells empty.
void addStorageColumns(Database &db, qint64 company, const QList<StorageColumn> &storages, ResultSet &rows);

} // namespace kovira::stock
