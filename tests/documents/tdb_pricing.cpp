// Line pricing against the database: price levels, quantity tiers, VAT categories under
// the document's VAT regime, agreements over policies, the lookups' return codes, the
// line and header values of the pricing model, and that one company never sees another's.
//
// Fixture: two companies with VAT states of two classes (0 normal, 1 reduced), product categories
// of every VAT category, a manufacturer with a type, customer groups, customers and
// document codes, and helpers to add products, agreements and policies.
#include "core/types/Money.h"
#include "database/Database.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include "database/Procedure.h"
#include "documents/model/pricing/DocumentPricing.h"
#include "documents/procedures/pricing/PricingRules.h"

#include <QTest>

#include <QHash>
#include <QSqlQuery>

#include <memory>

namespace kovira::test {

// Literals with Greek text are UTF-8 in the source, and reading them as Latin-1 would garble them.
// The helper serves column names, data and expected messages as well as whole statements.
inline QString sql(const char *text) { return QString::fromUtf8(text); }

// Holds the row ids of one company, filled in once by PricingFixture::company(). The ids mean
// something only in the database they were made in, so they must not be kept beyond one setUp().
struct PricingCompany {
    CompanyFixture f;
    QHash<QString, qint64> vat;       // "0/1" class 0 category 1 … "1/10"
    // A regime is named by the id of a VAT state row, so these three repeat the entries "0/1",
    // "1/1" and "0/10" of vat.
    qint64 regimeNormal = 0, regimeReduced = 0, regimeExempt = 0;
    QHash<int, qint64> category;      // by VAT category 1, 2, 3, 10
    // The type is a child row of the manufacturer. Products get both ids, so that price policies
    // can be matched on category, manufacturer and type.
    qint64 manufacturer = 0, type = 0;
    qint64 group = 0, group2 = 0;
    qint64 customer = 0;              // in group
    qint64 plain = 0;                 // no group, no agreements
    qint64 sales = 0, purchases = 0;  // document codes
};

// Owns the test database and the two companies in it. Both are built by the same function and
// differ only in name and code, so a lookup that mixes them up finds a fitting row of the wrong
// company and the tests notice.
struct PricingFixture {
    std::unique_ptr<TestDatabase> tdb;
    PricingCompany a, b;

    // Valid only between setUp() and the reset of tdb; outside that span the pointer is null.
    Database &db() { return tdb->db(); }

    // Inserts one row and returns its key through RETURNING. The table, key and column names
    // become part of the statement and must be the test's own literals; the values are bound.
    qint64 insert(const QString &table, const QString &key, const QVariantMap &values)
    {
        QStringList cols, marks;
        Binds binds;
        int i = 0;
        // Column and mark are added in the same step and so stay paired. Two values give "(a,b)
        // VALUES (:v0,:v1)", in the map's key order and not in the order they were written.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":v%1").arg(i);
            binds.add(QStringLiteral("v%1").arg(i), it.value());
        }
        // The call of arg() with several strings replaces all marks in one pass, so a '%' in an
        // earlier argument is not taken for a later mark.
        return db().scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4").arg(table, cols.join(u','), marks.join(u','), key), binds)
            .toLongLong();
    }

    // The new database must exist before the companies are made, as company() writes through db().
    // Each call replaces all ids held in a and b.
    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        a = company(sql("Εταιρεία Α"), sql("A"));
        b = company(sql("Εταιρεία Β"), sql("B"));
    }

    // Builds a company from the top down, because later rows need the ids of earlier ones: the
    // company first, then VAT states and categories, the manufacturer before its type, the groups
    // before the customer that belongs to one.
    PricingCompany company(const QString &name, const QString &code)
    {
        PricingCompany c;
        c.f = makeCompany(db(), name, code);
        // Each entry is class, category and percentage. For categories 1 to 3 all six percentages
        // differ, so a percentage alone tells which state was found. Category 10 is 0 in both
        // classes and must be told apart by its id.
        const QList<std::tuple<int, int, const char *>> states{{0, 1, "24"}, {0, 2, "13"}, {0, 3, "6"}, {0, 10, "0"},
                                                               {1, 1, "17"}, {1, 2, "9"},  {1, 3, "4"}, {1, 10, "0"}};
        for (const auto &[klass, basic, pct] : states)
            c.vat.insert(QStringLiteral("%1/%2").arg(klass).arg(basic),
                         insert(sql("Vatstates"), sql("vatstate_id"),
                                {{sql("Vatstate_Company_ID"), c.f.company},
                                 {sql("vatstate_percentage"), QString::fromLatin1(pct)},
                                 {sql("vatstate_title"), QStringLiteral("ΦΠΑ %1%").arg(QString::fromLatin1(pct))},
                                 {sql("vatstate_type"), klass},
                                 {sql("vatstate_basictype"), basic}}));
        // The tests use a regime for its class: "1/1" with a product of category 3 leads to state
        // "1/3". The exempt regime has category 10 itself and gives "0/10" even to a product of
        // category 1.
        c.regimeNormal = c.vat.value(sql("0/1"));
        c.regimeReduced = c.vat.value(sql("1/1"));
        c.regimeExempt = c.vat.value(sql("0/10"));
        // The categories get only a VAT category and no VAT state of their own, so the state has
        // to be found through the regime. A test that wants a fixed state sets it afterwards.
        for (int basic : {1, 2, 3, 10})
            c.category.insert(basic, insert(sql("ProductsCategories"), sql("productcategory_id"),
                                            {{sql("productCategory_Company_ID"), c.f.company},
                                             {sql("productcategory_title"), QStringLiteral("Κατηγορία %1").arg(basic)},
                                             {sql("productcategory_VatstateBasicType"), basic}}));
        c.manufacturer = insert(sql("ProductsManufacturers"), sql("manufacturer_id"),
                                {{sql("manufacturer_company_id"), c.f.company}, {sql("manufacturer_name"), sql("Κατασκευαστής")}});
        c.type = insert(sql("ProductsManufacturersTypes"), sql("ManufacturerType_id"),
                        {{sql("ManufacturerType_ProductManufacturer_id"), c.manufacturer}, {sql("ManufacturerType_Title"), sql("Σειρά")}});
        // The order of these two matters to allGroupsAndEveryScratchLine(), which expects this
        // group in the first result row and group2 in the second.
        c.group = insert(sql("CustomersGroups"), sql("CustomerGroup_id"), {{sql("CustomerGroup_company_id"), c.f.company}, {sql("CustomerGroup_title"), sql("Χονδρική")}});
        c.group2 = insert(sql("CustomersGroups"), sql("CustomerGroup_id"), {{sql("CustomerGroup_company_id"), c.f.company}, {sql("CustomerGroup_title"), sql("Λιανική")}});
        // The code is built from the company's, "A-C1" for the first company, and
        // partyLookupByCode() searches for just that text.
        c.customer = insert(sql("Customers"), sql("Customer_id"),
                            {{sql("Customer_Company_ID"), c.f.company}, {sql("Customer_CustomerType"), 1}, {sql("Customer_Code"), code + sql("-C1")},
                             {sql("Customer_Lastname"), sql("Παπαδόπουλος")}, {sql("Customer_CustomerGroup_id"), c.group},
                             {sql("Customer_Shop_id"), c.f.shop1}});
        c.plain = insert(sql("Customers"), sql("Customer_id"),
                         {{sql("Customer_Company_ID"), c.f.company}, {sql("Customer_CustomerType"), 1}, {sql("Customer_Code"), code + sql("-C2")},
                          {sql("Customer_Lastname"), sql("Γεωργίου")}, {sql("Customer_Shop_id"), c.f.shop1}});
        c.sales = insert(sql("VouchersCodes"), sql("vouchercode_id"),
                         {{sql("vouchercode_company_id"), c.f.company}, {sql("vouchercode_Type"), 1}, {sql("vouchercode_shortcut"), sql("ΤΔΑ")}});
        c.purchases = insert(sql("VouchersCodes"), sql("vouchercode_id"),
                             {{sql("vouchercode_company_id"), c.f.company}, {sql("vouchercode_Type"), 2}, {sql("vouchercode_shortcut"), sql("ΤΙΜ")}});
        return c;
    }

    // A product of the company in VAT category `basic`, with the manufacturer and type.
    qint64 product(const PricingCompany &c, const QString &code, const QVariantMap &more = {}, int basic = 1)
    {
        // The retail price is chosen to divide evenly: 12.40 with 24 % VAT is 10.00 without it.
        // The measure is 1 for every product, and productFillsTheLine() expects it back.
        QVariantMap v{{sql("product_company_id"), c.f.company},
                      {sql("product_code"), code},
                      {sql("product_title"), sql("Είδος ") + code},
                      {sql("product_typos"), sql("Τύπος ") + code},
                      {sql("product_productcategory_id"), c.category.value(basic)},
                      {sql("product_manufacturer_id"), c.manufacturer},
                      {sql("product_manufacturerType_id"), c.type},
                      {sql("product_measures_id"), 1},
                      {sql("product_priceLianikhs"), sql("12.40")},
                      {sql("product_priceXodrikhs"), sql("8.00")}};
        // An entry in more replaces a default only when its key is spelled the same, as map keys
        // distinguish case while SQL column names do not. "Product_Title" would not replace
        // "product_title" but name the column a second time.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            v.insert(it.key(), it.value());
        return insert(sql("Products"), sql("product_id"), v);
    }

    // The helpers fill in no defaults, so a column left out of values stays as the table has it.
    // Several tests depend on that, for instance by leaving out the price or the price level.
    qint64 groupAgreement(const QVariantMap &values) { return insert(sql("CustomersGroupsAgreements"), sql("CustomerGroupAgreement_id"), values); }
    qint64 bp(const QVariantMap &values) { return insert(sql("BPs"), sql("BP_id"), values); }
    qint64 bpLine(const QVariantMap &values) { return insert(sql("BpsDiscounts"), sql("BPDiscount_id"), values); }
    qint64 customerAgreement(const QVariantMap &values) { return insert(sql("CustomersAgreements"), sql("CustomerAgreement_id"), values); }

    // A per-user parameter with the company's template row it needs.
    void parameter(qint64 user, const QString &code, const QString &value)
    {
        // The company is read from the user's own row, so an unknown user adds nothing. NOT EXISTS
        // keeps a second call from adding the template again. The code is bound twice, once for
        // the new row and once for the check.
        db().exec(sql("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code)"
                      " SELECT Security_User_Company_ID, 'user', :c FROM Security_Users WHERE Security_User_id = :u"
                      " AND NOT EXISTS (SELECT 1 FROM Parameters p WHERE p.parameter_type = 'user' AND p.parameter_code = :c2"
                      " AND p.parameter_company_id = Security_Users.Security_User_Company_ID)"),
                  {{sql("c"), code}, {sql("u"), user}, {sql("c2"), code}});
        // The user's old value goes first, so that one row per user and code remains after the
        // insert below, even when a test sets the parameter twice.
        db().exec(sql("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
                  {{sql("u"), user}, {sql("c"), code}});
        db().exec(sql("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                      " Security_UserParameter_Value1) VALUES (:u, :c, :v)"),
                  {{sql("u"), user}, {sql("c"), code}, {sql("v"), value}});
    }
};

inline Money money(const QVariant &v) { return Money::fromVariant(v); }
inline Money money(const char *text) { return Money::fromString(QString::fromLatin1(text)); }

} // namespace kovira::test

using namespace kovira;
using namespace kovira::test;
using namespace kovira::docs::pricing;

namespace {

// Turns the first row of the first result set into a map from column name to value. With no result
// set or no row the map is empty. The names keep the spelling the procedure gave them, which one
// test checks.
QVariantMap row0(const ProcResult &r)
{
    QVariantMap m;
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
        return m;
    const ResultSet &rs = r.resultSet(0);
    for (int c = 0; c < rs.columns.size(); ++c)
        m.insert(rs.columns.at(c), rs.rows.at(0).at(c));
    return m;
}

// The codes are sorted, so a comparison does not depend on the order the lookup returns. No result
// set and no rows both give an empty list.
QStringList codesOf(const ProcResult &r)
{
    QStringList out;
    if (r.resultSets.isEmpty())
        return out;
    for (int i = 0; i < r.resultSet(0).rowCount(); ++i)
        out << r.resultSet(0).value(i, sql("product_Code")).toString();
    out.sort();
    return out;
}

} // namespace

// Most tests call a procedure by name through db(); those about lines and headers use LinePricer
// and SetCustomersValues on top. Unless a test is about refusal, user, customer, group and product
// all come from company a.
class TestPricing : public QObject {
    Q_OBJECT

    PricingFixture fx;

    Database &db() { return fx.db(); }

    // Every price column gets a different amount, so the result tells which column was read.
    // Retail 12.40 and wholesale 8.00 come from the defaults of fx.product().
    qint64 pricedProduct(const QString &code)
    {
        return fx.product(fx.a, code,
                          {{sql("product_priceLastSale"), sql("9.50")},
                           {sql("product_priceLastBuy"), sql("5.25")},
                           {sql("product_ProodeftikhImport"), sql("4.10")},
                           {sql("product_ProodeftikhExport"), sql("9.90")},
                           {sql("product_price01"), sql("1.11")},
                           {sql("product_price03"), sql("20.00")},
                           {sql("product_price05"), sql("7.77")},
                           {sql("product_price20"), sql("3.33")}});
    }

    // The return value tells where the price came from: 0 nothing found, 1 a policy, 2 a group
    // agreement, 3 a customer agreement, -2 a price level without a name, -3 a missing fixed
    // price. A group of 0 means that the customer has none.
    ProcResult bps(qint64 user, qint64 customer, qint64 group, qint64 product, const char *quantity)
    {
        return db().call(sql("Voucher_ProductBPs"), {{sql("@User_id"), user},
                                                     {sql("@Customer_id"), customer},
                                                     {sql("@CustomerGroup_id"), group},
                                                     {sql("@Product_id"), product},
                                                     {sql("@Quantity"), money(quantity).toDouble()},
                                                     {sql("@Title"), QString()}});
    }

    // Search type 1 looks by text, with the product id left at 0. Other tests call the same
    // procedure with type 0 to fetch one product by id.
    ProcResult search(qint64 user, qint64 company, const QString &text)
    {
        return db().call(sql("SelectProduct4Voucher"), {{sql("@Company_id"), company},
                                                        {sql("@User_ID"), user},
                                                        {sql("@Product_ID"), 0},
                                                        {sql("@Product_SearchString"), text},
                                                        {sql("@Search_Type"), 1}});
    }

    // The starting point for a line: a sale to the grouped customer, policies on, retail prices
    // and the normal regime. Without any policy or agreement a line then gets 12.40 and 24 %.
    // Tests change single fields before they build the LinePricer.
    LinePricingContext salesContext()
    {
        LinePricingContext c;
        c.Company_ID = fx.a.f.company;
        c.User_ID = fx.a.f.user;
        c.VoucherCustomer_Type = 1;
        c.VoucherCode_id = fx.a.sales;
        c.VoucherCode_ProductDescription_id = 1;
        c.VoucherCode_Bps = true;
        c.VoucherCodeShop_Defaultprice = sql("Λιανικής");
        c.voucher_vatstate_id = fx.a.regimeNormal;
        c.Customer_id = fx.a.customer;
        c.CustomerGroup_id = fx.a.group;
        c.currencySymbol = sql("€");
        return c;
    }

private slots:
    void init() { fx.setUp(); }
    // Drops the database after every test and data row. The ids in fx.a and fx.b are stale from
    // here until the next init().
    void cleanup() { fx.tdb.reset(); }

    // ---- price levels

    void namedLevelGivesItsPrice_data()
    {
        // Level names are accepted in Greek and in English, and both spellings must give the same
        // price.
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("retail") << sql("Λιανικής") << sql("12.40");
        QTest::newRow("retail english") << sql("Retail") << sql("12.40");
        QTest::newRow("wholesale") << sql("Χονδρικής") << sql("8.00");
        QTest::newRow("wholesale english") << sql("Wholesale") << sql("8.00");
        // In this procedure the final price is the price of the last sale, 9.50. It is given no
        // side, so it cannot choose between buying and selling as the line pricing below does.
        QTest::newRow("final: last sale") << sql("Τελ.Τιμή") << sql("9.50");
        QTest::newRow("final english") << sql("Final Price") << sql("9.50");
        QTest::newRow("zero") << sql("Μηδενική") << sql("0");
        QTest::newRow("zero english") << sql("Zero") << sql("0");
        QTest::newRow("numbered 05") << sql("Τιμή05") << sql("7.77");
        QTest::newRow("numbered english 05") << sql("Price05") << sql("7.77");
        QTest::newRow("numbered 01") << sql("Τιμή01") << sql("1.11");
        QTest::newRow("numbered 20") << sql("Τιμή20") << sql("3.33");
        // Numbered levels run from 01 to 20. The name with 21 has the right form but no column,
        // and gives 0 like an unknown name.
        QTest::newRow("numbered 21 is no level") << sql("Τιμή21") << sql("0");
        // The average comes from the export column here, 9.90. For a sale the line pricing reads
        // the import column instead and gets 4.10.
        QTest::newRow("average: sales average") << sql("Μέση τιμή") << sql("9.90");
        QTest::newRow("average english") << sql("Average") << sql("9.90");
        QTest::newRow("unknown") << sql("Κάτι άλλο") << sql("0");
    }
    void namedLevelGivesItsPrice()
    {
        QFETCH(QString, level);
        QFETCH(QString, expected);
        const qint64 p = pricedProduct(sql("P1"));
        const ProcResult r = db().call(sql("SelectProductDefaultPrice"), {{sql("@User_id"), fx.a.f.user}, {sql("@Product_ID"), p}, {sql("@DefaultPrice"), level}});
        // The return value is 1 even for unknown levels, so a caller cannot tell an unknown level
        // from one whose price is 0.
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(money(r.output(sql("@tempPrice"))), money(expected.toLatin1().constData()));
    }

    // The same level can mean different columns for a sale (side 1) and a purchase (side 2): the
    // final price is 9.50 against 5.25, the average 4.10 against 9.90.
    void linePriceFollowsLevelSideAndVatInclusion_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("vatCalculate");
        QTest::addColumn<QString>("expected"); // "" the price stays as it was (3.00)
        QTest::newRow("retail sale") << sql("Λιανικής") << 1 << false << sql("12.40");
        // When catalogue prices include VAT, the line's percentage is taken out of them: 12.40 /
        // 1.24 = 10.00.
        QTest::newRow("retail sale, catalogue price with VAT") << sql("Λιανικής") << 1 << true << sql("10.00");
        QTest::newRow("final price sale: last sale") << sql("Τελ.Τιμή") << 1 << false << sql("9.50");
        QTest::newRow("final price purchase: last buy") << sql("Final Price") << 2 << false << sql("5.25");
        QTest::newRow("average sale: import average") << sql("Μέση τιμή") << 1 << false << sql("4.10");
        QTest::newRow("average purchase: export average") << sql("Average") << 2 << false << sql("9.90");
        QTest::newRow("Τιμή05") << sql("Τιμή05") << 1 << false << sql("7.77");
        QTest::newRow("Price05") << sql("Price05") << 2 << false << sql("7.77");
        QTest::newRow("zero") << sql("Zero") << 1 << false << sql("0");
        // An unknown name leaves the line's 3.00 alone, unlike SelectProductDefaultPrice, which
        // gives 0. An empty expectation stands for this, because "0" is already used for the zero
        // level.
        QTest::newRow("unknown level keeps the price") << sql("Άγνωστο") << 1 << false << QString();
    }
    void linePriceFollowsLevelSideAndVatInclusion()
    {
        QFETCH(QString, level);
        QFETCH(int, side);
        QFETCH(bool, vatCalculate);
        QFETCH(QString, expected);
        const qint64 p = pricedProduct(sql("P1"));
        LinePricingContext c = salesContext();
        c.VoucherCustomer_Type = side;
        c.VoucherCode_VatCalculate = vatCalculate;
        c.VoucherCodeShop_Defaultprice = level;
        c.VoucherDiscount_Percentage = Money(5);
        LinePricer pricer(db(), c);
        // The line starts with a price no column holds, so an untouched price can be recognised.
        // The 24 % must be in the line beforehand, as the row with VAT included is worked out with
        // it.
        QVariantMap line{{sql("voucherdetail_productprice"), money("3.00").toVariant()},
                         {sql("voucherdetail_vatstate_percentage"), Money(24).toVariant()}};
        QStringList messages;
        QVERIFY(pricer.SetProductPrice(pricer.productById(p), line, messages));
        QCOMPARE(money(line.value(sql("voucherdetail_productprice"))), expected.isEmpty() ? money("3.00") : money(expected.toLatin1().constData()));
        // The document's discount goes into the line's first discount in every row, even where the
        // level is unknown and the price stays.
        QCOMPARE(money(line.value(sql("voucherdetail_discountpercentage1"))), Money(5));
        QVERIFY(messages.isEmpty());
    }

    // Without a price level the method returns false and leaves the line as it was: the price
    // stays at 3.00 and the discount column is not even added. The reason is handed back in
    // messages.
    void missingPriceLevelStopsAndTellsIt()
    {
        const qint64 p = pricedProduct(sql("P1"));
        LinePricingContext c = salesContext();
        c.VoucherCodeShop_Defaultprice.clear();
        LinePricer pricer(db(), c);
        QVariantMap line{{sql("voucherdetail_productprice"), money("3.00").toVariant()}};
        QStringList messages;
        QVERIFY(!pricer.SetProductPrice(pricer.productById(p), line, messages));
        QCOMPARE(messages, QStringList{sql("Δεν έχετε επιλέξει τύπο παραστατικού και επίπεδο τιμών")});
        QCOMPARE(money(line.value(sql("voucherdetail_productprice"))), money("3.00"));
        QVERIFY(!line.contains(sql("voucherdetail_discountpercentage1")));
    }

    // ---- VAT

    void vatStateFollowsCategoryRegimeAndLinks_data()
    {
        // The expected state is worked out from several sources. The rows change one source at a
        // time against the plain case of category 1 under the normal regime, then set two against
        // each other to show which one wins.
        QTest::addColumn<int>("basic");        // the product category's VAT category
        QTest::addColumn<QString>("regime");   // normal, reduced, exempt, none, foreign
        QTest::addColumn<int>("link");         // -1 no link, 0 a link without category, else its category
        QTest::addColumn<QString>("party");    // none, plain, noVatDiscount, exclude9
        QTest::addColumn<QString>("forced");   // the category's own state ("" none)
        QTest::addColumn<QString>("state");    // expected "class/category", "" none
        QTest::addColumn<QString>("pct");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("exclude");
        QTest::newRow("category 1, normal") << 1 << sql("normal") << -1 << sql("plain") << QString() << sql("0/1") << sql("24") << false << 0;
        QTest::newRow("category 2, normal") << 2 << sql("normal") << -1 << sql("plain") << QString() << sql("0/2") << sql("13") << false << 0;
        QTest::newRow("category 3, reduced") << 3 << sql("reduced") << -1 << sql("none") << QString() << sql("1/3") << sql("4") << false << 0;
        QTest::newRow("category 1, exempt regime") << 1 << sql("exempt") << -1 << sql("plain") << QString() << sql("0/10") << sql("0") << false << 0;
        QTest::newRow("category 10, reduced regime") << 10 << sql("reduced") << -1 << sql("plain") << QString() << sql("1/10") << sql("0") << false << 0;
        // The link between document code and product category replaces the product's VAT category:
        // category 2 in class 0 gives 13 %. It also brings its own exemption, which the test
        // always sets to 7.
        QTest::newRow("code link to category 2") << 1 << sql("normal") << 2 << sql("plain") << QString() << sql("0/2") << sql("13") << true << 7;
        // A customer with noVatDiscount set is left out of the link rule altogether: the state is
        // that of category 1 again, the exemption 0 and the linked mark false.
        QTest::newRow("link ignored for a party outside the rules") << 1 << sql("normal") << 2 << sql("noVatDiscount") << QString() << sql("0/1") << sql("24") << false << 0;
        // The link still chooses the state, but the customer's exemption 9 replaces the link's 7.
        // The next row shows that the 9 applies without a link too and leaves the state alone.
        QTest::newRow("party's exemption over the link's") << 1 << sql("normal") << 2 << sql("exclude9") << QString() << sql("0/2") << sql("13") << true << 9;
        QTest::newRow("party's exemption alone") << 1 << sql("normal") << -1 << sql("exclude9") << QString() << sql("0/1") << sql("24") << false << 9;
        // A link row counts as soon as it exists. With its category empty there is nothing to
        // match, so no state is found and the percentage is 0, yet the mark and the exemption are
        // still returned.
        QTest::newRow("link without category finds no state") << 1 << sql("normal") << 0 << sql("plain") << QString() << QString() << sql("0") << true << 7;
        QTest::newRow("link to 10 under normal regime") << 1 << sql("normal") << 10 << sql("plain") << QString() << sql("0/10") << sql("0") << true << 7;
        // A state set on the product category is used as it stands: "1/2" with 9 %, though the
        // regime is of class 0 and the category's VAT category is 1.
        QTest::newRow("category's own state wins") << 1 << sql("normal") << -1 << sql("plain") << sql("1/2") << sql("1/2") << sql("9") << false << 0;
        QTest::newRow("no regime") << 1 << sql("none") << -1 << sql("plain") << QString() << QString() << sql("0") << false << 0;
        // The expected values of this row are never compared, as the call throws and the test
        // returns first.
        QTest::newRow("another company's regime") << 1 << sql("foreign") << -1 << sql("plain") << QString() << QString() << sql("0") << false << 0;
    }
    void vatStateFollowsCategoryRegimeAndLinks()
    {
        QFETCH(int, basic);
        QFETCH(QString, regime);
        QFETCH(int, link);
        QFETCH(QString, party);
        QFETCH(QString, forced);
        QFETCH(QString, state);
        QFETCH(QString, pct);
        QFETCH(bool, linked);
        QFETCH(int, exclude);
        const qint64 category = fx.a.category.value(basic);
        if (!forced.isEmpty())
            db().exec(sql("UPDATE ProductsCategories SET ProductCategory_VatState_ID = :s WHERE productcategory_id = :c"),
                      {{sql("s"), fx.a.vat.value(forced)}, {sql("c"), category}});
        // A link of 0 is stored as NULL through an empty QVariant, which keeps "link without a
        // category" apart from -1, where no link row is made.
        if (link >= 0)
            fx.insert(sql("VouchersCodesConnectProductCategories"), sql("VoucherCodesConnectProductCategories_id"),
                      {{sql("VoucherCodesConnectProductCategories_VoucherCode_id"), fx.a.sales},
                       {sql("VoucherCodesConnectProductCategories_ProductCategory_id"), category},
                       {sql("VoucherCodesConnectProductCategories_VatstateBasicType"), link == 0 ? QVariant() : QVariant(link)},
                       {sql("VoucherCodesConnectProductCategories_VatExclude_id"), 7}});
        // An id of 0 stands for a document without a party. The other cases make a new customer,
        // so the customers of the fixture keep their settings.
        qint64 customer = 0;
        if (party != sql("none"))
            customer = fx.insert(sql("Customers"), sql("Customer_id"),
                                 {{sql("Customer_Company_ID"), fx.a.f.company},
                                  {sql("Customer_CustomerType"), 1},
                                  {sql("Customer_Lastname"), party},
                                  {sql("Customer_noVatDiscount"), party == sql("noVatDiscount") ? 1 : 0},
                                  {sql("Customer_vatexclude_id"), party == sql("exclude9") ? 9 : 0}});
        const qint64 p = fx.product(fx.a, sql("V1"), {}, basic);
        const qint64 regimeId = regime == sql("normal")    ? fx.a.regimeNormal
                              : regime == sql("reduced")   ? fx.a.regimeReduced
                              : regime == sql("exempt")    ? fx.a.regimeExempt
                              : regime == sql("foreign")   ? fx.b.regimeNormal
                                                           : 0;
        // This case leaves before the main call, because a refusal comes as an exception and gives
        // no output values to compare.
        if (regime == sql("foreign")) { // another company's regime is refused
            QVERIFY_THROWS_EXCEPTION(DbError, db().call(sql("Voucher_GetVatstatePercentage"),
                                                        {{sql("@User_id"), fx.a.f.user}, {sql("@VatstateKathestws"), regimeId}, {sql("@Product_id"), p}}));
            return;
        }
        const ProcResult r = db().call(sql("Voucher_GetVatstatePercentage"), {{sql("@User_id"), fx.a.f.user}, {sql("@VatstateKathestws"), regimeId},
                                                                             {sql("@Customer_id"), customer},
                                                                             {sql("@Product_id"), p},
                                                                             {sql("@VoucherCode_id"), fx.a.sales},
                                                                             {sql("@Vatstate_id"), 0},
                                                                             {sql("@Percentage"), 0}});
        QCOMPARE(r.returnValue, 1);
        // When no state is found the output is 0, which no stored state can match here, as the
        // expected id otherwise comes from a row just inserted.
        QCOMPARE(r.output(sql("@Vatstate_id")).toLongLong(), state.isEmpty() ? 0 : fx.a.vat.value(state));
        QCOMPARE(money(r.output(sql("@Percentage"))), money(pct.toLatin1().constData()));
        QCOMPARE(r.output(sql("@UseOfVoucherCodesConnectToCategories")).toBool(), linked);
        QCOMPARE(r.output(sql("@VatExclude_id")).toInt(), exclude);
    }

    // Both lines qualify for the note, but only the first one filled may ask for it. The same
    // LinePricer has to fill both, since only the object the two calls share can tell that a line
    // came before.
    void article39NoteIsAddedOncePerForm()
    {
        fx.insert(sql("VouchersCodesConnectProductCategories"), sql("VoucherCodesConnectProductCategories_id"),
                  {{sql("VoucherCodesConnectProductCategories_VoucherCode_id"), fx.a.sales},
                   {sql("VoucherCodesConnectProductCategories_ProductCategory_id"), fx.a.category.value(1)},
                   {sql("VoucherCodesConnectProductCategories_VatstateBasicType"), 10}});
        const qint64 p1 = fx.product(fx.a, sql("L1")), p2 = fx.product(fx.a, sql("L2"));
        LinePricer pricer(db(), salesContext());
        const LineFill first = pricer.fillLine(pricer.productById(p1));
        const LineFill second = pricer.fillLine(pricer.productById(p2));
        QVERIFY(first.addArticle39Note);
        QVERIFY(!second.addArticle39Note);
        // The second line is still taxed like the first and gets the state "0/10"; only the note
        // is held back.
        QCOMPARE(second.line.value(sql("voucherdetail_vatstate_id")).toLongLong(), fx.a.vat.value(sql("0/10")));
        // The note goes in front of the remarks already there, on a line of its own, and they are
        // kept.
        QCOMPARE(withArticle39Note(sql("Σημείωση")), sql("Άρθρο 39α, υπόχρεος για την καταβολή του φόρου είναι ο αγοραστής. \nΣημείωση"));
    }

    // ---- group agreements

    void groupAgreementReturnCodes_data()
    {
        // The return codes are 1 for a price or discount found, -1 for no agreement, -2 for an
        // unnamed level, -3 for a missing price and -4 when several rows exist but the quantity
        // reaches none of them.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("title");
        QTest::newRow("no agreement") << sql("none") << sql("1") << -1 << sql("0") << sql("0") << QString();
        // A row for the product itself is preferred even when it is inactive: the active category
        // row with its 4 % is not used in its place.
        QTest::newRow("inactive product row hides the category rows") << sql("inactive") << sql("1") << -1 << sql("0") << sql("0") << QString();
        QTest::newRow("category and manufacturer row") << sql("category") << sql("1") << 1 << sql("4") << sql("0") << QString();
        QTest::newRow("tiers 10/50, quantity 5") << sql("tiers") << sql("5") << -4 << sql("0") << sql("0") << QString();
        // With a single candidate its minimum is not applied: 3 pieces get the 5 % of a row that
        // asks for 10. Compare the row above, where two tiers exist and 5 pieces get nothing.
        QTest::newRow("one candidate above its minimum: taken") << sql("single") << sql("3") << 1 << sql("5") << sql("0") << QString();
        QTest::newRow("tiers 10/50, quantity 20") << sql("tiers") << sql("20") << 1 << sql("5") << sql("0") << sql("Από 10");
        // The minimum is inclusive, so exactly 50 pieces reach the upper tier. Both tiers fit that
        // quantity, and the higher minimum is the one taken.
        QTest::newRow("tiers 10/50, quantity 50") << sql("tiers") << sql("50") << 1 << sql("8") << sql("0") << sql("Από 50");
        // 7.77 x 0.9 = 6.993, which comes back rounded to 6.99.
        QTest::newRow("level Τιμή05 × 0.9") << sql("level") << sql("1") << 1 << sql("2") << sql("6.99") << QString();
        // The discount of 2 is returned along with the error code, here and in the next row. A
        // caller must look at the code before using the other values.
        QTest::newRow("level not named") << sql("nolevel") << sql("1") << -2 << sql("2") << sql("0") << QString();
        QTest::newRow("fixed price 0") << sql("noprice") << sql("1") << -3 << sql("2") << sql("0") << QString();
        // The ratio applies to a fixed price as well: 20 x 0.75 = 15.00.
        QTest::newRow("fixed price × ratio") << sql("fixed") << sql("1") << 1 << sql("0") << sql("15.00") << QString();
    }
    void groupAgreementReturnCodes()
    {
        QFETCH(QString, setup);
        QFETCH(QString, quantity);
        QFETCH(int, code);
        QFETCH(QString, discount);
        QFETCH(QString, price);
        QFETCH(QString, title);
        const qint64 p = pricedProduct(sql("G1"));
        const qint64 g = fx.a.group;
        // The map is taken by value because the group id is added to it; the caller's map, such as
        // categoryRow, stays as it was.
        auto agreement = [&](QVariantMap v) {
            v.insert(sql("CustomerGroupAgreement_CustomerGroup_id"), g);
            fx.groupAgreement(v);
        };
        const QVariantMap forProduct{{sql("CustomerGroupAgreement_Product_id"), p}};
        auto with = [](QVariantMap base, const QVariantMap &more) {
            for (auto it = more.constBegin(); it != more.constEnd(); ++it)
                base.insert(it.key(), it.value());
            return base;
        };
        // Names category and manufacturer but no product, so it fits G1 only by its kind. The
        // discount of 4 is used nowhere else here and shows that this row was chosen.
        const QVariantMap categoryRow{{sql("CustomerGroupAgreement_ProductCategory_id"), fx.a.category.value(1)},
                                      {sql("CustomerGroupAgreement_Manufacturer_id"), fx.a.manufacturer},
                                      {sql("CustomerGroupAgreement_PriceType"), 0},
                                      {sql("CustomerGroupAgreement_Discount"), 4}};
        if (setup == sql("inactive")) {
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_isActive"), 0}, {sql("CustomerGroupAgreement_Discount"), 9}}));
            agreement(categoryRow);
        } else if (setup == sql("category")) {
            agreement(categoryRow);
        } else if (setup == sql("tiers")) {
            // The tier of 50 is inserted before the tier of 10, so a lookup that just took the
            // first or the last row would fail one of the two quantities.
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_MinQuantity"), 50}, {sql("CustomerGroupAgreement_Discount"), 8},
                                        {sql("CustomerGroupAgreement_PriceType"), 0}, {sql("CustomerGroupAgreement_Product_ToBeCalled"), sql("Από 50")}}));
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_MinQuantity"), 10}, {sql("CustomerGroupAgreement_Discount"), 5},
                                        {sql("CustomerGroupAgreement_PriceType"), 0}, {sql("CustomerGroupAgreement_Product_ToBeCalled"), sql("Από 10")}}));
        } else if (setup == sql("single")) {
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_MinQuantity"), 10}, {sql("CustomerGroupAgreement_Discount"), 5},
                                        {sql("CustomerGroupAgreement_PriceType"), 0}}));
        } else if (setup == sql("level")) {
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_PriceType"), 1}, {sql("CustomerGroupAgreement_DefaultPrice"), sql("Τιμή05")},
                                        {sql("CustomerGroupAgreement_Ratio"), sql("0.9")}, {sql("CustomerGroupAgreement_Discount"), 2}}));
        } else if (setup == sql("nolevel")) {
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_PriceType"), 1}, {sql("CustomerGroupAgreement_Discount"), 2}}));
        } else if (setup == sql("noprice")) {
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_PriceType"), 2}, {sql("CustomerGroupAgreement_Price"), 0},
                                        {sql("CustomerGroupAgreement_Discount"), 2}}));
        } else if (setup == sql("fixed")) {
            agreement(with(forProduct, {{sql("CustomerGroupAgreement_PriceType"), 2}, {sql("CustomerGroupAgreement_Price"), 20},
                                        {sql("CustomerGroupAgreement_Ratio"), sql("0.75")}}));
        }
        // The setup "none" matches no branch above and arrives here without any agreement.
        const ProcResult r = db().call(sql("SelectProductInCustomersGroupsAgreements"),
                                       {{sql("@User_id"), fx.a.f.user}, {sql("@CustomerGroup_id"), g}, {sql("@Product_id"), p}, {sql("@Quantity"), money(quantity.toLatin1().constData()).toDouble()}});
        QCOMPARE(r.returnValue, code);
        QCOMPARE(money(r.output(sql("@Discount"))), money(discount.toLatin1().constData()));
        QCOMPARE(money(r.output(sql("@Price"))), money(price.toLatin1().constData()));
        QCOMPARE(r.output(sql("@Title")).toString(), title);
    }

    // ---- scratch lines of one user and slot

    // User A, slot "k1": 1:P q2, 2:Q q1, 3:P q3, 4:P lot 7 q1, 5: free; slot "k2": P q5;
    // user B, slot "k1": P q4. Each slot is written as "product/lot/quantity" by line id.
    void scratchLineProcedures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("returned");
        QTest::addColumn<QStringList>("own");
        // All three lines of P gain one piece, also the one with a lot: 2 to 3, 3 to 4 and 1 to 2.
        // The return value 3 equals the number of lines changed. Q and the free line stay.
        QTest::newRow("IncreaseProductQuantity: every line of P") << sql("IncreaseProductQuantity") << 3
                                                                  << QStringList{sql("P/0/3"), sql("Q/0/1"), sql("P/0/4"), sql("P/7/2"), sql("-")};
        // Lines are joined when product and lot both agree: 2 + 3 = 5 goes to the first line and
        // the third disappears. Lot 7 keeps its own line, and the free line is not removed.
        QTest::newRow("Voucher_NoDupsDetailsTemp: one line per product and lot")
            << sql("Voucher_NoDupsDetailsTemp") << 1 << QStringList{sql("P/0/5"), sql("Q/0/1"), sql("P/7/1"), sql("-")};
        // No line is deleted: all five remain, each without a product and with quantity and net
        // value at zero.
        QTest::newRow("VoucherClearToZeroDetailsTemp: rows kept, free")
            << sql("VoucherClearToZeroDetailsTemp") << 1 << QStringList{sql("-"), sql("-"), sql("-"), sql("-"), sql("-")};
    }
    void scratchLineProcedures()
    {
        QFETCH(QString, procedure);
        QFETCH(int, returned);
        QFETCH(QStringList, own);
        const qint64 P = fx.product(fx.a, sql("P")), Q = fx.product(fx.a, sql("Q"));
        const qint64 userA = fx.a.f.user, userB = fx.b.f.user;
        // Adds one scratch line and returns its id. Lines with a product get a net value of 9, so
        // that clearing has something to clear. Without a lot, a typed null is bound and not 0.
        auto line = [&](qint64 user, const char *key, qint64 product, int quantity, qint64 lot = 0) {
            const qint64 id = db().scalar(sql("INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_product_id,"
                                              " voucherdetail_quantity, voucherdetail_productLot_id, voucherdetail_netvalue) VALUES (:u, :k, :p, :q, :l, :n)"
                                              " RETURNING VoucherDetail_id"),
                                          {{sql("u"), user}, {sql("k"), QString::fromLatin1(key)}, {sql("p"), product}, {sql("q"), quantity},
                                           {sql("l"), lot > 0 ? QVariant(lot) : QVariant(QMetaType(QMetaType::LongLong))}, {sql("n"), product > 0 ? 9 : 0}})
                                  .toLongLong();
            // The static id is meant to equal the row's own id, which the database assigns only on
            // insert, so it takes a second statement.
            db().exec(sql("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_id = :id"), {{sql("id"), id}});
            return id;
        };
        line(userA, "k1", P, 2);
        line(userA, "k1", Q, 1);
        const qint64 third = line(userA, "k1", P, 3);
        line(userA, "k1", P, 1, 7);
        line(userA, "k1", 0, 0);
        // These two lines hold the same product under another slot and under another user. They
        // must come out unchanged, which shows that both user and key limit each procedure.
        line(userA, "k2", P, 5);
        line(userB, "k1", P, 4);
        // A serial number on the third line.
        db().exec(sql("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID, VoucherSN_Product_id,"
                      " VoucherSN_SerialNumber) VALUES (:u, 'k1', :s, :p, 'SN-1')"),
                  {{sql("u"), userA}, {sql("s"), third}, {sql("p"), P}});
        // Reads one slot back as text in the order of the line ids, which is the order in which
        // the lines were added. The expected lists depend on that order.
        auto slot = [&](qint64 user, const char *key) {
            QStringList out;
            QSqlQuery &q = db().exec(sql("SELECT voucherdetail_product_id, COALESCE(voucherdetail_productLot_id, 0), voucherdetail_quantity,"
                                         " voucherdetail_netvalue FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                         " ORDER BY VoucherDetail_id"),
                                     {{sql("u"), user}, {sql("k"), QString::fromLatin1(key)}});
            while (q.next()) {
                const qint64 product = q.value(0).toLongLong();
                // A product that is NULL or 0 reads as 0 and marks a free line. It shows as "-"
                // only when quantity and net value are zero too; a "?" means that amounts were
                // left behind.
                if (product == 0) {
                    // A free line holds nothing to sum.
                    out << (money(q.value(3)).isZero() && money(q.value(2)).isZero() ? sql("-") : sql("?"));
                    continue;
                }
                out << QStringLiteral("%1/%2/%3").arg(product == P ? sql("P") : sql("Q")).arg(q.value(1).toLongLong()).arg(money(q.value(2)).toString(0));
            }
            // The query is held by reference and not owned here, so it is finished as soon as its
            // rows are read and the statement does not stay open during the next call.
            q.finish();
            return out;
        };
        Params params{{sql("@User_ID"), userA}, {sql("@Scratch_Key"), sql("k1")}};
        // Only this procedure works on one product; the other two are given just the user and the
        // key.
        if (procedure == sql("IncreaseProductQuantity"))
            params.insert(sql("@Product_id"), P);
        const ProcResult r = db().call(procedure, params);
        QCOMPARE(r.returnValue, returned);
        QCOMPARE(slot(userA, "k1"), own);
        // The other key and the other user are checked after every procedure, not only after the
        // ones that delete or clear.
        QCOMPARE(slot(userA, "k2"), QStringList{sql("P/0/5")});
        QCOMPARE(slot(userB, "k1"), QStringList{sql("P/0/4")});
        if (procedure == sql("Voucher_NoDupsDetailsTemp")) {
            // The serial number follows its product to the line that stays.
            QCOMPARE(db().scalar(sql("SELECT COUNT(*) FROM VouchersSNsTemp s JOIN VouchersDetailsTemp d ON d.VoucherDetail_StaticID = s.VoucherSN_VoucherDetail_StaticID"
                                     " WHERE s.VoucherSN_SerialNumber = 'SN-1' AND d.voucherdetail_user_id = :u AND d.voucherdetail_session = 'k1'"),
                                 {{sql("u"), userA}})
                         .toInt(),
                     1);
        }
    }

    // ---- price policies and agreements

    void policyQuantityTiers_data()
    {
        // The tier with the highest minimum not above the quantity applies, so 25 pieces get the
        // tier of 10. Below the lowest minimum the return code is 0, not -4 as for group
        // agreements.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("discount");
        QTest::newRow("0.5: below every tier") << sql("0.5") << 0 << sql("0");
        QTest::newRow("1: first tier") << sql("1") << 1 << sql("2");
        QTest::newRow("25: tier 10") << sql("25") << 1 << sql("5");
        QTest::newRow("50: tier 50") << sql("50") << 1 << sql("9");
        QTest::newRow("60: tier 50") << sql("60") << 1 << sql("9");
    }
    void policyQuantityTiers()
    {
        QFETCH(QString, quantity);
        QFETCH(int, code);
        QFETCH(QString, discount);
        const qint64 p = fx.product(fx.a, sql("T1"));
        const qint64 bp = fx.bp({{sql("BP_title"), sql("Βίδες")}, {sql("BP_ProductCategory_id"), fx.a.category.value(1)}});
        // The tiers are inserted out of order, 10, 1, 50, so that the right one must be found by
        // its minimum and not by its place in the table.
        for (const auto &[min, d] : QList<std::pair<int, int>>{{10, 5}, {1, 2}, {50, 9}})
            fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_MinQuantity"), min},
                       {sql("BPDiscount_discount"), d}, {sql("BPDiscount_PriceType"), 0}});
        // Another group's lines never count.
        fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group2}, {sql("BPDiscount_discount"), 30}});
        const ProcResult r = bps(fx.a.f.user, fx.a.customer, fx.a.group, p, quantity.toLatin1().constData());
        QCOMPARE(r.returnValue, code);
        QCOMPARE(money(r.output(sql("@Discount"))), money(discount.toLatin1().constData()));
        // Price type 0 gives a discount only, so the returned price stays at zero.
        QCOMPARE(money(r.output(sql("@Price"))), Money());
    }

    void policyOfTheMostParticularPricingCategory_data()
    {
        // The more of category, manufacturer and type a pricing category names, the earlier it is
        // chosen. A pricing category named on the product itself comes before all of them.
        QTest::addColumn<QStringList>("categories"); // "cmt", "cm", "c": the BPs rows made, in order
        QTest::addColumn<bool>("ownBp");              // the product names the "c" row itself
        QTest::addColumn<QString>("discount");
        QTest::newRow("category+manufacturer before category") << QStringList{sql("c"), sql("cm")} << false << sql("3");
        QTest::newRow("category+manufacturer+type wins") << QStringList{sql("c"), sql("cm"), sql("cmt")} << false << sql("6");
        QTest::newRow("category alone") << QStringList{sql("c")} << false << sql("4");
        // The product points at the row that names the least. It gets that row's 4, although the
        // row with manufacturer and type fits it as well.
        QTest::newRow("the product's own pricing category") << QStringList{sql("c"), sql("cm"), sql("cmt")} << true << sql("4");
    }
    void policyOfTheMostParticularPricingCategory()
    {
        QFETCH(QStringList, categories);
        QFETCH(bool, ownBp);
        QFETCH(QString, discount);
        // The amounts do not follow the rank: "cm" has 3 and "c" has 4, yet "cm" wins. A lookup
        // that picked the largest discount would fail.
        const QHash<QString, int> discounts{{sql("c"), 4}, {sql("cm"), 3}, {sql("cmt"), 6}};
        qint64 categoryOnly = 0;
        for (const QString &k : categories) {
            QVariantMap v{{sql("BP_title"), k}, {sql("BP_ProductCategory_id"), fx.a.category.value(1)}};
            // The letters of the key say which columns are filled: 'm' the manufacturer, 't' the
            // type. The category is always set.
            if (k.contains(u'm'))
                v.insert(sql("BP_Manufacturer_id"), fx.a.manufacturer);
            if (k.contains(u't'))
                v.insert(sql("BP_ManufacturerType_id"), fx.a.type);
            const qint64 bp = fx.bp(v);
            if (k == sql("c"))
                categoryOnly = bp;
            fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_discount"), discounts.value(k)}});
        }
        const qint64 p = fx.product(fx.a, sql("B1"), ownBp ? QVariantMap{{sql("product_BP_id"), categoryOnly}} : QVariantMap{});
        const ProcResult r = bps(fx.a.f.user, fx.a.customer, fx.a.group, p, "1");
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(money(r.output(sql("@Discount"))), money(discount.toLatin1().constData()));
    }

    void policyPriceTypesAndAgreementsOverride_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("title");
        // The level gives 20.00 and the ratio makes it 18.00. This is the policy all later setups
        // start from, so 7 and 18.00 in a result mean that the policy was used.
        QTest::newRow("level Τιμή03 × 0.9") << sql("level") << 1 << sql("7") << sql("18.00") << QString();
        // With an error code the policy's discount is not returned: it is 0 here and not 7. The
        // group agreement lookup does return its discount in the same situation.
        QTest::newRow("level not named: -2") << sql("nolevel") << -2 << sql("0") << sql("0") << QString();
        QTest::newRow("no fixed price: -3") << sql("noprice") << -3 << sql("0") << sql("0") << QString();
        QTest::newRow("fixed price") << sql("fixed") << 1 << sql("7") << sql("11.00") << QString();
        // The agreement takes the place of the policy as a whole: its 12 is returned with price 0,
        // and the policy's 18.00 is not mixed in. Its own title for the product is returned too.
        QTest::newRow("group agreement over the policy") << sql("group") << 2 << sql("12") << sql("0") << sql("Ειδική ονομασία");
        QTest::newRow("customer agreement over the policy") << sql("customer") << 3 << sql("0") << sql("9.99") << QString();
        // A customer agreement need not name the product; one for the product's category gives
        // code 3 as well.
        QTest::newRow("customer agreement by category") << sql("customerCategory") << 3 << sql("15") << sql("0") << QString();
        // The customer has an agreement, but for product K2. It must not touch K1, which falls
        // back to the policy.
        QTest::newRow("another product's customer agreement") << sql("customerOther") << 1 << sql("7") << sql("18.00") << QString();
    }
    void policyPriceTypesAndAgreementsOverride()
    {
        QFETCH(QString, setup);
        QFETCH(int, code);
        QFETCH(QString, discount);
        QFETCH(QString, price);
        QFETCH(QString, title);
        const qint64 p = pricedProduct(sql("K1"));
        const qint64 other = fx.product(fx.a, sql("K2"));
        const qint64 bp = fx.bp({{sql("BP_ProductCategory_id"), fx.a.category.value(1)}});
        // The base line prices by level. The setups below alter it before it is inserted, so each
        // case has exactly one policy line.
        QVariantMap line{{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_discount"), 7},
                         {sql("BPDiscount_PriceType"), 1}, {sql("BPDiscount_DefaultPrice"), sql("Τιμή03")}, {sql("BPDiscount_Ratio"), sql("0.9")}};
        if (setup == sql("nolevel"))
            line.remove(sql("BPDiscount_DefaultPrice"));
        if (setup == sql("noprice") || setup == sql("fixed")) {
            line.insert(sql("BPDiscount_PriceType"), 2);
            // Without the ratio the fixed price comes through unchanged as 11.00; with 0.9 left
            // in, it would no longer test the bare price.
            line.remove(sql("BPDiscount_Ratio"));
            if (setup == sql("fixed"))
                line.insert(sql("BPDiscount_Price"), 11);
        }
        fx.bpLine(line);
        if (setup == sql("group"))
            fx.groupAgreement({{sql("CustomerGroupAgreement_CustomerGroup_id"), fx.a.group}, {sql("CustomerGroupAgreement_Product_id"), p},
                               {sql("CustomerGroupAgreement_PriceType"), 0}, {sql("CustomerGroupAgreement_Discount"), 12},
                               {sql("CustomerGroupAgreement_Product_ToBeCalled"), sql("Ειδική ονομασία")}});
        if (setup == sql("customer"))
            fx.customerAgreement({{sql("CustomerAgreement_Customer_id"), fx.a.customer}, {sql("CustomerAgreement_Product_id"), p},
                                  {sql("CustomerAgreement_Price"), sql("9.99")}});
        if (setup == sql("customerCategory"))
            fx.customerAgreement({{sql("CustomerAgreement_Customer_id"), fx.a.customer}, {sql("CustomerAgreement_ProductCategory_id"), fx.a.category.value(1)},
                                  {sql("CustomerAgreement_Discount"), 15}});
        if (setup == sql("customerOther"))
            fx.customerAgreement({{sql("CustomerAgreement_Customer_id"), fx.a.customer}, {sql("CustomerAgreement_Product_id"), other},
                                  {sql("CustomerAgreement_Discount"), 15}});
        const ProcResult r = bps(fx.a.f.user, fx.a.customer, fx.a.group, p, "1");
        QCOMPARE(r.returnValue, code);
        QCOMPARE(money(r.output(sql("@Discount"))), money(discount.toLatin1().constData()));
        QCOMPARE(money(r.output(sql("@Price"))), money(price.toLatin1().constData()));
        QCOMPARE(r.output(sql("@Title")).toString(), title);
    }

    // A customer agreement works for a customer without a group. The first call shows that nothing
    // applies before it is made; the second returns code 3 and the discount.
    void customerAgreementWithoutGroup()
    {
        const qint64 p = fx.product(fx.a, sql("N1"));
        QCOMPARE(bps(fx.a.f.user, fx.a.plain, 0, p, "1").returnValue, 0);
        fx.customerAgreement({{sql("CustomerAgreement_Customer_id"), fx.a.plain}, {sql("CustomerAgreement_Product_id"), p},
                              {sql("CustomerAgreement_Discount"), 6}});
        const ProcResult r = bps(fx.a.f.user, fx.a.plain, 0, p, "1");
        QCOMPARE(r.returnValue, 3);
        QCOMPARE(money(r.output(sql("@Discount"))), Money(6));
        // Asked directly, the agreement lookup reports a hit as 1. The 3 above is the code of
        // Voucher_ProductBPs, so the two must not be compared with each other.
        const ProcResult own = db().call(sql("SelectProductInAgreements"), {{sql("@User_id"), fx.a.f.user}, {sql("@Customer_id"), fx.a.plain}, {sql("@Product_id"), p}});
        QCOMPARE(own.returnValue, 1);
        QCOMPARE(money(own.output(sql("@Discount"))), Money(6));
    }

    void allGroupsAndEveryScratchLine()
    {
        const qint64 p = fx.product(fx.a, sql("A1"));
        const qint64 bp = fx.bp({{sql("BP_ProductCategory_id"), fx.a.category.value(1)}});
        fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_discount"), 5},
                   {sql("BPDiscount_MinQuantity"), 10}});
        // With a product and a quantity the result has one row per group of the company. 12 pieces
        // pass the minimum of 10, so the first group gets 5; the second has no policy line and
        // still appears, with 0.
        ProcResult r = db().call(sql("Voucher_ProductBPsAll"),
                                 {{sql("@User_id"), fx.a.f.user}, {sql("@Customer_id"), fx.a.customer}, {sql("@Product_id"), p}, {sql("@Quantity"), 12.0}});
        QCOMPARE(r.resultSet(0).rowCount(), 2);
        QCOMPARE(r.resultSet(0).value(0, sql("CustomerGroup_id")).toLongLong(), fx.a.group);
        QCOMPARE(money(r.resultSet(0).value(0, sql("Discount"))), Money(5));
        QCOMPARE(r.resultSet(0).value(1, sql("CustomerGroup_id")).toLongLong(), fx.a.group2);
        QCOMPARE(money(r.resultSet(0).value(1, sql("Discount"))), Money());

        auto scratch = [&](const char *key, const char *quantity) {
            return fx.insert(sql("VouchersDetailsTemp"), sql("VoucherDetail_id"),
                             {{sql("voucherdetail_user_id"), fx.a.f.user}, {sql("voucherdetail_session"), QString::fromLatin1(key)},
                              {sql("voucherdetail_product_id"), p}, {sql("voucherdetail_quantity"), QString::fromLatin1(quantity)}});
        };
        const qint64 small = scratch("k1", "2"), large = scratch("k1", "20");
        // A line under another key, large enough for the discount. If it were read too, the result
        // below would have six rows.
        scratch("k2", "30");
        // Given a key and no product, the procedure goes through the scratch lines: two lines
        // times two groups make four rows, line after line. Rows 0 and 2 are therefore the first
        // group for 2 and for 20 pieces, with discounts 0 and 5.
        r = db().call(sql("Voucher_ProductBPsAll"), {{sql("@User_id"), fx.a.f.user}, {sql("@Scratch_Key"), sql("k1")}, {sql("@Customer_id"), fx.a.customer}});
        // This refers into r, so r must not be assigned again while rs is in use.
        const ResultSet &rs = r.resultSet(0);
        QCOMPARE(rs.rowCount(), 4);
        QCOMPARE(rs.value(0, sql("VoucherDetail_id")).toLongLong(), small);
        QCOMPARE(money(rs.value(0, sql("Discount"))), Money());
        QCOMPARE(rs.value(2, sql("VoucherDetail_id")).toLongLong(), large);
        QCOMPARE(money(rs.value(2, sql("Discount"))), Money(5));
        // Another company's user sees nothing of it.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(sql("Voucher_ProductBPsAll"), {{sql("@User_id"), fx.b.f.user}, {sql("@Product_id"), p}}));
    }

    // ---- the product lookup for lines

    void productSearchMatches_data()
    {
        // Each search field has its own rule: code, title and supplier barcode match from the
        // beginning, the product's barcode only as a whole. An asterisk stands for any text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allBarcodes");
        QTest::addColumn<QStringList>("codes");
        // The other company has a product ABC999 that begins the same way. It must not appear.
        QTest::newRow("code begins with") << sql("ABC") << false << QStringList{sql("ABC100")};
        QTest::newRow("title begins with, case aside") << sql("βίδα") << false << QStringList{sql("ABC100")};
        QTest::newRow("supplier barcode begins with") << sql("SUP-7") << false << QStringList{sql("ABC100")};
        QTest::newRow("barcode equals") << sql("5200000000017") << false << QStringList{sql("ABC100")};
        QTest::newRow("barcode prefix is no match") << sql("520000") << false << QStringList{};
        QTest::newRow("leading asterisk") << sql("*100") << false << QStringList{sql("ABC100")};
        QTest::newRow("asterisks anywhere") << sql("*γαλβ*") << false << QStringList{sql("ABC100")};
        // An asterisk alone finds all active products of the company; OLD is inactive and missing
        // from the list.
        QTest::newRow("every product") << sql("*") << false << QStringList{sql("ABC100"), sql("XYZ")};
        // '%' and '_' are wildcards of SQL's LIKE. Typed by the user they must count as plain
        // characters, otherwise "%" would find every product and "A_C" would find ABC100.
        QTest::newRow("typed percent is literal") << sql("%") << false << QStringList{};
        QTest::newRow("typed underscore is literal") << sql("A_C") << false << QStringList{};
        // The same text is searched twice, since the additional supplier barcode counts only when
        // the user's parameter allows it.
        QTest::newRow("other supplier barcodes off") << sql("ALT-1") << false << QStringList{};
        QTest::newRow("other supplier barcodes on") << sql("ALT-1") << true << QStringList{sql("ABC100")};
        QTest::newRow("inactive product") << sql("OLD") << false << QStringList{};
    }
    void productSearchMatches()
    {
        QFETCH(QString, text);
        QFETCH(bool, allBarcodes);
        QFETCH(QStringList, codes);
        fx.product(fx.a, sql("ABC100"), {{sql("product_title"), sql("Βίδα γαλβανιζέ")}, {sql("Product_SupplierBarCode"), sql("SUP-77")},
                                         {sql("Product_BarCode"), sql("5200000000017")}, {sql("Product_SupplierBarCode1"), sql("ALT-1")}});
        fx.product(fx.a, sql("XYZ"), {{sql("product_title"), sql("Παξιμάδι")}});
        fx.product(fx.a, sql("OLD"), {{sql("Product_notActive"), 1}});
        fx.product(fx.b, sql("ABC999"));
        if (allBarcodes)
            fx.parameter(fx.a.f.user, sql("VoucherSearchProducts_useAllBarcodes"), sql("1"));
        QCOMPARE(codesOf(search(fx.a.f.user, fx.a.f.company, text)), codes);
    }

    // The text search returns the columns a line needs, with the free stock joined in; the fetch
    // by id returns the product without stock.
    void productRowHasTheLineColumnsAndStorageStock()
    {
        const qint64 p = pricedProduct(sql("S1"));
        fx.insert(sql("ProductsStorages"), sql("prodStorage_id"),
                  {{sql("prodStorage_product_id"), p}, {sql("prodStorage_storage_id"), fx.a.f.storage1}, {sql("prodStorage_FreeQuantity"), 7}});
        // The stock shown is that of the storage named in this user parameter, so the parameter
        // has to be set before the search for the 7 to appear.
        fx.parameter(fx.a.f.user, sql("ShopStorageForVouchers"), QString::number(fx.a.f.storage1));
        const QVariantMap found = row0(search(fx.a.f.user, fx.a.f.company, sql("S1")));
        QCOMPARE(money(column(found, sql("prodStorage_FreeQuantity"))), Money(7));
        QCOMPARE(column(found, sql("manufacturer_name")).toString(), sql("Κατασκευαστής"));
        QCOMPARE(column(found, sql("productcategory_title")).toString(), sql("Κατηγορία 1"));
        QCOMPARE(money(column(found, sql("product_price20"))), money("3.33"));
        const ProcResult byId = db().call(sql("SelectProduct4Voucher"), {{sql("@Company_id"), fx.a.f.company}, {sql("@User_ID"), fx.a.f.user},
                                                                         {sql("@Product_ID"), p}, {sql("@Search_Type"), 0}});
        const QVariantMap one = row0(byId);
        // Spelled as the lookup names them, on both engines.
        QVERIFY(one.contains(sql("Product_ID")));
        QVERIFY(one.contains(sql("Product_PriceLianikhs")));
        QCOMPARE(one.value(sql("product_Code")).toString(), sql("S1"));
        QVERIFY(!one.contains(sql("prodStorage_FreeQuantity")));
        // Search type 2 gives no result set at all, which is not the same as an empty one. Readers
        // must check resultSets first, as row0() and codesOf() do.
        const ProcResult other = db().call(sql("SelectProduct4Voucher"), {{sql("@Company_id"), fx.a.f.company}, {sql("@User_ID"), fx.a.f.user},
                                                                          {sql("@Search_Type"), 2}});
        QCOMPARE(other.resultSets.size(), 0);
    }

    // ---- one company never sees another's

    void companiesAreIsolated()
    {
        // Both products carry the code X1, so the code cannot tell them apart and only the id
        // shows which company's product was found.
        const qint64 pa = fx.product(fx.a, sql("X1"));
        const qint64 pb = fx.product(fx.b, sql("X1"));
        const qint64 bp = fx.bp({{sql("BP_ProductCategory_id"), fx.a.category.value(1)}});
        fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_discount"), 5}});
        // Shows first that the policy works for the company's own user. Without this, the refusals
        // below could have another cause.
        QCOMPARE(bps(fx.a.f.user, fx.a.customer, fx.a.group, pa, "1").returnValue, 1);
        // B's user on A's product and group; A's user with B's group or customer.
        QVERIFY_THROWS_EXCEPTION(DbError, bps(fx.b.f.user, fx.a.customer, fx.a.group, pa, "1"));
        QVERIFY_THROWS_EXCEPTION(DbError, bps(fx.a.f.user, fx.a.customer, fx.b.group, pa, "1"));
        // The row ties a customer of B to a product of A and would give 50 % if it were used. The
        // call must be refused because of the customer, before the agreement matters.
        fx.customerAgreement({{sql("CustomerAgreement_Customer_id"), fx.b.customer}, {sql("CustomerAgreement_Product_id"), pa},
                              {sql("CustomerAgreement_Discount"), 50}});
        QVERIFY_THROWS_EXCEPTION(DbError, bps(fx.a.f.user, fx.b.customer, 0, pa, "1"));
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(sql("SelectProductInAgreements"), {{sql("@User_id"), fx.a.f.user}, {sql("@Customer_id"), fx.b.customer},
                                                                                      {sql("@Product_id"), pa}}));

        QCOMPARE(codesOf(search(fx.a.f.user, fx.a.f.company, sql("X1"))), QStringList{sql("X1")});
        QCOMPARE(row0(search(fx.a.f.user, fx.a.f.company, sql("X1"))).value(sql("Product_ID")).toLongLong(), pa);
        QVERIFY_THROWS_EXCEPTION(DbError, search(fx.a.f.user, fx.b.f.company, sql("X1")));
        // Asking by id for the other company's product throws; it does not return an empty result.
        // The text search above simply leaves that product out.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(sql("SelectProduct4Voucher"), {{sql("@Company_id"), fx.a.f.company}, {sql("@User_ID"), fx.a.f.user},
                                                                                   {sql("@Product_ID"), pb}, {sql("@Search_Type"), 0}}));
    }

    // ---- the line values

    void productFillsTheLine()
    {
        const qint64 p = fx.product(fx.a, sql("F1"), {{sql("Product_Reminder"), sql("Προσοχή στη συσκευασία")}});
        const qint64 bp = fx.bp({{sql("BP_ProductCategory_id"), fx.a.category.value(1)}});
        // One policy with both a discount and a fixed price, so the line must take both: 10 % and
        // 11 in place of the retail 12.40.
        fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_discount"), 10},
                   {sql("BPDiscount_PriceType"), 2}, {sql("BPDiscount_Price"), 11}});
        LinePricingContext c = salesContext();
        c.VoucherCode_ProductDescription_id = 3;
        LinePricer pricer(db(), c);
        const LineFill f = pricer.fillLine(pricer.productById(p));
        QVERIFY(f.found);
        // The product's reminder is handed back as a message for the user; the notice about the
        // policy goes into the balloons instead.
        QCOMPARE(f.messages, QStringList{sql("Προσοχή στη συσκευασία")});
        QCOMPARE(f.line.value(sql("voucherdetail_productcode")).toString(), sql("F1"));
        // Rule 3 joins category, type and title with slashes.
        QCOMPARE(f.line.value(sql("voucherdetail_productdescription")).toString(), sql("Κατηγορία 1/Σειρά/Είδος F1"));
        QCOMPARE(f.line.value(sql("voucherdetail_product_id")).toLongLong(), p);
        QCOMPARE(f.line.value(sql("voucherdetail_measures_id")).toLongLong(), 1);
        QCOMPARE(f.line.value(sql("voucherdetail_vatstate_id")).toLongLong(), fx.a.vat.value(sql("0/1")));
        QCOMPARE(money(f.line.value(sql("voucherdetail_vatstate_percentage"))), Money(24));
        QCOMPARE(money(f.line.value(sql("voucherdetail_productprice"))), Money(11));
        QCOMPARE(money(f.line.value(sql("voucherdetail_discountpercentage"))), Money(10));
        QCOMPARE(f.line.value(sql("voucherdetail_BPused")).toInt(), 1);
        QCOMPARE(f.policyReturn, 1);
        QCOMPARE(f.balloons.size(), 1);
        QCOMPARE(f.balloons.at(0).title, sql("F1  Τιμολογιακή πολιτική"));
        // Lines within the text are parted by a carriage return alone, and amounts are written the
        // Greek way with a decimal comma, so the text is compared character by character.
        QCOMPARE(f.balloons.at(0).text, sql("Χρησιμοποιήθηκε τιμολογιακή πολιτική / συμφωνία\rεκπτώσεις & αλλαγές τιμών εισήχθηκαν.\r"
                                            "Έκπτωση γραμμής : 10,00%   Αλλαγή τιμής σε : 11,00 €"));
        QVERIFY(!f.balloons.at(0).error);
    }

    void lineMessagesAndBalloons_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("balloons"); // titles
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("bpUsed");
        // The same warning is expected in two setups: when the code is missing and when the party
        // is.
        const QString noCode = sql("Δεν έχετε επιλέξει τύπο παραστατικού.\rΕαν υπάρχει κανόνας σύνδεσης παραστατικού με κατηγορία είδους δεν θα υπολογιστεί.");
        QTest::newRow("no party yet: warned, no policy") << sql("noparty") << QStringList{noCode} << QStringList{} << sql("0") << 0;
        QTest::newRow("no code: warned") << sql("nocode") << QStringList{noCode} << QStringList{} << sql("0") << 0;
        // The product's own discount of 3 is used when no policy applies. The user is told, but
        // the line is not marked as priced by a policy.
        QTest::newRow("catalogue discount") << sql("catalogue") << QStringList{} << QStringList{sql("F2  Έκπτωση από διαχείριση είδους")} << sql("3") << 0;
        // The policy has price type 2 and no price, so it is refused with -3. The line stays
        // usable at its retail price with no discount.
        QTest::newRow("policy refusal keeps the line") << sql("refused") << QStringList{} << QStringList{sql("-- ERROR : -3 --")} << sql("0") << 0;
        // A group agreement of 8 exists in this setup too, so the 0 shows that it was not applied
        // because the document code has policies switched off.
        QTest::newRow("policies off for the code") << sql("nobps") << QStringList{} << QStringList{} << sql("0") << 0;
        QTest::newRow("group agreement") << sql("agreement") << QStringList{} << QStringList{sql("F2  Συμφωνίες Ομάδων")} << sql("8") << 1;
        // The policy belongs only to group2, while the customer is in the other group. The 4 can
        // reach the line only through the insurer's group.
        QTest::newRow("insurer's group first") << sql("insurer") << QStringList{} << QStringList{sql("F2  Τιμολογιακή πολιτική")} << sql("4") << 1;
    }
    void lineMessagesAndBalloons()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, balloons);
        QFETCH(QString, discount);
        QFETCH(int, bpUsed);
        const qint64 p = fx.product(fx.a, sql("F2"), setup == sql("catalogue") ? QVariantMap{{sql("product_discount"), 3}} : QVariantMap{});
        // This row alone has no effect. Only the setups that add a line to it have a policy.
        const qint64 bp = fx.bp({{sql("BP_ProductCategory_id"), fx.a.category.value(1)}});
        if (setup == sql("refused"))
            fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group}, {sql("BPDiscount_PriceType"), 2}});
        if (setup == sql("insurer"))
            fx.bpLine({{sql("BPDiscount_BP_id"), bp}, {sql("BPDiscount_CustomerGroup_id"), fx.a.group2}, {sql("BPDiscount_discount"), 4}});
        if (setup == sql("agreement") || setup == sql("nobps"))
            fx.groupAgreement({{sql("CustomerGroupAgreement_CustomerGroup_id"), fx.a.group}, {sql("CustomerGroupAgreement_Product_id"), p},
                               {sql("CustomerGroupAgreement_PriceType"), 0}, {sql("CustomerGroupAgreement_Discount"), 8}});
        // The fields are changed before the pricer is built, because that is where the context is
        // handed over.
        LinePricingContext c = salesContext();
        if (setup == sql("noparty"))
            c.Customer_id = 0;
        if (setup == sql("nocode"))
            c.VoucherCode_id = 0;
        if (setup == sql("nobps"))
            c.VoucherCode_Bps = false;
        if (setup == sql("insurer"))
            c.InsurerGroup_id = fx.a.group2;
        LinePricer pricer(db(), c);
        const LineFill f = pricer.fillLine(pricer.productById(p));
        QCOMPARE(f.messages, messages);
        QStringList titles;
        for (const Balloon &b : f.balloons)
            titles << b.title;
        QCOMPARE(titles, balloons);
        QCOMPARE(money(f.line.value(sql("voucherdetail_discountpercentage"))), money(discount.toLatin1().constData()));
        QCOMPARE(f.line.value(sql("voucherdetail_BPused")).toInt(), bpUsed);
        // The price is the retail price in every setup: the discounts used here leave it alone,
        // and so do the warnings and the refusal.
        QCOMPARE(money(f.line.value(sql("voucherdetail_productprice"))), money("12.40"));
        if (setup == sql("refused")) {
            QVERIFY(f.balloons.at(0).error);
            QCOMPARE(f.balloons.at(0).text, sql("F2"));
        }
    }

    void descriptionRules_data()
    {
        // The rule is a QVariant and not an int, so that "no rule set" can be told apart from a
        // number.
        QTest::addColumn<QVariant>("rule");
        QTest::addColumn<QString>("userDefault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 title") << QVariant(1) << QString() << sql("Είδος D1");
        QTest::newRow("2 typos") << QVariant(2) << QString() << sql("Τύπος D1");
        QTest::newRow("3 category/type/title") << QVariant(3) << QString() << sql("Κατηγορία 1/Σειρά/Είδος D1");
        QTest::newRow("4 type/title") << QVariant(4) << QString() << sql("Σειρά/Είδος D1");
        QTest::newRow("5 category") << QVariant(5) << QString() << sql("Κατηγορία 1");
        QTest::newRow("6 category/type") << QVariant(6) << QString() << sql("Κατηγορία 1/Σειρά");
        // A number without a meaning leaves the text already in the line, so a description typed
        // earlier is not lost.
        QTest::newRow("other rule keeps the description") << QVariant(7) << QString() << sql("πριν");
        // Only an empty rule falls back to the user's default. The default is text, and "2"
        // chooses the same rule as the number 2.
        QTest::newRow("empty rule: the user's default") << QVariant() << sql("2") << sql("Τύπος D1");
    }
    void descriptionRules()
    {
        QFETCH(QVariant, rule);
        QFETCH(QString, userDefault);
        QFETCH(QString, expected);
        const qint64 p = fx.product(fx.a, sql("D1"));
        LinePricingContext c = salesContext();
        c.VoucherCode_ProductDescription_id = rule;
        c.VoucherProductDescriptionDefault = userDefault;
        LinePricer pricer(db(), c);
        QVariantMap line{{sql("voucherdetail_productdescription"), sql("πριν")}};
        QStringList messages;
        pricer.SetProductDescription(pricer.productById(p), line, messages);
        QCOMPARE(line.value(sql("voucherdetail_productdescription")).toString(), expected);
    }

    // ---- the party into the header

    void partyFillsTheHeader()
    {
        // The party is a plain map and not a database row, so the test can mix columns that are
        // set, zero and absent and see how each is carried over.
        QVariantMap party{{sql("Customer_id"), 41},
                          {sql("Customer_Code"), sql("Π-1")},
                          {sql("Customer_Lastname"), sql("Νικολάου")},
                          {sql("Customer_Firstname"), sql("Μαρία")},
                          {sql("Customer_Address"), sql("Ερμού")},
                          {sql("Customer_AddressNumber"), sql("12")},
                          {sql("Customer_discount"), sql("5")},
                          {sql("Customer_Bonus"), sql("12.5")},
                          {sql("Customer_balance"), sql("-3")},
                          {sql("Customer_ExistsInArchive"), 1},
                          {sql("Customer_paymentway_id"), 4},
                          {sql("Customer_shipmentway_id"), 0},
                          {sql("Customer_City"), sql("Αθήνα")},
                          {sql("Customer_DestinationPlace"), sql("Πειραιάς")},
                          {sql("Customer_CustomerGroup_id"), 6},
                          {sql("Customer_reminder"), sql("Πληρώνει μετρητά")}};
        PartyHeaderInput in;
        in.currencySymbol = sql("€");
        const PartyHeaderFill f = SetCustomersValues(party, in);
        QCOMPARE(f.code_edit, sql("Π-1"));
        QCOMPARE(f.name_edit, sql("Νικολάου Μαρία"));
        QCOMPARE(f.address_edit, sql("Ερμού 12"));
        QCOMPARE(f.header.value(sql("voucher_Customer_ID")).toLongLong(), 41);
        QCOMPARE(money(f.header.value(sql("voucher_discount"))), Money(5));
        // Amounts are shown with two decimals and a comma: 12.5 becomes 12,50, and a negative
        // balance keeps its sign.
        QCOMPARE(f.bonus_lbl, sql("BONUS: 12,50 €"));
        QCOMPARE(f.balance_lbl, sql("ΥΠΟΛΟΙΠΟ: -3,00 €"));
        QVERIFY(f.ExistsInArchive_visible);
        QCOMPARE(f.header.value(sql("voucher_paymentWay_id")).toLongLong(), 4);
        // The party's shipment way is 0, which means none is set. The column is left out of the
        // header, so a value chosen before is not overwritten. The same holds for the district,
        // which the party lacks.
        QVERIFY(!f.header.contains(sql("voucher_shipmentWay_id")));
        QCOMPARE(f.header.value(sql("voucher_customer_city")).toString(), sql("Αθήνα"));
        QVERIFY(!f.header.contains(sql("voucher_customer_district")));
        QCOMPARE(f.header.value(sql("voucher_DestinationPlace")).toString(), sql("Πειραιάς"));
        QCOMPARE(f.customerGroupId, 6);
        QCOMPARE(f.Branch_Customer_id, 41);
        // The input names no regime, salesman or price level to change, and the party brings none,
        // so nothing has to be asked. The reminder comes out only through resolve(), whose
        // callback is never needed here.
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.resolve([](const PartyQuestion &) { return true; }).messages, QStringList{sql("Πληρώνει μετρητά")});

        // On the purchase side goods come from the party, so the same place is entered as the
        // loading place and not as the destination.
        in.VoucherCustomer_Type = 2;
        QCOMPARE(SetCustomersValues(party, in).header.value(sql("Voucher_loadingPlace")).toString(), sql("Πειραιάς"));
    }

    void partyQuestions_data()
    {
        // The header is filled in two steps: SetCustomersValues() collects questions, and
        // resolve() asks them and applies what was accepted. The captions show which questions
        // were asked and in what order.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QVariantMap>("header");       // columns expected after the answers
        QTest::addColumn<QString>("defaultPrice");
        QTest::addColumn<bool>("setAllVat");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("nothing to change") << sql("none") << true << QStringList{} << QVariantMap{} << QString() << false << QStringList{};
        // Accepting the new regime also sets setAllVat, telling the caller that the lines already
        // entered need their VAT set again.
        QTest::newRow("VAT regime: yes") << sql("vat") << true << QStringList{sql(" Αλλαγή κλάσης ΦΠΑ")}
                                         << QVariantMap{{sql("voucher_vatstate_id"), 8}} << QString() << true << QStringList{};
        QTest::newRow("VAT regime: no keeps it") << sql("vat") << false << QStringList{sql(" Αλλαγή κλάσης ΦΠΑ")} << QVariantMap{} << QString() << false
                                                 << QStringList{};
        // The party's regime 5 is the one the document already has, so there is nothing to ask.
        QTest::newRow("same VAT regime: no question") << sql("samevat") << true << QStringList{} << QVariantMap{} << QString() << false << QStringList{};
        QTest::newRow("price level asked") << sql("level") << true << QStringList{sql(" Αλλαγή επιπέδου τιμών")} << QVariantMap{} << sql("Χονδρικής")
                                           << false << QStringList{};
        QTest::newRow("price level declined") << sql("level") << false << QStringList{sql(" Αλλαγή επιπέδου τιμών")} << QVariantMap{} << QString()
                                              << false << QStringList{};
        // With the level forced no question is asked, and it is applied although the answer would
        // have been no.
        QTest::newRow("price level forced") << sql("forced") << false << QStringList{} << QVariantMap{} << sql("Χονδρικής") << false << QStringList{};
        QTest::newRow("salesman") << sql("salesman") << true << QStringList{sql(" Αλλαγή πωλητή")} << QVariantMap{{sql("voucher_salesman_id"), 3}}
                                  << QString() << false << QStringList{};
        // The party has no address. Address and number joined by a blank leave just that blank as
        // the loading place, and the user is warned that it is empty.
        QTest::newRow("reverse shipment, sale, no address")
            << sql("reverse") << true << QStringList{sql(" Αλλαγή τόπων φόρτωσης/προορισμού")}
            << QVariantMap{{sql("voucher_DestinationPlace"), sql("ΕΔΡΑ ΜΑΣ")}, {sql("Voucher_loadingPlace"), sql(" ")}} << QString() << false
            << QStringList{sql("Προσοχή ο τόπος φόρτωσης είναι κενός!")};
        // For a purchase the two places change sides: the goods go to the party's address and are
        // loaded at our own premises.
        QTest::newRow("reverse shipment, purchase")
            << sql("reversePurchase") << true << QStringList{sql(" Αλλαγή τόπων φόρτωσης/προορισμού")}
            << QVariantMap{{sql("voucher_DestinationPlace"), sql("Ερμού 12")}, {sql("Voucher_loadingPlace"), sql("ΕΔΡΑ ΜΑΣ")}} << QString() << false
            << QStringList{};
    }
    void partyQuestions()
    {
        QFETCH(QString, setup);
        QFETCH(bool, answer);
        QFETCH(QStringList, captions);
        QFETCH(QVariantMap, header);
        QFETCH(QString, defaultPrice);
        QFETCH(bool, setAllVat);
        QFETCH(QStringList, messages);
        QVariantMap party{{sql("Customer_id"), 41}, {sql("Customer_Code"), sql("Π-1")}};
        PartyHeaderInput in;
        // These are the values the document has already. Each setup gives the party a different
        // one, except "samevat", which repeats the 5.
        in.voucher_vatstate_id = 5;
        in.voucher_salesman_id = 2;
        in.VoucherCodeShop_Defaultprice = sql("Λιανικής");
        if (setup == sql("vat"))
            party.insert(sql("customer_vatstate_id"), 8);
        if (setup == sql("samevat"))
            party.insert(sql("customer_vatstate_id"), 5);
        if (setup == sql("level") || setup == sql("forced"))
            party.insert(sql("customer_VoucherDefaultPrices"), sql("Χονδρικής"));
        in.ForceDefaultPriceInVoucher = setup == sql("forced");
        if (setup == sql("salesman"))
            party.insert(sql("customer_salesman_id"), 3);
        if (setup.startsWith(sql("reverse")))
            in.VoucherCodeShop_ReverseShipment = true;
        if (setup == sql("reversePurchase")) {
            in.VoucherCustomer_Type = 2;
            party.insert(sql("Customer_Address"), sql("Ερμού"));
            party.insert(sql("Customer_AddressNumber"), sql("12"));
        }
        const PartyHeaderFill f = SetCustomersValues(party, in);
        QStringList asked;
        const PartyOutcome o = f.resolve([&](const PartyQuestion &q) {
            asked << q.caption;
            // QCOMPARE returns without a value when it fails, which does not compile in a function
            // that returns bool. The inner lambda returns void and so can hold it; a failure there
            // is still recorded for the test.
            [&] { QCOMPARE(q.text, sql("Συνέχεια ;")); }();
            return answer;
        });
        QCOMPARE(asked, captions);
        // Only the columns listed in the data row are compared, so others may be present. The
        // comparison is by text, as the same id may be held as different integer types.
        for (auto it = header.constBegin(); it != header.constEnd(); ++it)
            QCOMPARE(o.header.value(it.key()).toString(), it.value().toString());
        // A refused change must leave the column out entirely; writing the old value back would
        // not pass.
        if (!answer)
            QVERIFY(!o.header.contains(sql("voucher_vatstate_id")));
        QCOMPARE(o.defaultPrice, defaultPrice);
        QCOMPARE(o.setAllVat, setAllVat);
        QCOMPARE(o.messages, messages);
    }

    void partyLookupByCode()
    {
        // A code that fits nobody is no error: the list is empty and the message says so. With a
        // hit the message is empty, so a caller can simply show it when it has text.
        const PartyLookup none = findParty(db(), fx.a.f.company, fx.a.f.user, 1, sql("ΔΕΝΥΠΑΡΧΕΙ"));
        QVERIFY(none.rows.isEmpty());
        QCOMPARE(none.message, sql("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία."));
        const PartyLookup found = findParty(db(), fx.a.f.company, fx.a.f.user, 1, sql("A-C1"));
        QCOMPARE(found.rows.size(), 1);
        QVERIFY(found.message.isEmpty());
        QCOMPARE(idColumn(partyById(db(), fx.a.f.company, fx.a.f.user, fx.a.customer), sql("Customer_id")), fx.a.customer);
        // An id of the other company is refused with an exception, unlike an unknown code in
        // findParty(), which gives an empty list.
        QVERIFY_THROWS_EXCEPTION(DbError, partyById(db(), fx.a.f.company, fx.a.f.user, fx.b.customer));
    }
};

KOVIRA_DB_TEST_MAIN(TestPricing)
#include "tdb_pricing.moc"
