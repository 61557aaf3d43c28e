#pragma once

// The lists of the catalogue editors (manufacturers, categories, characteristics, the
// optical lookup lists), the salesmen and the employees, each inside the company. Table
// and column names are constants of the code.
#include "reference/model/ScopedTable.h"

#include <QHash>
#include <QList>

namespace kovira::reference::catalog {

TableSpec manufacturersSpec();      // ProductsManufacturers of the company
TableSpec manufacturerTypesSpec();  // ProductsManufacturersTypes under the company's manufacturers
TableSpec productCategoriesSpec();  // ProductsCategories of the company
TableSpec charsBasicsSpec();        // CharsBasics, shared, read only
TableSpec charsSpec();              // Chars of the company
TableSpec charsDetailsSpec();       // CharsDetails under the company's groups
TableSpec salesmenSpec();           // Salesmen of the company and the visible shops
TableSpec categoryCommissionsSpec(); // SalesmenCategoriesCommissions under the company's salesmen
TableSpec typeCommissionsSpec();    // SalesmenManufTypesCommissions under the company's salesmen
TableSpec employeesSpec();          // Employees of the company and the visible shops
TableSpec employeeGroupsSpec();     // EmployeesGroupsConnect under the company's employees

// The thirteen optical lookup lists, shared by the companies, in display order.
struct OpticalTable {
    QString group;    // the group tab
    QString tab;      // the inner tab
    TableSpec spec;
};
const QList<OpticalTable> &opticalTables();

// Lens-type categories offered by the types grid: the empty entry first.
QStringList manufacturerTypeCategories();

// Sets the active flag of every type of a manufacturer of the company at once; returns
// the number of types changed.
int setManufacturerTypesActive(Database &db, const Scope &scope, qint64 manufacturerId, bool active);

// Product categories 1 to 4 mean ophthalmic lenses, contact lenses, frames and sunglasses
// to the optical lookups and imports: they are never deleted.
bool isFixedProductCategory(qint64 id);
QString fixedCategoryText();
// Products of the company in the category.
int productsInCategory(Database &db, const Scope &scope, qint64 categoryId);

// Deletes one row of a list without a procedure, inside the list's scope; true when a row
// went. Throws DbError when the database refuses.
bool deleteScopedRow(Database &db, const ScopedTable &table, qint64 id);

// Adds a commission row for every category of the company (or every type of the
// company's manufacturers) the salesman has none for; returns the rows added. Refuses a
// salesman of another company (0 added).
int fillCategoryCommissions(Database &db, const Scope &scope, qint64 salesmanId);
int fillTypeCommissions(Database &db, const Scope &scope, qint64 salesmanId);

// The Greek reason the salesman rows cannot be stored (a code used twice in the company),
// or empty. Empty codes are stored as null.
QString salesmenProblem(Database &db, const Scope &scope, ScopedTable &salesmen);
QString duplicateSalesmanCodeText(const QString &code);

// Id -> text of a drop-down list.
using Names = QHash<qint64, QString>;
Names namesOf(Database &db, const QString &sql, const Binds &binds = {});

} // namespace kovira::reference::catalog
