/*
 * Builds and runs one parameterised SELECT that lists branches together with their customers,
 * limited to the company and the shops the user can see. The fields are selected in the order in
 * which branchResultColumns lists them, so that list settles both the description of the result
 * and the shape of the query. What the user typed reaches the database as bound values, while the
 * field names come from constants here.
 */
#include "reference/model/catalog/BranchSearch.h"

#include "database/Database.h"
#include "database/Dialect.h"

namespace kovira::reference::catalog {

QString noRowsText() { return QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }

QList<GridColumn> branchResultColumns()
{
    auto c = [](const char *field, const char *caption, bool visible = true) {
        GridColumn g(QString::fromUtf8(field), QString::fromUtf8(caption));
        g.visible = visible;
        return g;
    };
    GridColumn id(QStringLiteral("Branch_Customer_id"), QString(), ColumnType::Integer);
    id.visible = false;
    return {c("Branch_Address", "Διεύθυνση Υποκατ."),  c("Branch_District", "Περιοχή Υποκατ."), c("Branch_City", "Πόλη Υποκατ."),
            c("Branch_phone1", "Τηλ. Υποκατ."),        c("customer_code", "Κωδικός Πελ."),     c("customer_lastname", "Επίθετο"),
            c("customer_firstname", "Όνομα"),          c("customer_fatherName", "Όνομα Πατρός"), c("customer_afm", "ΑΦΜ Πελάτη"),
            c("customer_addressNumber", "Αρ. Διεύθυνσης"), c("customer_address", "Διεύθυνση"), c("customer_district", "Περιοχή"),
            c("customer_city", "Πόλη"),                c("customer_zipcode", "ΤΚ"),             c("customer_phone1", "Τηλέφωνο 1"),
            c("customer_phone2", "Τηλέφωνο 2"),        c("customer_cellphone", "Κινητό Τηλ."),  c("customer_email", "e-Mail Πελάτη"),
            c("customer_fax", "ΦΑΞ Πελάτη"),           c("Branch_phone2", "Τηλ. Υποκατ. 2", false), c("Branch_fax", "ΦΑΞ Υποκατ.", false),
            c("Branch_zipcode", "ΤΚ Υποκατ.", false),  c("Branch_email", "e-Mail Υποκατ.", false), id};
}

QSqlQuery &searchBranches(Database &db, const Scope &scope, const BranchCriteria &criteria)
{
    QStringList cols;
    // The field prefix picks the table alias: Branch_City becomes b.Branch_City and customer_afm
    // becomes c.customer_afm. The test is case sensitive, so a new branch field must begin with
    // exactly Branch_ or it is looked for in Customers.
    for (const GridColumn &c : branchResultColumns())
        cols << (c.field.startsWith(QLatin1String("Branch_")) ? QStringLiteral("b.") : QStringLiteral("c.")) + c.field;
    const Dialect &d = db.dialect();
    QString sql = QStringLiteral("SELECT %1 FROM Branches b JOIN Customers c ON c.Customer_id = b.Branch_Customer_id"
                                 " WHERE c.Customer_CustomerType = 1 AND c.Customer_Company_ID = :company")
                      .arg(cols.join(QStringLiteral(", ")));
    Binds b{{QStringLiteral("company"), scope.companyId}};
    // An empty shop list means that no shop is visible, not that all are. The false condition
    // still gives a valid query with the same columns, so callers simply read zero rows.
    if (scope.visibleShops.isEmpty()) {
        sql += QStringLiteral(" AND 1 = 0");
    } else {
        sql += QStringLiteral(" AND c.Customer_Shop_id IN (SELECT id FROM ") + d.idListSource(QStringLiteral(":shops")) + u')';
        b.add(QStringLiteral("shops"), scope.visibleShops);
    }
    const std::pair<const char *, QString> filters[] = {
        {"Branch_Address", criteria.address}, {"Branch_District", criteria.district}, {"Branch_City", criteria.city}, {"Branch_zipcode", criteria.zipcode}};
    int n = 0;
    for (const auto &[field, text] : filters) {
        const QString typed = text.trimmed();
        if (typed.isEmpty())
            continue;
        // Numbers run over the filters actually used: with only city and postal code typed, they
        // are bound as f0 and f1. Blank text adds no condition.
        const QString name = QStringLiteral("f%1").arg(n++);
        // Any letter case and accent, on both engines.
        sql += QStringLiteral(" AND %1 LIKE %2 ESCAPE '\\'").arg(d.fold(QStringLiteral("b.") + QString::fromUtf8(field)), d.fold(u':' + name));
        b.add(name, likePrefix(typed));
    }
    sql += QStringLiteral(" ORDER BY c.Customer_Lastname, c.Customer_Firstname, b.Branch_id");
    return db.exec(sql, b);
}

} // namespace kovira::reference::catalog
