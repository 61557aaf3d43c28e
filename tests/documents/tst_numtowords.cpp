// Amounts in words for printed documents, Greek (1) and English (2).
#include "documents/procedures/print/NumToWords.h"

#include <QTest>

using namespace kovira;

// Pins the exact wording that fnNum_ToWords gives for an amount in both languages, then the inputs
// for which it gives no text. Each table row is parsed into Money once and sent through the Greek
// and the English path, so a row covers both grammars for the same figure. The rows climb from
// single words to billions, then turn to cents, rounding and sign.
class TestNumToWords : public QObject {
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("greek");
        QTest::addColumn<QString>("english");
        // QTest converts streamed char literals to QString as UTF-8, so the Greek text needs no
        // wrapper here.
        QTest::newRow("0") << "0" << "μηδέν ευρώ" << "zero euros";
        QTest::newRow("1") << "1" << "ένα ευρώ" << "one euro";
        QTest::newRow("11") << "11" << "έντεκα ευρώ" << "eleven euros";
        QTest::newRow("14") << "14" << "δεκατέσσερα ευρώ" << "fourteen euros";
        QTest::newRow("21") << "21" << "είκοσι ένα ευρώ" << "twenty-one euros";
        QTest::newRow("100") << "100" << "εκατό ευρώ" << "one hundred euros";
        // Greek 100 is εκατό on its own but takes a final ν before another number, hence εκατόν
        // here.
        QTest::newRow("101") << "101" << "εκατόν ένα ευρώ" << "one hundred one euros";
        QTest::newRow("200") << "200" << "διακόσια ευρώ" << "two hundred euros";
        // One thousand is the single word χίλια, without a "one" before it; from two thousand on,
        // a count precedes χιλιάδες.
        QTest::newRow("1,000") << "1000" << "χίλια ευρώ" << "one thousand euros";
        QTest::newRow("1,001") << "1001" << "χίλια ένα ευρώ" << "one thousand one euros";
        // χιλιάδες is feminine, so the count before it changes form: τρεις, not the τρία used for
        // millions. In 234,000 the hundreds follow too, διακόσιες instead of διακόσια.
        QTest::newRow("3,000 feminine") << "3000" << "τρεις χιλιάδες ευρώ" << "three thousand euros";
        QTest::newRow("14,000 feminine") << "14000" << "δεκατέσσερις χιλιάδες ευρώ" << "fourteen thousand euros";
        QTest::newRow("21,000 feminine") << "21000" << "είκοσι μία χιλιάδες ευρώ" << "twenty-one thousand euros";
        QTest::newRow("234,000 feminine hundreds") << "234000" << "διακόσιες τριάντα τέσσερις χιλιάδες ευρώ"
                                                  << "two hundred thirty-four thousand euros";
        QTest::newRow("1,000,000") << "1000000" << "ένα εκατομμύριο ευρώ" << "one million euros";
        QTest::newRow("3,004,000 neuter millions") << "3004000" << "τρία εκατομμύρια τέσσερις χιλιάδες ευρώ"
                                                   << "three million four thousand euros";
        QTest::newRow("2,000,000,000") << "2000000000" << "δύο δισεκατομμύρια ευρώ" << "two billion euros";
        // With no whole euros the euro part is left out, but a total of zero still reads "zero
        // euros".
        QTest::newRow("cents only") << "0.50" << "πενήντα λεπτά" << "fifty cents";
        QTest::newRow("one cent") << "0.01" << "ένα λεπτό" << "one cent";
        QTest::newRow("euros and cents") << "1234.56" << "χίλια διακόσια τριάντα τέσσερα ευρώ και πενήντα έξι λεπτά"
                                         << "one thousand two hundred thirty-four euros and fifty-six cents";
        // The amount is kept as text because 2.005 has no exact double; the nearest one lies just
        // below the half cent and could round down to 2.00.
        QTest::newRow("rounds half away to cents") << "2.005" << "δύο ευρώ και ένα λεπτό" << "two euros and one cent";
        QTest::newRow("below half a cent") << "0.004" << "μηδέν ευρώ" << "zero euros";
        // The sign is spoken once at the front, and both euros and cents are then worded as
        // positive numbers.
        QTest::newRow("negative") << "-13.13" << "μείον δεκατρία ευρώ και δεκατρία λεπτά" << "minus thirteen euros and thirteen cents";
    }
    void words()
    {
        QFETCH(QString, amount);
        QFETCH(QString, greek);
        QFETCH(QString, english);
        bool ok = false;
        const Money m = Money::fromString(amount, &ok);
        // Stops the row if the amount text does not parse, so a mistyped row is not mistaken for a
        // wording error.
        QVERIFY(ok);
        QCOMPARE(fnNum_ToWords(m, 1), greek);
        QCOMPARE(fnNum_ToWords(m, 2), english);
    }

    // An unknown language, a null amount and text that is not a number all give empty text.
    // Numeric text is accepted, and its zero cents are not spoken.
    void otherLanguagesAndNullGiveEmptyText()
    {
        QCOMPARE(fnNum_ToWords(Money(5), 0), QString());
        QCOMPARE(fnNum_ToWords(Money(5), 3), QString());
        QCOMPARE(fnNum_ToWords(QVariant(), 1), QString());
        QCOMPARE(fnNum_ToWords(QVariant(QStringLiteral("x")), 1), QString());
        QCOMPARE(fnNum_ToWords(QVariant(QStringLiteral("12.00")), 1), QStringLiteral("δώδεκα ευρώ"));
    }
};

QTEST_GUILESS_MAIN(TestNumToWords)
#include "tst_numtowords.moc"
