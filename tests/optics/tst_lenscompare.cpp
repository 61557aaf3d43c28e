// Filling the lens comparison of a prescription: section, eye, labels and cylinder band.
#include "optics/model/LensCompare.h"

#include <QTest>

using namespace kovira;

// Each test passes a hand-made row to fillPrescriptionLenses and checks the returned state. Column
// names are map keys and must match to the letter; their prefix varies by section,
// customerperscription_ for makran and mesaia but customerprescription_ for polyestiaka.
class TestLensCompare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The band comes from the size of the cylinder, and each upper limit belongs to the lower
    // band: exactly 2 is Cyl02, while 2.25 is Cyl24. Zero has a column to itself.
    void cylinderPicksItsBand_data()
    {
        QTest::addColumn<double>("cylinder");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("cylxx");
        QTest::newRow("0") << 0.0 << "Cyl00" << 0;
        QTest::newRow("-1.75 read as 1.75") << -1.75 << "Cyl02" << 2;
        QTest::newRow("exactly 2") << 2.0 << "Cyl02" << 2;
        QTest::newRow("2.25") << 2.25 << "Cyl24" << 4;
        QTest::newRow("4.5") << 4.5 << "Cyl46" << 6;
        QTest::newRow("exactly 8") << 8.0 << "Cyl68" << 8;
        // Past 8 there is no price column, and CYLXX falls back to 0, the same as for a zero
        // cylinder. The column name is what tells the two apart.
        QTest::newRow("8.5: no column") << 8.5 << "" << 0;
    }

    void cylinderPicksItsBand()
    {
        QFETCH(double, cylinder);
        QFETCH(QString, column);
        QFETCH(int, cylxx);
        const QVariantMap row{{QStringLiteral("customerperscription_cylinder_makran_r"), cylinder}};
        // The arguments are the section code, the prescription's id, the eye (1 right, 2 left),
        // the row and the locale for the labels.
        const PrescriptionLensesState s = fillPrescriptionLenses(QStringLiteral("makran_active"), 5, 1, row, QLocale(QLocale::Greek));
        QCOMPARE(s.visiblePriceColumn, column);
        QCOMPARE(s.CYLXX, cylxx);
        QCOMPARE(s.CYL_r, qAbs(cylinder));
    }

    void rightEyeKeepsTheSignedTextInTheLabels()
    {
        const QVariantMap row{{QStringLiteral("customerperscription_sphere_makran_r"), -2.5},
                              {QStringLiteral("customerperscription_cylinder_makran_r"), -1.75},
                              {QStringLiteral("customerperscription_dec_makran_r"), 65}};
        const PrescriptionLensesState s = fillPrescriptionLenses(QStringLiteral("makran_active"), 5, 1, row, QLocale(QLocale::Greek));
        // The label keeps the minus that CYL_r and SPH_r lose, and the Greek locale gives the
        // decimal comma. Numbers are not padded: -2.5 becomes "-2,5", not "-2,50".
        QCOMPARE(s.CYL_label, QStringLiteral("CYL : -1,75"));
        QCOMPARE(s.SPH_label, QStringLiteral("SPH : -2,5"));
        QCOMPARE(s.DIAM_Label, QStringLiteral("Διάμετρος : 65"));
        QCOMPARE(s.SPH_r, 2.5);
        QCOMPARE(s.DIAM_r, 65);
        QCOMPARE(s.makran_active, 1);
        QCOMPARE(s.caption, QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΜΑΚΡΑΝ]"));
        QCOMPARE(s.Prescription_id, 5);
        QCOMPARE(s.Right_Left, 1);
    }

    void nullsReadAsZeroButDiameterStaysBlank()
    {
        // The sphere is present but null, while the cylinder and diameter are not in the row at
        // all. Null and absent lead to the same 0 for the first two; the diameter's label stays
        // blank.
        const QVariantMap row{{QStringLiteral("customerperscription_sphere_mesaia_l"), QVariant()}};
        const PrescriptionLensesState s = fillPrescriptionLenses(QStringLiteral("mesaia_active"), 1, 2, row);
        QCOMPARE(s.SPH_label, QStringLiteral("SPH : 0"));
        QCOMPARE(s.CYL_label, QStringLiteral("CYL : 0"));
        QCOMPARE(s.DIAM_Label, QStringLiteral("Διάμετρος : "));
        QCOMPARE(s.visiblePriceColumn, QStringLiteral("Cyl00"));
        QCOMPARE(s.mesaia_active, 1);
    }

    void leftEyeReadsOnlyItsColumns()
    {
        // The right sphere is there to be ignored: with eye 2, SPH_r must stay 0 while SPH_l takes
        // the size of -1. The cylinder of 3 lies between 2 and 4, hence Cyl24.
        const QVariantMap row{{QStringLiteral("customerprescription_sphere_polyestiaka_r"), 3.0},
                              {QStringLiteral("customerprescription_sphere_polyestiaka_l"), -1.0},
                              {QStringLiteral("customerprescription_cylinder_polyestiaka_l"), 3.0}};
        const PrescriptionLensesState s = fillPrescriptionLenses(QStringLiteral("polyestiaka_active"), 1, 2, row);
        QCOMPARE(s.SPH_r, 0.0);
        QCOMPARE(s.SPH_l, 1.0);
        QCOMPARE(s.CYL_l, 3.0);
        QCOMPARE(s.visiblePriceColumn, QStringLiteral("Cyl24"));
        QCOMPARE(s.polyestiaka_active, 1);
    }

    void sunSectionUsesItsOwnColumns()
    {
        // The sun section reads from columns with their own prefix, CustomerPrescriptionSun_, and
        // still fills the same CYL_r as the other sections.
        const QVariantMap row{{QStringLiteral("CustomerPrescriptionSun_cylinder_sun_r"), 5.0}};
        const PrescriptionLensesState s = fillPrescriptionLenses(QStringLiteral("sun_active"), 1, 1, row);
        QCOMPARE(s.sun_active, 1);
        QCOMPARE(s.CYL_r, 5.0);
        QCOMPARE(s.caption, QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΗΛΙΟΥ]"));
    }

    void unknownSectionOrEyeLeavesTheResetState_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("eye");
        QTest::addColumn<QString>("column"); // the band of the reset cylinder, for a known eye
        // Section codes are case-sensitive, so nothing is read from the row. The eye is known,
        // though, so the band is still chosen, from the reset cylinder of 0.
        QTest::newRow("section in another case") << "MAKRAN_ACTIVE" << 1 << "Cyl00";
        QTest::newRow("eye 3") << "makran_active" << 3 << "";
    }

    void unknownSectionOrEyeLeavesTheResetState()
    {
        QFETCH(QString, section);
        QFETCH(int, eye);
        QFETCH(QString, column);
        // Would give CYL_r 5 and the column Cyl46 if either bad argument were accepted.
        const QVariantMap row{{QStringLiteral("customerperscription_cylinder_makran_r"), 5.0}};
        const PrescriptionLensesState s = fillPrescriptionLenses(section, 1, eye, row);
        QCOMPARE(s.CYL_r, 0.0);
        // No number follows the colon, unlike the "CYL : 0" of a null cylinder, so a label that
        // was not filled can be told from a zero.
        QCOMPARE(s.CYL_label, QStringLiteral("CYL : "));
        QCOMPARE(s.visiblePriceColumn, column);
        QCOMPARE(s.CYLXX, 0);
    }
};

QTEST_GUILESS_MAIN(TestLensCompare)
#include "tst_lenscompare.moc"
