#pragma once

#include <QString>
#include <QStringList>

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
    // Codes the company already has are left as they are.
    static void addParameterCatalogue(Database &db, int companyId);
    // The Greek title of a catalogue code; the code itself when it has none.
    static QString parameterTitle(const QString &code);
    // The reference rows a new company starts with (VAT, units, categories, numbering,
    // movement kinds, document codes, payment ways, demo parties and products and the
    // parameters that name them), from the script of rows shipped with the program.
    static void addReferenceData(Database &db, int companyId, int shopId, int storageId, int userId);
    static QStringList referenceStatements();
    static void addUserParameters(Database &db, int companyId, int userId);
    // The rights catalogue of the program's forms: items this database lacks are added (a
    // database made before a form existed gets its rows), nobody is granted them; the
    // administrator hands them on. Returns how many items were added.
    static int ensureRightsCatalogue(Database &db);
    // A user of the company with a hashed password; returns the new id.
    static int addUser(Database &db, int companyId, int shopId, int groupId, const QString &name, const QString &password);
};

} // namespace kovira
