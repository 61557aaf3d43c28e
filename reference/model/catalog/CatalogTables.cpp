/*
 * Describes catalogue, salesman and employee tables as TableSpec values, and runs the statements
 * and checks that go with them. A spec names the table, its key and its columns, and ties rows to
 * a company either by a column of their own or through a parent table; the optical lists and
 * CharsBasics have neither and are shared. ScopedTable carries a spec together with a Scope, and
 * deleteScopedRow turns the two into the WHERE clause of a delete. The commission specs have
 * matching fill functions that add the missing rows, and salesmenProblem is meant to run on edited
 * salesmen before they are stored.
 */
#include "reference/model/catalog/CatalogTables.h"

#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::reference::catalog {

namespace {

// Base of the other column builders. An empty caption does not hide a column here:
// manufacturer_isActive has none yet stays visible, because visibility is its own argument. The
// strings are read as UTF-8, so the Greek captions depend on this source being compiled in that
// encoding.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool readOnly = false, bool visible = true)
{
    GridColumn c(QString::fromUtf8(field), QString::fromUtf8(caption), type);
    c.readOnly = readOnly;
    c.visible = visible;
    return c;
}

// The caption decides visibility: char_id is given none and is hidden, salesman_id is given ID and
// is shown. The first character is read directly, so the caption must never be a null pointer.
GridColumn key(const char *field, const char *caption = "") { return col(field, caption, ColumnType::Integer, true, caption[0] != 0); }
GridColumn hidden(const char *field, ColumnType type = ColumnType::Integer) { return col(field, "", type, false, false); }
GridColumn percent(const char *field, const char *caption, bool visible = true)
{
    GridColumn c = col(field, caption, ColumnType::Money, false, visible);
    c.decimals = 2;
    return c;
}

} // namespace

TableSpec manufacturersSpec()
{
    TableSpec s;
    s.table = QStringLiteral("ProductsManufacturers");
    s.key = QStringLiteral("manufacturer_id");
    s.companyColumn = QStringLiteral("manufacturer_company_id");
    s.columns = {col("manufacturer_isActive", "", ColumnType::Bool),
                 key("manufacturer_id", "ΑΑ"),
                 col("manufacturer_name", "Επωνυμία"),
                 col("manufacturer_supplier_id", "Συνδεόμενος Προμηθευτής", ColumnType::Integer),
                 col("manufacturer_eshopisActive", "eshop", ColumnType::Bool),
                 col("manufacturer_b2bisActive", "b2b", ColumnType::Bool),
                 col("manufacturer_sort", "Σειρά", ColumnType::Integer),
                 percent("manufacturer_Discount", "Έκπτωση Ο.Φ.", false),
                 col("manufacturer_afm", "Α.Φ.Μ"),
                 col("manufacturer_address", "Διεύθυνση"),
                 col("manufacturer_city", "Πόλη"),
                 col("country_title", "Χώρα", ColumnType::Integer),
                 col("manufacturer_zipcode", "Τ.Κ"),
                 col("doy_title", "Δ.Ο.Υ", ColumnType::Integer),
                 col("manufacturer_phone1", "Τηλέφωνο 1"),
                 col("manufacturer_phone2", "Τηλέφωνο 2"),
                 col("manufacturer_email", "e-mail"),
                 col("manufacturer_fax", "Fax"),
                 col("manufacturer_info", "Παρατηρήσεις"),
                 col("manufacturer_uniName", "Επωνυμία 2"),
                 hidden("manufacturer_company_id"),
                 hidden("manufacturer_SRV_id")};
    s.writeColumns = {};
    // Takes over every column but manufacturer_SRV_id, which therefore stays in columns without
    // being listed for writing. A column added to the list above joins writeColumns through this
    // loop.
    for (const GridColumn &c : s.columns)
        if (c.field != QLatin1String("manufacturer_SRV_id"))
            s.writeColumns << c.field;
    s.orderBy = QStringLiteral("manufacturer_id");
    s.deleteProcedure = QStringLiteral("Delete_ProductManufacturer");
    // The procedure's parameter is not spelled like the key column manufacturer_id, so it has to
    // be given separately.
    s.deleteKeyParam = QStringLiteral("@ProductManufacturer_id");
    return s;
}

TableSpec manufacturerTypesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("ProductsManufacturersTypes");
    s.key = QStringLiteral("ManufacturerType_id");
    // The spec has no company column. A type belongs to a company when its
    // ManufacturerType_ProductManufacturer_id is the id of a manufacturer whose
    // manufacturer_company_id matches. The four parent fields are needed together, since
    // deleteScopedRow builds its subquery from them.
    s.parentTable = QStringLiteral("ProductsManufacturers");
    s.parentLink = QStringLiteral("ManufacturerType_ProductManufacturer_id");
    s.parentKey = QStringLiteral("manufacturer_id");
    s.parentCompanyColumn = QStringLiteral("manufacturer_company_id");
    s.columns = {col("ManufacturerType_isActive", "", ColumnType::Bool),
                 key("ManufacturerType_id", "ΑΑ"),
                 col("ManufacturerType_Title", "Τύπος"),
                 col("ManufacturerType_Category", "Κατηγορία", ColumnType::Text, false, false),
                 col("ManufacturerType_ShortCut", "Συντ."),
                 col("ManufacturerType_diathlash", "Διάθλαση", ColumnType::Decimal, false, false),
                 percent("ManufacturerType_MarkupXodrikhsSole", "Ηλίου Markup Χονδρικής", false),
                 percent("ManufacturerType_MarkupLiakikhsSole", "Ηλίου Markup Λιανικής", false),
                 percent("ManufacturerType_MarkupXodrikhsVista", "Οράσεως Markup Χονδρικής", false),
                 percent("ManufacturerType_MarkupLiakikhsVista", "Οράσεως Markup Λιανικής", false),
                 col("ManufacturerType_eshopisActive", "eshop", ColumnType::Bool),
                 col("ManufacturerType_b2bisActive", "b2b", ColumnType::Bool),
                 col("ManufacturerType_sort", "Σειρά", ColumnType::Integer),
                 col("ManufacturerType_uniTitle", "Τύπος 2"),
                 hidden("ManufacturerType_ProductManufacturer_id")};
    s.deleteProcedure = QStringLiteral("Delete_ProductManufacturerType");
    s.deleteKeyParam = QStringLiteral("@ProductManufacturerType_id");
    return s;
}

// No delete procedure is named, so rows are removed with deleteScopedRow. That function looks at
// neither isFixedProductCategory nor productsInCategory, so both have to be asked before it is
// called.
TableSpec productCategoriesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("ProductsCategories");
    s.key = QStringLiteral("productcategory_id");
    s.companyColumn = QStringLiteral("productCategory_Company_ID");
    s.columns = {key("productcategory_id", "A.A"),
                 col("productcategory_title", "Όνομα"),
                 percent("productcategory_commission", "Προμήθεια"),
                 percent("productcategory_BonusPercentage", "Bonus Ποσοστό"),
                 col("productcategory_VatstateBasicType", "Κατηγορία ΦΠΑ (1,2,3,10)", ColumnType::Integer),
                 col("ProductCategory_VatState_ID", "ΑΑ ΦΠΑ", ColumnType::Integer),
                 col("ProductCategory_ACCNet", "ΓΛ Καθαρή Αξία"),
                 col("ProductCategory_ACCVat", "ΓΛ ΦΠΑ Αξία"),
                 col("ProductCategory_magento_set_id", "Magento Set ID", ColumnType::Integer),
                 col("ProductCategory_magento_set_name", "Magento Set Name"),
                 col("ProductCategory_magento_category_ids", "Magento Category IDs"),
                 col("productcategory_uniTitle", "Όνομα 2"),
                 hidden("productCategory_Company_ID")};
    return s;
}

TableSpec charsBasicsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("CharsBasics");
    s.key = QStringLiteral("CharBasic_id");
    s.columns = {key("CharBasic_id", "Α.Α"), col("CharBasic_Title", "Τίτλος", ColumnType::Text, true)};
    s.writeColumns = {QStringLiteral("CharBasic_Title")};
    return s;
}

TableSpec charsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("Chars");
    s.key = QStringLiteral("char_id");
    s.companyColumn = QStringLiteral("Char_Company_ID");
    s.columns = {key("char_id"), col("Char_Title", "Τίτλος"), hidden("Char_CharBasic_id"), hidden("Char_Company_ID")};
    return s;
}

TableSpec charsDetailsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("CharsDetails");
    s.key = QStringLiteral("CharDetail_id");
    // Scoped through Chars: a detail holds only CharDetail_char_id, and its company is the
    // Char_Company_ID of that parent row.
    s.parentTable = QStringLiteral("Chars");
    s.parentLink = QStringLiteral("CharDetail_char_id");
    s.parentKey = QStringLiteral("char_id");
    s.parentCompanyColumn = QStringLiteral("Char_Company_ID");
    s.columns = {key("CharDetail_id"), col("CharDetail_isActive", "Ενεργό", ColumnType::Bool), col("CharDetail_Title", "Τίτλος"),
                 hidden("CharDetail_char_id")};
    return s;
}

TableSpec salesmenSpec()
{
    TableSpec s;
    s.table = QStringLiteral("Salesmen");
    s.key = QStringLiteral("salesman_id");
    s.companyColumn = QStringLiteral("salesman_Company_ID");
    s.shopColumn = QStringLiteral("salesman_shop_id");
    const auto t = ColumnType::Text;
    // salesman_notActive is inverted compared with the isActive flags of the other lists: true
    // means the salesman is out of use. Shop, code, name and the two visible phones are read-only
    // here, while the columns hidden at first are not.
    s.columns = {col("salesman_notActive", "Ανενεργό", ColumnType::Bool),
                 col("salesman_order", "Σειρά", ColumnType::Integer),
                 col("salesman_shop_id", "Κατάστημα Εργασίας", ColumnType::Integer, true),
                 col("salesman_code", "Κωδικός", t, true),
                 col("salesman_name", "Ονοματεπώνυμο", t, true),
                 percent("salesman_commission", "Προμήθεια"),
                 col("salesman_phone1", "Τηλέφωνο 1", t, true),
                 col("salesman_cellphone", "Κινητό", t, true),
                 key("salesman_id", "ID"),
                 col("salesman_dateofbirth", "Ημ. Γέννησης", ColumnType::Date, false, false),
                 col("salesman_maritalstatus", "Οικ.Κατάσταση", t, false, false),
                 col("salesman_address", "Διεύθυνση", t, false, false),
                 col("salesman_city", "Πόλη", t, false, false),
                 col("salesman_zipcode", "Τ.Κ", t, false, false),
                 col("salesman_country_id", "Χώρα", ColumnType::Integer, false, false),
                 col("salesman_afm", "Α.Φ.Μ", t, false, false),
                 col("salesman_doy", "Δ.Ο.Υ", ColumnType::Integer, false, false),
                 col("salesman_phone2", "Τηλεφωνο 2", t, false, false),
                 col("salesman_fax", "Fax", t, false, false),
                 col("salesman_email", "E-mail", t, false, false),
                 col("salesman_info", "Παρατηρήσεις", t, false, false),
                 hidden("salesman_Company_ID")};
    // Nothing in the spec makes salesman_order unique, so the id keeps rows with equal numbers in
    // a stable order.
    s.orderBy = QStringLiteral("salesman_order, salesman_id");
    s.deleteProcedure = QStringLiteral("Delete_Salesman");
    s.deleteKeyParam = QStringLiteral("@Salesman_id");
    return s;
}

namespace {

// Fills in the parent half of a spec for a table that hangs from Salesmen; only the link column
// differs between callers. Both commission tables thus take their company from
// salesman_Company_ID. Table, key and columns are left for the caller to set.
void underSalesman(TableSpec &s, const char *link)
{
    s.parentTable = QStringLiteral("Salesmen");
    s.parentLink = QString::fromUtf8(link);
    s.parentKey = QStringLiteral("salesman_id");
    s.parentCompanyColumn = QStringLiteral("salesman_Company_ID");
}

} // namespace

TableSpec categoryCommissionsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("SalesmenCategoriesCommissions");
    s.key = QStringLiteral("SalesmanCategoryCommission_id");
    underSalesman(s, "SalesmanCategoryCommission_Salesman_id");
    // The category is read-only because fillCategoryCommissions creates the rows; the percentage
    // is the one visible column open to editing.
    s.columns = {key("SalesmanCategoryCommission_id", "A.A."),
                 col("SalesmanCategoryCommission_Category_id", "Κατηγορία", ColumnType::Integer, true),
                 percent("SalesmanCategoryCommision_id_CommissionPercent", "Ποσοστό Προμήθειας"),
                 hidden("SalesmanCategoryCommission_Salesman_id")};
    s.deleteProcedure = QStringLiteral("Delete_SalesmanCategoryCommission");
    s.deleteKeyParam = QStringLiteral("@SalesmanCategoryCommission_id");
    return s;
}

TableSpec typeCommissionsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("SalesmenManufTypesCommissions");
    s.key = QStringLiteral("SalesmanManufTypesCommission_id");
    underSalesman(s, "SalesmanManufTypesCommission_Salesman_id");
    s.columns = {key("SalesmanManufTypesCommission_id", "A.A."),
                 col("SalesmanManufTypesCommission_ManufacturerType_id", "Τύπος Κατασκευαστή", ColumnType::Integer, true),
                 percent("SalesmanManufTypesCommission_id_CommissionPercent", "Ποσοστό Προμήθειας"),
                 hidden("SalesmanManufTypesCommission_Salesman_id")};
    s.deleteProcedure = QStringLiteral("Delete_SalesmanManufTypesCommission");
    s.deleteKeyParam = QStringLiteral("@SalesmanManufTypesCommission_id");
    return s;
}

TableSpec employeesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("Employees");
    s.key = QStringLiteral("Employee_id");
    s.companyColumn = QStringLiteral("Employee_Company_id");
    s.shopColumn = QStringLiteral("Employee_Shop_id");
    // The shop is visible and editable, unlike salesman_shop_id, and it is also the column that
    // scopes the row. Changing it therefore moves the employee into the list of users who see the
    // other shop.
    s.columns = {key("Employee_id", "AA"),
                 col("Employee_isActive", "Ενεργός", ColumnType::Bool),
                 col("Employee_Shop_id", "Κατάστημα", ColumnType::Integer),
                 col("Employee_LastName", "Επώνυμο"),
                 col("Employee_FirstName", "Όνομα"),
                 col("Employee_PhoneExt", "Εσωτερικό"),
                 col("Employee_CellPhone", "Κινητό"),
                 col("Employee_Phone", "Τηλέφωνο"),
                 col("Employee_email", "email"),
                 col("Employee_City", "Πόλη"),
                 col("Employee_Zip", "Τ.Κ."),
                 col("Employee_Address", "Διεύθυνση"),
                 hidden("Employee_Company_id")};
    s.deleteProcedure = QStringLiteral("Delete_Employee");
    s.deleteKeyParam = QStringLiteral("@Employee_id");
    return s;
}

TableSpec employeeGroupsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("EmployeesGroupsConnect");
    s.key = QStringLiteral("EmployeeGroupConnect_id");
    // The company comes from the employee that the row links to a group. The key has no caption,
    // which leaves the group as the only visible column.
    s.parentTable = QStringLiteral("Employees");
    s.parentLink = QStringLiteral("EmployeeGroupConnect_Employee_id");
    s.parentKey = QStringLiteral("Employee_id");
    s.parentCompanyColumn = QStringLiteral("Employee_Company_id");
    s.columns = {key("EmployeeGroupConnect_id"), col("EmployeeGroupConnect_Group_id", "Ομάδα", ColumnType::Integer),
                 hidden("EmployeeGroupConnect_Employee_id")};
    return s;
}

const QList<OpticalTable> &opticalTables()
{
    // Built once, on the first call, and kept for the life of the program, so callers may hold on
    // to the reference. The language guarantees that two threads calling at the same time do not
    // build it twice.
    static const QList<OpticalTable> list = [] {
        QList<OpticalTable> l;
        // These specs have no company, shop or parent column, so deleteScopedRow matches their
        // rows by key alone. The latin flag picks the letters of the key caption: A.A in Latin or
        // in Greek characters, which look alike but do not compare equal.
        auto add = [&l](const char *group, const char *tab, const char *table, const char *keyField, const char *title, bool latin = false) {
            TableSpec s;
            s.table = QString::fromUtf8(table);
            s.key = QString::fromUtf8(keyField);
            s.columns = {key(keyField, latin ? "A.A" : "Α.Α"), col(title, "Περιγραφή")};
            l.append({QString::fromUtf8(group), QString::fromUtf8(tab), s});
        };
        add("Οφθαλμικοί Φακοί", "Είδος", "ProductsFakoi_Eidos", "Fakoi_eidos_id", "Fakoi_eidos_title");
        add("Οφθαλμικοί Φακοί", "'Α Ύλη", "ProductsFakoi_AYlh", "Fakoi_Aylh_id", "Fakoi_Aylh_Title");
        add("Οφθαλμικοί Φακοί", "Χρώματα", "ProductsFakoi_Color", "Fakoi_Color_id", "Fakoi_Color_Title");
        add("Σκελετοι", "Είδος", "ProductsSkeletoi_Eidos", "Skeletoi_Eidos_id", "Skeletoi_Eidos_Title");
        add("Σκελετοι", "'Α Ύλη", "ProductsSkeletoi_Aylh", "Skeletoi_Aylh_id", "Skeletoi_Aylh_title");
        add("Σκελετοι", "Κατηγορίες", "ProductsSkeletoi_Category", "Skeletoi_Category_id", "Skeletoi_Category_Title");
        add("Γυαλιά Ηλίου", "Είδος", "ProductsHliou_Eidos", "Hliou_Eidos_id", "Hliou_Eidos_Title");
        add("Γυαλιά Ηλίου", "'Α Ύλη", "ProductsHliou_Aylh", "Hliou_Aylh_id", "Hliou_Aylh_Title");
        add("Γυαλιά Ηλίου", "Κατηγορίες", "ProductsHliou_Category", "Hliou_Category_id", "Hliou_Category_Title");
        add("Φακοί Επαφής", "Περίοδος Χρήσης", "ProductsfakoiEpafhs_PeriodOfUse", "fakoiEpafhs_PeriodOfUse_id", "fakoiEpafhs_PeriodOfUse_title", true);
        add("Φακοί Επαφής", "Ά Ύλη", "ProductsFakoiEpafhs_Aylh", "fakoiEpafhs_Aylh_id", "fakoiEpafhs_Aylh_title", true);
        add("Φακοί Επαφής", "Τύπος", "ProductsFakoiEpafhs_Type", "fakoiEpafhs_Type_id", "fakoiEpafhs_Type_title", true);
        // Must directly follow the add of ProductsFakoiEpafhs_Type: last() is the entry just
        // appended, and a list inserted in between would receive this column instead. It is the
        // only optical list with a third column.
        l.last().spec.columns << col("fakoiEpafhs_Type_AYlh_id", "Ά Ύλη", ColumnType::Integer);
        add("Φακοί Επαφής", "Χρώματα", "ProductsFakoiEpafhs_Color", "fakoiEpafhs_Color_id", "fakoiEpafhs_Color_title", true);
        return l;
    }();
    return list;
}

// The entries are plain texts and ManufacturerType_Category is a Text column, so rewording one
// here does not alter rows already stored with the old wording.
QStringList manufacturerTypeCategories()
{
    return {QString(),
            QStringLiteral("Οργανικά"),
            QStringLiteral("Κρύσταλλα"),
            QStringLiteral("Διάφανος Υδρόφιλος Φ.Ε."),
            QStringLiteral("Έγχρωμος Υδρόφιλος Φ.Ε."),
            QStringLiteral("Ημίσκληρος Φ.Ε."),
            QStringLiteral("Υγρά Φ.Ε"),
            QStringLiteral("Δοκιμαστικό Σετ Φ.Ε"),
            QStringLiteral("Πολυεστιακά Οργανικά"),
            QStringLiteral("Πολυεστιακά Κρύσταλλα"),
            QStringLiteral("Διπλεστιακά"),
            QStringLiteral("Ηλίου")};
}

int setManufacturerTypesActive(Database &db, const Scope &scope, qint64 manufacturerId, bool active)
{
    // The manufacturer is checked against the company inside the statement, so an id of another
    // company matches no row and nothing changes. The types are updated straight in the database,
    // not row by row through a ScopedTable.
    QSqlQuery &q = db.exec(QStringLiteral("UPDATE ProductsManufacturersTypes SET ManufacturerType_isActive = :a"
                                          " WHERE ManufacturerType_ProductManufacturer_id = :m AND ManufacturerType_ProductManufacturer_id IN"
                                          " (SELECT manufacturer_id FROM ProductsManufacturers WHERE manufacturer_company_id = :c)"),
                           {{QStringLiteral("a"), active ? 1 : 0}, {QStringLiteral("m"), manufacturerId}, {QStringLiteral("c"), scope.companyId}});
    return q.numRowsAffected();
}

// Both ends are included: 1 and 4 are fixed, 0 and 5 are not.
bool isFixedProductCategory(qint64 id) { return id >= 1 && id <= 4; }

// The range and the category names are written out in the message, so it has to change together
// with isFixedProductCategory.
QString fixedCategoryText()
{
    return QStringLiteral("Οι κατηγορίες 1 έως 4 (Οφθαλμικοί Φακοί, Φακοί Επαφής, Σκελετοί, Γυαλιά Ηλίου) δεν διαγράφονται.");
}

int productsInCategory(Database &db, const Scope &scope, qint64 categoryId)
{
    // Every product counts, whatever its company: a category in use is never removed.
    Q_UNUSED(scope);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_productcategory_id = :id"), {{QStringLiteral("id"), categoryId}}).toInt();
}

// Builds the WHERE clause from the spec: the key first, then the company column if there is one,
// then the parent check. A product category gives productcategory_id = :id AND
// productCategory_Company_ID = :company. An id of another company therefore deletes nothing and
// returns false, just like an id that no longer exists.
bool deleteScopedRow(Database &db, const ScopedTable &table, qint64 id)
{
    const TableSpec &s = table.spec();
    Binds binds{{QStringLiteral("id"), id}};
    QString where = s.key + QStringLiteral(" = :id");
    if (!s.companyColumn.isEmpty()) {
        where += QStringLiteral(" AND ") + s.companyColumn + QStringLiteral(" = :company");
        binds.add(QStringLiteral("company"), table.scope().companyId);
    }
    // For CharsDetails this adds CharDetail_char_id IN (SELECT char_id FROM Chars WHERE
    // Char_Company_ID = :company). The specs in this file set a company column or a parent, not
    // both, so the company is bound once.
    if (!s.parentTable.isEmpty()) {
        where += QStringLiteral(" AND %1 IN (SELECT %2 FROM %3 WHERE %4 = :company)").arg(s.parentLink, s.parentKey, s.parentTable, s.parentCompanyColumn);
        binds.add(QStringLiteral("company"), table.scope().companyId);
    }
    QSqlQuery &q = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.table, where), binds);
    return q.numRowsAffected() == 1;
}

namespace {

// Guards the two fill functions. Their INSERT writes the salesman id as given and filters only the
// categories or types by company, so without this test a salesman of another company would receive
// rows.
bool salesmanOfCompany(Database &db, const Scope &scope, qint64 salesmanId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Salesmen WHERE salesman_id = :s AND salesman_Company_ID = :c"),
                     {{QStringLiteral("s"), salesmanId}, {QStringLiteral("c"), scope.companyId}})
               .toInt()
           == 1;
}

} // namespace

int fillCategoryCommissions(Database &db, const Scope &scope, qint64 salesmanId)
{
    if (!salesmanOfCompany(db, scope, salesmanId))
        return 0;
    // NOT EXISTS leaves existing rows and their percentages untouched, so a repeated call adds
    // only what is missing. With 6 categories and rows for 2 of them, 4 are added, and a second
    // call adds 0. The percentage column is not named in the INSERT, so new rows start with
    // whatever default the table gives it.
    QSqlQuery &q = db.exec(QStringLiteral("INSERT INTO SalesmenCategoriesCommissions (SalesmanCategoryCommission_Salesman_id, SalesmanCategoryCommission_Category_id)"
                                          " SELECT :s, productcategory_id FROM ProductsCategories WHERE productCategory_Company_ID = :c"
                                          " AND NOT EXISTS (SELECT 1 FROM SalesmenCategoriesCommissions x WHERE x.SalesmanCategoryCommission_Salesman_id = :s"
                                          " AND x.SalesmanCategoryCommission_Category_id = productcategory_id)"),
                           {{QStringLiteral("s"), salesmanId}, {QStringLiteral("c"), scope.companyId}});
    return q.numRowsAffected();
}

int fillTypeCommissions(Database &db, const Scope &scope, qint64 salesmanId)
{
    if (!salesmanOfCompany(db, scope, salesmanId))
        return 0;
    // The join to ProductsManufacturers supplies the company of each type. The active flag is not
    // tested, so inactive types get a commission row too.
    QSqlQuery &q = db.exec(
        QStringLiteral("INSERT INTO SalesmenManufTypesCommissions (SalesmanManufTypesCommission_Salesman_id, SalesmanManufTypesCommission_ManufacturerType_id)"
                       " SELECT :s, t.ManufacturerType_id FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                       " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE m.manufacturer_company_id = :c"
                       " AND NOT EXISTS (SELECT 1 FROM SalesmenManufTypesCommissions x WHERE x.SalesmanManufTypesCommission_Salesman_id = :s"
                       " AND x.SalesmanManufTypesCommission_ManufacturerType_id = t.ManufacturerType_id)"),
        {{QStringLiteral("s"), salesmanId}, {QStringLiteral("c"), scope.companyId}});
    return q.numRowsAffected();
}

QString duplicateSalesmanCodeText(const QString &code) { return QStringLiteral("Ο κωδικός πωλητή «%1» υπάρχει ήδη.").arg(code); }

// Works in two passes. The first counts the codes of all rows in the list, edited or not; the
// second tests only the edited rows, against those counts and then against the database, and
// returns at the first duplicate. Call it before storing the rows, because it also changes them by
// turning blank codes into null.
QString salesmenProblem(Database &db, const Scope &scope, ScopedTable &salesmen)
{
    const QString code = QStringLiteral("salesman_code");
    // Codes are counted trimmed and in upper case: ab1 with a leading space and AB1 both count
    // under AB1, giving 2, so an edited row holding either one is reported.
    QHash<QString, int> typed;
    for (int r = 0; r < salesmen.rowCount(); ++r) {
        const QString c = salesmen.value(r, code).toString().trimmed();
        // Rows that already hold null and rows not edited are left alone. This pass ends before
        // anything is returned, so blanks become null even when a duplicate is reported
        // afterwards.
        if (salesmen.isDirty(r) && c.isEmpty() && !salesmen.value(r, code).isNull())
            salesmen.setValue(r, code, QVariant());
        if (!c.isEmpty())
            typed[c.toUpper()] += 1;
    }
    for (int r = 0; r < salesmen.rowCount(); ++r) {
        // Skipping unedited rows means that a duplicate already stored does not block the storing
        // of unrelated changes.
        if (!salesmen.isDirty(r))
            continue;
        const QString c = salesmen.value(r, code).toString().trimmed();
        // Any number of salesmen may go without a code, so blanks never clash.
        if (c.isEmpty())
            continue;
        if (typed.value(c.toUpper()) > 1)
            return duplicateSalesmanCodeText(c);
        // Rows of the company this list does not show (other shops) count as well.
        const int others = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Salesmen WHERE salesman_Company_ID = :c AND UPPER(salesman_code) = UPPER(:code)"
                                                    " AND salesman_id <> :id"),
                                     {{QStringLiteral("c"), scope.companyId}, {QStringLiteral("code"), c}, {QStringLiteral("id"), salesmen.id(r)}})
                               .toInt();
        // The query leaves out the row's own id, so changing a code only from ab1 to AB1 is not
        // reported against its own stored copy.
        if (others > 0)
            return duplicateSalesmanCodeText(c);
    }
    return {};
}

// The query must select the id first and the text second. If an id comes twice the later row wins,
// and a NULL id is filed under 0. The result is a hash, so an ORDER BY in the query is lost and a
// caller that needs an order has to sort.
Names namesOf(Database &db, const QString &sql, const Binds &binds)
{
    Names names;
    QSqlQuery &q = db.exec(sql, binds);
    while (q.next())
        names.insert(q.value(0).toLongLong(), q.value(1).toString());
    // The query is held by reference and outlives this function, so its result set is released
    // here once it has been read.
    q.finish();
    return names;
}

} // namespace kovira::reference::catalog
