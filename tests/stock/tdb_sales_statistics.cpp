// The sales and purchase statistics on the engine under test: the signing rules of the
// statistics (in their order) and of the statements (first match), the cost methods, the
// yearly months over two years, the salesmen's levels adding up with a credit note, and a
// second company whose storages, salesmen and categories never reach a result.
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/ChartHelper.h"
#include "core/ui/grid/PivotGrid.h"
#include "stock/model/StorageColumns.h"
#include "stock/procedures/SalesStatistics.h"
#include "stock/ui/StatisticsForms.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// The Greek literals in the source are UTF-8, so they are decoded as UTF-8 here; fromLatin1 would
// turn each Greek letter into two wrong characters and the comparisons with report texts would
// fail.
QString u8(const char *t) { return QString::fromUtf8(t); }
// A null cell becomes the word null instead of 0.00, so an expected string can tell "no cost
// known" from "a cost of zero". Other values go through Money and come out with a fixed number of
// decimals, which lets the tests compare amounts as text.
QString num(const QVariant &v, int decimals = 2) { return v.isNull() ? QStringLiteral("null") : Money::fromVariant(v).toString(decimals); }
using Flags = QList<QPair<int, QChar>>;
} // namespace

// Each test builds its own data through the helpers below, runs a report procedure or a window on
// it and compares cells as text. The usual order is to make the transaction kinds, bundle them in
// a journal, insert movements of those kinds and then ask for the journal's statistics. Quantities
// and values are stored unsigned, and the flags of the kind decide whether the report counts them
// as plus, minus or not at all.
class SalesStatisticsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // The second company lives in the same database as the one in the fixture. Tests plant its ids
    // among the first company's data to check that the reports filter by company.
    CompanyFixture other;

    // A journal is a header row plus one detail row per transaction kind, and its id is what the
    // reports take as CalendarStorage_id. The kinds must exist before the call, because their ids
    // are stored in the details.
    qint64 journal(qint64 company, const QList<qint64> &kinds)
    {
        const qint64 id = insertId(f.db(), QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id)"
                                                          " VALUES ('Στατιστικά', :c) RETURNING CalendarStorage_id"),
                                   {{QStringLiteral("c"), company}});
        for (qint64 k : kinds)
            f.db().exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                       " VALUES (:j, :k)"),
                        {{QStringLiteral("j"), id}, {QStringLiteral("k"), k}});
        return id;
    }

    // Inserts one stock movement and returns its id. Callers pass positive amounts even for
    // returns and credit notes, as the sign has to come from the flags of the kind. The voucher
    // links the line to a document and through it to a salesman; the separate export and import
    // quantities matter to the salesmen's report, so the other tests leave them at 0.
    qint64 move(qint64 company, const QDate &date, qint64 kind, qint64 storage, qint64 product, qint64 party, const QString &qty,
                const QString &net, const QString &fin, qint64 voucher = 0, const QString &exportQty = QStringLiteral("0"),
                const QString &importQty = QStringLiteral("0"))
    {
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date,"
                                       " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                       " StorageTransaction_NetValue, StorageTransaction_FinalPrice, StorageTransaction_ShopStorage_ID,"
                                       " StorageTransaction_Customer_ID, StorageTransaction_Voucher_ID, StorageTransaction_ProductExportQuantity,"
                                       " StorageTransaction_ProductImportQuantity)"
                                       " VALUES (:c, :d, :k, :p, :q, :n, :f, :s, :party, :v, :eq, :iq) RETURNING StorageTransaction_id"),
                        {{QStringLiteral("c"), company},
                         {QStringLiteral("d"), date},
                         {QStringLiteral("k"), kind},
                         {QStringLiteral("p"), product},
                         {QStringLiteral("q"), qty},
                         {QStringLiteral("n"), net},
                         {QStringLiteral("f"), fin},
                         {QStringLiteral("s"), storage},
                         {QStringLiteral("party"), party},
                         {QStringLiteral("v"), voucher},
                         {QStringLiteral("eq"), exportQty},
                         {QStringLiteral("iq"), importQty}});
    }

    // Sets the three prices the expected figures are built from: last purchase and average
    // purchase feed the cost, retail feeds the theoretical value. Giving them different numbers
    // shows which price a report really used.
    void productPrices(qint64 product, const QString &lastBuy, const QString &avgBuy, const QString &retail)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceLastBuy = :l, product_ProodeftikhImport = :a, product_priceLianikhs = :r"
                                   " WHERE product_id = :p"),
                    {{QStringLiteral("l"), lastBuy}, {QStringLiteral("a"), avgBuy}, {QStringLiteral("r"), retail}, {QStringLiteral("p"), product}});
    }

    // The commission is a QVariant so that a category can be stored with NULL, meaning no
    // percentage, which is different from a commission of 0.
    qint64 category(qint64 company, const QString &title, const QVariant &commission)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title, productcategory_commission)"
                                               " VALUES (:c, :t, :m) RETURNING productcategory_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), title}, {QStringLiteral("m"), commission}});
    }

    // The code is the first three characters of the name, so salesmen of one company whose names
    // start alike would share a code.
    qint64 salesman(qint64 company, qint64 shop, const QString &name, const QString &commission)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name, salesman_shop_id, SalesMan_Commission)"
                                               " VALUES (:c, :code, :n, :s, :m) RETURNING salesman_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("code"), name.left(3)}, {QStringLiteral("n"), name},
                         {QStringLiteral("s"), shop}, {QStringLiteral("m"), commission}});
    }

    // Turns the rows into maps keyed by the lower-case column name. Lookups on the result must
    // therefore use lower-case keys; a key in mixed case finds nothing and num() then reports
    // null. If two columns differ only in case, the later one wins.
    static QList<QVariantMap> maps(const ResultSet &rs)
    {
        QList<QVariantMap> out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QVariantMap m;
            for (int c = 0; c < rs.columns.size(); ++c)
                m.insert(rs.columns.at(c).toLower(), rs.rows.at(r).at(c));
            out << m;
        }
        return out;
    }

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each row of a data-driven
    // one. setUp() comes first because makeCompany() needs the fixture's database.
    void init()
    {
        f.setUp();
        other = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("O"));
    }

    // One movement line (2 pieces, net 20, with VAT 24.80; last purchase 4.50, average 5)
    // through the rules of the statistics in their order.
    void statisticsSignsOneLine_data()
    {
        // 1 asks for sales and 2 for purchases. The value goes to the report as Pwlhseis_Agores
        // and also picks whether the movement's party is the customer or the supplier.
        QTest::addColumn<int>("side");
        // Each pair is a flag number and its sign. In these rows flags 2, 3 and 13 act on the
        // quantity, flag 5 on the value of a sale and flag 4 on the value of a purchase.
        QTest::addColumn<Flags>("flags");
        // The text stored in the HowToCalcCosts parameter: 1 takes the last purchase price and 2
        // the average one.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("lastBuy");
        QTest::addColumn<QString>("expected"); // quantity out|in, value out|in, net, final, cost, profit, %, % with VAT

        // Cost is 2 x 4.50 = 9.00 and profit 20.00 - 9.00 = 11.00. The percentage is taken on the
        // cost, 11 / 9 = 122.22, and the one with VAT uses the final price, (24.80 - 9.00) / 9.00
        // = 175.56.
        QTest::newRow("invoice, last purchase") << 1 << Flags{{3, u'+'}, {5, u'+'}} << "1" << "4.5"
                                                << "2.00|0.00|20.00|0.00|20.00|24.80|9.00|11.00|122.22|175.56";
        // The average price of 5 gives a cost of 10.00, so the profit is 10.00 or 100 percent, and
        // with VAT 14.80 / 10.00 = 148 percent. The last purchase price of 4.5 is still set and
        // must have no effect.
        QTest::newRow("invoice, average purchase") << 1 << Flags{{3, u'+'}, {5, u'+'}} << "2" << "4.5"
                                                   << "2.00|0.00|20.00|0.00|20.00|24.80|10.00|10.00|100.00|148.00";
        // A method that is neither 1 nor 2 leaves the cost null, and the profit and both
        // percentages that derive from it are null too rather than computed with a cost of 0.
        QTest::newRow("invoice, no cost method") << 1 << Flags{{3, u'+'}, {5, u'+'}} << "7" << "4.5"
                                                 << "2.00|0.00|20.00|0.00|20.00|24.80|null|null|null|null";
        // Flag 3 without flag 5 moves goods but carries no value. The cost of 9.00 still counts,
        // so the profit is 0 - 9.00 = -9.00, which is -100 percent of the cost in both
        // percentages.
        QTest::newRow("delivery note") << 1 << Flags{{3, u'+'}} << "1" << "4.5" << "2.00|0.00|0.00|0.00|0.00|0.00|9.00|-9.00|-100.00|-100.00";
        // On the sales side flag 2 makes the quantity negative yet keeps it in the outgoing
        // column, and flag 5 with a minus negates the values. Cost and profit are both negative,
        // so the percentage stays positive: -11.00 / -9.00 = 122.22.
        QTest::newRow("return") << 1 << Flags{{2, u'+'}, {5, u'-'}} << "1" << "4.5"
                                << "-2.00|0.00|-20.00|0.00|-20.00|-24.80|-9.00|-11.00|122.22|175.56";
        // There is no flag 3 here; flag 13 together with flag 5 is enough for the 2 pieces to
        // count as outgoing, and the figures equal those of a plain invoice.
        QTest::newRow("invoice for delivery notes") << 1 << Flags{{5, u'+'}, {13, u'+'}} << "1" << "4.5"
                                                    << "2.00|0.00|20.00|0.00|20.00|24.80|9.00|11.00|122.22|175.56";
        // A last purchase price of 0 is a known cost, so the cost shows 0.00 and the profit 20.00.
        // Both percentages would divide by zero and are expected to be null.
        QTest::newRow("cost of 0") << 1 << Flags{{3, u'+'}, {5, u'+'}} << "1" << "0" << "2.00|0.00|20.00|0.00|20.00|24.80|0.00|20.00|null|null";
        // On the purchases side quantity and value land in the incoming columns, with flag 4 in
        // the role that flag 5 has for sales. Cost and profit are null although a cost method is
        // set.
        QTest::newRow("purchase invoice") << 2 << Flags{{2, u'+'}, {4, u'+'}} << "1" << "4.5"
                                          << "0.00|2.00|0.00|20.00|20.00|24.80|null|null|null|null";
        // Flag 3 is a plus for a sale but turns the quantity of a purchase negative. It remains in
        // the incoming column as -2.00 instead of moving to the outgoing one.
        QTest::newRow("purchase return") << 2 << Flags{{3, u'+'}, {4, u'-'}} << "1" << "4.5"
                                         << "0.00|-2.00|0.00|-20.00|-20.00|-24.80|null|null|null|null";
        QTest::newRow("purchase without value") << 2 << Flags{{2, u'+'}} << "1" << "4.5" << "0.00|2.00|0.00|0.00|0.00|0.00|null|null|null|null";
    }
    void statisticsSignsOneLine()
    {
        QFETCH(int, side);
        QFETCH(Flags, flags);
        QFETCH(QString, method);
        QFETCH(QString, lastBuy);
        QFETCH(QString, expected);
        // Kinds made with 3 as the first argument are used for stock movements in these tests, and
        // those made with 1 for the ledger rows of customers.
        const qint64 kind = f.kind(3, QStringLiteral("ΚΙΝ"), flags);
        const qint64 j = journal(f.co.company, {kind});
        productPrices(f.product1, lastBuy, QStringLiteral("5"), QStringLiteral("12"));
        f.parameter(QStringLiteral("HowToCalcCosts"), method);
        move(f.co.company, QDate(2026, 3, 2), kind, f.co.storage1, f.product1, side == 1 ? f.customer : f.supplier, QStringLiteral("2"),
             QStringLiteral("20"), QStringLiteral("24.8"));
        // Type is left out, and the report then returns one row per movement line instead of
        // groups.
        const ResultSet rs = proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .Pwlhseis_Agores = side, .CalendarStorage_id = j})
                                 .resultSet(0);
        // The count is checked first, so that the cells read below belong to the single expected
        // line. QCOMPARE leaves the test function on a mismatch.
        QCOMPARE(rs.rowCount(), 1);
        // The cells are joined in the order of the column list, which has to stay the same as the
        // order of the figures in the expected strings. One comparison then shows the whole line
        // when a figure differs.
        QStringList got;
        for (const char *c : {"Export_quantity", "Import_quantity", "Export_Value", "Import_Value", "StorageTransaction_NetValue",
                              "StorageTransaction_FinalPrice", "Kostos", "KatharoKerdos", "PosostoKatharoKerdos", "PosostoMeFPAKerdos"})
            got << num(rs.value(0, QString::fromLatin1(c)));
        QCOMPARE(got.join(u'|'), expected);
        QCOMPARE(rs.value(0, QStringLiteral("Type")).toString(), u8("Εγγραφή"));
    }

    // Per party: a party with two line comments makes two groups; the sums, visits and Ε/Φ.
    void statisticsPerParty()
    {
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 j = journal(f.co.company, {kind});
        // The three lines share one customer but differ in product, storage and date, so that the
        // group's line count, visits and per-storage filter all give different numbers.
        move(f.co.company, QDate(2026, 3, 2), kind, f.co.storage1, f.product1, f.customer, QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("24.8"));
        move(f.co.company, QDate(2026, 3, 3), kind, f.co.storage1, f.product2, f.customer, QStringLiteral("3"), QStringLiteral("40"), QStringLiteral("49.6"));
        move(f.co.company, QDate(2026, 3, 3), kind, f.co.storage2, f.product2, f.customer, QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("37.2"));
        const ResultSet rs =
            proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .Type = 1}).resultSet(0);
        QCOMPARE(rs.rowCount(), 1);
        // 20 + 40 + 30 = 90.00 over three lines, which makes the average 30.00 per line and not
        // 45.00 per day.
        QCOMPARE(num(rs.value(0, QStringLiteral("Sum_StorageTransaction_NetValue"))), QStringLiteral("90.00"));
        QCOMPARE(num(rs.value(0, QStringLiteral("Avg_StorageTransaction_NetValue"))), QStringLiteral("30.00"));
        // Visits are counted as distinct dates: 2 March once and 3 March once, although two lines
        // fall on the latter.
        QCOMPARE(rs.value(0, QStringLiteral("Count_DistinctDates")).toInt(), 2);
        // The quantities of the three lines add up as 2 + 3 + 1.
        QCOMPARE(num(rs.value(0, QStringLiteral("Sum_Sales"))), QStringLiteral("6.00"));
        QCOMPARE(num(rs.value(0, QStringLiteral("EF"))), QStringLiteral("5.00"));
        // Narrowed to one storage of the list, then to a code prefix.
        QCOMPARE(proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j,
                                                          .ShopStorage_id = QString::number(f.co.storage2)})
                     .resultSet(0)
                     .rowCount(),
                 1);
        // These two calls do not set Type, so they count lines and not parties. The prefix P2
        // matches both lines of the second product, and a result grouped by party would give 1.
        QCOMPARE(proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .Start_Product_Code = QStringLiteral("P2")})
                     .resultSet(0)
                     .rowCount(),
                 2);
    }

    // Lines of two products and of two parties and none, interleaved: each row carries its
    // own product's and party's columns and cost, and an empty text stays apart from a
    // missing one on the next line.
    void statisticsRowsKeepTheirOwnColumns()
    {
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 j = journal(f.co.company, {kind});
        // Last purchase is chosen as the cost. The prices themselves are those of the fixture; the
        // costs expected below for 2 pieces, 9.00 and 20.00, stand for 4.50 and 10.00 a piece.
        f.parameter(QStringLiteral("HowToCalcCosts"), QStringLiteral("1"));
        // One value goes into the salesman's bonus and into product_price01, so two independent
        // product columns can be checked against the product of the row.
        f.db().exec(QStringLiteral("UPDATE Products SET product_Bonus4Salesman = :b, product_price01 = :b WHERE product_id = :p"),
                    {{QStringLiteral("b"), QStringLiteral("1")}, {QStringLiteral("p"), f.product1}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_Bonus4Salesman = :b, product_price01 = :b WHERE product_id = :p"),
                    {{QStringLiteral("b"), QStringLiteral("3")}, {QStringLiteral("p"), f.product2}});
        // Copying the code to the phone gives a second party column with a known text. A row that
        // mixed up parties would then differ in both columns.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_Phone1 = Customer_Code WHERE Customer_id IN (:a, :b)"),
                    {{QStringLiteral("a"), f.customer}, {QStringLiteral("b"), f.supplier}});
        // Party 0 stands for a movement without a party. The description is a QVariant because a
        // QString alone would not say clearly whether NULL or an empty text is meant.
        struct Line {
            qint64 product, party;
            QVariant description;
        };
        // Neighbouring lines change product, party or description on purpose. The third line has
        // no description right after an empty one, and the fifth has no party between two lines
        // that have one, so a value carried over from the previous row would show up.
        const QList<Line> lines = {{f.product1, f.customer, QStringLiteral("")}, {f.product2, f.supplier, QStringLiteral("")},
                                   {f.product1, f.supplier, QVariant()},      {f.product2, f.customer, QStringLiteral("β")},
                                   {f.product1, 0, QStringLiteral("")},       {f.product1, f.customer, QStringLiteral("α")}};
        // Expected values are looked up by movement id, so the test does not depend on the order
        // in which the report returns the lines.
        QHash<qint64, Line> byId;
        for (int i = 0; i < lines.size(); ++i) {
            const qint64 id = move(f.co.company, QDate(2026, 3, 1 + i), kind, f.co.storage1, lines.at(i).product, lines.at(i).party,
                                   QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("24.8"));
            // move() has no parameter for the description, so it is written afterwards. An invalid
            // QVariant is bound as NULL and an empty QString as an empty text.
            f.db().exec(QStringLiteral("UPDATE StoragesTransactions SET StorageTransaction_ProductDescription = :d WHERE StorageTransaction_id = :id"),
                        {{QStringLiteral("d"), lines.at(i).description}, {QStringLiteral("id"), id}});
            byId.insert(id, lines.at(i));
        }
        const ResultSet rs = proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j}).resultSet(0);
        QCOMPARE(rs.rowCount(), int(lines.size()));
        for (int r = 0; r < rs.rowCount(); ++r) {
            // An id that is not in the hash yields a Line with product 0, which makes the product
            // comparison below fail instead of passing unnoticed.
            const Line l = byId.value(rs.value(r, QStringLiteral("StorageTransaction_id")).toLongLong());
            const bool first = l.product == f.product1;
            const QString code = first ? QStringLiteral("P1") : QStringLiteral("P2");
            // The expected code also serves as the expected phone. For the line without a party it
            // is an empty string, which equals the text of a null cell; the null check on
            // customer_id is what separates the two cases.
            const QString party = l.party == f.customer ? QStringLiteral("Λ0001") : l.party == f.supplier ? QStringLiteral("Π0001") : QString();
            QCOMPARE(rs.value(r, QStringLiteral("StorageTransaction_Product_ID")).toLongLong(), l.product);
            QCOMPARE(rs.value(r, QStringLiteral("product_code")).toString(), code);
            QCOMPARE(rs.value(r, QStringLiteral("product_title")).toString(), QStringLiteral("Είδος ") + code);
            QCOMPARE(num(rs.value(r, QStringLiteral("product_price01"))), first ? QStringLiteral("1.00") : QStringLiteral("3.00"));
            // Each line has 2 pieces, so the cost is twice the product's own last purchase price
            // and the bonus below is 2 x 1 = 2.00 or 2 x 3 = 6.00.
            QCOMPARE(num(rs.value(r, QStringLiteral("Kostos"))), first ? QStringLiteral("9.00") : QStringLiteral("20.00"));
            QCOMPARE(num(rs.value(r, QStringLiteral("Bonus4SalesmanFromProduct"))), first ? QStringLiteral("2.00") : QStringLiteral("6.00"));
            QCOMPARE(rs.value(r, QStringLiteral("customer_code")).toString(), party);
            QCOMPARE(rs.value(r, QStringLiteral("customer_phone1")).toString(), party);
            QCOMPARE(rs.value(r, QStringLiteral("customer_id")).isNull(), l.party == 0);
            const QVariant d = rs.value(r, QStringLiteral("StorageTransaction_ProductDescription"));
            // Both comparisons are needed, since toString() gives the same empty text for NULL and
            // for an empty description. The null check tells them apart and the text check catches
            // a wrong description.
            QCOMPARE(d.isNull(), l.description.isNull());
            QCOMPARE(d.toString(), l.description.toString());
        }
    }

    // The statements sign each figure by the first rule that matches.
    void statementFirstMatch_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<QString>("expected"); // quantity, net, theoretical (retail 12), cost (average 5)
        // With 2 pieces the theoretical value is 2 x 12 = 24.00 at retail and the cost 2 x 5 =
        // 10.00 at the average price.
        QTest::newRow("sales invoice") << 1 << Flags{{3, u'+'}, {5, u'+'}} << "2.00|20.00|24.00|10.00";
        // Flag 2 matches before flag 3, so the quantity is -2.00; the two flags do not cancel to
        // 0. Theoretical value and cost follow the sign of the quantity, while the net value keeps
        // the plus of flag 5.
        QTest::newRow("both quantity flags: flag 2 alone") << 1 << Flags{{2, u'+'}, {3, u'+'}, {5, u'+'}} << "-2.00|20.00|-24.00|-10.00";
        // Quantity and net value count through flags 5 and 13, but theoretical value and cost are
        // 0.00. This differs from the line statistics above, where the same kind carries a cost of
        // 9.00.
        QTest::newRow("invoice for delivery notes") << 1 << Flags{{5, u'+'}, {13, u'+'}} << "2.00|20.00|0.00|0.00";
        QTest::newRow("credit note") << 1 << Flags{{2, u'+'}, {5, u'-'}} << "-2.00|-20.00|-24.00|-10.00";
        // Without flag 5 the net value is 0.00, yet quantity, theoretical value and cost are still
        // counted.
        QTest::newRow("delivery note") << 1 << Flags{{3, u'+'}} << "2.00|0.00|24.00|10.00";
        // For purchases the meaning of the quantity flags is reversed: flag 2 adds and flag 3
        // subtracts, as the purchase return in the next row shows.
        QTest::newRow("purchase") << 2 << Flags{{2, u'+'}, {4, u'+'}} << "2.00|20.00|24.00|10.00";
        QTest::newRow("purchase return") << 2 << Flags{{3, u'+'}, {4, u'-'}} << "-2.00|-20.00|-24.00|-10.00";
    }
    void statementFirstMatch()
    {
        QFETCH(int, side);
        QFETCH(Flags, flags);
        QFETCH(QString, expected);
        const qint64 kind = f.kind(3, QStringLiteral("ΚΙΝ"), flags);
        const qint64 j = journal(f.co.company, {kind});
        // The last purchase price of 4 differs from the average of 5, so an expected cost of 10.00
        // confirms that the average was used; the last purchase would give 8.00.
        productPrices(f.product1, QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("12"));
        move(f.co.company, QDate(2026, 3, 2), kind, f.co.storage1, f.product1, side == 1 ? f.customer : f.supplier, QStringLiteral("2"),
             QStringLiteral("20"), QStringLiteral("24.8"));
        // A single movement forms exactly one group whatever the layout groups by, so all six
        // layouts must return one row with the same figures.
        for (int type = 0; type <= 5; ++type) {
            const ResultSet rs = proc::Report_Statistics_StorageFinancial(
                                     f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .CustomerType = side, .Type = type})
                                     .resultSet(0);
            QCOMPARE(rs.rowCount(), 1);
            const QString got = QStringList{num(rs.value(0, QStringLiteral("StorageTransaction_ProductQuantity"))),
                                            num(rs.value(0, QStringLiteral("StorageTransaction_NetValue"))),
                                            num(rs.value(0, QStringLiteral("Theoritical_Value"))), num(rs.value(0, QStringLiteral("Kostos")))}
                                    .join(u'|');
            // The layout number goes into the message, because the loop runs inside one data row
            // and a plain comparison would not tell which layout failed.
            QVERIFY2(got == expected, qPrintable(QStringLiteral("layout %1: %2").arg(type).arg(got)));
        }
    }

    // Layout 0: one row per storage and salesman; ignoring the salesman merges them.
    void statementPerProductRows()
    {
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 j = journal(f.co.company, {kind});
        const qint64 s1 = salesman(f.co.company, f.co.shop1, u8("Αλέξης"), QStringLiteral("10"));
        const qint64 s2 = salesman(f.co.company, f.co.shop1, u8("Βασίλης"), QStringLiteral("10"));
        for (qint64 sm : {s1, s2}) {
            const qint64 v = f.sale(QStringLiteral("10"));
            // A movement has no salesman of its own. The report can find him only through the
            // voucher, so the voucher gets the salesman and its id is passed as the last argument
            // of move().
            f.db().exec(QStringLiteral("UPDATE Vouchers SET voucher_salesman_id = :s WHERE Voucher_id = :v"), {{QStringLiteral("s"), sm}, {QStringLiteral("v"), v}});
            move(f.co.company, f.date, kind, f.co.storage1, f.product1, f.customer, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12.4"), v);
        }
        const auto rows = [&](bool ignore) {
            return proc::Report_Statistics_StorageFinancial(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .Type = 0, .Ignore_Salesman = ignore})
                .resultSet(0);
        };
        // Product and storage are the same in both lines, so the two rows can only come from the
        // two salesmen.
        QCOMPARE(rows(false).rowCount(), 2);
        const ResultSet merged = rows(true);
        QCOMPARE(merged.rowCount(), 1);
        // The two single pieces are summed into the merged row, which shows that ignoring the
        // salesman adds the rows up and does not drop one of them.
        QCOMPARE(num(merged.value(0, QStringLiteral("StorageTransaction_ProductQuantity"))), QStringLiteral("2.00"));
        // One salesman asked for.
        QCOMPARE(proc::Report_Statistics_StorageFinancial(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .Salesman_ID = s2}).resultSet(0).rowCount(), 1);
    }

    // The per-storage columns: the company's storages only, in the order asked, one query
    // for all rows; a product without a stock row there keeps empty cells.
    void statementStorageColumns()
    {
        // Blocked and waiting are the constants 1 and 2, as the test varies only the total and the
        // free quantity. The company is the fixture's own in all rows.
        const auto stockRow = [&](qint64 p, qint64 s, const char *total, const char *free) {
            f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                       " prodStorage_totalquantity, prodStorage_FreeQuantity, prodstorage_blockedquantity, prodstorage_waiting)"
                                       " VALUES (:c, :p, :s, :t, :f, 1, 2)"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), s},
                         {QStringLiteral("t"), QString::fromLatin1(total)}, {QStringLiteral("f"), QString::fromLatin1(free)}});
        };
        // The second product gets no row for the first storage on purpose; its cells for that
        // storage have to stay null.
        stockRow(f.product1, f.co.storage1, "3", "2");
        stockRow(f.product1, f.co.storage2, "7", "7");
        stockRow(f.product2, f.co.storage2, "1", "0");
        // The rows are built by hand, without running a report. addStorageColumns() extends this
        // result set in place and finds the product and its average price by these two columns.
        ResultSet rows;
        rows.columns = {QStringLiteral("Product_id"), QStringLiteral("product_ProodeftikhImport")};
        rows.rows = {{f.product1, 1.333}, {f.product2, 10.0}};
        // The second storage is asked for before the first, with the other company's storage
        // between them. The new columns must follow this order and leave no gap for the foreign
        // storage.
        stock::addStorageColumns(f.db(), f.co.company,
                                 {{f.co.storage2, QStringLiteral("B")}, {other.storage1, QStringLiteral("X")}, {f.co.storage1, QStringLiteral("A")}}, rows);
        // The first two columns are the ones supplied above, so the block of the first storage
        // asked for starts at index 2. Each storage adds five columns whose names end in its id.
        QCOMPARE(rows.columns.mid(2, 5), (QStringList{QStringLiteral("free%1").arg(f.co.storage2), QStringLiteral("total%1").arg(f.co.storage2),
                                                      QStringLiteral("blocked%1").arg(f.co.storage2), QStringLiteral("waiting%1").arg(f.co.storage2),
                                                      QStringLiteral("Kostos%1").arg(f.co.storage2)}));
        // Two original columns plus five for each of the company's two storages make 12; the
        // foreign storage would have raised it to 17.
        QCOMPARE(rows.columns.size(), 12); // the other company's storage has no columns
        // The cost of a storage is its total quantity times the average price: 7 x 1.333 = 9.331,
        // shown as 9.33.
        QCOMPARE(num(rows.value(0, QStringLiteral("Kostos%1").arg(f.co.storage2))), QStringLiteral("9.33"));
        QCOMPARE(num(rows.value(0, QStringLiteral("total%1").arg(f.co.storage1))), QStringLiteral("3.00"));
        // The cell is null and not 0.00, so a product never stocked in a storage can be told from
        // one whose stock has run out.
        QCOMPARE(num(rows.value(1, QStringLiteral("free%1").arg(f.co.storage1))), QStringLiteral("null"));
        // The total of 1 counts here and not the free quantity of 0, which gives 1 x 10 = 10.00.
        QCOMPARE(num(rows.value(1, QStringLiteral("Kostos%1").arg(f.co.storage2))), QStringLiteral("10.00"));
    }

    // Two years: the Januaries of both fall into one column; the totals cover both.
    void yearlyMonthsOverTwoYears()
    {
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 credit = f.kind(3, QStringLiteral("ΠΙΣ"), {{2, u'+'}, {5, u'-'}});
        const qint64 j = journal(f.co.company, {kind, credit});
        move(f.co.company, QDate(2025, 1, 15), kind, f.co.storage1, f.product1, f.customer, QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("24.8"));
        move(f.co.company, QDate(2026, 1, 20), kind, f.co.storage1, f.product1, f.customer, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("37.2"));
        move(f.co.company, QDate(2026, 3, 1), credit, f.co.storage1, f.product1, f.customer, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12.4"));
        // This line lies before the first year asked for. If the year range were ignored, January
        // would show 140.00 and 14 pieces instead of 50.00 and 5.
        move(f.co.company, QDate(2024, 1, 1), kind, f.co.storage1, f.product1, f.customer, QStringLiteral("9"), QStringLiteral("90"), QStringLiteral("99"));
        // All lines share one product and one customer, so each of the five layouts has a single
        // group and the same figures are expected from all of them.
        for (int type = 0; type <= 4; ++type) {
            const ResultSet rs = proc::Report_Statistics_YearlyStorageFinancial(
                                     f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .Year1 = 2025, .Year2 = 2026, .Type = type})
                                     .resultSet(0);
            QCOMPARE(rs.rowCount(), 1);
            // January 2025 and January 2026 are added together: 20 + 30 = 50.00 in value and 2 + 3
            // = 5 in pieces.
            QCOMPARE(num(rs.value(0, QStringLiteral("NetValue_Jan"))), QStringLiteral("50.00"));
            QCOMPARE(num(rs.value(0, QStringLiteral("Quantity_Jan"))), QStringLiteral("5.00"));
            // The credit note lowers March's value; its quantity has no flag 3, so none.
            QCOMPARE(num(rs.value(0, QStringLiteral("NetValue_Mar"))), QStringLiteral("-10.00"));
            QCOMPARE(num(rs.value(0, QStringLiteral("Quantity_Mar"))), QStringLiteral("0.00"));
            // The year's value takes the credit note off, 50 - 10 = 40.00. The year's quantity
            // below stays at 5.00 and not 4.00, since the credit note adds nothing to the
            // quantities.
            QCOMPARE(num(rs.value(0, QStringLiteral("NetValue_Year"))), QStringLiteral("40.00"));
            QCOMPARE(num(rs.value(0, QStringLiteral("Quantity_Year"))), QStringLiteral("5.00"));
        }
    }

    // An invoice and a credit note of one salesman: turnover and commission drop with the
    // credit note, and the category and type levels add up to the salesman's totals.
    void salesmenLevelsAddUp()
    {
        // Turnover and stock are signed by separate kinds. Flag 5 on a ledger kind adds to or
        // takes from the salesman's turnover, while the payment kind has flag 2 alone and adds no
        // turnover. The stock kinds serve the movements of the same documents.
        const qint64 saleLedger = f.kind(1, QStringLiteral("ΤΙΜ"), {{5, u'+'}});
        const qint64 creditLedger = f.kind(1, QStringLiteral("ΠΙΣ"), {{5, u'-'}});
        const qint64 payment = f.kind(1, QStringLiteral("ΕΙΣ"), {{2, u'+'}});
        const qint64 stockOut = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}});
        const qint64 stockBack = f.kind(3, QStringLiteral("ΕΠΙ"), {{2, u'+'}});
        const qint64 catA = category(f.co.company, u8("Γυαλιά"), QStringLiteral("5"));
        const qint64 catB = category(f.co.company, u8("Φακοί"), QVariant());
        const qint64 manA = insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Alpha') RETURNING manufacturer_id"),
                                     {{QStringLiteral("c"), f.co.company}});
        const qint64 manB = insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Beta') RETURNING manufacturer_id"),
                                     {{QStringLiteral("c"), f.co.company}});
        // The type belongs to the first manufacturer, yet classify() gives it to all three
        // products. Rows of one type can then still differ by manufacturer and category.
        const qint64 type = insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                                            " VALUES (:m, 'Sport') RETURNING ManufacturerType_id"),
                                     {{QStringLiteral("m"), manA}});
        const qint64 p3 = f.product(QStringLiteral("P3"), QStringLiteral("1"));
        const auto classify = [&](qint64 p, qint64 cat, qint64 man) {
            f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :c, product_manufacturer_id = :m, product_manufacturerType_id = :t WHERE product_id = :p"),
                        {{QStringLiteral("c"), cat}, {QStringLiteral("m"), man}, {QStringLiteral("t"), type}, {QStringLiteral("p"), p}});
        };
        // Products 1 and 2 share category A under different manufacturers, and the third product
        // is in category B under the first manufacturer. That makes two categories and three
        // combinations of category, manufacturer and type.
        classify(f.product1, catA, manA);
        classify(f.product2, catA, manB);
        classify(p3, catB, manA);
        const qint64 sm = salesman(f.co.company, f.co.shop1, u8("Αλέξης"), QStringLiteral("10"));
        // The salesman's own percentage exists for category A and not for B, so the row of
        // category B must show this commission as null.
        f.db().exec(QStringLiteral("INSERT INTO SalesmenCategoriesCommissions (SalesmanCategoryCommission_Salesman_id, SalesmanCategoryCommission_Category_id,"
                                   " SalesmanCategoryCommision_id_CommissionPercent) VALUES (:s, :c, 2)"),
                    {{QStringLiteral("s"), sm}, {QStringLiteral("c"), catA}});
        f.db().exec(QStringLiteral("INSERT INTO SalesmenManufTypesCommissions (SalesmanManufTypesCommission_Salesman_id, SalesmanManufTypesCommission_ManufacturerType_id,"
                                   " SalesmanManufTypesCommission_id_CommissionPercent) VALUES (:s, :t, 3)"),
                    {{QStringLiteral("s"), sm}, {QStringLiteral("t"), type}});
        // A document: its lines, its stock movements and its ledger rows (a payment row too,
        // which must not count the document's stock twice).
        const auto document = [&](qint64 ledgerKind, qint64 stockKind, bool back, const QList<std::tuple<qint64, QString, QString>> &lines) {
            // The ledger rows need the document's total, so the net values of the lines are summed
            // before the voucher is made.
            Money total;
            for (const auto &l : lines)
                total += Money::fromString(std::get<2>(l));
            const qint64 v = f.sale(total.toString(4));
            for (const auto &[p, q, net] : lines) {
                f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_netvalue)"
                                           " VALUES (:v, :p, :q, :n)"),
                            {{QStringLiteral("v"), v}, {QStringLiteral("p"), p}, {QStringLiteral("q"), q}, {QStringLiteral("n"), net}});
                // The final price is set to the net value, as VAT plays no part here. A returned
                // line is recorded as an import quantity and a sold one as an export quantity, and
                // the sold pieces are counted from that difference.
                move(f.co.company, f.date, stockKind, f.co.storage1, p, f.customer, q, net, net, v, back ? QStringLiteral("0") : q,
                     back ? q : QStringLiteral("0"));
            }
            // Both ledger rows carry the same voucher, salesman and net value and differ only in
            // their kind. A report that joined stock to each ledger row without care would double
            // the quantities, and one that ignored the flags would double the turnover.
            for (qint64 k : {ledgerKind, payment})
                f.db().exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                                           " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_Voucher_ID,"
                                           " CustomerTransaction_NetValue, CustomerTransaction_Salesman_id) VALUES (:c, :d, :cu, 1, :k, :v, :n, :s)"),
                            {{QStringLiteral("c"), f.co.company}, {QStringLiteral("d"), f.date}, {QStringLiteral("cu"), f.customer}, {QStringLiteral("k"), k},
                             {QStringLiteral("v"), v}, {QStringLiteral("n"), total.toVariant()}, {QStringLiteral("s"), sm}});
        };
        // The invoice is worth 100 + 50 + 200 = 350 and the credit note below takes 50 off product
        // 1, which leaves a turnover of 300: 100 in category A and 200 in category B.
        document(saleLedger, stockOut, false, {{f.product1, QStringLiteral("2"), QStringLiteral("100")}, {f.product2, QStringLiteral("1"), QStringLiteral("50")},
                                               {p3, QStringLiteral("4"), QStringLiteral("200")}});
        document(creditLedger, stockBack, true, {{f.product1, QStringLiteral("1"), QStringLiteral("50")}});

        // Runs the report on one level: 0 per salesman, 1 per category and 2 per manufacturer
        // type. An invalid category means no filter.
        const auto level = [&](int t, const QVariant &cat = QVariant()) {
            return maps(proc::Report_SalesmenTzirosCommisions(f.db(), {.User_id = f.co.user, .Type = t, .ProductCategory_id = cat}).resultSet(0));
        };
        const auto l0 = level(0);
        QCOMPARE(l0.size(), 1);
        QCOMPARE(num(l0[0].value(QStringLiteral("sum_tziros_salesman"))), QStringLiteral("300.00"));
        // The salesman's general commission of 10 percent on 300.00.
        QCOMPARE(num(l0[0].value(QStringLiteral("sum_salesmancommision"))), QStringLiteral("30.00"));
        const auto l1 = level(1);
        QCOMPARE(l1.size(), 2);
        Money tz1, q1;
        for (const auto &r : l1) {
            tz1 += Money::fromVariant(r.value(QStringLiteral("sum_tziros_salesman_percategory")));
            q1 += Money::fromVariant(r.value(QStringLiteral("soldquantity")));
        }
        // The rows of the categories must add up to the salesman's total, 100 + 200 = 300.00, with
        // the credit note taken off its own category.
        QCOMPARE(tz1.toString(2), QStringLiteral("300.00"));
        // The return enters stock: only lines that leave count as sold.
        QCOMPARE(q1.toString(2), QStringLiteral("7.00"));
        // The index relies on category A being the first row. Its turnover is 100 + 50 - 50 =
        // 100.00, and the 3 pieces are 2 + 1 from the invoice, with the returned piece left out of
        // the count.
        QCOMPARE(num(l1[0].value(QStringLiteral("sum_tziros_salesman_percategory"))), QStringLiteral("100.00"));
        QCOMPARE(num(l1[0].value(QStringLiteral("soldquantity"))), QStringLiteral("3.00"));
        // Two different percentages apply to the same 100.00: the category's own 5 percent gives
        // 5.00, and the salesman's 2 percent for that category gives 2.00 in the next column.
        QCOMPARE(num(l1[0].value(QStringLiteral("sum_salesmancommision"))), QStringLiteral("5.00"));
        QCOMPARE(num(l1[0].value(QStringLiteral("sum_salesmancategorycommision"))), QStringLiteral("2.00"));
        QCOMPARE(num(l1[1].value(QStringLiteral("sum_salesmancategorycommision"))), QStringLiteral("null"));
        const auto l2 = level(2);
        QCOMPARE(l2.size(), 3); // category A: two manufacturers of one type; category B: one
        Money tz2, q2, c2;
        for (const auto &r : l2) {
            tz2 += Money::fromVariant(r.value(QStringLiteral("sum_tziros_salesman_pertype")));
            q2 += Money::fromVariant(r.value(QStringLiteral("soldquantity")));
            c2 += Money::fromVariant(r.value(QStringLiteral("sum_salesmanmanuftypescommision")));
        }
        QCOMPARE(tz2.toString(2), QStringLiteral("300.00"));
        QCOMPARE(q2.toString(2), QStringLiteral("7.00"));
        // The salesman's 3 percent for the type applies to the whole turnover, because all three
        // products have that type: 3 percent of 300.00 is 9.00.
        QCOMPARE(c2.toString(2), QStringLiteral("9.00"));
        // The category narrows the lower levels only.
        QCOMPARE(level(1, catB).size(), 1);
        QCOMPARE(level(2, catB).size(), 1);
        // On level 0 the category has no effect, so the total is 300.00 and not the 200.00 of
        // category B.
        QCOMPARE(num(level(0, catB)[0].value(QStringLiteral("sum_tziros_salesman"))), QStringLiteral("300.00"));

        // The turnover window's per-category and per-type prints group the lower levels by
        // salesman, with the salesman's and the whole turnover.
        Session session = windowSession();
        TReport_Salesmen_Tziros_form form(f.db(), session);
        form.show();
        form.setStartDate(QDate(2026, 1, 1));
        form.setEndDate(QDate(2026, 12, 31));
        // The spy has to exist before the click, since a run that ends at once would otherwise go
        // unseen. For the same reason the list is checked before wait(), which waits for a further
        // signal and would time out if the only one had already come.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        // The first argument of runFinished tells whether the run succeeded; the signal alone only
        // says that it ended.
        QVERIFY(done.first().first().toBool());
        QCOMPARE(form.types().rowCount(), 3);
        // The number picks the print: 1 groups by category and 2 by manufacturer type.
        for (int which : {1, 2}) {
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("salesmen.pdf"));
            QString error;
            QVERIFY2(form.printToPdf(pdf, &error, which), qPrintable(error));
            const QString text = pdfText(pdf);
            QVERIFY2(text.contains(which == 1 ? u8("[ανά κατηγορία]") : u8("[ανά τύπο κατασκευαστή]")), qPrintable(text));
            QVERIFY2(text.contains(u8("Αλέξης")) && text.contains(u8("Φακοί")), qPrintable(text));
            // One salesman gives one footer even though his rows span several categories, so a
            // second footer would mean that the group was split.
            QCOMPARE(text.count(u8("Συνολό πωλητή")), 1);
            QCOMPARE(text.count(QStringLiteral("300,00")), 2); // the salesman's and the whole turnover
            if (which == 2)
                QVERIFY2(text.contains(QStringLiteral("Sport")), qPrintable(text));
        }
    }

    // The window runs the statistics, shows the pivot of the rows on its page (a picture of it
    // is kept beside the test) and writes the pivot by the user's format.
    void statisticsWindowOnItsPivotPage()
    {
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 j = journal(f.co.company, {kind});
        const qint64 cat = category(f.co.company, u8("Γυαλιά"), QVariant());
        // There is no WHERE clause, so all products in the table get the category. The pivot then
        // has a single category row to check.
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :c"), {{QStringLiteral("c"), cat}});
        move(f.co.company, QDate(2026, 3, 2), kind, f.co.storage1, f.product1, f.customer, QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("24.8"));
        move(f.co.company, QDate(2026, 4, 2), kind, f.co.storage1, f.product2, f.customer, QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("62"));
        Session session;
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Company_Name = QStringLiteral("Εμπορική Α.Ε.");
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        // The session's format decides how the pivot is written, and the file name given to the
        // export below has the same extension.
        session.XLSorXLSX = QStringLiteral("xlsx");
        // The windows are looked up by name in the global registry, so a class that is not
        // registered under its exact name could not be opened that way. The name is the failure
        // message.
        for (const char *name : {"TReport_Storage_statistika_form", "TReport_Storage_StatisticsFinancial_Form", "TReport_Storage_YearlyStatisticsFinancial_Form",
                                 "TReport_Salesmen_Tziros_form", "TReport_Salesmen_Commission_form"})
            QVERIFY2(FormRegistry::global().has(QString::fromLatin1(name)), name);
        TReport_Storage_statistika_form form(f.db(), session);
        QStringList told;
        // The window reports messages through this callback. Collecting them puts the reason for a
        // failed run into the test output.
        form.tell = [&](const QString &t) { told << t; };
        form.setSide(1);
        form.resize(1100, 700);
        form.show();
        form.setJournal(j);
        form.setStartDate(QDate(2026, 1, 1));
        form.setEndDate(QDate(2026, 12, 31));
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QVERIFY2(done.first().first().toBool(), qPrintable(told.join(u'|')));
        QCOMPARE(form.results().rowCount(), 2);
        // The print groups by product, with the product's and the general totals.
        QTemporaryDir pdfDir;
        const QString pdf = pdfDir.filePath(QStringLiteral("statistics.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u8("ΣΤΑΤΙΣΤΙΚΑ ΑΠΟΘΗΚΗΣ")) && text.contains(u8("Σύνολο Είδους")), qPrintable(text));
        // There is one total per product, and two products were sold.
        QCOMPARE(text.count(u8("Σύνολο Είδους")), 2);
        QVERIFY(text.contains(u8("Γενικό Σύνολο")));
        QVERIFY(text.contains(QStringLiteral("7,00")));
        // Showing the pivot page is what connects the pivot to the rows. The comparison below is
        // of addresses: the model points at the window's own result set and holds no copy, so the
        // rows must live as long as it is connected.
        form.pages()->setCurrentWidget(form.pivotPage());
        QCOMPARE(form.pivot()->model()->source(), &form.results());
        QCOMPARE(form.pivot()->model()->rowCount(), 2); // the category and the grand total
        // The folder is created relative to the working directory, because save() does not create
        // missing folders and would return false.
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(form.grab().save(QStringLiteral("shots/statistics_pivot.png")));
        QTemporaryDir dir;
        QVERIFY(form.exportPivotTo(dir.filePath(QStringLiteral("pivot.xlsx"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("pivot.xlsx"))));
        form.pages()->setCurrentWidget(form.chartPage());
        // The chart reads the pivot model, so it must still have its rows on this page. The grand
        // total row is not among the chart's categories.
        QCOMPARE(chartFromPivot(*form.pivot()->model()).categories, QStringList{u8("Γυαλιά")});
        // Away from both pages the pivot lets go of the rows.
        form.pages()->setCurrentIndex(0);
        QVERIFY(form.pivot()->model()->source() == nullptr);
    }

    // Two sales of one category (2 and 5 pieces, 20.00 and 50.00) in January and March 2026;
    // returns the journal.
    qint64 twoSales()
    {
        // This helper stands among the slots but is not run as a test, since Qt Test takes only
        // private slots that return void and have no parameters. Together the two sales make 7
        // pieces, 70.00 net and 24.80 + 62.00 = 86.80 with VAT, the figures the print tests look
        // for.
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 j = journal(f.co.company, {kind});
        const qint64 cat = category(f.co.company, u8("Γυαλιά"), QVariant());
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :c"), {{QStringLiteral("c"), cat}});
        move(f.co.company, QDate(2026, 1, 12), kind, f.co.storage1, f.product1, f.customer, QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("24.8"));
        move(f.co.company, QDate(2026, 3, 2), kind, f.co.storage1, f.product2, f.customer, QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("62"));
        return j;
    }

    // The user, the company and the shops he may see in reports all come from the fixture, so
    // init() must have run before. The return value keeps Qt Test from taking it for a test.
    Session windowSession() const
    {
        Session session;
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Company_Name = QStringLiteral("Εμπορική Α.Ε.");
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        return session;
    }

    // Runs the shown window on layout `layout` and prints `which` of its prints to PDF text.
    QString runAndPrint(ReportForm &form, ListReportForm &prints, int layout, int which)
    {
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        // The layout has to be chosen before the click, because the run reads it and the print
        // then depends on the rows of that run.
        form.findChild<QComboBox *>(QStringLiteral("cxComboBox1"))->setCurrentIndex(layout);
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // Failures come back as text because the QVERIFY macros contain a plain return and cannot
        // be used in a function that returns a value. The caller's search for expected texts then
        // fails and prints this reason.
        if (done.isEmpty() && !done.wait(30000))
            return QStringLiteral("no answer");
        if (!done.first().first().toBool())
            return QStringLiteral("failed: ") + told.join(u'|');
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString error;
        if (!prints.printToPdf(pdf, &error, which))
            return QStringLiteral("no print: ") + error;
        // The text is extracted before the function returns, as the temporary folder and the PDF
        // in it are deleted when dir goes out of scope.
        return pdfText(pdf);
    }

    // The statistics' prints besides the detailed one: per party on the per-party layout, and
    // per category of the detail rows with the checked storages' titles.
    void statisticsPrints_data()
    {
        QTest::addColumn<int>("typeOf");
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("expected");
        // The average per line is 70.00 / 2 = 35, printed with three decimals, next to the net
        // total of 70,00 and the 7,00 pieces. The prints use a decimal comma.
        QTest::newRow("per party") << 1 << 0 << QStringList{u8("ΣΤΑΤΙΣΤΙΚΑ ΑΠΟΘΗΚΗΣ"), QStringLiteral("35,000"), QStringLiteral("70,00"), QStringLiteral("7,00")};
        // This print starts from the detail rows, hence type 0 with print 1. The 86,80 is the sum
        // with VAT, 24.80 + 62.00.
        QTest::newRow("per category") << 0 << 1
                                      << QStringList{u8("Στατιστικά ανα κατηγορία ειδών"), u8("Σύνολο Κατηγορίας"), u8("Γυαλιά"), QStringLiteral("86,80"),
                                                     QStringLiteral("7,00")};
    }
    void statisticsPrints()
    {
        QFETCH(int, typeOf);
        QFETCH(int, which);
        QFETCH(QStringList, expected);
        const qint64 j = twoSales();
        Session session = windowSession();
        TReport_Storage_statistika_form form(f.db(), session);
        form.setSide(1);
        form.show();
        form.setJournal(j);
        form.setStartDate(QDate(2026, 1, 1));
        form.setEndDate(QDate(2026, 12, 31));
        // The index of the box is the report type: 0 for detail rows and 1 for one row per party.
        // It is set before the refresh so that the run uses it.
        form.findChild<QComboBox *>(QStringLiteral("TypeOf"))->setCurrentIndex(typeOf);
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QVERIFY(done.first().first().toBool());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error, which), qPrintable(error));
        const QString text = pdfText(pdf);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in: ") + text));
        QCOMPARE(text.count(u8("Γενικό Σύνολο")), 1);
        // The per-category print belongs to the detail layout only.
        auto *perCategory = form.findChild<QAction *>(QStringLiteral("PrintPerCategory_btn"));
        // findChild() returns null if the action was renamed, and the test has to stop here before
        // the pointer is used.
        QVERIFY(perCategory);
        QCOMPARE(perCategory->isVisible(), typeOf == 0);
    }

    // The statements' own prints: the layout's one, and the largest quantities per
    // manufacturer type on the per-product rows; titles, filter line, groups and totals.
    void statementPrints_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("expected");
        // Layouts with an outer group expect the totals line twice and the flat ones once. Both
        // sales fall into the same group, so there are no further group totals.
        QTest::addColumn<int>("totals"); // how many "Σύνολα:" lines
        QTest::newRow("per product") << 0 << 0 << QStringList{u8("Στατιστικά Πωλήσεων - ανά Είδος Αναλυτικά"), u8("Συνολική Αξία"), QStringLiteral("86,80")} << 1;
        QTest::newRow("per category") << 1 << 0 << QStringList{u8("Στατιστικά Πωλήσεων - ανά Κατηγορία Ειδών"), u8("Γυαλιά")} << 1;
        QTest::newRow("per supplier") << 2 << 0 << QStringList{u8("Στατιστικά Πωλήσεων - ανά Προμηθευτή"), u8("Διεύθυνση")} << 1;
        QTest::newRow("per manufacturer") << 3 << 0 << QStringList{u8("Στατιστικά Πωλήσεων - ανά Κατασκευαστή"), u8("Κατασκευαστής")} << 1;
        QTest::newRow("per supplier and category") << 4 << 0 << QStringList{u8("ανά Προμηθευτή και Κατηγορία Ειδών"), u8("Προμηθευτής:"), u8("Γυαλιά")} << 2;
        QTest::newRow("per manufacturer type") << 5 << 0 << QStringList{u8("ανά Τύπο Κατασκευαστή"), u8("Τύπος:"), u8("Γυαλιά")} << 2;
        // This is the second print of layout 0: it works on the per-product rows but groups them
        // by manufacturer type, which is why it expects two totals lines where the layout's first
        // print has one.
        QTest::newRow("largest quantities") << 0 << 1 << QStringList{u8("Στατιστικά Πωλήσεων - ανά τύπο κατασκευαστή"), u8("Τύπος Κατασκευαστή:")} << 2;
    }
    void statementPrints()
    {
        QFETCH(int, layout);
        QFETCH(int, which);
        QFETCH(QStringList, expected);
        QFETCH(int, totals);
        const qint64 j = twoSales();
        Session session = windowSession();
        TReport_Storage_StatisticsFinancial_Form form(f.db(), session);
        form.show();
        form.setJournal(j);
        form.setStartDate(QDate(2026, 1, 1));
        form.setEndDate(QDate(2026, 12, 31));
        // The same window is passed twice, once as the form to run and once as the one that
        // prints. If the run fails, the returned text holds the reason and the first check below
        // shows it.
        const QString text = runAndPrint(form, form, layout, which);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in: ") + text));
        // The filter line ends with the period; the totals sum both sales.
        QVERIFY2(text.contains(u8("01/01/2026 έως 31/12/2026")), qPrintable(text));
        QCOMPARE(text.count(u8("Σύνολα:")), totals);
        // Net 20 + 50 = 70,00 and 2 + 5 = 7,00 pieces must appear in each layout, whatever it
        // groups by.
        QVERIFY2(text.contains(QStringLiteral("70,00")) && text.contains(QStringLiteral("7,00")), qPrintable(text));
    }

    // The yearly statements' print per layout: the months by name, January's and March's
    // figures and the year's total.
    void yearlyPrints_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("expected");
        QTest::newRow("per product") << 0 << u8("Στατιστικά Πωλήσεων - ανά Είδος Αναλυτικά");
        QTest::newRow("per category") << 1 << u8("Γυαλιά");
        QTest::newRow("per supplier") << 2 << u8("Στατιστικά Πωλήσεων - ανά Προμηθευτή");
        QTest::newRow("per manufacturer") << 3 << u8("Στατιστικά Πωλήσεων - ανά Κατασκευαστή");
        QTest::newRow("per manufacturer type") << 4 << u8("Στατιστικά Πωλήσεων - ανά Τύπο Κατασκευαστή");
    }
    void yearlyPrints()
    {
        QFETCH(int, layout);
        QFETCH(QString, expected);
        const qint64 j = twoSales();
        Session session = windowSession();
        TReport_Storage_YearlyStatisticsFinancial_Form form(f.db(), session);
        form.show();
        form.setJournal(j);
        // Both years are set to 2026, which makes the period in the print read 2026-2026 and
        // limits the sums to the two sales of twoSales().
        form.year1()->setValue(2026);
        form.year2()->setValue(2026);
        const QString text = runAndPrint(form, form, layout, 0);
        QVERIFY2(text.contains(expected), qPrintable(text));
        for (const char *m : {"Ιανουάρ.", "Μάρτιος", "Δεκέμβρ.", "Έτος", "/2026-2026"})
            QVERIFY2(text.contains(u8(m)), m);
        QCOMPARE(text.count(u8("Σύνολα:")), 1);
        // January's 20,00 and March's 50,00 stand in their own columns, and 70,00 is the year's
        // total.
        for (const char *v : {"20,00", "50,00", "70,00"})
            QVERIFY2(text.contains(QString::fromLatin1(v)), qPrintable(text));
    }

    // The other company's storages, salesmen and categories never reach a result, even with
    // one of its storages in the list.
    void otherCompanyKeptOut()
    {
        const qint64 kind = f.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}, {5, u'+'}});
        const qint64 j = journal(f.co.company, {kind});
        // The foreign product has the same code as one of ours, and the foreign party below
        // repeats our customer's code. Rows matched by code instead of by id and company would be
        // mixed up and raise the counts.
        const qint64 theirProduct = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'P1', 'Ξένο') RETURNING product_id"),
                                             {{QStringLiteral("c"), other.company}});
        const qint64 theirParty = addParty(f.db(), other.company, other.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0001")}});
        move(f.co.company, f.date, kind, f.co.storage1, f.product1, f.customer, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12.4"));
        // Rows of the other company, in its storage, with the kind of ours.
        move(other.company, f.date, kind, other.storage1, theirProduct, theirParty, QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("62"));
        // One own and one foreign storage in the same list: the own one must still work, and the
        // foreign one must add nothing.
        const QString list = QStringLiteral("%1,%2").arg(f.co.storage1).arg(other.storage1);
        const ResultSet st = proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .ShopStorage_id = list}).resultSet(0);
        QCOMPARE(st.rowCount(), 1);
        QCOMPARE(st.value(0, QStringLiteral("Product_ID")).toLongLong(), f.product1);
        // With nothing but a foreign storage in the list the result is empty. It must not fall
        // back to all storages, as it would if the list were filtered first and an empty list then
        // meant no filter.
        QCOMPARE(proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .ShopStorage_id = QString::number(other.storage1)})
                     .resultSet(0)
                     .rowCount(),
                 0);
        for (int type = 0; type <= 5; ++type)
            QCOMPARE(proc::Report_Statistics_StorageFinancial(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .Type = type}).resultSet(0).rowCount(), 1);
        QCOMPARE(proc::Report_Statistics_StorageFinancial(f.db(), {.User_id = f.co.user, .CalendarStorage_id = j, .ShopStorage_ID = QString::number(other.storage1)})
                     .resultSet(0)
                     .rowCount(),
                 0);
        // A salesman of theirs on a ledger row of ours (as a stray id) is never listed.
        const qint64 theirs = salesman(other.company, other.shop1, u8("Ξένος"), QStringLiteral("50"));
        const qint64 ledger = f.kind(1, QStringLiteral("ΤΙΜ"), {{5, u'+'}});
        // The ledger row belongs to our company and has a value of 100, so the company filter on
        // the ledger lets it through. The report must also check the company of the salesman,
        // otherwise he would be listed with that turnover.
        f.db().exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                                   " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_NetValue, CustomerTransaction_Salesman_id)"
                                   " VALUES (:c, :d, :cu, 1, :k, 100, :s)"),
                    {{QStringLiteral("c"), f.co.company}, {QStringLiteral("d"), f.date}, {QStringLiteral("cu"), f.customer}, {QStringLiteral("k"), ledger},
                     {QStringLiteral("s"), theirs}});
        QCOMPARE(proc::Report_SalesmenTzirosCommisions(f.db(), {.User_id = f.co.user, .Type = 0}).resultSet(0).rowCount(), 0);
        // Their ids as filters are refused before anything runs.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Report_SalesmenTzirosCommisions(f.db(), {.User_id = f.co.user, .Type = 0, .Salesman_id = theirs}));
        const qint64 theirCategory = category(other.company, u8("Ξένη"), QStringLiteral("1"));
        // The macro passes only if the call throws DbError. A foreign category must raise the
        // error; an empty result would not be enough.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Report_Statistika_Storage(f.db(), {.User_id = f.co.user, .ProductCategory_id = theirCategory}));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output is
// included after it; without it the meta-object code and the list of test slots would be missing.
KOVIRA_DB_TEST_MAIN(SalesStatisticsTest)
#include "tdb_sales_statistics.moc"
