#pragma once

// Checks shared by the administration procedures: who the acting user is and whether he
// may administer users. The administration right is the grant of the main-menu item that
// opens the users list; a catalogue without that item grants it to nobody.
#include "database/Procedure.h"
#include "core/procedures/CompanyAdminCode.h"

#include <optional>

namespace kovira::admin {

inline constexpr char AdminRightComponent[] = "UsersShow_btn";

// Return codes the administration procedures share.
enum Refusal {
    NotAllowed = 3,
};

// The user's company, or 0 when there is no such user.
inline qint64 companyOf(ProcContext &ctx, qint64 user)
{
    const QVariant c = ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"),
                                  {{QStringLiteral("u"), user}});
    return c.isValid() && !c.isNull() ? c.toLongLong() : 0;
}

inline bool userOfCompany(ProcContext &ctx, qint64 user, qint64 company)
{
    return company > 0 && companyOf(ctx, user) == company;
}

// The grants of user :u of the menu item :c (a count).
inline QString menuRightCountSql()
{
    return QStringLiteral("SELECT COUNT(*) FROM Security_usersRights ur"
                          " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                          " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = 1"
                          " AND r.Security_Right_Type = 1 AND LOWER(r.Security_Right_component) = LOWER(:c)");
}

// The acting user holds the administration right.
inline bool hasAdminRight(ProcContext &ctx, qint64 user)
{
    const QVariant n = ctx.scalar(menuRightCountSql(),
                                  {{QStringLiteral("u"), user}, {QStringLiteral("c"), QString::fromLatin1(AdminRightComponent)}});
    return n.toInt() > 0;
}

// The acting user administers the company (belongs to it and holds the right).
inline bool administers(ProcContext &ctx, qint64 acting, qint64 company)
{
    return userOfCompany(ctx, acting, company) && hasAdminRight(ctx, acting);
}

// The company's administrator code may be changed by an administrator of the company,
// or by a user of it who types the code in force; with no code in force only by an
// administrator.
inline bool mayChangeAdminCode(ProcContext &ctx, qint64 acting, qint64 company, const QString &oldCode)
{
    if (!userOfCompany(ctx, acting, company))
        return false;
    if (hasAdminRight(ctx, acting))
        return true;
    return !oldCode.isEmpty() && adminCode::check(ctx, company, oldCode) == adminCode::Check::Right;
}

// The two users of a copy from @CopyFrom_User_id to @Selected_User_id: both of the acting
// user's company, different, and the acting user administers it. Otherwise nullopt with
// the refusal code in *refusal (NotAllowed, or 0 for a wrong pair).
struct UserPair {
    qint64 to;
    qint64 from;
};
inline std::optional<UserPair> copyBetweenUsers(ProcContext &ctx, int *refusal)
{
    const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
    const UserPair users{ctx.integer(QStringLiteral("@Selected_User_id")), ctx.integer(QStringLiteral("@CopyFrom_User_id"))};
    const qint64 company = companyOf(ctx, acting);
    if (!administers(ctx, acting, company)) {
        *refusal = NotAllowed;
        return std::nullopt;
    }
    if (users.to == users.from || !userOfCompany(ctx, users.to, company) || !userOfCompany(ctx, users.from, company)) {
        *refusal = 0;
        return std::nullopt;
    }
    return users;
}

// Deletes the per-user parameter rows of one user (0: every user of the company) and
// writes them again from the company's "user" templates.
void rebuildUserParameters(ProcContext &ctx, qint64 company, qint64 user);
// Adds the rows a user lacks and drops those whose template is gone; values kept.
void completeUserParameters(ProcContext &ctx, qint64 company, qint64 user);

} // namespace kovira::admin
