// Recovery from a lost main connection on both engines: the server ends the client's
// session (PostgreSQL) or the database file is taken away (SQLite). The menu hides, the
// question comes back while the database is still away, and a reconnection brings back
// the shared lists, the rights and the session settings; an entry form with typed lines
// keeps them, a window without changes is closed.
#include "app/model/background/ConnectionLoss.h"
#include "app/model/background/Workers.h"
#include "app/ui/background/BackgroundServices.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/pick/model/SharedLookups.h"
#include "database/WalCheckpointer.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

using namespace kovira;
using namespace kovira::background;
using namespace kovira::test;

// Each test builds its own fixture, so none depends on the order they run in. The first test
// drives the whole chain through BackgroundServices with a real question box; the last two build
// ConnectionRecovery directly and replace its boxes with hooks, which lets them check one decision
// at a time.
class TestBackgroundRecovery : public QObject {
    Q_OBJECT

    // Takes the database away from the client; `keepAway` also stops new connections.
    static void takeAway(TestDatabase &t, Database &admin, Database &client)
    {
        if (client.engine() == Engine::PostgreSQL) {
            // pg_backend_pid() names the session that runs it, so it has to be asked on the
            // client's connection; asked on admin, it would give admin's own session.
            const qint64 pid = client.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            // New connections are barred before the session is ended. The other way round, a
            // reconnection could slip in between the two steps. An identifier cannot be a bound
            // parameter, so the database name is placed in double quotes.
            admin.exec(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(t.settings().database));
            QVERIFY(admin.scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}}).toBool());
        } else {
            // Renaming keeps the data, so bringBack can put the same file back; the suffix has to
            // be the same in both helpers.
            QVERIFY(QFile::rename(t.settings().database, t.settings().database + QStringLiteral(".away")));
        }
    }
    static void bringBack(TestDatabase &t, Database &admin)
    {
        // This only makes connecting possible again. A session that was ended on PostgreSQL stays
        // ended, and the client has to open a new one.
        if (t.settings().engine == Engine::PostgreSQL)
            admin.exec(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(t.settings().database));
        else
            QVERIFY(QFile::rename(t.settings().database + QStringLiteral(".away"), t.settings().database));
    }

private slots:
    void reconnectRestoresListsRightsAndKeepsTypedWork()
    {
        TestDatabase t;
        // PostgreSQL refuses to bar connections to the database the statement runs in.
        std::unique_ptr<Database> admin =
            t.settings().engine == Engine::PostgreSQL ? Database::open(postgresServer()) : t.connect();
        std::unique_ptr<Database> clientOwner = t.connect();
        Database &client = *clientOwner;
        const CompanyFixture f = makeCompany(t.db(), QStringLiteral("Α"), QStringLiteral("A"));
        t.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1)"
                                   " VALUES (:c, 'system', 'Region', '1')"),
                    {{QStringLiteral("c"), f.company}});
        // The session is filled by hand from the fixture's ids, before the lists and the rights
        // are loaded with it.
        Session session;
        session.Company_ID = int(f.company);
        session.User_ID = int(f.user);
        session.User_Shop_Id = QString::number(f.shop1);
        session.User_Shops2See_Ids = QString::number(f.shop1);
        SharedLookups lists(client, session);
        // openAll reports by text, and an empty string means success. The reopenSharedLists hook
        // below passes the same text on to the recovery.
        QCOMPARE(lists.openAll(), QString());
        UserRights rights;
        LoadUserRights(client, session, rights);

        QMdiArea mdi;
        auto *clean = mdi.addSubWindow(new QWidget);
        clean->setObjectName(QStringLiteral("clean"));
        auto *entry = new QWidget;
        auto *line = new QLineEdit(entry);
        line->setObjectName(QStringLiteral("typed_line"));
        line->setText(QStringLiteral("3 τεμ. κωδ. 1001"));
        // Setting text from code does not mark a window as modified, so the flag is set by hand.
        // The other window never gets it, and that is the difference the recovery has to act on.
        entry->setWindowModified(true);
        // A QPointer turns null when its window is deleted, so the checks at the end can look at a
        // window that may already be gone.
        QPointer<QMdiSubWindow> entryWindow = mdi.addSubWindow(entry);
        QPointer<QMdiSubWindow> cleanWindow = clean;
        mdi.show();

        bool menuVisible = true;
        // The first load of rights and lists was made directly above, so these count only the
        // calls that come through the hooks.
        int rightsLoads = 0, listLoads = 0;
        BackgroundHooks hooks;
        hooks.mdi = &mdi;
        hooks.db = &client;
        hooks.session = &session;
        hooks.setMenuVisible = [&](bool v) { menuVisible = v; };
        hooks.reloadRights = [&] {
            ++rightsLoads;
            LoadUserRights(client, session, rights);
        };
        hooks.reopenSharedLists = [&] {
            ++listLoads;
            return lists.openAll();
        };
        // Declared after the locals that the hooks capture by reference, so it is destroyed before
        // them, together with whatever is parented to it.
        QObject owner;
        BackgroundServices *services = BackgroundServices::start(hooks, &owner);
        ConnectionRecovery *recovery = services->recovery();
        // A short interval lets several rounds of question and attempt pass within the test's time
        // limits.
        recovery->ReconnectTimer1->setInterval(50);

        takeAway(t, *admin, client);
        // Stays false when nothing throws, so a loss that goes unnoticed fails the check after the
        // block. On PostgreSQL the INSERT meets the ended session; on SQLite the worker connection
        // is expected to throw before the INSERT is reached.
        bool lost = false;
        try {
            // SQLite in WAL mode keeps writing to a file that was taken away; the next
            // connection of a worker is what finds it gone.
            if (client.engine() == Engine::SQLite)
                openWorkerConnection(t.settings());
            client.exec(QStringLiteral("INSERT INTO BackupHistory (BackupHistory_FinishDate) VALUES (:d)"),
                        {{QStringLiteral("d"), QDateTime::currentDateTime()}});
        } catch (const DbError &e) {
            lost = recovery->handleError(e);
        }
        QVERIFY(lost);
        QVERIFY(!menuVisible);
        QVERIFY(recovery->isDisconnected());
        // handleError itself asks nothing; it leaves the timer running, and the question comes
        // from the timer's round.
        QVERIFY(recovery->ReconnectTimer1->isActive());

        int questions = 0;
        // A modal box holds up the code that opened it until it is answered, so the driver presses
        // OK each time. Any other modal widget, or another text, fails the test.
        ModalDriver driver([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Θα θέλατε να προσπαθήσετε να κάνετε επανασύνδεση;"));
            ++questions;
            box->button(QMessageBox::Ok)->click();
        });
        // Still away: OK keeps the menu hidden and the question comes back.
        QTRY_VERIFY_WITH_TIMEOUT(questions >= 1 && recovery->ReconnectTimer1->isActive(), 20000);
        QVERIFY(!menuVisible);
        QVERIFY(recovery->isDisconnected());
        // A failed attempt must not reopen the lists, since there is no connection to read them
        // from.
        QCOMPARE(listLoads, 0);

        // The spy is in place before the database returns, so the signal cannot be missed.
        QSignalSpy reconnected(recovery, &ConnectionRecovery::reconnected);
        bringBack(t, *admin);
        QVERIFY(reconnected.wait(20000));
        // At least one question belongs to a failed attempt and a later one to the attempt that
        // succeeded.
        QVERIFY(questions >= 2);
        QVERIFY(menuVisible);
        QVERIFY(!recovery->isDisconnected());
        // Exactly one load of each, however many attempts failed before it.
        QCOMPARE(rightsLoads, 1);
        QCOMPARE(listLoads, 1);
        // The lists object is the one opened before the loss, so its rows show that it was filled
        // again in place.
        QVERIFY(lists.list(QStringLiteral("Users"))->rowCount() >= 1);
        QVERIFY(lists.list(QStringLiteral("shopsStorages"))->rowCount() >= 1);
        // The same connection object works again, with the login's session settings.
        QCOMPARE(client.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Users WHERE Security_User_id = :u"),
                               {{QStringLiteral("u"), f.user}})
                     .toInt(),
                 1);
        // These settings belong to the session and are lost with it. A plain new connection would
        // by default answer "read committed" on PostgreSQL and 0 on SQLite, so the expected values
        // show that they were set again.
        if (client.engine() == Engine::PostgreSQL)
            QCOMPARE(client.scalar(QStringLiteral("SHOW transaction_isolation")).toString(), QStringLiteral("read uncommitted"));
        else
            QCOMPARE(client.scalar(QStringLiteral("PRAGMA read_uncommitted")).toInt(), 1);
        // Typed work survives; the window without changes was closed.
        QTRY_VERIFY(cleanWindow.isNull() || !cleanWindow->isVisible());
        QVERIFY(entryWindow && entryWindow->isVisible());
        QCOMPARE(entry->findChild<QLineEdit *>(QStringLiteral("typed_line"))->text(), QStringLiteral("3 τεμ. κωδ. 1001"));
    }

    // A connection opened again in place stores a document as before; on SQLite its
    // commits still leave the checkpoints to the file's checkpoint thread.
    void reopenedConnectionPostsAndLeavesCheckpointsToTheThread()
    {
        PostingFixture f;
        f.setUp();
        Database &db = f.db();
        QString error;
        // The reference taken above stays in use after this call, because the connection is
        // reopened inside the same Database object.
        QVERIFY2(reconnectInPlace(db, 5, &error), qPrintable(error));
        // A quantity of 2 at 10 gives the net and total value of 20 passed below; after posting,
        // the stock stands at -2 and the customer's balance at 20.
        f.line(0, f.product1, QStringLiteral("2"), QStringLiteral("10"));
        const QVariantMap values{{QStringLiteral("voucher_vouchercode_id"), f.salesCode}, {QStringLiteral("voucher_date"), f.date},
                                 {QStringLiteral("voucher_shopstorage_id"), f.co.storage1}, {QStringLiteral("voucher_Customer_ID"), f.customer},
                                 {QStringLiteral("voucher_netvalue"), QStringLiteral("20")}, {QStringLiteral("voucher_totalvalue"), QStringLiteral("20")}};
        const ProcResult r = db.call(QStringLiteral("VoucherStoreNew"), {{QStringLiteral("@User_ID"), f.co.user}, {QStringLiteral("@Values"), values}});
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(QStringLiteral("@Voucher_number")).toLongLong(), 1);
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-2));
        QCOMPARE(f.balance(f.customer), Money(20));
        // The posting is checked on both engines; the rest concerns the SQLite write-ahead log
        // only.
        if (db.engine() != Engine::SQLite)
            return;
        const std::shared_ptr<WalCheckpointer> thread = WalCheckpointer::serving(db.settings().database);
        QVERIFY(thread);
        // Read before the inserts, so that only a checkpoint made after this point can satisfy the
        // wait at the end.
        const qint64 before = thread->checkpoints();
        // About 1,500 pages in 100 commits: past the point where a commit wakes the thread.
        db.execScript(QStringLiteral("CREATE TABLE Filler (id INTEGER PRIMARY KEY, b BLOB);"));
        // Outside a transaction each INSERT commits by itself. 100 rows of 60,000 bytes are
        // 6,000,000 bytes, or about 1,465 pages of 4,096 bytes.
        for (int i = 0; i < 100; ++i)
            db.exec(QStringLiteral("INSERT INTO Filler (b) VALUES (randomblob(60000))"));
        // The checkpoint runs on another thread, so the count is polled instead of being read once
        // after the last commit.
        QTRY_VERIFY_WITH_TIMEOUT(thread->checkpoints() > before, 60000);
    }

    void otherErrorsAreShownAndKeepTheMenu()
    {
        TestDatabase t;
        Session session;
        bool menuVisible = true;
        QString shown;
        ConnectionRecovery::Hooks h;
        h.setMenuVisible = [&](bool v) { menuVisible = v; };
        h.showError = [&](const QString &text) { shown = text; };
        ConnectionRecovery recovery(t.db(), h);
        try {
            // The server answers this statement with an error while the connection keeps working,
            // so it must not count as a loss.
            t.db().exec(QStringLiteral("SELECT no_such_column FROM Security_Users"));
            QFAIL("the statement should fail");
        } catch (const DbError &e) {
            // False means the connection was not lost: the text goes to showError, the menu hook
            // is not used to hide anything, and no reconnection is scheduled.
            QVERIFY(!recovery.handleError(e));
        }
        QVERIFY(menuVisible);
        QVERIFY(!shown.isEmpty());
        QVERIFY(!recovery.ReconnectTimer1->isActive());
    }

    void declinedReconnectEndsTheProgram()
    {
        TestDatabase t;
        QString said;
        int ended = 0;
        ConnectionRecovery::Hooks h;
        // Stands in for the question box and answers no, so the test needs no ModalDriver.
        h.askReconnect = [] { return false; };
        h.showMessage = [&](const QString &text) { said = text; };
        h.endProgram = [&] { ++ended; };
        ConnectionRecovery recovery(t.db(), h);
        // The database is still reachable here; the error's Connection kind alone makes
        // handleError treat it as a loss.
        QVERIFY(recovery.handleError(DbError(DbError::Kind::Connection, QStringLiteral("x"))));
        // The timer's handler is called directly, so the test does not wait for the interval. With
        // the answer no, it shows the closing message and ends the program once.
        recovery.ReconnectTimer1Timer();
        QCOMPARE(ended, 1);
        QCOMPARE(said, QStringLiteral("Το Kovira θα τερματιστεί, δοκίμάστε να το ανοίξετε μόλις επανέλθει η σύνδεση στο ίντερνετ."));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
KOVIRA_DB_TEST_MAIN(TestBackgroundRecovery)
#include "tdb_background_recovery.moc"
