// A session that dies in the middle of replacing a direct stock movement (the process
// killed, or on PostgreSQL its backend ended) leaves the old movement or the new one, never
// none and never both, and the stock and monthly balances equal what is left.
#include "core/model/session/Session.h"
#include "stock/model/DirectStockMovement.h"
#include "tests/stock/PostingFixture.h"
#include "tests/stock/StockChecks.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace kovira;
using namespace kovira::stock;
using namespace kovira::test;

namespace {

// The program has two roles, and this argument selects the second. Without it, main runs the test,
// which starts the same executable again with it. That child replaces one movement in an endless
// loop and prints a line before each replace. The parent counts those lines, ends the child or its
// database backend moments later, waits until the child is gone and then checks the tables through
// its own connection. Later rounds go on from whatever the previous one left.
const char *const kChildFlag = "--stock-replace-crash-child";

// Builds a purchase whose quantity also sets the day: 10 gives 13 February 2026, and the child's 1
// to 9 give the 4th to the 12th. The remainder keeps the day between 3 and 22 for any quantity
// from 0 up, so the date is valid.
StockMovementInput incoming(qint64 product, qint64 kind, qint64 party, qint64 storage, int qty)
{
    StockMovementInput in;
    in.productId = product;
    in.productDescription = QStringLiteral("Είδος P1");
    in.kindId = kind;
    in.kindCode = QStringLiteral("ΑΓΟ");
    in.partyId = party;
    in.storageId = storage;
    in.date = QDate(2026, 2, 3 + qty % 20);
    in.quantity = QString::number(qty);
    in.price = QStringLiteral("10");
    return in;
}

// A movement counts as direct when its voucher id is NULL or 0, which leaves out the one that
// belongs to the stored sale. With no direct movement MAX yields NULL, and the result is 0.
qint64 lastDirect(Database &db)
{
    return db.scalar(QStringLiteral("SELECT MAX(StorageTransaction_id) FROM StoragesTransactions WHERE COALESCE(StorageTransaction_Voucher_ID, 0) = 0"))
        .toLongLong();
}

// The child: replaces the one movement again and again, between two storages, until it dies.
int crashChild()
{
    // The values are read by position, in the order in which startChild joins them, so the two
    // places must change together. No value may contain the separator.
    const QStringList a = qEnvironmentVariable("KOVIRA_CRASH_ARGS").split(u'|');
    const bool sqlite = a.at(0) == QLatin1String("sqlite");
    ConnectionSettings s = sqlite ? ConnectionSettings::sqlite(a.at(1)) : ConnectionSettings::postgres(a.at(2), a.at(1), a.at(3));
    auto db = Database::open(s);
    Session session;
    session.Company_ID = a.at(4).toInt();
    session.User_ID = a.at(5).toInt();
    const qint64 product = a.at(6).toLongLong(), kind = a.at(7).toLongLong(), party = a.at(8).toLongLong();
    const qint64 storages[2] = {a.at(9).toLongLong(), a.at(10).toLongLong()};
    // Sent before the first edit, so the parent knows which backend to end by the time it has
    // counted its edits. SQLite has no backend process and reports 0, which still differs from the
    // parent's -1 for failure.
    std::fprintf(stdout, "backend %lld\n", sqlite ? 0LL : db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    // Output to a pipe is held in a buffer; without the flush the parent would wait for lines the
    // child has already written.
    std::fflush(stdout);
    DirectStockMovement model(*db, session);
    try {
        for (int seq = 1;; ++seq) {
            // Storage and quantity both change at every step: the first pass uses the second
            // storage and quantity 2, the next the first storage and quantity 3. A half-done
            // replace would therefore show in the totals of two storages.
            StockMovementInput in = incoming(product, kind, party, storages[seq % 2], 1 + seq % 9);
            // Looked up anew on each pass, so the loop does not rely on the id staying the same
            // after a replace.
            in.editedId = lastDirect(*db);
            // Printed before the store, so that the parent's strike falls close to the replace it
            // announces.
            std::fputs("edit\n", stdout);
            std::fflush(stdout);
            const StockStoreOutcome out = model.store(in);
            std::fprintf(stdout, "done %d\n", out.returnValue);
            std::fflush(stdout);
        }
    } catch (const DbError &) {
        return 3; // the backend was ended under it
    }
}

} // namespace

// The fixture and session are set up again before every data row, but not between the rounds
// inside a row.
class DirectMovementCrashTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Session session;

    // Starts the child and waits until it has begun `edits` replaces; returns its backend.
    qint64 startChild(QProcess &child, int edits)
    {
        const ConnectionSettings &s = f.tdb->settings();
        const QString args = QStringList{s.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), s.database,
                                         QStringLiteral("%1:%2").arg(s.host).arg(s.port), s.user, QString::number(f.co.company), QString::number(f.co.user),
                                         QString::number(f.product1), QString::number(f.stockIn), QString::number(f.supplier),
                                         QString::number(f.co.storage1), QString::number(f.co.storage2)}
                                 .join(u'|');
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KOVIRA_CRASH_ARGS"), args);
        child.setProcessEnvironment(env);
        // Sends the child's error output to the test's own, while its standard output stays
        // readable here for the lines counted below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
        if (!child.waitForStarted())
            return -1;
        qint64 backend = -1;
        int seen = 0;
        while (seen < edits) {
            // Gives up after 30 seconds without new output, and also when the child has ended.
            if (!child.waitForReadyRead(30000))
                return -1;
            // One wake-up can bring several lines or part of one. Only whole lines are taken, and
            // an unfinished one stays buffered for the next turn.
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                // For "backend 4711" the text from position 8 is the number. The "done" lines
                // match neither branch and are passed over.
                if (line.startsWith("backend "))
                    backend = line.mid(8).toLongLong();
                else if (line == "edit")
                    ++seen;
            }
        }
        return backend;
    }

    // Exactly one direct movement is left, beside the document's, and the stock is its sum.
    void verifyOneMovementLeft()
    {
        // 0 would mean that the old movement was removed without the new one, 2 that both were
        // kept.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE COALESCE(StorageTransaction_Voucher_ID, 0) = 0")), 1);
        verifyStockEqualsMovements(f);
    }

private slots:
    void init()
    {
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        // A stored document's movement beside the direct one must stay as it is.
        const qint64 sale = f.sale(QStringLiteral("9"));
        f.line(sale, f.product1, QStringLiteral("2"), QStringLiteral("4.5"));
        QCOMPARE(f.insert(sale).returnValue, 1);
        DirectStockMovement model(f.db(), session);
        // This is the movement the child will replace; no editedId is set, so it is stored as a
        // new one. The 10 pieces come in during February, while the sale's 2 go out in March, so
        // two monthly balances are in play.
        QVERIFY(model.store(incoming(f.product1, f.stockIn, f.supplier, f.co.storage1, 10)).close);
    }

    void killedDuringReplace_data()
    {
        QTest::addColumn<bool>("endBackend");
        QTest::newRow("process killed") << false;
        // The second case needs a server process that can be ended apart from the client, which
        // SQLite does not have.
        if (engineName() == QLatin1String("postgres"))
            QTest::newRow("backend ended") << true;
    }

    void killedDuringReplace()
    {
        QFETCH(bool, endBackend);
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            // Waits for 2, 3 and then 4 edits. A second "edit" is printed only after the first
            // store has returned, so at least one replace has run through before the child is
            // stopped.
            const qint64 backend = startChild(child, 2 + round);
            QVERIFY2(backend >= 0, "the child stopped editing");
            // A random pause of 0 to 2999 microseconds makes the end fall at different points of
            // the replace from round to round.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            if (endBackend) {
                f.db().scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), backend}});
                QVERIFY(child.waitForFinished(30000));
                QCOMPARE(child.exitStatus(), QProcess::NormalExit);
                // 3 is what crashChild returns on a DbError, so this shows that the child ended
                // because it lost its connection and not for another reason.
                QCOMPARE(child.exitCode(), 3);
            } else {
                ::kill(pid_t(child.processId()), SIGKILL);
                // The child must be gone before the tables are read, or it could still change them
                // during the check.
                QVERIFY(child.waitForFinished(10000));
                QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            }
            verifyOneMovementLeft();
            // A failed check returns only from the helper, so without this the next round would
            // start on figures already known to be wrong.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

int main(int argc, char *argv[])
{
    // Decided before the test's own setup, so the child needs no display and runs no tests of its
    // own.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return crashChild();
    }
    QApplication app(argc, argv);
    // Points the standard folders at separate test locations, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    // Asked before the test object runs, because init opens a database at once.
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        return 77;
    }
    DirectMovementCrashTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_direct_movement_crash.moc"
