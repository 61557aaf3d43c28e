// Cheques on both engines: the card's store with its code, numbering under concurrency,
// the register's conditions, marking paid, the hand-over and the three reports.
#include "core/model/grid/ServerModeModel.h"
#include "core/pick/procedures/PickLookups.h"
#include "database/CompanyScope.h"
#include "database/DbError.h"
#include "database/Dialect.h"
#include "finance/model/BillsRegister.h"
#include "finance/model/ChequeCard.h"
#include "finance/procedures/ChequeReports.h"
#include "finance/procedures/Cheques.h"
#include "reference/procedures/NumberingDecl.h"
#include "tests/finance/ChequeFixture.h"
#include "tests/support/TestMain.h"

#include <QSet>

#include <mutex>
#include <thread>

using namespace kovira;
using namespace kovira::test;
using finance::PartyItem;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// Latin-1 decoding, for ASCII literals such as column names; Greek text has to go through u8()
// above.
QString s(const char *t) { return QString::fromLatin1(t); }
} // namespace

// Calls the cheque procedures directly, without windows, on one database shared by all tests. Most
// tests take their cases from a _data function, and Qt Test runs the body once per row, so
// fixtures that must exist once are guarded by a static flag. Cheques left by one test are kept
// from another by code prefixes, by parties or by deleting them.
class TestCheques : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A is the one mostly under test. B owns the rows that A must not reach, and it hosts
    // the concurrent numbering.
    CompanyFixture m_a, m_b;
    qint64 m_clerk = 0; // a user of A without the card's rights
    // Number template of company A, from which storeSteps draws its new codes.
    qint64 m_template = 0;
    // The party of company B has the code "C", which is also the beginning of A's "C1"; handOver
    // uses it to show that neither match counts.
    qint64 m_customer = 0, m_supplier = 0, m_otherCompanyParty = 0;

    Database &db() { return m_tdb->db(); }

    // Stores through the procedure. An id of 0 makes a new cheque, and the company is sent as 0,
    // so the row's company has to come from the user. The proposed code is what the card had
    // offered, empty when there was no offer.
    ProcResult store(qint64 user, qint64 id, const QVariantMap &values, const QString &proposed = {}, qint64 codeId = 0)
    {
        return proc::StoreBill(db(), {.User_id = int(user), .Company_id = 0, .Bill_id = int(id), .Values = values,
                                      .Proposed_Code = proposed, .CodeForNewBill = int(codeId)});
    }

    // Runs the register's condition and returns the codes found, sorted as text. A refused query
    // returns its error as the single entry, so it shows up in a failed comparison instead of
    // passing for an empty result.
    QStringList codesWhere(const finance::RegisterFilters &f, const QString &shops)
    {
        const finance::RegisterQuery q = finance::registerQuery(db().dialect(), f, m_a.company, shops);
        if (!q.error.isEmpty())
            return {q.error};
        // The statement is put together from the source's own table, condition and binds, so the
        // test covers what registerSource() passes on and not just the condition it was given.
        const ServerModeSource src = finance::registerSource(db().dialect(), q.condition, q.binds);
        const ResultSet r = ResultSet::fromQuery(
            db().exec(QStringLiteral("SELECT bill_code FROM %1 WHERE %2 ORDER BY bill_code").arg(src.fromItem(), src.condition), src.binds));
        QStringList out;
        for (const QVariantList &row : r.rows)
            out << row.at(0).toString();
        return out;
    }

private Q_SLOTS:
    // The companies come first, because the users' rights, the template and the parties all refer
    // to them.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Alpha"), s("A"));
        m_b = makeCompany(db(), s("Beta"), s("B"));
        grantChequeRights(db(), m_a.user);
        grantChequeRights(db(), m_b.user);
        // Inserted directly and given no cheque rights. The clerk belongs to A and sees shop 1, so
        // a refusal can be put down to the missing rights.
        m_clerk = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'clerk', 'x', :s, :s2) RETURNING Security_User_id"),
                              {{s("c"), m_a.company}, {s("s"), m_a.shop1}, {s("s2"), QString::number(m_a.shop1)}})
                      .toLongLong();
        m_template = addNumberTemplate(db(), m_a);
        m_customer = addParty(db(), m_a.company, m_a.shop1, 1, {{s("Customer_code"), s("C1")}, {s("Customer_lastname"), u8("Πελάτης Ένα")}});
        m_supplier = addParty(db(), m_a.company, m_a.shop1, 2, {{s("Customer_code"), s("S1")}, {s("Customer_lastname"), u8("Προμηθευτής")}});
        m_otherCompanyParty = addParty(db(), m_b.company, m_b.shop1, 1, {{s("Customer_code"), s("C")}, {s("Customer_lastname"), s("Other")}});
    }

    // The rows build on one another and must run in this order: the second repeats the code taken
    // by the first, and the fifth repeats the code stored by the third. The last two columns are
    // the expected changes of the counters, not their values.
    void storeSteps_data()
    {
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("proposal");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("templateStep");
        QTest::addColumn<int>("prefixCounter");
        QTest::newRow("the proposal takes the template's next code") << false << s("000001") << true << 1 << s("000001") << 1 << 0;
        // 000001 is gone by now. Since the user did not type it, the store moves on to 000002
        // instead of refusing.
        QTest::newRow("a stale proposal still takes a fresh code") << false << s("000001") << true << 1 << s("000002") << 1 << 0;
        QTest::newRow("a code without a dash stores as typed") << false << s("OWNCODE") << false << 1 << s("OWNCODE") << 0 << 0;
        // The part before the dash is the prefix. Its counter moves by one even though the typed
        // number is 9, and the template is not touched.
        QTest::newRow("a code with a prefix advances the prefix") << false << u8("ΑΞ-0009") << false << 1 << u8("ΑΞ-0009") << 0 << 1;
        // The same code as two rows above, this time typed and not proposed, so it is refused
        // rather than replaced.
        QTest::newRow("a code held by another cheque is refused") << false << s("OWNCODE") << false << int(finance::MasterCodeTaken) << QString() << 0
                                                                  << 0;
        // 000003 would have been the next free code; the template must not move for a user who may
        // not store.
        QTest::newRow("without the rights nothing is taken") << true << s("000003") << true << int(finance::MasterNoRight) << QString() << 0
                                                             << 0;
        QTest::newRow("an empty code is refused") << false << QString() << false << int(finance::MasterCodeEmpty) << QString() << 0 << 0;
    }
    // Reads both counters and the row count before the store, then checks how far each has moved.
    void storeSteps()
    {
        QFETCH(bool, clerk);
        QFETCH(QString, typed);
        QFETCH(bool, proposal);
        QFETCH(int, outcome);
        QFETCH(QString, code);
        QFETCH(int, templateStep);
        QFETCH(int, prefixCounter);
        const qint64 before = lastUsed(db(), m_template);
        const qint64 rows = db().scalar(s("SELECT COUNT(*) FROM Bills")).toLongLong();
        // A prefix that was never used has no row, so MAX gives NULL and COALESCE turns it into 0,
        // which keeps the difference below meaningful.
        auto prefix = [this] {
            return db().scalar(s("SELECT COALESCE(MAX(CodePrefix_LastUsed), 0) FROM codesPrefixes WHERE CodePrefix_BeginWith = :p"),
                               {{s("p"), u8("ΑΞ")}})
                .toInt();
        };
        const int prefixBefore = prefix();
        // A proposal equal to the typed code marks it as the template's offer; an empty proposal
        // marks it as the user's own. The template id is passed in both cases, so the unchanged
        // counter for typed codes is a real check.
        const ProcResult r = store(clerk ? m_clerk : m_a.user, 0,
                                   {{s("bill_code"), typed}, {s("bill_number"), s("N") + typed}, {s("bill_value"), Money::fromString(u"200").toVariant()}},
                                   proposal ? typed : QString(), m_template);
        QCOMPARE(r.returnValue, outcome);
        QCOMPARE(lastUsed(db(), m_template), before + templateStep);
        QCOMPARE(prefix() - prefixBefore, prefixCounter);
        // A refusal must roll back and add no row. It has no code or id to check, so the test ends
        // here.
        if (outcome != 1) {
            QVERIFY(r.rolledBack);
            QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM Bills")).toLongLong(), rows);
            return;
        }
        // The final code comes back as an output because it may differ from the one sent, as with
        // the stale proposal.
        QCOMPARE(r.output(s("@Bill_Code")).toString(), code);
        const qint64 id = r.output(s("@New_Bill_id")).toLongLong();
        // Company, user and shop were not among the values sent, so these columns show what the
        // store fills in from the user.
        const ResultSet row = ResultSet::fromQuery(db().exec(s("SELECT bill_code, bill_Company_ID, bill_User_ID, Bill_Shop_id FROM Bills WHERE bill_id = :id"),
                                                              {{s("id"), id}}));
        QCOMPARE(row.value(0, s("bill_code")).toString(), code);
        QCOMPARE(row.value(0, s("bill_Company_ID")).toLongLong(), m_a.company);
        QCOMPARE(row.value(0, s("bill_User_ID")).toLongLong(), m_a.user);
        QCOMPARE(row.value(0, s("Bill_Shop_id")).toLongLong(), m_a.shop1);
    }

    void storeRefusesAnotherCompany_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("the cheque") << s("bill_id");
        QTest::newRow("the bank") << s("bill_bank_id");
        QTest::newRow("the issuer") << s("bill_issuedByCustomer_id");
    }
    // Each row puts one id of company B into a store by A's user, and each must be refused with
    // the same error code.
    void storeRefusesAnotherCompany()
    {
        QFETCH(QString, column);
        const qint64 theirs = addBill(db(), m_b, m_b.shop1, {{s("bill_code"), s("B-REF")}});
        const qint64 bank = db().scalar(s("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, 'B bank') RETURNING bank_id"),
                                        {{s("c"), m_b.company}})
                                .toLongLong();
        QVariantMap values{{s("bill_code"), s("X-") + column}};
        qint64 id = 0;
        // The cheque's own id travels as a parameter of the store, while the bank and the issuer
        // are ordinary column values.
        if (column == s("bill_id"))
            id = theirs;
        else if (column == s("bill_bank_id"))
            values.insert(column, bank);
        else
            values.insert(column, m_otherCompanyParty);
        try {
            store(m_a.user, id, values);
            // Reached if the store did not throw. QFAIL records the failure and returns, so the
            // test can pass through the catch alone.
            QFAIL("stored with another company's id");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), ForeignIdRefused);
        }
        // B's cheque must still have its code. It is then deleted, since every data row creates it
        // afresh.
        QCOMPARE(db().scalar(s("SELECT bill_code FROM Bills WHERE bill_id = :id"), {{s("id"), theirs}}).toString(), s("B-REF"));
        db().exec(s("DELETE FROM Bills WHERE bill_id = :id"), {{s("id"), theirs}});
    }

    // Eight workstations store 200 new cheques each from one template.
    void numberingUnderConcurrency()
    {
        // The counter starts at 1000, so 8 times 200 stores must leave it at exactly 2600.
        const qint64 tpl = addNumberTemplate(db(), m_b, 1000);
        const int writers = 8, each = 200;
        QStringList codes, errors;
        std::mutex mutex;
        // Each thread collects its codes and errors in the shared lists and leaves the checking to
        // the main thread. A DbError ends that one writer and is reported there.
        auto worker = [&] {
            try {
                // Opened inside the thread, so every writer works on a connection of its own.
                auto conn = m_tdb->connect();
                // All writers type and propose the same "P". Each store must therefore replace it
                // with a new code from the template, which makes them compete for the counter.
                const QVariantMap values{{s("bill_code"), s("P")}};
                for (int i = 0; i < each; ++i) {
                    const ProcResult r = proc::StoreBill(*conn, {.User_id = int(m_b.user), .Company_id = 0, .Bill_id = 0, .Values = values,
                                                                  .Proposed_Code = s("P"), .CodeForNewBill = int(tpl)});
                    // Taken after the store has returned, so the stores themselves overlap and
                    // just the lists are guarded. The lock ends with each turn of the loop.
                    std::lock_guard lock(mutex);
                    if (r.returnValue == 1)
                        codes << r.output(s("@Bill_Code")).toString();
                    else
                        errors << QString::number(r.returnValue);
                }
            } catch (const DbError &e) {
                std::lock_guard lock(mutex);
                errors << e.message();
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < writers; ++t)
            threads.emplace_back(worker);
        // After the joins no writer is running, so the lists can be read without the lock.
        for (auto &t : threads)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0)));
        QCOMPARE(codes.size(), writers * each);
        // A set drops duplicates, so 1600 entries mean that no code was given out twice.
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), writers * each);
        // The counter moved by exactly the number of stores, so no number was skipped either.
        QCOMPARE(lastUsed(db(), tpl), 1000 + writers * each);
        // A refused store afterwards leaves the numbering where it was.
        const QVariantMap dup{{s("bill_code"), codes.first()}, {s("bill_number"), s("dup")}};
        // The proposal "Q" differs from the typed code, so the code counts as typed by the user;
        // it is already held, which gives a refusal and not a fresh number.
        const ProcResult refused = proc::StoreBill(db(), {.User_id = int(m_b.user), .Company_id = 0, .Bill_id = 0, .Values = dup,
                                                          .Proposed_Code = s("Q"), .CodeForNewBill = int(tpl)});
        QCOMPARE(refused.returnValue, int(finance::MasterCodeTaken));
        QCOMPARE(lastUsed(db(), tpl), 1000 + writers * each);
        // Clears B's 1600 cheques so that the later tests do not carry them.
        db().exec(s("DELETE FROM Bills WHERE bill_Company_ID = :c"), {{s("c"), m_b.company}});
    }

    // Issuer -1 stands for no choice, 0 for us and 3 for a third party. An invalid date or an
    // empty sum leaves that side of the pair open.
    void registerConditions_data()
    {
        QTest::addColumn<int>("issuer");
        QTest::addColumn<QString>("issuerCode");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("sum1");
        QTest::addColumn<QString>("sum2");
        QTest::addColumn<bool>("oneShop");
        QTest::addColumn<QStringList>("codes");
        // Sorted as text, as codesWhere() returns them, so 100.20 stands before 99.40.
        const QStringList all{s("R-OTHERSHOP"), s("R-THIRD"), s("R-US-100.20"), s("R-US-100.50"), s("R-US-99.40")};
        QTest::newRow("no filter: the company's cheques of the visible shops") << -1 << QString() << QDate() << QDate() << QString()
                                                                              << QString() << false << all;
        // All the cheques of A seeded here have issuer id 0, R-THIRD included, so the stored
        // issuer code has to separate them.
        QTest::newRow("us: the stored code, not third parties")
            << 0 << u8("Εμάς") << QDate() << QDate() << QString() << QString() << false
            << QStringList{s("R-OTHERSHOP"), s("R-US-100.20"), s("R-US-100.50"), s("R-US-99.40")};
        QTest::newRow("third") << 3 << u8("Τρίτο") << QDate() << QDate() << QString() << QString() << false << QStringList{s("R-THIRD")};
        QTest::newRow("one date of a pair adds nothing") << -1 << QString() << QDate(2026, 3, 1) << QDate() << QString() << QString() << false
                                                         << all;
        // Both ends are hit exactly: 99.40 is due on the 10th and 100.20 on the 20th. 100.50, due
        // on the 21st, falls outside by one day.
        QTest::newRow("due dates, both days in") << -1 << QString() << QDate(2026, 3, 10) << QDate(2026, 3, 20) << QString() << QString()
                                                 << false << QStringList{s("R-US-100.20"), s("R-US-99.40")};
        // 99.40 lies below the range and 100.50 above it. If the bounds were rounded to whole
        // numbers, both would become 100 and the three cheques of 100.20 would be lost.
        QTest::newRow("amounts as typed keep 100.20") << -1 << QString() << QDate() << QDate() << s("99,50") << s("100,40") << false
                                                      << QStringList{s("R-OTHERSHOP"), s("R-THIRD"), s("R-US-100.20")};
        QTest::newRow("one amount adds nothing") << -1 << QString() << QDate() << QDate() << s("99,50") << QString() << false << all;
        // With shop 1 alone visible, the cheque of shop 2 drops out.
        QTest::newRow("shop scope") << -1 << QString() << QDate() << QDate() << QString() << QString() << true
                                    << QStringList{s("R-THIRD"), s("R-US-100.20"), s("R-US-100.50"), s("R-US-99.40")};
    }
    void registerConditions()
    {
        QFETCH(int, issuer);
        QFETCH(QString, issuerCode);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, sum1);
        QFETCH(QString, sum2);
        QFETCH(bool, oneShop);
        QFETCH(QStringList, codes);
        static bool seeded = false;
        // The body runs once per data row, but the cheques may be added just once, or every code
        // would be found several times.
        if (!seeded) {
            seeded = true;
            // Adds an unpaid cheque of A with issuer id 0, using the code as its number as well.
            // The sum goes through Money, so it is parsed from text and not from a binary
            // fraction.
            auto cheque = [this](qint64 shop, const char *code, const QString &issuerText, const char *sum, const QDate &due) {
                addBill(db(), m_a, shop,
                        {{s("bill_code"), s(code)}, {s("bill_number"), s(code)}, {s("bill_issuedByCustomer_Code"), issuerText},
                         {s("bill_issuedByCustomer_Lastname"), issuerText}, {s("bill_issuedByCustomer_id"), 0},
                         {s("bill_sum"), Money::fromString(QString::fromLatin1(sum)).toVariant()}, {s("bill_dateOfExpiry"), due},
                         {s("bill_billstate_id"), 1}});
            };
            cheque(m_a.shop1, "R-US-100.20", u8("Εμάς"), "100.20", QDate(2026, 3, 20));
            cheque(m_a.shop1, "R-US-99.40", u8("Εμάς"), "99.40", QDate(2026, 3, 10));
            cheque(m_a.shop1, "R-US-100.50", u8("Εμάς"), "100.50", QDate(2026, 3, 21));
            cheque(m_a.shop1, "R-THIRD", u8("Τρίτο"), "100.20", QDate(2026, 4, 1));
            cheque(m_a.shop2, "R-OTHERSHOP", u8("Εμάς"), "100.20", QDate(2026, 4, 2));
            // Agrees with A's cheques in code prefix, issuer and sum, so if the company condition
            // were lost it would appear in several of the rows.
            addBill(db(), m_b, m_b.shop1, {{s("bill_code"), s("R-BETA")}, {s("bill_issuedByCustomer_Code"), u8("Εμάς")}, {s("bill_sum"), 100.2}});
        }
        finance::RegisterFilters f;
        // Set in every row, the "no filter" one included, so that cheques left by other tests stay
        // out of the lists.
        f.code = s("R-");
        f.issuerItem = PartyItem(issuer);
        f.issuerCode = issuerCode;
        f.expiry1 = from;
        f.expiry2 = to;
        f.sum1 = sum1;
        f.sum2 = sum2;
        // The visible shops are passed as comma-separated ids.
        const QString shops = oneShop ? QString::number(m_a.shop1) : QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        QCOMPARE(codesWhere(f, shops), codes);
    }

    // Covers the answers given before any row is read: an empty form counts as unfiltered, and
    // choosing the customer kind without picking a party is an error that goes away once the id is
    // set.
    void registerChecks()
    {
        finance::RegisterFilters f;
        QVERIFY(!finance::registerQuery(db().dialect(), f, m_a.company, QString::number(m_a.shop1)).filtered);
        f.issuerItem = PartyItem::Customer;
        QCOMPARE(finance::registerQuery(db().dialect(), f, m_a.company, QString::number(m_a.shop1)).error,
                 u8("Πρέπει να επιλεγεί πελάτης/προμηθευτής."));
        f.issuerId = m_customer;
        QVERIFY(finance::registerQuery(db().dialect(), f, m_a.company, QString::number(m_a.shop1)).error.isEmpty());
        // No visible shop keeps nothing.
        QVERIFY(codesWhere(finance::RegisterFilters{}, QString()).isEmpty());
    }

    // Each digit of the states is one cheque's state, 1 unpaid and 2 paid. In "2121" a1 and a3 are
    // paid, a2 was not selected, and b1 was selected but belongs to B.
    void markPaid_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("states"); // a1 a2 a3 b1 after
        QTest::newRow("the selected cheques of the company") << false << false << 1 << s("2121");
        QTest::newRow("offline refused") << true << false << -1 << s("1111");
        QTest::newRow("without the right") << false << true << 0 << s("1111");
    }
    void markPaid()
    {
        QFETCH(bool, offline);
        QFETCH(bool, clerk);
        QFETCH(int, result);
        QFETCH(QString, states);
        // The payment date starts as a typed null, so the check at the end can tell whether
        // marking paid has filled it.
        const QVariantMap unpaid{{s("bill_billstate_id"), 1}, {s("bill_dateofPayment"), QVariant(QMetaType(QMetaType::QDate))}};
        // Builds each cheque's values with a code that varies by clock and expected result,
        // because the cheques of earlier rows stay in the table.
        auto with = [&](const char *code) {
            QVariantMap m = unpaid;
            m.insert(s("bill_code"), s(code) + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000) + QString::number(result));
            return m;
        };
        const qint64 a1 = addBill(db(), m_a, m_a.shop1, with("MP1-")), a2 = addBill(db(), m_a, m_a.shop1, with("MP2-")),
                     a3 = addBill(db(), m_a, m_a.shop2, with("MP3-")), b1 = addBill(db(), m_b, m_b.shop1, with("MP4-"));
        const qint64 logs = db().scalar(s("SELECT COUNT(*) FROM Logs")).toLongLong();
        // The list leaves out a2 and includes b1. A foreign id does not make the call fail; it is
        // passed over.
        const ProcResult r = proc::BillsMarkPaid(db(), {.User_id = int(clerk ? m_clerk : m_a.user),
                                                        .Bill_ids = IdList::join({a1, a3, b1}), .Offline = offline});
        QCOMPARE(r.returnValue, result);
        // Strings the four states together, so a mismatch shows at once which cheque changed.
        QString got;
        for (qint64 id : {a1, a2, a3, b1})
            got += db().scalar(s("SELECT bill_billstate_id FROM Bills WHERE bill_id = :id"), {{s("id"), id}}).toString();
        QCOMPARE(got, states);
        // A successful call writes one log entry however many cheques it marks, and a refused call
        // writes none.
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM Logs")).toLongLong(), logs + (result == 1 ? 1 : 0));
        if (result == 1) {
            // Three ids were sent, but the count covers the two that were changed.
            QCOMPARE(r.output(s("@Marked")).toInt(), 2);
            // Nothing else of the cheque changes.
            QVERIFY(db().scalar(s("SELECT bill_dateofPayment FROM Bills WHERE bill_id = :id"), {{s("id"), a1}}).isNull());
        }
    }

    // The ids travel as text, so the procedure has to reject text that is not a list of ids. Its
    // -2 is distinct from -1 for offline and 0 for a missing right.
    void markPaidRefusesText()
    {
        const ProcResult r = proc::BillsMarkPaid(db(), {.User_id = int(m_a.user), .Bill_ids = s("1) OR (1=1"), .Offline = false});
        QCOMPARE(r.returnValue, -2);
    }

    // Party type 1 is a customer, 2 a supplier and 0 nobody. A message and a party exclude each
    // other: rows with a message expect type 0 and no search text.
    void handOver_data()
    {
        QTest::addColumn<QString>("issuerCode");
        QTest::addColumn<bool>("rememberIssuer");
        QTest::addColumn<QString>("takerCode");
        QTest::addColumn<int>("partyType");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<QString>("message");
        QTest::newRow("issued by a customer") << s("C1") << true << u8("Εμάς") << 1 << s("C1") << QString();
        QTest::newRow("issued by a customer, found by exact code") << s("C1") << false << u8("Εμάς") << 1 << s("C1") << QString();
        // When we are the issuer the other side is the taker, so the search text is the supplier's
        // code; in the two rows above it is the issuer's.
        QTest::newRow("by us to a supplier") << u8("Εμάς") << false << s("S1") << 2 << s("S1") << QString();
        QTest::newRow("by a third party") << u8("Τρίτο") << false << s("S1") << 0 << QString()
                                          << u8("Δεν έχετε συμπληρώσει πελ/προμ που παρέλαβε το αξιόγραφο");
        // "C" begins A's "C1" and is the full code of B's party. Neither may count, so the lookup
        // has to be exact and within the company.
        QTest::newRow("a prefix or another company's code is no party") << s("C") << false << s("S1") << 0 << QString()
                                                                          << u8("Δεν έχετε συμπληρώσει πελ/προμ που παρέλαβε το αξιόγραφο");
        QTest::newRow("no issuer") << QString() << false << s("S1") << 0 << QString()
                                   << u8("Δεν έχετε συμπληρώσει πελ/προμ που εξέδοσε το αξιόγραφο");
    }
    // Works in two steps: partyTypeFor() looks each side up in the database, then chequeHandOver()
    // decides from the two types and the cheque's values. The cheque is a plain map and is never
    // stored.
    void handOver()
    {
        QFETCH(QString, issuerCode);
        QFETCH(bool, rememberIssuer);
        QFETCH(QString, takerCode);
        QFETCH(int, partyType);
        QFETCH(QString, searchText);
        QFETCH(QString, message);
        const QVariantMap bill{{s("bill_issuedByCustomer_Code"), issuerCode}, {s("bill_TakenByCustomer_Code"), takerCode},
                               {s("bill_value"), s("200")}, {s("bill_sum"), s("210")}, {s("bill_number"), s("A-77")},
                               {s("bill_dateOfExpiry"), QDate(2026, 5, 31)}};
        // With an id of 0 the party has to be found by its code; otherwise the remembered id of C1
        // is passed along with it. The taker is looked up by code in every row.
        const int issuerType = finance::partyTypeFor(db(), m_a.company, rememberIssuer ? m_customer : 0, issuerCode);
        const int takerType = finance::partyTypeFor(db(), m_a.company, 0, takerCode);
        const finance::HandOver h = finance::chequeHandOver(bill, issuerType, takerType, issuerCode, issuerCode.isEmpty() ? QString() : s("Name"),
                                                            s("Taker"), s("Alpha Bank"));
        QCOMPARE(h.message, message);
        QCOMPARE(h.partyType, partyType);
        QCOMPARE(h.searchText, searchText);
        if (h.opens()) {
            // The net is the cheque's value of 200, while the sum is taken from the cheque as 210
            // with its interest. It is therefore not net plus VAT, which would give 200.
            QCOMPARE(h.net.toString(2), s("200.00"));
            QCOMPARE(h.vat.toString(2), s("0.00"));
            QCOMPARE(h.sum.toString(2), s("210.00"));
            QCOMPARE(h.number, s("A-77"));
            QCOMPARE(h.info, u8("Τράπεζα: Alpha Bank Ημερ.Λήξης: 31/05/2026 Aριθμός : A-77"));
        }
    }

    // The worked example of the party cheques: C1 issued one due in March and received one
    // due in April; another party's cheque and another company's never show.
    void reportBillsCustomer_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("March") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << QStringList{s("RB-1")};
        // Both cheques of C1 appear, one issued and one received, with the earlier due date first.
        QTest::newRow("open period, by due date") << QDate() << QDate() << QStringList{s("RB-1"), s("RB-2")};
        // An open end keeps everything from the start on, so RB-1, due on 10 March, drops out.
        QTest::newRow("from April on") << QDate(2026, 4, 1) << QDate() << QStringList{s("RB-2")};
    }
    void reportBillsCustomer()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, codes);
        static bool seeded = false;
        if (!seeded) {
            seeded = true;
            // RB-2 is inserted before RB-1 on purpose for the check: a list in insertion order
            // would come out reversed and fail.
            addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("RB-2")}, {s("bill_TakenByCustomer_id"), m_customer}, {s("bill_dateOfExpiry"), QDate(2026, 4, 5)}});
            addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("RB-1")}, {s("bill_issuedByCustomer_id"), m_customer}, {s("bill_dateOfExpiry"), QDate(2026, 3, 10)}});
            // Due within March but issued by the supplier, so the party condition alone keeps it
            // out of the March row.
            addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("RB-3")}, {s("bill_issuedByCustomer_id"), m_supplier}, {s("bill_dateOfExpiry"), QDate(2026, 3, 11)}});
        }
        // An open bound is sent as a null variant. The end code is left empty, so C1 is the single
        // party asked for.
        const ProcResult r = proc::Report_Bills_Customer(
            db(), {.User_id = int(m_a.user), .Company_id = 0, .Start_Customer_Code = s("C1"), .End_Customer_Code = QString(),
                   .Customer_LastName = QString(), .Start_dateOfExpiry = from.isValid() ? QVariant(from.startOfDay()) : QVariant(),
                   .End_dateOfExpiry = to.isValid() ? QVariant(to.startOfDay()) : QVariant(), .CustomerType = 1});
        QStringList got;
        for (int i = 0; i < r.resultSet().rowCount(); ++i)
            got << r.resultSet().value(i, s("bill_code")).toString();
        QCOMPARE(got, codes);
        // The supplier's code under the customer type finds nothing.
        const ProcResult none = proc::Report_Bills_Customer(db(), {.User_id = int(m_a.user), .Company_id = 0, .Start_Customer_Code = s("S1"),
                                                                  .End_Customer_Code = QString(), .Customer_LastName = QString(),
                                                                  .Start_dateOfExpiry = QVariant(), .End_dateOfExpiry = QVariant(),
                                                                  .CustomerType = 1});
        QCOMPARE(none.resultSet().rowCount(), 0);
    }

    // A document of 1 March paid in 30 days is expected on 31 March: total 100, paid 40,
    // 60 still open. A fully paid one and a cancelled one are not listed.
    void reportPaymentDay_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("rows"); // dayofpay:remaining
        // 1 March plus 30 days is 31 March, and 100 less the 40 paid leaves 60.00.
        QTest::newRow("the period holds 31 March") << QDate(2026, 3, 15) << QDate(2026, 4, 15) << s("C1") << QStringList{s("2026-03-31:60.00")};
        // An empty code takes in every customer. C2's cash document has 0 days, so it is expected
        // on its own date, 5 March, and comes first.
        QTest::newRow("every party, open period") << QDate() << QDate() << QString()
                                                  << QStringList{s("2026-03-05:25.00"), s("2026-03-31:60.00")};
        // The document's own date, 1 March, lies in this period but its payment day does not. An
        // empty list shows that the filter works on the payment day.
        QTest::newRow("before the day") << QDate(2026, 3, 1) << QDate(2026, 3, 30) << s("C1") << QStringList{};
        // If the two dates were swapped, the period would run from 1 March to 30 April and would
        // find the 31st.
        QTest::newRow("a start after the end stays as typed") << QDate(2026, 4, 30) << QDate(2026, 3, 1) << s("C1") << QStringList{};
    }
    void reportPaymentDay()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, code);
        QFETCH(QStringList, rows);
        static bool seeded = false;
        if (!seeded) {
            seeded = true;
            const qint64 credit = db().scalar(s("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title, paymentway_days)"
                                                " VALUES (:c, 'Credit', 30) RETURNING paymentway_id"),
                                              {{s("c"), m_a.company}})
                                      .toLongLong();
            const qint64 cash = db().scalar(s("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title, paymentway_days)"
                                              " VALUES (:c, 'Cash', 0) RETURNING paymentway_id"),
                                            {{s("c"), m_a.company}})
                                    .toLongLong();
            const qint64 other = addParty(db(), m_a.company, m_a.shop1, 1, {{s("Customer_code"), s("C2")}, {s("Customer_lastname"), s("Two")}});
            // Writes a voucher straight into the table; the payment way supplies the days that are
            // added to its date.
            auto voucher = [this](qint64 party, qint64 way, const QDate &date, const char *total, const char *paid, int canceled) {
                db().exec(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_date, voucher_Customer_ID, voucher_paymentway_id,"
                            " voucher_totalvalue, Voucher_TotalValuePaid, Voucher_Canceled, voucher_number) VALUES (:c, :d, :p, :w, :t, :pd, :x, 1)"),
                          {{s("c"), m_a.company}, {s("d"), date}, {s("p"), party}, {s("w"), way},
                           {s("t"), Money::fromString(QString::fromLatin1(total)).toVariant()},
                           {s("pd"), Money::fromString(QString::fromLatin1(paid)).toVariant()}, {s("x"), canceled}});
            };
            // This one and C2's are the vouchers that should be listed. The others are each left
            // out for one reason: paid in full, cancelled, or belonging to a supplier while the
            // report asks for customers.
            voucher(m_customer, credit, QDate(2026, 3, 1), "100", "40", 0);
            voucher(m_customer, credit, QDate(2026, 3, 2), "50", "50", 0);
            voucher(m_customer, credit, QDate(2026, 3, 3), "70", "0", 1);
            voucher(other, cash, QDate(2026, 3, 5), "25", "0", 0);
            voucher(m_supplier, cash, QDate(2026, 3, 6), "80", "0", 0);
        }
        const ProcResult r = proc::Report_PaymentDay(db(), {.User_id = int(m_a.user), .Company_id = 0, .Customer_Type = 1, .Start_Customer_Code = code,
                                                            .Start_Date = from.isValid() ? QVariant(from.startOfDay()) : QVariant(),
                                                            .End_Date = to.isValid() ? QVariant(to.startOfDay()) : QVariant()});
        QStringList got;
        // Cuts the payment day to its first ten characters, the date without a time, and joins the
        // open amount to it, giving for example 2026-03-31:60.00.
        for (int i = 0; i < r.resultSet().rowCount(); ++i)
            got << r.resultSet().value(i, s("dayofpay")).toString().left(10) + u':'
                    + Money::fromVariant(r.resultSet().value(i, s("Ypolipo"))).toString(2);
        QCOMPARE(got, rows);
    }

    // Customer C1 belongs to fund F1: his two credits of March are listed, a debit is not;
    // a customer of no fund never shows.
    void reportDiatactics_data()
    {
        // The second flag picks F2 instead of F1 and has an effect just when the first is set.
        QTest::addColumn<bool>("withFund");
        QTest::addColumn<bool>("otherFund");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QStringList>("credits");
        QTest::newRow("no fund: NULL, every fund") << false << false << QDate() << QStringList{s("30.00"), s("12.50")};
        QTest::newRow("the fund") << true << false << QDate() << QStringList{s("30.00"), s("12.50")};
        QTest::newRow("another fund") << true << true << QDate() << QStringList{};
        // The credit of 2 March falls before the start, which leaves the 12.50 of 12 March.
        QTest::newRow("from 10 March") << false << false << QDate(2026, 3, 10) << QStringList{s("12.50")};
    }
    void reportDiatactics()
    {
        QFETCH(bool, withFund);
        QFETCH(bool, otherFund);
        QFETCH(QDate, from);
        QFETCH(QStringList, credits);
        // Static, because the ids are needed again in later rows. A fund of 0 also means that
        // nothing has been seeded yet.
        static qint64 fund = 0, fund2 = 0;
        if (!fund) {
            fund = db().scalar(s("INSERT INTO CustomersTameia (tameio_title) VALUES ('F1') RETURNING tameio_id")).toLongLong();
            fund2 = db().scalar(s("INSERT INTO CustomersTameia (tameio_title) VALUES ('F2') RETURNING tameio_id")).toLongLong();
            // C1 alone is put in a fund, and F2 stays without members, so asking for it must give
            // an empty list.
            db().exec(s("UPDATE Customers SET Customer_tameio_id = :f WHERE Customer_id = :id"), {{s("f"), fund}, {s("id"), m_customer}});
            // Writes one movement with its credit and debit side, either of which may be 0.
            auto move = [this](qint64 party, const QDate &d, const char *credit, const char *debit) {
                db().exec(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID,"
                            " CustomerTransaction_Transaction_ID, CustomerTransaction_Date, CustomerTransaction_PistwshValue,"
                            " CustomerTransaction_XrewshValue) VALUES (:c, :p, 0, :d, :cr, :db)"),
                          {{s("c"), m_a.company}, {s("p"), party}, {s("d"), d},
                           {s("cr"), Money::fromString(QString::fromLatin1(credit)).toVariant()},
                           {s("db"), Money::fromString(QString::fromLatin1(debit)).toVariant()}});
            };
            move(m_customer, QDate(2026, 3, 2), "30", "0");
            move(m_customer, QDate(2026, 3, 12), "12.50", "0");
            // A pure debit; it would show up as 0.00 if the report did not leave debits out.
            move(m_customer, QDate(2026, 3, 13), "0", "99");
            // A credit within the same month, but its party has no fund. It must stay out even
            // when no fund is asked for.
            move(m_supplier, QDate(2026, 3, 14), "44", "0");
        }
        // The fund id is passed as text, and a null variant asks for every fund.
        const QVariant fundId = withFund ? QVariant(QString::number(otherFund ? fund2 : fund)) : QVariant();
        const ProcResult r = proc::Report_CustomersDiatactics(db(), {.User_id = int(m_a.user), .Company_id = 0, .Start_Customer_code = QString(),
                                                                     .Tameio_id = fundId,
                                                                     .Start_Date = from.isValid() ? QVariant(from.startOfDay()) : QVariant(),
                                                                     .End_Date = QVariant()});
        QStringList got;
        for (int i = 0; i < r.resultSet().rowCount(); ++i)
            got << Money::fromVariant(r.resultSet().value(i, s("CustomerTransaction_PistwshValue"))).toString(2);
        QCOMPARE(got, credits);
    }

    void deleteBill_data()
    {
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<bool>("theirs");
        QTest::addColumn<int>("result");
        QTest::newRow("deleted") << false << false << 1;
        QTest::newRow("no right") << true << false << 0;
    }
    // A permitted delete returns 1 and removes the row; without the right it returns 0 and the row
    // must still be there.
    void deleteBill()
    {
        QFETCH(bool, clerk);
        QFETCH(bool, theirs);
        QFETCH(int, result);
        Q_UNUSED(theirs)
        const qint64 id = addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("DEL-") + QString::number(result)}});
        const ProcResult r = proc::Delete_Bill(db(), {.User_id = int(clerk ? m_clerk : m_a.user), .Bill_id = int(id)});
        QCOMPARE(r.returnValue, result);
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM Bills WHERE bill_id = :id"), {{s("id"), id}}).toInt(), result == 1 ? 0 : 1);
    }

    // With a cheque id of -1 and search type 2 the procedure picks the user's most recent cheque
    // in his own company.
    void selectBillLatestOfTheUser()
    {
        const qint64 older = addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("L-1")}, {s("bill_User_ID"), m_a.user}});
        const qint64 newer = addBill(db(), m_a, m_a.shop1, {{s("bill_code"), s("L-2")}, {s("bill_User_ID"), m_a.user}});
        // Inserted last and under the same user, so it would win if the company were not part of
        // the search.
        addBill(db(), m_b, m_b.shop1, {{s("bill_code"), s("L-3")}, {s("bill_User_ID"), m_a.user}}); // another company's
        Q_UNUSED(older)
        const ProcResult r = proc::SelectBill(db(), {.Company_ID = 0, .User_ID = int(m_a.user), .Bill_ID = -1, .Bill_SearchString = QString(),
                                                     .Search_Type = 2});
        QCOMPARE(finance::billRow(r.resultSet()).value(s("bill_id")).toLongLong(), newer);
        // The clerk's attempts to store were refused, so no cheque carries his id; billRow() then
        // gives an empty map.
        const ProcResult none = proc::SelectBill(db(), {.Company_ID = 0, .User_ID = int(m_clerk), .Bill_ID = -1, .Bill_SearchString = QString(),
                                                        .Search_Type = 2});
        QVERIFY(finance::billRow(none.resultSet()).isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
KOVIRA_DB_TEST_MAIN(TestCheques)
#include "tdb_cheques.moc"
