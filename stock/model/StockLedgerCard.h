#pragma once

// The stock card window's grid columns and its print: the card's rows in the report
// engine's built-in "stock_card" layout, one group per product with its row count and sums.
#include "core/model/grid/GridModel.h"
#include "reports/model/ReportDocument.h"

#include <QDate>
#include <memory>

namespace kovira::stock {

QList<GridColumn> stockCardColumns();

struct StockCardPrint {
    QString companyName;
    QString journalTitle;
    QDate printed;
};
// The print of the rows a grid model holds (its columns by field); nullptr with *error
// when the layout cannot be read.
std::unique_ptr<report::ReportDocument> stockCardDocument(const GridDataModel &rows, const StockCardPrint &texts, QString *error);

} // namespace kovira::stock
