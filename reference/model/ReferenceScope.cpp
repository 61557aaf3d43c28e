/*
 * Copies the company, user and shops of a session into the Scope the reference models work in; a
 * shop list that fails IdList::isValid() becomes empty.
 */
#include "reference/model/ReferenceScope.h"

#include "core/model/session/Session.h"
#include "database/Dialect.h"

namespace kovira::reference {

Scope Scope::fromSession(const Session &session)
{
    Scope s;
    s.companyId = session.Company_ID;
    s.userId = session.User_ID;
    s.userShopId = session.User_Shop_Id.toLongLong();
    const QString shops = session.User_Shops2See_Ids.trimmed();
    s.visibleShops = IdList::isValid(shops) ? shops : QString();
    s.offline = session.Offline;
    return s;
}

} // namespace kovira::reference
