// The rights model on the server: a user's grant rows, the rows of one form, the
// completion of grant rows from the catalogue, the visible-shop test and the company's
// administrator code.
#include "core/procedures/RightsProcedures.h"
#include "database/Procedure.h"
#include "core/procedures/CompanyAdminCode.h"
#include "admin/procedures/AdminChecks.h"

namespace kovira {

namespace {

// The acting user may read or complete the rights of a user of the same company only.
bool sameCompany(ProcContext &ctx)
{
    const QVariant n = ctx.scalar(
        QStringLiteral("SELECT COUNT(*) FROM Security_Users a JOIN Security_Users b"
                       " ON b.Security_User_Company_ID = a.Security_User_Company_ID"
                       " WHERE a.Security_User_id = :acting AND b.Security_User_id = :target"),
        {{QStringLiteral("acting"), ctx.integer(QStringLiteral("@User_id"))},
         {QStringLiteral("target"), ctx.integer(QStringLiteral("@Security_User_id"))}});
    return n.toInt() > 0;
}

// The acting user belongs to the company.
bool userOfCompany(ProcContext &ctx, qint64 company)
{
    const QVariant n = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Users WHERE Security_User_id = :u"
                                                 " AND Security_User_Company_ID = :c"),
                                  {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))}, {QStringLiteral("c"), company}});
    return n.toInt() > 0;
}

const QString rightColumns = QStringLiteral(
    "SELECT r.Security_Right_id, r.Security_Right_Parent_id, r.Security_Right_title, r.Security_Right_Type,"
    " r.Security_Right_component AS Security_Right_component, ur.Security_UserRight_value"
    " FROM Security_usersRights ur JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
    " WHERE ur.Security_UserRight_User_id = :target");

} // namespace

// Every grant row of a user with the item it grants, in catalogue order.
KOVIRA_DEFINE_PROCEDURE(Get_User_Rights, false,
                 [](ProcContext &ctx) {
                     if (!sameCompany(ctx))
                         return 0;
                     ctx.returnRows(rightColumns + QStringLiteral(" ORDER BY r.Security_Right_id"),
                                    {{QStringLiteral("target"), ctx.integer(QStringLiteral("@Security_User_id"))}});
                     return 1;
                 });

// The rows of one form: the items whose parent item carries the form's key (a form key
// such as "Customers_Edit_Form" or a main-menu item name), compared without regard to case.
KOVIRA_DEFINE_PROCEDURE(Get_User_Rights_4Forms, false,
                 [](ProcContext &ctx) {
                     const QString form = ctx.text(QStringLiteral("@Form_name"));
                     if (!sameCompany(ctx) || form.isEmpty() || form.size() > 500)
                         return 0;
                     ctx.returnRows(
                         QStringLiteral("SELECT r.Security_Right_id, r.Security_Right_Type,"
                                        " r.Security_Right_component AS Security_Right_Component, ur.Security_UserRight_value"
                                        " FROM Security_usersRights ur"
                                        " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                        " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                        " WHERE ur.Security_UserRight_User_id = :target AND LOWER(p.Security_Right_component) = LOWER(:form)"
                                        " ORDER BY r.Security_Right_id"),
                         {{QStringLiteral("target"), ctx.integer(QStringLiteral("@Security_User_id"))},
                          {QStringLiteral("form"), form}});
                     return 1;
                 });

// Leaves exactly one grant row per catalogue item for the user: missing rows are added
// refused (a new item is granted by the administrator, never by an upgrade), rows of
// removed items are dropped.
KOVIRA_DEFINE_PROCEDURE(UpdateUserRights, true,
                 [](ProcContext &ctx) {
                     if (!sameCompany(ctx))
                         return ctx.refuse(0);
                     const qint64 target = ctx.integer(QStringLiteral("@Security_User_id"));
                     ctx.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :target"
                                             " AND Security_UserRight_Right_id NOT IN (SELECT Security_Right_id FROM Security_Rights)"),
                              {{QStringLiteral("target"), target}});
                     ctx.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                                             " Security_UserRight_value)"
                                             " SELECT :target, r.Security_Right_id, 0 FROM Security_Rights r"
                                             " WHERE NOT EXISTS (SELECT 1 FROM Security_usersRights ur"
                                             "  WHERE ur.Security_UserRight_User_id = :target2"
                                             "  AND ur.Security_UserRight_Right_id = r.Security_Right_id)"),
                              {{QStringLiteral("target"), target}, {QStringLiteral("target2"), target}});
                     return 1;
                 });

// 'OK' when the comma list names as many existing shops as the table holds (shops of
// every company), 'Error' otherwise; a list that is not digits and commas is 'Error'.
KOVIRA_DEFINE_PROCEDURE(LockShopsChange, false,
                 [](ProcContext &ctx) {
                     const QString ids = ctx.text(QStringLiteral("@myIds")).trimmed();
                     QString result = QStringLiteral("Error");
                     if (IdList::isValid(ids)) {
                         const int shops = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Shops")).toInt();
                         const int matched =
                             ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ctx.dialect().idListSource(QStringLiteral(":ids"))
                                            + QStringLiteral(" JOIN Shops s ON s.shop_id = idlist.id"),
                                        {{QStringLiteral("ids"), ids}})
                                 .toInt();
                         if (shops == matched)
                             result = QStringLiteral("OK");
                     }
                     ResultSet rows;
                     rows.columns = {QStringLiteral("myresult")};
                     rows.rows = {QVariantList{result}};
                     ctx.returnRows(rows);
                     return 1;
                 });

// Whether the company has an administrator code at all (the date lock stops at once
// when it has none).
KOVIRA_DEFINE_PROCEDURE(CompanyHasAdminPass, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     if (!userOfCompany(ctx, company))
                         return 0;
                     const int has = adminCode::has(ctx, company) ? 1 : 0;
                     ctx.setOutput(QStringLiteral("@HasCode"), has);
                     return has;
                 });

// Checks a typed administrator code against the company's stored hash:
// 1 right, 2 wrong, 0 no code set (or the user is not of the company).
KOVIRA_DEFINE_PROCEDURE(CheckCompanyAdminPass, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     if (!userOfCompany(ctx, company))
                         return 0;
                     const adminCode::Check c = adminCode::check(ctx, company, ctx.text(QStringLiteral("@AdminPass")));
                     if (c == adminCode::Check::None)
                         return 0;
                     const int status = c == adminCode::Check::Right ? 1 : 2;
                     ctx.setOutput(QStringLiteral("@Status"), status);
                     return status;
                 });

// Stores a new administrator code of the company as a hash; an empty code removes it.
// The clear-text column is emptied so no copy of the code stays readable. An
// administrator may always change it; anyone else of the company only with the code in
// force (@OldAdminPass). 0 not of the company, -1 too long, 3 not allowed.
KOVIRA_DEFINE_PROCEDURE(SetCompanyAdminPass, true,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     if (!userOfCompany(ctx, company))
                         return ctx.refuse(0);
                     const QString code = ctx.text(QStringLiteral("@AdminPass"));
                     if (code.size() > 200)
                         return ctx.refuse(-1);
                     if (!admin::mayChangeAdminCode(ctx, ctx.integer(QStringLiteral("@User_id")), company, ctx.text(QStringLiteral("@OldAdminPass"))))
                         return ctx.refuse(admin::NotAllowed);
                     adminCode::store(ctx, company, code, ctx.text(QStringLiteral("@OldAdminPass")));
                     return 1;
                 });

} // namespace kovira
