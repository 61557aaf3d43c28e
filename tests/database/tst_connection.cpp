// Reading the connection file and choosing the engine.
#include "database/Database.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kovira;

// No running server is needed: two tests only parse settings, and the last one expects the
// connection to fail.
class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverLineChoosesTheEngine_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name");
        // The relative name is joined to the folder passed as third argument, giving
        // /ws/kovira.db. The port keeps its default of 5432 although an embedded database has no
        // use for it.
        QTest::newRow("embedded, relative file") << "(embedded)" << "kovira.db" << int(Engine::SQLite) << "" << 5432 << "/ws/kovira.db";
        // Letter case and trailing blanks around the marker don't matter, and an absolute path is
        // left as it is.
        QTest::newRow("embedded, any case, absolute") << "(EMBEDDED)  " << "/data/x.db" << int(Engine::SQLite) << "" << 5432 << "/data/x.db";
        QTest::newRow("server with port") << "db.shop.local:5433" << "shop" << int(Engine::PostgreSQL) << "db.shop.local" << 5433 << "shop";
        // A carriage return, as left when a CRLF file is split at line feeds, must not end up in
        // the host or database name.
        QTest::newRow("server without port") << "10.0.0.5\r" << "shop\r" << int(Engine::PostgreSQL) << "10.0.0.5" << 5432 << "shop";
    }

    void serverLineChoosesTheEngine()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(int, engine);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, name);
        const ConnectionSettings s = ConnectionSettings::fromLines(server, database, QStringLiteral("/ws"));
        QCOMPARE(int(s.engine), engine);
        QCOMPARE(s.host, host);
        QCOMPARE(s.port, port);
        QCOMPARE(s.database, name);
    }

    void missingOrShortFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Tells a file that doesn't exist from one that does but holds too little.
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing") << QByteArray() << false << false;
        QTest::newRow("one line") << QByteArray("(embedded)\n") << true << false;
        // The second line is there but empty, which is refused just like a missing one.
        QTest::newRow("empty database line") << QByteArray("(embedded)\n\n") << true << false;
        QTest::newRow("two lines, CRLF") << QByteArray("(embedded)\r\nshop.db\r\n") << true << true;
    }

    // Settings and error text exclude each other: a refusal must fill error, and an accepted file
    // must leave it empty.
    void missingOrShortFileIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(bool, accepted);
        // Each data row gets a fresh folder, so the "missing" row can't find a file written by
        // another.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sql.dat"));
        // The file object ends with this block, which closes it and flushes the content before it
        // is read back.
        if (present) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QString error;
        const auto s = ConnectionSettings::fromSqlDat(path, &error);
        QCOMPARE(s.has_value(), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        // A relative database name is resolved against the folder of the connection file, not the
        // working directory.
        if (s)
            QCOMPARE(s->database, dir.filePath(QStringLiteral("shop.db")));
    }

    void unreachableServerThrowsConnectionError()
    {
        ConnectionSettings s = ConnectionSettings::postgres(QStringLiteral("127.0.0.1:1"), QStringLiteral("none"));
        try {
            Database::open(s);
            // Reached only if open returns normally. A failed first connection has to be reported
            // as a DbError of the same kind as a lost one.
            QFAIL("connected to nothing");
        } catch (const DbError &e) {
            QVERIFY(e.isConnectionLost());
        }
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
