#pragma once

#include <QString>

namespace kovira {
class Session;
}

namespace kovira::reference {

// Who works and where: every reference model reads and writes inside this company (and,
// for tables with a shop, these visible shops).
struct Scope {
    qint64 companyId = 0;
    qint64 userId = 0;
    qint64 userShopId = 0;
    QString visibleShops; // comma list of shop ids (validated before it is bound)
    bool offline = false;

    static Scope fromSession(const Session &session);
};

} // namespace kovira::reference
