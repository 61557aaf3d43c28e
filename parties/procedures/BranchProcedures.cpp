// Branches and contact persons of a party, and a customer's further phones. These tables
// have no company column: every call checks that the party is of the user's company.
#include "parties/procedures/BranchProcedures.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/PartyRows.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::parties {
namespace {

using rows::ownerOf;
using rows::partyOfUser;
using rows::storeRow;

// Columns StoreBranch passes to storeRow beside the caller's @Values. The key Branch_id and the
// owner Branch_Customer_id are left out: they go to storeRow as arguments of their own, after the
// ownership check. A new editable column of Branches has to be added here to be passed along.
const QStringList &branchColumns()
{
    static const QStringList c{QStringLiteral("Branch_Name"),   QStringLiteral("Branch_Address"), QStringLiteral("Branch_District"),
                               QStringLiteral("Branch_City"),   QStringLiteral("Branch_zipcode"), QStringLiteral("Branch_email"),
                               QStringLiteral("Branch_phone1"), QStringLiteral("Branch_phone2"),  QStringLiteral("Branch_fax"),
                               QStringLiteral("Branch_doy_id"), QStringLiteral("Branch_vatstate_id")};
    return c;
}

// The same kind of list for StoreBranchContact. BranchContact_Brach_id, the link to a branch, has
// this spelling in the SQL of SelectBranchContact and Delete_Branch and in the check of
// StoreBranchContact as well, so it can only be changed in all of them together with the database.
const QStringList &contactColumns()
{
    static const QStringList c{QStringLiteral("BranchContact_name"),     QStringLiteral("BranchContact_Brach_id"),
                               QStringLiteral("BranchContact_Position"), QStringLiteral("BranchContact_Address"),
                               QStringLiteral("BranchContact_District"), QStringLiteral("BranchContact_City"),
                               QStringLiteral("BranchContact_phone1"),   QStringLiteral("BranchContact_phone2"),
                               QStringLiteral("BranchContact_InsidePhone")};
    return c;
}

// Party columns both branch selects put beside their own rows. They are set into the SQL by arg()
// because column names cannot be bound; the caller's values go in as binds. The text relies on the
// alias c, so a query using it must join Customers as c.
const QString kPartyColumns = QStringLiteral("c.Customer_id AS customer_id, c.Customer_Code AS customer_code,"
                                             " c.Customer_Lastname AS customer_lastname, c.Customer_Firstname AS customer_firstname");

} // namespace
} // namespace kovira::parties

using namespace kovira;
using namespace kovira::parties;

// Reads the branches of one party in key order. The join to Customers does the company check: a
// party of another company gives an empty result, not a refusal. The second macro argument is
// false for the selects and true for the procedures that write.
KOVIRA_DEFINE_PROCEDURE(SelectBranch, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     // The company in the filter is derived from the acting user, not from what
                     // the caller says about the company.
                     const qint64 company = reference::userCompany(ctx, user);
                     // Search type 0: the party's branches. Other types are not used yet.
                     ctx.returnRows(QStringLiteral("SELECT b.*, %1 FROM Branches b JOIN Customers c ON c.Customer_id = b.Branch_Customer_id"
                                                   " WHERE b.Branch_Customer_id = :id AND c.Customer_Company_ID = :c"
                                                   " AND :type = 0 ORDER BY b.Branch_id")
                                        .arg(kPartyColumns),
                                    {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))},
                                     {QStringLiteral("c"), company},
                                     {QStringLiteral("type"), ctx.integer(QStringLiteral("@Search_Type"))}});
                     // 1 also when no row matched: an empty result does not count as a failure
                     // here.
                     return 1;
                 });

// Reads the contact persons of one party, with the same company filter and the same rule for
// @Search_Type as SelectBranch: a type other than 0 makes the condition false and gives no rows.
KOVIRA_DEFINE_PROCEDURE(SelectBranchContact, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     // The branch is a LEFT JOIN because a contact need not have one: such a
                     // contact still appears, with a null Branch_Address. An inner join would drop
                     // it from the list.
                     ctx.returnRows(QStringLiteral("SELECT k.*, br.Branch_Address, %1 FROM BranchesContacts k"
                                                   " JOIN Customers c ON c.Customer_id = k.BranchContact_Customer_id"
                                                   " LEFT JOIN Branches br ON br.Branch_id = k.BranchContact_Brach_id"
                                                   " WHERE k.BranchContact_Customer_id = :id AND c.Customer_Company_ID = :c"
                                                   " AND :type = 0 ORDER BY k.BranchContact_id")
                                        .arg(kPartyColumns),
                                    {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))},
                                     {QStringLiteral("c"), company},
                                     {QStringLiteral("type"), ctx.integer(QStringLiteral("@Search_Type"))}});
                     return 1;
                 });

// Writes one branch of a party; returns 1 and the branch's key, 0 when the party is not
// of the user's company.
KOVIRA_DEFINE_PROCEDURE(StoreBranch, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     // 0, the default in the declaration, stands for a branch not yet stored. It
                     // has no owner to compare, so the owner check below is made only for ids
                     // above 0.
                     const qint64 id = ctx.integer(QStringLiteral("@Branch_id"));
                     // An existing branch stays with its own party: never moved to another one.
                     if (!partyOfUser(ctx, user, party)
                         || (id > 0 && ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"), id) != party))
                         return ctx.refuse(0);
                     // Reached only when both checks have passed, so the party handed to storeRow
                     // is one of the user's company and, for an existing branch, the owner it
                     // already has.
                     ctx.setOutput(QStringLiteral("@New_Branch_id"),
                                   storeRow(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"),
                                            party, id, branchColumns(), ctx.param(QStringLiteral("@Values")).toMap()));
                     return 1;
                 });

// Writes one contact person of a party; returns 1 and the contact's key, or 0 with nothing stored.
// Three things are checked first: the party's company, the owner of an existing contact, and the
// branch the contact names.
KOVIRA_DEFINE_PROCEDURE(StoreBranchContact, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@BranchContact_id"));
                     // Example: contact 30 belongs to party 5. A call with @Customer_id 7 and
                     // @BranchContact_id 30 finds owner 5, which is not 7, and is refused even if
                     // both parties are of the user's company.
                     if (!partyOfUser(ctx, user, party)
                         || (id > 0
                             && ownerOf(ctx, QStringLiteral("BranchesContacts"), QStringLiteral("BranchContact_id"),
                                        QStringLiteral("BranchContact_Customer_id"), id)
                                    != party))
                         return ctx.refuse(0);
                     // Keys of a QVariantMap are case-sensitive, so the loop compares each key
                     // without regard to case; a plain lookup would miss another spelling and skip
                     // the check. Only a null value, a contact without a branch, passes unchecked;
                     // 0 is looked up like any other id.
                     const QVariantMap values = ctx.param(QStringLiteral("@Values")).toMap();
                     // A contact's branch must be one of the same party's.
                     for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                         if (it.key().compare(QStringLiteral("BranchContact_Brach_id"), Qt::CaseInsensitive) == 0 && !it.value().isNull()
                             && ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"),
                                        it.value().toLongLong())
                                    != party)
                             return ctx.refuse(0);
                     // The loop must finish before this: a refusal has to come while nothing is
                     // written yet.
                     ctx.setOutput(QStringLiteral("@New_BranchContact_id"),
                                   storeRow(ctx, QStringLiteral("BranchesContacts"), QStringLiteral("BranchContact_id"),
                                            QStringLiteral("BranchContact_Customer_id"), party, id, contactColumns(), values));
                     return 1;
                 });

// 1 deleted; 0 not the user's company's, or contacts still name the branch.
KOVIRA_DEFINE_PROCEDURE(Delete_Branch, true,
                 [](ProcContext &ctx) {
                     // The caller names only the branch, so its party is read from the stored row
                     // and that party is then checked against the user.
                     const qint64 id = ctx.integer(QStringLiteral("@Branch_id"));
                     const Binds b{{QStringLiteral("id"), id}};
                     // The contacts are counted before the DELETE because they hold the branch's
                     // id in BranchContact_Brach_id and would otherwise point to a row that is
                     // gone. One contact is enough to refuse; it has to be deleted or given
                     // another branch first.
                     if (!partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")),
                                      ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"), id))
                         || ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM BranchesContacts WHERE BranchContact_Brach_id = :id"), b).toLongLong() > 0)
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM Branches WHERE Branch_id = :id"), b);
                     return 1;
                 });

// 1 deleted; 0 when the contact's party is not of the user's company. Unlike Delete_Branch there
// is no count of dependent rows.
KOVIRA_DEFINE_PROCEDURE(Delete_BranchContact, true,
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@BranchContact_id"));
                     // The owner comes from the contact's own row, as the call carries no party id
                     // to compare with.
                     if (!partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")),
                                      ownerOf(ctx, QStringLiteral("BranchesContacts"), QStringLiteral("BranchContact_id"),
                                              QStringLiteral("BranchContact_Customer_id"), id)))
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM BranchesContacts WHERE BranchContact_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

// Reads the further phones of one party in key order; a party of another company gives no rows.
KOVIRA_DEFINE_PROCEDURE(SelectCustomerPhones, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     // The columns are named one by one, so a column added to CustomersPhones does
                     // not reach the caller until it is added here. Customers is joined only for
                     // the company condition and gives no columns.
                     ctx.returnRows(QStringLiteral("SELECT p.CustomerPhone_id, p.CustomerPhone_Customer_id, p.CustomerPhone_Title,"
                                                   " p.CustomerPhone_Phone FROM CustomersPhones p"
                                                   " JOIN Customers c ON c.Customer_id = p.CustomerPhone_Customer_id"
                                                   " WHERE p.CustomerPhone_Customer_id = :id AND c.Customer_Company_ID = :c"
                                                   " ORDER BY p.CustomerPhone_id"),
                                    {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))}, {QStringLiteral("c"), company}});
                     return 1;
                 });

// Writes one further phone of a customer; returns 1 and the phone's key, or 0 when refused.
KOVIRA_DEFINE_PROCEDURE(StoreCustomerPhone, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@CustomerPhone_id"));
                     if (!partyOfUser(ctx, user, party)
                         || (id > 0 && !partyOfUser(ctx, user, ownerOf(ctx, QStringLiteral("CustomersPhones"), QStringLiteral("CustomerPhone_id"),
                                                                      QStringLiteral("CustomerPhone_Customer_id"), id))))
                         return ctx.refuse(0);
                     // The two fields arrive as separate parameters, not as a @Values map. They
                     // are put into a map under their column names because storeRow takes the
                     // values in that form.
                     const QVariantMap values{{QStringLiteral("CustomerPhone_Title"), ctx.param(QStringLiteral("@CustomerPhone_Title"))},
                                              {QStringLiteral("CustomerPhone_Phone"), ctx.param(QStringLiteral("@CustomerPhone_Phone"))}};
                     // The column list must name the same two columns as the keys of the map
                     // above; a third field needs an entry in both and a parameter in the
                     // declaration.
                     ctx.setOutput(QStringLiteral("@New_CustomerPhone_id"),
                                   storeRow(ctx, QStringLiteral("CustomersPhones"), QStringLiteral("CustomerPhone_id"),
                                            QStringLiteral("CustomerPhone_Customer_id"), party, id,
                                            {QStringLiteral("CustomerPhone_Title"), QStringLiteral("CustomerPhone_Phone")}, values));
                     return 1;
                 });

// 1 deleted; 0 when the phone's party is not of the user's company.
KOVIRA_DEFINE_PROCEDURE(DeleteCustomerPhone, true,
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@CustomerPhone_id"));
                     // The check has to come before the DELETE, whose condition is the phone's key
                     // alone and knows nothing of the company.
                     if (!partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")),
                                      ownerOf(ctx, QStringLiteral("CustomersPhones"), QStringLiteral("CustomerPhone_id"),
                                              QStringLiteral("CustomerPhone_Customer_id"), id)))
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM CustomersPhones WHERE CustomerPhone_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });
