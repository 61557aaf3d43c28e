// The candidate expression a search inside a word asks SQLite's trigram tables.
#include "database/Trigram.h"

#include <QTest>

using namespace kovira;

class TestTrigram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchOfTypedTexts_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("match");
        QTest::newRow("one run, folded") << QStringList{"*ΔΈΡΜΑΤ"} << "\"δερματ\"";
        QTest::newRow("runs split at every star") << QStringList{"*abc*def*"} << "\"abc\" AND \"def\"";
        // "ab" and "g" are too short to hold a trigram, so only "cdef" is left to ask for.
        QTest::newRow("runs shorter than three are left out") << QStringList{"*ab*cdef*g"} << "\"cdef\"";
        // The length is counted in characters: these three letters take six bytes in UTF-8. The
        // accent is dropped along with the case.
        QTest::newRow("three Greek letters are one trigram") << QStringList{"*άλφ"} << "\"αλφ\"";
        QTest::newRow("no run long enough") << QStringList{"*ab*c"} << "";
        QTest::newRow("empty text") << QStringList{""} << "";
        // Inside an FTS5 phrase a double quote is written twice, or it would end the phrase early.
        QTest::newRow("a double quote is doubled") << QStringList{"*o \"b"} << "\"o \"\"b\"";
        QTest::newRow("wildcards of LIKE are plain characters") << QStringList{"*5%_\\"} << "\"5%_\\\"";
        QTest::newRow("blanks belong to the run") << QStringList{"* a b "} << "\" a b \"";
        // Both texts fold to the same first run, which is asked once; the second text adds its
        // other run with AND.
        QTest::newRow("the same run of two texts once") << QStringList{"*πουλ", "*ΠΟΥΛ*γιω"} << "\"πουλ\" AND \"γιω\"";
        QTest::newRow("FTS5 operators stay inside the phrase") << QStringList{"*a OR b"} << "\"a or b\"";
    }
    void matchOfTypedTexts()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, match);
        QCOMPARE(trigramMatch(typed), match);
        bool any = false;
        for (const QString &t : typed)
            any = any || hasTrigramRun(t);
        // The two functions must agree: a match is non-empty exactly when at least one typed text
        // has a long enough run. For "*ab*c" both say no.
        QCOMPARE(any, !match.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrigram)
#include "tst_trigram.moc"
