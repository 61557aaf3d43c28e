// The merge of customers' prescriptions on both engines: three customers' prescriptions,
// hearing tests and eye history gathered under the oldest in one transaction with a log row;
// a failure half way moves nothing; malformed lists, a single customer and another
// company's customer refused with nothing moved; without its right refused by the call.
#include "database/DbError.h"
#include "database/ProcedureRight.h"
#include "optics/procedures/PrescriptionsMerge.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Tests the merge by comparing, before and after a call, how many rows each customer holds in the
// three tables. init() rebuilds three customers of company A and one of company B before each test
// and each data row, so a test may merge freely. Only the customers' rows are cleared; the log
// keeps growing, and log checks therefore compare with a count taken first.
class TestPrescriptionsMerge : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a, m_b;
    // Kept in the order of creation, so index 0 is the oldest and the one the others must be
    // gathered under.
    QList<qint64> m_customers; // company A's three
    qint64 m_otherB = 0;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    // Each customer's rows in the three tables, as "prescriptions/hearings/history".
    QString holdings(qint64 customer)
    {
        // Right after init() this gives "1/1/1" for each customer; one string shows at a glance in
        // a failed comparison which table differs.
        const Binds b{{QStringLiteral("c"), customer}};
        return QStringLiteral("%1/%2/%3")
            .arg(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id = :c"), b))
            .arg(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings WHERE CustomerHearing_Customer_id = :c"), b))
            .arg(count(QStringLiteral("SELECT COUNT(*) FROM customershistory WHERE history_customer_id = :c"), b));
    }
    // Adds a customer with exactly one row in each of the three tables, so the total of a merge is
    // simply the number of customers.
    qint64 addCustomer(const CompanyFixture &co, const QString &code)
    {
        const qint64 id = addParty(db(), co.company, co.shop1, 1, {{QStringLiteral("Customer_Code"), code}, {QStringLiteral("Customer_Lastname"), code}});
        const Binds b{{QStringLiteral("c"), id}};
        db().exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id) VALUES (:c)"), b);
        db().exec(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id) VALUES (:c)"), b);
        db().exec(QStringLiteral("INSERT INTO customershistory (history_customer_id) VALUES (:c)"), b);
        return id;
    }
    // Builds the form the procedure expects, for example "(11,12,13)".
    QString listOf(const QList<qint64> &ids) { return u'(' + IdList::join(ids) + u')'; }
    ProcResult merge(qint64 user, const QString &list)
    {
        // The main customer is passed as 0; the procedure chooses it and returns it as an output
        // parameter.
        return proc::CustomersPrescriptions2OneCustomer(db(), {.User_id = user, .Customers_id = list, .MainCustomer_id = 0});
    }
    // The case's list with its placeholders replaced by the ids.
    QString listed(QString list)
    {
        // In the order of the placeholders: %1 to %3 are company A's customers and %4 is company
        // B's.
        const QList<qint64> ids{m_customers[0], m_customers[1], m_customers[2], m_otherB};
        // arg() fills the "%1" inside "%%1" and leaves the first percent sign, so i = 0 searches
        // for "%1". Replacing by text and not with arg() on the list lets a case leave
        // placeholders out or use one twice.
        for (int i = 0; i < ids.size(); ++i)
            list.replace(QStringLiteral("%%1").arg(i + 1), QString::number(ids[i]));
        return list;
    }
    // Company A's three in order of age, then company B's customer, so that a row moved to the
    // wrong place shows too.
    QStringList everyHolding()
    {
        QStringList out;
        for (qint64 c : m_customers)
            out << holdings(c);
        return out << holdings(m_otherB);
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), QStringLiteral("A"), QStringLiteral("A"));
        m_b = makeCompany(db(), QStringLiteral("B"), QStringLiteral("B"));
    }
    void init()
    {
        // These rows go, while the customers of earlier runs stay in their table without holdings.
        // New customers are therefore added below each time.
        db().exec(QStringLiteral("DELETE FROM CustomersPrescriptions"));
        db().exec(QStringLiteral("DELETE FROM CustomersHearings"));
        db().exec(QStringLiteral("DELETE FROM customershistory"));
        m_customers.clear();
        // The time in milliseconds times ten plus i keeps the three codes apart: a time ending in
        // 123 gives codes ending in 1230, 1231 and 1232.
        for (int i = 0; i < 3; ++i)
            m_customers << addCustomer(m_a, QStringLiteral("M%1").arg(qint64(QDateTime::currentMSecsSinceEpoch()) * 10 + i));
        m_otherB = addCustomer(m_b, QStringLiteral("B%1").arg(QDateTime::currentMSecsSinceEpoch()));
    }

    void threeCustomersUnderTheOldest()
    {
        const qint64 logsBefore = count(QStringLiteral("SELECT COUNT(*) FROM Logs"));
        // Listed newest first and with a repeat: the main one is still the oldest.
        const ProcResult r = merge(m_a.user, QStringLiteral("(%1, %2,%3,%2)").arg(m_customers[2]).arg(m_customers[0]).arg(m_customers[1]));
        QCOMPARE(r.returnValue, 1);
        // The output names the oldest customer although it stood second in the list.
        QCOMPARE(r.output(QStringLiteral("@MainCustomer_id")).toLongLong(), m_customers[0]);
        // All nine rows are under the oldest, each counted once in spite of the repeat, and
        // company B's customer keeps its own.
        QCOMPARE(everyHolding(), (QStringList{QStringLiteral("3/3/3"), QStringLiteral("0/0/0"), QStringLiteral("0/0/0"), QStringLiteral("1/1/1")}));
        // The customer records stay.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE ") + QStringLiteral("Customer_id IN (%1,%2,%3)").arg(m_customers[0]).arg(m_customers[1]).arg(m_customers[2])), 3);
        // One row for the whole merge, not one for each customer or table.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Logs")), logsBefore + 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_User_id = :u AND Log_Description LIKE :d"),
                       {{QStringLiteral("u"), m_a.user}, {QStringLiteral("d"), QStringLiteral("%") + QString::number(m_customers[0])}}),
                 1);
    }

    // The last move fails (a trigger on the history): the prescriptions and hearings moved
    // before it go back.
    void failureHalfWayMovesNothing()
    {
        const QStringList before = everyHolding();
        if (db().engine() == Engine::SQLite) {
            // Fires on the update of the history rows. SQLite's ABORT undoes just that statement,
            // so the earlier moves go back only through the rollback of the whole merge.
            db().exec(QStringLiteral("CREATE TRIGGER merge_fault BEFORE UPDATE ON customershistory BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        } else {
            db().exec(QStringLiteral("CREATE FUNCTION merge_fault() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            db().exec(QStringLiteral("CREATE TRIGGER merge_fault BEFORE UPDATE ON customershistory FOR EACH ROW EXECUTE FUNCTION merge_fault()"));
        }
        // The outcome is noted and checked after the trigger is dropped. A QVERIFY inside the try
        // would leave the function with the trigger still in place, and later merges would fail.
        bool failed = false;
        try {
            merge(m_a.user, listOf(m_customers));
        } catch (const DbError &) {
            failed = true;
        }
        if (db().engine() == Engine::SQLite) {
            db().exec(QStringLiteral("DROP TRIGGER merge_fault"));
        } else {
            // The trigger goes first, as PostgreSQL does not drop a function that a trigger still
            // uses.
            db().exec(QStringLiteral("DROP TRIGGER merge_fault ON customershistory"));
            db().exec(QStringLiteral("DROP FUNCTION merge_fault()"));
        }
        QVERIFY(failed);
        QCOMPARE(everyHolding(), before);
    }

    void refusedMovesNothing_data()
    {
        QTest::addColumn<QString>("list"); // %1..%3 company A's customers, %4 company B's
        QTest::addColumn<int>("code");
        // The list at the front is valid by itself; the text after it must make the whole call
        // fail, not be cut off or run.
        QTest::newRow("statement after the list") << QStringLiteral("(%1,%2);DELETE FROM Customers") << int(optics::MergeNotIds);
        QTest::newRow("not ids") << QStringLiteral("(%1,x)") << int(optics::MergeNotIds);
        QTest::newRow("empty") << QStringLiteral("()") << int(optics::MergeNotIds);
        QTest::newRow("one customer") << QStringLiteral("(%1)") << int(optics::MergeTooFew);
        // Repeats are dropped before counting, so this is one customer and not two.
        QTest::newRow("one customer twice") << QStringLiteral("(%1,%1)") << int(optics::MergeTooFew);
        QTest::newRow("another company's customer") << QStringLiteral("(%1,%4)") << int(optics::MergeOtherCompany);
        // An id that does not exist gets the same answer as another company's customer, so the
        // reply does not tell the two apart.
        QTest::newRow("a missing customer") << QStringLiteral("(%1,999999999)") << int(optics::MergeOtherCompany);
    }
    void refusedMovesNothing()
    {
        QFETCH(QString, list);
        QFETCH(int, code);
        const QStringList before = everyHolding();
        const qint64 logsBefore = count(QStringLiteral("SELECT COUNT(*) FROM Logs"));
        const ProcResult r = merge(m_a.user, listed(list));
        QCOMPARE(r.returnValue, code);
        // A refusal names no main customer.
        QCOMPARE(r.output(QStringLiteral("@MainCustomer_id")).toLongLong(), 0);
        // Each refusal code must have a text to show to the user.
        QVERIFY(!optics::prescriptionsMergeMessage(code).isEmpty());
        QCOMPARE(everyHolding(), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Logs")), logsBefore);
        // Company B's user cannot take A's customers either.
        QCOMPARE(merge(m_b.user, listOf({m_otherB, m_customers[0]})).returnValue, int(optics::MergeOtherCompany));
        QCOMPARE(everyHolding(), before);
    }

    void needsItsRight()
    {
        // A user of the same company and shop without any grant, so that the right is all that
        // stands in the way.
        const qint64 clerk = insertId(db(),
                                      QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                     " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'mergeclerk', 'x', :s, :s)"
                                                     " RETURNING Security_User_id"),
                                      {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}});
        const QStringList before = everyHolding();
        // Unlike a bad list, which gives a return code, a missing right arrives as a DbError. If
        // the merge returns normally, QFAIL ends the test.
        try {
            merge(clerk, listOf(m_customers));
            QFAIL("the merge ran without its right");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), RightRefused);
        }
        QCOMPARE(everyHolding(), before);
        // The same user and list pass once "Merge" is granted, which shows that the refusal came
        // from that right and nothing else.
        grantFormRights(db(), clerk, QStringLiteral("Tprescription_view_form"), {QStringLiteral("Merge")});
        QCOMPARE(merge(clerk, listOf(m_customers)).returnValue, 1);
    }
};

KOVIRA_DB_TEST_MAIN(TestPrescriptionsMerge)
#include "tdb_prescriptions_merge.moc"
