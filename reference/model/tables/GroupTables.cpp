/*
 * Builds the table descriptions for customer groups and their two rule lists, and holds the rules
 * for storing a group's supervisor code and deleting a group. Groups carry their company in a
 * column of their own, while agreements and restrictions reach it through the group they name.
 * Nothing here keeps state: each spec function fills and returns a fresh value. Only the delete
 * touches the database; a typed supervisor code has to pass through its conversion before it is
 * written.
 */
#include "reference/model/tables/GroupTables.h"

#include "database/Database.h"
#include "core/procedures/PasswordHash.h"

#include <QSqlQuery>

namespace kovira::reference::tables {

namespace {

GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text)
{
    // The captions are Greek literals, so they must be decoded as UTF-8; a Latin-1 conversion
    // would garble them.
    return GridColumn(QString::fromUtf8(field), QString::fromUtf8(caption), type);
}

} // namespace

// Names the company column directly, unlike the rule lists, which go through a parent table. No
// delete procedure is set here, since a group is removed by deleteCustomerGroup.
TableSpec customerGroupsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("CustomersGroups");
    s.key = QStringLiteral("CustomerGroup_id");
    s.companyColumn = QStringLiteral("CustomerGroup_company_id");
    GridColumn percentage = col("CustomerGroup_BonusPercentage", "Bonus Ποσοστό", ColumnType::Decimal);
    percentage.decimals = 2;
    // Never shown: it is typed masked beside the grid and kept as a hash.
    GridColumn code = col("CustomerGroup_SupervisorCode", "Κωδικός Εποπτείας");
    // Hiding alone would leave the hash open to editing and searching, so all three flags are set
    // together.
    code.visible = false;
    code.readOnly = true;
    code.searchable = false;
    s.columns = {col("CustomerGroup_id", "AA", ColumnType::Integer),
                 col("CustomerGroup_title", "Τίτλος"),
                 col("CustomerGroup_color", "Χρώμα", ColumnType::Integer),
                 col("CustomerGroup_BonusIsActive", "Ενεργό Bonus", ColumnType::Bool),
                 percentage,
                 code,
                 col("CustomerGroup_SQL_Field", "Πεδίο"),
                 col("CustomerGroup_SQL_Condition", "Συνθήκη"),
                 col("CustomerGroup_SQL_Value", "Τιμή")};
    return s;
}

namespace {

// Passing false for visible keeps a column in the spec without showing it, as the rule lists do
// with their key and product id.
GridColumn integer(const char *field, const char *caption, bool visible = true)
{
    GridColumn c = col(field, caption, ColumnType::Integer);
    c.visible = visible;
    return c;
}

// The scale is set after construction because col takes only a field, a caption and a type.
GridColumn decimal(const char *field, const char *caption, int decimals)
{
    GridColumn c = col(field, caption, ColumnType::Decimal);
    c.decimals = decimals;
    return c;
}

// A rule row belongs to the company through its group.
void underGroup(TableSpec &s, const char *groupColumn)
{
    s.parentTable = QStringLiteral("CustomersGroups");
    s.parentLink = QString::fromUtf8(groupColumn);
    s.parentKey = QStringLiteral("CustomerGroup_id");
    s.parentCompanyColumn = QStringLiteral("CustomerGroup_company_id");
}

} // namespace

// The table has no company column set: underGroup links its group column to CustomerGroup_id, and
// the company is read from that parent row.
TableSpec groupAgreementsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("CustomersGroupsAgreements");
    s.key = QStringLiteral("CustomerGroupAgreement_id");
    underGroup(s, "CustomerGroupAgreement_CustomerGroup_id");
    // The ratio has five decimals where the discount and minimum quantity have two, so 0.12345
    // keeps its last three digits only in the ratio.
    s.columns = {integer("CustomerGroupAgreement_id", "Α.Α", false),
                 col("CustomerGroupAgreement_isActive", "Ενεργό", ColumnType::Bool),
                 integer("CustomerGroupAgreement_CustomerGroup_id", "Γκρουπ Πελατών"),
                 col("CustomerGroupAgreement_Product_Code", "Κωδικός"),
                 col("CustomerGroupAgreement_Product_Description", "Τίτλος"),
                 integer("CustomerGroupAgreement_Product_id", "", false),
                 integer("CustomerGroupAgreement_ProductCategory_id", "Κατηγορία"),
                 integer("CustomerGroupAgreement_Manufacturer_id", "Κατασκευαστής"),
                 integer("CustomerGroupAgreement_ManufacturerType_id", "Τύπος Κατασκευαστή"),
                 col("CustomerGroupAgreement_Product_ToBeCalled", "Μετονομασία Τίτλου Προϊόντος"),
                 integer("CustomerGroupAgreement_PriceType", "Τιμή από"),
                 col("CustomerGroupAgreement_DefaultPrice", "Προεπιλ. Τιμή"),
                 col("CustomerGroupAgreement_Price", "Νέα Τιμή", ColumnType::Money),
                 decimal("CustomerGroupAgreement_Ratio", "Αναλογία", 5),
                 decimal("CustomerGroupAgreement_Discount", "Έκπτωση", 2),
                 decimal("CustomerGroupAgreement_MinQuantity", "Ελάχ. Ποσότητα", 2)};
    // The procedure and its key parameter belong together: the row's id is passed under exactly
    // this name.
    s.deleteProcedure = QStringLiteral("Delete_CustomerGroupAgreement");
    s.deleteKeyParam = QStringLiteral("@CustomerGroupAgreement_id");
    return s;
}

// Scoped like the agreements, through the group, but with its own type column and no price, ratio
// or quantity fields.
TableSpec groupRestrictionsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("CustomersGroupsRestrictions");
    s.key = QStringLiteral("CustomerGroupRestriction_id");
    underGroup(s, "CustomerGroupRestriction_CustomerGroup_id");
    s.columns = {integer("CustomerGroupRestriction_id", "Α.Α", false),
                 col("CustomerGroupRestriction_isActive", "Ενεργό", ColumnType::Bool),
                 integer("CustomerGroupRestriction_Type", "Τύπος"),
                 integer("CustomerGroupRestriction_CustomerGroup_id", "Γκρουπ Πελατών"),
                 integer("CustomerGroupRestriction_Product_id", "", false),
                 col("CustomerGroupRestriction_Product_Code", "Κωδικός"),
                 col("CustomerGroupRestriction_Product_Description", "Τίτλος"),
                 integer("CustomerGroupRestriction_ProductCategory_id", "Κατηγορία"),
                 integer("CustomerGroupRestriction_Manufacturer_id", "Κατασκευαστής"),
                 integer("CustomerGroupRestriction_ManufacturerType_id", "Τύπος Κατασκευαστή")};
    s.deleteProcedure = QStringLiteral("Delete_CustomerGroupRestriction");
    s.deleteKeyParam = QStringLiteral("@CustomerGroupRestriction_id");
    return s;
}

QString manufacturerNeedsCategory() { return QStringLiteral("Για να επιλέξετε Κατασκευαστή θα πρέπει να έχετε επιλέξει Κατηγορία πρώτα."); }

QString typeNeedsCategoryAndManufacturer()
{
    return QStringLiteral("Για να επιλέξετε Κατασκευαστή θα πρέπει να έχετε επιλέξει Κατηγορία και Κατασκευαστή πρώτα.");
}

// Tests the shape only, without decoding. The prefix already holds one dollar sign, so two more
// must follow: "pbkdf2-sha256$a$b$c" passes, "pbkdf2-sha256$a$b" does not.
bool isStoredHash(const QString &text) { return text.startsWith(QLatin1String("pbkdf2-sha256$")) && text.count(u'$') == 3; }

QString supervisorCodeToStore(const QString &typedOrStored)
{
    // Saving a row whose code was not retyped hands back the stored hash; hashing it again would
    // stop the real code from matching. Empty text is returned before hashing, so no code stays
    // distinguishable from a set one.
    if (typedOrStored.isEmpty() || isStoredHash(typedOrStored))
        return typedOrStored;
    return PasswordHash::make(typedOrStored);
}

bool deleteCustomerGroup(Database &db, qint64 company, qint64 groupId)
{
    // The company is part of the condition, so the id of another company's group matches no row
    // and nothing is deleted.
    QSqlQuery &q = db.exec(QStringLiteral("DELETE FROM CustomersGroups WHERE CustomerGroup_id = :id AND CustomerGroup_company_id = :c"),
                           {{QStringLiteral("id"), groupId}, {QStringLiteral("c"), company}});
    // An unknown id and a group of another company both affect 0 rows and give false, so the
    // caller cannot tell them apart.
    return q.numRowsAffected() == 1;
}

} // namespace kovira::reference::tables
