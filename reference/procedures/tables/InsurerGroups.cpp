/*
 * Reads and writes the customer group that one company gives to an insurer. The setter replaces
 * the pair's row in InsurancesCompaniesGroups, and the getter looks there first, before the group
 * on the insurer itself.
 */
#include "reference/procedures/tables/InsurerGroups.h"

#include "database/Database.h"
#include "database/Dialect.h"

namespace kovira::tables {

qint64 insurerCustomerGroup(Database &db, qint64 insurer, qint64 company)
{
    if (insurer <= 0 || company <= 0)
        return 0;
    // COALESCE takes the first non-null result: the company's own row, then the insurer's group if
    // the join shows that this company owns it, then 0.
    return db.scalar(QStringLiteral("SELECT COALESCE((SELECT InsuranceCompanyGroup_CustomerGroup_id FROM InsurancesCompaniesGroups"
                                    " WHERE InsuranceCompanyGroup_Insurance_id = :i AND InsuranceCompanyGroup_Company_id = :c),"
                                    " (SELECT g.CustomerGroup_id FROM Insurances n JOIN CustomersGroups g ON g.CustomerGroup_id = n.Insurance_CustomerGroup_id"
                                    " WHERE n.Insurance_id = :i AND g.CustomerGroup_company_id = :c), 0)"),
                     {{QStringLiteral("i"), insurer}, {QStringLiteral("c"), company}})
        .toLongLong();
}

void setInsurerCustomerGroup(Database &db, qint64 insurer, qint64 company, qint64 groupId)
{
    const Binds keys{{QStringLiteral("i"), insurer}, {QStringLiteral("c"), company}};
    // Deleting first turns the insert below into a replacement, so the pair does not collect
    // several rows.
    db.exec(QStringLiteral("DELETE FROM InsurancesCompaniesGroups WHERE InsuranceCompanyGroup_Insurance_id = :i"
                           " AND InsuranceCompanyGroup_Company_id = :c"),
            keys);
    // A groupId of 0 or less stops here, leaving the pair removed.
    if (groupId <= 0)
        return;
    Binds b = keys;
    b.add(QStringLiteral("g"), groupId);
    db.exec(QStringLiteral("INSERT INTO InsurancesCompaniesGroups (InsuranceCompanyGroup_Insurance_id, InsuranceCompanyGroup_Company_id,"
                           " InsuranceCompanyGroup_CustomerGroup_id) VALUES (:i, :c, :g)"),
            b);
}

} // namespace kovira::tables
