// The small rules of the reference tables, each as a table of cases.
#include "core/procedures/PasswordHash.h"
#include "reference/procedures/tables/TableRules.h"

#include <QTest>

using namespace kovira;
using namespace kovira::tables;

// Has to stand at global scope, outside the namespaces, and before restrictions_data, which uses
// the type as a test column.
Q_DECLARE_METATYPE(kovira::tables::ProductKeys)

namespace {
// Whole units: m(5) is an amount of 5, not 5 raw steps.
Money m(int units) { return Money(units); }
// Each row reads lowest amount, highest amount, fixed bonus, percentage. Tests that fetch a
// variable called levels hide this helper inside their own body, so it can be called only in the
// _data slots.
QList<BonusLevel> levels(std::initializer_list<std::array<int, 4>> rows)
{
    QList<BonusLevel> list;
    for (const auto &r : rows)
        list << BonusLevel{m(r[0]), m(r[1]), m(r[2]), m(r[3])};
    return list;
}
} // namespace

class TestTablesRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rule works in a fixed order: strip a leading text once, replace every occurrence of
    // another, then put the prefix in front. An empty setting leaves its step out.
    void smsNumberRule_data()
    {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drops one leading zero") << "0" << "" << "" << "357" << "099123456" << "35799123456";
        // "007700900" loses one zero and becomes "07700900"; the zero that now leads stays, and 44
        // goes before it.
        QTest::newRow("only one zero is dropped") << "0" << "" << "" << "44" << "007700900" << "4407700900";
        QTest::newRow("no zero: number kept") << "0" << "" << "" << "30" << "6912345678" << "306912345678";
        QTest::newRow("no rule: only the prefix") << "" << "" << "" << "30" << "6912345678" << "306912345678";
        QTest::newRow("replace every occurrence") << "" << "-" << "" << "30" << "691-234-5678" << "306912345678";
        // Stripping "00" first leaves "101", and replacing then gives "191". In the other order
        // the zeros would already be nines, nothing would be stripped and the result would be
        // "99191".
        QTest::newRow("strip before replace") << "00" << "0" << "9" << "" << "00101" << "191";
        QTest::newRow("no prefix, nothing else") << "" << "" << "" << "" << "6912345678" << "6912345678";
    }
    void smsNumberRule()
    {
        QFETCH(QString, strip);
        QFETCH(QString, replace);
        QFETCH(QString, with);
        QFETCH(QString, prefix);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        // The extra parentheses are needed: without them the preprocessor would take the commas
        // inside the braces as separators between macro arguments.
        QCOMPARE((SmsNumberRule{strip, replace, with, prefix}.apply(number)), expected);
    }

    void bonusLevelRanges_data()
    {
        QTest::addColumn<QList<BonusLevel>>("levels");
        QTest::addColumn<bool>("valid");
        QTest::newRow("apart") << levels({{0, 99, 1, 0}, {100, 199, 2, 0}}) << true;
        // Both ends belong to a level, so 100 would lie in two levels at once and the list is
        // refused. For the same reason a level from 100 to 100 is valid and holds exactly one
        // amount.
        QTest::newRow("shared end") << levels({{0, 100, 1, 0}, {100, 199, 2, 0}}) << false;
        QTest::newRow("inside another") << levels({{0, 500, 1, 0}, {100, 199, 2, 0}}) << false;
        QTest::newRow("reversed") << levels({{200, 100, 1, 0}}) << false;
        QTest::newRow("single amount") << levels({{100, 100, 1, 0}}) << true;
        QTest::newRow("none") << QList<BonusLevel>() << true;
    }
    void bonusLevelRanges()
    {
        QFETCH(QList<BonusLevel>, levels);
        QFETCH(bool, valid);
        // Only whether there is a problem text is checked, not its wording, so messages may change
        // freely.
        QCOMPARE(bonusLevelsProblem(levels).isEmpty(), valid);
    }

    void receiptBonus_data()
    {
        QTest::addColumn<QList<BonusLevel>>("levels");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("bonus");
        const QList<BonusLevel> two = levels({{0, 99, 1, 0}, {100, 199, 5, 0}});
        QTest::newRow("first level") << two << 50 << 1;
        QTest::newRow("upper end included") << two << 199 << 5;
        QTest::newRow("above every level") << two << 200 << 0;
        // The amount −150 is looked up as 150 and falls in the second level. The bonus comes back
        // as +5, so the sign of the receipt is not carried over.
        QTest::newRow("credit note by its absolute value") << two << -150 << 5;
        // 120 lies in both levels. Neither the first nor the better one is picked; an ambiguous
        // list earns 0.
        QTest::newRow("overlap earns nothing") << levels({{0, 150, 1, 0}, {100, 199, 5, 0}}) << 120 << 0;
    }
    void receiptBonus()
    {
        QFETCH(QList<BonusLevel>, levels);
        QFETCH(int, total);
        QFETCH(int, bonus);
        // The qualified name is required, because the slot of the same name hides the function
        // inside this class. turnoverBonus below needs it for the same reason.
        QCOMPARE(kovira::tables::receiptBonus(levels, m(total)), m(bonus));
    }

    void turnoverBonus_data()
    {
        QTest::addColumn<QList<BonusLevel>>("levels");
        QTest::addColumn<int>("turnover");
        QTest::addColumn<int>("net");
        QTest::addColumn<bool>("valueMode");
        QTest::addColumn<QString>("bonus");
        const QList<BonusLevel> l = levels({{0, 999, 10, 1}, {1000, 4999, 50, 2}, {5000, 9999, 100, 3}});
        // The turnover selects the level and the percentage is taken of the net amount: 1500 lies
        // in the 2 % level, and 2 % of 200 is 4. The fixed 50 of that level plays no part in this
        // mode.
        QTest::newRow("percentage of the level holding the turnover") << l << 1500 << 200 << false << "4.0000";
        QTest::newRow("percentage: none holds") << l << 20000 << 200 << false << "0.0000";
        QTest::newRow("percentage: overlap earns nothing") << levels({{0, 2000, 0, 1}, {1000, 4999, 0, 2}}) << 1500 << 200 << false << "0.0000";
        // In value mode the net amount is the last step of the turnover: 1100 − 200 = 900, and
        // going from 900 to 1100 passes 999, the upper end of the first level, which pays its 10.
        // The 50 of the level just entered is not due yet.
        QTest::newRow("value: one threshold crossed") << l << 1100 << 200 << true << "10.0000";
        // From 900 to 5100 the upper ends 999 and 4999 are both passed, so the two fixed amounts
        // add up: 10 + 50 = 60.
        QTest::newRow("value: two thresholds crossed") << l << 5100 << 4200 << true << "60.0000";
        // From 1300 to 1500 no upper end is passed. Being inside a level earns nothing in this
        // mode.
        QTest::newRow("value: none crossed") << l << 1500 << 200 << true << "0.0000";
    }
    void turnoverBonus()
    {
        QFETCH(QList<BonusLevel>, levels);
        QFETCH(int, turnover);
        QFETCH(int, net);
        QFETCH(bool, valueMode);
        QFETCH(QString, bonus);
        QCOMPARE(kovira::tables::turnoverBonus(levels, m(turnover), m(net), valueMode).toString(4), bonus);
    }

    void agreementSelection_data()
    {
        QTest::addColumn<QList<AgreementRow>>("rows");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<qint64>("expected");
        // The keys are product, category, manufacturer and type, and 0 leaves a key open. The test
        // always asks for product 99, category 7, manufacturer 3, type 5, so this row fits it by
        // category alone.
        const ProductKeys category{0, 7, 0, 0};
        const QList<AgreementRow> fiveTen{{1, true, category, m(5)}, {2, true, category, m(10)}};
        QTest::newRow("5/10: quantity 7 takes 5") << fiveTen << 7 << qint64(1);
        // Two codes stand for no agreement: −4 when several candidates fit but the quantity
        // selects none of them, −1 when there is no usable candidate at all.
        QTest::newRow("5/10: quantity 3 gets none") << fiveTen << 3 << qint64(-4);
        QTest::newRow("5/10: quantity 12 takes 10") << fiveTen << 12 << qint64(2);
        const QList<AgreementRow> zeroTen{{1, true, category, m(0)}, {2, true, category, m(10)}};
        // Among several candidates a minimum of 0 does not win by itself: 5 is below 10, and the
        // row with 0 is not taken as a fallback.
        QTest::newRow("0/10: quantity 5 gets none") << zeroTen << 5 << qint64(-4);
        // The inactive row for product 99 still claims the most specific tier, so the active
        // category row is never reached. Filtering out inactive rows beforehand would change this
        // result to 2.
        QTest::newRow("inactive product tier hides the category") << QList<AgreementRow>{{1, false, {99, 0, 0, 0}, m(0)}, {2, true, category, m(0)}} << 1
                                                                   << qint64(-1);
        // The more specific row wins although it comes second in the list, so the tier decides and
        // not the order of the rows.
        QTest::newRow("product tier before category") << QList<AgreementRow>{{1, true, category, m(0)}, {2, true, {99, 0, 0, 0}, m(0)}} << 1
                                                      << qint64(2);
        QTest::newRow("category+manufacturer before category") << QList<AgreementRow>{{1, true, category, m(0)}, {2, true, {0, 7, 3, 0}, m(0)}} << 1
                                                               << qint64(2);
        // Category and type agree, but manufacturer 4 is not the product's 3. Every key that is
        // set has to match.
        QTest::newRow("type of another manufacturer is no candidate") << QList<AgreementRow>{{1, true, {0, 7, 4, 5}, m(0)}} << 1 << qint64(-1);
        QTest::newRow("nothing for the group") << QList<AgreementRow>{} << 1 << qint64(-1);
        // A lone candidate is taken without looking at its minimum: quantity 3 gets the row that
        // asks for 10. Minimums only decide between several candidates.
        QTest::newRow("one candidate above its minimum: taken") << QList<AgreementRow>{{1, true, category, m(10)}} << 3 << qint64(1);
    }
    void agreementSelection()
    {
        QFETCH(QList<AgreementRow>, rows);
        QFETCH(int, quantity);
        QFETCH(qint64, expected);
        QCOMPARE(chooseAgreement(rows, ProductKeys{99, 7, 3, 5}, m(quantity)), expected);
    }

    void restrictions_data()
    {
        QTest::addColumn<QList<RestrictionRow>>("rules");
        QTest::addColumn<ProductKeys>("product");
        QTest::addColumn<bool>("breaks");
        const ProductKeys shoe{1, 10, 20, 30}, hat{2, 11, 20, 30}, bare{3, 0, 20, 30};
        // An active allow row lifts the general denial for the products it matches. Its 0 keys
        // match anything, so this one frees all of category 10.
        const QList<RestrictionRow> denyAllButShoes{{true, DenyAll, {}}, {true, Allow, {0, 10, 0, 0}}};
        QTest::newRow("deny all, allowed category passes") << denyAllButShoes << shoe << false;
        QTest::newRow("deny all, other category breaks") << denyAllButShoes << hat << true;
        QTest::newRow("deny all catches a product without category") << denyAllButShoes << bare << true;
        QTest::newRow("deny of a category") << QList<RestrictionRow>{{true, Deny, {0, 11, 0, 0}}} << hat << true;
        // The manufacturer matches, yet the rule does not apply, because the product has no
        // category. DenyAll does catch the same product, so the two kinds of denial differ here.
        QTest::newRow("deny matches nothing without category") << QList<RestrictionRow>{{true, Deny, {0, 0, 20, 0}}} << bare << false;
        QTest::newRow("inactive deny") << QList<RestrictionRow>{{false, DenyAll, {}}} << hat << false;
        // The allow row names exactly this product, but being inactive it lifts nothing and the
        // denial stands.
        QTest::newRow("inactive allow frees nothing") << QList<RestrictionRow>{{true, DenyAll, {}}, {false, Allow, {1, 0, 0, 0}}} << shoe << true;
        QTest::newRow("no rules") << QList<RestrictionRow>{} << shoe << false;
    }
    void restrictions()
    {
        QFETCH(QList<RestrictionRow>, rules);
        QFETCH(ProductKeys, product);
        QFETCH(bool, breaks);
        QCOMPARE(breaksRestrictions(rules, product), breaks);
    }

    void supervisorCode()
    {
        const QString stored = PasswordHash::make(QStringLiteral("4711"), 1000);
        QVERIFY(!stored.contains(QStringLiteral("4711")));
        QCOMPARE(supervisorAccepts(stored, QStringLiteral("4711")), true);
        QCOMPARE(supervisorAccepts(stored, QStringLiteral("4712")), false);
        // With nothing stored no entry is accepted, not even an empty one, which a plain
        // comparison of the two texts would find equal.
        QCOMPARE(supervisorAccepts(QString(), QString()), false);
        QCOMPARE(supervisorAccepts(QString(), QStringLiteral("x")), false);
    }

    void groupCondition_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql");
        // The column is written in its listed spelling, not as the caller typed it, and the
        // operator in capitals.
        QTest::newRow("like") << "customer_city" << "like" << "Αθ%" << "Customer_City LIKE :group_value";
        QTest::newRow("not like") << "Customer_City" << "not like" << "Αθ%" << "Customer_City NOT LIKE :group_value";
        QTest::newRow("in binds each value") << "Customer_job_id" << "in" << "1, 2" << "Customer_job_id IN (:group_value0, :group_value1)";
        // Columns and operators cannot be bound as parameters, so both are accepted only from
        // known lists. Anything else gives empty SQL, which the caller must treat as no condition.
        QTest::newRow("unknown column") << "Customer_City; DROP TABLE Customers" << "=" << "x" << "";
        QTest::newRow("unknown operator") << "Customer_City" << "= 1 OR 1 =" << "x" << "";
        QTest::newRow("value never spliced") << "Customer_City" << "=" << "x' OR '1'='1" << "Customer_City = :group_value";
        QTest::newRow("none") << "" << "" << "" << "";
    }
    void groupCondition()
    {
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, sql);
        QList<QPair<QString, QVariant>> binds;
        QCOMPARE(groupConditionSql(field, op, value, binds), sql);
        // "in" binds one entry per listed value, so its text cannot be compared with a single bind
        // and is left out. For the others the bound value must equal the input unchanged, wildcard
        // and quotes included.
        if (!sql.isEmpty() && op != QLatin1String("in"))
            QCOMPARE(binds.value(0).second.toString(), value);
    }

    void priceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::newRow("retail") << "Λιανικής" << "product_priceLianikhs";
        QTest::newRow("wholesale (English)") << "Wholesale" << "product_PriceXodrikhs";
        QTest::newRow("numbered") << "Τιμή07" << "product_price07";
        QTest::newRow("numbered (English)") << "Price20" << "product_price20";
        // Numbered prices end at 20 and need two digits, so both this name and "Τιμή7" give an
        // empty column.
        QTest::newRow("beyond 20") << "Τιμή21" << "";
        QTest::newRow("one digit") << "Τιμή7" << "";
        // The result here is the literal "0" and not a column name, while an unknown name gives
        // empty text. Callers have to tell the two apart.
        QTest::newRow("zero") << "Μηδενική" << "0";
        QTest::newRow("average") << "Μέση τιμή" << "product_ProodeftikhExport";
        QTest::newRow("unknown") << "Άλλη" << "";
    }
    void priceNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, column);
        QCOMPARE(defaultPriceColumn(name), column);
    }

    void vatCategoryLetters()
    {
        QCOMPARE(vatCategoryLetter(1), QStringLiteral("A"));
        QCOMPARE(vatCategoryLetter(3), QStringLiteral("C"));
        // The letters do not follow the numbers in one run: category 10 has E, while 4 has no
        // letter and gives an empty string.
        QCOMPARE(vatCategoryLetter(10), QStringLiteral("E"));
        QCOMPARE(vatCategoryLetter(4), QString());
        QCOMPARE(vatAttributeTexts().join(QString()), QStringLiteral("ΑΒΓΔΕ"));
    }

    void emailFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a document's") << "voucher_number" << true;
        QTest::newRow("another case") << "VOUCHER_NUMBER" << true;
        QTest::newRow("a customer's") << "customer_email" << true;
        QTest::newRow("a wish list's, last") << "prPieces" << true;
        QTest::newRow("spaces round it") << " custEmail " << true;
        // The separator is an entry of the list below but not a field, so membership in the list
        // alone does not make a name valid.
        QTest::newRow("the separator") << "----ECOM_WISHLIST----" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not a column of the records") << "Security_User_password" << false;
        QTest::newRow("sql") << "customer_email; DROP TABLE Customers" << false;
    }

    void emailFields()
    {
        QFETCH(QString, field);
        QFETCH(bool, taken);
        QCOMPARE(emailFieldProblem(field).isEmpty(), taken);
        // The editor's list: all of it in order, the separator before the wish list's eight.
        QCOMPARE(emailFieldColumns().size(), 208);
        QCOMPARE(emailFieldColumns().first(), QStringLiteral("voucher_number"));
        // 199 entries stand before the separator and 8 after it, 208 with the separator itself.
        // Adding a field means adjusting these numbers.
        QCOMPARE(emailFieldColumns().indexOf(emailFieldSeparator()), 199);
        QCOMPARE(emailFieldColumns().last(), QStringLiteral("prPieces"));
        // removeDuplicates() changes the list it is called on and returns how many entries it
        // removed, so it works on a copy. It compares with case, so two spellings of one name
        // would not count as duplicates.
        QStringList once = emailFieldColumns();
        QCOMPARE(once.removeDuplicates(), 0);
    }

    void emailFieldKinds()
    {
        for (const char *type : {"CUSTOMER", "VOUCHER", "ECOM_WISHLIST"})
            QVERIFY2(emailFieldTypeProblem(QLatin1String(type)).isEmpty(), type);
        // Unlike field names, the kinds must match in case: "customer" is refused where "CUSTOMER"
        // is taken.
        for (const char *type : {"", "customer", "SMS"})
            QVERIFY2(!emailFieldTypeProblem(QLatin1String(type)).isEmpty(), type);
    }
};

QTEST_GUILESS_MAIN(TestTablesRules)
#include "tst_tables_rules.moc"
