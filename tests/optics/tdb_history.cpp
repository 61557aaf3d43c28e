// The eye-history entry on both engines: the table holds the described columns and the
// script adds each of them; every answer stored and read back; a new entry starts from the
// default text; the one-default rule, also with two connections at once; the operation
// question empties its year and kind; the pregnancy question for each spelling of the sex;
// another company's user reaches no entry by id; the upgrade keeps the rows there; and the
// printout read back from its PDF.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "optics/model/HistoryPrint.h"
#include "optics/model/HistoryRecord.h"
#include "optics/procedures/HistoryColumns.h"
#include "optics/procedures/HistoryProcedures.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;
namespace care = kovira::parties::care;

namespace {
// Greek literals are stored as UTF-8 bytes, so they are decoded explicitly here before being bound
// to SQL or compared with what the database and the PDF return.
QString s(const char *text) { return QString::fromUtf8(text); }

// Runs pdftotext with "-" as its output file, so the text arrives on standard output, and -layout
// keeps words in their place on the page. If the tool cannot be started the result is an empty
// string, and the caller's first expected phrase then fails.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// All tests share one database, built once in initTestCase, and the entries they store stay there
// until the end. A test that counts rows therefore has to take its own starting count or narrow
// the query to its own entry or text. Only the default texts are cleared between tests.
class TestHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A owns the entries under test. B exists to supply a real user and a real customer
    // from outside A, so a refusal cannot be put down to an unknown id.
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;
    qint64 m_party = 0, m_partyB = 0;
    QTemporaryDir m_dir;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 defaults() { return count(QStringLiteral("SELECT COUNT(*) FROM CustomersHistoryTextDefaults WHERE CustomerHistoryTextDefault_Default = 1")); }
    // With no ORDER BY this names a definite row only while exactly one is flagged, so the tests
    // pair it with defaults() or with a setDefault that has just succeeded.
    qint64 defaultRow() { return count(QStringLiteral("SELECT CustomerHistoryTextDefault_id FROM CustomersHistoryTextDefaults WHERE CustomerHistoryTextDefault_Default = 1")); }
    // The sex is passed as it stands, whatever its spelling or case, since the pregnancy rule is
    // tested on exactly that text.
    qint64 partyWithSex(const QVariant &sex)
    {
        return addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Φύλου")}, {QStringLiteral("Customer_sex"), sex}});
    }
    // A value of the column's kind.
    QVariant typed(const care::CareColumn &c, int i)
    {
        switch (c.kind) {
        case care::Kind::Flag:
            return i % 2;
        case care::Kind::DateTime:
            return QDateTime(QDate(2025, 6, 7), QTime(0, 0));
        case care::Kind::Memo:
            return s("πρώτη γραμμή\nδεύτερη γραμμή %1").arg(i);
        default:
            return s("τιμή %1").arg(i);
        }
    }
    // Stores an entry of company A through HistoryRecord and returns its id. The map is walked in
    // key order, not in the order the caller wrote, so history_statistics14 is set before
    // history_statistics22.
    qint64 storedEntry(qint64 party, const QVariantMap &values)
    {
        HistoryRecord r(db(), m_sa);
        // QVERIFY expands to a plain return, which a function with a result cannot use, so a
        // failed setup step stops the whole program with the record's message.
        if (!r.startNew(party))
            qFatal("%s", qPrintable(r.message()));
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            r.setValue(it.key(), it.value());
        if (!r.store())
            qFatal("%s", qPrintable(r.message()));
        return r.id();
    }

private slots:
    // Qt Test runs this once before the first test. Both sessions need the ids that makeCompany
    // has just produced, and the customers need their company and shop, so the order is fixed.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        m_sa.Company_ID = int(m_a.company);
        m_sa.User_ID = int(m_a.user);
        m_sb.Company_ID = int(m_b.company);
        m_sb.User_ID = int(m_b.user);
        // The sex matters beyond the pregnancy tests: everyAnswerStoredAndReadBack fills every
        // flag column, and on a man's entry a yes to pregnancy would be turned into a no. Both
        // names appear later in the expected header and in the printout.
        m_party = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Lastname"), s("Ιστορική")}, {QStringLiteral("Customer_Firstname"), s("Άννα")}, {QStringLiteral("Customer_sex"), s("ΓΥΝΑΙΚΑ")}});
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλη")}});
    }

    // Runs before each test function and each of its data rows. A default text left behind would
    // otherwise appear in history_info of the next new entry and would upset the counts of
    // defaults.
    void init() { db().exec(QStringLiteral("DELETE FROM CustomersHistoryTextDefaults")); }

    void tableHoldsTheDescribedColumns()
    {
        const care::CareTable &t = historyTable();
        // Pins the description at 66 entries in columns, with two more table columns outside that
        // list. Adding or dropping an answer means changing this number on purpose.
        QCOMPARE(t.columns.size() + 2, 68);
        // The condition is false for every row, so nothing is fetched, yet the result still
        // carries the column names. The record has to be taken before finish(), because an
        // inactive query has none to give.
        QSqlQuery &q = db().exec(QStringLiteral("SELECT * FROM customershistory WHERE 1 = 0"));
        const QSqlRecord rec = q.record();
        q.finish();
        QStringList have;
        // Names are compared in lower case because a database may fold unquoted identifiers, while
        // the description has mixed case such as history_aitiaEpiskepshs.
        for (int i = 0; i < rec.count(); ++i)
            have << rec.fieldName(i).toLower();
        QStringList described;
        for (const QString &c : t.columnNames())
            described << c.toLower();
        // Sorting takes column order out of the comparison. What remains is that both lists hold
        // the same names, with none missing, extra or doubled.
        std::sort(have.begin(), have.end());
        std::sort(described.begin(), described.end());
        QCOMPARE(have, described);
        // The script adds each column the first table did not have, with its described type.
        QString script;
        // Picks the script that widens the table by its version number. If that number is not in
        // the list the text stays empty and the next check fails before any column is looked at.
        for (const Schema::Script &sc : Schema::scripts())
            if (sc.version == 982)
                script = sc.text;
        QVERIFY(!script.isEmpty());
        for (const care::CareColumn &c : t.columns) {
            // These three belong to the table before version 982, as upgradeKeepsTheEntries shows
            // by filling them at version 980, so the script has no ADD COLUMN line for them.
            if (QStringList{QStringLiteral("history_date"), QStringLiteral("history_aitiaEpiskepshs"), QStringLiteral("history_pregnancy")}.contains(c.name))
                continue;
            // The whole statement is matched as text, case and spacing included. A change in
            // sqlType() or in a column's spelling therefore has to be matched in the script.
            const QString line = QStringLiteral("ALTER TABLE customershistory ADD COLUMN %1 %2;").arg(c.name, care::CareTable::sqlType(c.kind));
            QVERIFY2(script.contains(line), qPrintable(line));
        }
    }

    void everyAnswerStoredAndReadBack()
    {
        QVariantMap values;
        // Numbering starts at 1 through ++i and is reset to 0 before the reading loop. Both loops
        // must walk the columns in the same order, or typed() would produce different values for
        // the comparison.
        int i = 0;
        for (const care::CareColumn &c : historyTable().columns)
            values.insert(c.name, typed(c, ++i));
        const qint64 id = storedEntry(m_party, values);
        QVERIFY(id > 0);
        // The user id is not among the values given to the record; it has to come from the session
        // the record was made with.
        QCOMPARE(count(QStringLiteral("SELECT history_user_id FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}), m_a.user);
        // A second record object is used so that the answers come from the database and not from
        // the one that stored them.
        HistoryRecord r(db(), m_sa);
        QVERIFY2(r.open(id, m_party), qPrintable(r.message()));
        // The date in the brackets is history_date, which typed() set to 7 June 2025, written day
        // first; the last name precedes the first name.
        QCOMPARE(r.header(), s("[07/06/2025] - Ιστορική Άννα"));
        i = 0;
        for (const care::CareColumn &c : historyTable().columns) {
            const QVariant want = typed(c, ++i), got = r.value(c.name);
            // Date columns may come back with fractions or a zone after the seconds. The first 19
            // characters, as in 2025-06-07T00:00:00, are the part that parses alike, and just the
            // day is compared.
            if (c.kind == care::Kind::DateTime)
                QCOMPARE(QDateTime::fromString(got.toString().left(19), Qt::ISODate).date(), QDate(2025, 6, 7));
            else if (c.kind == care::Kind::Flag)
                QCOMPARE(got.toInt(), want.toInt());
            else
                QCOMPARE(got.toString(), want.toString());
        }
        // A second store updates the same row.
        r.setValue(QStringLiteral("history_sports"), s("κολύμπι"));
        // A record that was opened keeps its id, so this store has to update. The value is then
        // read with plain SQL, past the record's own copy.
        QVERIFY(r.store());
        QCOMPARE(r.id(), id);
        QCOMPARE(db().scalar(QStringLiteral("SELECT history_sports FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}).toString(), s("κολύμπι"));
    }

    void newEntryStartsFromTheDefault()
    {
        HistoryDefaults d(db(), m_sa);
        // This first record is started while the defaults table is empty, so its remarks must be
        // empty too and not an error.
        HistoryRecord none(db(), m_sa);
        QVERIFY(none.startNew(m_party));
        QCOMPARE(none.value(QStringLiteral("history_info")).toString(), QString());
        // The brackets stay empty until the entry is stored, although history_date already holds
        // today's date, as the next check shows.
        QCOMPARE(none.header(), s("[] - Ιστορική Άννα"));
        QCOMPARE(none.value(QStringLiteral("history_date")).toDateTime().date(), QDate::currentDate());
        const qint64 first = d.add(s("Κείμενο Α")), second = d.add(s("Κείμενο Β\nδεύτερη γραμμή"));
        // The later of the two texts is made the default, so code that merely took the first row
        // would fail here. Its line break has to reach the new entry unchanged.
        QVERIFY(d.setDefault(second, true));
        HistoryRecord r(db(), m_sa);
        QVERIFY(r.startNew(m_party));
        QCOMPARE(r.value(QStringLiteral("history_info")).toString(), s("Κείμενο Β\nδεύτερη γραμμή"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customershistory WHERE history_customer_id = :p AND history_info = :t"),
                       {{QStringLiteral("p"), m_party}, {QStringLiteral("t"), s("Κείμενο Β\nδεύτερη γραμμή")}}),
                 0); // nothing written until it is stored
        Q_UNUSED(first);
    }

    void oneDefault()
    {
        HistoryDefaults d(db(), m_sa);
        // Three rows let the default move between first and last while the middle one is still
        // unflagged for the later steps.
        const qint64 a = d.add(s("α")), b = d.add(s("β")), c = d.add(s("γ"));
        QVERIFY(d.setDefault(a, true));
        QCOMPARE(defaultRow(), a);
        QVERIFY(d.setDefault(c, true)); // moves it
        QCOMPARE(defaults(), 1);
        QCOMPARE(defaultRow(), c);
        // Setting the row that is already the default must not work as a toggle, nor clear it on
        // the way.
        QVERIFY(d.setDefault(c, true)); // again: still that one
        QCOMPARE(defaultRow(), c);
        QVERIFY(d.setDefault(c, false)); // unset: none
        QCOMPARE(defaults(), 0);
        QVERIFY(d.setDefault(b, true));
        // The id lies far above the last one added, so no row has it. The call must report failure
        // and must not leave b unflagged, as it would if the old default were cleared and the
        // change kept.
        QVERIFY(!d.setDefault(c + 1000, true)); // no such row: the default stays
        QCOMPARE(defaultRow(), b);
        // The index refuses a second default written past the rule.
        QVERIFY_THROWS_EXCEPTION(DbError, db().exec(QStringLiteral("UPDATE CustomersHistoryTextDefaults SET CustomerHistoryTextDefault_Default = 1"
                                                                   " WHERE CustomerHistoryTextDefault_id = :id"),
                                                    {{QStringLiteral("id"), a}}));
        // The refused UPDATE changed nothing: b is still the one default.
        QCOMPARE(defaults(), 1);
        // Removing the default row leaves no default at all; none of the remaining texts is
        // promoted in its place.
        QVERIFY(d.remove(b));
        QCOMPARE(defaults(), 0);
    }

    void twoConnectionsSetAtOnce()
    {
        HistoryDefaults d(db(), m_sa);
        const qint64 a = d.add(s("α")), b = d.add(s("β")), c = d.add(s("γ"));
        // Starting from c means that in the first round both threads must move the flag away from
        // a third row, so neither finds its own row already set.
        QVERIFY(d.setDefault(c, true));
        // Whether the two calls really overlap depends on scheduling, so the race is repeated.
        // From the second round on, one of the threads sets the row that is already the default.
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> failures{0};
            QList<QThread *> threads;
            for (qint64 row : {a, b}) {
                // The row is captured by value because the loop variable is gone before the thread
                // runs. The rest is captured by reference, which holds because both threads are
                // joined inside the same round.
                threads << QThread::create([&, row] {
                    // Each thread opens its own connection, since a Qt database connection may be
                    // used only in the thread that created it.
                    auto conn = m_tdb->connect();
                    HistoryDefaults mine(*conn, m_sa);
                    if (!mine.setDefault(row, true))
                        ++failures;
                });
            }
            for (QThread *t : threads)
                t->start();
            // A QThread must not be destroyed while it runs, so each is waited for first. The wait
            // also ends all use of the failure counter before it is read.
            for (QThread *t : threads) {
                t->wait();
                delete t;
            }
            // Losing the race is no excuse to fail: both calls must report success, and the one
            // that finishes last decides which row is the default.
            QCOMPARE(failures.load(), 0);
            QCOMPARE(defaults(), 1);
            QVERIFY(defaultRow() == a || defaultRow() == b);
        }
    }

    void operationEmptiesYearAndKind_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }

    void operationEmptiesYearAndKind()
    {
        QFETCH(bool, tick);
        // The stored answer is the opposite of the one about to be given: the ticked row starts
        // from 0, the unticked one from 1. Year and kind are filled so that there is something to
        // empty in either direction.
        const qint64 id = storedEntry(m_party, {{QStringLiteral("history_statistics14"), tick ? 0 : 1},
                                                {QStringLiteral("history_statistics22"), QStringLiteral("2019")},
                                                {QStringLiteral("history_statistics23"), s("Καταρράκτη")}});
        HistoryRecord r(db(), m_sa);
        QVERIFY(r.open(id, m_party));
        r.setOperation(tick);
        QCOMPARE(r.value(QStringLiteral("history_statistics14")).toInt(), tick ? 1 : 0);
        QCOMPARE(r.value(QStringLiteral("history_statistics22")).toString(), QString());
        QCOMPARE(r.value(QStringLiteral("history_statistics23")).toString(), QString());
        // The change must count as unsaved before the store, and the query after it shows that the
        // emptied year reached the table. COALESCE lets both NULL and an empty string pass as
        // empty.
        QVERIFY(r.isDirty());
        QVERIFY(r.store());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COALESCE(history_statistics22, '') FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}).toString(),
                 QString());
    }

    // The pregnancy question for every spelling of the sex, on a new entry and on a stored
    // one answered yes.
    void pregnancyBySex_data()
    {
        QTest::addColumn<QVariant>("sex");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("ΑΝΔΡΑΣ") << QVariant(s("ΑΝΔΡΑΣ")) << false;
        QTest::newRow("Άνδρας") << QVariant(s("Άνδρας")) << false;
        QTest::newRow("MALE") << QVariant(QStringLiteral("MALE")) << false;
        QTest::newRow("ΓΥΝΑΙΚΑ") << QVariant(s("ΓΥΝΑΙΚΑ")) << true;
        QTest::newRow("FEMALE") << QVariant(QStringLiteral("FEMALE")) << true;
        // An unknown sex leaves the question open. It is closed by the three male spellings above,
        // not opened by the female ones.
        QTest::newRow("empty") << QVariant(QString()) << true;
    }

    void pregnancyBySex()
    {
        QFETCH(QVariant, sex);
        QFETCH(bool, allowed);
        const qint64 party = partyWithSex(sex);
        HistoryRecord fresh(db(), m_sa);
        QVERIFY(fresh.startNew(party));
        QCOMPARE(fresh.pregnancyAllowed(), allowed);
        // A yes given where the question is not allowed is dropped at once: for MALE the value
        // reads 0 straight after being set to 1, before any store.
        fresh.setValue(QStringLiteral("history_pregnancy"), 1);
        QCOMPARE(fresh.value(QStringLiteral("history_pregnancy")).toInt(), allowed ? 1 : 0);
        QVERIFY(fresh.store());
        const qint64 id = fresh.id();
        // Stored yes past the rule (an entry from before it): opened, the answer is no.
        db().exec(QStringLiteral("UPDATE customershistory SET history_pregnancy = 1 WHERE history_id = :h"), {{QStringLiteral("h"), id}});
        // Opening must apply the same rule to what it loads. For a man the row now holds 1 in the
        // table, yet the record shows 0.
        HistoryRecord stored(db(), m_sa);
        QVERIFY(stored.open(id, party));
        QCOMPARE(stored.pregnancyAllowed(), allowed);
        QCOMPARE(stored.value(QStringLiteral("history_pregnancy")).toInt(), allowed ? 1 : 0);
    }

    void anotherCompanyReachesNothing_data()
    {
        QTest::addColumn<int>("call");
        // The numbers select the branch of the switch in the test. Any value other than 0, 1 or 2
        // falls to the default branch, the new entry.
        QTest::newRow("read") << 0;
        QTest::newRow("store over it") << 1;
        QTest::newRow("delete") << 2;
        QTest::newRow("new entry for A's customer") << 3;
    }

    void anotherCompanyReachesNothing()
    {
        QFETCH(int, call);
        const qint64 id = storedEntry(m_party, {{QStringLiteral("history_sports"), s("σκάκι")}});
        // Earlier tests have left entries behind, so the total is taken here and compared after
        // the call.
        const qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM customershistory"));
        bool refused = false;
        // A procedure may refuse by its result or by raising an error, and either counts. The
        // checks after the block then prove that the data stayed as it was, whichever way was
        // taken.
        try {
            ProcResult out;
            switch (call) {
            case 0:
                // A refused read shows as an empty result set, not as a return value.
                out = proc::SelectHistory(db(), {.User_ID = m_b.user, .History_ID = id, .Customer_ID = 0});
                refused = out.resultSet(0).rowCount() == 0;
                break;
            case 1:
                // The customer really is B's own, so the refusal has to come from the entry's id.
                // Were it accepted, A's entry would be overwritten and could pass to B's customer.
                out = proc::StoreHistory(db(), {.User_ID = m_b.user, .Customer_ID = m_partyB, .History_ID = id,
                                                .History = QVariantMap{{QStringLiteral("history_sports"), s("ξένο")}}, .New_History_ID = QVariant()});
                refused = out.returnValue != 1;
                break;
            case 2:
                out = proc::DeleteHistory(db(), {.User_id = m_b.user, .History_id = id});
                refused = out.returnValue != 1;
                break;
            default:
                // Here the entry id is 0, so there is no foreign entry to object to; the customer,
                // who belongs to A, must be the reason for the refusal.
                out = proc::StoreHistory(db(), {.User_ID = m_b.user, .Customer_ID = m_party, .History_ID = 0,
                                                .History = QVariantMap{{QStringLiteral("history_sports"), s("ξένο")}}, .New_History_ID = QVariant()});
                refused = out.returnValue != 1;
                break;
            }
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customershistory")), rows);
        QCOMPARE(db().scalar(QStringLiteral("SELECT history_sports FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}).toString(), s("σκάκι"));
        // The entry still belongs to A's customer, which an unchanged row count alone would not
        // show.
        QCOMPARE(count(QStringLiteral("SELECT history_customer_id FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}), m_party);
        // Company B's own reading of it says it is not there.
        if (call == 2) {
            HistoryRecord r(db(), m_sb);
            QVERIFY(!r.open(id, m_partyB));
        }
    }

    void upgradeKeepsTheEntries()
    {
        // This database is separate from the shared one because the test needs the tables as they
        // stood at version 980, before the script that adds the new columns.
        TestDatabase old(false);
        QList<Schema::Script> before;
        for (const Schema::Script &sc : Schema::scripts())
            if (sc.version <= 980)
                before << sc;
        Schema::apply(old.db(), before);
        Database &o = old.db();
        const qint64 company = o.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Π') RETURNING company_id")).toLongLong();
        const qint64 customer = o.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1) RETURNING Customer_id"),
                                         {{QStringLiteral("c"), company}})
                                    .toLongLong();
        // The insert names just the columns present at that version. User 7 is an arbitrary
        // number, which must come through the upgrade as it is.
        const qint64 id = o.scalar(QStringLiteral("INSERT INTO customershistory (history_customer_id, history_date, history_aitiaEpiskepshs, history_pregnancy,"
                                                  " history_user_id) VALUES (:p, :d, :a, 1, 7) RETURNING history_id"),
                                   {{QStringLiteral("p"), customer}, {QStringLiteral("d"), QDateTime(QDate(2023, 2, 3), QTime(0, 0))}, {QStringLiteral("a"), s("Πονοκέφαλος")}})
                              .toLongLong();
        Schema::upgrade(o);
        QSqlQuery &q = o.exec(QStringLiteral("SELECT history_customer_id, history_aitiaEpiskepshs, history_pregnancy, history_user_id, history_info,"
                                             " history_statistics14 FROM customershistory WHERE history_id = :h"),
                              {{QStringLiteral("h"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), customer);
        QCOMPARE(q.value(1).toString(), s("Πονοκέφαλος"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 7);
        // Columns added by the upgrade are NULL in old rows. For a tick such as
        // history_statistics14 that keeps "not answered" apart from a stored 0.
        QVERIFY(q.value(4).isNull());
        QVERIFY(q.value(5).isNull());
        q.finish();
        QCOMPARE(o.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersHistoryTextDefaults")).toLongLong(), 0);
    }

    // The printout: its sections, the check marks of the ticks, the remarks in full, and
    // none of the four answers it leaves out.
    void printoutToPdf()
    {
        // Six ticks are stored here, but history_XrhshPC is one of the answers left out, so five
        // marks are expected on paper. The Latin words ending in XYZ occur nowhere else, so
        // finding one in the text can only mean that its answer was printed.
        QVariantMap values{{QStringLiteral("history_fysicalcondition"), s("Καλή")},
                           {QStringLiteral("history_WearingLast"), s("Γυαλιά")},
                           {QStringLiteral("history_statistics2"), 1},
                           {QStringLiteral("history_statistics14"), 1},
                           {QStringLiteral("history_statistics22"), QStringLiteral("2018")},
                           {QStringLiteral("history_statistics23"), s("Λέιζερ")},
                           {QStringLiteral("history_epipefykitides_l"), 1},
                           {QStringLiteral("history_SakxaroCheck"), 1},
                           {QStringLiteral("history_Sakxaro"), QStringLiteral("95")},
                           {QStringLiteral("history_Glafkoma_R"), 1},
                           {QStringLiteral("history_info"), s("Πρώτη γραμμή παρατηρήσεων\nΔεύτερη γραμμή\nΤρίτη γραμμή τέλος")},
                           {QStringLiteral("history_XrhshPC"), 1},
                           {QStringLiteral("history_skoposEksetashs"), QStringLiteral("SKOPOSXYZ")},
                           {QStringLiteral("history_Epaggelma"), QStringLiteral("EPAGGELMAXYZ")},
                           {QStringLiteral("history_lastExaminationDate"), QStringLiteral("LASTEXAMXYZ")}};
        const qint64 id = storedEntry(m_party, values);
        HistoryRecord r(db(), m_sa);
        QVERIFY(r.open(id, m_party));
        report::ReportData data;
        // Rows and layout are both built from the same opened record, so the test follows the
        // stored values and not the map above.
        data.main = historyPrintRows(r.row(), s("Ιστορική"), s("Άννα"));
        report::ReportOptions options;
        options.documentName = historyPrintName();
        report::ReportDocument doc(historyLayout(r.row()), data, options);
        const QString file = QDir(m_dir.path()).filePath(QStringLiteral("history.pdf"));
        QString error;
        QVERIFY2(doc.exportPdf(file, &error), qPrintable(error));
        const QString text = pdfText(file);
        // Labels of unticked answers are expected as well, such as the left-eye glaucoma beside
        // the ticked right one. The remarks are checked by their first and last lines, which would
        // show a cut at the end.
        for (const QString &want : {s("Ιστορικό:"), s("Ιστορική"), s("Άννα"), s("Γενικά"), s("Συμπτώματα"), s("Χαμηλή Όραση"), s("Παρατηρήσεις"),
                                    s("Φυσική Κατάσταση"), s("Καλή"), s("Γυαλιά"), s("Έχετε τώρα προβλήματα στα μάτια;"), s("Έτος:"), QStringLiteral("2018"),
                                    s("Λέιζερ"), s("Επιπεφυκίτιδα δεξιός Οφθαλμός"), s("Επιπεφυκίτιδα αριστερός Οφθαλμός"), s("Σάκχαρο (ΦΤ 0.80 - 110);"),
                                    QStringLiteral("95"), s("Γλαύκωμα Δ.Ο."), s("Γλαύκωμα Α.Ο."), s("Νυσταγμός"), s("Πρώτη γραμμή παρατηρήσεων"),
                                    s("Τρίτη γραμμή τέλος"), checkedMark(), uncheckedMark()})
            QVERIFY2(text.contains(want), qPrintable(want + QStringLiteral(" not in:\n") + text.right(900)));
        // Ticked: the two answers set among the questions and measurements are marked.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\b1\\s*/\\s*1\\s*$"))));
        // Five ticks printed as set: two questions, the left conjunctivitis, sugar, the right glaucoma.
        QCOMPARE(text.count(checkedMark()), 5);
        // Besides the three marker values, two of the labels must be absent, so that a left-out
        // answer does not leave an empty caption behind.
        for (const QString &left : {QStringLiteral("SKOPOSXYZ"), QStringLiteral("EPAGGELMAXYZ"), QStringLiteral("LASTEXAMXYZ"), s("Χρήση Η/Υ"), s("Επάγγελμα")})
            QVERIFY2(!text.contains(left), qPrintable(left));
        QVERIFY(doc.pageCount() == 1);
    }
};

// The moc include below is needed because a class with Q_OBJECT is declared in this .cpp and not
// in a header.
KOVIRA_DB_TEST_MAIN(TestHistory)

#include "tdb_history.moc"
