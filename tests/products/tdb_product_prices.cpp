// `SetProductPricesAdvanced` over every type and operation, and `SetProductPriceCalc`.
#include "database/DbError.h"
#include "products/procedures/PriceProcedures.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

namespace {

using Cols = QMap<QString, QString>; // column → decimal text, "" for null

// Turns decimal text into the value bound for a money column or parameter. Empty text becomes a
// null variant, which is how the tables below write "no value".
QVariant m(const QString &text) { return text.isEmpty() ? QVariant() : Money::fromString(text).toVariant(); }

} // namespace

// Tests the price procedures by setting a product's columns, calling the procedure and reading the
// columns back as text with four decimals. setColumns() also clears the change stamps, so a test
// can tell a call that wrote the row from one that did not. The large table in change_data() feeds
// change(), where type and operation choose the columns and the arithmetic. The other tests cover
// another company's product, amounts beyond the limit and the card's own calculation, where each
// press starts from the result of the one before.
class TestProductPrices : public QObject {
    Q_OBJECT
    ProductFixture f;

    void setColumns(qint64 id, const Cols &cols)
    {
        // One UPDATE for each column. The name goes into the text because SQL cannot bind a column
        // name, and it comes only from the tables in this file. A null is sent as a null of type
        // double, so it still carries a numeric type.
        for (auto it = cols.constBegin(); it != cols.constEnd(); ++it)
            f.db().exec(QStringLiteral("UPDATE Products SET %1 = :v WHERE product_id = :id").arg(it.key()),
                        {{QStringLiteral("v"), it.value().isEmpty() ? QVariant(QMetaType::fromType<double>()) : m(it.value())},
                         {QStringLiteral("id"), id}});
        // Clears the stamps after the columns are written, so a LinkSync of 1 or a date found
        // later comes from the procedure under test.
        f.db().exec(QStringLiteral("UPDATE Products SET product_LinkSync = 0, product_dateofchange = NULL WHERE product_id = :id"),
                    {{QStringLiteral("id"), id}});
    }
    // The column as 4-decimal text, "" for null.
    QString column(qint64 id, const QString &name)
    {
        // Null is returned as "", which keeps it apart from a stored zero, "0.0000". Several rows
        // below depend on that difference.
        const QVariant v = f.db().scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(name), {{QStringLiteral("id"), id}});
        return v.isNull() ? QString() : Money::fromVariant(v).toString(4);
    }

private slots:
    void init() { f.setUp(); }

    void change_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("toDo");
        QTest::addColumn<int>("roundTo");
        // change() adds the @ itself. A parameter missing here is not sent at all, and that is how
        // the rows named "null" are made.
        QTest::addColumn<Cols>("args");   // parameter (without @) → value
        QTest::addColumn<Cols>("before"); // columns set first
        QTest::addColumn<Cols>("after");  // columns expected
        const QString r = QStringLiteral("product_priceLianikhs"), w = QStringLiteral("product_priceXodrikhs");
        const QString mr = QStringLiteral("product_markupLianikhs"), mw = QStringLiteral("product_markupXodrikhs");
        const QString p01 = QStringLiteral("product_price01"), p03 = QStringLiteral("product_price03"), p20 = QStringLiteral("product_price20");
        const QString nl = QStringLiteral("newPriceLianikhs");
        // Entries (type 1): never rounded; a missing value is 0.
        QTest::newRow("1/0 retail = wholesale") << 1 << 0 << -1 << Cols{} << Cols{{r, "5"}, {w, "7.25"}} << Cols{{r, "7.2500"}, {w, "7.2500"}};
        // The missing wholesale price is copied as 0 and not as null, while the wholesale column
        // itself stays null.
        QTest::newRow("1/0 no wholesale: 0") << 1 << 0 << -1 << Cols{} << Cols{{r, "5"}, {w, ""}} << Cols{{r, "0.0000"}, {w, ""}};
        QTest::newRow("1/1 wholesale = retail") << 1 << 1 << -1 << Cols{} << Cols{{r, "9.99"}, {w, "1"}} << Cols{{w, "9.9900"}};
        // RoundTo 0 asks for whole units, yet 12.345 is stored as given.
        QTest::newRow("1/2 new retail") << 1 << 2 << 0 << Cols{{nl, "12.345"}} << Cols{{r, "1"}} << Cols{{r, "12.3450"}};
        QTest::newRow("1/2 null new retail: 0") << 1 << 2 << -1 << Cols{} << Cols{{r, "3"}} << Cols{{r, "0.0000"}};
        QTest::newRow("1/3 new wholesale") << 1 << 3 << -1 << Cols{{"newPriceXodrikhs", "4.40"}} << Cols{{w, "1"}} << Cols{{w, "4.4000"}};
        QTest::newRow("1/4 retail markup") << 1 << 4 << -1 << Cols{{"newMarkupLianikhs", "30"}} << Cols{{mr, "1"}} << Cols{{mr, "30.0000"}};
        QTest::newRow("1/5 wholesale markup") << 1 << 5 << -1 << Cols{{"newMarkupXodrikhs", "12.5"}} << Cols{{mw, "1"}} << Cols{{mw, "12.5000"}};
        // Operations 6 to 25 set levels 1 to 20, so the level is the operation less 5. The value
        // arrives in the retail parameter, and the retail column must stay empty.
        QTest::newRow("1/6 level 1") << 1 << 6 << -1 << Cols{{nl, "8"}} << Cols{{p01, "1"}} << Cols{{p01, "8.0000"}, {r, ""}};
        QTest::newRow("1/25 level 20") << 1 << 25 << -1 << Cols{{nl, "8"}} << Cols{{p20, "1"}} << Cols{{p20, "8.0000"}};
        // Operations 26 to 45 copy the retail price into level 1 to 20: 26 - 25 = 1 and 45 - 25 =
        // 20.
        QTest::newRow("1/26 level 1 = retail") << 1 << 26 << -1 << Cols{} << Cols{{r, "6.5"}, {p01, "1"}} << Cols{{p01, "6.5000"}};
        QTest::newRow("1/45 level 20 = retail") << 1 << 45 << -1 << Cols{} << Cols{{r, "6.5"}} << Cols{{p20, "6.5000"}};
        // Operations 46 to 65 do the same from the wholesale price: 46 - 45 = 1 and 65 - 45 = 20.
        QTest::newRow("1/46 level 1 = wholesale") << 1 << 46 << -1 << Cols{} << Cols{{w, "3.3"}} << Cols{{p01, "3.3000"}};
        QTest::newRow("1/65 level 20 = no wholesale") << 1 << 65 << -1 << Cols{} << Cols{{w, ""}, {p20, "4"}} << Cols{{p20, "0.0000"}};
        // Both discounts also arrive in the retail price parameter, here as a percentage.
        QTest::newRow("1/66 sales discount 15") << 1 << 66 << -1 << Cols{{nl, "15"}} << Cols{} << Cols{{"product_discount", "15.0000"}};
        QTest::newRow("1/67 purchase discount") << 1 << 67 << -1 << Cols{{nl, "7.5"}} << Cols{} << Cols{{"product_discount_buys", "7.5000"}};
        // An operation with no meaning leaves the prices alone, but change() still expects a
        // result of 1, new stamps and a higher row version.
        QTest::newRow("1/99 nothing but the stamps") << 1 << 99 << -1 << Cols{{nl, "1"}} << Cols{{r, "2"}} << Cols{{r, "2.0000"}};
        // Calculations (type 2).
        QTest::newRow("2/0 markups 0 and 25, units") << 2 << 0 << 0 << Cols{} << Cols{{r, "10.10"}, {w, "10.10"}, {mr, "0"}, {mw, "25"}}
                                                   << Cols{{r, "10.1000"}, {w, "13.0000"}};
        // 10.01 × 1.125 = 11.26125 is kept as 11.26 even with rounding off. The null wholesale
        // price comes out as 0, unlike in the increases below, where null stays null.
        QTest::newRow("2/0 held at cents, not rounded") << 2 << 0 << -1 << Cols{} << Cols{{r, "10.01"}, {w, ""}, {mr, "12.5"}, {mw, ""}}
                                                        << Cols{{r, "11.2600"}, {w, "0.0000"}};
        // 2 + 1.26 = 3.26 goes to 3.3, and 3 + 0.05 = 3.05 is a half and goes up to 3.1.
        QTest::newRow("2/1 increase, first decimal") << 2 << 1 << 1 << Cols{{"newPlusPriceLianikhs", "1.26"}, {"newPlusPriceXodrikhs", "0.05"}}
                                                     << Cols{{r, "2"}, {w, "3"}} << Cols{{r, "3.3000"}, {w, "3.1000"}};
        QTest::newRow("2/1 null price stays null") << 2 << 1 << 0 << Cols{{"newPlusPriceLianikhs", "1"}, {"newPlusPriceXodrikhs", "1"}}
                                                   << Cols{{r, ""}, {w, "5"}} << Cols{{r, ""}, {w, "6.0000"}};
        // 1 - 3.50 = -2.50 goes to -3, away from zero. The wholesale amount is not given and
        // counts as 0, so 2 stays 2.
        QTest::newRow("2/2 decrease, halves away from zero") << 2 << 2 << 0 << Cols{{"newPlusPriceLianikhs", "3.50"}} << Cols{{r, "1"}, {w, "2"}}
                                                            << Cols{{r, "-3.0000"}, {w, "2.0000"}};
        // Operations 3 to 22 add to levels 1 to 20, so 5 means level 3. 10.25 + 1.50 = 11.75 stays
        // unrounded although units were asked for.
        QTest::newRow("2/5 level 3 + 1.50 not rounded") << 2 << 5 << 0 << Cols{{"newPlusPriceLianikhs", "1.50"}} << Cols{{p03, "10.25"}}
                                                        << Cols{{p03, "11.7500"}};
        QTest::newRow("2/3 null level stays null") << 2 << 3 << 0 << Cols{{"newPlusPriceLianikhs", "1"}} << Cols{{p01, ""}} << Cols{{p01, ""}};
        // Operations 23 to 42 subtract from levels 1 to 20: 23 - 22 = 1 and 42 - 22 = 20.
        QTest::newRow("2/23 level 1 - 0.30") << 2 << 23 << 0 << Cols{{"newPlusPriceLianikhs", "0.30"}} << Cols{{p01, "1"}} << Cols{{p01, "0.7000"}};
        QTest::newRow("2/42 level 20 - null amount") << 2 << 42 << 0 << Cols{} << Cols{{p20, "2.5"}} << Cols{{p20, "2.5000"}};
        // Percentages (type 3): 0 retail, 1 wholesale, 2..21 levels.
        QTest::newRow("3 110% of 12.34, units") << 3 << 0 << 0 << Cols{{"StartPrice", "0"}, {"EndPrice", "0"}, {"Percentage", "110"}}
                                                << Cols{{r, "12.34"}} << Cols{{r, "14.0000"}};
        QTest::newRow("3 110%, two decimals") << 3 << 0 << 2 << Cols{{"StartPrice", "0"}, {"EndPrice", "0"}, {"Percentage", "110"}}
                                              << Cols{{r, "12.34"}} << Cols{{r, "13.5700"}};
        QTest::newRow("3 110%, emptied rounding: none") << 3 << 0 << -1 << Cols{{"StartPrice", "0"}, {"EndPrice", "0"}, {"Percentage", "110"}}
                                                        << Cols{{r, "12.34"}} << Cols{{r, "13.5740"}};
        // 20.05 × 0.90 = 18.045, which is 18.0 at one decimal. The source level must not change.
        QTest::newRow("3 level 1 90% into level 20") << 3 << 0 << 1 << Cols{{"StartPrice", "2"}, {"EndPrice", "21"}, {"Percentage", "90"}}
                                                     << Cols{{p01, "20.05"}, {p20, "1"}} << Cols{{p01, "20.0500"}, {p20, "18.0000"}};
        QTest::newRow("3 wholesale into retail") << 3 << 0 << -1 << Cols{{"StartPrice", "1"}, {"EndPrice", "0"}, {"Percentage", "50"}}
                                                 << Cols{{r, "1"}, {w, "9"}} << Cols{{r, "4.5000"}, {w, "9.0000"}};
        // Money's steps (the product, then the hundredth, each to four decimals, halves away
        // from zero), whether the engine computes them or the program does.
        QTest::newRow("3 half at the fifth decimal, negative") << 3 << 0 << -1 << Cols{{"StartPrice", "0"}, {"EndPrice", "1"}, {"Percentage", "50"}}
                                                               << Cols{{r, "-0.0003"}} << Cols{{w, "-0.0002"}};
        // 0.0013 × 3.8085 = 0.00495105 is first held as 0.0050, and its hundredth, 0.00005,
        // becomes 0.0001. Rounding only once at the end would give 0.0000.
        QTest::newRow("3 product held at four decimals") << 3 << 0 << -1 << Cols{{"StartPrice", "0"}, {"EndPrice", "1"}, {"Percentage", "3.8085"}}
                                                         << Cols{{r, "0.0013"}} << Cols{{w, "0.0001"}};
        // Half a percent on 1.0001 gives about 1.0051, kept at cents as 1.01. The wholesale price
        // has a markup of 0 but is still brought to cents, so the half in -10.005 goes to -10.01.
        QTest::newRow("2/0 markup's hundredth at four decimals") << 2 << 0 << 4 << Cols{} << Cols{{r, "1.0001"}, {mr, "0.5"}, {w, "-10.005"}, {mw, "0"}}
                                                                 << Cols{{r, "1.0100"}, {w, "-10.0100"}};
        // A null source writes nothing to the destination, unlike the copies of type 1, which turn
        // a missing price into 0.
        QTest::newRow("3 empty source keeps the destination") << 3 << 0 << 0 << Cols{{"StartPrice", "2"}, {"EndPrice", "0"}, {"Percentage", "50"}}
                                                              << Cols{{p01, ""}, {r, "8"}} << Cols{{r, "8.0000"}};
    }

    void change()
    {
        QFETCH(int, type);
        QFETCH(int, toDo);
        QFETCH(int, roundTo);
        QFETCH(Cols, args);
        QFETCH(Cols, before);
        QFETCH(Cols, after);
        const qint64 id = f.product(f.a, QStringLiteral("P1"), QStringLiteral("Είδος"));
        setColumns(id, before);
        // Read after setColumns(), whose own updates may move the version, so that the + 1 at the
        // end measures the procedure alone.
        const qint64 version = f.db().scalar(QStringLiteral("SELECT product_RowVersion FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toLongLong();
        Params params{{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Product_id"), id}, {QStringLiteral("@Type"), type},
                      {QStringLiteral("@ToDo"), toDo}, {QStringLiteral("@RoundTo"), roundTo}};
        // The names ending in "Price", StartPrice and EndPrice, are numbers that choose a column
        // and go as integers. The rest, such as newPriceLianikhs and Percentage, are amounts and
        // go through m().
        for (auto it = args.constBegin(); it != args.constEnd(); ++it)
            params.insert(u'@' + it.key(), it.key().endsWith(QLatin1String("Price")) ? QVariant(it.value().toInt()) : m(it.value()));
        QCOMPARE(f.db().call(QStringLiteral("SetProductPricesAdvanced"), params).returnValue, 1);
        // Checks just the columns the row lists, so a column that must stay as it was has to be
        // named there.
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            QCOMPARE(column(id, it.key()), it.value());
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_LinkSync FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toInt(), 1);
        QVERIFY(!f.db().scalar(QStringLiteral("SELECT product_dateofchange FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).isNull());
        // Exactly one more: the whole change has to reach the row as a single version step.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_RowVersion FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toLongLong(),
                 version + 1);
    }

    void anotherCompanysProduct_isRefusedAndUnchanged()
    {
        const qint64 mine = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Δικό μου"));
        const qint64 theirs = f.product(f.b, QStringLiteral("B1"), QStringLiteral("Ξένο"));
        setColumns(mine, {{QStringLiteral("product_priceLianikhs"), QStringLiteral("5")}});
        setColumns(theirs, {{QStringLiteral("product_priceLianikhs"), QStringLiteral("5")}});
        bool refused = false;
        try {
            proc::SetProductPricesAdvanced(f.db(), {.User_id = f.a.user, .Product_id = theirs, .newPriceLianikhs = m(QStringLiteral("9")), .Type = 1, .ToDo = 2});
        } catch (const DbError &e) {
            // Only this error code counts as the refusal. With another database error, or with
            // none, the flag stays false and the test fails.
            refused = e.code() == ForeignIdRefused;
        }
        QVERIFY(refused);
        QCOMPARE(column(theirs, QStringLiteral("product_priceLianikhs")), QStringLiteral("5.0000"));
        // setColumns() left the stamp at 0, so it shows that the refused call did not mark the row
        // either.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_LinkSync FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), theirs}}).toInt(), 0);
        // Its own product changes; a missing one is 0 and writes nothing.
        QCOMPARE(proc::SetProductPricesAdvanced(f.db(), {.User_id = f.a.user, .Product_id = mine, .newPriceLianikhs = m(QStringLiteral("9")), .Type = 1, .ToDo = 2}).returnValue, 1);
        QCOMPARE(column(mine, QStringLiteral("product_priceLianikhs")), QStringLiteral("9.0000"));
        QCOMPARE(column(theirs, QStringLiteral("product_priceLianikhs")), QStringLiteral("5.0000"));
    }

    // A new price beyond the whole digits both engines keep exactly is refused with the
    // column's text and the row stays as it was, whether the price was given or computed.
    void tooLargeANewPriceChangesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("toDo");
        QTest::addColumn<QString>("amount");
        // The stored price is 99999999999, with eleven digits. This entry has twelve.
        QTest::newRow("entry") << 1 << 2 << "100000000000";
        // 99999999999 + 1 = 100000000000, so the sum passes the limit although the amount is
        // small.
        QTest::newRow("increase") << 2 << 1 << "1";
        // 99999999999 - 199999999999 = -100000000000, so the limit holds below zero too.
        QTest::newRow("decrease below") << 2 << 2 << "199999999999";
    }
    void tooLargeANewPriceChangesNothing()
    {
        QFETCH(int, type);
        QFETCH(int, toDo);
        QFETCH(QString, amount);
        const qint64 id = f.product(f.a, QStringLiteral("L1"), QStringLiteral("Όριο"));
        setColumns(id, {{QStringLiteral("product_priceLianikhs"), QStringLiteral("99999999999")}, {QStringLiteral("product_priceXodrikhs"), QStringLiteral("1")}});
        QString message;
        try {
            // The amount is passed both as the new price and as the increase or decrease, so one
            // call serves every row; type and operation decide which of the two is used.
            proc::SetProductPricesAdvanced(f.db(), {.User_id = f.a.user, .Product_id = id, .newPriceLianikhs = m(amount),
                                                    .newPlusPriceLianikhs = m(amount), .Type = type, .RoundTo = 0, .ToDo = toDo});
        } catch (const DbError &e) {
            message = e.message();
        }
        // The message stays empty if nothing is thrown, so this one check covers both the refusal
        // and its text.
        QVERIFY2(message.contains(QStringLiteral("product_priceLianikhs")), qPrintable(message));
        QCOMPARE(column(id, QStringLiteral("product_priceLianikhs")), QStringLiteral("99999999999.0000"));
        QCOMPARE(column(id, QStringLiteral("product_priceXodrikhs")), QStringLiteral("1.0000"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_LinkSync FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toInt(), 0);
    }

    // The card's calculation: the retail price from the wholesale price and the markups.
    void priceCalc_data()
    {
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<QString>("markupRetail");
        QTest::addColumn<QString>("markupWholesale");
        QTest::addColumn<int>("result");
        // One entry for each call in a row, so the second shows what a repeated press does to
        // prices already changed.
        QTest::addColumn<QStringList>("presses"); // retail/wholesale after each press
        // 10 × 1.24 = 12.4 is stored as 12. The wholesale markup is 0, so 10 stays and a second
        // press gives the same prices.
        QTest::newRow("12 and 10.00") << "10.00" << "24" << "0" << 1 << QStringList{"12.0000/10.0000", "12.0000/10.0000"};
        // The retail price uses the wholesale price from before the press: 10 × 1.24 = 12.4 gives
        // 12 while wholesale becomes 11. The second press gives 11 × 1.24 = 13.64, so 14, and 11 ×
        // 1.10 = 12.1, so 12.
        QTest::newRow("12 and 11, then 14 and 12") << "10.00" << "24" << "10" << 1 << QStringList{"12.0000/11.0000", "14.0000/12.0000"};
        // Without a positive retail markup the wholesale markup of 10 is not applied either; both
        // prices stay and the result is 0.
        QTest::newRow("markup 0 does nothing") << "10.00" << "0" << "10" << 0 << QStringList{"3.0000/10.0000"};
        QTest::newRow("negative markup does nothing") << "10.00" << "-5" << "10" << 0 << QStringList{"3.0000/10.0000"};
    }

    void priceCalc()
    {
        QFETCH(QString, wholesale);
        QFETCH(QString, markupRetail);
        QFETCH(QString, markupWholesale);
        QFETCH(int, result);
        QFETCH(QStringList, presses);
        const qint64 id = f.product(f.a, QStringLiteral("C1"), QStringLiteral("Κάρτα"));
        // A start price of 3 matches none of the calculated results, so an untouched price is easy
        // to tell from a new one.
        setColumns(id, {{QStringLiteral("product_priceLianikhs"), QStringLiteral("3")},
                        {QStringLiteral("product_priceXodrikhs"), wholesale},
                        {QStringLiteral("product_markupLianikhs"), markupRetail},
                        {QStringLiteral("product_markupXodrikhs"), markupWholesale}});
        // The columns are not reset between presses, because each expected pair builds on the one
        // before.
        for (const QString &expected : presses) {
            QCOMPARE(proc::SetProductPriceCalc(f.db(), {.User_id = f.a.user, .Product_id = id}).returnValue, result);
            QCOMPARE(column(id, QStringLiteral("product_priceLianikhs")) + u'/' + column(id, QStringLiteral("product_priceXodrikhs")), expected);
        }
        // A call that did nothing must not mark the product as changed either.
        if (result == 0)
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_LinkSync FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toInt(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestProductPrices)
#include "tdb_product_prices.moc"
