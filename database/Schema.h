#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {

class Database;

// The versioned schema scripts (database/schema/NNNN_name.sql, carried in the program).
// The same scripts, applied in order and recorded in SchemaVersion, create a new
// database and upgrade an old one.
//
// Script conventions, so one text serves both engines:
//   {{ID}}        identity primary key        {{MONEY}}  exact amount, 4 decimals
//   {{QTY}}       exact quantity, 4 decimals  {{DATE}}   date    {{DATETIME}}  date and time
//   {{BLOB}}      binary                      {{NOW}}    the server's current date-time
//   {{BOOL}}      0/1 flag
//   Lines starting "--@sqlite " or "--@postgres " hold a statement of that engine only.
class Schema {
public:
    struct Script {
        int version;
        QString name;
        QString text;
    };

    static QList<Script> scripts();
    static int latestVersion();
    // 0 for an empty database.
    static int currentVersion(Database &db);
    // The scripts of `list` that SchemaVersion does not record, in version order: a script
    // that sorts below one already applied (a late merge) is still pending.
    static QList<Script> pending(Database &db, const QList<Script> &list);
    static bool needsUpgrade(Database &db) { return !pending(db, scripts()).isEmpty(); }
    // Applies every pending script, each in its own transaction.
    // progress(done, total) runs after each script.
    static void upgrade(Database &db, const std::function<void(int, int)> &progress = {});
    // The same over a given list of scripts.
    static void apply(Database &db, const QList<Script> &list, const std::function<void(int, int)> &progress = {});
    // The text of a script for one engine, with the placeholders filled in.
    static QString render(const QString &text, int engine);
    // Creates (or refreshes) the functions the schema's indexes rely on.
    static void installFunctions(Database &db);
    // Work of the program run right after script `version`, inside its transaction, for what
    // SQL alone cannot do (hashing values kept in clear). Registered at start-up.
    static void addStep(int version, std::function<void(Database &)> step);
};

struct SchemaStepRegistrar {
    SchemaStepRegistrar(int version, std::function<void(Database &)> step) { Schema::addStep(version, std::move(step)); }
};

} // namespace kovira
