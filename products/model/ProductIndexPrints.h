#pragma once

// The product index's outputs beside the grid's own export and print: the sheet of product
// labels. In the data-set grid the labels are the grid's rows; in the server-mode grid,
// which holds only pages, every search prepares a print dataset of its own (at most
// kPrintLimit products of the same condition), read on a worker thread.

#include "core/model/grid/GridColumn.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"

#include <QString>
#include <QVariantMap>

namespace kovira {
class Dialect;
class GridDataModel;
} // namespace kovira

namespace kovira::products {

inline constexpr int kPrintLimit = 10000;
// The worker reads the capped set in one batch: each batch runs the whole condition again,
// and a cancel waits at most for that one read.
inline constexpr int kPrintBatch = kPrintLimit + 1;

// The notice shown when the server-mode result holds more products than a print takes.
QString printLimitNotice();

// The print dataset's statement: the product's own columns of the products passing the
// condition, by id, at most kPrintLimit of them. The condition's values stay bound.
QString printDatasetSql(const QString &condition);
// The print dataset's columns (the grid's own, without the computed ones).
QList<GridColumn> printDatasetColumns();

// A label sheet ready for the preview, or the message why there is nothing to print.
struct LabelPrint {
    report::ReportTemplate layout;
    report::ReportData data;
    report::ReportOptions options;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The layout "Products_Labels.rtm" (an RTMs/ file of that name replaces the built-in one).
QString labelLayout();
// The labels of the rows, in their order, for the layout's columns.
LabelPrint labelPrint(const GridDataModel &rows, const QString &author);

} // namespace kovira::products
