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
