// Many sessions storing movements of one kind and shop at once get distinct consecutive
// numbers; a session killed in the middle of storing an edit leaves the old movement or the
// new one, never none and never both.
#include "parties/model/DirectMovement.h"
#include "tests/parties/MovementFixture.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {

// The kill test starts this same executable again with the flag as first argument; main() looks
// for it before anything else and runs the child loop instead of the tests.
const char *const kChildFlag = "--movement-crash-child";

MovementInput receiptOf(qint64 party, qint64 kind, qint64 storage, const QString &net)
{
    MovementInput in;
    in.partyId = party;
    in.kindId = kind;
    in.kindCode = QStringLiteral("ΑΠΟ");
    in.storageId = storage;
    in.date = QDate(2026, 4, 1);
    in.net = net;
    in.number = QStringLiteral("1");
    in.proposedNumber = in.number; // every station saw the same proposal
    return in;
}

// The child: edits the one movement again and again until it is killed.
int crashChild()
{
    // Fields go by position: 0 engine, 1 database, 2 host:port, 3 database user, 4 company, 5 user
    // id, 6 party, 7 kind, 8 storage. killedEditLeavesOldOrNew() joins them in this order, so both
    // sides must change together, and no value may contain the separator.
    const QStringList a = qEnvironmentVariable("KOVIRA_CRASH_ARGS").split(u'|');
    ConnectionSettings s = a.at(0) == QLatin1String("sqlite") ? ConnectionSettings::sqlite(a.at(1))
                                                               : ConnectionSettings::postgres(a.at(2), a.at(1), a.at(3));
    auto db = Database::open(s);
    Session session;
    session.Company_ID = a.at(4).toInt();
    session.User_ID = a.at(5).toInt();
    DirectMovement m(*db, session);
    // Has no exit: only the kill ends it. The net runs from 10 to 59 and starts over (seq 49 gives
    // 59, seq 50 gives 10), so neighbouring edits differ in amount and a mix of two shows in the
    // balance.
    for (int seq = 0;; ++seq) {
        MovementInput in = receiptOf(a.at(6).toLongLong(), a.at(7).toLongLong(), a.at(8).toLongLong(), QString::number(10 + seq % 50));
        // The table holds one movement, so MAX finds it. Reading it before each edit means the
        // loop does not depend on an edit keeping the id.
        in.editedId = db->scalar(QStringLiteral("SELECT MAX(CustomerTransaction_id) FROM CustomersTransactions")).toLongLong();
        // Written and flushed before the store, because stdout into a pipe is buffered: the parent
        // has to see the line while the edit is still running for its kill to land inside it.
        std::fputs("edit\n", stdout);
        std::fflush(stdout);
        const MovementOutcome out = m.store(in);
        std::fprintf(stdout, "done %d\n", out.ok ? 1 : 0);
        std::fflush(stdout);
    }
}

} // namespace

class MovementConcurrencyTest : public QObject {
    Q_OBJECT

    MovementFixture f;

private slots:
    // Qt runs this before each test function; both tests compare whole-table counts, so they need
    // the movements set up afresh.
    void init() { f.setUpMovements(); }

    void parallelStoresGetConsecutiveNumbers()
    {
        const int sessions = 8;
        const int perSession = 200;
        std::atomic<int> failures{0};
        QString firstError;
        QList<QThread *> threads;
        for (int t = 0; t < sessions; ++t) {
            // Each thread opens its own connection, since a Qt SQL connection may be used only in
            // the thread that created it. t is captured by value because the loop goes on changing
            // it; the locals captured by reference outlive the threads, which are joined below.
            threads << QThread::create([&, t] {
                try {
                    auto db = f.tdb->connect();
                    DirectMovement m(*db, f.session);
                    for (int i = 0; i < perSession; ++i) {
                        const MovementOutcome out = m.store(receiptOf(f.customer, f.receipt, f.co.storage1, QString::number(1 + (t + i) % 7)));
                        // Only the thread that raises the counter from 0 writes firstError, so
                        // there is one writer, and the main thread reads it after the joins.
                        if (!out.ok && failures++ == 0)
                            firstError = out.message;
                    }
                } catch (const DbError &e) {
                    if (failures++ == 0)
                        firstError = e.message();
                }
            });
            threads.last()->start();
        }
        // Joined before the first check, because a failing QVERIFY2 returns at once and would
        // leave threads running on dead locals.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QVERIFY2(failures == 0, qPrintable(firstError));
        const int total = sessions * perSession;
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), total);
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions"));
        QList<int> numbers;
        while (q.next())
            numbers << q.value(0).toInt();
        q.finish();
        std::sort(numbers.begin(), numbers.end());
        // After sorting, a gap or a duplicate breaks the match with the index: 1, 2, 2 fails at i
        // = 2, where 3 is expected.
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers.at(i), i + 1);
        QCOMPARE(f.kindCounter(f.receipt), total);
        QCOMPARE(f.shopCounter(f.receipt, f.co.shop1), total);
        QCOMPARE(f.balance(f.customer), -f.money(QStringLiteral("SELECT SUM(CustomerTransaction_TotalValue) FROM CustomersTransactions")));
    }

    void killedEditLeavesOldOrNew()
    {
        DirectMovement m(f.db(), f.session);
        QVERIFY(m.store(receiptOf(f.customer, f.receipt, f.co.storage1, QStringLiteral("10"))).ok);
        const ConnectionSettings &s = f.tdb->settings();
        const QString args = QStringList{s.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), s.database,
                                         QStringLiteral("%1:%2").arg(s.host).arg(s.port), s.user, QString::number(f.co.company), QString::number(f.co.user),
                                         QString::number(f.customer), QString::number(f.receipt), QString::number(f.co.storage1)}
                                 .join(u'|');
        // Each round edits whatever the previous kill left, and kills after at least 2, 3 and then
        // 4 announced edits.
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KOVIRA_CRASH_ARGS"), args);
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
            QVERIFY(child.waitForStarted());
            int edits = 0;
            const int killAt = 2 + round;
            while (edits < killAt) {
                QVERIFY2(child.waitForReadyRead(20000), "the child stopped editing");
                // Only complete lines are taken, so a partly received "edit" is not miscounted;
                // the "done" lines are read and dropped.
                while (child.canReadLine())
                    if (child.readLine().startsWith("edit"))
                        ++edits;
            }
            // A random wait of 0 to 2999 microseconds spreads the kill over different points of
            // the store.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // CrashExit shows that the signal ended the child, not an exit of its own.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // Exactly one movement, and the party's balance is that movement's.
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 1);
            QCOMPARE(f.balance(f.customer), -f.money(QStringLiteral("SELECT CustomerTransaction_TotalValue FROM CustomersTransactions")));
            QCOMPARE(f.kindCounter(f.receipt), 1); // edits draw no number
        }
    }
};

// Written by hand because the child branch must come before QApplication and the test runner: the
// child needs no GUI and must not start the tests again.
int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return crashChild();
    }
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        return 77;
    }
    MovementConcurrencyTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_movement_concurrency.moc"
