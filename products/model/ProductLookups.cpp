#include "products/model/ProductLookups.h"

#include "database/Database.h"
#include "database/Procedure.h"

namespace kovira::products {

namespace {

QList<LookupItem> list(Database &db, const QString &sql, const Binds &binds)
{
    QList<LookupItem> items;
    try {
        QSqlQuery &q = db.exec(sql, binds);
        while (q.next())
            items.append(LookupItem{q.value(0), q.value(1).toString()});
    } catch (const DbError &) {
        // The list's table belongs to a part of the system not in this database yet.
    }
    return items;
}

} // namespace

namespace ProductLookups {

QList<LookupItem> categories(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT productcategory_id, productcategory_title FROM ProductsCategories"
                                   " WHERE productCategory_company_id = :c ORDER BY productcategory_id"),
                {{QStringLiteral("c"), companyId}});
}

QList<LookupItem> measures(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT measure_id, measure_title FROM measures WHERE measure_company_id = :c ORDER BY measure_id"),
                {{QStringLiteral("c"), companyId}});
}

QList<LookupItem> suppliers(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT Customer_id, Customer_Lastname FROM Customers WHERE Customer_CustomerType = 2"
                                   " AND Customer_Company_ID = :c ORDER BY Customer_Lastname"),
                {{QStringLiteral("c"), companyId}});
}

QList<LookupItem> manufacturers(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT manufacturer_id, manufacturer_name FROM productsManufacturers WHERE manufacturer_company_id = :c"
                                   " ORDER BY manufacturer_name"),
                {{QStringLiteral("c"), companyId}});
}

QList<LookupItem> manufacturerTypes(Database &db, const QVariant &manufacturerId)
{
    if (manufacturerId.isNull() || !manufacturerId.isValid())
        return {};
    return list(db, QStringLiteral("SELECT ManufacturerType_id, ManufacturerType_Title FROM productsManufacturersTypes"
                                   " WHERE ManufacturerType_ProductManufacturer_id = :m ORDER BY ManufacturerType_Title"),
                {{QStringLiteral("m"), manufacturerId.toLongLong()}});
}

QList<LookupItem> priceLists(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT pricelist_id, pricelist_title FROM Pricelists WHERE Pricelist_company_id = :c ORDER BY pricelist_id"),
                {{QStringLiteral("c"), companyId}});
}

QList<LookupItem> expenses(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT Expense_id, Expense_title FROM Expenses WHERE expense_company_id = :c ORDER BY Expense_id"),
                {{QStringLiteral("c"), companyId}});
}

QList<LookupItem> pricingCategories(Database &db)
{
    return list(db, QStringLiteral("SELECT BP_id, BP_title FROM BPs ORDER BY BP_id"), {});
}

QList<LookupItem> characteristicValues(Database &db)
{
    return list(db, QStringLiteral("SELECT CharDetail_id, CharDetail_Title FROM CharsDetails ORDER BY CharDetail_id"), {});
}

QList<LookupItem> users(Database &db, qint64 companyId)
{
    return list(db, QStringLiteral("SELECT Security_User_id, Security_User_username FROM Security_Users WHERE Security_User_Company_ID = :c"
                                   " ORDER BY Security_User_id"),
                {{QStringLiteral("c"), companyId}});
}

namespace {

struct OpticalTable {
    const char *column, *sql;
};

// Fixed statements: the column picks one, nothing from outside reaches the text.
const OpticalTable kOptical[] = {
    {"product_fakoi_eidos_id", "SELECT Fakoi_eidos_id, Fakoi_eidos_title FROM ProductsFakoi_Eidos ORDER BY Fakoi_eidos_id"},
    {"product_fakoi_color_id", "SELECT Fakoi_Color_id, Fakoi_Color_Title FROM ProductsFakoi_Color ORDER BY Fakoi_Color_id"},
    {"product_fakoi_Aylh_id", "SELECT Fakoi_Aylh_id, Fakoi_Aylh_Title FROM ProductsFakoi_AYlh ORDER BY Fakoi_Aylh_id"},
    {"product_fakoiEpafhs_color_id", "SELECT fakoiEpafhs_Color_id, fakoiEpafhs_Color_title FROM ProductsFakoiEpafhs_Color ORDER BY fakoiEpafhs_Color_id"},
    {"product_fakoiEpafhs_aylh_id", "SELECT fakoiEpafhs_Aylh_id, fakoiEpafhs_Aylh_title FROM ProductsFakoiEpafhs_Aylh ORDER BY fakoiEpafhs_Aylh_id"},
    {"product_fakoiEpafhs_period_id",
     "SELECT fakoiEpafhs_PeriodOfUse_id, fakoiEpafhs_PeriodOfUse_title FROM ProductsfakoiEpafhs_PeriodOfUse ORDER BY fakoiEpafhs_PeriodOfUse_id"},
    {"product_skeletoi_eidos_id", "SELECT Skeletoi_Eidos_id, Skeletoi_Eidos_Title FROM ProductsSkeletoi_Eidos ORDER BY Skeletoi_Eidos_id"},
    {"product_skeletoi_aylh_id", "SELECT Skeletoi_Aylh_id, Skeletoi_Aylh_title FROM ProductsSkeletoi_Aylh ORDER BY Skeletoi_Aylh_id"},
    {"product_skeletoi_category_id", "SELECT Skeletoi_Category_id, Skeletoi_Category_Title FROM ProductsSkeletoi_Category ORDER BY Skeletoi_Category_id"},
    {"product_hliou_eidos_id", "SELECT Hliou_Eidos_id, Hliou_Eidos_Title FROM ProductsHliou_Eidos ORDER BY Hliou_Eidos_id"},
    {"product_hliou_aYlh_id", "SELECT Hliou_Aylh_id, Hliou_Aylh_Title FROM ProductsHliou_Aylh ORDER BY Hliou_Aylh_id"},
    {"product_hliou_category_id", "SELECT Hliou_Category_id, Hliou_Category_Title FROM ProductsHliou_Category ORDER BY Hliou_Category_id"},
};

} // namespace

QStringList opticalColumns()
{
    QStringList out;
    for (const OpticalTable &t : kOptical)
        out << QString::fromLatin1(t.column);
    return out;
}

QList<LookupItem> optical(Database &db, const QString &productColumn)
{
    for (const OpticalTable &t : kOptical)
        if (productColumn.compare(QLatin1String(t.column), Qt::CaseInsensitive) == 0)
            return list(db, QString::fromLatin1(t.sql), {});
    return {};
}

QList<LookupItem> contactLensTypes(Database &db, const QVariant &materialId)
{
    if (materialId.isNull() || !materialId.isValid() || materialId.toString().isEmpty())
        return {};
    return list(db, QStringLiteral("SELECT fakoiEpafhs_Type_id, fakoiEpafhs_Type_title FROM ProductsFakoiEpafhs_Type"
                                   " WHERE fakoiEpafhs_Type_AYlh_id = :m ORDER BY fakoiEpafhs_Type_id"),
                {{QStringLiteral("m"), materialId.toLongLong()}});
}

QStringList hearingAidTypes()
{
    return {QStringLiteral("Πλήρως Ενδοωτιαίο (CIC)"), QStringLiteral("Ενδοωτιαίο - Μικροκαναλικό (MC)"), QStringLiteral("Ενδοωτιαίο (ITC)"),
            QStringLiteral("Half Shell (HS)"), QStringLiteral("Εντός του Αυτιού (ITE)")};
}

QList<LookupItem> serialNumberModes()
{
    return {{1, QStringLiteral("Ναι (Υποχρ. επιλογή)")}, {2, QStringLiteral("Ναι (Χωρίς Έλεγχο)")}, {0, QStringLiteral("Όχι")}};
}

QList<LookupItem> vatStates(const QString &region)
{
    if (region.trimmed() == QLatin1String("2"))
        return {{3, QStringLiteral("REGULAR")}, {8, QStringLiteral("DECREASED")}, {10, QStringLiteral("ZERO")}};
    return {{3, QStringLiteral("ΚΑΝΟΝΙΚΟΣ")}, {8, QStringLiteral("ΜΕΙΩΜΕΝΟΣ")}, {10, QStringLiteral("ΑΠΑΛΛΑΣΣΟΜΕΝΟΣ")}};
}

QString region(Database &db, qint64 companyId)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_company_id = :c"
                                                " AND parameter_code = 'Region'"),
                                 {{QStringLiteral("c"), companyId}});
    return v.isValid() && !v.toString().trimmed().isEmpty() ? v.toString().trimmed() : QStringLiteral("1");
}

} // namespace ProductLookups

qint64 FindProductId(Database &db, qint64 companyId, qint64 userId, const QString &text, QList<qint64> *candidates)
{
    const ProcResult r = db.call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), companyId},
                                                                   {QStringLiteral("@User_ID"), userId},
                                                                   {QStringLiteral("@Product_ID"), 0},
                                                                   {QStringLiteral("@Product_SearchString"), text},
                                                                   {QStringLiteral("@Search_Type"), 1}});
    const ResultSet &rows = r.resultSet(0);
    if (candidates) {
        candidates->clear();
        for (int i = 0; i < rows.rowCount(); ++i)
            candidates->append(rows.value(i, QStringLiteral("product_id")).toLongLong());
    }
    if (rows.rowCount() == 0)
        return 0;
    if (rows.rowCount() > 1)
        return -1;
    return rows.value(0, QStringLiteral("product_id")).toLongLong();
}

} // namespace kovira::products
