// The procedure layer on the engine under test: parameters, outputs, result sets,
// atomicity, refusals, concurrency of numbering.
#include "database/Isolation.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "tests/support/TestMain.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace kovira;

namespace {

// One set of tables serves the whole class, and the tests lean on their constraints. NOT NULL on
// Row_text gives the engine error that failing inserts need, the UNIQUE key exposes a number
// handed out twice, and the deferred reference lets a dangling child pass its INSERT and fail at
// COMMIT. The {{ID}} and {{MONEY}} marks are not SQL: Schema::render must replace them for the
// engine under test before the script runs.
const QString createTables = QStringLiteral(
    "CREATE TABLE TestRows (Row_id {{ID}}, Row_text VARCHAR(50) NOT NULL, Row_amount {{MONEY}});\n"
    "CREATE TABLE TestCounters (Counter_series VARCHAR(10) PRIMARY KEY, Counter_next INTEGER NOT NULL);\n"
    "CREATE TABLE TestNumbered (Numbered_series VARCHAR(10) NOT NULL, Numbered_number INTEGER NOT NULL,\n"
    "  Numbered_line INTEGER NOT NULL, UNIQUE (Numbered_series, Numbered_number, Numbered_line));\n"
    "CREATE TABLE TestParents (Parent_id INTEGER PRIMARY KEY);\n"
    "CREATE TABLE TestChildren (Child_parent INTEGER REFERENCES TestParents (Parent_id) DEFERRABLE INITIALLY DEFERRED);\n");

// Covers the four kinds of parameter in one call. With @A = 41, @Text = "ab" and @B left out, it
// gives @Sum = 42, @Text = "abx", one row (41, "x") and the return value 7.
KOVIRA_PROCEDURE(TestEcho, false,
                 (QList<ParamSpec>{required(QStringLiteral("@A"), QMetaType::Int),
                                   in(QStringLiteral("@B"), QMetaType::QString, QStringLiteral("x")),
                                   out(QStringLiteral("@Sum"), QMetaType::Int),
                                   inOut(QStringLiteral("@Text"), QMetaType::QString)}),
                 [](ProcContext &ctx) {
                     ctx.setOutput(QStringLiteral("@Sum"), ctx.integer(QStringLiteral("@A")) + 1);
                     // The incoming @Text is read while the argument is built, before setOutput
                     // stores the new value under the same name.
                     ctx.setOutput(QStringLiteral("@Text"), ctx.text(QStringLiteral("@Text")) + ctx.text(QStringLiteral("@B")));
                     ctx.returnRows(QStringLiteral("SELECT :a AS First, :b AS Second"),
                                    {{QStringLiteral("a"), ctx.param(QStringLiteral("@A"))},
                                     {QStringLiteral("b"), ctx.param(QStringLiteral("@B"))}});
                     return 7;
                 });

// Reads its parameters by other spellings than declared: every spelling finds the same one.
KOVIRA_PROCEDURE(TestSpellings, false,
                 (QList<ParamSpec>{required(QStringLiteral("@Some_Value"), QMetaType::Int),
                                   in(QStringLiteral("@Other_value"), QMetaType::Int, 100),
                                   out(QStringLiteral("@Seen"), QMetaType::QString)}),
                 [](ProcContext &ctx) {
                     QStringList seen;
                     // The first four spellings aim at @Some_Value and the last two at
                     // @Other_value, so a call with 5 and no second value yields
                     // "5,5,5,5,100,100". The expected strings in the data table depend on this
                     // order.
                     for (const char *name : {"@Some_Value", "@some_value", "Some_Value", "@SOME_VALUE", "@Other_value", "other_VALUE"})
                         seen << QString::number(ctx.integer(QString::fromLatin1(name)));
                     // The output is set without "@" and in lower case on purpose: the test then
                     // checks that the result is still keyed "@Seen".
                     ctx.setOutput(QStringLiteral("seen"), seen.join(u','));
                     return 1;
                 });

// Writes a row, then fails or refuses when asked: nothing of it may stay.
KOVIRA_PROCEDURE(TestHalfWay, true,
                 (QList<ParamSpec>{in(QStringLiteral("@Mode"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Text"), QMetaType::QString, QStringLiteral("half"))}),
                 [](ProcContext &ctx) {
                     // The row goes in before the mode is looked at, so a failure or refusal below
                     // has real work to undo.
                     ctx.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES (:t)"),
                              {{QStringLiteral("t"), ctx.text(QStringLiteral("@Text"))}});
                     switch (ctx.integer(QStringLiteral("@Mode"))) {
                     // No break is needed here: fail leaves the body by throwing a DbError that
                     // carries -5. If it returned, control would run on into the refusal of case
                     // 2.
                     case 1:
                         ctx.fail(QStringLiteral("Αποτυχία στη μέση"), -5);
                     // A refusal is a result and not an exception: the caller gets -3 with
                     // rolledBack set, and the row written above is gone.
                     case 2:
                         return ctx.refuse(-3);
                     case 3: // an engine error half-way: NOT NULL violated
                         ctx.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES (NULL)"));
                         return 1;
                     default:
                         return 1;
                     }
                 });

// Writes one row as its last statement (@Mode 1: a row the table refuses), so it joins a
// caller's transaction without a savepoint.
KOVIRA_PROCEDURE(TestLastWrite, true,
                 (QList<ParamSpec>{in(QStringLiteral("@Mode"), QMetaType::Int, 0), in(QStringLiteral("@Text"), QMetaType::QString)}),
                 [](ProcContext &ctx) {
                     // Mode 1 binds a null of string type, which breaks NOT NULL on Row_text, so
                     // the body's single statement is the one that fails.
                     ctx.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES (:t)"),
                              {{QStringLiteral("t"), ctx.integer(QStringLiteral("@Mode")) == 1 ? QVariant(QMetaType::fromType<QString>())
                                                                                                : ctx.param(QStringLiteral("@Text"))}});
                     return 1;
                 });
// The comma expression makes the registration run while statics are initialised, before main, and
// the constant itself is not read. The registration holds only while the body's one write is its
// last step: without a savepoint nothing could undo an earlier write if a later one failed. A
// second write in TestLastWrite means giving this up.
[[maybe_unused]] const bool kLastWriteJoinsBare = (joinWithoutSavepoint(QStringLiteral("TestLastWrite")), true);

// Keeps its own row even though the inner call refuses.
KOVIRA_PROCEDURE(TestOuter, true, (QList<ParamSpec>{}), [](ProcContext &ctx) {
    // Written before the inner call, so the test can tell a rollback to the inner call's start
    // from a rollback of everything.
    ctx.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES ('outer')"));
    const ProcResult inner = ctx.call(QStringLiteral("TestHalfWay"), {{QStringLiteral("@Mode"), 2},
                                                                      {QStringLiteral("@Text"), QStringLiteral("inner")}});
    // Returns 1 only when the inner refusal arrived as the plain code -3, so the test sees both
    // that the refusal was reported and that it did not throw.
    return inner.returnValue == -3 ? 1 : 0;
});

// Takes the next number of a series first, then writes three lines under it.
KOVIRA_PROCEDURE(TestNextNumber, true,
                 (QList<ParamSpec>{required(QStringLiteral("@Series"), QMetaType::QString),
                                   out(QStringLiteral("@Number"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const QVariantMap s{{QStringLiteral("s"), ctx.text(QStringLiteral("@Series"))}};
                     // The increment and the read are one statement, so no other writer can slip
                     // between them. A counter at 1 becomes 2 and the statement returns 2 - 1 = 1,
                     // the number now taken. The change is part of the call's transaction: if the
                     // call is rolled back the number goes back too, and the series keeps no gap.
                     const QVariant n = ctx.scalar(QStringLiteral("UPDATE TestCounters SET Counter_next = Counter_next + 1 "
                                                                  "WHERE Counter_series = :s RETURNING Counter_next - 1"),
                                                   s);
                     // With no counter row for the series, the UPDATE touches nothing, RETURNING
                     // yields no row and the value is invalid. The call is refused with -1 before
                     // a line is written.
                     if (!n.isValid())
                         return ctx.refuse(-1);
                     for (int line = 1; line <= 3; ++line)
                         ctx.exec(QStringLiteral("INSERT INTO TestNumbered VALUES (:s, :n, :l)"),
                                  {{QStringLiteral("s"), s.value(QStringLiteral("s"))},
                                   {QStringLiteral("n"), n},
                                   {QStringLiteral("l"), line}});
                     ctx.setOutput(QStringLiteral("@Number"), n);
                     return 1;
                 });

// The isolation its transaction runs at, as the server reports it.
QString isolationOf(ProcContext &ctx)
{
    // SQLite has no such setting to ask, so the name is a constant here. On that engine the
    // isolation tests therefore check that the calls work, not what the engine does.
    if (ctx.engine() == Engine::SQLite)
        return QStringLiteral("serializable"); // BEGIN IMMEDIATE: one writer at a time
    // PostgreSQL reports the level in lower case with a space, as in "read committed", and the
    // test data is spelled the same way.
    return ctx.scalar(QStringLiteral("SELECT current_setting('transaction_isolation')")).toString();
}

// Declares no isolation. Called by itself on PostgreSQL it is expected to report "serializable";
// called from TestIsolationDeclared it reports the level of the transaction it joined.
KOVIRA_PROCEDURE(TestIsolationDefault, true, (QList<ParamSpec>{out(QStringLiteral("@Isolation"), QMetaType::QString)}), [](ProcContext &ctx) {
    ctx.setOutput(QStringLiteral("@Isolation"), isolationOf(ctx));
    return 1;
});

// Counts when this procedure opens the transaction itself. Without this line the call would run at
// the default and the "read committed" row of the test would fail on PostgreSQL.
KOVIRA_PROCEDURE_ISOLATION(TestIsolationDeclared, ReadCommitted);
KOVIRA_PROCEDURE(TestIsolationDeclared, true, (QList<ParamSpec>{out(QStringLiteral("@Isolation"), QMetaType::QString)}), [](ProcContext &ctx) {
    const QString own = isolationOf(ctx);
    ctx.setOutput(QStringLiteral("@Isolation"), own);
    // A nested call joins the outer transaction whatever it declares.
    const ProcResult inner = ctx.call(QStringLiteral("TestIsolationDefault"));
    // The inner report must equal the outer one. If the nested call had got its own level, the
    // call would end with -1 instead of 1.
    return inner.output(QStringLiteral("@Isolation")).toString() == own ? 1 : ctx.refuse(-1);
});

// A reader: two plain reads, or a write or a locking read where it has no business.
KOVIRA_PROCEDURE(TestReader, false, (QList<ParamSpec>{in(QStringLiteral("@Mode"), QMetaType::Int, 0)}), [](ProcContext &ctx) {
    // Mode 0 makes two plain reads, 1 reads and then writes, 2 writes at once, 3 reads and then
    // asks for row locks. The order of the statements matters, since the test counts what is sent
    // for each mode.
    const qint64 mode = ctx.integer(QStringLiteral("@Mode"));
    // Here the write is the first statement, so no plain read has gone out before it. On
    // PostgreSQL it throws and nothing below is reached.
    if (mode == 2)
        ctx.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES ('by a reader')"));
    ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM TestRows"));
    // PostgreSQL refuses both the INSERT and SELECT ... FOR UPDATE in a read-only transaction, the
    // second because taking row locks counts as writing. SQLite has no FOR UPDATE, and the test
    // skips these modes there.
    if (mode == 1)
        ctx.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES ('by a reader')"));
    else if (mode == 3)
        ctx.select(QStringLiteral("SELECT Counter_series FROM TestCounters FOR UPDATE"));
    else
        ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM TestCounters"));
    return 1;
});

} // namespace

// Qt Test runs the slots in the order they are declared, once per row where a matching _data slot
// exists. They share one database and nothing empties it between tests, so a test must use a
// Row_text of its own, or delete its rows, before it can count on exact numbers.
class TestProcedures : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;

    // Counts over the whole table by exact text, on the main connection. A text reused by another
    // test or data row would be counted as well.
    qint64 rowCount(const QString &text)
    {
        return m_tdb->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TestRows WHERE Row_text = :t"),
                                  {{QStringLiteral("t"), text}}).toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        // Runs once, before the other slots. The procedures only register themselves by name; the
        // tables they write to do not exist until this script has run.
        m_tdb->db().execScript(Schema::render(createTables, int(test::engineUnderTest())));
    }

    void callReturnsValueOutputsAndRows()
    {
        const ProcResult r = m_tdb->db().call(QStringLiteral("TestEcho"),
                                              {{QStringLiteral("@A"), 41}, {QStringLiteral("@Text"), QStringLiteral("ab")}});
        QCOMPARE(r.returnValue, 7);
        QCOMPARE(r.output(QStringLiteral("@Sum")).toInt(), 42);
        // Read without "@", though the parameter is declared with it.
        QCOMPARE(r.output(QStringLiteral("Text")).toString(), QStringLiteral("abx")); // default of @B used
        QCOMPARE(r.resultSets.size(), 1);
        QCOMPARE(r.resultSet().rowCount(), 1);
        // PostgreSQL folds the unquoted aliases First and Second to lower case while SQLite keeps
        // them as written. Asking for "first" and "Second" holds on both only if column lookup
        // ignores case.
        QCOMPARE(r.resultSet().value(0, QStringLiteral("first")).toInt(), 41);
        QCOMPARE(r.resultSet().value(0, QStringLiteral("Second")).toString(), QStringLiteral("x"));
    }

    void parameterNamesAreCaseInsensitive()
    {
        // @Text is left out as well, which shows that an in-out parameter, unlike a required one,
        // may be missing from a call.
        const ProcResult r = m_tdb->db().call(QStringLiteral("testecho"), {{QStringLiteral("@a"), 1}, {QStringLiteral("b"), QStringLiteral("y")}});
        QCOMPARE(r.output(QStringLiteral("@SUM")).toInt(), 2);
    }

    // A writer that cannot take SQLite's write lock within its busy wait tries its BEGIN
    // again until the lock comes free, instead of failing before it wrote anything.
    void busyBeginIsTriedAgain()
    {
        if (test::engineUnderTest() != Engine::SQLite)
            QSKIP("a PostgreSQL BEGIN waits for no lock");
        auto writer = m_tdb->connect();
        // The writer's busy wait gives up at once and counts it.
        std::atomic<int> refusals{0};
        // For SQLite, Qt's driver handle is a QVariant that holds the sqlite3 pointer, so
        // constData points at that pointer and one dereference yields it. It stays valid only
        // while the connection is open.
        sqlite3 *h = *static_cast<sqlite3 *const *>(writer->connection().driver()->handle().constData());
        // SQLite keeps one busy handler per connection, so this replaces the wait the connection
        // had. Returning 0 tells SQLite to stop waiting and report busy at once. The lambda must
        // capture nothing to serve as a C callback, which is why the counter travels through the
        // void pointer.
        sqlite3_busy_handler(
            h,
            [](void *n, int) {
                static_cast<std::atomic<int> *>(n)->fetch_add(1);
                return 0;
            },
            &refusals);
        std::atomic<bool> locked{false}, done{false};
        // The thread opens a connection of its own, because a Qt database connection belongs to
        // the thread that made it and because the lock must be held by someone other than the
        // writer.
        std::thread holder([&] {
            auto db = m_tdb->connect();
            db->exec(QStringLiteral("BEGIN IMMEDIATE"));
            // Set only once BEGIN IMMEDIATE has returned, so the writer starts against a lock that
            // is surely held.
            locked = true;
            // The lock is kept until the writer has been turned away at least once, then released
            // so that a later try can succeed. Watching done as well lets the thread end if the
            // writer gives up without a refusal being counted.
            while (refusals.load() == 0 && !done.load())
                std::this_thread::yield();
            db->exec(QStringLiteral("COMMIT"));
        });
        while (!locked.load())
            std::this_thread::yield();
        QString error;
        // The error is kept and checked after the join. Leaving the function while the thread is
        // still joinable would end the whole program through std::terminate.
        try {
            writer->transaction(Database::Mode::Write, [&] {
                writer->exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES ('after a busy begin')"));
            });
        } catch (const DbError &e) {
            error = e.message();
        }
        // Must come before the join: with no refusal counted, the holder would otherwise spin
        // forever and the join would not return.
        done = true;
        holder.join();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Proves that the lock was really met. Without it the test would also pass if the first
        // BEGIN had simply succeeded.
        QVERIFY(refusals.load() > 0);
        QCOMPARE(rowCount(QStringLiteral("after a busy begin")), 1);
        m_tdb->db().exec(QStringLiteral("DELETE FROM TestRows WHERE Row_text = 'after a busy begin'"));
    }

    // The caller's and the body's spellings, with or without "@", in any case, name the
    // declared parameter; one left out takes its default.
    void everySpellingNamesTheSameParameter_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("seen");
        // @Other_value is left out here, so the last two figures are its default of 100; the other
        // rows pass both values.
        QTest::newRow("as declared") << "TestSpellings" << QVariantMap{{"@Some_Value", 5}} << "5,5,5,5,100,100";
        QTest::newRow("lower case, no @") << "testspellings" << QVariantMap{{"some_value", 6}, {"other_value", 7}} << "6,6,6,6,7,7";
        QTest::newRow("upper case") << "TESTSPELLINGS" << QVariantMap{{"@SOME_VALUE", 8}, {"@OTHER_VALUE", 9}} << "8,8,8,8,9,9";
        QTest::newRow("mixed") << "TestSpellings" << QVariantMap{{"@sOmE_vAlUe", 1}, {"Other_Value", 2}} << "1,1,1,1,2,2";
    }

    void everySpellingNamesTheSameParameter()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantMap, params);
        QFETCH(QString, seen);
        const ProcResult r = m_tdb->db().call(procedure, params);
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(QStringLiteral("@Seen")).toString(), seen);
        QCOMPARE(r.outputs.keys(), QStringList{QStringLiteral("@Seen")}); // keyed as declared
    }

    void badCallsNameWhatIsWrong_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("named");
        // The wanted kind and the name that the message must contain go together. The second row
        // passes a valid @A, so the unknown name is its one mistake; the third passes @B, so what
        // is missing can only be @A.
        QTest::newRow("unknown procedure") << "NoSuchProcedure" << QVariantMap{} << int(DbError::Kind::UnknownProcedure) << "NoSuchProcedure";
        QTest::newRow("unknown parameter") << "TestEcho" << QVariantMap{{"@A", 1}, {"@Bogus", 2}} << int(DbError::Kind::UnknownParameter) << "@Bogus";
        QTest::newRow("missing required") << "TestEcho" << QVariantMap{{"@B", "z"}} << int(DbError::Kind::MissingParameter) << "@A";
    }

    void badCallsNameWhatIsWrong()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantMap, params);
        QFETCH(int, kind);
        QFETCH(QString, named);
        try {
            m_tdb->db().call(procedure, params);
            // QFAIL records the failure and returns from the function; it throws nothing, so the
            // handler below does not swallow it.
            QFAIL("the call should have failed");
        } catch (const DbError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
    }

    void failureHalfWayLeavesNothing_data()
    {
        // For the rows that throw, the 0 under returnValue is a filler: the exception skips the
        // comparison.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("returnValue");
        QTest::newRow("procedure fails") << 1 << true << 0;
        QTest::newRow("procedure refuses") << 2 << false << -3;
        QTest::newRow("engine error") << 3 << true << 0;
    }

    void failureHalfWayLeavesNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, throws);
        QFETCH(int, returnValue);
        // A text per mode, "mode1" to "mode3", keeps the counts below apart from the rows that
        // earlier modes leave behind.
        const QString text = QStringLiteral("mode%1").arg(mode);
        bool threw = false;
        try {
            const ProcResult r = m_tdb->db().call(QStringLiteral("TestHalfWay"), {{QStringLiteral("@Mode"), mode}, {QStringLiteral("@Text"), text}});
            QCOMPARE(r.returnValue, returnValue);
            QVERIFY(r.rolledBack);
        } catch (const DbError &e) {
            threw = true;
            // Only mode 1 throws with a code the procedure chose. The error of mode 3 comes from
            // the engine, so its code is not compared.
            if (mode == 1)
                QCOMPARE(e.code(), -5);
        }
        QCOMPARE(threw, throws);
        QCOMPARE(rowCount(text), 0);
        // The connection is usable afterwards and a good call is kept.
        m_tdb->db().call(QStringLiteral("TestHalfWay"), {{QStringLiteral("@Text"), text}});
        QCOMPARE(rowCount(text), 1);
    }

    void innerRefusalUndoesOnlyItsOwnWork()
    {
        const ProcResult r = m_tdb->db().call(QStringLiteral("TestOuter"));
        // The 1 also says that the inner call came back with -3, since TestOuter returns 0 for
        // anything else.
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(rowCount(QStringLiteral("outer")), 1);
        QCOMPARE(rowCount(QStringLiteral("inner")), 0);
    }

    // Calls one after another in the caller's transaction, as a mass run makes them: each
    // failing or refused call undoes only its own row, whatever ran before it, and the rest
    // is committed. On PostgreSQL a call's savepoint is released with the next call's.
    void callsInOneTransactionUndoOnlyTheirOwnWork_data()
    {
        QTest::addColumn<QString>("calls");           // the modes of TestHalfWay, "o" for TestOuter
        QTest::addColumn<int>("postgresStatements");  // -1: not counted
        // BEGIN and COMMIT make 2, and each of the three calls adds a savepoint statement and its
        // INSERT, so 2 + 3 * 2 = 8. A release sent on its own for each call would push the count
        // above that.
        QTest::newRow("three good calls") << "000" << 2 + 3 * 2;
        QTest::newRow("a refusal between") << "020" << -1;
        QTest::newRow("an engine error between") << "030" << -1;
        QTest::newRow("a failure first, an error last") << "1003" << -1;
        QTest::newRow("nested refusals between") << "0o0o" << -1;
    }

    void callsInOneTransactionUndoOnlyTheirOwnWork()
    {
        QFETCH(QString, calls);
        QFETCH(int, postgresStatements);
        Database &db = m_tdb->db();
        // The data rows reuse the texts "call0", "call1" and "outer", so what the previous row
        // committed has to go first.
        db.exec(QStringLiteral("DELETE FROM TestRows"));
        db.countStatements = true;
        // The counter is read before and after and only the difference is used, so statements sent
        // earlier do not matter.
        const qint64 before = db.statementCount();
        db.transaction(Database::Mode::Write, [&] {
            for (qsizetype i = 0; i < calls.size(); ++i) {
                if (calls.at(i) == u'o') {
                    // Inside the lambda a failed QCOMPARE returns from the lambda alone: the
                    // failure is recorded, the transaction commits what it has and the checks
                    // below still run.
                    QCOMPARE(db.call(QStringLiteral("TestOuter")).returnValue, 1);
                    continue;
                }
                // Modes 1 and 3 throw. The error has to be caught inside the transaction's body,
                // because one that left it would roll back the good calls too; mode 2 only returns
                // a code.
                try {
                    db.call(QStringLiteral("TestHalfWay"), {{QStringLiteral("@Mode"), QString(calls.at(i)).toInt()},
                                                            {QStringLiteral("@Text"), QStringLiteral("call%1").arg(i)}});
                } catch (const DbError &) {
                }
            }
        });
        const qint64 sent = db.statementCount() - before;
        db.countStatements = false;
        // For "1003" this expects no row for call0 and call3 and one each for call1 and call2. The
        // "o" calls are checked by the two totals below.
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (calls.at(i) != u'o')
                QCOMPARE(rowCount(QStringLiteral("call%1").arg(i)), calls.at(i) == u'0' ? 1 : 0);
        QCOMPARE(rowCount(QStringLiteral("outer")), calls.count(u'o'));
        QCOMPARE(rowCount(QStringLiteral("inner")), 0);
        if (postgresStatements >= 0 && test::engineUnderTest() == Engine::PostgreSQL)
            QCOMPARE(sent, qint64(postgresStatements));
    }

    // A writer whose one write ends it joins without a savepoint: one statement per call.
    // When that write fails, SQLite has undone it alone and the caller keeps the rest;
    // PostgreSQL has ended the caller's transaction, and its COMMIT is refused, nothing kept.
    void aLastWriteJoinsWithoutASavepoint_data()
    {
        QTest::addColumn<QString>("calls"); // the modes of TestLastWrite
        QTest::newRow("good calls") << "000";
        // SQLite keeps call0 and call2. PostgreSQL turns down whatever follows the failed call1 in
        // that transaction, and the end result is that none of the three rows exists.
        QTest::newRow("a failed write between") << "010";
    }

    void aLastWriteJoinsWithoutASavepoint()
    {
        QFETCH(QString, calls);
        Database &db = m_tdb->db();
        db.exec(QStringLiteral("DELETE FROM TestRows"));
        db.countStatements = true;
        const qint64 before = db.statementCount();
        bool refused = false;
        // Two handlers with different jobs: the inner one swallows the error of a single call, so
        // the loop reaches the end and a COMMIT is tried; this one catches the refusal of that
        // COMMIT.
        try {
            db.transaction(Database::Mode::Write, [&] {
                for (qsizetype i = 0; i < calls.size(); ++i) {
                    try {
                        db.call(QStringLiteral("TestLastWrite"), {{QStringLiteral("@Mode"), QString(calls.at(i)).toInt()},
                                                                   {QStringLiteral("@Text"), QStringLiteral("call%1").arg(i)}});
                    } catch (const DbError &) {
                    }
                }
            });
        } catch (const DbError &) {
            refused = true;
        }
        const qint64 sent = db.statementCount() - before;
        db.countStatements = false;
        const bool failed = calls.contains(u'1');
        const bool postgres = test::engineUnderTest() == Engine::PostgreSQL;
        QCOMPARE(refused, failed && postgres);
        QVERIFY(!db.inTransaction());
        // The condition groups as (good call and not refused) ? 1 : 0, so a refused COMMIT expects
        // 0 rows even for the calls that succeeded.
        for (qsizetype i = 0; i < calls.size(); ++i)
            QCOMPARE(rowCount(QStringLiteral("call%1").arg(i)), calls.at(i) == u'0' && !refused ? 1 : 0);
        // Three good calls make 2 + 3 = 5 statements, on both engines. With savepoints the same
        // run would need more, so this is what shows that the bare join took place.
        if (!failed) // BEGIN, one statement per call, COMMIT
            QCOMPARE(sent, qint64(2 + calls.size()));
    }

    // An engine error the caller catches inside its own transaction: SQLite undid only that
    // statement and commits the rest; PostgreSQL aborted the transaction, whose COMMIT would
    // roll back in silence, so the caller is told and nothing is kept.
    void aSwallowedEngineErrorIsNeverCommittedInSilence()
    {
        Database &db = m_tdb->db();
        const QString text = QStringLiteral("beside an error");
        bool told = false;
        try {
            db.transaction(Database::Mode::Write, [&] {
                db.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES (:t)"), {{QStringLiteral("t"), text}});
                // Caught here so that the body ends normally and the transaction goes on to its
                // COMMIT, which is the moment under test.
                try {
                    db.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES (NULL)"));
                } catch (const DbError &) {
                }
            });
        } catch (const DbError &e) {
            told = true;
            // A retryable error would invite running the body again, and the same NULL would fail
            // the same way.
            QVERIFY(!e.isRetryable());
        }
        const bool postgres = test::engineUnderTest() == Engine::PostgreSQL;
        QCOMPARE(told, postgres);
        QCOMPARE(rowCount(text), postgres ? 0 : 1);
        QVERIFY(!db.inTransaction());
        db.call(QStringLiteral("TestHalfWay"), {{QStringLiteral("@Text"), text}});
        // One more than before: 0 + 1 on PostgreSQL, 1 + 1 on SQLite. It also shows that the
        // connection takes new work after the refused commit.
        QCOMPARE(rowCount(text), postgres ? 1 : 2);
    }

    void twoThreadsGetDistinctNumbers()
    {
        // The counter starts at 1, so the first number handed out is 1. The series is a primary
        // key, so this INSERT can succeed only once per database.
        m_tdb->db().exec(QStringLiteral("INSERT INTO TestCounters VALUES ('A', 1)"));
        const int perThread = 500;
        // Each thread appends to its own list, so the lists need no lock. The error text is shared
        // by both threads and is written under the mutex.
        QList<int> numbers[2];
        std::atomic<int> errors{0};
        QString firstError;
        std::mutex mutex;
        auto worker = [&](int t) {
            // An exception that left a thread's function would end the program, so a database
            // error is caught, counted and reported after the join. It also ends that thread's
            // loop.
            try {
                auto db = m_tdb->connect();
                for (int i = 0; i < perThread; ++i) {
                    // Both threads update the same counter row. A conflict that the call layer
                    // does not settle itself arrives here as a DbError and fails the test.
                    const ProcResult r = db->call(QStringLiteral("TestNextNumber"), {{QStringLiteral("@Series"), QStringLiteral("A")}});
                    numbers[t] << r.output(QStringLiteral("@Number")).toInt();
                }
            } catch (const DbError &e) {
                ++errors;
                std::lock_guard lock(mutex);
                firstError = e.message();
            }
        };
        std::thread a(worker, 0), b(worker, 1);
        a.join();
        b.join();
        QVERIFY2(errors == 0, qPrintable(firstError));
        QSet<int> all;
        for (const auto &list : numbers)
            for (int n : list)
                all.insert(n);
        // A thousand distinct values with least 1 and greatest 1000 can only be 1 to 1000 without
        // a gap, so the three comparisons together rule out both duplicates and lost numbers.
        QCOMPARE(all.size(), 2 * perThread);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 2 * perThread);
        // 3 lines for each of 1000 numbers make 3000. The table is counted whole, so no other test
        // may write to it.
        QCOMPARE(m_tdb->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TestNumbered")).toInt(), 3 * 2 * perThread);
    }

    void writersRunAtTheirDeclaredIsolation_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("postgres");
        QTest::newRow("undeclared") << QStringLiteral("TestIsolationDefault") << QStringLiteral("serializable");
        QTest::newRow("read committed") << QStringLiteral("TestIsolationDeclared") << QStringLiteral("read committed");
    }

    void writersRunAtTheirDeclaredIsolation()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, postgres);
        const ProcResult r = m_tdb->db().call(procedure);
        QCOMPARE(r.returnValue, 1);
        // SQLite is expected to say "serializable" for both rows, because isolationOf returns that
        // constant there.
        QCOMPARE(r.output(QStringLiteral("@Isolation")).toString(),
                 test::engineUnderTest() == Engine::PostgreSQL ? postgres : QStringLiteral("serializable"));
    }

    // A COMMIT the engine refuses (a deferred key checked only then) keeps nothing, leaves
    // the connection ready for the next transaction and draws no warning about a ROLLBACK
    // of a transaction PostgreSQL has already ended.
    void refusedCommitKeepsNothingAndWarnsNothing()
    {
        // Has to be set before the transactions run: from here on a warning that matches the
        // pattern fails this test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("transaction")));
        Database &db = m_tdb->db();
        try {
            db.transaction(Database::Mode::Write, [&] {
                db.exec(QStringLiteral("INSERT INTO TestRows (Row_text) VALUES ('before commit')"));
                // Parent 99 does not exist, but the key is deferred, so the INSERT itself passes
                // and the fault shows at COMMIT. On SQLite this relies on foreign keys being
                // switched on for the connection, since the engine does not enforce them by
                // default.
                db.exec(QStringLiteral("INSERT INTO TestChildren (Child_parent) VALUES (99)"));
            });
            QFAIL("the commit of a dangling key went through");
        } catch (const DbError &e) {
            QVERIFY(!e.isRetryable());
        }
        // The engines differ here: after such a refusal SQLite keeps the transaction open until it
        // is rolled back, while PostgreSQL has ended it. The connection must be out of the
        // transaction either way.
        QVERIFY(!db.inTransaction());
        QCOMPARE(rowCount(QStringLiteral("before commit")), 0);
        // The same child now commits because its parent goes in with it. The count of 1 below
        // shows that the first attempt left no child behind.
        db.transaction(Database::Mode::Write, [&] {
            db.exec(QStringLiteral("INSERT INTO TestParents (Parent_id) VALUES (99)"));
            db.exec(QStringLiteral("INSERT INTO TestChildren (Child_parent) VALUES (99)"));
        });
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TestChildren")).toInt(), 1);
    }

    // On PostgreSQL a reader's plain reads go without BEGIN and COMMIT, one round trip each;
    // anything else opens the read-only transaction first, which refuses it as before.
    void readersReadInOneRoundTripAndWriteNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("postgresStatements");
        QTest::newRow("two plain reads") << 0 << false << 2;
        // The read, BEGIN READ ONLY, the refused statement, ROLLBACK.
        QTest::newRow("a write after a read") << 1 << true << 4;
        // BEGIN READ ONLY, the refused INSERT and ROLLBACK: one fewer than the row above, because
        // no plain read goes first.
        QTest::newRow("a write first") << 2 << true << 3;
        QTest::newRow("a locking read") << 3 << true << 4;
    }

    void readersReadInOneRoundTripAndWriteNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QFETCH(int, postgresStatements);
        const bool postgres = test::engineUnderTest() == Engine::PostgreSQL;
        if (!postgres && refused)
            QSKIP("SQLite's reader transaction (BEGIN DEFERRED) does not refuse writes");
        QTest::failOnWarning(QRegularExpression(QStringLiteral("transaction")));
        Database &db = m_tdb->db();
        db.countStatements = true;
        const qint64 before = db.statementCount();
        bool threw = false;
        try {
            QCOMPARE(db.call(QStringLiteral("TestReader"), {{QStringLiteral("@Mode"), mode}}).returnValue, 1);
        } catch (const DbError &) {
            threw = true;
        }
        // Taken before the checks below, whose own queries would otherwise be counted.
        const qint64 sent = db.statementCount() - before;
        db.countStatements = false;
        QCOMPARE(threw, refused);
        QVERIFY(!db.inTransaction());
        QCOMPARE(rowCount(QStringLiteral("by a reader")), 0);
        // BEGIN and COMMIT around the two reads on SQLite.
        QCOMPARE(sent, postgres ? qint64(postgresStatements) : qint64(4));
        // The connection goes on: a writer after it commits.
        db.call(QStringLiteral("TestHalfWay"), {{QStringLiteral("@Text"), QStringLiteral("after a reader")}});
        QCOMPARE(rowCount(QStringLiteral("after a reader")), 1);
        // Each data row expects exactly one such row, so it is removed before the next one runs.
        db.exec(QStringLiteral("DELETE FROM TestRows WHERE Row_text = 'after a reader'"));
    }

    void moneyAndDatesRoundTrip_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("cents") << "12.34";
        QTest::newRow("four decimals") << "0.0001";
        QTest::newRow("above 2^20") << "2000000.345";
        QTest::newRow("large") << "98765432109.9999";
        QTest::newRow("negative") << "-2.345";
    }

    void moneyAndDatesRoundTrip()
    {
        // The amount serves twice, as the value and, in its text form, as the key that finds the
        // row again. Two data rows with the same amount would spoil the sum below.
        QFETCH(QString, amount);
        const Money m = Money::fromString(amount);
        m_tdb->db().exec(QStringLiteral("INSERT INTO TestRows (Row_text, Row_amount) VALUES (:t, :m)"),
                         {{QStringLiteral("t"), amount}, {QStringLiteral("m"), QVariant::fromValue(m)}});
        const QVariant back = m_tdb->db().scalar(QStringLiteral("SELECT Row_amount FROM TestRows WHERE Row_text = :t"),
                                                 {{QStringLiteral("t"), amount}});
        // Compared as Money and not as QVariant, so the type a driver chooses for the column does
        // not matter.
        QCOMPARE(Money::fromVariant(back), m);
        // Sums stay exact at cents.
        const QVariant sum = m_tdb->db().scalar(QStringLiteral("SELECT SUM(Row_amount) * 2 FROM TestRows WHERE Row_text = :t"),
                                                {{QStringLiteral("t"), amount}});
        // For 12.34 both sides are 24.68. The sum covers the single row stored under this key.
        QCOMPARE(Money::fromVariant(sum), m * 2);
    }

    // Figures come back as numbers on both engines, never as text a reader must parse
    // cell by cell, and read exactly through Money to the fourth decimal: a value past
    // four decimals rounds half away from zero like the exact one.
    void figuresArriveAsNumbers_data()
    {
        QTest::addColumn<QString>("expression"); // over Row_amount
        QTest::addColumn<QString>("amount");     // empty: NULL
        QTest::addColumn<QString>("expected");   // at four decimals, or "null"
        QTest::newRow("four decimals") << "Row_amount" << "12.3456" << "12.3456";
        QTest::newRow("negative") << "Row_amount" << "-0.0001" << "-0.0001";
        // Fifteen significant digits, as many as a double is sure to carry through unchanged.
        QTest::newRow("largest held") << "Row_amount" << "99999999999.9999" << "99999999999.9999";
        QTest::newRow("largest negative") << "Row_amount" << "-99999999999.9999" << "-99999999999.9999";
        QTest::newRow("null") << "Row_amount" << "" << "null";
        QTest::newRow("null in a sum") << "SUM(Row_amount)" << "" << "null";
        QTest::newRow("null made zero") << "COALESCE(Row_amount, 0) + 1" << "" << "1.0000";
        // 0.5 * 2.0001 is 1.00005, exactly half a unit past the fourth decimal, so it goes up to
        // 1.0001; the negative twin goes to -1.0001. The row after them gives 0.00004, below the
        // half, and becomes 0.0000.
        QTest::newRow("half at the fifth decimal") << "Row_amount * 2.0001" << "0.5" << "1.0001";
        QTest::newRow("negative half at the fifth decimal") << "Row_amount * 2.0001" << "-0.5" << "-1.0001";
        QTest::newRow("below the half") << "Row_amount * 0.4" << "0.0001" << "0.0000";
        QTest::newRow("a sum of cents") << "SUM(Row_amount) * 3" << "0.1" << "0.3000";
    }
    void figuresArriveAsNumbers()
    {
        QFETCH(QString, expression);
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        Database &db = m_tdb->db();
        // The tag keeps each data row to its own record, which the SUM expressions need. With the
        // prefix it must fit the 50 characters of Row_text, a limit PostgreSQL enforces.
        const QString key = QStringLiteral("fig ") + QString::fromUtf8(QTest::currentDataTag());
        // An empty amount stands for NULL, sent as a null of string type; other amounts are bound
        // as Money.
        const QVariant stored = amount.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant::fromValue(Money::fromString(amount));
        db.exec(QStringLiteral("INSERT INTO TestRows (Row_text, Row_amount) VALUES (:t, :m)"), {{QStringLiteral("t"), key}, {QStringLiteral("m"), stored}});
        // The expression is SQL text from the table above and cannot be a bound value, so it is
        // pasted in; the key stays a parameter.
        const QString sql = QStringLiteral("SELECT %1 FROM TestRows WHERE Row_text = :t").arg(expression);
        const QVariant v = db.scalar(sql, {{QStringLiteral("t"), key}});
        // A NULL passes whatever type the driver gives it. On failure the message is the name of
        // the type that came back.
        QVERIFY2(v.isNull() || (v.metaType().id() != QMetaType::QString && v.metaType().id() != QMetaType::QByteArray), v.metaType().name());
        QCOMPARE(v.isNull() ? QStringLiteral("null") : Money::fromVariant(v).toString(4), expected);
        // A result set holds the same.
        const ResultSet rs = ResultSet::fromQuery(db.exec(sql, {{QStringLiteral("t"), key}}));
        QCOMPARE(rs.rows.at(0).at(0).isNull(), v.isNull());
        QCOMPARE(Money::fromVariant(rs.rows.at(0).at(0)), Money::fromVariant(v));
    }
};

// The class is defined in this source file and not in a header, so the moc output for its Q_OBJECT
// has to be included below, after the full definition.
KOVIRA_DB_TEST_MAIN(TestProcedures)
#include "tdb_procedures.moc"
