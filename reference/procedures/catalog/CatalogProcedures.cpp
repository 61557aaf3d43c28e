// Deletes of the catalogue's reference rows, the salesmen and the employees. Each acts
// only on rows of the acting user's company.
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

using namespace reference;

namespace {

// Runs a lookup that selects one company id for the row bound as `:id`. A missing row and a null
// company column both come back as -1, so a caller can tell them apart from a stored 0.
qint64 ownerOf(ProcContext &ctx, const QString &sql, qint64 id)
{
    const QVariant v = ctx.scalar(sql, {{QStringLiteral("id"), id}});
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

// Ownership gate that the deletes in this file pass before they touch a row. `ownerSql` has to
// select the owning company's id and use `:id`; `idParam` is the full parameter name with its
// leading `@`. A row that does not exist fails the same way as a row of another company, so
// callers need no separate existence check.
bool sameCompany(ProcContext &ctx, const QString &ownerSql, const QString &idParam)
{
    const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // Company 0 is rejected before the comparison; otherwise a user resolved to 0 would match rows
    // whose company column holds 0. Example: user company 5 and row company 5 pass, while 5
    // against 6, or 5 against -1 for a missing row, fail.
    return company != 0 && ownerOf(ctx, ownerSql, ctx.integer(idParam)) == company;
}

// Expects a `SELECT COUNT(*)` that uses `:id`. Such a query yields one row even when nothing
// matches, so 0 means no match.
qint64 count(ProcContext &ctx, const QString &sql, qint64 id) { return ctx.scalar(sql, {{QStringLiteral("id"), id}}).toLongLong(); }

} // namespace

// 1 deleted with its types and their models; 0 products name the manufacturer or one of
// its types, or it is not the company's.
KOVIRA_PROCEDURE(Delete_ProductManufacturer, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@ProductManufacturer_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@ProductManufacturer_id"));
                     if (!sameCompany(ctx, QStringLiteral("SELECT manufacturer_company_id FROM ProductsManufacturers WHERE manufacturer_id = :id"),
                                      QStringLiteral("@ProductManufacturer_id")))
                         return ctx.refuse(0);
                     // Subquery text, not a result: it is spliced into the statements below and
                     // still contains `:id`, so each of them has to bind the manufacturer's id
                     // under that name, not a type's id.
                     const QString types = QStringLiteral("SELECT ManufacturerType_id FROM ProductsManufacturersTypes"
                                                          " WHERE ManufacturerType_ProductManufacturer_id = :id");
                     // A product blocks the delete through either column. With manufacturer 7
                     // owning types 3 and 4, a product that names type 4 counts even if its
                     // manufacturer column does not hold 7. The count runs before the first
                     // DELETE, so a refusal here leaves the rows as they were.
                     if (count(ctx, QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_manufacturer_id = :id OR product_manufacturerType_id IN (")
                                        + types + u')',
                               id)
                         > 0)
                         return ctx.refuse(0);
                     const Binds byId{{QStringLiteral("id"), id}};
                     // Commission rows and models are found through the manufacturer's type rows,
                     // so both deletes must run while those types still exist. Were the types
                     // removed first, the subquery would return nothing and these rows would stay
                     // behind, pointing at types that are gone.
                     ctx.exec(QStringLiteral("DELETE FROM SalesmenManufTypesCommissions WHERE SalesmanManufTypesCommission_ManufacturerType_id IN (") + types + u')',
                              byId);
                     ctx.exec(QStringLiteral("DELETE FROM ProductsManufacturersTypesModels WHERE ManufacturerTypeModel_ManufacturerType_ID IN (") + types + u')',
                              byId);
                     // From here on the `types` subquery finds nothing for this manufacturer; a
                     // new dependent delete that uses it belongs above this line.
                     ctx.exec(QStringLiteral("DELETE FROM ProductsManufacturersTypes WHERE ManufacturerType_ProductManufacturer_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM ProductsManufacturers WHERE manufacturer_id = :id"), byId);
                     return 1;
                 });

// 1 deleted with its models and commission rows; 0 products name the type, or it is not
// a type of a manufacturer of the company.
KOVIRA_PROCEDURE(Delete_ProductManufacturerType, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@ProductManufacturerType_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@ProductManufacturerType_id"));
                     // The company is read from the manufacturer that the type belongs to. The
                     // inner join gives no row when the type or its manufacturer is missing, which
                     // ends in the same refusal as a foreign company.
                     if (!sameCompany(ctx,
                                      QStringLiteral("SELECT m.manufacturer_company_id FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                                     " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE t.ManufacturerType_id = :id"),
                                      QStringLiteral("@ProductManufacturerType_id")))
                         return ctx.refuse(0);
                     // Only the type column matters here, because the manufacturer itself stays.
                     // Products that name the manufacturer with a different type do not block the
                     // delete.
                     if (count(ctx, QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_manufacturerType_id = :id"), id) > 0)
                         return ctx.refuse(0);
                     const Binds byId{{QStringLiteral("id"), id}};
                     // Here `:id` is the type's own id, so no subquery is needed. Dependent rows
                     // go first and the type last, so no step leaves rows that name a deleted
                     // type.
                     ctx.exec(QStringLiteral("DELETE FROM SalesmenManufTypesCommissions WHERE SalesmanManufTypesCommission_ManufacturerType_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM ProductsManufacturersTypesModels WHERE ManufacturerTypeModel_ManufacturerType_ID = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :id"), byId);
                     return 1;
                 });

// 1 deleted with its commission rows; -1 a document or another row names the salesman;
// 0 not a salesman of the company.
KOVIRA_PROCEDURE(Delete_Salesman, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Salesman_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@Salesman_id"));
                     if (!sameCompany(ctx, QStringLiteral("SELECT salesman_Company_ID FROM Salesmen WHERE salesman_id = :id"), QStringLiteral("@Salesman_id")))
                         return ctx.refuse(0);
                     // Documents (Voucher_Salesman_ID) and whatever later parts add.
                     const QList<Reference> refs =
                         referencesTo(ctx, id, {QStringLiteral("%\\_salesman\\_id")},
                                      {QStringLiteral("salesmen"), QStringLiteral("salesmencategoriescommissions"), QStringLiteral("salesmenmanuftypescommissions")});
                     // The tables passed by name are the salesman's own and the two commission
                     // tables emptied below; without that exclusion his own commission rows, whose
                     // columns also end in `_Salesman_id`, would stand in the way of the delete.
                     // In the pattern, `\\_` in the source becomes `\_`, a literal underscore in
                     // LIKE syntax, where a bare `_` matches any single character.
                     if (!refs.isEmpty())
                         return ctx.refuse(-1);
                     const Binds byId{{QStringLiteral("id"), id}};
                     // Both commission tables are cleared before the salesman's row. A table added
                     // to the exclusion list above needs its own delete here, or its rows would be
                     // left naming a salesman who no longer exists.
                     ctx.exec(QStringLiteral("DELETE FROM SalesmenCategoriesCommissions WHERE SalesmanCategoryCommission_Salesman_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM SalesmenManufTypesCommissions WHERE SalesmanManufTypesCommission_Salesman_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM Salesmen WHERE salesman_id = :id"), byId);
                     return 1;
                 });

// 1 deleted; 0 there is no such commission row, or its salesman is not one of the user's company.
KOVIRA_PROCEDURE(Delete_SalesmanCategoryCommission, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@SalesmanCategoryCommission_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     // Ownership comes from the salesman the commission belongs to. A commission
                     // whose salesman row is missing yields nothing from the join and is refused
                     // too.
                     if (!sameCompany(ctx,
                                      QStringLiteral("SELECT s.salesman_Company_ID FROM SalesmenCategoriesCommissions c JOIN Salesmen s"
                                                     " ON s.salesman_id = c.SalesmanCategoryCommission_Salesman_id WHERE c.SalesmanCategoryCommission_id = :id"),
                                      QStringLiteral("@SalesmanCategoryCommission_id")))
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM SalesmenCategoriesCommissions WHERE SalesmanCategoryCommission_id = :id"),
                              {{QStringLiteral("id"), ctx.integer(QStringLiteral("@SalesmanCategoryCommission_id"))}});
                     return 1;
                 });

// 1 deleted; 0 there is no such commission row, or its salesman is not one of the user's company.
// The manufacturer type plays no part in the check.
KOVIRA_PROCEDURE(Delete_SalesmanManufTypesCommission, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@SalesmanManufTypesCommission_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     if (!sameCompany(ctx,
                                      QStringLiteral("SELECT s.salesman_Company_ID FROM SalesmenManufTypesCommissions c JOIN Salesmen s"
                                                     " ON s.salesman_id = c.SalesmanManufTypesCommission_Salesman_id WHERE c.SalesmanManufTypesCommission_id = :id"),
                                      QStringLiteral("@SalesmanManufTypesCommission_id")))
                         return ctx.refuse(0);
                     // Removes this single commission by its own key; the salesman, the type and
                     // his other commissions stay.
                     ctx.exec(QStringLiteral("DELETE FROM SalesmenManufTypesCommissions WHERE SalesmanManufTypesCommission_id = :id"),
                              {{QStringLiteral("id"), ctx.integer(QStringLiteral("@SalesmanManufTypesCommission_id"))}});
                     return 1;
                 });

// 1 deleted with its group memberships; 0 time records or other rows name the employee
// (hours worked are never lost by a delete), or not an employee of the company.
KOVIRA_PROCEDURE(Delete_Employee, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Employee_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@Employee_id"));
                     if (!sameCompany(ctx, QStringLiteral("SELECT Employee_Company_id FROM Employees WHERE Employee_id = :id"), QStringLiteral("@Employee_id")))
                         return ctx.refuse(0);
                     // Group memberships are left out of the search because they are deleted
                     // below; any other reference found refuses the whole delete. Unlike
                     // Delete_Salesman, which answers -1 in this case, the result is 0, the same
                     // as for an employee of another company.
                     if (!referencesTo(ctx, id, {QStringLiteral("%\\_employee\\_id")}, {QStringLiteral("employees"), QStringLiteral("employeesgroupsconnect")})
                              .isEmpty())
                         return ctx.refuse(0);
                     const Binds byId{{QStringLiteral("id"), id}};
                     // Memberships go before the employee, so that none is left naming a deleted
                     // row.
                     ctx.exec(QStringLiteral("DELETE FROM EmployeesGroupsConnect WHERE EmployeeGroupConnect_Employee_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM Employees WHERE Employee_id = :id"), byId);
                     return 1;
                 });

// 1 deleted; 0 there is no such transaction, or it is not the company's.
KOVIRA_PROCEDURE(Delete_EmployeesTransactions, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@EmployeeTransaction_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     // The transaction row carries its own company id, so the check needs no join
                     // to the employee.
                     if (!sameCompany(ctx, QStringLiteral("SELECT EmployeeTransaction_Company_id FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id"),
                                      QStringLiteral("@EmployeeTransaction_id")))
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id"),
                              {{QStringLiteral("id"), ctx.integer(QStringLiteral("@EmployeeTransaction_id"))}});
                     return 1;
                 });

} // namespace kovira
