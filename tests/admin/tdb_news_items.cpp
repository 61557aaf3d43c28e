// News items against a news database of their own (a second database on the engine under
// test): signed, unsigned and failing scripts with their ExecutedNews rows, the 20 newest
// unseen items and the obligatory ones beyond them, closing blocked by an obligatory item
// until it runs (by anyone), a script changed after loading never being what runs, the
// marking kept to the user and never past an obligatory item, and the run's right.
#include "admin/model/NewsItems.h"
#include "tests/admin/UpdateTestKit.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::admin::news;

namespace {

// Returns the new company's id, which the users of a test are attached to.
qint64 addCompany(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n)") + db.dialect().returning(QStringLiteral("company_id")),
                     {{QStringLiteral("n"), name}})
        .toLongLong();
}

// The user starts without any right; init() grants the right to run items separately.
qint64 addUser(Database &db, qint64 company, const QString &name)
{
    return db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                    " VALUES (:c, :n, 'x')")
                         + db.dialect().returning(QStringLiteral("Security_User_id")),
                     {{QStringLiteral("c"), company}, {QStringLiteral("n"), name}})
        .toLongLong();
}

// Compares in lower case on both sides, because the scripts create "NewsProbe" unquoted: SQLite
// stores it as written, PostgreSQL as "newsprobe".
bool tableExists(Database &db, const QString &name)
{
    return db.scalar(db.engine() == Engine::SQLite
                         ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:n)")
                         : QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = lower(:n)"),
                     {{QStringLiteral("n"), name}})
               .toInt()
        > 0;
}

} // namespace

// Two databases work together here. The news database holds the items; the main one holds the
// users, their rights, their last seen item and the ExecutedNews rows. loadItems() reads from
// both, runItem() executes a loaded item in the main database after checking right and signature,
// and markSeen() and closeCheck() take the loaded list to decide how far a user has got.
class TestNewsItems : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_main, m_news;
    // addItem() signs with this pair and the tests hand its public half to runItem(), so a
    // signature counts only if it was made here.
    test::KeyPair m_key;
    // m_user, m_other and m_plain belong to the first company and m_foreign to the second. All but
    // m_plain may run items.
    qint64 m_user = 0, m_other = 0, m_plain = 0, m_foreign = 0;

    Database &main() { return m_main->db(); }
    Database &news() { return m_news->db(); }

    // An item; signed with the installation's key unless told otherwise.
    void addItem(qint64 id, const QString &script = {}, bool obligatory = false, bool sign = true, qint64 signAs = 0)
    {
        // The signature covers the item's id together with the script's bytes. signAs 0 means the
        // item's own id; any other value gives a genuine signature that belongs to a different
        // item.
        const QByteArray bytes = script.toUtf8();
        // The date grows with the id, so a higher id is also a newer item: id 25 is dated 26
        // January 2026. An item without a script gets NULL in its place and an empty signature.
        news().exec(QStringLiteral("INSERT INTO News (new_id, new_date, new_text, new_obligatory, New_btn_1_Caption, New_btn_1_Sql, new_signature)"
                                   " VALUES (:i, :d, :t, :o, :c, :s, :g)"),
                    {{QStringLiteral("i"), id},
                     {QStringLiteral("d"), QDate(2026, 1, 1).addDays(id)},
                     {QStringLiteral("t"), QStringLiteral("<b>Νέο %1</b>").arg(id)},
                     {QStringLiteral("o"), obligatory ? 1 : 0},
                     {QStringLiteral("c"), QStringLiteral("Εκτέλεση %1").arg(id)},
                     {QStringLiteral("s"), script.isEmpty() ? QVariant() : QVariant(script)},
                     {QStringLiteral("g"), sign && !script.isEmpty() ? m_key.sign(signedBytes(signAs ? signAs : id, bytes)) : QByteArray()}});
    }
    // Reads through loadItems() with nothing seen yet, so the tests run what a user would have
    // loaded. An id that is not in the list gives an empty Item.
    Item item(qint64 id)
    {
        for (const Item &i : loadItems(news(), main(), 0))
            if (i.id == id)
                return i;
        return {};
    }
    int executedRows(qint64 id)
    {
        return main().scalar(QStringLiteral("SELECT COUNT(*) FROM ExecutedNews WHERE ExecutedNew_new_id = :i"), {{QStringLiteral("i"), id}}).toInt();
    }

private slots:
    void init()
    {
        m_main = std::make_unique<test::TestDatabase>();
        // This database gets its tables from createNewsSchema(), which must run before the first
        // addItem().
        m_news = std::make_unique<test::TestDatabase>(false);
        createNewsSchema(news());
        const qint64 one = addCompany(main(), QStringLiteral("Πρώτη"));
        const qint64 two = addCompany(main(), QStringLiteral("Δεύτερη"));
        m_user = addUser(main(), one, QStringLiteral("user"));
        m_other = addUser(main(), one, QStringLiteral("other"));
        m_plain = addUser(main(), one, QStringLiteral("plain"));
        m_foreign = addUser(main(), two, QStringLiteral("foreign"));
        // m_plain is left out on purpose; userWithoutTheRightRefused depends on it.
        for (qint64 u : {m_user, m_other, m_foreign})
            test::grantMenuRight(main(), u, QString::fromLatin1(RunRight), QStringLiteral("Νέα"));
    }
    void cleanup()
    {
        m_news.reset();
        m_main.reset();
    }

    void runs_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<qint64>("signAs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("recorded");
        // Creates a table and fills it, so that a script which got even partly through leaves a
        // trace. The failing rows append their error after these statements, which means work
        // already done has to be undone.
        const QString probe = QStringLiteral("CREATE TABLE NewsProbe (x INTEGER);\nINSERT INTO NewsProbe VALUES (1);\n");
        QTest::newRow("signed") << probe << true << qint64(0) << int(RunOutcome::Kind::Executed) << true;
        QTest::newRow("unsigned") << probe << false << qint64(0) << int(RunOutcome::Kind::NotSigned) << false;
        QTest::newRow("signed for another item") << probe << true << qint64(99) << int(RunOutcome::Kind::NotSigned) << false;
        // This script runs without an engine error and reports its failure as a selected text, so
        // it expects ScriptError, while the unknown table in the next row expects Failed.
        QTest::newRow("reports its failure") << probe + QStringLiteral("SELECT 'VORLANE_ERROR: no data';\n") << true << qint64(0)
                                             << int(RunOutcome::Kind::ScriptError) << false;
        QTest::newRow("engine error") << probe + QStringLiteral("INSERT INTO NoSuchTable VALUES (1);\n") << true << qint64(0)
                                      << int(RunOutcome::Kind::Failed) << false;
    }
    void runs()
    {
        QFETCH(QString, script);
        QFETCH(bool, sign);
        QFETCH(qint64, signAs);
        QFETCH(int, kind);
        QFETCH(bool, recorded);
        addItem(7, script, true, sign, signAs);
        const RunOutcome r = runItem(main(), m_user, item(7), m_key.publicPem());
        // The kind travels through the data table as an int, so both sides are compared as
        // numbers.
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(executedRows(7), recorded ? 1 : 0);
        // Nothing of a refused or failed script stays.
        QCOMPARE(tableExists(main(), QStringLiteral("NewsProbe")), recorded);
        // The user gets a fixed message, not the text the script selected.
        if (kind == int(RunOutcome::Kind::ScriptError))
            QCOMPARE(r.message, QStringLiteral("ERROR_CONTACT_VORLANE"));
        // The record names the user who ran the item. A fresh load then shows it as executed, with
        // the mark in front of the button's caption.
        if (recorded) {
            QCOMPARE(main().scalar(QStringLiteral("SELECT ExecutedNew_user_id FROM ExecutedNews")).toLongLong(), m_user);
            const Item again = item(7);
            QVERIFY(again.executed);
            QCOMPARE(again.buttonCaption(), QStringLiteral("EXECUTED - Εκτέλεση 7"));
        }
    }

    void noticeReportsFailure()
    {
        if (main().engine() != Engine::PostgreSQL)
            QSKIP("notices are the server's");
        // Here the marker arrives as a notice and without the colon used in runs_data(), so
        // neither a result row nor the colon is needed to detect it. The table created just before
        // must be gone again.
        addItem(3, QStringLiteral("CREATE TABLE NewsProbe (x INTEGER);\nDO $$ BEGIN RAISE NOTICE 'VORLANE_ERROR missing'; END $$;\n"));
        const RunOutcome r = runItem(main(), m_user, item(3), m_key.publicPem());
        QCOMPARE(r.kind, RunOutcome::Kind::ScriptError);
        QCOMPARE(executedRows(3), 0);
        QVERIFY(!tableExists(main(), QStringLiteral("NewsProbe")));
    }

    // The second run of an item (another user who loaded it before the first ran) finds it.
    void secondRunFindsItExecuted()
    {
        // IF NOT EXISTS lets the script succeed twice, so a second run would not fail but add a
        // second row. The count of 1 below therefore proves that it did not run.
        addItem(4, QStringLiteral("CREATE TABLE IF NOT EXISTS NewsProbe (x INTEGER);\nINSERT INTO NewsProbe VALUES (1);\n"));
        // Both runs use this one copy, which still says "not executed". The second can only learn
        // of the first from the main database at the moment it runs.
        const Item loadedByBoth = item(4);
        QCOMPARE(runItem(main(), m_user, loadedByBoth, m_key.publicPem()).kind, RunOutcome::Kind::Executed);
        QCOMPARE(runItem(main(), m_other, loadedByBoth, m_key.publicPem()).kind, RunOutcome::Kind::AlreadyExecuted);
        QCOMPARE(main().scalar(QStringLiteral("SELECT COUNT(*) FROM NewsProbe")).toInt(), 1);
        QCOMPARE(executedRows(4), 1);
    }

    // What runs is the bytes checked: a row changed on the server after loading does not
    // run, and bytes changed in memory no longer verify.
    void changedScriptNeverRuns()
    {
        addItem(5, QStringLiteral("CREATE TABLE NewsGood (x INTEGER);\n"));
        Item loaded = item(5);
        // Changes the row only on the server; the loaded copy keeps its bytes and their signature.
        news().exec(QStringLiteral("UPDATE News SET New_btn_1_Sql = 'CREATE TABLE NewsEvil (x INTEGER);' WHERE new_id = 5"));
        Item tampered = loaded;
        // The copy keeps the signature of the original script, which no longer fits the new bytes.
        tampered.script = QByteArrayLiteral("CREATE TABLE NewsEvil (x INTEGER);\n");
        QCOMPARE(runItem(main(), m_user, tampered, m_key.publicPem()).kind, RunOutcome::Kind::NotSigned);
        QVERIFY(!tableExists(main(), QStringLiteral("NewsEvil")));
        // The loaded item still runs, and it creates the table of the script that was signed,
        // although the server's row now says something else.
        QCOMPARE(runItem(main(), m_user, loaded, m_key.publicPem()).kind, RunOutcome::Kind::Executed);
        QVERIFY(tableExists(main(), QStringLiteral("NewsGood")));
        QVERIFY(!tableExists(main(), QStringLiteral("NewsEvil")));
    }

    void userWithoutTheRightRefused()
    {
        // The item is properly signed, so the missing right is the only reason left to refuse it.
        addItem(6, QStringLiteral("CREATE TABLE NewsProbe (x INTEGER);\n"));
        const RunOutcome r = runItem(main(), m_plain, item(6), m_key.publicPem());
        QCOMPARE(r.kind, RunOutcome::Kind::NoRight);
        QCOMPARE(r.message, QStringLiteral("Δεν έχετε δικαίωμα για αυτή τη διαδικασία."));
        QVERIFY(!tableExists(main(), QStringLiteral("NewsProbe")));
        QCOMPARE(executedRows(6), 0);
    }

    void twentyNewestLoaded()
    {
        for (qint64 id = 1; id <= 25; ++id)
            addItem(id);
        // Nothing is seen yet, so all 25 items qualify and the limit decides: newest first, from
        // 25 down to 6, which makes 20.
        const QList<Item> items = loadItems(news(), main(), lastSeen(main(), m_user));
        QCOMPARE(items.size(), 20);
        QCOMPARE(items.first().id, qint64(25));
        QCOMPARE(items.last().id, qint64(6)); // the form opens on it
    }

    void obligatoryBeyondTheTwentyLoaded()
    {
        for (qint64 id = 1; id <= 25; ++id)
            addItem(id, id == 2 ? QStringLiteral("CREATE TABLE NewsProbe (x INTEGER);\n") : QString(), id == 2);
        // The 20 newest again end at 6, so item 2 would fall outside. Being obligatory and not yet
        // executed, it is added as the 21st and stands last.
        QList<Item> items = loadItems(news(), main(), 0);
        QCOMPARE(items.size(), 21);
        QCOMPARE(items.last().id, qint64(2));
        // Marking the newest stops below it, so it stays unseen.
        QCOMPARE(markSeen(main(), m_user, 25, items), qint64(1));
        QCOMPARE(closeCheck(main(), m_user, items), CloseCheck::ObligatoryLeft);
        // Once it ran (here by another user), marking goes on and the form may close.
        QCOMPARE(runItem(main(), m_other, items.last(), m_key.publicPem()).kind, RunOutcome::Kind::Executed);
        // The list has not been loaded again since the run, so closeCheck() must have looked the
        // execution up in the main database. What still keeps the form open is only the marking.
        QCOMPARE(closeCheck(main(), m_user, items), CloseCheck::MarkFirst);
        QCOMPARE(markSeen(main(), m_user, 25, items), qint64(25));
        QCOMPARE(closeCheck(main(), m_user, items), CloseCheck::Close);
        // With the mark at 25 nothing is unseen, and the obligatory item no longer comes back
        // because it has run.
        QCOMPARE(loadItems(news(), main(), lastSeen(main(), m_user)).size(), 0);
    }

    void markingIsTheUsersOwn()
    {
        for (qint64 id = 1; id <= 3; ++id)
            addItem(id);
        const QList<Item> items = loadItems(news(), main(), 0);
        // Gives the second user a mark of his own. The three users then expect 3, 0 and 1, so a
        // mark written for a whole company or for everyone would show.
        main().exec(QStringLiteral("UPDATE Security_Users SET Security_User_LastNew_id = 1 WHERE Security_User_id = :u"),
                    {{QStringLiteral("u"), m_other}});
        QCOMPARE(markSeen(main(), m_foreign, 3, items), qint64(3));
        QCOMPARE(lastSeen(main(), m_foreign), qint64(3));
        QCOMPARE(lastSeen(main(), m_user), qint64(0));
        QCOMPARE(lastSeen(main(), m_other), qint64(1));
        // Never backwards.
        QCOMPARE(markSeen(main(), m_foreign, 2, items), qint64(3));
    }
};

KOVIRA_DB_TEST_MAIN(TestNewsItems)
#include "tdb_news_items.moc"
