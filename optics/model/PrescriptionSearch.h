#pragma once

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/GridColumn.h"
#include "reports/model/ReportTemplate.h"

#include <QString>
#include <QVariantMap>

namespace kovira {
class Dialect;
} // namespace kovira

// The prescription search: the filled criteria of the filter page (criteria::Values by the
// page's control names) as one bound condition over a prescription, its customer and its
// sunglasses row, and the query of its rows, one per prescription or one per customer.
//
// Controls: texts last_name, first_name, email, cellphone, systhse (begin with, every
// character literal), memo (inside a section's remarks); ids CustDoctor, doctors, shop,
// Salesman, PrescriptionFrom, manufacturer, manufacturerType, man_skel, mantype_skel and
// a22 (the picked frame product); day pairs DateOfEntry and MeasurementDate; ticked boxes
// makran, mesaia, plhsion, polyestiaka, fakoi, sun, opsys, ExistsInArchive; number pairs
// sph, cyl, axis, kabylothta and pd (the last two only with fakoi ticked).
namespace kovira::optics {

// The six sections in the order of the page.
QStringList searchSections();

// The condition, aliases p (CustomersPrescriptions), c (Customers) and s
// (CustomersPrescriptionsSun), with its values put in binds. Always: the customer is of
// `company` and of one of the visible `shops` (a comma list; empty keeps nothing).
QString prescriptionCondition(const Dialect &dialect, const criteria::Values &values, qint64 company, const QString &shops, QVariantMap &binds);

// The rows: todo 0 one per matching prescription, 1 one per customer (the count of its
// matching prescriptions and the highest of them; the e-mail, remarks, user and value
// empty).
QString prescriptionSearchSql(const QString &condition, int todo);

// Values to and from the map the procedure takes (dates as dates, amounts as Money, ids
// as integers, ticks as true).
QVariantMap valuesToMap(const criteria::Values &values);
criteria::Values valuesFromMap(const QVariantMap &map);

} // namespace kovira::optics

namespace kovira::optics {

// The results grid: 17 columns shown, 37 offered hidden, and the keys and the texts the
// printout reads (hidden, not offered: resultKeyFields()). "Κατάστημα" is the
// prescription's shop.
QList<GridColumn> prescriptionResultColumns();
QStringList resultKeyFields();
// The lookup-shown columns: field and the list it is shown through ("doctors", "tameia",
// "salesmen", "users").
QList<std::pair<QString, QString>> resultLookupColumns();

// The printout of the results: A4 landscape, the title, the company, six columns.
QString prescriptionResultsName(); // "Εκτύπωση Συνταγών"
report::ReportTemplate prescriptionResultsLayout(const QString &companyName, const QDateTime &printed);

} // namespace kovira::optics
