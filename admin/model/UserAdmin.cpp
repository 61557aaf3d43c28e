/*
 * Carries the reads and writes of user administration to the database: a method either fills a
 * procedure's named parameters or runs one SQL statement, and hands back rows, an id, a flag or
 * the procedure's integer code. UserCard::fromRow turns a row into a card, and store sends the
 * card back and updates it in place. Codes become Greek text only when the caller passes them to
 * the static message functions. The objects hold a reference to the Database, which must outlive
 * them, and keep no rows, so a list has to be read again after a write.
 */
#include "admin/model/UserAdmin.h"
#include "core/procedures/SecretParameters.h"
#include "core/procedures/RightsProcedures.h"
#include "admin/procedures/UserProcedures.h"
#include "admin/procedures/ParameterProcedures.h"

namespace kovira {

namespace {

// The Greek literals are UTF-8 bytes, so they need fromUtf8; fromLatin1 would turn each byte into
// a character of its own.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

// Columns are found by name, so their order in the SELECT does not matter. A null number becomes 0
// and a null text an empty string. The password and secretpass fields are not filled here.
UserCard UserCard::fromRow(const ResultSet &rows, int row)
{
    UserCard c;
    auto v = [&](const char *f) { return rows.value(row, QString::fromLatin1(f)); };
    c.id = v("Security_User_id").toLongLong();
    c.username = v("Security_User_username").toString();
    c.groupId = v("Security_User_usergroup_id").toLongLong();
    c.shopId = v("Security_User_shop_id").toLongLong();
    // A null counts as inactive here, although a card built by hand starts active.
    c.active = v("Security_User_active").toInt() != 0;
    c.lastname = v("Security_User_lastname").toString();
    c.firstname = v("Security_User_firstname").toString();
    c.address = v("Security_User_address").toString();
    c.city = v("Security_User_city").toString();
    c.zipcode = v("Security_User_zipcode").toString();
    c.district = v("Security_User_district").toString();
    c.phone1 = v("Security_User_phone1").toString();
    c.cellphone = v("Security_User_cellphone").toString();
    c.fax = v("Security_User_fax").toString();
    c.email = v("Security_User_email").toString();
    // The id is kept as text so that "none" (empty) stays distinct from a stored 0.
    c.lastNewId = v("Security_User_LastNew_id").isNull() ? QString() : v("Security_User_LastNew_id").toString();
    c.info = v("Security_User_info").toString();
    c.image = v("Security_User_image").toByteArray();
    c.shops2See = v("Security_User_Shops2See_Ids").toString();
    c.shops2SeeReports = v("Security_User_Shops2SeeReports_Ids").toString();
    c.hiddenDataFields = v("Security_User_HiddenDataFields").toString();
    c.hasStoredPassword = v("Security_User_HasPassword").toInt() != 0;
    return c;
}

// The program id matters only to rightsTree and parameters; the other calls do not send it.
UserAdmin::UserAdmin(Database &db, qint64 actingUser, qint64 company, int programId)
    : m_db(db), m_acting(actingUser), m_company(company), m_program(programId)
{
}

ResultSet UserAdmin::list(const QString &search) const
{
    const ProcResult r = proc::SelectUser(m_db, {.Company_ID = m_company, .User_ID = m_acting, .Security_User_ID = -1, .Security_User_SearchString = search, .Search_Type = 1});
    // An answer without a result set becomes an empty one, so the caller sees zero rows either way
    // and cannot tell the two cases apart.
    return r.resultSets.isEmpty() ? ResultSet{} : r.resultSet();
}

ResultSet UserAdmin::user(qint64 id) const
{
    const ProcResult r = proc::SelectUser(m_db, {.Company_ID = m_company, .User_ID = m_acting, .Security_User_ID = id, .Search_Type = 0});
    return r.resultSets.isEmpty() ? ResultSet{} : r.resultSet();
}

// On any code but Stored the card stays exactly as typed, passwords included, so the caller can
// show storeMessage and let the user correct it.
int UserAdmin::store(UserCard &c) const
{
    const ProcResult r = proc::StoreUser(m_db, {.User_ID = m_acting, .Company_ID = m_company, .Security_User_ID = c.id, .Security_User_username = c.username, .Security_User_password = c.password, .Security_User_secretpass = c.secretpass, .Security_User_usergroup_id = c.groupId, .Security_User_shop_id = c.shopId, .Security_User_active = c.active ? 1 : 0, .Security_User_lastname = c.lastname, .Security_User_firstname = c.firstname, .Security_User_address = c.address, .Security_User_city = c.city, .Security_User_zipcode = c.zipcode, .Security_User_district = c.district, .Security_User_phone1 = c.phone1, .Security_User_cellphone = c.cellphone, .Security_User_fax = c.fax, .Security_User_email = c.email, .Security_User_LastNew_id = c.lastNewId, .Security_User_info = c.info, .Security_User_image = c.image, .Security_User_Shops2See_Ids = c.shops2See, .Security_User_Shops2SeeReports_Ids = c.shops2SeeReports, .Security_User_HiddenDataFields = c.hiddenDataFields});
    if (r.returnValue == Stored) {
        // A card that went in with id 0 now names its row, so storing the same card again refers
        // to that user.
        c.id = r.output(QStringLiteral("@Security_User_ID")).toLongLong();
        // This test must come before clear(), which empties the field it looks at. An empty
        // password leaves the flag as it was.
        if (!c.password.isEmpty())
            c.hasStoredPassword = true;
        c.password.clear();
        c.secretpass.clear();
    }
    return r.returnValue;
}

QString UserAdmin::storeMessage(int code)
{
    // Stored and unlisted codes both give an empty text, so success must be judged by the code and
    // not by an empty message.
    switch (code) {
    case NoName: return s("Δεν έχει συμπληρωθεί το User Name.");
    case NameTaken: return s("Βρέθηκε χρήστης με ίδιο User Name. Παρακαλώ εισάγετε νέα στοιχεία.");
    case NoPassword: return s("Δεν έχει συμπληρωθεί το Password.");
    case NoGroup: return s("Δεν έχει συμπληρωθεί η ομάδα χρήστη.");
    case NoShop: return s("Δεν έχει συμπληρωθεί το κατάστημα.");
    case NotAllowed: return s("Δεν έχετε πρόσβαση σε αυτή την λειτουργία.");
    case BadShopList: return s("Τα καταστήματα πρέπει να είναι κωδικοί καταστημάτων της εταιρίας χωρισμένοι με κόμμα.");
    case BadNewId: return s("Το NEW ID πρέπει να είναι ακέραιος αριθμός.");
    case TooLong: return s("Το User Name, το Password και το Secret Pass δέχονται έως 200 χαρακτήρες.");
    default: return {};
    }
}

int UserAdmin::deleteUser(qint64 id) const
{
    return proc::DeleteUser(m_db, {.User_ID = m_acting, .Security_User_ID = id})
        .returnValue;
}

QString UserAdmin::deleteMessage(int code)
{
    switch (code) {
    case Deleted: return s("Η διαγραφή του χρήστη ολοκληρώθηκε με επιτυχία.");
    // This code is not a failure: the row remains but is inactive, and the text asks the user to
    // delete once more for full removal.
    case Deactivated: return s("O χρήστης απενεργοποίηθηκε, για πλήρη διαγραφή ξαναπροσπαθήστε.");
    case DeleteNotAllowed: return s("Δεν έχετε πρόσβαση σε αυτή την λειτουργία.");
    default: return {};
    }
}

// The target comes first and the source second. Both are plain integers, so swapped arguments
// compile and copy the wrong way.
int UserAdmin::copyRights(qint64 to, qint64 from) const
{
    return proc::CopyRightsFromUser(m_db, {.User_id = m_acting, .Selected_User_id = to, .CopyFrom_User_id = from})
        .returnValue;
}

// Replaces the target's whole parameter set, so rows that only the target had are lost. Returns 1
// when done, 3 when the acting user does not administer the company, and 0 when the two users are
// the same or one is of another company.
int UserAdmin::copyParameters(qint64 to, qint64 from) const
{
    return proc::CopyParametersFromUser(m_db, {.User_id = m_acting, .Selected_User_id = to, .CopyFrom_User_id = from})
        .returnValue;
}

int UserAdmin::setRight(qint64 user, qint64 rightId, bool value) const
{
    return proc::StoreUserRight(m_db, {.User_id = m_acting, .Security_User_id = user, .Security_Right_id = rightId, .Value = value ? 1 : 0})
        .returnValue;
}

ResultSet UserAdmin::rightsTree(qint64 user) const
{
    const ProcResult r = proc::SelectUserRightsTree(m_db, {.User_id = m_acting, .Security_User_id = user, .Program_ID = m_program});
    return r.resultSets.isEmpty() ? ResultSet{} : r.resultSet();
}

int UserAdmin::completeRights(qint64 user) const
{
    return proc::UpdateUserRights(m_db, {.User_id = m_acting, .Security_User_id = user})
        .returnValue;
}

ResultSet UserAdmin::parameters(qint64 user) const
{
    // The join to Security_Users yields no rows for a user of another company. The LEFT JOIN keeps
    // a parameter whose code is not in the catalogue, with null title and description. Commas
    // around both sides make the program test match whole numbers: a stored "1, 12" becomes
    // ",1,12,", which matches "%,12,%" but not "%,2,%". A null list becomes ",," and matches no
    // program.
    QSqlQuery &q = m_db.exec(
        QStringLiteral("SELECT up.Security_UserParameter_id, up.Security_UserParameter_Code, p.parameter_title, up.Security_UserParameter_Value1,"
                       " up.Security_UserParameter_Value2, up.Security_UserParameter_Value3, p.parameter_Description"
                       " FROM Security_UsersParameters up"
                       " JOIN Security_Users u ON u.Security_User_id = up.Security_UserParameter_User_id AND u.Security_User_Company_ID = :c"
                       " LEFT JOIN Parameters p ON p.parameter_code = up.Security_UserParameter_Code AND p.parameter_company_id = :c2"
                       " WHERE up.Security_UserParameter_User_id = :u"
                       " AND ',' || REPLACE(COALESCE(up.Security_UserParameter_Program_id, ''), ' ', '') || ',' LIKE :p"
                       " ORDER BY up.Security_UserParameter_Code"),
        {{QStringLiteral("c"), m_company}, {QStringLiteral("c2"), m_company}, {QStringLiteral("u"), user},
         {QStringLiteral("p"), QStringLiteral("%,%1,%").arg(m_program)}});
    // A secret's value never reaches the card: it shows the mask, and a mask stored back keeps it.
    ResultSet rows = ResultSet::fromQuery(q);
    // Which rows are secret is decided by the code column, so it must stay in the SELECT under
    // this name.
    secrets::maskRows(rows, QStringLiteral("Security_UserParameter_Code"),
                      {QStringLiteral("Security_UserParameter_Value1"), QStringLiteral("Security_UserParameter_Value2"),
                       QStringLiteral("Security_UserParameter_Value3")});
    return rows;
}

int UserAdmin::storeParameter(qint64 parameterRowId, const QString &v1, const QString &v2, const QString &v3) const
{
    // The id is that of the parameter row, as listed by parameters(), not of the user. A value
    // over 200 characters returns 4, and a row outside the acting user's company returns 0.
    return proc::StoreUserParameter(m_db, {.User_id = m_acting, .Security_UserParameter_id = parameterRowId, .Value1 = v1, .Value2 = v2, .Value3 = v3})
        .returnValue;
}

int UserAdmin::updateParameters(qint64 user) const
{
    // In this procedure User_id is the user being changed and Acting_User_id the one who asks;
    // elsewhere in this class User_id is the acting user.
    return proc::UpdateUsersParameters(m_db, {.User_id = user, .Type = 0, .Acting_User_id = m_acting, .Company_id = m_company})
        .returnValue;
}

int UserAdmin::restoreAllParameters() const
{
    // User 0 with type 1 covers the whole company and overwrites values edited per user with those
    // of the templates.
    return proc::UpdateUsersParameters(m_db, {.User_id = 0, .Type = 1, .Acting_User_id = m_acting, .Company_id = m_company})
        .returnValue;
}

int UserAdmin::deleteParameters(qint64 user) const
{
    // Since 0 reaches every user, the id of a card not yet stored must not be passed here.
    return proc::DeleteUserParameters(m_db, {.User_id = m_acting, .Company_id = m_company, .Security_User_id = user})
        .returnValue;
}

int UserAdmin::deleteFormSizes(qint64 user) const
{
    return proc::DeleteUserFormSizes(m_db, {.User_id = m_acting, .Security_User_id = user})
        .returnValue;
}

ResultSet UserGroups::list() const
{
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT Security_usergroup_id, Security_usergroup_title FROM Security_UsersGroups"
                                            " WHERE Security_userGroup_Company_ID = :c ORDER BY Security_usergroup_id"),
                             {{QStringLiteral("c"), m_company}});
    return ResultSet::fromQuery(q);
}

qint64 UserGroups::add(const QString &title) const
{
    // The dialect supplies the clause that makes the INSERT give back the new id, which scalar
    // then reads. The title is not checked here.
    return m_db
        .scalar(QStringLiteral("INSERT INTO Security_UsersGroups (Security_userGroup_Company_ID, Security_usergroup_title) VALUES (:c, :t)")
                    + m_db.dialect().returning(QStringLiteral("Security_usergroup_id")),
                {{QStringLiteral("c"), m_company}, {QStringLiteral("t"), title}})
        .toLongLong();
}

bool UserGroups::rename(qint64 id, const QString &title) const
{
    // The company is both set and required, so the row cannot change company; it is bound under
    // two names, one for each place. False means that no group of this company has the id.
    return m_db
               .exec(QStringLiteral("UPDATE Security_UsersGroups SET Security_usergroup_title = :t, Security_userGroup_Company_ID = :c"
                                    " WHERE Security_usergroup_id = :id AND Security_userGroup_Company_ID = :c2"),
                     {{QStringLiteral("t"), title}, {QStringLiteral("c"), m_company}, {QStringLiteral("id"), id}, {QStringLiteral("c2"), m_company}})
               .numRowsAffected()
        > 0;
}

bool UserGroups::remove(qint64 id) const
{
    return m_db
               .exec(QStringLiteral("DELETE FROM Security_UsersGroups WHERE Security_usergroup_id = :id AND Security_userGroup_Company_ID = :c"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_company}})
               .numRowsAffected()
        > 0;
}

ResultSet RightsCatalogue::list() const
{
    // There is no company condition: the same items are listed whatever the company.
    return ResultSet::fromQuery(m_db.exec(QStringLiteral("SELECT Security_Right_id, Security_Right_title FROM Security_Rights ORDER BY Security_Right_id")));
}

int RightsCatalogue::add(qint64 *id) const
{
    const ProcResult r = proc::StoreSecurityRight(m_db, {.User_id = m_acting, .Security_Right_title = s("Νέο δικαίωμα")});
    // The caller's id is written on failure too, as 0, so it never keeps an old value.
    if (id)
        *id = r.returnValue == Stored ? r.output(QStringLiteral("@New_id")).toLongLong() : 0;
    return r.returnValue;
}

int RightsCatalogue::rename(qint64 id, const QString &title) const
{
    // The same procedure as in add; giving the id is what makes it a rename.
    return proc::StoreSecurityRight(m_db, {.User_id = m_acting, .Security_Right_id = id, .Security_Right_title = title})
        .returnValue;
}

int RightsCatalogue::remove(qint64 id) const
{
    return proc::DeleteSecurityRight(m_db, {.User_id = m_acting, .Security_Right_id = id})
        .returnValue;
}

QString RightsCatalogue::message(int code)
{
    // Unlike the messages of UserAdmin, an unlisted code gives a text here, so a refusal is not
    // silent.
    switch (code) {
    case Stored: return {};
    case NotAllowed: return s("Δεν έχετε πρόσβαση σε αυτή την λειτουργία.");
    default: return s("Η αλλαγή του δικαιώματος δεν έγινε: ο τίτλος είναι κενός ή το δικαίωμα δεν μπορεί να διαγραφεί.");
    }
}

} // namespace kovira
