// Hearing tests on both engines: a new test is written with its 24 points in one go; each
// point field writes its own point and no other; the origin never changes; a bad value or
// a test without a date writes nothing; the unique point key; tests created at once by
// eight connections, and by a process killed in the middle, never lack points; another
// company's user reaches no test by its id; the upgrade keeps the points already there.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "optics/model/HearingRecord.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

namespace {

// Decodes the literal as UTF-8, which the Greek names and messages need: read as Latin-1, each
// Greek letter would become two wrong characters and no comparison would match.
QString s(const char *text) { return QString::fromUtf8(text); }
// The same executable plays two parts: killedCreateLeavesWholeTestsOrNone starts it again with
// this argument, and main then runs createChild in place of the tests.
const char *const kChildFlag = "--hearing-create-child";

// Reads the list packed by killedCreateLeavesWholeTestsOrNone: 0 engine, 1 database, 2 host:port,
// 3 user, then the user id and the customer at 4 and 5. The positions must stay the same in both
// places.
ConnectionSettings settingsFrom(const QStringList &a)
{
    if (a.at(0) == QLatin1String("sqlite"))
        return ConnectionSettings::sqlite(a.at(1));
    // The server call wants host:port first and the database second, so the positions run 2, 1, 3.
    // SQLite uses the database alone and leaves 2 and 3 unread.
    return ConnectionSettings::postgres(a.at(2), a.at(1), a.at(3));
}

// The child: creates tests of one customer until it is killed.
int createChild()
{
    // All six entries must be there, because at() does not accept an index past the end. The
    // parent sets the variable before it starts the child.
    const QStringList a = qEnvironmentVariable("KOVIRA_HEARING_ARGS").split(u'|');
    auto db = Database::open(settingsFrom(a));
    for (;;) {
        // Written before the call and flushed at once, because output to a pipe is buffered and
        // the parent counts the lines as they come. A line means that a create is about to start,
        // not that one has ended, so a kill soon after it can land inside the create.
        std::fputs("create\n", stdout);
        std::fflush(stdout);
        // The loop has no exit of its own. An error thrown here is not caught and ends the child,
        // after which no more lines reach the parent.
        proc::CreateHearing(*db, {.User_ID = a.at(4).toInt(), .Customer_ID = a.at(5).toLongLong(), .New_Hearing_ID = QVariant()});
    }
}

} // namespace

// One database serves the class, apart from the upgrade test, which builds its own. Tests add rows
// and do not clean up, so a check looks at the id it has just made, compares counts taken before
// and after, or holds for the whole table. Calls go through HearingRecord or the procedures and
// the result is then read with plain SQL, so a wrong row cannot hide behind a right value in
// memory.
class TestHearing : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A owns the customer whose tests are written. Company B supplies the user, the
    // customer and the doctor that must be refused.
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;
    qint64 m_party = 0, m_partyB = 0, m_doctor = 0, m_salesman = 0;

    Database &db() { return m_tdb->db(); }
    // Also used to read a single id column, not just COUNT(*). A NULL comes back as 0.
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 points(qint64 test)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"), {{QStringLiteral("h"), test}});
    }
    // A NULL level also reads as 0.0, so a 0 from here does not prove that a row exists; points()
    // and levels() answer that.
    double level(qint64 test, int ear, int x)
    {
        return db().scalar(QStringLiteral("SELECT CustomerHearingGrid_Y FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"
                                          " AND CustomerHearingGrid_RL = :e AND CustomerHearingGrid_X = :x"),
                           {{QStringLiteral("h"), test}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}})
            .toDouble();
    }
    // Every level of the test, "ear:x=level", in order.
    QStringList levels(qint64 test)
    {
        // Serves as a snapshot: equal lists before and after a refused call mean that no level
        // changed and no point came or went. A level of 37.5 for the right ear at X 5 gives
        // "1:5=37.5".
        QStringList out;
        QSqlQuery &q = db().exec(QStringLiteral("SELECT CustomerHearingGrid_RL, CustomerHearingGrid_X, CustomerHearingGrid_Y FROM CustomersHearingsGrid"
                                                " WHERE CustomerHearingGrid_CustomerHearing_id = :h ORDER BY 1, 2"),
                                 {{QStringLiteral("h"), test}});
        while (q.next())
            out << QStringLiteral("%1:%2=%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toDouble());
        // exec returned a reference, so the query object outlives this function; finish() ends the
        // read here instead of leaving the statement active.
        q.finish();
        return out;
    }
    // QVERIFY returns without a value and so cannot stand in a function that returns one. A failed
    // create is printed with the record's message, and the caller gets whatever id the record
    // holds.
    qint64 created(HearingRecord &r)
    {
        if (!r.create(m_party))
            qWarning("%s", qPrintable(r.message()));
        return r.id();
    }
    // Every test of the database has exactly its 24 points: right and left, X 0 to 11.
    void everyTestWhole()
    {
        // Counts the tests that are wrong, so 0 is the good answer. A test with no points at all
        // is counted too, since its subquery gives 0, which is not 24.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings h WHERE (SELECT COUNT(*) FROM CustomersHearingsGrid g"
                                      " WHERE g.CustomerHearingGrid_CustomerHearing_id = h.CustomerHearing_ID) <> 24")),
                 0);
        // Together with the count and the unique key this proves the full grid: 2 ears by 12
        // positions give 24 places, and 24 different points inside them leave none empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearingsGrid WHERE CustomerHearingGrid_RL NOT IN (1, 2)"
                                      " OR CustomerHearingGrid_X < 0 OR CustomerHearingGrid_X > 11")),
                 0);
    }

private slots:
    // Qt Test runs this once, before the first test. The database has to be made first, because
    // db() dereferences m_tdb.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        m_sa.Company_ID = int(m_a.company);
        m_sa.User_ID = int(m_a.user);
        m_sb.Company_ID = int(m_b.company);
        m_sb.User_ID = int(m_b.user);
        // Both names are given because the header checks expect the surname followed by the first
        // name.
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Ακουστή")}, {QStringLiteral("Customer_Firstname"), s("Ελένη")}});
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλος")}});
        // RETURNING hands back the new key from the insert itself, and both SQLite and PostgreSQL
        // accept it, so one statement serves both engines.
        m_doctor = db().scalar(QStringLiteral("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, :n) RETURNING doctor_id"),
                               {{QStringLiteral("c"), m_a.company}, {QStringLiteral("n"), s("Ωτίδης")}})
                       .toLongLong();
        m_salesman = db().scalar(QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, :n) RETURNING salesman_id"),
                                 {{QStringLiteral("c"), m_a.company}, {QStringLiteral("n"), s("Πωλητής")}})
                         .toLongLong();
    }

    void newTestHasTwentyFourPointsAtZero()
    {
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        QVERIFY(id > 0);
        // Only the first ten characters are compared, the yyyy-MM-dd part, so a value that also
        // carries a time still matches.
        QCOMPARE(r.value(QStringLiteral("CustomerHearing_date")).toString().left(10), QDate::currentDate().toString(Qt::ISODate));
        // Sorted by the row key and not by ear and X, so the loop below also checks the order in
        // which the points were written.
        QSqlQuery &q = db().exec(QStringLiteral("SELECT CustomerHearingGrid_RL, CustomerHearingGrid_X, CustomerHearingGrid_XLabels, CustomerHearingGrid_Y"
                                                " FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h ORDER BY CustomerHearingGrid_id"),
                                 {{QStringLiteral("h"), id}});
        // The place in the list is X, and X does not follow the frequency: 750, 1.5KHz and 6KHz
        // stand at 9, 10 and 11, after 8KHz at 8. The spelling is compared exactly, "3KHZ"
        // included.
        const QStringList labels{s("0"), s("125"), s("250"), s("500"), s("1KHz"), s("2KHz"), s("3KHZ"), s("4KHz"), s("8KHz"), s("750"), s("1.5KHz"), s("6KHz")};
        int n = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), n < 12 ? 1 : 2); // right ear first
            // n runs through both ears: row 15 belongs to the left ear, its X is 15 % 12 = 3 and
            // its label is "500".
            QCOMPARE(q.value(1).toInt(), n % 12);
            QCOMPARE(q.value(2).toString(), labels.at(n % 12));
            QCOMPARE(q.value(3).toDouble(), 0.0);
            ++n;
        }
        q.finish();
        QCOMPARE(n, 24);
        for (const AudiogramField &f : audiogramFields())
            QCOMPARE(r.pointText(f.name), s("0"));
        QCOMPARE(r.header(), u'[' + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + s("] - Ακουστή Ελένη"));
    }

    // Each field writes its own point and no other; X 0 of both ears stays 0.
    void fieldWritesItsPoint_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("ear");
        QTest::addColumn<int>("x");
        // Field, ear, X, spelled out apart from audiogramFields() so that a wrong entry there
        // shows as a mismatch. The rows go by frequency, which is why a19 (X 9, 750) stands
        // between a3 (X 3, 500) and a4 (X 4, 1KHz). There are 11 fields for each ear, 22 in all:
        // the two origins have none, and a17 and a18 are not points.
        const char *rows[][3] = {{"a1", "1", "1"},   {"a2", "1", "2"},   {"a3", "1", "3"},   {"a19", "1", "9"},  {"a4", "1", "4"},   {"a20", "1", "10"},
                                 {"a5", "1", "5"},   {"a6", "1", "6"},   {"a7", "1", "7"},   {"a21", "1", "11"}, {"a8", "1", "8"},   {"a9", "2", "1"},
                                 {"a10", "2", "2"},  {"a11", "2", "3"},  {"a22", "2", "9"},  {"a12", "2", "4"},  {"a23", "2", "10"}, {"a13", "2", "5"},
                                 {"a14", "2", "6"},  {"a15", "2", "7"},  {"a24", "2", "11"}, {"a16", "2", "8"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QByteArray(row[1]).toInt() << QByteArray(row[2]).toInt();
    }

    void fieldWritesItsPoint()
    {
        QFETCH(QString, field);
        QFETCH(int, ear);
        QFETCH(int, x);
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        QVERIFY(r.setPoint(field, s("37,5")));
        QCOMPARE(r.pointText(field), s("37,5"));
        // Reads back all 24 points and not just the one written, so a write that also touched the
        // other ear or a neighbouring X fails here.
        for (int e : {1, 2})
            for (int p = 0; p <= 11; ++p)
                QCOMPARE(level(id, e, p), e == ear && p == x ? 37.5 : 0.0);
        // The field table holds the same point, in screen order per ear.
        const AudiogramField *f = audiogramField(field);
        // Has to come before the next two lines, which dereference f: on null, QVERIFY leaves the
        // test.
        QVERIFY(f);
        QCOMPARE(f->ear, ear);
        QCOMPARE(f->x, x);
    }

    // Each row holds the text typed, the number expected in the table and the text shown
    // afterwards. Comma and point are both read as the decimal mark, but the comma is the one
    // shown: "2.25" is stored as 2.25 and comes back as "2,25".
    void typedLevels_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << s("40") << 40.0 << s("40");
        QTest::newRow("comma") << s("12,5") << 12.5 << s("12,5");
        QTest::newRow("point") << s("2.25") << 2.25 << s("2,25");
        QTest::newRow("negative") << s("-10") << -10.0 << s("-10");
        QTest::newRow("past any range") << s("250") << 250.0 << s("250");
        QTest::newRow("empty is 0") << QString() << 0.0 << s("0");
        QTest::newRow("blanks are 0") << s("  ") << 0.0 << s("0");
    }

    void typedLevels()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        // A new point is already 0, so without the 99 the two rows that expect 0 would pass even
        // if an empty text were ignored.
        QVERIFY(r.setPoint(QStringLiteral("a5"), QStringLiteral("99")));
        QVERIFY(r.setPoint(QStringLiteral("a5"), typed));
        QCOMPARE(level(id, 1, 5), stored);
        QCOMPARE(r.pointText(QStringLiteral("a5")), shown);
    }

    // Not a number: the Greek message, and the stored level stays.
    void notANumberWritesNothing()
    {
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        // Starts from 20 and not from the initial 0, so that a word wrongly read as 0 would be
        // noticed.
        QVERIFY(r.setPoint(QStringLiteral("a12"), QStringLiteral("20")));
        QVERIFY(!r.setPoint(QStringLiteral("a12"), s("είκοσι")));
        QVERIFY2(r.message().contains(s("δεν είναι αριθμός")), qPrintable(r.message()));
        // a12 is the left ear at X 4, as listed in fieldWritesItsPoint_data.
        QCOMPARE(level(id, 2, 4), 20.0);
        QCOMPARE(r.pointText(QStringLiteral("a12")), s("20"));
    }

    // The origin of each ear, and any point past the table, is refused and unchanged.
    void originNeverChanges_data()
    {
        QTest::addColumn<int>("ear");
        QTest::addColumn<int>("x");
        // Each row has one thing wrong. X 12 is one past the last position but comes with a valid
        // ear, and ear 3 comes with X 4, which is valid for the other two.
        QTest::newRow("right origin") << 1 << 0;
        QTest::newRow("left origin") << 2 << 0;
        QTest::newRow("past 11") << 1 << 12;
        QTest::newRow("no such ear") << 3 << 4;
    }

    void originNeverChanges()
    {
        QFETCH(int, ear);
        QFETCH(int, x);
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        const QStringList before = levels(id);
        // Goes straight to the procedure because none of the 22 fields stands for these points.
        // The level 55 differs from the 0 stored at each origin, so a write there would show in
        // the snapshot.
        const ProcResult out = proc::StoreHearingPoint(db(), {.User_ID = m_a.user, .Hearing_ID = id, .RL = ear, .X = x, .Y = 55.0});
        QCOMPARE(out.returnValue, int(parties::HearingBadPoint));
        QCOMPARE(levels(id), before);
        QCOMPARE(points(id), 24);
    }

    void storeNeedsADate()
    {
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        // setPoint writes to the table at once and does not wait for store(), so this level must
        // outlive the refusal below.
        QVERIFY(r.setPoint(QStringLiteral("a1"), QStringLiteral("15")));
        // The note is a witness: if the refused store had written some of the columns, it would be
        // found in the row.
        r.setValue(QStringLiteral("CustomerHearing_Info"), s("σημείωση"));
        r.setValue(QStringLiteral("CustomerHearing_date"), QVariant());
        QVERIFY(!r.store());
        QCOMPARE(r.message(), s("Δεν έχετε συμπληρώσει Ημερομηνία"));
        // Still dirty, so a refused store is not taken for a finished one.
        QVERIFY(r.isDirty());
        QVERIFY(db().scalar(QStringLiteral("SELECT CustomerHearing_Info FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}}).isNull());
        // Clearing the date changed only the record in memory; the row keeps the date it got at
        // creation.
        QVERIFY(!db().scalar(QStringLiteral("SELECT CustomerHearing_date FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}}).isNull());
        QCOMPARE(level(id, 1, 1), 15.0); // the refused store keeps the points
        // The procedure refuses it too, whoever calls it.
        const ProcResult out = proc::StoreHearing(db(), {.User_ID = m_a.user, .Customer_ID = m_party, .Hearing_ID = id, .Hearing = QVariantMap{}});
        // The map passed is empty, and a missing date counts the same as an empty one.
        QCOMPARE(out.returnValue, int(parties::HearingNoDate));
    }

    void storeWritesTheTestsColumns()
    {
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        const qint64 aid = db().scalar(QStringLiteral("INSERT INTO Products (product_company_id, product_title) VALUES (:c, :t) RETURNING product_id"),
                                       {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), s("Ακουστικό Χ")}})
                               .toLongLong();
        r.setValue(QStringLiteral("CustomerHearing_date"), QDate(2026, 3, 4));
        r.setValue(QStringLiteral("CustomerHearing_Doctor_id"), m_doctor);
        r.setValue(QStringLiteral("CustomerHearing_Salesman_id"), m_salesman);
        // Only the product's key is given. The title checked below is not among the values this
        // test sets on the record.
        r.setProduct(aid);
        r.setValue(QStringLiteral("CustomerHearing_Product_Info"), s("δεξί αυτί"));
        r.setValue(QStringLiteral("CustomerHearing_Info"), s("γραμμή 1\nγραμμή 2"));
        QVERIFY2(r.store(), qPrintable(r.message()));
        QVERIFY(!r.isDirty());
        // A second record is opened so that the values come from the database and not from what r
        // still holds in memory.
        HearingRecord again(db(), m_sa);
        QVERIFY(again.open(id, m_party));
        QCOMPARE(again.header(), s("[04/03/2026] - Ακουστή Ελένη"));
        QCOMPARE(again.value(QStringLiteral("CustomerHearing_Doctor_id")).toLongLong(), m_doctor);
        QCOMPARE(again.value(QStringLiteral("CustomerHearing_Salesman_id")).toLongLong(), m_salesman);
        QCOMPARE(again.productTitle(), s("Ακουστικό Χ"));
        QCOMPARE(again.value(QStringLiteral("CustomerHearing_Product_Info")).toString(), s("δεξί αυτί"));
        QCOMPARE(again.value(QStringLiteral("CustomerHearing_Info")).toString(), s("γραμμή 1\nγραμμή 2"));
        // A hearing aid that is gone shows no title.
        db().exec(QStringLiteral("DELETE FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), aid}});
        // The delete goes through although the test names this product, and the test can still be
        // opened afterwards.
        QVERIFY(again.open(id, m_party));
        QVERIFY(again.productTitle().isEmpty());
    }

    void secondPointRefusedByTheKey()
    {
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        // Plain SQL goes past the procedures, so the refusal can only come from the database. Left
        // ear, X 7 is taken since the creation of the test.
        QVERIFY_THROWS_EXCEPTION(DbError, db().exec(QStringLiteral("INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id,"
                                                                   " CustomerHearingGrid_RL, CustomerHearingGrid_X, CustomerHearingGrid_Y) VALUES (:h, 2, 7, 5)"),
                                                    {{QStringLiteral("h"), id}}));
        QCOMPARE(points(id), 24);
    }

    void eightConnectionsCreateAtOnce()
    {
        const int sessions = 8, each = 10;
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings"));
        std::atomic<int> failures{0};
        QString firstError;
        // Gets its full size before any thread starts. Each thread then fills only keys[t], so no
        // lock is needed; growing the outer list during the run would move the others' lists.
        QList<QList<qint64>> keys(sessions);
        QList<QThread *> threads;
        for (int t = 0; t < sessions; ++t) {
            // t is captured by value because the loop goes on changing it. The rest is captured by
            // reference, so these locals must outlive the threads.
            threads << QThread::create([&, t] {
                // An exception that left the thread's function would end the whole process, so it
                // is caught here and reported after the threads are done.
                try {
                    // Opened inside the thread, because a Qt SQL connection may be used only by
                    // the thread that created it.
                    auto c = m_tdb->connect();
                    for (int i = 0; i < each; ++i) {
                        const ProcResult r = proc::CreateHearing(*c, {.User_ID = m_a.user, .Customer_ID = m_party, .New_Hearing_ID = QVariant()});
                        keys[t] << r.output(QStringLiteral("@New_Hearing_ID")).toLongLong();
                    }
                } catch (const DbError &e) {
                    // The increment gives back the old value, so only the thread that finds 0
                    // writes firstError and two threads cannot write it together.
                    if (failures++ == 0)
                        firstError = e.message();
                }
            });
            threads.last()->start();
        }
        // Each thread is waited for before the first QVERIFY. A check that failed earlier would
        // leave the function and destroy locals that running threads still use.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QVERIFY2(failures == 0, qPrintable(firstError));
        QSet<qint64> all;
        for (const QList<qint64> &k : keys)
            for (qint64 id : k) {
                QVERIFY(id > 0);
                all.insert(id);
                QCOMPARE(points(id), 24);
            }
        // The set drops repeated keys, so a size of 8 x 10 = 80 means that no two creates were
        // given the same one.
        QCOMPARE(all.size(), sessions * each);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings")), before + sessions * each);
        everyTestWhole();
    }

    void killedCreateLeavesWholeTestsOrNone()
    {
        const ConnectionSettings &st = m_tdb->settings();
        // The order must match settingsFrom and createChild. Host and port are packed for SQLite
        // as well, which keeps the later positions the same on both engines.
        const QString args = QStringList{st.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), st.database,
                                         QStringLiteral("%1:%2").arg(st.host).arg(st.port), st.user, QString::number(m_a.user), QString::number(m_party)}
                                 .join(u'|');
        // The three rounds wait for 5, 12 and 19 announced creates, so the kill finds the child at
        // different stages of its work.
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KOVIRA_HEARING_ARGS"), args);
            child.setProcessEnvironment(env);
            // Only the child's error output goes to the console; its standard output stays on the
            // pipe, where the lines are counted.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
            QVERIFY(child.waitForStarted());
            int creates = 0;
            while (creates < 5 + round * 7) {
                // Twenty seconds of silence fail the test instead of leaving it waiting for ever.
                // On that early exit the destructor of QProcess kills the child.
                QVERIFY2(child.waitForReadyRead(20000), "the child stopped creating");
                // One arrival may carry several lines or part of one; canReadLine leaves an
                // unfinished line for the next round.
                while (child.canReadLine())
                    if (child.readLine().startsWith("create"))
                        ++creates;
            }
            // Adds 0 to 1999 microseconds after the last counted line, so the kill does not always
            // strike at the same point of a create.
            QThread::usleep(QRandomGenerator::global()->bounded(2000));
            ::kill(pid_t(child.processId()), SIGKILL);
            // SIGKILL cannot be caught, so the child gets no chance to undo anything and an
            // unfinished create is left to the database. The child must be gone before the tests
            // are counted.
            QVERIFY(child.waitForFinished(10000));
            everyTestWhole();
        }
    }

    // Company B's user reaches none of company A's tests by id: each call is refused and
    // the rows stay as they were.
    void anotherCompanyReachesNothing_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("read the test") << 0;
        QTest::newRow("read its points") << 1;
        QTest::newRow("write a point") << 2;
        QTest::newRow("store the test") << 3;
        QTest::newRow("delete the test") << 4;
        QTest::newRow("create for A's customer") << 5;
    }

    void anotherCompanyReachesNothing()
    {
        QFETCH(int, call);
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        QVERIFY(r.setPoint(QStringLiteral("a3"), QStringLiteral("30")));
        const QStringList before = levels(id);
        const qint64 tests = count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings"));
        bool refused = false;
        // A refusal may come as an answer or as a thrown DbError, and either is accepted. The
        // checks after the block are the same for all six calls.
        try {
            ProcResult out;
            switch (call) {
            case 0:
                out = proc::SelectHearing(db(), {.User_ID = m_b.user, .Customer_ID = 0, .Hearing_ID = id, .Type = 2});
                // A refused read is one that brings back no rows.
                refused = out.resultSet(0).rowCount() == 0;
                break;
            case 1:
                out = proc::SelectHearingPoints(db(), {.User_ID = m_b.user, .Hearing_ID = id});
                refused = out.resultSet(0).rowCount() == 0;
                break;
            case 2:
                // The point is valid and 90 differs from the 30 stored there, so only the user can
                // be the reason to refuse, and a write would show in the snapshot.
                out = proc::StoreHearingPoint(db(), {.User_ID = m_b.user, .Hearing_ID = id, .RL = 1, .X = 3, .Y = 90.0});
                refused = out.returnValue != parties::HearingDone;
                break;
            case 3:
                // The customer is B's own and the date is filled in, so neither explains a
                // refusal. Had the row been written, the year 2020 or a changed customer would
                // betray it in the last two checks.
                out = proc::StoreHearing(db(), {.User_ID = m_b.user, .Customer_ID = m_partyB, .Hearing_ID = id,
                                                .Hearing = QVariantMap{{QStringLiteral("CustomerHearing_date"), QDate(2020, 1, 1)}}});
                refused = out.returnValue != parties::HearingDone;
                break;
            case 4:
                out = proc::DeleteHearing(db(), {.User_ID = m_b.user, .Hearing_ID = id});
                // For this call 1 is the answer that means deleted, so it is not compared with
                // HearingDone like the others.
                refused = out.returnValue != 1;
                break;
            default:
                out = proc::CreateHearing(db(), {.User_ID = m_b.user, .Customer_ID = m_party, .New_Hearing_ID = QVariant()});
                refused = out.returnValue != parties::HearingDone;
                break;
            }
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(levels(id), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings")), tests);
        QCOMPARE(count(QStringLiteral("SELECT CustomerHearing_Customer_id FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}}),
                 m_party);
        QVERIFY(!db().scalar(QStringLiteral("SELECT CustomerHearing_date FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}})
                     .toString()
                     .startsWith(QLatin1String("2020")));
    }

    // A store naming another company's doctor is refused and writes nothing.
    void anotherCompanysDoctorRefused()
    {
        HearingRecord r(db(), m_sa);
        const qint64 id = created(r);
        // The doctor really exists, so the refusal cannot come from an unknown key: only the
        // company is wrong.
        const qint64 foreign = db().scalar(QStringLiteral("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, 'X') RETURNING doctor_id"),
                                           {{QStringLiteral("c"), m_b.company}})
                                   .toLongLong();
        r.setValue(QStringLiteral("CustomerHearing_Doctor_id"), foreign);
        QVERIFY(!r.store());
        QVERIFY(db().scalar(QStringLiteral("SELECT CustomerHearing_Doctor_id FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}}).isNull());
    }

    void upgradeKeepsThePoints()
    {
        TestDatabase old(false);
        QList<Schema::Script> before;
        // Stops at version 980 so that the rows below go into the earlier schema; Schema::upgrade
        // then runs with data already in the tables.
        for (const Schema::Script &sc : Schema::scripts())
            if (sc.version <= 980)
                before << sc;
        Schema::apply(old.db(), before);
        Database &o = old.db();
        const qint64 company = o.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Π') RETURNING company_id")).toLongLong();
        const qint64 customer = o.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1) RETURNING Customer_id"),
                                         {{QStringLiteral("c"), company}})
                                    .toLongLong();
        // Inserts the bare row of a test. CreateHearing would add the 24 points, and this case has
        // to begin without them.
        auto test = [&] {
            return o.scalar(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id, CustomerHearing_date) VALUES (:p, '2024-01-02')"
                                           " RETURNING CustomerHearing_ID"),
                            {{QStringLiteral("p"), customer}})
                .toLongLong();
        };
        auto point = [&](qint64 h, int ear, int x, double y) {
            o.exec(QStringLiteral("INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL, CustomerHearingGrid_X,"
                                  " CustomerHearingGrid_Y) VALUES (:h, :e, :x, :y)"),
                   {{QStringLiteral("h"), h}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
        };
        // Three starting states: all 24 points, a single point stored twice, and none.
        const qint64 whole = test(), partial = test(), bare = test();
        // The level tells its own position within an ear: ear * 10 + x gives 27 for left X 7 and
        // 21 for right X 11, the values looked for after the upgrade. Origins get 0.
        for (int ear : {1, 2})
            for (int x = 0; x <= 11; ++x)
                point(whole, ear, x, x == 0 ? 0 : ear * 10 + x);
        point(partial, 1, 6, 45);
        // The unique key refuses such a row in the current schema, so the upgrade has to bring the
        // pair down to one.
        point(partial, 1, 6, 45); // a repeated point
        Schema::upgrade(o);
        auto y = [&](qint64 h, int ear, int x) {
            return o.scalar(QStringLiteral("SELECT CustomerHearingGrid_Y FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"
                                           " AND CustomerHearingGrid_RL = :e AND CustomerHearingGrid_X = :x"),
                            {{QStringLiteral("h"), h}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}})
                .toDouble();
        };
        // The whole test must gain nothing, the partial one keeps 1 point and gains 23, and the
        // bare one gains all 24.
        for (qint64 h : {whole, partial, bare})
            QCOMPARE(o.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"),
                              {{QStringLiteral("h"), h}})
                         .toLongLong(),
                     24);
        QCOMPARE(y(whole, 2, 7), 27.0);
        QCOMPARE(y(whole, 1, 11), 21.0);
        QCOMPARE(y(partial, 1, 6), 45.0);
        QCOMPARE(y(partial, 2, 6), 0.0);
        // point() gives no label, so this text was not in the insert: points that were already
        // there must end up labelled too.
        QCOMPARE(o.scalar(QStringLiteral("SELECT CustomerHearingGrid_XLabels FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"
                                         " AND CustomerHearingGrid_RL = 1 AND CustomerHearingGrid_X = 6"),
                          {{QStringLiteral("h"), whole}})
                     .toString(),
                 s("3KHZ"));
    }
};

int main(int argc, char *argv[])
{
    // Comes before anything else, since a child that ran the tests would start children of its
    // own. createChild shows no window, so a QCoreApplication is enough for it.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return createChild();
    }
    QApplication app(argc, argv);
    // Sends the standard paths to Qt's separate test locations, so that a run does not touch the
    // user's own files there.
    QStandardPaths::setTestModeEnabled(true);
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        // Leaves before any test has run, with a code of its own instead of the result of qExec.
        return 77;
    }
    TestHearing tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_hearing.moc"
