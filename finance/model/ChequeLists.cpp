/*
 * Reads the choices the cheque windows offer and the party a picker returned. Kinds, states,
 * locations and accounts go through one helper, while banks and shop groups come from the shared
 * company lists. Nothing is cached: each call queries the database again.
 */
#include "finance/model/ChequeLists.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"

namespace kovira::finance {

namespace {

// The SQL must give the id first and the text second. A DbError is swallowed here, so one failing
// list stays empty and the others still load.
lists::Items rows(Database &db, const QString &sql, const Binds &b = {})
{
    lists::Items out;
    try {
        const ResultSet r = ResultSet::fromQuery(db.exec(sql, b));
        for (const QVariantList &row : r.rows)
            out << qMakePair(QVariant(row.at(0).toLongLong()), row.at(1).toString());
    } catch (const DbError &) {
    }
    return out;
}

} // namespace

ChequeLists chequeLists(Database &db, qint64 company)
{
    ChequeLists l;
    l.types = rows(db, QStringLiteral("SELECT billtype_id, billtype_title FROM BillsTypes ORDER BY billtype_title, billtype_id"));
    l.states = rows(db, QStringLiteral("SELECT billstate_id, billstate_title FROM BillsStates ORDER BY billstate_id"));
    l.locations = rows(db, QStringLiteral("SELECT billwhereis_id, billwhereis_title FROM BillsWhereIs ORDER BY billwhereis_title, billwhereis_id"));
    l.banks = lists::banks(db, company);
    // Joining text with a null gives null in SQL, so both parts fall back to ''. An account
    // without a bank is kept by the LEFT JOIN and shows as "[] - " and its code.
    l.accounts = rows(db,
                      QStringLiteral("SELECT ca.CompanyAccount_id, '[' || COALESCE(b.bank_title, '') || '] - ' || COALESCE(ca.CompanyAccount_Code, '')"
                                     " FROM CompaniesAccounts ca LEFT JOIN Banks b ON b.bank_id = ca.CompanyAccount_bank_id"
                                     " WHERE ca.CompanyAccount_Company_id = :c ORDER BY ca.CompanyAccount_id"),
                      {{QStringLiteral("c"), company}});
    l.shopGroups = lists::shopGroups(db);
    return l;
}

std::optional<PartySide> pickedParty(Database &db, const Session &session, int id, int kind, const QString &searchText)
{
    const ProcResult r = proc::SelectCustomer(db, {.Company_ID = session.Company_ID, .User_ID = session.User_ID, .Customer_ID = id,
                                                   .Customer_Type = kind, .Customer_SearchString = searchText, .Search_Type = 0,
                                                   .Page_Offset = 0, .Page_Size = 0});
    const ResultSet &rs = r.resultSet();
    if (rs.rowCount() == 0)
        return std::nullopt;
    // `item` stays None, as the picker knows only the party; the caller must set the side's kind
    // itself, or storeValues will not write the id.
    PartySide p;
    p.code = rs.value(0, QStringLiteral("Customer_code")).toString();
    p.name = rs.value(0, QStringLiteral("Customer_lastname")).toString();
    p.rememberedId = rs.value(0, QStringLiteral("Customer_id")).toLongLong();
    return p;
}

} // namespace kovira::finance
