// The procedures of the login and the parameter store.
#include "core/procedures/SessionProcedures.h"
#include "database/Procedure.h"
#include "core/procedures/PasswordHash.h"
#include "core/procedures/SecretParameters.h"

namespace kovira {

namespace {

// The company whose system rows a user reads: the given one, else the user's own, else 1.
qint64 parameterCompany(ProcContext &ctx, qint64 userId, qint64 companyId)
{
    if (companyId > 0)
        return companyId;
    const QVariant own = ctx.scalar(
        QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"),
        {{QStringLiteral("u"), userId}});
    return own.isValid() && !own.isNull() ? own.toLongLong() : 1;
}

// A user's parameters: the user's own rows of the "user" parameters, then the company's
// "system" rows. `codeFilter` narrows both halves to one code (without regard to case).
QString parameterSql(bool oneCode)
{
    const QString userCode = oneCode ? QStringLiteral(" AND LOWER(up.Security_UserParameter_Code) = LOWER(:code1)") : QString();
    const QString sysCode = oneCode ? QStringLiteral(" AND LOWER(p.parameter_code) = LOWER(:code2)") : QString();
    return QStringLiteral(
               "SELECT up.Security_UserParameter_Code AS Security_UserParameter_Code,"
               " up.Security_UserParameter_Value1 AS Security_UserParameter_Value1,"
               " up.Security_UserParameter_Value2 AS Security_UserParameter_Value2,"
               " up.Security_UserParameter_Value3 AS Security_UserParameter_Value3, 0 AS Part, up.Security_UserParameter_id AS Ord"
               " FROM Security_UsersParameters up"
               " WHERE up.Security_UserParameter_User_id = :user%1"
               " AND EXISTS (SELECT 1 FROM Parameters t WHERE t.parameter_type = 'user' AND t.parameter_company_id = :company1"
               " AND LOWER(t.parameter_code) = LOWER(up.Security_UserParameter_Code))"
               " UNION ALL"
               " SELECT p.parameter_code, p.parameter_Value1, p.parameter_Value2, p.parameter_Value3, 1, p.parameter_id"
               " FROM Parameters p WHERE p.parameter_type = 'system' AND p.parameter_company_id = :company2%2"
               " ORDER BY 5, 6")
        .arg(userCode, sysCode);
}

// The row of one parameter of the user (code, the three values), as parameterSql finds it.
ResultSet oneParameter(ProcContext &ctx, qint64 user, qint64 company, const QString &code)
{
    return ctx.select(parameterSql(true) + ctx.dialect().limit(1), {{QStringLiteral("user"), user},
                                                                    {QStringLiteral("code1"), code},
                                                                    {QStringLiteral("code2"), code},
                                                                    {QStringLiteral("company1"), company},
                                                                    {QStringLiteral("company2"), company}});
}

// A hash that matches nothing, verified when the user is unknown so that an unknown name
// takes as long as a wrong password.
const QString &decoyHash()
{
    static const QString hash = PasswordHash::make(PasswordHash::generate(16));
    return hash;
}

} // namespace

// @Status 1: the user may log in to the company; 2: not (unknown, inactive or wrong password).
KOVIRA_DEFINE_PROCEDURE(UserAuthentication, false,
                 [](ProcContext &ctx) {
                     const QString name = ctx.text(QStringLiteral("@Security_User_Username"));
                     const QString typed = ctx.text(QStringLiteral("@Security_User_Password"));
                     // On a user's own server role the server has checked the password when the
                     // connection opened, and the role may not read the hashes: the name must be
                     // the role's own user.
                     const std::optional<qint64> role = ctx.db().identity().user;
                     const ResultSet rows = ctx.select(
                         QStringLiteral("SELECT Security_User_id, Security_User_active%1 FROM Security_Users"
                                        " WHERE Security_User_Company_ID = :c AND Security_User_username = :u")
                             .arg(role ? QString() : QStringLiteral(", Security_User_password")),
                         {{QStringLiteral("c"), ctx.integer(QStringLiteral("@Company_ID"))}, {QStringLiteral("u"), name}});
                     bool accepted = false;
                     if (rows.rowCount() == 1 && !name.isEmpty() && typed.size() <= 200) {
                         const bool active = rows.value(0, QStringLiteral("Security_User_active")).toInt() != 0;
                         const bool match = role ? rows.value(0, QStringLiteral("Security_User_id")).toLongLong() == *role
                                                 : PasswordHash::verify(typed, rows.value(0, QStringLiteral("Security_User_password")).toString());
                         accepted = active && match;
                     } else {
                         PasswordHash::verify(typed, decoyHash());
                     }
                     const int status = accepted ? 1 : 2;
                     ctx.setOutput(QStringLiteral("@Status"), status);
                     return status;
                 });

// One parameter of a user: the user's own row for a "user" parameter, the company's row for
// a "system" one. The values stay null when there is no row.
KOVIRA_DEFINE_PROCEDURE(SelectParameter, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = parameterCompany(ctx, user, ctx.integer(QStringLiteral("@Company_id")));
                     const QString code = ctx.text(QStringLiteral("@Parameter_Code"));
                     const ResultSet rows = oneParameter(ctx, user, company, code);
                     if (rows.rowCount() == 0)
                         return 0;
                     const bool secret = secrets::isSecretParameter(code);
                     for (int i = 1; i <= 3; ++i)
                         ctx.setOutput(QStringLiteral("@Value%1").arg(i), secret ? secrets::masked(rows.rows.at(0).at(i)) : rows.rows.at(0).at(i));
                     return 1;
                 });

// The clear values of one secret parameter of the user (as SelectParameter finds it), for
// the one outgoing call that sends it to its service; 0 for a parameter that is not secret.
KOVIRA_DEFINE_PROCEDURE(SelectParameterSecret, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const QString code = ctx.text(QStringLiteral("@Parameter_Code"));
                     if (!secrets::isSecretParameter(code))
                         return 0;
                     const ProcedureRight administrator{ProcedureRight::Kind::Administrator, {}, {}};
                     if (!holdsRight(ctx.db(), user, secrets::secretRight(code)) && !holdsRight(ctx.db(), user, administrator))
                         ctx.fail(rightRefusedMessage(), RightRefused);
                     // The user's own company only: no company is taken from the caller.
                     const QVariant own = ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"),
                                                     {{QStringLiteral("u"), user}});
                     if (!own.isValid() || own.isNull())
                         return 0;
                     const qint64 company = own.toLongLong();
                     const ResultSet rows = oneParameter(ctx, user, company, code);
                     if (rows.rowCount() == 0)
                         return 0;
                     for (int i = 1; i <= 3; ++i)
                         ctx.setOutput(QStringLiteral("@Value%1").arg(i), rows.rows.at(0).at(i));
                     return 1;
                 });

// All parameters of a user, as one result set (columns Security_UserParameter_Code,
// _Value1, _Value2, _Value3): the user's rows first, then the system rows.
KOVIRA_DEFINE_PROCEDURE(UserParameterTable, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = parameterCompany(ctx, user, ctx.integer(QStringLiteral("@Company_id")));
                     ResultSet rows = ctx.select(parameterSql(false),
                                                 {{QStringLiteral("user"), user},
                                                  {QStringLiteral("company1"), company},
                                                  {QStringLiteral("company2"), company}});
                     secrets::maskRows(rows, QStringLiteral("Security_UserParameter_Code"),
                                       {QStringLiteral("Security_UserParameter_Value1"), QStringLiteral("Security_UserParameter_Value2"),
                                        QStringLiteral("Security_UserParameter_Value3")});
                     ctx.returnRows(std::move(rows));
                     return 1;
                 });

} // namespace kovira
