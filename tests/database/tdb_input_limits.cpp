// The same limits on both engines: a value a column cannot hold is refused before it is
// bound, with one text whatever the engine, and nothing is written; an engine's own
// failures are told as what they are (a broken rule, a read-only file), never as a lost
// connection.
#include "core/types/Money.h"
#include "database/ColumnLimits.h"
#include "database/DatabaseFile.h"
#include "database/Procedure.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kovira;

namespace {

// First argument with which this program starts itself again as another user; main looks for it
// before Qt Test sees the command line.
const char *const kReadOnlyChild = "--read-only-child";

// Opens the file as it is and checks what a read-only user sees; 0 when all holds.
int readOnlyChild(const QString &file)
{
    // Each step has its own return code, since in the child process the exit code is all that
    // reaches the test: 2 not opened read-only, 3 wrong text read, 4 the write went through, 5
    // refused with the wrong error, 6 opening or reading failed.
    try {
        auto db = Database::open(ConnectionSettings::sqlite(file));
        if (!openedReadOnly(*db))
            return 2;
        if (db->scalar(QStringLiteral("SELECT company_name FROM Companies")).toString() != QStringLiteral("Μόνο ανάγνωση"))
            return 3;
        try {
            db->exec(QStringLiteral("UPDATE Companies SET company_name = 'x'"));
            return 4;
        } catch (const DbError &e) {
            // The refusal must carry the read-only text and must not count as a lost connection,
            // which would point the user to reconnecting when that cannot help.
            if (e.isConnectionLost() || e.message() != readOnlyMessage())
                return 5;
        }
        return 0;
    } catch (const DbError &) {
        return 6;
    }
}

} // namespace

// The slots share one test database and one company row, both made in initTestCase, which Qt Test
// runs before the others. The tests with tables overwrite columns of that row, so they compare
// with what they read or wrote themselves. The disk and read-only tests use files of their own and
// leave the shared database alone.
class TestInputLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Id of the shared company row; 0 until initTestCase has inserted it.
    qint64 m_company = 0;
    Database &db() { return m_tdb->db(); }

    // Reads one column of the shared row. A column name cannot be bound as a parameter, so it is
    // put into the SQL text; pass only names written in this test.
    QVariant companyValue(const QString &column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Companies WHERE company_id = :id").arg(column), {{QStringLiteral("id"), m_company}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        // RETURNING hands back the new id in the same statement, so no engine-specific call for
        // the last id is needed.
        m_company = db().scalar(QStringLiteral("INSERT INTO Companies (company_name, company_doy_id) VALUES ('Αρχική', 7) RETURNING company_id")).toLongLong();
    }

    void badValuesAreRefusedWithOneTextOnBothEngines_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // The expected messages are built by ColumnLimits itself. The test therefore pins which
        // message is chosen and with which column and value, not its wording.
        QTest::addColumn<QString>("message");
        const QString date = QStringLiteral("company_Up2ChangeDate");
        // Well formed but not in the calendar, so a check of the pattern alone would let it
        // through.
        QTest::newRow("30 February") << date << QVariant(QStringLiteral("2026-02-30")) << ColumnLimits::invalidDateText(date, QStringLiteral("2026-02-30"));
        QTest::newRow("month 13") << date << QVariant(QStringLiteral("2026-13-01")) << ColumnLimits::invalidDateText(date, QStringLiteral("2026-13-01"));
        QTest::newRow("text in a date") << date << QVariant(QStringLiteral("αύριο")) << ColumnLimits::invalidDateText(date, QStringLiteral("αύριο"));
        // The day is valid and only the hour 25 is not: the time part has to be checked too.
        QTest::newRow("date with a bad time") << date << QVariant(QStringLiteral("2026-02-01 25:00:00"))
                                              << ColumnLimits::invalidDateText(date, QStringLiteral("2026-02-01 25:00:00"));
        const QString name = QStringLiteral("company_name");
        // One character over the 200 of the column. Ω takes two bytes in UTF-8, so together with
        // the 200 characters accepted further down this shows that characters are counted, not
        // bytes.
        QTest::newRow("text one longer") << name << QVariant(QString(201, u'Ω')) << ColumnLimits::tooLongText(name, 200);
        QTest::newRow("NUL in a text") << name << QVariant(QStringLiteral("Α") + QChar(0) + QStringLiteral("Β")) << ColumnLimits::nulText(name);
        const QString doy = QStringLiteral("company_doy_id");
        // 2147483648 is 2 to the power 31, one above the largest 32-bit integer; the next row is
        // one below the smallest. They are passed as 64-bit values so that they arrive unwrapped.
        QTest::newRow("integer above 32 bits") << doy << QVariant(qint64(2147483648LL)) << ColumnLimits::outOfRangeText(doy, QStringLiteral("2147483648"));
        QTest::newRow("integer below 32 bits") << doy << QVariant(qint64(-2147483649LL)) << ColumnLimits::outOfRangeText(doy, QStringLiteral("-2147483649"));
        // Twenty digits do not fit 64 bits either, so converting the text fails. It must still be
        // reported as out of range and not as "not a number", which is kept for texts such as the
        // one in the next row.
        QTest::newRow("digits beyond any integer") << doy << QVariant(QStringLiteral("99999999999999999999"))
                                                   << ColumnLimits::outOfRangeText(doy, QStringLiteral("99999999999999999999"));
        QTest::newRow("text in an integer") << doy << QVariant(QStringLiteral("επτά")) << ColumnLimits::notANumberText(doy, QStringLiteral("επτά"));
        const QString bonus = QStringLiteral("company_BonusPercentage"); // NUMERIC(9, 2)
        // NUMERIC(9, 2) leaves seven digits before the decimal point, so the largest value is
        // 9999999.99 and 10000000 is the first whole number refused.
        QTest::newRow("number above its precision") << bonus << QVariant::fromValue(Money(10000000))
                                                    << ColumnLimits::amountTooLargeText(bonus, Money(10000000).toString(4));
        QTest::newRow("text in a number") << bonus << QVariant(QStringLiteral("πολύ")) << ColumnLimits::notANumberText(bonus, QStringLiteral("πολύ"));
    }
    void badValuesAreRefusedWithOneTextOnBothEngines()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        // Taken before the attempt, so the check afterwards holds whatever earlier rows or tests
        // left in the column.
        const QVariant before = companyValue(column);
        // Written by a statement …
        try {
            db().exec(QStringLiteral("UPDATE Companies SET %1 = :v WHERE company_id = :id").arg(column), {{QStringLiteral("v"), value}, {QStringLiteral("id"), m_company}});
            // Reached only if exec raised nothing, which means the bad value was taken.
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
            // The caller must see a fault of the statement, not of the connection, or it might
            // reconnect and repeat a write that can never succeed.
            QCOMPARE(e.kind(), DbError::Kind::Statement);
            QVERIFY(!e.isConnectionLost());
        }
        QCOMPARE(companyValue(column), before);
        // … and inside a procedure, whose writes are all undone.
        try {
            // The first write is valid and succeeds, so only undoing the whole transaction can
            // remove it once the second one is refused. The DbError has to pass through
            // transaction() to the catch below.
            db().transaction(Database::Mode::Write, [&] {
                db().exec(QStringLiteral("UPDATE Companies SET company_info = 'μέσα' WHERE company_id = :id"), {{QStringLiteral("id"), m_company}});
                // company_name is already in the column list of the general statement; using that
                // one for it would name the column twice and fail for another reason than the one
                // tested.
                const QString insert = column == QLatin1String("company_name")
                    ? QStringLiteral("INSERT INTO Companies (company_info, company_name) VALUES ('Νέα', :v)")
                    : QStringLiteral("INSERT INTO Companies (company_info, company_name, %1) VALUES ('Νέα', 'Νέα', :v)").arg(column);
                db().exec(insert, {{QStringLiteral("v"), value}});
            });
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(companyValue(QStringLiteral("company_info")).toString() != QStringLiteral("μέσα"));
        // Counts the rows the refused INSERT would have left, as the line before does for the
        // UPDATE that preceded it.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies WHERE company_info = 'Νέα'")).toInt(), 0);
    }

    void valuesAtTheLimitsAreKeptExactly_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("readBack");
        // The counterpart of 30 February above: 2024 is a leap year, so a fixed 28 days for
        // February would wrongly refuse this.
        QTest::newRow("29 February of a leap year") << "company_Up2ChangeDate" << QVariant(QStringLiteral("2024-02-29")) << "2024-02-29";
        QTest::newRow("200 characters") << "company_name" << QVariant(QString(200, u'Ω')) << QString(200, u'Ω');
        // 2 to the power 31 less one, just below the first integer refused above.
        QTest::newRow("largest integer") << "company_doy_id" << QVariant(qint64(2147483647)) << "2147483647";
        QTest::newRow("largest percentage") << "company_BonusPercentage" << QVariant::fromValue(Money::fromString(u"9999999.99")) << "9999999.99";
    }
    void valuesAtTheLimitsAreKeptExactly()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, readBack);
        db().exec(QStringLiteral("UPDATE Companies SET %1 = :v WHERE company_id = :id").arg(column), {{QStringLiteral("v"), value}, {QStringLiteral("id"), m_company}});
        const QVariant stored = companyValue(column);
        // Engines may write the same number with different digits after the point, so the
        // percentage is compared as Money. Of a date only the first ten characters count, so a
        // time part after 2024-02-29 does not matter.
        if (column == QLatin1String("company_BonusPercentage"))
            QCOMPARE(Money::fromVariant(stored), Money::fromString(readBack));
        else if (column == QLatin1String("company_Up2ChangeDate"))
            QCOMPARE(stored.toString().left(10), readBack);
        else
            QCOMPARE(stored.toString(), readBack);
    }

    // Amounts: the largest one the money columns hold exactly on both engines goes in and
    // comes back to the last decimal; one more unit is refused.
    void amountsAreHeldExactlyOrRefused()
    {
        const Money largest = Money::fromString(u"99999999999.9999");
        // One column gets the largest amount and the other its negative, so a single row tests
        // both ends of the range.
        const qint64 v = db().scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_netvalue, voucher_totalvalue) VALUES (:c, :n, :t)"
                                                    " RETURNING Voucher_id"),
                                     {{QStringLiteral("c"), m_company}, {QStringLiteral("n"), QVariant::fromValue(largest)},
                                      {QStringLiteral("t"), QVariant::fromValue(Money() - largest)}})
                             .toLongLong();
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT voucher_netvalue FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}})),
                 largest);
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT voucher_totalvalue FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}})),
                 Money() - largest);
        // Exactly 0.0001 above the largest amount: 99999999999.9999 becomes 100000000000, with
        // twelve digits before the point in place of eleven.
        const Money over = Money::fromString(u"100000000000");
        QVERIFY_THROWS_EXCEPTION(DbError, db().exec(QStringLiteral("UPDATE Vouchers SET voucher_netvalue = :n WHERE Voucher_id = :v"),
                                                    {{QStringLiteral("n"), QVariant::fromValue(over)}, {QStringLiteral("v"), v}}));
        // The line before proves that the write is refused; it is repeated here only to read the
        // message, so no QFAIL is needed after it.
        try {
            db().exec(QStringLiteral("UPDATE Vouchers SET voucher_netvalue = :n WHERE Voucher_id = :v"),
                      {{QStringLiteral("n"), QVariant::fromValue(over)}, {QStringLiteral("v"), v}});
        } catch (const DbError &e) {
            QCOMPARE(e.message(), ColumnLimits::amountTooLargeText(QStringLiteral("voucher_netvalue"), over.toString(4)));
        }
        // Takes the voucher away again, so that nothing refers to the shared company afterwards.
        db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
    }

    // A broken rule of the schema is a statement error with its text, never a lost connection.
    void aBrokenRuleIsToldAsSuchNotAsALostConnection()
    {
        try {
            // No company has this id, so the shop breaks the link to Companies while its values
            // fit their columns: the refusal has to come from the engine and not from the limits
            // check.
            db().exec(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'x')"), {{QStringLiteral("c"), 987654}});
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Statement);
            QVERIFY(!e.isConnectionLost());
            // Only the fixed opening is compared; the whole message is printed if it differs.
            QVERIFY2(e.message().startsWith(QStringLiteral("Η αλλαγή παραβιάζει κανόνα της βάσης δεδομένων: ")), qPrintable(e.message()));
        }
        // An open flag alone would not show that the connection still works, so a query follows.
        QVERIFY(db().isOpen());
        QCOMPARE(db().scalar(QStringLiteral("SELECT company_id FROM Companies WHERE company_id = :id"), {{QStringLiteral("id"), m_company}}).toLongLong(),
                 m_company);
    }

    // A full disk is told as such (SQLite: the file may not grow), the write is undone and
    // the connection stays.
    void aFullDiskIsToldAsSuch()
    {
        if (test::engineUnderTest() != Engine::SQLite)
            return; // the server's disk cannot be filled from here
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A database of its own, as the page limit set below would otherwise stop the writes of
        // other tests.
        auto db = Database::open(ConnectionSettings::sqlite(dir.filePath(QStringLiteral("full.db"))));
        db->execScript(QStringLiteral("CREATE TABLE Notes (note_text TEXT);"));
        const int pages = db->scalar(QStringLiteral("SELECT page_count FROM pragma_page_count")).toInt();
        db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
        try {
            db->transaction(Database::Mode::Write, [&] {
                // 50 texts of 4000 Ω at two bytes each are 400000 bytes. Two pages hold at most
                // 131072 even at SQLite's largest page size of 65536, so the limit is reached
                // whatever the page size.
                for (int i = 0; i < 50; ++i)
                    db->exec(QStringLiteral("INSERT INTO Notes (note_text) VALUES (:t)"), {{QStringLiteral("t"), QString(4000, u'Ω')}});
            });
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), diskFullMessage());
            QCOMPARE(e.kind(), DbError::Kind::Statement);
            QVERIFY(!e.isConnectionLost());
        }
        // Rows inserted before the limit was hit must be gone as well, and the count runs on the
        // same connection, which shows that it survived.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Notes")).toInt(), 0);
    }

    // A database file the user may not write opens read-only: reads work, a write is refused
    // with the read-only text, not with the reconnection.
    void aReadOnlyFileOpensReadOnly()
    {
        if (test::engineUnderTest() != Engine::SQLite)
            return; // a file of the embedded engine only
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("ro.db"));
        {
            // The inner block closes this connection before the permissions change, so the check
            // opens the file afresh.
            auto db = Database::open(ConnectionSettings::sqlite(file));
            // readOnlyChild looks for exactly this table and this company name; change them
            // together.
            db->execScript(QStringLiteral("CREATE TABLE Companies (company_id INTEGER PRIMARY KEY, company_name VARCHAR(200));"
                                          "\nINSERT INTO Companies (company_name) VALUES ('Μόνο ανάγνωση');"));
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // For an ordinary user the permission bits are enough, so the check runs in this process.
        if (::geteuid() != 0) {
            QCOMPARE(readOnlyChild(file), 0);
            return;
        }
        // Root writes any file: the check runs as an ordinary user, in a folder it may use.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                                      | QFileDevice::WriteGroup | QFileDevice::ExeGroup));
        QProcess child;
        // setpriv changes user and group, drops the extra groups that could still give root's
        // rights, and then runs this same program with the marker and the file, which main hands
        // to readOnlyChild.
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                                QCoreApplication::applicationFilePath(), QString::fromLatin1(kReadOnlyChild), file});
        // Also false if setpriv could not be started, so a system without it fails here and not
        // with a misleading exit code. The limit is 60 seconds.
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    // Comes before everything else: the child must neither look for a server nor start the tests,
    // which would launch a further child. argc > 2 makes sure that the file name is there.
    if (argc > 2 && qstrcmp(argv[1], kReadOnlyChild) == 0) {
        QCoreApplication app(argc, argv);
        return readOnlyChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    // Sends QStandardPaths to test locations, so the user's own settings and data are not touched.
    QStandardPaths::setTestModeEnabled(true);
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        // A code other than 0, given before any test has run, so that an absent server is not
        // taken for a pass; the reason goes to stderr.
        return 77;
    }
    TestInputLimits tc;
    // qExec returns the number of failed tests, which becomes the exit code: 0 only if none
    // failed.
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_input_limits.moc"
