// Issued certificate codes: the form over many draws from the system source, the rejection
// that keeps the numbers uniform, and the check of a code's form.
#include "finance/procedures/GiftCertCodes.h"

#include <QList>
#include <QSet>
#include <QTest>

using namespace kovira;
using namespace kovira::giftcerts;

namespace {

// Hands out the given 32-bit words in order, then repeats the last.
class Words final : public RandomSource {
public:
    explicit Words(QList<quint32> words) : m_words(std::move(words)) {}
    void fill(unsigned char *out, int count) override
    {
        for (int i = 0; i + 3 < count; i += 4) {
            const quint32 w = m_words.at(std::min<qsizetype>(m_next++, m_words.size() - 1));
            for (int b = 0; b < 4; ++b)
                out[i + b] = (w >> (8 * b)) & 0xff;
        }
    }
    int used() const { return int(m_next); }

private:
    QList<quint32> m_words;
    qsizetype m_next = 0;
};

} // namespace

class GiftCertCodesTest : public QObject {
    Q_OBJECT

private slots:
    void systemDrawsKeepTheForm()
    {
        SystemRandom source;
        QSet<int> firsts;
        bool lowestSeen = false;
        for (int i = 0; i < 100000; ++i) {
            const QString code = drawCode(source);
            QVERIFY2(isIssuedCode(code), qPrintable(code));
            QVERIFY(!code.contains(QStringLiteral("9999")));
            const int a = code.left(4).toInt();
            firsts.insert(a);
            lowestSeen = lowestSeen || a == kLowestNumber || code.mid(5).toInt() == kLowestNumber;
        }
        // 100,000 uniform draws over 8,999 values leave about 0.13 of them out on average, so
        // a missed value or two is chance; a source that skips a band of values is not.
        QVERIFY2(firsts.size() >= kHighestNumber - kLowestNumber + 1 - 9, qPrintable(QString::number(firsts.size())));
        QVERIFY(lowestSeen);
    }

    void rejectionDropsTheBiasedTail_data()
    {
        QTest::addColumn<QList<quint32>>("words");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("used");
        // 2^32 = 477,271 × 8,999 + 5,567: words from 4,294,961,729 up are redrawn.
        QTest::newRow("both taken") << QList<quint32>{0, 8998} << "1000-9998" << 2;
        QTest::newRow("wraps at 8999") << QList<quint32>{8999, 8999 * 2 + 5} << "1000-1005" << 2;
        QTest::newRow("top word redrawn") << QList<quint32>{0xFFFFFFFFu, 3, 4} << "1003-1004" << 3;
        QTest::newRow("first biased word redrawn") << QList<quint32>{4294961729u, 4294961728u, 1} << "9998-1001" << 3;
    }
    void rejectionDropsTheBiasedTail()
    {
        QFETCH(QList<quint32>, words);
        QFETCH(QString, code);
        QFETCH(int, used);
        Words source(words);
        QCOMPARE(drawCode(source), code);
        QCOMPARE(source.used(), used);
    }

    void codeForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("issued");
        QTest::newRow("lowest") << "1000-1000" << true;
        QTest::newRow("highest") << "9998-9998" << true;
        QTest::newRow("9999 first") << "9999-1000" << false;
        QTest::newRow("9999 second") << "1000-9999" << false;
        QTest::newRow("below 1000") << "0999-1000" << false;
        QTest::newRow("no hyphen") << "10001000" << false;
        QTest::newRow("five digits") << "10000-1000" << false;
        QTest::newRow("trailing") << "1000-1000 " << false;
        QTest::newRow("typed by hand") << "ΔΩΡ-001" << false;
    }
    void codeForm()
    {
        QFETCH(QString, code);
        QFETCH(bool, issued);
        QCOMPARE(isIssuedCode(code), issued);
    }
};

QTEST_GUILESS_MAIN(GiftCertCodesTest)
#include "tst_giftcert_codes.moc"
