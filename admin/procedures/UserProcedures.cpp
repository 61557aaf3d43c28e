// Users of a company: the list and the card's row, the store with its checks (the names
// unique without regard to case, the passwords hashed, the visible shops validated), the
// delete, the copy of rights, the grants of the rights tree and the barred lists.
#include "admin/procedures/UserProcedures.h"
#include "core/procedures/RightsProcedures.h"
#include "admin/procedures/AdminChecks.h"
#include "database/ServerRoles.h"
#include "core/procedures/PasswordHash.h"

#include <optional>

namespace kovira {

using namespace admin;

namespace {

// The columns the client sees: never the hashes, only whether one is stored.
QString userColumns(ProcContext &ctx)
{
    // credentialsStored yields an SQL expression that packs two flags into one number: the
    // remainder by 2 says whether a password is stored, the whole quotient whether a secret
    // password is. A value of 3 gives 1 and 1, a value of 2 gives 0 and 1. StoreUser reads the
    // same number.
    const QString stored = ServerRoles::credentialsStored(ctx.db(), QStringLiteral("u.Security_User_id"));
    // The text ends inside its WHERE clause, so callers append only further AND conditions or an
    // ORDER BY, and each must bind :c. The left joins keep a user whose shop or group row is
    // missing; the shop name or group title is then NULL.
    return QStringLiteral(
    "SELECT u.Security_User_id, u.Security_User_Company_ID, u.Security_User_lastname, u.Security_User_firstname,"
    " u.Security_User_address, u.Security_User_city, u.Security_User_zipcode, u.Security_User_district,"
    " u.Security_User_phone1, u.Security_User_cellphone, u.Security_User_fax, u.Security_User_email,"
    " u.Security_User_username, u.Security_User_usergroup_id, u.Security_User_shop_id, u.Security_User_active,"
    " u.Security_User_LastNew_id, u.Security_User_info, u.Security_User_image, u.Security_User_Shops2See_Ids,"
    " u.Security_User_Shops2SeeReports_Ids, u.Security_User_HiddenDataFields,"
    " %1 % 2 AS Security_User_HasPassword, %1 / 2 AS Security_User_HasSecretPass,"
    " s.shop_name, g.Security_usergroup_title"
    " FROM Security_Users u"
    " LEFT JOIN Shops s ON s.shop_id = u.Security_User_shop_id"
    " LEFT JOIN Security_UsersGroups g ON g.Security_usergroup_id = u.Security_User_usergroup_id"
    " WHERE u.Security_User_Company_ID = :c").arg(stored);
}

// A visible-shops list as stored: blanks dropped, each shop once; nullopt when it is not a
// list of ids or names a shop outside the company.
std::optional<QString> shopList(ProcContext &ctx, const QString &typed, qint64 company)
{
    QString list = typed;
    list.remove(u' ');
    // An empty list is a valid answer and differs from nullopt: StoreUser saves the first as NULL
    // and refuses the second with 8.
    if (list.isEmpty())
        return QString();
    if (!IdList::isValid(list))
        return std::nullopt;
    // Duplicates go before the count, which compares the shops found in the company with the ids
    // in the list. "3, 5, 3" comes down to shops 3 and 5, so a count of 2 passes; with shop 5 in
    // another company the count is 1 and the result nullopt.
    list = IdList::distinct(list);
    // The whole list is bound as the single value :ids, and the dialect supplies the SQL that
    // turns it into rows under the name idlist.
    const int inCompany = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ctx.dialect().idListSource(QStringLiteral(":ids"))
                                         + QStringLiteral(" JOIN Shops s ON s.shop_id = idlist.id WHERE s.shop_company_id = :c"),
                                     {{QStringLiteral("ids"), list}, {QStringLiteral("c"), company}})
                              .toInt();
    if (inCompany != IdList::split(list).size())
        return std::nullopt;
    return list;
}

// Counts the rows with this id in this company; the SQL passed in must use both :id and :c. Zero
// and negative ids fail without a query, so a card with no group or shop chosen is refused like
// one with a foreign id.
bool belongs(ProcContext &ctx, const QString &sql, qint64 id, qint64 company)
{
    return id > 0 && ctx.scalar(sql, {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}}).toInt() > 0;
}

// A null QVariant that still carries the string type, which Qt binds as SQL NULL. Through
// textOrNull an empty shop list is stored as NULL and not as ''.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant textOrNull(const QString &s) { return s.isEmpty() ? nullText() : QVariant(s); }

} // namespace

// Rows of the company's users. @Search_Type 0: the user @Security_User_ID (none for -1);
// 1: the users whose user name, last or first name holds the search text (all for an
// empty text), by user name.
KOVIRA_DEFINE_PROCEDURE(SelectUser, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_ID"));
                     // The acting user must belong to the company asked for. When he does not,
                     // every branch below binds company -1 instead: the caller still gets a result
                     // set with the usual columns, only empty, along with return value 0.
                     const bool allowed = userOfCompany(ctx, ctx.integer(QStringLiteral("@User_ID")), company);
                     // A text of blanks is empty after trimming and so lists the whole company.
                     const QString search = ctx.text(QStringLiteral("@Security_User_SearchString")).left(500).trimmed();
                     // Only type 0 looks at @Security_User_ID; any other value searches. The
                     // company condition from userColumns still applies, so the id of another
                     // company's user returns no row.
                     if (ctx.integer(QStringLiteral("@Search_Type")) == 0) {
                         ctx.returnRows(userColumns(ctx) + QStringLiteral(" AND u.Security_User_id = :id"),
                                        {{QStringLiteral("c"), allowed ? company : -1},
                                         {QStringLiteral("id"), ctx.integer(QStringLiteral("@Security_User_ID"))}});
                     } else if (search.isEmpty()) {
                         ctx.returnRows(userColumns(ctx) + QStringLiteral(" ORDER BY u.Security_User_username"),
                                        {{QStringLiteral("c"), allowed ? company : -1}});
                     } else {
                         const Dialect &d = ctx.dialect();
                         // The parentheses hold the three name tests together: AND binds tighter
                         // than OR, so without them users of other companies would come through.
                         // Columns and pattern pass through the same fold, so both sides are
                         // compared in the same form. The doubled backslash is a single character
                         // in the SQL, the LIKE escape.
                         ctx.returnRows(userColumns(ctx)
                                            + QStringLiteral(" AND (%1 LIKE %4 ESCAPE '\\' OR %2 LIKE %4 ESCAPE '\\' OR %3 LIKE %4 ESCAPE '\\')"
                                                             " ORDER BY u.Security_User_username")
                                                  .arg(d.fold(QStringLiteral("u.Security_User_username")),
                                                       d.fold(QStringLiteral("u.Security_User_lastname")),
                                                       d.fold(QStringLiteral("u.Security_User_firstname")), d.fold(QStringLiteral(":s"))),
                                        {{QStringLiteral("c"), allowed ? company : -1}, {QStringLiteral("s"), likeContains(search)}});
                     }
                     return allowed ? 1 : 0;
                 });

// Stores the user card in one transaction: the row (new when @Security_User_ID <= 0), then
// the user's parameter rows completed from the templates and the grant rows from the
// catalogue. Typed passwords are kept only as salted hashes; an empty one keeps the stored.
// Return values: 1 stored (@Security_User_ID the row), 2 no user name, 3 another user of the
// company has the name (letters compared without regard to case), 4 no password, 5 no
// group of the company, 6 no shop of the company, 7 not allowed, 8 a visible-shops list
// that is not the company's shops, 9 "NEW ID" not a whole number, 10 a text too long.
KOVIRA_DEFINE_PROCEDURE(StoreUser, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 company = ctx.integer(QStringLiteral("@Company_ID"));
                     qint64 id = ctx.integer(QStringLiteral("@Security_User_ID"));
                     // Every refusal comes before the first write, and the order of the checks
                     // decides which code the caller sees: a card with neither a name nor a group
                     // returns 2, not 5.
                     if (!administers(ctx, acting, company))
                         return ctx.refuse(7);
                     // Zero and negative ids both mean a new user. A positive id must already
                     // belong to the company; otherwise the answer is 7, the same as for a caller
                     // who may not administer it.
                     const bool isNew = id <= 0;
                     if (!isNew && !userOfCompany(ctx, id, company))
                         return ctx.refuse(7);

                     const QString name = ctx.text(QStringLiteral("@Security_User_username")).trimmed();
                     if (name.isEmpty())
                         return ctx.refuse(2);
                     if (name.size() > 200)
                         return ctx.refuse(10);
                     // Case folding of every script, the row itself left out.
                     const ResultSet others = ctx.select(QStringLiteral("SELECT Security_User_username FROM Security_Users"
                                                                        " WHERE Security_User_Company_ID = :c AND Security_User_id <> :id"),
                                                         {{QStringLiteral("c"), company}, {QStringLiteral("id"), id}});
                     // Trimmed and folded copies are compared, so a stored "MARIA" blocks " Maria
                     // ", while a name that differs by an accent passes. Inactive users block a
                     // name too, since the query does not look at the active flag.
                     const QString folded = name.toCaseFolded();
                     for (const QVariantList &row : others.rows)
                         if (row.at(0).toString().trimmed().toCaseFolded() == folded)
                             return ctx.refuse(3);

                     // The passwords are not trimmed: blanks count as characters, and one made of
                     // blanks alone is not empty.
                     const QString password = ctx.text(QStringLiteral("@Security_User_password"));
                     const QString secret = ctx.text(QStringLiteral("@Security_User_secretpass"));
                     // For a new user this is false without a query, so an empty password is
                     // refused with 4. The remainder by 2 picks out the password flag: a packed
                     // value of 2, a secret password alone, leaves 0 and a password is demanded as
                     // well.
                     const bool stored = !isNew
                                         && ctx.scalar(QStringLiteral("SELECT %1 FROM Security_Users WHERE Security_User_id = :id")
                                                           .arg(ServerRoles::credentialsStored(ctx.db(), QStringLiteral("Security_User_id"))),
                                                       {{QStringLiteral("id"), id}})
                                                   .toInt()
                                                % 2
                                               == 1;
                     if (password.isEmpty() && !stored)
                         return ctx.refuse(4);
                     // The limit is on the typed text, because the row receives only the hash. A
                     // missing secret password is no error, unlike a missing password.
                     if (password.size() > 200 || secret.size() > 200)
                         return ctx.refuse(10);

                     const qint64 group = ctx.integer(QStringLiteral("@Security_User_usergroup_id"));
                     // Group and shop are both mandatory and must be the company's own; an id
                     // taken from another company is refused just like one that does not exist.
                     if (!belongs(ctx, QStringLiteral("SELECT COUNT(*) FROM Security_UsersGroups WHERE Security_usergroup_id = :id"
                                                      " AND Security_userGroup_Company_ID = :c"),
                                  group, company))
                         return ctx.refuse(5);
                     const qint64 shop = ctx.integer(QStringLiteral("@Security_User_shop_id"));
                     if (!belongs(ctx, QStringLiteral("SELECT COUNT(*) FROM Shops WHERE shop_id = :id AND shop_company_id = :c"), shop, company))
                         return ctx.refuse(6);
                     const auto see = shopList(ctx, ctx.text(QStringLiteral("@Security_User_Shops2See_Ids")), company);
                     const auto seeReports = shopList(ctx, ctx.text(QStringLiteral("@Security_User_Shops2SeeReports_Ids")), company);
                     // Tests for nullopt and not for empty text, so an empty list passes. The
                     // binds below dereference both values and rely on this check.
                     if (!see || !seeReports)
                         return ctx.refuse(8);
                     const QString newIdText = ctx.text(QStringLiteral("@Security_User_LastNew_id")).trimmed();
                     // Starts as a NULL of whole-number type, which is what an empty text stores.
                     // Any other text must convert completely: "12" is kept as 12, while "12a",
                     // "1.5" and a number beyond 64 bits are refused with 9.
                     QVariant newId(QMetaType(QMetaType::LongLong));
                     if (!newIdText.isEmpty()) {
                         bool ok = false;
                         const qint64 n = newIdText.toLongLong(&ok);
                         if (!ok)
                             return ctx.refuse(9);
                         newId = n;
                     }

                     // These names must match the placeholders in the SET text built below. The
                     // active flag is reduced to 0 or 1, so any non-zero value counts as active.
                     Binds b{{QStringLiteral("c"), company},
                             {QStringLiteral("username"), name},
                             {QStringLiteral("grp"), group},
                             {QStringLiteral("shop"), shop},
                             {QStringLiteral("active"), ctx.integer(QStringLiteral("@Security_User_active")) != 0 ? 1 : 0},
                             {QStringLiteral("newid"), newId},
                             {QStringLiteral("see"), textOrNull(*see)},
                             {QStringLiteral("seerep"), textOrNull(*seeReports)},
                             {QStringLiteral("image"), ctx.param(QStringLiteral("@Security_User_image"))}};
                     // Each name serves three times: as the end of the input parameter, as the
                     // placeholder and as the end of the column. "city" reads @Security_User_city
                     // and produces Security_User_city = :city. A new entry therefore needs a
                     // parameter and a column of that name, and must not reuse a placeholder bound
                     // above, such as image.
                     static const char *const plain[] = {"lastname", "firstname", "address", "city", "zipcode", "district", "phone1",
                                                         "cellphone", "fax", "email", "info", "HiddenDataFields"};
                     for (const char *f : plain)
                         b.add(QString::fromLatin1(f), ctx.text(QStringLiteral("@Security_User_") + QString::fromLatin1(f)));
                     QString sets = QStringLiteral(
                         "Security_User_Company_ID = :c, Security_User_username = :username, Security_User_usergroup_id = :grp,"
                         " Security_User_shop_id = :shop, Security_User_active = :active, Security_User_LastNew_id = :newid,"
                         " Security_User_Shops2See_Ids = :see, Security_User_Shops2SeeReports_Ids = :seerep, Security_User_image = :image");
                     // Column names cannot be bound, so they are pasted into the statement; they
                     // come from the fixed list above and not from the caller's input.
                     for (const char *f : plain)
                         sets += QStringLiteral(", Security_User_%1 = :%1").arg(QString::fromLatin1(f));
                     // A column missing from the SET clause keeps its value, which is how an empty
                     // password leaves the stored hash alone. Clause and bind are added together
                     // so that the statement and its values stay in step.
                     if (!password.isEmpty()) {
                         sets += QStringLiteral(", Security_User_password = :pw");
                         b.add(QStringLiteral("pw"), PasswordHash::make(password));
                     }
                     // The card can therefore replace the secret password but not clear it, as an
                     // empty one means no change.
                     if (!secret.isEmpty()) {
                         sets += QStringLiteral(", Security_User_secretpass = :sp");
                         b.add(QStringLiteral("sp"), PasswordHash::make(secret));
                     }
                     // The insert carries only the company, the name and an empty password, enough
                     // to obtain an id through the dialect's returning clause. The UPDATE below
                     // then fills the row in the same way for new and existing users.
                     if (isNew) {
                         // The row starts with placeholder credentials and takes the card's values below.
                         id = ctx.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                        " Security_User_password) VALUES (:c, :u, '')")
                                             + ctx.dialect().returning(QStringLiteral("Security_User_id")),
                                         {{QStringLiteral("c"), company}, {QStringLiteral("u"), name}})
                                  .toLongLong();
                     }
                     // Bound only now, because a new user's id does not exist before the insert.
                     b.add(QStringLiteral("id"), id);
                     // Has to run before the role is synchronised, since the role follows the
                     // stored row. That call takes the typed password, not its hash, and gets an
                     // empty one when the card left the password unchanged.
                     ctx.exec(QStringLiteral("UPDATE Security_Users SET ") + sets + QStringLiteral(" WHERE Security_User_id = :id"), b);
                     // The user's own server role follows the row, in the same transaction.
                     ServerRoles::syncUserRole(ctx.db(), id, password);
                     // Needs the final id, so it comes after the insert, as does the call that
                     // prepares the grant rows.
                     completeUserParameters(ctx, company, id);
                     const ProcResult rights = proc::UpdateUserRights(ctx, {.User_id = acting, .Security_User_id = id});
                     // Goes to ctx.fail and not to a refusal code, because the user's row is
                     // already written at this point. The grant rows matter later: StoreUserRight
                     // can only change rows that exist.
                     if (rights.returnValue != 1)
                         ctx.fail(QStringLiteral("UpdateUserRights"));
                     // Set for existing users too, so a caller reads the stored row's id in the
                     // same way after either kind of store.
                     ctx.setOutput(QStringLiteral("@Security_User_ID"), id);
                     return 1;
                 });

// 1 deleted (with the user's grants, parameters, barred lists and form sizes), 2 an active
// user only deactivated (a second delete removes him), 3 the acting user may not (nor
// delete himself), 0 no such user of the company.
KOVIRA_DEFINE_PROCEDURE(DeleteUser, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 target = ctx.integer(QStringLiteral("@Security_User_ID"));
                     // The company comes from the acting user's own row and not from a parameter,
                     // so the check on the target confines him to users of his own company.
                     const qint64 company = companyOf(ctx, acting);
                     if (!administers(ctx, acting, company) || acting == target)
                         return ctx.refuse(NotAllowed);
                     if (!userOfCompany(ctx, target, company))
                         return ctx.refuse(0);
                     const Binds u{{QStringLiteral("u"), target}};
                     // A first call on an active user sets the flag to 0, keeps all his related
                     // rows and returns 2; a second call finds 0 and goes on to the deletes. A
                     // NULL flag reads as 0, so such a user is deleted at once.
                     if (ctx.scalar(QStringLiteral("SELECT Security_User_active FROM Security_Users WHERE Security_User_id = :u"), u).toInt() != 0) {
                         ctx.exec(QStringLiteral("UPDATE Security_Users SET Security_User_active = 0 WHERE Security_User_id = :u"), u);
                         // Follows the flag change, so that the role is matched to the deactivated
                         // row.
                         ServerRoles::syncUserRole(ctx.db(), target);
                         return 2;
                     }
                     // The rows that name the user go first and his own row last, so that no
                     // statement leaves them pointing at a user who is gone. A further table keyed
                     // by user would need its own delete here.
                     ctx.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), u);
                     ctx.exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"), u);
                     ctx.exec(QStringLiteral("DELETE FROM Security_VouchersCodes WHERE Security_VoucherCode_User_id = :u"), u);
                     ctx.exec(QStringLiteral("DELETE FROM SecurityTransactions WHERE SecurityTransaction_User_id = :u"), u);
                     ctx.exec(QStringLiteral("DELETE FROM FormsSizes WHERE formsize_user_id = :u"), u);
                     ctx.exec(QStringLiteral("DELETE FROM Security_Users WHERE Security_User_id = :u"), u);
                     // Repeated once the row is gone; before the last delete it would still find
                     // the user.
                     ServerRoles::syncUserRole(ctx.db(), target);
                     return 1;
                 });

// Copies every grant of @CopyFrom_User_id to @Selected_User_id (both of the acting user's
// company); the acting user needs the administration right. 1 copied, 3 not allowed.
KOVIRA_DEFINE_PROCEDURE(CopyRightsFromUser, true,
                 [](ProcContext &ctx) {
                     int refusal = 0;
                     // copyBetweenUsers makes the permission and company checks for both users;
                     // when it yields nothing, the return value to give is in refusal.
                     const auto users = copyBetweenUsers(ctx, &refusal);
                     if (!users)
                         return ctx.refuse(refusal);
                     const qint64 to = users->to, from = users->from;
                     // The grants are replaced, not merged: a user with items 1 and 2 who receives
                     // 2 and 3 ends with 2 and 3 at the source's values. Deleting first keeps item
                     // 2 from being stored twice. It also requires two different users, since
                     // otherwise the copy would find no rows left to read.
                     ctx.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :to"), {{QStringLiteral("to"), to}});
                     ctx.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                                             " Security_UserRight_value) SELECT :to, Security_UserRight_Right_id, Security_UserRight_value"
                                             " FROM Security_usersRights WHERE Security_UserRight_User_id = :from"),
                              {{QStringLiteral("to"), to}, {QStringLiteral("from"), from}});
                     // Runs after the copy so that it works on the new set of grants, as StoreUser
                     // does for a saved card.
                     proc::UpdateUserRights(ctx, {.User_id = ctx.integer(QStringLiteral("@User_id")), .Security_User_id = to});
                     return 1;
                 });

// The rights tree's check box: one grant of a user of the company. 1 stored, 3 not allowed.
KOVIRA_DEFINE_PROCEDURE(StoreUserRight, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 target = ctx.integer(QStringLiteral("@Security_User_id"));
                     const qint64 company = companyOf(ctx, acting);
                     if (!administers(ctx, acting, company) || !userOfCompany(ctx, target, company))
                         return ctx.refuse(NotAllowed);
                     QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE Security_usersRights SET Security_UserRight_value = :v"
                                                            " WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id = :r"),
                                             {{QStringLiteral("v"), ctx.integer(QStringLiteral("@Value")) != 0 ? 1 : 0},
                                              {QStringLiteral("u"), target},
                                              {QStringLiteral("r"), ctx.integer(QStringLiteral("@Security_Right_id"))}});
                     return q.numRowsAffected() > 0 ? 1 : ctx.refuse(0);
                 });

// A user's grants whose catalogue item applies to the edition, for the rights tree.
KOVIRA_DEFINE_PROCEDURE(SelectUserRightsTree, false,
                 [](ProcContext &ctx) {
                     const qint64 company = companyOf(ctx, ctx.integer(QStringLiteral("@User_id")));
                     // The user shown must share the acting user's company. If he does not, user
                     // -1 is bound below, which gives an empty tree and return value 0.
                     const bool allowed = userOfCompany(ctx, ctx.integer(QStringLiteral("@Security_User_id")), company);
                     // The edition list loses its blanks and is wrapped in commas, so that an id
                     // matches only as a whole: "1, 13" becomes ",1,13,", which contains ",1," but
                     // not ",3,". A NULL list becomes ",," and matches no edition.
                     ctx.returnRows(QStringLiteral("SELECT r.Security_Right_id, r.Security_Right_Parent_id, r.Security_Right_title,"
                                                   " r.Security_Right_Type, ur.Security_UserRight_value"
                                                   " FROM Security_usersRights ur JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                                   " WHERE ur.Security_UserRight_User_id = :u"
                                                   " AND ',' || REPLACE(COALESCE(r.Security_Right_Program_id, ''), ' ', '') || ',' LIKE :p"
                                                   " ORDER BY r.Security_Right_Parent_id, r.Security_Right_id"),
                                    {{QStringLiteral("u"), allowed ? ctx.integer(QStringLiteral("@Security_User_id")) : -1},
                                     {QStringLiteral("p"), QStringLiteral("%,%1,%").arg(ctx.integer(QStringLiteral("@Program_ID")))}});
                     return allowed ? 1 : 0;
                 });

// Deletes one barred document code of a user of the company. 1 deleted.
KOVIRA_DEFINE_PROCEDURE(Delete_Security_VouchersCodes, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = companyOf(ctx, acting);
                     if (!administers(ctx, acting, company))
                         return ctx.refuse(NotAllowed);
                     // The company test is part of the DELETE, through the user the code belongs
                     // to. An id from another company removes nothing and returns 0, just like an
                     // id that does not exist.
                     QSqlQuery &q = ctx.exec(QStringLiteral("DELETE FROM Security_VouchersCodes WHERE Security_VoucherCode_id = :id"
                                                            " AND Security_VoucherCode_User_id IN (SELECT Security_User_id FROM Security_Users"
                                                            " WHERE Security_User_Company_ID = :c)"),
                                             {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Security_VoucherCode_id"))}, {QStringLiteral("c"), company}});
                     return q.numRowsAffected() > 0 ? 1 : 0;
                 });

// Deletes one barred transaction kind of a user of the company. 1 deleted.
KOVIRA_DEFINE_PROCEDURE(Delete_SecurityTransactions, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = companyOf(ctx, acting);
                     if (!administers(ctx, acting, company))
                         return ctx.refuse(NotAllowed);
                     // The same ownership test as for the document codes: unless the row belongs
                     // to a user of the acting user's company, nothing is deleted and the answer
                     // is 0.
                     QSqlQuery &q = ctx.exec(QStringLiteral("DELETE FROM SecurityTransactions WHERE SecurityTransaction_id = :id"
                                                            " AND SecurityTransaction_User_id IN (SELECT Security_User_id FROM Security_Users"
                                                            " WHERE Security_User_Company_ID = :c)"),
                                             {{QStringLiteral("id"), ctx.integer(QStringLiteral("@SecurityTransaction_id"))}, {QStringLiteral("c"), company}});
                     return q.numRowsAffected() > 0 ? 1 : 0;
                 });

// Forgets the remembered form sizes of a user of the company. 1 done.
KOVIRA_DEFINE_PROCEDURE(DeleteUserFormSizes, true,
                 [](ProcContext &ctx) {
                     const qint64 acting = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 target = ctx.integer(QStringLiteral("@Security_User_id"));
                     const qint64 company = companyOf(ctx, acting);
                     if (!administers(ctx, acting, company) || !userOfCompany(ctx, target, company))
                         return ctx.refuse(NotAllowed);
                     // A user with no remembered sizes is no error, so the affected rows are not
                     // counted.
                     ctx.exec(QStringLiteral("DELETE FROM FormsSizes WHERE formsize_user_id = :u"), {{QStringLiteral("u"), target}});
                     return 1;
                 });

// The catalogue of right items (shared by every company): a new item (@Security_Right_id 0,
// its id in @New_id) or a new title. 1 stored; 0 an empty title or no such item; 3 the acting
// user does not hold the administration right.
KOVIRA_DEFINE_PROCEDURE(StoreSecurityRight, true,
                 [](ProcContext &ctx) {
                     // The catalogue belongs to no single company, so only the right itself is
                     // tested, without the company that administers takes.
                     if (!hasAdminRight(ctx, ctx.integer(QStringLiteral("@User_id"))))
                         return ctx.refuse(NotAllowed);
                     const QString title = ctx.text(QStringLiteral("@Security_Right_title")).trimmed();
                     // A title over 200 characters gets the same answer as an empty one, 0.
                     if (title.isEmpty() || title.size() > 200)
                         return ctx.refuse(0);
                     const qint64 id = ctx.integer(QStringLiteral("@Security_Right_id"));
                     if (id == 0) {
                         // A new item lists 1, 2 and 3, so SelectUserRightsTree accepts it for
                         // each of those editions. No grants are written here, and the item
                         // appears in a user's tree only once he has a grant row for it.
                         ctx.setOutput(QStringLiteral("@New_id"),
                                       ctx.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_Program_id,"
                                                                 " Security_Right_Type) VALUES (:t, '1,2,3', 2)")
                                                      + ctx.dialect().returning(QStringLiteral("Security_Right_id")),
                                                  {{QStringLiteral("t"), title}}));
                         return 1;
                     }
                     // Every id other than 0 comes here, and one that matches no item affects no
                     // row and is refused with 0.
                     QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE Security_Rights SET Security_Right_title = :t WHERE Security_Right_id = :id"),
                                             {{QStringLiteral("t"), title}, {QStringLiteral("id"), id}});
                     return q.numRowsAffected() > 0 ? 1 : ctx.refuse(0);
                 });

// Deletes a right item with every user's grant of it. 1 deleted; 0 no such item, or the
// administration right itself (deleting it would lock every administrator out); 3 the
// acting user does not hold the administration right.
KOVIRA_DEFINE_PROCEDURE(DeleteSecurityRight, true,
                 [](ProcContext &ctx) {
                     if (!hasAdminRight(ctx, ctx.integer(QStringLiteral("@User_id"))))
                         return ctx.refuse(NotAllowed);
                     const Binds id{{QStringLiteral("id"), ctx.integer(QStringLiteral("@Security_Right_id"))}};
                     // COALESCE turns a NULL component into '', so an item without one still
                     // yields a valid value, and an invalid value stands for no row found.
                     const QVariant component = ctx.scalar(QStringLiteral("SELECT COALESCE(Security_Right_component, '') FROM Security_Rights"
                                                                          " WHERE Security_Right_id = :id"),
                                                           id);
                     // The protected item is recognised by its component, without regard to case,
                     // and not by its title, so a new title from StoreSecurityRight does not lift
                     // the protection.
                     if (!component.isValid() || component.toString().compare(QLatin1String(AdminRightComponent), Qt::CaseInsensitive) == 0)
                         return ctx.refuse(0);
                     // The grants go before the item they refer to. There is no company condition
                     // because the item is shared: users of every company lose their grant of it.
                     ctx.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_Right_id = :id"), id);
                     ctx.exec(QStringLiteral("DELETE FROM Security_Rights WHERE Security_Right_id = :id"), id);
                     return 1;
                 });

} // namespace kovira
