#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kovira {
class Database;
}

namespace kovira::products {

struct LookupItem {
    QVariant id;
    QString title;
};

// The lists the card's editors pick from, each of the session company. A list whose
// table is not in the database yet comes back empty.
namespace ProductLookups {
QList<LookupItem> categories(Database &db, qint64 companyId);
QList<LookupItem> measures(Database &db, qint64 companyId);
QList<LookupItem> suppliers(Database &db, qint64 companyId);
QList<LookupItem> manufacturers(Database &db, qint64 companyId);
QList<LookupItem> manufacturerTypes(Database &db, const QVariant &manufacturerId);
QList<LookupItem> priceLists(Database &db, qint64 companyId);
QList<LookupItem> expenses(Database &db, qint64 companyId);
QList<LookupItem> pricingCategories(Database &db);
QList<LookupItem> characteristicValues(Database &db);
QList<LookupItem> users(Database &db, qint64 companyId);
// One of the optical code tables, by the product column that refers to it (all rows);
// empty for a column that names none.
QList<LookupItem> optical(Database &db, const QString &productColumn);
// The product columns the optical code tables serve.
QStringList opticalColumns();
// The contact-lens types of one material.
QList<LookupItem> contactLensTypes(Database &db, const QVariant &materialId);
// The fixed kinds of hearing aid (the text is stored).
QStringList hearingAidTypes();
// The serial-number behaviours: 1, 2, 0.
QList<LookupItem> serialNumberModes();
// The fixed VAT categories of the region ("1" Greek, "2" English).
QList<LookupItem> vatStates(const QString &region);
// The region: parameter_value1 of the company's `Region` parameter row ("1" when none).
QString region(Database &db, qint64 companyId);
} // namespace ProductLookups

// The main window's product lookup: the product a typed or scanned text names. Returns
// its id when exactly one product of the company matches, 0 when none does, and -1 when
// several do (their ids in *candidates, for the pick dialog).
qint64 FindProductId(Database &db, qint64 companyId, qint64 userId, const QString &text, QList<qint64> *candidates = nullptr);

} // namespace kovira::products
