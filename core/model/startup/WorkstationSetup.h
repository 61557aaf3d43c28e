#pragma once

#include "database/Database.h"

#include <QString>

#include <functional>

namespace kovira {

// What kovira-setup does, shared with a client that finds its database empty: the
// workstation's folders and sql.dat, the database on a PostgreSQL server, the schema and
// the demo company.
class WorkstationSetup {
public:
    // Uses/, Temp/ and RTMs/ under the folder.
    static void makeFolders(const QString &folder);
    // sql.dat: the server line and the database line. False and *error when not writable.
    static bool writeSqlDat(const QString &path, const QString &server, const QString &database, QString *error);
    // A PostgreSQL database name kovira-setup accepts: letters, digits and "_", not
    // starting with a digit, at most 63 characters.
    static bool isPlainDatabaseName(const QString &name);
    // Creates settings.database on its server when it is missing, through the server's
    // "postgres" database. *created tells whether it did. Throws DbError.
    static void createPostgresDatabase(const ConnectionSettings &settings, bool *created);
    // True for a database the program never prepared: no schema version and no companies.
    static bool isEmpty(Database &db);
    // The schema up to date (a new database records this program's version) and, in a
    // database without a company, the demo company. Returns true when the company was
    // created; *password then holds the administrator's password, shown once. Throws DbError.
    static bool prepare(Database &db, const QString &programFullVersion, QString *password,
                        const std::function<void(int, int)> &progress = {});
    // An existing database brought to this program's version by the owner of its tables
    // (kovira-setup --upgrade): the scripts, the users' roles, the version row. A
    // PostgreSQL workstation, which logs in as the login role, cannot upgrade itself.
    static void upgrade(Database &db, const QString &programFullVersion);
    // A new password for a user of a company, kept as its hash and, on PostgreSQL, as the
    // password of the user's own role (created when missing). Returns the password, shown
    // once; empty when there is no such user. Throws DbError.
    static QString resetPassword(Database &db, int companyId, const QString &username);
};

} // namespace kovira
