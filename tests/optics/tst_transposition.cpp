// The transposition calculators: the turn itself as a table, its round trip over every
// axis, and the windows' editors, refusals and compound warning.
#include "core/ui/frame/FormRegistry.h"
#include "optics/model/Transposition.h"
#include "optics/ui/TranspositionForms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kovira;
using namespace kovira::optics;

namespace {

Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }

// One recorded message, its fields in the order in which the window passes them to messageBox, so
// the lambdas below can build it straight from their arguments.
struct Shown {
    QString caption, big, small;
};

} // namespace

class TestTransposition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row streams its values in column order, and a wrong type or count stops the test, hence
    // the int() around the enumerators. The expected rows follow one rule: sphere plus cylinder
    // becomes the new sphere, the cylinder changes sign, and the axis moves by 90, up when it is
    // at most 90 and down when above.
    void turn_data()
    {
        QTest::addColumn<int>("window"); // 0 spectacles, 1 contact lenses
        QTest::addColumn<QString>("sph");
        QTest::addColumn<QString>("cyl");
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("sph1");
        QTest::addColumn<QString>("cyl1");
        QTest::addColumn<int>("axis1");
        QTest::addColumn<bool>("compound");
        // Sphere 1 + (-2) = -1, cylinder -2 becomes 2, axis 30 + 90 = 120. The results -1 and 2
        // have opposite signs, so compound is expected.
        QTest::newRow("opposite signs after the turn") << 0 << "1" << "-2" << 30 << int(Transposition::Turned) << "-1.00" << "2.00" << 120 << true;
        // Above 90 the axis goes down: 180 - 90 = 90. Sphere 3 - 1 = 2 and cylinder 1 are both
        // positive, so no warning although the input signs differed.
        QTest::newRow("axis 180") << 0 << "3" << "-1" << 180 << int(Transposition::Turned) << "2.00" << "1.00" << 90 << false;
        // The boundary belongs to the upward side: 90 + 90 = 180, not 0.
        QTest::newRow("axis 90 gives 180") << 0 << "1" << "1" << 90 << int(Transposition::Turned) << "2.00" << "-1.00" << 180 << true;
        // First axis on the downward side: 91 - 90 = 1.
        QTest::newRow("axis 91 gives 1") << 0 << "-1" << "-1" << 91 << int(Transposition::Turned) << "-2.00" << "1.00" << 1 << true;
        // Axis 0 is accepted as input, but no turn gives it back: 0 goes to 90, and 90 goes to
        // 180.
        QTest::newRow("axis 0 gives 90") << 0 << "0.5" << "0.25" << 0 << int(Transposition::Turned) << "0.75" << "-0.25" << 90 << true;
        QTest::newRow("no cylinder: zero product, no warning") << 0 << "2" << "0" << 45 << int(Transposition::Turned) << "2.00" << "0.00" << 135 << false;
        // The values after Unchanged only fill the columns, since turn() returns before it reads
        // them.
        QTest::newRow("0/0 in spectacles: unchanged") << 0 << "0" << "0" << 45 << int(Transposition::Unchanged) << "" << "" << 0 << false;
        // Same input as the row above with only the window changed, which pins down that the 0/0
        // exception belongs to spectacles. Axis 45 + 90 = 135.
        QTest::newRow("0/0 for contact lenses: turned") << 1 << "0" << "0" << 45 << int(Transposition::Turned) << "0.00" << "0.00" << 135 << false;
        QTest::newRow("axis 200 refused") << 0 << "1" << "-1" << 200 << int(Transposition::Refused) << "" << "" << 0 << false;
        // The lower bound, tried in the other window, so that both windows are covered by a range
        // check.
        QTest::newRow("axis -10 refused") << 1 << "1" << "-1" << -10 << int(Transposition::Refused) << "" << "" << 0 << false;
        // -0.25 + 0.75 must give 0.50 to the digit, since the result is compared as text.
        QTest::newRow("exact decimals") << 0 << "-0.25" << "0.75" << 10 << int(Transposition::Turned) << "0.50" << "-0.75" << 100 << true;
    }
    void turn()
    {
        QFETCH(int, window);
        QFETCH(QString, sph);
        QFETCH(QString, cyl);
        QFETCH(int, axis);
        QFETCH(int, outcome);
        // The numbers are parsed from text here because the data columns are strings; any nonzero
        // window value selects contact lenses.
        const Transposition t = transpose(window ? TranspositionWindow::ContactLenses : TranspositionWindow::Spectacles,
                                          {Money::fromString(sph), Money::fromString(cyl), axis});
        QCOMPARE(int(t.outcome), outcome);
        // The message is fixed only for refusals; what error holds for other outcomes is left
        // open.
        if (outcome == Transposition::Refused)
            QCOMPARE(t.error, QStringLiteral("Παρακαλώ εισάγετε μια μέτρηση ανάμεσα στις τιμές 0 και 180"));
        // Refused and Unchanged stop here: their rows carry no meaningful result to compare.
        if (outcome != Transposition::Turned)
            return;
        // QTEST compares with the named column of the current row. toString(2) writes a point and
        // no plus sign, unlike the windows' own "+2,00".
        QTEST(t.result.sphere.toString(2), "sph1");
        QTEST(t.result.cylinder.toString(2), "cyl1");
        QTEST(t.result.axis, "axis1");
        QTEST(t.compound, "compound");
    }

    // Turning the result again gives back the prescription, for every axis that is turned,
    // and the warning shows exactly for opposite signs.
    void twiceGivesBackTheInput()
    {
        // Starts at 1 because axis 0 would fail the round trip: 0 turns to 90 and then to 180. The
        // loops cover 180 axes, 33 spheres and 25 cylinders.
        for (int axis = 1; axis <= 180; ++axis)
            for (int s = -16; s <= 16; ++s)
                for (int c = -12; c <= 12; ++c) {
                    // Built from raw units, so text parsing plays no part and the values going in
                    // and coming back can be compared exactly.
                    const Dioptres in{Money::fromRaw(s * 2500), Money::fromRaw(c * 2500), axis};
                    const Transposition once = transpose(TranspositionWindow::Spectacles, in);
                    // Only both values at zero leave the prescription unchanged; a zero sphere
                    // with a cylinder, or the reverse, is still turned.
                    if (s == 0 && c == 0) {
                        QCOMPARE(int(once.outcome), int(Transposition::Unchanged));
                        continue;
                    }
                    QCOMPARE(int(once.outcome), int(Transposition::Turned));
                    const Money ps = once.result.sphere, pc = once.result.cylinder;
                    // The signs are those of the turned values, not of the input: a sphere of 3
                    // with a cylinder of -1 ends as 2 and 1 and must not warn.
                    QCOMPARE(once.compound, (ps.isNegative() && pc.isPositive()) || (ps.isPositive() && pc.isNegative()));
                    const Transposition back = transpose(TranspositionWindow::Spectacles, once.result);
                    // The second turn cannot meet the 0/0 exception: its input is zero in both
                    // values only if c is 0 and s + c is 0, a case skipped above.
                    QCOMPARE(int(back.outcome), int(Transposition::Turned));
                    QCOMPARE(back.result.sphere, in.sphere);
                    QCOMPARE(back.result.cylinder, in.cylinder);
                    // Each half of the range maps onto the other, for example 30 to 120 and back
                    // to 30, or 180 to 90 and back to 180.
                    QCOMPARE(back.result.axis, axis);
                }
    }

    void bothWindowsAreRegistered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        // The caption's leading space is part of the expected title.
        QTest::newRow("spectacles") << "TPrescriptionLensesTransformation_form" << " Καρτέλα Μετατροπών διοπτριών" << QSize(388, 415);
        QTest::newRow("contact lenses") << "TPrescriptionContactLensesTransformation_form"
                                        << " Καρτέλα Μετατροπής ο.φ. σε φακούς επαφής" << QSize(641, 415);
    }
    void bothWindowsAreRegistered()
    {
        QFETCH(QString, name);
        // The widget is created by its registered name alone, without using the class here. The
        // unique_ptr owns it, and QVERIFY ends the test before a null pointer would be used.
        std::unique_ptr<QWidget> w(FormRegistry::global().create(name));
        QVERIFY(w);
        QTEST(w->windowTitle(), "caption");
        QTEST(w->size(), "size");
    }

    void windowShowsTheTurnAndTheWarning()
    {
        TPrescriptionLensesTransformation_form f;
        QList<Shown> shown;
        // Messages go into the list instead of to the user, so the test can count them and read
        // their texts in order.
        f.messageBox = [&](const QString &c, const QString &b, const QString &s) { shown << Shown{c, b, s}; };
        // The input editors start with text in them, while the result editors start empty and show
        // their zero only as a placeholder; text() alone tells these apart.
        QCOMPARE(f.sphere()->text(), QStringLiteral("+0,00"));
        QCOMPARE(f.axis()->text(), QStringLiteral("0"));
        QVERIFY(f.sphere1()->text().isEmpty());
        QCOMPARE(f.sphere1()->placeholderText(), QStringLiteral("+0,00"));

        // 0 / 0: the results keep what they showed, no message.
        f.transformClick();
        QVERIFY(f.sphere1()->text().isEmpty());
        QVERIFY(shown.isEmpty());

        // The sphere is given with a comma and the cylinder with a point, so both decimal marks
        // must be read.
        f.sphere()->setText(QStringLiteral("+1,00"));
        f.cylinder()->setText(QStringLiteral("-2.00"));
        f.axis()->setText(QStringLiteral("30"));
        // Clicking the button found by its object name also tests that it is wired to the
        // calculation, which calling transformClick() would not.
        f.findChild<QPushButton *>(QStringLiteral("transform_btn"))->click();
        // 1 + (-2) = -1 and 30 + 90 = 120, now in the window's format with a comma and an explicit
        // plus sign.
        QCOMPARE(f.sphere1()->text(), QStringLiteral("-1,00"));
        QCOMPARE(f.cylinder1()->text(), QStringLiteral("+2,00"));
        QCOMPARE(f.axis1()->text(), QStringLiteral("120"));
        // Exactly one message so far: the 0/0 attempt added none and this turn added only the
        // warning.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral(" Έλεγχος μετατροπής διοπτριών"));
        QCOMPARE(shown[0].big, QStringLiteral("Σύνθετος αστιγματισμός."));
        QCOMPARE(shown[0].small, QStringLiteral("Ενδέχετε να χρεωθείτε σαν σύνθετα στην κατασκευή των ο.φ."));

        // An axis out of range: the entry rules' text, the results as they were.
        f.axis()->setText(QStringLiteral("200"));
        f.transformClick();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].big, QStringLiteral("Παρακαλώ εισάγετε μια μέτρηση ανάμεσα στις τιμές 0 και 180"));
        // Still the results of the turn at axis 30; a refusal must neither clear nor recompute
        // them.
        QCOMPARE(f.axis1()->text(), QStringLiteral("120"));
        QCOMPARE(f.sphere1()->text(), QStringLiteral("-1,00"));
    }

    void editorsTakeOnlyNumbers()
    {
        TPrescriptionContactLensesTransformation_form f;
        f.show();
        f.sphere()->clear();
        // Keys are sent one by one, so the letters are dropped while the sign, comma and digits
        // around them stay.
        QTest::keyClicks(f.sphere(), QStringLiteral("a-1,5x0"));
        QCOMPARE(f.sphere()->text(), QStringLiteral("-1,50"));
        f.axis()->clear();
        // The axis editor takes whole numbers: the point is dropped and the digits close up to 90.
        QTest::keyClicks(f.axis(), QStringLiteral("9.0"));
        QCOMPARE(f.axis()->text(), QStringLiteral("90"));
        f.cylinder()->setText(QStringLiteral("0"));
        QList<Shown> shown;
        f.messageBox = [&](const QString &c, const QString &b, const QString &s) { shown << Shown{c, b, s}; };
        f.transformClick();
        QCOMPARE(f.sphere1()->text(), QStringLiteral("-1,50"));
        // Zero with its sign changed must still show as plus zero, not "-0,00". The sphere stays
        // at -1,50 because 0 is added to it.
        QCOMPARE(f.cylinder1()->text(), QStringLiteral("+0,00"));
        QCOMPARE(f.axis1()->text(), QStringLiteral("180"));
        QVERIFY(shown.isEmpty());
    }

    void enterMovesOnAndEscCloses()
    {
        TPrescriptionLensesTransformation_form f;
        f.show();
        // Focus and key handling depend on the window being on screen, so the test waits for it
        // before sending any key.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.sphere()->setFocus();
        QTest::keyClick(f.sphere(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.cylinder());
        // Leaving an editor that was not changed must keep its text as it was.
        QCOMPARE(f.sphere()->text(), QStringLiteral("+0,00"));
        f.cylinder()->setText(QStringLiteral("-1,5"));
        QTest::keyClick(f.cylinder(), Qt::Key_Return);
        QCOMPARE(f.cylinder()->text(), QStringLiteral("-1,50")); // shown in its format once left
        // Escape is sent to an editor, not to the window, so the key must close the window from
        // there as well.
        QTest::keyClick(f.cylinder(), Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTransposition)
#include "tst_transposition.moc"
