// The own web shop's specifications: a product's values per shop language (two languages,
// two pages in order; the chain's specifications only; a product the shop lacks), the
// writes and what the shop is told for each, the distinct values offered on F2, and the
// delete guard of the list.
#include "eshop/model/ProductSpecs.h"
#include "eshop/procedures/Specs.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class EshopSpecsTest : public QObject {
    Q_OBJECT
    ProductFixture f;
    std::unique_ptr<TestDatabase> shopDb;
    qint64 product = 0, bare = 0;
    qint64 material = 0, colour = 0, elsewhere = 0;

    Database &main() { return f.db(); }
    Database &shop() { return shopDb->db(); }

    void exec(Database &db, const char *sql, const Binds &b = {}) { db.exec(s(sql), b); }
    qint64 spec(qint64 category, const char *code, int sort)
    {
        const qint64 id = main().scalar(s("INSERT INTO ECOM_Specs (sp_ctID, spCode, spSort) VALUES (:c, :code, :s)") + main().dialect().returning(s("spID")),
                                        {{s("c"), category}, {s("code"), s(code)}, {s("s"), sort}})
                              .toLongLong();
        // The shop's copy, as its synchronisation writes it (the same id).
        shop().exec(s("INSERT INTO ECOM_Specs (spID, sp_ctID, spCode, spSort) VALUES (:id, :c, :code, :s)"),
                    {{s("id"), id}, {s("c"), category}, {s("code"), s(code)}, {s("s"), sort}});
        return id;
    }
    // A value of `spec` for another shop product, to be offered by the picker.
    void otherValue(qint64 prID, qint64 spec, qint64 language, const QString &value)
    {
        const qint64 prsp = shop().scalar(s("INSERT INTO ECOM_ProductsSpecs (prsp_prID, prsp_spID) VALUES (:p, :sp)") + shop().dialect().returning(s("prspID")),
                                          {{s("p"), prID}, {s("sp"), spec}})
                                .toLongLong();
        shop().exec(s("INSERT INTO ECOM_ProductsSpecsCaptions (prspcp_prspID, prspcp_lngID, prspcpValue) VALUES (:p, :l, :v)"),
                    {{s("p"), prsp}, {s("l"), language}, {s("v"), value}});
    }
    QStringList codes(const eshop::SpecPage &page)
    {
        QStringList out;
        for (const auto &r : page.rows)
            out << r.code;
        return out;
    }
    QString optimized(qint64 prID, qint64 language)
    {
        return shop().scalar(s("SELECT psoValues FROM ECOM_ProductsSpecsOptimized WHERE pso_prID = :p AND pso_lngID = :l"), {{s("p"), prID}, {s("l"), language}})
            .toString();
    }

private slots:
    void init()
    {
        f.setUp();
        grantAllRights(main(), f.a.user);
        shopDb = std::make_unique<TestDatabase>();
        // The tree here: 1 the top, 5 under it, 7 another branch; the shop has its copy.
        exec(main(), "INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs) VALUES (1, 'Όλα', 0, 1, '1')");
        exec(main(), "INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs) VALUES (5, 'Ρούχα', 1, 2, '1,5')");
        exec(main(), "INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs) VALUES (7, 'Βιβλία', 1, 2, '1,7')");
        exec(shop(), "INSERT INTO ECOM_Categories (\"ctID\", ctTitle, ctTreeIDs) VALUES (1, 'Όλα', '1')");
        exec(shop(), "INSERT INTO ECOM_Categories (\"ctID\", ctTitle, ctTreeIDs) VALUES (5, 'Ρούχα', '1,5')");
        exec(shop(), "INSERT INTO ECOM_Categories (\"ctID\", ctTitle, ctTreeIDs) VALUES (7, 'Βιβλία', '1,7')");
        exec(shop(), "INSERT INTO Ecom_Languages (lngID, lngCode, lngTitle) VALUES (1, 'el', 'Ελληνικά')");
        exec(shop(), "INSERT INTO Ecom_Languages (lngID, lngCode, lngTitle) VALUES (2, 'en', 'English')");
        colour = spec(5, "Χρώμα", 1);
        material = spec(1, "Υλικό", 2);
        elsewhere = spec(7, "Σελίδες", 1);
        product = f.product(f.a, s("Π1"), s("Μπλούζα"), {{s("product_ctID"), 5}});
        bare = f.product(f.a, s("Π2"), s("Όχι στο eshop"), {{s("product_ctID"), 5}});
        shop().exec(s("INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (100, :p, 5)"), {{s("p"), product}});
        shop().exec(s("INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (200, 999999, 5)"));
    }

    // One page per language in the languages' order, each with the specifications of the
    // product's chain from the top (the top's first), not another branch's; the second page
    // shows the same specifications with its own values.
    void twoLanguagesTwoPages()
    {
        eshop::ProductSpecValues values(shop());
        QCOMPARE(values.refresh(product), eshop::ProductSpecValues::Refresh::Done);
        QCOMPARE(values.pages().size(), 2);
        QCOMPARE(values.pages()[0].title, s("Ελληνικά"));
        QCOMPARE(values.pages()[1].title, s("English"));
        QCOMPARE(codes(values.pages()[0]), (QStringList{s("Υλικό"), s("Χρώμα")}));
        QCOMPARE(codes(values.pages()[1]), codes(values.pages()[0]));
        for (const auto &page : values.pages())
            for (const auto &row : page.rows) {
                QVERIFY(row.id > 0);
                QCOMPARE(row.language, page.language);
                QVERIFY(row.value.isEmpty());
            }
        QVERIFY(values.pages()[0].rows[0].id != values.pages()[1].rows[0].id);
        // A second refresh adds no rows: the value rows are there already.
        const qint64 rows = shop().scalar(s("SELECT COUNT(*) FROM ECOM_ProductsSpecsCaptions")).toLongLong();
        QCOMPARE(rows, qint64(4));
        values.setValue(1, 1, s("Blue"));
        values.store();
        QCOMPARE(values.refresh(product), eshop::ProductSpecValues::Refresh::Done);
        QCOMPARE(shop().scalar(s("SELECT COUNT(*) FROM ECOM_ProductsSpecsCaptions")).toLongLong(), rows);
        QCOMPARE(values.pages()[1].rows[1].value, s("Blue"));
        QVERIFY(values.pages()[0].rows[1].value.isEmpty());
    }

    // A product the shop lacks: the first page is there, empty, and no further one; no
    // product at all builds nothing.
    void unknownProduct()
    {
        eshop::ProductSpecValues values(shop());
        QCOMPARE(values.refresh(bare), eshop::ProductSpecValues::Refresh::Unsynced);
        QCOMPARE(values.pages().size(), 1);
        QVERIFY(values.pages()[0].rows.isEmpty());
        QCOMPARE(proc::sp_KOVIRA_PrepareSpecs(shop(), {.pr_linkID = bare, .lngID = 1}).returnValue, -1);
        QCOMPARE(values.refresh(0), eshop::ProductSpecValues::Refresh::NoProduct);
        QVERIFY(values.pages().isEmpty());
        QCOMPARE(shop().scalar(s("SELECT COUNT(*) FROM ECOM_ProductsSpecs")).toLongLong(), qint64(0));
    }

    // Red to Blue tells the shop once, with the row's id and Red; another row edited next
    // passes its own id and old value. The product's text of that language follows.
    void editsTellTheShop()
    {
        eshop::ProductSpecValues values(shop());
        values.refresh(product);
        values.setValue(0, 1, s("Red"));
        const qint64 colourRow = values.pages()[0].rows[1].id;
        QCOMPARE(values.store(), (QList<eshop::SpecValueWritten>{{colourRow, QString()}}));
        values.setValue(0, 1, s("Green"));
        values.setValue(0, 1, s("Blue")); // edited twice before the store: the old value is Red
        QCOMPARE(values.store(), (QList<eshop::SpecValueWritten>{{colourRow, s("Red")}}));
        QCOMPARE(optimized(100, 1), s("Blue"));
        values.setValue(0, 0, s("Βαμβάκι"));
        const qint64 materialRow = values.pages()[0].rows[0].id;
        QCOMPARE(values.store(), (QList<eshop::SpecValueWritten>{{materialRow, QString()}}));
        QVERIFY(!values.pending());
        // The texts in the specifications' order (spSort), the other language untouched.
        QCOMPARE(optimized(100, 1), s("Blue, Βαμβάκι"));
        QCOMPARE(optimized(100, 2), QString());
        QCOMPARE(shop().scalar(s("SELECT prspcpValue FROM ECOM_ProductsSpecsCaptions WHERE prspcpID = :id"), {{s("id"), colourRow}}).toString(), s("Blue"));
        // A value typed back to what it was is not written.
        values.setValue(0, 0, s("Λινό"));
        values.setValue(0, 0, s("Βαμβάκι"));
        QVERIFY(values.store().isEmpty());
    }

    // A value longer than its column is refused whole, in Greek, and nothing changes.
    void valueTooLong()
    {
        eshop::ProductSpecValues values(shop());
        values.refresh(product);
        const qint64 row = values.pages()[0].rows[0].id;
        values.setValue(0, 0, QString(1001, u'x'));
        try {
            values.store();
            QFAIL("a value of 1001 characters was stored");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(eshop::texts::SpecValueTooLong));
        }
        QVERIFY(shop().scalar(s("SELECT prspcpValue FROM ECOM_ProductsSpecsCaptions WHERE prspcpID = :id"), {{s("id"), row}}).isNull());
        QVERIFY(values.pending());
    }

    // Red, Blue, Red in a language offer Blue (1) and Red (2); the other language's and
    // another specification's values, and empty ones, are not offered.
    void distinctValuesNumbered()
    {
        otherValue(100, colour, 1, s("Red"));
        otherValue(200, colour, 1, s("Blue"));
        exec(shop(), "INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (300, 999998, 5)");
        exec(shop(), "INSERT INTO ECOM_Products (prID, pr_linkID, pr_ctID) VALUES (400, 999997, 5)");
        otherValue(300, colour, 1, s("Red"));
        otherValue(400, colour, 1, QString());
        otherValue(300, material, 1, s("Βαμβάκι"));
        otherValue(200, material, 2, s("Cotton"));
        const QList<eshop::DistinctValue> offered = eshop::distinctSpecValues(shop(), 1, colour);
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered[0].rowId, 1);
        QCOMPARE(offered[0].value, s("Blue"));
        QCOMPARE(offered[1].rowId, 2);
        QCOMPARE(offered[1].value, s("Red"));
        QVERIFY(eshop::distinctSpecValues(shop(), 2, colour).isEmpty());
        QCOMPARE(eshop::distinctSpecValues(shop(), 2, material).size(), 1);
    }

    // A specification whose category (or one under it) holds products of any company is not
    // deleted; one of a branch without products is, and a second delete finds nothing.
    void deleteGuard_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("result");
        QTest::newRow("its category holds products") << s("colour") << -1;
        QTest::newRow("a category above them") << s("material") << -1;
        QTest::newRow("another company's product") << s("other") << -1;
        QTest::newRow("no products") << s("elsewhere") << 1;
    }
    void deleteGuard()
    {
        QFETCH(QString, which);
        QFETCH(int, result);
        qint64 id = which == s("colour") ? colour : which == s("material") ? material : elsewhere;
        if (which == s("other"))
            f.product(f.b, s("Ξ1"), s("Ξένο βιβλίο"), {{s("product_ctID"), 7}});
        const qint64 before = main().scalar(s("SELECT COUNT(*) FROM ECOM_Specs")).toLongLong();
        QCOMPARE(proc::DeleteEcom_Specs(main(), {.User_ID = f.a.user, .spID = id}).returnValue, result);
        QCOMPARE(main().scalar(s("SELECT COUNT(*) FROM ECOM_Specs")).toLongLong(), before - (result == 1 ? 1 : 0));
        if (result == 1)
            QCOMPARE(proc::DeleteEcom_Specs(main(), {.User_ID = f.a.user, .spID = id}).returnValue, 0);
    }

    // A product without a category is in category 1: the top's specification is its.
    void noCategoryIsTheTop()
    {
        main().exec(s("UPDATE Products SET product_ctID = NULL"));
        const qint64 top = spec(1, "Βάρος", 3);
        main().exec(s("DELETE FROM ECOM_Specs WHERE spID <> :sp"), {{s("sp"), top}});
        QCOMPARE(proc::DeleteEcom_Specs(main(), {.User_ID = f.a.user, .spID = top}).returnValue, -1);
    }
};

KOVIRA_DB_TEST_MAIN(EshopSpecsTest)
#include "tdb_eshop_specs.moc"
