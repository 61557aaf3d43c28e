// Text search, id lists and the schema mechanism on the engine under test.
#include "database/GreekFold.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "tests/support/TestMain.h"

#include <QSqlRecord>

using namespace kovira;

// Runs the engine's text folding, LIKE search, id lists, schema upgrades and dialect helpers
// against a real database and checks the results. The first slot builds one shared database and
// fills TestNames, and the folding, search and id list tests then read those rows without changing
// them. Qt Test calls the private slots in turn, and a slot ending in _data supplies the rows for
// the slot of the same name. Tests that need an unfilled schema create their own database, so the
// shared one keeps its version.
class TestSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Valid only once initTestCase has set m_tdb.
    Database &db() { return m_tdb->db(); }

    // Sorts the rows because the queries have no ORDER BY. Expected lists must therefore be in
    // QStringList order: "50 off" comes before "50% off", since a space sorts below a percent
    // sign.
    QStringList names(const QString &sql, const QVariantMap &binds)
    {
        QStringList out;
        QSqlQuery &q = db().exec(sql, binds);
        while (q.next())
            out << q.value(0).toString();
        q.finish();
        out.sort();
        return out;
    }

    // Takes no binds, so callers must write literals into the SQL. All columns of all rows are
    // joined because the engines lay out their plans differently, and the caller only searches the
    // text for an index name.
    QString plan(const QString &sql)
    {
        QString text;
        const QString explain = db().engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
        QSqlQuery q(db().connection());
        q.exec(explain + sql);
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + u' ';
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        // The index is on the expression kfold(Name_text), so a query has to filter on that same
        // expression to use it.
        db().execScript(QStringLiteral("CREATE TABLE TestNames (Name_id INTEGER PRIMARY KEY, Name_text VARCHAR(100));\n"
                                       "CREATE INDEX IX_TestNames_Fold ON TestNames (kfold(Name_text));"));
        // Near twins sit side by side, such as "a_b" and "axb": an underscore left as a wildcard
        // would match both. The order matters too, as these rows get ids 1 to 12 and the id list
        // tests count on them.
        const QStringList rows{QStringLiteral("Παπαδόπουλος"), QStringLiteral("Παπαδοπούλου"), QStringLiteral("Γεωργίου"),
                               QStringLiteral("50% off"), QStringLiteral("50 off"), QStringLiteral("a_b"),
                               QStringLiteral("axb"), QStringLiteral("back\\slash"), QStringLiteral("backslash"),
                               QStringLiteral("O'Brien"), QStringLiteral("OBrien"), QStringLiteral("Ελληνική Εταιρεία")};
        int id = 1;
        for (const QString &r : rows)
            db().exec(QStringLiteral("INSERT INTO TestNames VALUES (:id, :t)"), {{QStringLiteral("id"), id++}, {QStringLiteral("t"), r}});
        // Enough rows that the planner prefers the index on a real engine.
        db().transaction(Database::Mode::Write, [&] {
            // Ids run from 1000 to 2999, clear of the rows above and of 99999, which a later test
            // needs to be unknown.
            for (int i = 0; i < 2000; ++i)
                db().exec(QStringLiteral("INSERT INTO TestNames VALUES (:id, :t)"),
                          {{QStringLiteral("id"), 1000 + i}, {QStringLiteral("t"), QStringLiteral("Όνομα %1").arg(i)}});
        });
        // Refreshes the planner's statistics after the bulk insert.
        if (db().engine() == Engine::PostgreSQL)
            db().exec(QStringLiteral("ANALYZE TestNames"));
    }

    void foldIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("capitals") << "ΠΑΠΑΔΟΠΟΥΛΟΣ";
        QTest::newRow("small, no accents") << "παπαδοπουλος";
        QTest::newRow("as written") << "Παπαδόπουλος";
        QTest::newRow("final sigma typed as sigma") << "παπαδοπουλοσ";
    }

    void foldIgnoresCaseAndAccents()
    {
        QFETCH(QString, typed);
        // Exactly one row may come back: "Παπαδοπούλου" shares the stem but has another ending, so
        // folding must not blur it.
        QCOMPARE(names(QStringLiteral("SELECT Name_text FROM TestNames WHERE kfold(Name_text) = kfold(:q)"), {{QStringLiteral("q"), typed}}),
                 QStringList{QStringLiteral("Παπαδόπουλος")});
        QCOMPARE(greekFold(typed), greekFold(QStringLiteral("Παπαδόπουλος")));
    }

    void foldIsTheSameOnEngineAndClient()
    {
        // Covers both cases, final sigma, accents, dialytika, Latin letters and digits. The check
        // is that engine and client agree, not what the folded text looks like.
        const QString all = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ αβγδεζηθικλμνξοπρστυφχψως ΆΈΉΊΌΎΏ άέήίόύώ ϊϋΐΰ ΪΫ ABCxyz Éé 123");
        QCOMPARE(db().scalar(QStringLiteral("SELECT kfold(:t)"), {{QStringLiteral("t"), all}}).toString(), greekFold(all));
        QVERIFY(db().scalar(QStringLiteral("SELECT kfold(NULL)")).isNull());
    }

    void foldedLookupUsesTheIndex()
    {
        // Steers the PostgreSQL planner away from a full scan, so the plan shows whether the index
        // can be used rather than whether it was judged cheaper.
        if (db().engine() == Engine::PostgreSQL)
            db().exec(QStringLiteral("SET enable_seqscan = off"));
        const QString p = plan(QStringLiteral("SELECT Name_text FROM TestNames WHERE kfold(Name_text) = kfold('abc')"));
        // PostgreSQL lowercases unquoted identifiers, so the index appears there as
        // ix_testnames_fold.
        QVERIFY2(p.contains(QLatin1String("IX_TestNames_Fold"), Qt::CaseInsensitive), qPrintable(p));
        if (db().engine() == Engine::PostgreSQL)
            db().exec(QStringLiteral("SET enable_seqscan = on"));
    }

    void likeMatchesSpecialCharactersLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "50%" << QStringList{"50% off"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        // The typed text is three characters, k\s. It must find "back\slash" but not "backslash",
        // where k and s are adjacent.
        QTest::newRow("backslash") << "k\\s" << QStringList{"back\\slash"};
        QTest::newRow("quote") << "o'b" << QStringList{"O'Brien"};
        QTest::newRow("greek, any case") << "ΕΤΑΙΡΕΙΑ" << QStringList{"Ελληνική Εταιρεία"};
        QTest::newRow("plain text") << "off" << QStringList{"50 off", "50% off"};
    }

    void likeMatchesSpecialCharactersLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // The pattern is folded after likeContains has built it, so its escapes must come through
        // kfold intact. The SQL itself sees a single backslash as the escape character.
        QCOMPARE(names(QStringLiteral("SELECT Name_text FROM TestNames WHERE kfold(Name_text) LIKE kfold(:p) ESCAPE '\\'"),
                       {{QStringLiteral("p"), likeContains(typed)}}),
                 found);
    }

    void idListsAreRowsOfABoundList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("count");
        QTest::newRow("three") << "1,3,5" << 3;
        QTest::newRow("one") << "2" << 1;
        // An empty list has to give zero rows, not a syntax error.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("unknown ids") << "1,99999" << 1;
    }

    void idListsAreRowsOfABoundList()
    {
        QFETCH(QString, list);
        QFETCH(int, count);
        QVERIFY(IdList::isValid(list));
        // The source is used as a table with an id column, and the whole list is bound as one
        // string, so the SQL text does not change with the number of ids.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM TestNames WHERE Name_id IN (SELECT id FROM %1)")
                                .arg(db().dialect().idListSource(QStringLiteral(":ids")));
        QCOMPARE(db().scalar(sql, {{QStringLiteral("ids"), list}}).toInt(), count);
    }

    void idListValidation_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits and commas") << "1,22,333" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("sql") << "1);DROP TABLE x;--" << false;
        QTest::newRow("trailing comma") << "1,2," << false;
        QTest::newRow("spaces") << "1, 2" << false;
        QTest::newRow("negative") << "-1" << false;
    }

    void idListValidation()
    {
        QFETCH(QString, list);
        QFETCH(bool, valid);
        QCOMPARE(IdList::isValid(list), valid);
    }

    void distinctIdListKeepsFirstOccurrence()
    {
        // Reading left to right, 3 and 1 are kept, the second 3 is dropped, 2 is kept and the last
        // 1 is dropped, which gives 3,1,2.
        QCOMPARE(IdList::distinct(QStringLiteral("3,1,3,2,1")), QStringLiteral("3,1,2"));
        QCOMPARE(IdList::split(QStringLiteral("4,5")), (QList<qint64>{4, 5}));
        QCOMPARE(IdList::join({7, 8}), QStringLiteral("7,8"));
    }

    void schemaRecordsItsVersionAndUpgradesOnlyOnce()
    {
        QCOMPARE(Schema::currentVersion(db()), Schema::latestVersion());
        QVERIFY(!Schema::needsUpgrade(db()));
        // An upgrade with nothing pending must leave the row count of SchemaVersion as it was.
        const int before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM SchemaVersion")).toInt();
        Schema::upgrade(db());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SchemaVersion")).toInt(), before);
    }

    void emptyDatabaseIsCreatedByTheSameScripts()
    {
        // Passing false gives a database with no schema applied, which the version 0 below
        // confirms.
        test::TestDatabase fresh(false);
        QCOMPARE(Schema::currentVersion(fresh.db()), 0);
        int steps = 0;
        // The callback keeps the last step reported, which must end equal to the number of
        // scripts.
        Schema::upgrade(fresh.db(), [&](int done, int total) {
            steps = done;
            QCOMPARE(total, int(Schema::scripts().size()));
        });
        QCOMPARE(steps, int(Schema::scripts().size()));
        QCOMPARE(Schema::currentVersion(fresh.db()), Schema::latestVersion());
        // The action log exists and takes a row.
        fresh.db().exec(QStringLiteral("INSERT INTO Logs (Log_User_id, Log_RealDate, Log_Description) VALUES (1, %1, 'x')")
                            .arg(fresh.db().dialect().now()));
    }

    void aScriptThatSortsBelowAnAppliedOneIsStillApplied()
    {
        // A branch merged late may carry a script numbered below one already applied.
        test::TestDatabase fresh(false);
        const Schema::Script one{1, QStringLiteral("one"), QStringLiteral("CREATE TABLE Late1 (x INTEGER);")};
        const Schema::Script two{2, QStringLiteral("two"), QStringLiteral("CREATE TABLE Late2 (x INTEGER);")};
        const Schema::Script three{3, QStringLiteral("three"), QStringLiteral("CREATE TABLE Late3 (x INTEGER);")};
        Schema::apply(fresh.db(), {one, three});
        // Script two is pending although version 3 is already applied, so comparing against the
        // highest version alone would miss it.
        QCOMPARE(Schema::pending(fresh.db(), {one, two, three}).size(), 1);
        int total = 0;
        // The scripts are passed in reverse and two are already applied, so the reported total
        // counts only the one still to run.
        Schema::apply(fresh.db(), {three, two, one}, [&](int, int t) { total = t; });
        QCOMPARE(total, 1);
        QVERIFY(Schema::pending(fresh.db(), {one, two, three}).isEmpty());
        fresh.db().exec(QStringLiteral("INSERT INTO Late2 (x) VALUES (1)"));
        // The version is the highest number applied, 3, not that of the script run last, 2.
        QCOMPARE(Schema::currentVersion(fresh.db()), 3);
    }

    void renderKeepsEachEnginesLinesOnly()
    {
        // A marked line loses its marker on its own engine and disappears, newline included, on
        // the other. Unmarked lines stay on both, with {{MONEY}} replaced.
        const QString text = QStringLiteral("--@sqlite SELECT 1;\n--@postgres SELECT 2;\nSELECT {{MONEY}};");
        QCOMPARE(Schema::render(text, int(Engine::SQLite)), QStringLiteral("SELECT 1;\nSELECT NUMERIC(19,4);"));
        QCOMPARE(Schema::render(text, int(Engine::PostgreSQL)), QStringLiteral("SELECT 2;\nSELECT NUMERIC(19,4);"));
    }

    void dialectDatesAgree()
    {
        const QString sql = QStringLiteral("SELECT %1, %2, %3")
                                .arg(db().dialect().addDays(QStringLiteral("'2026-02-27'"), QStringLiteral(":d")),
                                     db().dialect().daysBetween(QStringLiteral("'2026-01-01'"), QStringLiteral("'2026-03-01'")),
                                     db().dialect().year(QStringLiteral("'2026-05-05'")));
        QSqlQuery &q = db().exec(sql, {{QStringLiteral("d"), 3}});
        QVERIFY(q.next());
        // 2026 is not a leap year, so three days after 27 February pass through 28 February and 1
        // March to 2 March.
        QCOMPARE(q.value(0).toDate(), QDate(2026, 3, 2));
        // 31 days of January plus 28 of February; the end date itself is not counted.
        QCOMPARE(q.value(1).toInt(), 59);
        QCOMPARE(q.value(2).toInt(), 2026);
        q.finish();
    }

    void upsertInsertsThenUpdates()
    {
        db().exec(QStringLiteral("CREATE TABLE TestKV (K VARCHAR(10) PRIMARY KEY, V INTEGER)"));
        // The last argument names the key column that decides between insert and update. The
        // generated placeholders carry the column names, as the binds below show.
        const QString sql = db().dialect().upsert(QStringLiteral("TestKV"), {QStringLiteral("K"), QStringLiteral("V")}, {QStringLiteral("K")});
        db().exec(sql, {{QStringLiteral("K"), QStringLiteral("a")}, {QStringLiteral("V"), 1}});
        db().exec(sql, {{QStringLiteral("K"), QStringLiteral("a")}, {QStringLiteral("V"), 2}});
        QCOMPARE(db().scalar(QStringLiteral("SELECT V FROM TestKV WHERE K = 'a'")).toInt(), 2);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TestKV")).toInt(), 1);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
KOVIRA_DB_TEST_MAIN(TestSearch)
#include "tdb_search.moc"
