#pragma once

// The lists the cheque windows pick from: kinds, states and locations (every company's),
// the company's banks and bank accounts, the shop groups; and the party a picker chose.
#include "core/model/lists/CompanyLists.h"
#include "finance/model/ChequeCard.h"

#include <optional>

namespace kovira {
class Session;
}

namespace kovira::finance {

struct ChequeLists {
    lists::Items types, states, locations, banks, accounts, shopGroups;
};
// Lists whose table is missing come back empty.
ChequeLists chequeLists(Database &db, qint64 company);

// The code, name and id of the party `id` of kind `kind` (1 customer, 2 supplier) as
// SelectCustomer returns it; nullopt when it is none of the company's.
std::optional<PartySide> pickedParty(Database &db, const Session &session, int id, int kind, const QString &searchText);

} // namespace kovira::finance
