#pragma once

#include "database/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kovira::test {

// The engine a database test runs on: KOVIRA_TEST_ENGINE=sqlite|postgres.
Engine engineUnderTest();
// False when the engine is PostgreSQL and no server was named (KOVIRA_TEST_PG_HOST).
bool engineAvailable();
QString engineName();

// A database of the test's own, created empty and dropped at the end, so tests can run
// side by side. On PostgreSQL a new database on the test server, on SQLite a file in a
// temporary folder.
class TestDatabase {
public:
    // withSchema: apply every schema script.
    explicit TestDatabase(bool withSchema = true);
    ~TestDatabase();

    const ConnectionSettings &settings() const { return m_settings; }
    Database &db() { return *m_db; }
    // Another connection to the same database (another workstation, another thread).
    std::unique_ptr<Database> connect() const;
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_db;
    QString m_pgName;
    QString m_roleTag; // of the users' roles the test created (database/ServerRoles.h)
};

// The engine's plan of a statement as one line of text (EXPLAIN QUERY PLAN on SQLite,
// EXPLAIN on PostgreSQL, told to avoid reading whole tables, so the plan shows whether an
// index can serve the statement's shape). The bound values go in as literals: EXPLAIN
// cannot be prepared on PostgreSQL.
QString queryPlan(Database &db, const QString &sql, const Binds &binds);

// Settings of the PostgreSQL test server's maintenance database.
ConnectionSettings postgresServer(const QString &database = QStringLiteral("postgres"));

} // namespace kovira::test
