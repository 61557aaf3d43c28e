/*
 * Loads one product's stored valuation rows into a grid, with a readable storage name in front of
 * each. The column list drives both sides: load builds its SELECT from the columns' field names
 * and fills the rows in that same order. valuationStorageNames supplies the names and also acts as
 * the filter, since a row whose key has no name is dropped.
 */
#include "stock/model/ProductValuations.h"

#include "database/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kovira::stock {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// Row values are matched to these columns by position. A new stored column needs the
// ProductValuation_ prefix to be selected by load; one without it gets no value, and everything
// after it would shift.
QList<GridColumn> valuationColumns()
{
    auto money = [](const char *f, const char *c) { return GridColumn(QString::fromLatin1(f), QString::fromUtf8(c), ColumnType::Money); };
    auto integer = [](const char *f, const char *c) { return GridColumn(QString::fromLatin1(f), QString::fromUtf8(c), ColumnType::Integer); };
    // Hidden but required: load reads the storage key from the first selected field, so this must
    // stay the first ProductValuation_ column.
    GridColumn key = integer("ProductValuation_ShopStorage_id", "Αποθ. α/α");
    key.visible = false;
    GridColumn product = integer("ProductValuation_Product_id", "Είδος");
    product.visible = false;
    return {GridColumn(QStringLiteral("Storage_title"), u8("Αποθ.")),
            key,
            product,
            integer("ProductValuation_Year", "Έτος"),
            integer("ProductValuation_Month", "Μήνας"),
            money("ProductValuation_TotalQTY", "Συν.ποσότητα"),
            money("ProductValuation_ImportQTY", "Εισαγωγές"),
            money("ProductValuation_ExportQTY", "Εξαγωγές"),
            money("ProductValuation_ImportTimolQTY", "Εισαγωγές Αγορές"),
            money("ProductValuation_ExportTimolQTY", "Εξαγωγές Πωλήσεις"),
            money("ProductValuation_ImportVALUE", "Εισαγωγές Αξίες"),
            money("ProductValuation_ExportVALUE", "Εξαγωγές Αξίες"),
            money("ProductValuation_StandardCost", "Standard Cost"),
            money("ProductValuation_ImportLast", "Τελ.τιμή εισαγωγής"),
            money("ProductValuation_ImportYearAverage", "Μέση τιμή εισαγωγών"),
            money("ProductValuation_LIFO", "LIFO"),
            money("ProductValuation_FIFO", "FIFO"),
            GridColumn(QStringLiteral("ProductValuation_CalcDate"), u8("Ημ/νία υπολογισμού"), ColumnType::DateTime),
            money("ProductValuation_ExportLast", "Τελ.τιμή εξαγωγών"),
            money("ProductValuation_ExportYearAVerage", "Μέση τιμή εξαγωγών")};
}
} // namespace

// Three kinds of key share one number line: storages under their own id, the total under 0 and
// groups under the negated id, so group 7 is found at -7 and does not clash with storage 7. Only
// the storages are limited to the company.
QHash<qint64, QString> valuationStorageNames(Database &db, qint64 company)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Storage_id, storage_title FROM ShopsStorages WHERE Storage_Company_ID = :c"
                                          " UNION ALL SELECT 0, :total"
                                          " UNION ALL SELECT -ShopGroup_id, ShopGroup_Title FROM ShopsGroups"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("total"), u8("ΣΥΝΟΛΑ")}});
    QHash<qint64, QString> names;
    while (q.next())
        names.insert(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return names;
}

ProductValuationsModel::ProductValuationsModel(QObject *parent) : GridTableModel(valuationColumns(), parent) {}

int ProductValuationsModel::load(Database &db, qint64 company, qint64 product)
{
    const QHash<qint64, QString> names = valuationStorageNames(db, company);
    QString list;
    // Storage_title lacks the prefix and so stays out of the SELECT; its value comes from the
    // names instead.
    for (const GridColumn &c : GridDataModel::columns())
        if (c.field.startsWith(QLatin1String("ProductValuation_")))
            list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("v.") + c.field;
    // The join to Products ties the product to the company, so a foreign product id yields no
    // rows. Ordering by the key puts groups (negative) first, then the total at 0, then the
    // storages.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT %1 FROM ProductsValuations v JOIN Products p ON p.product_id = v.ProductValuation_Product_id"
                                          " WHERE v.ProductValuation_Product_id = :p AND p.product_company_id = :c"
                                          " ORDER BY v.ProductValuation_ShopStorage_id, v.ProductValuation_Year, v.ProductValuation_Month")
                               .arg(list),
                           {{QStringLiteral("p"), product}, {QStringLiteral("c"), company}});
    QList<QVariantList> rows;
    while (q.next()) {
        const qint64 key = q.value(0).toLongLong();
        // A storage key the names do not know is another company's storage.
        if (!names.contains(key))
            continue;
        // The name takes the place of Storage_title, and the selected fields follow in column
        // order, the key included, which keeps each value under its caption.
        QVariantList row{names.value(key)};
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    q.finish();
    setRows(rows);
    return int(rows.size());
}

} // namespace kovira::stock
