#pragma once

#include <QString>

namespace kovira {

class Database;

// The first company of a new database: one company, one shop, one storage, a user group,
// the parameter catalogue the login needs and an administrator. The administrator's
// password is generated, returned once and stored only as a hash.
class DemoCompany {
public:
    static constexpr const char *AdminName = "admin";

    // Nothing happens when the database already has a company (returns false).
    static bool createIfEmpty(Database &db, const QString &programFullVersion, QString *password);
    // The parameter rows a user needs to log in: "user" templates and "system" rows of the
    // company, then the user's own copies of the templates.
    static void addParameterCatalogue(Database &db, int companyId);
    static void addUserParameters(Database &db, int companyId, int userId);
    // A user of the company with a hashed password; returns the new id.
    static int addUser(Database &db, int companyId, int shopId, int groupId, const QString &name, const QString &password);
};

} // namespace kovira
