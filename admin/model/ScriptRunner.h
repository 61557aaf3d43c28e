#pragma once

// Runs an SQL script against the user's database without an outside tool: on SQLite in
// this process, on PostgreSQL over a libpq connection of its own whose notices are kept.
// Everything the script prints (its rows, the server's notices) and every error go to one
// output text, written to the output file when one is named. A password, when there is one,
// reaches libpq in memory only: never a command line, a file or the trace.
#include "database/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira::admin {

struct ScriptRun {
    bool ran = false; // the database could be reached and the script was sent
    bool ok = false;  // every statement ran
    QString output;   // rows, notices and errors, one line each
    bool claimed = true;   // runClaimed: the claim's row was written (false: another run has it)
    bool committed = false; // runClaimed: the script's work and the claim were committed
};

// A statement run first in the script's transaction, with its values bound ("?" marks them):
// the row that records the run. A unique key on it makes a second run find the first.
struct ScriptClaim {
    QString sql;
    QStringList values;
};

// A script file's text: UTF-8 or UTF-16 when it starts with a byte-order mark, otherwise
// Windows-1253.
QString decodeScript(const QByteArray &bytes);

// The phrase an upgrade script prints as its last action when every batch ran.
inline QString upgradeSuccessPhrase() { return QStringLiteral("The database update succeeded"); }
// The output holds the phrase on a line of its own.
bool outputHasPhrase(const QString &output, const QString &phrase);

class ScriptRunner {
public:
    explicit ScriptRunner(ConnectionSettings settings, QString password = {});

    // Runs the script; outputPath (optional) receives the output as UTF-8.
    ScriptRun run(const QString &script, const QString &outputPath = {}) const;
    // Runs a script file (see decodeScript); a file that cannot be read is an error of the run.
    ScriptRun runFile(const QString &scriptPath, const QString &outputPath = {}) const;
    // Runs the claim, then the script, in one transaction, committed only when the script ran
    // and keep(output) agrees; otherwise nothing of either stays. The script opens no
    // transaction of its own.
    ScriptRun runClaimed(const QString &script, const ScriptClaim &claim, const std::function<bool(const QString &output)> &keep) const;

    // The libpq connection string of settings (no password in it).
    static QByteArray conninfo(const ConnectionSettings &settings, const QString &database = {});

private:
    ScriptRun runSqlite(const QString &script, const ScriptClaim *claim = nullptr,
                        const std::function<bool(const QString &)> *keep = nullptr) const;
    ScriptRun runPostgres(const QString &script, const ScriptClaim *claim = nullptr,
                          const std::function<bool(const QString &)> *keep = nullptr) const;

    ConnectionSettings m_settings;
    QString m_password;
};

} // namespace kovira::admin

namespace kovira::admin {

// The SQL query tool's run: refused (output "") when the user lacks the tool's right;
// otherwise the script (or the file, when scriptPath is set) against db's database, the
// one the session now works on.
ScriptRun runSqlQuery(Database &db, qint64 userId, const QString &script, const QString &scriptPath,
                      const QString &outputPath, const QString &password = {});

} // namespace kovira::admin
