/*
 * Reads two lists of voucher code descriptions for one company from the database. Both functions
 * bind their arguments as named values, leave filtering and ordering to SQL, and hand the query to
 * one helper that collects its first column.
 */
#include "app/model/commands/VoucherCodeLists.h"

#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::menu {

namespace {
// Expects a query standing before its first row, since next() both advances and tests. An inactive
// query gives an empty list, just like one without rows.
QStringList firstColumn(QSqlQuery &q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

// The security table holds exclusions: a user without rows there keeps the company's codes of this
// type that have a shortcut. A NULL shortcut counts as none.
QStringList allowedVoucherCodes(Database &db, int companyId, int userId, int type)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT vouchercode_description FROM VouchersCodes"
                                          " WHERE vouchercode_company_id = :company"
                                          " AND vouchercode_id NOT IN (SELECT Security_VoucherCode_VoucherCode_id"
                                          " FROM Security_VouchersCodes WHERE Security_VoucherCode_User_id = :user)"
                                          " AND COALESCE(vouchercode_shortcut, '') <> ''"
                                          " AND vouchercode_Type = :type"
                                          " ORDER BY vouchercode_order"),
                           {{QStringLiteral("company"), companyId},
                            {QStringLiteral("user"), userId},
                            {QStringLiteral("type"), type}});
    return firstColumn(q);
}

// A NULL pending flag counts as 0, so such a code is left out.
QStringList pendingVoucherCodes(Database &db, int companyId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT vouchercode_description FROM VouchersCodes"
                                          " WHERE vouchercode_company_id = :company"
                                          " AND COALESCE(VoucherCode_Pending, 0) = 1"
                                          " ORDER BY vouchercode_order"),
                           {{QStringLiteral("company"), companyId}});
    return firstColumn(q);
}

} // namespace kovira::menu
