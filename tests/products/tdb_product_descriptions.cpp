// Description templates from the database, per type and order, and the card's builders
// per edition and category.
#include "products/model/ProductDescriptions.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Checks the templates first as stored rows and then through ProductCard, which turns them into a
// title and an alternative description. Most tests switch the seeded rows off and set up just the
// ones they need, so an expected text depends on nothing else in the table. The session's edition
// decides whether the card uses the templates at all or builds from lens and frame fields.
class TestProductDescriptionTemplates : public QObject {
    Q_OBJECT
    ProductFixture f;

    // Changes a row that is already seeded. A label that does not exist in the type matches
    // nothing and raises no error here, so a misspelt one shows up only in the later comparison.
    void setTemplate(int type, const QString &label, int order, bool active)
    {
        f.db().exec(QStringLiteral("UPDATE ProductsDescriptions SET ProductDescription_order = :o, ProductDescription_isActive = :a"
                                   " WHERE ProductDescription_type = :t AND ProductDescription_Label = :l"),
                    {{QStringLiteral("o"), order}, {QStringLiteral("a"), active ? 1 : 0}, {QStringLiteral("t"), type}, {QStringLiteral("l"), label}});
    }

private slots:
    void init() { f.setUp(); }

    void everyEditorHasATemplateRowOfEachType()
    {
        for (int type : {1, 2})
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsDescriptions WHERE ProductDescription_type = :t"),
                                   {{QStringLiteral("t"), type}}).toInt(), 13);
    }

    void templates_areTheActiveRowsOfATypeInOrder()
    {
        // Without this the seeded active rows would appear among the expected labels.
        f.db().exec(QStringLiteral("UPDATE ProductsDescriptions SET ProductDescription_isActive = 0"));
        setTemplate(1, QStringLiteral("Θέση"), 2, true);
        setTemplate(1, QStringLiteral("Κωδικός"), 1, true);
        setTemplate(1, QStringLiteral("BarCode"), 3, false);
        setTemplate(2, QStringLiteral("BarCode"), 1, true);
        // Order 1 comes before order 2, whatever the sequence of the updates. "BarCode" is off in
        // type 1 and on in type 2, so the same label is judged separately in each type.
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 1), (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Θέση")}));
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 2), QStringList{QStringLiteral("BarCode")});
    }

    // Edition 1 joins the template fields with a slash. Editions 2 and 3 build from the category:
    // for a lens, sphere 1.25 becomes "+1.25", cylinder -0.5 becomes "-0.50" and ADD 2 becomes
    // "2.00", while 90 and 70 stay whole. The alternative text puts the category name and two
    // spaces in front. Category 10 is neither lens nor frame, so the title keeps "αρχική" and the
    // alternative stays empty.
    void cardDescriptions_perEditionAndCategory_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("alternative");
        QTest::newRow("general edition: templates") << 1 << 1 << "K9/Ράφι 3" << "200";
        QTest::newRow("optical edition, lens") << 2 << 1 << "+1.25/-0.50/90/70/2.00" << "Φακοί  +1.25/-0.50/90/70/2.00";
        QTest::newRow("optical resales, frame") << 3 << 3 << "RB/Χρυσό/58" << "Σκελετοί  RB/Χρυσό/58";
        QTest::newRow("optical edition, other category") << 2 << 10 << "αρχική" << "";
    }
    void cardDescriptions_perEditionAndCategory()
    {
        QFETCH(int, edition);
        QFETCH(int, category);
        QFETCH(QString, title);
        QFETCH(QString, alternative);
        f.db().exec(QStringLiteral("UPDATE ProductsDescriptions SET ProductDescription_isActive = 0"));
        setTemplate(1, QStringLiteral("Κωδικός"), 1, true);
        setTemplate(1, QStringLiteral("Θέση"), 2, true);
        setTemplate(2, QStringLiteral("BarCode"), 1, true);
        ProductCard card(f.db(), f.session(f.a, edition));
        card.messageBox = [](const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return 1; };
        // Supplies the category name for the alternative text. Category 10 would also get a name
        // here, so its empty result shows that the name is not used without a description.
        card.lookupName = [](const QString &column, const QVariant &id) {
            if (column.compare(QLatin1String("product_productcategory_id"), Qt::CaseInsensitive) == 0)
                return id.toInt() == 1 ? QStringLiteral("Φακοί") : QStringLiteral("Σκελετοί");
            return QString();
        };
        card.prepare();
        card.startNew();
        const QVariantMap values{{"product_code", "K9"}, {"Product_BarCode", "200"}, {"product_position", "Ράφι 3"},
                                 {"product_productcategory_id", category}, {"product_title", "αρχική"},
                                 {"product_fakoi_sphere", "1.25"}, {"product_fakoi_cylinder", "-0.5"}, {"product_fakoi_moires", 90},
                                 {"product_fakoi_diametros", 70}, {"product_fakoi_ADD", 2}, {"product_skeletoi_modello", "RB"},
                                 {"product_skeletoi_color", "Χρυσό"}, {"product_skeletoi_megethos", "58"}, {"product_typos", ""}};
        // A QVariantMap iterates in key order, so the fields are set alphabetically, not in the
        // order written above.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            card.setValue(it.key(), it.value());
        card.buildDescription();
        card.buildAlternativeDescription();
        QCOMPARE(card.value(QStringLiteral("product_title")).toString(), title);
        QCOMPARE(card.value(QStringLiteral("product_typos")).toString(), alternative);
    }

    void noActiveTemplates_emptyTheDescriptionAndTheAutoStoreRefuses()
    {
        f.db().exec(QStringLiteral("UPDATE ProductsDescriptions SET ProductDescription_isActive = 0 WHERE ProductDescription_type = 1"));
        // With this parameter on, store() builds the title itself before checking it.
        f.parameter(f.a.user, QStringLiteral("AutoCreateProductDescription"), QStringLiteral("1"));
        ProductCard card(f.db(), f.session(f.a));
        QStringList shown;
        card.messageBox = [&](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            shown << b;
            return 1;
        };
        card.prepare();
        card.startNew();
        card.setValue(QStringLiteral("product_productcategory_id"), 10);
        card.setValue(QStringLiteral("product_title"), QStringLiteral("Θα σβηστεί"));
        QCOMPARE(card.store(), StoreOutcome::Refused);
        QCOMPARE(shown, QStringList{QStringLiteral("Δεν έχει συμπληρωθεί η περιγραφή του προϊόντος.")});
        // The typed title was replaced by the empty build, which is why the store was refused; the
        // card keeps the empty title.
        QCOMPARE(card.value(QStringLiteral("product_title")).toString(), QString());
    }
};

KOVIRA_DB_TEST_MAIN(TestProductDescriptionTemplates)
#include "tdb_product_descriptions.moc"
