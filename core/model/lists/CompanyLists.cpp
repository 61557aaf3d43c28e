/*
 * Reads the id and title pairs that pick lists show, from tables of the database, apart from the
 * VAT categories, which are fixed pairs. Most functions hand a table name, a statement and its
 * bound values to rows(), which asks tableExists() first and then turns the result into Items. The
 * company id travels as the bound value :c, either from company() or beside a second value.
 * Nothing is cached here: a call queries again, so a changed row shows the next time its list is
 * asked for.
 */
#include "core/model/lists/CompanyLists.h"

#include "database/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kovira::lists {

namespace {

// Literals are decoded as UTF-8 because vatStates() passes Greek text through here; a Latin-1
// conversion would garble it.
QString s(const char *text) { return QString::fromUtf8(text); }

// The statements are fixed texts: only bound values come from outside.
Items rows(Database &db, const char *table, const QString &sql, const Binds &binds = {})
{
    Items items;
    // The check comes before the statement because a SELECT on a missing table is an error, while
    // callers expect an empty list. It costs one more catalogue query for each list read.
    if (!tableExists(db, QString::fromLatin1(table)))
        return items;
    // Columns are taken by position, so a statement given to rows() must select the key first and
    // the label second. The key goes through toLongLong(), which makes 0 of a null or non-numeric
    // value; a null label becomes an empty string.
    QSqlQuery &q = db.exec(sql, binds);
    while (q.next())
        items.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return items;
}

// The bind name "c" has to match the :c placeholder in the statement. Lists without a company
// filter leave the binds out altogether.
Binds company(qint64 id) { return {{s("c"), id}}; }

} // namespace

// Both sides are lowered because PostgreSQL folds unquoted names to lower case, while callers pass
// mixed case: "ShopsStorages" still finds shopsstorages. information_schema.tables lists views as
// well, which is why the SQLite branch names 'view' beside 'table'. On PostgreSQL a table in a
// schema other than the current one does not count.
bool tableExists(Database &db, const QString &table)
{
    const QString sql = db.engine() == Engine::SQLite
                            ? s("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND LOWER(name) = LOWER(:t)")
                            : s("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"
                                " AND LOWER(table_name) = LOWER(:t)");
    return db.scalar(sql, {{s("t"), table}}).toInt() > 0;
}

// Orders other than By::Title fall to the id order, so By::Code gives the same result as By::Id
// here.
Items shops(Database &db, qint64 c, By order)
{
    return rows(db, "Shops",
                order == By::Title ? s("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :c ORDER BY shop_name")
                                   : s("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :c ORDER BY shop_id"),
                company(c));
}

Items storages(Database &db, qint64 c)
{
    return rows(db, "ShopsStorages", s("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c ORDER BY storage_ID"),
                company(c));
}

Items storagesOfShops(Database &db, qint64 c, const QString &shops)
{
    const QString list = shops.trimmed();
    // An empty or malformed list ends here, before a query is made, so a caller with no shops gets
    // no storages rather than all of the company's.
    if (list.isEmpty() || !IdList::isValid(list))
        return {};
    // The dialect supplies the text that stands for %1, a source of ids built from the :shops
    // parameter. The list itself is bound as one value and is not pasted into the statement. The
    // company condition stays beside it, so a shop id belonging to another company adds no
    // storages of that company.
    return rows(db, "ShopsStorages",
                s("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c AND storage_shop_id IN (SELECT id FROM %1)"
                  " ORDER BY storage_ID")
                    .arg(db.dialect().idListSource(s(":shops"), s("shoplist"))),
                {{s("c"), c}, {s("shops"), list}});
}

// The group is a property of the shop, not of the storage, so the join goes from storage to shop
// and filters there. A null or invalid group returns early with no titles. Only the titles are
// kept from the pairs, in the order of the storage ids, and equal titles are not merged.
QStringList storageTitlesOfGroup(Database &db, qint64 c, const QVariant &groupId)
{
    QStringList titles;
    if (groupId.isNull() || !groupId.isValid())
        return titles;
    for (const auto &item : rows(db, "ShopsStorages",
                                 s("SELECT s.storage_ID, s.storage_title FROM ShopsStorages s JOIN Shops sh ON sh.shop_id = s.storage_shop_id"
                                   " WHERE sh.shop_ShopGroup_id = :g AND s.storage_Company_ID = :c ORDER BY s.storage_ID"),
                                 {{s("g"), groupId}, {s("c"), c}}))
        titles << item.second;
    return titles;
}

Items journals(Database &db, qint64 c, const QString &table, const QString &stem)
{
    // Table and column names cannot be bound as values, so these two go into the statement text
    // and are held to Latin letters first. A digit, space, quote or underscore within either one
    // gives an empty list.
    static const QRegularExpression name(s("^[A-Za-z]+$"));
    if (!name.match(table).hasMatch() || !name.match(stem).hasMatch())
        return {};
    // The stem builds three column names: a stem "Abc" reads Abc_id, Abc_title and Abc_company_id.
    // The two-argument arg() fills %1 and %2 in one pass. The temporary byte array behind
    // constData() lives until the whole call has ended, so the pointer stays valid inside rows().
    return rows(db, table.toLatin1().constData(),
                s("SELECT %2_id, %2_title FROM %1 WHERE %2_company_id = :c ORDER BY %2_id").arg(table, stem), company(c));
}

Items shopGroups(Database &db)
{
    return rows(db, "ShopsGroups", s("SELECT ShopGroup_id, ShopGroup_Title FROM ShopsGroups ORDER BY ShopGroup_Title"));
}

Items bankAccounts(Database &db, qint64 c)
{
    return rows(db, "LogariasmoiBanks",
                s("SELECT LogariasmosBank_id, LogariasmosBank_Description FROM LogariasmoiBanks WHERE LogariasmosBank_Company_id = :c"
                  " ORDER BY LogariasmosBank_Description"),
                company(c));
}

Items banks(Database &db, qint64 c)
{
    return rows(db, "Banks", s("SELECT bank_id, bank_title FROM Banks WHERE bank_company_id = :c ORDER BY bank_title"), company(c));
}

// The join to Banks brings in the company, which is tested on the bank's row: a bank id of another
// company gives an empty list instead of that bank's cards.
Items bankCreditCards(Database &db, qint64 c, qint64 bank)
{
    return rows(db, "BanksCreditCards",
                s("SELECT k.BankCreditCard_id, k.BankCreditCard_Title FROM BanksCreditCards k JOIN Banks b ON b.bank_id = k.BankCreditCard_bank_id"
                  " WHERE b.bank_company_id = :c AND k.BankCreditCard_bank_id = :b ORDER BY k.BankCreditCard_Title"),
                {{s("c"), c}, {s("b"), bank}});
}

Items users(Database &db, qint64 c, By order)
{
    return rows(db, "Security_Users",
                order == By::Title ? s("SELECT Security_User_id, Security_User_username FROM Security_Users WHERE Security_User_Company_ID = :c"
                                       " ORDER BY Security_User_username")
                                   : s("SELECT Security_User_id, Security_User_username FROM Security_Users WHERE Security_User_Company_ID = :c"
                                       " ORDER BY Security_User_id"),
                company(c));
}

// Both parts are wrapped in COALESCE because || with a null operand yields null, which would blank
// the whole label. A code "10" without a description gives "10 - ". Sorting uses transaction_order
// first, and the code decides between equal orders.
Items transactions(Database &db, qint64 c, int type)
{
    return rows(db, "Transactions",
                s("SELECT transaction_id, COALESCE(transaction_code, '') || ' - ' || COALESCE(transaction_description, '') FROM Transactions"
                  " WHERE Transaction_Company_ID = :c AND transaction_type = :t ORDER BY transaction_order, transaction_code"),
                {{s("c"), c}, {s("t"), type}});
}

// COALESCE keeps the label when the description is null: shortcut "AB" then shows as "AB - ". The
// id settles the order of codes that share the same vouchercode_order.
Items voucherCodes(Database &db, qint64 c, int family)
{
    return rows(db, "VouchersCodes",
                s("SELECT vouchercode_id, vouchercode_shortcut || ' - ' || COALESCE(vouchercode_description, '') FROM VouchersCodes"
                  " WHERE vouchercode_company_id = :c AND vouchercode_Type = :f ORDER BY vouchercode_order, vouchercode_id"),
                {{s("c"), c}, {s("f"), family}});
}

Items paymentWays(Database &db, qint64 c, By order)
{
    return rows(db, "PaymentWays",
                order == By::Title ? s("SELECT paymentway_id, paymentway_title FROM PaymentWays WHERE paymentway_company_id = :c ORDER BY paymentway_title")
                                   : s("SELECT paymentway_id, paymentway_title FROM PaymentWays WHERE paymentway_company_id = :c ORDER BY paymentway_id"),
                company(c));
}

Items shipmentWays(Database &db, qint64 c)
{
    return rows(db, "ShipmentWays",
                s("SELECT shipmentway_id, shipmentways_title FROM ShipmentWays WHERE shipmentway_Company_ID = :c ORDER BY shipmentways_title"),
                company(c));
}

Items whyMoves(Database &db)
{
    return rows(db, "WhyMoves", s("SELECT Whymove_ID, Whymove_Title FROM WhyMoves ORDER BY Whymove_Title"));
}

Items lineDescriptionRules(Database &db)
{
    return rows(db, "VouchersCodesProductsDescriptions",
                s("SELECT VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title FROM VouchersCodesProductsDescriptions"
                  " ORDER BY VoucherCodeProductDescription_id"));
}

Items serialStates(Database &db) { return rows(db, "SNsStatus", s("SELECT SNStatus_id, SNStatus_Title FROM SNsStatus ORDER BY SNStatus_id")); }

Items ledgerJournals(Database &db)
{
    return rows(db, "CalendarsAccounts", s("SELECT CalendarAccount_id, CalendarAccount_Title FROM CalendarsAccounts ORDER BY CalendarAccount_id"));
}

// Titles may repeat, so the id is the second sort key and keeps equal titles in a fixed order.
Items printTemplates(Database &db)
{
    return rows(db, "Print_Templates", s("SELECT Template_ID, Template_Title FROM Print_Templates ORDER BY Template_Title, Template_ID"));
}

Items companyVatStates(Database &db, qint64 c)
{
    return rows(db, "Vatstates", s("SELECT vatstate_id, vatstate_title FROM Vatstates WHERE Vatstate_Company_ID = :c ORDER BY vatstate_id"),
                company(c));
}

Items expenses(Database &db, qint64 c)
{
    return rows(db, "Expenses", s("SELECT Expense_id, Expense_title FROM Expenses WHERE expense_company_id = :c ORDER BY Expense_id"), company(c));
}

Items ledgerAccounts(Database &db)
{
    // This list does not go through rows() because its key is text: toLongLong() would turn a code
    // such as "38.00" into 0. It therefore repeats the table check and the reading loop, and puts
    // the code into both the key and the label, as in "38.00 - Cash".
    Items items;
    if (!tableExists(db, s("Accounts")))
        return items;
    QSqlQuery &q = db.exec(s("SELECT Account_code, Account_Description FROM Accounts ORDER BY Account_code"));
    while (q.next())
        items.append({q.value(0).toString(), q.value(0).toString() + s(" - ") + q.value(1).toString()});
    q.finish();
    return items;
}

Items salesmen(Database &db, qint64 c)
{
    return rows(db, "Salesmen", s("SELECT salesman_id, salesman_name FROM Salesmen WHERE salesman_Company_ID = :c ORDER BY salesman_name"),
                company(c));
}

Items ediVoucherTypes(Database &db)
{
    return rows(db, "EDIVouchersTypes", s("SELECT EDIVoucherType_id, EDIVoucherType_Title FROM EDIVouchersTypes ORDER BY EDIVoucherType_id"));
}

Items customerGroups(Database &db, qint64 c)
{
    return rows(db, "CustomersGroups",
                s("SELECT CustomerGroup_id, CustomerGroup_title FROM CustomersGroups WHERE CustomerGroup_company_id = :c ORDER BY CustomerGroup_title"),
                company(c));
}

// Suppliers are rows of the Customers table marked with type 2, so that condition is what keeps
// the company's other parties out of the list.
Items suppliers(Database &db, qint64 c)
{
    return rows(db, "Customers",
                s("SELECT Customer_id, Customer_Lastname FROM Customers WHERE Customer_CustomerType = 2 AND Customer_Company_ID = :c"
                  " ORDER BY Customer_Lastname"),
                company(c));
}

Items doctors(Database &db, qint64 c)
{
    return rows(db, "Doctors", s("SELECT doctor_id, doctor_name FROM Doctors WHERE doctor_company_id = :c ORDER BY doctor_name"), company(c));
}

Items taxOffices(Database &db) { return rows(db, "Doy", s("SELECT doy_id, doy_title FROM Doy ORDER BY doy_title")); }

Items jobs(Database &db) { return rows(db, "Jobs", s("SELECT job_id, job_title FROM Jobs ORDER BY job_title")); }

Items contractTypes(Database &db)
{
    return rows(db, "CustomersContractsTypes",
                s("SELECT CustomerContractType_id, CustomerContractType_Title FROM CustomersContractsTypes ORDER BY CustomerContractType_Title"));
}

Items workTypes(Database &db)
{
    return rows(db, "CustomersWorksTypes", s("SELECT CustomerWorkType_id, CustomerWorkType_Title FROM CustomersWorksTypes ORDER BY CustomerWorkType_Title"));
}

Items commentVersions(Database &db)
{
    return rows(db, "CustomersCommentsVersions",
                s("SELECT CustomerCommentVersion_id, CustomerCommentVersion_Title FROM CustomersCommentsVersions ORDER BY CustomerCommentVersion_Title"));
}

Items relationships(Database &db)
{
    return rows(db, "relationships", s("SELECT Relationship_id, Relationship_title FROM relationships ORDER BY Relationship_title"));
}

Items employees(Database &db, qint64 c)
{
    return rows(db, "Employees", s("SELECT Employee_id, Employee_LastName FROM Employees WHERE Employee_Company_id = :c ORDER BY Employee_LastName"),
                company(c));
}

Items geocodes(Database &db) { return rows(db, "geocodes", s("SELECT geocode_Id, geocode_titile FROM geocodes ORDER BY geocode_titile")); }

// country_sort ranks first and the title only orders countries of equal rank, so the list need not
// be alphabetical as a whole.
Items countries(Database &db)
{
    return rows(db, "Countries", s("SELECT country_id, country_title FROM Countries ORDER BY country_sort, country_title"));
}

Items insuranceFunds(Database &db)
{
    return rows(db, "CustomersTameia", s("SELECT tameio_id, tameio_title FROM CustomersTameia ORDER BY tameio_title"));
}

// The code decides the order but is not selected, so the pairs are the same in both cases. Values
// other than By::Code give the id order, By::Title included.
Items vatExcludes(Database &db, By order)
{
    return rows(db, "VatExcludes",
                order == By::Code ? s("SELECT VatExclude_id, Vatexclude_title FROM VatExcludes ORDER BY VatExclude_code")
                                  : s("SELECT VatExclude_id, Vatexclude_title FROM VatExcludes ORDER BY VatExclude_id"));
}

// These are plain texts without ids, so rows() does not fit and the table check is made here.
// DISTINCT gives each stored text once, and the conditions drop null and empty ones, which would
// otherwise appear as a blank choice.
QStringList referrers(Database &db, qint64 c)
{
    QStringList used;
    if (!tableExists(db, s("Customers")))
        return used;
    QSqlQuery &q = db.exec(s("SELECT DISTINCT Customer_systhse FROM Customers WHERE Customer_Company_ID = :c"
                             " AND Customer_systhse IS NOT NULL AND Customer_systhse <> '' ORDER BY Customer_systhse"),
                           company(c));
    while (q.next())
        used << q.value(0).toString();
    q.finish();
    return used;
}

Items productCategories(Database &db, qint64 c, By order)
{
    return rows(db, "ProductsCategories",
                order == By::Title ? s("SELECT productcategory_id, productcategory_title FROM ProductsCategories WHERE productCategory_Company_ID = :c"
                                       " ORDER BY productcategory_title")
                                   : s("SELECT productcategory_id, productcategory_title FROM ProductsCategories WHERE productCategory_Company_ID = :c"
                                       " ORDER BY productcategory_id"),
                company(c));
}

Items measures(Database &db, qint64 c)
{
    return rows(db, "measures", s("SELECT measure_id, measure_title FROM measures WHERE measure_company_id = :c ORDER BY measure_id"), company(c));
}

Items manufacturers(Database &db, qint64 c)
{
    return rows(db, "ProductsManufacturers",
                s("SELECT manufacturer_id, manufacturer_name FROM ProductsManufacturers WHERE manufacturer_company_id = :c ORDER BY manufacturer_name"),
                company(c));
}

// Same table and order as manufacturers(), less the rows whose active flag is not 1; a null flag
// fails the comparison and is left out too.
Items activeManufacturers(Database &db, qint64 c)
{
    return rows(db, "ProductsManufacturers",
                s("SELECT manufacturer_id, Manufacturer_Name FROM ProductsManufacturers WHERE Manufacturer_isActive = 1 AND Manufacturer_company_id = :c"
                  " ORDER BY Manufacturer_Name"),
                company(c));
}

Items manufacturerTypesOf(Database &db, const QVariant &manufacturerId)
{
    // Tested before the conversion, because toLongLong() makes 0 of a null value and the query
    // would then look for manufacturer 0.
    if (manufacturerId.isNull() || !manufacturerId.isValid())
        return {};
    return rows(db, "ProductsManufacturersTypes",
                s("SELECT ManufacturerType_id, ManufacturerType_Title FROM ProductsManufacturersTypes"
                  " WHERE ManufacturerType_ProductManufacturer_id = :m ORDER BY ManufacturerType_Title"),
                {{s("m"), manufacturerId.toLongLong()}});
}

// The company is taken from the manufacturer's row through the join, so a type whose manufacturer
// does not exist is not listed. COALESCE keeps the label when one part is null: a type "X" of an
// unnamed manufacturer shows as " - X".
Items manufacturerTypes(Database &db, qint64 c)
{
    return rows(db, "ProductsManufacturersTypes",
                s("SELECT t.ManufacturerType_id, COALESCE(m.manufacturer_name, '') || ' - ' || COALESCE(t.ManufacturerType_Title, '')"
                  " FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                  " WHERE m.manufacturer_company_id = :c ORDER BY m.manufacturer_name, t.ManufacturerType_Title"),
                company(c));
}

Items priceLists(Database &db, qint64 c)
{
    return rows(db, "Pricelists", s("SELECT pricelist_id, pricelist_title FROM Pricelists WHERE Pricelist_company_id = :c ORDER BY pricelist_id"),
                company(c));
}

Items pricingCategories(Database &db) { return rows(db, "BPs", s("SELECT BP_id, BP_title FROM BPs ORDER BY BP_id")); }

Items characteristicValues(Database &db)
{
    return rows(db, "CharsDetails", s("SELECT CharDetail_id, CharDetail_Title FROM CharsDetails ORDER BY CharDetail_id"));
}

namespace {

// One row for each product column: the column is the key optical() searches by, the table is what
// rows() checks for, and the statement runs as it stands. A new row here is enough for both
// opticalColumns() and optical() to know the column.
struct OpticalTable {
    const char *column, *table, *sql;
};

// Fixed statements: the column picks one, nothing from outside reaches the text.
const OpticalTable kOptical[] = {
    {"product_fakoi_eidos_id", "ProductsFakoi_Eidos", "SELECT Fakoi_eidos_id, Fakoi_eidos_title FROM ProductsFakoi_Eidos ORDER BY Fakoi_eidos_id"},
    {"product_fakoi_color_id", "ProductsFakoi_Color", "SELECT Fakoi_Color_id, Fakoi_Color_Title FROM ProductsFakoi_Color ORDER BY Fakoi_Color_id"},
    {"product_fakoi_Aylh_id", "ProductsFakoi_AYlh", "SELECT Fakoi_Aylh_id, Fakoi_Aylh_Title FROM ProductsFakoi_AYlh ORDER BY Fakoi_Aylh_id"},
    {"product_fakoiEpafhs_color_id", "ProductsFakoiEpafhs_Color",
     "SELECT fakoiEpafhs_Color_id, fakoiEpafhs_Color_title FROM ProductsFakoiEpafhs_Color ORDER BY fakoiEpafhs_Color_id"},
    {"product_fakoiEpafhs_aylh_id", "ProductsFakoiEpafhs_Aylh",
     "SELECT fakoiEpafhs_Aylh_id, fakoiEpafhs_Aylh_title FROM ProductsFakoiEpafhs_Aylh ORDER BY fakoiEpafhs_Aylh_id"},
    {"product_fakoiEpafhs_period_id", "ProductsfakoiEpafhs_PeriodOfUse",
     "SELECT fakoiEpafhs_PeriodOfUse_id, fakoiEpafhs_PeriodOfUse_title FROM ProductsfakoiEpafhs_PeriodOfUse ORDER BY fakoiEpafhs_PeriodOfUse_id"},
    {"product_skeletoi_eidos_id", "ProductsSkeletoi_Eidos",
     "SELECT Skeletoi_Eidos_id, Skeletoi_Eidos_Title FROM ProductsSkeletoi_Eidos ORDER BY Skeletoi_Eidos_id"},
    {"product_skeletoi_aylh_id", "ProductsSkeletoi_Aylh", "SELECT Skeletoi_Aylh_id, Skeletoi_Aylh_title FROM ProductsSkeletoi_Aylh ORDER BY Skeletoi_Aylh_id"},
    {"product_skeletoi_category_id", "ProductsSkeletoi_Category",
     "SELECT Skeletoi_Category_id, Skeletoi_Category_Title FROM ProductsSkeletoi_Category ORDER BY Skeletoi_Category_id"},
    {"product_hliou_eidos_id", "ProductsHliou_Eidos", "SELECT Hliou_Eidos_id, Hliou_Eidos_Title FROM ProductsHliou_Eidos ORDER BY Hliou_Eidos_id"},
    {"product_hliou_aYlh_id", "ProductsHliou_Aylh", "SELECT Hliou_Aylh_id, Hliou_Aylh_Title FROM ProductsHliou_Aylh ORDER BY Hliou_Aylh_id"},
    {"product_hliou_category_id", "ProductsHliou_Category",
     "SELECT Hliou_Category_id, Hliou_Category_Title FROM ProductsHliou_Category ORDER BY Hliou_Category_id"},
};

} // namespace

// The names come in the order of kOptical and in its spelling, mixed case included, so a caller
// comparing them with column names from elsewhere should ignore case as optical() does.
QStringList opticalColumns()
{
    QStringList out;
    for (const OpticalTable &t : kOptical)
        out << QString::fromLatin1(t.column);
    return out;
}

Items optical(Database &db, const QString &productColumn)
{
    // The given name is only compared with the table's entries and never becomes part of a
    // statement. An unknown column falls out of the loop to the empty list.
    for (const OpticalTable &t : kOptical)
        if (productColumn.compare(QLatin1String(t.column), Qt::CaseInsensitive) == 0)
            return rows(db, t.table, QString::fromLatin1(t.sql));
    return {};
}

Items contactLensTypes(Database &db, const QVariant &materialId)
{
    // The empty string is tested as well as null, since it is a valid, non-null QVariant that
    // toLongLong() would turn into 0.
    if (materialId.isNull() || !materialId.isValid() || materialId.toString().isEmpty())
        return {};
    return rows(db, "ProductsFakoiEpafhs_Type",
                s("SELECT fakoiEpafhs_Type_id, fakoiEpafhs_Type_title FROM ProductsFakoiEpafhs_Type WHERE fakoiEpafhs_Type_AYlh_id = :m"
                  " ORDER BY fakoiEpafhs_Type_id"),
                {{s("m"), materialId.toLongLong()}});
}

Items vatStates(const QString &region)
{
    // The region is trimmed, so " 2 " counts as "2". The ids 3, 8 and 10 are the same in both
    // languages and only the titles differ, so a stored id keeps its meaning when the region
    // changes.
    if (region.trimmed() == QLatin1String("2"))
        return {{3, s("REGULAR")}, {8, s("DECREASED")}, {10, s("ZERO")}};
    return {{3, s("ΚΑΝΟΝΙΚΟΣ")}, {8, s("ΜΕΙΩΜΕΝΟΣ")}, {10, s("ΑΠΑΛΛΑΣΣΟΜΕΝΟΣ")}};
}

} // namespace kovira::lists
