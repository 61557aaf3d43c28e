#pragma once

// The company's customer groups. The supervisor code is only ever written as a salted
// hash; a group's customer condition is limited to the fixed fields and comparisons.
#include "reference/model/ScopedTable.h"

namespace kovira::reference::tables {

TableSpec customerGroupsSpec(); // CustomersGroups of the company
// The rule lists, each row shown while its group is one of the company's.
TableSpec groupAgreementsSpec();   // CustomersGroupsAgreements, deleted through Delete_CustomerGroupAgreement
TableSpec groupRestrictionsSpec(); // CustomersGroupsRestrictions, deleted through Delete_CustomerGroupRestriction

// The messages of the agreements editor's key checks.
QString manufacturerNeedsCategory();
QString typeNeedsCategoryAndManufacturer();

// The stored form of a typed supervisor code: empty stays empty, a hash stays as it is,
// anything else becomes its salted hash.
QString supervisorCodeToStore(const QString &typedOrStored);
bool isStoredHash(const QString &text);

// Deletes one group of the company; true when a row went.
bool deleteCustomerGroup(Database &db, qint64 company, qint64 groupId);

} // namespace kovira::reference::tables
