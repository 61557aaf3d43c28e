// The embedded database's checkpoints run beside the writers: the WAL keeps a bound, a
// killed program loses no commit, and the last connection to close leaves one file.
#include "database/Database.h"
#include "database/WalCheckpointer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kovira;

namespace {

// The test passes this as the first argument when it starts its own program again, and main looks
// for it to act as the writer instead of running tests.
const char *const kChildFlag = "--wal-commit-child";

qint64 walPages(const QString &file)
{
    // A WAL file is a 32-byte header followed by frames of a 24-byte header and one page, here
    // taken as 4096 bytes. A size of 41,232 gives (41,232 - 32) / 4120 = 10 pages. A missing file
    // has size 0 and counts as none.
    const qint64 size = QFileInfo(file + QStringLiteral("-wal")).size();
    return size <= 32 ? 0 : (size - 32) / (4096 + 24);
}

// The child: commits rows 1, 2, 3 … one transaction each, telling the parent after each.
int runChild(const QString &file)
{
    auto db = Database::open(ConnectionSettings::sqlite(file));
    // The loop has no exit of its own; the parent ends it by killing the process.
    for (qint64 n = 1;; ++n) {
        db->transaction(Database::Mode::Write, [&] {
            db->exec(QStringLiteral("INSERT INTO t (id, b) VALUES (:n, randomblob(3000))"), {{QStringLiteral("n"), n}});
        });
        // Printed only once the transaction has returned, so a number the parent reads stands for
        // a finished commit.
        std::printf("%lld\n", static_cast<long long>(n));
        // Output to a pipe is buffered in blocks, so without the flush the parent would get the
        // numbers late and in bulk.
        std::fflush(stdout);
    }
}

} // namespace

class TestWalCheckpoints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walKeepsItsBoundUnderWriters()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("w.db"));
        auto a = Database::open(ConnectionSettings::sqlite(file));
        auto b = Database::open(ConnectionSettings::sqlite(file));
        a->execScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB, n INTEGER NOT NULL DEFAULT 0);"));
        // 64 blobs of 60,000 bytes take about 15 pages each, which makes the roughly 1,000 pages
        // every later round rewrites.
        a->transaction(Database::Mode::Write, [&] {
            for (int i = 1; i <= 64; ++i)
                a->exec(QStringLiteral("INSERT INTO t (id, b) VALUES (:i, randomblob(60000))"), {{QStringLiteral("i"), i}});
        });
        // Each commit rewrites about 1,000 pages; 50 of them are three times the bound.
        qint64 most = 0;
        // Even rounds write through a and odd ones through b, so neither connection sees only its
        // own commits.
        for (int round = 0; round < 50; ++round) {
            Database &w = round % 2 ? *b : *a;
            w.transaction(Database::Mode::Write, [&] {
                w.exec(QStringLiteral("UPDATE t SET b = randomblob(60000), n = n + 1"));
            });
            // The peak is what counts: the file is measured after each commit, as a later
            // checkpoint could hide an earlier growth.
            most = qMax(most, walPages(file));
        }
        QVERIFY2(most < 2 * WalCheckpointer::HardPages, qPrintable(QStringLiteral("WAL grew to %1 pages").arg(most)));
        // Each round adds 1 to all 64 rows, so any lost round would leave the sum below 3,200.
        QCOMPARE(a->scalar(QStringLiteral("SELECT SUM(n) FROM t")).toLongLong(), 50 * 64);
        QCOMPARE(b->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void lastCloseLeavesOneFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("c.db"));
        {
            auto a = Database::open(ConnectionSettings::sqlite(file));
            auto b = Database::open(ConnectionSettings::sqlite(file));
            a->execScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB);"));
            for (int i = 1; i <= 400; ++i) {
                Database &w = i % 2 ? *a : *b;
                w.exec(QStringLiteral("INSERT INTO t (id, b) VALUES (:i, randomblob(5000))"), {{QStringLiteral("i"), i}});
            }
            // Has to be checked while both connections are open, because closing the last one at
            // the end of this block removes the WAL.
            QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
        }
        // Every commit is in the database file itself: a copy of the file alone holds them.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        QVERIFY(QFile::copy(file, copy));
        auto c = Database::open(ConnectionSettings::sqlite(copy));
        QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 400);
    }

    void killedWriterLosesNoCommit()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("k.db"));
        Database::open(ConnectionSettings::sqlite(file))->execScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB);"));
        QProcess child;
        // Only the error output is passed through; standard output stays piped, as the numbers are
        // read from it.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), file});
        QVERIFY(child.waitForStarted());
        // Past the point where checkpoints start, so the kill can fall inside one.
        qint64 told = 0;
        while (told < 3000) {
            // Complete lines already buffered are tried first, since waitForReadyRead waits for
            // new data only. A child that ends, or is silent for 60 seconds, fails the test
            // instead of hanging it.
            QVERIFY2(child.state() == QProcess::Running && (child.canReadLine() || child.waitForReadyRead(60000)), "the child stopped");
            while (child.canReadLine())
                told = child.readLine().trimmed().toLongLong();
        }
        // The child gets no chance to close its connection, so the WAL stays behind for the next
        // open to recover.
        child.kill();
        QVERIFY(child.waitForFinished());
        auto db = Database::open(ConnectionSettings::sqlite(file));
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const qint64 rows = db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong();
        // More rows than told are fine: the child may commit again between the last line read and
        // the kill.
        QVERIFY2(rows >= told, qPrintable(QStringLiteral("%1 rows, %2 committed").arg(rows).arg(told)));
        // The ids run from 1 without gaps, so a highest id equal to the row count shows that no
        // commit in the middle is gone.
        QCOMPARE(db->scalar(QStringLiteral("SELECT MAX(id) FROM t")).toLongLong(), rows);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Comes before qExec, which would reject the child's flag as an unknown option.
    if (argc == 3 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]));
    TestWalCheckpoints tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_wal_checkpoints.moc"
