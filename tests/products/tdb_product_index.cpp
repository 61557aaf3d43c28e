// The product index's search: every filter in the data-set grid and in the server-mode grid
// on the same rows, the patterns of the server-mode grid's own filters, the stock columns
// per storage, and what never reaches the other company.
#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "products/model/ProductIndex.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

namespace {

// Turns a UTF-8 literal into a QString, for Greek titles and for text that comes from plain char
// arrays.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

// Checks that one set of search criteria finds the same products in both grids. Settings go into
// an IndexCriteria, condition() turns them into SQL plus binds for one grid mode, and
// dataSetCodes() or serverCodes() run that and return sorted codes. The read-only tests share the
// catalogue that initTestCase() builds; those that write call fresh() first. Qt Test runs the
// functions in the order of their declaration, and the products added by serverModePatterns() stay
// until the next fresh(), so a test placed after it must not count on the bare catalogue.
class TestProductIndex : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Maps a product's code to its id. The other company's product has the same code as one of
    // these, so it is kept under the key "other". An unknown code gives 0 and not an error.
    QHash<QString, qint64> ids;
    // Set by catalogue() and handed to apply(), since data rows are built from fixed text and can
    // only say "lines" or "empty", not an id.
    qint64 voucherWithLines = 0, voucherEmpty = 0;

    // Writes one column of a product made by add(). The code must have been added before: for an
    // unknown one the id is 0, and the UPDATE passes without reporting that it changed nothing.
    void set(const QString &code, const QString &column, const QVariant &value)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET %1 = :v WHERE product_id = :id").arg(column),
                    {{QStringLiteral("v"), value}, {QStringLiteral("id"), ids.value(code)}});
    }

    // Inserts a product of company a and remembers its id, which set() and the link tables need.
    // Products that do not care about their title share the default one.
    qint64 add(const QString &code, const QString &title = QStringLiteral("Είδος"))
    {
        const qint64 id = f.product(f.a, code, title);
        ids.insert(code, id);
        return id;
    }

    // Creates a voucher with one detail row per product and returns its id. An empty list gives a
    // voucher without lines, which the document filter must treat as "no product", not as "no
    // filter".
    qint64 voucher(const CompanyFixture &c, const QList<qint64> &products)
    {
        const qint64 v = insertId(f.db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID) VALUES (:c) RETURNING Voucher_id"),
                                  {{QStringLiteral("c"), c.company}});
        for (qint64 p : products)
            f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id) VALUES (:v, :p)"),
                        {{QStringLiteral("v"), v}, {QStringLiteral("p"), p}});
        return v;
    }

    // Builds small groups of products, each with its own code letter, so that a filter case can
    // add a code prefix and look at its group alone. It expects a fresh fixture and an empty ids,
    // because it inserts fixed codes.
    void catalogue()
    {
        const Dialect &d = f.db().dialect();
        // The first three codes carry the characters that trouble SQL: an apostrophe, and a
        // percent that is also a wildcard. AXB is the neighbour that the pattern a%b finds as
        // well.
        add(QStringLiteral("A'1"), s("Κρέμα ημέρας"));
        add(QStringLiteral("A%B"), s("Κρέμα νύχτας"));
        add(QStringLiteral("AXB"), s("ΆΛΑΤΙ θαλασσινό"));
        set(QStringLiteral("A'1"), QStringLiteral("product_eshopisActive"), 1);
        set(QStringLiteral("A%B"), QStringLiteral("Product_notActive"), 1);
        // Prices and entry days run in step with the codes through i: A'1 gets 10.00 and 10
        // January, A%B 20.00 and 20 January, AXB 30.00 and 31 January. The range cases use the
        // first two as their bounds, so an excluded end would lose a row.
        const char *prices[] = {"10.00", "20.00", "30.00"};
        const char *entries[] = {"2026-01-10", "2026-01-20", "2026-01-31"};
        int i = 0;
        for (const char *code : {"A'1", "A%B", "AXB"}) {
            set(QString::fromUtf8(code), QStringLiteral("product_priceLianikhs"), QString::fromLatin1(prices[i]));
            set(QString::fromUtf8(code), QStringLiteral("product_dateofentry"), QDate::fromString(QString::fromLatin1(entries[i]), Qt::ISODate));
            ++i;
        }
        set(QStringLiteral("A'1"), QStringLiteral("product_dateofchange"), QDateTime(QDate(2026, 2, 5), QTime(23, 59, 59)));
        // Lenses, frames.
        const QList<QPair<QString, QString>> spheres{{"L1", "-1.50"}, {"L2", "-0.75"}, {"L3", "-2.50"}, {"L4", "-0.50"}, {"L5", "-2.25"}};
        // The spheres are negative and out of order on purpose for the range case: from -2.25 to
        // -0.75 takes in L5, L1 and L2, and leaves L3 below and L4 above.
        for (const auto &[code, sphere] : spheres) {
            add(code);
            set(code, QStringLiteral("product_fakoi_sphere"), sphere);
        }
        add(QStringLiteral("F1"));
        set(QStringLiteral("F1"), QStringLiteral("product_skeletoi_modello"), QStringLiteral("AB"));
        add(QStringLiteral("F2"));
        set(QStringLiteral("F2"), QStringLiteral("product_skeletoi_modello"), QStringLiteral("AB12"));
        // E-shop category, types, gifts.
        add(QStringLiteral("C1"));
        // C1 keeps no category, C2 has 1 and C3 has 5. The filter for category 1 must return C1
        // along with C2.
        add(QStringLiteral("C2"));
        set(QStringLiteral("C2"), QStringLiteral("product_ctID"), 1);
        add(QStringLiteral("C3"));
        set(QStringLiteral("C3"), QStringLiteral("product_ctID"), 5);
        // This is a piece of SQL in the engine's dialect, not a date value. The database works out
        // the day itself when the rows are inserted.
        const QString today = d.today();
        // Connects a product with type 7 for a period. start and end are SQL expressions put into
        // the statement text, which is how today, a shifted day or a plain NULL can all be passed;
        // as binds they would be stored as text.
        auto link = [&](const QString &code, const QString &start, const QString &end) {
            f.db().exec(QStringLiteral("INSERT INTO ProductsTypesConnect_Ecom (prtp_prID, prtp_tpID, prtpStartDate, prtpExpiryDate) VALUES (:p, 7, %1, %2)")
                            .arg(start, end),
                        {{QStringLiteral("p"), ids.value(code)}});
        };
        add(QStringLiteral("T1"));
        // The four periods are today to today, tomorrow to five days on, five days ago to
        // yesterday, and no start with an end ahead. Of these, the filter for current types is
        // expected to accept T1 alone, so a missing start does not count as already begun.
        link(QStringLiteral("T1"), today, today);
        add(QStringLiteral("T2"));
        link(QStringLiteral("T2"), d.addDays(today, QStringLiteral("1")), d.addDays(today, QStringLiteral("5")));
        add(QStringLiteral("T3"));
        link(QStringLiteral("T3"), d.addDays(today, QStringLiteral("-5")), d.addDays(today, QStringLiteral("-1")));
        add(QStringLiteral("T4"));
        link(QStringLiteral("T4"), QStringLiteral("NULL"), d.addDays(today, QStringLiteral("5")));
        add(QStringLiteral("G1"));
        add(QStringLiteral("G2"));
        // G1 gets a gift row and G2 none, which gives the ticked and the cleared gift filter one
        // product each.
        f.db().exec(QStringLiteral("INSERT INTO productsgifts (ProductGift_product_id) VALUES (:p)"), {{QStringLiteral("p"), ids.value(QStringLiteral("G1"))}});
        // Magento: site 1.
        add(QStringLiteral("M1"));
        add(QStringLiteral("M2"));
        add(QStringLiteral("M3"));
        // M1 has every detail filled for site 1, M2 a row for site 1 with detail_sync 0 and no
        // entity, and M3 a row for site 2 only. Seen from site 1, M3 has no details at all. The
        // category list has a blank after the comma, which the filter must cope with.
        f.db().exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_sync, detail_entity_id, detail_status_id,"
                                   " detail_visible, detail_categories_entities_ids) VALUES (:p, 1, 1, 5, 2, 1, '3, 8')"),
                    {{QStringLiteral("p"), ids.value(QStringLiteral("M1"))}});
        f.db().exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_sync) VALUES (:p, 1, 0)"),
                    {{QStringLiteral("p"), ids.value(QStringLiteral("M2"))}});
        f.db().exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_sync, detail_entity_id) VALUES (:p, 2, 1, 9)"),
                    {{QStringLiteral("p"), ids.value(QStringLiteral("M3"))}});
        f.db().exec(QStringLiteral("INSERT INTO M2_productsDetails (detail_product_id) VALUES (:p)"), {{QStringLiteral("p"), ids.value(QStringLiteral("M3"))}});
        // Lookups, texts, stock, e-shop lookups.
        add(QStringLiteral("K1"));
        set(QStringLiteral("K1"), QStringLiteral("product_productcategory_id"), 11);
        add(QStringLiteral("B1"));
        set(QStringLiteral("B1"), QStringLiteral("Product_BarCode"), QStringLiteral("5201234"));
        add(QStringLiteral("PE1"));
        set(QStringLiteral("PE1"), QStringLiteral("product_parent_ecom"), QStringLiteral("GUIDE-X"));
        add(QStringLiteral("Q1"));
        set(QStringLiteral("Q1"), QStringLiteral("product_freeQuantity"), 5);
        add(QStringLiteral("V1"));
        set(QStringLiteral("V1"), QStringLiteral("product_avID"), 3);
        set(QStringLiteral("V1"), QStringLiteral("product_typos"), s("Ρούχο"));
        // The lines name two of the three A products. A%B is left out, so a document filter that
        // is ignored cannot give the expected pair.
        voucherWithLines = voucher(f.a, {ids.value(QStringLiteral("A'1")), ids.value(QStringLiteral("AXB"))});
        voucherEmpty = voucher(f.a, {});
        // The other company: the same code and title, in every list it could reach.
        const qint64 other = f.product(f.b, QStringLiteral("A'1"), s("Κρέμα ημέρας"));
        // The twin matches A'1 in code, title, price and e-shop flag. Should a filter lose its
        // company condition, the code A'1 would appear twice in the result, and the comparison
        // would fail.
        f.db().exec(QStringLiteral("UPDATE Products SET product_eshopisActive = 1, product_priceLianikhs = 10 WHERE product_id = :id"),
                    {{QStringLiteral("id"), other}});
        // Stored under a key of its own, since inserting it as A'1 would replace the id of company
        // a's product.
        ids.insert(QStringLiteral("other"), other);
    }

    // Applies one setting: "kind control value [value]".
    static QString apply(IndexCriteria &c, const QStringList &x, qint64 withLines, qint64 empty)
    {
        // value() gives an empty string for a missing position, so a row may leave out its last
        // items. An empty text makes an invalid QDate, which is how a day range with one open end
        // is written. A flag that is neither "ticked" nor "cleared" counts as grey.
        const QString kind = x.value(0);
        if (kind == u"text")
            c.setText(x.value(1), x.value(2));
        else if (kind == u"lookup")
            c.setLookup(x.value(1), x.value(2).toLongLong());
        else if (kind == u"range")
            return c.setRange(x.value(1), x.value(2), x.value(3));
        else if (kind == u"dates")
            c.setDates(x.value(1), QDate::fromString(x.value(2), Qt::ISODate), QDate::fromString(x.value(3), Qt::ISODate));
        else if (kind == u"flag")
            c.setFlag(x.value(1), x.value(2) == u"ticked" ? Tri::Ticked : x.value(2) == u"cleared" ? Tri::Cleared : Tri::Grey);
        else if (kind == u"activity")
            c.setActivity(x.value(1).toInt());
        else if (kind == u"ctid")
            c.setEcomCategory(x.value(1).toLongLong());
        else if (kind == u"voucher")
            c.setDocument(x.value(1) == u"lines" ? withLines : empty);
        else if (kind == u"site")
            c.setMageSite(x.value(1).toLongLong());
        else if (kind == u"magecats")
            return c.setMageCategories(x.value(1));
        else if (kind == u"avail")
            c.setAvailability(x.value(1).toInt(), x.value(2).toInt(), x.value(3).toLongLong());
        else if (kind == u"edition")
            c.setEdition(x.value(1).toInt());
        // An empty string means that the setting was accepted. Ranges and category lists return
        // their own message above, as they are the ones here that can refuse the input.
        return QString();
    }

    // Runs the criteria as the data-set grid does. binds is filled by condition() and passed on to
    // dataSetSql(), so both must work on the same map, and the statement is executed with it last.
    QStringList dataSetCodes(const IndexCriteria &c, qint64 company)
    {
        QVariantMap binds;
        const QString cond = c.condition(f.db().dialect(), company, IndexGridMode::DataSet, binds);
        QSqlQuery &q = f.db().exec(dataSetSql(f.db().dialect(), cond, {}, binds), binds);
        QStringList out;
        // The code is read by position and is the third column of the data-set statement. A column
        // added in front of it would make these tests compare something else.
        while (q.next())
            out << q.value(2).toString();
        // exec() hands out a reference to a query, so it is released here before the next
        // statement. Sorting makes the result independent of the grid's own order.
        q.finish();
        out.sort();
        return out;
    }

    // The same question to the server-mode grid. The condition is built again with the Server
    // mode, since its SQL may differ, and the code column is looked up by name. The list is sorted
    // like the one of dataSetCodes(), so the two can be compared directly.
    QStringList serverCodes(const IndexCriteria &c, qint64 company)
    {
        QVariantMap binds;
        const QString cond = c.condition(f.db().dialect(), company, IndexGridMode::Server, binds);
        ServerModeModel model(f.db(), serverSource(f.db().dialect(), company, cond, binds, {}));
        const int code = model.columnIndex(QStringLiteral("product_code"));
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.value(r, code).toString();
        out.sort();
        return out;
    }

    // A database of its own, for the tests that write.
    void fresh()
    {
        // The order matters: setUp() renews the fixture, ids drops the ids of the old products,
        // and catalogue() fills both again. A PAT1 key left in ids would make serverModePatterns()
        // believe that its products exist and skip inserting them.
        f.setUp();
        ids.clear();
        catalogue();
    }

private slots:
    // The filter cases only read: one catalogue serves them all.
    void initTestCase() { fresh(); }

    void filtersInBothModes_data()
    {
        QTest::addColumn<QList<QStringList>>("settings");
        QTest::addColumn<QStringList>("dataSet");
        QTest::addColumn<QStringList>("server");
        using L = QList<QStringList>;
        // Expected lists must be in QString's order, because the results are sorted: "%" comes
        // before the apostrophe and that before "X", hence A%B, A'1, AXB.
        const QStringList aCodes{"A%B", "A'1", "AXB"};
        // Takes one expectation for both grids. The one case where the grids differ is added
        // without it, at the end.
        auto both = [](const char *name, const L &settings, const QStringList &rows) { QTest::newRow(name) << settings << rows << rows; };
        both("code begins, apostrophe", {{"text", "code", "A'"}}, {"A'1"});
        // What the user types is used as a pattern in lower or upper case alike. The percent
        // matches both the percent in A%B and the X in AXB.
        both("code with a typed percent is a wildcard", {{"text", "code", "a%b"}}, {"A%B", "AXB"});
        both("code with a typed underscore is a wildcard", {{"text", "code", "a_1"}}, {"A'1"});
        both("description folds Greek case and accents", {{"text", "description", "ΚΡΕΜΑ"}}, {"A%B", "A'1"});
        both("description without accents", {{"text", "description", "αλατι"}}, {"AXB"});
        both("a title word inside through the trigram index", {{"text", "description", "*θαλασσ"}}, {"AXB"});
        // A leading star searches inside the title. Two letters are too short for a trigram, which
        // needs three, so this must work without help from such an index.
        both("a short run inside the title", {{"text", "description", "*ύχ"}}, {"A%B"});
        both("type begins", {{"text", "typos", s("ρου")}}, {"V1"});
        both("barcode begins", {{"text", "barcode", "5201"}}, {"B1"});
        both("category lookup", {{"lookup", "Category", "11"}}, {"K1"});
        // One bound is written with a comma and the other without decimals, and both must be
        // understood. Prices 10.00 and 20.00 lie on the bounds and are found, 30.00 is not.
        both("retail range, both ends included", {{"range", "Lianikh1", "10,00", "20"}}, {"A%B", "A'1"});
        // A'1 costs 10, below the single bound of 15, and is still found. A half-filled range is
        // left out and not read as "from 15 upwards".
        both("a range with one bound adds nothing", {{"text", "code", "A'"}, {"range", "Lianikh1", "15", ""}}, {"A'1"});
        // The bounds are not swapped: no price is at least 20 and at most 10.
        both("a range upside down finds nothing", {{"range", "Lianikh1", "20", "10"}}, {});
        both("entry days, both ends included", {{"dates", "EntranceDate1", "2026-01-10", "2026-01-20"}}, {"A%B", "A'1"});
        // The change was stamped at 23:59:59. Comparing with the start of the last day would lose
        // it, so the end of the range has to reach to the end of that day.
        both("change day includes its last second", {{"dates", "ChangeDate1", "2026-02-05", "2026-02-05"}}, {"A'1"});
        both("a day range with one day adds nothing", {{"text", "code", "A'"}, {"dates", "EntranceDate1", "2026-03-01", ""}}, {"A'1"});
        both("inactive only", {{"text", "code", "A"}, {"activity", "1"}}, {"A%B"});
        // A'1 and AXB never had Product_notActive set by the catalogue, so a product that nobody
        // marked counts as active.
        both("active only", {{"text", "code", "A"}, {"activity", "2"}}, {"A'1", "AXB"});
        both("e-shop ticked", {{"text", "code", "A"}, {"flag", "eshopisActive", "ticked"}}, {"A'1"});
        both("e-shop cleared", {{"text", "code", "A"}, {"flag", "eshopisActive", "cleared"}}, {"A%B", "AXB"});
        // Grey is the third state of the box and puts no condition on the flag, so it returns the
        // ticked and the cleared products together.
        both("e-shop grey", {{"text", "code", "A"}, {"flag", "eshopisActive", "grey"}}, aCodes);
        both("category 1 counts products without one", {{"text", "code", "C"}, {"ctid", "1"}}, {"C1", "C2"});
        both("category 5", {{"ctid", "5"}}, {"C3"});
        both("availability lookup", {{"lookup", "avID", "3"}}, {"V1"});
        both("e-shop type, any period", {{"lookup", "tpID", "7"}}, {"T1", "T2", "T3", "T4"});
        both("e-shop type current: today to today only", {{"lookup", "tpID", "7"}, {"flag", "tpIDisActive", "ticked"}}, {"T1"});
        // The tick narrows a chosen type to its current period. Without a type there is no period
        // to look at, and all four products remain.
        both("current without a type adds nothing", {{"text", "code", "T"}, {"flag", "tpIDisActive", "ticked"}}, {"T1", "T2", "T3", "T4"});
        both("gifts ticked", {{"flag", "hasGifts_chk", "ticked"}}, {"G1"});
        both("gifts cleared", {{"text", "code", "G"}, {"flag", "hasGifts_chk", "cleared"}}, {"G2"});
        both("guide or code begins", {{"text", "parent_ecom", "guide"}}, {"PE1"});
        // One search field looks at two columns: "guide" found PE1 by its product_parent_ecom, and
        // "pe" finds it by its code.
        both("guide or code: the code", {{"text", "parent_ecom", "pe"}}, {"PE1"});
        both("document lines", {{"voucher", "lines"}}, {"A'1", "AXB"});
        both("a document without lines finds nothing", {{"voucher", "empty"}}, {});
        // Q1 has a free quantity of 5, which is above the limit of 3.
        both("stock available above 3", {{"avail", "2", "1", "3"}}, {"Q1"});
        both("magento to be synced", {{"site", "1"}, {"flag", "ToBeSynced_checkbox", "ticked"}}, {"M1", "M2"});
        both("magento synced", {{"site", "1"}, {"flag", "MagentoSynced_CheckBox", "ticked"}}, {"M1"});
        // "Cleared" covers two situations: M2 has a row for the site that is not synced, and M3
        // has no row for the site. An inner join to the details would lose M3.
        both("magento not synced", {{"text", "code", "M"}, {"site", "1"}, {"flag", "MagentoSynced_CheckBox", "cleared"}}, {"M2", "M3"});
        both("magento id", {{"site", "2"}, {"flag", "hasMageId_CheckBox", "ticked"}}, {"M3"});
        both("magento visible cleared", {{"text", "code", "M"}, {"site", "1"}, {"flag", "MageVisible", "cleared"}}, {"M2", "M3"});
        both("magento state", {{"site", "1"}, {"lookup", "Status_edit", "2"}}, {"M1"});
        // One shared category is enough. M1 is in 3 and 8, the filter asks for 9 or 8, and the 8
        // matches although a blank stands before it in the stored text.
        both("magento categories share one", {{"site", "1"}, {"magecats", "9,8"}}, {"M1"});
        // 83 must be compared as a whole number. M1 has 3 and 8, and a search for digits within
        // the text would be a wrong way to find it.
        both("magento categories share none", {{"text", "code", "M"}, {"site", "1"}, {"magecats", "83"}}, {});
        both("magento filters without a site add nothing", {{"text", "code", "M"}, {"flag", "ToBeSynced_checkbox", "ticked"}}, {"M1", "M2", "M3"});
        both("magento 2 row", {{"flag", "m2ProductsDetailsExists", "ticked"}}, {"M3"});
        // The comparison has to be numeric. As texts, "-2.25" sorts after "-0.75", so the range
        // would look upside down and find nothing.
        both("sphere -2.25 to -0.75, optical", {{"edition", "2"}, {"range", "fakoi_sphere1", "-2,25", "-0.75"}}, {"L1", "L2", "L5"});
        // Without an edition setting the optical range is dropped, and all five lenses remain,
        // also L3 and L4, which lie outside it.
        both("sphere ignored in the general edition", {{"text", "code", "L"}, {"range", "fakoi_sphere1", "-2,25", "-0,75"}},
             {"L1", "L2", "L3", "L4", "L5"});
        both("colour lookup ignored in the optical edition", {{"edition", "3"}, {"text", "code", "K"}, {"lookup", "CharDetail1", "4"}}, {"K1"});
        // The one case where the modes disagree by design. F1 has the model AB and F2 has AB12:
        // the data-set grid compares the beginning and finds both, the server-mode grid compares
        // the whole text and finds F1.
        QTest::newRow("frame model AB: prefix in the data set, the whole text in server mode")
            << L{{"edition", "2"}, {"text", "skeletoi_modello", "AB"}} << QStringList{"F1", "F2"} << QStringList{"F1"};
    }
    void filtersInBothModes()
    {
        QFETCH(QList<QStringList>, settings);
        QFETCH(QStringList, dataSet);
        QFETCH(QStringList, server);
        // Each row starts from empty criteria, and its settings add up: a row with a code and a
        // flag must satisfy both.
        IndexCriteria c;
        // A refused setting would leave the filter out and could still give a plausible list, so
        // each one has to report an empty message.
        for (const QStringList &x : settings)
            QCOMPARE(apply(c, x, voucherWithLines, voucherEmpty), QString());
        QCOMPARE(dataSetCodes(c, f.a.company), dataSet);
        QCOMPARE(serverCodes(c, f.a.company), server);
    }

    void noFilterListsTheCompanyOnly()
    {
        IndexCriteria c;
        QVERIFY(!c.hasFilters(f.db().dialect()));
        // The tick for current types alone is not a filter, because it needs a type to act on.
        // hasFilters() must stay false, just as the condition adds nothing.
        c.setFlag(QStringLiteral("tpIDisActive"), Tri::Ticked);
        QVERIFY(!c.hasFilters(f.db().dialect()));
        const QStringList a = dataSetCodes(c, f.a.company);
        // The count is read from the table and not written down, so new catalogue entries need no
        // change here. Two empty lists would agree as well, which the next line rules out: the
        // catalogue adds 27 products.
        QCOMPARE(a.size(), f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), f.a.company}}).toInt());
        QVERIFY(a.size() > 20);
        QCOMPARE(serverCodes(c, f.a.company), a);
        // Company b sees its one product. It has the same code as one in company a, so only the
        // number of entries shows that the lists are kept apart.
        QCOMPARE(dataSetCodes(c, f.b.company), QStringList{"A'1"});
        c.setText(QStringLiteral("code"), QStringLiteral("A"));
        QVERIFY(c.hasFilters(f.db().dialect()));
    }

    // A range that cannot be read must not half replace the old one. The message names both the
    // word typed and the field's caption, and the earlier range of 10 to 20 still gives A%B and
    // A'1.
    void badInputIsRefusedAndFiltersKept()
    {
        IndexCriteria c;
        QCOMPARE(c.setRange(QStringLiteral("Lianikh1"), QStringLiteral("10"), QStringLiteral("20")), QString());
        const QString message = c.setRange(QStringLiteral("Lianikh1"), QStringLiteral("δέκα"), QStringLiteral("20"));
        QVERIFY(message.contains(s("δέκα")));
        QVERIFY(message.contains(s("Τιμή Λιανικής")));
        QCOMPARE(dataSetCodes(c, f.a.company), (QStringList{"A%B", "A'1"}));
        QVERIFY(!c.setMageCategories(QStringLiteral("3,x")).isEmpty());
    }

    // The server-mode grid's own filters: one ESCAPE at most, brackets and backslashes literal.
    void serverModePatterns_data()
    {
        // wildcards holds two characters, first the one for any run of characters and then the one
        // for a single character. escapes is the number of ESCAPE clauses that the condition
        // itself adds, so a pattern without special characters must show 0.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("wildcards");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("escapes");
        // In SQL Server's LIKE a bracket opens a character set, so it has to be escaped to be
        // found as typed.
        QTest::newRow("contains a[b literally") << int(FilterOp::Contains) << "a[b" << "%_" << QStringList{"a[b x"} << 1;
        // For "contains" the percent is plain text. Unescaped it would be a wildcard, and "500
        // off" would be found too.
        QTest::newRow("contains 50%") << int(FilterOp::Contains) << "50%" << "%_" << QStringList{"50% off"} << 1;
        QTest::newRow("begins with a\\b") << int(FilterOp::StartsWith) << "a\\b" << "%_" << QStringList{"a\\b c"} << 1;
        QTest::newRow("ends with") << int(FilterOp::EndsWith) << "off" << "%_" << QStringList{"50% off", "500 off"} << 0;
        QTest::newRow("does not contain") << int(FilterOp::NotContains) << "off" << "%_" << QStringList{"a[b x", "a\\b c", "ab c", "axb"} << 0;
        QTest::newRow("like, default wildcards stay") << int(FilterOp::Like) << "50%" << "%_" << QStringList{"50% off", "500 off"} << 0;
        // The underscore stands for exactly one character. "ab c" has nothing between a and b and
        // is therefore missing from the list.
        QTest::newRow("like, one character") << int(FilterOp::Like) << "a_b%" << "%_" << QStringList{"a[b x", "a\\b c", "axb"} << 0;
        // Once the wildcards are * and ?, a typed percent is ordinary text. It is escaped, the
        // star becomes the wildcard, and "500 off" drops out.
        QTest::newRow("like, changed wildcards: % literal") << int(FilterOp::Like) << "50%*" << "*?" << QStringList{"50% off"} << 1;
        QTest::newRow("like, changed wildcards: ? one") << int(FilterOp::Like) << "a?b*" << "*?" << QStringList{"a[b x", "a\\b c", "axb"} << 0;
        QTest::newRow("not like") << int(FilterOp::NotLike) << "a%" << "%_" << QStringList{"50% off", "500 off"} << 0;
    }
    void serverModePatterns()
    {
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(QString, wildcards);
        QFETCH(QStringList, expected);
        QFETCH(int, escapes);
        // The six titles are inserted by the first data row that runs and are found by their key
        // afterwards. They remain in the database for the later rows.
        if (!ids.contains(QStringLiteral("PAT1"))) {
            int n = 0;
            for (const char *t : {"a[b x", "axb", "50% off", "500 off", "a\\b c", "ab c"})
                ids.insert(QStringLiteral("PAT%1").arg(++n), f.product(f.a, QStringLiteral("PAT%1").arg(n), QString::fromLatin1(t)));
        }
        IndexCriteria c;
        // The code filter confines the search to these six products, so the negative operators do
        // not return the rest of the catalogue.
        c.setText(QStringLiteral("code"), QStringLiteral("PAT"));
        QVariantMap binds;
        const QString cond = c.condition(f.db().dialect(), f.a.company, IndexGridMode::Server, binds);
        ServerModeModel model(f.db(), serverSource(f.db().dialect(), f.a.company, cond, binds, {}));
        model.setWildcards(wildcards.at(0), wildcards.at(1));
        Binds b0, b;
        // The condition on the code may bring an ESCAPE of its own. It is counted before the title
        // condition is set and subtracted afterwards. The two calls get separate binds, so the
        // second does not add to the values of the first.
        const qsizetype fixed = model.filterSql(b0).count(QStringLiteral("ESCAPE")); // the code filter's own
        model.setConditions({{QStringLiteral("product_title"), FilterOp(op), value}});
        QCOMPARE(model.filterSql(b).count(QStringLiteral("ESCAPE")) - fixed, escapes);
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.value(r, model.columnIndex(QStringLiteral("product_title"))).toString();
        rows.sort();
        QCOMPARE(rows, expected);
        // The grid's in-memory filter agrees for the default wildcards.
        if (wildcards == u"%_") {
            // The same condition is put to the in-memory filter over the same six titles. This is
            // done for % and _ alone, since matches() is given no wildcards and so cannot follow a
            // changed pair.
            const GridColumn title(QStringLiteral("product_title"), QString());
            QStringList mem;
            for (const char *t : {"a[b x", "axb", "50% off", "500 off", "a\\b c", "ab c"})
                if (FilterCondition{QStringLiteral("product_title"), FilterOp(op), value}.matches(title, QString::fromLatin1(t)))
                    mem << QString::fromLatin1(t);
            mem.sort();
            QCOMPARE(mem, expected);
        }
    }

    void storageColumnsByTitle()
    {
        // Storages are renamed and stock is added below, so the shared catalogue is rebuilt first.
        fresh();
        // Titles with quotes, brackets and Greek letters; a storage of the other company.
        const QStringList titles{s("Κεντρική \"Α\""), s("Αποθήκη ]Β["), s("O'Brien Ξ")};
        f.db().exec(QStringLiteral("UPDATE ShopsStorages SET storage_title = :t WHERE storage_ID = :id"),
                    {{QStringLiteral("t"), titles.at(0)}, {QStringLiteral("id"), f.a.storage1}});
        f.db().exec(QStringLiteral("UPDATE ShopsStorages SET storage_title = :t WHERE storage_ID = :id"),
                    {{QStringLiteral("t"), titles.at(1)}, {QStringLiteral("id"), f.a.storage2}});
        // The third storage belongs to shop1, which then has two, while shop2 keeps one. The size
        // checks below rely on this split.
        const qint64 third = insertId(f.db(), QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"
                                                             " RETURNING storage_ID"),
                                      {{QStringLiteral("c"), f.a.company}, {QStringLiteral("s"), f.a.shop1}, {QStringLiteral("t"), titles.at(2)}});
        const QString shops = QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2);
        QList<IndexStorage> storages = indexStorages(f.db(), f.a.company, shops);
        QCOMPARE(storages.size(), 3);
        // The shop list does not widen the company: a shop of company b, asked for under company
        // a, gives no storage at all.
        QVERIFY(indexStorages(f.db(), f.a.company, QString::number(f.b.shop1)).isEmpty());
        QCOMPARE(indexStorages(f.db(), f.a.company, QString::number(f.a.shop2)).size(), 1);
        const qint64 p = ids.value(QStringLiteral("Q1"));
        // The four quantities of the third storage are all different (7 total, 5 free, 2 blocked,
        // 3 expected), so two swapped columns would be noticed.
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                                   " prodStorage_FreeQuantity, prodstorage_blockedquantity, prodstorage_waiting) VALUES (:c, :p, :s, 7, 5, 2, 3)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), third}});
        // Blocked and expected quantities are not given here. The grid is expected to show 0 for
        // them, because the stock row itself exists.
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                                   " prodStorage_FreeQuantity) VALUES (:c, :p, :s, 1, 1)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), f.a.storage1}});
        const QList<GridColumn> cols = storageColumns(storages);
        // Three storages with four columns each, in the order free, balance, blocked, expected.
        // Column n of storage k is therefore at 4 * k + n: 8 is the free stock of the third
        // storage, 11 its expected stock and 1 the balance of the first.
        QCOMPARE(cols.size(), 12);
        QCOMPARE(cols.at(8).caption, titles.at(2) + s(" Ελεύθερα"));
        QCOMPARE(cols.at(11).caption, titles.at(2) + s(" Αναμενόμενα"));
        QCOMPARE(cols.at(1).caption, titles.at(0) + s(" Υπόλοιπα"));

        IndexCriteria c;
        c.setText(QStringLiteral("code"), QStringLiteral("Q1"));
        // Read in groups of four: storage1 has 1 free and 1 in total, storage2 has no stock row
        // and stays empty, the third has 5, 7, 2 and 3. An empty value and a zero are different
        // answers.
        const QVariantList want{1.0, 1.0, 0.0, 0.0, QVariant(), QVariant(), QVariant(), QVariant(), 5.0, 7.0, 2.0, 3.0};
        // Two statements can produce these columns, and both have to give the same figures. Each
        // pass fills its own binds, because the statement builders add to them.
        for (bool correlated : {false, true}) {
            QVariantMap binds;
            const QString cond = c.condition(f.db().dialect(), f.a.company, IndexGridMode::DataSet, binds);
            const QString sql = correlated ? dataSetSqlCorrelated(f.db().dialect(), cond, storages, binds) : dataSetSql(f.db().dialect(), cond, storages, binds);
            GridTableModel model(indexColumns() + cols);
            QSqlQuery &q = f.db().exec(sql, binds);
            // One product must stay one row, although it has stock in two storages. A plain join
            // to the stock table would return it twice.
            QCOMPARE(model.load(q), 1);
            const int first = int(indexColumns().size());
            for (int i = 0; i < 12; ++i)
                QCOMPARE(model.value(0, first + i).isNull() ? QVariant() : QVariant(model.value(0, first + i).toDouble()), want.at(i));
        }
        QVariantMap binds;
        const QString cond = c.condition(f.db().dialect(), f.a.company, IndexGridMode::Server, binds);
        ServerModeModel server(f.db(), serverSource(f.db().dialect(), f.a.company, cond, binds, storages));
        QCOMPARE(server.rowCount(), 1);
        // In the server-mode grid the storage columns begin after the base columns, so the same
        // twelve expectations are shifted by that count.
        const int first = server.baseColumnCount();
        for (int i = 0; i < 12; ++i)
            QCOMPARE(server.value(0, first + i).isNull() ? QVariant() : QVariant(server.value(0, first + i).toDouble()), want.at(i));
        QCOMPARE(server.headerData(first + 8, Qt::Horizontal).toString(), titles.at(2) + s(" Ελεύθερα"));
        // The per-storage view is read only.
        server.setEditingEnabled(true);
        QVERIFY(!server.isCellEditable(server.columnIndex(QStringLiteral("product_title"))) || server.source().edit.table.isEmpty());
    }

    // The pick dialog's free stock: the user's own storage, never another company's.
    void pickShowsFreeStockOfTheUsersStorage_data()
    {
        // The rows vary how the storage's id is written in the user's setting. A form that reads
        // as one whole number shows that storage's 5 free pieces, and anything else is treated as
        // no storage.
        QTest::addColumn<int>("storage"); // 1 the user's company's, 2 the other company's, 0 none
        QTest::addColumn<QString>("written"); // the setting as stored, %1 the storage's id
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("own storage") << 1 << "%1" << QVariant(5.0);
        QTest::newRow("own storage, blanks around") << 1 << " \t%1 " << QVariant(5.0);
        QTest::newRow("own storage, plus sign") << 1 << "+%1" << QVariant(5.0);
        QTest::newRow("own storage, leading zeros") << 1 << "00%1" << QVariant(5.0);
        // The id stands at the front, but a letter follows it. Reading just the leading digits
        // would give a valid storage and show 5, where nothing is expected.
        QTest::newRow("not a number") << 1 << "%1x" << QVariant();
        QTest::newRow("number then text") << 1 << "%1 2" << QVariant();
        QTest::newRow("negative") << 1 << "-%1" << QVariant();
        QTest::newRow("blank") << 1 << "  " << QVariant();
        // Twenty nines in front of the id go beyond a 64-bit number. This must end in an empty
        // value, not in an error from the database or a wrapped number.
        QTest::newRow("too long for a number") << 1 << "99999999999999999999%1" << QVariant();
        // The setting names a real storage with stock for this product, so the empty answer comes
        // from the company check and not from missing data.
        QTest::newRow("another company's storage") << 2 << "%1" << QVariant();
        QTest::newRow("no storage") << 0 << "" << QVariant();
    }
    void pickShowsFreeStockOfTheUsersStorage()
    {
        QFETCH(int, storage);
        QFETCH(QString, written);
        QFETCH(QVariant, expected);
        // Needed for each data row, as the test stores a setting and deletes it again, and adds
        // stock rows that would otherwise pile up.
        fresh();
        const qint64 p = ids.value(QStringLiteral("Q1"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                   " prodStorage_FreeQuantity) VALUES (:c, :p, :s, 5)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), f.a.storage1}});
        // Company b's storage has 9 pieces of the very same product. If the company were not
        // checked, 9 would appear, which differs from both possible answers.
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                   " prodStorage_FreeQuantity) VALUES (:c, :p, :s, 9)"),
                    {{QStringLiteral("c"), f.b.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), f.b.storage1}});
        // With storage 0 no setting is written at all. A text without a placeholder, such as the
        // two blanks, is stored as it is, because arg() would complain about the missing %1.
        if (storage)
            f.parameter(f.a.user, QStringLiteral("ShopStorageForVouchers"),
                        written.contains(QLatin1String("%1")) ? written.arg(storage == 1 ? f.a.storage1 : f.b.storage1) : written);
        auto freeStock = [&](const QString &text) {
            const ResultSet rows = f.db()
                                       .call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), f.a.company},
                                                                               {QStringLiteral("@User_ID"), f.a.user},
                                                                               {QStringLiteral("@Product_SearchString"), text},
                                                                               {QStringLiteral("@Search_Type"), 1}})
                                       .resultSet(0);
            // Any number of rows other than one gives the text "rows", which is not null and
            // becomes 0.0 as a double. That equals neither 5 nor an empty value, so a failed
            // search cannot pass for "no stock".
            const QVariant v = rows.rowCount() == 1 ? rows.value(0, QStringLiteral("prodStorage_FreeQuantity")) : QVariant(QStringLiteral("rows"));
            return v.isNull() ? QVariant() : QVariant(v.toDouble());
        };
        // Counting is switched on for this one lookup, and the difference of two readings leaves
        // out whatever was counted earlier.
        f.db().countStatements = true;
        const qint64 before = f.db().statementCount();
        QCOMPARE(freeStock(QStringLiteral("Q1")), expected); // the exact answer
        const qint64 sent = f.db().statementCount() - before;
        f.db().countStatements = false;
        // One statement: the search reads the setting and carries the company check (SQLite's
        // reader has its BEGIN and COMMIT besides).
        QCOMPARE(sent, qint64(test::engineUnderTest() == Engine::SQLite ? 3 : 1));
        // A single small letter takes the prefix path of the search. Q1 is the one code that
        // begins with it, so exactly one row comes back here too.
        QCOMPARE(freeStock(QStringLiteral("q")), expected); // the prefix answer
        // The next lookup reads the setting as it is then.
        f.db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"), {{QStringLiteral("u"), f.a.user}});
        // The setting is gone now, so even the rows that showed 5 must show nothing. A value
        // remembered from the first lookup would still give 5.
        QCOMPARE(freeStock(QStringLiteral("Q1")), QVariant());
    }

    void serverEditWritesOneRowStamped()
    {
        // The edits below touch whole tables, so the test begins with a catalogue of its own.
        fresh();
        IndexCriteria c;
        c.setText(QStringLiteral("code"), QStringLiteral("A"));
        QVariantMap binds;
        const QString cond = c.condition(f.db().dialect(), f.a.company, IndexGridMode::Server, binds);
        ServerModeModel model(f.db(), serverSource(f.db().dialect(), f.a.company, cond, binds, {}));
        // Sorting fixes which row is edited: the codes come as A%B, A'1, AXB, and row 1 is A'1.
        // The key is checked against ids further down before anything is written.
        model.sort(model.columnIndex(QStringLiteral("product_code")));
        model.setEditingEnabled(true);
        QCOMPARE(model.rowCount(), 3);
        const int title = model.columnIndex(QStringLiteral("product_title"));
        const int price = model.columnIndex(QStringLiteral("product_priceLianikhs"));
        const qint64 id = model.keyAt(1).toLongLong(); // "A'1"
        QCOMPARE(id, ids.value(QStringLiteral("A'1")));
        // Reads the table directly, past the model, so a value that exists only in the grid's
        // memory does not count as stored.
        auto read = [&](const QString &col, qint64 pid) {
            return f.db().scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(col), {{QStringLiteral("id"), pid}});
        };
        const qint64 version = read(QStringLiteral("product_RowVersion"), id).toLongLong();
        // Clears the marks of all products in both companies, so that any mark found later comes
        // from the edit. The version is read before this and must still be just one higher after
        // it, which counts the grid's edit alone.
        f.db().exec(QStringLiteral("UPDATE Products SET product_LinkSync = 0, product_dateofchange = NULL"));
        QVERIFY(model.setData(model.index(1, title), s("Νέος τίτλος")));
        QCOMPARE(read(QStringLiteral("product_title"), id).toString(), s("Νέος τίτλος"));
        QCOMPARE(read(QStringLiteral("product_LinkSync"), id).toInt(), 1);
        QCOMPARE(read(QStringLiteral("product_RowVersion"), id).toLongLong(), version + 1);
        // Engines return a point in time in different forms, as text or as a date type, and
        // normalise() brings them to one. Only the day is compared, as the exact second is not
        // known.
        QCOMPARE(GridColumn(QString(), QString(), ColumnType::DateTime).normalise(read(QStringLiteral("product_dateofchange"), id)).toDateTime().date(),
                 QDate::currentDate());
        // One row changed and stamped.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_LinkSync = 1 OR product_dateofchange IS NOT NULL")).toLongLong(), 1);
        QCOMPARE(read(QStringLiteral("product_title"), ids.value(QStringLiteral("other"))).toString(), s("Κρέμα ημέρας"));
        // A word in a price is refused with the reason, the row kept.
        QSignalSpy refused(&model, &GridDataModel::cellRefused);
        // The spy has to exist before this call to catch the signal. Its second argument names the
        // refused column, and the price in the table must still be 10 afterwards.
        QVERIFY(!model.setData(model.index(1, price), s("δέκα")));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(1).toString(), QStringLiteral("product_priceLianikhs"));
        // Both sides are compared as Money, so 10 and 10.00 are the same amount whatever form the
        // engine returns.
        QCOMPARE(Money::fromVariant(read(QStringLiteral("product_priceLianikhs"), id)), Money::fromString(u"10"));
        // Computed and stock columns are not written.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, writeGridCell(f.db(), indexEditTarget(f.db().dialect(), f.a.company),
                                                                      QStringLiteral("product_TotalQuantity"), id, 5));
        // The other company's product is out of the edit's reach.
        QCOMPARE(writeGridCell(f.db(), indexEditTarget(f.db().dialect(), f.a.company), QStringLiteral("product_title"), ids.value(QStringLiteral("other")),
                               QStringLiteral("x")),
                 0);
        // The write above reported 0 changed rows; this confirms in the table that the twin kept
        // its title.
        QCOMPARE(read(QStringLiteral("product_title"), ids.value(QStringLiteral("other"))).toString(), s("Κρέμα ημέρας"));
    }
};

// The moc file is included after the class because the Q_OBJECT class is defined in this .cpp file
// and its generated code needs the full definition.
KOVIRA_DB_TEST_MAIN(TestProductIndex)
#include "tdb_product_index.moc"
