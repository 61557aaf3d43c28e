// Dates as the user types them: with or without separators, short years, parts taken from
// the date the box held, and impossible dates refused rather than moved.
#include "core/model/util/Dates.h"

#include <QTest>

using namespace kovira;

Q_DECLARE_METATYPE(TypedDate::State)

class TestTypedDates : public QObject {
    Q_OBJECT

private slots:
    // Each row feeds one run of parse(), which fetches the columns by name and type, so a renamed
    // column has to change in both places. The state travels as an int.
    void parse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("reference");
        QTest::addColumn<int>("state");
        QTest::addColumn<QDate>("expected");
        // A day in December 2026 makes borrowed parts visible: "05" must give 5 December 2026,
        // while "0502" takes its month from the text and just the year from here.
        const QDate ref(2026, 12, 18);
        const int complete = int(TypedDate::State::Complete), partial = int(TypedDate::State::Partial),
                  refused = int(TypedDate::State::Refused), empty = int(TypedDate::State::Empty);
        QTest::newRow("with slashes") << "31/01/2028" << ref << complete << QDate(2028, 1, 31);
        QTest::newRow("without separators") << "31012028" << ref << complete << QDate(2028, 1, 31);
        QTest::newRow("dashes and single digits") << "5-3-2027" << ref << complete << QDate(2027, 3, 5);
        QTest::newRow("dots") << "05.03.2027" << ref << complete << QDate(2027, 3, 5);
        QTest::newRow("two-digit year") << "31/01/28" << ref << complete << QDate(2028, 1, 31);
        QTest::newRow("six digits") << "310128" << ref << complete << QDate(2028, 1, 31);
        // Short years land in two centuries: 28 becomes 2028 in the rows above, 85 becomes 1985
        // here.
        QTest::newRow("last century") << "12/05/85" << ref << complete << QDate(1985, 5, 12);
        QTest::newRow("one-digit year") << "31/12/1" << ref << complete << QDate(2001, 12, 31);
        QTest::newRow("day alone keeps month and year") << "05" << ref << complete << QDate(2026, 12, 5);
        QTest::newRow("day and month keep the year") << "0502" << ref << complete << QDate(2026, 2, 5);
        QTest::newRow("day over a day") << "31" << QDate(2026, 1, 15) << complete << QDate(2026, 1, 31);
        QTest::newRow("trailing separator") << "31/" << ref << complete << QDate(2026, 12, 31);
        QTest::newRow("leap day") << "29/02/2028" << ref << complete << QDate(2028, 2, 29);
        // The expected date is day 5 of the current month, reached by a shift: on the 18th, 5 - 18
        // moves back 13 days.
        QTest::newRow("no reference: today") << "05" << QDate() << complete << QDate::currentDate().addDays(5 - QDate::currentDate().day());
        // The year comes from the reference, and February 2026 has 28 days. The answer is a
        // refusal, not a date rolled over into March.
        QTest::newRow("31 then 02 is refused") << "31/02" << ref << refused << QDate();
        QTest::newRow("29 February of a common year") << "29/02/2027" << ref << refused << QDate();
        QTest::newRow("month 13") << "01/13/2027" << ref << refused << QDate();
        QTest::newRow("day 32") << "32/01/2027" << ref << refused << QDate();
        QTest::newRow("day 00") << "00/01/2027" << ref << refused << QDate();
        QTest::newRow("letters") << "31/ab/2027" << ref << refused << QDate();
        QTest::newRow("too many parts") << "1/2/3/4" << ref << refused << QDate();
        QTest::newRow("double separator") << "31//2027" << ref << refused << QDate();
        // Read as day 31 and the first digit of a month, so the text can still become a date.
        // Partial keeps that apart from Refused, which needs an error text.
        QTest::newRow("three digits so far") << "310" << ref << partial << QDate();
        QTest::newRow("month begun") << "31/0" << ref << partial << QDate();
        // Three year digits are unfinished, whereas the single digit of "31/12/1" above already
        // counts as 2001.
        QTest::newRow("year begun") << "31/01/202" << ref << partial << QDate();
        QTest::newRow("blank") << "  " << ref << empty << QDate();
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, reference);
        QFETCH(int, state);
        QFETCH(QDate, expected);
        // The row without a reference passes a null date-time; the others pass midnight of their
        // day.
        const TypedDate t = parseTypedDate(typed, reference.isValid() ? reference.startOfDay() : QDateTime());
        QCOMPARE(int(t.state), state);
        // Rows that are not complete expect a null date, so this also checks that no half-read
        // value leaks out.
        QCOMPARE(t.value.date(), expected);
        if (t.state == TypedDate::State::Refused)
            QVERIFY2(!t.error.isEmpty(), "a refusal says why");
    }

    void impossibleDateNamesTheMonth()
    {
        const TypedDate t = parseTypedDate(QStringLiteral("31/02/2028"), QDate(2026, 12, 18).startOfDay());
        QCOMPARE(t.state, TypedDate::State::Refused);
        // The whole sentence is compared, including the 29 days that February has in the leap year
        // 2028.
        QCOMPARE(t.error, QStringLiteral("Η ημερομηνία 31/02/2028 δεν υπάρχει: ο Φεβρουάριος του 2028 έχει 29 ημέρες."));
    }

    void withTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2027, 3, 5);
        QTest::newRow("date and time") << "05/03/2027 09:30" << QDateTime(d, QTime(9, 30));
        QTest::newRow("time without colon") << "05032027 0930" << QDateTime(d, QTime(9, 30));
        // 14:15 is the time of the reference that withTime() passes in.
        QTest::newRow("date alone keeps the time") << "05/03/2027" << QDateTime(d, QTime(14, 15));
        QTest::newRow("bad time") << "05/03/2027 25:00" << QDateTime();
    }
    void withTime()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        const TypedDate t = parseTypedDate(typed, QDateTime(QDate(2026, 12, 18), QTime(14, 15)), true);
        // A result that is not ok() is folded into a null date-time, which is what the "bad time"
        // row expects for hour 25.
        QCOMPARE(t.ok() ? t.value : QDateTime(), expected);
    }
};

QTEST_MAIN(TestTypedDates)
#include "tst_typed_dates.moc"
