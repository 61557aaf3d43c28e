// The routines that read and write the database: the action log, the fiscal-year locks
// and the server's version, on the engine under test.

#include "core/model/util/Numbers.h"
#include "core/model/util/SystemUtils.h"
#include "database/Procedure.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace kovira;

namespace {

struct LogRow {
    qint64 userId = 0;
    QDateTime realDate;
    QString description;
    bool descriptionNull = false;
};

// Reads one entry back with plain SQL, apart from WriteLog, so the test sees what was stored. An
// unknown id gives the defaults: user 0, an invalid date and an empty text that is not marked
// null.
LogRow logRow(Database &db, qint64 id)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Log_User_id, Log_RealDate, Log_Description FROM Logs WHERE Log_id = :id"),
                           {{QStringLiteral("id"), id}});
    LogRow r;
    if (!q.next())
        return r;
    r.userId = q.value(0).toLongLong();
    // The driver may hand the time over as a QDateTime or as text. Text is tried as ISO first,
    // then with a blank between date and time; if neither fits, realDate stays invalid and the
    // caller's check fails.
    const QVariant d = q.value(1);
    r.realDate = d.typeId() == QMetaType::QDateTime ? d.toDateTime() : QDateTime::fromString(d.toString(), Qt::ISODateWithMs);
    if (!r.realDate.isValid())
        r.realDate = QDateTime::fromString(d.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    r.description = q.value(2).toString();
    // toString() turns a null into an empty string, and QString treats the two as equal, so only
    // this flag tells them apart.
    r.descriptionNull = q.value(2).isNull();
    return r;
}

qint64 logCount(Database &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Logs")).toLongLong(); }

} // namespace

// Each test opens its own TestDatabase, so counts start at zero and dropping a table harms no
// other test. Qt Test runs the private slots, taking rows from the slot of the same name ending in
// _data.
class TestDbLog : public QObject {
    Q_OBJECT

private slots:
    void writeLogStoresUserTextAndServerTime_data();
    void writeLogStoresUserTextAndServerTime();
    void writeLogCutsOverlongDescriptionInsteadOfLosingIt();
    void writeLogKeepsEachEntry();
    void writeLogFailureReachesCaller();

    void periodOpenUnlessLocked_data();
    void periodOpenUnlessLocked();

    void serverVersionIsReadAndIsNoSqlServerYear();
};

void TestDbLog::writeLogStoresUserTextAndServerTime_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("description");
    QTest::newRow("greek") << 7 << "Διαγραφή παραστατικού ΤΔΑ 12 του πελάτη Παπαδόπουλος";
    QTest::newRow("quotes and sql stay text") << 3 << "Διαγραφή 'Α-12'; DROP TABLE Logs; --";
    QTest::newRow("line breaks") << 3 << "γραμμή 1\r\nγραμμή 2";
    QTest::newRow("empty") << 1 << "";
    QTest::newRow("no user yet") << 0 << "Έναρξη";
}

void TestDbLog::writeLogStoresUserTextAndServerTime()
{
    QFETCH(int, userId);
    QFETCH(QString, description);
    test::TestDatabase t;
    // Two seconds on either side allow for a stored time that is rounded more coarsely than the
    // client's clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const qint64 id = WriteLog(t.db(), userId, description);
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);

    QVERIFY(id > 0);
    QCOMPARE(logCount(t.db()), 1);
    const LogRow r = logRow(t.db(), id);
    QCOMPARE(r.userId, qint64(userId));
    QCOMPARE(r.description, description);
    QVERIFY(!r.descriptionNull);
    QVERIFY2(r.realDate.isValid(), "Log_RealDate is not a date-time");
    // The server's clock, in local time as the client's (same machine in the test).
    QVERIFY2(r.realDate >= before && r.realDate <= after, qPrintable(r.realDate.toString(Qt::ISODateWithMs)));
}

void TestDbLog::writeLogCutsOverlongDescriptionInsteadOfLosingIt()
{
    test::TestDatabase t;
    // 4003 characters go in and 4000 must come back, so of the last four letters only Α survives.
    const QString longText = QString(3999, u'Ω') + QStringLiteral("ΑΒΓΔ");
    const qint64 id = WriteLog(t.db(), 5, longText);
    QCOMPARE(logRow(t.db(), id).description, longText.left(4000));

    // A character outside the basic plane is never cut in half.
    const QString wide = QString(3999, u'x') + QString::fromUtf8("\U0001F600") + QStringLiteral("y");
    // The emoji takes two UTF-16 units, at positions 3999 and 4000 counted from zero. A plain cut
    // at 4000 would keep only the first, so the whole pair and the y after it must go, leaving
    // 3999.
    const qint64 id2 = WriteLog(t.db(), 5, wide);
    QCOMPARE(logRow(t.db(), id2).description, QString(3999, u'x'));
}

void TestDbLog::writeLogKeepsEachEntry()
{
    test::TestDatabase t;
    const qint64 a = WriteLog(t.db(), 1, QStringLiteral("πρώτη"));
    const qint64 b = WriteLog(t.db(), 2, QStringLiteral("δεύτερη"));
    // The same user and text as the first entry: a repeat must get a row of its own.
    const qint64 c = WriteLog(t.db(), 1, QStringLiteral("πρώτη"));
    QVERIFY(a != b && b != c && a != c);
    QCOMPARE(logCount(t.db()), 3);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_User_id = :u"), {{QStringLiteral("u"), 1}}).toInt(), 2);
    QVERIFY(logRow(t.db(), a).realDate <= logRow(t.db(), c).realDate);

    // Another workstation sees the entries: they are committed.
    auto other = t.connect();
    QCOMPARE(logCount(*other), 3);
}

void TestDbLog::writeLogFailureReachesCaller()
{
    test::TestDatabase t;
    t.db().exec(QStringLiteral("DROP TABLE Logs"));
    QVERIFY_THROWS_EXCEPTION(DbError, WriteLog(t.db(), 1, QStringLiteral("χάνεται;")));
    // The procedure refuses a call without its user.
    test::TestDatabase t2;
    // A fresh database still has its Logs table, so the error comes from the missing user
    // argument, and the count of 0 shows that no row was left behind.
    QVERIFY_THROWS_EXCEPTION(DbError, t2.db().call(QStringLiteral("InsertLog"), {{QStringLiteral("@Log_Description"), QStringLiteral("x")}}));
    QCOMPARE(logCount(t2.db()), 0);
}

void TestDbLog::periodOpenUnlessLocked_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("customersOpen");
    QTest::addColumn<bool>("productsOpen");
    QTest::newRow("customers locked") << 2022 << false << true;
    QTest::newRow("products locked") << 2023 << true << false;
    QTest::newRow("both locked") << 2021 << false << false;
    QTest::newRow("row with nothing locked") << 2024 << true << true;
    QTest::newRow("year without row") << 2030 << true << true;
    // Only the value 1 locks, so the 2 stored for 2020 leaves both sides open.
    QTest::newRow("flag other than one") << 2020 << true << true;
}

void TestDbLog::periodOpenUnlessLocked()
{
    QFETCH(int, year);
    QFETCH(bool, customersOpen);
    QFETCH(bool, productsOpen);
    test::TestDatabase t;
    // All five years are stored in every run, so a routine that ignored the year would fail in
    // some of them. For 2022 the flags are 1 and 0: customers closed, products open.
    const struct {
        int year, customers, products;
    } rows[] = {{2020, 2, 2}, {2021, 1, 1}, {2022, 1, 0}, {2023, 0, 1}, {2024, 0, 0}};
    for (const auto &r : rows)
        t.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked,"
                                   " FiscalPeriod_ProductsLocked) VALUES (:y, :c, :p)"),
                    {{QStringLiteral("y"), r.year}, {QStringLiteral("c"), r.customers}, {QStringLiteral("p"), r.products}});
    QCOMPARE(CustomersPeriodOpen(t.db(), year), customersOpen);
    QCOMPARE(ProductsPeriodOpen(t.db(), year), productsOpen);
}

void TestDbLog::serverVersionIsReadAndIsNoSqlServerYear()
{
    test::TestDatabase t;
    const QString version = GetSqlServerVersion(t.db());
    // Needs at least one dot between numbers: 3.45 passes, 3 alone or an empty text does not.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)+$")).match(version).hasMatch(), qPrintable(version));
    QCOMPARE(GetSqlServerVersionName(t.db()), QStringLiteral("N/A"));
}

KOVIRA_DB_TEST_MAIN(TestDbLog)
#include "tdb_log.moc"
