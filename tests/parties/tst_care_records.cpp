// The care records' rules without widgets or a database: which examination a measurement
// dates on post, the copy into the new lenses, the age label, the male check of the
// history entry and the audiogram's editors; and the one description of the patterned
// tables, walked against the columns it generates.
#include "parties/model/CareRecords.h"
#include "parties/procedures/CareColumns.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace kovira;
using namespace kovira::parties::care;

// The tests keep no state: each passes its own map, result set or value to the model's functions
// and compares what comes back. The maps use the real column names, odd spellings included, and
// several tests look those names up in the table descriptions, so a rule and the table it works on
// cannot drift apart unnoticed.
class TestCareRecords : public QObject {
    Q_OBJECT
private slots:
    void dating_data()
    {
        // A record as column name and value; "dated" holds the date columns that must be filled,
        // in the order they are returned.
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QStringList>("dated");
        // Differs from the "now" of dating(), so an overwritten date would be seen.
        const QDateTime typed(QDate(2024, 3, 5), QTime(10, 0));
        QTest::newRow("nothing typed") << QVariantMap{} << QStringList{};
        // This column begins with customrrc_ and its date column with customerrc_, so the value
        // cannot be tied to its date by a common prefix.
        QTest::newRow("only keratometry") << QVariantMap{{QStringLiteral("customrrc_l_vertical_paxos"), 0.5}}
                                          << QStringList{QStringLiteral("customerrc_date")};
        QTest::newRow("left eye's own spelling") << QVariantMap{{QStringLiteral("customerrc_l_horizontal_kabylothata"), 7.8}}
                                                 << QStringList{QStringLiteral("customerrc_date")};
        QTest::newRow("acuity of both eyes") << QVariantMap{{QStringLiteral("customeroptici_fakoi_rl"), 1.0}}
                                             << QStringList{QStringLiteral("customeroptici_date")};
        // The prefix is the same as that of the acuity values, so it is the list of values, not
        // the prefix, that decides what dates an examination.
        QTest::newRow("IOP dates nothing") << QVariantMap{{QStringLiteral("customeroptici_IOP_r"), 16}} << QStringList{};
        QTest::newRow("lens values date nothing") << QVariantMap{{QStringLiteral("customeroptici_newSPH"), 1.25}, {QStringLiteral("customeroptici_oldCYL_l"), -0.5}}
                                                  << QStringList{};
        QTest::newRow("pupils do not count") << QVariantMap{{QStringLiteral("lyxnia_fotopiki_right"), QStringLiteral("3")},
                                                            {QStringLiteral("lyxnia_skotopiki_left"), QStringLiteral("6")}}
                                             << QStringList{};
        QTest::newRow("but counts") << QVariantMap{{QStringLiteral("lyxnia_but_left"), QStringLiteral("10")}} << QStringList{QStringLiteral("lyxnia_date")};
        // Two blanks count as nothing typed, so they set no date.
        QTest::newRow("blank text is empty") << QVariantMap{{QStringLiteral("lyxnia_blefara_right"), QStringLiteral("  ")}} << QStringList{};
        // The acuity value would date its examination, but that date is already there; only the
        // iris finding, whose date is missing, adds one.
        QTest::newRow("typed date kept") << QVariantMap{{QStringLiteral("customeroptici_date"), typed}, {QStringLiteral("customeroptici_glasses_l"), 0.8},
                                                        {QStringLiteral("lyxnia_iris_left"), QStringLiteral("καφέ")}}
                                         << QStringList{QStringLiteral("lyxnia_date")};
        // One value for each examination is enough to date all three.
        QTest::newRow("all three") << QVariantMap{{QStringLiteral("customeroptici_noglasses_r"), 0.3}, {QStringLiteral("customerrc_r_vertical_kabylothta"), 7.7},
                                                  {QStringLiteral("lyxnia_tonos_right"), QStringLiteral("14")}}
                                   << QStringList{QStringLiteral("customeroptici_date"), QStringLiteral("customerrc_date"), QStringLiteral("lyxnia_date")};
    }

    void dating()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QStringList, dated);
        // dateExaminations() changes the row it is given, so the original is kept for comparison.
        const QVariantMap before = row;
        // The time is passed in, not read from the clock, which makes the result exact.
        const QDateTime now(QDate(2025, 6, 1), QTime(9, 30));
        QCOMPARE(dateExaminations(row, now), dated);
        // All three dates are checked in each row: the reported ones must equal now, and the rest
        // must be as before, whether typed or absent.
        for (const QString &date : {QStringLiteral("customeroptici_date"), QStringLiteral("customerrc_date"), QStringLiteral("lyxnia_date")}) {
            if (dated.contains(date))
                QCOMPARE(valueOf(row, date).toDateTime(), now);
            else
                QCOMPARE(valueOf(row, date), valueOf(before, date));
        }
    }

    void examinationValues()
    {
        // Fixed counts, so a value dropped from a list or added to it is noticed even when its
        // column name is valid.
        QCOMPARE(acuityValues().size(), 15);
        QCOMPARE(keratometryValues().size(), 16);
        QCOMPARE(slitLampFindings().size(), 18);
        // Every value that dates is a column of the table.
        for (const QString &c : acuityValues() + keratometryValues() + slitLampFindings())
            QVERIFY2(measurements().column(c), qPrintable(c));
    }

    void copyToNew_data()
    {
        QTest::addColumn<QString>("source");
        // The source is the part of the column name after customeroptici_: "old" reads
        // customeroptici_oldSPH, "doc" reads customeroptici_docSPH, and both write
        // customeroptici_newSPH.
        QTest::newRow("old") << QStringLiteral("old");
        QTest::newRow("doctor") << QStringLiteral("doc");
    }

    // An empty source value leaves the new one; the dominant flags and the contact lenses stay.
    void copyToNew()
    {
        QFETCH(QString, source);
        const QString o = QStringLiteral("customeroptici_");
        // Covers a null source over a filled target (CYL), a dominant flag, and a contact-lens
        // value that is already among the new ones.
        QVariantMap row{{o + source + QStringLiteral("SPH"), 1.0},           {o + source + QStringLiteral("SPH_l"), -0.75},
                        {o + source + QStringLiteral("CYL"), QVariant()},    {o + source + QStringLiteral("CYL_l"), -0.5},
                        {o + source + QStringLiteral("AXIS"), 90},           {o + source + QStringLiteral("ADD_l"), 2.0},
                        {o + source + QStringLiteral("PDFar_r"), 32.0},      {o + source + QStringLiteral("PDNear_l"), 30.5},
                        {o + source + QStringLiteral("Kuriarxo"), 1},        {o + QStringLiteral("newCYL"), -1.25},
                        {o + QStringLiteral("newFakoiSPH"), 3.0}};
        const QStringList written = copyToNewLenses(row, source);
        // Of the nine source entries, the null CYL and the Kuriarxo flag are not written, which
        // leaves seven.
        QCOMPARE(written.size(), 7);
        QCOMPARE(valueOf(row, o + QStringLiteral("newSPH")).toDouble(), 1.0);
        QCOMPARE(valueOf(row, o + QStringLiteral("newSPH_l")).toDouble(), -0.75);
        QCOMPARE(valueOf(row, o + QStringLiteral("newCYL")).toDouble(), -1.25); // empty source: unchanged
        QCOMPARE(valueOf(row, o + QStringLiteral("newCYL_l")).toDouble(), -0.5);
        QCOMPARE(valueOf(row, o + QStringLiteral("newAXIS")).toInt(), 90);
        QCOMPARE(valueOf(row, o + QStringLiteral("newADD_l")).toDouble(), 2.0);
        QCOMPARE(valueOf(row, o + QStringLiteral("newPDFar_r")).toDouble(), 32.0);
        QCOMPARE(valueOf(row, o + QStringLiteral("newPDNear_l")).toDouble(), 30.5);
        // The source flag is 1, so an invalid value here shows that it was passed over, not copied
        // as empty.
        QVERIFY(!valueOf(row, o + QStringLiteral("newKuriarxo")).isValid());
        QCOMPARE(valueOf(row, o + QStringLiteral("newFakoiSPH")).toDouble(), 3.0);
        // The target names are put together from parts, so each must be a column that the table
        // really has.
        for (const QString &c : written)
            QVERIFY2(measurements().column(c), qPrintable(c));
    }

    void age()
    {
        // 45 is the difference of the calendar years, 2025 - 1980; the birthday at the end of
        // December does not lower it. The two blanks after the colon belong to the label.
        QCOMPARE(ageText(QDate(1980, 12, 31), QDate(2025, 1, 2)), QStringLiteral("Ηλικία:  45 ετών"));
        // Without a birth date the label is empty, not an age of zero.
        QCOMPARE(ageText(QDate(), QDate(2025, 1, 2)), QString());
    }

    void male_data()
    {
        QTest::addColumn<QVariant>("sex");
        QTest::addColumn<bool>("male");
        QTest::newRow("stored upper case") << QVariant(QStringLiteral("ΑΝΔΡΑΣ")) << true;
        QTest::newRow("as the form writes it") << QVariant(QStringLiteral("Άνδρας")) << true;
        // Lower case, no accent and a blank at the end: the comparison must ignore all three.
        QTest::newRow("trailing blank") << QVariant(QStringLiteral("ανδρας ")) << true;
        QTest::newRow("woman") << QVariant(QStringLiteral("ΓΥΝΑΙΚΑ")) << false;
        QTest::newRow("unknown") << QVariant() << false;
    }

    void male()
    {
        QFETCH(QVariant, sex);
        QFETCH(bool, male);
        QCOMPARE(isMale(sex), male);
    }

    void sexFromEverySpelling_data()
    {
        QTest::addColumn<QVariant>("stored");
        // The enum travels as an int, so Sex needs no metatype registration for the data table.
        QTest::addColumn<int>("sex");
        QTest::newRow("ΑΝΔΡΑΣ") << QVariant(QStringLiteral("ΑΝΔΡΑΣ")) << int(Sex::Man);
        QTest::newRow("Άνδρας") << QVariant(QStringLiteral("Άνδρας")) << int(Sex::Man);
        QTest::newRow("MALE") << QVariant(QStringLiteral("MALE")) << int(Sex::Man);
        QTest::newRow("male") << QVariant(QStringLiteral("male")) << int(Sex::Man);
        QTest::newRow("ΓΥΝΑΙΚΑ") << QVariant(QStringLiteral("ΓΥΝΑΙΚΑ")) << int(Sex::Woman);
        QTest::newRow("Γυναίκα") << QVariant(QStringLiteral("Γυναίκα")) << int(Sex::Woman);
        // FEMALE contains MALE, so a search for the shorter word inside the text would give the
        // wrong sex.
        QTest::newRow("FEMALE") << QVariant(QStringLiteral("FEMALE")) << int(Sex::Woman);
        QTest::newRow("empty") << QVariant(QString()) << int(Sex::Unknown);
        // An invalid variant, as opposed to the empty string of the row above; both are unknown.
        QTest::newRow("none") << QVariant() << int(Sex::Unknown);
        // The beginning of ΑΝΔΡΑΣ is not enough; the whole word must match.
        QTest::newRow("other text") << QVariant(QStringLiteral("ΑΝΔ")) << int(Sex::Unknown);
    }

    void sexFromEverySpelling()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, sex);
        QCOMPARE(int(sexOf(stored)), sex);
        // Ties the two functions together: isMale() must be true exactly where sexOf() gives Man,
        // so unknown is not male.
        QCOMPARE(isMale(stored), sex == int(Sex::Man));
    }

    void audiogramEditors()
    {
        // Collects the names for 2 ears with 11 points each, 22 in all.
        QStringList all;
        for (int ear : {1, 2})
            for (int x = 1; x <= 11; ++x)
                all << audiogramEditor(ear, x);
        QCOMPARE(all.first(), QStringLiteral("a1"));
        // The names do not run straight through the ears: point 9 of ear 1 is a19, while a9 is
        // point 1 of ear 2. Computing them as one sequence would put values in the wrong editor.
        QCOMPARE(audiogramEditor(1, 9), QStringLiteral("a19"));
        QCOMPARE(audiogramEditor(2, 1), QStringLiteral("a9"));
        QCOMPARE(audiogramEditor(2, 11), QStringLiteral("a24"));
        // A set drops duplicates, so 22 entries prove that no two points share an editor.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 22);
        // A point or an ear out of range gives an empty name, which audiogramTexts() can meet in
        // stored rows.
        QVERIFY(audiogramEditor(1, 12).isEmpty());
        QVERIFY(audiogramEditor(3, 1).isEmpty());
    }

    // Fewer than 11 points: the missing points' editors are left out of the map.
    void audiogramWithMissingPoints()
    {
        ResultSet rs;
        rs.columns = {QStringLiteral("CustomerHearingGrid_RL"), QStringLiteral("CustomerHearingGrid_X"), QStringLiteral("CustomerHearingGrid_Y")};
        // Each row is ear, point and value. Point 12 has no editor, so its 99 is dropped and five
        // rows give four texts.
        rs.rows = {{1, 1, 20}, {1, 9, 35.5}, {2, 2, 40}, {2, 11, 60}, {1, 12, 99}};
        const QHash<QString, QString> texts = audiogramTexts(rs);
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.value(QStringLiteral("a1")), QStringLiteral("20"));
        // Keeps the decimal point, while the whole 20 above is written without decimals.
        QCOMPARE(texts.value(QStringLiteral("a19")), QStringLiteral("35.5"));
        QCOMPARE(texts.value(QStringLiteral("a10")), QStringLiteral("40"));
        QCOMPARE(texts.value(QStringLiteral("a24")), QStringLiteral("60"));
        // The missing point has no entry at all, so a caller can tell it from an empty text.
        QVERIFY(!texts.contains(QStringLiteral("a2")));
    }

    // The patterned names: measure x trial x eye with the one misspelt column, and the
    // points' Latin letters.
    void generatedNames()
    {
        const CareTable &t = trials();
        // 17 x 4 x 2 = 136 patterned columns and 5 others, 141 in all.
        QCOMPARE(t.columns.size(), 1 + 17 * 4 * 2 + 4);
        // Only the right eye's column has "fist"; the regular spelling must be absent there and
        // present for the left eye. Correcting the name in the description would no longer match
        // the column.
        QVERIFY(t.column(QStringLiteral("customertest_cylinder_fist_r")));
        QVERIFY(!t.column(QStringLiteral("customertest_cylinder_first_r")));
        QVERIFY(t.column(QStringLiteral("customertest_cylinder_first_l")));
        QVERIFY(t.column(QStringLiteral("customertest_epikentrwsh_result_l")));
        QVERIFY(t.column(QStringLiteral("customertest_memo_third")));
        const CareTable &p = pointTests();
        // Samples of the irregular patterns: Bino beside BINO, names with and without an eye at
        // the end, and the _LR ending.
        for (const char *c : {"CustomerPointTest_13B_Lkp", "CustomerPointTest_15A_Diop1", "CustomerPointTest_18B_Text", "CustomerPointTest_14A_VA_l",
                              "CustomerPointTest_14B_VA", "CustomerPointTest_7BinoA_VANear", "CustomerPointTest_7BINO_Dixr_Diop4_l",
                              "CustomerPointTest_12A_Lkp_LR", "CustomerPointTest_21MONO_Diop1_r", "CustomerPointTest_Diss"})
            QVERIFY2(p.column(QLatin1String(c)), c);
        // Greek capitals such as Α and Β look the same as Latin A and B but are other characters,
        // so a name typed with one would not match its column and the eye would not see why.
        static const QRegularExpression greek(QStringLiteral("[Α-Ωα-ω]"));
        for (const CareTable *table : {&trials(), &pointTests(), &measurements(), &pressures(), &prescriptions(), &prescriptionsSun(), &prescriptionMoney()}) {
            QSet<QString> seen;
            for (const QString &c : table->columnNames()) {
                QVERIFY2(!greek.match(c).hasMatch(), qPrintable(c));
                QVERIFY2(c.size() <= 63, qPrintable(c)); // PostgreSQL's longest name
                // Compared in lower case because PostgreSQL folds unquoted names, so two names
                // differing only in case would be the same column.
                QVERIFY2(!seen.contains(c.toLower()), qPrintable(c));
                seen.insert(c.toLower());
            }
        }
        // The group captions are display text and may be Greek, unlike the column names; the
        // leading blank is part of them.
        QCOMPARE(p.groups().first(), QStringLiteral(" Αποτελέσματα"));
        QVERIFY(p.groups().contains(QStringLiteral(" #13Β")));
        QCOMPARE(p.groups().last(), QStringLiteral(" #21 MONO"));
    }

    // The prescription's mixed spellings, by section, kind and eye.
    void prescriptionNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        // The expected names are literal because the spelling follows no single rule: perscription
        // here, prescription with a capital Cylinder for the multifocal section.
        QTest::newRow("far sphere") << "makran" << "sphere" << "customerperscription_sphere_makran_r";
        QTest::newRow("near base") << "plhsion" << "base" << "customerperscription_base_plhsion_r";
        QTest::newRow("multifocal cylinder") << "polyestiaka" << "cylinder" << "customerprescription_Cylinder_polyestiaka_r";
        QTest::newRow("multifocal dominant") << "polyestiaka" << "ep" << "customerprescription_Ep_polyestiaka_r";
        // The section is called fakoi but its columns end in fakoiEpafhs, so the section's name
        // cannot simply be inserted.
        QTest::newRow("contact-lens acuity") << "fakoi" << "Oksythta" << "customerprescription_Oksythta_fakoiEpafhs_r";
        QTest::newRow("intermediate acuity") << "mesaia" << "Oksythta" << "customerprescription_Oksythta_mesaia_r";
        QTest::newRow("sun axis") << "sun" << "axis" << "CustomerPrescriptionSun_axis_sun_r";
    }

    void prescriptionNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, kind);
        QFETCH(QString, column);
        // Only the right eye's name is spelt out in the data; the left eye's is built the same way
        // and must at least exist in the table.
        QCOMPARE(eyeColumn(section, kind, u'r'), column);
        // The sun section has a table of its own, so its columns must be looked up there.
        const CareTable &t = section == QLatin1String("sun") ? prescriptionsSun() : prescriptions();
        QVERIFY(t.column(column));
        QVERIFY(t.column(eyeColumn(section, kind, u'l')));
    }

    void prescriptionTables()
    {
        QCOMPARE(prescriptionMoney().columns.size(), 6 * 10);
        QVERIFY(prescriptionMoney().column(QStringLiteral("fakoi_ygro")));
        // The sections do not have the same fields: fakoi has ygro but no skeletos, and the sun
        // section writes Skeletos with a capital.
        QVERIFY(!prescriptionMoney().column(QStringLiteral("fakoi_skeletos")));
        QVERIFY(prescriptionMoney().column(QStringLiteral("Sun_Skeletos")));
        for (const char *c : {"customerprescription_makran_skeletos_code1", "customerPrescription_fakoi_solution_id", "customerprescription_fakoi_productLeft_id1",
                              "customerperscription_pd_fakoi_r1", "customerprescription_polyestiaka_SatisfactionDegree", "customerprescription_opsysCode"})
            QVERIFY2(prescriptions().column(QLatin1String(c)), c);
        // The sun table has no dominant-eye column, although the multifocal section has one under
        // the kind "ep".
        QVERIFY(!prescriptionsSun().column(QStringLiteral("CustomerPrescriptionSun_ep_sun_r")));
    }

    // The rebuild script creates the tables exactly as described.
    void rebuildScriptFollowsTheDescription()
    {
        // Read from the resources built into the program, so the test does not depend on the
        // working directory.
        QFile f(QStringLiteral(":/schema/0840_prescription_record.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(f.readAll());
        // The script creates this table under a temporary-looking name of its own, so the
        // statement is generated with that name; the two tables below use their default names.
        const QString rx = prescriptions().createSql(QStringLiteral("CustomersPrescriptionsRebuilt"));
        // The statement must occur in the script character by character, so a change to the
        // description, even in spacing or column order, needs the same change in the script.
        QVERIFY2(script.contains(rx), qPrintable(rx));
        QVERIFY2(script.contains(prescriptionsSun().createSql()), qPrintable(prescriptionsSun().createSql()));
        QVERIFY2(script.contains(prescriptionMoney().createSql()), qPrintable(prescriptionMoney().createSql()));
    }
};

// Starts without a GUI application, so the test runs with no display; code that creates widgets
// cannot be tested here.
QTEST_GUILESS_MAIN(TestCareRecords)
#include "tst_care_records.moc"
