// The phone-call log's and the works report's procedures on both engines: the durations'
// one rule, the company's customers and employees only, 64-bit totals, and bad input.
#include "crm/procedures/CustomerReports.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// All moments fall in May 2026, so a case names just the day and the time; milliseconds are there
// for the rounding cases.
QDateTime at(int d, int h, int m, int sec, int ms = 0) { return QDateTime(QDate(2026, 5, d), QTime(h, m, sec, ms)); }
} // namespace

// The first three tests check the duration functions by themselves, without rows. The later ones
// run the procedures over rows of two companies. The database is made once, so rows stay from one
// test to the next, and each table is filled by a single test to keep the counts exact.
class TestCustomerReports : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture a, b;
    // One customer and one employee per company; crossing them gives the rows and filters that
    // must be refused or left out.
    qint64 custA = 0, custB = 0, empA = 0, empB = 0;
    Database &db() { return m_tdb->db(); }

    qint64 employee(const test::CompanyFixture &f, const QString &name)
    {
        return test::insertId(db(), s("INSERT INTO Employees (Employee_Company_id, Employee_LastName, Employee_FirstName) VALUES (:c, :n, 'Α')"
                                      " RETURNING Employee_id"),
                              {{s("c"), f.company}, {s("n"), name}});
    }
    // The end is a QVariant so that a call can be stored without one.
    void call(qint64 customer, qint64 emp, const QDateTime &start, const QVariant &end)
    {
        db().exec(s("INSERT INTO CustomersCalls (CustomerCall_Customer_id, CustomerCall_Employee_id, CustomerCall_TimeStart, CustomerCall_TimeEnd,"
                    " CustomerCall_Info) VALUES (:c, :e, :s, :t, 'κλήση')"),
                  {{s("c"), customer}, {s("e"), emp}, {s("s"), start}, {s("t"), end}});
    }
    // The times are stored as text, which allows an unreadable one such as "25:99". All works
    // share one date, and `payed` decides whether the @ToBePaid filter keeps the row.
    void work(qint64 customer, qint64 emp, const QString &from, const QString &to, int payed = 0)
    {
        db().exec(s("INSERT INTO CustomersWorks (CustomerWork_Customer_id, CustomerWork_Employee_id, CustomerWork_Date, CustomerWork_TimeStart,"
                    " CustomerWork_TimeEnd, CustomerWork_isPayed, CustomerWork_Value) VALUES (:c, :e, :d, :f, :t, :p, 10)"),
                  {{s("c"), customer}, {s("e"), emp}, {s("d"), QDate(2026, 5, 3)}, {s("f"), from}, {s("t"), to}, {s("p"), payed}});
    }
    // The user decides the company whose rows are listed; `extra` carries the filters and the
    // range.
    ResultSet calls(qint64 user, const Params &extra = {})
    {
        Params p = extra;
        p.insert(s("@User_id"), user);
        return db().call(s("Report_CustomerCalls"), p).resultSet();
    }
    ResultSet works(qint64 user, const Params &extra = {})
    {
        Params p = extra;
        p.insert(s("@User_id"), user);
        return db().call(s("Report_CustomerWorks"), p).resultSet();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        a = test::makeCompany(db(), s("Εταιρεία Α"), s("A"));
        b = test::makeCompany(db(), s("Εταιρεία Β"), s("B"));
        custA = test::addParty(db(), a.company, a.shop1, 1, {{s("Customer_Code"), s("A1")}, {s("Customer_Lastname"), s("Παπαδόπουλος")}});
        custB = test::addParty(db(), b.company, b.shop1, 1, {{s("Customer_Code"), s("B1")}, {s("Customer_Lastname"), s("Κωνσταντίνου")}});
        empA = employee(a, s("Υπάλληλος Α"));
        empB = employee(b, s("Υπάλληλος Β"));
    }

    void callDurations_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<qint64>("seconds"); // -1: none
        QTest::addColumn<QString>("text");
        // The difference is 3,723.4 seconds; the fraction goes and 3,600 + 120 + 3 remain.
        QTest::newRow("same day, tenths dropped") << at(1, 10, 0, 0) << at(1, 11, 2, 3, 400) << qint64(3723) << "01:02:03";
        QTest::newRow("over midnight") << at(1, 23, 30, 0) << at(2, 0, 10, 0) << qint64(2400) << "00:40:00";
        // Two hours have passed, yet an end at exactly 00:00:00 counts as no duration, unlike the
        // ten past midnight in the row above.
        QTest::newRow("ending at midnight") << at(1, 22, 0, 0) << at(2, 0, 0, 0) << qint64(-1) << "";
        // 2.5 seconds become 2, the even neighbour, where ordinary rounding up would give 3.
        QTest::newRow("half a second to even") << at(1, 10, 0, 0) << at(1, 10, 0, 2, 500) << qint64(2) << "00:00:02";
        // Five days and 05:03:09 make 125 hours, so the hours run past 24 and are not split into
        // days.
        QTest::newRow("a long one") << at(1, 1, 0, 0) << at(6, 6, 3, 9) << qint64(450189) << "125:03:09";
    }
    void callDurations()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const std::optional<qint64> got = callSeconds(start, end);
        // The -1 of the data rows stands for an empty result, so presence is compared first and
        // the value is read only when there is one.
        QCOMPARE(got.has_value(), seconds >= 0);
        if (got) {
            QCOMPARE(*got, seconds);
            QCOMPARE(durationText(*got), text);
        }
    }

    void totals_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 25 hours are 90,000 seconds, and the other 61 make one minute and one second.
        QTest::newRow("a group of 90,061") << qint64(90061) << "25:01:01";
        // The value does not fit a signed 32-bit number, so a narrower type on the way would
        // change the text.
        QTest::newRow("past 32 bits") << qint64(3000000000) << "833333:20:00";
        QTest::newRow("nothing") << qint64(0) << "00:00:00";
    }
    void totals()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(durationText(seconds), text);
    }

    void workTimes_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("an hour and a half") << "09:00" << "10:30" << qint64(5400);
        // An end earlier than the start belongs to the next day: 30 minutes before midnight and 15
        // after it make 2,700 seconds.
        QTest::newRow("over midnight") << "23:30" << "00:15" << qint64(2700);
        // A time that cannot be read gives no duration at all, neither zero nor an error.
        QTest::newRow("unreadable end") << "09:00" << "25:99" << qint64(-1);
        QTest::newRow("empty start") << "" << "10:00" << qint64(-1);
        QTest::newRow("letters") << "ab:cd" << "10:00" << qint64(-1);
    }
    void workTimes()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(qint64, seconds);
        const std::optional<qint64> got = workSeconds(from, to);
        QCOMPARE(got.has_value(), seconds >= 0);
        if (got)
            QCOMPARE(*got, seconds);
    }

    void callsOfTheCompany()
    {
        call(custA, empA, at(4, 10, 0, 0), at(4, 11, 2, 3, 400));
        // A null that still carries the date-time type, for a call that has not ended.
        call(custA, empA, at(4, 12, 0, 0), QVariant(QMetaType::fromType<QDateTime>()));
        call(custB, empB, at(4, 10, 0, 0), at(4, 10, 5, 0));
        call(custA, empB, at(4, 10, 0, 0), at(4, 10, 5, 0)); // another company's employee
        // Both ends are midnight of 4 May. Taken literally the range would be a single instant,
        // and the calls at 10:00 and 12:00 would be lost.
        const ResultSet r = calls(a.user, {{s("@TimeStart"), at(4, 0, 0, 0)}, {s("@TimeEnd"), at(4, 0, 0, 0)}});
        QCOMPARE(r.rowCount(), 2); // the "to" day whole, only company A's rows
        QCOMPARE(r.value(0, s("DurationSeconds")).toLongLong(), 3723);
        QCOMPARE(r.value(0, s("Duration")).toString(), s("01:02:03"));
        // Row 1 is the open call of 12:00: it is listed, with null and not zero in both duration
        // columns.
        QVERIFY(r.value(1, s("DurationSeconds")).isNull());
        QVERIFY(r.value(1, s("Duration")).isNull());
        QCOMPARE(r.value(0, s("Customer_Code")).toString(), s("A1"));
        // The call joining A's customer with B's employee is missing here as well; a row needs
        // both sides from the user's company.
        QCOMPARE(calls(b.user).rowCount(), 1);
        // Another company's customer or employee as a filter is refused, nothing listed.
        QVERIFY_THROWS_EXCEPTION(DbError, calls(a.user, {{s("@Customer_id"), custB}}));
        QVERIFY_THROWS_EXCEPTION(DbError, calls(a.user, {{s("@Employee_id"), empB}}));
        QCOMPARE(calls(a.user, {{s("@Employee_id"), empA}}).rowCount(), 2);
    }

    void worksOfTheCompany()
    {
        work(custA, empA, s("09:00"), s("10:30"));
        // Paid and with an unreadable end, so this one row serves both the null duration and the
        // @ToBePaid check.
        work(custA, empA, s("09:00"), s("25:99"), 1);
        work(custB, empB, s("09:00"), s("10:00"));
        const ResultSet r = works(a.user);
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.value(0, s("DurationSeconds")).toLongLong(), 5400);
        QCOMPARE(r.value(0, s("Duration")).toString(), s("01:30:00"));
        QVERIFY(r.value(1, s("DurationSeconds")).isNull());
        // Of the two works of company A, the one stored with `payed` at 1 drops out.
        QCOMPARE(works(a.user, {{s("@ToBePaid"), 1}}).rowCount(), 1);
        QCOMPARE(works(b.user).rowCount(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, works(a.user, {{s("@Customer_id"), custB}}));
    }

    void reversedRangeIsRefused()
    {
        try {
            works(a.user, {{s("@TimeStart"), at(10, 0, 0, 0)}, {s("@TimeEnd"), at(9, 0, 0, 0)}});
            // Gets here when the call returned normally, so a silent empty list counts as a
            // failure too.
            QFAIL("a reversed range was listed");
        } catch (const DbError &e) {
            // The message must name the "to" end of the range; another error of the database would
            // not satisfy this.
            QVERIFY2(e.message().contains(s("έως")), qPrintable(e.message()));
        }
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerReports)
#include "tdb_customer_reports.moc"
