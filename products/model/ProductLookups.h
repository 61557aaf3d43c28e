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
