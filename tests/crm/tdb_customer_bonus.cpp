// The bonus setting of a list of customers on both engines: one transaction for the list,
// the company's customers only, bad amounts refused in Greek with nothing changed, the
// movements' bonus by the posting's own rule, and hand changes kept by the recalculation.
#include "crm/procedures/CustomerBonus.h"
#include "database/DbError.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

namespace {
// The source holds Greek text, so every literal is decoded as UTF-8 before it reaches SQL or a
// comparison.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// QtTest runs init() before each test function and before each data row, so every case starts from
// five customers holding 1.00/2.00. The cases act through set() and move() and judge the result
// through state(), whose texts take the adjustment log to be empty at the start.
class TestCustomerBonus : public QObject {
    Q_OBJECT
    PostingFixture f;
    // Customers of the user's own company, refilled by init(); the expected texts rely on their
    // order.
    QList<qint64> five;
    // A customer of a second company, which no call made by f.co.user may change.
    qint64 foreign = 0;
    Database &db() { return f.db(); }

    ResultSet rows(const QString &sql, const Binds &binds)
    {
        QSqlQuery &q = db().exec(sql, binds);
        return ResultSet::fromQuery(q);
    }
    QString ids(const QList<qint64> &list) { return IdList::join(list); }
    // The mode decides which figure is written: 0 takes @newBonus, 1 takes @newBonusPaid, and 2
    // works the bonus out of the movements from @Start_Date to @End_Date. The return value is the
    // number of customers set, a repeated id counting once.
    ProcResult set(const QString &list, int todo, const Params &extra = {})
    {
        Params p = extra;
        p.insert(s("@User_id"), f.co.user);
        p.insert(s("@Customer_ids"), list);
        p.insert(s("@ToDo"), todo);
        return db().call(s("SetCustomersBonus"), p);
    }
    // Bonus and redeemed bonus of each customer, and the count of adjustment rows: one text.
    QString state(const QList<qint64> &list)
    {
        // Five untouched customers read "1.00/2.00" five times and then "0". One comparison of
        // such a text therefore covers both amounts of every listed customer and the log.
        QStringList out;
        for (qint64 c : list) {
            const ResultSet r = rows(s("SELECT Customer_Bonus, Customer_BonusPaid FROM Customers WHERE Customer_id = :c"), {{s("c"), c}});
            out << Money::fromVariant(r.rows.at(0).at(0)).toString(2) + u'/' + Money::fromVariant(r.rows.at(0).at(1)).toString(2);
        }
        // The count covers the whole table and not just the listed customers, so an adjustment row
        // written for somebody else shows up too.
        out << db().scalar(s("SELECT COUNT(*) FROM CustomersBonusAdjustments")).toString();
        return out.join(u' ');
    }
    Money bonus(qint64 c) { return Money::fromVariant(db().scalar(s("SELECT Customer_Bonus FROM Customers WHERE Customer_id = :c"), {{s("c"), c}})); }
    // Posts one voucher with equal net and total value. At the 10 percent set by init(), a total
    // of 100 earns 10.00. The hour is 18:00 on purpose: a range whose end is midnight of that day
    // would miss the movement unless the last day is taken whole.
    void move(qint64 party, const QString &total, const QDate &date)
    {
        const ProcResult r = db().call(s("VoucherCustomerUpdate"), {{s("@User_id"), f.co.user},
                                                                   {s("@CustomerTransaction_ID"), f.saleKind},
                                                                   {s("@CustomerTransaction_ShopStorage_id"), f.co.storage1},
                                                                   {s("@Customer_ID"), party},
                                                                   {s("@Voucher_TotalValue"), total},
                                                                   {s("@Voucher_NetValue"), total},
                                                                   {s("@Voucher_Date"), QDateTime(date, QTime(18, 0))}});
        // QCOMPARE returns from this helper alone; the calling test goes on, though it is already
        // marked as failed.
        QCOMPARE(r.returnValue, 1);
    }
    // A statement failure on `customer`'s adjustment row, as a fault of the database would.
    void failOn(qint64 customer)
    {
        // The customer's id is written into the statement text because a trigger or function
        // definition takes no bound values.
        if (db().engine() == Engine::SQLite) {
            // In SQLite, RAISE(ABORT) undoes the failing statement but keeps the earlier ones of
            // the open transaction. The customers done before it return to their old values only
            // if the procedure rolls back.
            db().exec(s("CREATE TRIGGER bonus_fault BEFORE INSERT ON CustomersBonusAdjustments WHEN NEW.CustomerBonusAdjustment_Customer_id = %1"
                        " BEGIN SELECT RAISE(ABORT, 'fault'); END")
                          .arg(customer));
        } else {
            // PostgreSQL needs a separate function for the trigger. RETURN NEW lets the other
            // customers' rows through; returning null from a BEFORE row trigger would silently
            // drop them.
            db().exec(s("CREATE FUNCTION bonus_fault() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                        " IF NEW.CustomerBonusAdjustment_Customer_id = %1 THEN RAISE EXCEPTION 'fault'; END IF; RETURN NEW; END $$")
                          .arg(customer));
            db().exec(s("CREATE TRIGGER bonus_fault BEFORE INSERT ON CustomersBonusAdjustments FOR EACH ROW EXECUTE FUNCTION bonus_fault()"));
        }
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // This runs before the second company is made, so the update without a condition does not
        // reach that one.
        db().exec(s("UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 10"));
        grantFormRights(db(), f.co.user, s("SetCustomersBonus_form"), {s("Store")});
        // QtTest uses one object for all cases, so ids left from the previous case would otherwise
        // stay in the list.
        five.clear();
        // The two amounts differ and neither is zero, so a write to the wrong column or a reset to
        // zero is visible in state().
        for (int i = 0; i < 5; ++i)
            five << addParty(db(), f.co.company, f.co.shop1, 1,
                             {{s("Customer_Code"), s("Β%1").arg(i)}, {s("Customer_Lastname"), s("Πελάτης %1").arg(i)}, {s("Customer_Bonus"), 1},
                              {s("Customer_BonusPaid"), 2}});
        const CompanyFixture other = makeCompany(db(), s("Άλλη Α.Ε."), s("X"));
        foreign = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Code"), s("Ξ1")}, {s("Customer_Bonus"), 7}});
    }

    // The list given is what changes: exactly those customers, each with its adjustment row.
    void setsExactlyTheListedCustomers_data()
    {
        QTest::addColumn<int>("todo");
        QTest::addColumn<QString>("expected");
        // Customers 1, 3 and 4 change their first figure and the log gets three rows; 0 and 2 stay
        // at 1.00/2.00.
        QTest::newRow("new bonus") << 0 << "1.00/2.00 12.50/2.00 1.00/2.00 12.50/2.00 12.50/2.00 3";
        // The same customers, but the second figure changes and the bonus stays 1.00.
        QTest::newRow("new redeemed bonus") << 1 << "1.00/2.00 1.00/12.50 1.00/2.00 1.00/12.50 1.00/12.50 3";
    }
    void setsExactlyTheListedCustomers()
    {
        QFETCH(int, todo);
        QFETCH(QString, expected);
        // five[3] is listed twice, yet three customers and three log rows are expected. Both
        // amounts are sent in both modes, so the mode alone picks the column. "12,5" and "12.50"
        // must both read as 12.50, with a decimal comma or a point.
        const ProcResult r = set(ids({five[1], five[3], five[4], five[3]}), todo, {{s("@newBonus"), s("12,5")}, {s("@newBonusPaid"), s("12.50")}});
        QCOMPARE(r.returnValue, 3);
        QCOMPARE(state(five), expected);
        const ResultSet row = rows(s("SELECT CustomerBonusAdjustment_User_id, CustomerBonusAdjustment_OldBonus, CustomerBonusAdjustment_NewBonus,"
                                            " CustomerBonusAdjustment_OldBonusPaid, CustomerBonusAdjustment_NewBonusPaid, CustomerBonusAdjustment_Time"
                                            " FROM CustomersBonusAdjustments WHERE CustomerBonusAdjustment_Customer_id = :c"),
                                          {{s("c"), five[1]}});
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.rows.at(0).at(0).toLongLong(), f.co.user);
        QCOMPARE(Money::fromVariant(row.rows.at(0).at(1)).toString(2), s("1.00"));
        // Column 2 of the select is the new bonus and column 4 the new redeemed bonus, so the
        // index follows the mode.
        QCOMPARE(Money::fromVariant(row.rows.at(0).at(todo == 0 ? 2 : 4)).toString(2), s("12.50"));
        QVERIFY(!row.rows.at(0).at(5).isNull());
    }

    // Each refusal comes as the Greek message and leaves every customer and the log as they were.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<int>("todo");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("withForeign");
        QTest::addColumn<QString>("message");
        // The minus here is the typographic sign U+2212; the next row has the plain hyphen. Both
        // must end in the same message.
        QTest::newRow("bonus −5") << 0 << s("−5") << false << crm::bonusAmountMessage();
        QTest::newRow("bonus -5") << 0 << s("-5") << false << crm::bonusAmountMessage();
        QTest::newRow("bonus abc") << 0 << s("abc") << false << crm::bonusAmountMessage();
        QTest::newRow("bonus empty") << 0 << QString() << false << crm::bonusAmountMessage();
        QTest::newRow("redeemed abc") << 1 << s("abc") << false << crm::bonusAmountMessage();
        // The amount is good, so the refusal can come from the customer alone.
        QTest::newRow("another company's customer third") << 0 << s("5") << true << crm::bonusCustomersMessage();
        // The amount and the customers are good, which leaves the mode as the one thing to refuse.
        QTest::newRow("no action") << -1 << s("5") << false << crm::bonusActionMessage();
    }
    void refusalsChangeNothing()
    {
        QFETCH(int, todo);
        QFETCH(QString, amount);
        QFETCH(bool, withForeign);
        QFETCH(QString, message);
        QList<qint64> list = five;
        // The foreign id goes to index 2, behind two valid customers, so a check made one by one
        // while writing would leave those two changed.
        if (withForeign)
            list.insert(2, foreign);
        // The foreign customer is read as well, since a refused call must not touch that one
        // either.
        const QString before = state(five) + state({foreign});
        try {
            set(ids(list), todo, {{s("@newBonus"), amount}, {s("@newBonusPaid"), amount}});
            // Reached when no exception came; without it an accepted call would pass the message
            // check by skipping it.
            QFAIL("accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(state(five) + state({foreign}), before);
    }

    void malformedListsAreRefused_data()
    {
        QTest::addColumn<QString>("list");
        // A null text has no place marker, so it goes to the procedure as it is.
        QTest::newRow("empty") << QString();
        QTest::newRow("empty item") << s("%1,,%2");
        QTest::newRow("trailing comma") << s("%1,%2,");
        QTest::newRow("letters") << s("%1,x%2");
        // With the first id filled in, this would turn an IN condition into one that holds for
        // every customer if it were pasted into SQL. It has no %2, so the second arg() leaves it
        // unchanged.
        QTest::newRow("a condition") << s("%1) OR (1=1");
    }
    void malformedListsAreRefused()
    {
        QFETCH(QString, list);
        const QString before = state(five);
        try {
            set(list.contains(u'%') ? list.arg(five[0]).arg(five[1]) : list, 0, {{s("@newBonus"), s("5")}});
            QFAIL("accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), crm::bonusCustomersMessage());
        }
        QCOMPARE(state(five), before);
    }

    // A failure on the third of five customers takes back the two before it.
    void failureHalfWayKeepsAllAsTheyWere_data()
    {
        QTest::addColumn<int>("todo");
        QTest::newRow("new bonus") << 0;
        QTest::newRow("bonus from the movements") << 2;
    }
    void failureHalfWayKeepsAllAsTheyWere()
    {
        QFETCH(int, todo);
        // Every customer gets a movement first, so the mode that reads movements has something to
        // write before the fault comes.
        for (qint64 c : five)
            move(c, s("100"), f.date);
        const QString before = state(five);
        failOn(five[2]);
        // The parameters of both modes are sent together; the mode of the data row decides which
        // are used.
        QVERIFY_THROWS_EXCEPTION(DbError, set(ids(five), todo, {{s("@newBonus"), s("3")}, {s("@Start_Date"), QDateTime(f.date.addDays(-1), QTime())},
                                                                {s("@End_Date"), QDateTime(f.date, QTime())}}));
        // Besides the amounts this compares the log's count, so the rows of the first two
        // customers must be gone too.
        QCOMPARE(state(five), before);
    }

    // The range's movements earn what the posting gave them; movements outside it count not,
    // and the last day counts whole.
    void bonusFromTheMovementsIsThePostingsSum()
    {
        const QDate from(2026, 2, 1), to(2026, 2, 28);
        // Inside the range lie 100 and 35.40, earning 10.00 and 3.54. The 1000 falls on 1 March
        // and the 500 on 31 January, one day outside either end.
        move(five[0], s("100"), from);
        move(five[0], s("35.40"), to);
        move(five[0], s("1000"), to.addDays(1));
        move(five[0], s("500"), from.addDays(-1));
        move(five[1], s("20"), from.addDays(3));
        // The sum runs up to, but not including, the day after the range, which takes in the 18:00
        // movement of 28 February.
        const Money posted = Money::fromVariant(db().scalar(s("SELECT SUM(CustomerTransaction_BonusValue) FROM CustomersTransactions"
                                                             " WHERE CustomerTransaction_Customer_ID = :c AND CustomerTransaction_Date >= :d"
                                                             " AND CustomerTransaction_Date < :e"),
                                                           {{s("c"), five[0]}, {s("d"), from}, {s("e"), to.addDays(1)}}));
        QCOMPARE(posted.toString(2), s("13.54"));
        const ProcResult r = set(ids({five[0], five[1], five[2]}), 2, {{s("@Start_Date"), QDateTime(from, QTime())}, {s("@End_Date"), QDateTime(to, QTime())}});
        QCOMPARE(r.returnValue, 3);
        QCOMPARE(bonus(five[0]).toString(2), posted.toString(2));
        QCOMPARE(bonus(five[1]).toString(2), s("2.00"));
        // No movements in the range means a bonus of zero, replacing the 1.00 from init().
        QCOMPARE(bonus(five[2]).toString(2), s("0.00"));
        // This customer was not in the list, so the starting 1.00 stays.
        QCOMPARE(bonus(five[3]).toString(2), s("1.00"));
        // A reversed range is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, set(ids({five[0]}), 2, {{s("@Start_Date"), QDateTime(to, QTime())}, {s("@End_Date"), QDateTime(from, QTime())}}));
    }

    // A later recalculation from the ledger keeps what was set by hand, and adds the
    // movements that came after it.
    void handSetBonusSurvivesTheRecalculation()
    {
        const qint64 c = five[0];
        move(c, s("100"), f.date);
        QCOMPARE(db().call(s("Recalc_Customers"), {{s("@User_id"), f.co.user}, {s("@Customer_id"), c}}).returnValue, 1);
        // The 1.00/2.00 of init() went straight into the table with no adjustment row, so the
        // recalculation drops it and leaves the 10.00 earned by the movement.
        QCOMPARE(state({c}), s("10.00/0.00 0"));
        set(ids({c}), 0, {{s("@newBonus"), s("50")}});
        set(ids({c}), 1, {{s("@newBonusPaid"), s("4")}});
        QCOMPARE(state({c}), s("50.00/4.00 2"));
        QCOMPARE(db().call(s("Recalc_Customers"), {{s("@User_id"), f.co.user}, {s("@Customer_id"), c}}).returnValue, 1);
        // The movement of 100 came before the hand change, so it is not added again to the 50.00.
        QCOMPARE(state({c}), s("50.00/4.00 2"));
        move(c, s("20"), f.date);
        QCOMPARE(db().call(s("Recalc_AllCustomersTransactions"), {{s("@User_id"), f.co.user}}).returnValue, 1);
        // The new movement of 20 earns 2.00 on top of the 50.00 set by hand.
        QCOMPARE(state({c}), s("52.00/4.00 2"));
        // A customer without movements (zero since the company's recalculation) keeps it too.
        set(ids({five[4]}), 0, {{s("@newBonus"), s("9")}});
        QCOMPARE(db().call(s("Recalc_Customers"), {{s("@User_id"), f.co.user}, {s("@Customer_id"), five[4]}}).returnValue, 1);
        QCOMPARE(bonus(five[4]).toString(2), s("9.00"));
    }

    void withoutTheRightNothingChanges()
    {
        // Granting the form with an empty list takes back the "Store" right given in init().
        grantFormRights(db(), f.co.user, s("SetCustomersBonus_form"), {});
        const QString before = state(five);
        QVERIFY_THROWS_EXCEPTION(DbError, set(ids(five), 0, {{s("@newBonus"), s("5")}}));
        QCOMPARE(state(five), before);
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerBonus)
#include "tdb_customer_bonus.moc"
