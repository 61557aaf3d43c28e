#pragma once

// The hand-over of chosen shortage rows to the products waiting for a document: each row's
// product with a quantity taken from one of seven columns; rows whose quantity is 0 or
// less are dropped, as the waiting list keeps only what can become a line.
#include "core/model/grid/GridModel.h"
#include "core/types/Money.h"

#include <QList>
#include <QStringList>

namespace kovira::stock {

// "ΠΟΣΟΤΗΤΑ = 1", "ΑΝΑΜΕΝΟΜΕΝΑ", "ΔΕΣΜΕΥΜΕΝΑ", "ΥΠΟΛΟΙΠΑ", "ΔΙΑΘΕΣΙΜΑ",
// "ΕΛΛΕΙΨΗ ΠΡΟΣ ΠΑΡΑΓΓΕΛΙΑ", "ΕΛΛΕΙΨΗ", in the order of their choice number.
const QStringList &handOverChoices();

struct HandOverLine {
    qint64 productId = 0;
    Money quantity;
    bool operator==(const HandOverLine &o) const { return productId == o.productId && quantity == o.quantity; }
};

// The lines of the `rows` (results rows) under choice 0 … 6; an unknown choice gives none.
QList<HandOverLine> handOverLines(const GridDataModel &results, const QList<int> &rows, int choice);

} // namespace kovira::stock
