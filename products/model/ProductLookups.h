#pragma once

#include "core/model/lists/CompanyLists.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kovira {
class Database;
}

namespace kovira::products {

// The fixed lists of the card; its lists from the database come from core/model/lists.
namespace ProductLookups {
// The fixed kinds of hearing aid (the text is stored).
QStringList hearingAidTypes();
// The serial-number behaviours: 1, 2, 0.
lists::Items serialNumberModes();
// The region: parameter_value1 of the company's `Region` parameter row ("1" when none).
QString region(Database &db, qint64 companyId);
} // namespace ProductLookups

// The main window's product lookup: the product a typed or scanned text names. Returns
// its id when exactly one product of the company matches, 0 when none does, and -1 when
// several do (their ids in *candidates, for the pick dialog).
qint64 FindProductId(Database &db, qint64 companyId, qint64 userId, const QString &text, QList<qint64> *candidates = nullptr);

} // namespace kovira::products
