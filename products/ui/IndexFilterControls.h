#pragma once

// The reading of a product filter panel's editors (by filter control name) into the
// product index's criteria, shared by the forms that search with them; the editors
// themselves are the criteria panels' own (core/ui/frame/CriteriaEditors).

#include "core/ui/frame/CriteriaEditors.h"
#include "products/model/ProductIndex.h"

#include <QDate>
#include <QHash>
#include <QString>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QWidget;

namespace kovira {
class DataGrid;
class Database;
}

namespace kovira::products {

using criteria::dateEdit;
using criteria::dateOf;
using criteria::noFilterDate;
using criteria::pairDayEditors;
using criteria::triBox;
using criteria::triOf;

// Each filter of indexFilters() whose editor is in `controls` goes into `criteria`. Empty
// when every field reads, else the message naming the field.
QString readFilterControls(const QHash<QString, QWidget *> &controls, IndexCriteria &criteria);

// The standard editor of a filter on the next row of a panel's group grid: a text or a list
// after its label (over `span` columns), a pair of number or day editors, or a three-state
// box; kept in controls by name (both of a pair). Returns the editor (the first of a pair).
QWidget *addFilterEditor(const IndexFilter &f, QWidget *parent, QGridLayout *g, QHash<QString, QWidget *> &controls, int span = 3);

// The stock criterion's row ("Διαθεσιμότητα :": column, operator, whole number) and its reading
// (a chosen column only).
void addAvailabilityRow(QWidget *box, QGridLayout *g, QHash<QString, QWidget *> &controls);
void readAvailability(const QHash<QString, QWidget *> &controls, IndexCriteria &criteria);
// The document criterion's group: the two dates, "Αγορές" (BuysSelect), "Πωλήσεις"
// (SalesSelect) and the chosen document's text (SelVoucher); the caller connects the buttons.
QGroupBox *documentsBox(QHash<QString, QWidget *> &controls);

// The rows of a lookup filter's list (IndexFilter::list) for the company; empty for a list
// the panel fills itself (the models of a type, the contact-lens types of a material).
lists::Items filterListItems(Database &db, qint64 company, const IndexFilter &f);

// "Εισαγωγή σε Παραστατικά" of a product grid: its selected products (column product_id)
// into the staging list of document lines, the quantity from the choice the user makes
// ("ΠΟΣΟΤΗΤΑ = 1", stock, free stock, or their absolute values). The number staged; 0
// when the document area is not installed.
QStringList stagingQuantityChoices();
QStringList stagingQuantityColumns();
int stageSelectedProducts(DataGrid *grid);

} // namespace kovira::products
