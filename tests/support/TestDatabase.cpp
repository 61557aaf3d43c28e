#include "tests/support/TestDatabase.h"

#include "database/GreekFold.h"
#include "database/Schema.h"
#include "database/ServerRoles.h"

#include <algorithm>
#include <cstdio>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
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

namespace {

// Building the schema costs more than most tests, so it is built once per schema text
// and engine and every database with the schema starts as a copy of that one.
QString schemaKey(Engine engine)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    // The number too: a renumbered script applies in another order (or not at all).
    for (const Schema::Script &s : Schema::scripts()) {
        h.addData(QByteArray::number(s.version));
        h.addData(Schema::render(s.text, static_cast<int>(engine)).toUtf8());
    }
    h.addData((greekFoldFrom() + greekFoldTo()).toUtf8());
    if (engine == Engine::PostgreSQL)
        h.addData(ServerRoles::definition().toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

QString uniqueName(const QString &prefix) { return prefix + QUuid::createUuid().toString(QUuid::Id128).left(20); }

// A statement of the maintenance connection that may meet a database another backend is
// still leaving (55006: "being accessed by other users").
void execWhileBusy(Database &admin, const QString &sql)
{
    for (int attempt = 0;; ++attempt) {
        try {
            admin.exec(sql);
            return;
        } catch (const DbError &e) {
            if (e.sqlState() != QLatin1String("55006") || attempt >= 200)
                throw;
            QThread::msleep(50);
        }
    }
}

QString postgresTemplate(Database &admin)
{
    const QString name = QStringLiteral("kt_tmpl_") + schemaKey(Engine::PostgreSQL);
    // One builder at a time across the test programs; the others wait and copy.
    admin.scalar(QStringLiteral("SELECT pg_advisory_lock(7283014)"));
    try {
        if (!admin.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"), {{QStringLiteral("n"), name}}).isValid()) {
            const QString building = uniqueName(QStringLiteral("kt_build_"));
            admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(building));
            Schema::upgrade(*Database::open(postgresServer(building)));
            execWhileBusy(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        }
    } catch (...) {
        admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(7283014)"));
        throw;
    }
    admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(7283014)"));
    return name;
}

QString sqliteTemplate()
{
    // In the build folder (KOVIRA_TEST_TEMPLATES), so a fresh build starts from scratch.
    const QString base = qEnvironmentVariable("KOVIRA_TEST_TEMPLATES");
    const QDir dir(base.isEmpty() ? QDir::temp().filePath(QStringLiteral("kovira-test-templates")) : base);
    dir.mkpath(QStringLiteral("."));
    const QString path = dir.filePath(schemaKey(Engine::SQLite) + QStringLiteral(".db"));
    if (QFile::exists(path))
        return path;
    // Built under a name of its own and renamed when whole, so a reader never sees half.
    // POSIX rename, not QFile::rename: when another program's copy lands first, Qt's falls
    // back to truncating and rewriting the target in place, under a reader copying it.
    const QString building = path + u'.' + uniqueName(QString()) + QStringLiteral(".tmp");
    Schema::upgrade(*Database::open(ConnectionSettings::sqlite(building)));
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(building);
    return path;
}

} // namespace

TestDatabase::TestDatabase(bool withSchema)
{
    if (engineUnderTest() == Engine::SQLite) {
        m_settings = ConnectionSettings::sqlite(QDir(m_dir.path()).filePath(QStringLiteral("test.db")));
        if (withSchema && !QFile::copy(sqliteTemplate(), m_settings.database))
            throw DbError(DbError::Kind::Connection, QStringLiteral("Δεν αντιγράφηκε η βάση δοκιμών."));
    } else {
        m_pgName = uniqueName(QStringLiteral("kt_"));
        auto admin = Database::open(postgresServer());
        const QString source = withSchema ? postgresTemplate(*admin) : QStringLiteral("template0");
        // From 15 on the server copies a template through its WAL by default; copying the files
        // is several times faster for the test schema (the test cluster runs without fsync).
        static const bool fileCopy = admin->scalar(QStringLiteral("SELECT current_setting('server_version_num')::int >= 150000")).toBool();
        execWhileBusy(*admin, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2%3")
                                  .arg(m_pgName, source, fileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString()));
        m_settings = postgresServer(m_pgName);
    }
    m_db = Database::open(m_settings);
    if (withSchema && !m_pgName.isEmpty()) {
        // The users' roles of this copy are its own, not the template's.
        ServerRoles::renewTag(*m_db);
        m_roleTag = ServerRoles::tag(*m_db);
    }
}

TestDatabase::~TestDatabase()
{
    if (!m_pgName.isEmpty() && m_roleTag.isEmpty() && m_db) {
        try {
            m_roleTag = ServerRoles::tag(*m_db); // a test that built the schema itself
        } catch (const DbError &) {
        }
    }
    m_db.reset();
    if (!m_pgName.isEmpty()) {
        try {
            auto admin = Database::open(postgresServer());
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
            ServerRoles::dropRoles(*admin, m_roleTag);
        } catch (const DbError &) {
            // The throwaway cluster goes with the test run anyway.
        }
    }
}

std::unique_ptr<Database> TestDatabase::connect() const { return Database::open(m_settings); }

QString queryPlan(Database &db, const QString &sql, const Binds &binds)
{
    QString literal = sql;
    QStringList names;
    static const QRegularExpression mark(QStringLiteral(":([A-Za-z0-9_]+)"));
    for (auto it = mark.globalMatch(sql); it.hasNext();)
        names << it.next().captured(1);
    // Longer names first, so ":w_pat" is not taken for ":w".
    std::sort(names.begin(), names.end(), [](const QString &x, const QString &y) { return x.size() > y.size(); });
    for (const QString &n : names) {
        const QVariant *v = binds.find(n);
        if (!v)
            continue; // a ':' inside a literal
        QString text = v->toString();
        text.replace(u'\'', QStringLiteral("''"));
        literal.replace(u':' + n, u'\'' + text + u'\'');
    }
    const bool pg = db.engine() == Engine::PostgreSQL;
    if (pg)
        db.exec(QStringLiteral("SET enable_seqscan = off"));
    QSqlQuery q(db.connection());
    QString plan;
    const bool ok = q.exec((pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + literal);
    while (ok && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            plan += q.value(i).toString() + u' ';
    q.finish();
    if (pg)
        db.exec(QStringLiteral("SET enable_seqscan = on"));
    if (!ok)
        throw DbError(DbError::Kind::Statement, q.lastError().text() + u'\n' + literal);
    return plan;
}

} // namespace kovira::test
