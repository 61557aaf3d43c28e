// The choosers' tables: the number each section and eye gives the lens product procedure,
// the lens kind and type parameter of each section, the frames' extras codes, the
// chooser's caption and how an eye value is read.
#include "optics/model/LensChoice.h"

#include <QTest>

using namespace kovira::optics;

class TestLensChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("frame2");
        QTest::newRow("makran") << "makran" << 1 << 11 << 1 << "@Makran_ManufacturerType_id" << "makran_active1";
        QTest::newRow("mesaia") << "mesaia" << 2 << 21 << 1 << "@Mesaia_ManufacturerType_id" << "mesaia_active1";
        QTest::newRow("plhsion") << "plhsion" << 3 << 31 << 1 << "@Plhsion_ManufacturerType_id" << "plhsion_active1";
        QTest::newRow("polyestiaka") << "polyestiaka" << 4 << 41 << 1 << "@Polyestiaka_ManufacturerType_id" << "polyestiaka_active1";
        QTest::newRow("fakoi") << "fakoi" << 5 << 51 << 2 << "@Fakoi_ManufacturerType_id" << "";
        QTest::newRow("sun") << "sun" << 6 << 61 << 1 << "@Sun_ManufacturerType_id" << "sun_active1";
    }
    void sections()
    {
        QFETCH(QString, section);
        QFETCH(int, right);
        QFETCH(int, left);
        QFETCH(int, category);
        QFETCH(QString, parameter);
        QFETCH(QString, frame2);
        const LensSection *s = lensSection(section);
        QVERIFY(s);
        QCOMPARE(lensProcedureType(*s, LensEye::Right), right);
        QCOMPARE(lensProcedureType(*s, LensEye::Left), left);
        QCOMPARE(s->category, category);
        QCOMPARE(s->typeParameter, parameter);
        QCOMPARE(lensExtrasCode(*s, 2), frame2);
        QCOMPARE(lensExtrasCode(*s, 1), s->code);
        // and back: the procedure reads the same section and eye from the number
        const auto r = lensTargetOfType(right), l = lensTargetOfType(left);
        QVERIFY(r && l);
        QCOMPARE(r->section, s);
        QCOMPARE(r->eye, LensEye::Right);
        QCOMPARE(l->section, s);
        QCOMPARE(l->eye, LensEye::Left);
    }

    void unknownNumbersNameNoSection_data()
    {
        QTest::addColumn<int>("type");
        for (int t : {0, 7, 10, 12, 71, -1})
            QTest::newRow(qPrintable(QString::number(t))) << t;
    }
    void unknownNumbersNameNoSection()
    {
        QFETCH(int, type);
        QVERIFY(!lensTargetOfType(type));
    }

    void caption_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("type/title") << "Hilux 1.5" << "Φακός -2,00" << "Hilux 1.5/Φακός -2,00";
        QTest::newRow("/title") << "" << "Σκελετός Ray" << "/Σκελετός Ray";
        QTest::newRow("/") << "" << "" << "/";
    }
    void caption()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QCOMPARE(lensCaption(type, title), caption);
    }

    void eyeValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        QTest::newRow("null") << QVariant() << 0.0;
        QTest::newRow("empty text") << QVariant(QString()) << 0.0;
        QTest::newRow("dash") << QVariant(QStringLiteral("-")) << 0.0;
        QTest::newRow("comma") << QVariant(QStringLiteral("-1,25")) << -1.25;
        QTest::newRow("point") << QVariant(QStringLiteral("+2.50")) << 2.5;
        QTest::newRow("number") << QVariant(0.75) << 0.75;
    }
    void eyeValues()
    {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QCOMPARE(eyeNumber(value), number);
    }
};

QTEST_GUILESS_MAIN(TestLensChoice)
#include "tst_lens_choice.moc"
