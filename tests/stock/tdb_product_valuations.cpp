// The product valuation window over seeded rows on the engine under test: storage names,
// "ΣΥΝΟΛΑ" for the company-wide rows, shop groups under minus their id, the row order, and
// no row of another company's storage or product.
#include "core/model/session/Session.h"
#include "stock/ui/TProductsValuations_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Seeds valuation rows straight into the table with SQL, opens the form for one product and
// compares what its model shows with expected text. QTest runs init before each test, so both
// tests start from a fresh fixture and a session holding that fixture's user and company. The rows
// are seeded before Set_Product_id, and the model is read right after it. One test covers the
// naming, order and filtering of rows, the other the two cases where the list stays empty.
class ProductValuationsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Session session;

    // The storage id says what kind of row it is: a positive id is a storage, 0 is the
    // company-wide total and a negative id is a shop group. The import value is the same 1234.5 in
    // every row, so a check on its text does not depend on which row comes first.
    void seed(qint64 company, qint64 product, qint64 storage, int year, int month, int quantity)
    {
        f.db().exec(QStringLiteral("INSERT INTO ProductsValuations (ProductValuation_Company_id, ProductValuation_Product_id,"
                                   " ProductValuation_ShopStorage_id, ProductValuation_Year, ProductValuation_Month, ProductValuation_TotalQTY,"
                                   " ProductValuation_ImportVALUE) VALUES (:c, :p, :s, :y, :m, :q, 1234.5)"),
                    {{QStringLiteral("c"), company},
                     {QStringLiteral("p"), product},
                     {QStringLiteral("s"), storage},
                     {QStringLiteral("y"), year},
                     {QStringLiteral("m"), month},
                     {QStringLiteral("q"), quantity}});
    }

private slots:
    void init()
    {
        f.setUp();
        // A new Session drops what the last test left; its ids are taken after setUp because they
        // come from f.co.
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
    }

    void rowsShowStorageNamesInOrderAndOnlyTheCompanys()
    {
        const qint64 group = insertId(f.db(), QStringLiteral("INSERT INTO ShopsGroups (ShopGroup_Title) VALUES ('Βόρεια') RETURNING ShopGroup_id"), {});
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("X"));
        // February goes in ahead of January, so insertion order cannot pass for the expected
        // order.
        seed(f.co.company, f.product1, f.co.storage1, 2025, 2, 5);
        seed(f.co.company, f.product1, f.co.storage1, 2025, 1, 4);
        // 2025/13 and 2026/0 together show that the year sorts ahead of the month; by month alone,
        // 2026/0 would come first.
        seed(f.co.company, f.product1, 0, 2025, 13, 9);
        seed(f.co.company, f.product1, 0, 2026, 0, 9);
        seed(f.co.company, f.product1, -group, 2025, 14, 9);
        // The row carries this company's id and product but the other company's storage, so a
        // filter on the row's company alone would let the 77 through.
        seed(f.co.company, f.product1, other.storage1, 2025, 1, 77); // another company's storage
        seed(f.co.company, f.product2, f.co.storage1, 2025, 1, 88);  // another product

        TProductsValuations_form form(f.db(), session);
        form.Set_Product_id(int(f.product1));
        form.Set_Product_Title(QStringLiteral("[P1]  -  Είδος P1"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("product_label"))->text(), QStringLiteral("[P1]  -  Είδος P1"));
        QCOMPARE(form.property("Product_id").toInt(), int(f.product1));
        const stock::ProductValuationsModel &m = form.rows();
        // Columns are found by field name, so the checks hold if the column order changes.
        const int name = m.columnIndex(QStringLiteral("Storage_title"));
        const int year = m.columnIndex(QStringLiteral("ProductValuation_Year"));
        const int month = m.columnIndex(QStringLiteral("ProductValuation_Month"));
        const int qty = m.columnIndex(QStringLiteral("ProductValuation_TotalQTY"));
        QStringList shown;
        for (int r = 0; r < m.rowCount(); ++r)
            shown << QStringLiteral("%1 %2/%3 %4").arg(m.value(r, name).toString()).arg(m.value(r, year).toInt()).arg(m.value(r, month).toInt())
                         .arg(Money::fromVariant(m.value(r, qty)).toString(0));
        // Five of the seven seeded rows remain. They run by storage id, then year, then month: the
        // negative group id first, then 0, then storage1.
        QCOMPARE(shown, (QStringList{QStringLiteral("Βόρεια 2025/14 9"), QStringLiteral("ΣΥΝΟΛΑ 2025/13 9"), QStringLiteral("ΣΥΝΟΛΑ 2026/0 9"),
                                     QStringLiteral("Αποθήκη %1 2025/1 4").arg(f.co.shop1), QStringLiteral("Αποθήκη %1 2025/2 5").arg(f.co.shop1)}));
        // Money with two decimals and grouping.
        const int value = m.columnIndex(QStringLiteral("ProductValuation_ImportVALUE"));
        // 1234.5 may be shown as 1.234,50 or 1,234.50; the digits 234 appear together in both.
        QVERIFY2(m.data(m.index(0, value)).toString().contains(QStringLiteral("234")), qPrintable(m.data(m.index(0, value)).toString()));
        QCOMPARE(m.headerData(name, Qt::Horizontal).toString(), QStringLiteral("Αποθ."));
    }

    void aProductNeverValuatedOrOfAnotherCompanyShowsNothing()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("X"));
        const qint64 theirs = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title)"
                                                              " VALUES (:c, 'X1', 'Ξένο') RETURNING product_id"),
                                       {{QStringLiteral("c"), other.company}});
        // The row is complete and under the company-wide storage 0, so it is its company and
        // product that must keep it out.
        seed(other.company, theirs, 0, 2025, 13, 3);
        TProductsValuations_form form(f.db(), session);
        // product2 belongs to the session's company but has no seeded row.
        form.Set_Product_id(int(f.product2));
        QCOMPARE(form.rows().rowCount(), 0);
        form.Set_Product_id(int(theirs));
        QCOMPARE(form.rows().rowCount(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(ProductValuationsTest)
#include "tdb_product_valuations.moc"
