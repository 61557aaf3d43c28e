#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kovira {

class Database;

// PostgreSQL: every program user logs in to the server as a role of its own, so the
// server knows who acts and keeps each role to its user's company.
//
// - `kovira_login` (one per cluster) opens the workstation's connection before anyone has
//   logged in; it reads only the login views (LoginCompanies, LoginUsers,
//   LoginParameters) and the schema's version rows.
// - Each database has a tag of its own (table ServerRoleTag); its users' roles are
//   "<tag>_u<user id>", members of "<tag>_users", which holds the table privileges and
//   the database's CONNECT. The role is named by the user's id, so a rename of the user
//   leaves it as it is; the user administration creates it, gives it its password,
//   turns its login off with the user and drops it with him (kovira_sync_user_role).
// - Row-level security on every table with a company column keeps a user's role to the
//   rows of its user's company; the owner of the tables (the set-up's role) is not
//   limited. A table without a company column whose rows belong to another table's row
//   (a document's lines, a customer's phones) is kept to the rows whose parent the role
//   may read. The policies come from the catalogue, so a table added later gets its own
//   at the next upgrade.
namespace ServerRoles {

inline constexpr char LoginRole[] = "kovira_login";

// Creates or refreshes everything above (idempotent). Schema::apply runs it after the
// scripts; the role running it needs CREATEROLE. No-op on SQLite.
void install(Database &db);
// The text of what install runs (a test template is rebuilt when it changes).
QString definition();
// A database copied from another (a template) takes a tag of its own and the grants to
// its own group role.
void renewTag(Database &db);
// The tag of the database; empty before install.
QString tag(Database &db);
// The role of a program user of this database.
QString roleOf(Database &db, qint64 userId);
// The tables that carry a company column (lower case), and the tables that have the
// company policy; for the checks.
QStringList companyTables(Database &db);
QStringList tablesWithPolicy(Database &db);
// The tables whose rows belong to a parent row (no company column of their own), each
// with the column that names the parent's key; and the tables that have that policy.
struct ChildTable {
    QString table, column, parent, parentColumn;
};
QList<ChildTable> childTables(Database &db);
QStringList tablesWithParentPolicy(Database &db);
// Drops the roles of a database's tag, through another database of the server once that
// database is gone (its grants go with it).
void dropRoles(Database &server, const QString &tag);

// Brings the role of a program user in line with the user's row (created, its login on or
// off with Security_User_active, dropped when the row is gone), inside the caller's
// transaction; a non-empty `password` becomes its password, sent only as its verifier.
// The server refuses it to a user's role that is not an administrator of the user's
// company. No-op on SQLite and on a database without the roles.
void syncUserRole(Database &db, qint64 userId, const QString &password = {});

// PostgreSQL: the ids of `table`'s rows whose kfold(`column`) is LIKE the pattern bound to
// `key` and that the caller's role may read, through the trigram index even under the
// company policy; for "id = ANY(…)" beside the search's own LIKE. `column` must be one a
// trigram index folds.
QString trigramIds(const QString &table, const QString &column, const QString &key);

// PostgreSQL: the ids of `table`'s rows of the company bound to `companyKey` whose
// kfold(`column`) lies in the range bound to `key`_lo and `key`_hi (in the "C" order),
// through the column's folded B-tree index even under the company policy; for
// "id = ANY(…)" beside the search's own range. `column` must be one such an index folds.
QString foldRangeIds(const QString &table, const QString &column, const QString &companyKey, const QString &key);

// An SQL expression, for a select of Security_Users whose user id is `userId`, that is 1 when
// the user has a password stored, plus 2 when he has a secret code: on PostgreSQL a user's
// role may not read the hashes (nor may anyone but the owner), so it asks the server; on
// SQLite the row's own columns, named unqualified.
QString credentialsStored(Database &db, const QString &userId);

// The SCRAM-SHA-256 verifier of a password, computed here so the clear password never
// reaches the server or its log (the form `ALTER ROLE … PASSWORD` takes).
QString scramVerifier(const QString &password);

} // namespace ServerRoles

} // namespace kovira
