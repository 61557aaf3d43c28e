#pragma once

// The search of customers' branches by address, district, city and postal code, among the
// customers (never suppliers) of the user's visible shops.
#include "core/model/grid/GridColumn.h"
#include "reference/model/ReferenceScope.h"

#include <QList>
#include <QSqlQuery>

namespace kovira {
class Database;
}

namespace kovira::reference::catalog {

struct BranchCriteria {
    QString address, district, city, zipcode; // each: begins with, any letter case
    bool isEmpty() const { return address.isEmpty() && district.isEmpty() && city.isEmpty() && zipcode.isEmpty(); }
};

// The result columns, visible first then those only the column chooser offers; the
// branch's customer id is the last, hidden column.
QList<GridColumn> branchResultColumns();
QSqlQuery &searchBranches(Database &db, const Scope &scope, const BranchCriteria &criteria);
QString noRowsText(); // "Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"

} // namespace kovira::reference::catalog
