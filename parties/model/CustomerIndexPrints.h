#pragma once

// What the customer index prints from its result: address labels sorted by zip code, two or
// three to a row of an A4 sheet. The layouts are the workstation's RTMs/ files of those names
// when present (the label designer saves there), else the built-in ones.

#include "parties/model/CustomerCardPrints.h"

#include <QVariantMap>

#include <memory>

namespace kovira {
class Database;
class GridDataModel;
class GridTableModel;
} // namespace kovira

namespace kovira::parties {

// "Customers_2cols.rtm" for two columns, "Customers_3cols.rtm" for three.
QString zipLabelLayout(int columns);
// The search's condition narrowed to the customers with an address.
QString withAddressCondition(const QString &condition);
// The search's rows that have an address, in zip-code order (the id breaks ties).
QString zipLabelsSql(const QString &condition);
// Those rows read into a grid model of the index's columns.
std::unique_ptr<GridTableModel> readZipLabelRows(Database &db, const QString &condition, const QVariantMap &binds);

// A grid model's rows as report rows, by field name.
report::ReportTable reportRows(const GridDataModel &model);
// The label print of `columns` (2 or 3) over rows; an error when the layout does not load
// or there is nothing to print.
CardPrint zipLabelsPrint(int columns, report::ReportTable rows, const QString &author);
// "Αναλυτική Εκτύπωση": the list of the rows with the company's name and the balances' sum.
QString resultsLayout();
CardPrint resultsPrint(report::ReportTable rows, const QString &companyName);
// One sample label for the designer's preview.
report::ReportTable zipLabelSample();

// The supplier index's prints, built in (no layout file, no designer): the address labels
// on Letter paper in 2 or 3 columns in the order of the rows given, and the list of results.
QString supplierLabelLayout(int columns);
CardPrint supplierLabelsPrint(int columns, report::ReportTable rows, const QString &author);
QString supplierResultsLayout();
CardPrint supplierResultsPrint(report::ReportTable rows, const QString &companyName);

} // namespace kovira::parties
