// The id/title lists of the combo boxes: only the company's own rows, in the order each
// list promises, the id as a whole number, and empty when the table is not there yet.
#include "core/model/lists/CompanyLists.h"
#include "tests/support/TestMain.h"

#include <functional>

using namespace kovira;

namespace {
// Fills one test database with two companies and reads the combo box lists back through the lists
// functions. The rows are inserted once in initTestCase(), in an order that differs from the
// alphabetical one, and the tests only read them, so expected titles and ids hold whichever test
// runs first. The second company's rows are there to show up if a list forgets its company filter.
// A separate bare database serves the missing-table case.
QString s(const char *text) { return QString::fromUtf8(text); }

// One list of a company, as a row of a data table.
using ListOf = std::function<lists::Items(Database &, qint64)>;

QStringList titles(const lists::Items &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.second;
    return out;
}
} // namespace

// QFETCH and addColumn can carry a std::function only once its type is known to the meta-type
// system.
Q_DECLARE_METATYPE(ListOf)

class TestCompanyLists : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    qint64 m_mine = 0, m_other = 0;
    // Valid only after initTestCase() has created the database; every insert helper goes through
    // it.
    Database &db() { return m_tdb->db(); }

    // Appends the dialect's returning clause for the key column, so the insert itself hands back
    // the new id through scalar() and no second query is needed. The key has to be the id column
    // of the table in the statement.
    qint64 insert(const QString &sql, const QString &key, const Binds &binds)
    {
        return db().scalar(sql + db().dialect().returning(key), binds).toLongLong();
    }
    qint64 company(const QString &name)
    {
        return insert(s("INSERT INTO Companies (company_name) VALUES (:n)"), s("company_id"), {{s("n"), name}});
    }
    qint64 shop(qint64 c, const QString &name)
    {
        return insert(s("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, :n)"), s("shop_id"), {{s("c"), c}, {s("n"), name}});
    }
    qint64 paymentWay(qint64 c, const QString &title)
    {
        return insert(s("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title) VALUES (:c, :n)"), s("paymentway_id"),
                      {{s("c"), c}, {s("n"), title}});
    }
    qint64 manufacturer(qint64 c, const QString &name, bool active)
    {
        return insert(s("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_isActive) VALUES (:c, :n, :a)"),
                      s("manufacturer_id"), {{s("c"), c}, {s("n"), name}, {s("a"), active ? 1 : 0}});
    }
    // A type row carries only its manufacturer's id. It belongs to a company through that
    // manufacturer, so a company's list of types has to go by way of ProductsManufacturers.
    qint64 manufacturerType(qint64 m, const QString &title)
    {
        return insert(s("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title) VALUES (:m, :t)"),
                      s("ManufacturerType_id"), {{s("m"), m}, {s("t"), title}});
    }

    // Ids given by the database during initTestCase(). The tests compare with these and never with
    // fixed numbers.
    qint64 m_shopB = 0, m_shopA = 0, m_cash = 0, m_card = 0, m_zeiss = 0, m_essilor = 0, m_lens = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_mine = company(s("Οπτικά Αθηνών"));
        m_other = company(s("Άλλη Εταιρία"));
        // Inserted out of name order, so the two orders differ.
        m_shopB = shop(m_mine, s("Β Κατάστημα"));
        m_shopA = shop(m_mine, s("Α Κατάστημα"));
        shop(m_other, s("Ξένο Κατάστημα"));
        m_card = paymentWay(m_mine, s("Πιστωτική"));
        m_cash = paymentWay(m_mine, s("Μετρητά"));
        paymentWay(m_other, s("Ξένος Τρόπος"));
        m_zeiss = manufacturer(m_mine, s("Zeiss"), true);
        // The inactive manufacturer separates two lists: Essilor must appear in manufacturers()
        // and be absent from activeManufacturers(). Its type Varilux still belongs in the list of
        // types.
        m_essilor = manufacturer(m_mine, s("Essilor"), false);
        manufacturer(m_other, s("Ξένος Κατασκευαστής"), true);
        m_lens = manufacturerType(m_zeiss, s("Progressive"));
        manufacturerType(m_zeiss, s("Bifocal"));
        manufacturerType(m_essilor, s("Varilux"));
    }

    // The lambdas give list functions with different parameters one common signature. For the
    // lists by id the expected order is the order of insertion, so Β Κατάστημα comes before Α
    // Κατάστημα; by title the two swap.
    void onlyTheCompanysRowsInTheListsOrder_data()
    {
        QTest::addColumn<ListOf>("list");
        QTest::addColumn<QStringList>("expected");
        using F = ListOf;
        QTest::newRow("shops by id") << F([](Database &d, qint64 c) { return lists::shops(d, c, lists::By::Id); })
                                     << QStringList{s("Β Κατάστημα"), s("Α Κατάστημα")};
        QTest::newRow("shops by name") << F([](Database &d, qint64 c) { return lists::shops(d, c, lists::By::Title); })
                                       << QStringList{s("Α Κατάστημα"), s("Β Κατάστημα")};
        QTest::newRow("payment ways by id") << F([](Database &d, qint64 c) { return lists::paymentWays(d, c, lists::By::Id); })
                                            << QStringList{s("Πιστωτική"), s("Μετρητά")};
        QTest::newRow("payment ways by title") << F([](Database &d, qint64 c) { return lists::paymentWays(d, c, lists::By::Title); })
                                               << QStringList{s("Μετρητά"), s("Πιστωτική")};
        QTest::newRow("manufacturers") << F([](Database &d, qint64 c) { return lists::manufacturers(d, c); })
                                       << QStringList{s("Essilor"), s("Zeiss")};
        QTest::newRow("active manufacturers") << F([](Database &d, qint64 c) { return lists::activeManufacturers(d, c); })
                                              << QStringList{s("Zeiss")};
        // The title joins manufacturer and type, and the rows follow that text. Essilor - Varilux
        // was inserted last but comes first, and Bifocal comes before Progressive although it was
        // inserted after it.
        QTest::newRow("every type with its manufacturer") << F([](Database &d, qint64 c) { return lists::manufacturerTypes(d, c); })
                                                          << QStringList{s("Essilor - Varilux"), s("Zeiss - Bifocal"), s("Zeiss - Progressive")};
    }
    void onlyTheCompanysRowsInTheListsOrder()
    {
        QFETCH(ListOf, list);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(list(db(), m_mine)), expected);
        // The same list for the other company must share no title with the expected ones, which
        // checks the filter from the other side.
        for (const QString &t : titles(list(db(), m_other)))
            QVERIFY2(!expected.contains(t), qPrintable(t));
    }

    void idsAreWholeNumbersOfTheRow()
    {
        const lists::Items shops = lists::shops(db(), m_mine, lists::By::Id);
        QCOMPARE(shops.size(), 2);
        // The type is checked before the value, since toLongLong() would also convert a text or a
        // floating-point id without complaint.
        QCOMPARE(shops.at(0).first.typeId(), QMetaType::LongLong);
        QCOMPARE(shops.at(0).first.toLongLong(), m_shopB);
        QCOMPARE(shops.at(1).first.toLongLong(), m_shopA);
    }

    void typesOfOneManufacturer()
    {
        QCOMPARE(titles(lists::manufacturerTypesOf(db(), m_zeiss)), (QStringList{s("Bifocal"), s("Progressive")}));
        // Sorted by title, Progressive is at index 1 although it was inserted first, so its id
        // shows that id and title stay paired after sorting.
        QCOMPARE(lists::manufacturerTypesOf(db(), m_zeiss).at(1).first.toLongLong(), m_lens);
        // A null id, an empty text as id and an unknown column name each give an empty list, not
        // an error. A combo box can therefore be filled before anything is chosen.
        QVERIFY(lists::manufacturerTypesOf(db(), QVariant()).isEmpty());
        QVERIFY(lists::contactLensTypes(db(), QVariant(QString())).isEmpty());
        QVERIFY(lists::optical(db(), s("product_no_such_column")).isEmpty());
        QCOMPARE(lists::opticalColumns().size(), 12);
    }

    // An unset region gives the same text as 1, and blanks around the 2 don't matter. The region
    // changes the titles only: the first id is 3 and the third is 10 in every row.
    void vatStatesFollowTheRegion_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("regular");
        QTest::newRow("Greek") << "1" << s("ΚΑΝΟΝΙΚΟΣ");
        QTest::newRow("unset") << "" << s("ΚΑΝΟΝΙΚΟΣ");
        QTest::newRow("English") << "2" << s("REGULAR");
        QTest::newRow("English with blanks") << " 2 " << s("REGULAR");
    }
    void vatStatesFollowTheRegion()
    {
        QFETCH(QString, region);
        QFETCH(QString, regular);
        const lists::Items items = lists::vatStates(region);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).first.toInt(), 3);
        QCOMPARE(items.at(0).second, regular);
        QCOMPARE(items.at(2).first.toInt(), 10);
    }

    // A database without the tables yet: every list is empty, none throws.
    void listsOfMissingTablesAreEmpty()
    {
        // The false argument leaves the tables out of this database. The filled one is asked for
        // shops in lower case although the table was written as Shops, so tableExists() must
        // ignore case.
        test::TestDatabase bare(false);
        QVERIFY(!lists::tableExists(bare.db(), s("Shops")));
        QVERIFY(lists::tableExists(db(), s("shops")));
        QVERIFY(lists::shops(bare.db(), 1, lists::By::Id).isEmpty());
        QVERIFY(lists::taxOffices(bare.db()).isEmpty());
        QVERIFY(lists::manufacturerTypes(bare.db(), 1).isEmpty());
        QVERIFY(lists::optical(bare.db(), lists::opticalColumns().first()).isEmpty());
        QVERIFY(lists::referrers(bare.db(), 1).isEmpty());
    }
};

KOVIRA_DB_TEST_MAIN(TestCompanyLists)
#include "tdb_company_lists.moc"
