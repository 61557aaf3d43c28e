#pragma once

#include <QStringList>

namespace kovira {
class Database;
}

namespace kovira::menu {

// Descriptions of the document codes of a type (1 sales, 2 purchases) the user may use:
// the company's codes with a shortcut that are not barred for the user, in code order.
QStringList allowedVoucherCodes(Database &db, int companyId, int userId, int type);
// Descriptions of the company's codes that keep pending documents, in code order.
QStringList pendingVoucherCodes(Database &db, int companyId);

} // namespace kovira::menu
