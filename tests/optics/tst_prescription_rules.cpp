// The prescription's entry rules and money page without widgets or a database: the
// sphere, cylinder and axis checks with their texts, when an axis opens, the display of
// each kind whatever the locale, the lens a retyped value resets, the contact-lens
// averages, the section flags, and the money page's recalculation on every worked example.
#include "optics/model/PrescriptionMoney.h"
#include "optics/model/PrescriptionRules.h"
#include "parties/procedures/CareColumns.h"

#include <QLocale>
#include <QTest>

#include <clocale>

using namespace kovira;
using namespace kovira::optics;
namespace care = kovira::parties::care;


// The rules are called directly with texts and maps keyed by column name, the form in which a row
// holds its values. The column names are therefore part of what is tested: a format, a lens to
// reset and a section are all worked out from them.
class TestPrescriptionRules : public QObject {
    Q_OBJECT
private slots:
    void sphereAndCylinder_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty text means the value is accepted. The two messages are taken from the rules
        // themselves, so a change of wording doesn't break the table.
        QTest::addColumn<QString>("error");
        const QString multiple = rules::multipleText(), range = rules::rangeText();
        // -1.30 divided by 0.25 is -5.2, not a whole number of quarters.
        QTest::newRow("-1.30 not a quarter") << "-1.30" << multiple;
        // 40.25 is a proper quarter, so the limit of 40 alone refuses it.
        QTest::newRow("40.25 out of range") << "40.25" << range;
        // 41.30 breaks both rules and only one message can be shown, which fixes the order of the
        // checks: range before quarters.
        QTest::newRow("41.30 both: range wins") << "41.30" << range;
        QTest::newRow("-40.00") << "-40.00" << QString();
        QTest::newRow("40.00") << "40.00" << QString();
        QTest::newRow("0") << "0" << QString();
        QTest::newRow("empty") << "" << QString();
        // A minus with no digits passes like an empty value and not like "abc" below.
        QTest::newRow("lone minus") << "-" << QString();
        QTest::newRow("comma decimal") << "-2,25" << QString();
        QTest::newRow("plus sign") << "+1.75" << QString();
        QTest::newRow("-40.25") << "-40.25" << range;
        QTest::newRow("0.10") << "0.10" << multiple;
        // Text that is no number gets the quarter message; there is no third text for it.
        QTest::newRow("not a number") << "abc" << multiple;
    }

    void sphereAndCylinder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QCOMPARE(rules::checkSphereCylinder(typed), error);
    }

    void axisEnabling_data()
    {
        QTest::addColumn<QVariant>("cylinder");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("-2.25 opens") << QVariant(-2.25) << true;
        // Two limits are at work: the entry check allows up to 40, while the axis opens only for a
        // cylinder that isn't zero, with 30 still inside on both sides. A cylinder of 35 is
        // therefore accepted but leaves the axis closed.
        QTest::newRow("35 passes the check but closes") << QVariant(35.0) << false;
        QTest::newRow("30 opens") << QVariant(30.0) << true;
        QTest::newRow("-30 opens") << QVariant(-30.0) << true;
        QTest::newRow("0 closes") << QVariant(0.0) << false;
        QTest::newRow("empty closes") << QVariant() << false;
        // The rule must also read a cylinder that is still text as typed, with a comma for the
        // decimal mark.
        QTest::newRow("typed text") << QVariant(QStringLiteral("-1,50")) << true;
    }

    void axisEnabling()
    {
        QFETCH(QVariant, cylinder);
        QFETCH(bool, enabled);
        QCOMPARE(rules::axisEnabled(cylinder), enabled);
    }

    // 0 and 180 pass, 181 and -1 are refused, on each of the twelve axes; the checks are
    // one rule for every axis column.
    void everyAxis_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The column names are built from the section list and not written out, so a new section
        // is covered without a change here. Six sections, two eyes and six typed texts make 72
        // rows.
        for (const QString &section : care::prescriptionSections())
            for (QChar eye : {u'r', u'l'}) {
                const QString column = care::eyeColumn(section, QStringLiteral("axis"), eye);
                // The first pair is spelled out because the list's type is deduced from it; bare
                // braces alone give the compiler nothing to deduce from. Besides the limits, 90.5
                // shows that an axis takes whole degrees only, and the empty text that an axis may
                // be left out.
                for (const auto &[typed, ok] : {std::pair{"0", true}, {"180", true}, {"181", false}, {"-1", false}, {"90.5", false}, {"", true}})
                    QTest::addRow("%s %s", qPrintable(column), typed) << column << QString::fromLatin1(typed) << ok;
            }
    }

    void everyAxis()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Checks that the column's name alone is enough to recognise it as an axis, in whatever
        // section and for whichever eye.
        QCOMPARE(rules::formatOf(column), rules::Format::Axis);
        QCOMPARE(rules::checkAxis(typed), accepted ? QString() : rules::axisText());
    }

    // The display does not follow the locale: a comma decimal under C and Greek alike.
    void displays_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        for (const char *loc : {"C", "el_GR.UTF-8"}) {
            const QString l = QString::fromLatin1(loc);
            auto row = [&](const char *name, const char *column, const QVariant &v, const char *shown) {
                // The locale goes into the row's name because each case is added twice. The
                // expected text is decoded as UTF-8 for the sake of the degree sign.
                QTest::addRow("%s %s", loc, name) << l << QString::fromLatin1(column) << v << QString::fromUtf8(shown);
            };
            row("sphere positive", "customerperscription_sphere_makran_r", 1.25, "+1,25");
            // Zero takes a plus sign in the sphere's format, and it differs from no value, which
            // shows as nothing.
            row("sphere zero", "customerperscription_sphere_makran_r", 0.0, "+0,00");
            row("cylinder negative", "customerprescription_Cylinder_polyestiaka_l", -0.75, "-0,75");
            row("axis", "customerperscription_axis_makran_r", 90.0, "90 °");
            row("pd", "customerperscription_pd_makran_r", 31.5, "31,50");
            row("prism negative", "CustomerPrescriptionSun_prism_sun_r", -1.0, "-1,00");
            // An addition drops its sign: -2.0 shows as "2,00". This is why the check that reads
            // the shown text back leaves the format out.
            row("ADD without sign", "customerprescription_polyestiaka_AD", -2.0, "2,00");
            row("contact ADD", "customerprescription_Add_fakoi_r", 1.5, "1,50");
            row("water", "customerperscription_sh_fakoi_r", 55.0, "55%");
            row("pantoscopic", "customerprescription_makran_pantoscopic", 8, "8");
            row("no value", "customerperscription_sphere_makran_r", QVariant(), "");
            // An acuity such as 10/10 is text and passes through unchanged, without being read as
            // a number or a division.
            row("acuity text", "customerprescription_Oksythta_makran_r", QStringLiteral("10/10"), "10/10");
        }
    }

    void displays()
    {
        QFETCH(QString, locale);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // A named array and not a temporary, because setlocale below takes a pointer into it.
        const QByteArray l = locale.toLatin1();
        qputenv("LANG", l);
        std::setlocale(LC_ALL, l.constData());
        // Qt's default locale is set apart from the C library's, since a formatter may use either
        // one.
        QLocale::setDefault(QLocale(locale == QLatin1String("C") ? QLocale::C : QLocale::Greek));
        QCOMPARE(rules::display(rules::formatOf(column), value), shown);
        bool ok = false;
        // What is shown must read back as the same number, including forms with a unit such as "90
        // °" and "55%". Text has no number to compare, and an addition has lost its sign.
        if (!shown.isEmpty() && rules::formatOf(column) != rules::Format::Text && rules::formatOf(column) != rules::Format::Add)
            QCOMPARE(rules::parseNumber(shown, &ok).toDouble(), value.toDouble());
        // Put back so that the tests after this one run under C numbers again.
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
    }

    void lensReset_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Retyping a sphere or cylinder makes the chosen lens of that eye out of date. The rule
        // names the two columns to clear: the lens's id and its text.
        QTest::newRow("far right sphere") << "customerperscription_sphere_makran_r" << "customerprescription_makran_productRight_id"
                                          << "customerprescription_makran_productRight_Typos";
        QTest::newRow("multifocal left cylinder") << "customerprescription_Cylinder_polyestiaka_l" << "customerprescription_polyestiaka_productLeft_id"
                                                  << "customerprescription_polyestiaka_productLeft_Typos";
        QTest::newRow("contact right sphere") << "customerperscription_sphere_fakoi_r" << "customerprescription_fakoi_productRight_id"
                                              << "customerprescription_fakoi_productRight_Typos";
        // The sun columns sit under a prefix of their own, so the lens columns for sun carry no
        // section name. A rule that put the section in, as for the others, would name columns that
        // don't match.
        QTest::newRow("sun left cylinder") << "CustomerPrescriptionSun_cylinder_sun_l" << "CustomerPrescriptionSun_productLeft_id"
                                           << "CustomerPrescriptionSun_productLeft_Typos";
        // The axis and the distance don't touch the lens, so both names come back empty.
        QTest::newRow("axis resets nothing") << "customerperscription_axis_makran_r" << "" << "";
        QTest::newRow("pd resets nothing") << "customerperscription_pd_plhsion_l" << "" << "";
    }

    void lensReset()
    {
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const rules::LensReset r = rules::lensReset(column);
        QCOMPARE(r.key, key);
        QCOMPARE(r.text, text);
        // Checks the expected name against the column lists as well, so that the rule and this
        // table can't agree on a name that neither list has.
        if (!key.isEmpty())
            QVERIFY(care::prescriptions().column(key) || care::prescriptionsSun().column(key));
    }

    void averages()
    {
        // (7.8 + 8.0) / 2 is 7.9. QCOMPARE compares doubles with a tolerance, so the rounding of
        // 7.8 doesn't matter.
        QCOMPARE(rules::average(7.8, 8.0).toDouble(), 7.9);
        // With one eye missing there is no average: neither the other eye's value nor half of it.
        QVERIFY(rules::average(7.8, QVariant()).isNull());
        QVERIFY(rules::average(QVariant(), QVariant()).isNull());
    }

    // The flags at the store: what counts and what does not.
    void sectionFlags_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QVariantMap>("sun");
        // Whether the sun row was read at all. An unread one and an empty one are different cases:
        // the first leaves the stored flag alone and the second clears it.
        QTest::addColumn<bool>("sunLoaded");
        QTest::addColumn<QStringList>("set");
        auto m = [](const char *c, const QVariant &v) { return QVariantMap{{QString::fromLatin1(c), v}}; };
        QTest::newRow("dominant eye only") << m("customerperscription_ep_makran_r", 1) << QVariantMap() << true << QStringList{};
        // What counts is that a value is present, not that it differs from zero: a sphere of 0.00
        // is a real measurement.
        QTest::newRow("zero sphere counts") << m("customerperscription_sphere_makran_r", 0.0) << QVariantMap() << false << QStringList{"makran"};
        // The two additions are treated differently: the one without an eye suffix, called right
        // in the next row, puts the section in use, and the left one alone does not.
        QTest::newRow("multifocal left ADD only") << m("customerprescription_polyestiaka_AD_l", 1.5) << QVariantMap() << false << QStringList{};
        QTest::newRow("multifocal right ADD") << m("customerprescription_polyestiaka_AD", 1.5) << QVariantMap() << false << QStringList{"polyestiaka"};
        // A chosen contact lens alone doesn't count, while a chosen solution in the next row does.
        QTest::newRow("contact lens chosen only") << m("customerprescription_fakoi_productRight_Typos", QStringLiteral("ACUVUE/Oasys")) << QVariantMap() << false
                                                  << QStringList{};
        QTest::newRow("contact solution chosen") << m("customerprescription_fakoi_Solution_Typos", QStringLiteral("Υγρό/500")) << QVariantMap() << false
                                                 << QStringList{"fakoi"};
        QTest::newRow("distance pantoscopic only") << m("customerprescription_makran_pantoscopic", 8) << QVariantMap() << false << QStringList{};
        QTest::newRow("near notes") << m("customerprescription_plhsion_memo", QStringLiteral("για διάβασμα")) << QVariantMap() << false
                                    << QStringList{"plhsion"};
        // Notes made of spaces count as empty.
        QTest::newRow("blank notes") << m("customerprescription_mesaia_memo", QStringLiteral("  ")) << QVariantMap() << false << QStringList{};
        QTest::newRow("sun sphere") << QVariantMap() << m("CustomerPrescriptionSun_sphere_sun_r", -1.0) << true << QStringList{"sun"};
        QTest::newRow("sun acuity does not count at store") << QVariantMap() << m("CustomerPrescriptionSun_Oksythta_sun_r", QStringLiteral("9/10")) << true
                                                            << QStringList{};
    }

    void sectionFlags()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QVariantMap, sun);
        QFETCH(bool, sunLoaded);
        QFETCH(QStringList, set);
        // The flag starts at 1 in each row, so the test can see whether it was kept or worked out
        // anew.
        row.insert(care::sectionFlag(QStringLiteral("sun")), 1); // as stored
        // A null pointer stands for a sun row that was not loaded. Nothing is known about the
        // section then, so its stored flag must survive; clearing it would mark a filled section
        // as unused.
        rules::applySectionFlags(row, sunLoaded ? &sun : nullptr);
        for (const QString &section : care::prescriptionSections()) {
            const bool expected = set.contains(section) || (section == QLatin1String("sun") && !sunLoaded);
            // A flag that is missing from the row also reads as 0 here.
            QCOMPARE(row.value(care::sectionFlag(section)).toInt(), expected ? 1 : 0);
        }
    }

    void sunAcuityCountsAtLoad()
    {
        const QVariantMap sun{{QStringLiteral("CustomerPrescriptionSun_Oksythta_sun_l"), QStringLiteral("8/10")}};
        QVERIFY(rules::sectionInUse(QStringLiteral("sun"), sun, true));
        // The last argument switches between the rule at load and the rule at store. Acuity counts
        // only in the first, so the same row is in use when opened and doesn't set the flag when
        // saved.
        QVERIFY(!rules::sectionInUse(QStringLiteral("sun"), sun, false));
    }

    // The worked examples of the money page.
    void money_data()
    {
        QTest::addColumn<QString>("section");
        // The steps are applied from left to right and the order matters, because each one
        // recalculates the page from what the earlier ones left.
        QTest::addColumn<QStringList>("steps"); // column=value, or "%=value" for the percentage
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("balance");
        QTest::newRow("new row is zero") << "makran" << QStringList{} << "0.00" << "0.0000" << "0.00" << "0.00";
        // 100 + 100 + 50 is 250, and typing 10 percent sets the discount to 25 and the balance to
        // 225.
        QTest::newRow("10 percent of 250") << "makran" << QStringList{"makran_fakoi_r=100", "makran_fakoi_l=100", "makran_skeletos=50", "%=10"}
                                           << "250.00" << "10.0000" << "25.00" << "225.00";
        QTest::newRow("then an advance of 100") << "makran"
                                                << QStringList{"makran_fakoi_r=100", "makran_fakoi_l=100", "makran_skeletos=50", "%=10", "makran_advance=100"}
                                                << "250.00" << "10.0000" << "25.00" << "125.00";
        // After a price changes, the discount's amount is kept and its percentage follows: 25 /
        // 350 is 7.1429 percent, and the balance is 350 - 25 - 100 = 225.
        QTest::newRow("frame to 150 keeps the amount") << "makran"
                                                       << QStringList{"makran_fakoi_r=100", "makran_fakoi_l=100", "makran_skeletos=50", "%=10",
                                                                      "makran_advance=100", "makran_skeletos=150"}
                                                       << "350.00" << "7.1429" << "25.00" << "225.00";
        // On a total of 0 the percentage stays as typed, though the discount it gives is 0.
        QTest::newRow("percentage on a zero total") << "plhsion" << QStringList{"%=15"} << "0.00" << "15.0000" << "0.00" << "0.00";
        // Follows from the two rules above: the amount stored is 0, the new price keeps that
        // amount, and 0 / 80 turns the typed 15 percent into 0.
        QTest::newRow("then a price recomputes it from 0") << "plhsion" << QStringList{"%=15", "plhsion_fakoi_r=80"} << "80.00" << "0.0000" << "0.00"
                                                           << "80.00";
        // A discount isn't capped at the total: 300 / 250 is 120 percent, and the balance goes
        // below zero, to -50.
        QTest::newRow("discount above the total") << "mesaia" << QStringList{"mesaia_fakoi_r=100", "mesaia_fakoi_l=100", "mesaia_skeletos=50", "mesaia_discount_value=300"}
                                                  << "250.00" << "120.0000" << "300.00" << "-50.00";
        // This section has no frame; the solution's price takes its place in the sum: 40 + 40 +
        // 12.5 = 92.5.
        QTest::newRow("solution in the frame's place") << "fakoi" << QStringList{"fakoi_fakoi_r=40", "fakoi_fakoi_l=40", "fakoi_ygro=12.5"} << "92.50"
                                                       << "0.0000" << "0.00" << "92.50";
    }

    void money()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, steps);
        // Starts from a row with all money columns present, which the count at the end depends on.
        QVariantMap row = money::newRow();
        for (const QString &step : steps) {
            const QString column = step.section(u'=', 0, 0);
            const Money amount = Money::fromString(step.section(u'=', 1));
            // The percentage has an entry point of its own because it works the other way round:
            // it sets the discount's amount, whereas a typed amount sets the percentage.
            if (column == QLatin1String("%"))
                money::typePercentage(row, section, amount);
            else
                money::typeAmount(row, section, column, amount);
        }
        const money::Page p = money::pageOf(row, section);
        // QTEST compares with the data column of that name, so these four need no QFETCH. The
        // fixed decimals, two for money and four for the percentage, are part of the comparison.
        QTEST(p.value.toString(2), "value");
        QTEST(p.percentage.toString(4), "percentage");
        QTEST(p.discount.toString(2), "discount");
        QTEST(p.balance.toString(2), "balance");
        // Another section's columns never change.
        for (const QString &other : care::moneySections())
            if (other != section)
                for (const QString &c : care::moneyAmounts(other))
                    QCOMPARE(Money::fromVariant(row.value(c)), Money());
        // Six sections with nine money columns each make 54. Inserting under a name that newRow
        // didn't create would add a key, so this catches a mistyped column in a step or in the
        // recalculation.
        QCOMPARE(row.size(), 6 * 9);
    }
};

// The rules need no widgets, so no display is needed either.
QTEST_GUILESS_MAIN(TestPrescriptionRules)
#include "tst_prescription_rules.moc"
