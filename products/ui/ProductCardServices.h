#pragma once

// What the product card opens in the areas above it; the document area's openers fill
// these when they are installed (empty: the action is not available).
#include <functional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace kovira {

class DataGrid;

struct ProductCardServices {
    // A new stock movement of the product.
    std::function<void(qint64 productId)> newStockMovement;
    // The selected products of a product grid into the staging list of document lines, the
    // quantity from the column the user picks (ImportSelectedProductsToVoucher).
    std::function<int(DataGrid *view, const QString &idColumn, const QStringList &choices, const QStringList &columns)> importSelectedToVoucher;

    static ProductCardServices &global();
};

// Opens the product card on a product in the main window's area, beside `opener`; null
// when there is no such card.
QWidget *openProductCardFor(QWidget *opener, qint64 productId);

} // namespace kovira
