#pragma once

// The stored valuation rows of one product as the valuation window shows them: the
// storage names of the "Αποθ." column and the rows in storage, year and month order.
#include "core/model/grid/GridModel.h"

#include <QHash>

namespace kovira {
class Database;
}

namespace kovira::stock {

// The company's storages by id, "ΣΥΝΟΛΑ" for 0 and every shop group under minus its id.
QHash<qint64, QString> valuationStorageNames(Database &db, qint64 company);

// The window's grid: the storage name, then the stored columns under their captions.
class ProductValuationsModel : public GridTableModel {
    Q_OBJECT
public:
    explicit ProductValuationsModel(QObject *parent = nullptr);
    // The product's rows of the company: storage keys of another company are never shown,
    // and a product of another company has none. Returns the number of rows.
    int load(Database &db, qint64 company, qint64 product);
};

} // namespace kovira::stock
