// The parameter catalogue and the per-user parameter rows: completion, rebuild, the push of
// one template to every user, the copy between users and the edit of company values. Every
// statement is limited to one company.
#include "admin/procedures/ParameterProcedures.h"
#include "admin/procedures/AdminChecks.h"
#include "core/procedures/SecretParameters.h"

namespace kovira {

namespace admin {

namespace {

// The users of the company, or the one user, as a condition on `column`.
QString usersOf(qint64 user, const QString &column)
{
    // The text contains :u only when user is above 0, the same test by which scope binds it, so
    // the two must be called with the same user. The company condition stands in both forms, so a
    // user id of another company selects nobody. The column name is pasted into the SQL and must
    // be a fixed name from the code.
    return column
        + (user > 0 ? QStringLiteral(" IN (SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :c"
                                     " AND Security_User_id = :u)")
                    : QStringLiteral(" IN (SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :c)"));
}

// The values for usersOf and for the statements built on insertFromTemplates. For example scope(5,
// 42) binds c = 5 and u = 42, while scope(5, 0) binds only c = 5.
Binds scope(qint64 company, qint64 user)
{
    Binds b{{QStringLiteral("c"), company}};
    if (user > 0)
        b.add(QStringLiteral("u"), user);
    return b;
}

// Takes the binds by value, so the caller's set is unchanged and can serve another statement that
// lacks the extra name.
Binds with(Binds b, const QString &name, const QVariant &value)
{
    b.add(name, value);
    return b;
}

// Gives one row for each pair of user and "user" template of the company: 3 users and 10 templates
// make 30 rows. It ends inside the WHERE so that callers can append further AND conditions and
// then the ORDER BY. Templates of other types are never copied to users.
const QString insertFromTemplates = QStringLiteral(
    "INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
    " Security_UserParameter_Program_id, Security_UserParameter_Value1, Security_UserParameter_Value2, Security_UserParameter_Value3)"
    " SELECT u.Security_User_id, p.parameter_code, p.parameter_program_id, p.parameter_Value1, p.parameter_Value2, p.parameter_Value3"
    " FROM Security_Users u JOIN Parameters p ON p.parameter_company_id = u.Security_User_Company_ID AND p.parameter_type = 'user'"
    " WHERE u.Security_User_Company_ID = :c");

} // namespace

// Checks no rights: the calling procedure must have settled who may do this and that the user
// belongs to the company. Values edited per user are lost. Between the two statements the users
// have no parameters at all, so both must run in the caller's transaction.
void rebuildUserParameters(ProcContext &ctx, qint64 company, qint64 user)
{
    ctx.exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE ") + usersOf(user, QStringLiteral("Security_UserParameter_User_id")),
             scope(company, user));
    // The user filter must follow the same rule as the DELETE above; a wider INSERT would give
    // users whose rows were not deleted a second set.
    ctx.exec(insertFromTemplates + (user > 0 ? QStringLiteral(" AND u.Security_User_id = :u") : QString())
                 + QStringLiteral(" ORDER BY u.Security_User_id, p.parameter_id"),
             scope(company, user));
}

// With templates A and B and a user who holds B and C, C is deleted, A is added with the
// template's values, and B keeps its own. Codes are compared without regard to case, so a change
// of case in the catalogue does not cost the user his value. Like the rebuild, it leaves the
// rights to the caller.
void completeUserParameters(ProcContext &ctx, qint64 company, qint64 user)
{
    Binds b = scope(company, user);
    // The company is bound a second time as c2 because the subquery on the templates needs it as
    // well as the condition on the users.
    ctx.exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE ") + usersOf(user, QStringLiteral("Security_UserParameter_User_id"))
                 + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Parameters p WHERE p.parameter_type = 'user' AND p.parameter_company_id = :c2"
                                  " AND LOWER(p.parameter_code) = LOWER(Security_UsersParameters.Security_UserParameter_Code))"),
             with(b, QStringLiteral("c2"), company));
    // Only templates the user has no row for are inserted, so running it again at once adds
    // nothing. This statement has no :c2, which is why it takes the plain binds.
    ctx.exec(insertFromTemplates + (user > 0 ? QStringLiteral(" AND u.Security_User_id = :u") : QString())
                 + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Security_UsersParameters up WHERE up.Security_UserParameter_User_id = u.Security_User_id"
                                  " AND LOWER(up.Security_UserParameter_Code) = LOWER(p.parameter_code))"
                                  " ORDER BY u.Security_User_id, p.parameter_id"),
             b);
}

} // namespace admin

using namespace admin;

// Brings per-user rows in line with the templates. @Type 0: the one user @User_id, rows
// added and removed, values kept. @Type 1 (@User_id 0: every user of the company): the
// initial values restored. Returns 1, 3 when the acting user may not, 0 for a bad call.
KOVIRA_DEFINE_PROCEDURE(UpdateUsersParameters, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 acting = ctx.integer(QStringLiteral("@Acting_User_id"));
                     const int type = int(ctx.integer(QStringLiteral("@Type")));
                     qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     // Without a company the target's is taken, or the acting user's when no
                     // target is named. An unknown user gives 0, which the next check refuses.
                     if (company <= 0)
                         company = companyOf(ctx, user > 0 ? user : acting);
                     // The acting user must belong to the company even when it was derived from
                     // the target, so naming a user of another company does not lead there. Both
                     // cases return 0; 3 is kept for the missing administration right.
                     if (!userOfCompany(ctx, acting, company) || (user > 0 && !userOfCompany(ctx, user, company)))
                         return ctx.refuse(0);
                     if (type == 0) {
                         // For completeUserParameters a user of 0 would mean the whole company, so
                         // type 0 insists on a named user before calling it.
                         if (user <= 0)
                             return ctx.refuse(0);
                         completeUserParameters(ctx, company, user);
                         return 1;
                     }
                     if (type != 1)
                         return ctx.refuse(0);
                     // Asked only for type 1, which overwrites values. Membership of the company
                     // was tested above, so together the two checks equal administers().
                     if (!hasAdminRight(ctx, acting))
                         return ctx.refuse(NotAllowed);
                     // With a user named, only his rows return to the initial values; with 0 those
                     // of the whole company do.
                     rebuildUserParameters(ctx, company, user);
                     return 1;
                 });

// Deletes the per-user rows of one user (@Security_User_id) or of every user of the
// company (0) and writes them again from the templates, in one transaction: a failure
// leaves the old rows. 1 done, 3 not allowed.
KOVIRA_DEFINE_PROCEDURE(DeleteUserParameters, true,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     const qint64 target = ctx.integer(QStringLiteral("@Security_User_id"));
                     // The company comes from the caller, and this check ties it to the acting
                     // user before anything is deleted.
                     if (!administers(ctx, ctx.integer(QStringLiteral("@User_id")), company))
                         return ctx.refuse(NotAllowed);
                     // A target of 0 skips this check on purpose, since it stands for everyone in
                     // the company.
                     if (target > 0 && !userOfCompany(ctx, target, company))
                         return ctx.refuse(0);
                     rebuildUserParameters(ctx, company, target);
                     return 1;
                 });

// Copies one template's values to every user of the company (rows added where missing).
KOVIRA_DEFINE_PROCEDURE(UpdateUsersParameter_Code, true,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     const QString code = ctx.text(QStringLiteral("@Parameter_Code"));
                     if (!administers(ctx, ctx.integer(QStringLiteral("@User_id")), company))
                         return ctx.refuse(NotAllowed);
                     // The code is matched without regard to case and the rows come in id order,
                     // so if several spellings match, the template with the lowest id is used.
                     const ResultSet t = ctx.select(
                         QStringLiteral("SELECT parameter_code, parameter_program_id, parameter_Value1, parameter_Value2, parameter_Value3"
                                        " FROM Parameters WHERE parameter_company_id = :c AND parameter_type = 'user'"
                                        " AND LOWER(parameter_code) = LOWER(:code) ORDER BY parameter_id"),
                         {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}});
                     // Also reached when the parameter exists but is not of type "user": such
                     // parameters have no per-user rows to update.
                     if (t.rowCount() == 0)
                         return ctx.refuse(0);
                     const QVariantList &row = t.rows.at(0);
                     // The positions follow the SELECT above: 0 code, 1 program list, 2 to 4 the
                     // values. A column added there must be matched here. The code bound is the
                     // catalogue's spelling, not the one the caller typed.
                     const Binds values{{QStringLiteral("c"), company}, {QStringLiteral("code"), row.at(0)},
                                        {QStringLiteral("p"), row.at(1)}, {QStringLiteral("v1"), row.at(2)},
                                        {QStringLiteral("v2"), row.at(3)}, {QStringLiteral("v3"), row.at(4)}};
                     // Overwrites what users had set for themselves, and the program list too.
                     // Changing no row is not an error, because the INSERT below serves the users
                     // without one.
                     ctx.exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = :v1,"
                                             " Security_UserParameter_Value2 = :v2, Security_UserParameter_Value3 = :v3,"
                                             " Security_UserParameter_Program_id = :p"
                                             " WHERE LOWER(Security_UserParameter_Code) = LOWER(:code) AND Security_UserParameter_User_id IN"
                                             " (SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :c)"),
                              values);
                     // If 3 of 5 users already hold the code, the UPDATE changes those 3 and this
                     // adds the other 2. The code is needed twice, as the value to insert and in
                     // the test for an existing row, hence the second name code2.
                     ctx.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                             " Security_UserParameter_Program_id, Security_UserParameter_Value1, Security_UserParameter_Value2,"
                                             " Security_UserParameter_Value3)"
                                             " SELECT u.Security_User_id, :code, :p, :v1, :v2, :v3 FROM Security_Users u"
                                             " WHERE u.Security_User_Company_ID = :c AND NOT EXISTS (SELECT 1 FROM Security_UsersParameters up"
                                             " WHERE up.Security_UserParameter_User_id = u.Security_User_id"
                                             " AND LOWER(up.Security_UserParameter_Code) = LOWER(:code2))"),
                              with(values, QStringLiteral("code2"), row.at(0)));
                     return 1;
                 });

// Copies every parameter value of one user to another of the same company.
KOVIRA_DEFINE_PROCEDURE(CopyParametersFromUser, true,
                 [](ProcContext &ctx) {
                     int refusal = 0;
                     // This check also refuses a copy from a user to himself, which matters below:
                     // the DELETE would remove the very rows that the INSERT is meant to read.
                     const auto users = copyBetweenUsers(ctx, &refusal);
                     if (!users)
                         return ctx.refuse(refusal);
                     const qint64 to = users->to, from = users->from;
                     // The target's set is replaced, not merged. There is no company condition
                     // because copyBetweenUsers has already placed both users in the acting user's
                     // company.
                     ctx.exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :to"),
                              {{QStringLiteral("to"), to}});
                     // The rows are copied inside the database, so secrets pass with their stored
                     // values and not as masks. A source without rows leaves the target with none,
                     // and the result is still 1.
                     ctx.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                             " Security_UserParameter_Program_id, Security_UserParameter_Value1, Security_UserParameter_Value2,"
                                             " Security_UserParameter_Value3)"
                                             " SELECT :to, Security_UserParameter_Code, Security_UserParameter_Program_id, Security_UserParameter_Value1,"
                                             " Security_UserParameter_Value2, Security_UserParameter_Value3 FROM Security_UsersParameters"
                                             " WHERE Security_UserParameter_User_id = :from ORDER BY Security_UserParameter_id"),
                              {{QStringLiteral("to"), to}, {QStringLiteral("from"), from}});
                     return 1;
                 });

// One per-user parameter row's values, edited on the user card.
KOVIRA_DEFINE_PROCEDURE(StoreUserParameter, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
                     // The company is not a parameter here; it follows from the acting user, and
                     // an unknown user gives 0, which administers refuses.
                     const qint64 company = companyOf(ctx, acting);
                     if (!administers(ctx, acting, company))
                         return ctx.refuse(NotAllowed);
                     // The limit is inclusive: 200 characters pass and 201 return 4. All three
                     // values are tested before anything is written.
                     for (const char *v : {"@Value1", "@Value2", "@Value3"})
                         if (ctx.text(QString::fromLatin1(v)).size() > 200)
                             return ctx.refuse(4);
                     // A secret shown masked and sent back unchanged keeps its stored value.
                     const ResultSet stored = ctx.select(QStringLiteral("SELECT Security_UserParameter_Code, Security_UserParameter_Value1,"
                                                                        " Security_UserParameter_Value2, Security_UserParameter_Value3"
                                                                        " FROM Security_UsersParameters WHERE Security_UserParameter_id = :id"),
                                                         {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Security_UserParameter_id"))}});
                     // An unknown row id makes this false, so typed never reads a row that is not
                     // there; the UPDATE then matches nothing and the call returns 0.
                     const bool secret = stored.rowCount() > 0 && secrets::isSecretParameter(stored.rows.at(0).at(0).toString());
                     // Column 0 is the code, so value i sits at index i. Each value is decided by
                     // itself: a mask in the first and new text in the second keeps the first and
                     // changes the second. For a parameter that is not secret, text equal to the
                     // mask is stored as typed.
                     const auto typed = [&](int i) {
                         const QVariant v = ctx.param(QStringLiteral("@Value%1").arg(i));
                         return secret && v.toString() == secrets::mask() ? stored.rows.at(0).at(i) : v;
                     };
                     QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = :v1,"
                                             " Security_UserParameter_Value2 = :v2, Security_UserParameter_Value3 = :v3"
                                             " WHERE Security_UserParameter_id = :id AND Security_UserParameter_User_id IN"
                                             " (SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :c)"),
                              {{QStringLiteral("v1"), typed(1)},
                               {QStringLiteral("v2"), typed(2)},
                               {QStringLiteral("v3"), typed(3)},
                               {QStringLiteral("id"), ctx.integer(QStringLiteral("@Security_UserParameter_id"))},
                               {QStringLiteral("c"), company}});
                     // No row changed means that the id does not exist or belongs to a user of
                     // another company; both return 0.
                     return q.numRowsAffected() > 0 ? 1 : ctx.refuse(0);
                 });

// The company's rows of the catalogue for the edition, in catalogue order. @ShowHidden 0
// leaves out the two rows the normal view never lists.
KOVIRA_DEFINE_PROCEDURE(SelectParameters, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     // Returns 0 without a result set, unlike a company that merely has no
                     // matching rows, which returns 1 with an empty one.
                     if (!userOfCompany(ctx, ctx.integer(QStringLiteral("@User_id")), company))
                         return 0;
                     // Constant text with no placeholder, so the binds are the same in both cases.
                     // It must be joined on before the ORDER BY.
                     const QString hidden = ctx.integer(QStringLiteral("@ShowHidden")) != 0
                         ? QString()
                         : QStringLiteral(" AND LOWER(parameter_code) <> 'ftp_password' AND LOWER(parameter_code) <> 'vorlaneeshopdatabase'");
                     // The program list is compared with commas on both sides: for program 3 the
                     // pattern is "%,3,%", which finds "1, 3" once its spaces are removed but not
                     // "13". In the pattern text arg replaces only %1; the other percent signs
                     // remain as LIKE wildcards.
                     ResultSet rows = ctx.select(QStringLiteral("SELECT parameter_id, parameter_company_id, parameter_type, parameter_code, parameter_Category,"
                                                                " parameter_title, parameter_Value1, parameter_Value2, parameter_Value3, parameter_Description,"
                                                                " parameter_program_id FROM Parameters WHERE parameter_company_id = :c"
                                                                " AND ',' || REPLACE(COALESCE(parameter_program_id, ''), ' ', '') || ',' LIKE :p")
                                                     + hidden + QStringLiteral(" ORDER BY parameter_id"),
                                                 {{QStringLiteral("c"), company},
                                                  {QStringLiteral("p"), QStringLiteral("%,%1,%").arg(ctx.integer(QStringLiteral("@Program_ID")))}});
                     // Must come before returnRows, which takes the rows away. It applies with
                     // @ShowHidden 1 as well, so that view lists more rows but still masks the
                     // secrets.
                     secrets::maskRows(rows, QStringLiteral("parameter_code"),
                                       {QStringLiteral("parameter_Value1"), QStringLiteral("parameter_Value2"), QStringLiteral("parameter_Value3")});
                     ctx.returnRows(std::move(rows));
                     return 1;
                 });

// Stores the three values of one company parameter; with @PushToUsers 1 and a "user"
// template the values go to every user of the company in the same transaction. Only an
// administrator of the company stores. 1 stored, 0 no such row of the company, 3 not
// allowed, 4 a value too long.
KOVIRA_DEFINE_PROCEDURE(StoreParameterValues, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     if (!administers(ctx, acting, company))
                         return ctx.refuse(NotAllowed);
                     for (const char *v : {"@Value1", "@Value2", "@Value3"})
                         if (ctx.text(QString::fromLatin1(v)).size() > 200)
                             return ctx.refuse(4);
                     // Read before the UPDATE because typed needs the old values. The company
                     // condition makes another company's parameter look the same as one that does
                     // not exist.
                     const ResultSet row = ctx.select(QStringLiteral("SELECT parameter_code, parameter_type, parameter_Value1, parameter_Value2,"
                                                                     " parameter_Value3 FROM Parameters"
                                                                     " WHERE parameter_id = :id AND parameter_company_id = :c"),
                                                      {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Parameter_id"))},
                                                       {QStringLiteral("c"), company}});
                     if (row.rowCount() == 0)
                         return ctx.refuse(0);
                     // A secret shown masked and sent back unchanged keeps its stored value.
                     const bool secret = secrets::isSecretParameter(row.value(0, QStringLiteral("parameter_code")).toString());
                     // Here the code and the type come first, so value i sits at 1 + i: the first
                     // value at index 2 and the third at index 4. A change to the SELECT's columns
                     // must be carried over to this offset.
                     auto typed = [&](int i) {
                         const QVariant v = ctx.param(QStringLiteral("@Value%1").arg(i));
                         return secret && v.toString() == secrets::mask() ? row.rows.at(0).at(1 + i) : v;
                     };
                     // The company is set to the value the WHERE already requires, so the row
                     // stays where it is. The code and the type are not touched, so what was read
                     // above still holds for the push.
                     ctx.exec(QStringLiteral("UPDATE Parameters SET parameter_Value1 = :v1, parameter_Value2 = :v2, parameter_Value3 = :v3,"
                                             " parameter_company_id = :c WHERE parameter_id = :id AND parameter_company_id = :c2"),
                              {{QStringLiteral("v1"), typed(1)},
                               {QStringLiteral("v2"), typed(2)},
                               {QStringLiteral("v3"), typed(3)},
                               {QStringLiteral("c"), company},
                               {QStringLiteral("c2"), company},
                               {QStringLiteral("id"), ctx.integer(QStringLiteral("@Parameter_id"))}});
                     // For a parameter of another type the push request is ignored and the call
                     // still returns 1.
                     if (ctx.integer(QStringLiteral("@PushToUsers")) != 0
                         && row.value(0, QStringLiteral("parameter_type")).toString() == QLatin1String("user")) {
                         // Must follow the UPDATE: the called procedure reads the template again
                         // from Parameters and so hands out the new values. A secret sent back as
                         // the mask has by then been resolved to its stored value, so users do not
                         // receive the mask.
                         const ProcResult r = proc::UpdateUsersParameter_Code(ctx, {.User_id = acting, .Parameter_Code = row.value(0, QStringLiteral("parameter_code")), .Company_id = company});
                         // A push that fails makes the whole call fail with the inner code, so 1
                         // means that both the catalogue and the users were updated.
                         if (r.returnValue != 1)
                             return ctx.refuse(r.returnValue);
                     }
                     return 1;
                 });

} // namespace kovira
