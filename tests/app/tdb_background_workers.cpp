// The main window's short-lived workers against real servers on this machine: the keep-alive
// query on a connection of its own, the internet indicator's echo request, and the news count
// on a second database above the user's last read news.
#include "app/model/background/Workers.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::background;
using namespace kovira::test;

namespace {

// A PostgreSQL address where nothing listens: a port taken and given back at once.
ConnectionSettings closedPostgres()
{
    // Listening without a port number lets the system pick a free one. It has to be read before
    // close(), after which serverPort() returns 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    ConnectionSettings s = ConnectionSettings::postgres(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("kovira"));
    // Limits the connection attempt to three seconds, so a row that expects a failure ends soon
    // even if the address gives no reply.
    s.options = QStringLiteral("connect_timeout=3");
    return s;
}

// Runs a worker as the main window does and waits for its end.
bool runToEnd(QThread *worker)
{
    // The spy is connected before the start, because a quick worker could be gone before a later
    // connection is made.
    QSignalSpy destroyed(worker, &QObject::destroyed);
    startWorker(worker);
    // wait() looks for a new emission and returns false if the signal came before it was called;
    // the count covers that case. After this the worker pointer must not be used, and callers read
    // only their spies.
    return destroyed.wait(30000) || destroyed.count() == 1; // startWorker frees it when it ends
}

} // namespace

// Each test creates a worker with new, attaches spies to its signals, passes it to runToEnd and
// then judges it by the recorded signals alone. The _data methods supply the rows, so one test
// body covers both the successful and the failing outcomes.
class TestBackgroundWorkers : public QObject {
    Q_OBJECT

private slots:
    void keepAliveAnswersOnItsOwnConnection_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("ok");
        // This value matches neither branch in the test, so the settings of the test database stay
        // in use.
        QTest::newRow("the database under test") << "test" << true;
        QTest::newRow("a database file that is gone") << "missing file" << false;
        QTest::newRow("a server that does not listen") << "closed port" << false;
    }

    void keepAliveAnswersOnItsOwnConnection()
    {
        QFETCH(QString, where);
        QFETCH(bool, ok);
        TestDatabase t;
        // The folder exists and only the file in it is missing, so the failure comes from the file
        // and not from a bad path.
        QTemporaryDir dir;
        ConnectionSettings s = t.settings();
        if (where == QLatin1String("missing file"))
            s = ConnectionSettings::sqlite(QDir(dir.path()).filePath(QStringLiteral("gone.db")));
        else if (where == QLatin1String("closed port"))
            s = closedPostgres();
        // The worker receives settings, not an open connection, so it has to connect by itself.
        auto *worker = new TPingQueryThread(s);
        QSignalSpy done(worker, &TPingQueryThread::done);
        QVERIFY(runToEnd(worker));
        // The signal comes once on failure as well as on success; only its argument tells them
        // apart.
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), ok);
        // A file that was not there is not created by the check.
        if (where == QLatin1String("missing file"))
            QVERIFY(!QFile::exists(s.database));
    }

    void internetCheckReportsEachOutcome_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("listen");
        QTest::addColumn<QString>("signal");
        QTest::newRow("a server that answers") << "127.0.0.1" << true << "answered";
        // A refused connection still shows that the host was reached, so it counts as answered.
        QTest::newRow("a refusal is an answer too") << "127.0.0.1" << false << "answered";
        // The .invalid ending is reserved and is never a registered name, so the row does not
        // depend on the network's real hosts.
        QTest::newRow("a name that does not resolve") << "no-such-host.invalid" << false << "invalidHost";
        QTest::newRow("no name") << "" << false << "invalidHost";
    }

    void internetCheckReportsEachOutcome()
    {
        QFETCH(QString, host);
        QFETCH(bool, listen);
        QFETCH(QString, signal);
        QTcpServer server;
        // The server listens in every row, so that the port is a real one. Rows without a listener
        // close it only after the port has been copied, which leaves a local port that refuses.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        PingOptions o;
        o.timeoutMs = 3000;
        // With ICMP off the outcome depends on the TCP port prepared here, and not on whether the
        // machine permits echo requests.
        o.allowIcmp = false;
        o.tcpPort = server.serverPort();
        if (!listen)
            server.close();
        auto *worker = new TCheckInternetConnectionThread(host, o);
        QSignalSpy answered(worker, &TCheckInternetConnectionThread::answered);
        QSignalSpy invalid(worker, &TCheckInternetConnectionThread::invalidHost);
        QSignalSpy failed(worker, &TCheckInternetConnectionThread::failed);
        QVERIFY(runToEnd(worker));
        QCOMPARE(answered.count(), signal == QLatin1String("answered") ? 1 : 0);
        QCOMPARE(invalid.count(), signal == QLatin1String("invalidHost") ? 1 : 0);
        QCOMPARE(failed.count(), 0);
        // The rows with an invalid host record no answer, so there are no arguments to read. Zero
        // is accepted as the second argument.
        if (!answered.isEmpty()) {
            QCOMPARE(answered.at(0).at(0).toBool(), true);
            QVERIFY(answered.at(0).at(1).toLongLong() >= 0);
        }
    }

    void newsCountAboveTheLastReadNews_data()
    {
        QTest::addColumn<QVariant>("lastRead");
        QTest::addColumn<qint64>("count");
        QTest::newRow("nothing read yet") << QVariant() << qint64(4);
        // The news ids run from 11 to 14. A last read id of 12 leaves 13 and 14, so the count is
        // 2; 14 leaves none, and no last read id leaves all four.
        QTest::newRow("two read") << QVariant(12) << qint64(2);
        QTest::newRow("all read") << QVariant(14) << qint64(0);
    }

    void newsCountAboveTheLastReadNews()
    {
        QFETCH(QVariant, lastRead);
        QFETCH(qint64, count);
        TestDatabase main;
        const CompanyFixture a = makeCompany(main.db(), QStringLiteral("Α"), QStringLiteral("A"));
        // An invalid QVariant in the row becomes a typed null integer, so the column is set to
        // NULL for a user who has read nothing.
        main.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_LastNew_id = :n WHERE Security_User_id = :u"),
                       {{QStringLiteral("n"), lastRead.isValid() ? lastRead : QVariant(QMetaType(QMetaType::Int))}, {QStringLiteral("u"), a.user}});
        // The news database is another database, not the company's.
        TestDatabase news(false);
        news.db().execScript(QStringLiteral("CREATE TABLE News (new_id INTEGER PRIMARY KEY, new_title VARCHAR(200));\n"));
        for (int id : {11, 12, 13, 14})
            news.db().exec(QStringLiteral("INSERT INTO News (new_id, new_title) VALUES (:i, 'Νέα έκδοση')"), {{QStringLiteral("i"), id}});
        // The two settings keep the databases apart: the user's last read id is stored in the
        // first, the news rows in the second.
        auto *worker = new TCheckNewsThread(main.settings(), news.settings(), int(a.user));
        QSignalSpy counted(worker, &TCheckNewsThread::newsCount);
        QSignalSpy failed(worker, &TCheckNewsThread::connectionFailed);
        QVERIFY(runToEnd(worker));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(counted.at(0).at(0).toLongLong(), count);
    }

    void newsServerThatDoesNotAnswerIsReported()
    {
        TestDatabase main;
        const CompanyFixture a = makeCompany(main.db(), QStringLiteral("Α"), QStringLiteral("A"));
        // The main database is reachable, so the one failure expected here comes from the news
        // address.
        auto *worker = new TCheckNewsThread(main.settings(), closedPostgres(), int(a.user));
        QSignalSpy counted(worker, &TCheckNewsThread::newsCount);
        QSignalSpy failed(worker, &TCheckNewsThread::connectionFailed);
        QVERIFY(runToEnd(worker));
        QCOMPARE(failed.count(), 1);
        // An unreachable news server must not look like a count of zero, so no count may be sent
        // at all.
        QCOMPARE(counted.count(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestBackgroundWorkers)
#include "tdb_background_workers.moc"
