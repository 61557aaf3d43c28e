// Many sessions inserting documents of one code and shop at once get distinct consecutive
// numbers, and stock and balances equal the sums of the lines; a session killed in the
// middle of an insert leaves the whole document or nothing of it.
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace kovira;
using namespace kovira::test;

namespace {

// The crash test starts this same program again with the flag as first argument, and main then
// runs crashChild instead of the tests.
const char *const kChildFlag = "--posting-crash-child";
// The child writes documents of this many lines, and the parent passes the same number to
// checkConsistent and compares the scratch rows with it.
constexpr int kCrashLines = 40;

// Filled by position in ids() and in crashChild. All members have one type, so a changed order
// still compiles and silently swaps ids; change the three places together, and the argument list
// of the crash test too.
struct Ids {
    qint64 company, user, code, storage, customer, product1, product2;
};

// One document of `lines` lines in the slot `key`, net = the sum of the lines.
// *stored: the header's id.
int postDocument(Database &db, const Ids &ids, const QString &key, int seq, int lines, const std::function<void()> &beforeInsert = {},
                 qint64 *stored = nullptr)
{
    Money net;
    qint64 voucher = 0;
    // Header and scratch lines are committed here as a first step; the insert that gives the
    // document its number comes afterwards, outside this transaction. A session killed in between
    // leaves a header without a number.
    db.transaction(Database::Mode::Write, [&] {
        net = Money(); // a retried transaction starts over
        voucher = PostingFixture::postHeader(db, ids.company, ids.code, ids.storage, ids.customer, QStringLiteral("0"), QStringLiteral("0"), QDate(2026, 4, 1));
        for (int i = 0; i < lines; ++i) {
            // Quantities run through 1, 2, 3 and start one further with each seq. Two lines with
            // seq 0 are 1 + 2 pieces, net 7.5; with seq 1 they are 2 + 3 pieces, net 12.5.
            const int qty = 1 + (seq + i) % 3;
            // Lines alternate between the products, so every document of two or more lines moves
            // the stock of both.
            const qint64 product = i % 2 ? ids.product2 : ids.product1;
            PostingFixture::line(db, ids.user, key, voucher, product, QString::number(qty), QStringLiteral("2.5"));
            net += Money(qty) * Money::fromString(u"2.5");
        }
        // The header went in with zero values, since the sum is known only after the lines. There
        // is no VAT here, so net and total are the same.
        db.exec(QStringLiteral("UPDATE Vouchers SET voucher_netvalue = :n, voucher_totalvalue = :t WHERE Voucher_id = :v"),
                {{QStringLiteral("n"), net.toVariant()}, {QStringLiteral("t"), net.toVariant()}, {QStringLiteral("v"), voucher}});
    });
    // Called after the commit and right before the insert, which lets the crash child report the
    // moment from which a kill may hit the insert.
    if (beforeInsert)
        beforeInsert();
    if (stored)
        *stored = voucher;
    return PostingFixture::insert(db, ids.user, key, voucher).returnValue;
}

// An edit of stored document *doc as the entry form makes it: the launch's working copy,
// one more piece on the first line, the copy stored in its place (*doc is then the copy).
int editDocument(Database &db, const Ids &ids, const QString &key, qint64 *doc)
{
    const ProcResult launch = db.call(QStringLiteral("VoucherLaunch_Edit"), {{QStringLiteral("@User_id"), ids.user},
                                                                            {QStringLiteral("@Scratch_Key"), key},
                                                                            {QStringLiteral("@Voucher_id"), *doc},
                                                                            {QStringLiteral("@BreakLock"), 1}});
    // 1 means success, any other value is passed on as the refusal. *doc is unchanged then, so the
    // caller still holds the stored document.
    if (launch.returnValue != 1)
        return launch.returnValue;
    const qint64 copy = launch.output(QStringLiteral("@NewVoucher_id")).toLongLong();
    // The copy's lines sit in the scratch table under user and key. All sessions work as one user,
    // so only the key keeps them apart and each needs its own.
    const Binds slot{{QStringLiteral("u"), ids.user}, {QStringLiteral("k"), key}};
    const QString lines = QStringLiteral(" FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                         " AND COALESCE(voucherdetail_product_id, 0) <> 0");
    const qint64 first = db.scalar(QStringLiteral("SELECT MIN(VoucherDetail_id)") + lines, slot).toLongLong();
    // One more piece at 2.5 raises the quantity and both amounts together: a line of 1 piece and
    // 2.5 becomes 2 pieces and 5.
    db.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = voucherdetail_quantity + 1,"
                           " voucherdetail_netvalue = voucherdetail_netvalue + 2.5, voucherdetail_finalPrice = voucherdetail_finalPrice + 2.5"
                           " WHERE VoucherDetail_id = :l"),
            {{QStringLiteral("l"), first}});
    // The net is summed again from the scratch lines, so the header agrees with them whatever
    // earlier edits added.
    const Money net = Money::fromVariant(db.scalar(QStringLiteral("SELECT SUM(voucherdetail_netvalue)") + lines, slot));
    const QVariantMap header{{QStringLiteral("voucher_netvalue"), net.toVariant()},
                             {QStringLiteral("voucher_vatvalue"), Money().toVariant()},
                             {QStringLiteral("voucher_totalvalue"), net.toVariant()}};
    const ProcResult stored = db.call(QStringLiteral("VoucherStoreEdit"), {{QStringLiteral("@User_ID"), ids.user},
                                                                          {QStringLiteral("@Scratch_Key"), key},
                                                                          {QStringLiteral("@Voucher_id"), copy},
                                                                          {QStringLiteral("@VoucherOldID"), *doc},
                                                                          {QStringLiteral("@Values"), header}});
    // The stored copy replaces the old document, so the caller's id moves on to it, but only after
    // success. A later edit or cancel must use the new id.
    if (stored.returnValue == 1)
        *doc = copy;
    return stored.returnValue;
}

// `sessions` threads, each on a connection of its own, running `work` (which returns the
// operations it saw refused); an error ends a session and counts as a failure.
struct SessionsRun {
    int failures = 0;
    // Stays empty when operations were only refused and nothing was thrown.
    QString firstError;
    qint64 ms = 0;
};
// `work` runs in several threads at once, so whatever it shares between sessions must be atomic or
// locked. The call returns only after all threads have ended.
SessionsRun inSessions(TestDatabase &tdb, int sessions, const std::function<int(Database &db, int session)> &work)
{
    std::atomic<int> failures{0};
    SessionsRun run;
    std::mutex m;
    QList<QThread *> threads;
    QElapsedTimer clock;
    clock.start();
    for (int t = 0; t < sessions; ++t) {
        // The session number is captured by value because the loop changes it; the rest is by
        // reference, which holds because the threads are waited for below.
        threads << QThread::create([&, t] {
            try {
                // Connecting happens inside the try, so a session that cannot connect counts as a
                // failure too, instead of letting the exception leave the thread.
                auto db = tdb.connect();
                failures += work(*db, t);
            } catch (const DbError &e) {
                ++failures;
                // Several sessions may fail at the same moment; the lock lets one of them write
                // the text and the others find it set.
                std::lock_guard l(m);
                if (run.firstError.isEmpty())
                    run.firstError = e.message();
            }
        });
        threads.last()->start();
    }
    for (QThread *t : threads) {
        // QThread::create leaves the thread to its caller, and a QThread must have finished before
        // it is deleted.
        t->wait();
        delete t;
    }
    run.failures = failures;
    run.ms = clock.elapsed();
    return run;
}

// The child of the crash test: inserts documents until it is killed.
int crashChild()
{
    // The parts are engine, database, host:port, user and then the seven ids in the order of Ids,
    // as killedInsertLeavesAllOrNothing joins them. SQLite uses only the database of the
    // connection parts.
    const QStringList a = qEnvironmentVariable("KOVIRA_CRASH_ARGS").split(u'|');
    ConnectionSettings s = a.at(0) == QLatin1String("sqlite") ? ConnectionSettings::sqlite(a.at(1))
                                                               : ConnectionSettings::postgres(a.at(2), a.at(1), a.at(3));
    auto db = Database::open(s);
    const Ids ids{a.at(4).toLongLong(), a.at(5).toLongLong(), a.at(6).toLongLong(), a.at(7).toLongLong(),
                  a.at(8).toLongLong(), a.at(9).toLongLong(), a.at(10).toLongLong()};
    for (int seq = 0;; ++seq) {
        // The parent looks for leftover lines under this same key, "crash".
        const int rv = postDocument(*db, ids, QStringLiteral("crash"), seq, kCrashLines, [] {
            std::fputs("insert\n", stdout);
            // Standard output is a pipe here and would be buffered in blocks; without the flush
            // the parent would learn of the insert much too late.
            std::fflush(stdout);
        });
        std::fprintf(stdout, "done %d\n", rv);
        std::fflush(stdout);
    }
}

} // namespace

class PostingConcurrencyTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Ids ids() const { return {f.co.company, f.co.user, f.salesCode, f.co.storage1, f.customer, f.product1, f.product2}; }

    // Stored documents are whole: lines, ledger row and stock rows; the others have nothing.
    void checkConsistent(int linesPerDocument)
    {
        // One row per header, numbered or not, with the counts of its lines, ledger rows and stock
        // rows. SQLite and PostgreSQL put null numbers at opposite ends, which does no harm
        // because the loop skips those rows. A failing QCOMPARE leaves only this helper; the
        // calling test goes on but is marked failed.
        const ResultSet docs = ResultSet::fromQuery(f.db().exec(QStringLiteral(
            "SELECT v.Voucher_id, v.voucher_number, v.voucher_totalvalue, v.Voucher_old_Customer_Balance, v.Voucher_new_Customer_Balance,"
            " (SELECT COUNT(*) FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id),"
            " (SELECT COUNT(*) FROM CustomersTransactions c WHERE c.CustomerTransaction_Voucher_ID = v.Voucher_id),"
            " (SELECT COUNT(*) FROM StoragesTransactions s WHERE s.StorageTransaction_Voucher_ID = v.Voucher_id)"
            " FROM Vouchers v ORDER BY v.voucher_number")));
        qint64 stored = 0;
        Money total;
        QList<qint64> numbers;
        for (const QVariantList &d : docs.rows) {
            const qint64 lines = d.at(5).toLongLong();
            // A header without a number is one whose insert did not complete; it may exist, but
            // nothing may hang on it.
            if (d.at(1).isNull()) {
                QCOMPARE(lines + d.at(6).toLongLong() + d.at(7).toLongLong(), 0);
                continue;
            }
            ++stored;
            numbers << d.at(1).toLongLong();
            // One series and one party: each document found the balance the one numbered
            // before it left, and moved it by its own total.
            QCOMPARE(Money::fromVariant(d.at(3)), total);
            // With totals of 7.5 and 12.5 the second document must show 7.5 as old balance and 20
            // as new. Two inserts that read the same old balance would break this chain.
            total += Money::fromVariant(d.at(2));
            QCOMPARE(Money::fromVariant(d.at(4)), total);
            QCOMPARE(lines, linesPerDocument);
            QCOMPARE(d.at(6).toLongLong(), 1);
            QCOMPARE(d.at(7).toLongLong(), linesPerDocument);
        }
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers.at(i), qint64(i + 1));
        // The counter holds the next number to give, hence one more than the documents stored.
        QCOMPARE(f.counter(f.salesCode, f.co.shop1), stored + 1);
        QCOMPARE(f.balance(f.customer), total);
        QCOMPARE(f.money(QStringLiteral("SELECT Customer_VouchersSum FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}), total);
        // Sales take pieces out of a stock that began at zero, so it must equal the sold quantity
        // with a minus sign.
        for (qint64 p : {f.product1, f.product2})
            QCOMPARE(f.stock(p, f.co.storage1),
                     -f.money(QStringLiteral("SELECT SUM(voucherdetail_quantity) FROM VouchersDetails WHERE voucherdetail_product_id = :p"),
                              {{QStringLiteral("p"), p}}));
    }

    // After new documents, edits and cancels: no working copy left, the stored documents
    // numbered 1..n, each live one posted whole and each cancelled one taken back whole, and
    // balance and stock equal to the live documents' lines.
    void checkMixConsistent()
    {
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_myMode = 1")), 0);
        const ResultSet docs = ResultSet::fromQuery(f.db().exec(QStringLiteral(
            "SELECT v.voucher_number, COALESCE(v.Voucher_Canceled, 0),"
            " (SELECT COUNT(*) FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id),"
            " (SELECT COUNT(*) FROM CustomersTransactions c WHERE c.CustomerTransaction_Voucher_ID = v.Voucher_id),"
            " (SELECT COUNT(*) FROM StoragesTransactions s WHERE s.StorageTransaction_Voucher_ID = v.Voucher_id)"
            " FROM Vouchers v WHERE v.voucher_number IS NOT NULL ORDER BY v.voucher_number")));
        for (int i = 0; i < docs.rowCount(); ++i) {
            const QVariantList &d = docs.rows.at(i);
            QCOMPARE(d.at(0).toLongLong(), qint64(i + 1));
            // A cancelled document keeps its two lines and its number; only its ledger and stock
            // rows are gone.
            QCOMPARE(d.at(2).toLongLong(), 2);
            const bool cancelled = d.at(1).toInt() == 1;
            QCOMPARE(d.at(3).toLongLong(), cancelled ? 0 : 1);
            QCOMPARE(d.at(4).toLongLong(), cancelled ? 0 : 2);
        }
        QCOMPARE(f.counter(f.salesCode, f.co.shop1), qint64(docs.rowCount()) + 1);
        // Begins at FROM so that it serves both the sum of the totals and the subquery of the
        // stock check.
        const QString live = QStringLiteral(" FROM Vouchers v WHERE v.voucher_number IS NOT NULL AND COALESCE(v.Voucher_Canceled, 0) = 0");
        const Money total = f.money(QStringLiteral("SELECT COALESCE(SUM(v.voucher_totalvalue), 0)") + live);
        QCOMPARE(f.balance(f.customer), total);
        QCOMPARE(f.money(QStringLiteral("SELECT Customer_VouchersSum FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}), total);
        // Lines of cancelled documents are still in the table, so the sum must be limited to the
        // live ones.
        for (qint64 p : {f.product1, f.product2})
            QCOMPARE(f.stock(p, f.co.storage1),
                     -f.money(QStringLiteral("SELECT COALESCE(SUM(d.voucherdetail_quantity), 0) FROM VouchersDetails d WHERE d.voucherdetail_product_id = :p"
                                             " AND d.voucherdetail_voucher_id IN (SELECT v.Voucher_id") + live + u')',
                              {{QStringLiteral("p"), p}}));
    }

private slots:
    // A fresh setup for each test, as the checks expect numbers from 1 and balances from zero.
    void init() { f.setUp(); }

    // Sessions on one party and one series, each of 20 operations 14 new documents, 3 edits
    // and 3 cancels of its own documents: none fails, and the books hold.
    void newEditsAndCancelsAtOnceKeepTheBooks()
    {
        const int sessions = 8;
        const int perSession = 100;
        std::atomic<int> edits{0}, cancels{0};
        const SessionsRun run = inSessions(*f.tdb, sessions, [&](Database &db, int t) {
            const QString key = QStringLiteral("slot%1").arg(t);
            QList<qint64> mine;
            int failed = 0;
            for (int i = 0; i < perSession; ++i) {
                // 7 and 20 have no common factor, so any 20 operations in a row take each k from 0
                // to 19 once: 0-13 new, 14-16 edits, 17-19 cancels. t * 3 shifts the sessions
                // against each other so that they mix different work.
                const int k = (i * 7 + t * 3) % 20;
                int rv = 0;
                // With no document of its own yet, a session makes a new one instead. Session 5
                // starts at k = 15, an edit, and so inserts first.
                if (!mine.isEmpty() && k >= 14) {
                    const qsizetype at = (i * 13) % mine.size();
                    if (k < 17) {
                        // Passes the list's own element, so after a stored edit the list holds the
                        // new id.
                        rv = editDocument(db, ids(), key, &mine[at]);
                        edits += rv == 1;
                    } else {
                        rv = db.call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), ids().user}, {QStringLiteral("@Voucher_id"), mine.at(at)}})
                                 .returnValue;
                        if (rv == 1) {
                            // A cancelled document leaves the list, so no later edit or cancel
                            // picks it again.
                            mine.removeAt(at);
                            ++cancels;
                        }
                    }
                } else {
                    qint64 stored = 0;
                    rv = postDocument(db, ids(), key, i, 2, {}, &stored);
                    if (rv == 1)
                        mine << stored;
                }
                failed += rv != 1;
            }
            return failed;
        });
        qInfo("%d operations by %d sessions in %lld ms: %d edits, %d cancels", sessions * perSession, sessions, run.ms, int(edits), int(cancels));
        QVERIFY2(run.failures == 0, qPrintable(run.firstError));
        // Without this the test could pass without an edit or a cancel ever having been made.
        QVERIFY(edits > 0 && cancels > 0);
        checkMixConsistent();
    }

    void parallelSessionsGetConsecutiveNumbers()
    {
        const int sessions = 8;
        const int perSession = 200;
        const SessionsRun run = inSessions(*f.tdb, sessions, [&](Database &db, int t) {
            int failed = 0;
            for (int i = 0; i < perSession; ++i)
                failed += postDocument(db, ids(), QStringLiteral("slot%1").arg(t), i, 2) != 1;
            return failed;
        });
        qInfo("%d documents by %d sessions in %lld ms", sessions * perSession, sessions, run.ms);
        QVERIFY2(run.failures == 0, qPrintable(run.firstError));
        // 1600 different numbers whose highest is 1600 leave no room for a gap or a double.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(DISTINCT voucher_number) FROM Vouchers")), sessions * perSession);
        QCOMPARE(f.count(QStringLiteral("SELECT MAX(voucher_number) FROM Vouchers")), sessions * perSession);
        checkConsistent(2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp")), 0);
    }

    void killedInsertLeavesAllOrNothing()
    {
        const ConnectionSettings &s = f.tdb->settings();
        const Ids i = ids();
        // Joined with '|', so none of the parts may contain that character.
        const QString args = QStringList{s.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), s.database,
                                         QStringLiteral("%1:%2").arg(s.host).arg(s.port), s.user, QString::number(i.company), QString::number(i.user),
                                         QString::number(i.code), QString::number(i.storage), QString::number(i.customer), QString::number(i.product1),
                                         QString::number(i.product2)}
                                 .join(u'|');
        // The rounds share one database, so each check also covers what the earlier kills left
        // behind.
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KOVIRA_CRASH_ARGS"), args);
            child.setProcessEnvironment(env);
            // Error output goes through to the test's own, while standard output stays a pipe on
            // which the inserts are counted.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
            QVERIFY(child.waitForStarted());
            // Let a few documents through, then kill the child while it is inside an insert.
            int inserts = 0;
            const int killAt = 2 + round;
            while (inserts < killAt) {
                QVERIFY2(child.waitForReadyRead(20000), "the child stopped inserting");
                // Only whole lines are read; a piece of a line waits for the next round. The
                // "done" lines are read and dropped.
                while (child.canReadLine())
                    if (child.readLine().startsWith("insert"))
                        ++inserts;
            }
            // A pause of 0 to 2999 microseconds lets the kill fall at a different point of the
            // insert each time.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // Shows that the child died from the signal and did not end by itself beforehand.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            checkConsistent(kCrashLines);
            // The slot of the killed insert still holds its lines, or nothing: never half.
            const qint64 left = f.scratchRows(QStringLiteral("crash"));
            QVERIFY2(left == 0 || left == kCrashLines, qPrintable(QString::number(left)));
            // The next child uses the same key, and lines left here would end up in its first
            // document.
            f.db().exec(QStringLiteral("DELETE FROM VouchersDetailsTemp"));
        }
        // Makes sure the checks had stored documents to look at and not only empty headers.
        QVERIFY(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE voucher_number IS NOT NULL")) >= 2);
    }
};

int main(int argc, char *argv[])
{
    // Decided before any application object exists, because the child needs only a
    // QCoreApplication and must not run the tests.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return crashChild();
    }
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        // 77 is the exit code that common test runners can take as "skipped" rather than failed.
        return 77;
    }
    PostingConcurrencyTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_posting_concurrency.moc"
