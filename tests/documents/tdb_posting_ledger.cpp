// The party ledger: what each of the sixteen flags of a movement kind does to the party's
// figures, for customers and suppliers, posted, cancelled and not written; the bonus.
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

using FlagList = QList<QPair<int, QChar>>;
Q_DECLARE_METATYPE(FlagList)

class PostingLedgerTest : public QObject {
    Q_OBJECT

    PostingFixture f;

    // Each word is a flag's number followed by its sign, so the last character is split off and
    // the rest read as an int: "14+" becomes (14, '+'). A word must end with its sign. A bare "5"
    // would turn into flag 0 with the sign '5', because toInt() gives 0 for empty text.
    static FlagList flags(const QString &text) // "0+ 1+ 5-"
    {
        FlagList out;
        // Empty parts are skipped, so a doubled blank adds no false flag and an empty text gives
        // an empty list.
        for (const QString &t : text.split(u' ', Qt::SkipEmptyParts))
            out << qMakePair(t.left(t.size() - 1).toInt(), t.back());
        return out;
    }
    // Posts one movement by calling the procedure directly, with no document behind it. That way a
    // test sees only the effect of the kind's flags and of the two amounts. Whatever else a case
    // needs, such as @Cancel or @SxetikoVoucher_ID, comes in through more.
    ProcResult move(qint64 party, qint64 kind, const QString &total, const QString &net, const Params &more = {})
    {
        // The fixed date decides which monthly row is touched: 2 May 2026 is why the month_
        // figures are read with Year 2026 and Month 5. Change one and the other must follow.
        Params p{{QStringLiteral("@User_id"), f.co.user},
                 {QStringLiteral("@CustomerTransaction_ID"), kind},
                 {QStringLiteral("@CustomerTransaction_ShopStorage_id"), f.co.storage1},
                 {QStringLiteral("@Customer_ID"), party},
                 {QStringLiteral("@Voucher_TotalValue"), total},
                 {QStringLiteral("@Voucher_NetValue"), net},
                 {QStringLiteral("@Voucher_Date"), QDate(2026, 5, 2)}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            p.insert(it.key(), it.value());
        return f.db().call(QStringLiteral("VoucherCustomerUpdate"), p);
    }
    // The column name is put into the text because SQL cannot bind an identifier, so it must come
    // from the test's own literals. The party's id is bound.
    Money figure(qint64 party, const QString &column)
    {
        return f.money(QStringLiteral("SELECT %1 FROM Customers WHERE Customer_id = :c").arg(column), {{QStringLiteral("c"), party}});
    }

private slots:
    // QtTest runs this before each test function and again before each data row. The counts and
    // SELECTs without a WHERE below rely on starting with no movements from an earlier row.
    void init() { f.setUp(); }

    // Each row gives a party side, a set of flags and the figures that must result. The amounts
    // are the same throughout, so the flag alone explains a difference: 100 shows that the total
    // was used, 80 that the net was.
    void flagsMoveThePartysFigures_data()
    {
        QTest::addColumn<int>("partyType");
        QTest::addColumn<QString>("flagText");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("doNotWrite");
        QTest::addColumn<QString>("expected"); // figure=value …; "rows" = movement rows
        // T = 100, N = 80.
        QTest::newRow("customer debit") << 1 << "0+ 1+" << false << false
                                        << "balance=100 xrewsh_proodeftika=100 rows=1 debit=100 month_xrewsh=100 storage_balance=100";
        // A credit lowers a customer's balance, so the balance and the storage's balance are -100,
        // while the running credit total and the row's own credit value stay positive.
        QTest::newRow("customer credit") << 1 << "0+ 2+" << false << false
                                         << "balance=-100 pistwsh_proodeftika=100 rows=1 credit=100 month_pistwsh=100 storage_balance=-100";
        // For a supplier the balance has the opposite sign: the same debit that gives a customer
        // +100 gives -100 here. The running debit total is +100 on both sides.
        QTest::newRow("supplier debit lowers the balance") << 2 << "0+ 1+" << false << false << "balance=-100 xrewsh_proodeftika=100 rows=1";
        QTest::newRow("supplier credit raises it") << 2 << "0+ 2+" << false << false << "balance=100 pistwsh_proodeftika=100 rows=1";
        // A minus flag posts the amount with its sign turned, so a debit of 100 gives -100 in the
        // balance and in the debit total. Flag 0 is absent, hence no movement row, yet the monthly
        // figure still moves.
        QTest::newRow("debit minus, no row") << 1 << "1-" << false << false << "balance=-100 xrewsh_proodeftika=-100 rows=0 month_xrewsh=-100";
        QTest::newRow("credit minus") << 1 << "2-" << false << false << "balance=100 pistwsh_proodeftika=-100 rows=0";
        // Flag 3 raises only the sum when the call names no document; the counter stays at 0. Flag
        // 4 in the next row raises its sum and its counter alike.
        QTest::newRow("documents without document: sum only") << 1 << "3+" << false << false << "VouchersSum=100 VouchersCounter=0";
        QTest::newRow("credit notes") << 1 << "4+" << false << false << "pistwtikaSum=100 pistwtikaCounter=1";
        // Turnover takes the net value, so all three places show 80 and not 100: the party's
        // figure, the month's figure and the movement row.
        QTest::newRow("turnover") << 1 << "0+ 5+" << false << false << "sumTziros=80 month_tziros=80 rows=1 tziros=80";
        QTest::newRow("pending and expired bills") << 1 << "6+ 7-" << false << false << "ekkremhBills=100 expiredBills=-100";
        QTest::newRow("bonus change, customer") << 1 << "14+" << false << false << "Bonus=100";
        // Both flags act on the same bonus figure. 13+ takes 100 off it and adds 100 to the paid
        // bonus, 14- takes off another 100, so the bonus ends at -200 and the paid bonus at 100.
        QTest::newRow("bonus paid and changed together add up") << 1 << "13+ 14-" << false << false << "Bonus=-200 BonusPaid=100";
        QTest::newRow("bonus change, supplier: none") << 2 << "14+ 13+" << false << false << "Bonus=0 BonusPaid=0";
        QTest::newRow("flags 10-12, 15: no effect") << 1 << "10+ 11+ 12- 15+" << false << false << "balance=0 rows=0";
        // Cancelling turns every sign: the debit gives -100 and the credit note counter goes down
        // to -1. Flag 0 is set, but no movement row is written.
        QTest::newRow("cancel inverts and writes nothing") << 1 << "0+ 1+ 4+" << true << false << "balance=-100 pistwtikaCounter=-1 rows=0";
        // Here the row is suppressed while the sign stays, which sets this switch apart from
        // @Cancel: the balance still rises to 100.
        QTest::newRow("not written but posted") << 1 << "0+ 1+" << false << true << "balance=100 rows=0";
    }
    void flagsMoveThePartysFigures()
    {
        QFETCH(int, partyType);
        QFETCH(QString, flagText);
        QFETCH(bool, cancel);
        QFETCH(bool, doNotWrite);
        QFETCH(QString, expected);
        const qint64 party = partyType == 1 ? f.customer : f.supplier;
        // The kind is made anew for the row's party side, because the same flags act differently
        // for customers and suppliers.
        const qint64 kind = f.kind(partyType, QStringLiteral("K"), flags(flagText));
        const ProcResult r = move(party, kind, QStringLiteral("100"), QStringLiteral("80"),
                                  {{QStringLiteral("@Cancel"), cancel}, {QStringLiteral("@DoNotWriteTransaction"), doNotWrite}});
        QCOMPARE(r.returnValue, 1);
        // Counts the whole table, not the party's rows, so a movement written for a wrong party
        // would show up as well. The same count decides below which return value is expected.
        const qint64 rows = f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions"));
        // The new movement's id when a row was written, else 1.
        QCOMPARE(r.output(QStringLiteral("@ReturnValue")).toLongLong(),
                 rows == 1 ? f.count(QStringLiteral("SELECT CustomerTransaction_id FROM CustomersTransactions")) : 1);
        const Binds b{{QStringLiteral("c"), party}};
        // The text is split at single blanks and each part at its first '=', so "month_tziros=80"
        // gives the name month_tziros and the amount 80. A doubled blank in a data row would give
        // an empty name and fail.
        for (const QString &e : expected.split(u' ')) {
            const QString name = e.section(u'=', 0, 0);
            const Money want = Money::fromString(e.section(u'=', 1));
            Money got;
            // The name decides where the figure is read: the row count, the single movement row,
            // the month's row, the storage's row, or else the Customers column named Customer_
            // plus the name. A misspelt name therefore ends in a query for a column that does not
            // exist.
            if (name == QLatin1String("rows"))
                got = Money(rows);
            else if (name == QLatin1String("debit") || name == QLatin1String("credit") || name == QLatin1String("tziros"))
                got = f.money(QStringLiteral("SELECT CustomerTransaction_%1Value FROM CustomersTransactions")
                                  .arg(name == QLatin1String("debit") ? QStringLiteral("Xrewsh") : name == QLatin1String("credit") ? QStringLiteral("Pistwsh") : QStringLiteral("Tziros")));
            else if (name.startsWith(QLatin1String("month_")))
                got = f.money(QStringLiteral("SELECT CustomerBalance_%1 FROM CustomersBalances WHERE CustomerBalance_Customer_id = :c"
                                             " AND CustomerBalance_Year = 2026 AND CustomerBalance_Month = 5")
                                  .arg(name.mid(6)),
                              b);
            else if (name == QLatin1String("storage_balance"))
                got = f.money(QStringLiteral("SELECT CustomerStorage_Customer_Balance FROM CustomersStorages WHERE CustomerStorage_customer_id = :c"), b);
            else
                got = figure(party, QStringLiteral("Customer_") + name);
            QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2, expected %3").arg(name, got.toString(4), want.toString(4))));
        }
        // The mark is set in every case, including the row whose flags change no figure and the
        // rows that write no movement.
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_Recalc FROM Customers WHERE Customer_id = :c"), b), 1);
    }

    // Posts a whole document and cancels it, so the figures come from the document's own values
    // and must all return to zero.
    void cancelledSaleTakesBackBalanceTurnoverAndBonus()
    {
        // There is no WHERE, so each company in the database gets the setting. It must be made
        // before the posting, which is when the 10 % bonus is worked out.
        f.db().exec(QStringLiteral("UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 10"));
        // 50 net + 12 VAT, of which a charge of 5 is not turnover.
        const qint64 v = f.postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("50"), QStringLiteral("12"), f.date);
        f.line(v, f.product1, QStringLiteral("5"), QStringLiteral("10"));
        f.db().exec(QStringLiteral("INSERT INTO Charges (Charge_Title, Charge_Tziros) VALUES ('Μεταφορικά', 0)"));
        // INSERT with SELECT picks up the one charge just made without reading its id first. It
        // goes into the user's temporary rows and must be there before f.insert(v) posts the
        // document.
        f.db().exec(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_charge_id, vouchercharge_netvalue)"
                                   " SELECT :u, Charge_id, 5 FROM Charges"),
                    {{QStringLiteral("u"), f.co.user}});
        QCOMPARE(f.insert(v).returnValue, 1);
        // The balance takes the full 50 + 12 = 62. Turnover is 50 - 5 = 45, as the charge is
        // marked with Charge_Tziros 0. The bonus is 10 % of the net 50, so 5; worked out on the
        // turnover it would be 4.50.
        QCOMPARE(f.balance(f.customer), Money(62));
        QCOMPARE(figure(f.customer, QStringLiteral("Customer_sumTziros")), Money(45));
        QCOMPARE(figure(f.customer, QStringLiteral("Customer_Bonus")), Money(5));
        QCOMPARE(f.money(QStringLiteral("SELECT CustomerTransaction_BonusValue FROM CustomersTransactions")), Money(5));

        QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), v}}).returnValue, 1);
        QCOMPARE(f.balance(f.customer), Money());
        QCOMPARE(figure(f.customer, QStringLiteral("Customer_sumTziros")), Money());
        QCOMPARE(figure(f.customer, QStringLiteral("Customer_Bonus")), Money());
        QCOMPARE(f.money(QStringLiteral("SELECT CustomerBalance_Tziros FROM CustomersBalances")), Money());
        // After the cancellation the sale's movement is gone from the table; it is not balanced by
        // a second, opposite row.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 0);
    }

    // Two documents sharing one static id count as versions of one document, and a payment naming
    // one of them must reach both.
    void paymentRaisesAmountPaidOfEveryVersion()
    {
        const qint64 a = f.sale(QStringLiteral("10"));
        const qint64 b = f.sale(QStringLiteral("10"));
        // The update has no WHERE and so ties a and b together under the id of a. The paid amount
        // starts at 1 and not 0, to show that the payment adds to it: 1 + 7 = 8.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = :s, Voucher_TotalValuePaid = 1"), {{QStringLiteral("s"), a}});
        const qint64 pay = f.kind(1, QStringLiteral("ΕΙΣ"), flags(QStringLiteral("0+ 2+ 8+")));
        QVERIFY(move(f.customer, pay, QStringLiteral("7"), QStringLiteral("7"), {{QStringLiteral("@SxetikoVoucher_ID"), a}}).returnValue == 1);
        for (qint64 v : {a, b})
            QCOMPARE(f.money(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}}), Money(8));
        // The amount is negative and the flag is 8-, and the two do not cancel out: the paid
        // amount falls from 8 to 5 and does not rise to 11. The check reads b, although the call
        // names a.
        const qint64 back = f.kind(1, QStringLiteral("ΑΝΤ"), flags(QStringLiteral("8-")));
        move(f.customer, back, QStringLiteral("-3"), QStringLiteral("-3"), {{QStringLiteral("@SxetikoVoucher_ID"), a}});
        QCOMPARE(f.money(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), b}}), Money(5));
    }

    // The customer's code decides whether 13+ redeems the net (100) or the total (124). The rows
    // show the order of the tests: the retail prefix first, then the wholesale prefix, and retail
    // when neither fits.
    void bonusRedemptionByCustomerKind_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<QString>("redeemed");
        QTest::newRow("wholesale redeems the net") << "Χ001" << "Λ" << "Χ" << "100";
        QTest::newRow("retail redeems the total") << "Λ001" << "Λ" << "Χ" << "124";
        QTest::newRow("neither: retail") << "Ζ001" << "Λ" << "Χ" << "124";
        QTest::newRow("prefix without regard to case") << "χ001" << "Λ" << "Χ" << "100";
        QTest::newRow("Latin prefix in lower case") << "wh-9" << "R" << "WH" << "100";
        // Every text begins with the empty text, so an empty prefix matches all codes. Since
        // retail is tested first, it wins here even though the code also begins with the wholesale
        // prefix.
        QTest::newRow("empty retail prefix: every code is retail") << "Χ001" << "" << "Χ" << "124";
        QTest::newRow("empty wholesale prefix: every other code is wholesale") << "Ζ001" << "Λ" << "" << "100";
    }
    void bonusRedemptionByCustomerKind()
    {
        QFETCH(QString, code);
        QFETCH(QString, retail);
        QFETCH(QString, wholesale);
        QFETCH(QString, redeemed);
        f.parameter(QStringLiteral("XodrikhsCustomerCodeBeginWith"), wholesale);
        f.parameter(QStringLiteral("LianikhsCustomerCodeBeginWith"), retail);
        // Starting from 500 leaves a figure to take from: 400 remains after a redemption of 100
        // and 376 after one of 124.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_Code = :c, Customer_Bonus = 500 WHERE Customer_id = :id"),
                    {{QStringLiteral("c"), code}, {QStringLiteral("id"), f.customer}});
        const qint64 kind = f.kind(1, QStringLiteral("ΕΞΑ"), flags(QStringLiteral("0+ 13+")));
        QCOMPARE(move(f.customer, kind, QStringLiteral("124"), QStringLiteral("100")).returnValue, 1);
        QCOMPARE(figure(f.customer, QStringLiteral("Customer_Bonus")), Money(500) - Money::fromString(redeemed));
        QCOMPARE(figure(f.customer, QStringLiteral("Customer_BonusPaid")), Money::fromString(redeemed));
        // The movement row holds the total of 124 in every case, including those where the
        // customer's own figures moved by the net of 100.
        QCOMPARE(f.money(QStringLiteral("SELECT CustomerTransaction_BonusPaid FROM CustomersTransactions")), Money(124));
    }

    // Each policy is a complete SQL statement, and the document has 80 net and 100 in total. So 5
    // % gives 4 on the net and 5 on the total, and the group's 10 % of the net gives 8.
    void bonusByCompanyPolicy_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("bonus");
        QTest::newRow("none") << "" << "0";
        QTest::newRow("percentage of net") << "UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 5" << "4";
        QTest::newRow("percentage of total") << "UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 5, Company_bonusIsActiveCalcOnValue = 2"
                                             << "5";
        QTest::newRow("group percentage wins") << "UPDATE CustomersGroups SET CustomerGroup_BonusIsActive = 1, CustomerGroup_BonusPercentage = 10" << "8";
        // The level is looked up by the total: 100 falls in 100 to 199.99 and gives 3. The net of
        // 80 would fall in the first level and give 1.
        QTest::newRow("receipt levels") << "UPDATE Companies SET company_BonusLevelsPerReceiptIsActive = 1" << "3";
    }
    void bonusByCompanyPolicy()
    {
        QFETCH(QString, policy);
        QFETCH(QString, bonus);
        const qint64 group = insertId(f.db(), QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'VIP')"
                                                             " RETURNING CustomerGroup_id"),
                                      {{QStringLiteral("c"), f.co.company}});
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_CustomerGroup_id = :g"), {{QStringLiteral("g"), group}});
        f.db().exec(QStringLiteral("INSERT INTO BonusLevelsPerReceipt (BonusLevelPerReceipt_From, BonusLevelPerReceipt_To, BonusLevelPerReceipt_BonusValue)"
                                   " VALUES (0, 99.99, 1), (100, 199.99, 3)"));
        // The group's policy is tried with the company's 5 % switched on too. Without that the row
        // could not show which of the two wins: 4 would be the company's, 8 is the group's.
        if (policy.startsWith(QLatin1String("UPDATE CustomersGroups")))
            f.db().exec(QStringLiteral("UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 5"));
        if (!policy.isEmpty())
            f.db().exec(policy);
        const ProcResult r = f.db().call(QStringLiteral("VoucherCustomerGetBonus"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Company_ID"), f.co.company},
                                                                                    {QStringLiteral("@Customer_ID"), f.customer},
                                                                                    {QStringLiteral("@Voucher_ID"), 1},
                                                                                    {QStringLiteral("@Voucher_NetValue"), 80},
                                                                                    {QStringLiteral("@Voucher_TotalValue"), 100}});
        QCOMPARE(Money::fromVariant(r.output(QStringLiteral("@Bonus"))), Money::fromString(bonus));
    }

    // The worked example of docs/bonus-levels.md: the year's turnover up to the document's
    // date, the document included, its own earlier rows and later or older rows left out.
    void bonusLevelsCountTheYearUpToTheDocumentWithIt_data()
    {
        // Mode 0 gives a percentage of the document's net, mode 1 the fixed value of a level whose
        // upper end the turnover has passed.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bonus");
        QTest::newRow("percentage of the level reached") << 0 << "1";
        QTest::newRow("values of the levels crossed") << 1 << "5";
    }
    void bonusLevelsCountTheYearUpToTheDocumentWithIt()
    {
        QFETCH(int, mode);
        QFETCH(QString, bonus);
        f.db().exec(QStringLiteral("UPDATE Companies SET company_BonusLevelsIsActive = 1, company_BonusLevelsUsePercentageOrValue = :m"),
                    {{QStringLiteral("m"), mode}});
        f.db().exec(QStringLiteral("INSERT INTO BonusLevelsPerTziros (BonusLevelPerTziros_From, BonusLevelPerTziros_To, BonusLevelPerTziros_BonusValue,"
                                   " BonusLevelPerTziros_BonusPercentage) VALUES (0, 100, 5, 1), (100.01, 1000, 10, 2)"));
        const QDate d(2026, 6, 15);
        const qint64 kind = f.kind(1, QStringLiteral("ΤΖΡ"), flags(QStringLiteral("5+")));
        // Writes a movement row straight into the table, without the posting procedure, so the
        // party's own figures stay as they are and the bonus has to be found from the rows.
        auto earlier = [&](const QDate &date, const char *tziros, int voucher) {
            f.db().exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date,"
                                       " CustomerTransaction_Customer_ID, CustomerTransaction_Transaction_ID, CustomerTransaction_Voucher_ID,"
                                       " CustomerTransaction_TzirosValue) VALUES (:co, :d, :c, :k, :v, :t)"),
                        {{QStringLiteral("co"), f.co.company}, {QStringLiteral("d"), date}, {QStringLiteral("c"), f.customer},
                         {QStringLiteral("k"), kind}, {QStringLiteral("v"), voucher}, {QStringLiteral("t"), QString::fromLatin1(tziros)}});
        };
        earlier(d.addDays(-30), "90", 0);    // counted
        earlier(d, "0", 0);                   // the same day: counted
        earlier(d.addDays(-400), "500", 0);  // older than a year
        earlier(d.addDays(10), "1000", 0);   // after the document
        // Voucher 7 is the one named in the call. If this row counted, the turnover before the
        // document would be 130 and not 90, already past the level that ends at 100.
        earlier(d.addDays(-1), "40", 7);     // the document's own earlier posting
        const ProcResult r = f.db().call(QStringLiteral("VoucherCustomerGetBonus"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Company_ID"), f.co.company},
                                                                                    {QStringLiteral("@Customer_ID"), f.customer},
                                                                                    {QStringLiteral("@Voucher_ID"), 7},
                                                                                    {QStringLiteral("@Voucher_Date"), QDateTime(d, QTime(11, 30))},
                                                                                    {QStringLiteral("@Voucher_NetValue"), 50},
                                                                                    {QStringLiteral("@Voucher_TotalValue"), 62}});
        // Turnover 90 + 50 = 140: level 100.01-1000 (2 % of 50), and the level ending at 100 crossed.
        QCOMPARE(Money::fromVariant(r.output(QStringLiteral("@Bonus"))), Money::fromString(bonus));
    }

    // The user and the customer belong to one company and the storage to another, and that alone
    // must stop the call.
    void movementOutsideThePartysCompanyIsRefused()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("Q"));
        // Refused by the call layer before the body runs.
        QVERIFY_THROWS_EXCEPTION(DbError, f.db().call(QStringLiteral("VoucherCustomerUpdate"), {{QStringLiteral("@User_id"), f.co.user},
                                                                                               {QStringLiteral("@CustomerTransaction_ID"), f.saleKind},
                                                                                               {QStringLiteral("@CustomerTransaction_ShopStorage_id"), other.storage1},
                                                                                               {QStringLiteral("@Customer_ID"), f.customer},
                                                                                               {QStringLiteral("@Voucher_TotalValue"), 10}}));
        // After the refusal neither table has a row. The next line checks that the recalculation
        // mark was not set either, reading a NULL mark as 0.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")) + f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersStorages")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COALESCE(Customer_Recalc, 0) FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}), 0);
    }
};

KOVIRA_DB_TEST_MAIN(PostingLedgerTest)
#include "tdb_posting_ledger.moc"
