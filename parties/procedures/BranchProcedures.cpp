// Branches and contact persons of a party, and a customer's further phones. These tables
// have no company column: every call checks that the party is of the user's company.
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::parties {
namespace {

bool partyOfUser(ProcContext &ctx, qint64 user, qint64 customer)
{
    const qint64 company = reference::userCompany(ctx, user);
    return company > 0
           && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :c"),
                         {{QStringLiteral("id"), customer}, {QStringLiteral("c"), company}})
                      .toLongLong()
                  > 0;
}

qint64 ownerOf(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, qint64 id)
{
    return ctx.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(pointer, table, key), {{QStringLiteral("id"), id}})
        .toLongLong();
}

// Inserts or updates one row of a child table from a column map restricted to `columns`;
// returns its key.
qint64 storeRow(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, qint64 owner, qint64 id,
                const QStringList &columns, const QVariantMap &values)
{
    Binds b;
    QStringList cols, marks, sets;
    int i = 0;
    for (const QString &c : columns) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key().compare(c, Qt::CaseInsensitive) != 0)
                continue;
            const QString mark = QStringLiteral("v%1").arg(i++);
            cols << c;
            marks << u':' + mark;
            sets << c + QStringLiteral(" = :") + mark;
            b.add(mark, it.value());
        }
    }
    b.add(QStringLiteral("owner"), owner);
    if (id > 0) {
        b.add(QStringLiteral("id"), id);
        sets << pointer + QStringLiteral(" = :owner");
        ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(table, sets.join(QStringLiteral(", ")), key), b);
        return id;
    }
    cols << pointer;
    marks << QStringLiteral(":owner");
    return ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                          .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key),
                      b)
        .toLongLong();
}

const QStringList &branchColumns()
{
    static const QStringList c{QStringLiteral("Branch_Name"),   QStringLiteral("Branch_Address"), QStringLiteral("Branch_District"),
                               QStringLiteral("Branch_City"),   QStringLiteral("Branch_zipcode"), QStringLiteral("Branch_email"),
                               QStringLiteral("Branch_phone1"), QStringLiteral("Branch_phone2"),  QStringLiteral("Branch_fax"),
                               QStringLiteral("Branch_doy_id"), QStringLiteral("Branch_vatstate_id")};
    return c;
}

const QStringList &contactColumns()
{
    static const QStringList c{QStringLiteral("BranchContact_name"),     QStringLiteral("BranchContact_Brach_id"),
                               QStringLiteral("BranchContact_Position"), QStringLiteral("BranchContact_Address"),
                               QStringLiteral("BranchContact_District"), QStringLiteral("BranchContact_City"),
                               QStringLiteral("BranchContact_phone1"),   QStringLiteral("BranchContact_phone2"),
                               QStringLiteral("BranchContact_InsidePhone")};
    return c;
}

const QString kPartyColumns = QStringLiteral("c.Customer_id AS customer_id, c.Customer_Code AS customer_code,"
                                             " c.Customer_Lastname AS customer_lastname, c.Customer_Firstname AS customer_firstname");

} // namespace
} // namespace kovira::parties

using namespace kovira;
using namespace kovira::parties;

KOVIRA_PROCEDURE(SelectBranch, false,
                 (QList<ParamSpec>{in(QStringLiteral("@Company_id"), QMetaType::Int, 0),
                                   required(QStringLiteral("@User_id"), QMetaType::Int),
                                   in(QStringLiteral("@Customer_id"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Branch_SearchString"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@Search_Type"), QMetaType::Int, 0)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     // Search type 0: the party's branches. Other types are not used yet.
                     ctx.returnRows(QStringLiteral("SELECT b.*, %1 FROM Branches b JOIN Customers c ON c.Customer_id = b.Branch_Customer_id"
                                                   " WHERE b.Branch_Customer_id = :id AND c.Customer_Company_ID = :c"
                                                   " AND :type = 0 ORDER BY b.Branch_id")
                                        .arg(kPartyColumns),
                                    {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))},
                                     {QStringLiteral("c"), company},
                                     {QStringLiteral("type"), ctx.integer(QStringLiteral("@Search_Type"))}});
                     return 1;
                 });

KOVIRA_PROCEDURE(SelectBranchContact, false,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   in(QStringLiteral("@Customer_id"), QMetaType::Int, 0),
                                   in(QStringLiteral("@BranchContact_SearchString"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@Search_Type"), QMetaType::Int, 0)}),
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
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
KOVIRA_PROCEDURE(StoreBranch, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Customer_id"), QMetaType::Int),
                                   in(QStringLiteral("@Branch_id"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Values"), QMetaType::QVariantMap, QVariantMap()),
                                   out(QStringLiteral("@New_Branch_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@Branch_id"));
                     if (!partyOfUser(ctx, user, party)
                         || (id > 0 && !partyOfUser(ctx, user, ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"),
                                                                      QStringLiteral("Branch_Customer_id"), id))))
                         return ctx.refuse(0);
                     ctx.setOutput(QStringLiteral("@New_Branch_id"),
                                   storeRow(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"),
                                            party, id, branchColumns(), ctx.param(QStringLiteral("@Values")).toMap()));
                     return 1;
                 });

KOVIRA_PROCEDURE(StoreBranchContact, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Customer_id"), QMetaType::Int),
                                   in(QStringLiteral("@BranchContact_id"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Values"), QMetaType::QVariantMap, QVariantMap()),
                                   out(QStringLiteral("@New_BranchContact_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@BranchContact_id"));
                     if (!partyOfUser(ctx, user, party)
                         || (id > 0
                             && !partyOfUser(ctx, user, ownerOf(ctx, QStringLiteral("BranchesContacts"), QStringLiteral("BranchContact_id"),
                                                                QStringLiteral("BranchContact_Customer_id"), id))))
                         return ctx.refuse(0);
                     const QVariantMap values = ctx.param(QStringLiteral("@Values")).toMap();
                     // A contact's branch must be one of the same party's.
                     for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                         if (it.key().compare(QStringLiteral("BranchContact_Brach_id"), Qt::CaseInsensitive) == 0 && !it.value().isNull()
                             && ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"),
                                        it.value().toLongLong())
                                    != party)
                             return ctx.refuse(0);
                     ctx.setOutput(QStringLiteral("@New_BranchContact_id"),
                                   storeRow(ctx, QStringLiteral("BranchesContacts"), QStringLiteral("BranchContact_id"),
                                            QStringLiteral("BranchContact_Customer_id"), party, id, contactColumns(), values));
                     return 1;
                 });

// 1 deleted; 0 not the user's company's, or contacts still name the branch.
KOVIRA_PROCEDURE(Delete_Branch, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Branch_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@Branch_id"));
                     const Binds b{{QStringLiteral("id"), id}};
                     if (!partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")),
                                      ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"), QStringLiteral("Branch_Customer_id"), id))
                         || ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM BranchesContacts WHERE BranchContact_Brach_id = :id"), b).toLongLong() > 0)
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM Branches WHERE Branch_id = :id"), b);
                     return 1;
                 });

KOVIRA_PROCEDURE(Delete_BranchContact, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@BranchContact_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@BranchContact_id"));
                     if (!partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")),
                                      ownerOf(ctx, QStringLiteral("BranchesContacts"), QStringLiteral("BranchContact_id"),
                                              QStringLiteral("BranchContact_Customer_id"), id)))
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM BranchesContacts WHERE BranchContact_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

KOVIRA_PROCEDURE(SelectCustomerPhones, false,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Customer_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     ctx.returnRows(QStringLiteral("SELECT p.CustomerPhone_id, p.CustomerPhone_Customer_id, p.CustomerPhone_Title,"
                                                   " p.CustomerPhone_Phone FROM CustomersPhones p"
                                                   " JOIN Customers c ON c.Customer_id = p.CustomerPhone_Customer_id"
                                                   " WHERE p.CustomerPhone_Customer_id = :id AND c.Customer_Company_ID = :c"
                                                   " ORDER BY p.CustomerPhone_id"),
                                    {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))}, {QStringLiteral("c"), company}});
                     return 1;
                 });

KOVIRA_PROCEDURE(StoreCustomerPhone, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Customer_id"), QMetaType::Int),
                                   in(QStringLiteral("@CustomerPhone_id"), QMetaType::Int, 0),
                                   in(QStringLiteral("@CustomerPhone_Title"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@CustomerPhone_Phone"), QMetaType::QString, QString()),
                                   out(QStringLiteral("@New_CustomerPhone_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@CustomerPhone_id"));
                     if (!partyOfUser(ctx, user, party)
                         || (id > 0 && !partyOfUser(ctx, user, ownerOf(ctx, QStringLiteral("CustomersPhones"), QStringLiteral("CustomerPhone_id"),
                                                                      QStringLiteral("CustomerPhone_Customer_id"), id))))
                         return ctx.refuse(0);
                     const QVariantMap values{{QStringLiteral("CustomerPhone_Title"), ctx.param(QStringLiteral("@CustomerPhone_Title"))},
                                              {QStringLiteral("CustomerPhone_Phone"), ctx.param(QStringLiteral("@CustomerPhone_Phone"))}};
                     ctx.setOutput(QStringLiteral("@New_CustomerPhone_id"),
                                   storeRow(ctx, QStringLiteral("CustomersPhones"), QStringLiteral("CustomerPhone_id"),
                                            QStringLiteral("CustomerPhone_Customer_id"), party, id,
                                            {QStringLiteral("CustomerPhone_Title"), QStringLiteral("CustomerPhone_Phone")}, values));
                     return 1;
                 });

KOVIRA_PROCEDURE(DeleteCustomerPhone, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@CustomerPhone_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 id = ctx.integer(QStringLiteral("@CustomerPhone_id"));
                     if (!partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")),
                                      ownerOf(ctx, QStringLiteral("CustomersPhones"), QStringLiteral("CustomerPhone_id"),
                                              QStringLiteral("CustomerPhone_Customer_id"), id)))
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM CustomersPhones WHERE CustomerPhone_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });
