// Product series: the preview of the colour and size pairs, the creation of the children
// (also by two clients at once) and the delete of a series with a child in use.
#include "products/model/VariantSeries.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "products/procedures/ProductTools.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QThread>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Runs the series tool and the product procedures against a real database and checks the resulting
// rows with SQL. Before each test and each data row, init seeds a category, one parent product,
// three colours and two sizes, and cleanup drops the database afterwards. Most tests get a
// VariantSeries from ticked, which chooses the parent and ticks the first rows of both lists, then
// call preview, create or deleteSeries on it. The ids kept in the members tie the seeded rows to
// the checks, so they hold only for the current run of init.
class TestProductVariants : public QObject {
    Q_OBJECT
    ProductFixture f;
    qint64 parent = 0, colours = 0, sizes = 0, category = 0;
    // Ids in the order the titles were inserted, so index 0 is the first colour or size and
    // matches row 0 of the list that ticked works on.
    QList<qint64> colourValues, sizeValues;

    // Inserts the characteristic first, because each value row needs its id, then appends one id
    // per value to the caller's list. It does not clear that list; init does.
    qint64 characteristic(qint64 company, int kind, const QString &title, const QStringList &values, QList<qint64> *ids)
    {
        const qint64 id = insertId(f.db(), QStringLiteral("INSERT INTO Chars (Char_CharBasic_id, Char_Company_ID, Char_Title) VALUES (:k, :c, :t)"
                                                          " RETURNING char_id"),
                                   {{QStringLiteral("k"), kind}, {QStringLiteral("c"), company}, {QStringLiteral("t"), title}});
        // Every value starts with its active flag at 0. The creation test depends on that when it
        // expects no row with the flag at 1.
        for (const QString &v : values)
            *ids << insertId(f.db(), QStringLiteral("INSERT INTO CharsDetails (CharDetail_char_id, CharDetail_Title, CharDetail_isActive)"
                                                    " VALUES (:ch, :t, 0) RETURNING CharDetail_id"),
                             {{QStringLiteral("ch"), id}, {QStringLiteral("t"), v}});
        return id;
    }
    // Counts by parent id alone, whatever the active flag, so a child that was only deactivated is
    // still counted.
    qint64 children(qint64 of)
    {
        return f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE Product_Parent_id = :p"), {{QStringLiteral("p"), of}}).toLongLong();
    }
    // A series tool with the first `i` colours and `j` sizes ticked.
    VariantSeries ticked(int i, int j, Database *db = nullptr)
    {
        // Without `db` the tool works on the fixture's connection. The concurrent test passes a
        // connection of its own for each run.
        VariantSeries s(db ? *db : f.db(), f.a.company, f.a.user);
        // QVERIFY expands to a return without a value, which cannot stand in a function that
        // returns a VariantSeries, so a failed choice ends the program here.
        if (!s.choose(parent))
            qFatal("parent not chosen");
        s.setCharacteristic(1, colours);
        s.setCharacteristic(2, sizes);
        // Ticks go by position in the list, not by value id: i = 2 ticks rows 0 and 1, the first
        // two colours.
        for (int r = 0; r < i; ++r)
            s.setTicked(1, r, true);
        for (int r = 0; r < j; ++r)
            s.setTicked(2, r, true);
        return s;
    }

private slots:
    void init()
    {
        // The fixture comes first, since every insert below needs its database and its company id.
        f.setUp();
        category = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title)"
                                                   " VALUES (:c, 'Ενδύματα') RETURNING productcategory_id"),
                            {{QStringLiteral("c"), f.a.company}});
        // The parent has its own category and price so that the creation test can see both arrive
        // in a child. Its title is also the start of each child's title.
        parent = f.product(f.a, QStringLiteral("ΜΠΛ-1"), QStringLiteral("Μπλούζα"),
                           {{QStringLiteral("product_productcategory_id"), category}, {QStringLiteral("product_priceLianikhs"), 19.9}});
        // One test object serves all tests and characteristic only appends. Without the clearing,
        // at(0) would still give an id from an earlier database.
        colourValues.clear();
        sizeValues.clear();
        colours = characteristic(f.a.company, 1, QStringLiteral("Χρώματα"), {QStringLiteral("Κόκκινο"), QStringLiteral("Μπλε"), QStringLiteral("Μαύρο")},
                                 &colourValues);
        sizes = characteristic(f.a.company, 2, QStringLiteral("Μεγέθη"), {QStringLiteral("S"), QStringLiteral("M")}, &sizeValues);
    }

    void previewCountsPairsAndDisablesExistingOnes_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("sizes");
        QTest::addColumn<int>("existing"); // children made before, of the first pairs
        QTest::addColumn<int>("items");
        QTest::newRow("3 × 2, none made") << 3 << 2 << 0 << 6;
        QTest::newRow("2 × 2, one made") << 2 << 2 << 1 << 4;
        // With three colours and no size there are still three groups, each without pairs, and the
        // preview still counts as ready.
        QTest::newRow("no size ticked: headings only") << 3 << 0 << 0 << 0;
        // Pairs that already exist stay in the preview: one colour by two sizes with both made
        // gives two items, both marked as existing.
        QTest::newRow("every pair made") << 1 << 2 << 2 << 2;
    }
    void previewCountsPairsAndDisablesExistingOnes()
    {
        // These locals hide the members of the same names: here they are numbers of ticks, while
        // ticked goes on using the members, which are characteristic ids.
        QFETCH(int, colours);
        QFETCH(int, sizes);
        QFETCH(int, existing);
        QFETCH(int, items);
        // The pairs made beforehand share the first colour and walk through the sizes, so
        // `existing` can be at most 2 and must not exceed the ticked sizes, or fewer pairs would
        // be found disabled. A return value of 1 means the child was made.
        for (int k = 0; k < existing; ++k)
            QCOMPARE(proc::Chars2Products(f.db(), {.User_id = f.a.user, .Parent_id = parent, .Product_CharDetail1_id = colourValues.at(0),
                                                   .Product_CharDetail2_id = sizeValues.at(k)})
                         .returnValue,
                     1);
        const Preview p = ticked(colours, sizes).preview();
        QVERIFY(p.ready);
        // The number of combinations is the full product, not just what is left to make: 2 × 2
        // with one child made is still 4.
        QCOMPARE(p.combinations, colours * sizes);
        // There is one group for each ticked colour, even when it holds no pairs.
        QCOMPARE(p.groups.size(), colours);
        int shown = 0, disabled = 0;
        for (const PreviewGroup &g : p.groups)
            for (const PreviewPair &pair : g.pairs) {
                ++shown;
                disabled += pair.exists ? 1 : 0;
            }
        QCOMPARE(shown, items);
        QCOMPARE(disabled, existing);
        // Only asked when there are items, because at(0) on an empty list of pairs would stop the
        // program. The caption is colour, slash, size.
        if (items > 0)
            QCOMPARE(p.groups.at(0).pairs.at(0).caption, QStringLiteral("Κόκκινο/S"));
    }

    // With only the first list set, the preview is not ready, and create answers 0 and adds no
    // product instead of failing.
    void previewWithoutBothListsIsNotReady()
    {
        VariantSeries s(f.db(), f.a.company, f.a.user);
        QVERIFY(s.choose(parent));
        s.setCharacteristic(1, colours);
        QVERIFY(!s.preview().ready);
        QCOMPARE(s.create(), 0);
        QCOMPARE(children(parent), 0);
    }

    void emptyParentColumnsPassAsZero()
    {
        // This product gets no category or other columns from the test, so what the tool reads is
        // what the fixture and the table's defaults leave there.
        const qint64 bare = f.product(f.a, QStringLiteral("ΓΥΜ-1"), QStringLiteral("Γυμνό"));
        VariantSeries s(f.db(), f.a.company, f.a.user);
        QVERIFY(s.choose(bare));
        // category 10 (the fixture's), measure 1, the rest empty.
        QCOMPARE(s.parentColumns(), (QList<qint64>{10, 0, 0, 0, 0, 1, 0}));
        s.setCharacteristic(1, colours);
        s.setCharacteristic(2, sizes);
        s.setTicked(1, 0, true);
        s.setTicked(2, 0, true);
        // One colour and one size make one pair. The zeros sent for the parent's empty columns
        // must not get the child refused.
        QCOMPARE(s.create(), 1);
    }

    void creationMakesEachMissingChildOnceFromTheParent()
    {
        // The counter is compared with this starting value, so numbers used up while the fixture
        // was built do not matter.
        const qint64 before = f.counter(f.codeNumbering);
        VariantSeries s = ticked(3, 2);
        int calls = 0;
        // `calls` takes the reported position instead of counting the calls, so the check after
        // the run shows that the last report was 6 of 6. A failing QCOMPARE in the callback leaves
        // only the callback; create carries on.
        QCOMPARE(s.create([&](int done, int total) {
            calls = done;
            QCOMPARE(total, 6);
        }),
                 6);
        QCOMPARE(calls, 6);
        QCOMPARE(children(parent), 6);
        // The counter advanced once per child, each with its own code.
        QCOMPARE(f.counter(f.codeNumbering), before + 6);
        // Two children sharing a code would bring the distinct count below 6 although six rows
        // exist.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT product_code) FROM Products WHERE Product_Parent_id = :p"),
                               {{QStringLiteral("p"), parent}})
                     .toLongLong(),
                 6);
        // The rows are copied into a ResultSet before finish, because a finished query gives no
        // more rows. Finishing it leaves no open statement on the connection for the work that
        // follows.
        const ResultSet child = [&] {
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_title, product_productcategory_id, product_priceLianikhs, product_company_id"
                                                      " FROM Products WHERE Product_Parent_id = :p AND product_CharDetail1_id = :c"
                                                      " AND product_CharDetail2_id = :s"),
                                       {{QStringLiteral("p"), parent}, {QStringLiteral("c"), colourValues.at(1)}, {QStringLiteral("s"), sizeValues.at(1)}});
            ResultSet r = ResultSet::fromQuery(q);
            q.finish();
            return r;
        }();
        QCOMPARE(child.rowCount(), 1);
        // Index 1 in both lists is the second colour and the second size, so the title is the
        // parent's followed by both value titles, with single blanks between them.
        QCOMPARE(child.rows.at(0).at(0).toString(), QStringLiteral("Μπλούζα Μπλε M"));
        QCOMPARE(child.rows.at(0).at(1).toLongLong(), category);
        // Compared as Money, so that 19.9 written as a floating number and the text 19.90 count as
        // the same amount.
        QCOMPARE(Money::fromVariant(child.rows.at(0).at(2)), Money::fromString(u"19.90"));
        QCOMPARE(child.rows.at(0).at(3).toLongLong(), f.a.company);
        // The ticks were the form's only: reloaded from the stored flags, which never changed.
        for (const CharValue &v : s.values(1))
            QVERIFY(!v.ticked);
        // All flags were seeded with 0, so a single row at 1 could only come from ticks written to
        // the table.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CharsDetails WHERE CharDetail_isActive = 1")).toLongLong(), 0);
        // A second run sends every pair again and creates nothing.
        VariantSeries again = ticked(3, 2);
        QCOMPARE(again.create(), 0);
        QCOMPARE(children(parent), 6);
        // A pair that already has its child must not use up a code number either: the counter
        // stays at the six of the first run.
        QCOMPARE(f.counter(f.codeNumbering), before + 6);
        // The second tool made nothing itself, yet its series lists the six children of the first
        // run.
        QCOMPARE(again.series().rowCount(), 6);
    }

    void twoRunsAtOnceCreateEachChildOnce()
    {
        // The run on this thread also gets a connection of its own, apart from the one the checks
        // use.
        std::unique_ptr<Database> first = f.tdb->connect();
        VariantSeries one = ticked(3, 2, first.get());
        // `b` is written by the other thread and read here only after wait, so it needs no lock.
        int a = 0, b = 0;
        // A connection belongs to the thread that opens it.
        QThread *other = QThread::create([&] {
            std::unique_ptr<Database> second = f.tdb->connect();
            VariantSeries two = ticked(3, 2, second.get());
            b = two.create();
        });
        // From here both runs may overlap, and nothing fixes who makes which child. The split may
        // be 6 and 0 or 4 and 2, so only the sum is checked.
        other->start();
        a = one.create();
        // The wait must come before `b` is read and before the thread object is deleted; deleting
        // a QThread that still runs is fatal. The object from QThread::create belongs to the
        // caller.
        other->wait();
        delete other;
        QCOMPARE(a + b, 6);
        QCOMPARE(children(parent), 6);
        // Six rows alone could hide one pair made twice and another missed. Six distinct pairs
        // among six rows rule that out.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT product_CharDetail1_id, product_CharDetail2_id FROM Products"
                                              " WHERE Product_Parent_id = :p GROUP BY product_CharDetail1_id, product_CharDetail2_id) x"),
                               {{QStringLiteral("p"), parent}})
                     .toLongLong(),
                 6);
    }

    void seriesDeleteDeactivatesAChildInUseAndCountsTheRest()
    {
        VariantSeries s = ticked(3, 1);
        QCOMPARE(s.create(), 3);
        // Any one of the three children would do; the lowest id just makes the choice repeatable.
        const qint64 used = f.db().scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE Product_Parent_id = :p"),
                                          {{QStringLiteral("p"), parent}})
                                .toLongLong();
        // The stock movement below needs a transaction kind to refer to. The movement is what
        // makes the chosen child a product in use.
        const qint64 kind = insertId(f.db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type,"
                                                            " transaction_description) VALUES (:c, 1, 'Αγορά') RETURNING transaction_id"),
                                     {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                                   " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductImportQuantity)"
                                   " VALUES (:c, :k, :p, :s, 1)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("k"), kind}, {QStringLiteral("p"), used}, {QStringLiteral("s"), f.a.storage1}});
        // The result counts only the children really deleted: of three, the used one is kept and
        // deactivated, which leaves 2.
        QCOMPARE(s.deleteSeries(), 2);
        QCOMPARE(children(parent), 1);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT Product_notActive FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), used}}).toInt(), 1);
        // The parent stays; a second delete deletes nothing.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), parent}}).toLongLong(), 1);
        // The remaining child is still in use, so it is kept again and adds nothing to the count.
        QCOMPARE(s.deleteSeries(), 0);
    }

    void theParentPickLeavesOutChildren()
    {
        QCOMPARE(ticked(1, 2).create(), 2);
        // Search type 2 with "*" returns the parent alone, although two children match the same
        // text; type 1 below returns all three.
        const ProcResult r = proc::SelectProduct(f.db(), {.Company_id = f.a.company, .User_ID = f.a.user, .Product_ID = 0,
                                                          .Product_SearchString = QStringLiteral("*"), .Search_Type = 2});
        QCOMPARE(r.resultSet().rowCount(), 1);
        QCOMPARE(r.resultSet().value(0, QStringLiteral("product_id")).toLongLong(), parent);
        // The ordinary text search still finds the children.
        const ProcResult all = proc::SelectProduct(f.db(), {.Company_id = f.a.company, .User_ID = f.a.user, .Product_ID = 0,
                                                            .Product_SearchString = QStringLiteral("*"), .Search_Type = 1});
        QCOMPARE(all.resultSet().rowCount(), 3);
    }

    void seriesDeleteNeedsTheDeleteRight()
    {
        QCOMPARE(ticked(1, 2).create(), 2);
        // The right is taken away only after the children exist, so the refusal concerns the
        // delete and not their creation. The procedure is called directly and answers -3.
        f.grant(f.a.user, f.rightDelete, false);
        QCOMPARE(proc::DeleteProduct_Parent_id(f.db(), {.User_id = f.a.user, .Parent_id = parent}).returnValue, -3);
        QCOMPARE(children(parent), 2);
    }

    void valuesOfAnotherKindOrCompanyAreRefused_data()
    {
        QTest::addColumn<bool>("swapKinds");
        QTest::newRow("size value as colour") << true;
        QTest::newRow("unknown value") << false;
    }
    void valuesOfAnotherKindOrCompanyAreRefused()
    {
        QFETCH(bool, swapKinds);
        // The first row puts a size id in the colour's place and a colour id in the size's place.
        // The second keeps a valid size and gives a colour id that belongs to no seeded value.
        const qint64 colour = swapKinds ? sizeValues.at(0) : 999999;
        const qint64 size = swapKinds ? colourValues.at(0) : sizeValues.at(0);
        // A refusal may come as a return value other than 1 or as a DbError from the database.
        // Both count, as long as no child is left behind.
        bool refused = false;
        try {
            refused = proc::Chars2Products(f.db(), {.User_id = f.a.user, .Parent_id = parent, .Product_CharDetail1_id = colour,
                                                    .Product_CharDetail2_id = size})
                          .returnValue
                      != 1;
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(children(parent), 0);
    }

    // Runs after each test and each data row, so children and counters never carry over into the
    // next one.
    void cleanup() { f.tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestProductVariants)
#include "tdb_product_variants.moc"
