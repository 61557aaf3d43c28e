// The customer card's lists, each driven by its description: rows written with their stamps,
// changed and deleted through the list's procedures, another company's rows never reached;
// the values the store draws (contract numbers, serials, the reciprocal relative) stay
// unique when two workstations draw at once.
#include "core/model/session/Session.h"
#include "core/ui/frame/PartyTasks.h"
#include "database/CompanyScope.h"
#include "core/ui/frame/FormRegistry.h"
#include "parties/model/PartyLists.h"
#include "parties/procedures/CustomerListProcedures.h"
#include "parties/ui/PartyListGrid.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "services/model/web/UrlOpener.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The text column a test types into, for every list.
QString typedField(const PartyListDesc &d)
{
    // Takes the first text column a test may fill with any words: stored, editable and not stamped
    // by the store. Contract numbers and serials are left out because they must be unique, times
    // because free text is no time. The name tests are case-sensitive. An empty result means the
    // list has no such column, which everyList checks before anything else.
    for (const PartyListColumn &c : d.columns)
        if (c.grid.type == ColumnType::Text && c.stored && !c.grid.readOnly && !d.stampNow.contains(c.grid.field)
            && c.grid.field != QLatin1String("CustomerContract_Number") && !c.grid.field.contains(QLatin1String("serial"))
            && !c.grid.field.contains(QLatin1String("Time")))
            return c.grid.field;
    return {};
}

} // namespace

// The cases share one database and mostly the same customer, m_party. Several count whole tables
// or expect a list to be empty at the start, so each case has to remove the rows it stored; one
// that leaves a work or a contract behind makes a later case fail.
class TestCustomerLists : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a, m_b;
    // One session for each company's user. A list acts for the session it was built with, so the
    // same customer opened with m_sb is the foreign-company case.
    Session m_sa, m_sb;
    // m_party is the customer most cases work on, m_other a second one of the same company,
    // m_partyB one of company B. The two employees are split between the companies in the same
    // way.
    qint64 m_party = 0, m_other = 0, m_partyB = 0, m_employee = 0, m_employeeB = 0;
    // Ids of relationship kinds: parent and child are each other's reciprocal, friend has none.
    qint64 m_parent = 0, m_child = 0, m_friend = 0;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 rowsOf(const PartyListDesc &d, qint64 party)
    {
        // Counts in the table itself and not through the list, so it shows what was really stored.
        // Table and column names cannot be bound as parameters, so they come from the description
        // by arg(), while the id is bound.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :p").arg(d.table, d.pointer), {{QStringLiteral("p"), party}});
    }
    QVariant cell(const PartyListDesc &d, qint64 id, const QString &field)
    {
        // Reads the stored value by the row's key, past whatever the list object still holds in
        // memory.
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(field, d.table, d.key), {{QStringLiteral("id"), id}});
    }
    // A row the list's own columns can store: its required columns filled.
    int newRow(PartyChildList &l, const QString &text)
    {
        // Nothing reaches the database here: the row stays pending until the caller posts the
        // list. The index returned is the one setValue, rowId and requestGenerate take.
        const int row = l.addRow();
        l.setValue(row, typedField(l.desc()), text);
        // Puts an employee's id into each required column, which suits lists that demand the
        // person responsible. A list that required something else would need its own value here.
        for (const QString &f : l.desc().required)
            l.setValue(row, f, m_employee);
        return row;
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // The pairs hold pointers, so the copies made by the structured binding still fill the
        // member sessions.
        for (auto [session, co] : {std::pair{&m_sa, &m_a}, std::pair{&m_sb, &m_b}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
            session->Region = QStringLiteral("1");
            session->Program_ID = 1;
        }
        // First and last names are set on both customers because the relatives case compares the
        // full names built from them.
        m_party = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Code"), QStringLiteral("Π-1")}, {QStringLiteral("Customer_Lastname"), s("Παπάς")},
                            {QStringLiteral("Customer_Firstname"), s("Νίκος")}});
        m_other = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Code"), QStringLiteral("Π-2")}, {QStringLiteral("Customer_Lastname"), s("Παπά")},
                            {QStringLiteral("Customer_Firstname"), s("Ελένη")}});
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλος")}});
        m_employee = insertId(db(), QStringLiteral("INSERT INTO Employees (Employee_Company_id, Employee_LastName) VALUES (:c, :n) RETURNING Employee_id"),
                              {{QStringLiteral("c"), m_a.company}, {QStringLiteral("n"), s("Γεωργίου")}});
        m_employeeB = insertId(db(), QStringLiteral("INSERT INTO Employees (Employee_Company_id, Employee_LastName) VALUES (:c, :n) RETURNING Employee_id"),
                               {{QStringLiteral("c"), m_b.company}, {QStringLiteral("n"), s("Ξένος")}});
        auto kind = [&](const char *title) {
            return insertId(db(), QStringLiteral("INSERT INTO relationships (Relationship_title) VALUES (:t) RETURNING Relationship_id"),
                            {{QStringLiteral("t"), s(title)}});
        };
        m_parent = kind("Γονέας");
        m_child = kind("Παιδί");
        m_friend = kind("Φίλος");
        // The two kinds name each other, so the links can be set only once both rows exist and
        // their ids are known. Φίλος gets no link, which makes it the kind without a reciprocal.
        db().exec(QStringLiteral("UPDATE relationships SET Relationship_RelativeRelationship_id = :c WHERE Relationship_id = :p"),
                  {{QStringLiteral("c"), m_child}, {QStringLiteral("p"), m_parent}});
        db().exec(QStringLiteral("UPDATE relationships SET Relationship_RelativeRelationship_id = :p WHERE Relationship_id = :c"),
                  {{QStringLiteral("c"), m_child}, {QStringLiteral("p"), m_parent}});
        // A single contract type, so the cases that fetch the lowest id share one number sequence.
        db().exec(QStringLiteral("INSERT INTO CustomersContractsTypes (CustomerContractType_Title) VALUES ('Συντήρηση')"));
    }

    void everyList_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from the descriptions themselves, so a list added to partyLists::all() is
        // tested without a change here.
        for (const PartyListDesc *d : partyLists::all())
            QTest::newRow(qPrintable(d->name)) << d->name;
    }

    // Insert with stamps, edit, delete refused for another company and done for its own.
    void everyList()
    {
        QFETCH(QString, name);
        const PartyListDesc &d = *partyLists::named(name);
        QVERIFY2(!typedField(d).isEmpty(), qPrintable(name));
        PartyChildList list(db(), m_sa, d);
        list.load(m_party);
        // Counts are compared with this starting value, not with zero.
        const qint64 before = rowsOf(d, m_party);
        const int row = newRow(list, s("Πρώτο"));
        QVERIFY2(list.post(), qPrintable(list.lastRefusal()));
        QCOMPARE(rowsOf(d, m_party), before + 1);
        QCOMPARE(list.rowCount(), int(before + 1));
        // The index from addRow must still mean the same row after the post, now with the id the
        // database gave it.
        const qint64 id = list.rowId(row);
        QVERIFY(id > 0);
        QCOMPARE(cell(d, id, typedField(d)).toString(), s("Πρώτο"));
        // The time of a stamp cannot be known beforehand, so these columns are only checked for
        // being filled; the user columns must hold exactly the user of the session.
        for (const QString &f : d.stampNow)
            QVERIFY2(!cell(d, id, f).isNull(), qPrintable(f));
        for (const QString &f : d.stampUser + d.stampUserOnInsert)
            QCOMPARE(cell(d, id, f).toLongLong(), m_a.user);

        // The row has an id by now, so the second post must update it: the count stays at before +
        // 1 and only the text changes.
        list.setValue(row, typedField(d), s("Δεύτερο"));
        QVERIFY(list.post());
        QCOMPARE(rowsOf(d, m_party), before + 1);
        QCOMPARE(cell(d, id, typedField(d)).toString(), s("Δεύτερο"));

        // Company B's user neither reads nor deletes the row.
        PartyChildList foreign(db(), m_sb, d);
        bool refused = false;
        try {
            foreign.load(m_party);
        } catch (const DbError &e) {
            // Just this code counts as the refusal. Another database error leaves the flag false
            // and fails the check, so a broken query cannot pass for protection.
            refused = e.code() == ForeignIdRefused;
        }
        QVERIFY(refused);
        refused = false;
        try {
            // Calls the list's delete procedure directly, since company B's user could not load a
            // list to remove from. The name of the id parameter differs between lists and comes
            // from the description.
            db().call(d.deleteProc, {{QStringLiteral("@User_id"), m_b.user}, {d.deleteIdParam, id}});
        } catch (const DbError &e) {
            refused = e.code() == ForeignIdRefused;
        }
        QVERIFY(refused);
        QCOMPARE(rowsOf(d, m_party), before + 1);

        // Looks the row up by its id, because its position is not relied on once the list has been
        // posted twice.
        int at = 0;
        while (at < list.rowCount() && list.rowId(at) != id)
            ++at;
        QVERIFY(list.remove(at));
        QCOMPARE(rowsOf(d, m_party), before);
        QCOMPARE(list.rowCount(), int(before));
    }

    // The generic writer takes no row of another customer, nor another company's ids.
    void genericStoreKeepsToItsCustomer_data()
    {
        QTest::addColumn<QString>("name");
        // Lists that are not generic have their own store procedure, so StoreCustomerListRow does
        // not apply to them.
        for (const PartyListDesc *d : partyLists::all())
            if (d->generic())
                QTest::newRow(qPrintable(d->name)) << d->name;
    }

    void genericStoreKeepsToItsCustomer()
    {
        QFETCH(QString, name);
        const PartyListDesc &d = *partyLists::named(name);
        PartyChildList own(db(), m_sa, d);
        own.load(m_other);
        newRow(own, s("Άλλου"));
        QVERIFY(own.post());
        const qint64 id = own.rowId(0);
        // The row belongs to m_other but is sent as m_party's. Both customers are of the user's
        // own company, so the company check has nothing to object to; what must stop this is the
        // comparison of the row's owner, and it answers with a return value, not an exception.
        const ProcResult r = proc::StoreCustomerListRow(db(), {.User_id = m_a.user, .List = name, .Customer_id = m_party, .Row_id = id,
                                                              .Values = QVariantMap{{typedField(d), s("Κλεμμένο")}}});
        QCOMPARE(r.returnValue, int(ListNotOwn));
        // Both are read back: the text was not overwritten, and the row was not moved to the other
        // customer's card.
        QCOMPARE(cell(d, id, typedField(d)).toString(), s("Άλλου"));
        QCOMPARE(cell(d, id, d.pointer).toLongLong(), m_other);
        bool refused = false;
        try {
            // Here the customer itself belongs to company B, and the refusal arrives as a DbError.
            // A caller has to handle both ways of being turned down.
            proc::StoreCustomerListRow(db(), {.User_id = m_a.user, .List = name, .Customer_id = m_partyB,
                                              .Values = QVariantMap{{typedField(d), s("Ξένο")}}});
        } catch (const DbError &e) {
            refused = e.code() == ForeignIdRefused;
        }
        QVERIFY(refused);
        QCOMPARE(rowsOf(d, m_partyB), 0);
        QVERIFY(own.remove(0));
    }

    void foreignIdsInRowsAreRefused_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("whose");
        // Each row names a column that holds the id of another record, and whether that record is
        // an employee or a customer of company B.
        QTest::newRow("work's employee") << "Works" << "CustomerWork_Employee_id" << "employee";
        QTest::newRow("call's employee") << "Calls" << "CustomerCall_Employee_id" << "employee";
        QTest::newRow("relative") << "Relatives" << "CustomerRelative_RelativeCustomer_id" << "party";
    }

    void foreignIdsInRowsAreRefused()
    {
        QFETCH(QString, list);
        QFETCH(QString, field);
        QFETCH(QString, whose);
        const PartyListDesc &d = *partyLists::named(list);
        bool refused = false;
        try {
            // With no Row_id this is an insert for the user's own customer: the foreign id among
            // the values is the one thing wrong with it, so the refusal can come from nothing
            // else.
            proc::StoreCustomerListRow(db(), {.User_id = m_a.user, .List = list, .Customer_id = m_party,
                                              .Values = QVariantMap{{field, whose == QLatin1String("employee") ? m_employeeB : m_partyB}}});
        } catch (const DbError &e) {
            refused = e.code() == ForeignIdRefused;
        }
        QVERIFY(refused);
        // An absolute zero, which holds only because earlier cases removed their rows from these
        // lists.
        QCOMPARE(rowsOf(d, m_party), 0);
    }

    // The next number of a kind follows the highest, so a delete repeats no number.
    void contractNumbersFollowTheHighest()
    {
        const qint64 kind = count(QStringLiteral("SELECT MIN(CustomerContractType_id) FROM CustomersContractsTypes"));
        PartyChildList l(db(), m_sa, partyLists::contracts());
        l.load(m_party);
        // requestGenerate only marks the row; the number is drawn while post() stores it, and
        // lastGenerated() reports it. On an empty table the three rounds give 1, 2 and 3.
        for (int i = 0; i < 3; ++i) {
            const int row = l.addRow();
            l.setValue(row, QStringLiteral("CustomerContract_Type_id"), kind);
            l.requestGenerate(row);
            QVERIFY2(l.post(), qPrintable(l.lastRefusal()));
            QCOMPARE(l.lastGenerated(), QString::number(i + 1));
        }
        // This tells the two ways of counting apart. With 2 and 3 left, the number of rows plus
        // one would give 3 again, while the highest plus one gives 4.
        QVERIFY(l.remove(0)); // number 1; 2 and 3 stay
        int row = l.addRow();
        l.setValue(row, QStringLiteral("CustomerContract_Type_id"), kind);
        l.requestGenerate(row);
        QVERIFY(l.post());
        QCOMPARE(l.lastGenerated(), QStringLiteral("4"));
        // A number typed twice for one kind is refused with its reason; the row stays.
        row = l.addRow();
        l.setValue(row, QStringLiteral("CustomerContract_Type_id"), kind);
        l.setValue(row, QStringLiteral("CustomerContract_Number"), QStringLiteral("3"));
        QVERIFY(!l.post());
        QCOMPARE(l.lastRefusal(), s("Ο αριθμός σύμβασης υπάρχει ήδη για αυτόν τον τύπο σύμβασης."));
        // A refused row stays pending with its values, so the user can correct it and post again;
        // the next lines use the same row.
        QVERIFY(l.hasPending());
        // Without a kind there is no next number.
        l.setValue(row, QStringLiteral("CustomerContract_Number"), QVariant());
        // The typed duplicate is cleared as well, or the refusal could still be about the number
        // and not about the missing type.
        l.setValue(row, QStringLiteral("CustomerContract_Type_id"), QVariant());
        l.requestGenerate(row);
        QVERIFY(!l.post());
        QCOMPARE(l.lastRefusal(), s("Επιλέξτε πρώτα τον τύπο της σύμβασης."));
        // The row was never stored, so this also shows that a pending row can be removed.
        QVERIFY(l.remove(row));
        while (l.rowCount() > 0)
            QVERIFY(l.remove(0));
    }

    void contractActiveToTheEndOfItsLastDay_data()
    {
        // Both dates are offsets in days from today, so the cases keep their meaning on whatever
        // day they run.
        QTest::addColumn<int>("startDays");
        QTest::addColumn<int>("endDays");
        QTest::addColumn<int>("active");
        // The deciding row: an end date without a time means its midnight, which has already
        // passed today, so a plain comparison with the present moment would call this contract
        // over.
        QTest::newRow("ends today") << -10 << 0 << 1;
        QTest::newRow("ended yesterday") << -10 << -1 << 0;
        QTest::newRow("starts today") << 0 << 5 << 1;
        QTest::newRow("starts tomorrow") << 1 << 5 << 0;
    }

    void contractActiveToTheEndOfItsLastDay()
    {
        QFETCH(int, startDays);
        QFETCH(int, endDays);
        QFETCH(int, active);
        PartyChildList l(db(), m_sa, partyLists::contracts());
        l.load(m_party);
        const int row = l.addRow();
        const QDate today = QDate::currentDate();
        l.setValue(row, QStringLiteral("CustomerContract_StartDate"), today.addDays(startDays));
        l.setValue(row, QStringLiteral("CustomerContract_EndDate"), today.addDays(endDays));
        QVERIFY(l.post());
        // Row 0 is the new contract, as the list was empty before. isActive is read after the post
        // and never set by the test.
        QCOMPARE(l.value(0, QStringLiteral("isActive")).toInt(), active);
        QVERIFY(l.remove(0));
    }

    void serialIsFourGroupsAndFree()
    {
        PartyChildList l(db(), m_sa, partyLists::products());
        l.load(m_party);
        // The groups are captured one by one so that each can be checked for its range and against
        // its own column.
        const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{4})-(\\d{4})-(\\d{4})$"));
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const int row = l.addRow();
            l.requestGenerate(row);
            QVERIFY(l.post());
            const QRegularExpressionMatch m = form.match(l.lastGenerated());
            QVERIFY2(m.hasMatch(), qPrintable(l.lastGenerated()));
            for (int g = 1; g <= 4; ++g) {
                // With 1000 as the lowest value no group begins with a zero, so reading it as a
                // number loses no digit.
                QVERIFY(m.captured(g).toInt() >= 1000 && m.captured(g).toInt() <= 9998);
                // The row just posted is the last one. The serial is kept whole and also split
                // over four columns, and the two forms must agree.
                QCOMPARE(l.value(l.rowCount() - 1, QStringLiteral("CustomerProduct_serial%1").arg(g)).toString(), m.captured(g));
            }
            seen.insert(l.lastGenerated());
        }
        // A set drops repeats, so twenty entries after twenty draws mean that none came twice.
        QCOMPARE(seen.size(), 20);
        // A serial typed that another product has is refused.
        const int row = l.addRow();
        // Typed whole into the one column, without requestGenerate, so the store has to check a
        // serial it did not draw.
        l.setValue(row, QStringLiteral("CustomerProduct_serialNo"), *seen.begin());
        QVERIFY(!l.post());
        QCOMPARE(l.lastRefusal(), s("Ο σειριακός αριθμός υπάρχει ήδη σε άλλο προϊόν."));
        db().exec(QStringLiteral("DELETE FROM CustomersProducts"));
    }

    // Two workstations drawing at once store no number twice.
    void concurrentDrawsStayUnique()
    {
        // Both threads draw for the same type, so they compete for the same next number on each
        // round.
        const qint64 kind = count(QStringLiteral("SELECT MIN(CustomerContractType_id) FROM CustomersContractsTypes"));
        const int perStation = 15;
        std::atomic<int> failures{0};
        QString firstError;
        QList<QThread *> threads;
        for (int t = 0; t < 2; ++t) {
            // The captures are references to locals of this function, which stay valid because
            // both threads are waited for before it goes on.
            threads << QThread::create([&] {
                try {
                    // A Qt SQL connection may be used only in the thread that opened it, so each
                    // thread opens its own, just as two workstations would.
                    auto conn = m_tdb->connect();
                    PartyChildList contracts(*conn, m_sa, partyLists::contracts()), products(*conn, m_sa, partyLists::products());
                    contracts.load(m_party);
                    products.load(m_party);
                    for (int i = 0; i < perStation; ++i) {
                        int row = contracts.addRow();
                        contracts.setValue(row, QStringLiteral("CustomerContract_Type_id"), kind);
                        contracts.requestGenerate(row);
                        row = products.addRow();
                        products.requestGenerate(row);
                        // The counter rises only when a post failed. Its old value is 0 for
                        // exactly one thread, so a single thread writes firstError and the string
                        // needs no lock; it is read after both have ended.
                        if ((!contracts.post() || !products.post()) && failures++ == 0)
                            firstError = contracts.lastRefusal() + products.lastRefusal();
                    }
                } catch (const DbError &e) {
                    // Caught here because an exception that leaves a thread's function would end
                    // the whole program.
                    if (failures++ == 0)
                        firstError = e.message();
                }
            });
            threads.last()->start();
        }
        // A QThread must not be deleted while it runs, so wait() comes first. It also makes the
        // text of the first error readable here.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QVERIFY2(failures == 0, qPrintable(firstError));
        // These counts cover the whole table, so they need it empty at the start: two stations
        // with 15 rounds each give 30 rows, 30 distinct numbers and 30 distinct serials.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersContracts")), 2 * perStation);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT CustomerContract_Number) FROM CustomersContracts")), 2 * perStation);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT CustomerProduct_serialNo) FROM CustomersProducts")), 2 * perStation);
        QSqlQuery &q = db().exec(QStringLiteral("SELECT CustomerContract_Number FROM CustomersContracts"));
        QSet<int> numbers;
        while (q.next())
            numbers.insert(q.value(0).toInt());
        // The query is held by reference from the Database object, so its read is ended before the
        // deletes go through that object.
        q.finish();
        // Distinct numbers could still leave gaps. Finding each of 1 to 30 among the 30 rows shows
        // that no draw was skipped.
        for (int n = 1; n <= 2 * perStation; ++n)
            QVERIFY(numbers.contains(n));
        db().exec(QStringLiteral("DELETE FROM CustomersContracts"));
        db().exec(QStringLiteral("DELETE FROM CustomersProducts"));
    }

    // A relative posted twice leaves one reciprocal row on the relative's card.
    void reciprocalRelativeOnce()
    {
        PartyChildList l(db(), m_sa, partyLists::relatives());
        l.load(m_party);
        const int row = l.addRow();
        // Picking the relative also fills the name column, first name before last, from the chosen
        // customer's card.
        QVERIFY(l.pickRelative(row, m_other));
        QCOMPARE(l.value(row, QStringLiteral("CustomerRelative_RelativeCustomer_Name")).toString(), s("Ελένη Παπά"));
        l.setValue(row, QStringLiteral("CustomerRelative_Relationship_id"), m_parent);
        // The question turns the relation round. The row says that Ελένη is the parent of Νίκος,
        // so the text offers to record that Νίκος is the child of Ελένη, using the kind linked to
        // "Γονέας".
        const QString question = l.reciprocalQuestion(row, s("Παπάς Νίκος"));
        QVERIFY(question.contains(s("Παπάς Νίκος είναι Παιδί του/της Ελένη Παπά")));
        // For relatives this stands for a "yes" to the question: post() then writes the second row
        // as well, and lastGenerated() tells how many were made, here 1.
        l.requestGenerate(row);
        QVERIFY(l.post());
        QCOMPARE(l.lastGenerated(), QStringLiteral("1"));
        const QString reciprocal = QStringLiteral("SELECT COUNT(*) FROM CustomersRelatives WHERE CustomerRelative_Customer_id = :o"
                                                  " AND CustomerRelative_RelativeCustomer_id = :p AND CustomerRelative_Relationship_id = :k"
                                                  " AND CustomerRelative_info = :i AND CustomerRelative_RelativeCustomer_Name = :n");
        // Describes the row as seen from the other card: the customers have changed places, the
        // kind is the reciprocal one, and the remark marks it as made automatically.
        const Binds b{{QStringLiteral("o"), m_other}, {QStringLiteral("p"), m_party}, {QStringLiteral("k"), m_child},
                      {QStringLiteral("i"), s("ΔΗΜΙΟΥΡΓΗΘΗΚΕ ΑΥΤΟΜΑΤΑ")}, {QStringLiteral("n"), s("Νίκος Παπάς")}};
        QCOMPARE(count(reciprocal, b), 1);
        // Changed and posted again: no question, no second row.
        l.setValue(0, QStringLiteral("CustomerRelative_info"), s("ξανά"));
        // An empty question means there is nothing to ask, here because the other card already has
        // the row.
        QCOMPARE(l.reciprocalQuestion(0, s("Παπάς Νίκος")), QString());
        // Asks for the reciprocal although no question was raised: the store has to notice the
        // existing row by itself, and it reports 0 made.
        l.requestGenerate(0);
        QVERIFY(l.post());
        QCOMPARE(l.lastGenerated(), QStringLiteral("0"));
        QCOMPARE(count(reciprocal, b), 1);
        // A kind without a reciprocal asks nothing.
        l.setValue(0, QStringLiteral("CustomerRelative_Relationship_id"), m_friend);
        QCOMPARE(l.reciprocalQuestion(0, s("Παπάς Νίκος")), QString());
        db().exec(QStringLiteral("DELETE FROM CustomersRelatives"));
    }

    void callChecks()
    {
        PartyChildList l(db(), m_sa, partyLists::calls());
        // With no default employee a new call starts without the person responsible, which the
        // first post must refuse.
        l.setDefaultEmployee(0);
        l.load(m_party);
        int row = l.addRow();
        QCOMPARE(l.value(row, QStringLiteral("CustomerCall_TimeEnd")).toDateTime(), QDate::currentDate().startOfDay());
        QVERIFY(!l.post());
        QCOMPARE(l.lastRefusal(), s("Παρακαλώ συμπληρώστε το πεδίο Υπεύθυνου."));
        QCOMPARE(rowsOf(partyLists::calls(), m_party), 0);
        QVERIFY(l.hasPending());
        // The start was filled when the row was added, and the ends tried below are counted from
        // it.
        const QDateTime start = l.value(row, QStringLiteral("CustomerCall_TimeStart")).toDateTime();
        // checkValue judges a value before it is put into the row and stores nothing; an empty
        // answer means it is accepted. A minute before the start is refused, a minute after it
        // passes.
        QCOMPARE(l.checkValue(row, QStringLiteral("CustomerCall_TimeEnd"), start.addSecs(-60)),
                 s("Ή Ώρα Λήξης που εισάγατε είναι μικρότερη από την Ώρα Έναρξης. Παρακαλώ διορθώστε την εγγραφή."));
        QCOMPARE(l.checkValue(row, QStringLiteral("CustomerCall_TimeEnd"), start.addSecs(60)), QString());
        // The store says the same when an end before the start reaches it.
        l.setValue(row, QStringLiteral("CustomerCall_Employee_id"), m_employee);
        // setValue takes the value without objecting, so the wrong end does reach the store, which
        // must refuse it with the same words.
        l.setValue(row, QStringLiteral("CustomerCall_TimeEnd"), start.addSecs(-60));
        QVERIFY(!l.post());
        QCOMPARE(l.lastRefusal(), s("Ή Ώρα Λήξης που εισάγατε είναι μικρότερη από την Ώρα Έναρξης. Παρακαλώ διορθώστε την εγγραφή."));
        l.setValue(row, QStringLiteral("CustomerCall_TimeEnd"), start.addSecs(600));
        QVERIFY(l.post());
        // The default employee starts a new call.
        l.setDefaultEmployee(m_employee);
        row = l.addRow();
        QCOMPARE(l.value(row, QStringLiteral("CustomerCall_Employee_id")).toLongLong(), m_employee);
        db().exec(QStringLiteral("DELETE FROM CustomersCalls"));
    }

    void worksByYearAndPeriod()
    {
        PartyChildList l(db(), m_sa, partyLists::works());
        l.load(m_party);
        const int thisYear = QDate::currentDate().year();
        // One work two years back and two in the current year give the year and period filters
        // something to separate.
        for (const QDate &d : {QDate(thisYear - 2, 3, 1), QDate(thisYear, 1, 15), QDate::currentDate()}) {
            const int row = l.addRow();
            QCOMPARE(l.value(row, QStringLiteral("CustomerWork_Progress")).toInt(), 100);
            l.setValue(row, QStringLiteral("CustomerWork_Date"), d);
        }
        l.setValue(0, QStringLiteral("CustomerWork_TimeStart"), QStringLiteral("09:00"));
        l.setValue(0, QStringLiteral("CustomerWork_TimeEnd"), QStringLiteral("11:30"));
        // The duration is worked out from the two times as soon as they are set, before any post:
        // 09:00 to 11:30 gives 02:30.
        QCOMPARE(l.value(0, QStringLiteral("CustomerWork_hours")).toString(), QStringLiteral("02:30"));
        // A single post stores the three pending rows.
        QVERIFY(l.post());
        QCOMPARE(l.firstYear(), thisYear - 2);
        l.setYear(thisYear - 2);
        QCOMPARE(l.rowCount(), 1);
        // Year 0 removes the filter, and the three works are back.
        l.setYear(0);
        QCOMPARE(l.rowCount(), 3);
        // A contract's period includes a work dated on its last day.
        l.setPeriod(QDate(thisYear, 1, 1), QDate::currentDate());
        QCOMPARE(l.rowCount(), QDate::currentDate() == QDate(thisYear, 1, 15) ? 1 : 2);
        // The first year counts the rows the period leaves out.
        QCOMPARE(l.firstYear(), thisYear - 2);
        db().exec(QStringLiteral("DELETE FROM CustomersWorks"));
    }

    // The files list opens documents and pictures, never programs or scripts.
    void filesOpenOnlyDocuments()
    {
        QTemporaryDir dir;
        auto make = [&](const QString &name) {
            QFile f(dir.filePath(name));
            // Inside a lambda QVERIFY returns from the lambda alone, so the case would go on after
            // a file that could not be made.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        };
        make(QStringLiteral("letter.pdf"));
        make(QStringLiteral("photo.JPG"));
        make(QStringLiteral("run.sh"));
        make(QStringLiteral("setup.exe"));
        make(QStringLiteral("macro.py"));
        // A link whose own name looks like a document but which leads to a script: the decision
        // must be taken on the file the link ends at.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("run.sh")), dir.filePath(QStringLiteral("looks.pdf"))));
        QList<QUrl> opened;
        // Catches the addresses that would otherwise go to the desktop, so no program starts
        // during the test and the opened ones can be counted.
        web::UrlOpener::setSink([&](const QUrl &u) {
            opened << u;
            return true;
        });
        const struct {
            const char *name;
            bool opens;
        } cases[] = {{"letter.pdf", true}, {"photo.JPG", true}, {"run.sh", false},  {"setup.exe", false},
                     {"macro.py", false},  {"looks.pdf", false}, {"missing.pdf", false}, {"", false}};
        for (const auto &c : cases) {
            // filePath() with an empty name would give the directory, so the empty case is passed
            // on as an empty path.
            const QString path = *c.name ? dir.filePath(QString::fromLatin1(c.name)) : QString();
            QCOMPARE(web::UrlOpener::openUserFile(path), c.opens);
        }
        // The sink is static and holds a reference to the local list, so it is removed before that
        // list goes out of scope.
        web::UrlOpener::setSink(nullptr);
        QCOMPARE(opened.size(), 2);
        // The canonical path is expected because links are resolved before opening, and the
        // temporary directory may itself lie behind one.
        QCOMPARE(opened.at(0).toLocalFile(), QFileInfo(dir.filePath(QStringLiteral("letter.pdf"))).canonicalFilePath());
    }

    // The services page of the general edition, with its lists filled for the customer.
    void servicesPageShown()
    {
        PartyChildList works(db(), m_sa, partyLists::works());
        works.load(m_party);
        const int row = works.addRow();
        works.setValue(row, QStringLiteral("CustomerWork_text"), s("Εγκατάσταση δικτύου"));
        works.setValue(row, QStringLiteral("CustomerWork_Employee_id"), m_employee);
        QVERIFY(works.post());
        // The last argument chooses the kind of card: 1 for customers, 2 for suppliers.
        Tcustomers_edit_form form(db(), m_sa, 1);
        form.resize(1100, 700);
        form.show();
        QVERIFY(form.openCustomer(m_party));
        QVERIFY(form.pages()->isTabVisible(Tcustomers_edit_form::PageServices));
        QCOMPARE(form.pages()->tabText(Tcustomers_edit_form::PageServices), s("Παροχή"));
        form.pages()->setCurrentIndex(Tcustomers_edit_form::PageServices);
        auto *inner = form.findChild<QTabWidget *>(QStringLiteral("Services_PageControl"));
        QVERIFY(inner);
        QStringList titles;
        for (int i = 0; i < inner->count(); ++i)
            titles << inner->tabText(i);
        // Titles and order are compared exactly, including the space in front of "Παρατηρήσεις";
        // the index 2 used next relies on this order.
        QCOMPARE(titles, (QStringList{s("Συμβάσεις"), s("Προϊόντα"), s("Εργασίες"), s(" Παρατηρήσεις"), s("Τηλέφωνα")}));
        inner->setCurrentIndex(2);
        PartyListGrid *grid = form.cardListGrid(partyLists::works());
        QCOMPARE(grid->list().rowCount(), 1);
        // The row stores the employee's id, and the grid has to show the surname in its place.
        QCOMPARE(grid->cellText(0, QStringLiteral("CustomerWork_Employee_id")), s("Γεωργίου"));
        QCOMPARE(form.worksYear()->itemText(0), s("ΟΛΕΣ"));
        // The engine is part of the name, so runs over two engines keep both pictures.
        const QString shot = QDir(QDir::tempPath()).filePath(QStringLiteral("kovira-customer-services-%1.png").arg(db().engine() == Engine::SQLite ? 1 : 2));
        QVERIFY(form.grab().save(shot));
        qInfo("services page: %s", qPrintable(shot));
        // The optical edition has no services page.
        Session optical = m_sa;
        optical.Program_ID = 2;
        Tcustomers_edit_form other(db(), optical, 1);
        QVERIFY(!other.pages()->isTabVisible(Tcustomers_edit_form::PageServices));
        db().exec(QStringLiteral("DELETE FROM CustomersWorks"));
    }

    // The common tasks open through the openers the main window installs, for the loaded
    // customer; without a customer they say so, without an opener they stay disabled.
    void tasksOpenForTheLoadedCustomer()
    {
        QStringList calls;
        // One object shared by the whole program. The openers are set before the form is built,
        // and newMovement is left null on purpose to give a button without an opener.
        PartyTasks &hooks = PartyTasks::installed();
        hooks.voucherCard = [&](int id) { calls << QStringLiteral("card %1").arg(id); };
        hooks.transactions = [&](int id, const QString &code, const QString &name) { calls << QStringLiteral("movements %1 %2 %3").arg(id).arg(code, name); };
        hooks.newDocument = [&](int id, int type) { calls << QStringLiteral("document %1 %2").arg(id).arg(type); };
        hooks.newMovement = nullptr;
        // Clears the openers even when a check returns early. They hold a reference to calls, and
        // a later case must not run into them.
        auto reset = qScopeGuard([] { PartyTasks::installed() = {}; });
        test::forms::LabelBoxes boxes;
        Tcustomers_edit_form form(db(), m_sa, 1);
        form.show();
        auto button = [&](const char *name) { return form.findChild<QPushButton *>(QString::fromLatin1(name)); };
        for (const char *name : {"Report_CustomerVouchers_btn", "CustomersTransactions_edit_btn", "Sales_Vouchers_create_btn"})
            QVERIFY2(button(name) && button(name)->isEnabled(), name);
        // No opener, or none built yet: visible and disabled; a window of the program enables its task.
        for (const char *name : {"DirectCustomerTransaction_New_btn", "remindme"})
            QVERIFY2(button(name) && !button(name)->isEnabled(), name);
        // Each button is compared with the registry and not with a fixed answer, so the check
        // holds whether or not the window's class is registered in this test program.
        for (const auto &[name, cls] : {std::pair{"Sales_Vouchers_View_btn2", "TVouchers_View_Form"}, std::pair{"Sms2Customers_btn", "TSms2Customers_form"},
                                        std::pair{"banks_btn", "TBanksAccounts_form"}, std::pair{"Sales_Report_Storage_statistika_btn", "TReport_Storage_statistika_form"},
                                        std::pair{"dxBarButton10", "Tcrm_form"}})
            QVERIFY2(button(name) && button(name)->isEnabled() == FormRegistry::global().has(QString::fromLatin1(cls)), name);
        button("Report_CustomerVouchers_btn")->click();
        button("Sales_Vouchers_create_btn")->click();
        // With no customer loaded the clicks end in a message and the openers are not called. The
        // two texts differ in their final full stop, and the comparison is exact.
        QCOMPARE(boxes.texts, (QStringList{s("Δεν έχετε επιλέξει πελάτη."), s("Δεν έχετε επιλέξει πελάτη")}));
        QVERIFY(calls.isEmpty());
        QVERIFY(form.openCustomer(m_party));
        button("Report_CustomerVouchers_btn")->click();
        button("CustomersTransactions_edit_btn")->click();
        button("Sales_Vouchers_create_btn")->click();
        // The transactions opener gets the code and the surname alone, without the first name; the
        // new document opens with type 1.
        QCOMPARE(calls, (QStringList{QStringLiteral("card %1").arg(m_party), QStringLiteral("movements %1 Π-1 %2").arg(m_party).arg(s("Παπάς")),
                                     QStringLiteral("document %1 1").arg(m_party)}));
        // The supplier card has none of the customer's tasks.
        Tcustomers_edit_form suppliers(db(), m_sa, 2);
        QVERIFY(!suppliers.findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->isEnabled());
    }

    // The card reads its lists in one call: the same rows as each list's own read, with each
    // list's year or period, and never another customer's rows.
    void cardListsInOneCall_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("every date") << "none";
        QTest::newRow("a year") << "year";
        QTest::newRow("a period") << "period";
    }

    void cardListsInOneCall()
    {
        QFETCH(QString, filter);
        const int thisYear = QDate::currentDate().year();
        // The branches are not among the generic lists and are read by a procedure of their own,
        // so they are added by hand to test the mixed call.
        QList<const PartyListDesc *> descs{&partyLists::branches()};
        for (const PartyListDesc *d : partyLists::all())
            if (d->generic())
                descs << d;
        // Both customers get rows in the same lists. Those of m_other carry the word "Άλλου",
        // which is looked for at the end to catch rows that slipped onto the wrong card.
        for (qint64 party : {m_party, m_other})
            for (const PartyListDesc *d : descs) {
                PartyChildList l(db(), m_sa, *d);
                l.load(party);
                for (const char *text : {"Ένα", "Δύο"})
                    newRow(l, party == m_party ? s(text) : s("Άλλου"));
                QVERIFY2(l.post(), qPrintable(d->name + u' ' + l.lastRefusal()));
                // One row of last year, one of this year.
                if (!d->dateField.isEmpty())
                    db().exec(QStringLiteral("UPDATE %1 SET %2 = :d WHERE %3 = :id")
                                  .arg(d->table, d->dateField, d->key),
                              {{QStringLiteral("d"), QDate(thisYear - 1, 6, 1)}, {QStringLiteral("id"), l.rowId(0)}});
            }
        // A guard, because a failed check returns from the case early and rows left behind would
        // upset the counts of others.
        auto cleanup = qScopeGuard([&] {
            for (const PartyListDesc *d : descs)
                db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (:a, :b)").arg(d->table, d->pointer),
                          {{QStringLiteral("a"), m_party}, {QStringLiteral("b"), m_other}});
        });
        // Last year matches just the row moved to 1 June, and the period from 1 January to today
        // just the other one. Lists without a date column take no filter and keep both rows.
        auto filtered = [&](PartyChildList &l) {
            if (l.desc().dateField.isEmpty())
                return;
            if (filter == QLatin1String("year"))
                l.setYear(thisYear - 1);
            else if (filter == QLatin1String("period"))
                l.setPeriod(QDate(thisYear, 1, 1), QDate::currentDate());
        };
        // The same lists are built twice with the same filters: apart loads them one by one,
        // together in a single call. The bare pointers in all stay valid while the vector grows,
        // since it moves the unique_ptrs and not the lists.
        std::vector<std::unique_ptr<PartyChildList>> apart, together;
        QList<PartyChildList *> all;
        for (const PartyListDesc *d : descs) {
            apart.push_back(std::make_unique<PartyChildList>(db(), m_sa, *d));
            filtered(*apart.back());
            apart.back()->load(m_party);
            together.push_back(std::make_unique<PartyChildList>(db(), m_sa, *d));
            filtered(*together.back());
            all << together.back().get();
        }
        QStringList calls;
        // Notes the names of the procedures called, leaving out plain SQL, so that the calls made
        // by loadAll can be counted.
        db().onCommand = [&](const QString &name, const Binds &, bool procedure) {
            if (procedure)
                calls << name;
        };
        // Takes the hook off if loadAll throws; it refers to the local calls and would outlive it
        // on the shared database object.
        auto quiet = qScopeGuard([this] { db().onCommand = nullptr; });
        PartyChildList::loadAll(all, m_party);
        db().onCommand = nullptr;
        // The branches by their own reader, the generic lists in one call.
        QCOMPARE(calls.count(QStringLiteral("SelectCustomerLists")), 1);
        // count() compares whole names, so the plural procedure above is not counted for this one.
        QCOMPARE(calls.count(QStringLiteral("SelectCustomerList")), 0);
        QCOMPARE(calls.count(partyLists::branches().selectProc), 1);
        for (size_t i = 0; i < apart.size(); ++i) {
            const PartyChildList &a = *apart[i], &t = *together[i];
            const QString name = a.desc().name;
            // Two rows without a filter or a date column, otherwise one. Checking both sides
            // against this number keeps two equally empty lists from passing as equal.
            const int expected = a.desc().dateField.isEmpty() || filter == QLatin1String("none") ? 2 : 1;
            QVERIFY2(a.rowCount() == expected, qPrintable(name));
            QVERIFY2(t.rowCount() == expected, qPrintable(name));
            QCOMPARE(t.partyId(), m_party);
            for (int r = 0; r < a.rowCount(); ++r) {
                // Compared position by position, so the single call must also return the rows in
                // the same order as the list's own read.
                QVERIFY2(t.rowId(r) == a.rowId(r), qPrintable(name));
                for (const QString &f : a.desc().fields())
                    QVERIFY2(t.value(r, f) == a.value(r, f), qPrintable(name + u' ' + f));
                QVERIFY2(t.value(r, typedField(a.desc())).toString() != s("Άλλου"), qPrintable(name));
            }
        }

        // Another company's user reads none of them, and the lists stay empty.
        std::vector<std::unique_ptr<PartyChildList>> foreign;
        QList<PartyChildList *> foreignAll;
        for (const PartyListDesc *d : descs) {
            foreign.push_back(std::make_unique<PartyChildList>(db(), m_sb, *d));
            foreignAll << foreign.back().get();
        }
        bool refused = false;
        try {
            PartyChildList::loadAll(foreignAll, m_party);
        } catch (const DbError &e) {
            refused = e.code() == ForeignIdRefused;
        }
        QVERIFY(refused);
        // The refusal has to come before any list is filled; rows in one of them would mean that
        // part of the foreign card had been read.
        for (const PartyChildList *l : std::as_const(foreignAll))
            QCOMPARE(l->rowCount(), 0);
        // A list the reader does not know ends the call before any rows are read.
        const QVariantList lists{QVariantMap{{QStringLiteral("List"), QStringLiteral("Works")}},
                                 QVariantMap{{QStringLiteral("List"), QStringLiteral("Customers")}}};
        // "Works" is a valid name and "Customers" is not, and the valid one comes first: one
        // unknown name must fail the whole call, not just its own part.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SelectCustomerLists(db(), {.User_id = m_a.user, .Customer_id = m_party, .Lists = lists}));
    }

    // Lets go of the database as soon as the last case has run, without waiting for the test
    // object to be destroyed.
    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestCustomerLists)
#include "tdb_customer_lists.moc"
