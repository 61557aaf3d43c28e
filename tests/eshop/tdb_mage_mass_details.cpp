// The mass insert and update of e-shop details on the engine under test: three listed
// products get their rows and a selection of 5,000 arrives whole; the update changes only what
// is filled (grey boxes pass null) and empties only the date whose clear box is ticked; the
// defaults are the chosen site's; a price column that is not one of the list's, a product of
// another company, a category list, a date and an empty update are refused with nothing
// written; set 4 asks first; a failed call leaves the list to send again.
#include "database/Database.h"
#include "eshop/model/MageAdmin.h"
#include "eshop/model/MageMassDetails.h"
#include "eshop/procedures/MageMassDetails.h"
#include "eshop/procedures/MageMirror.h"
#include "eshop/ui/MageMassDetailsForms.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {
// Site 2's parameters document. init() joins it into an SQL literal by plain concatenation, so it
// must hold no single quote. Its three values (2, 3 and product_price05) are read back one by one
// in defaultsAreTheChosenSites().
const QString kParams2 = QStringLiteral(
    "<Parameters><Mage_ProductsDetails_DefaultValues><detail_status_id>2</detail_status_id><detail_stocksenario_id>3</detail_stocksenario_id>"
    "<detail_price_field>product_price05</detail_price_field></Mage_ProductsDetails_DefaultValues></Parameters>");
}

// The members live as long as the test object, while init() gives each test function and each data
// row a new database. No test may therefore rely on rows that another one wrote.
class TestMageMassDetails : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // co is the company the calls are made for; other exists only to own a product that co must
    // not be able to touch.
    CompanyFixture co, other;
    // Ids of the three products in insertion order. They belong to the current database only, so
    // init() has to refill the list each time.
    QList<qint64> mine;

    Database &db() { return tdb->db(); }
    void exec(const QString &sql) { db().exec(sql); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    // Builds a new object on each call, so between two calls only the database carries state. The
    // method shares its name with the namespace mass: in mass::InsertDone the lookup before the
    // two colons skips functions, so both can be used side by side.
    MassDetails mass() { return MassDetails(db(), {co.user, co.company}); }
    QVariant detail(qint64 product, int site, const char *column)
    {
        // A column name cannot be a bound parameter, so it goes into the text, while product and
        // site are bound. Pass only column names written in the test itself.
        return db().scalar(QStringLiteral("SELECT %1 FROM Mage_productsDetails WHERE detail_product_id = :p AND detail_site_id = :s").arg(QLatin1String(column)),
                           {{QStringLiteral("p"), product}, {QStringLiteral("s"), site}});
    }
    // A complete input that site 1 accepts: set 9, tax class 2 and availability 10 are all rows
    // that init() gives that site. The refusal tests change one field of it, so the refusal must
    // come from that field. Category 5 is not among site 1's categories in init(), yet the insert
    // is expected to store "3,5" as given. The two special dates stay unset on purpose.
    MassInput site1() const
    {
        MassInput in;
        in.site = 1;
        in.attributeSet = 9;
        in.taxClass = 2;
        in.categories = QStringLiteral("3,5");
        in.status = 1;
        in.stockScenario = 2;
        in.availability = 10;
        in.priceField = QStringLiteral("product_priceLianikhs");
        in.newsFrom = QStringLiteral("01/03/2026");
        in.newsTo = QStringLiteral("31/03/2026");
        return in;
    }

private slots:
    // Qt Test calls this slot before each test function and, for data-driven ones, before each
    // row. The companies come first because the products need their ids.
    void init()
    {
        // The new database is built before the assignment destroys the old one, so for a moment
        // both exist.
        tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        other = makeCompany(db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q"));
        // Site 1 gets an empty parameters text and site 2 gets kParams2, so one database covers
        // both a site with defaults and one without.
        exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title, site_parameters) VALUES (1, 'Κατάστημα', ''), (2, 'B2B', '") + kParams2
             + QStringLiteral("')"));
        // Set 11 exists only for site 2, which makes it the "set of another site" in the bad input
        // rows. The flagged sets, 4 and 11, are the ones massDefaults() must pick.
        exec(QStringLiteral("INSERT INTO Mage_AttributesSets (attributeset_site_id, attributeset_entity_id, attributeset_title, attributeset_is_default)"
                            " VALUES (1, 4, 'Default', 1), (1, 9, 'Γυαλιά', 0), (2, 11, 'Βασικό', 1)"));
        exec(QStringLiteral("INSERT INTO Mage_TaxClasses (taxclass_site_id, taxclass_entity_id, taxclass_title, taxclass_is_default) VALUES (1, 2, 'ΦΠΑ 24', 1), (2, 3, 'ΦΠΑ 13', 1)"));
        // On site 1 option 10 is flagged in stock and option 11 out of stock. The defaults test
        // expects 11 there and 21 on site 2, so it is the out-of-stock flag that marks the
        // default.
        exec(QStringLiteral("INSERT INTO Mage_Availabilities (availability_site_id, availability_option_id, availability_title, availability_is_instock, availability_is_outofstock)"
                            " VALUES (1, 10, 'Άμεσα', 1, 0), (1, 11, 'Κατόπιν', 0, 1), (2, 21, 'Όχι', 0, 1)"));
        exec(QStringLiteral("INSERT INTO Mage_Categories (category_site_id, category_entity_id, category_parent_id, category_title, category_order, category_is_default)"
                            " VALUES (1, 3, 1, 'Οράσεως', 1, 1), (2, 40, 1, 'Άλλο', 1, 1)"));
        // Without this the ids of the previous database would stay in front of the new ones.
        mine.clear();
        // The codes are P0, P1 and P2. They must not begin with M, because
        // aLargeSelectionArrivesWhole() picks its own products with LIKE 'M%'.
        for (int i = 0; i < 3; ++i)
            mine << insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, :k, :t) RETURNING product_id"),
                             {{QStringLiteral("c"), co.company}, {QStringLiteral("k"), QStringLiteral("P%1").arg(i)}, {QStringLiteral("t"), QStringLiteral("Προϊόν %1").arg(i)}});
    }

    void insertGivesTheListedRows()
    {
        QString why;
        QCOMPARE(mass().products(mine).size(), 3);
        // The empty third argument is the question callback. Set 9 is expected to go through
        // without one; setFourAsksAndAFailureLeavesTheList() covers the set that does ask.
        QVERIFY2(mass().insert(mine, site1(), {}, &why), qPrintable(why));
        QCOMPARE(why, mass::InsertDone);
        for (qint64 p : mine) {
            QCOMPARE(detail(p, 1, "detail_attributeset_entity_id").toInt(), 9);
            QCOMPARE(detail(p, 1, "detail_categories_entities_ids").toString(), QStringLiteral("3,5"));
            QCOMPARE(detail(p, 1, "detail_price_field").toString(), QStringLiteral("product_priceLianikhs"));
            QCOMPARE(detail(p, 1, "detail_news_to_date").toDate(), QDate(2026, 3, 31));
            // site1() leaves the special dates unset, and an unset date must be stored as null.
            QVERIFY(detail(p, 1, "detail_special_from_date").isNull());
        }
        // There is no site filter here, so 3 also proves that site 2 got no rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 3);
        // A second insert leaves the rows there as they are.
        MassInput changed = site1();
        // Only the price column differs from the first call. The second insert still reports
        // success, but the stored value must stay product_priceLianikhs.
        changed.priceField = QStringLiteral("product_price02");
        QVERIFY(mass().insert(mine, changed, {}, &why));
        QCOMPARE(detail(mine.first(), 1, "detail_price_field").toString(), QStringLiteral("product_priceLianikhs"));
    }

    void aLargeSelectionArrivesWhole()
    {
        // The series yields i from 1 to 5000, giving the codes M1 to M5000 in one statement. The
        // alias n is what n.i refers to.
        db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) SELECT :c, 'M' || n.i, 'Μαζικό ' || n.i FROM (")
                      + bench_series() + QStringLiteral(") n"),
                  {{QStringLiteral("c"), co.company}});
        QList<qint64> ids;
        QSqlQuery &q = db().exec(QStringLiteral("SELECT product_id FROM Products WHERE product_code LIKE 'M%' ORDER BY product_id"));
        while (q.next())
            ids << q.value(0).toLongLong();
        // Ends the SELECT before the next statements use the same connection; on SQLite a
        // statement left open can keep a lock.
        q.finish();
        QCOMPARE(ids.size(), 5000);
        QString why;
        QVERIFY2(mass().insert(ids, site1(), {}, &why), qPrintable(why));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_site_id = 1")), 5000);
        // Only the site and the status are filled. The insert stored status 1, so 5000 rows with
        // status 3 can come only from the update having reached the whole list.
        MassInput in;
        in.site = 1;
        in.status = 3;
        QVERIFY2(mass().update(ids, in, &why), qPrintable(why));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_site_id = 1 AND detail_status_id = 3")), 5000);
    }

    void updateChangesOnlyWhatIsFilled()
    {
        QString why;
        QVERIFY(mass().insert(mine, site1(), {}, &why));
        // A default input has its fields empty, and an empty field means "leave as it is".
        MassInput in;
        in.site = 1;
        in.visible = false; // the other boxes grey or empty
        in.clearNewsTo = true;
        // The middle product is left out of the list, so it serves as the control for a change
        // that spreads too far.
        QVERIFY2(mass().update({mine.at(0), mine.at(2)}, in, &why), qPrintable(why));
        QCOMPARE(why, mass::UpdateDone);
        QCOMPARE(detail(mine.at(0), 1, "detail_visible").toInt(), 0);
        QCOMPARE(detail(mine.at(1), 1, "detail_visible").toInt(), 1); // not listed
        // The insert stored 31 March here. Only the ticked clear box empties it; newsFrom is just
        // as empty in the input but has no tick, so 1 March stays.
        QVERIFY(detail(mine.at(0), 1, "detail_news_to_date").isNull());
        QCOMPARE(detail(mine.at(0), 1, "detail_news_from_date").toDate(), QDate(2026, 3, 1));
        // site1() sets neither sync nor visible, and the test expects the insert to store 1 for
        // both. The update leaves sync empty, so it must still be 1.
        QCOMPARE(detail(mine.at(0), 1, "detail_sync").toInt(), 1);
        QCOMPARE(detail(mine.at(0), 1, "detail_price_field").toString(), QStringLiteral("product_priceLianikhs"));
        QCOMPARE(detail(mine.at(0), 1, "detail_categories_entities_ids").toString(), QStringLiteral("3,5"));
        // Every box empty: said, nothing called.
        MassInput empty;
        // The site says where to write and is not itself a change, so this input counts as empty.
        empty.site = 1;
        QVERIFY(!mass().update(mine, empty, &why));
        QCOMPARE(why, mass::NothingToChange);
    }

    void defaultsAreTheChosenSites()
    {
        // The set, tax class, category and availability come from site 2's flagged rows. The
        // status, stock scenario and price column come from its parameters document.
        const MassInput two = massDefaults(db(), 2);
        QCOMPARE(two.attributeSet.toInt(), 11);
        QCOMPARE(two.taxClass.toInt(), 3);
        QCOMPARE(two.categories, QStringLiteral("40"));
        QCOMPARE(two.availability.toInt(), 21);
        QCOMPARE(two.status.toInt(), 2);
        QCOMPARE(two.stockScenario.toInt(), 3);
        QCOMPARE(two.priceField, QStringLiteral("product_price05"));
        const MassInput one = massDefaults(db(), 1); // no defaults node: 0 and empty
        QCOMPARE(one.attributeSet.toInt(), 4);
        // Option 11, not 10: the row flagged out of stock is the default.
        QCOMPARE(one.availability.toInt(), 11);
        QCOMPARE(one.status.toInt(), 0);
        QVERIFY(one.priceField.isEmpty());
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Each row spoils one field. The price text starts like a column name but is not one of
        // the list's names as a whole.
        QTest::newRow("price column") << "price" << "product_cost; DROP";
        QTest::newRow("category list") << "categories" << "12,,x";
        // The format is right but February has no 31st, so a check of the pattern alone would let
        // it through.
        QTest::newRow("date") << "date" << "31/02/2026";
        // Set 11 exists, but only for site 2, so looking up the id without the site would accept
        // it.
        QTest::newRow("set of another site") << "set" << "11";
    }
    void badInputIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Starting from valid input makes the one replaced field the only ground for a refusal.
        MassInput in = site1();
        if (field == u"price")
            in.priceField = value;
        else if (field == u"categories")
            in.categories = value;
        else if (field == u"date")
            in.specialTo = value;
        else
            in.attributeSet = value.toInt();
        QString why;
        QVERIFY(!mass().insert(mine, in, {}, &why));
        QVERIFY(!why.isEmpty());
        // The three fields are copied whichever row runs. Two of them hold site1()'s valid or
        // empty values and only the one under test is bad.
        MassInput up;
        up.site = 1;
        up.priceField = in.priceField;
        up.categories = in.categories;
        up.specialTo = in.specialTo;
        // The update input carries no attribute set, so in the "set" row nothing in it would be
        // wrong.
        if (field != u"set")
            QVERIFY(!mass().update(mine, up, &why));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 0);
        // The procedure refuses a bad column itself, whoever calls it.
        if (field == u"price")
            QCOMPARE(proc::Mage_Init_MultipleProductsDetails(db(), {.User_ID = co.user, .Site_ID = 1, .Product_Ids = IdList::join(mine), .Price_field = value})
                         .returnValue,
                     int(MageBadValue));
    }

    void anotherCompanysProductRefusesAll()
    {
        // The product is an ordinary one apart from its company, so ownership is the only thing
        // that can stop the call.
        const qint64 theirs = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'X', 'Ξένο') RETURNING product_id"),
                                       {{QStringLiteral("c"), other.company}});
        QString why;
        // The foreign id stands after three good ones. Zero rows afterwards proves that the list
        // is refused as a whole, not cut off at the bad id.
        QVERIFY(!mass().insert(mine + QList<qint64>{theirs}, site1(), {}, &why));
        QVERIFY2(why.contains(QStringLiteral("δεν ανήκουν στην εταιρεία σας")), qPrintable(why));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 0);
    }

    void setFourAsksAndAFailureLeavesTheList()
    {
        MassInput in = site1();
        // Set 4 is a valid set of site 1, so it is not refused as unknown: it calls for a
        // confirmation first.
        in.attributeSet = 4;
        QStringList asked;
        QString why;
        // The callback records the question and answers no. The list has three products, but
        // exactly one question is expected for the whole call.
        QVERIFY(!mass().insert(mine, in, [&](const QString &t) { asked << t; return false; }, &why));
        QCOMPARE(asked, QStringList{mage::DefaultSetWarning});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 0);
        // A failed call, then the same list again once the value is mended.
        in.priceField = QStringLiteral("nope");
        // The answer is now yes, which leaves the unknown price column as the reason to fail.
        QVERIFY(!mass().insert(mine, in, [](const QString &) { return true; }, &why));
        in.priceField = QStringLiteral("product_price01");
        QVERIFY(mass().insert(mine, in, [](const QString &) { return true; }, &why));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_attributeset_entity_id = 4")), 3);
        // 0 stands for no site chosen. The callback is empty although set 4 is still in the input,
        // and the expected message is the one about the site.
        in.site = 0;
        QVERIFY(!mass().insert(mine, in, {}, &why));
        QCOMPARE(why, mass::NoSite);
    }

    // The dialogs over the model: the hand-over's list and site, the chosen site's defaults, a
    // failure keeping the list and the dialog, and the update's one clear box.
    void theDialogsSendTheHandedList()
    {
        QStringList said;
        // The first function collects the messages in said, the second answers yes to any
        // question.
        const Prompts prompts{[&said](const QString &t) { said << t; }, [](const QString &) { return true; }};
        // The last argument confirms set 4. It is needed because set 4 is site 1's default, which
        // run() below sends.
        TMageDetailsMassInsert_Form insert(db(), {co.user, co.company}, prompts, [](const QString &) { return true; });
        // The hand-over format is the ids in parentheses with commas and no spaces, such as
        // "(1,2,3)".
        const QString list = QStringLiteral("(%1,%2,%3)").arg(mine.at(0)).arg(mine.at(1)).arg(mine.at(2));
        insert.SetFProduct_ids(list);
        QCOMPARE(insert.productsGrid()->rowCount(), 3);
        // Changing the site loads that site's defaults into the boxes: 11 and "40" here, then set
        // 4 after going back to site 1. Text typed by the test therefore comes after the last
        // setSite().
        insert.setSite(2);
        QCOMPARE(insert.input().attributeSet.toInt(), 11); // site 2's defaults
        QCOMPARE(insert.input().categories, QStringLiteral("40"));
        insert.setSite(1);
        QCOMPARE(insert.input().attributeSet.toInt(), 4);
        // The controls are found by object name, so renaming one in the dialog makes this lookup
        // return null.
        insert.findChild<QLineEdit *>(QStringLiteral("category_ids_edit"))->setText(QStringLiteral("12,,x"));
        QVERIFY(!insert.run());
        QCOMPARE(insert.GetFProduct_ids(), list); // ready to send again
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 0);
        insert.findChild<QLineEdit *>(QStringLiteral("category_ids_edit"))->setText(QStringLiteral("3"));
        insert.findChild<QLineEdit *>(QStringLiteral("NewTo"))->setText(QStringLiteral("30/04/2026"));
        // 1 April is the value that the update further down must leave in place.
        insert.findChild<QLineEdit *>(QStringLiteral("NewFrom"))->setText(QStringLiteral("01/04/2026"));
        QVERIFY(insert.run());
        QCOMPARE(said.last(), mass::InsertDone);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_site_id = 1")), 3);

        TMageDetailsMassUpdate_Form update(db(), {co.user, co.company}, prompts);
        update.SetFProduct_ids(list);
        QCOMPARE(update.siteBox()->currentData().toLongLong(), qint64(1));
        // Partially checked is the grey state: it passes null, so visibility is not changed.
        QCOMPARE(update.findChild<QCheckBox *>(QStringLiteral("Visibility_Checkbox"))->checkState(), Qt::PartiallyChecked);
        QVERIFY(!update.run()); // every box empty
        QCOMPARE(said.last(), mass::NothingToChange);
        update.findChild<QCheckBox *>(QStringLiteral("NewToClear_chk"))->setChecked(true);
        // Read before run() to show what the dialog will send: one clear flag, with the other
        // three off and the remaining boxes null.
        const MassInput in = update.input();
        QVERIFY(in.clearNewsTo);
        QVERIFY(!in.clearNewsFrom && !in.clearSpecialFrom && !in.clearSpecialTo);
        QVERIFY(!in.visible && !in.sync && in.taxClass.isNull() && in.status.isNull());
        QVERIFY(update.run());
        QCOMPARE(said.last(), mass::UpdateDone);
        // Only the cleared date is gone. The start date and the category list keep what the insert
        // dialog wrote.
        for (qint64 p : mine) {
            QVERIFY(detail(p, 1, "detail_news_to_date").isNull());
            QCOMPARE(detail(p, 1, "detail_news_from_date").toDate(), QDate(2026, 4, 1));
            QCOMPARE(detail(p, 1, "detail_categories_entities_ids").toString(), QStringLiteral("3"));
        }
    }

private:
    // Returns a SELECT of one column i with no closing semicolon, because the caller wraps it in
    // parentheses as a subquery.
    QString bench_series()
    {
        // The recursion starts at 1 and adds 1 while i is below 5000, so the last row is 5000.
        // generate_series() includes both ends, which gives the same 5,000 rows.
        return db().engine() == Engine::SQLite
                   ? QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 5000) SELECT i FROM r")
                   : QStringLiteral("SELECT generate_series(1, 5000) AS i");
    }
};

// The class with Q_OBJECT is defined in a source file, not a header, so the generated .moc has to
// be included after it.
KOVIRA_DB_TEST_MAIN(TestMageMassDetails)
#include "tdb_mage_mass_details.moc"
