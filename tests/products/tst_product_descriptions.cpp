// Optical descriptions and the display formats, whatever the locale.
#include "products/model/ProductDescriptions.h"

#include <QLocale>
#include <QTest>

using namespace kovira::products;

// Checks the texts that ProductDescriptions builds from product values, without a database. The
// optical tests pass a function that looks up a value by column name, and the general tests one
// that looks up an editor's text by its label, so plain maps stand in for the product form. The
// whole run uses a locale with a decimal comma, while the expected texts keep the decimal point.
class TestProductDescriptions : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before all tests. Formatting by the default locale would turn +1.25 into +1,25
    // and fail the lens rows.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece)); } // a comma locale

    void optical_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("description");
        // Sphere and cylinder have a sign and two decimals, the next two values are whole numbers,
        // and the addition has two decimals without a sign: 2 becomes 2.00.
        QTest::newRow("ophthalmic lens") << 1
                                         << QVariantMap{{"product_fakoi_sphere", 1.25}, {"product_fakoi_cylinder", -0.5},
                                                        {"product_fakoi_moires", 90}, {"product_fakoi_diametros", 70},
                                                        {"product_fakoi_ADD", 2}}
                                         << "" << "+1.25/-0.50/90/70/2.00";
        // Values may arrive as text with a comma. Zero is written as +0.00, and the empty addition
        // leaves its place empty, so the text ends with a slash.
        QTest::newRow("lens values typed with a comma") << 1
                                                        << QVariantMap{{"product_fakoi_sphere", "-2,75"}, {"product_fakoi_cylinder", "0"},
                                                                       {"product_fakoi_moires", "180"}, {"product_fakoi_diametros", "65"},
                                                                       {"product_fakoi_ADD", ""}}
                                                        << "" << "-2.75/+0.00/180/65/";
        // When the curvature exists both as a number and as text, the text is used, without its
        // blank: BC8.6 and not 8.60. The colour comes last.
        QTest::newRow("contact lens with a text curvature")
            << 2
            << QVariantMap{{"product_fakoiEpafhs_sphere", -3}, {"product_fakoiEpafhs_cylinder", -0.75}, {"product_fakoiEpafhs_moires", 10},
                           {"product_fakoiEpafhs_kabylothta", 8.6}, {"product_fakoiEpafhs_kabylothtaText", "BC 8.6"},
                           {"product_fakoiEpafhs_diametros", 14.2}, {"product_fakoiEpafhs_Add", 1.5}}
            << "Μπλε" << "-3.00/-0.75/10/BC8.6/14.20/1.50/Μπλε";
        // Blanks inside a value are removed here too, as the model shows; the hearing aid row
        // below is the exception.
        QTest::newRow("frame") << 3 << QVariantMap{{"product_skeletoi_modello", "RB 3025"}, {"product_skeletoi_color", "Χρυσό"},
                                                   {"product_skeletoi_megethos", "58"}}
                               << "" << "RB3025/Χρυσό/58";
        QTest::newRow("sunglasses") << 4 << QVariantMap{{"product_hliou_modello", "Wayfarer"}, {"product_hliou_color", "Μαύρο"},
                                                        {"product_hliou_megethos", "50"}}
                                    << "" << "Wayfarer/Μαύρο/50";
        QTest::newRow("hearing aid keeps its blanks") << 5 << QVariantMap{{"product_hearingAid_modello", " Phonak  Audeo "}} << ""
                                                      << " Phonak  Audeo ";
    }
    void optical()
    {
        QFETCH(int, category);
        QFETCH(QVariantMap, values);
        QFETCH(QString, colour);
        QFETCH(QString, description);
        const auto text = ProductDescriptions::optical(category, [&](const QString &c) { return values.value(c); }, colour);
        // Must come before the dereference, because a category without an optical description
        // gives no value at all.
        QVERIFY(text.has_value());
        QCOMPARE(*text, description);
    }

    void optical_otherCategoriesAreLeftAlone()
    {
        // No value is different from an empty text: it tells the caller to leave the description
        // as it is.
        QVERIFY(!ProductDescriptions::optical(6, [](const QString &) { return QVariant(); }, QString()).has_value());
        QVERIFY(!ProductDescriptions::opticalAlternative(0, QStringLiteral("x"), QStringLiteral("y")).has_value());
        // The two parts are joined by two blanks, and the slash inside the second part is kept.
        QCOMPARE(*ProductDescriptions::opticalAlternative(3, QStringLiteral("Σκελετοί"), QStringLiteral("RB/58")),
                 QStringLiteral("Σκελετοί  RB/58"));
    }

    void removeBlanks_stopsAtItsCount()
    {
        // The count limits how many blanks go, starting from the left: with 2, the first two
        // disappear and the third stays. Likewise 60 blanks with a count of 50 leave 10.
        QCOMPARE(ProductDescriptions::removeBlanks(QStringLiteral("a b c d"), 2), QStringLiteral("abc d"));
        QCOMPARE(ProductDescriptions::removeBlanks(QString(60, u' ') + u'x', 50), QString(10, u' ') + u'x');
    }

    void general_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("description");
        QTest::newRow("in template order") << QStringList{"Κατασκευαστής", "Χρώμα"} << "ACME/Κόκκινο";
        // An unknown label is skipped together with its slash, so the result is the same as
        // without it.
        QTest::newRow("a hint no editor carries adds nothing") << QStringList{"Κατασκευαστής", "Άγνωστο", "Χρώμα"} << "ACME/Κόκκινο";
        QTest::newRow("the same editor twice") << QStringList{"Χρώμα", "Χρώμα"} << "Κόκκινο/Κόκκινο";
        QTest::newRow("an empty editor adds no part") << QStringList{"Κατασκευαστής", "Μέγεθος", "Χρώμα"} << "ACME/Κόκκινο";
        QTest::newRow("no templates") << QStringList{} << "";
    }
    void general()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, description);
        // Μέγεθος is present but empty, while Άγνωστο is missing altogether. The lookup answers
        // the first with an empty text and the second with no value, and neither may add a part.
        const QHash<QString, QString> editors{{"Κατασκευαστής", "ACME"}, {"Χρώμα", "Κόκκινο"}, {"Μέγεθος", ""}};
        const QString text = ProductDescriptions::general(labels, [&](const QString &h) -> std::optional<QString> {
            if (!editors.contains(h))
                return std::nullopt;
            return editors.value(h);
        });
        QCOMPARE(text, description);
    }
};

// Needs no display, since only texts are built.
QTEST_GUILESS_MAIN(TestProductDescriptions)
#include "tst_product_descriptions.moc"
