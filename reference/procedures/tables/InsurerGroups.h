#pragma once

// The customer group a shared insurer has in one company. Insurers are shared by every
// company of the database, customer groups are not: each company names its own group for
// an insurer, and a document of that company prices and checks its insured lines with it.
#include <QString>

namespace kovira {
class Database;
}

namespace kovira::tables {

// The group of `insurer` in `company`, or 0. A group still named on the insurer's own row
// (from before the companies had one each) counts only for the company that owns it.
qint64 insurerCustomerGroup(Database &db, qint64 insurer, qint64 company);

// Sets (groupId > 0) or removes the company's group of the insurer.
void setInsurerCustomerGroup(Database &db, qint64 insurer, qint64 company, qint64 groupId);

} // namespace kovira::tables
