// The check digit of the Greek tax number, as the customer card warns on it.
#include "core/model/util/Numbers.h"

#include <QTest>

// The expected result is 1 when no warning is due and -1 when the number is refused, so an empty
// field counts as 1.
class TestCheckAfm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkDigit_data()
    {
        QTest::addColumn<QString>("afm");
        QTest::addColumn<int>("result");
        // The first eight digits weighted 256 down to 2 give 1152+256+16+32+8 = 1464, and 1464 mod
        // 11 = 1, the ninth digit.
        QTest::newRow("valid") << "094014201" << 1;
        QTest::newRow("valid, remainder 10 gives 0") << "090000045" << 1;
        QTest::newRow("eight digits read with a leading zero") << "99999999" << 1;
        QTest::newRow("empty is not checked") << "" << 1;
        QTest::newRow("wrong check digit") << "094014202" << -1;
        // The weighted sum is 1004, remainder 3, so a last digit of 9 fails.
        QTest::newRow("another wrong digit") << "123456789" << -1;
        QTest::newRow("letter inside") << "09401420A" << -1;
        QTest::newRow("ten digits") << "0940142010" << -1;
        QTest::newRow("too short") << "1234567" << -1;
    }
    void checkDigit()
    {
        QFETCH(QString, afm);
        QFETCH(int, result);
        QCOMPARE(kovira::CheckAfm(afm), result);
    }
};

QTEST_GUILESS_MAIN(TestCheckAfm)
#include "tst_checkafm.moc"
