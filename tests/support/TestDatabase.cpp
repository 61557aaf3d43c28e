#include "tests/support/TestDatabase.h"

#include "database/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QUuid>

namespace kovira::test {

Engine engineUnderTest()
{
    return qEnvironmentVariable("KOVIRA_TEST_ENGINE").compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
        ? Engine::PostgreSQL
        : Engine::SQLite;
}

bool engineAvailable()
{
    return engineUnderTest() == Engine::SQLite || !qEnvironmentVariable("KOVIRA_TEST_PG_HOST").isEmpty();
}

QString engineName() { return engineUnderTest() == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"); }

ConnectionSettings postgresServer(const QString &database)
{
    QString hostPort = qEnvironmentVariable("KOVIRA_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("KOVIRA_TEST_PG_PORT");
    if (!port.isEmpty())
        hostPort += u':' + port;
    ConnectionSettings s = ConnectionSettings::postgres(hostPort, database, qEnvironmentVariable("KOVIRA_TEST_PG_USER"));
    return s;
}

TestDatabase::TestDatabase(bool withSchema)
{
    if (engineUnderTest() == Engine::SQLite) {
        m_settings = ConnectionSettings::sqlite(QDir(m_dir.path()).filePath(QStringLiteral("test.db")));
    } else {
        m_pgName = QStringLiteral("kt_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
        auto admin = Database::open(postgresServer());
        admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_pgName));
        m_settings = postgresServer(m_pgName);
    }
    m_db = Database::open(m_settings);
    if (withSchema)
        Schema::upgrade(*m_db);
}

TestDatabase::~TestDatabase()
{
    m_db.reset();
    if (!m_pgName.isEmpty()) {
        try {
            auto admin = Database::open(postgresServer());
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (const DbError &) {
            // The throwaway cluster goes with the test run anyway.
        }
    }
}

std::unique_ptr<Database> TestDatabase::connect() const { return Database::open(m_settings); }

} // namespace kovira::test
