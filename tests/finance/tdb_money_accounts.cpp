// Money and bank accounts on both engines: the cards' stores with their codes, the monthly
// columns per year and storage, the delete refusals, the last movements beside the
// balance, and codes taken by eight connections at once.
#include "database/CompanyScope.h"
#include "database/DbError.h"
#include "finance/procedures/MoneyAccounts.h"
#include "tests/finance/ChequeFixture.h"
#include "tests/support/TestMain.h"

#include <QSet>

#include <mutex>
#include <thread>

using namespace kovira;
using namespace kovira::test;

namespace {
// For the Greek titles: the literal's bytes are read as UTF-8, where s() would turn each byte into
// its own character. s() serves the plain ASCII texts such as SQL, codes and column names.
QString u8(const char *t) { return QString::fromUtf8(t); }
QString s(const char *t) { return QString::fromLatin1(t); }
} // namespace

// The slots share one database, filled in initTestCase and not reset between tests. Qt Test runs
// slots in declaration order and data rows in the order they were added, so a row can build on
// what an earlier one stored. New test accounts therefore need codes of their own: M-, BK-, DEL-,
// THEIRS, MONTHS and LAST-10 are taken.
class TestMoneyAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Two companies side by side, so that a test can try one company's user on the other's
    // accounts, banks and codes.
    CompanyFixture m_a, m_b;
    qint64 m_clerk = 0; // a user of A without rights who sees shop 1 only
    qint64 m_bankA = 0, m_bankB = 0, m_category = 0;
    // Movement kinds of company A, set apart by transaction_flag5: m_out carries "-" and m_in
    // carries "+".
    qint64 m_out = 0, m_in = 0;
    qint64 m_party = 0; // money-account kinds of A: flag 5 "-" and "+"

    Database &db() { return m_tdb->db(); }

    // Goes through the procedure under test, unlike money(), which inserts directly. Id 0 asks for
    // a new account, another id changes that account. Without a template the proposed code stays
    // empty and codeId is 0, so the code comes from the values.
    ProcResult storeMoney(qint64 user, qint64 id, const QVariantMap &values, const QString &proposed = {}, qint64 codeId = 0)
    {
        // Company_id goes in as 0, which leaves the user as the one argument that points to a
        // company. The ids are cast because a braced initializer does not accept a narrowing from
        // qint64 to int.
        return proc::StoreLogariasmo(db(), {.User_id = int(user), .Company_id = 0, .Logariasmos_id = int(id), .Values = values,
                                            .Proposed_Code = proposed, .Code_id = int(codeId)});
    }
    ProcResult storeBank(qint64 user, qint64 id, const QVariantMap &values)
    {
        return proc::StoreLogariasmoBank(db(), {.User_id = int(user), .Company_id = 0, .LogariasmosBank_id = int(id), .Values = values,
                                                .Proposed_Code = QString(), .Code_id = 0});
    }
    // Inserts the row directly, past the procedure with its rights and code checks, so a test can
    // put an account into either company without a user. RETURNING hands back the new id in the
    // same statement.
    qint64 money(const CompanyFixture &f, const QString &code, qint64 shop)
    {
        return db().scalar(s("INSERT INTO Logariasmoi (Logariasmos_Company_ID, Logariasmos_Shop_id, Logariasmos_code, Logariasmos_title)"
                             " VALUES (:c, :s, :code, :t) RETURNING Logariasmos_id"),
                           {{s("c"), f.company}, {s("s"), shop}, {s("code"), code}, {s("t"), u8("Λογαριασμός ") + code}})
            .toLongLong();
    }
    // The bank-side twin of money(). The code doubles as description, and the bank has to be an
    // existing Banks id of the caller's choice, as nothing here checks that it belongs to the same
    // company.
    qint64 bankAccount(const CompanyFixture &f, const QString &code, qint64 bank)
    {
        return db().scalar(s("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Bank_id,"
                             " LogariasmosBank_Description) VALUES (:c, :code, :b, :code2) RETURNING LogariasmosBank_id"),
                           {{s("c"), f.company}, {s("code"), code}, {s("b"), bank}, {s("code2"), code}})
            .toLongLong();
    }
    // The time of day is 10:00, not midnight: a movement on the last day of a month then lies
    // after that day's start, and a month range that ended at 00:00 of its last day would lose it.
    // The value is passed as text and parsed by Money, so 12.50 never goes through a double.
    void movement(qint64 account, qint64 kind, const QDate &day, qint64 storage, const char *value)
    {
        db().exec(s("INSERT INTO LogariasmoiTransactions (LogariasmosTransaction_Logariasmos_ID, LogariasmosTransaction_Transaction_ID,"
                    " LogariasmosTransaction_Date, LogariasmosTransaction_ShopStorage_id, LogariasmosTransaction_TotalValue)"
                    " VALUES (:a, :k, :d, :st, :v)"),
                  {{s("a"), account}, {s("k"), kind}, {s("d"), QDateTime(day, QTime(10, 0))}, {s("st"), storage},
                   {s("v"), Money::fromString(QString::fromLatin1(value)).toVariant()}});
    }
    // Writes company A into the row whatever the account is, so it is meant for accounts of A. The
    // same moment goes into both date columns, so the order of movements is the same by either of
    // them.
    void bankMovement(qint64 account, qint64 storage, const char *value, const QDateTime &recorded)
    {
        db().exec(s("INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_LogariasmosBank_id,"
                    " LogariasmosBankTransaction_Storage_id, LogariasmosBankTransaction_value, LogariasmosBankTransaction_Date,"
                    " LogariasmosBankTransaction_RealDate) VALUES (:c, :a, :st, :v, :d, :r)"),
                  {{s("c"), m_a.company}, {s("a"), account}, {s("st"), storage},
                   {s("v"), Money::fromString(QString::fromLatin1(value)).toVariant()}, {s("d"), recorded}, {s("r"), recorded}});
    }

private Q_SLOTS:
    // Qt Test calls this once before the other slots. The order matters: users, banks, kinds and
    // the party all carry the ids of the companies made first.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Alpha"), s("A"));
        m_b = makeCompany(db(), s("Beta"), s("B"));
        // Both company users get the three rights on the accounts form. The clerk made below gets
        // none, which is what the "without the rights" rows rely on.
        grantFormRights(db(), m_a.user, finance::accountsRightsForm(), {s("New"), s("Delete"), s("Store")});
        grantFormRights(db(), m_b.user, finance::accountsRightsForm(), {s("New"), s("Delete"), s("Store")});
        // The list of visible shops is stored as text and holds shop 1 alone. That is why the
        // clerk's list of last movements leaves out the one booked in shop 2.
        m_clerk = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'clerk', 'x', :s, :s2) RETURNING Security_User_id"),
                              {{s("c"), m_a.company}, {s("s"), m_a.shop1}, {s("s2"), QString::number(m_a.shop1)}})
                      .toLongLong();
        auto bank = [this](const CompanyFixture &f, const char *title) {
            return db().scalar(s("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id"),
                               {{s("c"), f.company}, {s("t"), u8(title)}})
                .toLongLong();
        };
        m_bankA = bank(m_a, "Τράπεζα Α");
        m_bankB = bank(m_b, "Τράπεζα Β");
        // The category is inserted without a company, unlike the banks, which carry one.
        m_category = db().scalar(s("INSERT INTO LogariasmoiCategories (LogariasmosCategory_title) VALUES (:t) RETURNING LogariasmosCategory_id"),
                                 {{s("t"), u8("Έξοδα")}})
                         .toLongLong();
        // Both kinds have transaction_type 4 and differ in code and flag 5 alone, so a difference
        // in the monthly columns comes from the flag.
        auto kind = [this](const char *code, const char *flag) {
            return db().scalar(s("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag5)"
                                 " VALUES (:c, 4, :code, :f) RETURNING transaction_id"),
                               {{s("c"), m_a.company}, {s("code"), s(code)}, {s("f"), s(flag)}})
                .toLongLong();
        };
        m_out = kind("PAY", "-");
        m_in = kind("GET", "+");
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{s("Customer_code"), s("C1")}, {s("Customer_lastname"), u8("Πελάτης")}});
    }

    // The order of the rows counts: the first one stores M-1, and the next two are refused because
    // it is there. BK-1 works the same way on the bank side.
    void stores_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("otherCompany");
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<QString>("code");
        // 0 means no link and 1 means the fixture's own category or bank. A larger number is
        // passed on as a category id as it stands, so 999999 reaches the procedure as an id that
        // does not exist.
        QTest::addColumn<qint64>("link"); // the bank or category chosen; -1 another company's bank
        QTest::addColumn<int>("outcome");
        QTest::newRow("money: stored with its category") << false << false << false << s("M-1") << qint64(1) << 1;
        QTest::newRow("money: the same code again") << false << false << false << s("M-1") << qint64(0) << int(finance::MasterCodeTaken);
        // The code is refused although the account holding M-1 belongs to the other company, so
        // codes are unique across companies and not just within one.
        QTest::newRow("money: another company cannot take the code") << false << true << false << s("M-1") << qint64(0)
                                                                     << int(finance::MasterCodeTaken);
        QTest::newRow("money: no category that exists") << false << false << false << s("M-2") << qint64(999999) << int(finance::AccountLinkRefused);
        QTest::newRow("money: without the rights") << false << false << true << s("M-3") << qint64(0) << int(finance::MasterNoRight);
        QTest::newRow("money: an empty code") << false << false << false << QString() << qint64(0) << int(finance::MasterCodeEmpty);
        QTest::newRow("bank: stored with its bank") << true << false << false << s("BK-1") << qint64(1) << 1;
        // Company B offers its own bank here, so the link is acceptable and the refusal can come
        // from the code alone.
        QTest::newRow("bank: another company cannot take the code") << true << true << false << s("BK-1") << qint64(1)
                                                                    << int(finance::MasterCodeTaken);
        QTest::newRow("bank: another company's bank") << true << false << false << s("BK-2") << qint64(-1) << int(finance::AccountLinkRefused);
    }
    void stores()
    {
        QFETCH(bool, bank);
        QFETCH(bool, otherCompany);
        QFETCH(bool, clerk);
        QFETCH(QString, code);
        QFETCH(qint64, link);
        QFETCH(int, outcome);
        const CompanyFixture &f = otherCompany ? m_b : m_a;
        const qint64 user = clerk ? m_clerk : f.user;
        const QString table = bank ? s("LogariasmoiBanks") : s("Logariasmoi");
        // Counts the whole table, both companies together, so a row written under the wrong
        // company would show up too.
        const qint64 before = db().scalar(s("SELECT COUNT(*) FROM ") + table).toLongLong();
        ProcResult r;
        if (bank) {
            // With link -1 the user of A offers B's bank. Otherwise each company offers its own,
            // so that the link does not cause a refusal in the other rows.
            const qint64 chosen = link == -1 ? m_bankB : (otherCompany ? m_bankB : m_bankA);
            r = storeBank(user, 0, {{s("LogariasmosBank_Code"), code}, {s("LogariasmosBank_Bank_id"), chosen},
                                    {s("LogariasmosBank_Description"), u8("Όψεως")}, {s("LogariasmosBank_IBAN"), s("GR16")}});
        } else {
            // Link 0 becomes an invalid QVariant, which stands for an account without a category,
            // and not the number 0.
            const QVariant category = link == 1 ? QVariant(m_category) : link > 1 ? QVariant(link) : QVariant();
            r = storeMoney(user, 0, {{s("Logariasmos_code"), code}, {s("Logariasmos_title"), u8("Ενοίκια")}, {s("Logariasmos_category_id"), category}});
        }
        QCOMPARE(r.returnValue, outcome);
        // A refusal must leave no row behind: the count grows by one for outcome 1 and stays as it
        // was for every other outcome.
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM ") + table).toLongLong(), before + (outcome == 1 ? 1 : 0));
        // Refused rows end here, since there is no new id to read back.
        if (outcome != 1)
            return;
        const qint64 id = r.output(s("@New_id")).toLongLong();
        if (bank) {
            // Reads back through the select procedure and not the table, so the title found
            // through the bank link is checked along with the stored IBAN. The expected title is
            // A's bank because the one bank row that succeeds is A's.
            const ProcResult row = proc::SelectLogariasmoBank(db(), {.Company_ID = 0, .User_ID = int(f.user), .LogariasmosBank_ID = int(id),
                                                                      .LogariasmosBank_SearchString = QString(), .Search_Type = 0});
            QCOMPARE(row.resultSet().value(0, s("bank_title")).toString(), u8("Τράπεζα Α"));
            QCOMPARE(row.resultSet().value(0, s("LogariasmosBank_IBAN")).toString(), s("GR16"));
        } else {
            const ProcResult row = proc::SelectLogariasmo(db(), {.Company_ID = 0, .User_ID = int(f.user), .Logariasmos_ID = int(id),
                                                                  .Logariasmos_SearchString = QString(), .Date = 0, .ShopStorage_ID = QString(),
                                                                  .Search_Type = 0});
            // Holds for the one money row that succeeds, which has a category. A further
            // successful row with link 0 would need its own expectation here.
            QCOMPARE(row.resultSet().value(0, s("LogariasmosCategory_title")).toString(), u8("Έξοδα"));
            // A new account belongs to the user's shop.
            QCOMPARE(row.resultSet().value(0, s("Logariasmos_Shop_id")).toLongLong(), f.shop1);
        }
    }

    // Another company's account is refused by the data layer, on the read and on the store.
    void anotherCompanysAccount()
    {
        // Inserted directly under B, so the account exists and the refusal is about whose it is,
        // not about a missing id.
        const qint64 theirs = money(m_b, s("THEIRS"), m_b.shop1);
        // Step 0 reads the account, step 1 tries to overwrite its code. Both must throw.
        for (int step = 0; step < 2; ++step) {
            try {
                if (step == 0)
                    proc::SelectLogariasmo(db(), {.Company_ID = 0, .User_ID = int(m_a.user), .Logariasmos_ID = int(theirs),
                                                  .Logariasmos_SearchString = QString(), .Date = 0, .ShopStorage_ID = QString(), .Search_Type = 0});
                else
                    storeMoney(m_a.user, theirs, {{s("Logariasmos_code"), s("MINE")}, {s("Logariasmos_title"), s("x")}});
                // Reached when the call returns normally. This refusal is expected as a DbError,
                // not as a return value like the ones in stores().
                QFAIL("another company's account was accepted");
            } catch (const DbError &e) {
                QCOMPARE(e.code(), ForeignIdRefused);
            }
        }
        // The store tried to write MINE; the old code shows that nothing was changed before the
        // refusal.
        QCOMPARE(db().scalar(s("SELECT Logariasmos_code FROM Logariasmoi WHERE Logariasmos_id = :id"), {{s("id"), theirs}}).toString(), s("THEIRS"));
    }

    // Flag 5 "-" debits, "+" credits; only the year asked for, only the storage asked for.
    void monthlyColumns_data()
    {
        // In the column names X stands beside the debits and P beside the credits. The sums cover
        // the year asked for: in 2025 the debits are 100.00 in January and 12.50 in March,
        // together 112.50.
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("storage2");
        QTest::addColumn<QString>("janX");
        QTest::addColumn<QString>("janP");
        QTest::addColumn<QString>("marX");
        QTest::addColumn<QString>("decX");
        QTest::addColumn<QString>("sumX");
        QTest::addColumn<QString>("sumP");
        QTest::newRow("2025, every storage") << 2025 << false << s("100.00") << s("40.00") << s("12.50") << s("0.00") << s("112.50") << s("40.00");
        // The 100 of 1 January was booked in the first storage and drops out. The 40 and the 12.50
        // stay, so the debit sum falls from 112.50 to 12.50.
        QTest::newRow("2025, the second storage") << 2025 << true << s("0.00") << s("40.00") << s("12.50") << s("0.00") << s("12.50") << s("40.00");
        // The 7 booked on 31 December 2024 must land in this year's December and stay out of 2025,
        // whose decX is 0.00.
        QTest::newRow("2024: the last day of December only") << 2024 << false << s("0.00") << s("0.00") << s("0.00") << s("7.00") << s("7.00")
                                                             << s("0.00");
        // A year without movements still returns the account's row, with zeros in place of the
        // amounts.
        QTest::newRow("2026: nothing") << 2026 << false << s("0.00") << s("0.00") << s("0.00") << s("0.00") << s("0.00") << s("0.00");
    }
    void monthlyColumns()
    {
        QFETCH(int, year);
        QFETCH(bool, storage2);
        // The static keeps the account across data rows. The movements are inserted on the first
        // row alone; inserting them for each row would double the sums.
        static qint64 account = 0;
        if (account == 0) {
            account = money(m_a, s("MONTHS"), m_a.shop1);
            movement(account, m_out, QDate(2025, 1, 1), m_a.storage1, "100");
            movement(account, m_in, QDate(2025, 1, 31), m_a.storage2, "40");
            movement(account, m_out, QDate(2025, 3, 15), m_a.storage2, "12.50");
            movement(account, m_out, QDate(2024, 12, 31), m_a.storage1, "7");
        }
        // Date carries the bare year as a number. An empty storage text means all storages,
        // otherwise it holds the storage id as text.
        const ProcResult r = proc::SelectLogariasmo(db(), {.Company_ID = 0, .User_ID = int(m_a.user), .Logariasmos_ID = int(account),
                                                           .Logariasmos_SearchString = QString(), .Date = year,
                                                           .ShopStorage_ID = storage2 ? QString::number(m_a.storage2) : QString(), .Search_Type = 0});
        QCOMPARE(r.resultSet().rowCount(), 1);
        // Compares amounts as Money's text with two decimals, so the check does not depend on the
        // type the database returns.
        auto amount = [&](const char *column) { return Money::fromVariant(r.resultSet().value(0, s(column))).toString(); };
        // QTEST fetches the expected value by its column name, which is why these columns have no
        // QFETCH above.
        QTEST(amount("JanX"), "janX");
        QTEST(amount("Janp"), "janP");
        QTEST(amount("MarX"), "marX");
        QTEST(amount("DecX"), "decX");
        QTEST(amount("Logariasmos_Sum_X"), "sumX");
        QTEST(amount("Logariasmos_Sum_P"), "sumP");
    }

    // The name in "what" picks both the kind of account and the obstacle put in its way. Outcome 1
    // is deleted, 0 is no right, -2 is still used by a movement and -3 is a shop's default
    // account.
    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("outcome");
        QTest::newRow("money: no movements") << s("money") << 1;
        QTest::newRow("money: with a movement") << s("moneyMoved") << -2;
        QTest::newRow("money: without the right") << s("moneyClerk") << 0;
        QTest::newRow("bank: no movements") << s("bank") << 1;
        QTest::newRow("bank: with a bank movement") << s("bankMoved") << -2;
        QTest::newRow("bank: named by a money movement") << s("bankOfMoney") << -2;
        QTest::newRow("bank: named by a party movement") << s("bankOfParty") << -2;
        QTest::newRow("bank: a shop's default") << s("bankOfShop") << -3;
    }
    void deleteRefusals()
    {
        QFETCH(QString, what);
        QFETCH(int, outcome);
        // The names beginning with "bank" go to the bank account table and procedure, the rest to
        // the money side, so a new row has to keep to this prefix.
        const bool bank = what.startsWith(s("bank"));
        // Refused accounts stay in the table, so the counter, kept across rows, gives each row a
        // fresh code: DEL-1, DEL-2 and so on.
        static int n = 0;
        const QString code = s("DEL-%1").arg(++n);
        const qint64 id = bank ? bankAccount(m_a, code, m_bankA) : money(m_a, code, m_a.shop1);
        if (what == s("moneyMoved"))
            movement(id, m_out, QDate(2025, 2, 1), m_a.storage1, "5");
        if (what == s("bankMoved"))
            bankMovement(id, m_a.storage1, "5", QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
        if (what == s("bankOfMoney")) {
            // The bank account is named in a movement of another money account, coded for example
            // DEL-6M. That movement has no kind, date or value: the reference alone must block the
            // delete.
            const qint64 other = money(m_a, code + s("M"), m_a.shop1);
            db().exec(s("INSERT INTO LogariasmoiTransactions (LogariasmosTransaction_Logariasmos_ID, LogariasmosTransaction_LogariasmosBank_id)"
                        " VALUES (:a, :b)"),
                      {{s("a"), other}, {s("b"), id}});
        }
        if (what == s("bankOfParty"))
            db().exec(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID,"
                        " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_LogariasmosBank_id)"
                        " VALUES (:c, :p, :k, :st, :b)"),
                      {{s("c"), m_a.company}, {s("p"), m_party}, {s("k"), m_in}, {s("st"), m_a.storage1}, {s("b"), id}});
        // Makes the account the default of shop 2 without any movement, so -3 cannot be mixed up
        // with -2.
        if (what == s("bankOfShop"))
            db().exec(s("UPDATE Shops SET shop_LogariasmosBank_id = :b WHERE shop_id = :s"), {{s("b"), id}, {s("s"), m_a.shop2}});
        const qint64 user = what == s("moneyClerk") ? m_clerk : m_a.user;
        const int got = bank ? proc::Delete_LogariasmoBank(db(), {.User_id = int(user), .LogariasmosBank_id = int(id)}).returnValue
                             : proc::Delete_Logariasmo(db(), {.User_id = int(user), .Logariasmos_id = int(id)}).returnValue;
        QCOMPARE(got, outcome);
        // Each refusal must have a text to show the user; a successful delete may come without
        // one.
        QVERIFY(!finance::accountDeleteText(got, bank).isEmpty() || got == 1);
        const QString table = bank ? s("LogariasmoiBanks WHERE LogariasmosBank_id = :id") : s("Logariasmoi WHERE Logariasmos_id = :id");
        // The fragment holds the table name together with its condition, so one query serves both
        // sides. A refused account must still be there.
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM ") + table, {{s("id"), id}}).toInt(), outcome == 1 ? 0 : 1);
        // The shop belongs to the shared fixture, so the default is taken back before later tests
        // use it.
        if (what == s("bankOfShop"))
            db().exec(s("UPDATE Shops SET shop_LogariasmosBank_id = NULL WHERE shop_id = :s"), {{s("s"), m_a.shop2}});
    }

    // Eleven movements: the ten most recently recorded in the shops the user sees; the
    // balance covers all eleven, also the one in a shop the clerk may not see.
    void lastTenBesideTheBalance_data()
    {
        // Ten rows come out for both users. With both shops visible they are the values 11 down to
        // 2; for the clerk, who misses the one in shop 2, they are 10 down to 1.
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("newest");
        QTest::newRow("a user who sees both shops") << false << 10 << s("11.00");
        QTest::newRow("a clerk of the first shop") << true << 10 << s("10.00");
    }
    void lastTenBesideTheBalance()
    {
        QFETCH(bool, clerk);
        QFETCH(int, rows);
        QFETCH(QString, newest);
        static qint64 account = 0;
        if (account == 0) {
            account = bankAccount(m_a, s("LAST-10"), m_bankA);
            const QDateTime start(QDate(2025, 5, 1), QTime(8, 0));
            // Movement i has value i and is recorded i minutes after the start, so the value on a
            // row tells its place in time.
            for (int i = 1; i <= 10; ++i)
                bankMovement(account, m_a.storage1, QByteArray::number(i).constData(), start.addSecs(60 * i));
            bankMovement(account, m_a.storage2, "11", start.addSecs(60 * 11)); // the newest, in shop 2
        }
        // The clerk holds no rights on the accounts form and still gets rows: what narrows the
        // list is the shops the user sees.
        const ProcResult r = proc::SelectLogariasmoBankLast(db(), {.User_ID = int(clerk ? m_clerk : m_a.user), .LogariasmosBank_ID = int(account)});
        QCOMPARE(r.resultSet().rowCount(), rows);
        // Row 0 has to be the newest, so this checks the order as well as the selection.
        QCOMPARE(Money::fromVariant(r.resultSet().value(0, s("LogariasmosBankTransaction_value"))).toString(), newest);
        // 1 + 2 + ... + 11 = 66 for both users. A balance summed from the ten listed rows would be
        // 65.00 for the first user and 55.00 for the clerk.
        QCOMPARE(Money::fromVariant(r.output(s("@Balance"))).toString(), s("66.00"));
    }

    // Eight workstations store new accounts at once from one template: distinct codes.
    void codesUnderConcurrency()
    {
        // The template belongs to B and starts from 5000 as the last number used, so the first
        // store should take 5001.
        const qint64 tpl = addNumberTemplate(db(), m_b, 5000);
        const int writers = 8, each = 25;
        QStringList codes, errors;
        std::mutex mutex;
        // Runs in each thread on a connection of its own, so the stores really compete in the
        // database and not for one shared connection.
        auto worker = [&] {
            try {
                auto conn = m_tdb->connect();
                const QVariantMap values{{s("Logariasmos_code"), s("P")}, {s("Logariasmos_title"), s("t")}};
                for (int i = 0; i < each; ++i) {
                    // Every call proposes the same code "P", so distinct stored codes can come
                    // from the template's counter alone.
                    const ProcResult r = proc::StoreLogariasmo(*conn, {.User_id = int(m_b.user), .Company_id = 0, .Logariasmos_id = 0,
                                                                        .Values = values, .Proposed_Code = s("P"), .Code_id = int(tpl)});
                    // Taken after the store has returned: it guards the two lists, while the
                    // stores themselves stay free to overlap.
                    std::lock_guard lock(mutex);
                    if (r.returnValue == 1)
                        codes << r.output(s("@Stored_Code")).toString();
                    else
                        errors << QString::number(r.returnValue);
                }
            } catch (const DbError &e) {
                // The error is kept as text for the main thread. An exception that left the thread
                // function would end the whole program through std::terminate.
                std::lock_guard lock(mutex);
                errors << e.message();
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < writers; ++t)
            threads.emplace_back(worker);
        // The threads use the lists, the mutex and the connection source by reference, so all must
        // be finished before the checks read the lists or the slot returns.
        for (auto &t : threads)
            t.join();
        // Checked first, so that a failed store is reported with its own message and not just as a
        // missing code.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0)));
        // The set drops duplicates, so a size of 8 * 25 = 200 proves that no code was given out
        // twice.
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), writers * each);
        // The counter must stand at 5000 + 200 = 5200: each store used up exactly one number, with
        // none lost or skipped.
        QCOMPARE(lastUsed(db(), tpl), 5000 + writers * each);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the output of moc has to be included below it;
// without that its meta-object code would be missing at link time.
KOVIRA_DB_TEST_MAIN(TestMoneyAccounts)
#include "tdb_money_accounts.moc"
