// The choosers' tables: the number each section and eye gives the lens product procedure,
// the lens kind and type parameter of each section, the frames' extras codes, the
// chooser's caption and how an eye value is read.
#include "optics/model/LensChoice.h"

#include <QTest>

using namespace kovira::optics;

// These tests pin fixed tables and text rules, with no database or window. The section numbers,
// codes and column names are compared literally, so a change in the tables has to be repeated
// here.
class TestLensChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A right eye's number is the section's position from 1 to 6, and the left eye's is that
    // number followed by a 1: plhsion is 3 on the right and 31 on the left.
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
        // The one section in category 2, and the one without a second frame, so its extras code
        // for frame 2 is empty.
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
        // The lookup gives a pointer, which has to be checked before the lines below dereference
        // it.
        QVERIFY(s);
        QCOMPARE(lensProcedureType(*s, LensEye::Right), right);
        QCOMPARE(lensProcedureType(*s, LensEye::Left), left);
        QCOMPARE(s->category, category);
        QCOMPARE(s->typeParameter, parameter);
        QCOMPARE(lensExtrasCode(*s, 2), frame2);
        // Frame 1 uses the section's own code with nothing added; frame 2 has its own code, such
        // as makran_active1.
        QCOMPARE(lensExtrasCode(*s, 1), s->code);
        // and back: the procedure reads the same section and eye from the number
        const auto r = lensTargetOfType(right), l = lensTargetOfType(left);
        // Both results may be empty for an unknown number, so they are checked before they are
        // read.
        QVERIFY(r && l);
        // Compares pointers, not contents: the number must lead back to the same table entry that
        // the name found.
        QCOMPARE(r->section, s);
        QCOMPARE(r->eye, LensEye::Right);
        QCOMPARE(l->section, s);
        QCOMPARE(l->eye, LensEye::Left);
    }

    void unknownNumbersNameNoSection_data()
    {
        QTest::addColumn<int>("type");
        // These sit beside valid numbers: 7 follows the last right eye, 71 would be its left eye,
        // and 10 and 12 surround the valid 11. None may be rounded or cut to a neighbour.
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
        // The slash stays even with both parts empty, so an empty caption is "/" and not an empty
        // text.
        QTest::newRow("/") << "" << "" << "/";
    }
    void caption()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QCOMPARE(lensCaption(type, title), caption);
    }

    // Values come as numbers or as text, with either decimal sign and an optional plus. Null,
    // empty text and a lone dash read as 0, so the result alone does not tell a missing value from
    // a real zero.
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

    // A lens search: the typed text ("." as "," with Dot2Comma), or with an empty box the
    // eye's shown sphere and cylinder joined by "/".
    void searchText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dot2comma");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty box") << "" << false << "+2,00/-0,75";
        // Dot2Comma makes no difference here, since the shown values already carry commas.
        QTest::newRow("empty box, Dot2Comma") << "" << true << "+2,00/-0,75";
        QTest::newRow("typed, Dot2Comma") << "1.25" << true << "1,25";
        // Without Dot2Comma the typed point is passed on unchanged.
        QTest::newRow("typed as it is") << "1.25" << false << "1.25";
        QTest::newRow("typed text") << "Hoya" << true << "Hoya";
    }
    void searchText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, dot2comma);
        QFETCH(QString, text);
        // The sphere and cylinder are the same for each row, so a row with typed text also shows
        // that they are ignored once something is typed.
        QCOMPARE(lensSearchText(typed, QStringLiteral("+2,00"), QStringLiteral("-0,75"), dot2comma), text);
    }

    // The 27 choosers of the prescription row in the load order, then the sunglasses row's
    // six; only a right lens has a left twin, in its own section and frame.
    void choosersInLoadOrder()
    {
        QStringList keys;
        for (const Chooser &c : choosers())
            keys << c.keyColumn;
        // 27 for the prescription row, from 4 sections × 2 frames × 3 items = 24 plus 3 for fakoi,
        // and 6 for the sunglasses row.
        QCOMPARE(keys.size(), 33);
        QStringList expected;
        // The nesting is the load order: section, then frame, then right, left and skeletos. The
        // first frame has no suffix and the second ends in 1, so the fourth key is
        // customerprescription_makran_productRight_id1.
        for (const char *section : {"makran", "mesaia", "plhsion", "polyestiaka"})
            for (const char *f : {"", "1"})
                for (const char *item : {"productRight_id", "productLeft_id", "skeletos_id"})
                    expected << QStringLiteral("customerprescription_%1_%2%3").arg(QLatin1String(section), QLatin1String(item), QLatin1String(f));
        // fakoi breaks the pattern, with no second frame and a solution in the third place. The
        // capital P in the last key is deliberate here, because the comparison is case-sensitive.
        expected << QStringLiteral("customerprescription_fakoi_productRight_id") << QStringLiteral("customerprescription_fakoi_productLeft_id")
                 << QStringLiteral("customerPrescription_fakoi_solution_id");
        QCOMPARE(keys.mid(0, 27), expected);
        // Of the sunglasses keys, the first and the last are checked by position, 27 and 32.
        QCOMPARE(keys.at(27), QStringLiteral("CustomerPrescriptionSun_productRight_id"));
        QCOMPARE(keys.at(32), QStringLiteral("CustomerPrescriptionSun_skeletos_id1"));
        const Chooser *right = chooserOf(QStringLiteral("customerprescription_plhsion_productRight_id1"));
        QVERIFY(right);
        // The twin keeps both the section and the trailing 1, so a right lens of the second frame
        // cannot be paired with the left lens of the first.
        QCOMPARE(leftTwin(*right)->keyColumn, QStringLiteral("customerprescription_plhsion_productLeft_id1"));
        // The pairing goes one way: the left lens found above has no twin of its own.
        QVERIFY(!leftTwin(*leftTwin(*right)));
        QVERIFY(!leftTwin(*chooserOf(QStringLiteral("customerprescription_plhsion_skeletos_id"))));
        // The text column is stored with the chooser and cannot be built from the key, as the two
        // differ in the case of several letters.
        QCOMPARE(chooserOf(QStringLiteral("customerPrescription_fakoi_solution_id"))->textColumn, QStringLiteral("customerprescription_fakoi_Solution_Typos"));
    }
};

QTEST_GUILESS_MAIN(TestLensChoice)
#include "tst_lens_choice.moc"
