// Money: exact fixed-point amounts, rounding half away from zero, parsing, limits.

#include "core/types/Money.h"

#include <QTest>

#include <limits>
#include <stdexcept>

using kovira::Money;

namespace {

// Goes through the parser under test, so the table values stay exact decimals and no double gets
// in. A rejected text comes back from fromString as zero, so without the ok check a typo in a
// table would quietly test the amount 0. qFatal aborts the whole run instead.
Money m(const char *text)
{
    bool ok = false;
    const Money v = Money::fromString(QString::fromLatin1(text), &ok);
    if (!ok)
        qFatal("bad Money literal in test: %s", text);
    return v;
}

// Doubles are compared by their full text, so that "close enough" never passes.
QString exact(double d) { return QString::number(d, 'g', 17); }

// The static part of the contract: no silent conversions.
static_assert(Money(5).raw() == 50000);
// raw() counts ten-thousandths of a unit: 5 units are 50000 and raw 12345 is 1.2345. Since these
// are static_asserts, the constructor, fromRaw, raw and the comparisons must stay usable in
// constant expressions, or this file stops compiling.
static_assert(Money::fromRaw(12345).raw() == 12345);
static_assert(!std::is_constructible_v<Money, double>);
// The integer constructor has to stay explicit. Otherwise a bare int could slip in where an amount
// is expected, without the caller saying that it means whole units.
static_assert(!std::is_convertible_v<int, Money>);
static_assert(!std::is_convertible_v<Money, double>);
// Turns "does a * t compile?" into a bool, so that a forbidden product can be asserted without
// breaking the build.
template <typename T>
concept MultipliesBy = requires(Money a, T t) { a * t; };
static_assert(MultipliesBy<int> && MultipliesBy<qint64> && MultipliesBy<Money>);
static_assert(!MultipliesBy<double> && !MultipliesBy<float>);
static_assert(Money(-3) < Money(2) && Money::fromRaw(1) > Money());

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like a test plus
// "_data" is not a test itself: it fills the table, and the matching test then runs once for each
// row. The two names must be changed together, or the test loses its rows and its QFETCH calls
// fail.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void roundsHalfAwayFromZero_data();
    void roundsHalfAwayFromZero();
    void roundValueOfDoubleIsExactAtAnyMagnitude_data();
    void roundValueOfDoubleIsExactAtAnyMagnitude();
    void roundValueOfMoneyDefaultsToCents();
    void fromStringAcceptsDotOrCommaAndRoundsExtraDecimals_data();
    void fromStringAcceptsDotOrCommaAndRoundsExtraDecimals();
    void fromStringRejectsMalformedOrOutOfRangeText_data();
    void fromStringRejectsMalformedOrOutOfRangeText();
    void fromDoubleGoesThroughShortestDecimalText_data();
    void fromDoubleGoesThroughShortestDecimalText();
    void fromDoubleAgreesWithItsShortestText();
    void fromDoubleRejectsNonFiniteAndOutOfRange();
    void fromVariantReadsDatabaseValues_data();
    void fromVariantReadsDatabaseValues();
    void toVariantTravelsInQVariant();
    void toStringRoundsAndFormats_data();
    void toStringRoundsAndFormats();
    void toDoubleGivesNearestDouble();
    void arithmeticIsExactAndRoundsProductsAndQuotients_data();
    void arithmeticIsExactAndRoundsProductsAndQuotients();
    void overflowThrowsInsteadOfWrapping();
    void divisionByZeroThrowsDomainError();
    void compoundAssignmentAndComparison();
};

// ---- rounding ----------------------------------------------------------------------

void TestMoney::roundsHalfAwayFromZero_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected"); // at four decimals

    // Two decimals mean a step of 100 raw, with the tie at 50. 2.345 is raw 23450, which is 234
    // steps and 50 left over, so it goes up to 23500. 2.344 leaves 40 and drops to 23400.
    QTest::newRow("2.345 to cents") << "2.345" << 2 << "2.3500";
    QTest::newRow("2.344 to cents") << "2.344" << 2 << "2.3400";
    QTest::newRow("-2.345 to cents") << "-2.345" << 2 << "-2.3500";
    QTest::newRow("-2.344 to cents") << "-2.344" << 2 << "-2.3400";
    QTest::newRow("0.005 to cents") << "0.005" << 2 << "0.0100";
    QTest::newRow("-0.005 to cents") << "-0.005" << 2 << "-0.0100";
    // Raw 49 is the largest remainder that still rounds down at two decimals, one below the tie of
    // the 0.005 row.
    QTest::newRow("0.0049 to cents") << "0.0049" << 2 << "0.0000";
    QTest::newRow("1.005 to cents") << "1.005" << 2 << "1.0100";
    QTest::newRow("7 unchanged") << "7" << 2 << "7.0000";
    QTest::newRow("above 2^20: 2000000.345") << "2000000.345" << 2 << "2000000.3500";
    QTest::newRow("above 2^20: -2000000.345") << "-2000000.345" << 2 << "-2000000.3500";
    QTest::newRow("2^20 + 0.125") << "1048576.125" << 2 << "1048576.1300";
    QTest::newRow("2^20 + 0.0049") << "1048576.0049" << 2 << "1048576.0000";
    QTest::newRow("carry into units") << "999999999999.995" << 2 << "1000000000000.0000";
    // The remainder of 49 goes down, so the result stays inside the range even this close to the
    // maximum.
    QTest::newRow("near the top") << "922337203685477.5749" << 2 << "922337203685477.5700";
    // This row tells the rule apart from rounding half to even, which would give 2 here. The 3.5
    // row below gives 4 under both rules.
    QTest::newRow("0 decimals tie") << "2.5" << 0 << "3.0000";
    QTest::newRow("0 decimals negative tie") << "-2.5" << 0 << "-3.0000";
    QTest::newRow("0 decimals below tie") << "2.4999" << 0 << "2.0000";
    QTest::newRow("0 decimals even tie") << "3.5" << 0 << "4.0000";
    QTest::newRow("1 decimal tie") << "0.05" << 1 << "0.1000";
    QTest::newRow("1 decimal negative tie") << "-0.15" << 1 << "-0.2000";
    QTest::newRow("1 decimal below") << "0.0499" << 1 << "0.0000";
    QTest::newRow("3 decimals tie") << "1.0005" << 3 << "1.0010";
    QTest::newRow("3 decimals negative tie") << "-1.0005" << 3 << "-1.0010";
    QTest::newRow("3 decimals below") << "1.0004" << 3 << "1.0000";
    QTest::newRow("4 decimals unchanged") << "1.2345" << 4 << "1.2345";
    // Money has no digits past the fourth decimal, so a request for more must return the value as
    // it is rather than compute a step below one raw unit.
    QTest::newRow("more than 4 unchanged") << "-1.2345" << 9 << "-1.2345";
    // Negative decimals round to the left of the point. For -1 the step is 10 units or 100000 raw;
    // 15 is raw 150000, which leaves exactly half a step and moves away from zero to 20.
    QTest::newRow("tens") << "15" << -1 << "20.0000";
    QTest::newRow("hundreds, negative tie") << "-1250" << -2 << "-1300.0000";
    QTest::newRow("hundreds, below") << "-1249.9999" << -2 << "-1200.0000";
    QTest::newRow("zero") << "0" << 2 << "0.0000";
}

void TestMoney::roundsHalfAwayFromZero()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // toString(4) prints every raw digit, so no rounding in the output can hide a wrong result of
    // round().
    QCOMPARE(m(value.toLatin1()).round(decimals).toString(4), expected);
}

void TestMoney::roundValueOfDoubleIsExactAtAnyMagnitude_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.345") << 2.345 << 2 << 2.35;
    QTest::newRow("2.344") << 2.344 << 2 << 2.34;
    QTest::newRow("-0.005") << -0.005 << 2 << -0.01;
    QTest::newRow("7 unchanged") << 7.0 << 2 << 7.0;
    QTest::newRow("-2.345") << -2.345 << 2 << -2.35;
    // Stored just below the half, still rounded away from zero.
    QTest::newRow("0.005") << 0.005 << 2 << 0.01;
    // Scaling and rounding naively fails here: 1.005 * 100 gives 100.49999999999999 in binary,
    // which would round to 1.00. The expected 1.01 follows from the decimal text of the double.
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("1.015") << 1.015 << 2 << 1.02;
    QTest::newRow("8.675") << 8.675 << 2 << 8.68;
    QTest::newRow("sum noise 0.1+0.2") << (0.1 + 0.2) << 2 << 0.3;
    QTest::newRow("product noise 3*0.335") << (3 * 0.335) << 2 << 1.01;
    // Above 2^20, where a fixed 1e-10 nudge is lost below the double's resolution.
    QTest::newRow("2000000.345") << 2000000.345 << 2 << 2000000.35;
    QTest::newRow("-2000000.345") << -2000000.345 << 2 << -2000000.35;
    QTest::newRow("1048576.125") << 1048576.125 << 2 << 1048576.13;
    QTest::newRow("123456789.125") << 123456789.125 << 2 << 123456789.13;
    QTest::newRow("9999999999.995") << 9999999999.995 << 2 << 10000000000.0;
    // Other decimal positions.
    QTest::newRow("0 decimals") << 2.5 << 0 << 3.0;
    QTest::newRow("0 decimals negative") << -2.5 << 0 << -3.0;
    QTest::newRow("1 decimal") << 0.05 << 1 << 0.1;
    QTest::newRow("3 decimals") << 1.0005 << 3 << 1.001;
    QTest::newRow("4 decimals") << 1.00005 << 4 << 1.0001;
    // Money keeps four decimals, so the double overload cannot simply pass through it. This row
    // and the two "beyond Money's range" rows, which exceed 922337203685477.5807, pin down the
    // cases that Money cannot hold.
    QTest::newRow("6 decimals (beyond Money)") << 1.2345675 << 6 << 1.234568;
    QTest::newRow("-2 decimals: hundreds") << 1250.5 << -2 << 1300.0;
    QTest::newRow("beyond Money's range") << 950000000000000.25 << 0 << 950000000000000.0;
    QTest::newRow("beyond Money's range, hundreds") << 950000000000050.25 << -2 << 950000000000100.0;
    QTest::newRow("to zero, no negative zero") << -0.001 << 2 << 0.0;
}

void TestMoney::roundValueOfDoubleIsExactAtAnyMagnitude()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    // RoundValue counts positions the other way round from round(): -2 means cents and 2 means
    // hundreds, hence the minus sign. The texts are compared because QCOMPARE on two doubles is a
    // fuzzy comparison and would accept a result that is off by a few last bits.
    QCOMPARE(exact(kovira::RoundValue(value, -decimals)), exact(expected));
}

void TestMoney::roundValueOfMoneyDefaultsToCents()
{
    QCOMPARE(kovira::RoundValue(m("2000000.345")), m("2000000.35"));
    QCOMPARE(kovira::RoundValue(m("-2.345")), m("-2.35"));
    QCOMPARE(kovira::RoundValue(m("2.3449")), m("2.34"));
    // The second argument is a position, not a number of decimals: -3 keeps three decimals. Raw
    // 23449 leaves 9 of a step of 10, so it goes up to 23450.
    QCOMPARE(kovira::RoundValue(m("2.3449"), -3), m("2.345"));
    QCOMPARE(exact(kovira::RoundValue(2.345)), exact(2.35));
    // Values with nothing to round come back as they were, where fromDouble would throw. NaN is
    // compared as text because it is not equal to itself.
    QCOMPARE(exact(kovira::RoundValue(qQNaN())), exact(qQNaN()));
    QCOMPARE(kovira::RoundValue(qInf()), qInf());
    QCOMPARE(exact(kovira::RoundValue(1e300)), exact(1e300));
}

// ---- parsing -----------------------------------------------------------------------

void TestMoney::fromStringAcceptsDotOrCommaAndRoundsExtraDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("dot") << "1234.5" << qint64(12345000);
    QTest::newRow("comma, negative") << "-0,25" << qint64(-2500);
    QTest::newRow("plus sign") << "+7" << qint64(70000);
    QTest::newRow("blanks around") << "  12 \t" << qint64(120000);
    QTest::newRow("no integer part") << ".5" << qint64(5000);
    QTest::newRow("no fraction") << "5." << qint64(50000);
    QTest::newRow("leading and trailing zeros") << "000123.4500" << qint64(1234500);
    QTest::newRow("4 decimals kept") << "1.2345" << qint64(12345);
    QTest::newRow("5th decimal 5 rounds up") << "1.23455" << qint64(12346);
    // Only one rounding may take place, decided by the fifth decimal, here 4. Rounding digit by
    // digit from the right would first turn 1.23454999 into 1.23455 and then wrongly into 1.2346.
    QTest::newRow("5th decimal 4 rounds down") << "1.23454999" << qint64(12345);
    QTest::newRow("negative tie away from zero") << "-1.23455" << qint64(-12346);
    QTest::newRow("smallest tie") << "0.00005" << qint64(1);
    QTest::newRow("smallest negative tie") << "-0.00005" << qint64(-1);
    QTest::newRow("below the smallest tie") << "0.0000499999" << qint64(0);
    QTest::newRow("carry through") << "0.99995" << qint64(10000);
    // The first four decimals give raw 999999999999999999, and the fifth decimal, a 5, adds one.
    // The carry runs through every digit and lengthens the number to 10^18, which still fits into
    // a qint64.
    QTest::newRow("carry through, 14 integer digits") << "99999999999999.99995" << qint64(1000000000000000000);
    QTest::newRow("15 integer digits and a half") << "100000000000000.5" << qint64(1000000000000005000);
    QTest::newRow("many decimals") << "2.34500000000000000000000001" << qint64(23450);
    QTest::newRow("minus zero") << "-0" << qint64(0);
    QTest::newRow("PostgreSQL NUMERIC text") << "2000000.3450" << qint64(20000003450);
    QTest::newRow("largest") << "922337203685477.5807" << Money::MaxRaw;
    // The range is symmetric: MinRaw is -MaxRaw, one above the lowest qint64.
    QTest::newRow("smallest") << "-922337203685477.5807" << Money::MinRaw;
    // The text is longer than the maximum but its fifth decimal is 4, so it still rounds to
    // MaxRaw. With a 5 there it would carry past the limit, which the rejecting table covers. The
    // range check therefore has to look at the rounded value.
    QTest::newRow("largest, rounded down") << "922337203685477.58074" << Money::MaxRaw;
    QTest::newRow("14 integer digits") << "12345678901234.5678" << qint64(123456789012345678);
    QTest::newRow("15 integer digits") << "123456789012345.6789" << qint64(1234567890123456789);
    QTest::newRow("tie carried into the units") << "-9.99995" << qint64(-100000);
    QTest::newRow("sixth decimal ignored") << "0.000049" << qint64(0);
}

void TestMoney::fromStringAcceptsDotOrCommaAndRoundsExtraDecimals()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    // Starts as the opposite of what is expected, so the test also fails if fromString leaves the
    // flag untouched. The rejecting test starts from true for the same reason.
    bool ok = false;
    const Money v = Money::fromString(text, &ok);
    QVERIFY(ok);
    QCOMPARE(v.raw(), raw);
}

void TestMoney::fromStringRejectsMalformedOrOutOfRangeText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("separator only") << ".";
    QTest::newRow("two signs") << "--1";
    QTest::newRow("blank after sign") << "- 5";
    // A text with both separators is refused rather than interpreted, because dot and comma each
    // serve as the decimal separator. Taking one of them for a thousands mark would change the
    // amount by a factor of a thousand.
    QTest::newRow("Greek thousands") << "1.234,56";
    QTest::newRow("English thousands") << "1,234.56";
    QTest::newRow("blank grouping") << "1 234";
    QTest::newRow("two separators") << "1.2.3";
    QTest::newRow("letters") << "12a";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("hex") << "0x10";
    QTest::newRow("currency sign") << "12€";
    // This would be raw 9223372036854775808, one more than a qint64 can hold, so the parser has to
    // notice the overflow before it happens.
    QTest::newRow("one raw step too large") << "922337203685477.5808";
    QTest::newRow("rounds beyond the top") << "922337203685477.58075";
    QTest::newRow("one raw step too small") << "-922337203685477.5808";
    QTest::newRow("16 integer digits") << "1000000000000000";
}

void TestMoney::fromStringRejectsMalformedOrOutOfRangeText()
{
    QFETCH(QString, text);
    bool ok = true;
    const Money v = Money::fromString(text, &ok);
    QVERIFY(!ok);
    // A rejected text must give zero and not the digits read so far, so "12a" may not come back as
    // 12.
    QCOMPARE(v, Money());
}

void TestMoney::fromDoubleGoesThroughShortestDecimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("2.345") << 2.345 << qint64(23450);
    QTest::newRow("-2.345") << -2.345 << qint64(-23450);
    QTest::newRow("1.005") << 1.005 << qint64(10050);
    QTest::newRow("2000000.345") << 2000000.345 << qint64(20000003450);
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << qint64(3000);
    QTest::newRow("minus zero") << -0.0 << qint64(0);
    QTest::newRow("1e-5 rounds to zero") << 1e-5 << qint64(0);
    // The shortest text is 0.00005, a tie at the fifth decimal, so the result is one raw step. The
    // same digit decides 123456789.12345 below: raw 1234567891234.5 becomes 1234567891235.
    QTest::newRow("5e-5 rounds away") << 5e-5 << qint64(1);
    QTest::newRow("-5e-5 rounds away") << -5e-5 << qint64(-1);
    QTest::newRow("5th decimal tie") << 123456789.12345 << qint64(1234567891235);
    QTest::newRow("integer") << 42.0 << qint64(420000);
    QTest::newRow("1e14") << 1e14 << qint64(1000000000000000000);
    QTest::newRow("-9e14") << -9e14 << qint64(-9000000000000000000);
}

void TestMoney::fromDoubleGoesThroughShortestDecimalText()
{
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(Money::fromDouble(value).raw(), raw);
}

// Every double reads as its shortest decimal text does, ties and near-ties included.
void TestMoney::fromDoubleAgreesWithItsShortestText()
{
    QList<double> values;
    // Each step adds eight values, about 48000 in all. Odd multiples of 0.00005 fall on ties
    // between two raw steps, the offsets repeat them where doubles are coarser, and i / 3.0 and i
    // * 1.1 bring long decimal tails.
    for (int i = -3000; i <= 3000; ++i)
        values << i * 0.00001 << i * 0.00005 << 1.0 + i * 0.00001 << 2000000.0 + i * 0.00005 << 123456789.0 + i * 0.00005
               << i / 3.0 << i * 1.1 << 999999999.0 - i * 0.00005;
    for (double v : std::as_const(values)) {
        // The 'f' format is required: small values such as 1e-5 would otherwise be written with an
        // exponent, which fromString rejects.
        const QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
        bool ok = false;
        const Money fromText = Money::fromString(text, &ok);
        QVERIFY2(ok, qPrintable(text));
        QVERIFY2(Money::fromDouble(v).raw() == fromText.raw(), qPrintable(text));
    }
}

void TestMoney::fromDoubleRejectsNonFiniteAndOutOfRange()
{
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money::fromDouble(qQNaN()));
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money::fromDouble(qInf()));
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money::fromDouble(-qInf()));
    // The exception type separates the two failures: domain_error for something that is not a
    // number of any size, overflow_error for a finite value that is too large. 1e15 lies just
    // above the limit of about 9.22e14.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromDouble(1e15));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromDouble(-1e300));
}

void TestMoney::fromVariantReadsDatabaseValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("invalid") << QVariant() << true << qint64(0);
    // A QVariant built from a type alone is null but still carries that type. It must read as zero
    // with ok set to true, whichever column type it has, so callers cannot tell a NULL from a real
    // 0 by the flag.
    QTest::newRow("null text (SQL NULL)") << QVariant(QMetaType::fromType<QString>()) << true << qint64(0);
    QTest::newRow("null double (SQL NULL)") << QVariant(QMetaType::fromType<double>()) << true << qint64(0);
    QTest::newRow("empty text") << QVariant(QString()) << true << qint64(0);
    QTest::newRow("NUMERIC text") << QVariant(QStringLiteral("1234.5600")) << true << qint64(12345600);
    QTest::newRow("NUMERIC bytes") << QVariant(QByteArray("-0.0001")) << true << qint64(-1);
    QTest::newRow("SQLite REAL") << QVariant(2000000.345) << true << qint64(20000003450);
    QTest::newRow("float") << QVariant(0.5f) << true << qint64(5000);
    QTest::newRow("SQLite INTEGER") << QVariant(qlonglong(7)) << true << qint64(70000);
    QTest::newRow("int") << QVariant(-3) << true << qint64(-30000);
    QTest::newRow("uint") << QVariant(3u) << true << qint64(30000);
    QTest::newRow("Money") << QVariant::fromValue(Money::fromRaw(12345)) << true << qint64(12345);
    QTest::newRow("bad text") << QVariant(QStringLiteral("abc")) << false << qint64(0);
    // fromVariant reports this through ok, while fromDouble throws for the same value.
    QTest::newRow("NaN") << QVariant(qQNaN()) << false << qint64(0);
    // The number itself fits into a qint64, but its raw form, 10000 times larger, does not.
    QTest::newRow("integer out of range") << QVariant(std::numeric_limits<qlonglong>::max()) << false << qint64(0);
    QTest::newRow("unsigned out of range") << QVariant(std::numeric_limits<qulonglong>::max()) << false << qint64(0);
    // QVariant would happily convert true to the number 1, so the check has to look at the stored
    // type and not at whether a conversion succeeds.
    QTest::newRow("bool is not an amount") << QVariant(true) << false << qint64(0);
    QTest::newRow("date is not an amount") << QVariant(QDate(2024, 1, 1)) << false << qint64(0);
}

void TestMoney::fromVariantReadsDatabaseValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    // Begins at the wrong answer, so a row passes only if fromVariant really writes the flag.
    bool gotOk = !ok;
    const Money v = Money::fromVariant(value, &gotOk);
    QCOMPARE(gotOk, ok);
    QCOMPARE(v.raw(), raw);
}

void TestMoney::toVariantTravelsInQVariant()
{
    const Money v = m("-1234.5678");
    const QVariant var = v.toVariant();
    QCOMPARE(var.metaType(), QMetaType::fromType<Money>());
    QCOMPARE(var.value<Money>(), v);
    QCOMPARE(Money::fromVariant(var), v);
    QCOMPARE(var.toString(), QStringLiteral("-1234.5678"));
    QCOMPARE(exact(var.toDouble()), exact(-1234.5678));
    // Equal amounts must have equal hashes, or lookups in QHash and QSet would miss them.
    QCOMPARE(qHash(v), qHash(m("-1234.5678")));
}

// ---- output ------------------------------------------------------------------------

void TestMoney::toStringRoundsAndFormats_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("cents, down") << qint64(12345) << 2 << "1.23";
    QTest::newRow("cents, tie up") << qint64(12350) << 2 << "1.24";
    QTest::newRow("cents, negative tie") << qint64(-12350) << 2 << "-1.24";
    // The sign has to be decided after rounding: raw -40 is -0.004, which becomes 0.00 without a
    // minus. Raw -50 in the next row is a tie and keeps its sign as -0.01.
    QTest::newRow("no negative zero") << qint64(-40) << 2 << "0.00";
    QTest::newRow("smallest negative cent") << qint64(-50) << 2 << "-0.01";
    QTest::newRow("default is cents") << qint64(50000) << 2 << "5.00";
    QTest::newRow("0 decimals") << qint64(25000) << 0 << "3";
    QTest::newRow("1 decimal") << qint64(-1500) << 1 << "-0.2";
    QTest::newRow("3 decimals") << qint64(10005) << 3 << "1.001";
    QTest::newRow("4 decimals") << qint64(-1) << 4 << "-0.0001";
    QTest::newRow("more than 4 clamps") << qint64(12345) << 7 << "1.2345";
    // Unlike round(), which takes -2 as hundreds, toString treats negative decimals as 0 and
    // prints whole units.
    QTest::newRow("negative clamps to 0") << qint64(12345) << -3 << "1";
    QTest::newRow("largest, cents") << Money::MaxRaw << 2 << "922337203685477.58";
    // The text may show a value that Money itself cannot hold: 922337203685478 is above the
    // maximum, and top.round(0) throws for it further down. toString therefore cannot get its
    // digits by calling round() first.
    QTest::newRow("largest, units") << Money::MaxRaw << 0 << "922337203685478";
    QTest::newRow("smallest, exact") << Money::MinRaw << 4 << "-922337203685477.5807";
}

void TestMoney::toStringRoundsAndFormats()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Money::fromRaw(raw).toString(decimals), text);
    if (decimals == 2)
        QCOMPARE(Money::fromRaw(raw).toString(), text);
}

void TestMoney::toDoubleGivesNearestDouble()
{
    QCOMPARE(exact(m("2.345").toDouble()), exact(2.345));
    QCOMPARE(exact(m("-2000000.345").toDouble()), exact(-2000000.345));
    // MaxRaw is above 2^53, so it has no exact double. Converting it first and then dividing by
    // 10000 rounds twice, which can miss the nearest double that the literal stands for.
    QCOMPARE(exact(Money::max().toDouble()), exact(922337203685477.5807));
    QCOMPARE(exact(Money().toDouble()), exact(0.0));
}

// ---- arithmetic --------------------------------------------------------------------

void TestMoney::arithmeticIsExactAndRoundsProductsAndQuotients_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op"); // "+", "-", "*", "/" by Money; "*n", "/n" by the integer b
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected"); // at four decimals

    QTest::newRow("sum") << "0.1" << "+" << "0.2" << "0.3000";
    QTest::newRow("sum of negatives") << "-1.0001" << "+" << "-2.9999" << "-4.0000";
    QTest::newRow("difference") << "1" << "-" << "1.0001" << "-0.0001";
    QTest::newRow("price times quantity") << "2.345" << "*" << "3" << "7.0350";
    QTest::newRow("VAT 24%") << "19.99" << "*" << "0.24" << "4.7976";
    // The raw product 12345 * 12345 = 152399025 carries the scale twice, so it is divided by 10000
    // once: 15239.9025 rounds to 15240, or 1.5240.
    QTest::newRow("product rounded") << "1.2345" << "*" << "1.2345" << "1.5240";
    QTest::newRow("negative product rounded") << "-1.2345" << "*" << "1.2345" << "-1.5240";
    QTest::newRow("product tie away") << "0.0001" << "*" << "0.5" << "0.0001";
    QTest::newRow("negative product tie away") << "-0.0001" << "*" << "0.5" << "-0.0001";
    QTest::newRow("product below tie") << "0.0001" << "*" << "0.4999" << "0.0000";
    // The raw product is 9 * 10^22, far beyond 64 bits, although the result, raw 9 * 10^18, fits.
    // The intermediate value needs a wider type, and only the final result may be tested for
    // overflow.
    QTest::newRow("large product") << "900000000" << "*" << "1000000" << "900000000000000.0000";
    QTest::newRow("one third") << "1" << "/" << "3" << "0.3333";
    // The dividend is scaled up before dividing: 20000 * 10000 / 30000 = 6666.67, which rounds to
    // raw 6667.
    QTest::newRow("two thirds") << "2" << "/" << "3" << "0.6667";
    QTest::newRow("negative two thirds") << "-2" << "/" << "3" << "-0.6667";
    QTest::newRow("by negative") << "2" << "/" << "-3" << "-0.6667";
    QTest::newRow("negative by negative") << "-2" << "/" << "-3" << "0.6667";
    QTest::newRow("quotient tie away") << "0.0001" << "/" << "2" << "0.0001";
    QTest::newRow("by the smallest") << "100" << "/" << "0.0001" << "1000000.0000";
    QTest::newRow("net from gross") << "124" << "/" << "1.24" << "100.0000";
    QTest::newRow("times integer") << "1.5" << "*n" << "3" << "4.5000";
    QTest::newRow("times negative integer") << "0.0001" << "*n" << "-7" << "-0.0007";
    QTest::newRow("by integer") << "1" << "/n" << "3" << "0.3333";
    // An integer divisor has no scale, so the raw value is divided directly: 3 / 2 = 1.5 goes away
    // from zero to 2.
    QTest::newRow("by integer, tie away") << "0.0003" << "/n" << "2" << "0.0002";
    QTest::newRow("negative by integer, tie away") << "-0.0003" << "/n" << "2" << "-0.0002";
    QTest::newRow("by negative integer") << "0.0001" << "/n" << "-2" << "-0.0001";
    QTest::newRow("largest by itself") << "922337203685477.5807" << "/" << "922337203685477.5807" << "1.0000";
}

void TestMoney::arithmeticIsExactAndRoundsProductsAndQuotients()
{
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const Money x = m(a.toLatin1());
    // An op that matches no branch leaves this at zero, so a new operator in the table needs its
    // own branch below.
    Money result;
    if (op == u"+")
        result = x + m(b.toLatin1());
    else if (op == u"-")
        result = x - m(b.toLatin1());
    else if (op == u"*")
        result = x * m(b.toLatin1());
    else if (op == u"/")
        result = x / m(b.toLatin1());
    else if (op == u"*n")
        result = x * b.toLongLong();
    else if (op == u"/n")
        result = x / b.toLongLong();
    QCOMPARE(result.toString(4), expected);
    // The integer may stand on either side, and both orders must give the same amount.
    if (op == u"*n")
        QCOMPARE(b.toLongLong() * x, result);
}

void TestMoney::overflowThrowsInsteadOfWrapping()
{
    const Money top = Money::max();
    const Money bottom = Money::min();
    const Money step = Money::fromRaw(1);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top + step);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, bottom - step);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, bottom + (-step));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top - (-step));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top * qint64(2));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top * std::numeric_limits<qint64>::max());
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, bottom * qint64(-2));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money(1000000000) * Money(1000000000));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top * top);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top / m("0.5"));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top / step);
    // The quotient is 10^15 units, or raw 10^19, only slightly above the qint64 limit of about
    // 9.22 * 10^18.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money(100000000000) / step);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money(std::numeric_limits<qint64>::max()));
    // A cast to qint64 before the range check would turn this value into -1 and give a plausible
    // but wrong amount.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money(std::numeric_limits<quint64>::max()));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money(qint64(922337203685478)));
    // The lowest qint64 has no positive counterpart. Keeping it out is what lets negation and
    // abs() work for every Money without a check of their own.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromRaw(std::numeric_limits<qint64>::min()));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, top.round(0));
    // Rounding at this position needs a step of 10^19 raw, which no qint64 can hold. The position
    // itself is invalid whatever the amount, hence a different exception than for overflow.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, top.round(-15));

    // Right at the limits nothing throws.
    QCOMPARE(top - step + step, top);
    QCOMPARE(-top, bottom);
    QCOMPARE(bottom.abs(), top);
    QCOMPARE(top * Money(1), top);
    QCOMPARE(top * qint64(-1), bottom);
    // The largest whole number of units that fits; one more throws, as tested above.
    QCOMPARE(Money(qint64(922337203685477)).raw(), qint64(9223372036854770000));
    QCOMPARE(top.round(2), m("922337203685477.58"));
}

void TestMoney::divisionByZeroThrowsDomainError()
{
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money(1) / Money());
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money() / Money());
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money(1) / qint64(0));
    Money v(5);
    QVERIFY_THROWS_EXCEPTION(std::domain_error, v /= Money());
    // A failed compound assignment must leave its target as it was, so the result has to be
    // computed before it is stored.
    QCOMPARE(v, Money(5));
}

void TestMoney::compoundAssignmentAndComparison()
{
    Money total;
    for (int i = 0; i < 10; ++i)
        total += m("0.1");
    // Ten times 0.1 is exactly 1 here, while the same sum in doubles ends at 0.9999999999999999.
    QCOMPARE(total, Money(1));
    total -= m("0.0001");
    QCOMPARE(total.toString(4), QStringLiteral("0.9999"));
    total *= qint64(3);
    QCOMPARE(total, m("2.9997"));
    // Gives back the start value because the product was exact: raw 9999 * 3 = 29997, and 29997 /
    // 3 = 9999. A product that had been rounded need not return this way.
    total /= qint64(3);
    QCOMPARE(total, m("0.9999"));
    total *= m("2");
    total /= m("2");
    QCOMPARE(total, m("0.9999"));

    QVERIFY(m("-0.0001") < Money());
    QVERIFY(m("2.5") > m("-3"));
    QVERIFY(m("1.1") != m("1.1001"));
    // Trailing zeros leave no trace, since both texts give raw 11000. Equal amounts thus cannot be
    // told apart, which is what strong_ordering promises.
    QCOMPARE(m("1.10") <=> m("1.1"), std::strong_ordering::equal);
    QCOMPARE(m("-1").sign(), -1);
    QVERIFY(m("-1").isNegative() && m("1").isPositive() && Money().isZero());
    QCOMPARE(Money(-3), -Money(3));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after the class because Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
